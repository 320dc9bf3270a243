// The route line (phase 90), the route window around the vehicle, the
// manoeuvre arrows (phase 135) and the traffic incidents along their roads
// (phase 130).
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/canvas/Palette.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/ManoeuvreArrows.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RoutePolylines.h"
#include "render/renderer/RouteSources.h"
#include "view/TiltedProjection.h"

namespace {

// The most segments one DrawRoute call goes through, skipped ones included, before it hands
// control back to PhaseRoute.
constexpr int32_t KSegmentsPerCall = 256;
// Set in iBehindPosition or iAheadPosition when that end of the window is the route's own start or
// end. The lower 31 bits then still hold the shape position.
constexpr int32_t KRouteEndBit = int32_t(0x80000000u);
constexpr int32_t KMarkStep = 100;  // metres between direction marks
constexpr int32_t KWindowMargin = 200;  // metres of the whole route kept inside the window's ends
// The negative segment types: lines of the map corrections, plain and
// coloured, with white end dots.
constexpr int32_t KSegmentByFlags = -4;  // coloured by the segment's flags, thin
constexpr int32_t KSegmentOlive = -8;
constexpr int32_t KSegmentDarkRed = -7;
constexpr int32_t KSegmentDarkGrey = -6;

bool Meets(const TRect& aA, const TRect& aB) {
    // Touching edges count as meeting, so the box of a horizontal or vertical line, which has no
    // height or width, can still match.
    return aA.left <= aB.right && aA.right >= aB.left && aA.top <= aB.bottom && aA.bottom >= aB.top;
}

TRect BoxOf(const TPoint& aA, const TPoint& aB) {
    return TRect(std::min(aA.x, aB.x), std::min(aA.y, aB.y), std::max(aA.x, aB.x), std::max(aA.y, aB.y));
}

TPoint Between(const TPoint& aA, const TPoint& aB, int64_t aPart, int64_t aWhole) {
    // A whole of zero or less returns the first point instead of dividing. aPart is not limited to
    // aWhole. For (0, 0) to (100, 50), 30 of 120 gives (25, 12), since fractions are cut off.
    if (aWhole <= 0) return aA;
    return TPoint(aA.x + int32_t((int64_t(aB.x) - aA.x) * aPart / aWhole),
                  aA.y + int32_t((int64_t(aB.y) - aA.y) * aPart / aWhole));
}

// The nearest point of a shape to aPoint: its distance along the shape in
// map metres (-1 when the shape is empty).
int32_t ProjectOntoShape(const std::vector<TPoint>& aShape, const TPoint& aPoint) {
    // A single point is refused as well, because there is no piece to project onto.
    if (aShape.size() < 2) return -1;
    // One x unit is shorter on the ground than one y unit away from the equator. Scaling x by the
    // cosine at aPoint makes the squared distances comparable.
    const double scale = CosLatitude(aPoint.y) / 4096.0;
    double best = 1e300;
    int32_t bestAlong = 0, walked = 0;
    for (size_t i = 1; i < aShape.size(); ++i) {
        const double ax = aShape[i - 1].x * scale, ay = aShape[i - 1].y, bx = aShape[i].x * scale, by = aShape[i].y;
        const double px = aPoint.x * scale, py = aPoint.y;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // A piece of zero length is treated as its first point, which avoids a division by zero.
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double qx = ax + t * dx - px, qy = ay + t * dy - py;
        const double d2 = qx * qx + qy * qy;
        const int32_t step = MapDistance(aShape[i - 1], aShape[i]);
        // The strict comparison keeps the earliest of several equally near pieces, which matters
        // where a shape touches itself.
        if (d2 < best) {
            best = d2;
            // With 120 m walked, a piece of 40 m and t = 0.25 the result is 130.
            bestAlong = walked + int32_t(std::lround(t * step));
        }
        walked += step;
    }
    return bestAlong;
}

}  // namespace

// ---- one segment

void CMapRenderer::DrawRouteSegment(const TPoint* aPoints, int32_t aCount, int32_t aType, int32_t aFlags,
                                    int32_t aColour) {
    if (!iRaster || aCount < 2) return;
    const int32_t base = iPens.iBase;
    int32_t width = base, colour = 0, style = 0;
    // Every branch that draws ends here, so the next user of the raster finds a plain black pen of
    // width 1. The early returns skip it because they have not touched the pen yet.
    auto finish = [&]() {
        ++iRouteCounts.iSegments;
        iRaster->SetPenStyle(0);
        iRaster->SetColour(iScheme.iNamed[EColourBlack]);
        iRaster->SetPenWidth(1);
    };
    auto polyline = [&](const TPoint* aPts, int32_t aN) {
        for (int32_t i = 1; i < aN; ++i) {
            // Repeated points are skipped in longer lines, but a line of just two equal points is
            // still drawn and leaves a dot.
            if (aPts[i] == aPts[i - 1] && aN > 2) continue;
            iRaster->DrawStyledLine(aPts[i - 1], aPts[i]);
        }
    };
    // The range is contiguous in ASCII and covers 'x', 'y', 'z', '{', '|' and '}'.
    if (aType >= 'x' && aType <= '}') {
        if (iOffscreen) return;
        DrawHighlightSegment(aPoints, aCount, aType, aFlags, aColour);
        finish();
        return;
    }
    if (aType < 0) {
        // Coloured lines of the map corrections, with white end dots.
        if (iOffscreen) return;
        static constexpr TMapNamedColour KByFlags[] = {EColourDarkRed, EColourOlive,    EColourNavy,
                                                    EColourDarkGreen, EColourBlack, EColourDarkGrey};
        TMapNamedColour named = EColourBlack;
        // The clamp keeps an out-of-range flags value inside the six table entries.
        if (aType == KSegmentByFlags) named = KByFlags[std::clamp(aFlags, 0, 5)];
        else if (aType == KSegmentOlive) named = EColourOlive;
        else if (aType == KSegmentDarkRed) named = EColourDarkRed;
        else if (aType == KSegmentDarkGrey) named = EColourDarkGrey;
        iRaster->SetPenWidth(aType == KSegmentByFlags ? 2 : 4);
        // An aColour of 0 means that no colour was given, so palette index 0 cannot be asked for
        // explicitly.
        iRaster->SetColour(aColour ? aColour : iScheme.iNamed[named]);
        polyline(aPoints, aCount);
        iRaster->SetColour(iScheme.iNamed[EColourWhite]);
        iRaster->SetPenWidth(2);
        // A line from a point to itself leaves a dot as wide as the pen.
        iRaster->DrawLine(aPoints[0], aPoints[0]);
        iRaster->DrawLine(aPoints[aCount - 1], aPoints[aCount - 1]);
        finish();
        return;
    }
    switch (aType) {
        case '7':
        case '8':
            // Off screen the raster takes style indexes, on screen palette colours. Styles 54 and
            // 55 are filled from slots 1 and 2 in KStyleSlots, so both ways show the same colour;
            // 62 and 63 below pair with slots 45 and 44 likewise.
            colour = iOffscreen ? (aType == '7' ? 54 : 55) : LineSlot(aType == '7' ? 1 : 2);
            if ((aFlags & 0x18) == 0x18 && iOptions.iRouteStyle == 0) {
                style = 2;
                width = std::max(base / 3, 1);
            }
            break;
        case '9':
            if (iOffscreen) return;
            width = std::max(base - 2, 1);
            colour = LineSlot(3);
            style = 1;
            break;
        case ';':
        case '<':
            // Narrower than the route by a third or by 3 pixels, whichever leaves less, but never
            // under 2: base 12 gives 8, base 6 gives 3, base 4 gives 2.
            width = std::max(std::min(base * 2 / 3, base - 3), 2);
            colour = iOffscreen ? (aType == ';' ? 62 : 63) : LineSlot(aType == ';' ? 45 : 44);
            break;
        default:
            return;
    }
    // Replaces the choice above without conversion, so an off-screen caller has to pass a style
    // index here and an on-screen caller a palette index.
    if (aColour != 0) colour = aColour;
    iRaster->SetPenStyle(style);
    iRaster->SetPenWidth(width);
    iRaster->SetColour(colour);
    polyline(aPoints, aCount);
    finish();
}

