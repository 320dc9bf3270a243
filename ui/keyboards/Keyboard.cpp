/*
 * Builds, places, draws and works the keys of an on-screen keyboard, and holds the alphabet and
 * text helpers around it. Layout picks a height, has BuildLayout fill the key list, lets
 * FilterKeys thin it out and then turns each remaining cell into a hotspot. Key i belongs to
 * hotspot KFirstKeyHotspot + i, and drawing and pointer handling rely on that link, so Layout must
 * run before either. A pressed key goes through ProcessKey, which maps it to a code, carries out
 * control codes and passes characters to TypeCode, and from there to SetInputText. Alphabet
 * choices live in setting words as bits, not as alphabet numbers.
 */
#include "ui/keyboards/Keyboard.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/Gadget.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

int32_t TextNumber(const char* aName) { return StringNumberOfName(aName); }

// Codes that ProcessKey hands back to its caller unchanged instead of typing them into the input
// text.
bool IsPassThroughCode(int32_t aCode) {
    return (aCode >= 4 && aCode <= 7) || (aCode >= 11 && aCode <= 15) || aCode == 19 || aCode == 22 ||
           aCode == 23 || aCode == 26 || aCode == 27 || aCode == 141 || aCode == 146 ||
           (aCode >= 333 && aCode <= 337);
}

// Characters that take two septets in a short message.
int32_t CountSmsSeptets(const Tdes& aText) {
    int32_t count = 0;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        // strchr also finds the terminating zero of its list, so a zero character needs the extra
        // test to count as one. "a[b" counts 1 + 2 + 1 = 4.
        count += std::strchr("[\\]^{|}~", int(c)) && c != 0 ? 2 : 1;
    }
    return count;
}

// Without a canvas the size is 0, and HeightFor and LabelFontFor then take their smallest-screen
// branch.
int32_t CanvasWidth(MKeyboardScreen& aScreen) {
    CCanvas* canvas = aScreen.KeyboardGadget().Canvas();
    return canvas ? canvas->Width() : 0;
}
int32_t CanvasHeight(MKeyboardScreen& aScreen) {
    CCanvas* canvas = aScreen.KeyboardGadget().Canvas();
    return canvas ? canvas->Height() : 0;
}

// Code points below 256 are stored as they are; higher ones must first become the 16-bit wide code
// that the texts and key lists use.
void AppendCodePoint(Tdes& aOut, uint32_t aCodePoint) {
    aOut.AppendChar(aCodePoint < 256 ? aCodePoint : EncodeWideChar(aCodePoint));
}

} // namespace

uint32_t UpperKeyChar(uint32_t aCode) {
    // 0xDF and 0xFF have no capital within Latin-1, so they stay as they are.
    if (aCode < 256) return aCode == 0xDF || aCode == 0xFF ? aCode : UpperByte(uint8_t(aCode));
    const uint32_t c = DecodeWideChar(aCode);
    uint32_t u = c;
    // Greek and Cyrillic capitals lie at fixed distances: 0x3B1 becomes 0x391, 0x44F becomes 0x42F
    // and 0x451 becomes 0x401. Final sigma 0x3C2 has no capital of its own at that distance and
    // shares 0x3A3 with the ordinary sigma.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) u = c - 0x20;
    else if (c == 0x3C2) u = 0x3A3;
    else if (c >= 0x430 && c <= 0x44F) u = c - 0x20;
    else if (c >= 0x450 && c <= 0x45F) u = c - 0x50;
    // An unchanged character returns the code that came in, without another encoding step.
    return u == c ? aCode : EncodeWideChar(u);
}

uint32_t LowerKeyChar(uint32_t aCode) {
    if (aCode < 256) return LowerByte(uint8_t(aCode));
    const uint32_t c = DecodeWideChar(aCode);
    uint32_t l = c;
    // 0x3A2 is an unassigned gap in the Greek capitals and is left alone. Going up and down again
    // is not always lossless: final sigma 0x3C2 becomes 0x3A3, which comes back as 0x3C3.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) l = c + 0x20;
    else if (c >= 0x410 && c <= 0x42F) l = c + 0x20;
    else if (c >= 0x400 && c <= 0x40F) l = c + 0x50;
    return l == c ? aCode : EncodeWideChar(l);
}

uint16_t KeyPageUpCode() { return EncodeWideChar(0x25B2); }
uint16_t KeyPageDownCode() { return EncodeWideChar(0x25BC); }
uint16_t KeyFillerCode() { return EncodeWideChar(0x3000); }

// ---- the screen's text ----------------------------------------------------------------------------

void SetInputText(MKeyboardScreen& aScreen, const Tdes& aText) {
    // Makes aText the input text and tells the screen. The caller may pass the input text itself,
    // in which case nothing is copied. The field highlight and OnTextChanged follow even when the
    // text is the same, so callers can use this to force an update.
    Tdes& text = aScreen.InputText();
    if (&text != &aText) {
        // Lengths are compared first, so memcmp reads only as many bytes as both texts have. The
        // width is compared as well, because equal bytes mean different characters in a narrow and
        // a wide text.
        const bool differs = text.ByteLength() != aText.ByteLength() ||
                             std::memcmp(text.Ptr(), aText.Ptr(), size_t(aText.ByteLength())) != 0 ||
                             text.IsWide() != aText.IsWide();
        if (differs) text.Copy(aText);
    }
    // File names are cleaned after the copy, so the stored text can differ from the one passed in.
    if ((aScreen.BrowserFlags() & KBrowseFileName) && text.Length() > 0) SanitizeFileName(text);
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    if (gadget.IsHotspotPresent(KInputFieldHotspot)) gadget.HighlightHotspot(KInputFieldHotspot);
    aScreen.OnTextChanged();
}

