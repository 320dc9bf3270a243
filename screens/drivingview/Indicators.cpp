// The small signs around the map: the strip of status indicators (compass,
// mute, phone, battery, no data connection, position held), the GPS
// reception bars and the flight-mode notice of the route bar, the shortcut
// icons with their count badge, and the warning icon of a safety camera,
// danger zone or other point of interest the warner reports. Also the three
// tests by which the view knows whether lanes or junction pictures cover it.
#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureInternalModem = 181;

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureCameraSign = 262;
constexpr int32_t KFeatureNoCompassIcon = 159;
constexpr int32_t KWordCompass = 835;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KIndicatorSet = 143;
constexpr uint32_t KSensorAided = 0x400000;
constexpr int32_t KTextBatteryLow = 142;  // StrMsgBatteryRunningLow
constexpr int32_t KTextAllDisabled = 4159;
constexpr int32_t KTextFlightModeInfo = 4168;
// Each icon takes a 26-pixel slot, 24 pixels of picture and a gap of 2. The last gap is dropped
// from the strip's width, so three icons need 3 * 26 - 2 = 76 pixels.
constexpr int32_t KStripSlot = 26;
constexpr int32_t KStripIcon = 24;
constexpr int32_t KBadgeGrey = 220;

// The battery level seen at the previous strip drawing (-1 before the first).
int32_t gPreviousBattery = -1;

// Each round clears the lowest set bit, so the loop runs once per set bit: binary 1010 becomes
// 1000, then 0, and the count is 2. The unsigned copy keeps the subtraction well defined when the
// sign bit is set.
int32_t BitCount(int32_t aBits) {
    int32_t n = 0;
    for (uint32_t b = uint32_t(aBits); b; b &= b - 1) ++n;
    return n;
}

}  // namespace

// ---- what covers the map ---------------------------------------------------------------------------

// The lane-guidance controller answers whether the lane panel or the
// complex-junction view is shown (MovingMapLanes.cpp), the lane-picture
// overlay whether a picture lane is (PictureLane.cpp).

int32_t CMovingMapGadget::HasMessageIndicator() {
    // No message box is kept in this build.
    return 0;
}

int32_t CMovingMapGadget::IsCameraReportOffered() {
    // The settings' camera-report item is offered while a camera service
    // takes reports.
    MDrivingViewCameras* cameras = DrivingViewServices().iCameras;
    return cameras && cameras->IsReceiving() ? 1 : 0;
}

// ---- the indicator strip ---------------------------------------------------------------------------

int32_t CMovingMapGadget::IsBatteryIndicatorShown() {
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    const int32_t model = CPDDevice::Instance().ModelId();
    // On external power the charge level plays no part: the icon needs the panel-layout feature
    // and a model other than 29 and 42. On battery that feature alone is enough, and without it
    // the icon appears only below 30 percent.
    if (power.IsOnExternalPower()) return model != 29 && model != 42 && IsFeatureEnabled(KFeaturePanelLayout) ? 1 : 0;
    return IsFeatureEnabled(KFeaturePanelLayout) || power.BatteryLevel() < 30 ? 1 : 0;
}

// The result decides both which icons DrawIndicatorStrip paints and how wide its plate is, since
// the strip counts these bits. A new indicator therefore needs a bit here and a drawing step
// there; a bit without a step would leave an empty slot.
int32_t CMovingMapGadget::ComputeIndicatorFlags() {
    int32_t bits = 0;
    // Only the low 16 bits of the setting switch the compass on; a word with nothing but upper
    // bits set leaves it off.
    if (SettingsWord(KWordCompass) & 0xFFFF) bits |= KIndicatorCompass;
    if (SettingsWord(KWordSoundOn) == 0) bits |= KIndicatorMute;
    // The phone indicators need a phone link of the phone stack, which this
    // build does not have.
    if (IsBatteryIndicatorShown()) bits |= KIndicatorBattery;
    CGpsTracker* tracker = Tracker();
    // The position-held sign needs all of these together: the feature, a status-bar component that
    // exists and is active, a tracker, and the sensor-aided flag in its current fix.
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    if (IsFeatureEnabled(KFeatureStatusBar) && component && component->IsActive() && tracker &&
        (tracker->Fix().iFixFlags & KSensorAided))
        bits |= KIndicatorPositionHeld;
    if (IsFeatureEnabled(KFeatureInternalModem) && !HasDataConnection()) bits |= KIndicatorNoData;
    return bits;
}

