/*
 * Lays out the letter keyboards and turns their keys into text. BuildLayout picks a grid and a
 * layout string from the screen's flags, settles the case key and sets iUpper; KeyCode then gives
 * a cell its code in that case, and OnKey corrects the case from the text, offers the letter to
 * the spelling aid and hands what is left to CKeyboard. A switch key opens the owned iNumbers by
 * giving it a nonzero alphabet, and ActiveKeyboard returns that keyboard until it sets its
 * alphabet back to 0. Greek and Cyrillic bring their own layouts and reuse the rest.
 */
#include "ui/keyboards/LetterKeyboards.h"

#include "foundation/text/Tdes.h"
#include "ui/framework/Gadget.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

// Plain, voice and digit-row layouts by keyboard type (0 alphabetical,
// 1 QWERTY, 2 AZERTY, 3 QWERTZ).
struct TLetterLayout {
    // iRows holds for the plain and voice layouts only; the digit-row layout is built with 5 rows
    // and iDigitColumns, which is 10 even for the 9-column alphabetical type so that the ten
    // digits fill one row.
    int32_t iColumns, iRows, iDigitColumns;
    const char16_t* iPlain;
    const char16_t* iVoice;
    const char16_t* iDigits;
};

// The index is the result of KeyboardType. The voice strings have \x06 where the plain ones have
// '>', and neither they nor the digit strings contain \a.
const TLetterLayout KLatinLayouts[4] = {
    {9, 4, 10, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\b]\t\a  ><", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\b]\t  \x06<",
     u"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-./\b]\t  >"},
    {10, 4, 10, u"QWERTYUIOP|ASDFGHJKL'ZXCVBNM.-]\t\a   \b><", u"QWERTYUIOP|ASDFGHJKL'ZXCVBNM.-]\t   \b\x06<",
     u"1234567890QWERTYUIOP|ASDFGHJKL/ZXCVBNM.-]\t \b>"},
    {10, 4, 10, u"AZERTYUIOPQSDFGHJKLM]WXCVBN.-'\t\a  \b><", u"AZERTYUIOPQSDFGHJKLM]WXCVBN.-'\t  \b\x06<",
     u"1234567890AZERTYUIOPQSDFGHJKLM/WXCVBN.-\b]\t  >"},
    {10, 4, 10, u"QWERTZUIOP|ASDFGHJKL'YXCVBNM.-]\t\a   \b><", u"QWERTZUIOP|ASDFGHJKL'YXCVBNM.-]\t   \b\x06<",
     u"1234567890QWERTZUIOP|ASDFGHJKL/YXCVBNM.-]\t \b>"},
};

// A stored type outside 0 to 3 counts as 1, so the result can index KLatinLayouts without a
// further check.
int32_t KeyboardType(MKeyboardScreen& aScreen) {
    const int32_t type = KeyboardWord(aScreen, KWordKeyboardType);
    return type >= 0 && type <= 3 ? type : 1;
}

// Spelling-aid pairs: special letter, first letter, second letter (upper case).
struct TSpelling {
    // iFirst is compared exactly with the last letter of the text, iSecond with the typed letter
    // in upper case. That is why 'A' and 'a' need a row each while 'e' and 'E' share one.
    uint8_t iSpecial, iFirst, iSecond;
};
const TSpelling KGermanSpellings[] = {{0xC4, 'A', 'E'}, {0xE4, 'a', 'E'}, {0xD6, 'O', 'E'}, {0xF6, 'o', 'E'},
                                      {0xDC, 'U', 'E'}, {0xFC, 'u', 'E'}, {0xDF, 'S', 'S'}, {0xDF, 's', 'S'}};
// The Danish and Nordic tables take the same letter pairs but give different results: "AE" becomes
// 0xC6 here and 0xC4 in the Nordic table.
const TSpelling KDanishSpellings[] = {{0xC5, 'A', 'A'}, {0xE5, 'a', 'A'}, {0xC6, 'A', 'E'},
                                      {0xE6, 'a', 'E'}, {0xD8, 'O', 'E'}, {0xF8, 'o', 'E'}};
