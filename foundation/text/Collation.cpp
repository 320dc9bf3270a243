/*
 * Orders and searches texts by several measures, from raw codes to collation weights. CCollator
 * folds a character with FoldChar, looks the result up with Element and hands out its weights
 * through NextWeight, one per call; Compare, MakeKey and CompareKey draw on that stream and drop
 * zero weights. The position, element and pending count that NextWeight carries from call to call
 * belong to the caller, so two texts can be walked in step. CompareCaseless, CompareFolded and
 * EqualsFolded use the byte tables when both texts are plain 8-bit and the wider tables otherwise.
 */
#include "foundation/text/Collation.h"

#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/UnicodeTables.h"

namespace {

// An element with this upper half is no weight: its lower half is the index of the character's
// first record in KContractions.
constexpr uint32_t KContractionMark = 0xFFC20000u;
// Here the lower half is an index into KExpansions, where the number of weights comes first and
// the entries follow, each with its weight in the upper 16 bits.
constexpr uint32_t KExpansionMark = 0xFFC10000u;
constexpr uint32_t KMarkMask = 0xFFFF0000u;
constexpr uint32_t KSpaceElement = 0x02091102u;

// Characters that take no part in collation: U+0A00 to U+1DBF and U+2190 to
// U+4DFF.
bool IsSkipped(uint32_t aCode) {
    // The bounds are text codes as FoldChar returns them, not code points, so NextWeight has to
    // ask before it decodes the character.
    return (aCode >= 0x3028 && aCode <= 0x47C5) || (aCode >= 0x4C6D && aCode <= 0x82C3);
}

bool IsPlain8Bit(const Tdes& aText) { return !aText.IsWide() && !aText.IsUnicode(); }

// Text codes differ from code points, so the range test needs the decoded value.
bool IsCjkIdeograph(uint32_t aCode) {
    uint32_t u = DecodeWideChar(aCode);
    return u >= 0x4E00 && u <= 0x9FA5;
}

// The first character of the text, or of the other text when it is empty.
bool StartsWithCjk(const Tdes& aText, const Tdes& aOther) {
    if (aText.Length() > 0) return IsCjkIdeograph(aText.CharAt(0));
    if (aOther.Length() > 0) return IsCjkIdeograph(aOther.CharAt(0));
    return false;
}

int32_t CompareBytes(const Tdes& aA, const Tdes& aB, bool aUpper) {
    const uint8_t* a = aA.Ptr();
    const uint8_t* b = aB.Ptr();
    int32_t la = aA.ByteLength(), lb = aB.ByteLength();
    int32_t n = la < lb ? la : lb;
    for (int32_t i = 0; i < n; ++i) {
        int32_t x = aUpper ? UpperByte(a[i]) : a[i];
        int32_t y = aUpper ? UpperByte(b[i]) : b[i];
        // The bytes are unsigned, so without aUpper a byte from 0x80 up sorts after all of ASCII.
        if (x != y) return x - y;
    }
    return la - lb;
}

bool IsPassedOver(uint8_t aByte) {
    uint8_t f = FoldByte(aByte);
    return f >= 0xAA && f <= 0xAF;
}

} // namespace

// ---------------------------------------------------------------- CCollator

CCollator::CCollator(int32_t aOption1, int32_t aOption2, int32_t aOption3, int32_t aOption4)
    : iOptions{aOption1, aOption2, aOption3, aOption4} {}

CCollator::~CCollator() = default;

uint32_t CCollator::FoldChar(uint32_t aCode) {
    using namespace unicode_tables;
    // The page table covers 16-bit codes; a larger code would index past its end.
    if (aCode > 0xFFFF) return aCode;
    uint16_t page = KFoldPage[aCode / KPageSize];
    if (page == KNoPage) return aCode;
    return KFoldData[page * KPageSize + aCode % KPageSize];
}