int32_t CMovingMapGadget::HasDataConnection() {
    // The services' data connection: a modem with its link up and a
    // connection set up (status 5: none) that is not held off (status 1).
    MServiceConnection* connection = PresentPanelServices().iConnection;
    // Without a connection object the answer is "no data", so on a device with an internal modem
    // the no-data sign then shows.
    if (!connection) return 0;
    const int32_t modem = connection->ModemState();
    // Modem state 0 never counts as connected. State 3 counts only while the link is up; other
    // states go on to the connection status without asking for the link.
    if (modem == 0 || (modem == 3 && connection->LinkState() == 0)) return 0;
    const int32_t status = connection->ConnectionStatus();
    return status == 5 || status == 1 ? 0 : 1;
}

// Returns the plate's rectangle, the same value as in aOut, and an empty one when nothing is
// drawn. The slots fill from the left in the fixed order of the tests below, whatever the numeric
// order of the bits.
TRect CMovingMapGadget::DrawIndicatorStrip(TRect& aOut, const TRect& aMap, int32_t aBits) {
    aOut = TRect();
    if (!iCanvas || iMapPassRunning || aBits == 0) return aOut;
    const int32_t n = BitCount(aBits);
    const bool side = SettingsWord(KWordSidePanel) != 0;
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) != 0;
    int32_t x = 8;
    if (side) {
        x = 4;
    } else {
        // With neither of the first two bar items shown and a known position with a speed limit
        // above zero, the strip starts 64 pixels in from the map's left edge instead of at 8. The
        // side-panel layout skips this and starts at 4.
        const CStatusBarSettings& s = iBarSettings;
        const bool signLeft = !s.iShowClock && !s.iShowWendil && s.iShowSpeedLimit &&
                              IsFeatureEnabled(KFeatureCameraSign) && iBarValues.iPositionKnown &&
                              iBarValues.iSpeedLimit > 0;
        if (signLeft) x = aMap.left + 64;
    }
    // The strip normally stands 24 pixels above the map's bottom edge; a side panel on a canvas at
    // most 320 wide lifts it to 50. The status bar's margin is subtracted only in the layout
    // without a side panel.
    int32_t y = aMap.bottom - (side && iCanvas->Width() <= 320 ? 50 : 24);
    if (!side && statusBar)
        if (CStatusBar* bar = StatusBar()) y -= bar->GetMargin();
    // The plate reaches 4 pixels beyond the icons on each side. With x = 8 and three icons they
    // span 8 to 84 and the plate 4 to 88. The icons themselves are still placed from x and y, not
    // from the grown rectangle.
    TRect strip(x, y, x + KStripSlot * n - 2, y + KStripIcon);
    strip.Grow(4, 4);
    aOut = strip;
    // A light plate behind the icons, so that they read over any map.
    iCanvas->TintRect(strip, 164, 164, 164, 4);
    int32_t at = x;
    // The position advances even when the picture is missing, so that the icons after it keep
    // their slots and the strip still matches the width computed from the bit count.
    auto icon = [&](int32_t aFrame, int32_t aInset) {
        const CSprite* sprite = GetImage(KIndicatorSet, aFrame);
        if (sprite) iCanvas->DrawSprite(TPoint(at + aInset, y), sprite, 1);
        at += KStripSlot;
    };
    if (aBits & KIndicatorBattery) {
        MPowerMgr& power = CPDDevice::Instance().PowerMgr();
        int32_t frame = 19;
        // Frame 19 stands while the device both charges and has external power. The remembered
        // level is left alone in that case, so the next drawing on battery compares with the level
        // seen before charging.
        if (!(power.IsCharging() && power.IsOnExternalPower())) {
            const int32_t level = std::clamp(power.BatteryLevel(), 0, 100);
            // The first level seen becomes its own predecessor, so a start with a low battery
            // flashes no message. Afterwards the message comes only on the step across the limit:
            // 30 to 29 flashes it, 29 to 28 does not.
            if (gPreviousBattery < 0) gPreviousBattery = level;
            if (level < 30 && gPreviousBattery >= 30) FlashTextById(KTextBatteryLow, 1500);
            const bool blink = iEnvironment && (iEnvironment->IsScriptRunning() || iEnvironment->FlashMessage().iBlinkPhase);
            // The level picks one of eleven frames, 8 to 18: 9 percent gives 8, 45 gives 12 and
            // 100 gives 18. The clamp above keeps the frame in that range. Below 30 percent the
            // blink phase swaps in frame 8, so at 25 percent the icon alternates between 10 and 8.
            frame = level < 30 && blink ? 8 : level * 10 / 100 + 8;
            gPreviousBattery = level;
        }
        // The battery icon sits 6 pixels in from the strip's left.
        const CSprite* sprite = GetImage(KIndicatorSet, frame);
        if (sprite) iCanvas->DrawSprite(TPoint(strip.left + 6, y), sprite, 1);
        at += KStripSlot;
    }
    if (aBits & KIndicatorCompass) {
        TRect needle(at, y, at + KStripIcon, y + KStripIcon);
        if (!IsFeatureEnabled(KFeatureNoCompassIcon)) {
            const CSprite* sprite = GetImage(KIndicatorSet, 2);
            if (sprite) {
                iCanvas->DrawSprite(TPoint(at, y), sprite, 1);
                // A dial narrower than the 24-pixel slot gets a smaller needle, inset by 3 pixels
                // on each side. Without a dial the needle uses the whole slot.
                if (sprite->Width() < KStripIcon) needle.Shrink(3, 3);
            }
        }
        DrawCompassNeedle(needle);
        at += KStripSlot;
    }
    if (aBits & KIndicatorMute) icon(27, 0);
    if (aBits & KIndicatorPhone) icon(21, 0);
    if (aBits & KIndicatorSecondPhone) icon(5, 0);
    if (aBits & KIndicatorNoData) icon(6, 0);
    if (aBits & KIndicatorPositionHeld) icon(30, 0);
    return aOut;
}

