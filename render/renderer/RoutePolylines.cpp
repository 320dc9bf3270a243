/*
 * Turns route and traffic polylines into drawable pieces: clipped route points, distance marks,
 * moving chevrons, and runs of one level with a pen each. StorePolylineByLevel is the centre of
 * the cache part. It projects a range of iRoutePoints, cuts it where the level changes and hands
 * each run to StoreRunRange, which picks list, group and pens. For a route it first has
 * StoreMarkers fill iMarkers, which DrawMarkers later paints and resets, so storing must come
 * before drawing. The free functions keep no state; callers carry counters, phases and sections
 * from one call to the next.
 */
#include "render/renderer/RoutePolylines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/raster/RasterContext.h"
#include "view/MapViewport.h"

// Appends aPoint if the bounding box of the segment aFrom-aTo touches aClip, edges included. The
// test is coarse: a diagonal that passes outside a corner still counts. Returns 1 when a point was
// added, 0 when the segment was skipped and KErrNoMemory when the array could not grow; aCounter
// goes up only on success.
int32_t AppendRoutePoint(CSimpleArray<TRoutePoint>& aPoints, const TPoint& aFrom, const TPoint& aTo,
                         const TRect& aClip, int32_t aKind, const TPoint& aPoint, int32_t* aLevel, int32_t aFlag,
                         uint16_t* aSection, int32_t& aCounter) {
    const bool touches = std::min(aFrom.x, aTo.x) <= aClip.right && std::max(aFrom.x, aTo.x) >= aClip.left &&
                         std::min(aFrom.y, aTo.y) <= aClip.bottom && std::max(aFrom.y, aTo.y) >= aClip.top;
    if (!touches) {
        // Only the first miss after a visible stretch starts a new section. The zeroed counter
        // keeps further misses from raising the number again, so points on both sides of a gap
        // differ in iSection.
        if (aCounter != 0) {
            aCounter = 0;
            if (aSection) ++*aSection;
        }
        return 0;
    }
    int32_t level = 0;
    if (aLevel) {
        *aLevel = std::clamp(*aLevel, -1, 16);
        level = *aLevel;
    }
    TRoutePoint point;
    point.iKind = uint8_t(aKind);
    // The level is stored plus one so that -1 fits an unsigned field: -1 to 16 becomes 0 to 17, in
    // the low five bits. Bit 0x40 carries aFlag; PointLevel masks it off again.
    point.iLevel = uint8_t((level + 1) | (aFlag ? 0x40 : 0));
    point.iSection = aSection ? *aSection : 0;
    point.x = aPoint.x;
    point.y = aPoint.y;
    if (aPoints.Append(point) != 0) return KErrNoMemory;
    ++aCounter;
    return 1;
}

// Lists the distances along a segment at which a mark falls, one per 100 units, where aCovered is
// what was already travelled since the last mark. Length 250 with 30 covered gives 70 and 170. The
// result is the full number of marks even if aCapacity is smaller, so a caller must not read more
// than aCapacity entries.
int32_t RouteMarkDistances(int32_t aLength, int32_t aCovered, int32_t* aOut, int32_t aCapacity) {
    if (aLength + aCovered < 100) return 0;
    int32_t count = 0;
    for (int32_t d = 100 - aCovered; d <= aLength; d += 100) {
        // With more than 100 covered the first step lies before the segment and is passed over:
        // 130 covered starts at -30, and the first mark is at 70.
        if (d < 0) continue;
        if (count < aCapacity) aOut[count] = d;
        ++count;
    }
    return count;
}

TPoint RouteMarkPoint(const TPoint& aFrom, const TPoint& aTo, int32_t aLength, int32_t aDistance) {
    if (aLength <= 0) return aFrom;
    // The product is formed in 64 bits because a coordinate difference times a distance can exceed
    // 32 bits.
    return TPoint(aFrom.x + int32_t(int64_t(aTo.x - aFrom.x) * aDistance / aLength),
                  aFrom.y + int32_t(int64_t(aTo.y - aFrom.y) * aDistance / aLength));
}

uint32_t TrafficClassColour(int32_t aClass) {
    switch (aClass) {
    case 1:
        return 0xF8E300;
    case 2:
        return 0xFF8A00;
    case 3:
        return 0xE90000;
    default:
        return 0x8A8A8A;
    }
}

