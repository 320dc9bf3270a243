// The renderer's drawing operations: road lines by road class, one-way
// arrows, area polygons with their textures and tile edges, joined
// polylines, direction triangles and the deferred polylines.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/views/MapDrawSource.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/active/UncheckedCopy.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/DetailSelection.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RouteSources.h"
#include "view/TiltedProjection.h"

namespace {

// Cap applied in DrawRoadHighlight to the strokes chosen by draw flag bits 2, 4 and 8, however
// wide the road's own pen is.
constexpr int32_t KMaxHighlightWidth = 8;
constexpr int32_t KRouteStyle = 54;  // the route's style index in the class buffer
// The storage kind of the "textures" folders.
constexpr int32_t KTexturesFolderKind = 70;

// The area textures: file names by day and night, side length, and whether
// the texture turns with the view (water) or moves with the pan phase.
struct TTextureRecord {
    const char* iDay;
    // When this is null, LoadAreaTextures uses the day name at night as well.
    const char* iNight;
    int32_t iSide;
    bool iByRotation;
};
// The row order is part of the contract: TextureOfKind returns the row number plus one, and
// iTextures is filled in the same order. Moving a row means changing the codes there too.
constexpr TTextureRecord KTextures[CMapRenderer::KAreaTextures] = {
    {"water.png", "water_night.png", 256, true},
    {"forest.png", "forest_night.png", 64, false},
    {"marsh.png", "marsh_night.png", 64, false},
    {"moor.png", "moor_night.png", 64, false},
    {"sand.png", "sand_night.png", 64, false},
};

// The texture of an area kind: 1 water, 2 forest, 3 marsh, 4 moor, 5 sand, 0 none.
int32_t TextureOfKind(int32_t aKind) {
    // The codes start at one so that 0 can mean no texture. DrawAreaPolygon subtracts one to index
    // iTextures and KTextures, and compares with 1 for the water-only option.
    switch (aKind) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 221: case 223: return 1;
        case 20: case 205: case 206: case 207: case 218: return 2;
        case 71: case 217: return 3;
        case 70: return 4;
        case 40: case 216: return 5;
        default: return 0;
    }
}

// All four borders count as inside.
bool InClip(const TRect& aClip, const TPoint& aPoint) {
    return aPoint.x >= aClip.left && aPoint.x <= aClip.right && aPoint.y >= aClip.top && aPoint.y <= aClip.bottom;
}

// Twice the signed area by the cross product of neighbouring points, in 64 bits so that large
// coordinates do not overflow. For (0,0), (4,0), (4,3) the terms are 0, 12 and 0: twice the
// triangle's 6, and positive because these points run clockwise with y downwards.
int64_t Area2(const TPoint* aPoints, int32_t aCount) {
    int64_t sum = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const TPoint& a = aPoints[i];
        const TPoint& b = aPoints[(i + 1) % aCount];
        sum += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    return sum;
}

// Clockwise on the screen (positive with y downwards) when aClockwise, the
// other way round otherwise.
void Orient(TPoint* aPoints, int32_t aCount, bool aClockwise) {
    // Fewer than three points have no winding, so they stay as they are.
    if (aCount < 3) return;
    // Reversing also changes which point comes first, so callers must not rely on index 0
    // afterwards. A ring of zero area counts as not clockwise.
    if ((Area2(aPoints, aCount) > 0) != aClockwise) std::reverse(aPoints, aPoints + aCount);
}

// The coordinates are widened before subtracting, so that points far apart do not overflow.
int64_t Length(const TPoint& aA, const TPoint& aB) {
    const int64_t dx = int64_t(aB.x) - aA.x, dy = int64_t(aB.y) - aA.y;
    return ISqrt64(dx * dx + dy * dy);
}

// The point at distance aAt along a polyline of aCount points.
TPoint PointAlong(const TPoint* aPoints, int32_t aCount, int64_t aAt) {
    // A negative distance yields the first point. DrawOneWayArrow relies on this when half the
    // line is shorter than its span.
    int64_t left = std::max<int64_t>(aAt, 0);
    for (int32_t i = 0; i + 1 < aCount; ++i) {
        const int64_t length = Length(aPoints[i], aPoints[i + 1]);
        // The test for a positive length prevents a division by zero on repeated points. For
        // (0,0), (10,0), (10,20) and distance 15, the first segment uses up 10, and 5 of the 20 in
        // the second gives (10,5).
        if (length >= left && length > 0) {
            return TPoint(int32_t(aPoints[i].x + (int64_t(aPoints[i + 1].x) - aPoints[i].x) * left / length),
                          int32_t(aPoints[i].y + (int64_t(aPoints[i + 1].y) - aPoints[i].y) * left / length));
        }
        left -= length;
    }
    // A distance beyond the end gives the last point; aCount must be at least 1.
    return aPoints[aCount - 1];
}

// Joins a hole (aHoleCount points) to an outline (aCount points, room for
// aHoleCount + 2 more): a horizontal bridge from the hole's leftmost point
// to the nearest outline edge on its left. The new point count.
int32_t MergeHole(TPoint* aOutline, int32_t aCount, const TPoint* aHole, int32_t aHoleCount) {
    int32_t m = 0;
    for (int32_t i = 1; i < aHoleCount; ++i)
        if (aHole[i].x < aHole[m].x) m = i;
    const TPoint mp = aHole[m];
    int64_t best = INT64_MIN;
    int32_t edge = -1;
    for (int32_t i = 0; i < aCount; ++i) {
        const TPoint& a = aOutline[i];
        const TPoint& b = aOutline[(i + 1) % aCount];
        // An end exactly at the hole point's height counts as not below it, so a vertex shared by
        // two edges is not counted twice. Horizontal edges are skipped too, which keeps the
        // divisor below from being zero.
        if ((a.y > mp.y) == (b.y > mp.y)) continue;
        // Where the edge crosses the height of the hole point: an edge from (0,0) to (10,20) at
        // height 5 gives 0 + 5 * 10 / 20 = 2.
        const int64_t x = a.x + (int64_t(mp.y) - a.y) * (int64_t(b.x) - a.x) / (int64_t(b.y) - a.y);
        if (x <= mp.x && x > best) {
            best = x;
            edge = i;
        }
    }
    // With no edge to the left the hole is left out and the outline stays unchanged.
    if (edge < 0) return aCount;
    const TPoint bridge(int32_t(best), mp.y);
    // Outline up to the edge's start, the bridge, the hole from its leftmost
    // point round to it again, back over the bridge, the rest.
    const int32_t tail = aCount - edge - 1;
    // The tail moves up by the hole's points plus three: the bridge point twice and the leftmost
    // point a second time. The ranges can overlap, hence memmove. An outline of 4 and a hole of 4
    // become 11 points.
    std::memmove(aOutline + edge + 1 + aHoleCount + 3, aOutline + edge + 1, sizeof(TPoint) * size_t(tail));
    TPoint* at = aOutline + edge + 1;
    *at++ = bridge;
    // The inclusive bound writes the leftmost point again at the end, so the way back over the
    // bridge retraces the way in.
    for (int32_t k = 0; k <= aHoleCount; ++k) *at++ = aHole[(m + k) % aHoleCount];
    *at++ = bridge;
    return aCount + aHoleCount + 3;
}

}  // namespace

