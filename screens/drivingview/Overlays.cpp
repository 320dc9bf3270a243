// What lies over the map or beside it, painted in every frame after the map
// area whether or not the map was repainted: the status bar (when the
// device uses it instead of the view's own bars), the status indicators,
// the traffic tab and bar, the phone button and the reminders with the
// quick-menu button, the route-node marker, the title bar, the
// demonstration mark, the volume slider and the focus mark of the map.
#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "tracking/reminders/DrivingBreakWarning.h"
#include "tracking/reminders/DrivingLaneWarning.h"

namespace {

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureSecondPanelOff = 21;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureMessages = 8;
constexpr int32_t KFeatureMessageBox = 115;
constexpr int32_t KFeaturePhoneButton = 69;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordNight = 386;
constexpr int32_t KStipple = 220;
constexpr int32_t KRouteNodeMarkerSet = 199;
constexpr int32_t KTextDemo = 1356;  // StrDEMO

bool IsLarge(int32_t aW, int32_t aH) { return (aW >= 480 && aH >= 480) || (aW == 640 && aH == 320); }

}  // namespace

void CMovingMapGadget::DrawOverlays() {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool side = SettingsWord(KWordSidePanel) != 0;
    const bool complex = IsComplexJunctionShown() != 0;
    const int32_t line = LineColour();
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) && component && component->IsActive();
    // 1. The status bar in place of the view's own bars.
    if (statusBar) {
        FeedStatusBar();
        if (CStatusBar* bar = StatusBar()) {
            bar->Draw(nullptr);
            const int32_t focused = PressedHotspot();
            TRect item;
            if ((focused == KStatusSign || focused == KStatusLeft || focused == KStatusRight || focused == KStatusCentre) &&
                bar->GetItemRect(7, item)) {
                item.Shrink(bar->GetMargin() - 2, bar->GetMargin() - 2);
                item.bottom += 1;
                iCanvas->FillRectStippled(item, KStipple);
            }
        }
    }
    // 2. The indicators over the map.
    if (!complex && !iMapPassRunning && IsHotspotPresent(KMap)) {
        TRect strip;
        DrawIndicatorStrip(strip, GetHotspot(KMap).Rect(), ComputeIndicatorFlags());
    }
    // 3. Planning progress in the side panel.
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    const bool planning = iPlanningShown && planner && planner->IsPlanningInForeground();
    if (!IsFeatureEnabled(KFeatureStatusBar) && planning && side) DrawPlanningPanel(ThemeColour(112));
    // 4. The picture lane's sign box or its opening button.
    DrawPictureLaneBox();
    // 5. The traffic tab and bar.
    DrawTrafficOverlay();
    // 6. The phone and message button: no phone and no message box here,
    // so it has nothing to show and goes.
    const bool phoneFeatures = IsFeatureEnabled(KFeaturePhone) || IsFeatureEnabled(KFeatureMessages) ||
                               IsFeatureEnabled(KFeatureMessageBox) || IsFeatureEnabled(KFeaturePhoneButton);
    iMessageIconShown = 0;
    if (phoneFeatures && IsHotspotPresent(KPhoneButton) && PhoneConnectionValue() == 0) RemoveHotspot(KPhoneButton);
    // 7, 8. The driving-side and break reminders, and the quick-menu button.
    if (!complex) DrawReminders();
    // 9. The mark of the route node the vehicle is at.
    CRoute* route = iEnvironment->GetRoute();
    CGpsTracker* tracker = Tracker();
    if (route && iEnvironment->HasRoute() && route->IsValid() && tracker && IsHotspotPresent(KIndicatorsLarge)) {
        const int32_t index = tracker->GetRouteIndex();
        if (index >= 0 && index < route->NodeCount()) {
            const int32_t k = int32_t(route->Node(index).iSlowInfo >> 28);
            static constexpr int32_t KFrames[6] = {0, 4, 3, 5, 1, 2};
            if (k != 0 && !iMapOverlayIconsDrawn && !iMessageIconShown) {
                const int32_t frame = k < 6 ? KFrames[k] : 0;
                const THotspot& at = GetHotspot(KIndicatorsLarge);
                if (const CSprite* sprite = GetImage(KRouteNodeMarkerSet, frame))
                    iCanvas->DrawSprite(TPoint(at.iLeft, at.iTop), sprite, 1);
            }
        }
    }
    // 10. The separator left of the bar band.
    if ((!IsFeatureEnabled(KFeatureStatusBar) || !statusBar) && iShortLayout && !iPanelCornerStyle &&
        IsHotspotPresent(KRouteBar))
        iCanvas->DrawVLine(GetHotspot(KRouteBar).iLeft, 0, h, line);
    // 12. The title bar and the frame.
    CTitledGadget::Draw();
    // 13, 14, 15.
    DrawDemonstrationMark();
    if (iSliderShown) DrawVolumeSlider();
    DrawMapFocus();
    (void)w;
}