// The street highlights 'x', 'y', 'z' and '{' and the marked roads '|' and
// '}': a casing, a direction arrow at the start, or only the first stretch
// with an arrowhead at its end.
void CMapRenderer::DrawHighlightSegment(const TPoint* aPoints, int32_t aCount, int32_t aType, int32_t aFlags,
                                        int32_t aColour) {
    const int32_t base = iPens.iBase;
    const bool p = iOptions.iPerspective != 0;
    const int32_t yScale = iViewport ? iViewport->ScaleY() : 0;
    // Only suppresses the direction arrow of 'y' and '{' further down; the line itself is still
    // drawn. Flag 4 keeps the arrow at these scales.
    const bool far = yScale >= (p ? 164 : 128) && !(aFlags & 4);
    const int32_t blue = iPalette->NearestColour(16, 116, 248);
    const int32_t black = iScheme.iNamed[EColourBlack];
    // Lengths along the projected points: a straight segment counts 10/9.
    std::vector<TPoint> pts(aPoints, aPoints + aCount);
    auto lengthOf = [&](const std::vector<TPoint>& aPts) {
        double total = 0;
        for (size_t i = 1; i < aPts.size(); ++i)
            total += std::hypot(double(aPts[i].x) - aPts[i - 1].x, double(aPts[i].y) - aPts[i - 1].y);
        return aPts.size() == 2 ? total * 10 / 9 : total;
    };
    // The first aLength units of the points (cut), the rest in aRest.
    auto split = [&](double aLength, std::vector<TPoint>& aFirst, std::vector<TPoint>& aRest) {
        // The cut point goes into both lists so that the two parts meet. Should the line be
        // shorter than aLength, aFirst takes all of it and aRest stays empty. With pieces of 30
        // and 50 and a length of 40, the cut lies a fifth of the way into the second piece.
        aFirst.assign(1, pts[0]);
        aRest.clear();
        double left = aLength;
        for (size_t i = 1; i < pts.size(); ++i) {
            const double piece = std::hypot(double(pts[i].x) - pts[i - 1].x, double(pts[i].y) - pts[i - 1].y);
            if (left > 0 && piece >= left) {
                const double t = left / std::max(piece, 1.0);
                const TPoint cut(pts[i - 1].x + int32_t(std::lround((pts[i].x - pts[i - 1].x) * t)),
                                 pts[i - 1].y + int32_t(std::lround((pts[i].y - pts[i - 1].y) * t)));
                aFirst.push_back(cut);
                aRest.push_back(cut);
                aRest.insert(aRest.end(), pts.begin() + ptrdiff_t(i), pts.end());
                return;
            }
            left -= piece;
            aFirst.push_back(pts[i]);
        }
        aRest.clear();
    };
    auto draw = [&](const std::vector<TPoint>& aPts, int32_t aWidth, int32_t aColourIndex) {
        iRaster->SetPenWidth(aWidth);
        iRaster->SetColour(aColourIndex);
        for (size_t i = 1; i < aPts.size(); ++i)
            if (aPts[i] != aPts[i - 1]) iRaster->DrawStyledLine(aPts[i - 1], aPts[i]);
    };
    auto head = [&](const TPoint& aFrom, const TPoint& aTip, int32_t aFill) {
        // Without two distinct points there is no direction to draw.
        if (aFrom == aTip) return;
        TPoint triangle[3];
        const int32_t size = Screen(std::max(base, 3));
        MakeTriangleFlat(triangle, aFrom, aTip, aTip, 3 * size / 2, size);
        // MakeTriangleFlat puts the apex beyond aTip. Moving all corners by that excess makes the
        // apex land exactly on aTip, so the head does not overshoot the line.
        const TPoint shift(triangle[1].x - aTip.x, triangle[1].y - aTip.y);
        for (TPoint& corner : triangle) corner = TPoint(corner.x - shift.x, corner.y - shift.y);
        iRaster->SetColour(black);
        iRaster->SetPenWidth(3);
        iRaster->DrawPolygonOutline(triangle, 3);
        // The fill comes after the black outline and covers its inner half, leaving a thin rim.
        iRaster->SetColour(aFill);
        iRaster->FillPolygon(triangle, 3);
    };
    if (aType == '|' || aType == '}') {
        const int32_t colour = aColour ? aColour : aType == '|' ? blue : iScheme.iNamed[EColourRed];
        std::vector<TPoint> stretch = pts, rest;
        if ((aFlags & 2) && yScale < (p ? 164 : 128)) {
            const double length = lengthOf(pts);
            const int32_t scale = p && pts.size() > 2 ? 8 : 1;
            // A quarter of the line, held between 20 and 50 units, or eight times that for a bent
            // line in a tilted view. With Screen(1) as 1 in a flat view, a length of 120 gives 30
            // and a length of 40 gives 20.
            double first = std::clamp(length / 4, 20.0 * scale * Screen(1), 50.0 * scale * Screen(1));
            // The clamp would ask for more than such a short line has, so the whole line is taken.
            if (length < 20.0 * scale * Screen(1)) first = length;
            split(first, stretch, rest);
        }
        draw(stretch, base + 2, black);
        draw(stretch, base, colour);
        if ((aFlags & 2) && stretch.size() >= 2) head(stretch[stretch.size() - 2], stretch.back(), colour);
        // Hands on the stretch as it was drawn, not the full line.
        AppendDeferredLine(stretch.data(), int32_t(stretch.size()), colour, base);
        return;
    }
    const int32_t colour = aColour ? aColour
                           : aType == '{' ? blue
                           : aType == 'z' ? LineSlot(6)
                                          : LineSlot(5);
    const bool arrow = (aType == 'y' || aType == '{') && (aFlags & 1) && !far;
    std::vector<TPoint> line = pts, lead;
    if (arrow) {
        // The first stretch carries the arrow; the line begins after it.
        const double length = lengthOf(pts);
        // The closer the view, the longer the lead: 100 units at effective scale 0, 20 at scale 4,
        // and never more than the line's length.
        const double first = std::min(100.0 / (iEffectiveScale + 1) * Screen(1), length);
        split(first, lead, line);
        // If the lead used up the whole line there is nothing left to colour, and the check below
        // then skips it.
        if (line.size() < 2) line.clear();
    }
    // Runs under the lead as well. The lead is not painted in the line colour afterwards, so it
    // shows as a black shaft up to the arrowhead.
    if (arrow) draw(pts, base + (aType == '{' ? 4 : 2), black);
    if (!line.empty()) draw(line, base, colour);
    if (arrow && lead.size() >= 2) head(lead.front(), lead.back(), colour);
    if (aType == '{') {
        TRect box(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
        for (const TPoint& q : pts) box.Include(q);
        // Screen coordinates of this drawing, kept for later use; without a lead the arrow
        // position falls back to the first point.
        iLocationRoadBox = box;
        iLocationRoadArrow = lead.empty() ? pts[0] : lead.back();
    }
    if (aFlags & 2) AppendDeferredLine(pts.data(), int32_t(pts.size()), colour, base);
}

// ---- the route line

int32_t CMapRenderer::DrawRoute(int32_t aWhole, int32_t aColour) {
    MMapRouteSource* route = iRouteSources.iRoute;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    // Returns 1, meaning finished, so that PhaseRoute's loop ends when there is nothing to draw
    // with; 0 is returned only when more segments remain.
    if (!route || !shapes || !iViewport || !iRaster) return 1;
    const int32_t n = route->NodeCount();
    if (n < 2) return 1;
    if (!aWhole && !iRouteWindow.iActive) return 1;
    const bool windowAsked = iOptions.iRouteWindowRequest != 0 || iRouteWindow.iActive;
    const int32_t e = iEffectiveScale;

    // The search rectangle: 9000 units around the query, corrected for the
    // latitude horizontally.
    TRect search = iQueryRect;
    const int32_t cosine = std::max(CosLatitude((iQueryRect.top + iQueryRect.bottom) / 2), 1);
    // 36864000 is 9000 * 4096, so the x margin is 9000 at the equator and 18000 where the cosine
    // is 2048.
    search.Grow(36864000 / cosine, 9000);

    int32_t first, last;  // segments by the index of their end node
    if (aWhole) {
        // iRouteNodeIndex is the end node of the last segment done, so a resumed call goes on with
        // the next one. Segment k joins nodes k - 1 and k.
        first = iRouteNodeIndex + 1;
        last = n - 1;
    } else {
        first = std::max(iRouteWindow.iBackwardLine + 1, iRouteNodeIndex + 1);
        last = std::min(iRouteWindow.iForwardLine + 1, n - 1);
    }
    const int32_t type = aWhole ? '7' : '8';
    const bool marks = e <= 32 && aWhole;
    // The mark distance is cleared only when a pass begins. A resumed call must keep it, or the
    // 100 m spacing would restart at each portion.
    const bool starting = iRouteNodeIndex == 0 || (!aWhole && iRouteNodeIndex <= iRouteWindow.iBackwardLine);
    if (starting) {
        iRouteMarkCarry = 0;
        iRouteMarks.Reset();
    }
    // With cached layers the route is collected as route points and stored
    // by level into the render cache, which draws it with the layers.
    const bool cached = iCachedLayers != 0;
    CSimpleArray<TRoutePoint>& collected = iCache.iRoutePoints;
    const int32_t routeColour = aColour ? aColour
                                        : iOffscreen ? (windowAsked && aWhole ? 55 : 54)
                                                     : LineSlot(windowAsked && aWhole ? 2 : 1);
    if (cached) {
        collected.Reset();
        const int32_t markMode = marks ? (e > 12 ? 1 : 2) : 0;
        const int32_t base = iPens.iBase;
        iCache.SetMarkerMode(markMode, iOffscreen ? 56 : LineSlot(48),
                             markMode == 1 ? std::max(iOptions.iPerspective ? base / 3 : base / 2, 1) : base / 2);
    }
    auto collect = [&](const TPoint& aPoint, int32_t aLevel, int32_t aThin, int32_t aKind, int32_t aLength) {
        TRoutePoint point;
        point.iKind = uint8_t(aKind);
        // Levels -1 to 16 are stored as 0 to 17 in the low bits and the thin flag in the top bit:
        // level 0, thin, becomes 0x81.
        point.iLevel = uint8_t((std::clamp(aLevel, -1, 16) + 1) | (aThin ? 0x80 : 0));
        // For route points this field carries the length of the piece in metres, capped at 65535;
        // for traffic points it is the section number.
        point.iSection = uint16_t(std::clamp(aLength, 0, 0xFFFF));
        point.x = aPoint.x;
        point.y = aPoint.y;
        return collected.Append(point) == 0;
    };
    auto store = [&]() {
        const int32_t before = iCache.MarkerCount();
        // One point makes no line. The buffer is emptied in either case, which also ends the
        // current run.
        if (collected.Count() >= 2) iCache.StorePolylineByLevel(*iViewport, 1, 0, collected.Count(), routeColour, 0);
        iRouteCounts.iMarks += iCache.MarkerCount() - before;
        collected.Reset();
    };
    // A piece outside the run of route points (departure and destination legs).
    auto piece = [&](const TPoint& aFrom, const TPoint& aTo, int32_t aFlags) {
        if (cached) {
            // The run collected so far is stored first; otherwise the leg would be joined to it as
            // one polyline.
            store();
            collect(aFrom, 0, 0, 255, 0);
            collect(aTo, 0, (aFlags & 0x18) == 0x18 && iOptions.iRouteStyle == 0, 255, 0);
            store();
            return;
        }
        TPoint pts[2];
        iViewport->WorldToScreen(aFrom, pts[0]);
        iViewport->WorldToScreen(aTo, pts[1]);
        DrawRouteSegment(pts, 2, windowAsked ? '8' : '7', aFlags, aColour);
    };

    // The departure piece: from the point entered to the route's start.
    if (aWhole && iRouteNodeIndex == 0) {
        const TPoint departure = route->Departure(), start = route->StartPoint();
        // The first portion of the whole pass alone comes here, so the leg is not drawn again when
        // the pass resumes.
        if (departure != start && iQueryRect.Contains(departure)) piece(departure, start, RouteNode(0).iDirection);
    }

    std::vector<TPoint> shape, world, screen;
    std::vector<int8_t> shapeLevels, levels;
    int32_t drawn = 0;
    for (int32_t k = first; k <= last; ++k) {
        if (drawn == KSegmentsPerCall) {
            // Stopping at k = 257 stores 256, and the next call begins with segment 257. Marks and
            // collected points are flushed first, so nothing waits across the return.
            iRouteNodeIndex = k - 1;
            DrawRouteMarks();
            if (cached) store();
            return 0;
        }
        ++drawn;
        const TRouteNodeView a = RouteNode(k - 1), b = RouteNode(k);
        const int32_t length = std::max(b.iDistance - a.iDistance, 0);
        if (cached && aWhole && iRouteWindow.iActive &&
            b.iDistance > RouteNode(std::clamp(iRouteWindow.iBackwardLine, 0, n - 1)).iDistance + KWindowMargin &&
            b.iDistance < RouteNode(std::clamp(iRouteWindow.iForwardLine + 1, 0, n - 1)).iDistance - KWindowMargin) {
            // Well inside the window, which the window pass draws over.
            ++iRouteCounts.iLeftToWindow;
            // Ends the run before the gap, so the segments on both sides of the window are not
            // connected by a straight line.
            store();
            // A skipped segment still advances the mark distance, which keeps later marks where
            // they would be if it had been drawn.
            if (marks) iRouteMarkCarry = (iRouteMarkCarry + length) % KMarkStep;
            continue;
        }
        TPoint pa, pb;
        if (!shapes->NodePosition(a.iMapNode, pa) || !shapes->NodePosition(b.iMapNode, pb)) {
            if (!aWhole) break;
            iRouteMarkCarry = 0;
            continue;
        }
        TRect box = BoxOf(pa, pb);
        box.Grow(1, 1);
        // The box spans only the two end nodes. A shape that bulges out between them is caught by
        // the margin of the search rectangle.
        if (!Meets(box, search) || !shapes->LineShape(a.iMapNode, b.iMapNode, shape, cached ? &shapeLevels : nullptr)) {
            if (cached) store();
            if (marks) iRouteMarkCarry = (iRouteMarkCarry + length) % KMarkStep;
            continue;
        }
        const int32_t shapeMetres = std::max(ShapeMetres(shape), 1);
        // The part of the shape drawn: the first and last segments start and
        // end at the route's (or the window's) own points.
        int32_t from = 0, to = int32_t(shape.size()) - 1;
        TPoint head = shape.front(), tail = shape.back();
        auto startAt = [&](const TPoint& aPoint, int32_t aPiece) {
            // The new head replaces shape points 0 to aPiece: with aPiece 2, the line is the head
            // followed by point 3 and onwards.
            from = std::clamp(aPiece < 0 ? 0 : aPiece, 0, to) + 1;
            head = aPoint;
        };
        auto endAt = [&](const TPoint& aPoint, int32_t aPiece) {
            // The upper limit of size - 2 means that the shape's last point is dropped and the
            // tail stands in for it.
            to = std::clamp(aPiece < 0 ? 0 : aPiece, 0, int32_t(shape.size()) - 2);
            tail = aPoint;
        };
        if (aWhole) {
            if (k == 1) startAt(route->StartPoint(), route->StartShapePosition());
            if (k == n - 1) endAt(route->EndPoint(), route->EndShapePosition());
        } else {
            if (k == iRouteWindow.iBackwardLine + 1) {
                if (iRouteWindow.iBehindPosition & KRouteEndBit) startAt(route->StartPoint(), route->StartShapePosition());
                else startAt(iRouteWindow.iBehind, iRouteWindow.iBehindPosition);
            }
            if (k == iRouteWindow.iForwardLine + 1) {
                if (iRouteWindow.iAheadPosition & KRouteEndBit) endAt(route->EndPoint(), route->EndShapePosition());
                else endAt(iRouteWindow.iAhead, iRouteWindow.iAheadPosition & 0x7FFFFFFF);
            }
            // With both ends in one line, to = from - 1 means that they lie on the same shape
            // piece, and head and tail alone form the line. Anything smaller has the end before
            // the start and is skipped.
            if (iRouteWindow.iBackwardLine == iRouteWindow.iForwardLine && to < from - 1) continue;
        }
        world.clear();
        // For an uncut segment head and tail repeat the first and last shape points.
        // DrawRouteSegment skips such equal neighbours, and in the cached case they are pieces of
        // zero length.
        world.push_back(head);
        for (int32_t i = from; i <= to; ++i) world.push_back(shape[size_t(i)]);
        world.push_back(tail);
        if (cached) {
            // Levels: a cut end takes the level of the shape piece it lies on.
            auto levelAt = [&](int32_t aIndex) {
                return shapeLevels.empty() ? 0 : int32_t(shapeLevels[size_t(std::clamp(aIndex, 0, int32_t(shapeLevels.size()) - 1))]);
            };
            const bool thin = (a.iDirection & 0x18) == 0x18 && iOptions.iRouteStyle == 0;
            int32_t carry = iRouteMarkCarry;
            for (size_t i = 0; i < world.size(); ++i) {
                // world[i] is shape point from + i - 1, so the same offset finds its level. The
                // index may fall one outside the shape at uncut ends, which levelAt clamps.
                const int32_t level = i == 0 ? levelAt(from - 1) : i + 1 == world.size() ? levelAt(to + 1)
                                                                                         : levelAt(from + int32_t(i) - 1);
                if (i == 0) {
                    const bool joined = collected.Count() > 0 &&
                                        TPoint(collected[collected.Count() - 1].x, collected[collected.Count() - 1].y) == world[0];
                    // A head equal to the last collected point continues the run and is not added
                    // twice.
                    if (!joined) collect(world[0], level, 0, 255, 0);
                    continue;
                }
                // Spreads the route's own length over the pieces: a piece of 30 m in a shape of
                // 120 m with a route length of 124 m counts as 31 m.
                const int32_t pieceLength = int32_t(int64_t(MapDistance(world[i - 1], world[i])) * length / shapeMetres);
                // The point takes the distance since the last mark as it was at the start of its
                // piece, so the carry is advanced only afterwards.
                collect(world[i], level, thin, marks ? carry : 0, pieceLength);
                carry = (carry + pieceLength) % KMarkStep;
            }
            if (marks) iRouteMarkCarry = carry;
            ++iRouteCounts.iSegments;
            continue;
        }

        // Direction marks every 100 m along the route: the segment's route
        // length spread over its pieces by their map lengths.
        if (marks) {
            for (size_t i = 1; i < world.size(); ++i) {
                const int32_t piece = int32_t(int64_t(MapDistance(world[i - 1], world[i])) * length / shapeMetres);
                // With a carry of 70 the next mark is 30 m into the piece. A piece of 150 m then
                // gets marks at 30 and 130 and leaves a carry of 20.
                int32_t at = KMarkStep - iRouteMarkCarry;
                for (; at <= piece; at += KMarkStep) {
                    TRouteMark mark;
                    mark.iAt = Between(world[i - 1], world[i], at, std::max(piece, 1));
                    mark.iFrom = world[i - 1];
                    mark.iTo = world[i];
                    if (iRouteMarks.Append(mark) != 0) break;
                }
                iRouteMarkCarry = (iRouteMarkCarry + piece) % KMarkStep;
            }
        }
        screen.resize(world.size());
        for (size_t i = 0; i < world.size(); ++i) iViewport->WorldToScreen(world[i], screen[i]);
        TRect shown = BoxOf(screen.front(), screen.front());
        for (const TPoint& p : screen) shown.Include(p);
        // Leaves room for the pen's width, so a line just outside the clip rectangle whose edge
        // reaches in is still drawn.
        shown.Grow(Screen(4), Screen(4));
        if (Meets(shown, iClipRect)) DrawRouteSegment(screen.data(), int32_t(screen.size()), type, a.iDirection, aColour);
    }
    iRouteNodeIndex = last;
    DrawRouteMarks();
    if (cached) store();

    // The closing piece: from the route's end on the road towards the
    // destination, with an arrowhead.
    const bool reachesEnd = aWhole || (iRouteWindow.iAheadPosition & KRouteEndBit) || iRouteWindow.iForwardLine >= n - 2;
    const TPoint destination = route->Destination();
    if (reachesEnd && (aWhole || !windowAsked || true) && iQueryRect.Contains(destination)) {
        const TPoint end = route->EndPoint();
        if (end != destination) {
            const TPoint leg = DestinationLegPoint(end, destination);
            TPoint pts[2], target;
            iViewport->WorldToScreen(end, pts[0]);
            iViewport->WorldToScreen(leg, pts[1]);
            iViewport->WorldToScreen(destination, target);
            piece(end, leg, RouteNode(n - 1).iDirection);
            const int32_t colour = iOffscreen ? (windowAsked ? 55 : 54) : LineSlot(windowAsked ? 2 : 1);
            // The screen points are kept because the arrowhead may be drawn later. A colour of 0
            // or more marks it as pending.
            iDestinationArrow = {pts[0], target, pts[1], aColour ? aColour : colour};
            // With cached layers the arrowhead waits until the layers are drawn.
            if (!cached) DrawDestinationArrow();
        }
    }
    return 1;
}

void CMapRenderer::DrawDestinationArrow() {
    if (iDestinationArrow.iColour < 0) return;
    DrawScreenTriangle(iDestinationArrow.iFrom, iDestinationArrow.iTo, iDestinationArrow.iBase,
                       iDestinationArrow.iColour, std::max(iPens.iBase, 2), 0);
    // Consumes the pending arrowhead, so a second call draws nothing.
    iDestinationArrow.iColour = -1;
}

// The direction marks collected by the last portion: dots at the middle
// scales, arrows at the closest ones.
void CMapRenderer::DrawRouteMarks() {
    if (!iRaster) return;
    const int32_t colour = iOffscreen ? 56 : LineSlot(48);
    // With an active window arrows give way to dots sooner, above scale 6 instead of 12.
    const int32_t dotAbove = iRouteWindow.iActive ? 6 : 12;
    const int32_t base = iPens.iBase;
    for (int32_t i = 0; i < iRouteMarks.Count(); ++i) {
        const TRouteMark& mark = iRouteMarks[i];
        TPoint at, from, to;
        iViewport->WorldToScreen(mark.iAt, at);
        if (!iClipRect.Contains(at)) continue;
        ++iRouteCounts.iMarks;
        if (iEffectiveScale > dotAbove) {
            iRaster->SetColour(colour);
            iRaster->SetPenWidth(std::max(iOptions.iPerspective ? base / 3 : base / 2, 1));
            iRaster->DrawLine(at, at);
        } else {
            iViewport->WorldToScreen(mark.iFrom, from);
            iViewport->WorldToScreen(mark.iTo, to);
            // Both ends of a short piece can fall on the same screen point, which leaves the arrow
            // without a direction.
            if (from == to) continue;
            DrawScreenTriangle(from, to, at, colour, std::max(base / 2, 2), 0);
        }
    }
    // Each portion draws its own marks only; keeping them would draw them again with the next
    // portion.
    iRouteMarks.Reset();
    iRaster->SetPenWidth(1);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}

// Phase 90: the route from the route node index on, then the window part.
int32_t CMapRenderer::PhaseRoute(int32_t* aPhase, int32_t* aProgress) {
    MMapRouteSource* route = iRouteSources.iRoute;
    const bool show = iOptions.iShowRoute && route && route->IsValid() && route->NodeCount() > 1 &&
                      route->Generation() == iOptions.iRouteGeneration;
    if (!show) {
        // Also cancels a half-finished pass, so a route shown later starts from its first node. A
        // generation that differs from the one in the options counts as not shown.
        iRouteNodeIndex = 0;
        iRouteStage = 0;
        return 0;
    }
    const TRouteNodeMemo::TTrusted trusted(iRouteNodes, *route);
    if (iRouteStage == 0) {
        iRouteNodes.Forget();
        if (iRouteNodeIndex < 0) iRouteNodeIndex = 0;
        iRouteWindow.iActive = 0;
        // The flag is set only after a successful build. If it fails, the whole route is still
        // drawn, just without a window pass.
        if (iOptions.iRouteWindowRequest && BuildRouteWindow() == 0) iRouteWindow.iActive = 1;
        iRouteStage = 1;
    }
    for (;;) {
        const int32_t whole = iRouteStage == 1 ? 1 : 0;
        const int32_t done = DrawRoute(whole, 0);
        if (done) {
            if (iRouteStage == 1 && iRouteWindow.iActive) {
                iRouteStage = 2;
                // DrawRoute then starts with segment iBackwardLine + 1 and recognises the value as
                // the start of the window pass.
                iRouteNodeIndex = iRouteWindow.iBackwardLine;
                continue;
            }
            break;
        }
        // Stage and node index are left as they are, so the next slice resumes there. At least one
        // portion is drawn before the time is checked, which guarantees progress.
        if (SliceExpired(aPhase, 0)) {
            // At node 256 of 1000 this reports 25.
            if (aProgress) *aProgress = int32_t(int64_t(std::max(iRouteNodeIndex, 0)) * 100 / route->NodeCount());
            return 1;
        }
    }
    iRouteNodeIndex = 0;
    iRouteStage = 0;
    return 0;
}

// ---- the route window

int32_t CMapRenderer::BuildRouteWindow() {
    MMapRouteSource* route = iRouteSources.iRoute;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!route || !shapes || !iViewport) return KErrGeneral;
    const int32_t n = route->NodeCount();
    // Line i joins nodes i and i + 1, so the last valid line is n - 2. The inner max keeps the
    // clamp's bounds in order for routes too short to use, which the next line refuses.
    const int32_t current = std::clamp(iOptions.iRouteProgressIndex, 0, std::max(n - 2, 0));
    if (n < 2) return KErrGeneral;
    std::vector<TPoint> shape;
    auto readLine = [&](int32_t aLine) {
        // Fills the shared shape vector, so each call replaces the shape that was read before it.
        return shapes->LineShape(RouteNode(aLine).iMapNode, RouteNode(aLine + 1).iMapNode, shape);
    };
    auto lineLength = [&](int32_t aLine) {
        return std::max(RouteNode(aLine + 1).iDistance - RouteNode(aLine).iDistance, 0);
    };
    if (!readLine(current)) return KErrGeneral;
    const int32_t shapeMetres = std::max(ShapeMetres(shape), 1);
    const int32_t along = ProjectOntoShape(shape, iOptions.iPosition);
    if (along < 0) return KErrGeneral;
    // Offsets in route metres from the line's start and to its end.
    const int32_t currentLength = lineLength(current);
    // Map metres and route metres of a line can differ, so the position is scaled: 50 m along a
    // 200 m shape with a route length of 210 gives 52.
    const int32_t offset = int32_t(int64_t(along) * currentLength / shapeMetres);
    const int32_t toEnd = currentLength - offset;

    const int32_t s = iEffectiveScale;
    const bool small = (iViewRect.right - iViewRect.left) < 480 || (iViewRect.bottom - iViewRect.top) < 480 ||
                       iOptions.iPerspective;
    const int32_t behindReach = (small ? 300 : 600) - offset;
    // The fixed minimum rules up to effective scale 25, after which the reach grows with the
    // scale: at 50 a small view looks 4000 m ahead, a large one 8000 m.
    int32_t ahead = small ? std::max(2000, 80 * s) : std::max(4000, 160 * s);

    // A point at route metres aMetres into line aLine.
    auto pointOnLine = [&](int32_t aLine, int32_t aMetres, TPoint& aOut, int32_t& aPiece) {
        if (!readLine(aLine)) return false;
        const int32_t metres = std::max(ShapeMetres(shape), 1);
        // The reverse of the scaling used for the vehicle's offset: from route metres back to
        // metres along the shape.
        const int32_t mapMetres = int32_t(int64_t(aMetres) * metres / std::max(lineLength(aLine), 1));
        aOut = PointAlongShape(shape, mapMetres, aPiece);
        return true;
    };

    // A route that comes back to a node it passed (a turn back, a loop):
    // the window stops before the way back so that the line is not drawn
    // over itself.
    const bool loops = iOptions.iRouteWindowParameter != 0;
    auto repeats = [&](int32_t aNode, int32_t aFirst, int32_t aLast) {
        const int32_t id = RouteNode(aNode).iMapNode;
        for (int32_t k = aFirst; k <= aLast; ++k)
            if (k != aNode && RouteNode(k).iMapNode == id) return true;
        return false;
    };
    // Forwards: the rest of the current line, then whole lines.
    int32_t line = current, reach = ahead, into = offset;
    int32_t travelled = toEnd;  // from the vehicle to the end of the lines taken
    bool turnsBack = false;
    // The end of the window is kept as into + reach metres on the current candidate line. With 400
    // m to the end of the line and 2000 m ahead, 1600 m remain; lines of 700 and 500 m are taken
    // whole and the window ends 400 m into the next.
    if (reach > toEnd) {
        reach -= toEnd;
        into = 0;
        auto backHere = [&] { return loops && travelled > 100 && repeats(line + 1, current, line); };
        // backHere runs last and only when another whole line would be taken. The test is repeated
        // after the loop for the case where the remaining reach ended it, since the next line
        // would then be entered in part.
        while (line + 1 < n - 1 && reach > lineLength(line + 1) && !(turnsBack = backHere())) {
            ++line;
            reach -= lineLength(line);
            travelled += lineLength(line);
        }
        if (turnsBack || (line + 1 < n - 1 && (turnsBack = backHere()))) {
            // The window ends on the last line taken: at its start node, or
            // 100 m ahead of the vehicle when that start is nearer.
            const int32_t startAhead = line == current ? -offset : travelled - lineLength(line);
            // If the line starts 60 m ahead of the vehicle, the window ends 40 m into it. On the
            // vehicle's own line startAhead is -offset, which gives 100 m past the vehicle.
            into = startAhead >= 100 ? 0 : 100 - startAhead;
            reach = 0;
        } else if (line + 1 < n - 1) {
            ++line;
        } else {
            reach = lineLength(line);  // the route's last line: up to its end
        }
    }
    TRouteWindow window;
    window.iForwardLine = line;
    int32_t piece = 0;
    const int32_t aheadMetres = into + reach;
    // The subtraction amounts to the smaller of the line's length and EndOffset. With a length of
    // 500 and EndOffset 420, reaching 420 m or more snaps the window to the route's end.
    if (!turnsBack && line == n - 2 &&
        aheadMetres >= lineLength(line) - std::max(lineLength(line) - route->EndOffset(), 0)) {
        window.iAhead = route->EndPoint();
        window.iAheadPosition = KRouteEndBit | std::max(route->EndShapePosition(), 0);
    } else {
        if (!pointOnLine(line, aheadMetres, window.iAhead, piece)) return KErrGeneral;
        window.iAheadPosition = piece;
    }
    // Backwards likewise.
    line = current;
    int32_t behindAt = offset - (small ? 300 : 600);
    if (behindReach > 0) behindAt = -behindReach;
    // Grows with every line taken backwards, as the 50 m limits are measured from the vehicle.
    int32_t back = offset;  // from the window's first node to the vehicle
    int32_t begin = -1;
    // A negative behindAt means that the start lies on an earlier line. With a reach of 300 and an
    // offset of 100 it is -200; a previous line of 150 m leaves -50, and one of 400 m puts the
    // start 350 m into it.
    while (behindAt < 0 && line > 0) {
        if (loops && back > 50 && repeats(line - 1, line, window.iForwardLine + 1)) {
            // Coming from a node the window passes again: the window begins
            // after it, 50 m or more behind the vehicle where it can.
            begin = line < current && back - lineLength(line) >= 50 ? line + 1 : line;
            break;
        }
        --line;
        behindAt += lineLength(line);
        back += lineLength(line);
    }
    window.iBackwardLine = begin >= 0 ? begin : line;
    if (begin >= 0) {
        if (!pointOnLine(begin, 0, window.iBehind, piece)) return KErrGeneral;
        window.iBehindPosition = 0;
    } else if (line == 0 && behindAt <= route->StartOffset()) {
        // The reach goes back to or beyond the place where the route itself begins, so the window
        // starts there and is marked with the bit.
        window.iBehind = route->StartPoint();
        window.iBehindPosition = KRouteEndBit | std::max(route->StartShapePosition(), 0);
    } else {
        if (!pointOnLine(line, std::max(behindAt, 0), window.iBehind, piece)) return KErrGeneral;
        window.iBehindPosition = piece;
    }
    window.iActive = 1;
    // Assigned only once both ends are known, so a failure on the way leaves the previous window's
    // data in place.
    iRouteWindow = window;
    return 0;
}

