// The letter keyboards of the keyboard set: Latin (QWERTY, QWERTZ, AZERTY
// and alphabetical), Greek and Cyrillic, with their case rules and the
// spelling aid that composes special letters from two-letter spellings, and
// the number keyboard each of them owns for digits, special letters and
// punctuation.
#pragma once
#include <cstdint>

#include "ui/keyboards/Keyboard.h"

class CNumberKeyboard : public CKeyboard {
public:
    CNumberKeyboard(int32_t aAlphabet, int32_t aMode) : CKeyboard(aAlphabet, aMode) {}
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
    int32_t IsAuxiliaryKeyboard() override { return 1; }
};

class CLatinKeyboard : public CKeyboard {
public:
    CLatinKeyboard(int32_t aAlphabet, int32_t aMode) : CKeyboard(aAlphabet, aMode), iNumbers(0, 9) {}
    CKeyboard* ActiveKeyboard() override;
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
    void SetShift(int32_t aOn) override { iUpper = aOn ? 1 : 0; }

    int32_t IsUpper() const { return iUpper; }
    CNumberKeyboard& Numbers() { return iNumbers; }

protected:
    // The case flag after a layout (letter keyboards and their heirs).
    void ApplyCaseRule(MKeyboardScreen& aScreen);
    // The case key: kept with free case, else left out (its cell goes to a
    // neighbour when the layout fills the grid).
    void ResolveCaseKey(MKeyboardScreen& aScreen, int32_t aWithSpaceAfter);
    // The plain Greek and Cyrillic layouts: the case key and the space after
    // it are left out without free case; the list shown, VOICE for CANCEL.
    void LeaveOutCaseAndSpace(MKeyboardScreen& aScreen);
    // A special letter composed from the last letter of the text and
    // aCode: -1 when composed (the text is set), else aCode.
    int32_t SpellingAid(MKeyboardScreen& aScreen, int32_t aCode);

    CNumberKeyboard iNumbers;
    int32_t iUpper = 1;
    uint32_t iSpellFirst = 0;   // the letter a composition replaced
    uint32_t iSpellSecond = 0;  // the key that composed it
    int32_t iComposed = 0;
};

class CGreekKeyboard : public CLatinKeyboard {
public:
    explicit CGreekKeyboard(int32_t aMode) : CLatinKeyboard(2, aMode) {}
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
};

class CCyrillicKeyboard : public CLatinKeyboard {
public:
    explicit CCyrillicKeyboard(int32_t aMode) : CLatinKeyboard(3, aMode) {}
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
};