const TSpelling KNordicSpellings[] = {{0xC5, 'A', 'A'}, {0xE5, 'a', 'A'}, {0xC4, 'A', 'E'},
                                      {0xE4, 'a', 'E'}, {0xD6, 'O', 'E'}, {0xF6, 'o', 'E'}};

// Takes either case, but only the five plain vowels; accented vowels do not count.
bool IsVowel(uint32_t aCode) {
    const uint32_t c = UpperKeyChar(aCode);
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

} // namespace

// ---- letters ---------------------------------------------------------------------------------------

CKeyboard* CLatinKeyboard::ActiveKeyboard() { return iNumbers.Alphabet() != 0 ? iNumbers.ActiveKeyboard() : this; }

int32_t CLatinKeyboard::Activate(MKeyboardScreen&, int32_t*) { return 1; }

// Depends on iUpper, so the same cell gives another code after a case key or after ApplyCaseRule.
int32_t CLatinKeyboard::KeyCode(int32_t aCharacter) {
    int32_t code = DefaultKeyCode(aCharacter);
    // The case key offers the change, not the state: in upper case it yields the lower-case
    // command.
    if (code == KKeyUpperCase && iUpper) return KKeyLowerCase;
    // Only positive codes are characters; the commands are left untouched.
    if (code > 0) code = int32_t(iUpper ? UpperKeyChar(uint32_t(code)) : LowerKeyChar(uint32_t(code)));
    return code;
}

// With free case the user's own choice in iUpper survives a new layout. Otherwise the flags
// decide: KBrowseLowerCase wins over the others, and KBrowseShiftOn gives lower case only while
// the text is fresh, not empty and KBrowseUpperCase is off. What remains is upper case.
void CLatinKeyboard::ApplyCaseRule(MKeyboardScreen& aScreen) {
    const int32_t flags = aScreen.BrowserFlags();
    if (flags & KBrowseFreeCase) return;
    if (flags & KBrowseLowerCase) iUpper = 0;
    else if ((flags & KBrowseShiftOn) && aScreen.InputText().Length() > 0 && aScreen.IsTextFresh() &&
             !(flags & KBrowseUpperCase))
        iUpper = 0;
    else iUpper = 1;
}

// Edits iKeys in place, so it has to run after AppendLayout has filled them. A layout without a
// case key comes out unchanged.
void CLatinKeyboard::ResolveCaseKey(MKeyboardScreen& aScreen, int32_t aWithSpaceAfter) {
    if (aScreen.BrowserFlags() & KBrowseFreeCase) return;
    for (int32_t i = 0; i < iKeyCount; ++i) {
        if (iKeys[i] != KLayoutCase) continue;
        if (aWithSpaceAfter) {
            RemoveKeyAt(i);
            // The removal moved the following key to index i, so the space is looked for at i and
            // not at i + 1.
            if (i < iKeyCount && iKeys[i] == ' ') RemoveKeyAt(i);
        } else if (iKeyCount == iColumns * iRows) {
            // In a full grid the count must stay at columns * rows, or the later keys would shift.
            // The cell therefore copies its right neighbour, or the left one when it is the last
            // cell.
            iKeys[i] = i + 1 < iKeyCount ? iKeys[i + 1] : iKeys[i - 1];
        } else {
            RemoveKeyAt(i);
        }
        // Only the first case key is handled; going on would also mean walking an array that has
        // just been shortened.
        return;
    }
}

void CLatinKeyboard::LeaveOutCaseAndSpace(MKeyboardScreen& aScreen) {
    ResolveCaseKey(aScreen, 1);
    // This replacement does not depend on free case, since ResolveCaseKey returns early without
    // ending this method.
    if (aScreen.BrowserFlags() & KBrowseList)
        for (int32_t i = 0; i < iKeyCount; ++i)
            if (iKeys[i] == '>') iKeys[i] = KLayoutVoice;
}

