/*
 * Implements three editing screens, for a time, a date and a number, that work on the opener's
 * record or, without one, on a record of their own. The clock collects the edit in iOffset,
 * seconds added to a base time, and writes the result in Finish; the date and the number change
 * the record at each step. In the clock and date screens a key or tap is checked by CanStep,
 * applied by StepField or ChangeDate, and followed by Layout, which works out afresh which arrows
 * are live. Drawing and tap handling rely on the hotspots and fonts Layout has set, so Layout must
 * run first.
 */
#include "screens/preferences/Setters.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/FlashMessages.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/language/LanguageHandler.h"
#include "foundation/time/WallClock.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KDay = 86400;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextCancel = 8;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextPoorGps = 160;      // StrErrPoorGpsLong
constexpr int32_t KTextEndOfMonth = 4487;  // StrDateEndOfMonth
constexpr int32_t KFlashPoorGps = 1502;
constexpr int32_t KArrowImages = 496;
constexpr int32_t KArrowUp = 99;
constexpr int32_t KArrowDown = 19;
constexpr int32_t KEditingColour = 212;
constexpr int32_t KWordClockFormat = 805;

int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }
int32_t TextWidth(const CSpriteFont* aFont, const char* aText) { return aFont ? aFont->TextWidth(aText) : 0; }

int32_t IsCloseKey(int32_t aCode) {
    return aCode == 6 || aCode == 8 || aCode == 15 || aCode == KKeyBack;
}

}  // namespace

// ---- the records --------------------------------------------------------------------------------------------

void TParamsClockSetter::Reset() {
    iMessageText = -1;
    iCaption = nullptr;
    iLiveClock = iTenMinuteCarry = iBackButton = iCancelButton = 0;
    iMinuteStep = 1;
    // -1 as a value is harmless: Start treats a negative time as midnight.
    iMinimum = iMaximum = iValue = -1;
    iCancelled = 0;
    iBlinkingColon = 1;
}

// iValue is left alone, so calling Reset on a used record keeps its last date.
void TParamsDateSetter::Reset() {
    iMessageText = -1;
    iBackButton = iCancelButton = 0;
    iMinimum = TCalDateTime();
    iMaximum = TCalDateTime();
    iCancelled = 0;
    iEndOfMonth = 0;
    iShowDay = iShowMonth = iShowYear = 1;
}

// ---- the clock setter ---------------------------------------------------------------------------------------

CClockSetter::CClockSetter(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 23) {
    iClassName = "CClockSetter";
}

void CClockSetter::Start(void* aParameters) {
    iRecord = aParameters ? static_cast<TParamsClockSetter*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    TParamsClockSetter& r = *iRecord;
    if (r.iLiveClock) {
        // The word stays 1 while the device's clock is being edited; Finish and Cancel both put it
        // back to 0, so a new way out of the screen has to do the same.
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordLiveEdit] = 1;
    }
    iFocus = iDigitPosition = iEditing = 0;
    // A step below a minute would never move the minutes.
    iStep = std::max(1, r.iMinuteStep) * 60;
    // The added maximum stops upward steps at midnight. From 23:00 an hour more gives 86400, which
    // CanStep refuses, whereas a record without limits wraps to 00:00.
    if (r.iMinimum != -1 && r.iMaximum == -1) r.iMaximum = KDay;
    if (!r.iLiveClock) {
        const int32_t value = std::max(0, r.iValue);
        // Rounds up to a whole step in the opener's record itself, so even a cancelled edit leaves
        // the rounded time there. With a five-minute step 07:03 is 25380; (25380 + 299) / 300 is
        // 85, and 85 * 300 = 25500 is 07:05.
        r.iValue = (value + iStep - 1) / iStep * iStep;
    }
    Prepare();
}

void CClockSetter::Prepare() {
    SetTitleColourScheme(0);
    // The pending change has to be dropped before Layout, because CanStep counts iOffset when it
    // decides which arrows are live.
    iOffset = 0;
    Layout();
}

// 0 shows 24 hours; 1 and 2 show 12 hours, and Draw adds AM or PM for 1. Other values of the
// settings word count as 0.
int32_t CClockSetter::ClockFormat() const {
    const int32_t format = SettingsWord(KWordClockFormat);
    return format == 1 || format == 2 ? format : 0;
}

int32_t CClockSetter::HasSecondButton() const {
    return iRecord && !iRecord->iLiveClock && (iRecord->iCancelButton || iRecord->iBackButton);
}

// In live mode the clock is read anew at each call, so the shown time runs on while iOffset stays
// the same. In value mode the result is a whole number of steps and can be 86400, for example from
// 23:58 with a five-minute step; ShownTime turns that into 00:00.
int32_t CClockSetter::BaseTime() const {
    if (iRecord && iRecord->iLiveClock) {
        int32_t now = 0;
        GetTimeOfDay(now);
        return now;
    }
    const int32_t value = iRecord ? std::max(0, iRecord->iValue) : 0;
    return (value + iStep - 1) / iStep * iStep;
}

int32_t CClockSetter::ShownTime() const { return (BaseTime() + iOffset) % KDay; }

// Tells whether a step stays within the record's limits; without limits it is allowed. Callers
// must ask before StepField, which does not check limits itself.
int32_t CClockSetter::CanStep(int32_t aField, int32_t aDirection) const {
    if (!iRecord) return 0;
    // Wraps the field number into 0 to 2, also when it is negative.
    const int32_t field = ((aField % 3) + 3) % 3;
    const int32_t amount = field == KFieldHours ? 3600 : field == KFieldTens ? 600 : iStep;
    const int32_t base = iRecord->iLiveClock ? BaseTime() : iRecord->iValue;
    // The current time is brought into one day first, but the sum is not wrapped, so a step across
    // midnight shows up as a value below 0 or from 86400 on and can be compared with the limits.
    const int32_t candidate = (base + iOffset + KDay) % KDay + aDirection * amount;
    // The maximum is exclusive and the minimum inclusive. With a maximum of 18:00 (64800), an hour
    // up from 17:00 gives exactly 64800 and is refused.
    if (aDirection > 0 && iRecord->iMaximum != -1 && candidate >= iRecord->iMaximum) return 0;
    if (aDirection < 0 && iRecord->iMinimum != -1 && candidate < iRecord->iMinimum) return 0;
    return 1;
}