CDrivingBreakWarning* CMovingMapGadget::BreakReminder() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? &trips->BreakWarning() : nullptr;
}

CDrivingLaneWarning* CMovingMapGadget::SideReminder() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? &trips->LaneWarning() : nullptr;
}

// The reminders show their notices through the environment's message area,
// which this view holds: a notice is on screen in the blink's on phase, and
// each turn to the off phase uses up one of its showings; once they are
// used up the notice stays until its own time runs out.
void CMovingMapGadget::TickReminders() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    if (!trips) return;
    const TFlashMessage& blink = iEnvironment->FlashMessage();
    TReminderMessageArea& area = trips->MessageArea();
    area.iShown = blink.iBlinkPhase == 1 ? 1 : 0;
    area.iReady = blink.iBlinkChanged && blink.iBlinkPhase == 0 ? 1 : 0;
    CDrivingLaneWarning& side = trips->LaneWarning();
    const int32_t sideWas = side.IsWarning();
    const int32_t sideChanged = side.TickDisplay();
    // The side reminder uses the phone button's place when that is taken.
    const int32_t sideSpot = IsHotspotPresent(KPhoneButton) ? KPhoneButton : KSideReminder;
    if (sideChanged || (blink.iBlinkChanged && side.IsWarning())) {
        if (IsHotspotPresent(sideSpot)) HighlightHotspot(sideSpot);
        else Invalidate();
    }
    if (sideWas && !side.IsWarning()) Invalidate();
    CDrivingBreakWarning& pause = trips->BreakWarning();
    const int32_t pauseChanged = pause.TickDisplay();
    if (pauseChanged || (blink.iBlinkChanged && pause.HasReminder())) {
        if (IsHotspotPresent(KBreakReminder)) HighlightHotspot(KBreakReminder);
        else Invalidate();
    }
}

void CMovingMapGadget::DrawReminders() {
    const TRect s = GetButtonRect(iCanvas->SurfaceRect(), 39);
    // 7. The driving side.
    CDrivingLaneWarning* side = SideReminder();
    if (side && side->IsWarning()) {
        if (!IsHotspotPresent(KPhoneButton) && !IsHotspotPresent(KSideReminder))
            AddHotspot(KSideReminder, s, KHotspotPresent);
        int32_t icon = 0, left = 0;
        if (side->GetDisplay(icon, left) && icon)
            if (const CSprite* sprite = GetImage(icon, left)) iCanvas->DrawSprite(TPoint(s.left, s.top), sprite, 0);
    } else if (IsHotspotPresent(KSideReminder)) {
        RemoveHotspot(KSideReminder);
    }
    // 8. The break reminder, or the single quick item in its place.
    CGameSettings* settings = GetSettings();
    const bool singleQuick = settings && !settings->HasSeveralQuickMenuItems() && settings->HasQuickMenuItem(180) &&
                             !IsWarningActive();
    if (IsHotspotPresent(KPhoneButton) && !singleQuick) return;
    CDrivingBreakWarning* pause = BreakReminder();
    int32_t icon = 0, variant = 0;
    if (pause && pause->GetReminderDisplay(icon, variant)) {
        if (!IsHotspotPresent(KBreakReminder)) {
            if (singleQuick) {
                const TRect area = GetHotspot(KMap).Rect();
                AddHotspot(KBreakReminder, GetVolumeAreaRect(area, 0, 0), KHotspotTouchable);
                AddHotspot(KQuickMenu, GetVolumeAreaRect(area, 0, 1), KHotspotTouchable, "QM", 0);
            } else {
                AddHotspot(KBreakReminder, s, KHotspotTouchable);
            }
        }
        DrawMapButton(PressedHotspot() == KBreakReminder, GetHotspot(KBreakReminder).Rect(), GetImage(icon, variant), 0,
                      1, -1);
    } else if (IsHotspotPresent(KBreakReminder)) {
        if (singleQuick) {
            int32_t set = 0, frame = 0;
            QuickItemPicture(settings->FirstQuickMenuItem(), set, frame);
            DrawMapButton(PressedHotspot() == KBreakReminder, GetHotspot(KBreakReminder).Rect(), GetImage(set, frame), 0,
                          1, -1);
        } else {
            RemoveHotspot(KBreakReminder);
        }
    }
}

