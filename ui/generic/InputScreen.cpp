/*
 * Asks for one text or number around a parameter block owned by the caller. The block's setters
 * turn the wanted kind of input into flags, limits and a start text; Start copies them into the
 * screen, and the user edits the screen's own copy. Accept checks that copy and writes it back,
 * while OnCancel raises the cancelled flag and leaves the block's text alone. While the keyboard
 * is shown, commands and touches go to it first and reach the screen only when it does not take
 * them. The block is kept by pointer, so it has to outlive the screen.
 */
#include "ui/generic/InputScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// Counts digits without the sign, so 0 gives 1, 100 gives 3 and -45 gives 2. The value is widened
// to 64 bits before it is negated because the smallest int32_t has no positive counterpart in 32
// bits.
int32_t DigitCount(int32_t aValue) {
    int32_t count = 1;
    for (int64_t v = aValue < 0 ? -int64_t(aValue) : aValue; v >= 10; v /= 10) ++count;
    return count;
}

// An upper bound only; zero and negative lengths pass through, so the callers make sure that they
// hand in a positive length.
int32_t Capped(int32_t aLength) { return aLength > TParamsGenericInputGadget::KMaxText ? TParamsGenericInputGadget::KMaxText : aLength; }

void CopyCut(Tdes& aTo, const Tdes& aFrom, int32_t aMaxLength) {
    aTo.Copy(aFrom);
    if (aTo.Length() > aMaxLength) aTo.SetLength(aMaxLength);
}

// An exponent of zero or less gives 1. The result is a double so that FormatDecimal can scale
// large values without integer overflow.
double PowerOfTen(int32_t aExponent) {
    double scale = 1;
    for (int32_t i = 0; i < aExponent; ++i) scale *= 10;
    return scale;
}

} // namespace

// ---- the parameter block ----------------------------------------------------------------------------

TParamsGenericInputGadget::TParamsGenericInputGadget() { Reset(1); }

// Makes a block ready for another question; with aClearText 0 the text survives. The number of
// decimals and the separator are not reset here, SetDecimalInput sets both. The constructor's call
// runs this version even for a derived block, because virtual calls made in a constructor do not
// reach derived overrides.
void TParamsGenericInputGadget::Reset(int32_t aClearText) {
    iCancelText = 8;
    iMessageText = iTip = iInputLabel = iTooShortText = iHintTextId = -1;
    iHint.SetLength(0);
    iTitle.SetLength(0);
    iModeKeyText = iDoneText = -1;
    iBrowserFlags = iBrowserFlags2 = 0;
    iMinValue = 0;
    iMaxValue = 100;
    iMinLength = 1;
    iMaxLength = 63;
    iCancelled = 0;
    if (aClearText) iText.SetLength(0);
    iFlagButtonText = -1;
    iPresetCount = 0;
    iCurrentPreset = -1;
    iExtraWord = 0;
    iExtraText.SetLength(0);
}

void TParamsGenericInputGadget::SetInput(int32_t aMinLength, const Tdes& aText) {
    iMinLength = aMinLength;
    // Inverts the buffer rule of iText, two bytes for a character plus a few spare: a capacity of
    // 806 gives (806 - 3) / 2 = 401 characters. A capacity below 5 gives 0 and leaves the earlier
    // limit in place.
    const int32_t fits = (aText.Capacity() - 3) / 2;
    if (fits > 0) iMaxLength = Capped(fits);
    CopyCut(iText, aText, iMaxLength);
}

void TParamsGenericInputGadget::SetTextInput(int32_t aMinLength, const char* aText, int32_t aBufferSize) {
    iMinLength = aMinLength;
    // One byte is set aside for the terminating zero, so a buffer of 64 allows 63 characters.
    // Sizes below 2 leave the limit as it was.
    if (aBufferSize >= 2) iMaxLength = Capped(aBufferSize - 1);
    iText.SetLength(0);
    if (aText) {
        // Never read past the caller's buffer.
        const size_t size = aBufferSize > 0 ? size_t(aBufferSize) : 0;
        // A size of zero or less means that the size is not known, and aText must then be
        // zero-terminated.
        const size_t length = size ? strnlen(aText, size) : std::strlen(aText);
        iText.CopyBytes(aText, int32_t(length));
    }
    // A full buffer without a terminator yields as many characters as its size, one more than the
    // limit set above.
    if (iText.Length() > iMaxLength) iText.SetLength(iMaxLength);
}

