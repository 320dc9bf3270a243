// The Chinese syllable keyboards: Zhuyin symbols and PinYin letters typed
// one syllable at a time against the syllable dictionary
// "pinyin_keyboard.dat" (docs/formats/pinyin-keyboard.md). Keys that
// continue no syllable are disabled; a tone key shows the syllable's
// characters of that tone in the candidate keyboard, and the picked one
// replaces the typed syllable.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/keyboards/PurposeKeyboards.h"
#include "ui/keyboards/SyllableDictionary.h"

class Tdes;

constexpr int32_t KPinyinDictionaryFile = 118;

class CCompoundKeyboard : public CLatinKeyboard {
public:
    static constexpr int32_t KMaxSyllableKeys = 10;

    CCompoundKeyboard(int32_t aAlphabet, int32_t aMode, int32_t aSection, const uint16_t* aKeys, int32_t aKeyCount,
                      int32_t aFormat, const Tdes& aPath);
    CKeyboard* ActiveKeyboard() override;
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t IsKeyEnabled(int32_t aCode) override;
    virtual void BuildKeys(MKeyboardScreen& aScreen, TRect& aRect) = 0;

    int32_t HasDictionary() const { return iDictionary.IsLoaded(); }
    int32_t SyllableLength() const { return iTypedCount; }
    CWordsKeyboard& Words() { return iWords; }
    // Loads the dictionary from memory instead (tests of damaged files).
    int32_t LoadDictionary(const uint8_t* aData, int32_t aSize);

protected:
    int32_t KeyIndex(int32_t aCode) const;
    // The node of the typed keys; false when the syllable does not exist.
    bool FindNode(TSyllableSection::TNode& aNode) const;
    void LoadMasks();
    // Removes aCount characters from the end of the text.
    void DropFromText(MKeyboardScreen& aScreen, int32_t aCount);
    // The cancel key of the layout: DONE_CANCEL, VOICE_RECOG or itself.
    uint32_t CancelKey(MKeyboardScreen& aScreen) const;

    TSyllableSection iDictionary;
    int32_t iSection;
    const uint16_t* iKeyTable;
    int32_t iKeyTableLength;
    int32_t iFormat;
    uint32_t iMask = 0;
    uint32_t iSecond = 0;
    int32_t iTyped[KMaxSyllableKeys] = {};
    int32_t iTypedCount = 0;
    CWordsKeyboard iWords;
};

class CBoPoMoFoKeyboard : public CCompoundKeyboard {
public:
    CBoPoMoFoKeyboard(int32_t aMode, const Tdes& aPath);
    int32_t KeyCode(int32_t aCharacter) override;
    void BuildKeys(MKeyboardScreen& aScreen, TRect& aRect) override;
    // A typed character by the standard Zhuyin keyboard arrangement, or 0.
    static uint32_t ZhuyinForTyped(uint32_t aCharacter);
};

class CPinYinKeyboard : public CCompoundKeyboard {
public:
    CPinYinKeyboard(int32_t aMode, const Tdes& aPath);
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    void BuildKeys(MKeyboardScreen& aScreen, TRect& aRect) override;
};