int32_t CLatinKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    const TLetterLayout& layout = KLatinLayouts[KeyboardType(aScreen)];
    if (aScreen.BrowserFlags2() & KBrowse2Tall) {
        SetGrid(layout.iDigitColumns, 5);
        AppendLayout(layout.iDigits);
    } else {
        SetGrid(layout.iColumns, layout.iRows);
        AppendLayout((aScreen.BrowserFlags() & KBrowseList) ? layout.iVoice : layout.iPlain);
        // The digit-row strings have no case key, so only this branch needs the step.
        ResolveCaseKey(aScreen, 0);
    }
    ApplyCaseRule(aScreen);
    return 1;
}

// Example in language 1: the text is "Mu" and 'e' is typed. The pair ('u', 'E') matches, 'M' is no
// vowel, and the text becomes "M" with 0xFC. The typed 'e' is kept in iSpellSecond so that a
// backspace can bring back "Mue".
int32_t CLatinKeyboard::SpellingAid(MKeyboardScreen& aScreen, int32_t aCode) {
    const int32_t composedBefore = iComposed;
    // Cleared on each letter, so a composition can be undone only by the very next key.
    iComposed = 0;
    (void)composedBefore;
    if (!KeyboardWord(aScreen, KWordSpellingAid) || aCode <= 0) return aCode;
    const Tdes& text = aScreen.InputText();
    const int32_t length = text.Length();
    if (length == 0) return aCode;
    const int32_t language = KeyboardWord(aScreen, KWordLanguage);
    const TSpelling* table = nullptr;
    int32_t count = 0;
    // The counts have to match the table lengths, because the loop below runs on them alone.
    if (language == 1) table = KGermanSpellings, count = 8;
    else if (language == 12) table = KDanishSpellings, count = 6;
    else if (language == 8 || language == 9) table = KNordicSpellings, count = 6;
    if (!table) return aCode;
    const uint32_t first = text.CharAt(length - 1);
    const uint32_t second = UpperKeyChar(uint32_t(aCode));
    for (int32_t i = 0; i < count; ++i) {
        const TSpelling& s = table[i];
        if (s.iFirst != first || s.iSecond != second) continue;
        // No ü after a vowel: "Aue", "Feuer".
        if (language == 1 && (s.iSpecial == 0xDC || s.iSpecial == 0xFC) && length >= 2 &&
            IsVowel(text.CharAt(length - 2)))
            return aCode;
        // The change is made in a copy, as InputText gives read access only; SetInputText then
        // puts the whole text back.
        Tbuf<KInputTextSize> edited(text);
        edited.SetCharAt(length - 1, s.iSpecial);
        iSpellFirst = first;
        iSpellSecond = uint32_t(aCode);
        iComposed = 1;
        SetInputText(aScreen, edited);
        return -1;
    }
    return aCode;
}

