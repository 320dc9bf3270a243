// The driving view on the screen: the map picture that Update had the
// renderer draw is copied into the map area with the vehicle on it, then the
// status bar and the title bar are painted over it. Large areas are painted
// only when their hotspot is marked for redraw, so a frame whose map pass is
// still running costs little.
#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/fonts/SpriteFont.h"
#include "routing/PlanningHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "view/TiltedProjection.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordNorthUp = 663;
constexpr int32_t KMarkerFill = 0x30CFCC;
constexpr int32_t KMarkerOutline = 0x218D8B;
constexpr int32_t KMapBackground = 220;

// The map picture's pixels copied unscaled to aAt of the screen (both 16-bit),
// cut to the screen and to aWidth x aHeight.
void CopyPicture(CCanvas& aScreen, CCanvas& aPicture, const TPoint& aAt, int32_t aWidth, int32_t aHeight) {
    if (aScreen.BitsPerPixel() != 16 || aPicture.BitsPerPixel() != 16 || !aScreen.Pixels() || !aPicture.Pixels()) return;
    const int32_t x0 = std::max(0, aAt.x), y0 = std::max(0, aAt.y);
    const int32_t x1 = std::min({aScreen.Width(), aAt.x + aWidth, aAt.x + aPicture.Width()});
    const int32_t y1 = std::min({aScreen.Height(), aAt.y + aHeight, aAt.y + aPicture.Height()});
    if (x1 <= x0) return;
    const size_t bytes = size_t(x1 - x0) * 2;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* from = aPicture.Pixels() + size_t(y - aAt.y) * aPicture.Stride() + size_t(x0 - aAt.x) * 2;
        std::memcpy(aScreen.Pixels() + size_t(y) * aScreen.Stride() + size_t(x0) * 2, from, bytes);
    }
}

}  // namespace

void CMovingMapGadget::Draw() {
    if (!iCanvas || !iEnvironment) return;
    iWarningLimitShown = 0;
    CGpsTracker* tracker = Tracker();
    if (tracker) iFixValid = tracker->HasValidFix();
    if (!iEnvironment->IsDisplayOn()) return;
    iBarTextColour = GetThemeColour(109);
    iBarOutlineColour = GetThemeColour(113);
    // While a route is planned in the foreground the bar shows its progress.
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    const bool planning = iPlanningShown && planner && planner->IsPlanningInForeground();
    iFollowingRoute = !planning && iEnvironment->HasRoute() && tracker && tracker->IsFollowingRoute() ? 1 : 0;
    if (!IsFeatureEnabled(KFeatureStatusBar)) DrawRouteBar(planning);
    const THotspot& map = GetHotspot(KMap);
    if (IsHotspotPresent(KMap) && (map.iFlags & KHotspotRedraw)) DrawMapArea();
    DrawOverlays();
    ClearHotspotHighlights();
    if (iRedrawCountdown) --iRedrawCountdown;
}

void CMovingMapGadget::DrawRouteBar(int32_t aPlanning) {
    const bool redraw = HotspotHasFlags(KRouteBar, KHotspotPresent | KHotspotRedraw) ||
                        HotspotHasFlags(KBarTouch, KHotspotPresent | KHotspotRedraw);
    if (!redraw || !IsHotspotPresent(KRouteBar)) return;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    TRect r = GetHotspot(KRouteBar).Rect();
    if (side) r.bottom += 1;
    iCanvas->FillRect(r, iBarTextColour, iPanelCornerStyle);
    if (aPlanning && !side) {
        DrawPlanningPanel(GetThemeColour(112));
        return;
    }
    DrawRouteBarFields();
    if (IsHotspotPresent(KCornerBox)) {
        CGpsTracker* tracker = Tracker();
        const int32_t satellites = !tracker ? 0 : tracker->HasValidFix() ? tracker->CountUsedSatellites() : -1;
        DrawGpsIndicator(satellites, GetHotspot(KCornerBox).Rect());
    }
}

void CMovingMapGadget::DrawOverlays() {
    // The status bar, the indicators, the traffic column and the warning
    // icons, then the title bar and the volume slider.
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    if (IsFeatureEnabled(KFeatureStatusBar) && component && component->IsActive()) {
        FeedStatusBar();
        if (CStatusBar* bar = StatusBar()) bar->Draw(nullptr);
    }
    if (!IsComplexJunctionShown() && !iMapPassRunning && IsHotspotPresent(KMap)) {
        TRect strip;
        DrawIndicatorStrip(strip, GetHotspot(KMap).Rect(), ComputeIndicatorFlags());
    }
    DrawTrafficOverlay();
    if (!iMapPassRunning) {
        TPoint beside;
        DrawWarningIcons(beside);
    }
    CTitledGadget::Draw();
    if (iSliderShown) DrawVolumeSlider();
}

