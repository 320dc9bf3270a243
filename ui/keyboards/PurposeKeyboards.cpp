/*
 * Runs the keyboards made for one kind of entry. The special keyboard chooses its layout from the
 * screen's flags and edits coordinates itself, keeping the hemisphere letter in front and the
 * signs in order; its other keys go through the Latin rules. The house-number keyboard and its
 * letter companion, and likewise the candidate keyboard, are opened and closed through their
 * alphabet, where 0 means closed. Key handlers mostly change only this state, and the next
 * BuildLayout turns it into keys.
 */
#include "ui/keyboards/PurposeKeyboards.h"

#include <cstdlib>

#include "device/language/StringNames.h"
#include "foundation/text/Tdes.h"
#include "ui/framework/Gadget.h"
#include "foundation/geometry/GeoData.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

// Both signs count as a degree sign: the coordinate layouts use \xBA, which is 186, while a text
// may hold 176.
constexpr uint32_t KDegree = 176;
constexpr uint32_t KOrdinal = 186;

// The value is not range-checked, so each user of it has to deal with types outside 0 to 3.
int32_t Type(MKeyboardScreen& aScreen) { return KeyboardWord(aScreen, KWordKeyboardType); }

bool IsCapital(uint32_t aCode) { return aCode >= 'A' && aCode <= 'Z'; }

} // namespace

// ---- special keyboard -------------------------------------------------------------------------------

int32_t CSpecialKeyboard::HasDegreeSign(const Tdes& aText) {
    return aText.Locate(KDegree) >= 0 || aText.Locate(KOrdinal) >= 0 ? 1 : 0;
}

// Relies on the flags left by the last BuildLayout, which sets at most one of the two. The same
// key is then the current position, the screen mode or the plain keyboard switch.
int32_t CSpecialKeyboard::KeyCode(int32_t aCharacter) {
    const int32_t code = CLatinKeyboard::KeyCode(aCharacter);
    if (code == KKeySwitchKeyboard) {
        if (iCoordinate) return KKeyCurrentPosition;
        if (iNumberSwitch) return KKeyScreenMode;
    }
    return code;
}

// The order of the tests is a priority: when several flags are set, the first match decides.
// Quotes come before decimal, for instance, and coordinates before digits with letters.
int32_t CSpecialKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) {
    // Both meanings of the switch key are cleared first, so that none is carried over from an
    // earlier layout of another kind.
    iNumberSwitch = iCoordinate = 0;
    const int32_t w1 = aScreen.BrowserFlags(), w2 = aScreen.BrowserFlags2();
    const int32_t type = Type(aScreen);
    if (w2 & KBrowse2Quotes) {
        SetGrid(5, 3);
        AppendLayout("12345'67890\"\b><");
    } else if (w1 & KBrowseDecimal) {
        SetGrid(5, 3);
        AppendLayout("1234567890\b");
        // The separator comes from the screen, so it cannot be part of the fixed string.
        AppendKey(uint32_t(aScreen.DecimalSeparator()));
        AppendLayout("><");
    } else if (w1 & (KBrowseLongitude | KBrowseLatitude)) {
        SetGrid(8, 3);
        AppendLayout((w1 & KBrowseLongitude) ? "12345\xBA'\"67890EW.\b\t|><<" : "12345\xBA'\"67890NS.\b\t|><<");
        iCoordinate = 1;
    } else if (w1 & KBrowseDigitsAndLetters) {
        SetGrid(10, 4);
        // The two sets differ in a single cell: '>' with the flag, '.' without it.
        const bool cancel = (w2 & KBrowse2DigitLetters) != 0;
        static const char* const KWith[4] = {"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ>\b<<",
                                             "1234567890QWERTYUIOP|ASDFGHJKL>ZXCVBNM\b<",
                                             "1234567890AZERTYUIOPQSDFGHJKLM>WXCVBN\b<<",
                                             "1234567890QWERTZUIOP|ASDFGHJKL>YXCVBNM\b<"};
        static const char* const KWithout[4] = {"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ.\b<<",
                                                "1234567890QWERTYUIOP|ASDFGHJKL.ZXCVBNM\b<",
                                                "1234567890AZERTYUIOPQSDFGHJKLM.WXCVBN\b<<",
                                                "1234567890QWERTZUIOP|ASDFGHJKL.YXCVBNM\b<"};
        // An unknown type falls back to 1 before it indexes the tables.
        const int32_t t = type >= 0 && type <= 3 ? type : 1;
        AppendLayout(cancel ? KWith[t] : KWithout[t]);
    } else if (w2 & KBrowse2Letters) {
        // The Latin method applies the case rule itself, so returning here skips nothing.
        return CLatinKeyboard::BuildLayout(aScreen, aRect);
    } else if (w1 & KBrowseMailKeys) {
        if (type == 0) {
            SetGrid(9, 4);
            AppendLayout("ABCDEFGHIJKLMNOPQRSTUVWXYZ\b]@. ><");
        } else if (type == 2) {
            SetGrid(10, 4);
            AppendLayout("AZERTYUIOPQSDFGHJKLM]WXCVBN.-'@    \b>><<");
        } else {
            SetGrid(10, 4);
            AppendLayout(type == 3 ? "QWERTZUIOP|ASDFGHJKL'YXCVBNM.-]]@  \b>><<"
                                   : "QWERTYUIOP|ASDFGHJKL'ZXCVBNM.-]]@  \b>><<");
        }
    } else if (w1 & KBrowseDigitsOnly) {
        SetGrid(5, 3);
        if (w1 & KBrowseModeKey) {
            AppendLayout("1234567890\b\t><");
            iNumberSwitch = 1;
        } else {
            AppendLayout("1234567890\b><");
        }
    } else if (w1 & KBrowsePhoneKeys) {
        SetGrid(5, 4);
        AppendLayout("1234567890+-#* \b><");
    } else if (w1 & KBrowseFileName) {
        SetGrid(5, 4);
        // With KBrowseDigitsFallBack this string and the one below equal the digit pages of
        // CNumberKeyboard, including its switch keys; without it a blank replaces them.
        AppendLayout((w1 & KBrowseDigitsFallBack) ? "1234567890_-@#&\b][\t<" : "1234567890_-@#&\b \t<");
    } else {
        SetGrid(5, 4);
        AppendLayout((w1 & KBrowseDigitsFallBack) ? "1234567890.,-'@\b][\t<" : "1234567890.,-'@\b \t<");
    }
    // Needed even for digit layouts: CLatinKeyboard::KeyCode cases the hemisphere letters by
    // iUpper, and CoordinateKey recognises capitals only.
    ApplyCaseRule(aScreen);
    return 1;
}