// The case keys and switch keys end here with 0. A composed letter returns -1, as the text has
// already been set. Other keys end in CKeyboard::OnKey.
int32_t CLatinKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    const int32_t flags = aScreen.BrowserFlags();
    switch (aCode) {
        case KKeyLowerCase: iUpper = 0; iComposed = 0; return 0;
        case KKeyUpperCase: iUpper = 1; iComposed = 0; return 0;
        case KKeySwitchNumbers:
        case KKeySwitchExtended:
        case KKeySwitchSymbols:
            iComposed = 0;
            // The pressed code goes along because it decides which page of the number keyboard
            // opens.
            iNumbers.Activate(aScreen, &aCode);
            return 0;
        case KKeyBackspace: {
            const Tdes& text = aScreen.InputText();
            // Removing the only character leaves an empty text, so the next letter starts in upper
            // case again unless the screen asks for lower case.
            if (text.Length() == 1) iUpper = (flags & KBrowseLowerCase) ? 0 : 1;
            if (iComposed && text.Length() > 0) {
                // The composition is taken back: both letters again.
                iComposed = 0;
                Tbuf<KInputTextSize> edited(text);
                edited.SetCharAt(edited.Length() - 1, iSpellFirst);
                SetInputText(aScreen, edited);
                // The second letter goes straight to the base class; through this method the
                // spelling aid would compose the same pair again.
                return CKeyboard::OnKey(aScreen, int32_t(iSpellSecond));
            }
            iComposed = 0;
            return CKeyboard::OnKey(aScreen, aCode);
        }
        default: break;
    }
    if (aCode > 0) {
        if (flags & KBrowseFreeCase) {
            // With free case, upper case lasts for one letter: typing it drops iUpper to 0.
            if (iUpper) {
                aCode = int32_t(UpperKeyChar(uint32_t(aCode)));
                iUpper = 0;
            }
        } else if (!(flags & (KBrowseUpperCase | KBrowseLowerCase))) {
            const Tdes& text = aScreen.InputText();
            const int32_t n = text.Length();
            // The text decides here, not iUpper: upper case at the start, in a fresh text or after
            // a space, lower case elsewhere. After "New " a 'y' becomes 'Y', after "New Y" an 'O'
            // becomes 'o'.
            const bool wordStart = n == 0 || aScreen.IsTextFresh() || text.CharAt(n - 1) == ' ';
            aCode = int32_t(wordStart ? UpperKeyChar(uint32_t(aCode)) : LowerKeyChar(uint32_t(aCode)));
        }
        aCode = SpellingAid(aScreen, aCode);
        if (aCode == -1) return -1;
    } else {
        // Any other command also ends the chance to take a composition back.
        iComposed = 0;
    }
    return CKeyboard::OnKey(aScreen, aCode);
}

// ---- Greek and Cyrillic ------------------------------------------------------------------------------

int32_t CGreekKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    SetGrid(10, 4);
    if (aScreen.BrowserFlags2() & KBrowse2Tall) {
        SetGrid(10, 5);
        AppendLayout(u"1234567890-;\u0395\u03A1\u03A4\u03A5\u0398\u0399\u039F\u03A0|\u0391\u03A3\u0394\u03A6\u0393"
                     u"\u0397\u039E\u039A\u039B/\u0396\u03A7\u03A8\u03A9\u0392\u039D\u039C,.]\t  \b>");
    } else {
        AppendLayout(u"-;\u0395\u03A1\u03A4\u03A5\u0398\u0399\u039F\u03A0|\u0391\u03A3\u0394\u03A6\u0393\u0397"
                     u"\u039E\u039A\u039B]\u0396\u03A7\u03A8\u03A9\u0392\u039D\u039C,.\t\a  \b><");
        // Must follow AppendLayout, because it removes and replaces keys already in place.
        LeaveOutCaseAndSpace(aScreen);
    }
    ApplyCaseRule(aScreen);
    return 1;
}

// Depends on the case: in upper case the ';' key stays an ordinary ';', in lower case it gives the
// encoded 0x03C2.
int32_t CGreekKeyboard::KeyCode(int32_t aCharacter) {
    // The final sigma sits on the ';' key.
    if (aCharacter == ';' && !iUpper) return EncodeWideChar(0x03C2);
    return CLatinKeyboard::KeyCode(aCharacter);
}

int32_t CCyrillicKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    if (aScreen.BrowserFlags2() & KBrowse2Tall) {
        SetGrid(12, 5);
        // Twelve columns meet ten digits, so '1' and '0' stand twice; equal neighbours merge into
        // one wider key.
        AppendLayout(u"112345678900\u0419\u0426\u0423\u041A\u0415\u041D\u0413\u0428\u0429\u0417\u0425\u042A|"
                     u"\u0424\u042B\u0412\u0410\u041F\u0420\u041E\u041B\u0414\u0416\u042D,\u042F\u0427\u0421"
                     u"\u041C\u0418\u0422\u042C\u0411\u042E\u0401-]\t/.  \b>");
    } else {
        SetGrid(12, 4);
        AppendLayout(u"\u0419\u0426\u0423\u041A\u0415\u041D\u0413\u0428\u0429\u0417\u0425\u042A|\u0424\u042B"
                     u"\u0412\u0410\u041F\u0420\u041E\u041B\u0414\u0416\u042D,\u042F\u0427\u0421\u041C\u0418"
                     u"\u0422\u042C\u0411\u042E\u0401-]\t\a  \b><");
        LeaveOutCaseAndSpace(aScreen);
    }
    ApplyCaseRule(aScreen);
    return 1;
}