// ---- manoeuvre arrows

void CMapRenderer::MarkLabelLine(const TPoint& aFrom, const TPoint& aTo, int32_t aWidth) {
    TPoint a = aFrom, b = aTo;
    if (iOptions.iPerspective && iPerspective && iRaster && iRaster->IsPerspective()) {
        // Only what the tilted picture shows, projected.
        TPoint from = aFrom, to = aTo;
        int32_t clippedFrom = 0, clippedTo = 0;
        // Clipping comes before projection, so that points outside the plane window are never
        // projected. A line wholly outside marks nothing.
        if (!ClipLineToRect(iPerspective->PlaneWindow(), from, to, clippedFrom, clippedTo)) return;
        iPerspective->Project(a, from);
        iPerspective->Project(b, to);
    } else {
        a = TPoint(a.x >> iShift, a.y >> iShift);
        b = TPoint(b.x >> iShift, b.y >> iShift);
    }
    iLabelMask.MarkLine(a.x, a.y, b.x, b.y, aWidth);
}

namespace {

// A shaft being built: world points in route order.
struct TShaft {
    std::vector<TPoint> iPoints;
    bool iReachedEnd = false;
};

}  // namespace

void CMapRenderer::DrawManoeuvreArrows() {
    MMapRouteSource* route = iRouteSources.iRoute;
    MMapInstructionSource* list = iRouteSources.iInstructions;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!iOptions.iShowRoute || !route || !list || !shapes || !iRaster || !route->IsValid() ||
        route->Generation() != iOptions.iRouteGeneration || list->InstructionCount() <= 1)
        return;
    iRouteNodes.Forget();
    const TRouteNodeMemo::TTrusted trusted(iRouteNodes, *route);
    const int32_t n = route->NodeCount();
    const int32_t count = list->InstructionCount();
    TRect search = iQueryRect;
    search.Grow(400, 200);

    const int32_t routeWidth = iPens.iBase;
    // Leaves a rim of the route visible: a route of 8 gives 6, one of 12 gives 9, and 2 is the
    // minimum.
    const int32_t w = std::max(std::min(routeWidth * 3 / 4, routeWidth - 2), 2);
    int32_t outline = routeWidth / 3 < 4 ? routeWidth / 3 : 4;
    // Routes narrower than 6 pixels get no outline on the head.
    if (outline < 2) outline = 0;
    int32_t nextColour, otherColour, outlineColour;
    if (iOffscreen) {
        outlineColour = 61;
        nextColour = 62;
        otherColour = 63;
    } else {
        nextColour = LineSlot(45);
        otherColour = LineSlot(44);
        int32_t r, g, b;
        iPalette->GetRgb(otherColour, r, g, b);
        outlineColour = iPalette->NearestColour(r / 2, g / 2, b / 2);
    }

    // The groups: an instruction and the following ones merged into it.
    std::vector<TMapInstruction> items(static_cast<size_t>(count));
    std::vector<bool> valid(size_t(count), false);
    // An instruction that cannot be read ends the group before it, and inView rejects a group that
    // starts with one.
    for (int32_t i = 0; i < count; ++i) valid[size_t(i)] = list->Instruction(i, items[size_t(i)]);
    auto groupEnd = [&](int32_t aFirst) {
        int32_t last = aFirst;
        while (last + 1 < count && valid[size_t(last + 1)] &&
               (items[size_t(last + 1)].iFlags & TMapInstruction::KMergedWithPrevious))
            ++last;
        return last;
    };
    const int32_t next = iOptions.iManoeuvreReference;
    int32_t nextGroup = -1;
    for (int32_t i = 0; i < count; i = groupEnd(i) + 1) {
        // Stays -1 when the reference matches no group; then all groups in view are drawn in the
        // other colour.
        if (next >= i && next <= groupEnd(i)) nextGroup = i;
    }

    std::vector<TPoint> shape;
    auto lineShape = [&](int32_t aLine) {
        return aLine >= 0 && aLine + 1 < n &&
               shapes->LineShape(RouteNode(aLine).iMapNode, RouteNode(aLine + 1).iMapNode, shape);
    };
    // Walks aMetres along the route from route node aNode, backwards or
    // forwards, appending the points passed (the first is the node itself).
    auto walk = [&](int32_t aNode, int32_t aMetres, bool aForwards, std::vector<TPoint>& aOut) {
        bool reachedEnd = false;
        int32_t left = aMetres;
        int32_t line = aForwards ? aNode : aNode - 1;
        while (left > 0) {
            // lineShape fails beyond either end of the route as well as on unreadable lines, and
            // this is what stops a walk that is longer than the route.
            if (!lineShape(line)) {
                reachedEnd = true;
                break;
            }
            // Going backwards, the shape must begin at the node the walk comes from.
            if (!aForwards) std::reverse(shape.begin(), shape.end());
            for (size_t i = 1; i < shape.size() && left > 0; ++i) {
                // Counting at least 1 m per piece makes the walk advance over repeated points and
                // keeps the division in Between valid.
                const int32_t step = std::max(MapDistance(shape[i - 1], shape[i]), 1);
                if (step >= left) {
                    aOut.push_back(Between(shape[i - 1], shape[i], left, step));
                    left = 0;
                } else {
                    aOut.push_back(shape[i]);
                    left -= step;
                }
            }
            line += aForwards ? 1 : -1;
        }
        return reachedEnd;
    };

    auto drawGroup = [&](int32_t aStartNode, int32_t aEndNode, int32_t aColour, bool aHead) {
        aStartNode = std::clamp(aStartNode, 0, n - 1);
        // Clamped against the start node, so an end before the start collapses to a single node.
        aEndNode = std::clamp(aEndNode, aStartNode, n - 1);
        TPoint at;
        if (!shapes->NodePosition(RouteNode(aStartNode).iMapNode, at)) return;
        if (iEffectiveScale > 256) {
            TPoint p;
            iViewport->WorldToScreen(at, p);
            iRaster->SetColour(aColour);
            iRaster->SetPenWidth(iOptions.iFirstDetail >= 0 ? 4 : 2);
            iRaster->DrawLine(p, p);
            ++iRouteCounts.iArrows;
            return;
        }
        const int32_t before = ManoeuvreShaftLength(aStartNode > 0 ? RouteNode(aStartNode - 1).iLineClass & 15 : 0,
                                                    iOptions.iRouteStyle);
        // The part after the manoeuvre is never shorter than the part before it.
        const int32_t after = std::max(
            before, ManoeuvreShaftLength(aEndNode + 1 < n ? RouteNode(aEndNode + 1).iLineClass & 15 : 0,
                                         iOptions.iRouteStyle));
        std::vector<TPoint> back, points;
        back.push_back(at);
        walk(aStartNode, before, false, back);
        // The backward walk starts at the node, so its points are reversed to run towards it in
        // route order.
        points.assign(back.rbegin(), back.rend());
        for (int32_t line = aStartNode; line < aEndNode; ++line) {
            if (!lineShape(line)) break;
            // Skips the first shape point, which is the node already at the end of the list.
            points.insert(points.end(), shape.begin() + 1, shape.end());
        }
        // The walk stands first in the condition so that it always runs: it appends the points
        // beyond the last node.
        const bool reachedEnd = walk(aEndNode, after, true, points) || aEndNode >= n - 1;
        (void)reachedEnd;
        std::vector<TPoint> screen;
        for (const TPoint& p : points) {
            TPoint s;
            iViewport->WorldToScreen(p, s);
            // Equal neighbours are dropped so that the last two points give the head a direction.
            if (screen.empty() || screen.back() != s) screen.push_back(s);
        }
        if (screen.size() < 2) return;
        ++iRouteCounts.iArrows;
        // Labels keep off the shaft.
        for (size_t i = 1; i < screen.size(); ++i) MarkLabelLine(screen[i - 1], screen[i], routeWidth);
        const bool close = iEffectiveScale <= 32;
        auto shaft = [&](int32_t aWidth, int32_t aShaftColour) {
            iRaster->SetPenWidth(std::max(aWidth, 1));
            iRaster->SetColour(aShaftColour);
            for (size_t i = 1; i < screen.size(); ++i) iRaster->DrawStyledLine(screen[i - 1], screen[i]);
        };
        if (close) shaft(w, outlineColour);
        // Drawn over the outline shaft and narrower than it: w = 9 with an outline of 4 gives 7,
        // which leaves one pixel on either side.
        shaft(close ? w - (outline + 1) / 2 : w, aColour);
        if (!aHead) return;
        // The head: its tip at the shaft's end, pointing along the last piece.
        const TPoint tip = screen.back(), from = screen[screen.size() - 2];
        const int32_t size = Screen(w + 2);
        TPoint triangle[3];
        MakeTriangleFlat(triangle, from, tip, tip, 3 * size / 2, size);
        // The apex lies ahead of the base: move it back so the tip ends the shaft.
        const TPoint shift(triangle[1].x - tip.x, triangle[1].y - tip.y);
        // Takes back a third of the head's length: with a length of 9 the apex ends 6 beyond the
        // shaft and the base 3 before its end, so the two overlap without a gap.
        for (TPoint& corner : triangle) corner = TPoint(corner.x - shift.x / 3, corner.y - shift.y / 3);
        for (int32_t k = 0; k < 3; ++k) MarkLabelLine(triangle[k], triangle[(k + 1) % 3], routeWidth);
        iRaster->SetColour(aColour);
        iRaster->FillPolygon(triangle, 3);
        if (close && outline) {
            iRaster->SetColour(outlineColour);
            iRaster->SetPenWidth(outline);
            iRaster->DrawPolygonOutline(triangle, 3);
        }
    };

    auto inView = [&](int32_t aFirst, int32_t aLast) {
        for (int32_t i = aFirst; i <= aLast; ++i) {
            if (!valid[size_t(i)]) return false;
            // A manoeuvre reaching outside the window hides its group. The + 1 is there because
            // line iForwardLine ends at that node.
            if (iRouteWindow.iActive && (items[size_t(i)].iFirstNode < iRouteWindow.iBackwardLine ||
                                         items[size_t(i)].iLastNode > iRouteWindow.iForwardLine + 1))
                return false;
            if (Meets(items[size_t(i)].iBox, search)) return true;
        }
        return false;
    };
    // The other manoeuvres first, then the next one on top.
    for (int32_t i = 0; i < count; i = groupEnd(i) + 1) {
        if (i == nextGroup || !inView(i, groupEnd(i))) continue;
        drawGroup(items[size_t(i)].iFirstNode, items[size_t(groupEnd(i))].iLastNode, otherColour, true);
    }
    if (nextGroup >= 0 && inView(nextGroup, groupEnd(nextGroup))) {
        const int32_t last = groupEnd(nextGroup);
        // If the next manoeuvre is not the first of its group, the whole group is drawn without a
        // head first, and the part from that manoeuvre on is painted over it.
        if (next != nextGroup) drawGroup(items[size_t(nextGroup)].iFirstNode, items[size_t(last)].iLastNode,
                                         otherColour, false);
        drawGroup(items[size_t(next)].iFirstNode, items[size_t(last)].iLastNode, nextColour, true);
    }
    iRaster->SetPenWidth(1);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}

