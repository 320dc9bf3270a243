/*
 * Shows the state of the satellite receiver: a sky view, signal bars, a status line, and the
 * position with speed and heading. Layout divides the canvas into named hotspots, and the drawing
 * methods take their rectangles from those hotspots, drawing nothing where their own is missing.
 * Update checks the tracker once per change of the blink phase and asks for a redraw, while Draw
 * renews iPureFix before painting so that all parts of a frame agree on it. The satellites are
 * painted first because that step also fills the background. Keys and pointer releases close the
 * screen, open the unit settings, or toggle the address display.
 */
#include "screens/preferences/GpsStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/FlashMessages.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"
#include "foundation/geometry/GeoData.h"

namespace {

constexpr int32_t KTextGpsStatus = 227;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextConfigure = 17;
constexpr int32_t KTextFlightModeLong = 4169;
constexpr int32_t KTextPoorGpsLong = 160;
constexpr int32_t KTextPoorGpsShort = 159;
constexpr int32_t KTextConnecting = 162;
constexpr int32_t KTextFlightMode = 2132;
constexpr int32_t KTextKmh = 64;
constexpr int32_t KTextMph = 65;
constexpr int32_t KTextCompassLetters = 46;  // "StrAbbr": N, S, E, W
constexpr int32_t KActivityImages = 496;

// A missing font counts as height 0, so layout and centring still work without one.
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }
bool IsSmallModel(int32_t aModel) { return aModel >= 2001 && aModel <= 2003; }

}  // namespace

CGPSGadget::CGPSGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 17) {
    iClassName = "CGPSGadget";
    SetTitleColourScheme(4);
}

// Writes exactly three bytes: two digits and the terminator. The double remainder brings negative
// numbers into 0 to 99 as well, so 7 gives "07", 193 gives "93" and -5 gives "95".
void CGPSGadget::SatelliteLabel(int32_t aNumber, char aOut[3]) {
    const int32_t n = ((aNumber % 100) + 100) % 100;
    aOut[0] = char('0' + n / 10);
    aOut[1] = char('0' + n % 10);
    aOut[2] = 0;
}

// A mile is 1609344 millimetres and a kilometre 1000000, and adding half the divisor rounds to the
// nearest whole mile. 100 km/h gives 100804672 / 1609344 = 62. The product is formed in 64 bits
// because it outgrows 32 from 2148 km/h on.
int32_t CGPSGadget::ShownSpeed(int32_t aKmh, int32_t aMetric) {
    if (aMetric) return aKmh;
    return int32_t((int64_t(aKmh) * 1000000 + 804672) / 1609344);
}

// The heading comes in hundredths of a degree and is rounded to whole ones: 4550 becomes (4550 +
// 50) / 100 = 46. The number is padded to three places, so the degree mark keeps its column in a
// fixed-width font.
void CGPSGadget::HeadingText(int32_t aHeading, char* aOut, int32_t aSize) {
    std::snprintf(aOut, size_t(aSize), "%3d%c", (aHeading + 50) / 100, char(CGeoData::KDegreeMark));
}

// The receiver packs whole degrees in the millions and minutes, with four decimals, below them;
// the result is in hundred-thousandths of a degree. 50300000 is 50 degrees 30.0000 minutes, so
// (300000 + 3) / 6 = 50000 and the result is 5050000. The sign is taken off first so that both
// hemispheres round alike. Minutes are capped at 60, so a malformed remainder adds one degree at
// most.
int32_t CGPSGadget::ReceiverToDegE5(int32_t aValue) {
    const int32_t sign = aValue < 0 ? -1 : 1;
    const int32_t v = aValue < 0 ? -aValue : aValue;
    const int32_t degrees = v / 1000000;
    const int32_t minutes = std::min(v % 1000000, 600000);  // ten-thousandths of a minute
    return sign * (degrees * 100000 + (minutes + 3) / 6);
}

// Signal ratio to a share of 0 to 99, with 43 and above filling the bar: 20 gives 46, 42 gives 97,
// and 43 gives 100, cut to 99. DrawSatellites divides by 99 to turn the share into pixels, so the
// two scales must change together.
int32_t CGPSGadget::BarShare(int32_t aRatio) { return std::clamp(aRatio * 100 / 43, 0, 99); }

