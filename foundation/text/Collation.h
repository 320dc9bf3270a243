// Collation: comparing and ordering texts by the weights of the Default
// Unicode Collation Element Table (primary level only), with CJK ideographs
// ordered by stroke count, plus the comparisons of texts by code, case and
// fold, and folded search in raw 8-bit buffers.
//
// Comparisons return negative, 0 or positive; a proper prefix is smaller.
#pragma once
#include <cstdint>
#include <vector>

class Tdes;

class CCollator {
public:
    static constexpr uint32_t KNoneElement = 0xFFC40000u;

    // The options are accepted for the callers' sake (every caller passes
    // 1, 1, 1, 1); no operation depends on them.
    CCollator(int32_t aOption1, int32_t aOption2, int32_t aOption3, int32_t aOption4);
    ~CCollator();
    CCollator(const CCollator&) = delete;
    CCollator& operator=(const CCollator&) = delete;

    // The code of the character's base letter (accents removed, upper case).
    static uint32_t FoldChar(uint32_t aCode);
    // The collation element of a folded code ("#" and "-" sort as space).
    static uint32_t Element(uint32_t aFoldedCode);

    int32_t Compare(const Tdes& aA, const Tdes& aB);
    // One weight (possibly 0: the character takes no part) and advances;
    // aPos, aElement and aPending are the caller's state, all 0 at the start.
    uint32_t NextWeight(const Tdes& aText, int32_t& aPos, uint32_t& aElement, uint32_t& aPending);
    // Replaces aKey by all non-zero weights of the text.
    void MakeKey(const Tdes& aText, std::vector<uint16_t>& aKey);
    int32_t CompareKey(const Tdes& aText, const std::vector<uint16_t>& aKey);

private:
    struct TScratch {
        void* iData = nullptr;
        int32_t iCount = 0;
        int32_t iGranularity = 16;
    };
    int32_t iOptions[4];
    TScratch iScratch[6];
};

// ---- texts (the 8-bit tables for plain 8-bit text, else the Unicode tables)
int32_t Compare(const Tdes& aText, const Tdes& aOther);
int32_t CompareCodePoints(const Tdes& aText, const Tdes& aOther);
int32_t CompareCaseless(const Tdes& aText, const Tdes& aOther);
int32_t CompareFolded(const Tdes& aText, const Tdes& aOther);
int32_t EqualsFolded(const Tdes& aText, const Tdes& aOther);

// ---- raw 8-bit buffers through the fold table; a byte that folds to 0xAA to
// 0xAF is passed over wherever it is met
int32_t FindFoldedBytes(const uint8_t* aText, int32_t aTextLength, const uint8_t* aNeedle,
                        int32_t aNeedleLength);
int32_t CompareFoldedBytes(const uint8_t* aA, int32_t aLengthA, const uint8_t* aB, int32_t aLengthB);
// Both buffers are read as texts (two-byte when they start with ">>"); the
// character position of the first folded match, 0 for an empty needle, -1.
int32_t FindFoldedInBuffer(const uint8_t* aText, int32_t aTextBytes, const uint8_t* aNeedle,
                           int32_t aNeedleBytes);
