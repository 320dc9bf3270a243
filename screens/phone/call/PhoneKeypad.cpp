/*
 * Turns touches and key codes into edits of a number held in the opener's record, and lets the
 * driver pick a microphone. A touch is mapped from hotspot to command code, so touches and keys
 * share HandleCommand, except for the hang-up key, which PointerUp handles itself. The keypad
 * never dials: it closes and leaves the number in the record for the opener to read, empty if the
 * driver went back. The record's iTones decides which keys are laid out, what they say and whether
 * a key is stored or sent as a tone.
 */
#include "screens/phone/call/PhoneKeypad.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

// Passed to CanUseProfile before a tone is sent; TypeKey sends only when the answer is exactly 1.
constexpr uint32_t KDtmfFeature = 1u << 24;

int32_t TextId(const char* aName) { return StringNumberOfName(aName); }

// Null when the environment, its phone side or the handler is absent. Callers test for this and
// mostly treat it as a phone without calls.
bluetooth_interface::CPhoneHandler* PhoneOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->Phone() : nullptr;
}

}  // namespace

// KHotspots is one above the highest id, KHangUp, and also ends the removal loop in Layout, so a
// new key's id has to stay below it.
CPhoneControl::CPhoneControl(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspots) {
    iClassName = "CPhoneControl";
}

void CPhoneControl::Start(void* aParameters) {
    // The opener's record is used in place, not copied: it must be a TParamsPhoneControl and
    // outlive this screen. Without one the gadget's own record serves.
    iParams = aParameters ? static_cast<TParamsPhoneControl*>(aParameters) : &iOwnParams;
    SetTitle(-1, -1, 0);
    Prepare();
}

void CPhoneControl::Prepare() {
    SetTitleColourScheme(7);
    Layout();
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    // Taken here so that Update reacts only to calls that begin or end after the screen is set up.
    iCallsSeen = phone ? phone->CallCount() : 0;
    iPlusTime = 0;
}

void CPhoneControl::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    if (iParams->iTitleTextId >= 0) SetMessageTextId(iParams->iTitleTextId);
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    // Fonts follow the canvas width; model 4001 stays at size 8 even when it is 320 or wider.
    if (w <= 160) iNumberFont = 5, iKeyFontSize = 6;
    else if (w <= 176) iNumberFont = 6, iKeyFontSize = 7;
    else if (w < 320 || CPDDevice::Instance().ModelId() == 4001) iNumberFont = 8, iKeyFontSize = 8;
    else iNumberFont = 9, iKeyFontSize = 9;
    // Both modes share one id range but use different keys. Clearing it first means a repeated
    // layout leaves only the current mode's keys, which Draw relies on when it skips absent
    // hotspots.
    for (int32_t i = KBody; i < KHotspots; ++i) RemoveHotspot(i);
    AddHotspot(KBody, body, 0);
    CSpriteFont* font = GetFont(iNumberFont);
    const int32_t fontHeight = font ? font->Height() : 16;
    const bool portrait = w + 10 < h;
    TRect field(body.left, body.top, body.right, body.top + (portrait ? 2 * fontHeight : fontHeight));
    AddHotspot(KNumberField, field, 0);
    TRect rest(body.left, field.bottom, body.right, body.bottom);
    // In portrait an eighth of the height is left free above and below, so the keys take the
    // middle three quarters.
    if (portrait) {
        const int32_t eighth = (rest.bottom - rest.top) / 8;
        rest.top += eighth;
        rest.bottom -= eighth;
    }
    const int32_t W = rest.right - rest.left, H = rest.bottom - rest.top;
    // Key width, key height and side margin, with gaps of 4 between keys. For a rest of 320 by
    // 200: k = 64, r = 46, o = (320 - 192 - 80 - 24) / 3 = 8. The digit columns then start at 12,
    // 80 and 148, and the right column runs from 228 to 308, leaving 12 on either side.
    const int32_t k = W / 5, r = (H - 16) / 4, o = (W - 3 * k - W / 4 - 24) / 3;
    // 13 to 21 are the digits 1 to 9 from KKey1 on; CommandOfHotspot counts on these ids being
    // consecutive.
    static const int32_t KRows[4][3] = {{13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {KStar, KKey0, KHash}};
    const int32_t x0 = rest.left + o + 4, y0 = rest.top;
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            const int32_t x = x0 + column * (k + 4), y = y0 + row * (r + 4);
            AddHotspot(KRows[row][column], TRect(x, y, x + k, y + r), KHotspotTouchable);
        }
    }
    const int32_t xr = x0 + 2 * (k + 4) + k + o + 8, wr = W / 4;
    if (iParams->iTones) {
        // Two rows high, including the gap between them: with r = 46 it spans 0 to 96, and the
        // call key below spans 100 to 196.
        AddHotspot(KHangUp, TRect(xr, y0, xr + wr, y0 + 2 * r + 4), KHotspotTouchable);
        const int32_t y = y0 + 2 * (r + 4);
        AddHotspot(KCall, TRect(xr, y, xr + wr, y + 2 * r + 4), KHotspotTouchable);
    } else {
        AddHotspot(KBackspace, TRect(xr, y0, xr + wr, y0 + r), KHotspotTouchable);
        AddHotspot(KBack, TRect(xr, y0 + r + 4, xr + wr, y0 + 2 * r + 4), KHotspotTouchable);
        const int32_t y = y0 + 2 * (r + 4);
        AddHotspot(KCall, TRect(xr, y, xr + wr, y + 2 * r + 4), KHotspotTouchable);
    }
    Invalidate();
}

