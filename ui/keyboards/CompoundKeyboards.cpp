#include "ui/keyboards/CompoundKeyboards.h"

#include <cstring>

#include "foundation/text/Tdes.h"
#include "ui/framework/Gadget.h"

namespace {

constexpr uint32_t KToneCodePoints[5] = {0x02C9, 0x02CA, 0x02C7, 0x02CB, 0x02D9};

struct TKeyTables {
    uint16_t iZhuyin[42];
    uint16_t iPinyin[31];
    TKeyTables() {
        for (int32_t t = 0; t < 5; ++t) iZhuyin[t] = iPinyin[t] = EncodeWideChar(KToneCodePoints[t]);
        int32_t n = 5;
        for (uint32_t c = 0x3105; c <= 0x3119; ++c) iZhuyin[n++] = EncodeWideChar(c);
        iZhuyin[n++] = EncodeWideChar(0x30FC);  // stands for the vowel U+3127
        iZhuyin[n++] = EncodeWideChar(0x3128);
        iZhuyin[n++] = EncodeWideChar(0x3129);
        for (uint32_t c = 0x311A; c <= 0x3126; ++c) iZhuyin[n++] = EncodeWideChar(c);
        for (int32_t i = 0; i < 26; ++i) iPinyin[5 + i] = uint16_t('A' + i);
    }
};

const TKeyTables& Tables() {
    static const TKeyTables tables;
    return tables;
}

uint32_t Z(uint32_t aCodePoint) { return EncodeWideChar(aCodePoint); }

} // namespace

// ---- the syllable keyboard --------------------------------------------------------------------------

CCompoundKeyboard::CCompoundKeyboard(int32_t aAlphabet, int32_t aMode, int32_t aSection, const uint16_t* aKeys,
                                     int32_t aKeyCount, int32_t aFormat, const Tdes& aPath)
    : CLatinKeyboard(aAlphabet, aMode), iSection(aSection), iKeyTable(aKeys), iKeyTableLength(aKeyCount),
      iFormat(aFormat) {
    iUpper = 1;
    iDictionary.Load(aPath, aSection);
    LoadMasks();
}

int32_t CCompoundKeyboard::LoadDictionary(const uint8_t* aData, int32_t aSize) {
    const int32_t loaded = iDictionary.LoadBytes(aData, aSize, iSection);
    iTypedCount = 0;
    LoadMasks();
    return loaded;
}

CKeyboard* CCompoundKeyboard::ActiveKeyboard() {
    return iWords.Alphabet() != 0 ? &iWords : CLatinKeyboard::ActiveKeyboard();
}

int32_t CCompoundKeyboard::KeyIndex(int32_t aCode) const {
    for (int32_t i = 0; i < iKeyTableLength; ++i)
        if (iKeyTable[i] == aCode) return i;
    return -1;
}

bool CCompoundKeyboard::FindNode(TSyllableSection::TNode& aNode) const {
    if (!iDictionary.ReadNode(TSyllableSection::KRoot, iFormat, aNode)) return false;
    for (int32_t i = 0; i < iTypedCount; ++i) {
        const int32_t child = iDictionary.Child(aNode, iTyped[i]);
        if (child < 0 || !iDictionary.ReadNode(child, iFormat, aNode)) return false;
    }
    return true;
}

void CCompoundKeyboard::LoadMasks() {
    TSyllableSection::TNode node;
    if (FindNode(node)) {
        iMask = node.iMask;
        iSecond = node.iSecond;
    } else {
        iMask = iSecond = 0;
    }
}

int32_t CCompoundKeyboard::IsKeyEnabled(int32_t aCode) {
    const int32_t index = KeyIndex(aCode);
    if (index < 0) return 1;
    // Without a syllable a tone key types its mark.
    if (index < 5 && iTypedCount == 0) return 1;
    return index < 32 ? int32_t((iMask >> index) & 1) : int32_t((iSecond >> (index - 32)) & 1);
}

void CCompoundKeyboard::DropFromText(MKeyboardScreen& aScreen, int32_t aCount) {
    if (aCount <= 0) return;
    Tbuf<KInputTextSize> text(aScreen.InputText());
    const int32_t n = text.Length();
    text.SetLength(n > aCount ? n - aCount : 0);
    SetInputText(aScreen, text);
}

