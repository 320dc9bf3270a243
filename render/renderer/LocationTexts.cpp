// The texts of a location shown on the map (its title call-out and its
// marker), the street-name label at the bottom of the view and the
// roundabouts the map corrections changed.
#include <algorithm>
#include <climits>
#include <cstring>

#include "DataCore/Database/MapDrawSource.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/LocationHighlight.h"
#include "render/renderer/MapRenderer.h"
#include "render/view/TiltedProjection.h"

namespace {

constexpr int32_t KTitleMeasure = 0x4200, KTitleDraw = 0x4080, KTitleAtBottom = 0x8000, KTitleWrap = 0x10000,
                  KTitleBelowNear = 0x200000, KMarkBox = 0x400;

bool SameLocation(const TLocation& aA, const TLocation& aB) {
    return aA.iKind == aB.iKind && aA.iPoint == aB.iPoint && aA.iEntered == aB.iEntered &&
           aA.iTitle.ByteLength() == aB.iTitle.ByteLength() &&
           std::memcmp(aA.iTitle.Ptr(), aB.iTitle.Ptr(), size_t(aA.iTitle.ByteLength())) == 0;
}

}  // namespace

int32_t CMapRenderer::StreetFontIndex() const {
    // Two-byte scripts need the larger glyphs.
    return iOptions.iFontIndex + (iMap && iMap->LabelRegion() == 2 ? 2 : 0);
}

void CMapRenderer::PlaceLocationTitle(int32_t aStreetFont) {
    const TLocation& location = iOptions.iLocation;
    const int32_t flags = iOptions.iHighlightFlags;
    iTitleText.SetLength(0);
    iTitleBox = TRect();
    if ((flags & 0x400) || location.iTitle.Length() == 0 || !iViewport) return;
    const bool entered = location.iKind == ELocationEmpty || location.HasHouseNumber() || !(flags & 1);
    if (!PlaceOnScreen(entered ? location.iEntered : location.iPoint, iTitleAnchor)) return;
    if (!(iOptions.iPerspective && iPerspective)) iTitleAnchor = TPoint(iTitleAnchor.x >> iShift, iTitleAnchor.y >> iShift);
    if ((flags & 2) && location.IsOnLine()) {
        // The road stays free of labels; the balloon goes to the bottom.
        const TLineRec& line = location.GetLine();
        TNodeRec ends[2] = {location.GetNode(), location.GetSecondNode()};
        TPoint a, b;
        if (line.iFrom >= 0 && PlaceOnScreen(TPoint(ends[0].iX, ends[0].iY), a) &&
            PlaceOnScreen(TPoint(ends[1].iX, ends[1].iY), b))
            MarkLabelLine(a, b, Screen(2));
        iTitleAnchor.y = iViewRect.bottom - 3;
    }
    uint32_t textFlags = KTitleMeasure;
    if (flags & 0x82) textFlags |= KTitleAtBottom;
    if (flags & 0x8) textFlags |= KTitleWrap;
    if (location.iOrigin == 6) textFlags |= KTitleBelowNear;
    if (iEffectiveScale < 64) textFlags |= KMarkBox;
    iTitleText.Copy(location.iTitle, std::min(location.iTitle.ByteLength(), iTitleText.Capacity()));
    if (!DrawMapText(iTitleAnchor, iTitleText, iScheme.iNamed[EColourWhite], iScheme.iNamed[EColourBlue], aStreetFont,
                     textFlags, &iTitleBox)) {
        iTitleText.SetLength(0);
        iTitleBox = TRect();
    }
}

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

void CMapRenderer::DrawTitleAndNumbers(int32_t aStreetFont) {
    if (iMarkerScreen.x != INT32_MAX && iTarget) DrawMarkerAt(*iTarget, iMarkerScreen);
    if (iTitleText.Length() == 0) return;
    const int32_t flags = iOptions.iHighlightFlags;
    uint32_t textFlags = KTitleDraw;
    if (flags & 0x82) textFlags |= KTitleAtBottom;
    if (flags & 0x8) textFlags |= KTitleWrap;
    TRect box = iTitleBox;
    DrawMapText(iTitleAnchor, iTitleText, iScheme.iNamed[EColourWhite], iScheme.iNamed[EColourBlue], aStreetFont,
                textFlags, &box);
}