int32_t CSpecialKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    const int32_t w1 = aScreen.BrowserFlags();
    // Coordinates are taken out first, so the Latin case rules and the spelling aid never see
    // their characters.
    if (w1 & (KBrowseLongitude | KBrowseLatitude)) return CoordinateKey(aScreen, aCode);
    if ((w1 & KBrowseDecimal) && (aCode == '.' || aCode == aScreen.DecimalSeparator())) {
        // One separator in a decimal number.
        const Tdes& text = aScreen.InputText();
        // Either sign blocks both: with ',' as separator, "3,5" accepts neither another ',' nor a
        // '.'.
        if (text.Locate('.') >= 0 || text.Locate(uint32_t(aScreen.DecimalSeparator())) >= 0) return -1;
    }
    return CLatinKeyboard::OnKey(aScreen, aCode);
}

// Works on a copy of the text and writes it back at the end. It returns -1 for everything it
// handles itself; other commands, such as backspace, go to the Latin keyboard.
int32_t CSpecialKeyboard::CoordinateKey(MKeyboardScreen& aScreen, int32_t aCode) {
    const int32_t w1 = aScreen.BrowserFlags();
    const int32_t latitude = (w1 & KBrowseLatitude) != 0;
    Tbuf<KInputTextSize> text(aScreen.InputText());
    if (aCode == KKeyCurrentPosition) {
        int32_t lon = 0, lat = 0;
        const int32_t known = aScreen.KeyboardPosition(lon, lat);
        if (!known) aScreen.KeyboardGadget().FlashTextById(StringNumberOfName("StrErrPoorGpsLong"), 1500);
        // A position of exactly 0, 0 counts as no position and leaves the text alone, but without
        // the message.
        if (!known || (lon == 0 && lat == 0)) return -1;
        const int32_t value = latitude ? lat : lon;
        // The sign is taken off for the split into degrees and remainder and put back in SetValue.
        const int32_t v = std::abs(value);
        // Converts 1/100000 degree into degrees * 1000000 + minutes * 10000. A remainder r is r *
        // 60 / 100000 minutes, hence r * 6. Example: 5237403 gives 52 * 1000000 + 37403 * 6 =
        // 52224418, that is 52 degrees and 22.4418 minutes. Even 180 degrees gives 180000000,
        // which fits 32 bits.
        const int32_t degreesMinutes = (v / 100000) * 1000000 + (v % 100000) * 6;
        // The coordinate text of the format the user chose, with a blank
        // after the hemisphere as typed entries have it.
        CGeoData coordinate(KeyboardWord(aScreen, KWordCoordinateFormat),
                            latitude ? CGeoData::ELatitude : CGeoData::ELongitude);
        coordinate.SetValue(value < 0 ? -degreesMinutes : degreesMinutes);
        Tbuf<64> formatted;
        formatted.CopyZ(coordinate.Format(1));
        const int32_t n = formatted.Length();
        // Only a closing pair of apostrophes is cut off; a single one stays.
        if (n >= 2 && formatted.CharAt(n - 1) == '\'' && formatted.CharAt(n - 2) == '\'') formatted.SetLength(n - 2);
        SetInputText(aScreen, formatted);
        return -1;
    }
    if (aCode < 0) return CLatinKeyboard::OnKey(aScreen, aCode);
    const uint32_t c = uint32_t(aCode);
    if (IsCapital(c)) {
        // A hemisphere key changes the first character wherever typing stands: 'S' turns "N 52"
        // into "S 52".
        if (text.Length() == 0 || !IsCapital(text.CharAt(0))) text.InsertChar(0, c);
        else text.SetCharAt(0, c);
    } else {
        const bool degree = c == KDegree || c == KOrdinal;
        const int32_t n = text.Length();
        bool ignore = false;
        // Keeps the signs in order: one degree sign, then one ' that needs the degree sign, then
        // one " that needs the '. Two points in a row are refused, and so is anything beyond the
        // maximum length.
        if (degree) ignore = HasDegreeSign(text);
        else if (c == '\'') ignore = !HasDegreeSign(text) || text.Locate('\'') >= 0;
        else if (c == '"') ignore = text.Locate('"') >= 0 || text.Locate('\'') < 0;
        else if (c == '.') ignore = n > 0 && text.CharAt(n - 1) == '.';
        if (!ignore && n < aScreen.MaxInputLength()) text.AppendChar(c);
    }
    // A first digit gets its hemisphere by itself. In a latitude '5' becomes " 5" and then "N 5":
    // the blank goes in first so that the letter ends up before it. An empty text, left when the
    // first key was refused, gets none.
    if (text.Length() > 0 && !IsCapital(text.CharAt(0))) {
        text.InsertChar(0, ' ');
        const uint32_t hemisphere = latitude ? 'N' : aScreen.KeyboardMap().iNorthAmerican ? 'W' : 'E';
        text.InsertChar(0, hemisphere);
    }
    SetInputText(aScreen, text);
    return -1;
}

