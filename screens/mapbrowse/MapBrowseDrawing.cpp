// The map browser's picture: the view options and passes of the renderer
// (in slices, one per frame, into the screen's own canvas), and what the
// screen draws over the last complete map image: the button bar, the zoom
// slider, the pick markers, the points of interest of a pick, the current
// position with its pulse, the scale bar and the coordinates.
#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentUnits.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "foundation/files/DebugSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "poi/PoiCategories.h"
#include "render/renderer/MapRenderer.h"
#include "app/environment/EnvironmentTraffic.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "routing/route/Route.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"
#include "foundation/geometry/GeoData.h"
#include "view/HitTestMap.h"

namespace {

// Indexes of settings words and feature numbers. 667, 669, 671, 672 and feature 250 are defined
// with the same values in MapBrowseCommands.cpp; both places must agree, or the map detail's
// comparison would watch other words than the drawing uses.
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordPoisShown = 667;
constexpr int32_t KWordFavouritesShown = 669;
constexpr int32_t KWordMapDetail = 671;
constexpr int32_t KWordImagesShown = 672;
constexpr int32_t KWordCoordinates = 673;
constexpr int32_t KFeatureTexture = 146;
constexpr int32_t KFeatureBuildings = 147;
constexpr int32_t KFeatureHideGps = 177;
constexpr int32_t KFeatureSimpleButtonBar = 250;
constexpr int32_t KWhite = KIndexWhite;  // palette index 0
constexpr int32_t KBlack = KIndexBlack;  // palette index 215
constexpr int32_t KPulseText = 3709;     // StrYouAreHere
constexpr int32_t KMarkerFill = 0x30CFCC;
constexpr int32_t KMarkerOutline = 0x218D8B;

int32_t Width(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t Height(const TRect& aRect) { return aRect.bottom - aRect.top; }

// An RGB565 picture copied to aAt of the screen, cut to aClip.
void CopyImage(CCanvas& aScreen, CCanvas& aImage, const TPoint& aAt, const TRect& aClip) {
    // Handles only 16 bit canvases that have pixels. In any other case nothing is copied and
    // nothing reported.
    if (aScreen.BitsPerPixel() != 16 || aImage.BitsPerPixel() != 16 || !aScreen.Pixels() || !aImage.Pixels()) return;
    // The copied part is the overlap of clip, picture and screen. A 320 wide picture placed at x =
    // -20 on a 320 wide screen gives x0 = 0 and x1 = 300, and reading starts at its column 20.
    const int32_t x0 = std::max({aClip.left, aAt.x, 0});
    const int32_t y0 = std::max({aClip.top, aAt.y, 0});
    const int32_t x1 = std::min({aClip.right, aAt.x + aImage.Width(), aScreen.Width()});
    const int32_t y1 = std::min({aClip.bottom, aAt.y + aImage.Height(), aScreen.Height()});
    // Must come before the byte count, where a negative width would turn into a huge unsigned
    // number. An empty height needs no test, since the loop then does not run.
    if (x1 <= x0) return;
    const size_t bytes = size_t(x1 - x0) * 2;
    for (int32_t y = y0; y < y1; ++y) {
        // Strides count bytes, so columns are multiplied by the two bytes of a pixel.
        const uint8_t* from = aImage.Pixels() + size_t(y - aAt.y) * aImage.Stride() + size_t(x0 - aAt.x) * 2;
        std::memcpy(aScreen.Pixels() + size_t(y) * aScreen.Stride() + size_t(x0) * 2, from, bytes);
    }
}

int32_t DivideRow(int32_t aZ, int32_t aBound) { return aZ < aBound ? 1 : 0; }

}  // namespace

// ---- the scale bar's steps ----------------------------------------------------------------------

TScaleBarSteps ComputeScaleBar(int32_t aGroundMetres, int32_t aWidth, int32_t aImperial) {
    // Works out a scale bar of round numbers for the ground length that aWidth pixels cover. For
    // 1250 metres on 200 pixels the label step is 500, the tick step 100, the bar 1200 long and
    // 192 pixels wide.
    TScaleBarSteps s;
    // Imperial lengths are counted in thousandths of a mile: 1207 metres become 750. The product
    // is taken in 64 bits because it would not fit 32 for long distances.
    int32_t z = aImperial ? int32_t(int64_t(aGroundMetres) * 750 / 1207) : aGroundMetres;
    int32_t c = z >= 5100000 ? 5000000 : 1000000;
    int32_t d = 1000000;
    // Each row applies while the ground length lies below its bound.
    struct TRow {
        int32_t iBound, iLabel, iTick;  // divisors; 0 none, -1 sets the tick step to 500,000
    };
    // The rows act together, not one by one: each row whose bound lies above the length divides
    // the steps further. At 1250 all rows down to bound 1500 apply, which brings the label step
    // from 1000000 to 500 and the tick step to 100. A changed divisor therefore shifts all shorter
    // lengths too.
    static constexpr TRow KRows[] = {
        {2500000, 2, -1}, {1500000, 0, 5}, {510000, 5, 0}, {300000, 2, 2}, {150000, 0, 5}, {60000, 5, 0},
        {30000, 2, 2},    {15000, 0, 5},   {6000, 5, 0},   {3000, 0, 2},   {2000, 2, 0},  {1500, 0, 5},
        {600, 5, 0},      {300, 2, 2},     {150, 0, 5},    {60, 5, 0},     {30, 2, 2},    {15, 0, 5},
    };
    for (const TRow& row : KRows) {
        if (!DivideRow(z, row.iBound)) continue;
        if (row.iLabel) c /= row.iLabel;
        if (row.iTick == -1) d = 500000;
        else if (row.iTick) d /= row.iTick;
    }
    // With all rows applied the steps come out as 5 and 1. The lower limit guards the division by
    // the tick step below, and the label loops, against a step of zero.
    c = std::max(c, 1);
    d = std::max(d, 1);
    // Label steps below 1000 are written in metres or yards; larger ones are divided by 1000 and
    // written in kilometres or miles.
    s.iSmall = c < 1000 ? 1 : 0;
    if (aImperial && s.iSmall) {
        // From thousandths of a mile to yards. 1250 metres are 776 thousandths, which makes 1365
        // yards; the steps 500 and 100 become 1000 and 500, and the bar is 1000 yards long.
        z = int32_t(int64_t(z) * 1760 / 1000);
        // Round numbers of yards: 5 and 50 double, the others grow fivefold;
        // the ticks go the same way so that they still divide the labels.
        auto yards = [](int32_t aStep) { return aStep == 5 || aStep == 50 || aStep == 500 ? aStep * 2 : aStep * 5; };
        c = yards(c);
        d = std::min(yards(d), c);
        // DrawScaleBar writes a label only where a tick falls on a multiple of the label step.
        // Ticks that do not divide it would lose labels, so they fall back to one tick per label.
        if (c % d != 0) d = c;
    }
    s.iGround = z;
    s.iLabelStep = c;
    s.iTickStep = d;
    // Rounded down to whole ticks, so the bar ends on a tick and is at most as long as the space.
    // If the ground length is shorter than one tick it is 0, and DrawScaleBar draws nothing.
    s.iBarLength = d * (z / d);
    int64_t metres = s.iBarLength;
    // Back to metres, because the pixels are measured against the ground length in metres. 1000
    // yards give 914 metres, and on 200 pixels for 1250 metres that is 146 pixels.
    if (aImperial) metres = (s.iSmall ? int64_t(s.iBarLength) * 1000 / 1760 : s.iBarLength) * 1207 / 750;
    s.iPixels = aGroundMetres > 0 ? int32_t(metres * aWidth / aGroundMetres) : 0;
    return s;
}

void ScaleBarLabels(const TScaleBarSteps& aSteps, int32_t aImperial, Tdes& aOut) {
    aOut.SetLength(0);
    // A step of zero would keep the loop below from ending.
    if (aSteps.iLabelStep <= 0) return;
    for (int32_t at = aSteps.iLabelStep; at <= aSteps.iBarLength; at += aSteps.iLabelStep) {
        if (aOut.Length() > 0) aOut.AppendChar('|');
        aOut.AppendNum(aSteps.iSmall ? at : at / 1000);
        // True only for the last label, which alone carries the unit. Steps of 500 on a bar of
        // 1200 give "500|1000 m".
        if (at + aSteps.iLabelStep > aSteps.iBarLength) {
            aOut.AppendChar(' ');
            const char* unit = aSteps.iSmall ? (aImperial ? "yd" : "m") : (aImperial ? "mi" : "km");
            aOut.AppendBytes(unit, int32_t(std::strlen(unit)));
        }
    }
}

// ---- the view options and the passes -------------------------------------------------------------

int32_t CMapBrowseGadget::PrepareViewOptions() {
    // Becomes 1 on the first use of these options, recognised by the view id -1. StartDrawing then
    // asks for a full pass whatever its caller wanted.
    int32_t first = 0;
    if (iViewOptions.iViewId == -1) {
        iViewOptions.iViewId = KViewId;
        first = 1;
    }
    EnsureViewport();
    if (!iHitMap) iHitMap = new CHitTestMap();
    TMapViewOptions& o = iViewOptions;
    const int32_t traffic = iParams->iShowTraffic;
    o.iDrivingView = 0;
    o.iPerspective = 0;
    // Traffic hides the points of interest only for the view; the settings word stays, so they
    // return when traffic is switched off.
    o.iShowPois = traffic ? 0 : SettingsWord(KWordPoisShown);
    o.iShowFavourites = SettingsWord(KWordFavouritesShown);
    o.iShowPoints = SettingsWord(KWordMapDetail);
    o.iNight = SettingsWord(KWordNight) ? 1 : 0;
    o.iShowLocationTexts = 1;
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    // -1 stands for no route, so losing a route also shows as a change of generation.
    o.iRouteGeneration = route ? route->GetGeneration() : -1;
    if (iEnvironment) iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
    const TParamsMapBrowseGadget& r = *iParams;
    if (r.iPickMode && r.iPurpose == EPickCrossing && r.iSubPurpose == 2) {
        // This crossing pick shows a bare map and limits the node class to 3. The other branch
        // recognises that limit and lifts it to 15 once points are shown again, so it does not
        // stick after the pick.
        o.iShowPoints = 0;
        o.iShowOneWayArrows = 0;
        o.iMaxNodeClass = 3;
    } else if (o.iShowPoints && o.iMaxNodeClass == 3) {
        o.iMaxNodeClass = 15;
    }
    if (r.iPickMode && (r.iPurpose == EPickCrossingMark || r.iPurpose == EPickCrossingMarks)) {
        // Four images, 18 to 21 of set 208, serve as roundabout marks in these two purposes. In
        // all others the pointers are cleared and the highlighted roundabout is set to none, so
        // nothing is left over from an earlier pick.
        for (int32_t i = 0; i < 4; ++i) o.iRoundaboutSprites[i] = const_cast<CSprite*>(GetImage(208, 18 + i));
        o.iShowOneWayArrows = 0;
    } else {
        for (CSprite*& sprite : o.iRoundaboutSprites) sprite = nullptr;
        o.iHighlightedRoundabout.iPosition.x = TMapViewOptions::KNoRoundabout;
    }
    if (CData* map = Map()) o.SelectLayersForScale(iViewport, *map);
    return first;
}

// True only if the renderer's last pass is complete, was made with this screen's view id and has
// been copied into an image. The id matters because a finished pass may belong to another view.
int32_t CMapBrowseGadget::RendererHoldsFinishedPass() {
    CMapRenderer* renderer = Renderer();
    return renderer && renderer->Phase() == CMapRenderer::KPhaseComplete && renderer->Options().iViewId == KViewId &&
                   iHaveImage
               ? 1
               : 0;
}

void CMapBrowseGadget::AbortDrawing() {
    // Leaves the renderer alone if this screen has no pass running, so a pass started by someone
    // else is not cut off.
    if (!iDrawing) return;
    iDrawing = 0;
    if (CMapRenderer* renderer = Renderer()) renderer->Abort();
}

// Starts a new pass. Mode 0 draws everything; other modes ask the renderer to reuse the finished
// pass and are lowered to 0 if there is none, so callers need not check first. On any early return
// no pass is running for this call and the last image stays on the screen.
void CMapBrowseGadget::StartDrawing(int32_t aReuseMode) {
    TMapViewOptions& o = iViewOptions;
    // While traffic is shown, raster images are left out whatever the settings say.
    o.iShowRasterImages = iParams->iShowTraffic ? 0 : SettingsWord(KWordImagesShown);
    o.iShowTraffic = iParams->iShowTraffic;
    const int32_t first = PrepareViewOptions();
    if (!iMapCanvas || !iMapCanvas->Pixels()) {
        Layout();
        // Layout is what provides the map canvas. If there is still none, the pass is given up.
        if (!iMapCanvas) return;
    }
    o.iWaterTexture = IsFeatureEnabled(KFeatureTexture);
    o.iPerspectiveSmoothing = IsFeatureEnabled(KFeatureBuildings);
    CMapRenderer* renderer = Renderer();
    if (!renderer || !iViewport.IsSetUp()) return;
    // Asked before AbortDrawing and BeginDraw, which change the renderer's state. While a pass of
    // this screen is still running the answer is no, and the new pass begins from scratch.
    const bool ownPass = RendererHoldsFinishedPass() != 0;
    AbortDrawing();
    int32_t mode = first ? 0 : aReuseMode;
    if (mode != 0 && !ownPass) mode = 0;
    if (iEnvironment) iRenderDelegate.SetPlaces(iEnvironment->OverlayPlaces());
    // A negative result means that no pass began. iDrawing then stays 0, so no slices are asked
    // for.
    if (renderer->BeginDraw(o, iViewport, *iMapCanvas, iHitMap, &iRenderDelegate, mode) < 0) return;
    iPhase = renderer->Phase();
    iProgress = 0;
    iDrawing = 1;
    iPassStart = Now();
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    iRouteGeneration = route ? route->GetGeneration() : -1;
}

void CMapBrowseGadget::DrawSlice() {
    CMapRenderer* renderer = Renderer();
    if (!renderer) {
        iDrawing = 0;
        return;
    }
    // A nonzero result means that more slices are to come; phase and progress are kept in members
    // between the calls. What follows runs once per pass, and the image is copied only after
    // FinishDraw.
    if (renderer->Draw(&iPhase, &iProgress, 0)) return;
    iDrawing = 0;
    renderer->FinishDraw();
    TakeImage();
    iLastPassMs = int32_t(Now() - iPassStart);
}

// Copies the finished canvas into a second one, from which the screen is painted. The next pass
// can then fill iMapCanvas slice by slice without half drawn maps becoming visible.
void CMapBrowseGadget::TakeImage() {
    if (!iMapCanvas || !iMapCanvas->Pixels()) return;
    // The copy is made anew only when the size differs. If it cannot be created the pointer is set
    // to null, which DrawMapArea answers with a plain background.
    if (!iShownImage || iShownImage->Width() != iMapCanvas->Width() || iShownImage->Height() != iMapCanvas->Height()) {
        delete iShownImage;
        iShownImage = new CCanvas(iMapCanvas->Palette());
        if (!iShownImage->Create(TPoint(iMapCanvas->Width(), iMapCanvas->Height()), 16)) {
            delete iShownImage;
            iShownImage = nullptr;
            return;
        }
    }
    // One block copy for all rows. It depends on both canvases having the same width, height and
    // 16 bit depth and therefore the same stride.
    std::memcpy(iShownImage->Pixels(), iMapCanvas->Pixels(), size_t(iMapCanvas->Stride()) * iMapCanvas->Height());
    // The new picture is of the current view, so the shift that moved the old one no longer
    // applies.
    iShownOffset = TPoint();
    iHaveImage = 1;
    HighlightHotspotsInRect(GetHotspot(KMapArea).Rect());
}

// Puts location, highlight flags and roads into the view options; nothing is drawn until the
// caller starts a pass. Outside pick mode the caller's flags are taken as they are, in pick mode
// the purpose decides.
void CMapBrowseGadget::HighlightSelection(const TLocation& aLocation, int32_t aFlags) {
    const TParamsMapBrowseGadget& r = *iParams;
    int32_t flags = aFlags;
    bool withRoads = false;
    bool withSaved = false;
    // A copy, because callers pass a reference to the screen's own selection, which could change
    // underneath while the street is collected and the options are written.
    TLocation location = aLocation;
    if (location.iKind != ELocationEmpty && r.iPickMode) {
        const int32_t p = r.iPurpose;
        const bool crossing = p == EPickCrossing || p == EPickCrossingMark || p == EPickCrossingMarks;
        if (r.iSnapToRoad) {
            if (location.iKind != 3 && location.iKind != 4) {
                // The street is collected here unless HandleMapMenuAction has just found that
                // there is no segment. That flag holds for one call only. Kinds 3 and 4 leave the
                // list as it is.
                if (!iSkipStreetCollect && (p == EPickStreet || p == EPickSpeedRoad || r.iSegmentMode == 2))
                    CollectSelectedStreet(location);
                iSkipStreetCollect = 0;
            }
            if (p == EPickStreet || p == EPickSpeedRoad || r.iSegmentMode == 2) {
                const int32_t prompt = r.iPromptTextId;
                flags = p == EPickTurnStreet && (prompt == 3451 || prompt == 3452 || prompt == 3591 || prompt == 3592)
                            ? 37
                            : 33;
                withRoads = true;
            } else if ((p == EPickPoint || p == EPickPointOnRoad) && iRoads.Count() > 1) {
                flags = 41;
                withRoads = true;
            } else if (crossing) {
                if (r.iSubPurpose == 0 || r.iSubPurpose == 10 || r.iSubPurpose == 20) {
                    // With a segment the flags are 109, without one 108, so they differ in the
                    // lowest bit. For sub-purposes 10 and 20 a roundabout state of 3 or more gives
                    // 0, and then no roads are highlighted either.
                    flags = iSegmentChosen ? (r.iSubPurpose != 0 && iRoundaboutState >= 3 ? 0 : 109) : 108;
                    withRoads = flags != 0;
                } else if (r.iSubPurpose == 2) {
                    flags = iSavedRoads.Count() > 0 ? 141 : 0;
                    withSaved = flags != 0;
                } else {
                    flags = 0;
                }
            } else {
                flags = 17;
            }
        } else {
            flags = p == EPickPlace ? 41 : 0;
        }
        // Of the caller's flags only 0x400 and 4 survive in pick mode. The 1 that
        // HandleMapMenuAction passes for some origins has no effect here.
        flags |= aFlags & (0x400 | 4);
    }
    iViewOptions.iLocation = location;
    iViewOptions.iHighlightFlags = flags;
    // Emptied first and then filled with a copy, so roads collected later do not alter the
    // highlight of a running pass.
    iViewOptions.iRoadList.Reset();
    if (withRoads) iViewOptions.iRoadList.Assign(iRoads);
    else if (withSaved) iViewOptions.iRoadList.Assign(iSavedRoads);
    if (location.iKind != ELocationEmpty) iInfoText = location.iTitle;
}

void CMapBrowseGadget::ClearHighlight() {
    iViewOptions.iLocation.Reset();
    iViewOptions.iRoadList.Reset();
    iSegmentChosen = 0;
}

// ---- the screen -------------------------------------------------------------------------------------

void CMapBrowseGadget::Draw() {
    // Each part is painted only if its hotspot is marked for redraw. The map area comes first
    // among the overlays' parts, because its picture covers whatever was drawn there before; the
    // marks are cleared at the very end, once all parts have looked at them.
    if (!iCanvas) return;
    const THotspot& bar = GetHotspot(KButtonBar);
    if (IsHotspotPresent(KButtonBar) && (bar.iFlags & KHotspotRedraw)) {
        iCanvas->FillRect(bar.Rect(), MakeColour(204, 204, 204), 0);
        // Filling the bar has painted over the buttons, so each one is marked and DrawButtons
        // below paints it again.
        for (int32_t i = KFirstButton; i <= KDoneButton; ++i) HighlightHotspot(i);
        UnhighlightHotspot(KButtonBar);
    }
    DrawButtons();
    if (!HasZoomBar()) DrawSlider();
    const THotspot& frame = GetHotspot(KMapFrame);
    if (IsHotspotPresent(KMapFrame) && (frame.iFlags & KHotspotRedraw)) {
        const TRect f = frame.Rect();
        const int32_t colour = iParams->iPickMode ? MakeColour(255, 0, 0) : MakeColour(100, 100, 100);
        iCanvas->DrawHLine(f.left, f.bottom - 1, Width(f), colour);
        iCanvas->DrawVLine(IsLeftHanded() ? f.left : f.right - 1, f.top, Height(f), colour);
    }
    const THotspot& area = GetHotspot(KMapArea);
    // A changed scale box repaints the whole map area as well: its labels lie on the picture and
    // vanish only when the picture is copied afresh.
    const bool mapMarked = IsHotspotPresent(KMapArea) &&
                           ((area.iFlags & KHotspotRedraw) || HotspotHasFlags(KScaleBox, KHotspotRedraw));
    if (mapMarked) {
        DrawMapArea();
        iTrafficDrawn = DrawTraffic();
        DrawPoiSelection();
        // During a slider drag the picture is a scaled preview, in which MapToScreen would put the
        // position at the wrong place.
        if (!iSliderDragging) DrawPosition();
        DrawCursorMark();
        DrawPulse();
        DrawScaleBar();
        // The traffic service's state in the map's corner while traffic is shown.
        if (iViewOptions.iShowTraffic) {
            const TRect area = GetHotspot(KMapArea).Rect();
            DrawLevelIndicator(TPoint(IsLeftHanded() ? area.right - 12 : area.left + 12, area.top + 12),
                               MakeColour(0, 128, 0));
        }
        DrawCoordinates();
    }
    // The zoom bar over the map's side, after the map and whenever its
    // knob or buttons change.
    if (HasZoomBar() && (mapMarked || HotspotHasFlags(KSlider, KHotspotRedraw) ||
                         HotspotHasFlags(KZoomInButton, KHotspotRedraw) ||
                         HotspotHasFlags(KZoomOutButton, KHotspotRedraw))) {
        // The knob and buttons get their current values just before they are drawn. The bar lies
        // over the map, so it also has to follow each repainting of the map.
        UpdateZoomBarValues();
        iZoomBar->Draw(nullptr);
    }
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

void CMapBrowseGadget::DrawButtons() {
    const int32_t grey = MakeColour(204, 204, 204);
    // Shared frame of all buttons: skips those that are absent or unmarked, fills, draws the
    // border two pixels further in, pressed or not, and leaves the shrunken rectangle to the given
    // content.
    auto cell = [&](int32_t aIndex, auto aContent) {
        if (!IsHotspotPresent(aIndex) || !HotspotHasFlags(aIndex, KHotspotRedraw)) return;
        TRect r = GetHotspot(aIndex).Rect();
        iCanvas->FillRect(r, grey, 0);
        r.Shrink(2, 2);
        DrawButtonFrame(r, MakeColour(140, 140, 140), PressedHotspot() == aIndex ? 1 : 0, 0);
        aContent(r);
    };
    auto text = [&](const TRect& aRect, int32_t aText) {
        Tbuf<256> t;
        t.CopyZ(GetText(aText));
        DrawTextFitted(aRect, t, ButtonFontSize(), KBlack);
    };
    const TParamsMapBrowseGadget& r = *iParams;
    cell(KGpsButton, [&](const TRect& aRect) { DrawSpriteCentred(aRect, GetImage(496, 26)); });
    cell(KFirstButton, [&](const TRect& aRect) {
        text(aRect, IsFeatureEnabled(KFeatureSimpleButtonBar) ? 265 : 19);  // StrPOIbutton, StrOptions
    });
    cell(KFirstButton + 1, [&](const TRect& aRect) { text(aRect, r.iFindTextId); });
    cell(KFirstButton + 2, [&](const TRect& aRect) {
        // Canvases up to 176 wide or exactly 208 high get the picture from set 135, others the one
        // from set 134.
        const bool small = iCanvas->Width() < 177 || iCanvas->Height() == 208;
        DrawSpriteCentred(aRect, GetImage(small ? 135 : 134, 0));
    });
    cell(KFirstButton + 3, [&](const TRect& aRect) { text(aRect, r.iBackTextId); });
    cell(KDoneButton, [&](const TRect& aRect) { text(aRect, r.iDoneTextId); });
}

void CMapBrowseGadget::DrawSlider() {
    if (!IsHotspotPresent(KSlider) || !HotspotHasFlags(KSlider, KHotspotRedraw)) return;
    if (CurrentModelId() >= 3000 && CurrentModelId() <= 3999 && !ProductIdIs3902Or(0)) return;
    const TRect slider = GetHotspot(KSlider).Rect();
    iCanvas->FillRect(slider, MakeColour(204, 204, 204), 0);
    TRect inner = slider;
    // On wide canvases the outline takes two pixels on each side and the inner part another two.
    // Narrow ones have no outline and lose just one pixel left and right.
    if (iCanvas->Width() > 176) {
        TRect outline = slider;
        outline.Shrink(2, 2);
        iCanvas->DrawRect(outline, MakeColour(160, 160, 160), 0);
        inner = outline;
        inner.Shrink(2, 2);
    } else {
        inner.Shrink(1, 0);
    }
    const int32_t knob = ShownKnobPosition();
    int32_t k = knob - iKnobHeight / 2;
    // The knob stays inside the slider. The upper limit is itself kept at or above inner.top,
    // because std::clamp requires limits in order, and a very short slider would otherwise reverse
    // them.
    k = std::clamp(k, inner.top, std::max(inner.top, inner.bottom - iKnobHeight + 1));
    const int32_t light = MakeColour(238, 238, 238);
    // The grooves are five pixels apart and start at a phase taken from the knob, so they seem to
    // move with it. Adding 5000, a multiple of 5, keeps the remainder the same but not negative: a
    // knob at 23 gives phase 3.
    for (int32_t y = inner.top + (k + 5000) % 5; y < inner.bottom - 1; y += 5) {
        iCanvas->DrawHLine(inner.left, y, Width(inner) - 1, 220);
        iCanvas->DrawHLine(inner.left + 1, y + 1, Width(inner) - 1, light);
    }
    const TRect knobRect(inner.left, k, inner.right, std::min(k + iKnobHeight - 1, inner.bottom));
    iCanvas->FillRect(knobRect, light, 0);
    iCanvas->DrawRect(knobRect, 220, 0);
}

void CMapBrowseGadget::DrawMapArea() {
    const TRect area = GetHotspot(KMapArea).Rect();
    CMapRenderer* renderer = Renderer();
    const int32_t background = renderer ? renderer->Scheme().iBackground : 220;
    iCanvas->PushClip();
    iCanvas->SetClip(area);
    if (iSliderDragging && iShownImage) {
        DrawZoomPreview(area);
    } else {
        if (!iShownImage) {
            iCanvas->FillRect(area, background, 0);
        } else {
            // iShownOffset is the shift since the image was taken, and the drag offset comes on
            // top once the finger has moved past the threshold. DrawPosition adds the same two, so
            // the marker stays on its spot of the picture.
            TPoint at = CanvasOffset() + iShownOffset;
            if (iPanning && iDragThresholdPassed) at += iDragOffset;
            // What the shifted picture leaves uncovered shows the background.
            const TRect covered(at.x, at.y, at.x + iShownImage->Width(), at.y + iShownImage->Height());
            // The background is painted only if some part remains bare; otherwise the image covers
            // everything and the fill would be wasted.
            if (!covered.ContainsRect(area)) iCanvas->FillRect(area, background, 0);
            CopyImage(*iCanvas, *iShownImage, at, area);
        }
        DrawPickMarkers();
        if (CurrentModelId() == 11) {
            // On this model the lines cross in the middle of the area, and DrawCursorMark uses
            // that same middle instead of iCursor.
            const TPoint c = area.Center();
            iCanvas->DrawHLine(area.left, c.y, Width(area), KBlack);
            iCanvas->DrawVLine(c.x, area.top, Height(area), KBlack);
        }
    }
    iCanvas->PopClip();
}

int32_t CMapBrowseGadget::DrawTraffic() {
    CData* map = Map();
    CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
    // Here the overlay is emptied, since there is nothing to show or nothing to draw with. The
    // wait further down returns without emptying it.
    if (!iViewOptions.iShowTraffic || !map || !traffic || !iShownImage || !iViewport.IsSetUp()) {
        iTrafficOverlay.Clear();
        return 0;
    }
    // While a pass runs or the picture is moved by hand it is not of the
    // current view; the figures wait for the next picture.
    if (iDrawing || iPanning || iSliderDragging || iShownOffset != TPoint()) return 0;
    const TRect area = GetHotspot(KMapArea).Rect();
    const TTrafficImageSource images = [this](int32_t aSet, int32_t aIndex) { return GetImage(aSet, aIndex); };
    return iTrafficOverlay.Draw(*map, images, traffic, (iEnvironment->Traffic() ? iEnvironment->Traffic()->RoadConditionGrid() : nullptr), iViewport, CanvasOffset(), *iCanvas, area);
}

// Scales the last image to the knob's scale while the slider is dragged, without starting a pass.
// The pixel under the cursor stays where it is and the rest grows or shrinks around it.
void CMapBrowseGadget::DrawZoomPreview(const TRect& aArea) {
    CCanvas& image = *iShownImage;
    const int32_t preview = int32_t(ScaleForKnobPosition(ShownKnobPosition()) + 0.5);
    // Scale and preview are kept at 1 or more, and the percentage too, because it is a divisor
    // below. A current scale of 400 and a preview of 200 give 200 percent; a preview of 800 gives
    // 50.
    const int64_t current = std::max(iViewport.ScaleY(), 1);
    // The picture grows as the scale shrinks: percent of target per source.
    const int64_t percent = std::clamp<int64_t>(current * 100 / std::max(preview, 1), 1, 100000000);
    const TPoint anchor = iCursor;
    const TPoint origin = CanvasOffset();
    uint16_t* screen = reinterpret_cast<uint16_t*>(iCanvas->Pixels());
    const int32_t stride = iCanvas->Stride() / 2;
    const uint16_t* source = reinterpret_cast<const uint16_t*>(image.Pixels());
    const int32_t sourceStride = image.Stride() / 2;
    const int32_t sw = image.Width(), sh = image.Height();
    for (int32_t y = std::max(aArea.top, 0); y < std::min(aArea.bottom, iCanvas->Height()); ++y) {
        for (int32_t x = std::max(aArea.left, 0); x < std::min(aArea.right, iCanvas->Width()); ++x) {
            // Source rectangle of this target pixel.
            const int64_t sx0 = (int64_t(x - anchor.x) * 100) / percent + (anchor.x - origin.x);
            // Distance from the anchor, shrunk by the percentage, plus the anchor's place in the
            // image. At 200 percent with the anchor at 160 and no origin offset, target 200 reads
            // source 180.
            const int64_t sy0 = (int64_t(y - anchor.y) * 100) / percent + (anchor.y - origin.y);
            if (percent >= 100) {
                if (sx0 < 0 || sy0 < 0 || sx0 >= sw || sy0 >= sh) {
                    screen[y * stride + x] = 0;
                    continue;
                }
                screen[y * stride + x] = source[sy0 * sourceStride + sx0];
                continue;
            }
            // When the picture shrinks, each target pixel averages a block of source pixels: at 25
            // percent, 4 by 4. The block is limited to 16 rows and 64 columns, which bounds the
            // work for very small percentages.
            const int64_t span = std::max<int64_t>(1, 100 / percent);
            const int64_t rows = std::min<int64_t>(span, 16);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int64_t dy = 0; dy < rows; ++dy) {
                const int64_t yy = sy0 + dy;
                if (yy < 0 || yy >= sh) continue;
                for (int64_t dx = 0; dx < span && dx < 64; ++dx) {
                    const int64_t xx = sx0 + dx;
                    if (xx < 0 || xx >= sw) continue;
                    const uint16_t p = source[yy * sourceStride + xx];
                    // The 5, 6 and 5 bits of the channels are summed separately and divided by the
                    // number of pixels that really lay inside the image, so the edges do not
                    // darken. If none did, the pixel becomes 0.
                    r += p >> 11;
                    g += (p >> 5) & 0x3F;
                    b += p & 0x1F;
                    ++n;
                }
            }
            screen[y * stride + x] = n ? uint16_t((r / n) << 11 | ((g / n) << 5) | (b / n)) : 0;
        }
    }
}

void CMapBrowseGadget::DrawPickMarkers() {
    const TParamsMapBrowseGadget& r = *iParams;
    if (!r.iPickMode || iPanning || iSliderDragging || r.iPurpose != EPickTurnStreet) return;
    // The second point starts as the cursor and is replaced by the selection's point if there is
    // one. A zero iCentre means that there is no first point yet.
    TPoint p1, p2 = iCursor;
    const bool hasP1 = r.iCentre != TPoint();
    if (hasP1) MapToScreen(r.iCentre, p1);
    if (Selection().iKind != ELocationEmpty) MapToScreen(Selection().iPoint, p2);
    if (CurrentModelId() == 11) p2.x = Width(GetHotspot(KMapArea).Rect()) / 2;
    CSpriteFont* font = GetFont(3);
    auto letter = [&](const TPoint& aAt, const char* aText, int32_t aColour) {
        if (!font) return;
        SetTextColourSingle(aColour);
        iCanvas->DrawTextLine(Tptr(aText), aAt.x - font->TextWidth(aText) / 2, aAt.y - font->Height() / 2, font, 0);
        ResetTextStyle();
    };
    const int32_t red = MakeColour(255, 0, 0), green = MakeColour(0, 128, 0), blue = MakeColour(48, 84, 224);
    const int32_t prompt = r.iPromptTextId;
    if (r.iSegmentMode == 2 && (prompt == 3451 || prompt == 3452 || prompt == 3591 || prompt == 3592)) {
        TPoint a;
        MapToScreen(iReferenceLocation.iPoint, a);
        iCanvas->FillCircle(p2, 12, red);
        iCanvas->FillCircle(a, 12, green);
        letter(a, "A", green);
        TRect boxA(a.x - 12, a.y - 12, a.x + 12, a.y + 12), boxB(p2.x - 12, p2.y - 12, p2.x + 12, p2.y + 12);
        // Grown by 6, box A reaches 18 pixels from its centre and box B 12. The letter B is
        // therefore left out until the circles are at least 30 pixels apart in one direction.
        boxA.Grow(6, 6);
        if (a != p2 && !boxA.Intersects(boxB)) letter(p2, "B", red);
        return;
    }
    if (hasP1) {
        if (p1 != p2) iCanvas->DrawLine(p1, p2, blue, 2);
        iCanvas->DrawCircle(p1, 12, blue);
        if (r.iSegmentMode == 1) {
            iCanvas->DrawCircle(p2, 12, blue);
            letter(p1, "A", blue);
            // Both boxes reach 18 pixels here, so the second letter needs 36 pixels of distance in
            // one direction.
            const TRect boxA(p1.x - 18, p1.y - 18, p1.x + 18, p1.y + 18), boxB(p2.x - 18, p2.y - 18, p2.x + 18, p2.y + 18);
            if (!boxA.Intersects(boxB)) letter(p2, "B", blue);
        }
    } else {
        iCanvas->DrawCircle(p2, 12, blue);
        letter(p2, "A", blue);
    }
}

void CMapBrowseGadget::DrawPoiSelection() {
    const TParamsMapBrowseGadget& r = *iParams;
    if (!r.iPickMode || (r.iPurpose != EPickNewPoi && r.iPurpose != EPickMovePoi)) return;
    // Waits until the picture is at rest, so the icon is not drawn over a moving or unfinished
    // map. Origin 6 is required because only then is iPacked looked up as a category.
    if (iDrawing || iPanning || iSliderDragging || Selection().iOrigin != 6 || !iEnvironment) return;
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    const int32_t index = categories ? categories->FindById(Selection().iPacked) : -1;
    const CSprite* icon = index >= 0 ? iEnvironment->GetPoiIcon(index, 0, 0) : nullptr;
    if (!icon) return;
    const TRect area = GetHotspot(KMapArea).Rect();
    const bool large = (Width(area) > 340 && Height(area) > 240) || (Width(area) > 240 && Height(area) > 340);
    auto draw = [&](const TPoint& aWorld, int32_t aBackground) {
        TPoint at;
        MapToScreen(aWorld, at);
        if (!area.Contains(at)) return;
        // 32 pixels on a large map, 23 on one up to 176 wide, otherwise 22. The box is built as
        // start plus size, so an odd size keeps its full width: 23 runs from 11 before the point
        // to 12 after it.
        const int32_t size = 22 + (large ? 10 : 0) + (!large && Width(area) <= 176 ? 1 : 0);
        TRect box(at.x - size / 2, at.y - size / 2, at.x - size / 2 + size, at.y - size / 2 + size);
        iCanvas->FillRect(box, aBackground, 0);
        if (large) {
            box.Shrink(2, 2);
            iCanvas->FillRect(box, aBackground, 0);
            box.Shrink(2, 2);
            if (icon->Width() == 16 && icon->Height() == 16) iCanvas->DrawSpriteCentred(box, icon);
            else iCanvas->DrawSpriteStretched(box, icon, 1, 0);
        } else {
            iCanvas->DrawSpriteCentred(box, icon);
        }
    };
    // For a new point the place already in the result is shown as well, on dark grey, before the
    // current selection. The selection is drawn last and lies on top if both coincide.
    if (r.iPurpose == EPickNewPoi && r.iResult.iKind != ELocationEmpty) draw(r.iResult.iPoint, MakeColour(64, 64, 64));
    draw(Selection().iPoint, 125);
}

void CMapBrowseGadget::DrawPosition() {
    CGpsTracker* tracker = Tracker();
    if (!tracker) return;
    const bool fix = tracker->HasValidFix() != 0;
    // The display position is brought up to date before it is read. Without a fix the last known
    // position and heading are used, and the marker is told so by its fix argument.
    if (fix) tracker->UpdateDisplayPosition(0);
    const TPoint position = fix ? tracker->GetDisplayPosition() : tracker->GetLastKnownPosition();
    // A zero point stands for no known position, and no marker is drawn.
    if (position == TPoint()) return;
    TPoint at;
    MapToScreen(position, at);
    if (iPanning && iDragThresholdPassed) at += iDragOffset;
    at += iShownOffset;
    const TRect area = GetHotspot(KMapArea).Rect();
    CRasterContext raster;
    if (!raster.Begin(iCanvas, iCanvas->Width(), iCanvas->Height())) return;
    // The raster's limits include the last row and column, while the rectangle's right and bottom
    // lie just outside, hence the minus one.
    raster.SetClipY(area.top, area.bottom - 1);
    raster.SetClipX(area.left, area.right - 1);
    const int32_t size = iCanvas->Width() < 480 || iCanvas->Height() < 480 ? 12 : 18;
    const int32_t heading = fix ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    raster.DrawLocationMarker(at, heading, LevelScale(), fix ? 1 : 0, size, KMarkerFill, KMarkerOutline);
    raster.End();
}

void CMapBrowseGadget::DrawCursorMark() {
    // The cursor mark shows where the commands act: in pick and return mode,
    // where the cursor is what the screen hands back.
    if (!iParams->iPickMode && !iParams->iReturnLocation) return;
    if (iSliderDragging) return;
    const CSprite* mark = GetImage(138, 0);
    if (!mark) return;
    TPoint at = CurrentModelId() == 11 ? GetHotspot(KMapArea).Rect().Center() : iCursor;
    if (iPanning && iDragThresholdPassed) at += iDragOffset;
    const TRect area = GetHotspot(KMapArea).Rect();
    iCanvas->PushClip();
    iCanvas->SetClip(area);
    iCanvas->DrawSprite(TPoint(at.x - 11, at.y - 12), mark, 1);
    iCanvas->PopClip();
}

void CMapBrowseGadget::DrawOutlinedText(const Tdes& aText, int32_t aX, int32_t aY, int32_t aFont, int32_t aColour,
                                        int32_t aNineOffsets) {
    CSpriteFont* font = GetFont(aFont);
    if (!font) return;
    SetTextColourSingle(KWhite);
    // White copies around the text make it readable on any map colour, then the text itself goes
    // on top. The value 2 draws the four diagonal copies, 0 all eight neighbours, and any other
    // value also the middle one.
    if (aNineOffsets == 2) {
        const TPoint diagonal[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const TPoint& d : diagonal) iCanvas->DrawTextLine(aText, aX + d.x, aY + d.y, font, 0);
    } else {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if ((dx || dy) || aNineOffsets) iCanvas->DrawTextLine(aText, aX + dx, aY + dy, font, 0);
    }
    SetTextColourSingle(aColour);
    iCanvas->DrawTextLine(aText, aX, aY, font, 0);
    ResetTextStyle();
}

void CMapBrowseGadget::DrawPulse() {
    CGpsTracker* tracker = Tracker();
    if (iSliderDragging || !tracker || !tracker->HasValidFix() || !iViewport.IsSetUp() || !iYouAreHereTime) return;
    const int64_t t = Now() - iYouAreHereTime;
    TPoint at;
    MapToScreen(tracker->GetDisplayPosition(), at);
    const TRect area = GetHotspot(KMapArea).Rect();
    // The pulse advances one step every 96 milliseconds and ends after step 30, just under three
    // seconds. Setting the time to 0 switches it off, and the test at the top then skips it.
    const int32_t l = int32_t(t / 96);
    if (t > 0 && l > 30) {
        iYouAreHereTime = 0;
        return;
    }
    const int32_t r = t <= 0 ? 31 : 31 - l;
    TRect inner = area;
    inner.Shrink(14, 14);
    // A position that comes within 14 pixels of the edge ends the pulse for good; it does not
    // resume if the point moves back in.
    if (!inner.Contains(at)) {
        iYouAreHereTime = 0;
        return;
    }
    if (r / 2 <= 0) return;
    iCanvas->PushClip();
    iCanvas->SetClip(area);
    // The circle shrinks and turns from red towards blue. At 960 milliseconds r is 21, so the
    // radius is 14, red is 255 and blue 87. At 2016 milliseconds r is 10, and they are 9, 160 and
    // 175.
    const int32_t red = std::min(16 * r, 255) > 240 ? 255 : 16 * r;
    iCanvas->FillCircle(at, r / 2 + 4, MakeColour(red, 0, 255 - 8 * r));
    // The text is shown while r is at least 16, about the first one and a half seconds. It begins
    // 19 pixels below the point, which is the circle's largest radius, 15 plus 4.
    if (r / 2 > 7) {
        Tbuf<128> text;
        text.CopyZ(GetText(KPulseText));
        CSpriteFont* font = GetFont(GetSmallFontSize());
        const int32_t width = font ? font->TextWidth(text.PtrZ()) : 0;
        DrawOutlinedText(text, at.x - width / 2, at.y + 19, GetSmallFontSize(), KBlack, 1);
    }
    iCanvas->PopClip();
    HighlightHotspot(KMapArea);
}

void CMapBrowseGadget::DrawScaleBar() {
    if (!IsHotspotPresent(KScaleBox) || !iViewport.IsSetUp()) return;
    TRect box = GetHotspot(KScaleBox).Rect();
    box.left += 2;
    box.right -= 2;
    if (Width(box) <= 0) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t fontSize = w >= 480 && h >= 480 ? 4 : 0;
    // During a slider drag the preview's scale.
    TMapViewport view = iViewport;
    // Changes only the local copy of the viewport. The real scale stays as it was, and the bar
    // still shows what the preview would cover.
    if (iSliderDragging) view.SetScale(int32_t(ScaleForKnobPosition(ShownKnobPosition()) + 0.5), &iViewport.Centre());
    const int32_t ground = view.PixelsToMetres(Width(box));
    CGameSettings* settings = GetSettings();
    const int32_t imperial = settings && !settings->GetMetricUnits() ? 1 : 0;
    const TScaleBarSteps s = ComputeScaleBar(ground, Width(box), imperial);
    iLastScaleBar = s;
    // Also guards the division by iBarLength in the loop below.
    if (s.iBarLength <= 0 || s.iPixels <= 0) return;
    const int32_t barBottom = box.bottom, barTop = box.bottom - iInfoBoxMargin;
    const int32_t left = box.left;
    iCanvas->PushClip();
    iCanvas->SetClip(GetHotspot(KMapArea).Rect());
    int32_t previous = left;
    bool white = true;
    CSpriteFont* font = GetFont(fontSize);
    const char* unit = s.iSmall ? (imperial ? "yd" : "m") : (imperial ? "mi" : "km");
    for (int32_t at = s.iTickStep; at <= s.iBarLength; at += s.iTickStep) {
        // Each end is computed from the start of the bar and not from the previous tick, so
        // rounding does not add up. On a bar of 1200 drawn 192 pixels long, tick 500 ends at pixel
        // 80.
        const int32_t end = left + int32_t(int64_t(at) * s.iPixels / s.iBarLength);
        iCanvas->FillRect(TRect(previous, barTop, std::max(end, previous + 1), barBottom), white ? KBlack : KWhite, 0);
        white = !white;
        previous = end;
        // This works because ComputeScaleBar gives tick steps that divide the label step; with 100
        // and 500 each fifth tick gets a mark and a number.
        if (at % s.iLabelStep != 0) continue;
        iCanvas->DrawVLine(end, barTop - 2, 2, KBlack);
        if (!font) continue;
        Tbuf<32> label;
        label.AppendNum(s.iSmall ? at : at / 1000);
        if (at + s.iLabelStep > s.iBarLength) {
            label.AppendChar(' ');
            label.AppendBytes(unit, int32_t(std::strlen(unit)));
        }
        const int32_t textWidth = font->TextWidth(label.PtrZ());
        const TRect labelBox(end - 102, barTop - 2 - font->Height(), end + 100, barTop - 2);
        DrawOutlinedText(label, labelBox.left + (Width(labelBox) - textWidth) / 2, labelBox.top, fontSize, KBlack, 0);
    }
    iCanvas->DrawRect(TRect(left, barTop - 1, previous + 1, barBottom + 1), KBlack, 0);
    iCanvas->PopClip();
}

void CMapBrowseGadget::DrawCoordinates() {
    if (!SettingsWord(KWordCoordinates) || IsFeatureEnabled(KFeatureHideGps)) return;
    const TRect area = GetHotspot(KMapArea).Rect();
    Tbuf<64> text;
    for (int32_t kind = 0; kind < 2; ++kind) {
        // The y coordinate is written first, then x after a comma.
        const int32_t v = kind == 0 ? iCursorWorld.y : iCursorWorld.x;
        CGeoData coordinate(1, kind);
        // Turns hundred-thousandths of a degree into degrees in the millions plus minutes with
        // four decimals. 523456 gives 2000000 + 3140736 = 5140736, read as 5 degrees and 14.0736
        // minutes. The division cuts towards zero, so negative values give the same digits with a
        // minus.
        coordinate.SetValue(v / 100000 * 400000 + v * 6);
        const char* part = coordinate.Format(0);
        if (kind) text.AppendBytes(", ", 2);
        text.AppendBytes(part, int32_t(std::strlen(part)));
    }
    const int32_t fontSize = iCanvas->Width() > 320 ? 4 : 1;
    CSpriteFont* font = GetFont(fontSize);
    if (!font) return;
    const int32_t width = font->TextWidth(text.PtrZ()) + 4;
    const int32_t height = font->Height() + 3;
    const TRect box(area.left, area.bottom - height, area.left + width, area.bottom);
    iCanvas->PushClip();
    iCanvas->SetClip(area);
    // Uses the outline with four diagonal copies, which needs just one free pixel around the text;
    // the box allows two at the left and one at the top.
    DrawOutlinedText(text, box.left + 2, box.top + 1, fontSize, KBlack, 2);
    iCanvas->PopClip();
}