int32_t CGPSGadget::ReceiverKind() const {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    return tracker ? tracker->GetReceiverKind() : KReceiverKindUnknown;
}

// The theme's own colour wins and the switch only fills gaps. Number 94 has several uses: the
// frame without a pure fix, the satellites not in use, and the position text when it is not taken
// from a pure fix.
int32_t CGPSGadget::Colour(int32_t aNumber) const {
    if (HasThemeColour(aNumber)) return GetThemeColour(aNumber);
    // A theme without the status colours: white ground, a green frame with
    // a pure fix, used satellites green with white numbers, the others
    // blue-grey, unknown ones light grey.
    switch (aNumber) {
        case 91: return KIndexWhite;
        case 92: return MakeColour(0, 128, 0);
        case 93: return MakeColour(0, 160, 0);
        case 94: return MakeColour(96, 112, 144);
        case 96: return KIndexWhite;
        case 98: return MakeColour(200, 200, 200);
        default: return KIndexBlack;  // 95 and 97: texts
    }
}

// Decides both whether the address can be toggled and whether it is drawn. A change to another
// receiver kind therefore hides the address even while iShowAddress stays set.
bool CGPSGadget::IsWireless() const {
    const int32_t kind = ReceiverKind();
    return kind == 0 || kind == 2;
}

void CGPSGadget::RefreshPureFix() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    iPureFix = tracker ? tracker->HasPureGpsFix() : 0;
}

// The flag moves only for a wireless receiver, but the redraw is requested either way.
void CGPSGadget::ToggleAddress() {
    if (IsWireless()) iShowAddress = !iShowAddress;
    Invalidate();
}

void CGPSGadget::Layout() {
    CTitledGadget::Layout();
    SetMessageTextId(KTextGpsStatus);
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(IsFeatureEnabled(KFeatureHideGpsInformation) ? -1 : KTextConfigure, -1);
    // Without a canvas there is no size to divide, so the hotspots below are not placed.
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    // Registered before the margin is taken off, so the background fill reaches the edges while
    // the parts inside stay 3 pixels clear.
    AddHotspot(KBody, body, KHotspotTouchable);
    body.Shrink(3, 3);
    const int32_t model = CurrentModelId();
    const int32_t lineHeight = FontHeight(GetFont(IsSmallModel(model) ? 8 : 2)) + 4;
    AddHotspot(KStatusLine, TRect(body.left, body.top, body.right, body.top + lineHeight), KHotspotTouchable);
    body.top += lineHeight;
    const int32_t r = body.bottom - body.top;
    int32_t f;
    // Height of the signal bars. The order of the tests matters: 640 by 200 and 320 by 208 must
    // come before the general height ranges, which would give them 88 and 82 instead of 62 and 64.
    // The last two cases take a share of the height left below the status line.
    if (h == 240) f = 72;
    else if (w == 640 && h == 200) f = 62;
    else if (h <= 128) f = h - 98;
    else if (w == 320 && h == 208) f = 64;
    else if (h <= 207) f = h - 112;
    else if (h <= 220) f = h - 126;
    else if (h < 320 || w < 320) f = w == 480 && h == 272 ? 108 : r * 36 / 100;
    else f = r * 45 / 100;
    // On very low canvases the subtraction goes negative, for example 90 - 98 = -8, which becomes
    // 0 here.
    f = std::clamp(f, 0, r);
    TRect bars(body.left, body.bottom - f, body.right, body.bottom);
    // Narrow screens give the side margin back to the bars, which need every pixel of width.
    if (w <= 176) bars.left -= 3, bars.right += 3;
    AddHotspot(KSignalBars, bars, 0);
    body.bottom -= f;
    // Position on the left, sky on the right; with an odd width the spare pixel goes to the sky.
    const int32_t half = (body.right - body.left) / 2;
    AddHotspot(KPosition, TRect(body.left, body.top, body.left + half, body.bottom), 0);
    AddHotspot(KSkyView, TRect(body.left + half, body.top, body.right, body.bottom), 0);
    // In lock mode 1 the focused button is shown as pressed, so a new layout has to restore that
    // from iFocus.
    if (LockMode() == 1) PressHotspot(iFocus == 0 ? KButton1 : KButton2);
    Invalidate();
}

