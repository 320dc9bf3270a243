/*
 * Shows one tip as a speech bubble over the screen it was opened from, and reports to the settings
 * how the tip was dismissed. Start finds the gadget beneath and passes the kind to ShowKind, which
 * restarts the clock and has the text composed and the bubble placed. Layout, Update and Draw
 * first pass the call on to the gadget beneath, with iBusy set as a shared guard against re-entry.
 * Keys and touches end in Answer, the timeout ends in Update, and both record the result through
 * Done before closing or showing another tip.
 */
#include "screens/info/TipBox.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/info/InfoDrawing.h"
#include "screens/info/InfoScreens.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KFeatureDangerZonesCameras = 263;
constexpr int32_t KHeadingImages = 496;
constexpr int32_t KHeadingImage = 98;

bool PhoneModel(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

}  // namespace

// Without an environment the answer is 0, so no tip is offered.
int32_t ShouldShowTip(CGameEnvironment* aEnvironment, int32_t aKind, int32_t aIgnoreRoute) {
    return aEnvironment ? aEnvironment->Services().CanShowTip(aKind, aIgnoreRoute) : 0;
}

CTipBox::CTipBox(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 12) { iClassName = "CTipBox"; }

// Whether kind 0 may follow is settled here once, before this tip is reported as on screen. Answer
// later uses the stored iFollow and does not ask again. Models of group E get 0 without the
// environment being asked.
void CTipBox::Start(void* aParameters) {
    iFollow = IsModelGroupE() ? 0 : ShouldShowTip(iEnvironment, 0, 0);
    if (CGameSettings* settings = GetSettings()) settings->SetTipOnScreen();
    // The screen the tip floats over: the one current before it was opened.
    iBeneath = nullptr;
    if (iController && iController->StackDepth() > 0) {
        const int32_t previous = iController->StackEntry(iController->StackDepth() - 1).iPreviousGadget;
        CGadget* beneath = iController->GetGadget(previous);
        // The box must not become its own background, or the forwarded Layout, Update and Draw
        // calls would come back to it.
        if (beneath != this) iBeneath = beneath;
    }
    ShowKind(ParameterWord(aParameters));
}

// Used for the opening tip and for the one that follows it. Setting iStart anew gives the second
// tip its own quick-answer period and its own timeout.
void CTipBox::ShowKind(int32_t aKind) {
    iKind = aKind;
    iStart = Now();
    Prepare();
}

void CTipBox::Prepare() {
    ComposeText();
    Layout();
}

void CTipBox::ComposeText() {
    const int32_t model = CurrentModelId();
    const bool simple = IsFeatureEnabled(KFeatureSimpleMainMenu);
    static const char* const KTexts[29] = {
        "StrTipAboutTips",       "StrTipVisitPelmar",     nullptr,
        "StrHelpMapBr04",        "StrTipPostcode",        "StrTipCityCenter",
        nullptr,                 "StrTipCrossing",        "StrTipRepeatLast",
        "StrTipPopupStatus",     "StrTipItineraryTap",    "StrTipUmlauts",
        "StrTipEnterEmail",      "StrTipEnterRUZEVU",     "StrServicesNotice",
        "StrServicesNotice2",    "StrTipAdvanced",        "StrTipInstallTarvish",
        nullptr,                 "StrTipGoOutSide",       "StrTipCorrectionsSettings",
        "StrTipSafetyCameraService", "StrTipSafetyCameraReport", "StrTipSafetyCameras",
        "StrTipCreateBackup",    "StrTipDrivingBreak",    nullptr,
        "StrTipFixUsingMapCorrections", "StrTipNavigateToSearchProvider",
    };
    // Kinds outside 0 to 28 give no name, so the text id becomes -1 and the bubble stays without
    // tip text. The empty table entries 2, 6, 18 and 26 are filled in below, because their wording
    // depends on the model or on the menu style.
    const char* name = iKind >= 0 && iKind < 29 ? KTexts[iKind] : nullptr;
    if (iKind == 2) name = PhoneModel(model) ? "StrTipKeyboardIcon" : "StrTipSearchIcon";
    if (iKind == 6) name = PhoneModel(model) ? "StrTipCrossingPhone" : "StrTipCrossing";
    if (iKind == 18) name = simple ? "StrTipMakeHomeLocation2" : "StrTipMakeHomeLocation";
    if (iKind == 26) name = simple ? "StrTipMapCorrections2" : "StrTipMapCorrections";
    iTextId = name ? StringNumberOfName(name) : -1;
    // The camera tips have a second form on devices with danger zones.
    if (iKind >= 21 && iKind <= 23 && IsFeatureEnabled(KFeatureDangerZonesCameras)) ++iTextId;
    const char* text = iTextId >= 0 ? GetText(iTextId) : nullptr;
    iText.SetLength(0);
    if (!text) return;
    // Kind 19 is the one tip whose text goes through FillText; the others are copied as they are.
    if (iKind != 19) {
        iText.Append(Tptr(text));
        return;
    }
    // Go outside: with the device's name, and the first-fix hint while the
    // vehicle has never had a position.
    Tbuf<64> device(CPDDevice::Instance().DeviceName());
    TPoint position;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (tracker) {
        if (tracker->HasValidFix()) tracker->GetPosition(position);
        else position = tracker->GetLastKnownPosition();
    }
    // Coordinates 0,0 count as no position known. Any other value, from a current fix or the last
    // known one, gives the short text.
    if (!(position.x == 0 && position.y == 0)) {
        FillText(Tptr(text), device, iText);
        return;
    }
    // The hint is joined to the tip with a bar character before filling, so both go through one
    // FillText call. The device name is handed over twice for the joined text, against once for
    // the short one.
    Tbuf<512> joined;
    joined.Append(Tptr(text));
    joined.AppendChar('|');
    const char* extra = GetText(StringNumberOfName("StrTipExtraFirstGpsTryOut"));
    joined.Append(Tptr(extra ? extra : ""));
    FillText(joined, {device, device}, iText);
}

