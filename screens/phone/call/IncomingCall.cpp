/*
 * Lets the user answer or refuse an incoming call, or swap to it from a running one. Start and
 * Prepare set the start time and build the hotspots; Update then works as the clock, first arming
 * the commands and later answering by itself if a delay is set. Taps on the answer and reject
 * buttons become command codes, so they share one path with commands from elsewhere, while the
 * swap button calls the phone handler directly. The start time serves both the arming period and
 * the automatic answer.
 */
#include "screens/phone/call/IncomingCall.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeaturePhoneManagement = 71;
// The setting holds a delay in whole seconds; zero or less turns automatic answering off.
constexpr int32_t KWordAutoAnswer = 49;
constexpr int32_t KHiFiRecord = 3;
constexpr uint32_t KCapThreeWay = 16;
// PointerUp and the automatic answer send these codes, so each must stay in the matching case
// group of HandleCommand.
constexpr int32_t KCommandAnswer = 13;
constexpr int32_t KCommandReject = 27;
constexpr int32_t KBodyBox = 5;  // the theme's body colour

int32_t TextId(const char* aName) { return StringNumberOfName(aName); }

bluetooth_interface::CPhoneHandler* PhoneOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->Phone() : nullptr;
}

}  // namespace

CPhoneIncomingCallGadget::CPhoneIncomingCallGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspots) {
    iClassName = "CPhoneIncomingCallGadget";
}

void CPhoneIncomingCallGadget::Start(void*) {
    SetTitle(-1, -1, 0);
    SetTitleColourScheme(7);
    SetMessageTextId(TextId("StrPhoneUse"));
    Prepare();
}

// Starts the arming period and the automatic answer delay afresh. Layout alone leaves both
// running, which is why Update can call it while the call rings.
void CPhoneIncomingCallGadget::Prepare() {
    iStart = Now();
    iArmed = 0;
    Layout();
}