void CGPSGadget::Update() {
    CTitledGadget::Update();
    if (!iEnvironment) return;
    const int32_t phase = iEnvironment->FlashMessage().iBlinkPhase;
    // Everything below runs once per phase change, which keeps the redraws to the blink rate
    // however often Update is called.
    if (phase == iLastPhase) return;
    iLastPhase = phase;
    // New receiver data since the last half second flips the activity mark.
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) {
        const int64_t received = tracker->Fix().iReceiveTime;
        // Both conditions are needed: the tracker must report new input, and its receive time must
        // differ from the one last counted. Only the lowest bit of iActivity is used, to choose
        // between two images.
        if (tracker->HasNewInput() && received != iLastReceiveTime) {
            iLastReceiveTime = received;
            ++iActivity;
        }
    }
    RefreshPureFix();
    HighlightHotspot(KBody);
    HighlightHotspot(KPosition);
    Invalidate();
}

void CGPSGadget::Draw() {
    RefreshPureFix();
    // This fills the whole body with the background, so it has to come before the status line and
    // the position, which are written on top.
    DrawSatellites();
    DrawStatusLine();
    DrawPosition();
    // The title and bottom bars and the flash message after the body, so
    // that a message over the body stays readable.
    CTitledGadget::Draw();
}

// Works inwards from the right edge: the activity mark first, then the clock to its left, and last
// the state text from the left edge. iFixTimeText and iStatusText are emptied before their
// conditions, so neither keeps an earlier frame's words.
void CGPSGadget::DrawStatusLine() {
    if (!iCanvas || !IsHotspotPresent(KStatusLine)) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const TRect line = GetHotspot(KStatusLine).Rect();
    const int32_t model = CurrentModelId();
    const CSpriteFont* font = GetFont(IsSmallModel(model) ? 4 : 0);
    const int32_t w = iCanvas->Width();
    // The activity mark.
    int32_t markLeft = line.right;
    // An even count picks image 89 and an odd one 88, so each counted arrival of data swaps the
    // picture.
    if (const CSprite* mark = GetImage(KActivityImages, 88 + (1 - (iActivity & 1)))) {
        if (IsSmallModel(model)) {
            markLeft = line.right - 28;
            iCanvas->DrawSpriteInRect(TRect(markLeft, line.top, line.right, line.bottom), mark, KIndexKey, 0);
        } else {
            markLeft = line.right - 14 - mark->Width();
            iCanvas->DrawSprite(TPoint(markLeft, line.top + (line.bottom - line.top - mark->Height()) / 2),
                                mark, 1);
        }
    }
    const int32_t foreground = Colour(95), background = Colour(91);
    SetTextColours(foreground, background);
    // The time of the fix.
    iFixTimeText[0] = 0;
    // The clock needs a canvas wider than 208 and a fix. The time is passed on as seconds of the
    // day, 12:34:56 being 45296, and a sum of 0 draws no clock.
    if (w > 208 && tracker && tracker->HasFix()) {
        const TDateTime& t = tracker->Fix().iDateTime;
        const int32_t seconds = t.iHour * 3600 + t.iMinute * 60 + t.iSecond;
        if (seconds > 0) {
            Tbuf<32> clock;
            FormatClockTime(clock, seconds, 12, nullptr);
            std::snprintf(iFixTimeText, sizeof(iFixTimeText), "%s UTC", clock.CStr());
            const int32_t width = iCanvas->MeasureText(iFixTimeText, font);
            // Clear of the activity mark, which is wider than its place.
            const int32_t right = std::min(line.right - 18, markLeft - 4);
            iCanvas->DrawTextLine(Tptr(iFixTimeText), right - width, line.top + FontHeight(font) / 2, font, 0);
        }
    }
    // The state of the receiver.
    iStatusText[0] = 0;
    const bool flight = tracker && tracker->IsFlightMode();
    // A text that cannot be found becomes an empty string, since a null pointer must not reach
    // "%s".
    auto text = [&](int32_t aNumber) {
        const char* t = GetText(aNumber);
        return t ? t : "";
    };
    const int32_t poor = w > 320 ? KTextPoorGpsLong : KTextPoorGpsShort;
    // The first matching case wins: a requested address comes before any fix state, and a pure fix
    // leaves the line empty.
    if (IsWireless() && iShowAddress) {
        // Starts as zeros, so a missing settings object or a short address prints 00 for the
        // absent bytes. Unsigned bytes keep values from 0x80 up at two hex digits.
        uint8_t a[6] = {};
        if (CGameSettings* settings = GetSettings()) {
            const Tptr address(settings->iDevices[0].Address());
            for (int32_t i = 0; i < 6 && i < address.Length(); ++i) a[i] = uint8_t(address.CharAt(i));
        }
        std::snprintf(iStatusText, sizeof(iStatusText), "BT %02x %02x %02x %02x %02x %02x", a[0], a[1], a[2], a[3],
                      a[4], a[5]);
    } else if (iPureFix) {
        // A pure fix needs no words.
    } else if (tracker && tracker->HasFix()) {
        const int32_t number = flight ? KTextFlightModeLong : tracker->HasGoodFix() ? poor : KTextConnecting;
        std::snprintf(iStatusText, sizeof(iStatusText), "%s", text(number));
    } else if (flight) {
        std::snprintf(iStatusText, sizeof(iStatusText), "%s (%s)", text(poor), text(KTextFlightMode));
    } else {
        std::snprintf(iStatusText, sizeof(iStatusText), "%s", text(poor));
    }
    if (iStatusText[0]) iCanvas->DrawTextLine(Tptr(iStatusText), line.left + 5, line.top + 5, font, 0);
    ResetTextStyle();
}