int32_t CCompoundKeyboard::Activate(MKeyboardScreen& aScreen, int32_t* aCode) {
    if (!HasDictionary()) return 0;
    if (aCode && *aCode == KKeyBackspace && iTypedCount > 0) {
        DropFromText(aScreen, 1);
        --iTypedCount;
    } else {
        DropFromText(aScreen, iTypedCount);
        iTypedCount = 0;
    }
    LoadMasks();
    return 1;
}

uint32_t CCompoundKeyboard::CancelKey(MKeyboardScreen& aScreen) const {
    if (aScreen.BrowserFlags2() & KBrowse2Tall) return '<';
    if (aScreen.BrowserFlags() & KBrowseList) return uint32_t(KLayoutVoice);
    return '>';
}

int32_t CCompoundKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) {
    const int32_t w2 = aScreen.BrowserFlags2();
    if ((w2 & KBrowse2Ranges) && (w2 & KBrowse2Tall)) {
        // One row of four keys a quarter of the keyboard high.
        aRect.top = aRect.bottom - (aRect.bottom - aRect.top) / 4;
        SetGrid(4, 1);
        AppendLayout("]\t\b<");
        return 1;
    }
    BuildKeys(aScreen, aRect);
    return 1;
}

int32_t CCompoundKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    if (aCode == KKeyBackspace) {
        if (iWords.IsPicking()) return -1;
        if (iTypedCount > 0) {
            --iTypedCount;
            LoadMasks();
            DropFromText(aScreen, 1);
            return 0;
        }
        Activate(aScreen, nullptr);
        return CLatinKeyboard::OnKey(aScreen, aCode);
    }
    if (aCode > 0) {
        if (!IsKeyEnabled(aCode)) {
            LoadMasks();
            return 0;
        }
        const int32_t index = KeyIndex(aCode);
        if (index < 0) return aCode;  // not a key of the table: typed as it is
        const int32_t textLength = aScreen.InputText().Length();
        const int32_t rest = textLength - iTypedCount;
        if (rest + 1 > aScreen.MaxInputLength() || rest + 1 > KMaxTypedLength) return -1;
        if (index >= 5) {
            if (iTypedCount >= KMaxSyllableKeys) return -1;  // no syllable is longer
            if (textLength + 1 > aScreen.MaxInputLength() || textLength + 1 > KMaxTypedLength) return aCode;
            iTyped[iTypedCount++] = index;
            TSyllableSection::TNode node;
            if (!FindNode(node)) {
                --iTypedCount;
                return 0;
            }
            iMask = node.iMask;
            iSecond = node.iSecond;
            Tbuf<KInputTextSize> text(aScreen.InputText());
            text.AppendChar(uint32_t(aCode));
            SetInputText(aScreen, text);
            return 0;
        }
        if (iTypedCount == 0) return aCode;  // the tone mark itself
        TSyllableSection::TNode node;
        std::vector<uint16_t> candidates;
        if (!FindNode(node) || !iDictionary.Candidates(node, index, candidates)) return 0;
        iWords.ActivateWith(aScreen, candidates.data(), int32_t(candidates.size()));
        Activate(aScreen, nullptr);
        return 0;
    }
    Activate(aScreen, nullptr);
    return CLatinKeyboard::OnKey(aScreen, aCode);
}

// ---- Zhuyin -----------------------------------------------------------------------------------------

CBoPoMoFoKeyboard::CBoPoMoFoKeyboard(int32_t aMode, const Tdes& aPath)
    : CCompoundKeyboard(5, aMode, 1, Tables().iZhuyin, 42, 8, aPath) {}