// The classes are grouped differently from TrafficClassColour: 4 and 5 have a style of their own
// but the default colour, while 3 has its own colour but the default style.
int32_t TrafficClassStyle(int32_t aClass) {
    switch (aClass) {
    case 1:
        return 60;
    case 2:
        return 58;
    case 4:
    case 5:
        return 59;
    default:
        return 57;
    }
}

// Size is a quarter of the line width, rounded up. Width 10 gives size 3 with spacing 27, or 36 in
// perspective.
TChevronSize ChevronSize(int32_t aWidth, int32_t aPerspective) {
    int32_t n = std::max((aWidth + 3) / 4, 1);
    if (aPerspective) n = std::max(n, 2);
    return {n, n * (aPerspective ? 12 : 9)};
}

// Moves the pattern by one whole spacing per period, so it wraps without a jump; class 1 runs
// twice as fast as the others, and 4 and 5 stand still. Width 10, flat, class 1 at clock 4000
// gives 1000 * 27 / 3000 = 9.
int32_t ChevronPhase(int32_t aClass, uint64_t aClockMs, int32_t aWidth, int32_t aPerspective) {
    if (aClass == 4 || aClass == 5) return 0;
    const TChevronSize size = ChevronSize(aWidth, aPerspective);
    const uint64_t period = aClass == 1 ? 3000 : 6000;
    return int32_t((aClockMs % period) * uint64_t(size.iSpacing) / period);
}

// Draws chevrons along one segment and returns the phase for the next, so that spacing runs on
// evenly around bends. aSize is multiplied by aUnit here, but aPhase is not and must already be in
// the units of the points.
int32_t DrawChevrons(CRasterContext& aRaster, const TPoint& aFrom, const TPoint& aTo, int32_t aPhase,
                     const TChevronSize& aSize, int32_t aUnit) {
    const int32_t n = aSize.iSize * aUnit, spacing = aSize.iSpacing * aUnit;
    if (spacing <= 0) return 0;
    const double dx = double(aTo.x) - aFrom.x, dy = double(aTo.y) - aFrom.y;
    const int32_t length = int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
    // The double modulo brings a negative phase, which this function itself returns, into 0 to
    // spacing - 1.
    int32_t d = ((aPhase % spacing) + spacing) % spacing;
    if (length <= 0) return d;
    // The unit direction in 15-bit fixed point.
    const int64_t ux = int64_t(dx * 32768.0 / length), uy = int64_t(dy * 32768.0 / length);
    // If the segment is too short for a chevron, this stands for the one before it, and the
    // returned phase stays right.
    int32_t last = d - spacing;
    const int32_t savedWidth = aRaster.PenHalfWidth() * 2;
    for (; d < length; d += spacing) {
        const TPoint tip(aFrom.x + int32_t((ux * d) >> 15), aFrom.y + int32_t((uy * d) >> 15));
        if (aSize.iSize > 2) {
            // The tip lies on the line and the base 3n behind it. Size 3 with unit 1 gives a
            // triangle 9 long, reaching 4 to each side.
            const int64_t back = 3 * n, side = 2 * n - 2 * aUnit;
            const TPoint base(tip.x - int32_t((ux * back) >> 15), tip.y - int32_t((uy * back) >> 15));
            TPoint triangle[3] = {TPoint(base.x - int32_t((uy * side) >> 15), base.y + int32_t((ux * side) >> 15)), tip,
                                  TPoint(base.x + int32_t((uy * side) >> 15), base.y - int32_t((ux * side) >> 15))};
            aRaster.FillPolygon(triangle, 3);
        } else {
            aRaster.SetPenWidth(2 * aSize.iSize);
            aRaster.DrawLine(tip, tip);
            aRaster.SetPenWidth(savedWidth);
        }
        last = d;
    }
    // Zero or negative. With spacing 27, phase 0 and length 50, chevrons fall at 0 and 27 and the
    // result is -23; the next call turns that into 4, which is 27 after the last one.
    return last - length;
}

// ---- the render cache's route and traffic polylines