void CGPSGadget::DrawPosition() {
    if (!iCanvas || !IsHotspotPresent(KPosition)) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const TRect area = GetHotspot(KPosition).Rect();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    int32_t longitude = 0, latitude = 0, heading = 0, speed = 0;
    int32_t foreground = Colour(94);
    // A pure fix supplies the receiver's own numbers, which need converting to hundred-thousandths
    // of a degree. Otherwise the last known position is shown in colour 94; it is already in that
    // unit. Its speed is shown as 0 unless a replay is running, and without a tracker all values
    // stay 0.
    if (tracker && iPureFix) {
        const TGpsFix& fix = tracker->Fix();
        longitude = ReceiverToDegE5(fix.iLongitude);
        latitude = ReceiverToDegE5(fix.iLatitude);
        heading = fix.iHeading;
        speed = fix.iSpeedKmh;
        foreground = Colour(95);
    } else if (tracker) {
        longitude = tracker->GetLastKnownPosition().x;
        latitude = tracker->GetLastKnownPosition().y;
        heading = tracker->GetLastKnownHeading();
        speed = tracker->IsReplayActive() ? tracker->GetSpeed() : 0;
    }
    SetTextColours(foreground, Colour(91));
    int32_t x = area.left + 6, y = area.top + 2 - (h < 240 ? 2 : 0);
    int32_t size;
    // 640 by 200 has to be singled out first, because its height alone would select font 3.
    if ((w == 320 && h == 208) || (w == 640 && h == 200)) size = 16;
    else if (h <= 128) size = 1;
    else if (h < 208) size = 3;
    else size = 16;
    const CSpriteFont* font = GetFont(size);
    const int32_t pitch = FontHeight(font) + 2;
    // Emptied before the feature test, so hidden coordinates do not linger in the members.
    iLatitudeText[0] = iLongitudeText[0] = 0;
    if (!IsFeatureEnabled(KFeatureHideGpsInformation)) {
        const int32_t format = SettingsWord(KWordCoordinateFormat);
        CGeoData lat(format, CGeoData::ELatitude), lon(format, CGeoData::ELongitude);
        lat.SetValue(DegE5ToNmea(latitude));
        lon.SetValue(DegE5ToNmea(longitude));
        std::snprintf(iLatitudeText, sizeof(iLatitudeText), "%s", lat.FormatDefault());
        std::snprintf(iLongitudeText, sizeof(iLongitudeText), "%s", lon.FormatDefault());
        iCanvas->DrawTextLine(Tptr(iLatitudeText), x, y, font, 0);
        iCanvas->DrawTextLine(Tptr(iLongitudeText), x, y + pitch, font, 0);
    }
    // Moves down two lines even when the coordinates are hidden, so heading and speed keep their
    // place.
    y += 2 * pitch;
    CGameSettings* settings = GetSettings();
    // Metric is assumed when there are no settings.
    const int32_t metric = settings ? (settings->GetMetricUnits() ? 1 : 0) : 1;
    const char* unit = size == 16 ? (metric ? "k" : "m") : GetText(metric ? KTextKmh : KTextMph);
    std::snprintf(iSpeedLine, sizeof(iSpeedLine), "%3d%s", ShownSpeed(speed, metric), unit ? unit : "");
    // Speed shares its line with the heading drawn below. Wide screens place it 58 pixels after
    // the heading; narrow ones align it to 4 pixels from the right edge of the canvas.
    if (w > 176) {
        iCanvas->DrawTextLine(Tptr(iSpeedLine), x + 58, y, font, 0);
    } else {
        iCanvas->DrawTextLine(Tptr(iSpeedLine), w - 4 - iCanvas->MeasureText(iSpeedLine, font), y, font, 0);
    }
    HeadingText(heading, iHeadingLine, sizeof(iHeadingLine));
    iCanvas->DrawTextLine(Tptr(iHeadingLine), x, y, font, 0);
    ResetTextStyle();
}