// Works from its arguments alone, so a placement can be computed without a live screen. The bubble
// starts as the screen less 16 pixels at the sides and 12 above and below; a case may replace that
// inset and then cut away the strip its arrow has to cross. For kind 2 on a 320 x 240 screen that
// is no phone, with a bottom bar of 40, the bubble is 16,12 to 304,188 and the target 53,220, the
// middle of the bar's height.
void CTipBox::Place(int32_t aKind, int32_t aW, int32_t aH, int32_t aT, int32_t aB, int32_t aLeftHanded,
                    int32_t aModel, TRect& aBubble, TPoint& aTarget) {
    const TRect client(0, 0, aW, aH);
    auto inset = [&](int32_t aX, int32_t aY) { aBubble = TRect(client.left + aX, client.top + aY, client.right - aX, client.bottom - aY); };
    inset(16, 12);
    bool mirror = true;
    bool target = false;
    const bool phone = PhoneModel(aModel);
    switch (aKind) {
        case 0: case 14: case 15: case 17: inset(8, 12); aBubble.bottom += 4; break;
        case 2:
            if (phone) aBubble.top += aT, aTarget = TPoint(aW / 4, aT / 2);
            else aBubble.bottom -= aB, aTarget = TPoint(aW / 6, aH - aB / 2);
            target = true;
            break;
        case 3: inset(8, 12); aBubble.top += 32; aTarget = TPoint(aW - 20, 16); target = true; break;
        case 4: case 5: case 11: aBubble.top += aT; aTarget = TPoint(aW / 4, aT / 2); target = true; break;
        case 6:
            if (phone) inset(8, 12), aBubble.top += aT, aTarget = TPoint(aW / 4, aT / 2);
            else aBubble.bottom -= aB, aTarget = TPoint(3 * aW / 8, aH - aB / 2);
            target = true;
            mirror = false;
            break;
        case 7: aBubble.bottom -= aB; aTarget = TPoint(7 * aW / 10, aH - aB / 2); target = true; mirror = false; break;
        case 8: aBubble.bottom -= aB; aTarget = TPoint(aW / 4, aH - aB / 2); target = true; mirror = false; break;
        case 9: aBubble.bottom -= aB; aTarget = TPoint(3 * aW / 4, aH - aB / 2); target = true; mirror = false; break;
        case 10: inset(8, 12); aBubble.top += 2 * aT; aTarget = TPoint(aW / 4, 3 * aT / 2); target = true; break;
        case 12: case 13: aBubble.top += 2 * aT; aTarget = TPoint(aW / 4, 3 * aT / 2); target = true; break;
        case 16: case 18: {
            inset(8, 12);
            aBubble.bottom += 4;
            // Only screens at least 320 wide and no taller than wide give up a quarter of the
            // bubble for an arrow. At 320 x 240, kind 16 starts from 8,12 to 312,232, sets the
            // target at 252,39 and lowers the bubble's top to 67. On other screens there is no
            // target and so no arrow.
            if (aW >= 320 && aH <= aW) {
                const TRect r = aBubble;
                const int32_t width = r.right - r.left, height = r.bottom - r.top;
                aTarget = aKind == 16 ? TPoint(r.right - width / 5, r.top + height / 8)
                                      : TPoint(r.left + width / 6, r.top + height / 8);
                aBubble.top += height / 4;
                target = true;
            }
            break;
        }
        default: break;
    }
    // A target in the bubble's centre makes DrawArrow return early, which is how a kind without a
    // control gets no arrow.
    if (!target) aTarget = aBubble.Center();
    // Left-handed use flips the target across the screen, 53 becoming 267 at a width of 320. Kinds
    // 6 to 9 clear mirror and keep their position. The bubble needs no flip because its side
    // insets are equal.
    if (mirror && aLeftHanded && target) aTarget.x = aW - aTarget.x;
}