// A maximum of zero or less keeps the current one, so the minimum can be changed alone.
void TParamsGenericInputGadget::SetLengths(int32_t aMinLength, int32_t aMaxLength) {
    iMinLength = aMinLength;
    if (aMaxLength > 0) iMaxLength = Capped(aMaxLength);
}

// The length limit follows from the largest value: a maximum of 250 allows three characters. An
// initial value of 0 leaves the field empty, and since the minimum length is 1 the user has to
// type something before Accept agrees. The flags are added to those already in the block.
void TParamsGenericInputGadget::SetNumberInput(int32_t aMinimum, int32_t aMaximum, int32_t aInitial) {
    iBrowserFlags |= KBrowseDigitsOnly | KBrowseStartDigits;
    iMinValue = aMinimum;
    iMaxValue = aMaximum;
    iMaxLength = Capped(DigitCount(aMaximum));
    iMinLength = 1;
    iText.SetLength(0);
    if (aInitial != 0) iText.Num(aInitial);
}

void TParamsGenericInputGadget::SetDecimalInput(double aMinimum, double aMaximum, double aInitial, int32_t aDecimals,
                                                int32_t aMaxLength, int32_t aShownDecimals, int32_t aSeparator) {
    iBrowserFlags |= KBrowseDecimal | KBrowseDigitsOnly | KBrowseStartDigits;
    iDecimalSeparator = aSeparator;
    iDecimals = aDecimals;
    // DecimalScale reads iDecimals, and FormatDecimal below also reads the separator and the
    // length limit, so all of these are stored before they are used.
    const double scale = DecimalScale();
    // The cast cuts towards zero, so a tiny step away from zero protects products that land just
    // under a whole number: 0.29 * 100 is 28.999999999999996 as a double and would become 28
    // instead of 29.
    iMinValue = int32_t(aMinimum * scale + (aMinimum < 0 ? -1e-9 : 1e-9));
    iMaxValue = int32_t(aMaximum * scale + (aMaximum < 0 ? -1e-9 : 1e-9));
    iMinLength = 1;
    if (aMaxLength > 0) iMaxLength = Capped(aMaxLength);
    iText.SetLength(0);
    if (aInitial != 0) FormatDecimal(aInitial, aShownDecimals, iText);
}

// Parses a narrowed copy, so the block's own text keeps its form.
int32_t TParamsGenericInputGadget::GetNumber() const {
    Tbuf<2 * KMaxText + 4> copy(iText);
    copy.ToNarrow();
    return ParseIntZ(copy.PtrZ());
}

// Stops at nine decimals, because 10^9 is the largest power of ten that fits an int32_t.
// FormatDecimal has the same cap, so both work with one scale.
int32_t TParamsGenericInputGadget::DecimalScale() const {
    int32_t scale = 1;
    for (int32_t i = 0; i < iDecimals && i < 9; ++i) scale *= 10;
    return scale;
}