// Splits the shown time into hour and minute, changes one of them, and turns the result back into
// an offset from the base time. The base itself is not touched, so the edit can still be dropped.
void CClockSetter::StepField(int32_t aOperation, int32_t aField, int32_t aDigit) {
    const int32_t b = (BaseTime() / 60) % 1440;
    // The offset is rounded to whole minutes, since one taken from the GPS receiver may contain
    // seconds. The extra 1440 does not affect the remainders below.
    const int32_t t = (iOffset + 30) / 60 + b + 1440;
    int32_t m = t % 60;
    int32_t h = (t / 60) % 24;
    const int32_t stepMinutes = iStep / 60;
    const int32_t carry = iRecord && iRecord->iTenMinuteCarry;
    if (aOperation == KOpUp) {
        switch (aField) {
            case KFieldHours: h = (h + 1) % 24; break;
            case KFieldTens:
                // With carry 07:50 goes to 08:00; without it the tens turn over within the hour
                // and 07:50 goes to 07:00.
                if (carry && m >= 50) m -= 50, ++h;
                else m = (m + 10) % 60;
                break;
            case KFieldMinutes:
                m += stepMinutes;
                // Unlike the tens, the minute field carries into the hour whatever iTenMinuteCarry
                // says. An hour of 24 is wrapped at the end.
                if (m >= 60) m -= 60, ++h;
                break;
            case KFieldAmPm: h = (h + 12) % 24; break;
            default: break;
        }
    } else if (aOperation == KOpDown) {
        switch (aField) {
            case KFieldHours: h = (h + 23) % 24; break;
            case KFieldTens:
                // The mirror case: 07:05 becomes 06:55 with carry and 07:55 without. An hour of -1
                // is allowed here, because the offset formula at the end wraps it.
                if (carry && m < 10) m += 50, --h;
                else m = (m + 50) % 60;
                break;
            case KFieldMinutes:
                m -= stepMinutes;
                if (m < 0) m += 60, --h;
                break;
            case KFieldAmPm:
                if (LockMode() == 1) h = (h + 12) % 24;
                break;
            default: break;
        }
    } else if (aOperation == KOpDigit && aDigit >= 0 && aDigit <= 9) {
        // A digit replaces one place of the 24-hour time, even while a 12-hour clock is shown.
        // HandleCommand moves iDigitPosition on afterwards.
        switch (iDigitPosition) {
            case 0: h = aDigit * 10 + h % 10; break;
            case 1: h = h / 10 * 10 + aDigit; break;
            case 2: m = aDigit * 10 + m % 10; break;
            case 3: m = m / 10 * 10 + aDigit; break;
            default: break;
        }
        // A half-typed hour may be too large: 2 typed over 09 gives 29, held at 23, and a
        // following 0 then gives 20.
        h = std::min(h, 23);
        m = std::min(m, 59);
    }
    // Minutes from the base to the new time, wrapped into one day and made non-negative. From a
    // base of 07:05 (425) to 08:05 this is (32 * 60 - 425 + 5) % 1440 = 60, an offset of 3600.
    // From 00:00 five minutes down, hour -1 and minute 55 give 1435, which is 23:55.
    iOffset = ((((h + 24) * 60 - b + m) % 1440 + 1440) % 1440) * 60;
    Layout();
}