// Gathers what the choice of alphabet needs to know about the map. Each missing source ends the
// work early and leaves the later fields at their initial values: no environment gives an
// untouched record, and no map data gives only the country and the China flag.
TKeyboardMapInfo EnvironmentKeyboardMap(CGameEnvironment* aEnvironment) {
    TKeyboardMapInfo map;
    if (!aEnvironment) return map;
    Tbuf<16> code;
    aEnvironment->CurrentCountryCode(code);
    code.ToNarrow();
    // At most three characters are copied, and a three-letter code fills that count without a
    // terminator. The terminator must therefore come from the array's initial contents, since
    // MapAlphabet compares the field with strcmp.
    std::strncpy(map.iCountry, code.PtrZ(), 3);
    map.iInChina = aEnvironment->IsChinaMap();
    MScreenMap* data = aEnvironment->ScreenMap();
    if (!data) return map;
    map.iNorthAmerican = data->IsNorthAmericanMap();
    map.iInTaiwan = data->IsInTaiwan(data->MapCentre());
    // The country's language is the one its section names; the map's names
    // need a second alphabet when that language is not written in Latin
    // letters (a map with only transliterated names keeps the Latin one).
    const int32_t country = data->CountryLanguage();
    // The range test protects the table lookup; a country without a valid language number keeps
    // the initial language and alphabet fields.
    if (country >= 0 && country < KMapLanguageCount) {
        const TMapLanguageRecord& language = MapLanguageRecord(country);
        std::strncpy(map.iLanguage, language.iCode, 3);
        map.iSecondAlphabet = language.iScript != EScriptLatin ? 1 : 0;
    }
    return map;
}

// Gives a reference into the settings, so callers both read and write through it. Without
// settings, or with a word number out of range, it gives one shared dummy that is zeroed on each
// such call: reads yield 0 and writes are lost.
int32_t& KeyboardWord(MKeyboardScreen& aScreen, int32_t aWord) {
    static int32_t dummy;
    CGameSettings* settings = aScreen.KeyboardGadget().GetSettings();
    if (!settings || aWord < 0 || aWord >= CGameSettings::KWordCount) {
        dummy = 0;
        return dummy;
    }
    return (*settings)[aWord];
}

// ---- alphabets -------------------------------------------------------------------------------------

int32_t AlphabetToKeyboardBit(int32_t aAlphabet) {
    // The bits do not follow the alphabet numbers in order: alphabet 5 has bit 8 and alphabet 4
    // has bit 16. A shift by the alphabet number would swap the two, hence the table. Unknown
    // alphabets count as alphabet 1.
    switch (aAlphabet) {
        case 2: return 2;
        case 3: return 4;
        case 5: return 8;
        case 4: return 16;
        case 6: return 32;
        default: return 1;
    }
}

// The inverse of AlphabetToKeyboardBit for a single bit. A mask with several bits, such as 6,
// matches no case and gives alphabet 1, as does 0.
int32_t KeyboardBitToAlphabet(int32_t aBit) {
    switch (aBit) {
        case 2: return 2;
        case 4: return 3;
        case 8: return 5;
        case 16: return 4;
        case 32: return 6;
        default: return 1;
    }
}

// Chooses the alphabet by country, but only for maps flagged as needing a second one; otherwise it
// is 1. For TWN and CHN an English map language also gives 1, while GRC and the Cyrillic countries
// ignore the language. CHN with a language other than ENG gives 4.
int32_t MapAlphabet(const TKeyboardMapInfo& aMap) {
    if (!aMap.iSecondAlphabet) return 1;
    const bool english = std::strcmp(aMap.iLanguage, "ENG") == 0;
    const char* c = aMap.iCountry;
    if (std::strcmp(c, "TWN") == 0) return english ? 1 : 5;
    if (std::strcmp(c, "CHN") == 0) return english ? 1 : 4;
    if (std::strcmp(c, "GRC") == 0) return 2;
    for (const char* cyrillic : {"RUS", "BLR", "BGR", "MKD", "SRB", "UKR"})
        if (std::strcmp(c, cyrillic) == 0) return 3;
    return 1;
}

// The setting word holds a bit, so an unset word of 0 reads as alphabet 1.
int32_t CurrentKeyboardAlphabet(MKeyboardScreen& aScreen) {
    return KeyboardBitToAlphabet(KeyboardWord(aScreen, KWordCurrentKeyboard));
}

void SetCurrentKeyboardAlphabet(MKeyboardScreen& aScreen, int32_t aAlphabet) {
    int32_t& current = KeyboardWord(aScreen, KWordCurrentKeyboard);
    current = AlphabetToKeyboardBit(aAlphabet);
    // The current keyboard is also added to the installed ones, so the two words agree. Bits of
    // other installed keyboards are kept.
    KeyboardWord(aScreen, KWordInstalledKeyboards) |= current;
}

// Leaves just the bit of the map's own alphabet, or 0 when the mask lacks it. A mask of 18 on a
// map whose alphabet is 4 gives 16; on a map with alphabet 3 it gives 0.
int32_t MaskWithMapAlphabet(MKeyboardScreen& aScreen, int32_t aMask) {
    return aMask & AlphabetToKeyboardBit(MapAlphabet(aScreen.KeyboardMap()));
}

// Modes 0 to 4 are named by their alphabet, and an unknown alphabet there gives null. From mode 5
// on the mode alone decides, and modes outside 0 to 21 give null, so callers must be ready for
// that.
const char* KeyboardNameForScript(int32_t aAlphabet, int32_t aMode) {
    if (aMode >= 0 && aMode <= 4) {
        switch (aAlphabet) {
            case 1: return "English keyboard";
            case 2: return "Greek keyboard";
            case 3: return "Cyrillic keyboard";
            case 4:
            case 6: return "Chinese keyboard";
            case 5: return "Taiwanese keyboard";
            default: return nullptr;
        }
    }
    switch (aMode) {
        case 5: return "House number keyboard";
        case 6: return "House number keyboard without crossing button";
        case 7: return "House number keyboard with letters";
        case 8: return "Words keyboard";
        case 9: return "Special symbols keyboard (number mode)";
        case 10: return "Special symbols keyboard (special letters mode)";
        case 11: return "Special symbols keyboard (punctuation mode)";
        default: return aMode >= 12 && aMode <= 21 ? "Special keyboard" : nullptr;
    }
}

