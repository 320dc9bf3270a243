/*
 * Keeps the keyboards a screen can switch between in a row of slots: one per bit of the
 * installed-keyboards word, then one for special input modes and one borrowed from the screen.
 * Rebuild matches the slots to the settings words and then lets SelectForScreen choose the slot in
 * use from the screen's flags. The settings hold bits while iCurrent holds a slot index, slot n
 * standing for bit 1 << n, so switching has to update both. CheckMapAlphabet may change the
 * settings for the open map and then rebuilds.
 */
#include "ui/keyboards/KeyboardSet.h"

#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/text/Tdes.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/QueryDialog.h"
#include "ui/keyboards/CompoundKeyboards.h"
#include "ui/keyboards/HandwriteKeyboards.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/LetterKeyboards.h"
#include "ui/keyboards/PurposeKeyboards.h"

namespace {

// Read when a handwriting keyboard is created, so a new factory does not affect one already in a
// slot. With a null factory the keyboard gets a null recogniser.
THandwriteFactory gHandwriteFactory = &CreateLibraryRecogniser;

// The order of the tests is the priority when several flags are set. Mode 1 means that none
// applied and an ordinary alphabet keyboard will do.
int32_t ModeForScreen(MKeyboardScreen& aScreen) {
    const int32_t w1 = aScreen.BrowserFlags(), w2 = aScreen.BrowserFlags2();
    int32_t mode = 1;
    if (w2 & KBrowse2Letters) mode = 20;
    else if (w2 & KBrowse2Special) mode = 19;
    else if (w1 & KBrowseDigitsOnly) mode = 16;
    else if (w1 & KBrowseMailKeys) mode = 12;
    else if (w1 & KBrowseLongitude) mode = 14;
    else if (w1 & KBrowseLatitude) mode = 13;
    else if (w1 & KBrowseDecimal) mode = 17;
    // Stands outside the chain so that it overrides every earlier choice, even mode 20 from the
    // second flag word.
    if (w1 & KBrowseDigitsAndLetters) mode = 21;
    return mode;
}

} // namespace

void SetHandwriteFactory(THandwriteFactory aFactory) { gHandwriteFactory = aFactory; }

CKeyboard* TKeyboardSet::CreateAlphabetKeyboard(int32_t aAlphabet) {
    switch (aAlphabet) {
        case 1: return new (std::nothrow) CLatinKeyboard(1, 1);
        case 2: return new (std::nothrow) CGreekKeyboard(1);
        case 3: return new (std::nothrow) CCyrillicKeyboard(1);
        case 4: return new (std::nothrow) CPinYinKeyboard(1, CFileManager::GetFilePath(KPinyinDictionaryFile));
        case 5: return new (std::nothrow) CBoPoMoFoKeyboard(1, CFileManager::GetFilePath(KPinyinDictionaryFile));
        case 6: return new (std::nothrow) CHandwriteKeyboard(1, gHandwriteFactory ? gHandwriteFactory() : nullptr);
        default: return nullptr;
    }
}

TKeyboardSet::TKeyboardSet() : iQuestion(std::make_unique<TParamsQueryGadget>()) {}

TKeyboardSet::~TKeyboardSet() {
    // Stops before the screen's slot, whose keyboard this set does not own and must not delete.
    for (int32_t i = 0; i < KScreenSlot; ++i) DeleteSlot(i);
    iSlots[KScreenSlot] = nullptr;  // the screen's
}

void TKeyboardSet::DeleteSlot(int32_t aIndex) {
    delete iSlots[aIndex];
    iSlots[aIndex] = nullptr;
}

// Looks at the alphabet slots only; the special and the screen's keyboard answer 0.
int32_t TKeyboardSet::IsSlotKeyboard(const CKeyboard* aKeyboard) const {
    if (!aKeyboard) return 0;
    for (int32_t i = 0; i < KSpecialSlot; ++i)
        if (iSlots[i] == aKeyboard) return 1;
    return 0;
}

CKeyboard* TKeyboardSet::Current() {
    CKeyboard* keyboard = CurrentSlotKeyboard();
    return keyboard ? keyboard->ActiveKeyboard() : nullptr;
}