// ---- road lines

void CMapRenderer::DrawLineAtOnce(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                                  int32_t aWidth, int32_t aColour, int32_t aPenStyle) {
    // While RoadLinePens is asking for pens, strokes that would go straight to the raster are
    // dropped.
    if (iPenCapture) return;
    iRaster->SetPenStyle(aPenStyle);
    iRaster->SetPenWidth(aWidth);
    iRaster->SetColour(aColour);
    TPoint from = aStart;
    // With aCount at 0 the inner points are not read, so aInner may be null and a single segment
    // is drawn.
    for (int32_t i = 0; i < aCount; ++i) {
        iRaster->DrawStyledLine(from, aInner[i]);
        from = aInner[i];
    }
    iRaster->DrawStyledLine(from, aEnd);
}

void CMapRenderer::AddRoadToLayer(int32_t aLayer, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner,
                                  int32_t aCount, const int8_t* aLevels, int32_t aOuterWidth, int32_t aInnerWidth,
                                  int32_t aOuterColour, int32_t aInnerColour) {
    // In capture mode the pens are handed back instead of queued. A road class calls this at most
    // once per line, so nothing captured is overwritten.
    if (iPenCapture) {
        *iPenCapture = TLinePens{aLayer, aOuterWidth, aInnerWidth, aOuterColour, aInnerColour};
        return;
    }
    iCache.AddLineToLayer(aLayer, aStart, aEnd, aInner, aCount, aLevels, aOuterWidth, aInnerWidth, aOuterColour,
                          aInnerColour);
}

// Gives the layer and pens a line would be queued with, found by running the drawing code itself
// so that both cannot drift apart. False means the class queues nothing, and aOut is then
// untouched.
bool CMapRenderer::RoadLinePens(const TLineRec& aLine, uint32_t aFlags, TLinePens& aOut) {
    // The road tables are asked as for drawing the line, with nothing drawn
    // or stored: what they would store is caught.
    if (!iRaster || iPenCapture) return false;
    TLinePens pens;
    // A negative layer marks that nothing was caught. It stays so for classes 9 to 11 and for
    // closed lines of classes 3 and 4, which are drawn at once only.
    pens.iLayer = -1;
    iPenCapture = &pens;
    const TPoint none;
    if (iOffscreen) DrawRoadOffscreen(none, none, nullptr, 0, nullptr, aLine.iClass, aFlags);
    else DrawRoadDirect(none, none, nullptr, 0, nullptr, aLine.iClass, aFlags);
    // Must be cleared before any return below, since pens goes out of scope with this call.
    iPenCapture = nullptr;
    if (pens.iLayer < 0) return false;
    // A ramp running on into a road of the route takes the route's pen
    // there, so that the route line is not cut at the level change.
    MMapRouteSource* route = iRouteSources.iRoute;
    // The route is consulted only if its generation matches the options, so a stale route does not
    // colour lines. Both directions are tried, because the line may be stored against the
    // direction of travel.
    if (iOptions.iShowRoute && route && route->IsValid() && route->Generation() == iOptions.iRouteGeneration &&
        aLine.iFrom >= 0 && aLine.iTo >= 0 &&
        (route->RoutePositionOfLine(aLine.iFrom, aLine.iTo) >= 0 ||
         route->RoutePositionOfLine(aLine.iTo, aLine.iFrom) >= 0)) {
        // Both bits of 0x18 must be set; one of them alone does not count as closed.
        const bool closed = (aFlags & 0x18) == 0x18;
        pens.iOuterWidth = closed ? iPens.iBase / 2 : iPens.iBase;
        pens.iInnerWidth = 0;
        // Offscreen drawing stores style indexes where direct drawing stores colours, so the route
        // needs a value of the matching sort.
        pens.iOuterColour = pens.iInnerColour = iOffscreen ? KRouteStyle : LineSlot(1);
        // The layer that closed lines of classes 5 to 8 are queued in as well.
        if (closed) pens.iLayer = 11;
    }
    aOut = pens;
    return true;
}

// Chooses one of three ways to draw: highlight bits win over everything else, then the offscreen
// flag decides. Highlights are stroked at once, while the other two queue most roads in the cache
// by layer.
void CMapRenderer::DrawRoadLine(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                                const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags, int32_t aDrawFlags) {
    if (!iRaster) return;
    // A null aInner overrides whatever count was passed.
    const int32_t count = aInner ? aCount : 0;
    if (aDrawFlags & 0xF) DrawRoadHighlight(aStart, aEnd, aInner, count, aClassByte, aFlags, aDrawFlags);
    else if (iOffscreen) DrawRoadOffscreen(aStart, aEnd, aInner, count, aLevels, aClassByte, aFlags);
    else DrawRoadDirect(aStart, aEnd, aInner, count, aLevels, aClassByte, aFlags);
    // The pen is put back after each line, so drawing that follows may count on style 0, black and
    // width 1.
    iRaster->SetPenStyle(0);
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
    iRaster->SetPenWidth(1);
}