// Splits the screen below the title into an upper half for the caller and a lower half for the
// buttons. It can run again at any time, since it rebuilds the hotspots from nothing.
void CPhoneIncomingCallGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    // The warning and the swap button exist only under some conditions, and Draw and Update test
    // for their presence, so hotspots from an earlier layout must go first.
    for (int32_t i = KBody; i < KHotspots; ++i) RemoveHotspot(i);
    AddHotspot(KBody, body, KHotspotTouchable);
    TRect upper = body;
    upper.bottom = body.top + (body.Center().y - body.top);
    TRect lower(body.left, upper.bottom, body.right, body.bottom);
    const int32_t model = CPDDevice::Instance().ModelId();
    // Out of the dock, these models give up an 88-pixel strip on the left to the microphone
    // warning, and the caller's area narrows by the same amount.
    if ((model == 2 || model == 3) && CPDDevice::Instance().Dock().Type() == MDock::ENotDocked) {
        TRect warning(upper.left, upper.top, upper.left + 88, upper.bottom);
        upper.left += 88;
        warning.Move(0, 8);
        AddHotspot(KNoMicrophone, warning, 0);
        FlashTextById(TextId("StrNoMikeText"), 8000);
    }
    if ((model == 9 || model == 20) && iEnvironment && iEnvironment->Phone() && iEnvironment->Phone()->HeadSet() &&
        !iEnvironment->Phone()->HeadSet()->IsLinkActive()) {
        FlashTextById(TextId("StrHeadsetMsgDisconnected2"), 8000);
    }
    AddHotspot(KCaller, upper, 0);
    const int32_t W = lower.right - lower.left, H = lower.bottom - lower.top;
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    // Shrinks the lower half to the button row, whose height is 55 percent of the button width.
    // With H 120 and a width of 128 the height is 70, so 25 pixels go from top and bottom; at
    // least 4 go from each. W and H were taken beforehand and keep the full size. A 480 by 272
    // screen has the row moved up by 12.
    auto insetLower = [&](int32_t aSide, int32_t aHorizontal) {
        const int32_t vertical = std::max(H - aSide * 55 / 100, 8) / 2;
        lower.left += aHorizontal;
        lower.right -= aHorizontal;
        lower.top += vertical;
        lower.bottom -= vertical;
        if (w == 480 && h == 272) lower.Move(0, -12);
    };
    // The swap button needs both another call and a phone that reports the three-way bit. Without
    // a phone handler the two-button layout is used.
    if (phone && phone->CallCount() > 0 && phone->HasHandsFreeFeature(KCapThreeWay)) {
        const int32_t b = w > 240 ? W * 32 / 100 : W * 45 / 100;
        insetLower(b, (W - 3 * b) * 5 / 8);
        TRect answer(lower.left, lower.top, lower.left + b, lower.bottom - 15);
        answer.Move(7, 0);
        TRect reject(lower.right - 2 * b, lower.top, lower.right - b, lower.bottom - 15);
        const int32_t m = model;
        const bool wider = m == 12 || m == 13 || m == 16 || m == 17 || m == 22 || m == 29 || m == 30 || m == 42;
        reject.Move(wider ? 9 : 8, 0);
        TRect swap(lower.right - b, lower.top, lower.right, lower.bottom - 15);
        swap.Move(7, 0);
        AddHotspot(KAnswer, answer, KHotspotTouchable);
        AddHotspot(KReject, reject, KHotspotTouchable);
        AddHotspot(KSwap, swap, KHotspotTouchable);
    } else {
        // For a W of 480 on a 480-pixel screen, b is 192 and the side margin (480 - 384) * 3 / 8 =
        // 36, so the buttons span 36 to 228 and 252 to 444.
        const int32_t b = w > 240 ? W * 40 / 100 : W * 45 / 100;
        insetLower(b, (W - 2 * b) * 3 / 8);
        const TRect left(lower.left, lower.top, lower.left + b, lower.bottom);
        const TRect right(lower.right - b, lower.top, lower.right, lower.bottom);
        // The feature swaps the two sides. Drawing and tapping go by hotspot number, so nothing
        // else depends on which side a button is.
        const bool managed = IsFeatureEnabled(KFeaturePhoneManagement) != 0;
        AddHotspot(managed ? KReject : KAnswer, left, KHotspotTouchable);
        AddHotspot(managed ? KAnswer : KReject, right, KHotspotTouchable);
    }
    Invalidate();
}

void CPhoneIncomingCallGadget::Update() {
    // Every update counts as user input, so idle time does not build up while this screen is
    // shown.
    if (iController) iController->SetLastUserInputTime(Now());
    if (iEnvironment) {
        const int32_t model = CPDDevice::Instance().ModelId();
        // Once the device sits in a dock, the microphone notice no longer applies: the message is
        // cleared, and the new layout drops the warning strip and widens the caller's area.
        if (iEnvironment->FlashMessage().iBlinkChanged && IsHotspotPresent(KNoMicrophone) &&
            (model == 2 || model == 3) && CPDDevice::Instance().Dock().Type() > MDock::ENotDocked) {
            ClearFlashMessage();
            Layout();
        }
    }
    // Until KArmMs have passed, HandleCommand swallows its codes, so a tap already under way when
    // the screen appears cannot answer or refuse the call. The redraw is needed because Draw shows
    // pressed buttons only once armed.
    if (!iArmed && Now() - iStart >= KArmMs) {
        Invalidate();
        iArmed = 1;
    }
    const int32_t delay = SettingsWord(KWordAutoAnswer);
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    // A delay of 5 answers from 5000 ms on, and only if there is no other call. The product is
    // widened to 64 bits because a large setting would overflow 32.
    if (delay > 0 && Now() - iStart >= int64_t(delay) * 1000 && phone && phone->CallCount() == 0) {
        phone->ShowAutoAnswer();
        (void)HandleCommand(KCommandAnswer);
    }
    CTitledGadget::Update();
}