// The needle points to north as seen from the vehicle, so it turns against the heading. Drawing it
// also refreshes iFixValid, which DrawWarningIcons reads; without a valid fix the last known
// heading is used and the needle takes another colour.
void CMovingMapGadget::DrawCompassNeedle(const TRect& aRect) {
    CGpsTracker* tracker = Tracker();
    iFixValid = tracker ? tracker->HasValidFix() : 0;
    const int32_t h = tracker ? (iFixValid ? tracker->GetHeading() : tracker->GetLastKnownHeading()) : 0;
    // The heading, in hundredths of a degree, is rounded to whole degrees and reversed: 9049
    // becomes 9000, then 27000, so heading east puts north on the left. Heading 0 gives 36000,
    // which the next line folds to 0; its second modulo also brings negative results into range.
    int32_t a = 36000 - ((h + 50) / 100) * 100;
    a = ((a % 36000) + 36000) % 36000;
    // Converts to 65536 steps per full turn: 27000 gives 49152. The product needs 64 bits, because
    // 35900 * 65536 is already beyond a signed 32-bit value.
    const int32_t turn = int32_t(int64_t(a) * 65536 / 36000);
    const int32_t sine = FixedSin(turn), cosine = FixedCos(turn);
    // The needle is an arrow with a notch in its tail. In a 24-pixel square l is 10 and s is 6:
    // the tip lies 10 above the centre, the two tail corners 10 below and 6 to either side, and
    // the notch 6 below.
    const int32_t l = RectWidth(aRect) / 2 - 2, s = RectWidth(aRect) / 4;
    const TPoint shape[4] = {TPoint(0, -l), TPoint(s, l), TPoint(0, s), TPoint(-s, l)};
    const TPoint centre((aRect.left + aRect.right) / 2, (aRect.top + aRect.bottom) / 2);
    TPoint points[4];
    for (int32_t i = 0; i < 4; ++i) {
        // 12-bit fixed point with rounding, from the 15-bit sine.
        const int32_t c = cosine >> 3, sn = sine >> 3;
        const int32_t x = shape[i].x * c - shape[i].y * sn;
        const int32_t y = shape[i].x * sn + shape[i].y * c;
        points[i] = TPoint(centre.x + ((x + 2048) >> 12), centre.y + ((y + 2048) >> 12));
    }
    CRasterContext raster;
    if (!raster.Begin(iCanvas)) return;
    const TRect map = GetHotspot(KMap).Rect();
    raster.SetClipRect(TRect(map.left, map.top, map.right - 1, map.bottom - 1));
    raster.SetColour(iFixValid ? MakeColour(255, 255, 255) : MakeColour(128, 128, 200));
    raster.FillPolygon(points, 4);
    raster.End();
}