void CMapRenderer::DrawRoadDirect(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                                  const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags) {
    // The low four bits hold the road class and the high four the form: 0x35 is class 5, form 3.
    const int32_t cls = aClassByte & 15, form = (aClassByte >> 4) & 15;
    const bool closed = (aFlags & 0x18) == 0x18, flag4 = (aFlags & 0x04) != 0;
    const bool p = iOptions.iPerspective != 0;
    const int32_t e = iEffectiveScale;
    auto add = [&](int32_t aLayer, int32_t aOuter, int32_t aInnerWidth, int32_t aOuterSlot, int32_t aInnerSlot) {
        // Flag 0x04 replaces both colour slots, whatever the class asked for.
        const int32_t oc = LineSlot(flag4 ? 46 : aOuterSlot), ic = LineSlot(flag4 ? 47 : aInnerSlot);
        AddRoadToLayer(aLayer, aStart, aEnd, aInner, aCount, aLevels, aOuter, aInnerWidth, oc, ic);
    };
    // Unlike add, this does not look at flag 0x04, so callers pass slot 46 themselves where it
    // applies.
    auto once = [&](int32_t aWidth, int32_t aSlot, int32_t aPenStyle) {
        DrawLineAtOnce(aStart, aEnd, aInner, aCount, aWidth, LineSlot(aSlot), aPenStyle);
    };
    switch (cls) {
        case 0: {
            const int32_t outer = form <= 1 || form == 3 ? iPens.iMotorway : iPens.iMotorwayOther;
            // Below 3 there is no room for an inner line, so only the outer one remains. In
            // perspective an outer width of 9 gives 6.
            const int32_t inner = outer < 3 ? 0 : p ? 2 * outer / 3 : TwoThirdsEvenRest(outer);
            const int32_t outerSlot = outer < 3 ? 8 : 9;
            if (closed) {
                // A closed motorway has its outer stroke drawn now in pen style 1. Only the inner
                // line is queued, with outer width 0, so that the layer does not paint a full
                // outline over it.
                once(outer, flag4 ? 46 : outerSlot, 1);
                add(4, 0, inner, outerSlot, 10);
            } else {
                add(4, outer, inner, outerSlot, 10);
            }
            break;
        }
        case 1:
        case 2: {
            const int32_t outer = iPens.iClass12;
            // On the flat map 4 gives 2, 5 gives 1 and 8 gives 4; in perspective 8 gives 5.
            const int32_t inner = outer < 3 ? 0 : p ? 2 * outer / 3 : outer < 5 ? outer - 2 : outer - 4;
            const int32_t outerSlot = outer <= 2 ? 12 : 13, innerSlot = cls == 1 ? 14 : 15;
            if (closed) {
                once(outer, flag4 ? 46 : outerSlot, 0);
                // If the road is too thin for an inner line, the overlay takes the full width, so
                // the closure still shows.
                once(inner > 0 ? inner : outer, 7, 1);
                add(cls == 1 ? 5 : 6, 0, inner, outerSlot, innerSlot);
            } else {
                add(cls == 1 ? 5 : 6, outer, inner, outerSlot, innerSlot);
            }
            break;
        }
        case 3:
        case 4: {
            const int32_t outer = iPens.iClass34;
            const bool wide = outer > 3, lower = cls == 3;
            const int32_t inner = wide ? std::max(outer - 2, 1) : 0;
            // The slot depends on width and class: one slot up to width 1, another for widths up
            // to 3 or any closed road above 1, and a third for open roads wider than 3.
            const int32_t outerSlot = outer <= 1 ? (lower ? 17 : 22) : !wide || closed ? (lower ? 18 : 23)
                                                                                      : (lower ? 19 : 24);
            // Closed roads of these classes are drawn at once and not queued, so RoadLinePens
            // returns false for them.
            if (closed) {
                once(outer, flag4 ? 46 : outerSlot, 0);
                once(outer < 4 ? outer : HalfEvenRest(outer), 7, 1);
            } else {
                add(lower ? 7 : 8, outer, inner, outerSlot, lower ? 20 : 25);
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: {
            const bool minor = cls >= 7;
            const int32_t outer = minor ? iPens.iClass78 : iPens.iClass56;
            const bool wide = outer > 3;
            int32_t inner = wide ? std::max(outer - 2, 1) : 0;
            int32_t outerSlot, innerSlot;
            if (minor) {
                outerSlot = !wide || closed ? 33 : 30;
                innerSlot = 33;
            } else {
                outerSlot = outer <= 1 ? 27 : !wide || closed ? (cls == 5 ? 28 : 29) : 30;
                innerSlot = 31;
            }
            // Closed roads replace the inner slot and width chosen above and move to layer 11,
            // away from the open roads of their class.
            if (closed) {
                innerSlot = 7;
                inner = outer < 4 ? outer : p ? outer / 2 : HalfEvenRest(outer);
                add(11, outer, inner, outerSlot, innerSlot);
            } else {
                // Classes 7 and 8 go to layer 10 and class 5 to layer 9. Class 6 joins class 5
                // only when iNextRoadDetail is above 3.
                const int32_t layer = minor ? 10 : cls == 5 || iNextRoadDetail > 3 ? 9 : 10;
                add(layer, outer, inner, outerSlot, innerSlot);
            }
            break;
        }
        case 9: {
            // Up to scale 32 the flat map lays a stroke of width 2 beneath the patterned one; the
            // order matters, as the second is drawn over the first.
            if (e <= 32 && !p) once(2, 35, 0);
            once(e <= 32 ? 2 : 1, closed ? 7 : 36, 2);
            break;
        }
        case 10:
        case 11: {
            // In perspective beyond scale 32 these classes are left out altogether.
            if (e > 32 && p) break;
            // In perspective the width follows the class 7 and 8 pen, halved but at least 1: a pen
            // of 5 gives 2.
            const int32_t width = e <= 32 ? (p ? std::max(iPens.iClass78 / 2, 1) : 2) : 1;
            if (e <= 32) once(width, 38, 0);
            once(width, 39, 1);
            break;
        }
        default:
            break;
    }
}

// The counterpart of DrawRoadDirect, with the same class numbers and layers but style indexes in
// place of colours. A change to a class's layer has to be made in both, since RoadLinePens asks
// whichever is active.
void CMapRenderer::DrawRoadOffscreen(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                                     const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags) {
    const int32_t cls = aClassByte & 15, form = (aClassByte >> 4) & 15;
    const bool closed = (aFlags & 0x18) == 0x18, flag4 = (aFlags & 0x04) != 0;
    const bool p = iOptions.iPerspective != 0;
    const int32_t e = iEffectiveScale;
    // The parameters pair each width with its style, whereas AddRoadToLayer takes both widths
    // first and then both styles.
    auto add = [&](int32_t aLayer, int32_t aOuter, int32_t aOuterStyle, int32_t aInnerWidth, int32_t aInnerStyle) {
        AddRoadToLayer(aLayer, aStart, aEnd, aInner, aCount, aLevels, aOuter, aInnerWidth, aOuterStyle, aInnerStyle);
    };
    auto once = [&](int32_t aWidth, int32_t aStyle, int32_t aPenStyle) {
        DrawLineAtOnce(aStart, aEnd, aInner, aCount, aWidth, aStyle, aPenStyle);
    };
    switch (cls) {
        case 0: {
            // At least 4 wide here, so the inner width needs no case for thin lines as it does in
            // DrawRoadDirect.
            const int32_t outer =
                std::max(form <= 1 || form == 3 ? iPens.iMotorway : iPens.iMotorwayOther, 4);
            const int32_t inner = p ? 2 * outer / 3 : TwoThirdsEvenRest(outer);
            const int32_t outerStyle = flag4 ? 51 : 17;
            if (closed) {
                once(outer, outerStyle, 1);
                add(4, 0, outerStyle, inner, flag4 ? 52 : 2);
            } else {
                add(4, outer, outerStyle, inner, flag4 ? 52 : 18);
            }
            break;
        }
        case 1:
        case 2: {
            const int32_t w = iPens.iClass12;
            const int32_t outerStyle = flag4 ? 51 : w <= 2 ? 20 : 21;
            const int32_t inner = w < 3 ? 0 : p ? 2 * w / 3 : w < 5 ? w - 2 : w - 4;
            const int32_t innerStyle = flag4 ? 52 : cls == 1 ? (closed ? 3 : 22) : (closed ? 4 : 24);
            const int32_t layer = cls == 1 ? 5 : 6;
            if (closed) {
                once(w, outerStyle, 0);
                // Drawn after the outer stroke so that it lies on top, at full width when there is
                // no inner line.
                once(inner > 0 ? inner : w, 1, 1);
                add(layer, 0, outerStyle, inner, innerStyle);
            } else {
                add(layer, w, outerStyle, inner, innerStyle);
            }
            break;
        }
        case 3:
        case 4: {
            int32_t w = iPens.iClass34;
            bool wide;
            // In perspective up to scale 24 the road is widened and always treated as wide: widths
            // 1 and 2 become 4, and 3 becomes 5.
            if (p && e <= 24) {
                w = w < 2 ? 4 : w + 2;
                wide = true;
            } else {
                // The threshold differs by view: width 4 is wide on the flat map but not in
                // perspective.
                wide = p ? w > 4 : w > 2;
            }
            const bool lower = cls == 3;
            if (closed) {
                once(w, lower ? 5 : 6, 0);
                once(w < 4 ? w : HalfEvenRest(w), 1, 1);
            } else if (wide) {
                // Wide roads are queued with an inner line only, two narrower than the pen but at
                // least 2: a width of 3 gives 2 and 6 gives 4.
                add(lower ? 7 : 8, 0, 0, w < 4 ? 2 : w - 2, flag4 ? 52 : lower ? 34 : 35);
            } else {
                // Thin roads are the reverse, a single outer stroke at full width with no inner
                // line.
                add(lower ? 7 : 8, w, flag4 ? 51 : w <= 1 ? (lower ? 26 : 27) : (lower ? 30 : 32), 0, 0);
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: {
            const bool minor = cls >= 7;
            const int32_t w = minor ? iPens.iClass78 : iPens.iClass56;
            if (closed) {
                const int32_t outerStyle = minor ? 9 : w <= 1 ? 36 : cls == 5 ? 7 : 8;
                const int32_t inner = p ? (w > 1 ? w / 2 : w) : w > 3 ? HalfEvenRest(w) : w;
                add(11, w, outerStyle, inner, 1);
                break;
            }
            const int32_t style = minor ? 46 : flag4 ? 52 : cls == 5 ? 40 : 43;
            const int32_t layer = minor ? 10 : cls == 5 || iNextRoadDetail > 3 ? 9 : 10;
            // In perspective the inner line keeps the full pen width; on the flat map it is two
            // narrower, and only above width 3. Thinner flat roads become one outer stroke.
            if (p || w > 3) add(layer, 0, 0, p ? w : w - 2, style);
            else add(layer, w, style, 0, 0);
            break;
        }
        case 9: {
            if (!p && e <= 32) once(2, 47, 0);
            once(e <= 32 ? 2 : 1, closed ? 1 : 48, 2);
            break;
        }
        case 10:
        case 11: {
            if (e > 32 && p) break;
            const TPoint* inner = aInner;
            TPoint start = aStart, end = aEnd;
            if (p && iShift > 2 && e <= 32) {
                // Snapped to a coarser grid so that the thin ferry lines of
                // the perspective stay steady.
                const int32_t grid = 1 << (iShift - 2);
                // Clearing the low bits rounds down for negative values too. With iShift 5 the
                // grid is 8, so 45 becomes 40 and -3 becomes -8.
                auto snap = [&](TPoint aPoint) { return TPoint(aPoint.x & ~(grid - 1), aPoint.y & ~(grid - 1)); };
                // The scratch array is shared with DrawOneWayArrow and DrawAreaPolygon. Its size
                // counts points, it only grows, and its contents last only until the next user.
                if (aCount > iShapeScratchSize) {
                    auto* grown = static_cast<TPoint*>(SysRealloc(iShapeScratch, sizeof(TPoint) * size_t(aCount)));
                    // After a failed realloc the old block is still valid and still held by the
                    // member, so only this line is skipped.
                    if (!grown) break;
                    iShapeScratch = grown;
                    iShapeScratchSize = aCount;
                }
                for (int32_t i = 0; i < aCount; ++i) iShapeScratch[i] = snap(aInner[i]);
                inner = iShapeScratch;
                start = snap(aStart);
                end = snap(aEnd);
            }
            const int32_t width = p ? std::max(iPens.iClass78 / 2, 1) : 2;
            if (e <= 32) {
                DrawLineAtOnce(start, end, inner, aCount, width, 49, 0);
                DrawLineAtOnce(start, end, inner, aCount, p ? width : 3, 50, 1);
            } else {
                DrawLineAtOnce(start, end, inner, aCount, 0, 50, 1);
            }
            break;
        }
        default:
            break;
    }
}

void CMapRenderer::DrawRoadHighlight(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                                     int32_t aClassByte, uint32_t aFlags, int32_t aDrawFlags) {
    const int32_t cls = aClassByte & 15, form = (aClassByte >> 4) & 15;
    const bool closed = (aFlags & 0x18) == 0x18;
    const int32_t e = iEffectiveScale;
    // Stays 0 for classes above 8, which use fixed widths below.
    int32_t outer = 0;
    if (cls == 0) outer = form <= 1 || form == 3 ? iPens.iMotorway : iPens.iMotorwayOther;
    else if (cls <= 2) outer = iPens.iClass12;
    else if (cls <= 4) outer = iPens.iClass34;
    else if (cls <= 6) outer = iPens.iClass56;
    else if (cls <= 8) outer = iPens.iClass78;
    auto once = [&](int32_t aWidth, int32_t aColour, int32_t aPenStyle) {
        DrawLineAtOnce(aStart, aEnd, aInner, aCount, aWidth, aColour, aPenStyle);
    };
    if (aDrawFlags & 0xE) {
        int32_t colour = LineSlot((aDrawFlags & 2) ? 3 : 4);
        // On targets of at most 4 bits per pixel, open roads of classes 5 to 8 with a pen of 6 or
        // more are highlighted in grey instead of the slot colour.
        if (cls >= 5 && cls <= 8 && outer >= 6 && iTarget->BitsPerPixel() <= 4 && !closed)
            colour = iScheme.iNamed[EColourGrey];
        // Bit 8 keeps the pen style already set on the raster. DrawRoadLine resets the style after
        // each line, so the caller has to set it anew before every such call.
        const int32_t penStyle = (aDrawFlags & 8) ? iRaster->PenStyle() : 1;
        if (cls <= 8) {
            int32_t width = outer;
            // Narrowed from 4 upwards so that the road's own edge stays visible beside the
            // highlight: in classes 1 and 2 a pen of 4 gives 2 and 8 gives 4. A pen of 1 is raised
            // to 2, while 2 and 3 stay.
            if (outer >= 4) width = cls == 0 ? TwoThirdsEvenRest(outer) : cls <= 2 ? (outer < 5 ? outer - 2 : outer - 4)
                                                                                     : HalfEvenRest(outer);
            else if (outer == 1) width = 2;
            once(std::min(width, KMaxHighlightWidth), colour, penStyle);
        } else if (cls <= 11) {
            if (e <= 32) once(2, LineSlot(cls == 9 ? 35 : 38), 0);
            once(3, colour, cls == 9 ? 2 : 1);
        }
        return;
    }
    // The street of the location.
    const int32_t colour = HighlightStreetColour(0);
    if (cls <= 2) {
        // Pens of 1 and 2 become 3 and 4, 3 to 5 stay, and anything wider drops to a line of 2
        // inside the road.
        int32_t width = outer < 3 ? outer + 2 : outer;
        if (width > 5) width = 2;
        once(width, colour, 0);
    } else if (cls <= 8) {
        once(2, colour, 0);
    } else if (cls <= 11) {
        if (e <= 32) once(2, LineSlot(cls == 9 ? 35 : 38), 0);
        once(3, colour, 0);
    }
}

int32_t CMapRenderer::HighlightStreetColour(int32_t aWord) const {
    const int32_t slot = (iOptions.iHighlightFlags & 0x30) ? 6 : 5;
    // Only the low byte is replaced; the upper bits of aWord pass through. A word of 0x1234 with
    // slot colour 0x07 gives 0x1207.
    return (aWord & ~0xFF) | (LineSlot(slot) & 0xFF);
}

// ---- one-way arrows

namespace {
// Q16: a plane row drawn at its own size.
constexpr int64_t KUnitMagnification = 65536;
}  // namespace

// Places a triangle at the middle of the line's length, pointing along the chord between two
// points on either side of it, so small bends near the middle do not turn the arrow. A filled
// arrow may be handed to the cache instead of being drawn here.
void CMapRenderer::DrawOneWayArrow(const TPoint& aStart, const TPoint& aEnd, int32_t aCount, const TPoint* aInner,
                                   int32_t aDirection, int32_t aColour, int32_t aOutline) {
    if (!iRaster) return;
    const int32_t count = aInner ? aCount : 0;
    // At least 2, as both ends are always copied, so the scratch array is never indexed below its
    // start.
    const int32_t n = count + 2;
    if (n > iShapeScratchSize) {
        auto* grown = static_cast<TPoint*>(SysRealloc(iShapeScratch, sizeof(TPoint) * size_t(n)));
        if (!grown) return;
        iShapeScratch = grown;
        iShapeScratchSize = n;
    }
    TPoint* points = iShapeScratch;
    points[0] = aStart;
    for (int32_t i = 0; i < count; ++i) points[i + 1] = aInner[i];
    points[n - 1] = aEnd;
    int64_t total = 0;
    for (int32_t i = 0; i + 1 < n; ++i) total += Length(points[i], points[i + 1]);
    // All points coincide, so there is no direction to show.
    if (total <= 0) return;
    const TPoint middle = PointAlong(points, n, total / 2);
    if (!InClip(iClipRect, middle)) return;
    // Twenty pixels in the line's units, where iShift is the number of fraction bits. On shorter
    // lines PointAlong clamps both ends to the line.
    const int64_t span = int64_t(20) << iShift;
    TPoint a = PointAlong(points, n, total / 2 - span), b = PointAlong(points, n, total / 2 + span);
    // A negative direction only swaps the two chord ends; everything after works from a to b.
    if (aDirection < 0) std::swap(a, b);
    const int64_t length = Length(a, b);
    // A line that doubles back can have length and yet equal chord ends; without this test the
    // divisions below would be by zero.
    if (length <= 0) return;
    const bool p = iOptions.iPerspective != 0;
    const int32_t s = iEffectiveScale;
    int32_t m = OneWayArrowSize(s);
    // With iShift 4, a chord of 640 units is 40 pixels, which gives 640 sixteenths.
    const int64_t l = length * 16 >> iShift;  // 1/16 pixel
    // The outlined arrow is made smaller. In perspective the reduction shrinks with the scale, 64
    // / 8 = 8 at scale 8, and the test for more than 3 also keeps a scale of 0 out of the
    // division.
    if (aOutline) m -= p ? (s > 3 ? 64 / s : 16) : 16;
    if (p) m -= 16;
    if (!aOutline && l < m) return;
    // The outlined arrow needs more room than the filled one: on the flat map a chord of four
    // times its size, in perspective twice, counted in whole pixels.
    if (aOutline && (p ? ((length >> iShift) * 16 < 2 * m) : l < 4 * m)) return;
    // In 1/16 of a point unit.
    int64_t unit = int64_t(1) << iShift;
    // In perspective the plane is magnified towards the camera: an arrow
    // there keeps the size it has on a flat map (the plane row's
    // magnification taken off), instead of growing into a wedge wider than
    // the road near the vehicle. Farther rows, shrunk by the view, stay as
    // the plane has them.
    if (p && iPerspective) {
        int32_t row = 0, factor = 0;
        iPerspective->ProjectRow(row, factor, middle.y >> iShift);
        // A factor of 131072, twice the unit, halves the arrow; factors at or below the unit leave
        // it alone.
        if (factor > KUnitMagnification) unit = unit * KUnitMagnification / factor;
    }
    // The direction in sixteenths: a chord of (30,40) has length 50 and gives (9,12), as the
    // division drops the rest.
    const int64_t ux = (int64_t(b.x) - a.x) * 16 / length, uy = (int64_t(b.y) - a.y) * 16 / length;
    const int64_t along = m * unit / 16, across = (m - 16) * unit / 16;
    // The centre is scaled by 16 to match the direction's sixteenths; round takes the factor out
    // again at the end.
    const int64_t mx = int64_t(middle.x) * 16, my = int64_t(middle.y) * 16;
    auto round = [](int64_t aValue) { return int32_t((aValue + 8) >> 4); };
    // The tip is the middle entry, and the two tail corners stand on either side of the axis.
    TPoint triangle[3] = {
        TPoint(round(mx - ux * along - uy * across), round(my - uy * along + ux * across)),
        TPoint(round(mx + ux * along), round(my + uy * along)),
        TPoint(round(mx - ux * along + uy * across), round(my - uy * along - ux * across)),
    };
    // Deferring comes before the winding swap below, so the cache gets the tip at index 1. If it
    // declines, the arrow is drawn right away.
    if (!aOutline && iCache.HasArrowBuffer() && iCache.DeferArrow(triangle)) return;
    if (Area2(triangle, 3) < 0) std::swap(triangle[1], triangle[2]);
    // When offscreen, colour 0 means keeping the colour already set on the raster.
    if (aColour != 0 || !iOffscreen) iRaster->SetColour(aColour);
    iRaster->FillPolygon(triangle, 3);
    if (aOutline) {
        iRaster->SetPenWidth(0);
        iRaster->DrawPolygonOutline(triangle, 3);
    }
    iRaster->SetColour(iScheme.iNamed[EColourBlack]);
}

// Draws a direction triangle given in screen points. In perspective it is built in world space and
// projected, so that it lies in the map plane. The first corner is returned on the flat map; in
// perspective both coordinates are INT_MAX, which callers must not use as a position.
TPoint CMapRenderer::DrawScreenTriangle(const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aColour,
                                        int32_t aSize, int32_t aOutline) {
    TPoint triangle[3];
    const bool p = iOptions.iPerspective != 0 && iViewport;
    if (!p) MakeTriangleFlat(triangle, aFrom, aTo, aBase, 3 * aSize / 2, aSize);
    if (p) {
        TPoint from, to, base;
        iViewport->ScreenToWorldPrecise(from, aFrom);
        iViewport->ScreenToWorldPrecise(to, aTo);
        iViewport->ScreenToWorldPrecise(base, aBase);
        // Turns the screen size into world units. The shift is held at 0 or above, because
        // shifting by a negative zoom level is undefined.
        const int32_t size =
            int32_t((int64_t(aSize) * iViewport->ScaleY()) >> std::max(iViewport->ZoomLevel(), 0));
        MakeTriangleWorld(triangle, from, to, base, 3 * size / 2, size);
        for (TPoint& corner : triangle) iViewport->WorldToScreen(corner, corner);
    }
    if (iRaster) {
        iRaster->SetColour(aColour);
        if (aOutline) {
            iRaster->SetPenWidth(0);
            iRaster->DrawPolygonOutline(triangle, 3);
        } else {
            TPoint filled[3] = {triangle[0], triangle[1], triangle[2]};
            // The fill gets a clockwise copy; the outline above needs no particular winding.
            if (Area2(filled, 3) < 0) std::swap(filled[1], filled[2]);
            iRaster->FillPolygon(filled, 3);
        }
    }
    return p ? TPoint(INT_MAX, INT_MAX) : triangle[0];
}

// ---- polylines

void CMapRenderer::DrawJoinedPolyline(const TPoint& aStart, const TPoint& aEnd, int32_t aCount, const TPoint* aInner) {
    if (!iRaster) return;
    const int32_t count = aInner ? aCount : 0;
    // Treats start, inner points and end as one sequence numbered 0 to count + 1, without copying
    // them.
    auto pointAt = [&](int32_t aIndex) { return aIndex == 0 ? aStart : aIndex == count + 1 ? aEnd : aInner[aIndex - 1]; };
    auto draw = [&](bool aBackwards) {
        TPoint from = pointAt(aBackwards ? count + 1 : 0);
        for (int32_t k = 1; k <= count + 1; ++k) {
            const TPoint to = pointAt(aBackwards ? count + 1 - k : k);
            // Repeated points are skipped and from stays put, so no zero-length segment reaches
            // the raster.
            if (to == from) continue;
            iRaster->DrawStyledLine(from, to);
            from = to;
        }
    };
    // Only style 1 depends on where the previous line stopped. Other styles are drawn forwards and
    // leave iLastJoinedPoint alone.
    if (iRaster->PenStyle() != 1) {
        draw(false);
        return;
    }
    const TPoint last = iLastJoinedPoint;
    // The pattern carries on if either end meets the last point drawn, and starts afresh
    // otherwise.
    if (aStart != last && aEnd != last) iRaster->ResetDash();
    // Drawn from the end when that is where the last line stopped, so the pattern runs on without
    // a jump. With no join at the end or start, it runs backwards if only the start is in the clip
    // rectangle.
    const bool backwards =
        aStart != last && (aEnd == last || (!InClip(iClipRect, aEnd) && InClip(iClipRect, aStart)));
    draw(backwards);
    // Remembers the end at which drawing actually stopped, which is the start point after a
    // backwards run.
    iLastJoinedPoint = backwards ? aStart : aEnd;
}

// Keeps its own copy of the points, so the caller's array may go once this returns.
// DrawDeferredLines draws the copy and frees it.
int32_t CMapRenderer::AppendDeferredLine(const TPoint* aPoints, int32_t aCount, int32_t aColour, int32_t aWidth) {
    // A line too short to draw is dropped and reported as success.
    if (!aPoints || aCount < 2) return 0;
    TDrawLineCacheRec record;
    record.iPoints = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(aCount)));
    if (!record.iPoints) return KErrNoMemory;
    std::memcpy(record.iPoints, aPoints, sizeof(TPoint) * size_t(aCount));
    record.iCount = aCount;
    // Only the low eight bits of the colour are kept.
    record.iColour = uint8_t(aColour);
    record.iWidth = aWidth;
    record.iBounds = BoundsOfPoints(aPoints, 1);
    record.iBounds.Include(aPoints[aCount - 1]);
    // A record that was not taken into the list has no other owner, so its points are freed here.
    if (iDeferredLines.Append(record) != 0) {
        SysFree(record.iPoints);
        return KErrNoMemory;
    }
    return 0;
}

void CMapRenderer::DrawDeferredLines() {
    for (int32_t i = 0; i < iDeferredLines.Count(); ++i) {
        TDrawLineCacheRec& record = iDeferredLines[i];
        // Without a bound raster the lines are not drawn, but their points are still freed and the
        // list emptied.
        if (iRaster && iRaster->IsBound()) {
            iRaster->SetPenWidth(record.iWidth);
            iRaster->SetColour(record.iColour);
            // The stored points include both ends, hence two fewer inner points. A line of two
            // passes a count of 0, and its inner pointer is not read.
            DrawJoinedPolyline(record.iPoints[0], record.iPoints[record.iCount - 1], record.iCount - 2,
                               record.iPoints + 1);
        }
        SysFree(record.iPoints);
        record.iPoints = nullptr;
    }
    iDeferredLines.Reset();
    if (iRaster && iRaster->IsBound()) {
        iRaster->SetPenWidth(1);
        iRaster->SetColour(iScheme.iNamed[EColourBlack]);
    }
}

// ---- areas

void CMapRenderer::SetAreaColour(int32_t aKind) {
    // The mask keeps the table index within 0 to 255.
    if (iRaster) iRaster->SetColour16(iScheme.iAreaColours[aKind & 0xFF]);
}

// Two points are opposite corners of a rectangle; more points form an outline, followed by its
// holes. aRingStarts gives the first index of each hole: 10 points with starts 4 and 7 make an
// outline of 0 to 3 and holes 4 to 6 and 7 to 9.
void CMapRenderer::DrawAreaPolygon(int32_t aKind, const TPoint* aPoints, int32_t aCount, const uint16_t* aRingStarts,
                                   int32_t aRingCount) {
    if (!iRaster || !iViewport || !aPoints || aCount < 1) return;
    const TMapViewport& v = *iViewport;
    const CSprite* texture = nullptr;
    const int32_t textureIndex = TextureOfKind(aKind);
    // Without iAllAreaTextures only water can be textured. A null entry in iTextures leaves
    // texture null, and the area is filled with its plain colour.
    if (textureIndex && (iOptions.iAllAreaTextures || (iOptions.iWaterTexture && textureIndex == 1)))
        texture = iTextures[textureIndex - 1];
    SetAreaColour(aKind);
    if (texture) {
        // The sprite stays set on the raster until cleared, so every way out from here on has to
        // set it back to null.
        iRaster->SetTexture(texture);
        if (KTextures[textureIndex - 1].iByRotation)
            iRaster->SetTextureOrigin(TPoint(v.Rotation() / 30, v.Rotation() / 100));
        else
            iRaster->SetTextureOrigin(iPanPhase);
    }
    const TPoint* points = aPoints;
    int32_t count = aCount;
    bool densified = false;
    if (iTile.iEnabled && DensifyTileEdges(aPoints, aCount)) {
        // These point into iDensified and hold only until the next call of DensifyTileEdges, which
        // empties it.
        points = &iDensified[0];
        count = iDensified.Count();
        densified = true;
        // The ring starts count positions in the caller's array, which no longer match once points
        // have been added.
        aRingCount = 0;
    }
    auto fill = [&](TPoint* aScreen, int32_t aN) {
        // One or two points have no area, so they are drawn as a dot or a line to keep them
        // visible.
        if (aN == 1) iRaster->DrawLine(aScreen[0], aScreen[0]);
        else if (aN == 2) iRaster->DrawLine(aScreen[0], aScreen[1]);
        else if (texture) iRaster->FillTexturedPolygon(aScreen, aN);
        else iRaster->FillPolygon(aScreen, aN);
    };
    if (count == 2 && !densified) {
        const TPoint& a = points[0];
        const TPoint& b = points[1];
        // Without rotation the rectangle stays upright on the screen, so two projected corners are
        // enough. Normalize puts its sides in order, whichever corners were given.
        if (v.Rotation() == 0) {
            TPoint s0, s1;
            v.WorldToScreen(TPoint(a.x, b.y), s0);
            v.WorldToScreen(TPoint(b.x, a.y), s1);
            TRect rect(s0.x, s0.y, s1.x, s1.y);
            rect.Normalize();
            if (texture) iRaster->FillTexturedRect(rect);
            else iRaster->FillRect(rect);
        } else {
            // Once rotated it is no longer upright, so all four corners are projected and filled
            // as a polygon.
            TPoint corners[4] = {TPoint(a.x, a.y), TPoint(b.x, a.y), TPoint(b.x, b.y), TPoint(a.x, b.y)};
            for (TPoint& c : corners) v.WorldToScreen(c, c);
            const int64_t cross = int64_t(corners[1].y - corners[3].y) * (corners[0].x - corners[2].x) -
                                  int64_t(corners[1].x - corners[3].x) * (corners[0].y - corners[2].y);
            // Swapping corners 1 and 3 reverses a ring of four while corner 0 stays first.
            if (cross < 0) std::swap(corners[1], corners[3]);
            Orient(corners, 4, true);
            fill(corners, 4);
        }
    } else {
        // Rings after the first are holes: each is joined to the outline
        // by a horizontal bridge from its leftmost point to the nearest
        // edge on its left, so that one outline without crossings holds all.
        const int32_t rings = std::max(aRingCount, 0);
        // Two halves of equal size: the growing outline and one hole. Each hole adds three points
        // beyond its own, so 12 points with 2 holes need 2 * (12 + 6 + 2) = 40.
        const int32_t needed = 2 * (count + 3 * rings + 2);
        if (needed > iShapeScratchSize) {
            auto* grown = static_cast<TPoint*>(SysRealloc(iShapeScratch, sizeof(TPoint) * size_t(needed)));
            if (!grown) {
                iRaster->SetTexture(nullptr);
                return;
            }
            iShapeScratch = grown;
            iShapeScratchSize = needed;
        }
        TPoint* out = iShapeScratch;               // the outline as it grows
        // Offset by half of what this polygon needs, not half of the array, which may be larger
        // from earlier use.
        TPoint* hole = iShapeScratch + needed / 2;  // one projected hole
        auto ringEnd = [&](int32_t aRing) {
            // The last ring, or any ring without a start table, runs to the end of the points, and
            // a start beyond the end is clamped.
            return aRing < rings && aRingStarts ? std::min<int32_t>(aRingStarts[aRing], count) : count;
        };
        int32_t written = 0;
        int32_t first = 0;
        for (int32_t ring = 0; ring <= rings; ++ring) {
            // A start lower than the previous one gives an empty ring instead of a negative count.
            const int32_t end = std::max(ringEnd(ring), first);
            int32_t n = end - first;
            TPoint* at = ring == 0 ? out : hole;
            // A checked memcpy under the address sanitizer, for every ring
            // of every area: copied outside the checks, both ends checked.
            CopyForward(at, points + first, n);
            first = end;
            v.ProjectPolyline(at, n);
            if (ring == 0) {
                if (densified && n >= 3 && Area2(at, n) < 0) std::reverse(at, at + n);
                // The outline goes clockwise and holes the other way round, so that after merging
                // the path runs round each hole against the outline.
                Orient(at, n, true);
                written = n;
                continue;
            }
            // Rings without area add nothing, and without a proper outline there is nothing to
            // join them to.
            if (n < 3 || written < 3) continue;
            Orient(at, n, false);
            written = MergeHole(out, written, hole, n);
        }
        fill(out, written);
    }
    if (texture) iRaster->SetTexture(nullptr);
}

// Copies the polygon to iDensified with extra points, at regular steps, along edges that lie on
// the border of the tile. Returns 1 if there was such an edge, even if no points had to be added;
// on 0 the caller goes on with its own points.
int32_t CMapRenderer::DensifyTileEdges(const TPoint* aPoints, int32_t aCount) {
    // Emptied, not freed: the next polygon on a tile's edge needs it again.
    iDensified.DeleteRange(0, iDensified.Count());
    if (!aPoints || aCount < 2 || !iViewport) return 0;
    const TRect& t = iTile.iRect;
    // A step of at least 1 keeps the divisions below valid. Edges up to three steps long get no
    // extra points.
    const int32_t d = std::max(iTile.iStep, 1), minSpan = 3 * d;
    TPoint corners[4];
    const TPoint* points = aPoints;
    int32_t n = aCount;
    if (aCount == 2) {
        const TPoint& a = aPoints[0];
        const TPoint& b = aPoints[1];
        // A rectangle that touches no tile border stays a pair of corners, so the caller can use
        // its quicker rectangle path.
        const bool onTile = a.x == t.left || a.x == t.right || b.x == t.left || b.x == t.right || a.y == t.top ||
                            a.y == t.bottom || b.y == t.top || b.y == t.bottom;
        if (!onTile) return 0;
        corners[0] = TPoint(a.x, a.y);
        corners[1] = TPoint(a.x, b.y);
        corners[2] = TPoint(b.x, b.y);
        corners[3] = TPoint(b.x, a.y);
        points = corners;
        n = 4;
    }
    // Both ends must share the same border coordinate; an edge that merely crosses or touches the
    // border does not count.
    auto onTileEdge = [&](const TPoint& aA, const TPoint& aB) {
        return (aA.x == aB.x && (aA.x == t.left || aA.x == t.right)) ||
               (aA.y == aB.y && (aA.y == t.top || aA.y == t.bottom));
    };
    bool started = false;
    for (int32_t k = 0; k < n; ++k) {
        // For k = 0 this is the last point, so the closing edge is looked at first and its extra
        // points come before points[0]. The ring is the same, only begun elsewhere.
        const TPoint& a = points[(k + n - 1) % n];
        const TPoint& b = points[k];
        const bool edge = onTileEdge(a, b);
        if (!started && edge) {
            started = true;
            // Nothing is copied until the first border edge turns up; then the points passed over
            // so far are caught up, in order.
            for (int32_t i = 0; i < k; ++i) iDensified.Append(points[i]);
        }
        if (!started) continue;
        const bool vertical = a.x == b.x;
        const int64_t span = vertical ? std::abs(int64_t(b.y) - a.y) : std::abs(int64_t(b.x) - a.x);
        if (edge && span > minSpan) {
            // The visible part of the edge, in world units along it.
            TPoint sa, sb;
            iViewport->WorldToScreen(a, sa);
            iViewport->WorldToScreen(b, sb);
            int32_t movedA = 0, movedB = 0;
            // Only the part inside the clip rectangle is divided, which bounds the work for edges
            // far longer than the screen.
            if (ClipLineToRect(iClipRect, sa, sb, movedA, movedB)) {
                TPoint wa, wb;
                iViewport->ScreenToWorldPrecise(wa, sa);
                iViewport->ScreenToWorldPrecise(wb, sb);
                int64_t from = vertical ? wa.y : wa.x, to = vertical ? wb.y : wb.x;
                const int64_t step = (vertical ? b.y - a.y : b.x - a.x) > 0 ? d : -d;
                // Going to the screen and back may turn the two ends round; they are put back in
                // the direction from a to b.
                if ((to - from) * step < 0) std::swap(from, to);
                // Rounds down to a multiple of the step, so the added points depend on the world
                // grid and not on where the edge was clipped. With a step of 4, 10 gives 8 and -10
                // gives -12.
                int64_t at = from >= 0 ? from / d * d : -((-from + d - 1) / d) * d;
                for (int32_t guard = 0; guard < 4096; ++guard, at += step) {
                    // The limits are exclusive, so the ends of the visible part are not added.
                    const bool between = step > 0 ? (at > from && at < to) : (at < from && at > to);
                    if (!between) {
                        if (step > 0 ? at >= to : at <= to) break;
                        // The first value can lie at or before from, since it was rounded down;
                        // the loop steps on until it is past it.
                        continue;
                    }
                    // The fixed coordinate comes from the edge itself, not from the projected
                    // point, so the new point lies exactly on the border.
                    iDensified.Append(vertical ? TPoint(a.x, int32_t(at)) : TPoint(int32_t(at), a.y));
                }
            }
        }
        iDensified.Append(b);
    }
    return started ? 1 : 0;
}

// ---- textures

void CMapRenderer::ReleaseAreaTextures() {
    // Taken by reference, so that the member itself is cleared and a second call does not free the
    // sprite again.
    for (CSprite*& sprite : iTextures) {
        CSprite::Free(sprite);
        sprite = nullptr;
    }
}

void CMapRenderer::LoadAreaTextures() {
    // The old sprites go first, so a reload after a change of day and night or of palette does not
    // leak them.
    ReleaseAreaTextures();
    for (int32_t i = 0; i < KAreaTextures; ++i) {
        const TTextureRecord& record = KTextures[i];
        const char* name = iOptions.iNight && record.iNight ? record.iNight : record.iDay;
        char bmp[64];
        const char* dot = std::strrchr(name, '.');
        // The extension is replaced by .bmp: water_night.png is looked up as water_night.bmp. A
        // name without a dot is used whole.
        const int32_t stem = dot ? int32_t(dot - name) : int32_t(std::strlen(name));
        std::snprintf(bmp, sizeof(bmp), "%.*s.bmp", stem, name);
        // A folder set by the caller, else the system's textures folders.
        Tbuf<1024> file;
        if (iTextureFolder) {
            char path[1024];
            std::snprintf(path, sizeof(path), "%s/%s", iTextureFolder, bmp);
            file.Copy(Tptr(path));
        } else {
            CFileManager::ResolveFile(KTexturesFolderKind, Tptr(bmp), &file);
        }
        // The side length from the table serves as both width and height.
        iTextures[i] = LoadImageFile(file, TPoint(record.iSide, record.iSide), iPalette, 16, nullptr);
    }
}
