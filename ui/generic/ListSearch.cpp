// Typing into the list browser's input field: the text rules applied after
// every change, the editing keys, typed characters with their case,
// decimal, coordinate and length limits, multi-tap keypads, national
// letters combined from two typed letters, the input field's layout and
// drawing; and the finder that runs a long search in steps.
#include "ui/generic/ListSearch.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "positioning/GpsFix.h"
#include "ui/framework/GadgetController.h"
#include "foundation/geometry/GeoData.h"
#include "ui/generic/ListBrowser.h"

namespace {

// Turns key codes into edits of the browser's input text and runs the search that the text asks
// for. HandleTyping deals with the editing keys and passes the rest to TypeCharacter, which
// filters a character, fits its case and adds or combines it. Nearly every edit ends in
// SetSearchText, which applies the case and file name rules to the whole text and reports the
// change. The layout and drawing half reads the same text, selection and pressed key. The finder
// is separate: it is started with a text and then advances its source one step per run until the
// results are handed to the browser.
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordCoordinateFormat = 810;
constexpr int32_t KWordCombining = 882;
constexpr int32_t KTextPoorGps = 160;
constexpr int32_t KFlashPoorGps = 1502;
constexpr int32_t KMultiTapMs = 1000;
constexpr uint32_t KDegreeSign = 186;
constexpr int32_t KScriptTypeInputText = 5;

int32_t Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }
int32_t IsDigit(uint32_t aCode) { return aCode >= '0' && aCode <= '9'; }
int32_t IsAsciiUpper(uint32_t aCode) { return aCode >= 'A' && aCode <= 'Z'; }
// Codes from 256 up pass unchanged, since the byte conversion covers Latin-1 only; Lower does the
// same.
uint32_t Upper(uint32_t aCode) { return aCode < 256 ? UpperByte(uint8_t(aCode)) : aCode; }
uint32_t Lower(uint32_t aCode) { return aCode < 256 ? LowerByte(uint8_t(aCode)) : aCode; }
// A letter is a code whose two cases differ. The German sharp s, 0xDF, has no capital in Latin-1,
// so it is named separately.
int32_t IsLetter(uint32_t aCode) { return Upper(aCode) != Lower(aCode) || aCode == 0xDF; }
int32_t IsVowel(uint32_t aCode) {
    const uint32_t c = Upper(aCode);
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// Two typed letters that make one national letter, by language bits
// (1 << language); the case of the result follows the earlier letter.
struct TCombination {
    // A row applies when its mask has the bit of the current language: setting 12 gives 1 << 12,
    // which is in KDanish.
    uint32_t iLanguages;
    uint8_t iEarlier;  // upper case
    uint8_t iTyped;
    uint8_t iUpper;
    uint8_t iLower;
};
constexpr uint32_t KGerman = 1u << 1, KDanish = 1u << 8 | 1u << 12, KSwedish = 1u << 9;
constexpr TCombination KCombinations[] = {
    {KGerman, 'A', 'E', 0xC4, 0xE4},  {KGerman, 'O', 'E', 0xD6, 0xF6},  {KGerman, 'U', 'E', 0xDC, 0xFC},
    {KGerman, 'S', 'S', 0xDF, 0xDF},  {KDanish, 'A', 'A', 0xC5, 0xE5},  {KDanish, 'A', 'E', 0xC6, 0xE6},
    {KDanish, 'O', 'E', 0xD8, 0xF8},  {KSwedish, 'A', 'A', 0xC5, 0xE5}, {KSwedish, 'A', 'E', 0xC4, 0xE4},
    {KSwedish, 'O', 'E', 0xD6, 0xF6},
};

// Key cycles of a phone keypad, keys 0 to 9 and '*' (10).
constexpr const char* KCycles[11] = {" 0", "1.,?!@-_/:", "abc2", "def3", "ghi4", "jkl5",
                                     "mno6", "pqrs7", "tuv8", "wxyz9", "*#+"};
// Holds the first character of the cycle with the same index, so the two tables must be changed
// together.
constexpr char KGroupStarts[] = " 1adgjmptw*";

} // namespace

// ---- the text rules ----------------------------------------------------------------------

