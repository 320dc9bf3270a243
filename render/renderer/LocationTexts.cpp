// The texts of a location shown on the map (its title call-out and its
// marker), the street-name label at the bottom of the view and the
// roundabouts the map corrections changed.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/LocationHighlight.h"
#include "foundation/geometry/FixedMath.h"
#include "render/renderer/LabelBoxes.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RouteSources.h"
#include "view/TiltedProjection.h"

namespace {

// The first three are kept per side in iHouseFlags. The other two are joined to them at the call:
// KHouseMeasure when the box is being found, KHouseDraw when the text is drawn into it.
constexpr uint32_t KHouseNumbers = 0x1000, KHouseJoined = 0x2000, KHouseSteep = 0x40000, KHouseMeasure = 0x21D,
                   KHouseDraw = 0x9D;
constexpr int32_t KMaxHouseRanges = 16;
constexpr int32_t KTitleMeasure = 0x4200, KTitleDraw = 0x4080, KTitleAtBottom = 0x8000, KTitleWrap = 0x10000,
                  KTitleBelowNear = 0x200000, KMarkBox = 0x400;

// The lengths are compared before the bytes, so memcmp stays within both titles.
// RedrawLocationTexts uses this to tell whether the stored placement belongs to the location it
// was given.
bool SameLocation(const TLocation& aA, const TLocation& aB) {
    return aA.iKind == aB.iKind && aA.iPoint == aB.iPoint && aA.iEntered == aB.iEntered &&
           aA.iTitle.ByteLength() == aB.iTitle.ByteLength() &&
           std::memcmp(aA.iTitle.Ptr(), aB.iTitle.Ptr(), size_t(aA.iTitle.ByteLength())) == 0;
}

// The direction of a -> b in degrees, 0 to 359, counter-clockwise from east
// on the ground.
int32_t GroundAngle(const TPoint& aA, const TPoint& aB) {
    // East-west differences are shortened by the cosine of the latitude, held as a fraction of
    // 4096, because a degree of longitude covers less ground away from the equator.
    const double dx = double(aB.x - aA.x) * CosLatitude(aA.y) / 4096.0, dy = double(aB.y - aA.y);
    if (dx == 0 && dy == 0) return 0;
    const int32_t degrees = int32_t(std::lround(std::atan2(dy, dx) * 180.0 / M_PI));
    // atan2 gives -180 to 180; -90 becomes 270, and 180 stays as it is.
    return (degrees + 360) % 360;
}

}  // namespace

// Both sides are emptied first, so a side without ranges ends with no text and flags 0. The left
// ranges 1 to 9 and 11 to 19 give "1|9|11|19" with flags 0x3000; a single range gets 0x1000.
void JoinHouseNumberTexts(const THouseNumberRangeText* aRanges, int32_t aCount, Tdes& aLeft, Tdes& aRight,
                          uint32_t& aLeftFlags, uint32_t& aRightFlags) {
    Tdes* texts[2] = {&aLeft, &aRight};
    uint32_t* flags[2] = {&aLeftFlags, &aRightFlags};
    int32_t ranges[2] = {0, 0};
    for (int32_t side = 0; side < 2; ++side) {
        texts[side]->SetLength(0);
        *flags[side] = 0;
    }
    for (int32_t i = 0; i < aCount; ++i) {
        const THouseNumberRangeText& range = aRanges[i];
        if (range.iFirst.Length() == 0 && range.iLast.Length() == 0) continue;
        const int32_t side = range.iSide ? 1 : 0;
        Tdes& text = *texts[side];
        const int32_t room = text.MaxLength() - text.Length();
        // The 2 counts the bar before the entry and the one inside it. A range without room is
        // left out whole, which keeps the first and last numbers in pairs, and a shorter range
        // after it may still go in.
        if (range.iFirst.Length() + range.iLast.Length() + 2 > room) continue;
        if (ranges[side]++ > 0) text.AppendChar('|');
        // A range with just one text gives it for both columns, so a lone 7 becomes "7|7".
        text.Append(range.iFirst.Length() ? range.iFirst : range.iLast);
        text.AppendChar('|');
        text.Append(range.iLast.Length() ? range.iLast : range.iFirst);
    }
    for (int32_t side = 0; side < 2; ++side)
        if (ranges[side] > 0) *flags[side] = KHouseNumbers | (ranges[side] > 1 ? KHouseJoined : 0);
}

