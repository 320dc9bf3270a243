// The house-number data of one line in memory: up to four ranges with their
// patterns, the line's shape, and what is done with them: listing the
// numbers of a range, placing a number along the line, the numbers nearest
// a point, matching a typed number, and the order of house-number texts.
// Nothing here leaves: list growth that fails gives -4, a range index beyond
// the four ranges -6.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

constexpr int32_t KMaxHouseNumberRanges = 4;
constexpr int32_t KLastHouseNumberIndex = 0x7FFFFFFF;  // stands for the last number of a range

// An address point of a line (a number placed by the map itself).
struct TAddressPoint {
    TPoint iPosition;
    Tbuf<32> iText;
};

// A further number of a range of kind 1 and its pattern (null: the plain number).
struct THouseNumberEntry {
    int32_t iNumber;
    const Tdes* iPattern;
};

class TLineHouseNumbers;

class THouseNumberRange {
public:
    int32_t iFirst = -1;                  // number at the start of the line
    int32_t iLast = -1;                   // number at its end
    const Tdes* iFirstPattern = nullptr;  // interned by the line; null: the plain number
    const Tdes* iLastPattern = nullptr;
    uint8_t iParity = 255;  // 0 even, 1 odd, 2 every number, 3 every number unordered; 255 unset
    uint8_t iSide = 255;    // 1 left, 0 right of the line's direction; 255 unset
    uint8_t iKind = 0;      // 0 counted, 1 first, last and a list, other: first and last only
    CSimpleArray<THouseNumberEntry> iList;

    int32_t ListCount() const { return iList.Count(); }
    int32_t Count() const;
    // The text of the number at aIndex (0 the first, Count() - 1 or
    // KLastHouseNumberIndex the last); false when the index has none.
    bool GetNumberText(int32_t aIndex, THouseNumber& aOut) const;
    // Line reference, parity, side and position of the number at aIndex.
    void PlaceNumber(const TLineHouseNumbers& aLine, THouseNumber& aOut, int32_t aIndex) const;
    // 0 no match, 1 the number, 3 number and text; *aIndex gets the index of
    // the matched number.
    int32_t Match(int32_t aValue, const Tdes& aText, int32_t* aIndex) const;
    // Adds the candidates of this range for a typed value to aWork; returns
    // the result of Match (0, 1 or 3).
    int32_t CollectMatches(const TLineHouseNumbers& aLine, int32_t aValue, const Tdes& aText, int32_t aState,
                           CSimpleArray<THouseNumber>& aWork) const;
    bool HasPatterns() const;

    // The value and pattern at aIndex; false when the index has no number.
    bool NumberAt(int32_t aIndex, int32_t& aValue, const Tdes*& aPattern) const;
};

class TLineHouseNumbers {
public:
    TLineHouseNumbers() = default;
    ~TLineHouseNumbers() { Reset(); }
    TLineHouseNumbers(const TLineHouseNumbers&) = delete;
    TLineHouseNumbers& operator=(const TLineHouseNumbers&) = delete;

    void Reset();
    // Takes over aPoints (left empty) and computes the length: 0, or -4
    // when the points cannot be held (the shape is then empty).
    int32_t SetShape(uint32_t aLineRef, CSimpleArray<TPoint>& aPoints);
    int32_t AddRange();                                        // 0 or -4
    int32_t SetRangeNumbers(int32_t aIndex, int32_t aFirst, int32_t aLast);  // 0 or -6
    int32_t SplitRangeByParity(int32_t aIndex, int32_t aOutwards, int32_t aSides);  // 0 or -6
    // The stored copy of a pattern (added in sorted place); null for "%"
    // (and for the empty text, which also stands for the plain number), and
    // null with *aError -4 when memory runs out.
    const Tdes* InternPattern(const Tdes& aText, int32_t* aError = nullptr);

    void GetRangeEnds(CSimpleArray<THouseNumber>& aFirsts, CSimpleArray<THouseNumber>& aLasts) const;
    bool HasPatterns() const;

    int32_t RangeCount() const { return iRangeCount; }
    THouseNumberRange& Range(int32_t aIndex) { return iRanges[aIndex]; }
    const THouseNumberRange& Range(int32_t aIndex) const { return iRanges[aIndex]; }
    const CSimpleArray<Tdes*>& Patterns() const { return iPatterns; }

    uint32_t iLine = 0xFFFFFFFFu;  // line reference, -1 when reset
    CSimpleArray<TPoint> iPoints;  // from the line's start (its higher-numbered node)
    int32_t iLength = 0;           // metres: each piece's map distance + 1
    CSimpleArray<TAddressPoint> iAddressPoints;

private:
    CSimpleArray<Tdes*> iPatterns;  // owned, sorted, no duplicates
    THouseNumberRange iRanges[KMaxHouseNumberRanges];
    int32_t iRangeCount = 0;
};

// Appends aPattern with every "%" replaced by aNumber (null: the number).
void FormatHouseNumberPattern(const Tdes* aPattern, Tdes& aOut, int32_t aNumber);
// Up to four digit groups of a text, left to right (a group ends at a
// non-digit once its value is not 0); their count.
int32_t DigitGroups(const Tdes& aText, int32_t aGroups[4]);
// Sum of the differences of the digit groups; the largest integer when the
// number's text has none.
int32_t HouseNumberTextDistance(const Tdes& aText, const THouseNumber& aNumber);
// Ranges of one parity by first number; otherwise odd, even, every, unordered, other.
int32_t CompareHouseNumberRanges(const THouseNumberRange& aA, const THouseNumberRange& aB);

// For each range, the number nearest to aPoint's projection onto the line
// (match 3), sorted by text; aOut is emptied first. The count.
int32_t NearestLineHouseNumbers(CSimpleArray<THouseNumber>& aOut, const TLineHouseNumbers& aLine, const TPoint& aPoint);
void LineHouseNumberExtremes(const TLineHouseNumbers& aLine, int32_t& aLowest, int32_t& aHighest,
                             THouseNumber& aLowOut, THouseNumber& aHighOut);
int32_t LinesShareHouseNumber(const TLineHouseNumbers& aA, const TLineHouseNumbers& aB);
// Adds the numbers of the line that match the typed text; aState carries the
// best match over several lines (0 none, 1 number, 3 exact). The result's count.
int32_t MatchLineHouseNumbers(CSimpleArray<THouseNumber>& aResult, const TLineHouseNumbers& aLine, const Tdes& aText,
                              int32_t& aState);