// Places everything for the current canvas size and the current time. It runs after each edit as
// well as at the start, so hotspots that no longer apply are removed and not just left out.
void CClockSetter::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    const TParamsClockSetter& r = *iRecord;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    SetMessageTextId(r.iMessageText);
    SetTitle(-1, KTextFinished, 0);
    const int32_t second = r.iLiveClock ? -1 : r.iCancelButton ? KTextCancel : r.iBackButton ? KTextBack : -1;
    SetExtraButtons(second, -1);
    // The body starts as the whole screen, and the title bar and bottom button calls work on it in
    // turn; the clock is placed in what they leave, so their order before the body hotspot
    // matters.
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, r.iLiveClock ? 0 : 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    if (r.iCaption) {
        const int32_t fifth = (body.bottom - body.top) / 5;
        AddHotspot(KCaption, TRect(body.left, body.top, body.right, body.top + fifth), 0);
        // The caption takes the top fifth, and the clock is then centred in the remainder.
        body.top += fifth;
    } else {
        RemoveHotspot(KCaption);
    }
    iDigitFont = 15, iAmPmFont = 8;
    // The smallest screens are tested first, as each later test would match them too. A 320 x 240
    // screen matches none and keeps fonts 15 and 8.
    if (w <= 128) iDigitFont = 10, iAmPmFont = 1;
    else if (w <= 160 || h <= 160) iDigitFont = 12, iAmPmFont = 5;
    else if (w < 240) iDigitFont = 14, iAmPmFont = 8;
    iCaptionFont = w <= 320 ? 5 : 8;
    const CSpriteFont* digits = GetFont(iDigitFont);
    iDigitWidth = TextWidth(digits, "9");
    // Half a space plus 2, at least 4, plus 3: a space 10 pixels wide gives 7 + 3 = 10, and the
    // gap is never below 7.
    iGap = std::max(4, TextWidth(digits, " ") / 2 + 2) + 3;
    // Four digit cells and four gaps: one between the hour digits, two around the colon, one
    // between the minute digits.
    int32_t width = 4 * iDigitWidth + 4 * iGap;
    const int32_t amPmWidth = TextWidth(GetFont(iAmPmFont), "AM");
    if (HasAmPm()) width += amPmWidth + iGap / 2;
    const int32_t height = FontHeight(digits);
    const TRect box = CentreRect(body, TPoint(width, height));
    AddHotspot(KClockBox, box, 0);
    if (HasAmPm()) {
        AddHotspot(KAmPm, TRect(box.right - amPmWidth, box.top, box.right, box.bottom), KHotspotTouchable, "AM_PM");
    } else {
        RemoveHotspot(KAmPm);
    }
    const int32_t arrowHeight = w >= 480 && h >= 272 ? 45 : 32;
    const int32_t x0 = box.left;
    // These left edges repeat the digit positions in Draw, so a change to the spacing must be made
    // in both places. The zero heights are placeholders; the loop below takes just left and right
    // from them.
    const TRect columns[3] = {
        TRect(x0, 0, x0 + 2 * iDigitWidth + iGap, 0),                                      // both hour digits
        TRect(x0 + 2 * iDigitWidth + 3 * iGap, 0, x0 + 3 * iDigitWidth + 3 * iGap, 0),     // minute tens
        TRect(x0 + 3 * iDigitWidth + 4 * iGap, 0, x0 + 4 * iDigitWidth + 4 * iGap, 0),     // minute units
    };
    // Script names count from the minute arrow: 2 hours, 1 ten minutes, 0 minutes.
    static const char* const KUpNames[3] = {"UP_2", "UP_1", "UP_0"};
    static const char* const KDownNames[3] = {"DW_2", "DW_1", "DW_0"};
    for (int32_t field = 0; field < 3; ++field) {
        const TRect up(columns[field].left, box.top - 6 - arrowHeight, columns[field].right, box.top - 6);
        const TRect down(columns[field].left, box.bottom + 6, columns[field].right, box.bottom + 6 + arrowHeight);
        // An arrow whose step is refused keeps its hotspot but loses its flags, and DrawArrow
        // draws it dimmed on that account.
        const int32_t upFlags = CanStep(field, 1) ? KHotspotTouchable | KHotspotRepeatFast : 0;
        const int32_t downFlags = CanStep(field, -1) ? KHotspotTouchable | KHotspotRepeatFast : 0;
        AddHotspot(KHourUp + field, up, upFlags, KUpNames[field]);
        AddHotspot(KHourDown + field, down, downFlags, KDownNames[field]);
    }
    Invalidate();
}

void CClockSetter::Update() {
    CTitledGadget::Update();
    // The blink phase: the colon blinks and the live clock moves on.
    if (iEnvironment && iEnvironment->FlashMessage().iBlinkChanged) HighlightHotspot(KBody), iDirty = 1;
}

void CClockSetter::DrawArrow(int32_t aHotspot, int32_t aUp, int32_t aField) {
    if (!IsHotspotPresent(aHotspot)) return;
    // Focus values from 3 on belong to AM/PM and the buttons, so none of the arrows is framed
    // then.
    const TRect rect = GetHotspot(aHotspot).Rect();
    // The field with the keyboard focus: a frame round its arrows.
    if (iFocus == aField) iCanvas->DrawRect(rect, iEditing ? KEditingColour : KIndexWhite, 0);
    const CSprite* image = GetImage(KArrowImages, aUp ? KArrowUp : KArrowDown);
    if (!image) return;
    const TRect at = CentreRect(rect, TPoint(image->Width(), image->Height()));
    if (HotspotHasFlags(aHotspot, KHotspotTouchable)) iCanvas->DrawSprite(TPoint(at.left, at.top), image, 1);
    else iCanvas->DrawSpriteDimmed(TPoint(at.left, at.top), image, 1);
}

void CClockSetter::Draw() {
    if (!iCanvas || !iRecord) return;
    if (IsHotspotPresent(KBody)) {
        const TRect body = GetHotspot(KBody).Rect();
        DrawThemedBox(body, 3);
        const int32_t colour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
        if (iRecord->iCaption && IsHotspotPresent(KCaption)) {
            DrawTextInWidth(GetHotspot(KCaption).Rect(), Tptr(iRecord->iCaption), iCaptionFont, colour);
        }
        const int32_t shown = ShownTime();
        int32_t hour = shown / 3600, minute = shown / 60 % 60;
        const int32_t format = ClockFormat();
        const int32_t pm = hour >= 12;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (format != 0) hour = hour % 12 == 0 ? 12 : hour % 12;
        const TRect box = GetHotspot(KClockBox).Rect();
        const CSpriteFont* digits = GetFont(iDigitFont);
        const int32_t x0 = box.left;
        const int32_t xs[4] = {x0, x0 + iDigitWidth + iGap, x0 + 2 * iDigitWidth + 3 * iGap,
                               x0 + 3 * iDigitWidth + 4 * iGap};
        const int32_t values[4] = {hour / 10, hour % 10, minute / 10, minute % 10};
        // The second colour is read back from the canvas at the middle of the clock, so the themed
        // box must have been drawn before this.
        SetTextColours(colour, iCanvas->ReadPixelColour(box.Center()));
        for (int32_t i = 0; i < 4; ++i) {
            // Each digit is drawn alone, centred in a cell as wide as a 9, so the others stay in
            // place when one changes.
            char digit[2] = {char('0' + values[i]), 0};
            TTextExtent extent;
            DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(digit),
                         TRect(xs[i], box.top, xs[i] + iDigitWidth, box.bottom), digits);
        }
        // The colon is left out in one of the blink phases, but not when the record turns blinking
        // off or the display is fixed.
        const bool blinkOff = iRecord->iBlinkingColon && iEnvironment && !UiState().iFixedDisplay &&
                              iEnvironment->FlashMessage().iBlinkPhase == 0;
        if (!blinkOff) {
            TTextExtent extent;
            // The middle of the double gap: the hour digits end at 2 cells and 1 gap, and the
            // minutes begin at 2 cells and 3 gaps.
            const int32_t cx = x0 + 2 * iDigitWidth + 2 * iGap;
            DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(":"), TRect(cx - iGap, box.top, cx + iGap, box.bottom),
                         digits);
        }
        if (format == 1 && IsHotspotPresent(KAmPm)) {
            TTextExtent extent;
            DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(pm ? "PM" : "AM"), GetHotspot(KAmPm).Rect(),
                         GetFont(iAmPmFont));
        }
        ResetTextStyle();
        for (int32_t field = 0; field < 3; ++field) {
            DrawArrow(KHourUp + field, 1, field);
            DrawArrow(KHourDown + field, 0, field);
        }
    }
    CTitledGadget::Draw();
}