namespace {

int32_t PointLevel(const TRoutePoint& aPoint) { return std::min((aPoint.iLevel & 0x1F) - 1, 16); }

double Distance(const TPoint& aA, const TPoint& aB) { return std::hypot(double(aB.x) - aA.x, double(aB.y) - aA.y); }

TPoint Along(const TPoint& aA, const TPoint& aB, double aT) {
    return TPoint(aA.x + int32_t(std::lround((aB.x - aA.x) * aT)), aA.y + int32_t(std::lround((aB.y - aA.y) * aT)));
}

}  // namespace

// Mode 0 stores no markers, mode 2 stores pairs of points and other modes single points.
// DrawMarkers reads iMarkers by the mode current at that time, so the mode must not change between
// storing and drawing.
void CMapRenderCache::SetMarkerMode(int32_t aMode, int32_t aColour, int32_t aWidth) {
    iMarkerMode = aMode;
    iMarkerColour = aColour;
    iMarkerWidth = std::max(aWidth, 1);
}

void CMapRenderCache::StoreMarkers(const TMapViewport& aViewport, int32_t aFirst, int32_t aCount) {
    if (iMarkerMode == 0) return;
    for (int32_t i = aFirst + 1; i < aFirst + aCount; ++i) {
        const TRoutePoint& p = iRoutePoints[i];
        const TRoutePoint& q = iRoutePoints[i - 1];
        if (p.iLevel & 0x80) continue;
        // Here a point describes the segment that ends at it: the low bits of iKind are the
        // distance covered before it and iSection is its length.
        const int32_t covered = p.iKind & 0x7F, length = p.iSection;
        if (length + covered < 100 || length <= 0) continue;
        const TPoint from(q.x, q.y), to(p.x, p.y);
        const double span = std::max(Distance(from, to), 1.0);
        for (int32_t d = 100 - covered; d <= length; d += 100) {
            const TPoint at = RouteMarkPoint(from, to, length, d);
            if (iMarkerMode == 2) {
                // A pair of points 100 units either side along the line.
                const TPoint back(at.x - int32_t((to.x - from.x) * 100.0 / span),
                                  at.y - int32_t((to.y - from.y) * 100.0 / span));
                const TPoint ahead(at.x + int32_t((to.x - from.x) * 100.0 / span),
                                   at.y + int32_t((to.y - from.y) * 100.0 / span));
                TPoint a, b;
                aViewport.WorldToScreen(back, a);
                aViewport.WorldToScreen(ahead, b);
                if (!iSetup.iClip.Contains(a) && !iSetup.iClip.Contains(b)) continue;
                if (iMarkers.Append(a) != 0 || iMarkers.Append(b) != 0) return;
            } else {
                TPoint s;
                aViewport.WorldToScreen(at, s);
                if (!iSetup.iClip.Contains(s)) continue;
                if (iMarkers.Append(s) != 0) return;
            }
        }
    }
}

void CMapRenderCache::DrawMarkers() {
    CRasterContext* raster = iSetup.iRaster;
    if (raster && iMarkers.Count() > 0) {
        raster->SetPenStyle(0);
        raster->SetColour(iMarkerColour);
        if (iMarkerMode == 2) {
            // The bound i + 1 leaves a lone last point unread.
            for (int32_t i = 0; i + 1 < iMarkers.Count(); i += 2) {
                const TPoint a = iMarkers[i], b = iMarkers[i + 1];
                const TPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
                const double half = std::max(iMarkerWidth, 2);
                const double span = std::max(Distance(a, b), 1.0);
                const double ux = (b.x - a.x) / span, uy = (b.y - a.y) / span;
                // The tip is two halves ahead of the middle, the base corners one half behind and
                // one to each side. Pointing right with width 4, that is (8, 0), (-4, 4) and (-4,
                // -4) from the middle.
                TPoint triangle[3] = {
                    TPoint(middle.x - int32_t(ux * half + uy * half), middle.y - int32_t(uy * half - ux * half)),
                    TPoint(middle.x + int32_t(ux * half * 2), middle.y + int32_t(uy * half * 2)),
                    TPoint(middle.x - int32_t(ux * half - uy * half), middle.y - int32_t(uy * half + ux * half)),
                };
                raster->FillPolygon(triangle, 3);
            }
        } else {
            raster->SetPenWidth(iMarkerWidth);
            for (int32_t i = 0; i < iMarkers.Count(); ++i) raster->DrawLine(iMarkers[i], iMarkers[i]);
        }
        raster->SetPenWidth(1);
    }
    iMarkers.Reset();
}