// Works out what the switch key shows: a text naming the keyboard it leads to, or an icon as set
// and frame. The icon is filled in first, so every early return leaves an empty text with a usable
// icon.
void KeyboardSwitchLabel(MKeyboardScreen& aScreen, Tdes& aText, int32_t& aFrame, int32_t& aSet) {
    aText.SetLength(0);
    const int32_t small = CanvasWidth(aScreen) <= 320 || CanvasHeight(aScreen) <= 240;
    aSet = 450;
    aFrame = small ? 8 : 7;
    TKeyboardSet* set = aScreen.KeyboardSet();
    CKeyboard* current = set ? set->CurrentSlotKeyboard() : nullptr;
    if (!current) return;
    CKeyboard* next = set->NextKeyboard();
    // With no next keyboard the key describes the current one.
    if (!next) next = current;
    int32_t alphabet = next->Alphabet();
    const int32_t mode = current->Mode();
    // In modes 3 and 4 the current keyboard itself decides where the key leads, so its target
    // replaces the alphabet of the next keyboard.
    if (mode == 3 || mode == 4) alphabet = current->SwitchTargetAlphabet();
    if (mode == 8 || mode > 11) return;
    switch (alphabet) {
        case 2:
            AppendCodePoint(aText, 'A'), AppendCodePoint(aText, 'B'), AppendCodePoint(aText, 0x393);
            if (mode == 7) AppendCodePoint(aText, '-'), AppendCodePoint(aText, '.'), AppendCodePoint(aText, '/');
            break;
        case 3:
            AppendCodePoint(aText, 'A'), AppendCodePoint(aText, 0x411), AppendCodePoint(aText, 0x393);
            if (mode == 7) AppendCodePoint(aText, '-'), AppendCodePoint(aText, '.'), AppendCodePoint(aText, '/');
            break;
        case 5: AppendCodePoint(aText, 0x6CE8), AppendCodePoint(aText, 0x97F3); break;
        case 4: AppendCodePoint(aText, 0x62FC), AppendCodePoint(aText, 0x97F3); break;
        case 6:
            AppendCodePoint(aText, 0x624B);
            // The second character is the simplified form 0x5199 under language 28 and the
            // traditional form 0x5BEB otherwise.
            AppendCodePoint(aText, KeyboardWord(aScreen, KWordLanguage) == 28 ? 0x5199 : 0x5BEB);
            aSet = 449;
            aFrame = 11;
            break;
        default: aText.CopyZ("ABC"); break;
    }
    // Only the icon while an alphabet keyboard of the set shows its letters.
    const bool letters = set->IsSlotKeyboard(current) && !set->IsSubKeyboardActive();
    // Emptying the text is what makes DrawKey fall back to the icon, because it draws the icon
    // only for an empty label. While a sub-keyboard is active the text stays, except in modes 3
    // and 4.
    if (letters || mode == 3 || mode == 4) aText.SetLength(0);
}

// ---- construction and the key list ------------------------------------------------------------------

CKeyboard::CKeyboard(int32_t aAlphabet, int32_t aMode) : iAlphabet(aAlphabet), iMode(aMode) {}

CKeyboard::~CKeyboard() = default;

// Keys beyond KMaxKeys are dropped silently. A key is kept in 16 bits, so wide characters must
// arrive already encoded.
void CKeyboard::AppendKey(uint32_t aCharacter) {
    if (iKeyCount < KMaxKeys) iKeys[iKeyCount++] = uint16_t(aCharacter);
}

void CKeyboard::AppendLayout(const char* aLatin1) {
    // Reading through unsigned char keeps Latin-1 bytes above 127 positive; as plain char they
    // could turn into large codes through sign extension.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(aLatin1); *p; ++p) AppendKey(*p);
}

void CKeyboard::AppendLayout(const char16_t* aCodePoints) {
    for (const char16_t* p = aCodePoints; *p; ++p) AppendKey(*p < 256 ? uint32_t(*p) : EncodeWideChar(*p));
}

// Closes the gap by moving the later keys down one place, which changes their cell and hotspot
// numbers. An index outside the list is ignored.
void CKeyboard::RemoveKeyAt(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iKeyCount) return;
    std::memmove(iKeys + aIndex, iKeys + aIndex + 1, sizeof(uint16_t) * size_t(iKeyCount - aIndex - 1));
    --iKeyCount;
}

int32_t CKeyboard::LastKey() { return iKeyCount > 0 ? iKeys[iKeyCount - 1] : 0; }
int32_t CKeyboard::SecondLastKey() { return iKeyCount > 1 ? iKeys[iKeyCount - 2] : 0; }

int32_t CKeyboard::DefaultKeyCode(int32_t aCharacter) {
    switch (aCharacter) {
        case 6: return KKeyVoice;
        case 7: return KKeyUpperCase;
        case 8:
        case 17: return KKeyBackspace;
        case 9: return KKeySwitchKeyboard;
        case 13: return KKeyDone;
        case 16:
        case '<': return KKeyDoneCancel;
        case 18: return KKeyVoiceOrCancel;
        case 20:
        case 24: return KKeyHide1;
        case 21:
        case 25: return KKeyHide2;
        case '>': return KKeyCancel;
        case '[': return KKeySwitchSymbols;
        case ']': return KKeySwitchNumbers;
        case '|': return KKeyMarker;
        default: return aCharacter;
    }
}

// Gives null only for codes of 0 and above that have no name. A negative code always gets a
// string, at worst "UNKNOWN", and NameKeyHotspots depends on that.
const char* CKeyboard::KeyCodeName(int32_t aCode) {
    switch (aCode) {
        case KKeyVoice: return "VOICE_RECOG";
        case KKeyUpperCase:
        case KKeyLowerCase: return "SWITCH_CASE";
        case KKeyBackspace: return "BACKSPACE";
        case KKeySwitchKeyboard: return "SWITCH_KB";
        case KKeyDone: return "DONE";
        case KKeyDoneCancel: return "DONE_CANCEL";
        case KKeyCancel: return "CANCEL";
        case KKeySwitchSymbols: return "SWITCH_SYMB";
        case KKeySwitchNumbers: return "SWITCH_NUMB";
        case KKeySwitchExtended: return "SWITCH_EXT";
        case KKeyScreenMode: return "SWITCH";
        default: return aCode < 0 ? "UNKNOWN" : nullptr;
    }
}

// ---- layout ------------------------------------------------------------------------------------