// PlaceOnScreen gives whole pixels in the perspective view and iShift fraction bits in the flat
// one, so only the flat result is shifted. On false aOut is not to be used.
bool CMapRenderer::PixelsOf(const TPoint& aWorld, TPoint& aOut) const {
    if (!iViewport || !PlaceOnScreen(aWorld, aOut)) return false;
    if (!(iOptions.iPerspective && iPerspective)) aOut = TPoint(aOut.x >> iShift, aOut.y >> iShift);
    return true;
}

// Finds the text and box of each side but draws nothing; DrawTitleAndNumbers does that later. It
// runs only for a location on a line, at scale 64 or below, with flag 1 set and flag 4 clear. On
// an early return the texts stay as DrawLocationHighlight cleared them.
void CMapRenderer::PlaceHouseNumbers(int32_t aStreetFont) {
    const TLocation& location = iOptions.iLocation;
    const int32_t flags = iOptions.iHighlightFlags;
    MLocationHouseNumbers* numbers = iOverlaySources.iHouseNumbers;
    if (!numbers || !location.IsOnLine() || iEffectiveScale > 64 || !(flags & 1) || (flags & 4)) return;
    THouseNumberRangeText ranges[KMaxHouseRanges];
    const int32_t count = numbers->LineRanges(location.GetLine(), ranges, KMaxHouseRanges);
    if (count <= 0) return;
    // The count is held to the array size in case the reader reports more ranges than it was given
    // room for.
    JoinHouseNumberTexts(ranges, std::min(count, KMaxHouseRanges), iHouseText[0], iHouseText[1], iHouseFlags[0],
                         iHouseFlags[1]);
    // Beside the location, or at the line's two ends along the line.
    TPoint anchors[2] = {location.iPoint, location.iPoint};
    const TLineRec& line = location.GetLine();
    std::vector<TPoint> shape;
    if (numbers->LaysNumbersAlongLines() && iRouteSources.iShapes &&
        iRouteSources.iShapes->LineShape(line.iFrom, line.iTo, shape) && shape.size() >= 2) {
        // The left text goes to the first point of the shape and the right text to the last. The
        // angle at each is taken from the outermost piece, since a bent line can run differently
        // at its two ends.
        anchors[0] = shape.front();
        anchors[1] = shape.back();
        const int32_t angles[2] = {GroundAngle(shape[0], shape[1]),
                                   GroundAngle(shape[shape.size() - 2], shape.back())};
        // The angle is folded to half a turn because a line looks the same both ways: 270 becomes
        // 90 and is steep, 200 becomes 20 and is not.
        for (int32_t side = 0; side < 2; ++side)
            if (angles[side] % 180 > 45 && angles[side] % 180 < 135) iHouseFlags[side] |= KHouseSteep;
    }
    const int32_t font = aStreetFont - 2;
    const int32_t white = iScheme.iNamed[EColourWhite], black = iScheme.iNamed[EColourBlack];
    bool kept[2] = {false, false};
    for (int32_t side = 0; side < 2; ++side) {
        if (iHouseText[side].Length() == 0) continue;
        TPoint at;
        // The tests run in order: the anchor must have a place on the screen, lie in the view and
        // have its text accepted. A side that fails loses its text, and an empty text is what the
        // drawing pass skips.
        if (PixelsOf(anchors[side], at) && iViewRect.Contains(at) &&
            DrawMapText(at, iHouseText[side], white, black, font, KHouseMeasure | iHouseFlags[side], &iHouseBox[side])) {
            iHouseAnchor[side] = at;
            kept[side] = true;
        } else {
            iHouseText[side].SetLength(0);
            iHouseBox[side] = TRect();
        }
    }
    // The boxes are separated before they are marked, so that the label mask covers the places
    // where the texts will really stand.
    if (kept[0] && kept[1] && iHouseBox[0].Intersects(iHouseBox[1])) SeparateBoxes(iHouseBox[0], iHouseBox[1], iViewRect);
    for (int32_t side = 0; side < 2; ++side)
        if (kept[side]) iLabelMask.MarkRect(iHouseBox[side]);
}

int32_t CMapRenderer::StreetFontIndex() const {
    // Two-byte scripts need the larger glyphs.
    return iOptions.iFontIndex + (iMap && iMap->LabelRegion() == 2 ? 2 : 0);
}