// The overlay ends even if there is no phone handler to hang up, so the screen does not stay
// behind.
void CPhoneIncomingCallGadget::Reject() {
    if (bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment)) (void)phone->HangUp(1);
    if (iController) (void)iController->EndOverlay(KOverlayBit);
}

// Takes one of two routes. If the hi-fi record has a serial port profile and both the unit and the
// headset link are up, only the ring is sent on, and the method returns without answering or
// ending the overlay. In all other cases the phone handler answers and the overlay ends.
void CPhoneIncomingCallGadget::Answer() {
    CEnvironmentPhone* phoneSide = iEnvironment ? iEnvironment->Phone() : nullptr;
    bluetooth_interface::CHeadSetHandler* headset = phoneSide ? phoneSide->HeadSet() : nullptr;
    CEnvironmentHeadUnit* unit = iEnvironment ? iEnvironment->HeadUnit() : nullptr;
    CGameSettings* settings = GetSettings();
    // A hi-fi unit on its serial port takes the ring and answers itself.
    if (headset && unit && unit->Manager() && settings &&
        settings->iDevices[KHiFiRecord].FindProfile(bluetooth_interface::KServiceSerialPort, -1) >= 0 &&
        unit->IsRunning() && headset->IsLinkActive()) {
        headset->SendRing();
        return;
    }
    if (bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment)) (void)phone->Answer();
    if (iController) (void)iController->EndOverlay(KOverlayBit);
}

int32_t CPhoneIncomingCallGadget::HandleCommand(int32_t aCode) {
    // Returning 1 reports the code as handled, so an early command is dropped here and not offered
    // to anyone else.
    if (!iArmed) return 1;
    switch (aCode) {
        case 6: case 8: case 15: case 16: case 27: case 104: case 114:
            Reject();
            return 1;
        case 13: case 14: case 17: case 19: case 97: case 112:
            Answer();
            return 1;
        default:
            return 0;
    }
}

// The place where the pointer is released decides the button. The result of HandleCommand is
// discarded: a tap on a button counts as used even if the screen was not yet armed.
int32_t CPhoneIncomingCallGadget::PointerUp(const TPoint& aPoint) {
    (void)ReleasePressedHotspot();
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    if (hotspot == KAnswer) return HandleCommand(KCommandAnswer), 1;
    if (hotspot == KReject) return HandleCommand(KCommandReject), 1;
    if (hotspot == KSwap) {
        if (bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment)) phone->EndAndAcceptOther();
        if (iController) (void)iController->EndOverlay(KOverlayBit);
        return 1;
    }
    return 0;
}

// Fills one or two lines. Number and name both known: number first, name second. Only the number:
// the incoming-call text first, then the number. No number: the incoming-call text first, then the
// name, if there is one.
void CPhoneIncomingCallGadget::CallerLines(Tdes& aFirst, Tdes& aSecond) const {
    aFirst.SetLength(0);
    aSecond.SetLength(0);
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    bluetooth_interface::CHandsFreeDelegate* delegate = phone ? phone->HandsFreeDelegate() : nullptr;
    if (delegate) {
        aFirst.Copy(delegate->CallerNumber());
        aSecond.Copy(delegate->CallerName());
    }
    const char* incoming = GetText(TextId("StrIncomingCall"));
    if (aFirst.ByteLength() == 0) {
        aFirst.CopyZ(incoming);
    } else if (aSecond.ByteLength() == 0) {
        // The number must move to the second line before the first is overwritten.
        aSecond.Copy(aFirst);
        aFirst.CopyZ(incoming);
    }
}