// ---- the route bar's GPS indicator and flight-mode notice --------------------------------------------

void CMovingMapGadget::DrawGpsIndicator(int32_t aSatellites, const TRect& aRect) {
    // Turns the satellite count into lit bars out of five: 0 and 1 stay as they are, 2 to 5 light
    // one fewer, and from 6 on two fewer, so 5 and 6 both light four and 7 or more light all. A
    // running script gets a fixed three.
    int32_t lit = aSatellites;
    if (iEnvironment && iEnvironment->IsScriptRunning()) lit = 3;
    else if (lit >= 6) lit -= 2;
    else if (lit >= 2) lit -= 1;
    CGpsTracker* tracker = Tracker();
    // A sensor-aided fix replaces the bars by a picture at the right edge, with the letters to its
    // left only where the field is wider than 23 pixels. This branch returns in every case, so the
    // bars are not drawn even when the picture is missing.
    if (tracker && (tracker->Fix().iFixFlags & KSensorAided)) {
        const CSprite* sprite = GetImage(211, 0);
        if (!sprite) return;
        const int32_t right = aRect.right - 4;
        const TPoint at(right - sprite->Width(), aRect.top + (RectHeight(aRect) - sprite->Height()) / 2 - 1);
        iCanvas->DrawSprite(at, sprite, 1);
        if (RectWidth(aRect) > 23) {
            iCanvas->SetColourise(MakeColour(0, 0, 102), 0);
            TTextExtent extent;
            iCanvas->DrawText(extent, KTextAlignRight | KTextMiddle, "EPT", TRect(aRect.left, aRect.top, at.x - 5, aRect.bottom),
                              GetFont(iCanvas->Height() < 320 ? 2 : 5));
            ResetTextStyle();
        }
        return;
    }
    TRect r = aRect;
    r.top += 2;
    r.right -= 2;
    if (RectWidth(r) > 21) r.Shrink(4, 0);
    const int32_t w = RectWidth(r), h = RectHeight(r);
    const int32_t on = ThemeColour(115), off = ThemeColour(114);
    for (int32_t i = 0; i < 5; ++i) {
        TRect bar;
        // In a narrow field the bars are stacked rows, ending at the right edge and growing longer
        // upwards. Otherwise they are columns standing on the bottom edge and growing to the
        // right: with a height of 18 they are 6, 9, 12, 15 and 18 high. Bar 0, the smallest,
        // lights first in both forms.
        if (RectWidth(aRect) < 25) {
            const int32_t row = 4 - i;
            bar = TRect(r.left + (4 - i) * w / 6, r.top + row * h / 5, r.right, r.top + (row + 1) * h / 5);
        } else {
            bar = TRect(r.left + i * w / 5, r.top + (4 - i) * h / 6, r.left + (i + 1) * w / 5, r.bottom);
        }
        if (i < lit) iCanvas->FillRect(bar, on, 0);
        else iCanvas->DrawRect(bar, off, 0);
    }
}

void CMovingMapGadget::DrawFlightModeNotice(const TRect& aRect) {
    TRect r = aRect;
    r.top += 3;
    r.bottom -= 5;
    iCanvas->SetColourise(iBarTextColour, 0);
    // Starts one font below the bar's, but not below font 0, and steps down once more if the text
    // would not fit on one line. It goes no further than that, since the text is drawn with
    // wrapping. The second text shares the rectangle, set against its bottom in font 0.
    int32_t f = std::max(0, iBarFont - 1);
    const char* first = GetText(KTextAllDisabled);
    if (f > 0 && GetFont(f) && GetFont(f)->TextWidth(first) >= RectWidth(r)) --f;
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextWrap | KTextCentre, first, r, GetFont(f));
    iCanvas->DrawText(extent, KTextAlignBottom | KTextCentre, GetText(KTextFlightModeInfo), r, GetFont(0));
    ResetTextStyle();
}