// aThin is indexed like aPoints, so both must have the same length; a null aThin means the route
// pen throughout. Level -1 goes to group 0 and the ground to group 1. Flags 0, 0, 1, 1, 0 give the
// pieces 0-1, 1-3 and 3-4.
void CMapRenderCache::StoreRunRange(const TPoint* aPoints, int32_t aCount, const uint8_t* aThin, int32_t aLevel,
                                    int32_t aRoute) {
    if (aCount < 2) return;
    const int32_t group = std::clamp(aLevel + 1, 0, KGroups - 1);
    const int32_t list = aRoute ? 2 : 1;
    const int32_t width = iSetup.iRoutePenWidth;
    int32_t run = 0;
    int32_t from = 0;
    // The route's pen changes per point: the thin first pen for a segment
    // whose end point is flagged, the route pen otherwise.
    while (from + 1 < aCount) {
        const bool thin = aRoute && aThin && aThin[from + 1];
        int32_t to = from + 1;
        while (to + 1 < aCount && (!aRoute || !aThin || (aThin[to + 1] != 0) == thin)) ++to;
        if (aRoute) {
            if (thin) SetPens(std::max(width / 3, 1), iRouteColour, KNoPen, 0);
            else SetPens(KNoPen, 0, width, iRouteColour);
        }
        AddPolylineToList(aPoints + from, to - from + 1, list, group, run);
        // The next piece starts at the shared point, which leaves no gap where the pen changes.
        from = to;
    }
}

