// The location on the map: its highlighted street (phase 150), its marker
// (phase 211) and the speed-limit sign of its line (phase 220).
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/LocationHighlight.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RouteSources.h"
#include "DataCore/Database/views/MapDrawSource.h"
#include "view/TiltedProjection.h"

namespace {

// A road reference holds a line index in its top 4 bits, and index 15 is given up for special
// values. KTypeMarker lies in that range too, so a list read without flag 0x100 skips a marker
// like any other reserved value.
constexpr uint32_t KReservedRoads = 0xF0000000u;
constexpr uint32_t KTypeMarker = 0xFFFFFFFFu;

}  // namespace

// Draws one line of the map from its stored shape and returns true only when it was drawn. The
// cheap test against the query rectangle comes before the conversion to screen points. Type 0 is
// drawn as a plain road, any other type as a route segment.
bool CMapRenderer::HighlightLine(int32_t aFrom, int32_t aTo, int32_t aType, int32_t aFlags, uint32_t aReference) {
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!shapes || !iRaster) return false;
    std::vector<TPoint> shape;
    if (!shapes->LineShape(aFrom, aTo, shape)) return false;
    TRect area = iQueryRect;
    // The product is taken in 64 bits so that a large ScaleX cannot overflow it, and a ScaleY of 0
    // divides by 1.
    area.Grow(int32_t(int64_t(39) * iViewport->ScaleX() / std::max(iViewport->ScaleY(), 1)), 10000);
    TRect box(shape[0].x, shape[0].y, shape[0].x, shape[0].y);
    for (const TPoint& p : shape) box.Include(p);
    // A line running straight along one axis gives a box without width or height; one unit on each
    // side gives it an area to intersect with.
    box.Grow(1, 1);
    if (!area.Intersects(box)) return false;
    std::vector<TPoint> screen(shape.size());
    for (size_t i = 0; i < shape.size(); ++i) iViewport->WorldToScreen(shape[i], screen[i]);
    // The stretch is marked for the labels at base pen width, piece by piece along the shape.
    for (size_t i = 1; i < screen.size(); ++i) MarkLabelLine(screen[i - 1], screen[i], iPens.iBase);
    if (aType == '{') {
        // The middle of the shape: with 5 points both indexes are 2, with 4 they are 1 and 2 and
        // the title point falls halfway between them. PlaceLocationTitle reads it afterwards.
        const TPoint& a = shape[(shape.size() - 1) / 2];
        const TPoint& b = shape[shape.size() / 2];
        iTitleRoadPoint = TPoint(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2));
    }
    if (aType) {
        DrawRouteSegment(screen.data(), int32_t(screen.size()), aType, aFlags, 0);
    } else {
        // The ends are passed apart from the inner points, so a shape of two points has an inner
        // count of 0.
        DrawRoadLine(screen.front(), screen.back(), screen.data() + 1, int32_t(screen.size()) - 2, nullptr, 5, 0, 1);
    }
    if (iHitMap) {
        (void)aReference;  // the hit map marks roads of the road pass only
    }
    ++iOverlayCounts.iHighlightedRoads;
    return true;
}