// ---- shortcut icons and map buttons ------------------------------------------------------------------

void CMovingMapGadget::DrawShortcutIcon(int32_t aSet, int32_t aFrame, int32_t aFramed, const TRect& aRect,
                                        int32_t aState, int32_t aSquare) {
    const CSprite* sprite = GetImage(aSet, aFrame);
    DrawMapButton(aState, aRect, sprite, aFramed, aSquare, -1);
    // The environment keeps no count of its own for an icon in this build:
    // no badge is drawn.
}

void CMovingMapGadget::DrawMapButton(int32_t aState, const TRect& aRect, const CSprite* aSprite, int32_t aFramed,
                                     int32_t aSquare, int32_t aStyle) {
    // No button is drawn during a map pass, the same guard as in DrawIndicatorStrip and
    // DrawCameraWarning; shortcut icons come through here too. The state argument does not change
    // the picture.
    if (iMapPassRunning) return;
    (void)aState;
    DrawFramedBox(aRect, aSprite, aFramed, aSquare, aStyle, 0);
}

void CMovingMapGadget::DrawCountBadge(int32_t aNumber, const TRect& aRect, const CSprite*, int32_t aSquare) {
    TRect r = aRect;
    r.Shrink(4, 4);
    // A square button is laid out from its top-left corner with the longer side, so the badge's
    // corner follows that square and not the rectangle passed in.
    if (aSquare) {
        const int32_t side = std::max(RectWidth(r), RectHeight(r));
        r.right = r.left + side;
        r.bottom = r.top + side;
    }
    // A badge whose inner rectangle starts within 4 pixels of the canvas's left or top edge is
    // pushed 5 pixels inwards.
    if (r.left <= 4) r.Move(5, 0);
    if (r.top <= 4) r.Move(0, 5);
    r.Grow(4, 4);
    Tbuf<16> text;
    text.Num(aNumber);
    CSpriteFont* font = GetFont(6);
    TTextExtent extent;
    const int32_t flags = KTextAlignRight | KTextAlignBottom;
    // A number with an outline: twice in the grey, then the grey and white
    // one pixel up and left.
    iCanvas->SetColourise(KBadgeGrey, KBadgeGrey);
    iCanvas->DrawTextInRect(extent, flags, text, r, font);
    TRect up = r;
    up.Move(-2, -2);
    iCanvas->DrawTextInRect(extent, flags, text, up, font);
    iCanvas->SetColourise(KBadgeGrey, 0);
    // Relative to the up-left copy this moves back by one, so the last text lies at (-1, -1),
    // between the grey copies at (0, 0) and (-2, -2), and grey remains visible on both sides of
    // it.
    up.Move(1, 1);
    iCanvas->DrawTextInRect(extent, flags, text, up, font);
    ResetTextStyle();
}

// ---- warning icons -----------------------------------------------------------------------------------

void CMovingMapGadget::ShowWarningPanel() {
    // Draws the panel without a distance. The kind is not set here, so the panel shows whatever
    // iWarningValues.iKind holds; a caller that wants another kind must set it first.
    iWarningValues.iShown = 1;
    // The panel is drawn in the quick menu's place, or else in the warning action's. When neither
    // is laid out, Layout runs first so that there is a rectangle to read.
    if (!IsHotspotPresent(KQuickMenu) && !IsHotspotPresent(KWarningAction)) Layout();
    const TRect r = IsHotspotPresent(KQuickMenu) ? GetHotspot(KQuickMenu).Rect() : GetHotspot(KWarningAction).Rect();
    MDrivingViewWarner* warner = DrivingViewServices().iWarner;
    iWarningValues.iServiceFlag = warner ? warner->ServiceState() : 0;
    iWarningValues.iDistance = 0;
    // Draw works on iWarningSettings, so changes to iWarningValues reach the screen only through
    // this copy, made after the last of them.
    iWarningSettings.CopyFrom(iWarningValues);
    if (iCanvas) iWarningSettings.Draw(r, *iCanvas, *this);
}

namespace {

// The distance a warning shows: rounded down to 5 metres.
int32_t WarningDistance(int32_t aMetres) { return aMetres / 5 * 5; }

}  // namespace