// Applies the pending offset. In live mode the edited time goes to SetTimeZoneFromLocal; in value
// mode it goes into the record, where Close still holds it within the limits.
void CClockSetter::Finish() {
    TParamsClockSetter& r = *iRecord;
    CGameSettings* settings = GetSettings();
    if (r.iLiveClock) {
        int32_t now = 0;
        // The clock is read again, so time that passed during the edit is included.
        GetTimeOfDay(now);
        const int32_t before = GetTimeZoneOffset();
        SetTimeZoneFromLocal(uint32_t((iOffset + now) % KDay));
        // Saving is scheduled just when the zone offset really changed.
        if (GetTimeZoneOffset() != before && iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    } else {
        // 23:30 with an hour added is 84600 + 3600 = 88200, stored as 1800, which is 00:30.
        r.iValue = (r.iValue + iOffset + KDay) % KDay;
    }
    if (settings) (*settings)[KWordLiveEdit] = 0;
    Close();
}

// The pending offset is simply not applied. Start does not clear iCancelled, so an opener that
// reuses a record must reset the flag itself. Callers make sure iRecord is set.
void CClockSetter::Cancel() {
    if (!iRecord->iLiveClock) iRecord->iCancelled = 1;
    if (CGameSettings* settings = GetSettings()) (*settings)[KWordLiveEdit] = 0;
    Close();
}

void CClockSetter::Close() {
    // Every way out leaves the value within the limits.
    if (iRecord) {
        TParamsClockSetter& r = *iRecord;
        // Typed digits are not checked by CanStep and can pass a limit, which is caught here. A
        // typed 19:00 with a maximum of 18:00 is stored as 18:00, the limit itself being allowed
        // here. The minimum is applied last and wins if the two cross.
        if (r.iMaximum != -1 && r.iValue > r.iMaximum) r.iValue = r.iMaximum;
        if (r.iMinimum != -1 && r.iValue < r.iMinimum) r.iValue = r.iMinimum;
    }
    CTitledGadget::Close();
}

// Sets iOffset so that the shown time equals the receiver's time moved into the local zone.
// Nothing is stored until Finish.
void CClockSetter::TakeGpsTime() {
    TDateTime fix;
    // A time the receiver did not mark valid counts only well inside the day.
    const int32_t valid = GetGpsDateTime(fix, 0) == 3;
    // Seconds of the day, rounded to the nearest second; a fraction of half a second or more
    // counts as one.
    const int32_t t = fix.iHour * 3600 + fix.iMinute * 60 + fix.iSecond + (fix.iMicroSecond >= 500000 ? 1 : 0);
    if (!valid && (t < 1800 || t > 86340)) {
        FlashTextById(KTextPoorGps, KFlashPoorGps);
        return;
    }
    int32_t now = 0;
    GetTimeOfDay(now);
    int32_t offset = t - now;
    const int32_t local = GetTimeZoneOffset();
    // The zone offset is cut to whole half hours and turned into seconds: 330 gives 11 * 1800 =
    // 19800. An unknown zone counts as one hour.
    offset += local == KTimeZoneUnknown ? 3600 : local / 30 * 1800;
    // Four days are added to keep the sum positive before the remainder. A fix of 10:00 with the
    // device at 11:02 and a zone offset of 60 gives 36000 - 39720 + 3600 = -120, stored as 86280,
    // and the clock shows 11:00.
    iOffset = (offset + 345600) % KDay;
    Layout();
}

// Walks a ring of six stops: the three fields, AM/PM (3), the second button (4) and the finish
// button (5). Stops that are not on the screen are skipped, so with neither present the ring goes
// from 2 straight to 5.
void CClockSetter::MoveLockFocus(int32_t aDirection) {
    for (int32_t i = 0; i < 6; ++i) {
        iFocus = (iFocus + aDirection + 6) % 6;
        if (iFocus == 3 && !HasAmPm()) continue;
        if (iFocus == 4 && !HasSecondButton()) continue;
        break;
    }
    Invalidate();
}

// In lock mode, select and the left and right keys have their own meaning: they walk the ring,
// switch editing on and off or press the focused button. Other keys fall through to the ordinary
// handling below.
int32_t CClockSetter::HandleCommand(int32_t aCode) {
    if (!iRecord) return 0;
    int32_t code = aCode;
    // The key is adjusted before any comparison, so the tests below see the adjusted code.
    AdjustKeyForHandedness(code);
    const int32_t live = iRecord->iLiveClock;
    if (LockMode() == 1) {
        if (code == KKeySelect) {
            if (iFocus == 3) {
                if (CanStep(KFieldHours, 1)) StepField(KOpUp, KFieldAmPm, 0);
            } else if (iFocus == 4) {
                Cancel();
            } else if (iFocus == 5) {
                Finish();
            } else {
                iEditing = !iEditing;
                Invalidate();
            }
            return 0;
        }
        if (code == KKeyLeft || code == KKeyRight) {
            if (iEditing && iFocus <= 2) {
                // While a field is being edited, left raises it and right lowers it.
                const int32_t direction = code == KKeyLeft ? 1 : -1;
                if (CanStep(iFocus, direction)) StepField(direction > 0 ? KOpUp : KOpDown, iFocus, 0);
            } else {
                MoveLockFocus(code == KKeyRight ? 1 : -1);
            }
            return 0;
        }
    } else {
        // Editing exists in lock mode alone; clearing it here also brings the focus frame back to
        // its normal colour.
        iEditing = 0;
    }
    if (IsCloseKey(code)) {
        Cancel();
        return 0;
    }
    switch (code) {
        case KKeySelect:
        case 14: Finish(); return 0;
        case KKeyUp:
        case KKeyDown: {
            const int32_t direction = code == KKeyUp ? 1 : -1;
            // A focus left on AM/PM or on a button has no field of its own, so the hours are
            // stepped.
            const int32_t field = iFocus <= 2 ? iFocus : KFieldHours;
            if (CanStep(field, direction)) StepField(direction > 0 ? KOpUp : KOpDown, field, 0);
            return 0;
        }
        case KKeyPageUp:
        case KKeyPageDown: {
            const int32_t direction = code == KKeyPageUp ? 1 : -1;
            if (CanStep(KFieldHours, direction)) StepField(direction > 0 ? KOpUp : KOpDown, KFieldHours, 0);
            return 0;
        }
        case KKeyLeft: iFocus = (iFocus + 2) % 3; Invalidate(); return 0;
        case KKeyRight: iFocus = (iFocus + 1) % 3; Invalidate(); return 0;
        // Space drops the pending change and shows the base time again.
        case ' ': iOffset = 0; Layout(); return 0;
        case 'A':
        case 'a':
        case 'P':
        case 'p': StepField(KOpUp, KFieldAmPm, 0); return 0;
        case 'S':
        case 's':
            if (live) TakeGpsTime();
            return 0;
        default: break;
    }
    if (code >= '0' && code <= '9') {
        // The digit is applied before the position moves on. Typing 0, 7, 3, 0 over 15:42 shows
        // 05:42, 07:42, 07:32 and 07:30; a fifth digit starts at the hour tens again.
        StepField(KOpDigit, 0, code - '0');
        iDigitPosition = (iDigitPosition + 1) % 4;
        return 0;
    }
    return CTitledGadget::HandleCommand(code);
}

int32_t CClockSetter::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (!iRecord) return index;
    switch (index) {
        case KButton1: HandleCommand(KKeySelect); break;
        case KButton2: HandleCommand(iRecord->iLiveClock ? 's' : KKeyBack); break;
        case KHourUp:
        case KTenUp:
        case KMinuteUp:
            // The distance from KHourUp is the field number, so the three hotspot numbers must
            // stay consecutive and in field order. CanStep is asked again because a live clock has
            // moved on since Layout.
            if (CanStep(index - KHourUp, 1)) StepField(KOpUp, index - KHourUp, 0);
            break;
        case KHourDown:
        case KTenDown:
        case KMinuteDown:
            if (CanStep(index - KHourDown, -1)) StepField(KOpDown, index - KHourDown, 0);
            break;
        case KAmPm: StepField(KOpUp, KFieldAmPm, 0); break;
        default: break;
    }
    return index;
}