// Serves both the sky view and the feet of the bars. The canvas is used unchecked, so callers must
// have tested it, as DrawSatellites does at its start.
void CGPSGadget::DrawSatelliteDisc(const TPoint& aCentre, int32_t aRadius, int32_t aFill, int32_t aText,
                                   int32_t aNumber) {
    const CSpriteFont* font = GetFont(0);
    iCanvas->FillCircle(aCentre, aRadius, aFill);
    char label[3];
    SatelliteLabel(aNumber, label);
    SetTextColours(aText, aFill);
    const int32_t width = iCanvas->MeasureText(label, font);
    iCanvas->DrawTextLine(Tptr(label), aCentre.x - width / 2, aCentre.y - FontHeight(font) / 2, font, 0);
    ResetTextStyle();
}

void CGPSGadget::DrawSatellites() {
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t background = Colour(91);
    const int32_t frame = Colour(iPureFix ? 92 : 94);
    iCanvas->FillRect(GetHotspot(KBody).Rect(), background, KFlatFill);
    // The table: the demonstration's wandering satellites while it runs,
    // nothing in flight mode.
    iSatelliteCount = 0;
    // Cleared first, so that without a tracker or in flight mode no satellite is left over from
    // the previous frame.
    std::memset(iSatellites, 0, sizeof(iSatellites));
    if (tracker) {
        // Must run before the table is copied below, or the frame would show the satellites of the
        // step before.
        if (tracker->IsReplayActive()) tracker->SimulateSatellites();
        if (!tracker->IsFlightMode()) {
            const TGpsFix& fix = tracker->Fix();
            // The count is held within the table, as it bounds the loop over iSatellites. The copy
            // uses this array's size, so the table in the fix must be no smaller.
            iSatelliteCount = std::clamp(fix.iSatelliteCount, 0, KGpsFixSatelliteCount);
            std::memcpy(iSatellites, fix.iSatellites, sizeof(iSatellites));
        }
    }
    // The sky view.
    TRect sky = GetHotspot(KSkyView).Rect();
    sky.Shrink(8, 2);
    if (w == 208 && h == 320) sky.Shrink(0, 12), sky.Move(0, 27);
    else if (w == 240 && h == 320) sky.Shrink(0, 12), sky.Move(0, 24);
    else if (w == 240 && h == 240) sky.Shrink(0, 2), sky.Move(12, 0);
    // Diameter of the largest circle that fits; a rectangle shrunk past nothing gives 0.
    const int32_t d = std::max(0, std::min(sky.right - sky.left, sky.bottom - sky.top));
    const TPoint centre = sky.Center();
    const CSpriteFont* letterFont = GetFont(2);
    if (w > 176) {
        // The outer circle is the horizon, the middle one 45 degrees of elevation, and the dot the
        // zenith. These radii follow the same scale as the satellite positions further down and
        // must change with it.
        iCanvas->DrawCircle(centre, d / 2, frame);
        iCanvas->DrawCircle(centre, d / 4, frame);
        iCanvas->DrawCircle(centre, 2, frame);
        const char* letters = GetText(KTextCompassLetters);
        if (letters) {
            // Top, bottom, right, left: N, S, E, W.
            const TPoint at[4] = {TPoint(centre.x, centre.y - d / 2), TPoint(centre.x, centre.y + d / 2),
                                  TPoint(centre.x + d / 2, centre.y), TPoint(centre.x - d / 2, centre.y)};
            // Read as unsigned, since the test for 171 to 175 could never succeed on a signed
            // char.
            const uint8_t* c = reinterpret_cast<const uint8_t*>(letters);
            for (int32_t i = 0; i < 4 && *c; ++i) {
                char letter[3] = {char(*c++), 0, 0};
                // A byte in this range belongs to the letter before it, so both are drawn as one.
                // The four compass points thus stay in step with the text, and a text that ends
                // early draws fewer letters.
                if (*c >= 171 && *c <= 175) letter[1] = char(*c++);
                // Half the larger of height and width, plus 2, encloses the letter. The filled
                // disc then interrupts the horizon circle behind it.
                const int32_t radius = std::max(FontHeight(letterFont), iCanvas->MeasureText(letter, letterFont)) / 2 + 2;
                iCanvas->FillCircle(at[i], radius, background);
                iCanvas->DrawCircle(at[i], radius, frame);
                SetTextColours(frame, background);
                iCanvas->DrawTextLine(Tptr(letter), at[i].x - iCanvas->MeasureText(letter, letterFont) / 2,
                                      at[i].y - FontHeight(letterFont) / 2, letterFont, 0);
                ResetTextStyle();
            }
        }
    }
    // The bars.
    TRect bars = GetHotspot(KSignalBars).Rect();
    bars.Shrink(w > 176 ? 4 : 2, 3);
    bars.Move(0, 2);
    const int32_t slots = w > 208 ? 14 : 11;
    // Each slot takes its width plus a gap of one pixel. With 225 pixels and 14 slots, 224 / 14 -
    // 1 = 15, and 14 times 16 fills 224. At least one pixel is kept.
    const int32_t slotWidth = std::max(1, (bars.right - bars.left - 1) / slots - 1);
    const CSpriteFont* font = GetFont(0);
    // Base radius of the discs, measured on "00" so that all two-digit labels share one size.
    const int32_t u = std::max(FontHeight(font), iCanvas->MeasureText("00", font)) / 2 + 3;
    // Satellites not in use are painted in the first pass and those in use in the second, so where
    // discs overlap the used ones lie on top. The slot limit applies to the sky view too: a
    // satellite without a slot is not plotted there either.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < std::min(iSatelliteCount, slots); ++i) {
            const TGpsSatellite& s = iSatellites[i];
            // Without a pure fix no satellite counts as used, whatever its own flag says.
            const bool used = s.iUsed && iPureFix;
            if (used != (pass == 1)) continue;
            // Negative values stand for data not received. One missing value is enough for the
            // light grey, unless the satellite is in use.
            const bool unknown = s.iAzimuth < 0 || s.iElevation < 0 || s.iSnr < 0;
            const int32_t fill = Colour(used ? 93 : unknown ? 98 : 94);
            const int32_t text = Colour(used ? 96 : 97);
            const TRect slot(bars.left + i * (slotWidth + 1), bars.top, bars.left + i * (slotWidth + 1) + slotWidth,
                             bars.bottom);
            iCanvas->DrawRect(slot, frame, 0);
            const int32_t inner = slot.bottom - slot.top - 2;
            // Reference line at the height of a signal ratio of 35, as 35 * 100 / 43 = 81. With 50
            // pixels inside, it lies 40 above the base. It is drawn before the bar, so a bar that
            // reaches it covers it.
            const int32_t mark = slot.bottom - 1 - inner * 81 / 99;
            iCanvas->DrawLine(TPoint(slot.left + 1, mark), TPoint(slot.right - 2, mark), frame, 1);
            // A slot without a satellite number keeps its empty frame and reference line.
            if (s.iPrn > 0) {
                // A ratio of 20 with 50 pixels inside gives 50 * 46 / 99 = 23 pixels. A negative
                // ratio counts as 0 and draws no bar.
                const int32_t filled = inner * BarShare(std::max(0, s.iSnr)) / 99;
                if (filled > 0) {
                    iCanvas->FillRect(TRect(slot.left + 1, slot.bottom - 1 - filled, slot.right - 1, slot.bottom - 1),
                                      fill, KFlatFill);
                }
                const TPoint foot(slot.left + slotWidth / 2, slot.bottom - ((FontHeight(font) + 2) / 2 + 3));
                // Narrow screens label only the satellites in use, with a disc one pixel smaller.
                if (w > 176) DrawSatelliteDisc(foot, u - 1, fill, text, s.iPrn);
                else if (used) DrawSatelliteDisc(foot, u - 2, fill, text, s.iPrn);
            }
            // Direction and elevation must both be known to plot a point; a missing signal ratio
            // alone does not prevent it.
            if (w > 176 && s.iPrn > 0 && s.iAzimuth >= 0 && s.iElevation >= 0) {
                // The distance from the centre shrinks as elevation grows: 0 degrees lies on the
                // outer circle, 90 at the centre. Azimuth runs clockwise from the top, hence sine
                // for x and a subtracted cosine for y, which grows downwards. With d = 100,
                // elevation 45 and azimuth 90, the point lies 25 pixels right of the centre.
                const double r = (90 - s.iElevation) * d / 180.0;
                const double a = s.iAzimuth * 3.141592653589793 / 180;
                const TPoint at(centre.x + int32_t(std::lround(r * std::sin(a))),
                                centre.y - int32_t(std::lround(r * std::cos(a))));
                DrawSatelliteDisc(at, u - 1, fill, text, s.iPrn);
            }
        }
    }
}