// ---- house numbers ----------------------------------------------------------------------------------

CKeyboard* CHouseNumberKeyboard::ActiveKeyboard() { return iLetters.Alphabet() != 0 ? static_cast<CKeyboard*>(&iLetters) : this; }

// Takes over the current keyboard's alphabet each time, which OnKey later passes on to the
// letters.
int32_t CHouseNumberKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    iSwitchable = 1;
    iAlphabet = CurrentKeyboardAlphabet(aScreen);
    SetGrid(5, 3);
    // For ranges a '-' takes the place of the '<' key; both strings fill the 5 * 3 cells.
    AppendLayout((aScreen.BrowserFlags2() & KBrowse2Ranges) ? "1234567890\t\b->\r" : "1234567890\t\b><\r");
    return 1;
}

int32_t CHouseNumberKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    if (aCode == KKeySwitchKeyboard) {
        // Zero is replaced by 1, as an alphabet of 0 would leave the letters closed.
        iLetters.SetAlphabet(iAlphabet ? iAlphabet : 1);
        return 0;
    }
    // The entry is emptied before the base class handles the key.
    if (aCode == KKeyDoneCancel) SetInputText(aScreen, Tbuf<4>());
    return CKeyboard::OnKey(aScreen, aCode);
}

int32_t CHouseNumberExtendedKeyboard::Activate(MKeyboardScreen& aScreen, int32_t*) {
    iAlphabet = CurrentKeyboardAlphabet(aScreen);
    return 1;
}