uint32_t CBoPoMoFoKeyboard::ZhuyinForTyped(uint32_t aCharacter) {
    struct TPair {
        char iTyped;
        uint16_t iCodePoint;
    };
    static const TPair KPairs[] = {
        {' ', 0x02C9}, {'1', 0x3105}, {'2', 0x3109}, {'3', 0x02C7}, {'4', 0x02CB}, {'5', 0x3113}, {'6', 0x02CA},
        {'7', 0x02D9}, {'8', 0x311A}, {'9', 0x311E}, {'0', 0x3122}, {'-', 0x3126}, {'_', 0x3126}, {'Q', 0x3106},
        {'W', 0x310A}, {'E', 0x310D}, {'R', 0x3110}, {'T', 0x3114}, {'Y', 0x3117}, {'U', 0x30FC}, {'I', 0x311B},
        {'O', 0x311F}, {'P', 0x3123}, {'A', 0x3107}, {'S', 0x310B}, {'D', 0x310E}, {'F', 0x3111}, {'G', 0x3115},
        {'H', 0x3118}, {'J', 0x3128}, {'K', 0x311C}, {'L', 0x3120}, {';', 0x3124}, {'Z', 0x3108}, {'X', 0x310C},
        {'C', 0x310F}, {'V', 0x3112}, {'B', 0x3116}, {'N', 0x3119}, {'M', 0x3129}, {',', 0x311D}, {'.', 0x3121},
        {'/', 0x3125},
    };
    uint32_t c = aCharacter;
    if (c >= 'a' && c <= 'z') c -= 32;
    for (const TPair& pair : KPairs)
        if (uint32_t(uint8_t(pair.iTyped)) == c) return EncodeWideChar(pair.iCodePoint);
    return 0;
}

int32_t CBoPoMoFoKeyboard::KeyCode(int32_t aCharacter) {
    if (aCharacter == '<') return KKeyDoneCancel;
    if (aCharacter == '>') return KKeyCancel;
    if (aCharacter > 0 && aCharacter < 128)
        if (const uint32_t zhuyin = ZhuyinForTyped(uint32_t(aCharacter))) return int32_t(zhuyin);
    return DefaultKeyCode(aCharacter);
}

void CBoPoMoFoKeyboard::BuildKeys(MKeyboardScreen& aScreen, TRect&) {
    SetGrid(12, 4);
    const uint32_t cancel = CancelKey(aScreen);
    const uint32_t rows[4][12] = {
        {Z(0x3105), Z(0x3109), Z(0x310D), Z(0x3111), Z(0x3115), Z(0x3119), Z(0x311A), Z(0x311E), Z(0x3122), Z(0x3126),
         Z(0x02D9), KLayoutBackspace},
        {Z(0x3106), Z(0x310A), Z(0x310E), Z(0x3112), Z(0x3116), Z(0x30FC), Z(0x311B), Z(0x311F), Z(0x3123), Z(0x02C9),
         Z(0x02C9), ']'},
        {Z(0x3107), Z(0x310B), Z(0x310F), Z(0x3113), Z(0x3117), Z(0x3128), Z(0x311C), Z(0x3120), Z(0x3124), Z(0x02CA),
         Z(0x02C7), Z(0x02CB)},
        {Z(0x3108), Z(0x310C), Z(0x3110), Z(0x3114), Z(0x3118), Z(0x3129), Z(0x311D), Z(0x3121), Z(0x3125),
         KLayoutSwitch, cancel, '<'},
    };
    for (const auto& row : rows)
        for (uint32_t key : row) AppendKey(key);
}

// ---- PinYin -----------------------------------------------------------------------------------------

CPinYinKeyboard::CPinYinKeyboard(int32_t aMode, const Tdes& aPath)
    : CCompoundKeyboard(4, aMode, 0, Tables().iPinyin, 31, 4, aPath) {}

void CPinYinKeyboard::BuildKeys(MKeyboardScreen& aScreen, TRect&) {
    SetGrid(9, 4);
    AppendLayout("ABCDEFGHIJKLMNOPQRSTUVWXYZ\b]\t");
    for (uint32_t tone : KToneCodePoints) AppendKey(EncodeWideChar(tone));
    AppendKey(CancelKey(aScreen));
    AppendKey('<');
    iUpper = 1;
}

int32_t CPinYinKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    iUpper = 1;
    const int32_t result = CCompoundKeyboard::OnKey(aScreen, aCode);
    iUpper = 1;
    return result;
}