uint32_t CCollator::Element(uint32_t aFoldedCode) {
    using namespace unicode_tables;
    if (aFoldedCode == '#' || aFoldedCode == '-' || aFoldedCode == 0x2100 + '#' ||
        aFoldedCode == 0x2100 + '-')
        return KSpaceElement;
    if (aFoldedCode > 0xFFFF) return KNoneElement;
    uint16_t page = KElementPage[aFoldedCode / KPageSize];
    if (page == KNoPage) return KNoneElement;
    uint32_t e = KElementData[page * KPageSize + aFoldedCode % KPageSize];
    // Contraction records with the same first character lie next to each other, so the walk stops
    // at the first foreign key. When no record has key length 1, the result stays KNoneElement and
    // NextWeight makes up implicit weights.
    if ((e & KMarkMask) == KContractionMark) {
        // Only the record of the character alone applies here.
        int32_t i = int32_t(e & 0xFFFF);
        e = KNoneElement;
        for (; i < KContractionCount && KContractions[i].iKey[0] == aFoldedCode; ++i) {
            if (KContractions[i].iKeyLength == 1) {
                e = KContractions[i].iElement;
                break;
            }
        }
    }
    return e;
}

// aPos moves on only with the last weight of a character. While aPending is not 0, aElement tells
// which kind of sequence is open, so the caller must pass all three values back unchanged.
uint32_t CCollator::NextWeight(const Tdes& aText, int32_t& aPos, uint32_t& aElement, uint32_t& aPending) {
    if (aPending != 0 && aElement == KNoneElement) {
        // The second weight of an implicit pair.
        uint32_t w = aPending & 0xFFFF;
        aPending = 0;
        ++aPos;
        return w;
    }
    // aPending is the number of weights already handed out. With three weights at x + 1 to x + 3,
    // the first call returns x + 1 and sets 1, the next two return x + 2 and x + 3, and the last
    // one resets it. An expansion therefore needs at least two weights.
    if (aPending != 0 && (aElement & KMarkMask) == KExpansionMark) {
        uint32_t x = aElement & 0xFFFF;
        uint32_t n = unicode_tables::KExpansions[x];
        uint32_t w = unicode_tables::KExpansions[x + aPending + 1] >> 16;
        ++aPending;
        if (aPending >= n) {
            aPending = 0;
            ++aPos;
        }
        return w;
    }
    aPending = 0;
    uint32_t folded = FoldChar(aText.CharAt(aPos));
    uint32_t e = Element(folded);
    aElement = e;
    if (e == KNoneElement) {
        if (IsSkipped(folded) || CharCategory(folded) == ECatCs) {
            ++aPos;
            return 0;
        }
        uint32_t u = DecodeWideChar(folded);
        uint32_t base = 0xFBC0;
        if (u >= 0x4E00 && u <= 0x9FFF) {
            base = 0xFB40;
            // The stroke count goes above bit 15, so it outweighs the code: u >> 15 is twice the
            // count plus bit 15 of the code. With a count of 1, U+4E00 yields 0xFB40 + 2 = 0xFB42
            // and then 0xCE00.
            u += uint32_t(CjkStrokeCount(u)) * 65536;
        } else if (u >= 0x3400 && u <= 0x4DBF) {
            base = 0xFB80;
        }
        // The set top bit keeps the second weight from being 0, which would read as nothing
        // pending.
        aPending = (u & 0x7FFF) | 0x8000;
        return base + (u >> 15);
    }
    if ((e & KMarkMask) == KExpansionMark) {
        aPending = 1;
        return unicode_tables::KExpansions[(e & 0xFFFF) + 1] >> 16;
    }
    ++aPos;
    return e >> 16;
}

namespace {

// The next non-zero weight, or -1 at the end of the text.
int32_t NextNonZero(CCollator& aCollator, const Tdes& aText, int32_t aLength, int32_t& aPos,
                    uint32_t& aElement, uint32_t& aPending) {
    while (aPos < aLength) {
        uint32_t w = aCollator.NextWeight(aText, aPos, aElement, aPending);
        if (w != 0) return int32_t(w & 0xFFFF);
    }
    return -1;
}

} // namespace