void TKeyboardSet::Rebuild(MKeyboardScreen& aScreen) {
    int32_t& installed = KeyboardWord(aScreen, KWordInstalledKeyboards);
    int32_t& current = KeyboardWord(aScreen, KWordCurrentKeyboard);
    // Nothing installed yet: start with the single keyboard that the open map needs.
    if (installed == 0) installed = current = AlphabetToKeyboardBit(MapAlphabet(aScreen.KeyboardMap()));
    int32_t firstBit = 0;
    for (int32_t n = 0; n < KSpecialSlot; ++n) {
        const int32_t bit = 1 << n;
        if (!(installed & bit)) {
            DeleteSlot(n);
            continue;
        }
        if (!iSlots[n]) {
            // Bits above 32 have no keyboard.
            CKeyboard* keyboard = bit <= 32 ? CreateAlphabetKeyboard(KeyboardBitToAlphabet(bit)) : nullptr;
            if (keyboard && !keyboard->Activate(aScreen, nullptr)) {
                delete keyboard;
                keyboard = nullptr;
            }
            if (!keyboard) {
                // Clearing the bit in the settings word keeps later rebuilds from trying this
                // keyboard again, and keeps it from being chosen as current below.
                installed &= ~bit;
                continue;
            }
            iSlots[n] = keyboard;
        }
        if (!firstBit) firstBit = bit;
    }
    for (int32_t n = 0; n < KSpecialSlot; ++n)
        if (iSlots[n]) iSlots[n]->SetSwitchable(1);
    // The current keyboard is no longer installed. With installed 33 (slots 0 and 5) and current
    // 2, firstBit is 1 and becomes current.
    if (!(current & installed)) {
        if (KeyboardWord(aScreen, KWordLanguage) == 28 && current == 32 && (installed & 16)) current = 16;
        else current = firstBit;
    }
    SelectForScreen(aScreen);
}

int32_t TKeyboardSet::FirstCurrentSlot(MKeyboardScreen& aScreen) {
    const int32_t current = KeyboardWord(aScreen, KWordCurrentKeyboard);
    for (int32_t n = 0; n < KSpecialSlot; ++n)
        if (iSlots[n] && (current & (1 << n))) return n;
    return -1;
}

void TKeyboardSet::SelectForScreen(MKeyboardScreen& aScreen) {
    const int32_t mode = ModeForScreen(aScreen);
    int32_t alphabet = CurrentKeyboardAlphabet(aScreen);
    if (mode == 1) {
        iSlots[KScreenSlot] = aScreen.GetScreenKeyboard();
        if (iSlots[KScreenSlot]) {
            iCurrent = KScreenSlot;
            return;
        }
        iCurrent = FirstCurrentSlot(aScreen);
        if (iCurrent < 0) {
            // The settings name no filled slot, so take the first filled one together with its own
            // alphabet; the alphabet from the settings would not match it.
            iCurrent = NextIndex(0);
            if (iCurrent < 0) return;
            alphabet = iSlots[iCurrent]->Alphabet();
        }
        iSlots[iCurrent]->SetAlphabet(alphabet);
        iSlots[iCurrent]->SetMode(mode);
        return;
    }
    // The special keyboard is created on first need and then reused, with only its alphabet and
    // mode changed.
    if (!iSlots[KSpecialSlot]) {
        iSlots[KSpecialSlot] = new (std::nothrow) CSpecialKeyboard(alphabet, mode);
    } else {
        iSlots[KSpecialSlot]->SetAlphabet(alphabet);
        iSlots[KSpecialSlot]->SetMode(mode);
    }
    iCurrent = iSlots[KSpecialSlot] ? KSpecialSlot : -1;
}

int32_t TKeyboardSet::IsSubKeyboardActive() {
    CKeyboard* keyboard = CurrentSlotKeyboard();
    return keyboard && keyboard->ActiveKeyboard() != keyboard ? 1 : 0;
}