int32_t CGenericBrowserGadget::SetSearchText(const char* aText) {
    // Null, or the text's own buffer, means the text was edited in place and only the rules are to
    // be applied; copying the buffer onto itself is avoided.
    if (aText && aText != reinterpret_cast<const char*>(iInputText.Ptr())) iInputText.CopyZ(aText);
    const int32_t length = iInputText.Length();
    // Free case switches off all three case rules, whatever other case flags are set.
    if (!(iFlags & KBrowseFreeCase) && length > 0) {
        if (iFlags & KBrowseUpperCase) {
            for (int32_t i = 0; i < length; ++i) iInputText.SetCharAt(i, Upper(iInputText.CharAt(i)));
        } else if (iFlags & KBrowseLowerCase) {
            for (int32_t i = 0; i < length; ++i) iInputText.SetCharAt(i, Lower(iInputText.CharAt(i)));
        } else {
            // Words start upper-case; the second character is always lower.
            for (int32_t i = 1; i < length; ++i) {
                const uint32_t before = iInputText.CharAt(i - 1);
                const uint32_t c = iInputText.CharAt(i);
                // A word starts after a character below '0', such as a space, hyphen or full stop,
                // but not after an apostrophe. "NEW YORK 5TH" becomes "New York 5th": the T
                // follows a digit, so it is lowered. The first character is left as typed, and
                // TypeCharacter supplies it in upper case.
                const bool wordStart = i >= 2 && before < '0' && before != '\'';
                iInputText.SetCharAt(i, wordStart ? Upper(c) : Lower(c));
            }
        }
    }
    if ((iFlags & KBrowseFileName) && length > 0) SanitizeFileName(iInputText);
    HighlightHotspot(KInputText);
    return OnTextChanged();
}

int32_t CGenericBrowserGadget::CountSmsSeptets(const char* aText) {
    int32_t count = 0;
    // These eight characters belong to the extension table of the GSM 7-bit alphabet and are sent
    // with an escape in front, so they take two septets. "a[b" counts as 4; null counts as 0.
    for (const char* c = aText ? aText : ""; *c; ++c) count += std::strchr("[\\]^{|}~", *c) ? 2 : 1;
    return count;
}

int32_t CGenericBrowserGadget::MultiTapKey(int32_t& aKey) {
    // Replaces aKey by the character to type, or by 0 for none. A result of 1 tells the caller to
    // remove the last character first, because the new one takes its place.
    if (iFlags & KBrowseDigitsOnly) {
        // Digits are typed as they are; other keys type nothing.
        if (!IsDigit(uint32_t(aKey))) aKey = 0;
        return 0;
    }
    int32_t number;
    if (IsDigit(uint32_t(aKey))) number = aKey - '0';
    else if (aKey == '*') number = 10;
    else return 0;  // '#' has no group: typed as it is
    const int64_t now = Now();
    const int64_t previous = iLastMultiTapTime;
    // Stored at each tap of a group key, so the time limit runs from the previous tap and not from
    // the first of the series.
    iLastMultiTapTime = now;
    const int32_t length = iInputText.Length();
    if (length > 0 && now - previous < KMultiTapMs) {
        // Lowered because the cycles are written in lower case while the text may hold capitals.
        const char last = char(Lower(iInputText.CharAt(length - 1)));
        const char* cycle = KCycles[number];
        // Finds where the last character stands in this key's cycle. With "a" in the text, a quick
        // '2' gives 'b'; after the final '2' of "abc2" it wraps to 'a'. Another key's character
        // isn't found, so a new group starts. The test of last is needed because strchr would also
        // find the terminator.
        if (const char* at = last ? std::strchr(cycle, last) : nullptr) {
            aKey = static_cast<uint8_t>(at[1] ? at[1] : cycle[0]);
            return 1;
        }
    }
    // A late tap or a different key adds a new character, the first of its group.
    aKey = static_cast<uint8_t>(KGroupStarts[number]);
    return 0;
}

// ---- editing keys and typed characters ------------------------------------------------------

