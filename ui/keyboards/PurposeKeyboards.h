// Keyboards of particular entries: the special keyboard (whole and decimal
// numbers, coordinates, phone numbers, mail-like text), the house-number
// keyboard with its letter companion, and the paged candidate keyboard
// the Chinese keyboards show after a syllable or a written character.
#pragma once
#include <cstdint>

#include "ui/keyboards/LetterKeyboards.h"

class CSpecialKeyboard : public CLatinKeyboard {
public:
    CSpecialKeyboard(int32_t aAlphabet, int32_t aMode) : CLatinKeyboard(aAlphabet, aMode) {}
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
    static int32_t HasDegreeSign(const Tdes& aText);

private:
    int32_t CoordinateKey(MKeyboardScreen& aScreen, int32_t aCode);
    int32_t iNumberSwitch = 0;  // SWITCH_KB is the screen's mode key
    int32_t iCoordinate = 0;    // SWITCH_KB inserts the current position
};

class CHouseNumberExtendedKeyboard : public CKeyboard {
public:
    CHouseNumberExtendedKeyboard() : CKeyboard(0, 7) {}
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
};

class CHouseNumberKeyboard : public CKeyboard {
public:
    CHouseNumberKeyboard() : CKeyboard(1, 5) {}
    CKeyboard* ActiveKeyboard() override;
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen&, int32_t*) override { return 1; }
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    CHouseNumberExtendedKeyboard& Letters() { return iLetters; }

private:
    CHouseNumberExtendedKeyboard iLetters;
};

class CWordsKeyboard : public CKeyboard {
public:
    static constexpr int32_t KMaxCandidates = 700;
    static constexpr int32_t KPage = 9;

    CWordsKeyboard() : CKeyboard(0, 8) { SetGrid(4, 3); }
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    // With null only a reset; candidates come through ActivateWith.
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t IsKeyEnabled(int32_t aCode) override;
    int32_t IsAuxiliaryKeyboard() override { return 1; }

    // Loads aCount candidates (character codes) and makes the keyboard
    // active with the alphabet of the set's current keyboard.
    int32_t ActivateWith(MKeyboardScreen& aScreen, const uint16_t* aCandidates, int32_t aCount);
    int32_t IsPicking() const { return iPicking; }
    int32_t CandidateCount() const { return iCount; }
    uint16_t Candidate(int32_t aIndex) const { return aIndex >= 0 && aIndex < iCount ? iList[aIndex] : 0; }
    int32_t FirstShown() const { return iFirst; }
    int32_t CanPageUp() const { return iCanUp; }
    int32_t CanPageDown() const { return iCanDown; }

private:
    uint16_t iList[KMaxCandidates] = {};
    int32_t iCount = 0;
    int32_t iFirst = 0;
    int32_t iAfterLast = 0;
    int32_t iCanUp = 0;
    int32_t iCanDown = 0;
    int32_t iPicking = 0;
};