// Every code is consumed: all paths return 1. In lock mode 1 only left, right and select have an
// effect, the first two flipping the focus and select acting on the focused button, so the keys
// further down are not reached.
int32_t CGPSGadget::HandleCommand(int32_t aCode) {
    if (LockMode() == 1) {
        if (aCode == KKeyLeft || aCode == KKeyRight) iFocus = !iFocus;
        PressHotspot(iFocus == 0 ? KButton1 : KButton2);
        if (aCode == KKeySelect) {
            if (iFocus) OpenGadget(KUnitSettingsGadget, nullptr, KUnitSettingsCode);
            else Close();
        }
        Invalidate();
        return 1;
    }
    // Has to precede the switch, which acts on the adjusted code.
    AdjustKeyForHandedness(aCode);
    switch (aCode) {
        case 9:
        case 100: {
            if (CGameSettings* settings = GetSettings()) {
                int32_t& word = (*settings)[KWordCoordinateFormat];
                // Steps the coordinate format through 0, 1, 2 and back to 0; any other stored
                // value also restarts at 0. The word is a reference, so the setting itself changes
                // and DrawPosition uses it on the next draw.
                word = word == 0 ? 1 : word == 1 ? 2 : 0;
            }
            Invalidate();
            return 1;
        }
        case 13:
        case 14:
        case 19:
        case 99: OpenGadget(KUnitSettingsGadget, nullptr, KUnitSettingsCode); return 1;
        case 50:
        case 65:
        case 97: ToggleAddress(); return 1;
        default: Close(); return 1;  // 6, 8, 15, 27 and every other code
    }
}

// The base class handles the release first and names the hotspot hit. That index is returned in
// every case, including hits with no action here.
int32_t CGPSGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) Close();
    else if (index == KButton2) HandleCommand(99);
    else if (index == KStatusLine) ToggleAddress();
    return index;
}

// Results with other codes are ignored. Units and coordinate format are read from the settings at
// each draw, so no copy of them has to be renewed here.
void CGPSGadget::ChildResult(int32_t aCode) {
    if (aCode == KUnitSettingsCode) Prepare();
}