void CTipBox::Layout() {
    // The gadget beneath goes first so that its bar heights are current when they are read below.
    // iBusy stops a second forwarding if that call leads back here.
    if (iBeneath && !iBusy) {
        iBusy = 1;
        iBeneath->Layout();
        iBusy = 0;
    }
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    int32_t t = TitleBandHeight(), b = BottomBarHeight();
    // The arrow points into the bars of the screen beneath, so their heights are used where that
    // gadget has them. The cast gives null for a missing or untitled gadget, and the box's own
    // heights then stand.
    if (auto* titled = dynamic_cast<CTitledGadget*>(iBeneath)) {
        t = titled->TitleBandHeight();
        b = titled->BottomBarHeight();
    }
    Place(iKind, w, h, t, b, SettingsWord(KWordLeftHanded), CurrentModelId(), iBubble, iTarget);
    // The touch area is the whole screen, not just the bubble, so a tap anywhere answers the tip.
    AddHotspot(KBubble, TRect(0, 0, w, h), KHotspotTouchable);
    Invalidate();
}

void CTipBox::Update() {
    if (iBeneath && !iBusy) {
        iBusy = 1;
        iBeneath->Update();
        iBusy = 0;
    }
    CTitledGadget::Update();
    // Running out of time records the tip as unread and closes without offering the following tip,
    // which only Answer does.
    if (Now() - iStart >= KTimeoutMs) {
        Done(0);
        Close();
    }
}

// Draws the arrow row by row from just outside the bubble's edge to the target, so the frame is
// not painted over. With the edge at 188 and the target at 220 there are 32 steps: the first row
// is 33 pixels wide and the last is a single dark pixel.
void CTipBox::DrawArrow(const TRect& aBubble) {
    // No arrow when the target lies beside the bubble.
    if (iTarget.y >= aBubble.top && iTarget.y < aBubble.bottom) return;
    const int32_t dark = MakeColour(0, 0, 102);
    const bool down = iTarget.y >= aBubble.bottom;
    const int32_t from = down ? aBubble.bottom : aBubble.top - 1;
    const int32_t rows = down ? iTarget.y - from : from - iTarget.y;
    for (int32_t i = 0; i <= rows; ++i) {
        // From the bubble's edge to the point: one pixel narrower every second row.
        const int32_t half = (rows - i) / 2;
        const int32_t y = down ? from + i : from - i;
        const int32_t left = iTarget.x - half, right = iTarget.x + half;
        iCanvas->DrawHLine(left, y, 1, dark);
        if (right > left + 1) iCanvas->DrawHLine(left + 1, y, right - left - 1, KIndexWhite);
        if (right > left) iCanvas->DrawHLine(right, y, 1, dark);
        // Two black pixels to the right of each row form the arrow's shadow; the tip row has none.
        if (i < rows) iCanvas->DrawHLine(right + 1, y, 2, KIndexBlack);
    }
}