// Rounds the value to a whole number of its smallest decimal unit and places the separator by
// counting digits. With two decimals 3.5 becomes 350 and then "3.50", while 0.05 becomes 5, is
// padded to "05" and ends as "0.05". aShownDecimals is the number of decimals to keep even when
// they are zeros; a negative value keeps all of them.
void TParamsGenericInputGadget::FormatDecimal(double aValue, int32_t aShownDecimals, Tdes& aOut) const {
    const int32_t n = iDecimals > 0 ? (iDecimals < 9 ? iDecimals : 9) : 0;
    const long long whole = std::llround(aValue * PowerOfTen(n));
    char digits[32];
    // The sign is left out here and put back last, so that the counting below sees digits only.
    std::snprintf(digits, sizeof digits, "%lld", whole < 0 ? -whole : whole);
    Tbuf<64> text(digits);
    if (text.Length() > n) {
        text.InsertChar(text.Length() - n, uint32_t(iDecimalSeparator));
    } else {
        // At most n digits: all of them are decimals, a 0 goes in front.
        while (text.Length() < n) text.InsertChar(0, '0');
        text.InsertChar(0, uint32_t(iDecimalSeparator));
        text.InsertChar(0, '0');
    }
    if (aShownDecimals >= 0) {
        if (n > 0) {
            // Only trailing zeros go: with two decimals and aShownDecimals 0, "3.50" becomes
            // "3.5", "3.00" becomes "3." and "3.25" stays. With aShownDecimals 1, "3.00" becomes
            // "3.0".
            int32_t removable = n - (n < aShownDecimals ? n : aShownDecimals);
            while (removable-- > 0 && text.Length() > 0 && text.CharAt(text.Length() - 1) == '0')
                text.SetLength(text.Length() - 1);
        } else if (text.Length() > 0) {
            // Without decimals the separator was inserted at the very end, and this takes it off
            // again.
            text.SetLength(text.Length() - 1);
        }
    }
    // Cuts from the right, so decimals are lost first: with a limit of 3, "12.34" becomes "12."
    // and the next step drops the bare separator.
    if (iMaxLength > 0)
        while (text.Length() > iMaxLength) text.SetLength(text.Length() - 1);
    if (text.Length() > 0 && text.CharAt(text.Length() - 1) == uint32_t(iDecimalSeparator))
        text.SetLength(text.Length() - 1);
    if (whole < 0) text.InsertChar(0, '-');
    aOut.Copy(text);
}

// ---- the screen -------------------------------------------------------------------------------------

CGenericInputGadget::CGenericInputGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KFirstKeyHotspot + CKeyboard::KMaxKeys + 2) {
    iClassName = "CGenericInputGadget";
}

CGenericInputGadget::~CGenericInputGadget() { delete iKeyboards; }

CGadget* CGenericInputGadget::New(CGameEnvironment& aEnvironment) {
    return new CGenericInputGadget(&aEnvironment);
}

TKeyboardMapInfo CGenericInputGadget::KeyboardMap() {
    return iHasMapInfo ? iMapInfo : EnvironmentKeyboardMap(iEnvironment);
}

CKeyboard* CGenericInputGadget::CurrentKeyboard() { return iKeyboards ? iKeyboards->Current() : nullptr; }

void CGenericInputGadget::Start(void* aParameters) {
    iParams = static_cast<TParamsGenericInputGadget*>(aParameters);
    if (!iParams) return;
    const int32_t before = iFlags;
    iFlags = iParams->iBrowserFlags | KBrowseInput | KBrowseKeyboard;
    // The fallback flag stays out when the mail flag is set in either the block or the flags the
    // screen had before Start, which is why the old value is saved first.
    if (!((before | iFlags) & KBrowseMailKeys)) iFlags |= KBrowseDigitsFallBack;
    iFlags2 = iParams->iBrowserFlags2;
    iDecimalSeparator = iParams->iDecimalSeparator;
    iSuggestion = 0;
    // Prepare builds the keyboards from the flags and copies the limits only while iSuggestion is
    // 0, so these members must be set before it runs.
    Prepare();
    iTitleStyle = 6;
    iFlagButtonText = iParams->iFlagButtonText;
    if (iParams->iTip >= 0 && iEnvironment && iEnvironment->Services().CanShowTip(iParams->iTip, 0)) {
        // OpenGadget is given the address of this variable; being static, it is still valid after
        // Start has returned.
        static int32_t tip;
        tip = iParams->iTip;
        OpenGadget(KTipGadget, &tip, -916273);
    }
}

void CGenericInputGadget::Prepare() {
    SetupTexts();
    // A field that starts with text counts as fresh. The keyboard reads and changes this state
    // through IsTextFresh and SetTextFresh.
    iFresh = iText.Length() > 0;
    // The set is made once and rebuilt on later calls. If the allocation fails the screen still
    // runs, since CurrentKeyboard then returns null and its users test for that.
    if (!iKeyboards) iKeyboards = new (std::nothrow) TKeyboardSet;
    if (iKeyboards) {
        iKeyboards->Rebuild(*this);
        if (CKeyboard* keyboard = iKeyboards->CurrentSlotKeyboard()) keyboard->SetShift(iFlags & KBrowseShiftOn);
        iKeyboards->SelectForScreen(*this);
    }
    Layout();
}