void CKeyboard::HeightFor(int32_t W, int32_t H, int32_t aLarge, int32_t aModel, int32_t& aKeyboardHeight,
                          int32_t& aWordFont) {
    // The first branch that fits the canvas decides, so exact sizes must stand before the width
    // ranges that would otherwise catch them: 160x240 is tested before W <= 160. A 240x320 canvas
    // gives 154 normal and 183 large.
    int32_t normal = 128, large = 158;
    aWordFont = 1;
    auto set = [&](int32_t aNormal, int32_t aLargeHeight, int32_t aFont) {
        normal = aNormal;
        large = aLargeHeight;
        aWordFont = aFont;
    };
    bool other = false;
    if (H <= 120) set(48, 48, 0);
    else if (W == 176) {
        // Only the models that show keyboards at this width have one.
        const bool shows = aModel == 1 || aModel == 2 || aModel == 3;
        // A height of 0 means no keyboard: Layout then gives up unless its caller supplies a
        // positive height.
        if (!shows) set(0, 0, 1);
        else if (H == 220) set(106, 145, 1);
        else if (H == 208) set(110, 130, 1);
        else set(88, 108, 1);
    } else if (W == 160 && H == 240) set(129, 149, 1);
    else if (W <= 128) set(54, 124, 1);
    else if (W <= 160) set(86, 106, 1);
    else if (W <= 176) set(112, 142, 1);
    else if (W == 240) {
        if (H == 240) set(128, 158, 1);
        else if (H == 160) set(75, 98, 1);
        else set(154, 183, 1);
    } else if (W == 320 && (H == 160 || H == 208 || H == 320 || H == 448 || H == 480)) {
        if (H == 160) set(75, 98, 1);
        else if (H == 208) set(103, 127, 3);
        else if (H == 320) set(160, 193, 2);
        else if (H == 448) set(217, 282, 2);
        else set(209, 270, 2);
    } else if (W == 216) {
        if (H == 176) set(95, 117, 1);
        else set(154, 183, 1);
    } else if (W <= 240) set(154, 183, 1);
    else if (W >= 440 && H == 320) set(160, 194, 4);
    else if (W == 480 && H == 272) set(156, 186, 4);
    else if (W == 480 && H == 640) set(287, 393, 7);
    else if (W >= 800 && H == 480) set(260, 315, 9);
    else if (W == 640 && H == 480) set(234, 287, 5);
    else other = true;
    // Sizes that no branch covers end here. A 320x240 canvas, for example, is not among the listed
    // heights for width 320 and gets 128 or 158, or no height at all on model 4001.
    if (other) {
        if (aModel == 4001) set(0, 0, 3);
        else set(128, 158, 1);
    }
    aKeyboardHeight = aLarge ? large : normal;
}

// The order of the tests matters, as the small limits win over the large ones. 480x640 gives 9,
// while 480x272 is wide but not high enough and gives 10.
int32_t CKeyboard::LabelFontFor(int32_t W, int32_t H) {
    if (H <= 120) return 3;
    if (W <= 176 || H <= 160) return 4;
    if (W >= 480 && H >= 480) return 9;
    return 10;
}

// Takes the keyboard's strip from the bottom of aRect and returns 1, with aRect reduced to what is
// left above. On 0 aRect is unchanged, but the old key list may already be cleared. A negative
// height or font argument means that the computed value is used.
int32_t CKeyboard::Layout(MKeyboardScreen& aScreen, TRect& aRect, int32_t aHeight, int32_t aWordFont,
                          int32_t aLabelFont) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    const int32_t W = CanvasWidth(aScreen), H = CanvasHeight(aScreen);
    const int32_t large = KeyboardWord(aScreen, KWordLargeKeyboard) || (aScreen.BrowserFlags() & KBrowseDigitsAndLetters);
    int32_t height = 0, wordFont = 0;
    HeightFor(W, H, large, CurrentModelId(), height, wordFont);
    iLabelFont = LabelFontFor(W, H);
    if (aHeight >= 0) height = aHeight;
    if (aWordFont >= 0) wordFont = aWordFont;
    if (aLabelFont >= 0) iLabelFont = aLabelFont;
    iWordFont = wordFont;
    if (height <= 0) return 0;

    // BuildLayout gets its own copy of the strip and may lower the top of it; the full rectangle
    // is corrected afterwards.
    TRect full(aRect.left, aRect.bottom - height, aRect.right, aRect.bottom);
    TRect keys = full;
    ClearKeys();
    // FilterKeys must follow BuildLayout and precede the hotspots, because it removes and replaces
    // keys and so changes the cells.
    if (!BuildLayout(aScreen, keys) || !FilterKeys(aScreen)) return 0;
    // What the keys do not take goes back to the area above.
    full.top = keys.top;
    // With a canvas 320 high and a keyboard height of 160 the strip starts at 160. If BuildLayout
    // moves the top to 180, the area above ends at 180.
    aRect.bottom = full.top;
    iRect = full;
    iKeyRect = keys;
    gadget.SetOrAddHotspot(KKeyboardHotspot, full, KHotspotPresent);

    if (aScreen.BrowserFlags() & KBrowseKeyboard) {
        // The list's page size depends on the area left above the keyboard, so it is worked out
        // after aRect has shrunk. A font height of 0 leaves the page size as it was.
        const int32_t fontHeight = aScreen.RowFontHeight();
        if (fontHeight > 0) {
            int32_t rowHeight = fontHeight + 6;
            if (H <= 120) rowHeight = 13;
            else if (W == 216 && H == 176) rowHeight = fontHeight + 7;
            else if (W >= 480 && H >= 480) rowHeight = fontHeight + 11;
            else if (H > 160 && W != 176) rowHeight = fontHeight + 8;
            // Two pixels are kept back and a partly visible row does not count: an area 182 high
            // with rows of 20 gives 180 / 20 = 9.
            aScreen.SetRowsPerPage((aRect.bottom - aRect.top - 2) / rowHeight);
        }
    }
    PlaceKeyHotspots(aScreen);
    NameKeyHotspots(aScreen);
    return 1;
}