void CGenericBrowserGadget::HandleTyping(int32_t aCode) {
    const int32_t combining = SettingsWord(KWordCombining) != 0;
    switch (aCode) {
        case KKeyDelete:
            // An empty text is left alone, so no change is reported for it.
            if (iInputText.Length() > 0) SetSearchText("");
            iTextSelected = 0;
            return;
        case 7:
            iShift = !iShift;
            Layout();
            return;
        case 8: {
            const int32_t length = iInputText.Length();
            if (length > 0) {
                // Backspace removes a selected text as a whole.
                if (iTextSelected) {
                    iInputText.SetLength(0);
                } else {
                    const uint32_t last = iInputText.CharAt(length - 1);
                    iInputText.SetLength(length - 1);
                    // Set only when the latest typed character was combined, so the split is
                    // offered directly after it. In German "ae" has become one letter, 0xE4;
                    // backspace brings back "ae", and the next one removes just the 'e'.
                    if (combining && iCombinedLetter) {
                        // The clamp keeps the shift count within 32 bits, whatever the setting
                        // holds.
                        const uint32_t language = 1u << std::clamp(SettingsWord(KWordLanguage), 0, 31);
                        for (const TCombination& c : KCombinations) {
                            if (!(c.iLanguages & language)) continue;
                            // The lower-case column is tested first, so 0xDF, which is the same in
                            // both columns, comes back as "ss".
                            if (last == c.iLower) {
                                iInputText.AppendChar(Lower(c.iEarlier));
                                iInputText.AppendChar(Lower(c.iTyped));
                                break;
                            }
                            if (last == c.iUpper) {
                                iInputText.AppendChar(c.iEarlier);
                                iInputText.AppendChar(c.iTyped);
                                break;
                            }
                        }
                    }
                }
                iCombinedLetter = 0;
                // Runs even after a split, so the restored letters go through the case rules as
                // well.
                SetSearchText(nullptr);
            }
            iTextSelected = 0;
            return;
        }
        case 9:
            // The order of these tests decides what Tab does: a coordinate field takes the current
            // position before the focus, mode key or keyboard switch is considered.
            if (iFlags & (KBrowseLongitude | KBrowseLatitude)) {
                InsertCurrentPosition();
            } else if (iInputFieldShown && !IsShown(KBrowseKeyboard)) {
                // Tab belongs to the focus while the keyboard is hidden.
            } else if (iFlags & KBrowseModeKey) {
                // The mode key finishes the input with an empty text.
                SetSearchText("");
                OnDone();
            } else {
                // Any mode other than letters, including accented and symbols, leads back to
                // letters.
                iKeyboardMode = iKeyboardMode == EModeLetters ? EModeDigits : EModeLetters;
                Layout();
            }
            return;
        case '[':
            iKeyboardMode = EModeAccented;
            Layout();
            return;
        case ']':
            iKeyboardMode = EModeSymbols;
            Layout();
            return;
        case '{':
            // With a keyboard set the keyboards own the alphabets: it types.
            if (iKeyboardSet) {
                TypeCharacter(aCode);
                return;
            }
            // Steps 0, 2, 3 and back to 0; any other value also returns to 0.
            iMapAlphabet = iMapAlphabet == 0 ? 2 : iMapAlphabet == 2 ? 3 : 0;
            Layout();
            return;
        default: TypeCharacter(aCode); return;
    }
}

