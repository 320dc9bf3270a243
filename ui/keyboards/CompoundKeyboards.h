// The Chinese syllable keyboards: Zhuyin symbols and PinYin letters typed
// one syllable at a time against the syllable dictionary
// "pinyin_keyboard.dat" (docs/formats/pinyin-keyboard.md). Keys that
// continue no syllable are disabled; a tone key shows the syllable's
// characters of that tone in the candidate keyboard, and the picked one
// replaces the typed syllable.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/keyboards/SpecialKeyboards.h"

class Tdes;

constexpr int32_t KPinyinDictionaryFile = 118;

// One section of the dictionary in memory, read with bounds checks: a
// damaged file gives no node rather than a read outside it.
class TSyllableSection {
public:
    static constexpr int32_t KRoot = 4;
    struct TNode {
        uint32_t iMask = 0;    // bits 0-4 tones, 5-31 keys 5-31
        uint32_t iSecond = 0;  // bits 0-9 keys 32-41
        int32_t iChildren = 0; // offset of the child table
        int32_t iCounts = 0;   // offset of the candidate counts
    };
    // 1 when section aSection of the file at aPath was read.
    int32_t Load(const Tdes& aPath, int32_t aSection);
    int32_t LoadBytes(const uint8_t* aData, int32_t aSize, int32_t aSection);
    int32_t IsLoaded() const { return !iBytes.empty(); }
    // The node at aOffset: false when it does not fit the section.
    bool ReadNode(int32_t aOffset, int32_t aFormat, TNode& aNode) const;
    // The node of a key below aNode, or -1.
    int32_t Child(const TNode& aNode, int32_t aKey) const;
    // The candidates of a tone (0 to 4): false when the node lacks the tone
    // or the list does not fit.
    bool Candidates(const TNode& aNode, int32_t aTone, std::vector<uint16_t>& aOut) const;

private:
    std::vector<uint8_t> iBytes;
};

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