void CClockSetter::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    const int32_t shown = ShownTime();
    int32_t hour = shown / 3600;
    // The script gets the hour as it is drawn, so 13 is reported as 1 on a 12-hour clock.
    if (ClockFormat() != 0) hour = hour % 12 == 0 ? 12 : hour % 12;
    aWriter.WriteInt("hour", hour);
    aWriter.WriteInt("min", shown / 60 % 60);
    const int32_t amPm = KAmPm;
    if (IsHotspotPresent(KAmPm) && GetHotspot(KAmPm).iScriptName >= 0) {
        aWriter.WriteString("am_pm", UiState().iScriptNames.Get(GetHotspot(amPm).iScriptName));
    }
}

// ---- the date setter -------------------------------------------------------------------------------------------

namespace {
// Months and days count from 0 in these dates, so the last day of a month has iDay equal to this
// result less one.
int32_t DaysOf(const TCalDateTime& aDate) { return DaysInMonth(aDate.iYear, aDate.iMonth); }
}  // namespace

Tptr TScreenDateTexts::String(int32_t aNumber) const {
    TLanguageHandler* language = iEnvironment ? iEnvironment->GetLanguageHandler() : nullptr;
    // A missing handler or string becomes empty text, so callers get a usable pointer either way.
    const char* text = language ? language->String(aNumber) : nullptr;
    return Tptr(text ? text : "");
}

int32_t TScreenDateTexts::Language() const { return iEnvironment ? iEnvironment->SettingsWord(2) : 0; }

CDateSetter::CDateSetter(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, 24), iDateTexts(aEnvironment), iFormatter(&iDateTexts) {
    iClassName = "CDateSetter";
}

// Works out which fields appear and in what order. The locale's date order is used unless
// iEndOfMonth asks for the fixed one, and hidden fields are then squeezed out.
void CDateSetter::Start(void* aParameters) {
    iRecord = aParameters ? static_cast<TParamsDateSetter*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    const TParamsDateSetter& r = *iRecord;
    int32_t order[3] = {KKindDay, KKindMonth, KKindYear};
    if (!r.iEndOfMonth) {
        int32_t found[3] = {-1, -1, -1};
        iFormatter.DateFieldOrder(found, 0);
        // A format that does not name all three keeps day, month, year.
        const bool complete = found[0] >= 0 && found[1] >= 0 && found[2] >= 0 && found[0] != found[1] &&
                              found[1] != found[2] && found[0] != found[2];
        if (complete) std::copy(found, found + 3, order);
    }
    const int32_t shown[3] = {r.iShowDay, r.iShowMonth, r.iShowYear};
    iCount = 0;
    for (int32_t kind : order) {
        // The kind serves as index into shown, so the kind values must stay in step with its day,
        // month, year order. With the year hidden iCount is 2 and the remaining fields move
        // together.
        if (shown[kind]) iOrder[iCount++] = kind;
    }
    iFocus = iDigitPosition = iEditing = 0;
    SetTitleColourScheme(0);
    Prepare();
}

