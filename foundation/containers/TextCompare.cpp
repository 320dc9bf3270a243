#include "foundation/containers/TextCompare.h"

#include "foundation/text/CharClass.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

bool IsPlain8Bit(const Tdes& aText) { return !aText.IsWide() && !aText.IsUnicode(); }
bool IsMark(uint8_t aFolded) { return aFolded >= 170 && aFolded <= 175; }

// Matches aNeedle at aText[aPos..] through the 8-bit fold table; with
// aSkipMarks, accent marks are passed over on both sides (a match must then
// start on a character that is not a mark).
bool MatchBytesAt(const uint8_t* aText, int32_t aTextLength, int32_t aPos, const uint8_t* aNeedle,
                  int32_t aNeedleLength, bool aSkipMarks) {
    int32_t i = aPos, j = 0;
    for (;;) {
        if (aSkipMarks) {
            while (j < aNeedleLength && IsMark(FoldByte(aNeedle[j]))) ++j;
            if (j < aNeedleLength)
                while (i < aTextLength && IsMark(FoldByte(aText[i]))) ++i;
        }
        if (j == aNeedleLength) return true;
        if (i == aTextLength) return false;
        if (FoldByte(aText[i]) != FoldByte(aNeedle[j])) return false;
        ++i;
        ++j;
    }
}

int32_t FindBytes(const Tdes& aText, const Tdes& aNeedle, bool aSkipMarks) {
    const uint8_t* text = aText.Ptr();
    const uint8_t* needle = aNeedle.Ptr();
    int32_t n = aText.ByteLength(), m = aNeedle.ByteLength();
    if (!aSkipMarks) {
        for (int32_t pos = 0; pos + m <= n; ++pos)
            if (MatchBytesAt(text, n, pos, needle, m, false)) return pos;
        return -1;
    }
    bool empty = true;
    for (int32_t j = 0; j < m && empty; ++j) empty = IsMark(FoldByte(needle[j]));
    if (empty) return 0;
    for (int32_t pos = 0; pos < n; ++pos)
        if (!IsMark(FoldByte(text[pos])) && MatchBytesAt(text, n, pos, needle, m, true)) return pos;
    return -1;
}

} // namespace

int32_t CompareTdesFolded(const Tdes* aA, const Tdes* aB) { return CompareFolded(*aA, *aB); }

int32_t CompareFoldedSkipMarks(const Tdes& aA, const Tdes& aB) {
    if (!IsPlain8Bit(aA) || !IsPlain8Bit(aB)) return CompareFolded(aA, aB);
    const uint8_t* a = aA.Ptr();
    const uint8_t* b = aB.Ptr();
    int32_t na = aA.ByteLength(), nb = aB.ByteLength();
    int32_t i = 0, j = 0;
    for (;;) {
        while (i < na && IsMark(FoldByte(a[i]))) ++i;
        while (j < nb && IsMark(FoldByte(b[j]))) ++j;
        if (i == na || j == nb) return (i == na ? 0 : 1) - (j == nb ? 0 : 1);
        int32_t d = int32_t(FoldByte(a[i])) - int32_t(FoldByte(b[j]));
        if (d != 0) return d;
        ++i;
        ++j;
    }
}

int32_t FindFolded(const Tdes& aText, const Tdes& aNeedle) {
    if (!IsPlain8Bit(aText) || !IsPlain8Bit(aNeedle)) return FindFoldedChars(aText, aNeedle);
    return FindBytes(aText, aNeedle, false);
}

int32_t FindFoldedAlt(const Tdes& aText, const Tdes& aNeedle) {
    if (!IsPlain8Bit(aText) || !IsPlain8Bit(aNeedle)) return FindFoldedChars(aText, aNeedle);
    return FindBytes(aText, aNeedle, true);
}

int32_t FindFoldedChars(const Tdes& aText, const Tdes& aNeedle) {
    int32_t n = aText.Length(), m = aNeedle.Length();
    if (m == 0) return -1;
    for (int32_t i = 0; i + m <= n; ++i) {
        int32_t j = 0;
        while (j < m && CCollator::FoldChar(aText.CharAt(i + j)) == CCollator::FoldChar(aNeedle.CharAt(j))) ++j;
        if (j == m) return i;
    }
    return -1;
}

int32_t EqualsTdesFolded(const Tdes& aA, const Tdes& aB) { return EqualsFolded(aA, aB); }

void FoldTdes(Tdes& aText) { Fold(aText); }