// Leaves SetupTexts out on purpose of keeping the input: it would replace what the user has typed
// with the text of the block.
void CGenericInputGadget::ReattachKeyboard() {
    if (iKeyboards) iKeyboards->Rebuild(*this);
    Layout();
}

void CGenericInputGadget::SetupTexts() {
    if (!iParams) return;
    iCaption.SetLength(0);
    auto append = [&](int32_t aId) {
        if (aId < 0) return;
        if (const char* text = GetText(aId)) {
            if (iCaption.Length() > 0) iCaption.AppendChar(' ');
            iCaption.Append(Tptr(text));
        }
    };
    append(iParams->iInputLabel);
    // A hint given by number wins over a literal one. Label and hint are joined by one space, and
    // a missing part leaves no stray space behind.
    if (iParams->iHintTextId > 0) append(iParams->iHintTextId);
    else if (iParams->iHint.Length() > 0) {
        if (iCaption.Length() > 0) iCaption.AppendChar(' ');
        iCaption.Append(iParams->iHint);
    }
    if (iParams->iMessageText == -1) {
        Tbuf<260> title(iParams->iTitle);
        SetMessageText(title.PtrZ());
    } else {
        SetMessageTextId(iParams->iMessageText);
    }
    if (!iSuggestion) {
        iMaxLength = iParams->iMaxLength;
        iMaxDecimals = iParams->iDecimals;
    }
    iText.Copy(iParams->iText);
    iModeKeyText = iParams->iModeKeyText;
    iCancelText = iParams->iCancelText;
    iDoneText = iParams->iDoneText == -1 ? 3 : iParams->iDoneText;
    const int32_t model = CurrentModelId();
    if ((model >= 3000 && model <= 3999) || model == 3902) SetTitle(-1, iCancelText, 1), SetExtraButtons(iDoneText, -1);
}

// The title bar and then the keyboard take their share of body, and the field goes to the top of
// what is left, so the order of these steps decides the geometry.
void CGenericInputGadget::Layout() {
    CTitledGadget::Layout();
    SetLayoutFlags(LayoutFlags() | KNoBottomBar);
    TRect body(0, 0, iCanvas ? iCanvas->Width() : 0, iCanvas ? iCanvas->Height() : 0);
    LayoutTitleBar(body, 1);
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard)) keyboard->Layout(*this, body, -1, -1, -1);
    // The input field (and its caption) at the top of what is left.
    const CSpriteFont* font = GetFont(GetSmallFontSize() + 1);
    const int32_t line = (font ? font->Height() : 14) + 10;
    TRect field(body.left + 4, body.top + 4, body.right - 4, body.top + 4 + line);
    // Makes room for the caption. With a font height of 14 the line is 24 and the field moves down
    // 18; Draw puts the caption at the same distance, 24 - 6 = 18, above the field, so the two
    // offsets must change together.
    if (iCaption.Length() > 0) field.Move(0, line - 6);
    if (field.bottom > body.bottom) field.bottom = body.bottom;
    if (HasFlagButton()) {
        const int32_t w = iCanvas ? iCanvas->Width() : 0;
        // At least twice as wide as the field is high: a field 24 high asks for 48, and a screen
        // 320 wide raises that to 50.
        const int32_t width = std::max(2 * (field.bottom - field.top), w >= 480 ? 72 : w > 319 ? 50 : 36);
        AddHotspot(KFlagButtonHotspot, TRect(field.right - width, field.top, field.right, field.bottom),
                   KHotspotTouchable, "BROWSE_FLAG", 0);
        field.right -= width + 4;
    }
    iInputRect = field;
    AddHotspot(KInputFieldHotspot, field, KHotspotTouchable, "INPUT_TEXT_AREA", 5);
    Invalidate();
}

int32_t CGenericInputGadget::HasFlagButton() const {
    return iParams && (iParams->iPresetCount > 0 || (iFlags & KBrowseFlagButton)) ? 1 : 0;
}