// Decides where the title goes and reserves its place. The box comes from DrawMapText called with
// measuring flags, or, when HighlightLine stored a road point, from that box's size moved beside
// the road. Text and box left empty mean no title.
void CMapRenderer::PlaceLocationTitle(int32_t aStreetFont) {
    const TLocation& location = iOptions.iLocation;
    const int32_t flags = iOptions.iHighlightFlags;
    iTitleText.SetLength(0);
    iTitleBox = TRect();
    if ((flags & 0x400) || location.iTitle.Length() == 0 || !iViewport) return;
    // The title hangs on the entered point when the location has a house number or its road is not
    // highlighted, otherwise on the point on the road.
    const bool entered = location.iKind == ELocationEmpty || location.HasHouseNumber() || !(flags & 1);
    if (!PixelsOf(entered ? location.iEntered : location.iPoint, iTitleAnchor)) return;
    // The title at the location's road, where its direction was drawn.
    TPoint road;
    // INT32_MAX in x means that no '{' road was drawn, for example because it lay outside the
    // view; the title then takes the usual way.
    const bool atRoad = (flags & 0x80) && iTitleRoadPoint.x != INT32_MAX && PixelsOf(iTitleRoadPoint, road);
    if ((flags & 2) && location.IsOnLine()) {
        // The road stays free of labels; the balloon goes to the bottom.
        const TLineRec& line = location.GetLine();
        TNodeRec ends[2] = {location.GetNode(), location.GetSecondNode()};
        TPoint a, b;
        if (line.iFrom >= 0 && PlaceOnScreen(TPoint(ends[0].iX, ends[0].iY), a) &&
            PlaceOnScreen(TPoint(ends[1].iX, ends[1].iY), b))
            MarkLabelLine(a, b, Screen(2));
        // Only y changes, so the balloon keeps the horizontal place of its location.
        iTitleAnchor.y = iViewRect.bottom - 3;
    }
    uint32_t textFlags = KTitleMeasure;
    if (flags & 0x82) textFlags |= KTitleAtBottom;
    if (flags & 0x8) textFlags |= KTitleWrap;
    if (location.iOrigin == 6) textFlags |= KTitleBelowNear;
    const bool mark = iEffectiveScale < 64;
    // A title at the road point is marked further down, after it has been moved; marking it while
    // measuring would block the wrong place.
    if (mark && !atRoad) textFlags |= KMarkBox;
    // A title longer than the buffer is cut to its capacity.
    iTitleText.Copy(location.iTitle, std::min(location.iTitle.ByteLength(), iTitleText.Capacity()));
    const int32_t white = iScheme.iNamed[EColourWhite], blue = iScheme.iNamed[EColourBlue];
    if (atRoad) {
        // Measured anywhere, then put on the road point and moved off the
        // square of a base width and a half around it.
        DrawMapText(iTitleAnchor, iTitleText, white, blue, aStreetFont, textFlags, &iTitleBox);
        // With a base pen of 20 the box keeps 16 pixels from the road point: three quarters of 20,
        // plus 1.
        const int32_t half = iPens.iBase * 3 / 4 + 1;
        const int32_t width = iTitleBox.right - iTitleBox.left, height = iTitleBox.bottom - iTitleBox.top;
        iTitleBox = TRect(road.x - width / 2, road.y + half, road.x - width / 2 + width, road.y + half + height);
        // The box starts below the road point; when it would come closer than 3 pixels to the
        // bottom, it is moved as a whole to the same distance above.
        if (iTitleBox.bottom > iViewRect.bottom - 3) iTitleBox.Move(0, road.y - half - height - iTitleBox.top);
        // The order decides what a box too large for the view keeps: left is corrected after
        // right, so a wide box shows its start, and bottom after top, so a tall one ends inside
        // the view.
        if (iTitleBox.right > iViewRect.right - 3) iTitleBox.Move(iViewRect.right - 3 - iTitleBox.right, 0);
        if (iTitleBox.left < iViewRect.left + 3) iTitleBox.Move(iViewRect.left + 3 - iTitleBox.left, 0);
        if (iTitleBox.top < iViewRect.top + 3) iTitleBox.Move(0, iViewRect.top + 3 - iTitleBox.top);
        if (iTitleBox.bottom > iViewRect.bottom - 3) iTitleBox.Move(0, iViewRect.bottom - 3 - iTitleBox.bottom);
        iTitleAnchor = road;
        if (mark) iLabelMask.MarkRect(iTitleBox);
        return;
    }
    // A title that found no place is emptied, so that DrawTitleAndNumbers passes over it.
    if (!DrawMapText(iTitleAnchor, iTitleText, white, blue, aStreetFont, textFlags, &iTitleBox)) {
        iTitleText.SetLength(0);
        iTitleBox = TRect();
    }
}