// Works in two passes: the first lays all keys on a plain grid, the second adjusts for indents,
// gaps and wide keys. The second pass needs the neighbours' cells to exist already, so the two
// cannot be merged.
void CKeyboard::PlaceKeyHotspots(MKeyboardScreen& aScreen) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    const int32_t n = iKeyCount, C = iColumns > 0 ? iColumns : 1, R = iRows > 0 ? iRows : 1;
    const TRect& r = iKeyRect;
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    const int32_t lastRow = (n - 1) / C;
    // 0 means that the last row is full. Otherwise its keys share the whole width: 23 keys in 10
    // columns on a width of 300 give cells of 30 in the first two rows and three cells of 100 in
    // the last.
    const int32_t lastCount = n % C;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t row = i / C;
        const int32_t column = i % C;
        const int32_t perRow = (row == lastRow && lastCount) ? lastCount : C;
        // Multiplying before dividing lets adjoining cells share an edge, so rounding leaves no
        // gaps. Three cells on a width of 100 have their edges at 0, 33, 66 and 100.
        const TRect cell(r.left + column * width / perRow, r.top + row * height / R,
                         r.left + (column + 1) * width / perRow, r.top + (row + 1) * height / R);
        gadget.SetOrAddHotspot(KFirstKeyHotspot + i, cell, KHotspotPresent | KHotspotTouchable);
    }
    // Removes the hotspots that a longer, earlier layout left behind; they would otherwise still
    // take touches.
    for (int32_t i = n; KFirstKeyHotspot + i < gadget.HotspotCapacity() && i < KMaxKeys; ++i)
        gadget.RemoveHotspot(KFirstKeyHotspot + i);

    const int32_t listShown = aScreen.BrowserFlags() & KBrowseList;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = KFirstKeyHotspot + i;
        if (!gadget.IsHotspotPresent(index)) continue;
        const int32_t code = KeyCode(iKeys[i]);
        const int32_t column = i % C;
        // The cell is read back from the hotspot, not computed again, since handling an earlier
        // key may have moved or widened it.
        TRect cell = gadget.GetHotspot(index).Rect();
        if (code == KKeyBackspace)
            gadget.AddHotspotFlags(index, listShown ? KHotspotRepeatSlow : KHotspotRepeatFast);
        if (code == KKeyMarker && column == 0) {
            // The row is indented by half a key.
            gadget.RemoveHotspot(index);
            // In a row of ten cells of 30 the marker's cell disappears and the other nine move 15
            // to the left. They then run from 15 to 285, half a key in from both sides.
            const int32_t half = (cell.right - cell.left) / 2;
            for (int32_t j = i + 1; j < n && j / C == i / C; ++j) gadget.MoveHotspot(KFirstKeyHotspot + j, -half, 0);
            continue;
        }
        if (code == KKeyMarker || (code == KKeyCancel && aScreen.CancelTextId() == -1)) {
            // A gap: its neighbours share its cell.
            gadget.RemoveHotspot(index);
            // A gap from 60 to 90 is split at 75: the key before now ends there and the key after
            // begins there. Neighbours in another row are left alone, and so is a key before that
            // has lost its hotspot.
            const int32_t centre = (cell.left + cell.right) / 2;
            if (i > 0 && gadget.IsHotspotPresent(index - 1) && (i - 1) / C == i / C) {
                TRect before = gadget.GetHotspot(index - 1).Rect();
                before.right = centre;
                gadget.SetHotspotRect(index - 1, before);
            }
            if (i + 1 < n && (i + 1) / C == i / C) {
                TRect after = gadget.GetHotspot(index + 1).Rect();
                after.left = centre;
                gadget.SetHotspotRect(index + 1, after);
            }
            continue;
        }
        if (i + 1 < n && iKeys[i + 1] == iKeys[i]) {
            // A doubled key is one wide key: the later cell takes both.
            TRect next = gadget.GetHotspot(index + 1).Rect();
            // The later cell becomes the union of both. Since cells are read back from their
            // hotspots, this also carries through a run: of three equal keys the first merges into
            // the second, and that one into the third.
            next.left = std::min(next.left, cell.left);
            next.top = std::min(next.top, cell.top);
            next.right = std::max(next.right, cell.right);
            next.bottom = std::max(next.bottom, cell.bottom);
            gadget.SetHotspotRect(index + 1, next);
            gadget.RemoveHotspot(index);
            continue;
        }
        if (code > 0) {
            // The label font shrinks until every character fits its cell.
            Tbuf<8> label;
            label.AppendChar(uint32_t(code));
            // iLabelFont is shared by all keys and only goes down here, so the widest character in
            // relation to its cell sets the size for the whole keyboard. Four pixels stay free as
            // a margin, and a missing font ends the search.
            while (iLabelFont > 0) {
                CSpriteFont* font = gadget.GetFont(iLabelFont);
                if (!font || font->TextWidth(label.PtrZ()) < cell.right - cell.left - 4) break;
                --iLabelFont;
            }
        }
    }
}

void CKeyboard::NameKeyHotspots(MKeyboardScreen& aScreen) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    CGameEnvironment* environment = gadget.Environment();
    // Names are needed only by test scripts, so nothing is registered while none is active.
    if (!environment || !environment->IsTestScriptActive()) return;
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t index = KFirstKeyHotspot + i;
        if (!gadget.IsHotspotPresent(index)) continue;
        const int32_t code = KeyCode(iKeys[i]);
        Tbuf<64> name("KEY_");
        if (code < 0) name.Append(Tptr(KeyCodeName(code)));
        else {
            // The capital is used so that a letter key keeps its name when the keyboard changes
            // case: both 'a' and 'A' give KEY_A.
            name.AppendChar(UpperKeyChar(uint32_t(code)));
        }
        const int32_t type = 7;
        gadget.SetHotspotScriptType(&index, &type);
        gadget.RegisterHotspotName(&index, name.PtrZ());
    }
}

// Drops keys the screen cannot use and then records which of the others are enabled. Returns 0
// when no key is left, which makes Layout fail.
int32_t CKeyboard::FilterKeys(MKeyboardScreen& aScreen) {
    const int32_t flags = aScreen.BrowserFlags();
    const int32_t noBackDone = aScreen.KeyboardGadget().IsFeatureEnabled(KFeatureKeyboardsNoBackDone);
    const int32_t C = iColumns > 0 ? iColumns : 1;
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t code = KeyCode(iKeys[i]);
        const bool drop = (code == KKeyVoice && !(flags & KBrowseVariantA)) ||
                          ((code == KKeyBackspace || code == KKeyDoneCancel) && noBackDone) ||
                          (code == KKeySwitchKeyboard && !iSwitchable);
        if (!drop) continue;
        // Computed afresh for each dropped key, because removals shorten the list. With 10 columns
        // and 23 keys the last row starts at 20.
        const int32_t lastRowStart = ((iKeyCount - 1) / C) * C;
        if (i >= lastRowStart) {
            RemoveKeyAt(i);
            // The next key has moved into this place and must be checked too.
            --i;
        } else {
            // The key before grows into the dropped cell.
            iKeys[i] = i % C ? iKeys[i - 1] : iKeys[i + 1];
        }
    }
    for (int32_t i = 0; i < iKeyCount && i < KMaxFlags; ++i) {
        iEnabled[i] = IsKeyEnabled(KeyCode(iKeys[i])) ? 1 : 0;
        // The later cell of a doubled key carries the enabled state, matching PlaceKeyHotspots,
        // which leaves the hotspot on that cell.
        if (i > 0 && iKeys[i] == iKeys[i - 1] && iEnabled[i - 1]) iEnabled[i - 1] = 0;
    }
    return iKeyCount > 0 ? 1 : 0;
}