// Works in two passes: the list is first decoded into roads, then drawn. The second pass has to
// know which road is the last of the list or of its group, and skipped entries would make the raw
// index useless for that.
void CMapRenderer::HighlightRoadList(const CRoadNodes& aRoads, int32_t aFlags) {
    MMapShapeReader* shapes = iRouteSources.iShapes;
    if (!shapes) return;
    int32_t type = 0;
    bool oneWay = false;
    const int32_t count = aRoads.Count();
    // The roads of the list as (from, to, one-way bits), in order.
    struct TRoad {
        int32_t iFrom, iTo;
        uint32_t iFlags, iReference;
        int32_t iType;
        bool iLastOfGroup;
    };
    std::vector<TRoad> roads;
    std::vector<TMapLineEnd> lines;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t reference = uint32_t(aRoads[i]);
        // With 0x100 a marker is followed by the type of the roads after it, and it also closes
        // the group before it. The list marker, '|', r1, r2, marker, 'y', r3 gives r1 and r2 type
        // '|' and r3 type 'y', with r2 and r3 as last of their groups.
        if ((aFlags & 0x100) && reference == KTypeMarker) {
            if (i + 1 < count) type = int32_t(int32_t(aRoads[++i]));
            if (!roads.empty()) roads.back().iLastOfGroup = true;
            continue;
        }
        if (reference >= KReservedRoads) continue;
        // The low 28 bits are the start node, the top 4 the line's place among the lines of that
        // node: 0x20000005 is the line with index 2 at node 5.
        const int32_t start = int32_t(reference & 0x0FFFFFFF), index = int32_t(reference >> 28);
        // A reference to a line the node does not have is dropped, which also covers a failed read
        // with a negative count.
        if (shapes->NodeLines(start, lines) <= index) continue;
        const TMapLineEnd& line = lines[size_t(index)];
        roads.push_back({start, line.iTo, line.iFlags & 0x18, reference, type, false});
    }
    if (!roads.empty()) roads.back().iLastOfGroup = true;
    bool deferredDrawn = false;
    for (size_t i = 0; i < roads.size(); ++i) {
        const TRoad& road = roads[i];
        if (aFlags & 0x200) {
            // Route segments with arrows on the list's ends once a one-way
            // direction has been met.
            const bool forward = (road.iFlags & 0x10) != 0, backward = (road.iFlags & 0x08) != 0;
            // Once set, oneWay stays set for the rest of the list, and it is updated before the
            // flags are worked out. For a two-way road, a forward one and a two-way one, the first
            // is left out, the second gets 6 and the last, being an end, gets 7.
            oneWay = oneWay || forward || (i + 1 == roads.size() && backward);
            const bool closed = road.iFlags == 0x18;
            const bool end = i == 0 || i + 1 == roads.size();
            const int32_t flags = !closed && end && oneWay ? 7 : 6;
            if (i == 0 && !oneWay) continue;
            // A last road open only against its stored direction is drawn from its far end, so
            // that the segment runs the way it may be driven.
            if (backward && !forward && i + 1 == roads.size()) HighlightLine(road.iTo, road.iFrom, 'y', flags, road.iReference);
            else HighlightLine(road.iFrom, road.iTo, 'y', flags, road.iReference);
        } else if (aFlags & 0x80) {
            HighlightLine(road.iFrom, road.iTo, 'y', 0, road.iReference);
        } else if ((aFlags & 0x100) && road.iType) {
            // The deferred lines are flushed once, before the first '|' road, so that this road
            // comes after them in the drawing order.
            if (road.iType == '|' && !deferredDrawn) {
                DrawDeferredLines();
                deferredDrawn = true;
            }
            HighlightLine(road.iFrom, road.iTo, road.iType, road.iLastOfGroup ? 2 : 0, road.iReference);
        } else {
            HighlightLine(road.iFrom, road.iTo, 0, 0, road.iReference);
        }
    }
    // Flushes what the typed modes may still have waiting; the plain modes do not ask for it.
    if (aFlags & 0x300) DrawDeferredLines();
}