// ---- traffic incidents

void CMapRenderer::DrawTrafficIncidents() {
    MMapTrafficSource* traffic = iRouteSources.iTraffic;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!iOptions.iShowTraffic || !iOptions.iDrivingView || !traffic || !shapes || !iRaster || iEffectiveScale > 511)
        return;
    CSimpleArray<TRoutePoint>& points = iCache.iRoutePoints;
    // The buffer is shared with the cached route line. DrawRoute empties it before returning, so
    // nothing of the route is lost here.
    points.Reset();
    const TRect visible = iQueryRect;
    TRect clip = visible;
    uint16_t section = 0;
    std::vector<TPoint> shape;
    std::vector<int8_t> shapeLevels;
    for (int32_t i = 0; i < traffic->IncidentCount(); ++i) {
        TTrafficIncident incident;
        if (!traffic->Incident(i, incident) || incident.iNodeCount < 2 || !incident.iNodes) continue;
        if (!Meets(incident.iBox, visible)) continue;
        int32_t counter = 0;
        int32_t level = 0;
        const int32_t firstAppended = points.Count();
        for (int32_t k = 1; k < incident.iNodeCount; ++k) {
            TPoint dummy;
            // A node or line that cannot be read ends this incident, but the points gathered up to
            // there are kept.
            if (!shapes->NodePosition(incident.iNodes[k], dummy)) break;
            if (!shapes->LineShape(incident.iNodes[k - 1], incident.iNodes[k], shape, &shapeLevels)) break;
            // The covered part: from the start position on the first line, up
            // to the end position on the last.
            int32_t fromPiece = 0, toPiece = int32_t(shape.size()) - 2;
            TPoint head = shape.front(), tail = shape.back();
            // A start position of 0 means the line's beginning, and an end position of 0 means the
            // whole of the last line.
            if (k == 1 && incident.iStartPosition > 0) head = PointAlongShape(shape, incident.iStartPosition, fromPiece);
            if (k == incident.iNodeCount - 1 && incident.iEndPosition > 0)
                tail = PointAlongShape(shape, incident.iEndPosition, toPiece);
            std::vector<TPoint> covered;
            covered.push_back(head);
            // For a shape of five points with fromPiece 1 and toPiece 3, the covered part is the
            // head, points 2 and 3, and the tail.
            for (int32_t p = fromPiece + 1; p <= toPiece; ++p) covered.push_back(shape[size_t(p)]);
            covered.push_back(tail);
            // Later lines leave out their first point, which is the node the line before ended at.
            for (size_t p = (k == 1 ? 0 : 1); p < covered.size(); ++p) {
                const TPoint& previous = covered[p == 0 ? 0 : p - 1];
                // The map level of the shape point (a cut end: of its piece).
                const int32_t index = p + 1 == covered.size() ? toPiece + 1 : fromPiece + int32_t(p);
                level = shapeLevels.empty() ? 0
                                            : shapeLevels[size_t(std::clamp(index, 0, int32_t(shapeLevels.size()) - 1))];
                if (AppendRoutePoint(points, previous, covered[p], clip, incident.iClass, covered[p], &level, 0,
                                     &section, counter) < 0)
                    break;
            }
        }
        if (points.Count() > firstAppended) {
            // Advances only if the incident added points. The number is what keeps separate
            // incidents from being joined when they are drawn.
            ++section;
            ++iRouteCounts.iTrafficSections;
        }
    }
    if (points.Count() == 0) return;
    // Styles 16 and 19 are the entries that TStyleTable::Build fills with black and white.
    const int32_t black = iOffscreen ? 16 : iScheme.iNamed[EColourBlack];
    const int32_t white = iOffscreen ? 19 : iScheme.iNamed[EColourWhite];
    if (iCachedLayers) {
        // Stored by level section by section; the chevrons follow once the
        // layers are drawn.
        int32_t start = 0;
        for (int32_t i = 1; i <= points.Count(); ++i) {
            // The loop runs one step past the last point so that the final section is stored too.
            // A section of one point is left out.
            if (i < points.Count() && points[i].iSection == points[start].iSection) continue;
            if (i - start >= 2) iCache.StorePolylineByLevel(*iViewport, 0, start, i - start, white, black);
            start = i;
        }
        // The points stay in the buffer on purpose: DrawTrafficChevrons still needs them and
        // empties it.
        return;
    }

    // The flow line: a black casing, a white fill, then the class colours
    // with chevrons.
    const int32_t width = iPens.iClass12;
    std::vector<TPoint> screen(size_t(points.Count()));
    for (int32_t i = 0; i < points.Count(); ++i)
        iViewport->WorldToScreen(TPoint(points[i].x, points[i].y), screen[size_t(i)]);
    auto lines = [&](int32_t aWidth, int32_t aColour) {
        iRaster->SetPenStyle(0);
        iRaster->SetPenWidth(aWidth);
        iRaster->SetColour(aColour);
        for (int32_t i = 1; i < points.Count(); ++i) {
            if (points[i].iSection != points[i - 1].iSection) continue;
            iRaster->DrawStyledLine(screen[size_t(i - 1)], screen[size_t(i)]);
        }
    };
    lines(std::max(width, 2), black);
    lines(std::max(2 * width / 3, 1), white);
    DrawTrafficChevrons();
}