int32_t CHouseNumberExtendedKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    static const char* const KLayouts[4] = {"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-./\b\t >",
                                            "1234567890QWERTYUIOP|ASDFGHJKL/ZXCVBNM.-\t \b>",
                                            "1234567890AZERTYUIOPQSDFGHJKLM/WXCVBN.-\b\t >",
                                            "1234567890QWERTZUIOP|ASDFGHJKL/YXCVBNM.-\t \b>"};
    const int32_t type = Type(aScreen);
    // Unlike the special keyboard there is no fallback: an unknown type returns 0 and leaves the
    // grid and keys as they were.
    if (type < 0 || type > 3) return 0;
    iSwitchable = 1;
    SetGrid(10, 5);
    AppendLayout(KLayouts[type]);
    return 1;
}

int32_t CHouseNumberExtendedKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    // Clearing the alphabet makes the owner's ActiveKeyboard return the digits again.
    if (aCode == KKeySwitchKeyboard) {
        iAlphabet = 0;
        return 0;
    }
    if (aCode == KKeyCancel) {
        iAlphabet = 0;
        // Cancel closes the letters and hands the code back to the caller without passing it to
        // the base class.
        return KKeyCancel;
    }
    return CKeyboard::OnKey(aScreen, aCode);
}

// ---- candidates -------------------------------------------------------------------------------------

int32_t CWordsKeyboard::Activate(MKeyboardScreen&, int32_t*) {
    iFirst = 0;
    iCount = 0;
    iAlphabet = 0;
    return 1;
}

// Resets first, so with null candidates the keyboard ends up empty and closed.
int32_t CWordsKeyboard::ActivateWith(MKeyboardScreen& aScreen, const uint16_t* aCandidates, int32_t aCount) {
    Activate(aScreen, nullptr);
    if (!aCandidates) return 1;
    for (int32_t i = 0; i < aCount && iCount < KMaxCandidates; ++i)
        if (KeyCode(aCandidates[i]) > 0) iList[iCount++] = aCandidates[i];
    // Fillers alternate so that two of them never merge into one key.
    while (iCount % KPage && iCount < KMaxCandidates) {
        // Example: 4 candidates get a blank at 4, 6 and 8 and a filler at 5 and 7, which makes 9,
        // one full page.
        iList[iCount] = (iCount & 1) ? KeyFillerCode() : uint16_t(' ');
        ++iCount;
    }
    TKeyboardSet* set = aScreen.KeyboardSet();
    CKeyboard* current = set ? set->CurrentSlotKeyboard() : nullptr;
    iAlphabet = current && current->Alphabet() ? current->Alphabet() : 1;
    return 1;
}

// Each row holds three candidates and one control key: page up, page down, backspace. The paging
// flags and iAfterLast set here are what OnKey works with, so a page change needs a new layout
// before the next one.
int32_t CWordsKeyboard::BuildLayout(MKeyboardScreen&, TRect&) {
    SetGrid(4, 3);
    iCanUp = iFirst != 0;
    // With 20 candidates padded to 27, the pages start at 0, 9 and 18; at 18 exactly 9 are left,
    // so there is no further page.
    iCanDown = iCount - iFirst > KPage;
    int32_t next = iFirst;
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3 && next < iCount; ++column) AppendKey(iList[next++]);
        AppendKey(row == 0 ? KeyPageUpCode() : row == 1 ? KeyPageDownCode() : uint32_t(KLayoutBackspace));
    }
    iAfterLast = next;
    return 1;
}

// Padding cells are dead keys, and the page keys are live only when there is a page to go to.
int32_t CWordsKeyboard::IsKeyEnabled(int32_t aCode) {
    if (aCode == ' ' || aCode == KeyFillerCode()) return 0;
    if (aCode == KeyPageUpCode()) return iCanUp;
    if (aCode == KeyPageDownCode()) return iCanDown;
    return 1;
}

int32_t CWordsKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    if (aCode == KeyPageUpCode()) {
        if (iCanUp) iFirst = iFirst >= KPage ? iFirst - KPage : 0;
        return 0;
    }
    if (aCode == KeyPageDownCode()) {
        if (iCanDown) iFirst = iAfterLast;
        return 0;
    }
    if (aCode == ' ' || aCode == KeyFillerCode()) return 0;
    // Commands other than backspace leave the candidates open here and go to the base class.
    if (aCode < 0 && aCode != KKeyBackspace) return CKeyboard::OnKey(aScreen, aCode);
    // A pick or a backspace closes the candidates and goes to the screen.
    iCount = 0;
    // The list is closed before the command goes out, so code run by HandleCommand finds no
    // candidates here.
    iAlphabet = 0;
    // Set only while HandleCommand runs, so that code called from it can tell a pick through
    // IsPicking.
    iPicking = 1;
    aScreen.KeyboardGadget().HandleCommand(aCode);
    iPicking = 0;
    return 0;
}