// Draws the highlighted roads and then places the marker, house numbers and title, which
// DrawLocationTexts draws later from the stored members. The roads must come first, because
// HighlightLine sets the point the title may be tied to.
void CMapRenderer::DrawLocationHighlight() {
    const TLocation& location = iOptions.iLocation;
    const int32_t flags = iOptions.iHighlightFlags;
    // All results are cleared before the first return, so that an early exit leaves nothing of an
    // earlier location for the text pass. INT32_MAX in x stands for no point, an empty text for
    // nothing to draw.
    iLocationMarker = TPoint(INT32_MAX, INT32_MAX);
    iTitleRoadPoint = TPoint(INT32_MAX, INT32_MAX);
    iTitleText.SetLength(0);
    iTitleBox = TRect();
    for (int32_t side = 0; side < 2; ++side) {
        iHouseText[side].SetLength(0);
        iHouseFlags[side] = 0;
        iHouseBox[side] = TRect();
    }
    if (location.iKind == ELocationEmpty) return;
    if ((flags & 0x800) && iOverlaySources.iSpeedSign) return;  // the sign instead
    const CRoadNodes& roads = iOptions.iRoadList;
    const bool onLine = location.IsOnLine();
    // A road list is drawn wherever the location is, since its roads may be in view when the
    // location is not; without a list the location's bounds must touch the query rectangle.
    if ((flags & 1) && (onLine || roads.Count() > 0) &&
        (location.GetBounds().Intersects(iQueryRect) || roads.Count() > 0)) {
        const TLineRec& line = location.GetLine();
        if (roads.Count() > 0) {
            HighlightRoadList(roads, flags);
            if ((flags & 0x80) && onLine && !(flags & 0x200)) {
                // The location's own road once more, in its direction.
                const TNodeRec& first = location.GetNode();
                const bool atFirst = first.iX == location.iPoint.x && first.iY == location.iPoint.y;
                // Type '{' is the one that makes HighlightLine store iTitleRoadPoint. The ends are
                // swapped when the location's point is not its first node, so the line starts at
                // that point.
                HighlightLine(atFirst ? line.iFrom : line.iTo, atFirst ? line.iTo : line.iFrom, '{', 1, 0);
            }
        } else if (onLine && line.iFrom >= 0 && line.iTo >= 0) {
            // Its own road, or the whole street it belongs to when it can be
            // collected.
            CRoadNodes street;
            TLineRec own = line;
            // Flags 0x200 and 0x10 each keep the highlight to the location's own line, as does a
            // street that cannot be collected or is empty. A collected street loses 0x80, 0x100
            // and 0x200, so that HighlightRoadList draws its roads plainly.
            if (!(flags & 0x210) && iMap && iMap->CollectStreetRoads(own, street) >= 0 && street.Count() > 0)
                HighlightRoadList(street, flags & ~0x380);
            else
                HighlightLine(line.iFrom, line.iTo, (flags & 0x200) ? 'y' : 0, (flags & 0x200) ? 6 : 0, 0);
        }
    }
    // Only a location with a house number gets the marker, and it sits at the entered point, not
    // at the point on the road.
    if (location.HasHouseNumber()) iLocationMarker = location.iEntered;
    PlaceHouseNumbers(StreetFontIndex());
    PlaceLocationTitle(StreetFontIndex());
}