void CMapRenderer::DrawLocationTexts() {
    iMarkerScreen = TPoint(INT32_MAX, INT32_MAX);
    if (iLocationMarker.x != INT32_MAX && iViewport && PlaceOnScreen(iLocationMarker, iMarkerScreen)) {
        if (!(iOptions.iPerspective && iPerspective))
            iMarkerScreen = TPoint(iMarkerScreen.x >> iShift, iMarkerScreen.y >> iShift);
    } else {
        iMarkerScreen = TPoint(INT32_MAX, INT32_MAX);
    }
    DrawTitleAndNumbers(StreetFontIndex());
}

int32_t CMapRenderer::RedrawLocationTexts(const TLocation& aLocation, const TPoint& aOffset, CCanvas& aCanvas) {
    if (!SameLocation(aLocation, iOptions.iLocation)) return 0;
    CCanvas* target = iTarget;
    iTarget = &aCanvas;
    const TRect view = iViewRect;
    const TPoint marker = iMarkerScreen, anchor = iTitleAnchor;
    const TRect title = iTitleBox;
    // Everything kept is moved by the offset, drawn, and moved back.
    iViewRect.Move(aOffset.x, aOffset.y);
    iTitleBox.Move(aOffset.x, aOffset.y);
    iTitleAnchor = TPoint(anchor.x + aOffset.x, anchor.y + aOffset.y);
    if (marker.x != INT32_MAX) iMarkerScreen = TPoint(marker.x + aOffset.x, marker.y + aOffset.y);
    DrawTitleAndNumbers(StreetFontIndex());
    iMarkerScreen = marker;
    iTitleAnchor = anchor;
    iTitleBox = title;
    iViewRect = view;
    iTarget = target;
    return 1;
}

void CMapRenderer::DrawStreetNameLabel(int32_t aDraw) {
    const TLineRec& current = iOptions.iCurrentLine;
    if (!iOptions.iShowLineName || current.iFrom < 0 || !iMap || !iFonts || iFontCount <= 0) return;
    TLineRec line = current;
    int32_t name = -1, number = -1;
    iMap->LineLabelIds(line, name, number);
    Tbuf<256> text;
    if (name < 0 || iMap->ReadLabelText(name, 0, text) < 0 || text.Length() == 0) return;
    const int32_t font = std::clamp(StreetFontIndex() + 1, 0, iFontCount - 1);
    if (aDraw && iOptions.iDistance > 0) {
        const int32_t d = iOptions.iDistance;
        Tbuf<32> distance;
        distance.Format(" %d.%d%c", d / 1000, (d % 1000) / 100, iDistanceUnit);
        text.Append(distance);
    }
    Tbuf<256> fitted;
    FitTextWithEllipsis(fitted, text, font);
    const int32_t height = iFonts[font] ? iFonts[font]->Height() : 0;
    const TPoint at((iViewRect.right - iViewRect.left) / 2 + iOptions.iLabelOffsetX,
                    iOptions.iLabelOffsetY + iViewRect.bottom - (height + 1) / 2 - 2);
    const int32_t black = iScheme.iNamed[EColourBlack], white = iScheme.iNamed[EColourWhite];
    DrawMapText(at, fitted, iOptions.iNight ? white : black, iOptions.iNight ? black : white, font,
                aDraw ? 0x80400 : 0x80600, nullptr);
}

void CMapRenderer::DrawPatchedRoundabout(const TPatchedRoundabout& aRecord, int32_t aSelected) {
    if (aRecord.iPosition.x == INT32_MAX) return;
    MSpeedSignFacts* facts = iOverlaySources.iSpeedSign;
    const int32_t left = facts ? facts->LeftHandTraffic(aRecord.iPosition) : 0;
    const CSprite* sprite = iOptions.iRoundaboutSprites[(left ? 1 : 0) + (aSelected ? 2 : 0)];
    if (sprite) DrawSpriteAt(aRecord.iPosition, sprite);
}

void CMapRenderer::DrawPatchedRoundabouts() {
    if (iOptions.iPerspective || !iViewport) return;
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