void CGenericInputGadget::ShowKeyboard() {
    if (iFlags & KBrowseKeyboard) return;
    iFlags |= KBrowseKeyboard;
    // The layout comes first, because the keyboard's hotspot, whose height the transition needs,
    // is there only once the keyboard has been laid out.
    Layout();
    if (IsHotspotPresent(KKeyboardHotspot)) {
        const TPoint band(GetHotspot(KKeyboardHotspot).Rect().Size().y, 0);
        StartTransition(15, &band);
    }
}

void CGenericInputGadget::Update() {
    CTitledGadget::Update();
    if (CKeyboard* keyboard = CurrentKeyboard()) keyboard->Tick(*this, Now());
}

void CGenericInputGadget::Draw() {
    if (!iCanvas) return;
    CCanvas& canvas = *iCanvas;
    const TRect screen(0, 0, canvas.Width(), canvas.Height());
    canvas.FillRect(screen, MakeColour(236, 236, 228), KFlatFill);
    const int32_t size = GetSmallFontSize() + 1;
    if (iCaption.Length() > 0) {
        TRect caption(iInputRect.left, iInputRect.top - (iInputRect.bottom - iInputRect.top) + 6, iInputRect.right,
                      iInputRect.top);
        DrawTextInWidth(caption, iCaption, size, KIndexBlack);
    }
    canvas.FillRect(iInputRect, KIndexWhite, KFlatFill);
    canvas.DrawRect(iInputRect, MakeColour(90, 90, 140), 0);
    TRect inside = iInputRect;
    inside.Shrink(6, 2);
    if (const CSpriteFont* font = GetFont(size)) {
        SetTextColours(KIndexBlack, KIndexWhite);
        TTextExtent extent;
        canvas.DrawTextInRect(extent, KTextMiddle, iText, inside, font);
        // The cursor after the text.
        Tbuf<KInputTextSize> copy(iText);
        const int32_t x = inside.left + font->TextWidth(copy.PtrZ()) + 1;
        // The cursor is left out when the text already reaches the right edge of the field.
        if (x < inside.right) canvas.DrawVLine(x, inside.top + 2, inside.bottom - inside.top - 4, KIndexBlack);
        ResetTextStyle();
    }
    if (IsHotspotPresent(KFlagButtonHotspot)) {
        const TRect button = GetHotspot(KFlagButtonHotspot).Rect();
        DrawButtonFrame(button, MakeColour(140, 140, 140), iPressedHotspot == KFlagButtonHotspot, 1);
        if (iFlagButtonText >= 0) DrawTextFitted(button, Tptr(GetText(iFlagButtonText)), size, 0);
        else DrawSpriteCentred(button, GetImage(496, 19));
    }
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard)) keyboard->Draw(*this, 0);
    CTitledGadget::Draw();
}

int32_t CGenericInputGadget::HandleKey(int32_t aKey) { return HandleCommand(aKey) != 0 ? 1 : 0; }

int32_t CGenericInputGadget::HandleCommand(int32_t aCode) {
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard)) {
        // The keyboard translates every command first (13 is its DONE key;
        // the up and down keys hide it, down sliding it away).
        if ((aCode == KKeyDown || aCode == KKeyPageDown) && IsHotspotPresent(KKeyboardHotspot)) {
            // The band height comes from the keyboard's hotspot, so it is read before ProcessKey
            // gets the chance to hide the keyboard.
            const TPoint band(GetHotspot(KKeyboardHotspot).Rect().Size().y, 0);
            StartTransition(14, &band);
        }
        const int32_t result = keyboard->ProcessKey(*this, aCode);
        // A result below 1 means that the keyboard has used the command; any other result is the
        // command to carry on with, which may differ from the one passed in.
        if (result < 1) return 1;
        aCode = result;
    } else if (keyboard) {
        // The keyboard hidden: the up and down keys bring it back, Select
        // accepts the text, and typed characters and backspace still edit
        // it by the keyboard's rules.
        switch (aCode) {
            case KKeyUp:
            case KKeyDown:
            case KKeyPageUp:
            case KKeyPageDown: ShowKeyboard(); return 1;
            case KKeySelect: OnDone(); return 1;
            default: break;
        }
        if (aCode >= 32 || aCode == 8) {
            const int32_t result = keyboard->ProcessKey(*this, aCode);
            if (result < 1) return 1;
            aCode = result;
        }
    }
    if (aCode == KKeyBack) {
        OnCancel();
        return 1;
    }
    return CTitledGadget::HandleCommand(aCode);
}