void CMapRenderCache::StorePolylineByLevel(const TMapViewport& aViewport, int32_t aRoute, int32_t aFirst,
                                           int32_t aCount, int32_t aColour, int32_t aCasing) {
    if (aCount < 2 || aFirst < 0 || aFirst + aCount > iRoutePoints.Count()) return;
    if (aRoute) {
        iRouteColour = aColour;
        // Markers come before the last point may be dropped, so the segment leading to it is still
        // looked at.
        StoreMarkers(aViewport, aFirst, aCount);
        if (iRoutePoints[aFirst + aCount - 1].iKind == 255) --aCount;
        if (aCount < 2) return;
    } else {
        const int32_t w = iSetup.iClass12PenWidth;
        SetPens(w, aCasing, 2 * w / 3, aColour);
    }
    // The projected points with their levels and thin-pen flags.
    const size_t n = static_cast<size_t>(aCount);
    std::vector<TPoint> screen(n);
    std::vector<int32_t> levels(n);
    std::vector<uint8_t> thin(n);
    for (int32_t i = 0; i < aCount; ++i) {
        const TRoutePoint& p = iRoutePoints[aFirst + i];
        aViewport.WorldToScreen(TPoint(p.x, p.y), screen[size_t(i)]);
        levels[size_t(i)] = PointLevel(p);
        thin[size_t(i)] = (p.iLevel & 0x80) ? 1 : 0;
    }
    // Screen points carry subpixel bits, so the transition lengths are scaled to match.
    const int32_t unit = 1 << aViewport.SubpixelShift();
    // Runs of one level; the level changes at a transition point placed
    // before the change when the line leaves the ground and after it when
    // it comes back.
    std::vector<TPoint> run{screen[0]};
    std::vector<uint8_t> runThin{thin[0]};
    int32_t level = levels[0];
    for (int32_t i = 1; i < aCount; ++i) {
        const int32_t next = levels[size_t(i)];
        if (next == level) {
            run.push_back(screen[size_t(i)]);
            runThin.push_back(thin[size_t(i)]);
            continue;
        }
        // Levels are compared by distance from the ground, so going from 0 to -1 leaves it just as
        // 0 to 1 does.
        const bool leaving = std::abs(next) > std::abs(level);
        const int32_t farther = leaving ? next : level;
        int32_t length = farther < 0 ? iTransitionEnd + iTransitionHalf : iTransitionTotal;
        if (!aRoute) length += farther < 0 ? -iTransitionHalf / 2 : iTransitionHalf / 2;
        double left = double(std::max(length, 0)) * unit;
        if (leaving) {
            // Walked back from the first point of the new level.
            run.push_back(screen[size_t(i)]);
            runThin.push_back(thin[size_t(i)]);
            // Whole pieces shorter than the remaining length are removed, then one is cut. With 70
            // to go and pieces of 50 and 30, the first is dropped and the second is cut 20 before
            // its end. If the run is used up, its first point becomes the transition and
            // StoreRunRange ignores the single point left.
            while (run.size() >= 2 && left > 0) {
                const TPoint a = run[run.size() - 2], b = run.back();
                const double piece = Distance(a, b);
                if (piece <= left) {
                    left -= piece;
                    run.pop_back();
                    runThin.pop_back();
                    continue;
                }
                run.back() = Along(a, b, (piece - left) / piece);
                left = 0;
            }
            const TPoint transition = run.back();
            StoreRunRange(run.data(), int32_t(run.size()), runThin.data(), level, aRoute);
            run.assign({transition, screen[size_t(i)]});
            runThin.assign({thin[size_t(i)], thin[size_t(i)]});
            level = next;
            continue;
        }
        // Coming back: the old level goes on for the transition length,
        // unless a point of the old level comes first.
        int32_t k = i;
        TPoint at = run.back();
        while (k < aCount && left > 0) {
            const TPoint b = screen[size_t(k)];
            const double piece = Distance(at, b);
            if (piece > left) {
                at = Along(at, b, left / piece);
                left = 0;
                break;
            }
            left -= piece;
            at = b;
            run.push_back(b);
            runThin.push_back(thin[size_t(k)]);
            ++k;
            if (k < aCount && levels[size_t(k)] == level) break;
        }
        // The two differ only when a piece was cut inside. The cut point takes the flag of point
        // k, since it lies on the segment ending there.
        if (run.back() != at) {
            run.push_back(at);
            runThin.push_back(k < aCount ? thin[size_t(k)] : 0);
        }
        if (k < aCount && levels[size_t(k)] == level && left > 0) {
            // Back at the old level before the ramp ended: the run goes on.
            i = k - 1;
            continue;
        }
        StoreRunRange(run.data(), int32_t(run.size()), runThin.data(), level, aRoute);
        run.assign({at});
        // The flag of a run's first point is never read, because StoreRunRange looks at end
        // points.
        runThin.assign({0});
        level = k < aCount ? levels[size_t(k)] : next;
        // Point k is visited again by the loop and now matches the level, so it joins the new run.
        // This also holds when k is still i.
        i = k - 1;
    }
    StoreRunRange(run.data(), int32_t(run.size()), runThin.data(), level, aRoute);
}

// Metres of the map along a shape.
int32_t ShapeMetres(const std::vector<TPoint>& aShape) {
    int32_t total = 0;
    for (size_t i = 1; i < aShape.size(); ++i) total += MapDistance(aShape[i - 1], aShape[i]);
    return total;
}

// The point aMetres along a shape (map metres), and the index of the shape
// piece it lies on.
TPoint PointAlongShape(const std::vector<TPoint>& aShape, int32_t aMetres, int32_t& aPiece) {
    aPiece = 0;
    if (aMetres <= 0 || aShape.size() < 2) return aShape.empty() ? TPoint() : aShape.front();
    int32_t walked = 0;
    for (size_t i = 1; i < aShape.size(); ++i) {
        // Counting at least 1 keeps the division below from dividing by zero when two points
        // coincide.
        const int32_t step = std::max(MapDistance(aShape[i - 1], aShape[i]), 1);
        if (walked + step >= aMetres) {
            aPiece = int32_t(i - 1);
            const int64_t part = aMetres - walked;
            return TPoint(aShape[i - 1].x + int32_t((int64_t(aShape[i].x) - aShape[i - 1].x) * part / step),
                          aShape[i - 1].y + int32_t((int64_t(aShape[i].y) - aShape[i - 1].y) * part / step));
        }
        walked += step;
    }
    aPiece = int32_t(aShape.size() - 2);
    return aShape.back();
}