// ---- keys ------------------------------------------------------------------------------------------

int32_t CKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    // Turns codes with a context-dependent or private meaning into the common ones that
    // ProcessKey's switch handles. The combined voice and cancel key means voice while the list is
    // shown and cancel otherwise.
    switch (aCode) {
        case KKeyOwnDone: return KKeyDoneCancel;
        case KKeyOwnBackspace: return KKeyBackspace;
        case KKeyVoiceOrCancel: return (aScreen.BrowserFlags() & KBrowseList) ? KKeyVoice : KKeyCancel;
        default: return aCode;
    }
}

// Takes a layout character, not a code. Returns -1 when the key has been dealt with or refused;
// another value is left to the caller, which OnHotspotCommand treats as a command when positive
// and as a request for a new layout when 0.
int32_t CKeyboard::ProcessKey(MKeyboardScreen& aScreen, int32_t aCharacter) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    int32_t code = aCharacter == 27 ? KKeyCancel : KeyCode(aCharacter);
    // A letter typed on the host's own keyboard keeps the case the driver
    // typed; the keyboard's case is for its own keys.
    CGameEnvironment* environment = gadget.Environment();
    // The comparison ignores case, so only a pure difference in case is undone: if 'a' was typed
    // and the keyboard maps it to 'A', 'a' is used. Mappings to a different character or to a
    // control code stay in force.
    if (environment && environment->KeyQueue().LastWasTyped() && code >= 32 && aCharacter >= 32 &&
        UpperKeyChar(uint32_t(code)) == UpperKeyChar(uint32_t(aCharacter)))
        code = aCharacter;
    if (!IsKeyEnabled(code)) return -1;
    Tdes& text = aScreen.InputText();
    // The first character or backspace on a fresh text replaces all of it. This comes after the
    // enabled test, so a disabled key does not wipe the text.
    if ((code >= 32 || code == KKeyBackspace) && aScreen.IsTextFresh()) {
        text.SetLength(0);
        aScreen.SetTextFresh(0);
    }
    code = OnKey(aScreen, code);
    const int32_t flags = aScreen.BrowserFlags();
    switch (code) {
        case KKeyHide1:
        case KKeyHide2:
            aScreen.SetBrowserFlags(flags & ~KBrowseKeyboard);
            gadget.Layout();
            return -1;
        case KKeyVoice: return 6;
        case KKeyScreenMode: return 9;
        case KKeyBackspace: {
            // The change is made on a copy because SetInputText compares the new text with the
            // current one. With an empty text the screen is still notified.
            Tbuf<KInputTextSize> edited(text);
            if (edited.Length() > 0) edited.SetLength(edited.Length() - 1);
            SetInputText(aScreen, edited);
            aScreen.SetTextFresh(0);
            return -1;
        }
        case KKeySwitchKeyboard: {
            // When the screen reports a keyboard of its own, the character goes back unprocessed.
            if (aScreen.GetScreenKeyboard()) return aCharacter;
            if (!iSwitchable) return 9;
            TKeyboardSet* set = aScreen.KeyboardSet();
            if (!set) return -1;
            // If the next keyboard is the current one there is nothing to switch to, and gadget
            // 281 is opened instead. With a sub-keyboard active the set is always asked to switch.
            if (!set->IsSubKeyboardActive() && set->NextKeyboard() == set->CurrentSlotKeyboard())
                gadget.OpenGadget(281, nullptr, 444444);
            else {
                set->SwitchToNext(aScreen);
                gadget.Layout();
            }
            return -1;
        }
        case 0: gadget.Layout(); return -1;
        case KKeyDone:
            // With a list shown, done picks the first visible row, or row 0 when that is negative.
            // A busy screen ignores the key, and an empty list flashes a message instead.
            if (!(flags & KBrowseList)) aScreen.OnDone();
            else if (!aScreen.IsBusy()) {
                const int32_t row = aScreen.FirstShownRow() < 0 ? 0 : aScreen.FirstShownRow();
                if (row < aScreen.ItemCount()) aScreen.SelectItem(row);
                else if (aScreen.ItemCount() == 0) gadget.FlashTextById(TextNumber("StrNoMatchesFound"), 1500);
            }
            return -1;
        case KKeyCancel: aScreen.OnCancel(); return -1;
        case KKeyDoneCancel:
            // One key with two meanings: it cancels while the list is shown and finishes the input
            // otherwise.
            if (flags & KBrowseList) aScreen.OnCancel();
            else {
                aScreen.OnDone();
                gadget.Layout();
            }
            return -1;
        case -1: return -1;
        default: break;
    }
    if (IsPassThroughCode(code)) return code;
    return TypeCode(aScreen, code);
}

// Appends one character to the input text. Returns -1 when it was typed or refused, and the code
// itself when the screen takes no text input or nothing could be appended, so the caller can still
// use it.
int32_t CKeyboard::TypeCode(MKeyboardScreen& aScreen, int32_t code) {
    const int32_t flags = aScreen.BrowserFlags();
    if (!(flags & KBrowseInput)) return code;
    Tdes& text = aScreen.InputText();
    // A space is refused as the first character.
    if (code == ' ' && text.Length() == 0) return -1;
    const int32_t maxLength = aScreen.MaxInputLength();
    // Both limits apply, the screen's and the fixed one. With a maximum of 20, the twentieth
    // character still passes and the next gives 21 > 20 and is refused.
    if (text.Length() + 1 > maxLength || text.Length() + 1 > KMaxTypedLength) return -1;
    if ((flags & KBrowseSmsLength) && CountSmsSeptets(text) > maxLength) return -1;
    if (code >= 1) {
        Tbuf<KInputTextSize> edited(text);
        const int32_t before = edited.Length();
        edited.AppendChar(uint32_t(code));
        // The length shows whether the character really went in; an append that adds nothing falls
        // through and returns the code.
        if (edited.Length() > before) {
            SetInputText(aScreen, edited);
            return -1;
        }
    }
    return code;
}