void CGenericBrowserGadget::TypeCharacter(int32_t aCode) {
    // Lets through 32 to 255 and 0x2100 to 0x21FF. The second range carries a character in its low
    // byte: 0x2141 types 'A'.
    if (aCode < 32 || Within(aCode, 256, 0x20FF) || aCode > 0x21FF) return;
    uint32_t c = aCode >= 0x2100 ? uint32_t(aCode - 0x2100) : uint32_t(aCode);
    // The second test against 32 is for the upper range, where 0x2100 to 0x211F would otherwise
    // give control codes.
    if (c < 32 || !(iFlags & KBrowseInput)) return;
    const uint32_t separator = uint8_t(iDecimalSeparator);
    // Decimal entry: no digit beyond the allowed decimals.
    if ((iFlags & KBrowseDecimal) && IsDigit(c) && !iTextSelected) {
        const int32_t at = iInputText.Locate(separator);
        // With two decimals allowed, "3.25" has its separator at 1 and 4 - 1 - 1 = 2 digits after
        // it, so another digit is refused. A selected text is exempt, since the digit replaces it.
        if (at >= 1 && iInputText.Length() - at - 1 >= iMaxDecimals) return;
    }
    // Quotes skip the filters and the case handling below; just the length limit applies to them.
    if ((iFlags2 & KBrowse2Quotes) && (c == '\'' || c == '"')) {
        if (iInputText.Length() + 1 <= iMaxTextLength) iInputText.AppendChar(c);
        SetSearchText(nullptr);
        return;
    }
    // Digits pass here in any field. A digits-only field with decimals also takes the separator,
    // but once.
    const bool accepted = IsDigit(c) || !(iFlags & KBrowseDigitsOnly) ||
                          ((iFlags & KBrowseDecimal) && c == separator && iInputText.Locate(separator) < 0);
    if (!accepted) return;
    // Comes after the general test and is stricter: digits are refused here too.
    if ((iFlags & KBrowseOnlyAToZ) && !IsAsciiUpper(Upper(c))) return;
    // The old text goes only after the filters have passed, so a refused key leaves the selection
    // alone. The emptied text is reported as a change of its own before the new character arrives.
    if (iTextSelected && iInputText.Length() > 0) {
        iInputText.SetLength(0);
        SetSearchText(nullptr);
    }
    iTextSelected = 0;
    // Tested after the selection is removed, so a space typed over a selected text just empties
    // the field.
    if (c == ' ' && iInputText.Length() == 0) return;
    // The limit is in bytes for a wide text and in characters otherwise: three wide characters
    // need 6 + 2 = 8.
    const int32_t room = iInputText.IsWide() ? iInputText.ByteLength() + 2 : iInputText.Length() + 1;
    if (room > iMaxTextLength) return;
    const int32_t lengthBefore = iInputText.Length();
    if (IsPhoneWithoutKeyboard() && (IsDigit(c) || c == '*' || c == '#')) {
        int32_t key = int32_t(c);
        // The replaced character is dropped here and its successor is added further down: "Ca"
        // with a quick '2' goes to "C" and then "Cb".
        if (MultiTapKey(key) == 1 && iInputText.Length() > 0) iInputText.SetLength(iInputText.Length() - 1);
        if (key == 0) return;
        c = uint32_t(key);
    }
    // A letter typed on the host's own keyboard keeps the case the driver
    // typed it in; the on-screen keys' letters follow the shift.
    const bool typed = iEnvironment && iEnvironment->KeyQueue().LastWasTyped() && (iFlags & KBrowseFreeCase);
    // Without free case the letter is made a capital even in the middle of a word, and
    // SetSearchText lowers it afterwards. This gives the first character its capital, since the
    // word rule doesn't touch that one.
    if (!typed) c = ((iFlags & KBrowseFreeCase) && !iShift) ? Lower(c) : Upper(c);

    if (iFlags & (KBrowseLongitude | KBrowseLatitude)) {
        const int32_t length = iInputText.Length();
        // A capital letter is the hemisphere and goes to the front wherever the typing stands: 'S'
        // typed into "N 52" gives "S 52".
        if (IsAsciiUpper(c)) {
            if (length == 0 || !IsLetter(iInputText.CharAt(0))) iInputText.InsertChar(0, c);
            else iInputText.SetCharAt(0, c);
        } else {
            // The degree and minute signs are taken once each, and the seconds sign once and only
            // after a minute sign. A refused sign returns before the text is reported as changed.
            const bool hasDegree = iInputText.Locate(KDegreeSign) >= 0;
            const bool hasMinutes = iInputText.Locate('\'') >= 0;
            if (c == KDegreeSign && hasDegree) return;
            if (c == '\'' && hasMinutes) return;
            if (c == '"' && (iInputText.Locate('"') >= 0 || !hasMinutes)) return;
            iInputText.AppendChar(c);
        }
        // Text without a leading letter gets a default hemisphere: north for latitude, and for
        // longitude west on a North American map, else east. The space is inserted first and the
        // letter before it, so '5' becomes " 5" and then "N 5".
        if (iInputText.Length() == 0 || !IsLetter(iInputText.CharAt(0))) {
            char hemisphere = 'N';
            if (iFlags & KBrowseLongitude) {
                MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
                hemisphere = map && map->IsNorthAmericanMap() ? 'W' : 'E';
            }
            iInputText.InsertChar(0, ' ');
            iInputText.InsertChar(0, uint8_t(hemisphere));
        }
    } else {
        const int32_t length = iInputText.Length();
        int32_t combined = 0;
        if (SettingsWord(KWordCombining) != 0 && length > 0) {
            const uint32_t language = 1u << std::clamp(SettingsWord(KWordLanguage), 0, 31);
            const uint32_t last = iInputText.CharAt(length - 1);
            const uint32_t typed = Upper(c);
            for (const TCombination& k : KCombinations) {
                // Both letters are compared in upper case, as the table stores them.
                if (!(k.iLanguages & language) || Upper(last) != k.iEarlier || typed != k.iTyped) continue;
                // A 'u' after another vowel belongs to a diphthong, so German "neue" and "Bauer"
                // keep their "ue".
                if (k.iEarlier == 'U' && length >= 2 && IsVowel(iInputText.CharAt(length - 2))) continue;
                const bool lowerEarlier = Lower(last) == last && Upper(last) != last;
                // Overwrites the earlier letter in place, so the text doesn't grow: Danish "Ka"
                // and 'a' give 'K' and 0xE5.
                iInputText.SetCharAt(length - 1, lowerEarlier ? k.iLower : k.iUpper);
                combined = 1;
                break;
            }
        }
        // Backspace relies on this; the next character that is added uncombined clears it.
        iCombinedLetter = combined;
        if (!combined) iInputText.AppendChar(c);
    }
    // The room test above counts characters, so septets need their own check. With a limit of 160
    // and 159 used, '[' passes as the 160th character but makes 161 septets and is cut off again.
    if ((iFlags & KBrowseSmsLength) && CountSmsSeptets(iInputText.PtrZ()) > iMaxTextLength) {
        iInputText.SetLength(std::min(lengthBefore, iInputText.Length()));
    }
    SetSearchText(nullptr);
    // The digits keyboard gives way to letters once something other than a digit, hyphen or space
    // is typed, where the flags ask for it.
    if (iKeyboardMode == EModeDigits && (iFlags & KBrowseDigitsFallBack) && (iFlags & KBrowseFreeCase) && c > ' ' &&
        !IsDigit(c) && c != '-') {
        iKeyboardMode = EModeLetters;
        Layout();
    } else if (iKeyboardMode == EModeSymbols || iKeyboardMode == EModeAccented) {
        iKeyboardMode = EModeLetters;
        Layout();
    }
    if (aCode != '[' && aCode != ']' && iInputText.Length() > 0) {
        iShiftOnce = 0;
        // The shift lasts for one character. Keys refused by the early returns above don't use it
        // up.
        if (iShift) {
            iShift = 0;
            Invalidate();
        }
    }
}