// The class colours with moving chevrons along the collected traffic
// points, which are then emptied.
void CMapRenderer::DrawTrafficChevrons() {
    CSimpleArray<TRoutePoint>& points = iCache.iRoutePoints;
    if (points.Count() == 0 || !iRaster || !iViewport) {
        // Emptied on every way out, because the buffer is shared with the route.
        points.Reset();
        return;
    }
    const int32_t width = iPens.iClass12;
    // From scale 256 up the chevrons are left out, yet the points are still emptied below.
    if (iEffectiveScale < 256) {
        std::vector<TPoint> screen(size_t(points.Count()));
        for (int32_t i = 0; i < points.Count(); ++i)
            iViewport->WorldToScreen(TPoint(points[i].x, points[i].y), screen[size_t(i)]);
        const TChevronSize size = ChevronSize(width, iOptions.iPerspective);
        const uint64_t now = uint64_t(TickCountMs());
        iRaster->SetPenWidth(std::max(width / 2, 1));
        int32_t phase = 0;
        for (int32_t i = 1; i < points.Count(); ++i) {
            if (points[i].iSection != points[i - 1].iSection) continue;
            // The test for i == 1 also keeps points[i - 2] from being read before the array. The
            // phase restarts with each section and otherwise runs on from piece to piece, so the
            // spacing does not jump at bends; the clock in it makes the chevrons move.
            if (i == 1 || points[i - 1].iSection != points[i - 2].iSection)
                phase = ChevronPhase(points[i].iKind, now, width, iOptions.iPerspective) + 10;
            if (!iOffscreen) {
                iRaster->SetColour(iPalette->NearestColourRgb(TrafficClassColour(points[i].iKind)));
            } else if (!iCache.LoadFillColourMap(TrafficClassStyle(points[i].iKind))) {
                // The plain style index serves as the colour when no colour map could be loaded
                // for the class.
                iRaster->SetColour(TrafficClassStyle(points[i].iKind));
            }
            phase = DrawChevrons(*iRaster, screen[size_t(i - 1)], screen[size_t(i)], phase, size, Screen(1));
        }
        // A colour map left in place would go on affecting whatever is drawn next.
        iRaster->SetColourMap(nullptr);
    }
    points.Reset();
    iRaster->SetPenWidth(1);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}