void CPhoneControl::Update() {
    CTitledGadget::Update();
    // The caret in the number field follows the blink phase, so the field is refreshed whenever
    // that changes.
    if (iEnvironment && iEnvironment->FlashMessage().iBlinkChanged) HighlightHotspot(KNumberField);
    if (iParams->iTones) {
        bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
        const int32_t calls = phone ? phone->CallCount() : 0;
        // Draw dims the hang-up key while there is no call, so a changed count has to refresh it.
        if (calls != iCallsSeen) {
            iCallsSeen = calls;
            HighlightHotspot(KHangUp);
        }
    }
}

// Adds one key to the number. In tone mode this needs an active call and the key also goes to the
// phone; in dial mode "+" pressed twice quickly becomes "*". A number already at 19 characters
// takes no more.
void CPhoneControl::TypeKey(int32_t aCode) {
    Tdes& number = iParams->iNumber;
    const int32_t length = number.ByteLength();
    if (length >= TParamsPhoneControl::KMaxNumber) return;
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    if (iParams->iTones) {
        if (phone && phone->CallCount() > 0) {
            number.AppendChar(uint32_t(aCode));
            HighlightHotspot(KNumberField);
            // The field keeps the last tones only.
            if (length + 2 > 18) {
                Tbuf<TParamsPhoneControl::KMaxNumber + 1> tail;
                number.CopyFrom(tail, 1);
                number.Copy(tail);
            }
            if (phone->CanUseProfile(bluetooth_interface::IBtPhone::KProfilePhoneBookAny, KDtmfFeature, 0, nullptr) == 1)
                (void)phone->SendDtmf(aCode);
        } else {
            FlashTextById(TextId(phone && phone->IsLinkUp() ? "StrNoCallActive" : "StrPhoneMsgDisconnected"), 1500);
        }
        return;
    }
    // The last character must still be the "+" being replaced. Example: "+" at 5000 ms and again
    // at 5600 ms leaves "*"; at 6000 ms or later it leaves "++".
    if (aCode == '+' && iPlusTime != 0 && Now() - iPlusTime < KPlusMs && length > 0 &&
        number.Ptr()[length - 1] == '+') {
        // A second "+" within the second types "*" in its place.
        number.SetLength(length - 1);
        number.AppendChar('*');
        // Forgetting the time makes a third quick "+" start a new pair instead of changing the
        // "*".
        iPlusTime = 0;
    } else {
        iPlusTime = aCode == '+' ? Now() : 0;
        number.AppendChar(uint32_t(aCode));
    }
    HighlightHotspot(KNumberField);
}