void CGenericBrowserGadget::InsertCurrentPosition() {
    TPoint position;
    // A poor fix flashes a message, but a position other than 0, 0 is still inserted; with 0, 0
    // the text stays as it was.
    if (!GetDisplayPosition(position)) {
        FlashTextById(KTextPoorGps, KFlashPoorGps);
        if (position.x == 0 && position.y == 0) return;
    }
    const int32_t longitude = (iFlags & KBrowseLongitude) != 0;
    CGeoData text(SettingsWord(KWordCoordinateFormat), longitude ? CGeoData::ELongitude : CGeoData::ELatitude);
    text.SetValue(DegE5ToNmea(longitude ? position.x : position.y));
    // The position replaces the whole text instead of being inserted into it.
    iInputText.CopyZ(text.FormatDefault());
    const int32_t length = iInputText.Length();
    // A seconds mark written as two apostrophes at the end is cut off; the length test comes first
    // so that a short text isn't read before its start.
    if (length >= 2 && iInputText.CharAt(length - 1) == '\'' && iInputText.CharAt(length - 2) == '\'') {
        iInputText.SetLength(length - 2);
    }
    SetSearchText(nullptr);
}

// ---- the input field -------------------------------------------------------------------------

int32_t CGenericBrowserGadget::InputFieldHeight() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    const CSpriteFont* font = GetFont(iLabelFont);
    // Without a font a height of 12 is assumed.
    const int32_t base = font ? font->Height() : 12;
    // The first matching test wins, so their order matters. A 480 by 272 screen misses the first
    // three and gets 3 extra pixels; 320 by 240 falls through to 4. Without a canvas the height is
    // 0, which gives 2.
    if (w >= 480 && h >= 480) return base + 8;
    if (h >= 440) return base + 7;
    if (h <= 120) return base + 2;
    if ((Within(h, 121, 439) && w >= 440) || (w == 320 && h == 320)) return base + 3;
    if ((w == 240 && h == 160) || (w == 216 && h == 176) || (w == 320 && h == 208) || w == 160) return base + 2;
    return base + 4;
}