void CMovingMapGadget::DrawWarningDistance(const TRect& aBox, int32_t aDistance) {
    // Under the box, from 5 metres on.
    if (aDistance < 5) return;
    Tbuf<32> text;
    FormatDistance(text, aDistance, 2, nullptr);
    // The caption is centred in a field 16 pixels wider than the box on the right and 20 pixels
    // high, set one pixel lower on canvases up to 176 wide.
    const TRect below(aBox.left, aBox.bottom + (iCanvas->Width() <= 176 ? 1 : 0), aBox.right + 16, aBox.bottom + 20);
    iCanvas->SetColourise(215, 0);
    TTextExtent extent;
    iCanvas->DrawTextInRect(extent, KTextCentre, text, below, GetFont(4));
    ResetTextStyle();
}

// Collects the current warning, then shows it in one of two ways: through the warning panel when
// the camera-sign feature is on, otherwise as an icon in the indicator area. aOut is written only
// in the icon case, with the right edge of the icon's box, so the caller must give it a starting
// value.
void CMovingMapGadget::DrawCameraWarning(TPoint& aOut) {
    CGpsTracker* tracker = Tracker();
    if (!tracker) {
        iWarningValues.Reset();
        return;
    }
    // Cleared before the tests that may return early, so that the speed of an earlier camera does
    // not outlive its warning.
    iWarningSpeedLimit = 0;
    MDrivingViewWarner* warner = DrivingViewServices().iWarner;
    MDrivingViewCameras* cameras = DrivingViewServices().iCameras;
    if (iMapPassRunning || !warner || !warner->IsOn() || (!tracker->HasValidFix() && !tracker->IsDeadReckoning())) return;
    const bool sign = IsFeatureEnabled(KFeatureCameraSign) != 0;
    int32_t kind = CWarningPanelValues::KKindNone;
    const CSprite* icon = nullptr;
    int32_t speedNumber = 0, distance = 0, speedVariant = 0;
    TWarnedCamera camera;
    int32_t classified = -1;
    // A danger zone takes precedence: the camera is then not classified, classified stays -1 and
    // the danger-zone branch below is taken. A camera the warner cannot classify likewise falls
    // through to the zone tests.
    if (warner->CurrentCamera(camera) && !warner->InDangerZoneState()) classified = warner->ClassifyCamera(camera);
    if (classified >= 0) {
        kind = classified;
        iBarValues.iCameraLimit = 1;
        const bool speeds = warner->KindHasSpeedVariants(kind) != 0;
        if (speeds && camera.iSpeed > 0) iWarningSpeedLimit = camera.iSpeed;
        iWarningKind = kind;
        // The camera service keeps this kind and FillReport puts it into a later report. This, the
        // speed limit and the report point are recorded before the suppression test, so they are
        // set even for a camera that is not shown.
        if (kind != CWarningPanelValues::KKindDangerZone && cameras) cameras->NotifyWarning(kind);
        iReportPoint = camera.iPoint;
        if (!warner->IsSuppressed(camera)) {
            iWarningValues.iShown = 1;
            if (!sign) {
                iWarningValues.iShown = 0;
                if (speeds && camera.iSpeed > 0) {
                    // The speed is stored in km/h and shown in the user's units. The tracker's
                    // warner returns the same sign picture for any speed, so the number is kept
                    // and drawn over it further down.
                    const int32_t user = iEnvironment->Units().KilometresToUserUnits(camera.iSpeed, 1);
                    icon = warner->SpeedIcon(user);
                    speedNumber = user;
                    speedVariant = 1;
                } else {
                    icon = warner->KindIcon(kind);
                }
            }
            // A passed camera gets distance 0, which also drops the background and the caption.
            // Otherwise the distance is rounded down: 137 metres show as 135.
            distance = camera.iPassed ? 0 : WarningDistance(camera.iDistance);
            if (kind == 8) speedVariant = 1;
        }
    } else if (warner->InDangerZoneState()) {
        iWarningValues.iShown = 1;
        kind = CWarningPanelValues::KKindDangerZone;
        if (!sign) iWarningValues.iShown = 0, icon = warner->KindIcon(kind);
    } else if (warner->InZoneState()) {
        iWarningValues.iShown = 1;
        kind = 7;
        if (!sign) iWarningValues.iShown = 0, icon = warner->KindIcon(kind);
    } else if (!(cameras && cameras->IsReceiving())) {
        iWarningValues.iShown = sign ? 1 : 0;
    }
    // With the sign feature the panel is drawn even when no kind was found, overriding the iShown
    // value chosen above. This path returns before the zoom buttons are touched.
    if (sign) {
        iWarningValues.iShown = 1;
        if (!IsHotspotPresent(KQuickMenu) && !IsHotspotPresent(KWarningAction)) Layout();
        const TRect r = IsHotspotPresent(KQuickMenu) ? GetHotspot(KQuickMenu).Rect() : GetHotspot(KWarningAction).Rect();
        iWarningValues.iServiceFlag = warner->ServiceState();
        iWarningValues.iKind = kind;
        iWarningValues.iDistance = distance;
        iWarningSettings.CopyFrom(iWarningValues);
        if (iCanvas) iWarningSettings.Draw(r, *iCanvas, *this);
        if (iTraceWarnings) TraceWarning(kind, distance);
        return;
    }
    // Nothing to show, for instance for a suppressed camera or a missing picture, so the zoom
    // buttons get their place back.
    if (!icon) {
        RestoreZoomButtons();
        return;
    }
    // The icon in a 48 x 48 box at the top-left of the indicator area.
    if (!iZoomButtonsHidden) {
        for (int32_t spot : iZoomButtons) RemoveHotspot(spot);
        iZoomButtonsHidden = 1;
    }
    const THotspot& area = GetHotspot(KIndicators);
    const TRect box(area.iLeft, area.iTop, area.iLeft + 48, area.iTop + 48);
    aOut = TPoint(box.right, 0);
    if (distance > 0)
        if (const CSprite* background = warner->Background(speedVariant)) iCanvas->DrawSprite(TPoint(area.iLeft, area.iTop), background, 1);
    // A 40-pixel picture centred in the 48-pixel box leaves a margin of 4 on each side, where the
    // background stays visible.
    const TRect iconRect = RectCentred(box, TPoint(40, 40));
    iCanvas->DrawSpriteInRect(iconRect, icon, 125, 0);
    if (speedNumber > 0) {
        Tbuf<8> number;
        number.Num(speedNumber);
        TRect digits = iconRect;
        // A number that starts with 1 is moved one pixel left and any other one pixel right, to
        // look centred on the sign.
        digits.Move(number.CharAt(0) == '1' ? -1 : 1, 0);
        iCanvas->SetColourise(0, 215);
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextMiddle | KTextCentre, number, digits, GetFont(5));
        ResetTextStyle();
    }
    DrawWarningDistance(box, distance);
    iWarningLimitShown = 1;
    if (iTraceWarnings) TraceWarning(kind, distance);
}