int32_t CDateSetter::IsLastDayShown() const {
    return iRecord && iRecord->iEndOfMonth && iRecord->iValue.iDay == DaysOf(iRecord->iValue) - 1;
}

// Tries the step on a copy and compares it with the limits. Positions beyond the visible fields
// give 0, so callers may pass a focus that rests on a button.
int32_t CDateSetter::CanStep(int32_t aPosition, int32_t aDirection) const {
    if (!iRecord || aPosition < 0 || aPosition >= iCount) return 0;
    TCalDateTime candidate = iRecord->iValue;
    switch (iOrder[aPosition]) {
        case KKindDay: candidate.AddDays(aDirection); break;
        case KKindMonth: candidate.AddMonths(aDirection); break;
        default: candidate.AddYears(aDirection); break;
    }
    const TParamsDateSetter& r = *iRecord;
    // As in the clock, the maximum is exclusive: with 1 June as maximum, a day up from 31 May is
    // refused. A null date means no limit.
    if (aDirection > 0 && !r.iMaximum.IsNull() && TCalDateTime::IsNotBefore(candidate, r.iMaximum)) return 0;
    if (aDirection < 0 && !r.iMinimum.IsNull() && TCalDateTime::IsBefore(candidate, r.iMinimum)) return 0;
    return 1;
}

// Steps the field at a position or, for a digit, replaces one place of the date. The position does
// not matter for digits: they run through year, month and day in that order, whatever order the
// screen shows.
void CDateSetter::ChangeDate(int32_t aOperation, int32_t aPosition, int32_t aAmount) {
    if (!iRecord) return;
    TParamsDateSetter& r = *iRecord;
    TCalDateTime value = r.iValue;
    if (aOperation == KOpStep) {
        switch (FieldKind(aPosition)) {
            case KKindDay: value.AddDays(aAmount); break;
            case KKindMonth: value.AddMonths(aAmount); break;
            case KKindYear: value.AddYears(aAmount); break;
            default: return;
        }
    } else if (aAmount >= 0 && aAmount <= 9) {
        const int32_t d = aAmount;
        // Month and day are edited counting from 1, as the user types them, and turned back below.
        int32_t month = value.iMonth + 1;
        int32_t day = value.iDay + 1;
        switch (iDigitPosition) {
            // Typing 2, 0, 1, 5 over 1998 gives 2998, 2098, 2018 and 2015, each digit leaving the
            // other places as they are.
            case 0: value.iYear = d * 1000 + value.iYear % 1000; break;
            case 1: value.iYear = value.iYear / 1000 * 1000 + d * 100 + value.iYear % 100; break;
            case 2: value.iYear = value.iYear / 100 * 100 + d * 10 + value.iYear % 10; break;
            case 3: value.iYear = value.iYear / 10 * 10 + d; break;
            case 4: month = d * 10 + month % 10; break;
            case 5: month = month / 10 * 10 + d; break;
            case 6: day = d * 10 + day % 10; break;
            case 7: day = day / 10 * 10 + d; break;
            default: break;
        }
        // A half-typed month is held within the year: 1 typed over 05 gives 15, held at 12, and a
        // following 1 then makes it 11.
        value.iMonth = std::clamp(month, 1, 12) - 1;
        if (day >= 1 && day <= 31) value.iDay = day - 1;
        // Changing the year or month can leave a day the month lacks. 31 January with the month
        // typed as 2 becomes 28 February in a common year.
        value.iDay = std::min(value.iDay, DaysOf(value) - 1);
    }
    if (!r.iMaximum.IsNull() && TCalDateTime::IsNotBefore(value, r.iMaximum)) value = r.iMaximum;
    // Checked after the maximum, so the minimum wins if the limits contradict each other.
    if (!r.iMinimum.IsNull() && TCalDateTime::IsBefore(value, r.iMinimum)) value = r.iMinimum;
    // The opener's record changes at once. Cancelling later sets a flag but does not bring the old
    // date back, so an opener that needs it must keep a copy.
    r.iValue = value;
    Layout();
}

void CDateSetter::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    const TParamsDateSetter& r = *iRecord;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    SetMessageTextId(r.iMessageText);
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(r.iCancelButton ? KTextCancel : r.iBackButton ? KTextBack : -1, -1);
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    const int32_t third = (body.bottom - body.top) / 3;
    AddHotspot(KCaption, TRect(body.left, body.top, body.right, body.top + third), 0);
    iFont = w <= 160 || h <= 160 ? 1 : w < 240 ? 5 : 8;
    iCaptionFont = w <= 320 ? 5 : 8;
    TRect rest(body.left, body.top + third, body.right, body.bottom);
    // The lowest sixth stays free below the arrows. With a body 180 high the caption takes 60 and
    // the columns 100 of the remaining 120.
    rest.bottom -= (rest.bottom - rest.top) / 6;
    // With all fields hidden this avoids a division by zero.
    const int32_t count = std::max(1, iCount);
    const int32_t columnWidth = (rest.right - rest.left) / count;
    const int32_t height = rest.bottom - rest.top;
    // The down arrows' numbers depend on iCount, so the old set is removed in full before the new
    // one is added; otherwise an up arrow's number could still carry an old down arrow.
    for (int32_t i = 0; i < 3; ++i) {
        RemoveHotspot(KFirstValue + i);
        RemoveHotspot(KFirstArrow + i);
        RemoveHotspot(KFirstArrow + 3 + i);
    }
    for (int32_t i = 0; i < iCount; ++i) {
        const TRect column(rest.left + i * columnWidth, rest.top, rest.left + (i + 1) * columnWidth, rest.bottom);
        const int32_t narrow = columnWidth / 5;
        const TRect up(column.left + narrow, column.top, column.right - narrow, column.top + height / 3);
        const TRect down(column.left + narrow, column.bottom - height / 3, column.right - narrow, column.bottom);
        const TRect value(column.left, up.bottom, column.right, down.top);
        AddHotspot(KFirstValue + i, value, 0);
        char name[16];
        std::snprintf(name, sizeof name, "UP_%d", int(i));
        AddHotspot(KFirstArrow + i, up, CanStep(i, 1) ? KHotspotTouchable | KHotspotRepeatFast : 0, name);
        std::snprintf(name, sizeof name, "DW_%d", int(i));
        // Down arrows follow directly after the iCount up arrows; DrawField and PointerUp count in
        // the same way.
        AddHotspot(KFirstArrow + iCount + i, down, CanStep(i, -1) ? KHotspotTouchable | KHotspotRepeatFast : 0,
                   name);
    }
    Invalidate();
}