void CGenericBrowserGadget::LayoutInputField(TRect& aBody) {
    if (!iInputFieldShown) return;
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    int32_t height = InputFieldHeight();
    // Without a list the field takes the whole body, less the built-in keyboard. A keyboard from
    // the set has already shortened the body, so LayoutSetKeyboard has to run before this and its
    // height isn't subtracted twice.
    if (!IsShown(KBrowseList)) {
        height = RectHeight(aBody);
        if (IsShown(KBrowseKeyboard) && !iKeyboardSetLaidOut && !ProductIdIs3902Or(Within(CPDDevice::Instance().ModelId(), 3000, 3999))) {
            height -= iKeyboardHeight;
        }
    }
    // A keyboard taller than the body would give a negative height: 100 - 120 becomes 0.
    height = std::clamp(height, 0, RectHeight(aBody));
    TRect band(aBody.left, aBody.top, aBody.right, aBody.top + height);
    // What is left below the band is passed on to the rest of the layout.
    aBody.top = band.bottom;
    AddHotspot(KInputFrame, band, 0);
    TRect text = band;
    if (iFlags & KBrowseFlagButton) {
        // One and a half side widths, with a minimum on wider screens: a side width of 40 gives
        // 60, raised to 72 from 480 pixels.
        int32_t width = SideWidth() * 3 / 2;
        if (w >= 480) width = std::max(width, 72);
        else if (w > 319) width = std::max(width, 50);
        AddHotspot(KFlagButtonHotspot, TRect(band.right - width, band.top, band.right, band.bottom), KHotspotTouchable,
                   "BROWSE_FLAG");
        // The text gives up the button's width, so their touch areas don't overlap.
        text.right -= width;
    }
    AddHotspot(KInputText, text, KHotspotTouchable, "INPUT_TEXT_AREA", KScriptTypeInputText);
}