int32_t CPhoneControl::HandleCommand(int32_t aCode) {
    Tdes& number = iParams->iNumber;
    const int32_t length = number.ByteLength();
    switch (aCode) {
        case 6: case 8: case 17:
            iPlusTime = 0;
            if (length > 0) {
                number.SetLength(length - 1);
                HighlightHotspot(KNumberField);
            }
            return 1;
        case 13: case 16: {
            iPlusTime = 0;
            // An empty number is refused only in dial mode; in tone mode this key just means
            // finished.
            if (length > 0 || iParams->iTones) {
                ClearFlashMessage();
                // A number to be stored needs no phone, so the keypad closes at once. Otherwise it
                // closes only if the hands-free profile can be used, and stays open with the
                // number kept if not.
                if (iParams->iTitleTextId == TextId("StrPhoneChangeHome")) {
                    Close();
                } else {
                    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
                    if (phone && phone->CanUseProfile(bluetooth_interface::IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 1,
                                                      nullptr) == 1)
                        Close();
                }
            } else {
                FlashTextById(TextId("StrPleaseEnterValue"), 1501);
            }
            return 1;
        }
        case 27:
            iPlusTime = 0;
            // The empty number is how the opener learns that nothing was entered, so it must be
            // cleared before closing.
            number.SetLength(0);
            ClearFlashMessage();
            Close();
            return 1;
        case 35: case 42: case 43:
        case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
            TypeKey(aCode);
            return 1;
        default:
            return 0;
    }
}

// Gives the key code for a hotspot, or -1 where there is none, as for KHangUp. Hotspot 17, for
// example, gives '1' + 4 = '5'. Draw uses the same mapping for the digit labels.
int32_t CPhoneControl::CommandOfHotspot(int32_t aHotspot) const {
    if (aHotspot == KKey0) return '0';
    if (aHotspot >= KKey1 && aHotspot <= KKey1 + 8) return '1' + (aHotspot - KKey1);
    switch (aHotspot) {
        // Dial mode sends "+" because TypeKey makes "*" out of a second press; tone mode has no
        // such pairing and sends "*" directly.
        case KStar: return iParams->iTones ? '*' : '+';
        case KHash: return '#';
        case KBackspace: return 8;
        case KCall: return 13;
        case KBack: return 27;
        default: return -1;
    }
}

int32_t CPhoneControl::PointerUp(const TPoint& aPoint) {
    (void)ReleasePressedHotspot();
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    // Handled before the mapping, which has no command for this key. Ending the call also leaves
    // the keypad through the back command; without a call the touch is taken but does nothing.
    if (hotspot == KHangUp) {
        bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
        if (phone && phone->CallCount() > 0) {
            (void)phone->HangUp(0);
            (void)HandleCommand(27);
        }
        return 1;
    }
    const int32_t command = CommandOfHotspot(hotspot);
    if (command < 0) return 0;
    (void)HandleCommand(command);
    return 1;
}

