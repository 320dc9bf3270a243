// TKeyboardSet: the keyboards a list screen owns. Slots 0 to 29 hold the
// alphabet keyboards the user installed (slot n for keyboard bit 1 << n),
// slot 30 the special keyboard of number, coordinate and mail-like entry,
// slot 31 the keyboard the screen supplies itself. Which one is current
// follows the settings (installed and current keyboard words), the open
// map's country and the screen's input flags.
#pragma once
#include <cstdint>
#include <memory>

#include "ui/keyboards/KeyboardScreen.h"

class CKeyboard;
class CHandwrite;
class TParamsQueryGadget;

// Makes the recogniser of a new handwriting keyboard: null when none is
// available, and then the keyboard set drops the handwriting keyboard.
using THandwriteFactory = CHandwrite* (*)();
void SetHandwriteFactory(THandwriteFactory aFactory);

class TKeyboardSet {
public:
    static constexpr int32_t KSlotCount = 32;
    static constexpr int32_t KSpecialSlot = 30;
    static constexpr int32_t KScreenSlot = 31;
    static constexpr int32_t KQueryGadget = 24;
    static constexpr int32_t KKeyboardPreferencesGadget = 281;

    TKeyboardSet();
    ~TKeyboardSet();
    TKeyboardSet(const TKeyboardSet&) = delete;
    TKeyboardSet& operator=(const TKeyboardSet&) = delete;

    void Rebuild(MKeyboardScreen& aScreen);
    void SelectForScreen(MKeyboardScreen& aScreen);
    int32_t NextIndex(int32_t aStart);
    CKeyboard* NextKeyboard();
    int32_t SwitchToNext(MKeyboardScreen& aScreen);
    int32_t IsSubKeyboardActive();
    void ReleaseScreenKeyboard(MKeyboardScreen& aScreen);
    int32_t CheckMapAlphabet(MKeyboardScreen& aScreen);

    // The keyboard that takes keys: the current slot's active keyboard.
    CKeyboard* Current();
    CKeyboard* CurrentSlotKeyboard() { return iCurrent >= 0 ? iSlots[iCurrent] : nullptr; }
    int32_t CurrentIndex() const { return iCurrent; }
    CKeyboard* Slot(int32_t aIndex) const { return aIndex >= 0 && aIndex < KSlotCount ? iSlots[aIndex] : nullptr; }
    int32_t IsSlotKeyboard(const CKeyboard* aKeyboard) const;
    // The dialog record of the last question asked when the map needed a
    // keyboard that was not current; the dialog writes its answer back here.
    const TParamsQueryGadget& Question() const { return *iQuestion; }

    // A new keyboard of an alphabet (1 to 6) in mode 1, or null.
    static CKeyboard* CreateAlphabetKeyboard(int32_t aAlphabet);

private:
    void DeleteSlot(int32_t aIndex);
    int32_t FirstCurrentSlot(MKeyboardScreen& aScreen);

    std::unique_ptr<TParamsQueryGadget> iQuestion;
    CKeyboard* iSlots[KSlotCount] = {};
    int32_t iCurrent = -1;
};