// Draws straight on the target: an arrow along the direction from the road to the entered point,
// and over it the sign with the limit. It needs the same flag 0x800 and sign facts that make
// DrawLocationHighlight leave early.
void CMapRenderer::DrawSpeedLimitSign() {
    MSpeedSignFacts* facts = iOverlaySources.iSpeedSign;
    const TLocation& location = iOptions.iLocation;
    if (!facts || !(iOptions.iHighlightFlags & 0x800) || !location.IsOnLine() || !iTarget) return;
    const TLineRec& line = location.GetLine();
    const int32_t miles = facts->UsesMiles(location.iPoint);
    const int32_t left = facts->LeftHandTraffic(location.iPoint);
    const int32_t rectangular = facts->RectangularSigns(location.iPoint);
    const int32_t speed = facts->SpeedLimit(line);
    // The screen direction from the map point towards the entered point,
    // 70 pixels long.
    TPoint at, towards;
    iViewport->WorldToScreen(location.iPoint, at);
    iViewport->WorldToScreen(location.iEntered, towards);
    // Screen positions carry iShift fraction bits; from here on everything is in whole pixels.
    at = TPoint(at.x >> iShift, at.y >> iShift);
    towards = TPoint(towards.x >> iShift, towards.y >> iShift);
    double dx = towards.x - at.x, dy = towards.y - at.y;
    const double n = std::hypot(dx, dy);
    int32_t sx = 0, sy = 0;
    // When both points fall on the same pixel, sx and sy stay 0, which selects the sign without
    // direction below. Otherwise a difference of (30, 40) has length 50 and becomes (42, 56).
    if (n > 0) {
        sx = int32_t(dx * 70 / n);
        sy = int32_t(dy * 70 / n);
    }
    CRasterContext flat;
    if (!flat.Begin(iTarget)) return;
    const int32_t black = iScheme.iNamed[EColourBlack], white = iScheme.iNamed[EColourWhite];
    const int32_t red = iScheme.iNamed[EColourRed];
    auto disc = [&](const TPoint& aCentre, int32_t aRadius, int32_t aColour) {
        flat.SetColour(aColour);
        // A line from a point to itself with a pen of twice the radius leaves a filled dot.
        flat.SetPenWidth(2 * aRadius);
        flat.DrawLine(aCentre, aCentre);
    };
    auto ring = [&](const TPoint& aCentre, int32_t aRadius) {
        flat.SetColour(black);
        flat.SetPenWidth(1);
        flat.DrawCircle(aCentre, aRadius);
    };
    TPoint sign = at;
    if (sx == 0 && sy == 0) {
        // No direction: a no-entry-like sign.
        disc(sign, 19, red);
        ring(sign, 19);
        flat.SetColour(white);
        flat.FillRect(TRect(sign.x - 11, sign.y - 3, sign.x + 10, sign.y + 2));
        flat.End();
        ++iOverlayCounts.iSpeedSigns;
        return;
    }
    if (!(line.iFlags & 0x18)) {
        // A two-way road: the sign stands beside the driving side.
        sign = left ? TPoint(at.x + sy / 8, at.y - sx / 8) : TPoint(at.x - sy / 8, at.y + sx / 8);
    }
    // The direction arrow, pointing along (sx, sy).
    static constexpr int32_t KArrow[9][2] = {{0, 0},  {7, 0},  {7, -35}, {14, -35}, {0, -56},
                                             {-14, -35}, {-7, -35}, {-7, 0}, {0, 0}};
    // The table is drawn pointing up the screen, first value across and second negative ahead.
    // Turning it uses (fx, fy) as forward and (-fy, fx) as across: for a direction straight up the
    // tip {0, -56} stays 56 pixels above the sign.
    const double fx = sx / 70.0, fy = sy / 70.0;  // forward
    TPoint arrow[9];
    for (int32_t i = 0; i < 9; ++i) {
        const double across = KArrow[i][0], ahead = -KArrow[i][1];
        arrow[i] = TPoint(sign.x + int32_t(std::lround(-fy * across + fx * ahead)),
                          sign.y + int32_t(std::lround(fx * across + fy * ahead)));
    }
    // Twice the signed area of the outline. The last point repeats the first, so 8 steps cover all
    // edges; a negative sum reverses the points, so that the fill gets one winding.
    int64_t area = 0;
    for (int32_t i = 0; i < 8; ++i) area += int64_t(arrow[i].x) * arrow[i + 1].y - int64_t(arrow[i + 1].x) * arrow[i].y;
    if (area < 0) std::reverse(arrow, arrow + 9);
    flat.SetColour(iPalette->NearestColour(51, 102, 204));
    flat.FillPolygon(arrow, 9);
    flat.SetColour(black);
    flat.SetPenWidth(1);
    flat.DrawPolygonOutline(arrow, 9);
    // With its centre outside the clip rectangle the sign and its number are left out, while the
    // arrow has been drawn already.
    if (flat.ClipRect().Contains(sign)) {
        if (rectangular) {
            const TRect box(sign.x - 17, sign.y - 19, sign.x + 16, sign.y + 18);
            flat.SetColour(white);
            flat.FillRect(box);
            flat.SetColour(black);
            flat.DrawRectOutline(TRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1));
        } else {
            // Painted from the outside in: the white disc of radius 14 over the red one of 20
            // leaves a red band 6 pixels wide.
            disc(sign, 20, red);
            ring(sign, 20);
            disc(sign, 14, white);
        }
        // The number in the largest small font there is.
        Tbuf<16> number;
        SpeedSignText(speed, miles, number);
        if (iFonts && iFontCount > 0 && rectangular && iFonts[0]) {
            // The sign's words at its top in the smallest font.
            const int32_t top = sign.y - 19 + 1;
            TTextExtent words;
            const int32_t h = iFonts[0]->Height();
            iTarget->DrawTextInRect(words, KTextCentre | KTextMiddle, Tptr("speed"),
                                    TRect(sign.x - 17, top, sign.x + 16, top + h), iFonts[0]);
            iTarget->DrawTextInRect(words, KTextCentre | KTextMiddle, Tptr("limit"),
                                    TRect(sign.x - 17, top + 9, sign.x + 16, top + 9 + h), iFonts[0]);
        }
        if (iFonts && iFontCount > 0) {
            // Index 4 at most: with 3 fonts loaded it is font 2.
            const CSpriteFont* font = iFonts[std::min(4, iFontCount - 1)];
            // The text box starts 9 pixels above the centre on a rectangular sign, leaving room
            // for the words, and 12 above it on a round one.
            const int32_t top = rectangular ? sign.y - 19 + 8 + 2 : sign.y - 14 + 2;
            TTextExtent extent;
            iTarget->DrawTextInRect(extent, KTextCentre | KTextMiddle, number,
                                    TRect(sign.x - 20, top, sign.x + 20, top + 28), font);
        }
    }
    flat.End();
    ++iOverlayCounts.iSpeedSigns;
}