void CDateSetter::DrawField(int32_t aPosition) {
    const TParamsDateSetter& r = *iRecord;
    const TRect rect = GetHotspot(KFirstValue + aPosition).Rect();
    const int32_t colour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
    if (aPosition == iFocus) iCanvas->DrawRect(rect, iEditing ? KEditingColour : KIndexWhite, 0);
    Tbuf<64> text;
    switch (iOrder[aPosition]) {
        case KKindDay:
            // In end-of-month mode the last day is shown as words, so it reads the same for months
            // of different length.
            if (IsLastDayShown()) text.CopyZ(GetText(KTextEndOfMonth));
            else text.Num(r.iValue.iDay + 1);
            break;
        case KKindMonth: text.Copy(iFormatter.MonthName(r.iValue.iMonth)); break;
        default: text.Num(r.iValue.iYear); break;
    }
    DrawTextInWidth(rect, text, iFont, colour);
    for (int32_t up = 0; up < 2; ++up) {
        const int32_t index = KFirstArrow + (up ? 0 : iCount) + aPosition;
        const CSprite* image = GetImage(KArrowImages, up ? KArrowUp : KArrowDown);
        if (!image || !IsHotspotPresent(index)) continue;
        const TRect at = CentreRect(GetHotspot(index).Rect(), TPoint(image->Width(), image->Height()));
        if (HotspotHasFlags(index, KHotspotTouchable)) iCanvas->DrawSprite(TPoint(at.left, at.top), image, 1);
        else iCanvas->DrawSpriteDimmed(TPoint(at.left, at.top), image, 1);
    }
}

void CDateSetter::Draw() {
    if (!iCanvas || !iRecord) return;
    if (IsHotspotPresent(KBody)) {
        DrawThemedBox(GetHotspot(KBody).Rect(), 3);
        const TParamsDateSetter& r = *iRecord;
        const bool dayShown = r.iShowDay != 0;
        // The caption needs a day that is shown as a number; with the day hidden or shown as the
        // end of the month, that area stays empty.
        if (dayShown && !IsLastDayShown()) {
            Tbuf<128> caption;
            if (r.iEndOfMonth) caption.Copy(iFormatter.WeekdayName(r.iValue.DayOfWeek()));
            else iFormatter.FormatDateStyleB(r.iValue, caption);
            const int32_t colour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
            DrawTextInWidth(GetHotspot(KCaption).Rect(), caption, iCaptionFont, colour);
        }
        for (int32_t i = 0; i < iCount; ++i) DrawField(i);
    }
    CTitledGadget::Draw();
}

int32_t CDateSetter::HandleCommand(int32_t aCode) {
    if (!iRecord) return 0;
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (LockMode() == 1) {
        if (code == KKeyBack) {
            CloseWithResult(-1);
            return 0;
        }
        if (code == KKeySelect) {
            // Positions 2 and 3 are the second and the first bottom button.
            if (iFocus == 2 || iFocus == 3) {
                if (iFocus == 2) iRecord->iCancelled = 1;
                Close();
            } else {
                iEditing = !iEditing;
                Invalidate();
            }
            return 0;
        }
        if (code == KKeyLeft || code == KKeyRight) {
            if (iEditing && iFocus < iCount) {
                // The key is rewritten and falls through to the switch below, where the limits are
                // checked as for the ordinary up and down keys.
                code = code == KKeyLeft ? KKeyUp : KKeyDown;
            } else {
                // Adding 3 in a ring of 4 moves back by one without going negative.
                iFocus = (iFocus + (code == KKeyRight ? 1 : 3)) % 4;
                Invalidate();
                return 0;
            }
        }
    } else {
        iEditing = 0;
    }
    if (IsCloseKey(code)) {
        iRecord->iCancelled = 1;
        Close();
        return 0;
    }
    switch (code) {
        case KKeySelect:
        case 14: Close(); return 0;
        case KKeyUp:
            if (CanStep(iFocus, 1)) ChangeDate(KOpStep, iFocus, 1);
            return 0;
        case KKeyDown:
            if (CanStep(iFocus, -1)) ChangeDate(KOpStep, iFocus, -1);
            return 0;
        case KKeyLeft:
            // The divisor is at least 1, so a screen with no visible field does not divide by
            // zero.
            iFocus = (iFocus + iCount - 1) % std::max(1, iCount);
            Invalidate();
            return 0;
        case KKeyRight:
            iFocus = (iFocus + 1) % std::max(1, iCount);
            Invalidate();
            return 0;
        default: break;
    }
    if (code >= '0' && code <= '9') {
        ChangeDate(KOpDigit, iFocus, code - '0');
        // Eight places: four for the year, two for the month, two for the day; then the year
        // starts again.
        iDigitPosition = (iDigitPosition + 1) % 8;
        return 0;
    }
    return CTitledGadget::HandleCommand(code);
}