// Returns 1 when the hotspot is one of the keys. For others it returns 0, after giving the
// keyboard a chance to activate; the input field and -1 (no hotspot) are left out of that.
int32_t CKeyboard::OnHotspotCommand(MKeyboardScreen& aScreen, int32_t aHotspot) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    const int32_t cell = aHotspot - KFirstKeyHotspot;
    if (cell >= 0 && cell < iKeyCount) {
        const int32_t result = ProcessKey(aScreen, iKeys[cell]);
        if (result > 0) gadget.HandleCommand(result);
        else if (result == 0) gadget.Layout();
        return 1;
    }
    if (aHotspot != KInputFieldHotspot && aHotspot != -1 && Activate(aScreen, nullptr)) gadget.Layout();
    return 0;
}

// Tests the keys' own rectangles first and looks for other hotspots only when none contains the
// point, so keys win where rectangles overlap, as they do with KKeyboardHotspot behind them.
int32_t CKeyboard::PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t index = KFirstKeyHotspot + i;
        if (gadget.IsHotspotPresent(index) && gadget.GetHotspot(index).Rect().Contains(aPoint)) {
            // The command is the layout character and not the result of KeyCode, which is the form
            // ProcessKey expects.
            gadget.HandleCommand(iKeys[i]);
            return 1;
        }
    }
    const int32_t hit = gadget.FindHotspotAt(aPoint, KHotspotPresent);
    if (hit != KInputFieldHotspot) OnHotspotCommand(aScreen, hit);
    return 0;
}

// ---- drawing ---------------------------------------------------------------------------------------

void CKeyboard::KeyLabel(MKeyboardScreen& aScreen, int32_t aCode, Tdes& aOut, int32_t& aSet, int32_t& aFrame) {
    // Gives a label text, an icon as set and frame, or both; set and frame stay -1 when the key
    // has no icon. A text id that is negative or has no text leaves the label empty.
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    aOut.SetLength(0);
    aSet = aFrame = -1;
    auto text = [&](int32_t aId) {
        if (aId >= 0)
            if (const char* t = gadget.GetText(aId)) aOut.CopyZ(t);
    };
    switch (aCode) {
        case KKeySwitchNumbers: aOut.CopyZ("123"); break;
        case KKeySwitchSymbols: aOut.CopyZ("#&?"); break;
        case KKeySwitchExtended: aOut.CopyZ("\xE4\xF6\xFC"); break;
        case KKeyDone: text(TextNumber("StrFinished")); break;
        case KKeyCancel: text(aScreen.CancelTextId()); break;
        case KKeyDoneCancel: text(aScreen.DoneTextId()); break;
        case KKeyScreenMode: text(aScreen.ModeKeyTextId()); break;
        case KKeySwitchKeyboard: KeyboardSwitchLabel(aScreen, aOut, aFrame, aSet); break;
        case KKeyPredictiveWhole: AppendCodePoint(aOut, 0x667A); break;
        case KKeyPredictiveFirst: AppendCodePoint(aOut, 0x9996); break;
        default:
            if (aCode > 0) aOut.AppendChar(uint32_t(aCode));
            break;
    }
    // Characters and longer words need no icon. Control keys with a shorter text do get one, but
    // DrawKey uses it only when the label is empty.
    if (aCode >= 0 || aOut.Length() >= 2) return;
    const int32_t W = CanvasWidth(aScreen), H = CanvasHeight(aScreen);
    switch (aCode) {
        case KKeyHide2:
        case KKeyLowerCase: aSet = 496, aFrame = 19; break;
        case KKeyHide1:
        case KKeyUpperCase: aSet = 496, aFrame = 99; break;
        case KKeyVoice: aSet = 493, aFrame = 3; break;
        case KKeyIcon: aSet = 449, aFrame = 11; break;
        case KKeySwitchKeyboard:
            if (aSet < 0) aSet = 450, aFrame = (W <= 320 || H <= 240) ? 8 : 7;
            break;
        case KKeyCurrentPosition: aSet = 448, aFrame = 5; break;  // large keys; small ones below
        case KKeyBackspace: aSet = 496, aFrame = 31; break;
        default: break;
    }
}