// Painting runs from back to front: the screen beneath, the tinted area, the bubble, the arrow,
// then heading and text. The screen beneath is drawn again each time, so the box can float over
// changing contents.
void CTipBox::Draw() {
    if (iBeneath && !iBusy) {
        iBusy = 1;
        iBeneath->Draw();
        iBusy = 0;
    }
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    int32_t heading = 8, text = 6, margin = 4, icon = 48;
    // The width tests run from narrow to wide and the first match wins, so 160 must be tested
    // before 176 for the small icon to be chosen.
    if (w > 480 || h > 480) heading = 9, text = 9;
    else if (w > 320) heading = 8, text = 8;
    else if (w <= 160) heading = 4, text = 1, icon = 24;
    else if (w <= 176) heading = 4, text = 1;
    else if (w <= 240) heading = 6, text = 4;
    if (w <= 176) margin = 2;
    else if (w > 480) margin = 8;
    const TRect area = iBubble;
    if (iBeneath) {
        iCanvas->TintRect(area, 102, 102, 102, 0);
        iCanvas->TintRect(area, 0, 0, 0, 0);
    } else {
        iCanvas->FillRect(area, KIndexBlack, KFlatFill);
    }
    TRect bubble = area;
    // The bubble is smaller than the tinted area by twice the margin on each side, which leaves a
    // dark border 8 pixels wide at the usual margin of 4.
    bubble.Shrink(2 * margin, 2 * margin);
    iCanvas->FillRect(bubble, KIndexWhite, KFlatFill);
    iCanvas->DrawRect(bubble, KIndexBlack, 0);
    TRect inner = bubble;
    inner.Shrink(1, 1);
    iCanvas->DrawRect(inner, MakeColour(0, 0, 102), 0);
    DrawArrow(bubble);
    // The heading: the tip picture and its word, in the largest font that fits.
    TRect content = bubble;
    content.Shrink(margin + 2, margin + 2);
    int32_t top = content.top;
    // Without the picture the whole heading is left out, and the tip text starts at the top of the
    // bubble.
    if (const CSprite* picture = GetImage(KHeadingImages, KHeadingImage)) {
        const int32_t size = std::min(icon, picture->Height());
        iCanvas->DrawSpriteInRect(TRect(content.left, top, content.left + size, top + size), picture, KIndexKey, 0);
        const char* word = GetText(StringNumberOfName("StrDTMFTip"));
        Tbuf<128> title(Tptr(word ? word : ""));
        int32_t fitted = heading;
        // Steps down while the word is too wide for the space beside the picture. It stops at size
        // 0 or at the first size that has no font.
        while (fitted > 0 && GetFont(fitted) &&
               iCanvas->MeasureText(title.CStr(), GetFont(fitted)) > content.right - content.left - size - 4)
            --fitted;
        SetTextColours(MakeColour(0, 0, 0), KIndexWhite);
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, title.CStr(),
                          TRect(content.left + size + 4, top, content.right, top + size), GetFont(fitted));
        top += size + margin;
    }
    const TRect body(content.left, top, content.right, content.bottom);
    const char* tip = iText.CStr();
    int32_t size = text;
    TTextExtent extent;
    // Takes the largest available size whose wrapped text fits in height and width, skipping sizes
    // without a font. If none fits, size 0 is used unmeasured.
    for (; size > 0; --size) {
        if (!GetFont(size)) continue;
        iCanvas->MeasureTextBalanced(extent, tip, body.right - body.left, GetFont(size));
        if (extent.iHeight <= body.bottom - body.top && !extent.iOverflow) break;
    }
    SetTextColours(KIndexBlack, KIndexWhite);
    infodraw::DrawWrappedCentred(*iCanvas, tip, body, GetFont(size));
    ResetTextStyle();
}

void CTipBox::Done(int32_t aRead) {
    if (CGameSettings* settings = GetSettings()) settings->MarkTipShown(iKind, aRead);
}

void CTipBox::Answer() {
    if (Now() - iStart < KQuickMs) {
        Done(0);
        Close();
        return;
    }
    // Must come before ShowKind, because Done reports whatever iKind holds at that moment.
    Done(1);
    // Kind 0 follows at most once, and not after itself. Clearing iFollow makes the next answer
    // close the box.
    if (iKind != 0 && iFollow) {
        iFollow = 0;
        if (CGameSettings* settings = GetSettings()) settings->SetTipOnScreen();
        ShowKind(0);
        return;
    }
    Close();
}

// The code is ignored: any command counts as an answer and is reported as handled.
int32_t CTipBox::HandleCommand(int32_t) {
    Answer();
    return 1;
}

int32_t CTipBox::FilterKey(int32_t aKey) {
    // Back reaches the screen as a command like any other key.
    if (aKey == KKeyBack) return 0;
    return CTitledGadget::FilterKey(aKey);
}

// The base class sees the release first; the touch then takes the same path as the select key,
// including the check for a quick answer.
int32_t CTipBox::PointerUp(const TPoint& aPoint) {
    CTitledGadget::PointerUp(aPoint);
    HandleCommand(KKeySelect);
    return KBubble;
}