void CMovingMapGadget::DrawVolumeSlider() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const int32_t labelLight = GetThemeColour(80), labelDark = GetThemeColour(116);
    const TRect& area = iVolumeSliderRect;
    iCanvas->DrawHLine(area.left, area.top - 1, RectWidth(area), GetThemeColour(119));
    DrawThemedBox(area, 3);
    const int32_t cy = (area.top + area.bottom) / 2;
    TRect track(iSliderTrackLeft, cy - 2, iSliderTrackRight, cy + 2);
    iCanvas->FillRect(track, GetThemeColour(117), KFlatFill);
    TRect inner = track;
    inner.Shrink(1, 1);
    iCanvas->FillRect(inner, GetThemeColour(118), KFlatFill);
    const int32_t v = settings->IsAudioOnExternalSpeaker() ? 100 : (*settings)[800];
    const TPoint knob(track.left + (v - iVolumeMinimum) * RectWidth(track) / std::max(1, iVolumeRange), track.top);
    TRect label(track.left - iKnobSize.x / 2, area.top, track.right + iKnobSize.x / 2, track.top - iSliderGap);
    const int32_t w = iCanvas->Width();
    CSpriteFont* font = GetFont(w <= 176 ? 0 : w >= 440 ? 5 : 1);
    const int32_t flags = KTextAlignBottom | (v <= 55 ? KTextAlignRight : 0);
    iCanvas->SetColourise(labelLight, labelDark);
    TTextExtent extent;
    iCanvas->DrawText(extent, flags, GetText(556), label, font);
    Tbuf<16> value;
    value.Format("%d%%", int(v));
    TRect below = label;
    below.Move(0, (font ? font->Height() : 0) + 2 * iSliderGap + 4);
    iCanvas->DrawTextInRect(extent, flags, value, below, font);
    ResetTextStyle();
    // The knob, drawn by hand: a shadow, the face, two frames and the grip.
    TRect k(knob.x - iKnobSize.x / 2, knob.y + 2 - iKnobSize.y / 2, knob.x - iKnobSize.x / 2 + iKnobSize.x,
            knob.y + 2 - iKnobSize.y / 2 + iKnobSize.y);
    const int32_t e = iSliderDragging || iKnobHeld ? 1 : 0;
    TRect shadow = k;
    shadow.Move(e, e);
    iCanvas->FillRect(shadow, 215, 0);
    TRect face = shadow;
    face.Move(-1, -1);
    iCanvas->FillRect(face, MakeColour(204, 204, 204), 0);
    TRect light = k;
    light.left += e, light.top += e;
    iCanvas->DrawRect(light, MakeColour(238, 238, 238), 0);
    iCanvas->DrawRect(k, MakeColour(136, 136, 136), 0);
    k.Shrink(iSliderGap + 1, iSliderGap + 2);
    for (int32_t x = k.left + 2; x < k.right; x += iSliderGap + 3) {
        iCanvas->DrawVLine(x, k.top, RectHeight(k), MakeColour(136, 136, 136));
        iCanvas->DrawVLine(x + 1, k.top + 1, RectHeight(k), MakeColour(238, 238, 238));
    }
}

void CMovingMapGadget::DrawMapArea() {
    if (DrawMapPicture()) DrawVehicleMarker();
}

int32_t CMovingMapGadget::DrawMapPicture() {
    const TRect area = GetHotspot(KMap).Rect();
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    if (iMapPassRunning) {
        if (!iRedrawCountdown) return 0;
        if (!iMapCanvas) {
            iCanvas->FillRect(area, KMapBackground, 0);
            return 0;
        }
        if (renderer) renderer->FinishDraw();
    }
    if (!iMapCanvas) {
        iCanvas->FillRect(area, KMapBackground, 0);
        return 0;
    }
    CopyPicture(*iCanvas, *iMapCanvas, TPoint(area.left, area.top), RectWidth(area), RectHeight(area));
    // The map goes grey while a fix it had has been lost for more than 3 s
    // (before the first fix there is none to lose).
    CGpsTracker* tracker = Tracker();
    if (tracker && tracker->GetLastKnownPosition() != TPoint() && !tracker->HasValidFix() &&
        tracker->GetSecondsWithoutFix() > 3 && !tracker->IsDeadReckoningActive())
        iCanvas->GreyRect(area, 0, 100);
    return iRedrawCountdown == 0 ? 1 : 0;
}

void CMovingMapGadget::DrawVehicleMarker() {
    TPoint p;
    CPerspective* perspective = Perspective();
    if (SettingsWord(KWord2D)) {
        p = GetVehicleScreenPoint();
    } else if (perspective) {
        perspective->GetAnchorPoint(p, iTargetZoom && iTargetBehind ? 1 : 0);
    }
    DrawVehicle(p);
}

void CMovingMapGadget::DrawVehicle(const TPoint& aPoint) {
    const TRect area = GetHotspot(KMap).Rect();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t radius = w >= 480 && h >= 480 ? 18 : 12;
    CGpsTracker* tracker = Tracker();
    const bool flat = SettingsWord(KWord2D) != 0;
    int32_t heading = 0;
    if (SettingsWord(KWordNorthUp) && flat && tracker && PositionKnown()) heading = tracker->GetHeading();
    CRasterContext raster;
    CPerspective* perspective = Perspective();
    // The same size as the map picture, so the perspective keeps its tables.
    const int32_t bound = flat || !perspective || !iMapCanvas
                              ? raster.Begin(iCanvas, RectWidth(area), RectHeight(area))
                              : raster.BeginPerspective(iCanvas, perspective, iMapCanvas->Width(), iMapCanvas->Height());
    if (!bound) return;
    raster.SetClipY(area.top, area.bottom - 1);
    raster.SetClipX(area.left, area.right - 1);
    raster.DrawLocationMarker(aPoint, heading, ScaleByDetailLevel(iViewport), 1, radius, KMarkerFill, KMarkerOutline);
    raster.End();
}