void CGenericInputGadget::PointerDown(const TPoint& aPoint) {
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard) && keyboard->PointerDown(*this, aPoint)) return;
    CTitledGadget::PointerDown(aPoint);
}

void CGenericInputGadget::PointerMove(const TPoint& aPoint) {
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard) && keyboard->PointerMove(*this, aPoint)) return;
    CTitledGadget::PointerMove(aPoint);
}

int32_t CGenericInputGadget::PointerUp(const TPoint& aPoint) {
    // The keyboard first; when it took the touch the screen does no more
    // than show its pressed place released.
    CKeyboard* keyboard = CurrentKeyboard();
    if (keyboard && (iFlags & KBrowseKeyboard) && keyboard->PointerUp(*this, aPoint)) {
        ReleasePressedHotspot();
        return -1;
    }
    const int32_t hit = FindHotspotAt(aPoint, KHotspotTouchable);
    if (hit == KFlagButtonHotspot) {
        ReleasePressedHotspot();
        OnFlagButton();
        return hit;
    }
    if (hit == KInputFieldHotspot && keyboard && !(iFlags & KBrowseKeyboard)) {
        // A tap on the field brings a hidden keyboard back.
        ReleasePressedHotspot();
        ShowKeyboard();
        return hit;
    }
    return CTitledGadget::PointerUp(aPoint);
}

void CGenericInputGadget::Close() {
    // The set lets go of its screen keyboard before the base class closes the screen; the set
    // itself lives until the destructor.
    if (iKeyboards) iKeyboards->ReleaseScreenKeyboard(*this);
    CTitledGadget::Close();
}

void CGenericInputGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    if (CKeyboard* keyboard = CurrentKeyboard())
        if (const char* name = KeyboardNameForScript(keyboard->Alphabet(), keyboard->Mode()))
            aWriter.WriteString("keyboard", name);
}

// Runs after keyboard edits through OnTextChanged and drops characters from the end. The test for
// a length above 0 ends the loop even if the limit is negative.
void CGenericInputGadget::TrimToMaxLength() {
    while (iText.Length() > iMaxLength && iText.Length() > 0) iText.SetLength(iText.Length() - 1);
    Invalidate();
}

void CGenericInputGadget::OnCancel() {
    if (iParams) iParams->iCancelled = 1;
    iSuggestion = 0;
    Close();
}

void CGenericInputGadget::OnFlagButton() {
    if (!iParams || iParams->iPresetCount <= 0) return;
    const int32_t count = iParams->iPresetCount > 2 ? 2 : iParams->iPresetCount;
    // The index starts at -1, so the first tap shows preset 0, the next preset 1 and then 0 again.
    // The count is held to the two slots of iPresets, and the preset replaces whatever was typed.
    iParams->iCurrentPreset = (iParams->iCurrentPreset + 1) % count;
    iText.Copy(iParams->iPresets[iParams->iCurrentPreset]);
    Layout();
}

// Needs iParams, which Accept has tested. Decimal limits are stored scaled, so a minimum of 50 at
// scale 100 is shown as 0.5.
void CGenericInputGadget::RangeMessage(int32_t aDecimal) {
    Tbuf<32> low, high;
    if (aDecimal) {
        const double scale = iParams->DecimalScale();
        iParams->FormatDecimal(iParams->iMinValue / scale, 0, low);
        iParams->FormatDecimal(iParams->iMaxValue / scale, 0, high);
    } else {
        low.Num(iParams->iMinValue);
        high.Num(iParams->iMaxValue);
    }
    Tbuf<256> message;
    const char* format = GetText(Text("StrPleaseEnterValueBetween"));
    FillText(Tptr(format ? format : "%s - %s"), {low, high}, message);
    ShowFlashMessage(message.PtrZ(), 1500);
}