// A dark red dot 8 pixels wide with a white spot of 2 towards its upper left. The point is in
// pixels of the canvas, and the marker counts only when the raster context could be opened.
void CMapRenderer::DrawMarkerAt(CCanvas& aCanvas, const TPoint& aPoint) {
    CRasterContext flat;
    if (!flat.Begin(&aCanvas)) return;
    flat.SetColour(iScheme.iNamed[EColourDarkRed]);
    flat.SetPenWidth(8);
    flat.DrawLine(aPoint, aPoint);
    flat.SetColour(iScheme.iNamed[EColourWhite]);
    flat.SetPenWidth(2);
    flat.DrawLine(TPoint(aPoint.x - 1, aPoint.y - 2), TPoint(aPoint.x - 1, aPoint.y - 2));
    flat.End();
    ++iOverlayCounts.iMarkers;
}

// Draws from the stored placement alone, which lets RedrawLocationTexts shift those members and
// call it again. The marker comes first, so the title and the numbers lie over it.
void CMapRenderer::DrawTitleAndNumbers(int32_t aStreetFont) {
    if (iMarkerScreen.x != INT32_MAX && iTarget) DrawMarkerAt(*iTarget, iMarkerScreen);
    const int32_t flags = iOptions.iHighlightFlags;
    const int32_t white = iScheme.iNamed[EColourWhite];
    if (iTitleText.Length() > 0) {
        uint32_t textFlags = KTitleDraw;
        if (flags & 0x82) textFlags |= KTitleAtBottom;
        if (flags & 0x8) textFlags |= KTitleWrap;
        // DrawMapText gets a copy, so that whatever it writes to the box does not reach the stored
        // one; the house numbers below do the same.
        TRect box = iTitleBox;
        DrawMapText(iTitleAnchor, iTitleText, white, iScheme.iNamed[EColourBlue], aStreetFont, textFlags, &box);
    }
    if (flags == 0) return;
    for (int32_t side = 0; side < 2; ++side) {
        if (iHouseText[side].Length() == 0) continue;
        TRect box = iHouseBox[side];
        DrawMapText(iHouseAnchor[side], iHouseText[side], white, iScheme.iNamed[EColourBlack], aStreetFont - 2,
                    iHouseFlags[side] | KHouseDraw, &box);
    }
}

// Turns the marker into pixels and draws everything placed by DrawLocationHighlight, which
// therefore has to run before. The screen point is kept for later redraws.
void CMapRenderer::DrawLocationTexts() {
    iMarkerScreen = TPoint(INT32_MAX, INT32_MAX);
    if (iLocationMarker.x != INT32_MAX && iViewport && PlaceOnScreen(iLocationMarker, iMarkerScreen)) {
        if (!(iOptions.iPerspective && iPerspective))
            iMarkerScreen = TPoint(iMarkerScreen.x >> iShift, iMarkerScreen.y >> iShift);
    } else {
        // A failed placement may have left something in the point, so it is set back to the value
        // for no marker.
        iMarkerScreen = TPoint(INT32_MAX, INT32_MAX);
    }
    DrawTitleAndNumbers(StreetFontIndex());
}

// Repeats the texts on another canvas without placing them again, and returns 0, drawing nothing,
// when the location is not the one they were placed for. The members are changed only for the
// length of the call.
int32_t CMapRenderer::RedrawLocationTexts(const TLocation& aLocation, const TPoint& aOffset, CCanvas& aCanvas) {
    if (!SameLocation(aLocation, iOptions.iLocation)) return 0;
    CCanvas* target = iTarget;
    iTarget = &aCanvas;
    const TRect view = iViewRect;
    const TPoint marker = iMarkerScreen, anchor = iTitleAnchor;
    const TRect title = iTitleBox;
    // Everything kept is moved by the offset, drawn, and moved back.
    const TRect houseBoxes[2] = {iHouseBox[0], iHouseBox[1]};
    const TPoint houseAnchors[2] = {iHouseAnchor[0], iHouseAnchor[1]};
    for (int32_t side = 0; side < 2; ++side) {
        iHouseBox[side].Move(aOffset.x, aOffset.y);
        iHouseAnchor[side] = TPoint(houseAnchors[side].x + aOffset.x, houseAnchors[side].y + aOffset.y);
    }
    // The view moves with the boxes, so that the texts keep their position relative to its edges.
    iViewRect.Move(aOffset.x, aOffset.y);
    iTitleBox.Move(aOffset.x, aOffset.y);
    iTitleAnchor = TPoint(anchor.x + aOffset.x, anchor.y + aOffset.y);
    // The value for no marker must not be shifted: it would overflow with a positive offset and
    // pass for a real point with a negative one.
    if (marker.x != INT32_MAX) iMarkerScreen = TPoint(marker.x + aOffset.x, marker.y + aOffset.y);
    DrawTitleAndNumbers(StreetFontIndex());
    // The saved values are put back instead of subtracting the offset, so the next redraw starts
    // from exactly the same placement.
    iMarkerScreen = marker;
    for (int32_t side = 0; side < 2; ++side) {
        iHouseBox[side] = houseBoxes[side];
        iHouseAnchor[side] = houseAnchors[side];
    }
    iTitleAnchor = anchor;
    iTitleBox = title;
    iViewRect = view;
    iTarget = target;
    return 1;
}