int32_t CCollator::Compare(const Tdes& aA, const Tdes& aB) {
    int32_t la = aA.Length(), lb = aB.Length();
    // Characters with equal folds have equal weights, and no weight depends on a neighbour, so the
    // common start can be skipped without opening the weight state.
    int32_t pos = 0;
    while (pos < la && pos < lb && FoldChar(aA.CharAt(pos)) == FoldChar(aB.CharAt(pos))) ++pos;
    if (pos == la && pos == lb) return 0;
    int32_t pa = pos, pb = pos;
    uint32_t ea = 0, eb = 0, qa = 0, qb = 0;
    for (;;) {
        int32_t wa = NextNonZero(*this, aA, la, pa, ea, qa);
        int32_t wb = NextNonZero(*this, aB, lb, pb, eb, qb);
        // Characters without weight do not count: a text that has only
        // such characters left is at its end.
        if (wa < 0) return wb < 0 ? 0 : -1;
        if (wb < 0) return 1;
        if (wa != wb) return wa - wb;
    }
}

// Zero weights are left out, so texts that differ just in characters without weight get the same
// key.
void CCollator::MakeKey(const Tdes& aText, std::vector<uint16_t>& aKey) {
    aKey.clear();
    int32_t n = aText.Length(), pos = 0;
    uint32_t e = 0, q = 0;
    for (int32_t w; (w = NextNonZero(*this, aText, n, pos, e, q)) >= 0;) aKey.push_back(uint16_t(w));
}

int32_t CCollator::CompareKey(const Tdes& aText, const std::vector<uint16_t>& aKey) {
    int32_t n = aText.Length(), pos = 0;
    uint32_t e = 0, q = 0;
    for (size_t k = 0;; ++k) {
        int32_t w = NextNonZero(*this, aText, n, pos, e, q);
        // The text ended first. Key entries from MakeKey are not 0, so the negated entry is a true
        // "smaller".
        if (w < 0) return k < aKey.size() ? -int32_t(aKey[k]) : 0;
        if (k >= aKey.size()) return w;
        if (w != aKey[k]) return w - int32_t(aKey[k]);
    }
}

// ---------------------------------------------------------------- texts

int32_t Compare(const Tdes& aText, const Tdes& aOther) {
    if (!aText.IsUnicode() && !aOther.IsUnicode() && !aText.IsWide() && !aOther.IsWide())
        return CompareBytes(aText, aOther, false);
    int32_t la = aText.Length(), lb = aOther.Length();
    bool cjk = StartsWithCjk(aText, aOther);
    for (int32_t i = 0; i < la && i < lb; ++i) {
        uint32_t a = aText.CharAt(i), b = aOther.CharAt(i);
        if (a == b) continue;
        // The first character settles the rule for the whole comparison. Codes below 256 keep
        // their value and are set against the stroke keys of the others.
        if (cjk) {
            if (a >= 256) a = CjkStrokeKey(a);
            if (b >= 256) b = CjkStrokeKey(b);
        }
        return int32_t(a) - int32_t(b);
    }
    return la - lb;
}

int32_t CompareCodePoints(const Tdes& aText, const Tdes& aOther) {
    int32_t la = aText.Length(), lb = aOther.Length();
    for (int32_t i = 0; i < la && i < lb; ++i) {
        uint32_t a = DecodeWideChar(aText.CharAt(i)), b = DecodeWideChar(aOther.CharAt(i));
        if (a != b) return int32_t(a) - int32_t(b);
    }
    return la - lb;
}

int32_t CompareCaseless(const Tdes& aText, const Tdes& aOther) {
    if (IsPlain8Bit(aText) && IsPlain8Bit(aOther)) return CompareBytes(aText, aOther, true);
    int32_t la = aText.Length(), lb = aOther.Length();
    bool cjk = StartsWithCjk(aText, aOther);
    for (int32_t i = 0; i < la && i < lb; ++i) {
        uint32_t a = aText.CharAt(i), b = aOther.CharAt(i);
        if (a == b) continue;
        if (cjk) {
            a = a >= 256 ? CjkStrokeKey(a) : ToUpperChar(a);
            b = b >= 256 ? CjkStrokeKey(b) : ToUpperChar(b);
        } else {
            a = UnicodeUpper(a);
            b = UnicodeUpper(b);
        }
        // Different codes can map to one value, as "a" and "A" do; the search for a difference
        // then goes on.
        if (a != b) return int32_t(a) - int32_t(b);
    }
    return la - lb;
}