// Paints the cell and then exactly one kind of content: a triangle, a tone mark, an icon or a
// text. It draws from the state that Layout left behind.
void CKeyboard::DrawKey(MKeyboardScreen& aScreen, int32_t aCell, const TRect& aRect) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    CCanvas* canvas = gadget.Canvas();
    if (!canvas) return;
    const int32_t code = KeyCode(iKeys[aCell]);
    uint32_t rgb = 0xCCCCFF;
    if (code < 0) rgb = 0xA0A0DC;
    else if ((code >= '0' && code <= '9' && iMode != 9) || IsToneKey(code)) rgb = 0xA0DCDC;
    TRect inner = aRect;
    inner.Shrink(1, 1);
    const int32_t focused = gadget.PressedHotspot() == KFirstKeyHotspot + aCell;
    // FilterKeys marks the earlier cell of a doubled key as disabled for its own bookkeeping, so
    // such a cell must not be greyed.
    if (!IsKeyCellEnabled(aCell) && !(aCell + 1 < iKeyCount && iKeys[aCell + 1] == iKeys[aCell])) {
        canvas->FillRect(inner, 220, KFlatFill);
    } else if (focused && gadget.HasThemeColour(39)) {
        canvas->FillRect(inner, gadget.GetThemeColour(39), KFlatFill);
    } else {
        canvas->FillRectRgb(inner, rgb, 0);
    }
    canvas->DrawRect(inner, gadget.MakeColour(90, 90, 140), 0);

    if (code == KeyPageUpCode() || code == KeyPageDownCode()) {
        // The paging keys as drawn triangles: fonts rarely hold the signs.
        const TPoint c = inner.Center();
        // A fifth of the shorter side, but at least 3. A cell of 40 by 30 gives 6, so seven lines
        // of width 1 to 13 form the triangle.
        const int32_t r = std::max(3, std::min(inner.right - inner.left, inner.bottom - inner.top) / 5);
        const int32_t colour = IsKeyCellEnabled(aCell) ? gadget.MakeColour(0, 0, 0) : gadget.MakeColour(150, 150, 150);
        const int32_t up = code == KeyPageUpCode();
        for (int32_t row = 0; row <= r; ++row) {
            // The line at row 0 is the tip. It lies at the top for the up sign, and for the down
            // sign the rows are counted from the bottom upwards.
            const int32_t y = up ? c.y - r / 2 + row : c.y + r / 2 - row;
            canvas->DrawHLine(c.x - row, y, 2 * row + 1, colour);
        }
        return;
    }
    if (IsToneKey(code)) {
        // Tone marks drawn as strokes: few fonts hold the spacing marks.
        const TPoint c = inner.Center();
        const int32_t r = std::max(3, std::min(inner.right - inner.left, inner.bottom - inner.top) / 6);
        const int32_t colour = IsKeyCellEnabled(aCell) ? gadget.MakeColour(0, 0, 0) : gadget.MakeColour(150, 150, 150);
        // The code is decoded so it can be compared with the plain code points. The strokes follow
        // the marks: level, rising, falling, or down and up again; the remaining tone gets a dot.
        const uint32_t tone = DecodeWideChar(uint32_t(code));
        if (tone == 0x02C9) canvas->DrawLine(TPoint(c.x - r, c.y), TPoint(c.x + r, c.y), colour, 2);
        else if (tone == 0x02CA) canvas->DrawLine(TPoint(c.x - r / 2, c.y + r / 2), TPoint(c.x + r / 2, c.y - r / 2), colour, 2);
        else if (tone == 0x02CB) canvas->DrawLine(TPoint(c.x - r / 2, c.y - r / 2), TPoint(c.x + r / 2, c.y + r / 2), colour, 2);
        else if (tone == 0x02C7) {
            canvas->DrawLine(TPoint(c.x - r / 2, c.y - r / 2), TPoint(c.x, c.y + r / 2), colour, 2);
            canvas->DrawLine(TPoint(c.x, c.y + r / 2), TPoint(c.x + r / 2, c.y - r / 2), colour, 2);
        } else canvas->FillCircle(c, 2, colour);
        return;
    }
    Tbuf<128> label;
    int32_t set = -1, frame = -1;
    KeyLabel(aScreen, code, label, set, frame);
    const int32_t width = inner.right - inner.left, height = inner.bottom - inner.top;
    // KeyLabel does not know the size of the key, so the small icon for this key is chosen here,
    // once the cell has been measured.
    if (code == KKeyCurrentPosition && (width < 101 || height < 71)) set = 496, frame = 43;
    if (label.Length() == 0 && set >= 0) {
        const CSprite* sprite = gadget.GetImage(set, frame);
        if (sprite && sprite != PlaceholderSprite()) {
            // The icon in its box: the switch key's by the key's width, the
            // voice key's, else the key less a margin.
            TPoint box(width - 4, height - 4);
            if (code == KKeySwitchKeyboard) box = width < 35 ? TPoint(24, 16) : TPoint(36, 24);
            else if (code == KKeyVoice) box = TPoint(45, 30);
            TPoint size = sprite->Size();
            if (size.x > box.x || size.y > box.y) {
                // Icons are only ever scaled down, and keep their proportions. A 60x60 icon in the
                // 45x30 box would be 45 high at full width, which is too much, so it becomes
                // 30x30.
                const int32_t byWidth = size.y * box.x / std::max(1, size.x);
                size = byWidth <= box.y ? TPoint(box.x, byWidth) : TPoint(size.x * box.y / std::max(1, size.y), box.y);
            }
            canvas->DrawSpriteStretched(CAnyGadget::CentreRect(inner, size), sprite, 1, 0);
            return;
        }
        // Without the image a short name stands in.
        const char* name = KeyCodeName(code);
        // The name is cut to three characters to fit a key, so the voice key without its image
        // reads "VOI".
        label.CopyZ(code == KKeyBackspace ? "<-" : name ? name : "?");
        if (label.Length() > 3) label.SetLength(3);
    }
    if (label.Length() == 0) return;
    const int32_t colour = gadget.MakeColour(0, 0, 0);
    if (label.Length() == 1) {
        int32_t size = iLabelFont;
        const uint32_t c = label.CharAt(0);
        // In font 10 only spaces, digits and the capitals A to Z are drawn; other characters use
        // font 8.
        if (size == 10 && c != ' ' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z')) size = 8;
        // Every character key in the one label size of the keyboard.
        if (CSpriteFont* font = gadget.GetFont(size)) {
            gadget.SetTextColours(colour, gadget.MakeColourRgb(rgb));
            TTextExtent extent;
            canvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, label, inner, font);
            gadget.ResetTextStyle();
        }
        return;
    }
    // Word labels: the largest font that fits, from the word-label size down.
    int32_t size = iWordFont;
    // Size 1 is taken without a test, so a label may still be too wide after the loop.
    for (; size > 1; --size) {
        CSpriteFont* font = gadget.GetFont(size);
        if (font && font->TextWidth(label.PtrZ()) <= width) break;
    }
    const uint32_t first = DecodeWideChar(label.CharAt(0));
    CSpriteFont* font = gadget.GetFont(size);
    // Reached with a label that is too wide even in the last font tried. It is split only if the
    // key is high enough for two lines; three characters become one above and two below.
    if (first >= 0x4E00 && font && font->TextWidth(label.PtrZ()) > width && height >= 2 * font->Height() &&
        label.Length() >= 2) {
        // CJK labels wrap on two lines.
        const int32_t half = label.Length() / 2;
        Tbuf<128> top, bottom;
        label.CopyMid(top, 0, half);
        label.CopyFrom(bottom, half);
        const int32_t middle = (inner.top + inner.bottom) / 2;
        gadget.DrawTextInWidth(TRect(inner.left, middle - font->Height(), inner.right, middle), top, size, colour);
        gadget.DrawTextInWidth(TRect(inner.left, middle, inner.right, middle + font->Height()), bottom, size, colour);
        return;
    }
    gadget.DrawTextInWidth(inner, label, size, colour);
}

// Fills the keyboard's area and draws the keys that still have a hotspot. Removed cells, such as
// gaps and indents, therefore show the background.
void CKeyboard::Draw(MKeyboardScreen& aScreen, int32_t aBackgroundStyle) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    CCanvas* canvas = gadget.Canvas();
    if (!canvas) return;
    const int32_t background = gadget.HasThemeColour(38) ? gadget.GetThemeColour(38) : gadget.MakeColour(204, 204, 255);
    canvas->FillRect(iRect, background, aBackgroundStyle);
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t index = KFirstKeyHotspot + i;
        if (gadget.IsHotspotPresent(index)) DrawKey(aScreen, i, gadget.GetHotspot(index).Rect());
    }
}

int32_t CKeyboard::IsToneKey(int32_t aCode) {
    // Key codes are kept in encoded form, so each tone mark is encoded before the comparison.
    for (uint32_t tone : {0x02C9u, 0x02CAu, 0x02C7u, 0x02CBu, 0x02D9u})
        if (aCode == EncodeWideChar(tone)) return 1;
    return 0;
}