// Writes the name of the current line at the bottom of the view. With aDraw 0 the distance is left
// out and other text flags are passed. Nothing happens without a map, fonts or a readable name.
void CMapRenderer::DrawStreetNameLabel(int32_t aDraw) {
    const TLineRec& current = iOptions.iCurrentLine;
    if (!iOptions.iShowLineName || current.iFrom < 0 || !iMap || !iFonts || iFontCount <= 0) return;
    TLineRec line = current;
    int32_t name = -1, number = -1;
    iMap->LineLabelIds(line, name, number);
    Tbuf<256> text;
    if (name < 0 || iMap->ReadLabelText(name, 0, text) < 0 || text.Length() == 0) return;
    // The label is one font larger than the street names, held to the fonts there are.
    const int32_t font = std::clamp(StreetFontIndex() + 1, 0, iFontCount - 1);
    if (aDraw && iOptions.iDistance > 0) {
        const int32_t d = iOptions.iDistance;
        Tbuf<32> distance;
        // Tenths are cut, not rounded: 1270 is written as 1.2 with the unit character after it.
        distance.Format(" %d.%d%c", d / 1000, (d % 1000) / 100, iDistanceUnit);
        text.Append(distance);
    }
    Tbuf<256> fitted;
    // The fitting comes after the distance was added, so its width counts too.
    FitTextWithEllipsis(fitted, text, font);
    const int32_t height = iFonts[font] ? iFonts[font]->Height() : 0;
    const TPoint at((iViewRect.right - iViewRect.left) / 2 + iOptions.iLabelOffsetX,
                    iOptions.iLabelOffsetY + iViewRect.bottom - (height + 1) / 2 - 2);
    const int32_t black = iScheme.iNamed[EColourBlack], white = iScheme.iNamed[EColourWhite];
    // At night the two colours change places.
    DrawMapText(at, fitted, iOptions.iNight ? white : black, iOptions.iNight ? black : white, font,
                aDraw ? 0x80400 : 0x80600, nullptr);
}

void CMapRenderer::DrawPatchedRoundabout(const TPatchedRoundabout& aRecord, int32_t aSelected) {
    if (aRecord.iPosition.x == INT32_MAX) return;
    MSpeedSignFacts* facts = iOverlaySources.iSpeedSign;
    const int32_t left = facts ? facts->LeftHandTraffic(aRecord.iPosition) : 0;
    // The four sprites are ordered by two bits, 1 for left-hand traffic and 2 for the selected
    // one: a selected roundabout with traffic on the left uses sprite 3. Without sign facts,
    // right-hand traffic is assumed.
    const CSprite* sprite = iOptions.iRoundaboutSprites[(left ? 1 : 0) + (aSelected ? 2 : 0)];
    if (sprite) DrawSpriteAt(aRecord.iPosition, sprite);
}

// Shows the roundabouts in the flat view only. The highlighted one is drawn after the others, so
// it lies on top, and it stays visible over about twice the range of scales.
void CMapRenderer::DrawPatchedRoundabouts() {
    if (iOptions.iPerspective || !iViewport) return;
    // A view of 640 pixels or more has half the limits. At scale 50 a narrow view shows all of
    // them, a wide one just the highlighted; above 123 and 61 neither shows any.
    const bool wide = iViewRect.right - iViewRect.left >= 640;
    const int32_t scale = iViewport->ScaleY();
    TPatchedRoundabout highlighted;
    const int32_t hasHighlighted = iOptions.GetHighlightedRoundabout(highlighted);
    if (scale <= (wide ? 31 : 63)) {
        if (iPatchedRoundabouts.Count() > 0 && iOptions.iRoundaboutSprites[0] && iOptions.iRoundaboutSprites[1])
            for (int32_t i = 0; i < iPatchedRoundabouts.Count(); ++i) DrawPatchedRoundabout(iPatchedRoundabouts[i], 0);
        if (hasHighlighted) DrawPatchedRoundabout(highlighted, 1);
    } else if (scale <= (wide ? 61 : 123) && hasHighlighted) {
        DrawPatchedRoundabout(highlighted, 1);
    }
}