int32_t CompareFolded(const Tdes& aText, const Tdes& aOther) {
    if (IsPlain8Bit(aText) && IsPlain8Bit(aOther)) {
        const uint8_t* a = aText.Ptr();
        const uint8_t* b = aOther.Ptr();
        int32_t la = aText.ByteLength(), lb = aOther.ByteLength();
        for (int32_t i = 0; i < la && i < lb; ++i) {
            int32_t x = FoldByte(a[i]), y = FoldByte(b[i]);
            if (x != y) return x - y;
        }
        return la - lb;
    }
    // Characters without weight drop out on this path, so 0 does not mean equal lengths.
    CCollator collator(1, 1, 1, 1);
    return collator.Compare(aText, aOther);
}

int32_t EqualsFolded(const Tdes& aText, const Tdes& aOther) {
    int32_t n = aText.Length();
    // Equality is tested position by position, so a character without weight counts here, although
    // CompareFolded ignores it in texts that are not plain 8-bit.
    if (n != aOther.Length()) return 0;
    bool plain = IsPlain8Bit(aText) && IsPlain8Bit(aOther);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t a = aText.CharAt(i), b = aOther.CharAt(i);
        if (a == b) continue;
        if (plain ? FoldByte(uint8_t(a)) != FoldByte(uint8_t(b))
                  : CCollator::FoldChar(a) != CCollator::FoldChar(b))
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- raw buffers

int32_t FindFoldedBytes(const uint8_t* aText, int32_t aTextLength, const uint8_t* aNeedle,
                        int32_t aNeedleLength) {
    if (aNeedleLength <= 0) return 0;
    for (int32_t start = 0; start < aTextLength; ++start) {
        int32_t i = start, j = 0;
        for (;;) {
            // The needle is advanced before its end is tested, so passed-over bytes at its end
            // need no counterpart in the text. A needle made of nothing else matches at 0 in any
            // text that is not empty.
            if (j < aNeedleLength && IsPassedOver(aNeedle[j])) {
                ++j;
                continue;
            }
            if (j >= aNeedleLength) return start;
            if (i >= aTextLength) break;
            // A passed-over byte at the start of a match belongs to it: if one stands right before
            // the "A" that is sought, its own position is returned.
            if (IsPassedOver(aText[i])) {
                ++i;
                continue;
            }
            if (FoldByte(aText[i]) != FoldByte(aNeedle[j])) break;
            ++i;
            ++j;
        }
    }
    return -1;
}

int32_t CompareFoldedBytes(const uint8_t* aA, int32_t aLengthA, const uint8_t* aB, int32_t aLengthB) {
    int32_t limit = aLengthA < aLengthB ? aLengthA : aLengthB;
    int32_t i = 0, j = 0;
    // limit can grow beyond aLengthA, so the second test is what keeps the reads inside aA.
    while (i < limit && i < aLengthA) {
        if (IsPassedOver(aA[i])) {
            // A byte passed over in a widens the compared span by one.
            ++i;
            ++limit;
            continue;
        }
        while (j < aLengthB && IsPassedOver(aB[j])) ++j;
        if (j >= aLengthB) break;
        int32_t x = FoldByte(aA[i]), y = FoldByte(aB[j]);
        if (x != y) return x - y;
        ++i;
        ++j;
    }
    return aLengthA - aLengthB;
}

int32_t FindFoldedInBuffer(const uint8_t* aText, int32_t aTextBytes, const uint8_t* aNeedle,
                           int32_t aNeedleBytes) {
    // A negative size counts as an empty text.
    Tptr text(aText, aTextBytes < 0 ? 0 : aTextBytes);
    Tptr needle(aNeedle, aNeedleBytes < 0 ? 0 : aNeedleBytes);
    int32_t tl = text.Length(), nl = needle.Length();
    if (nl == 0) return 0;
    for (int32_t start = 0; start + nl <= tl; ++start) {
        int32_t k = 0;
        while (k < nl && FoldChar(text.CharAt(start + k)) == FoldChar(needle.CharAt(k))) ++k;
        if (k == nl) return start;
    }
    return -1;
}