// ---- numbers, special letters and punctuation ----------------------------------------------------------

int32_t CNumberKeyboard::Activate(MKeyboardScreen& aScreen, int32_t* aCode) {
    // A null code closes the keyboard: alphabet 0 makes the owner's ActiveKeyboard return the
    // letters again.
    if (!aCode) {
        iAlphabet = 0;
        return 1;
    }
    // Mode 9 is digits, 10 special letters and 11 signs; any code other than the extended and
    // symbols switches opens the digits.
    iMode = *aCode == KKeySwitchExtended ? 10 : *aCode == KKeySwitchSymbols ? 11 : 9;
    TKeyboardSet* set = aScreen.KeyboardSet();
    CKeyboard* current = set ? set->CurrentSlotKeyboard() : nullptr;
    // The fallback to 1 keeps the alphabet nonzero, without which the keyboard would not count as
    // open.
    iAlphabet = current && current->Alphabet() ? current->Alphabet() : 1;
    return 1;
}

// The digits are already showing here, so the key that opens them on the letter keyboards leads to
// the special letters instead.
int32_t CNumberKeyboard::KeyCode(int32_t aCharacter) {
    const int32_t code = DefaultKeyCode(aCharacter);
    return code == KKeySwitchNumbers ? KKeySwitchExtended : code;
}

// Each string fills its grid exactly, 8 * 4 = 32 or 5 * 4 = 20 characters; a key that is left out
// is made up for by a second '<'.
int32_t CNumberKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect&) {
    iSwitchable = 1;
    if (iMode == 10) {
        SetGrid(8, 4);
        AppendLayout(u"\u00E4\u00EB\u00EF\u00F6\u00FC\u00DF\u00E5\u00E3\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00F8"
                     u"\u00F5\u00E0\u00E8\u00EC\u00F2\u00F9\u00F1\u00E7\u00A2\u00E2\u00EA\u00EE\u00F4\u00FB\t<<");
    } else if (iMode == 11) {
        SetGrid(8, 4);
        AppendLayout(u":;*_\"+=%!?\u00BF\u00A1#@&\\~\u00A3$(){}^.,-'/\t<<");
    } else {
        SetGrid(5, 4);
        const int32_t flags = aScreen.BrowserFlags();
        if (flags & KBrowseList) AppendLayout("1234567890_-@#&\b][\t<");
        else if ((flags & KBrowseMailKeys) || (aScreen.BrowserFlags2() & KBrowse2Letters))
            AppendLayout("1234567890.,-'@\b[\t<<");
        else AppendLayout("1234567890.,-'@\b][\t<");
    }
    return 1;
}

// Changing iMode or iAlphabet does not touch the keys; they change with the next BuildLayout.
int32_t CNumberKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    switch (aCode) {
        case KKeySwitchKeyboard: iAlphabet = 0; return 0;
        case KKeySwitchExtended: iMode = 10; return 0;
        case KKeySwitchSymbols: iMode = 11; return 0;
        case KKeyDone:
        case KKeyCancel:
        case KKeyDoneCancel:
            iAlphabet = 0;
            // The alphabet is cleared first, so the gadget lays itself out with this keyboard
            // already closed.
            aScreen.KeyboardGadget().Layout();
            return aCode;
        default: break;
    }
    // Digits do not close the keyboard, so a whole number can be typed in one go. Commands such as
    // backspace also pass on to the base class in modes 10 and 11.
    if ((iMode == 10 || iMode == 11) && aCode > 0) {
        // One special letter or sign, then the letters again.
        TypeCode(aScreen, aCode);
        iAlphabet = 0;
        return 0;
    }
    return CKeyboard::OnKey(aScreen, aCode);
}