int32_t CDateSetter::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) HandleCommand(KKeySelect);
    else if (index == KButton2) HandleCommand(KKeyBack);
    else if (index >= KFirstArrow && index < KFirstArrow + iCount && CanStep(index - KFirstArrow, 1))
        ChangeDate(KOpStep, index - KFirstArrow, 1);
    else if (index >= KFirstArrow + iCount && index < KFirstArrow + 2 * iCount &&
             CanStep(index - KFirstArrow - iCount, -1))
        ChangeDate(KOpStep, index - KFirstArrow - iCount, -1);
    return index;
}

void CDateSetter::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    if (!iRecord) return;
    const TCalDateTime& value = iRecord->iValue;
    Tbuf<128> text;
    iFormatter.FormatDateStyleB(value, text);
    aWriter.WriteString("date", text.PtrZ());
    // Day and month number are reported counting from 1, unlike the stored values.
    aWriter.WriteInt("day", value.iDay + 1);
    Tbuf<64> month(iFormatter.MonthName(value.iMonth));
    aWriter.WriteString("month", month.PtrZ());
    aWriter.WriteInt("month_num", value.iMonth + 1);
    aWriter.WriteInt("year", value.iYear);
}

// ---- the spin control ---------------------------------------------------------------------------------------

CSpinControlGadget::CSpinControlGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 14) {
    iClassName = "CSpinControlGadget";
}

// The starting value is not checked against the limits; the first step brings it within the limit
// on that side.
void CSpinControlGadget::Start(void* aParameters) {
    iRecord = aParameters ? static_cast<TParamsSpinControl*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    Prepare();
}

void CSpinControlGadget::Prepare() {
    SetMessageTextId(iRecord ? iRecord->iMessageText : -1);
    SetTitleColourScheme(0);
    Layout();
}

void CSpinControlGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(-1, -1);
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    iFont = w <= 128 ? 10 : w <= 160 || h <= 160 ? 12 : w < 240 ? 14 : 15;
    const CSpriteFont* font = GetFont(iFont);
    // The box is sized for the longest number the limits allow, so it stays put while the value
    // changes. Limits 0 and 10 give two digits: two cells and 2 pixels between them.
    int32_t largest = std::max(std::abs(iRecord->iMinimum), std::abs(iRecord->iMaximum));
    int32_t digits = 1;
    while (largest >= 10) largest /= 10, ++digits;
    const int32_t cell = TextWidth(font, "0");
    const TRect box = CentreRect(body, TPoint(digits * cell + (digits - 1) * 2, FontHeight(font)));
    AddHotspot(KNumber, box, 0);
    const int32_t arrow = w >= 480 && h >= 272 ? 44 : 32;
    // The arrows are at least 48 pixels wide in all, even above a one-digit number.
    const int32_t half = std::max(box.right - box.left, 48) / 2;
    const int32_t cx = (box.left + box.right) / 2;
    // Unlike the other two setters, both arrows stay live at a limit; a further step there just
    // leaves the value where it is.
    AddHotspot(KUp, TRect(cx - half, box.top - 6 - arrow, cx + half, box.top - 6), KHotspotTouchable | KHotspotRepeatFast,
               "UP");
    AddHotspot(KDown, TRect(cx - half, box.bottom + 6, cx + half, box.bottom + 6 + arrow),
               KHotspotTouchable | KHotspotRepeatFast, "DW");
    Invalidate();
}

void CSpinControlGadget::Draw() {
    if (!iCanvas || !iRecord) return;
    if (IsHotspotPresent(KBody)) {
        DrawThemedBox(GetHotspot(KBody).Rect(), 3);
        Tbuf<16> number;
        number.Num(iRecord->iValue);
        const int32_t colour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
        SetTextColours(colour, iCanvas->ReadPixelColour(GetHotspot(KNumber).Rect().Center()));
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, number, GetHotspot(KNumber).Rect(), GetFont(iFont));
        ResetTextStyle();
        for (int32_t index : {int32_t(KUp), int32_t(KDown)}) {
            const CSprite* image = GetImage(KArrowImages, index == KUp ? KArrowUp : KArrowDown);
            if (!image) continue;
            const TRect at = CentreRect(GetHotspot(index).Rect(), TPoint(image->Width(), image->Height()));
            iCanvas->DrawSprite(TPoint(at.left, at.top), image, 1);
        }
    }
    CTitledGadget::Draw();
}

void CSpinControlGadget::StepUp() {
    // The last step is cut short at the limit: from 9 with step 5 and maximum 10 the value becomes
    // 10, and a step down from there gives 5.
    iRecord->iValue = std::min(iRecord->iValue + iRecord->iStep, iRecord->iMaximum);
    Invalidate();
}

void CSpinControlGadget::StepDown() {
    iRecord->iValue = std::max(iRecord->iValue - iRecord->iStep, iRecord->iMinimum);
    Invalidate();
}

int32_t CSpinControlGadget::HandleCommand(int32_t aCode) {
    if (!iRecord) return 0;
    switch (aCode) {
        case KKeyUp:
        case KKeyPageUp: StepUp(); return 0;
        case KKeyDown:
        case KKeyPageDown: StepDown(); return 0;
        case 6:
        case 8:
        case KKeySelect:
        case 14:
        case 15:
        // Back and select end alike: this record has no cancellation flag, and the value has
        // already been written at each step.
        case KKeyBack: Close(); return 0;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CSpinControlGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) Close();
    else if (index == KUp) StepUp();
    else if (index == KDown) StepDown();
    return index;
}

void CSpinControlGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    if (iRecord) aWriter.WriteInt("value", iRecord->iValue);
}