void CGenericBrowserGadget::DrawInputField(int32_t aFillStyle) {
    if (!iCanvas || !IsHotspotPresent(KInputFrame)) return;
    // The parts are drawn together, so one that needs redrawing is enough to redraw the field.
    if (!HotspotHasFlags(KInputFrame, KHotspotRedraw) && !HotspotHasFlags(KInputText, KHotspotRedraw) &&
        !HotspotHasFlags(KFlagButtonHotspot, KHotspotRedraw)) {
        return;
    }
    CCanvas& canvas = *iCanvas;
    const int32_t w = canvas.Width(), h = canvas.Height();
    const TRect frame = GetHotspot(KInputFrame).Rect();
    const CSprite* image = Theme() ? ThemeImage(16, frame.Size(), 0) : nullptr;
    if (image) canvas.DrawSpriteStretched(frame, image, 1, 0);
    else canvas.FillRect(frame, ListColour(28), aFillStyle | KFlatFill);

    TRect area = GetHotspot(KInputText).Rect();
    // The label in front of the text.
    int32_t label = iInputLabel;
    // The heading stands in for a missing label when no title band shows it.
    if (label < 0 && iHeadingNumber > 0 && !IsHotspotPresent(KTitleBand)) label = iHeadingNumber;
    int32_t labelDrawn = 0;
    if (label >= 0) {
        Tbuf<256> text(Tptr(GetText(label)));
        const CSpriteFont* font = GetFont(iLabelFont);
        if (w <= 208 && IsShown(KBrowseList) && font && font->StringWidth(text) > w / 2) {
            iInputLabel = -1;  // dropped for good
        } else if (font && text.Length() > 0) {
            if (text.Locate(':') < 0) text.AppendChar(':');
            // At most three quarters of the screen width, so a long label leaves room for the
            // text.
            const int32_t width = std::min(font->StringWidth(text) + 4, w * 3 / 4);
            SetTextColours(ListColour(30), ListColour(28));
            TTextExtent extent;
            DrawTextLine(extent, KTextMiddle, text, TRect(area.left + 2, area.top, area.left + 2 + width, area.bottom), font);
            ResetTextStyle();
            area.left += width + 2 - (w <= 176 ? 3 : 0);
            labelDrawn = 1;
        }
    }

    // An empty text can't stay selected; the cursor would otherwise remain hidden.
    if (iInputText.Length() == 0) iTextSelected = 0;
    const int32_t style = labelDrawn ? 0 : KTextCentre;
    int32_t size;
    if (labelDrawn || (IsShown(KBrowseList) && w <= 208)) size = iLabelFont;
    else size = (iFlags & KBrowseSmsLength) ? 7 : 8;
    if (w >= 480 && h >= 480) size = 9;
    // The font shrinks until its height fits the frame, but not below this size. The fitting loop
    // further down keeps to the same limit.
    const int32_t smallest = w > 176 ? 1 : 0;
    while (size > smallest && GetFont(size) && GetFont(size)->Height() > RectHeight(frame)) --size;

    // The shown copy: masked, with the pressed key previewed after it.
    Tbuf<420> shown;
    // When a key is held over a selected text the copy stays empty, because the key will replace
    // that text; the preview then stands alone.
    if (!(iTextSelected && iPressedHotspot >= KFirstKey && iPressedHotspot < KFirstKey + iKeyCount)) shown.Copy(iInputText);
    // Masking comes before the preview is added, so the pressed key itself appears readable.
    if (iFlags & KBrowseMasked) {
        for (int32_t i = 0; i < shown.Length(); ++i) shown.SetCharAt(i, '*');
    }
    if (iPressedHotspot >= KFirstKey && iPressedHotspot < KFirstKey + iKeyCount) {
        const uint32_t key = uint8_t(iKeyboardLayout[iPressedHotspot - KFirstKey]);
        // Keys that edit or switch have no preview. strchr also matches a zero key at the
        // terminator, which leaves it out too.
        if (!std::strchr("\a\b\t<>[]", int(key)) && key >= ' ') {
            uint32_t c = key;
            // Follows the case the typed character will get: with the default rule a letter after
            // "Ber" is previewed in lower case, while the first one stays as the key shows it.
            if (iFlags & KBrowseUpperCase) c = Upper(c);
            else if (iFlags & KBrowseFreeCase) c = iShift ? Upper(c) : Lower(c);
            else if ((iFlags & KBrowseLowerCase) || shown.Length() > 0) c = Lower(c);
            shown.AppendChar(c);
        }
    }
    if (iSuggestionShown) {
        // The typed text small and centred, leaving room for the completion
        // the screen draws around it.
        TRect narrow = area;
        // The 85 pixels on both sides are the room for the completion; this branch ends without
        // drawing a cursor or hint.
        narrow.left += 85;
        narrow.right -= 85;
        int32_t small = std::max(size - 2, 0);
        while (small > 0 && GetFont(small) && GetFont(small)->StringWidth(shown) > RectWidth(narrow)) --small;
        SetTextColours(220, ListColour(28));
        TTextExtent suggestion;
        DrawTextLine(suggestion, KTextCentre | KTextMiddle, shown, narrow, GetFont(small));
        ResetTextStyle();
        return;
    }
    // Fitted: two lines where the field is tall enough, else smaller fonts,
    // at last the start of the text dropped (its end stays in view).
    int32_t flags = style | KTextMiddle;
    const CSpriteFont* font = GetFont(size);
    const int32_t room = RectWidth(area) - 4;
    // At each size wrapping is tried first, then the next smaller font, and at the smallest size
    // one character is dropped from the front. Each pass shortens the text or lowers the size, so
    // the loop ends, at the latest with one character left.
    while (font && font->StringWidth(shown) > room) {
        TTextExtent lines;
        canvas.MeasureTextInBox(lines, shown.PtrZ(), room, RectHeight(area), font);
        if (!lines.iOverflow && lines.iLineCount <= 2) {
            DrawWrappedInput(shown, area, font);
            return;
        }
        if (size > smallest) {
            font = GetFont(--size);
        } else if (shown.Length() > 1) {
            shown.Delete(0, 1);
        } else {
            break;
        }
    }
    if (!font) return;
    const int32_t textWidth = font->StringWidth(shown);
    // The start is worked out here because the selection bar and the cursor need the text's true
    // edges: 60 pixels of text in an area of 200 start 70 in.
    int32_t left = style == KTextCentre ? area.left + (RectWidth(area) - textWidth) / 2 : area.left + 2;
    const TRect textRect(left, area.top, std::min(left + textWidth + 1, area.right), area.bottom);
    if (iTextSelected && shown.Length() > 0) {
        canvas.FillRect(textRect, ListColour(29), 3);
        SetTextColours(ListColour(28), ListColour(29));
    } else {
        SetTextColours(ListColour(29), ListColour(28));
    }
    TTextExtent extent;
    // Centring is taken out of the flags, since the rectangle already begins where the text does.
    DrawTextLine(extent, flags & ~KTextCentre, shown, textRect, font);
    ResetTextStyle();
    const int32_t end = left + textWidth;
    const int32_t keyPressed = iPressedHotspot >= KFirstKey && iPressedHotspot < KFirstKey + iKeyCount;
    // A fixed display keeps the cursor on regardless of the blink phase.
    const int32_t blinkOn = iEnvironment && (iEnvironment->FlashMessage().iBlinkPhase || UiState().iFixedDisplay);
    if (!iTextSelected && blinkOn && !keyPressed && !(iEnvironment && iEnvironment->IsTestScriptActive())) {
        const int32_t top = area.top + (RectHeight(area) - font->Height()) / 2;
        canvas.FillRect(TRect(end + 2, top, end + 4, top + font->Height()), ListColour(29), KFlatFill);
    }
    // The hint after the text, smaller.
    if (iInputHint.Length() > 0) {
        // Two sizes below the text, except that size 2 gives 1 instead of 0.
        int32_t hintSize = size == 2 ? 1 : std::max(size - 2, 0);
        // Starts 6 pixels after the text, clear of the cursor, which takes up pixels 2 to 4.
        const TRect hintRect(end + 6, area.top, area.right, area.bottom);
        while (hintSize > 0 && GetFont(hintSize) && GetFont(hintSize)->StringWidth(iInputHint) > RectWidth(hintRect)) {
            --hintSize;
        }
        SetTextColours(220, ListColour(28));
        TTextExtent hint;
        DrawTextLine(hint, KTextMiddle, iInputHint, hintRect, GetFont(hintSize));
        ResetTextStyle();
    }
    // The flag button.
    if (IsHotspotPresent(KFlagButtonHotspot)) {
        const TRect button = GetHotspot(KFlagButtonHotspot).Rect();
        DrawButtonFrame(button, MakeColour(140, 140, 140), iPressedHotspot == KFlagButtonHotspot, 1);
        // The value -2 selects the picture; other negative values leave the button blank.
        if (iFlagButtonText == -2) DrawSpriteCentred(button, GetImage(496, 19));
        else if (iFlagButtonText >= 0) DrawTextFitted(button, Tptr(GetText(iFlagButtonText)), 1, 0);
    }
}