// Places the caption at the bottom of the button and the image in the space above it. If no font
// is found, the caption is left out and the image has the whole button.
void CPhoneIncomingCallGadget::DrawCaptionedImageButton(const TRect& aRect, int32_t aPressed, const char* aText,
                                                        int32_t aSet, int32_t aFrame) {
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t sizeClass = w >= 480 || h >= 480 ? 7 : w >= 240 ? 5 : 1;
    TRect r = aRect;
    if (h == 272) r.bottom -= 4;
    (void)DrawButtonFrame(r, 0, aPressed ? 1 : 0, 0);
    int32_t width = 0;
    CSpriteFont* font = FitFont(sizeClass, 0, (r.right - r.left) - 2, aText, width);
    if (font) {
        if (aPressed) SetTextColours(215, 0);
        const TRect textRect(r.left, r.bottom - font->Height(), r.right, r.bottom);
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextCentre | KTextAlignBottom, Tptr(aText), textRect, font);
        RegisterTextForScript(textRect, aText);
        ResetTextStyle();
        // Takes the caption's height off, so the image is sized and centred clear of the text.
        r.bottom -= font->Height();
    }
    r.Shrink(1, 1);
    const CSprite* image = GetImage(aSet, aFrame);
    if (!image) return;
    TPoint size = image->Size();
    const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    while ((size.x > rw || size.y > rh) && size.x > 1 && size.y > 1) size = TPoint(size.x / 2, size.y / 2);
    // An image under two thirds of the space on both axes grows by half, which still fits. A
    // 64-pixel image in a 50-pixel space is first halved to 32; as 96 is less than 100, it then
    // becomes 48.
    if (size.x * 3 < rw * 2 && size.y * 3 < rh * 2) size = TPoint(size.x * 3 / 2, size.y * 3 / 2);
    iCanvas->DrawSpriteStretched(CentreRect(r, size), image, 1, 0);
}

void CPhoneIncomingCallGadget::Draw() {
    if (!iCanvas) return;
    SetTitleColourScheme(7);
    const THotspot& body = GetHotspot(KBody);
    DrawThemedBox(body.Rect(), KBodyBox);
    if (IsHotspotPresent(KNoMicrophone)) DrawSpriteCentred(GetHotspot(KNoMicrophone).Rect(), GetImage(137, 0));
    // Before arming, no button is drawn as pressed, in line with commands having no effect yet.
    const int32_t pressed = iArmed ? PressedHotspot() : -1;
    DrawCaptionedImageButton(GetHotspot(KAnswer).Rect(), pressed == KAnswer, GetText(TextId("StrPhonePickUp")), 455, 4);
    DrawCaptionedImageButton(GetHotspot(KReject).Rect(), pressed == KReject, GetText(TextId("StrPhoneRefuse")), 455, 8);
    if (IsHotspotPresent(KSwap))
        DrawCaptionedImageButton(GetHotspot(KSwap).Rect(), pressed == KSwap, GetText(TextId("StrPhoneHangupCurrent")),
                                 456, 12);
    Tbuf<64> first, second;
    CallerLines(first, second);
    const TRect area = GetHotspot(KCaller).Rect();
    // Each line may fill 95 percent of the caller's area; FitFont picks a font for that width, so
    // the two lines can differ in height.
    const int32_t fit = (area.right - area.left) * 95 / 100;
    int32_t width = 0;
    CSpriteFont* font1 = FitFont(9, 0, fit, first.PtrZ(), width);
    if (font1) {
        const int32_t centre = area.Center().y;
        // Two lines meet around the centre, a single line sits on it. With the centre at 50 and a
        // 20-pixel font, the first of two lines runs from 30 to 50 and the second starts at 52; a
        // single one runs from 40 to 60.
        const int32_t top = second.ByteLength() ? centre - font1->Height() : centre - font1->Height() / 2;
        const TRect line1(area.left, top, area.right, top + font1->Height());
        SetTextColours(GetThemeColour(1), 0);
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextCentre, first, line1, font1);
        RegisterTextForScript(line1, first.PtrZ());
        if (second.ByteLength()) {
            CSpriteFont* font2 = FitFont(9, 0, fit, second.PtrZ(), width);
            if (font2) {
                const TRect line2(area.left, line1.bottom + 2, area.right, line1.bottom + 2 + font2->Height());
                iCanvas->DrawTextInRect(extent, KTextCentre, second, line2, font2);
                RegisterTextForScript(line2, second.PtrZ());
            }
        }
        ResetTextStyle();
    }
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}