// Searches circularly from aStart, which is itself included, so a lone keyboard is found again.
// Gives -1 while a sub-keyboard is active or when aStart lies outside the alphabet slots.
int32_t TKeyboardSet::NextIndex(int32_t aStart) {
    if (aStart >= KSpecialSlot || aStart < 0 || IsSubKeyboardActive()) return -1;
    for (int32_t i = 0; i < KSpecialSlot; ++i) {
        const int32_t n = (aStart + i) % KSpecialSlot;
        if (iSlots[n]) return n;
    }
    return -1;
}

CKeyboard* TKeyboardSet::NextKeyboard() {
    // The last alphabet slot wraps to 0. From the special or screen slot the start stays out of
    // range, so NextIndex refuses and the current keyboard is returned.
    const int32_t start = iCurrent + 1 >= KSpecialSlot && iCurrent < KSpecialSlot ? 0 : iCurrent + 1;
    const int32_t next = NextIndex(start);
    return next >= 0 ? iSlots[next] : CurrentSlotKeyboard();
}

// Returns 1 even when the only keyboard follows itself. With slots 0 and 5 filled, slot 0 leads to
// 5 (word 32) and slot 5 back to 0 (word 1).
int32_t TKeyboardSet::SwitchToNext(MKeyboardScreen& aScreen) {
    const int32_t start = iCurrent + 1 >= KSpecialSlot && iCurrent < KSpecialSlot ? 0 : iCurrent + 1;
    const int32_t next = NextIndex(start);
    if (next < 0) return 0;
    KeyboardWord(aScreen, KWordCurrentKeyboard) = 1 << next;
    iCurrent = next;
    return 1;
}

void TKeyboardSet::ReleaseScreenKeyboard(MKeyboardScreen& aScreen) {
    iSlots[KScreenSlot] = nullptr;
    if (iCurrent != KScreenSlot) return;
    iCurrent = FirstCurrentSlot(aScreen);
    if (iCurrent >= 0) return;
    // No slot matches the settings, so the highest filled one is used; iCurrent stays -1 if all
    // are empty.
    for (int32_t n = KSpecialSlot - 1; n >= 0; --n)
        if (iSlots[n]) {
            iCurrent = n;
            return;
        }
}

// Returns 1 only when the notice was opened and the set rebuilt; 0 means no notice, though the
// current keyboard may have changed.
int32_t TKeyboardSet::CheckMapAlphabet(MKeyboardScreen& aScreen) {
    const int32_t mapAlphabet = MapAlphabet(aScreen.KeyboardMap());
    const int32_t mapBit = AlphabetToKeyboardBit(mapAlphabet);
    int32_t& installed = KeyboardWord(aScreen, KWordInstalledKeyboards);
    const int32_t current = KeyboardWord(aScreen, KWordCurrentKeyboard);
    const bool chinese = (mapBit & (8 | 16)) != 0;
    if ((installed & mapBit) && (current & mapBit)) return 0;
    // A current Latin keyboard is accepted for every map except those needing bit 8 or 16.
    if ((installed & 1) && current == 1 && !chinese) return 0;
    const char* name = mapAlphabet == 2   ? "StrGreek"
                       : mapAlphabet == 3 ? "StrRussian"
                       : mapAlphabet == 4 ? "StrChinese"
                       : mapAlphabet == 5 ? "StrTradChinese"
                                          : "StrAlphabetTypeLatin";
    const int32_t detail = StringNumberOfName(name);
    if (chinese) {
        if (installed & (8 | 16)) {
            // Either Chinese keyboard, or handwriting (32), serves such a map, so the switch
            // happens only from another one, and without a notice.
            if (!(current & (8 | 16 | 32))) SetCurrentKeyboardAlphabet(aScreen, mapAlphabet);
            return 0;
        }
        installed |= 32;
    }
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    iQuestion->Set(TParamsQueryGadget::KSingleContinue, StringNumberOfName("StrMustSupportMapsKeyboard"),
                   StringNumberOfName("StrPLEASENOTE"), gadget.GetText(detail), nullptr);
    gadget.OpenGadget(KQueryGadget, iQuestion.get(), KResultRelayout);
    // Must precede Rebuild, which reads the settings words to fill and select the slots.
    SetCurrentKeyboardAlphabet(aScreen, mapAlphabet);
    Rebuild(aScreen);
    return 1;
}