void CPhoneControl::Draw() {
    if (!iCanvas) return;
    DrawThemedBox(GetHotspot(KBody).Rect(), 5);
    const TRect field = GetHotspot(KNumberField).Rect();
    Tdes& number = iParams->iNumber;
    int32_t width = 0;
    if (iParams->iTones) {
        CSpriteFont* font = GetFont(iNumberFont);
        // Drops characters from the front until the newest tones fit. This shortens the record's
        // number itself, not a copy for display.
        while (font && number.ByteLength() > 0 && font->TextWidth(number.PtrZ()) >= (field.right - field.left) - 4) {
            Tbuf<TParamsPhoneControl::KMaxNumber + 1> tail;
            number.CopyFrom(tail, 1);
            number.Copy(tail);
        }
    }
    CSpriteFont* font = FitFont(iNumberFont, 0, field.right - field.left, number.PtrZ(), width);
    if (font) {
        SetTextColours(GetThemeColour(1), 0);
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, number, field, font);
        RegisterTextForScript(field, number.PtrZ());
        ResetTextStyle();
        // The caret stays on while a test script runs, so the picture does not depend on the blink
        // phase.
        const bool blinkOn = !iEnvironment || iEnvironment->FlashMessage().iBlinkPhase || iEnvironment->IsTestScriptActive();
        if (blinkOn) {
            // The text is centred, so its right end is the field's middle plus half the fitted
            // width: for a field from 0 to 320 and a width of 100, the caret stands at 212.
            const int32_t x = (field.left + field.right) / 2 + width / 2 + 2;
            const int32_t top = field.Center().y - font->Height() / 2;
            iCanvas->FillRect(TRect(x, top, x + 2, top + font->Height()), GetThemeColour(133), 0);
        }
    }
    const int32_t framed = NearestColourIndex(204, 204, 255);
    const int32_t pressed = PressedHotspot();
    for (int32_t i = KKey0; i <= KHangUp; ++i) {
        if (!IsHotspotPresent(i)) continue;
        TRect r = GetHotspot(i).Rect();
        (void)DrawButtonFrame(r, i >= KStar ? framed : 0, pressed == i ? 1 : 0, 0);
        char label[4] = {};
        int32_t down = 3;
        if (i >= KKey0 && i <= KKey1 + 8) label[0] = char(CommandOfHotspot(i));
        else if (i == KStar) {
            // The dial label shows both characters the key can type.
            if (iParams->iTones) label[0] = '*', down = 15;
            else label[0] = '+', label[1] = ' ', label[2] = '*';
        } else if (i == KHash) label[0] = '#';
        if (label[0]) {
            r.Move(0, down);
            DrawTextFitted(r, Tptr(label), iKeyFontSize, GetThemeColour(134));
        } else if (i == KBackspace) {
            r.Move(0, 1);
            DrawSpriteCentred(r, GetImage(498, 18));
        } else if (i == KCall) {
            if (iParams->iTones) {
                r.Shrink(3, 0);
                DrawTextFitted(r, Tptr(GetText(TextId("StrFinished"))), iKeyFontSize, GetThemeColour(134));
            } else {
                DrawSpriteCentred(r, GetImage(455, iParams->iCallButtonImage));
            }
        } else if (i == KBack) {
            DrawTextFitted(r, Tptr(GetText(TextId("StrBack"))), iKeyFontSize, GetThemeColour(134));
        } else if (i == KHangUp) {
            bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
            // The same condition under which PointerUp ignores the key.
            const bool dimmed = !phone || phone->CallCount() == 0;
            if (dimmed) SetTextStyle(30, 50);
            DrawSpriteCentred(r, GetImage(455, 8));
            // Undone at once so that the base class's drawing below is not dimmed as well.
            if (dimmed) ResetTextStyle();
        }
    }
    CTitledGadget::Draw();
}

// ------------------------------------------------------------ the microphone

CMicrophonePreference::CMicrophonePreference(CGameEnvironment* aEnvironment) : CGenericOptionsGadget(aEnvironment) {
    iClassName = "CMicrophonePreference";
}

// The options' order matters: their index, 0 for internal and 1 for external, is the value
// ApplyOption stores. Without a phone, or with a stored value other than 1, internal is
// preselected.
void CMicrophonePreference::Start(void*) {
    SetTitleColourScheme(7);
    SetMessageTextId(TextId("StrMicPrefTitle"));
    SetTitle(-1, TextId("StrContinue"), 0);
    Reset();
    SetOptionsMessage(TextId("StrMicPrefCaption"));
    (void)AddOption(TextId("StrMicInternal"));
    (void)AddOption(TextId("StrMicExternal2"));
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    SelectOption(phone && phone->CurrentPhone().PhoneOption3() == 1 ? 1 : 0);
    Prepare();
}

void CMicrophonePreference::ApplyOption(int32_t aIndex) {
    bluetooth_interface::CPhoneHandler* phone = PhoneOf(iEnvironment);
    if (phone) phone->CurrentPhone().SetPhoneOption3(aIndex);
    // Read back after storing, so the message names the microphone the phone setting now holds.
    // Without a phone nothing is stored and the message follows the chosen index.
    const int32_t stored = phone ? phone->CurrentPhone().PhoneOption3() : aIndex;
    const char* choice = GetText(TextId(stored == 0 ? "StrMicInternal" : "StrMicExternal"));
    Tbuf<256> text;
    FillText(Tptr(GetText(TextId("StrMicUsingFmt"))), Tptr(choice), text);
    ShowFlashMessage(text.PtrZ(), 2500);
    Close();
}