void CMovingMapGadget::DrawDemonstrationMark() {
    if (iMapPassRunning || !iEnvironment->Look() || !iEnvironment->Look()->IsDemonstration()) return;
    if (iEnvironment->IsScriptRunning() || iEnvironment->FlashMessage().iBlinkPhase) return;
    const int32_t w = iCanvas->Width();
    TRect d = GetHotspot(KMap).Rect();
    d.left += 2;
    d.right -= 2;
    CSpriteFont* font = GetFont(w <= 176 ? 5 : w <= 240 ? 7 : w >= 800 ? 9 : 8);
    const int32_t c = IsMapHidden() || SettingsWord(KWordNight) ? 215 : 0;
    TTextExtent extent;
    const char* text = GetText(KTextDemo);
    iCanvas->SetColourise(c, c);
    iCanvas->DrawText(extent, KTextCentre, text, d, font);
    d.Move(-2, -2);
    iCanvas->DrawText(extent, KTextCentre, text, d, font);
    d.Move(1, 1);
    iCanvas->SetColourise(c, MakeColour(0, 102, 255));
    iCanvas->DrawText(extent, KTextCentre, text, d, font);
    ResetTextStyle();
}

void CMovingMapGadget::DrawMapFocus() {
    if (PressedHotspot() != KMap || iSliderShown || !IsHotspotPresent(KMap)) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect f = GetHotspot(KMap).Rect();
    if (IsFeatureEnabled(KFeatureStatusBar)) {
        if (CStatusBar* bar = StatusBar()) {
            TRect barRect;
            bar->GetRect(barRect);
            if (!SettingsWord(KWordSidePanel)) {
                f.bottom = std::min(f.bottom, barRect.top);
                TRect item;
                if (iTrafficBarShown && bar->GetItemRect(CStatusBar::KPanel, item)) f.right = std::min(f.right, item.left);
            } else {
                f.right = std::min(f.right, barRect.left);
            }
        }
    } else if (IsFeatureEnabled(KFeatureSecondPanelOff)) {
        MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
        if (traffic && traffic->IsActive()) f.right -= IsLarge(w, h) ? 16 : 9;
    }
    iCanvas->FillRectStippled(f, KStipple);
}

void CMovingMapGadget::DrawVolumeSlider() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const int32_t labelLight = ThemeColour(80), labelDark = ThemeColour(116);
    const TRect& area = iVolumeSliderRect;
    iCanvas->DrawHLine(area.left, area.top - 1, RectWidth(area), ThemeColour(119));
    DrawThemedBox(area, 3);
    const int32_t cy = (area.top + area.bottom) / 2;
    TRect track(iSliderTrackLeft, cy - 2, iSliderTrackRight, cy + 2);
    iCanvas->FillRect(track, ThemeColour(117), KFlatFill);
    TRect inner = track;
    inner.Shrink(1, 1);
    iCanvas->FillRect(inner, ThemeColour(118), KFlatFill);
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