void CGenericBrowserGadget::DrawWrappedInput(const Tdes& aText, const TRect& aArea, const CSpriteFont* aFont) {
    TRect box = aArea;
    // The 2 pixels on both sides match the width DrawInputField measured with; a different inset
    // could break the lines elsewhere and need a third.
    box.left += 2;
    box.right -= 2;
    if (iTextSelected) {
        iCanvas->FillRect(box, ListColour(29), 3);
        SetTextColours(ListColour(28), ListColour(29));
    } else {
        SetTextColours(ListColour(29), ListColour(28));
    }
    TTextExtent extent;
    DrawTextBox(extent, 0, aText, box, aFont);
    ResetTextStyle();
    const int32_t blinkOn = iEnvironment && (iEnvironment->FlashMessage().iBlinkPhase || UiState().iFixedDisplay);
    if (!iTextSelected && blinkOn && !(iEnvironment && iEnvironment->IsTestScriptActive())) {
        // The extent filled in by DrawTextBox places the cursor, because the width of the whole
        // text says nothing about a wrapped line.
        iCanvas->FillRect(TRect(extent.iRight + 2, extent.iTop, extent.iRight + 4, extent.iTop + aFont->Height()),
                          ListColour(29), KFlatFill);
    }
}

// ---- the finder ------------------------------------------------------------------------------

CActiveItemFinder::CActiveItemFinder(CGenericBrowserGadget* aBrowser, void* aData, MListSearchSource* aSource)
    : iBrowser(aBrowser), iData(aData), iSource(aSource) {}

int32_t CActiveItemFinder::Start(const char* aText) {
    // Ends a search still under way before its text is overwritten.
    Cancel();
    iSearchText.CopyZ(aText ? aText : "");
    iState = EStart;
    // The source isn't touched here; the search begins in RunL.
    After(0);
    return 0;
}

void CActiveItemFinder::RunL() {
    if (!iSource) return;
    if (iState == EStart) {
        // Beginning takes a run of its own and the steps follow in later runs, so other work gets
        // its turn in between.
        iSource->BeginSearch(iSearchText);
        iState = ERunning;
        After(-1);
        return;
    }
    if (iState != ERunning) return;
    if (iSource->SearchStep()) {
        // Set to idle before the browser is called, so a cancel during the handover doesn't reach
        // the source for a finished search.
        iState = EIdle;
        if (iBrowser) {
            // A result of zero from TakeFinderResults leaves the results to the ordinary list,
            // which gets the count and the first index.
            if (!iBrowser->TakeFinderResults()) iBrowser->SetItemCount(iSource->ResultCount(), iSource->FirstResultIndex());
            iBrowser->SetBusy(0);
        }
        return;
    }
    After(-1);  // the next step at the next pass, without idling
}

void CActiveItemFinder::DoCancel() {
    // Covers a search that is waiting to begin as well, so the source can get CancelSearch without
    // a BeginSearch before it.
    if (iState != EIdle && iSource) iSource->CancelSearch();
    iState = EIdle;
}

int32_t CActiveItemFinder::IsIdleAndEmpty() {
    if (!iSource) return 0;
    // Answers from the source's level, the text last given to Start and the number of results at
    // level 2; iState plays no part.
    return iSource->Level() == 2 && iSearchText.Length() == 0 && iSource->LevelResultCount(2) == 0 ? 1 : 0;
}