// Returns 0 and keeps the screen open when a check fails, and 1 once the block holds the text,
// whether or not the screen was closed. The checks run in the order length, number range,
// coordinate form.
int32_t CGenericInputGadget::Accept(int32_t aNoClose) {
    if (!iParams) return 0;
    const int32_t decimal = iFlags & KBrowseDecimal;
    if (iText.Length() < iParams->iMinLength) {
        // The caller's own text comes first, then the range for numbers, then the general prompts;
        // only the first match is shown.
        if (iParams->iTooShortText >= 0) FlashTextById(iParams->iTooShortText, 1500);
        else if (iFlags & KBrowseDigitsOnly) RangeMessage(decimal);
        else if (iFlags & (KBrowseDecimal | KBrowseLatitude | KBrowseLongitude | KBrowseDigitsAndLetters | KBrowseDigitsOnly))
            FlashTextById(Text("StrPleaseEnterValue"), 1501);
        else if (iParams->iMinLength == 1) FlashTextById(Text("StrPleaseEnterName"), 1501);
        else {
            Tbuf<256> message;
            const char* format = GetText(Text("StrPleaseEnterMinChars"));
            FillText(Tptr(format ? format : "%d"), {iParams->iMinLength}, message);
            ShowFlashMessage(message.PtrZ(), 1500);
        }
        return 0;
    }
    // Reached only when the minimum length allows an empty text, which then skips the number and
    // coordinate checks.
    if (iText.Length() == 0) {
        iParams->iText.SetLength(0);
        iParams->iCancelled = 0;
        if (!aNoClose) Close();
        return 1;
    }
    if (iFlags & KBrowseDigitsOnly) {
        Tbuf<KInputTextSize> narrow(iText);
        narrow.ToNarrow();
        // 64 bits, because a scaled decimal can pass the int32_t range: 99.5 with nine decimals is
        // 99500000000.
        int64_t value;
        if (decimal) {
            // atof expects a point in the default C locale, so the screen's own separator is
            // swapped in the copy.
            narrow.ReplaceChar(uint32_t(iDecimalSeparator), '.');
            value = std::llround(std::atof(narrow.PtrZ()) * iParams->DecimalScale());
        } else {
            value = ParseIntZ(narrow.PtrZ());
        }
        if (value < iParams->iMinValue || value > iParams->iMaxValue) {
            RangeMessage(decimal);
            // The nearest limit is put in the field and the screen stays open, so 250 in a range
            // of 0 to 100 turns into 100 and the user has to confirm it.
            const int64_t clamped = value < iParams->iMinValue ? iParams->iMinValue : iParams->iMaxValue;
            Tbuf<64> text;
            if (decimal) iParams->FormatDecimal(double(clamped) / iParams->DecimalScale(), 0, text);
            else text.Num(int32_t(clamped));
            iText.Copy(text);
            HighlightHotspot(KInputFieldHotspot);
            Invalidate();
            return 0;
        }
    }
    if (iFlags & (KBrowseLongitude | KBrowseLatitude)) {
        Tbuf<KInputTextSize> trimmed(iText);
        trimmed.Trim();
        const int32_t n = trimmed.Length();
        const uint32_t first = n ? trimmed.CharAt(0) : 0;
        const uint32_t last = n ? trimmed.CharAt(n - 1) : 0;
        // Tests the form only: a letter first, and a digit, an O or one of the codes 176 and 186
        // last. "N52" passes, "52N" does not.
        const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
        const bool end = (last >= '0' && last <= '9') || last == 'O' || last == 'o' || last == 176 || last == 186;
        if (n < 2 || !letter || !end) {
            FlashTextById(Text("StrPleaseEnterValue"), 1500);
            return 0;
        }
    }
    iParams->iText.Copy(iText);
    if (iParams->iText.Length() > TParamsGenericInputGadget::KMaxText)
        iParams->iText.SetLength(TParamsGenericInputGadget::KMaxText);
    iParams->iCancelled = 0;
    if (!aNoClose) Close();
    return 1;
}