void CMovingMapGadget::TraceWarning(int32_t aKind, int32_t aDistance) {
    // Drawing repeats often, so a line is written only when the kind or the rounded distance
    // differs from the last one traced.
    if (iTracedWarning[0] == aKind && iTracedWarning[1] == aDistance) return;
    iTracedWarning[0] = aKind;
    iTracedWarning[1] = aDistance;
    std::fprintf(stderr, "CMovingMapGadget: warning kind %d, distance %d m, speed limit %d km/h\n", int(aKind),
                 int(aDistance), int(iWarningSpeedLimit));
}

// Returns 1 when a warning was handled and 0 when none is. A danger zone comes first, then a point
// of interest meant for the panel, then one shown by its own icon.
int32_t CMovingMapGadget::DrawWarningIcons(TPoint& aOut) {
    CGpsTracker* tracker = Tracker();
    MDrivingViewWarner* warner = DrivingViewServices().iWarner;
    MDrivingViewCameras* cameras = DrivingViewServices().iCameras;
    if (!tracker || !warner || !warner->IsOn() || !iCanvas) return 0;
    TLocation near;
    tracker->GetNearCurrentLocation(near);
    const bool dead = tracker->IsDeadReckoning() != 0;
    // Without a valid fix the warnings continue only under dead reckoning or while the camera
    // service has a usable position; a state point of (0, 0) means it has none.
    if (!iFixValid && !((cameras && cameras->StatePoint() != TPoint()) || dead)) return 0;
    if ((near.iKind == 3 || near.iKind == 4) && (near.iLine.iClass & 0xF) >= 9) return 0;
    if (IsComplexJunctionShown()) return 0;
    const bool zone = (iFixValid || dead) && warner->InZoneState();
    if (IsFeatureEnabled(KFeatureCameraSign)) {
        // The panel is shown in a zone, or while no camera service is receiving, unless the
        // feedback timer runs; in a danger zone it is shown regardless. The kind is set to 0 first
        // so that the panel does not repeat the last camera.
        if ((!iReportFeedbackTimer.IsRunning() && (zone || !(cameras && cameras->IsReceiving()))) ||
            warner->InDangerZoneState()) {
            iWarningValues.iKind = 0;
            ShowWarningPanel();
            iWarningLimitShown = 1;
        }
        // While the timer runs the panel stays up with its present kind. The timer is stopped by
        // the first drawing after 2000 ms, so the panel's end depends on the view being redrawn.
        if (iReportFeedbackTimer.IsRunning()) {
            ShowWarningPanel();
            if (iReportFeedbackTimer.ElapsedMs() > 2000) iReportFeedbackTimer.Stop();
        }
    }
    if (warner->InDangerZoneState()) {
        DrawCameraWarning(aOut);
        iWarningLimitShown = 1;
        return 1;
    }
    TWarnedPoi poi;
    if (warner->CurrentPoi(poi)) {
        // Points for the panel are the road-bound ones, and DrawCameraWarning asks the warner for
        // the nearest of those again instead of taking this record. The result is 1 even if it
        // then draws no icon.
        if (poi.iForPanel) {
            iWarningValues.iPosition = poi.iPoint;
            DrawCameraWarning(aOut);
            iWarningLimitShown = 1;
            return 1;
        }
        // The icon is kept until the type changes, so that it is not fetched at each drawing. A
        // lookup that gave nothing is tried again next time.
        if (iPoiIconKind != poi.iType || !iPoiIcon) {
            const int32_t large = iCanvas->Width() >= 200 && iCanvas->Height() >= 200 ? 1 : 0;
            iPoiIcon = iEnvironment->GetPoiIcon(poi.iType, poi.iVariant, large);
            iPoiIconKind = poi.iType;
        }
        if (iPoiIcon) {
            if (!iZoomButtonsHidden) {
                for (int32_t spot : iZoomButtons) RemoveHotspot(spot);
                iZoomButtonsHidden = 1;
            }
            const THotspot& area = GetHotspot(KIndicators);
            const TRect box(area.iLeft, area.iTop, area.iLeft + 40, area.iTop + 40);
            aOut = TPoint(box.right, 0);
            const CSprite* frame = GetImage(187, 136);
            if (frame && frame != PlaceholderSprite()) iCanvas->DrawSprite(TPoint(box.left, box.top), frame, 1);
            // Each side is limited to 32 pixels on its own and smaller icons are not enlarged: 48
            // x 24 becomes 32 x 24, and 20 x 20 stays as it is.
            const TPoint size(std::min(32, iPoiIcon->Width()), std::min(32, iPoiIcon->Height()));
            iCanvas->DrawSpriteInRect(RectCentred(box, size), iPoiIcon, 125, 0);
            DrawWarningDistance(box, WarningDistance(poi.iDistance));
            return 1;
        }
    }
    // Reached when there is no point to warn of or its icon could not be had.
    RestoreZoomButtons();
    return 0;
}

void CMovingMapGadget::RestoreZoomButtons() {
    if (!iZoomButtonsHidden) return;
    // As they were laid out; only the zoom-in button takes touches again.
    for (int32_t i = 0; i < 3; ++i) {
        // A negative entry marks a button that was not laid out, so there is nothing to put back
        // for it.
        if (iZoomButtons[i] < 0) continue;
        AddHotspot(iZoomButtons[i], iZoomButtonRects[i], iZoomButtons[i] == KZoomIn ? KHotspotRepeatSlow | KHotspotTouchable : 0,
                   nullptr, -1, KHotspotNoCommand);
    }
    iZoomButtonsHidden = 0;
}
