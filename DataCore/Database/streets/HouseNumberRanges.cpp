/*
 * Turns range indexes into house numbers with text and position, and typed texts into the numbers
 * of a line that match them. An index from 0 to Count() - 1 links the steps: NumberAt gives its
 * value and pattern, PlaceNumber its position, and MakeNumber joins them. Ranges only point at
 * patterns owned by their TLineHouseNumbers, so these pointers last until its Reset. SetShape has
 * to come before any placing, which needs points and length. For a typed text,
 * MatchLineHouseNumbers lets every range collect candidates and gathers them in aResult, while
 * aState carries the best result from line to line.
 */
#include "DataCore/Database/streets/HouseNumberRanges.h"

#include <cstdlib>

#include "foundation/active/Errors.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"

namespace {

// Cap for sums and differences that are computed in 64 bits and returned in 32;
// HouseNumberTextDistance also returns it as "farthest possible".
constexpr int32_t KIntMax = 0x7FFFFFFF;

bool IsDigit(uint32_t aChar) { return aChar >= '0' && aChar <= '9'; }

// False for the empty text, which therefore counts as typed without letters. Spaces and hyphens
// count as letters here, so "12-14" is a text with letters.
bool HasNonDigit(const Tdes& aText) {
    for (int32_t i = 0; i < aText.Length(); ++i)
        if (!IsDigit(aText.CharAt(i))) return true;
    return false;
}

// Takes 64 bits so that callers can subtract two 32-bit values without overflow. A difference of
// 2147483648 comes back as 2147483647.
int32_t Abs(int64_t aValue) {
    const int64_t a = aValue < 0 ? -aValue : aValue;
    return a > KIntMax ? KIntMax : int32_t(a);
}

// Whether a pattern formatted with aValue is the typed text, under the rule
// that the text has letters exactly when the pattern exists.
bool TextAgrees(const Tdes* aPattern, int32_t aValue, const Tdes& aText, bool aLetters) {
    // Typed "12" never agrees with a number that has the pattern "%a", and "12a" never with a
    // plain 12; only when both sides have letters or both have none are the texts compared.
    if (aLetters != (aPattern != nullptr)) return false;
    Tbuf<64> formatted;
    FormatHouseNumberPattern(aPattern, formatted, aValue);
    return CompareFolded(formatted, aText) == 0;
}

// Whether the pattern formatted with aValue begins with the typed text.
bool PatternStartsWith(const Tdes* aPattern, int32_t aValue, const Tdes& aText) {
    if (!aPattern) return false;
    Tbuf<64> formatted;
    FormatHouseNumberPattern(aPattern, formatted, aValue);
    // Position 0 means the typed text is a prefix: "12a" is found at the start of "12abc", formed
    // from "%abc" and 12.
    return FindFolded(formatted, aText) == 0;
}

// Leaves iMatch out on purpose: the same number found twice with different match values has to be
// recognised so that its match can be raised instead of the number being listed twice.
bool SameNumber(const THouseNumber& aA, const THouseNumber& aB) {
    return aA.iLine == aB.iLine && aA.iPosition == aB.iPosition && Compare(aA.iText, aB.iText) == 0;
}

// Small lists, sorted in place without allocating.
template <class TLess> void InsertionSort(THouseNumber* aItems, int32_t aCount, TLess aLess) {
    for (int32_t i = 1; i < aCount; ++i) {
        THouseNumber item = aItems[i];
        int32_t j = i;
        // Moves an item only past strictly greater ones, so items that compare equal keep their
        // order.
        for (; j > 0 && aLess(item, aItems[j - 1]); --j) aItems[j] = aItems[j - 1];
        aItems[j] = item;
    }
}

// Sort rank by parity: odd before even, then 2, then 3, then anything else such as the unset 255.
int32_t ParityRank(uint8_t aParity) { return aParity == 1 ? 0 : aParity == 0 ? 1 : aParity == 2 ? 2 : aParity == 3 ? 3 : 4; }

bool MakeNumber(const THouseNumberRange& aRange, const TLineHouseNumbers& aLine, int32_t aIndex, uint8_t aMatch,
                THouseNumber& aOut) {
    aOut = THouseNumber();
    if (!aRange.GetNumberText(aIndex, aOut)) return false;
    aRange.PlaceNumber(aLine, aOut, aIndex);
    aOut.iMatch = aMatch;
    return true;
}

// Returns 0 also when the index has no number, so a nonzero result means only that the list could
// not grow.
int32_t AddNumber(const THouseNumberRange& aRange, const TLineHouseNumbers& aLine, int32_t aIndex, uint8_t aMatch,
                  CSimpleArray<THouseNumber>& aOut) {
    THouseNumber h;
    if (!MakeNumber(aRange, aLine, aIndex, aMatch, h)) return 0;
    return aOut.Append(h);
}

} // namespace

// ---- texts

void FormatHouseNumberPattern(const Tdes* aPattern, Tdes& aOut, int32_t aNumber) {
    // The number is appended to whatever aOut holds, so callers pass an empty buffer or clear it
    // first. Each "%" is replaced: "%-%" with 12 gives "12-12".
    Tbuf<16> number;
    number.Num(aNumber);
    if (!aPattern) {
        aOut.Append(number);
        return;
    }
    for (int32_t i = 0; i < aPattern->Length(); ++i) {
        const uint32_t c = aPattern->CharAt(i);
        if (c == '%') aOut.Append(number);
        else aOut.AppendChar(c);
    }
}

int32_t DigitGroups(const Tdes& aText, int32_t aGroups[4]) {
    int32_t count = 0;
    int64_t value = 0;
    // Runs one step past the end, where c is 0, so that a run of digits at the end of the text is
    // closed like any other.
    for (int32_t i = 0; i <= aText.Length() && count < 4; ++i) {
        const uint32_t c = i < aText.Length() ? aText.CharAt(i) : 0;
        if (IsDigit(c)) {
            value = value * 10 + (c - '0');
            // Capping after every digit keeps the next multiplication by 10 far inside 64 bits,
            // however long the run is.
            if (value > KIntMax) value = KIntMax;
        } else if (value != 0) {
            aGroups[count++] = int32_t(value);
            value = 0;
        }
    }
    return count;
}

// Compares group by group; the side with fewer groups repeats its last one. "12" against "12-16"
// gives |12 - 12| + |12 - 16| = 4. A typed text without groups counts as the single value 0.
int32_t HouseNumberTextDistance(const Tdes& aText, const THouseNumber& aNumber) {
    int32_t a[4], b[4];
    int32_t na = DigitGroups(aText, a);
    const int32_t nb = DigitGroups(aNumber.iText, b);
    if (nb == 0) return KIntMax;
    if (na == 0) {
        a[0] = 0;
        na = 1;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < (na > nb ? na : nb); ++i)
        sum += Abs(int64_t(a[i < na ? i : na - 1]) - b[i < nb ? i : nb - 1]);
    return sum > KIntMax ? KIntMax : int32_t(sum);
}

// ---- a range

int32_t THouseNumberRange::Count() const {
    const int64_t span = Abs(int64_t(iLast) - iFirst);
    // Comparing pattern pointers is enough because InternPattern hands out one pointer per
    // distinct text. A range whose ends are the same number with the same pattern has one end to
    // count, not two.
    const int32_t ends = iFirst == iLast && iFirstPattern == iLastPattern ? 1 : 2;
    if (iKind == 0) {
        // With one parity only every second number exists: 2 to 10 has a span of 8 and 8 / 2 + 1 =
        // 5 numbers. The span is absolute, so 10 to 2 gives the same.
        const int64_t n = iParity == 0 || iParity == 1 ? span / 2 + 1 : span + 1;
        return n > KIntMax ? KIntMax : int32_t(n);
    }
    if (iKind == 1) return ListCount() + ends;
    return ends;
}

bool THouseNumberRange::NumberAt(int32_t aIndex, int32_t& aValue, const Tdes*& aPattern) const {
    const int32_t n = Count();
    if (aIndex == 0) {
        aValue = iFirst;
        aPattern = iFirstPattern;
        return true;
    }
    // The last number is answered from iLast itself, not by stepping, and KLastHouseNumberIndex is
    // accepted whatever the count is. This has to come before the range check below, which would
    // reject that index.
    if (aIndex == n - 1 || aIndex == KLastHouseNumberIndex) {
        aValue = iLast;
        aPattern = iLastPattern;
        return true;
    }
    if (aIndex < 0 || aIndex >= n) return false;
    if (iKind == 1) {
        if (aIndex - 1 >= ListCount()) return false;
        aValue = iList[aIndex - 1].iNumber;
        aPattern = iList[aIndex - 1].iPattern;
        return true;
    }
    if (iKind != 0) return false;
    // The step follows the direction of the range: for 9 down to 3 with parity 1 it is -2, so
    // index 1 is 7 and index 2 is 5.
    const int64_t step = (iParity == 0 || iParity == 1 ? 2 : 1) * (iLast < iFirst ? -1 : 1);
    aValue = int32_t(iFirst + step * aIndex);
    // A number between the ends carries a pattern only if both ends share it; otherwise it is a
    // plain number.
    aPattern = iFirstPattern == iLastPattern ? iFirstPattern : nullptr;
    return true;
}

bool THouseNumberRange::GetNumberText(int32_t aIndex, THouseNumber& aOut) const {
    int32_t value = 0;
    const Tdes* pattern = nullptr;
    // FormatHouseNumberPattern appends, so old text has to go first. It also leaves the text empty
    // when the index has no number.
    aOut.iText.SetLength(0);
    if (!NumberAt(aIndex, value, pattern)) return false;
    FormatHouseNumberPattern(pattern, aOut.iText, value);
    return true;
}

void THouseNumberRange::PlaceNumber(const TLineHouseNumbers& aLine, THouseNumber& aOut, int32_t aIndex) const {
    aOut.iLine = aLine.iLine;
    aOut.iParity = iParity;
    aOut.iSide = iSide;
    const int64_t length = aLine.iLength;
    const int32_t count = Count();
    // KLastHouseNumberIndex is greater than count - 1 in nearly every range and means an end, so
    // it is never treated as an inner number.
    const bool inner = aIndex > 0 && aIndex < count - 1 && aIndex != KLastHouseNumberIndex;
    int64_t at;
    // The middle of the line is used when the line is too short for a margin of 10 at both ends,
    // when a counted range has one number, and for inner numbers of parity 3, whose order along
    // the line is unknown.
    if (length < 20 || (iKind == 0 && iFirst == iLast) || (iKind == 0 && iParity == 3 && inner)) {
        at = length / 2;
    } else {
        // Treating a single number as two keeps the divisor n - 1 from being 0.
        const int64_t n = count < 2 ? 2 : count;
        const int64_t index = aIndex < 0 ? 0 : aIndex;
        // Spreads the numbers evenly between the margins. With length 100 and 5 numbers, index 0
        // lies at 10, index 1 at 10 + 80 * 1 / 4 = 30 and index 4 at 90. KLastHouseNumberIndex is
        // cut to n - 1 and so lands on the last place.
        at = 10 + (length - 20) * (index < n - 1 ? index : n - 1) / (n - 1);
        if (at > length - 10) at = length - 10;
    }
    aOut.iPosition = TPoint(0, 0);
    if (aLine.iPoints.Count() == 0) return;
    const int32_t side = iSide == 255 ? -1 : iSide;
    PointAlongPolyline(aOut.iPosition, aLine.iPoints.Items(), aLine.iPoints.Count(), int32_t(at), side, nullptr, nullptr);
}

bool THouseNumberRange::HasPatterns() const {
    if (iFirstPattern || iLastPattern) return true;
    for (const THouseNumberEntry& e : iList)
        if (e.iPattern) return true;
    return false;
}

// Looks for the value first and then for the text, where an exact text (3) beats a mere number
// (1). The early returns for counted ranges leave *aIndex untouched, so callers set it beforehand.
int32_t THouseNumberRange::Match(int32_t aValue, const Tdes& aText, int32_t* aIndex) const {
    const bool letters = HasNonDigit(aText);
    int32_t index = 0;
    int32_t result = 0;
    if (iKind == 0) {
        const int32_t low = iFirst < iLast ? iFirst : iLast, high = iFirst < iLast ? iLast : iFirst;
        if (aValue < low || aValue > high) return 0;
        const bool stepped = iParity == 0 || iParity == 1;
        if (stepped && (aValue & 1) != iParity) return 0;
        // The distance from iFirst is the index, halved when only one parity is present. In 21
        // down to 11 with parity 1, the value 15 gives 6 / 2 = 3, and NumberAt(3) is 15 again.
        index = Abs(int64_t(aValue) - iFirst);
        if (stepped) index /= 2;
        result = TextAgrees(iFirstPattern, aValue, aText, letters) ? 3 : 1;
    } else {
        if (aValue == iFirst) {
            result = TextAgrees(iFirstPattern, aValue, aText, letters) ? 3 : 1;
            index = 0;
        }
        // The last number replaces the first only with a better result, so with equal results the
        // first keeps its index.
        if (result != 3 && aValue == iLast) {
            const int32_t r = TextAgrees(iLastPattern, aValue, aText, letters) ? 3 : 1;
            if (r > result) {
                result = r;
                index = Count() - 1;
            }
        }
        // The search goes on after a mere number match because a list entry may have the right
        // letters: with a plain 12 as first and an entry 12 with "%a", typed "12a" gets 1 from the
        // first and then 3 from the entry.
        if (iKind == 1 && result != 3) {
            for (int32_t i = 0; i < ListCount(); ++i) {
                if (iList[i].iNumber != aValue) continue;
                if (result == 0) {
                    result = 1;
                    index = i + 1;
                }
                if (TextAgrees(iList[i].iPattern, aValue, aText, letters)) {
                    result = 3;
                    index = i + 1;
                    break;
                }
            }
        }
    }
    if (aIndex) *aIndex = index;
    return result;
}

// Candidates carry iMatch 3 for number and text, 2 when only the beginning of a pattern fits the
// typed letters, 1 for the number alone and 0 for a nearest number. A set lowest bit in aState
// means that some range has already matched the number, and then no nearest number is added.
int32_t THouseNumberRange::CollectMatches(const TLineHouseNumbers& aLine, int32_t aValue, const Tdes& aText,
                                          int32_t aState, CSimpleArray<THouseNumber>& aWork) const {
    const bool letters = HasNonDigit(aText);
    int32_t index = 0;
    const int32_t result = Match(aValue, aText, &index);
    const int32_t count = Count();
    bool lettersMatched = false;
    // 1. Without a match, the nearest number stands in.
    if (result == 0 && !(aState & 1)) {
        const int32_t low = iFirst < iLast ? iFirst : iLast, high = iFirst < iLast ? iLast : iFirst;
        int32_t pick = 0;
        const Tdes* pattern = nullptr;
        // Inside a stepped range a value can fail only by its parity, so a direct neighbour is
        // taken: the one below, or the one above at the low end. Typed 7 in 2 to 10 gives 6 and
        // index 4 / 2 = 2.
        if (iKind == 0 && (iParity == 0 || iParity == 1) && aValue >= low && aValue <= high) {
            const int32_t near = aValue > low ? aValue - 1 : aValue + 1;
            pick = Abs(int64_t(near) - iFirst) / 2;
        } else {
            // Otherwise the closer end is taken, the last one on a tie. A list entry has to be
            // strictly closer to replace it.
            const int64_t toFirst = Abs(int64_t(aValue) - iFirst), toLast = Abs(int64_t(aValue) - iLast);
            pick = toFirst < toLast ? 0 : count - 1;
            pattern = toFirst < toLast ? iFirstPattern : iLastPattern;
            int64_t best = toFirst < toLast ? toFirst : toLast;
            if (iKind == 1) {
                for (int32_t i = 0; i < ListCount(); ++i) {
                    const int64_t d = Abs(int64_t(aValue) - iList[i].iNumber);
                    if (d < best) {
                        best = d;
                        pick = i + 1;
                        pattern = iList[i].iPattern;
                    }
                }
            }
        }
        if (iKind == 0) pattern = iFirstPattern;
        THouseNumber h;
        if (MakeNumber(*this, aLine, pick, 0, h)) {
            // The pattern is filled with the typed value, not with the number picked. Typed "12a"
            // therefore fits the pattern "%abc" even if the nearest number is 14, and that number
            // is raised from 0 to 2.
            if (letters && PatternStartsWith(pattern, aValue, aText)) {
                h.iMatch = 2;
                lettersMatched = true;
            }
            if (aWork.Append(h) != 0) return result;
        }
    }
    // 2. The matched number, and the other numbers of the same value.
    if (result == 3) {
        AddNumber(*this, aLine, index, 3, aWork);
        // With letters typed and matched exactly, other numbers of the same value are no longer
        // wanted, so 12 and 12b stay out for "12a".
        if (letters) return result;
    }
    if ((result == 3 && !letters) || (result == 1 && !(aState == 3 && letters))) {
        if (iKind == 0) {
            // After an exact match this adds the same number again with match 1. AddMissing, which
            // takes in the candidates of exact matches, recognises it and keeps the 3.
            AddNumber(*this, aLine, index, 1, aWork);
        } else {
            if (iFirst == aValue && index != 0) AddNumber(*this, aLine, 0, 1, aWork);
            const bool lastIsFirst = iFirst == iLast && iFirstPattern == iLastPattern;
            if (iLast == aValue && index != count - 1 && !lastIsFirst) AddNumber(*this, aLine, count - 1, 1, aWork);
            if (iKind == 1)
                for (int32_t i = 0; i < ListCount(); ++i)
                    if (iList[i].iNumber == aValue && index != i + 1) AddNumber(*this, aLine, i + 1, 1, aWork);
        }
    }
    // 3. Letters typed but not matched: the nearest number whose pattern
    // begins with the text.
    if (letters && !lettersMatched && result != 3 && HasPatterns() && aState != 3) {
        int32_t pick = -1;
        int64_t best = 0;
        // Keeps the closest number whose pattern, filled with the typed value, begins with the
        // typed text. Ties stay with the one considered first: first, last, then the list in
        // order.
        auto consider = [&](int32_t aIndex, int32_t aNumber, const Tdes* aPattern) {
            if (!PatternStartsWith(aPattern, aValue, aText)) return;
            const int64_t d = Abs(int64_t(aNumber) - aValue);
            if (pick < 0 || d < best) {
                pick = aIndex;
                best = d;
            }
        };
        consider(0, iFirst, iFirstPattern);
        consider(count - 1, iLast, iLastPattern);
        for (int32_t i = 0; i < ListCount(); ++i) consider(i + 1, iList[i].iNumber, iList[i].iPattern);
        THouseNumber h;
        if (pick >= 0 && MakeNumber(*this, aLine, pick, 2, h)) {
            bool upgraded = false;
            // The number may already be in aWork as the nearest one with match 0; raising that
            // entry avoids listing it twice.
            for (THouseNumber& w : aWork) {
                if (w.iMatch == 0 && SameNumber(w, h)) {
                    w.iMatch = 2;
                    upgraded = true;
                    break;
                }
            }
            if (!upgraded) aWork.Append(h);
        }
    }
    return result;
}

// ---- the line

void TLineHouseNumbers::Reset() {
    // The patterns die here, so every pointer to them, in the range ends and in the lists, has to
    // go in the same call. All range slots are cleared, not just those in use.
    for (Tdes* p : iPatterns) DeleteHeapDes(p);
    iPatterns.Reset();
    iAddressPoints.Reset();
    for (THouseNumberRange& r : iRanges) {
        r.iList.Reset();
        r.iFirstPattern = r.iLastPattern = nullptr;
    }
    iRangeCount = 0;
    iLength = 0;
    iLine = 0xFFFFFFFFu;
}

int32_t TLineHouseNumbers::SetShape(uint32_t aLineRef, CSimpleArray<TPoint>& aPoints) {
    iPoints.Reset();
    // Room for all points is reserved before any is copied, so a shortage shows up here, before
    // iLine and iLength change. aPoints is emptied on failure as well.
    if (iPoints.Reserve(aPoints.Count()) != 0) {
        aPoints.Reset();
        return KErrNoMemory;
    }
    for (const TPoint& p : aPoints) iPoints.Append(p);
    aPoints.Reset();
    iLine = aLineRef;
    int64_t length = 0;
    // Each piece counts its distance plus 1, so pieces of 40 and 60 give 102, and even a piece of
    // no length adds 1.
    for (int32_t i = 1; i < iPoints.Count(); ++i) length += MapDistance(iPoints[i - 1], iPoints[i]) + 1;
    iLength = length > KIntMax ? KIntMax : int32_t(length);
    return 0;
}

// Slots are reused after Reset, which leaves numbers, parity, side and kind as they were; they get
// their starting values here. The number -1 stands for "not set yet".
int32_t TLineHouseNumbers::AddRange() {
    if (iRangeCount >= KMaxHouseNumberRanges) return KErrNoMemory;
    THouseNumberRange& r = iRanges[iRangeCount++];
    r.iFirst = r.iLast = -1;
    r.iFirstPattern = r.iLastPattern = nullptr;
    r.iParity = r.iSide = 255;
    r.iKind = 0;
    r.iList.Reset();
    return 0;
}

// Ranges missing before aIndex are added on the way with unset numbers: index 2 on an empty line
// creates ranges 0, 1 and 2.
int32_t TLineHouseNumbers::SetRangeNumbers(int32_t aIndex, int32_t aFirst, int32_t aLast) {
    while (aIndex >= iRangeCount && iRangeCount < KMaxHouseNumberRanges) AddRange();
    if (aIndex < 0 || aIndex >= iRangeCount) return KErrArgument;
    iRanges[aIndex].iFirst = aFirst;
    iRanges[aIndex].iLast = aLast;
    return 0;
}

// Turns one range of every number into an even one, in the same slot, and an odd one in the next
// slot. This needs a free slot, parity 2 and the range being the last in use; otherwise an
// existing range is left as one of parity 2 without a side, and an error is returned.
int32_t TLineHouseNumbers::SplitRangeByParity(int32_t aIndex, int32_t aOutwards, int32_t aSides) {
    if (aIndex < 0 || aIndex >= iRangeCount) return KErrArgument;
    THouseNumberRange& even = iRanges[aIndex];
    if (aIndex != iRangeCount - 1 || even.iParity != 2 || iRangeCount >= KMaxHouseNumberRanges) {
        even.iParity = 2;
        even.iSide = 255;
        return KErrArgument;
    }
    // The slot is taken without AddRange, so each field has to be set here. The reference to the
    // even range stays valid because the ranges are a fixed array.
    THouseNumberRange& odd = iRanges[iRangeCount++];
    odd.iFirst = even.iFirst;
    odd.iLast = even.iLast;
    odd.iFirstPattern = even.iFirstPattern;
    odd.iLastPattern = even.iLastPattern;
    odd.iKind = even.iKind;
    odd.iList.Reset();
    for (const THouseNumberEntry& e : even.iList)
        if (odd.iList.Append(e) != 0) break;
    // The ends move inwards (the lower end up, the higher end down) or, with
    // aOutwards, the other way, whichever way the range runs.
    auto move = [&](int32_t& aEnd, bool aLower) {
        const bool up = aOutwards ? !aLower : aLower;
        aEnd += up ? 1 : -1;
    };
    // Read before any end moves, since a move can change which end is the lower one.
    const bool ascending = even.iFirst <= even.iLast;
    if (even.iFirst & 1) move(even.iFirst, ascending);
    if (even.iLast & 1) move(even.iLast, !ascending);
    if (!(odd.iFirst & 1)) move(odd.iFirst, ascending);
    if (!(odd.iLast & 1)) move(odd.iLast, !ascending);
    even.iParity = 0;
    odd.iParity = 1;
    if (aSides < 0) {
        even.iSide = odd.iSide = 255;
    } else {
        // aSides 0 puts even numbers on the left and odd ones on the right; a positive value swaps
        // them.
        even.iSide = aSides == 0 ? 1 : 0;
        odd.iSide = aSides == 0 ? 0 : 1;
    }
    return 0;
}

// Gives equal texts the same pointer, which lets ranges compare patterns by address. The line
// keeps ownership; callers must not free the result. Null has two meanings, so a caller that cares
// about memory has to pass aError.
const Tdes* TLineHouseNumbers::InternPattern(const Tdes& aText, int32_t* aError) {
    if (aError) *aError = 0;
    if (aText.Length() == 0 || (aText.Length() == 1 && aText.CharAt(0) == '%')) return nullptr;
    int32_t low = 0, high = iPatterns.Count();
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        const int32_t c = CompareCodePoints(*iPatterns[mid], aText);
        if (c == 0) return iPatterns[mid];
        if (c < 0) low = mid + 1;
        else high = mid;
    }
    Tdes* copy = aText.Alloc();
    // When the search ends without a hit, low is the place that keeps the list sorted, which the
    // binary search depends on. A copy that cannot be inserted has no owner and is freed at once.
    if (!copy || iPatterns.InsertAt(low, copy) != 0) {
        if (copy) DeleteHeapDes(copy);
        if (aError) *aError = KErrNoMemory;
        return nullptr;
    }
    return copy;
}

bool TLineHouseNumbers::HasPatterns() const {
    for (int32_t i = 0; i < iRangeCount; ++i)
        if (iRanges[i].HasPatterns()) return true;
    return false;
}

// Sorts indexes instead of the ranges, so range indexes held elsewhere stay valid. Both lists are
// appended to, not emptied, and follow the same order of ranges.
void TLineHouseNumbers::GetRangeEnds(CSimpleArray<THouseNumber>& aFirsts, CSimpleArray<THouseNumber>& aLasts) const {
    int32_t order[KMaxHouseNumberRanges];
    for (int32_t i = 0; i < iRangeCount; ++i) {
        int32_t j = i;
        for (; j > 0 && CompareHouseNumberRanges(iRanges[i], iRanges[order[j - 1]]) < 0; --j) order[j] = order[j - 1];
        order[j] = i;
    }
    for (int32_t k = 0; k < iRangeCount; ++k) {
        const THouseNumberRange& r = iRanges[order[k]];
        AddNumber(r, *this, 0, 3, aFirsts);
        AddNumber(r, *this, KLastHouseNumberIndex, 3, aLasts);
    }
}

int32_t CompareHouseNumberRanges(const THouseNumberRange& aA, const THouseNumberRange& aB) {
    // First numbers are compared, not subtracted, because their difference could overflow; the
    // ranks are small enough to subtract. An odd range from 51 comes before an even one from 2, as
    // 0 - 1 is negative.
    if (aA.iParity == aB.iParity) return aA.iFirst < aB.iFirst ? -1 : aA.iFirst > aB.iFirst ? 1 : 0;
    return ParityRank(aA.iParity) - ParityRank(aB.iParity);
}

// ---- queries over a line

int32_t NearestLineHouseNumbers(CSimpleArray<THouseNumber>& aOut, const TLineHouseNumbers& aLine, const TPoint& aPoint) {
    aOut.Reset();
    // Stays 0 for a line with fewer than two points, which selects the first number of each range.
    int32_t along = 0;
    if (aLine.iPoints.Count() >= 2) {
        TPoint nearest;
        int32_t segment = 0, after = 0;
        NearestPointOnPolylineWithOffsets(aPoint, aLine.iPoints.Items(), aLine.iPoints.Count(), &nearest, &segment,
                                          &along, &after);
    }
    const int64_t length = aLine.iLength;
    for (int32_t i = 0; i < aLine.RangeCount(); ++i) {
        const THouseNumberRange& r = aLine.Range(i);
        const int64_t n = r.Count();
        int64_t index;
        // Mirrors the margins of PlaceNumber: within 10 of the start the first number is nearest,
        // within 10 of the end the last.
        if (along <= 10) {
            index = 0;
        } else if (along >= length - 10) {
            index = n - 1;
        } else {
            const int64_t span = length - 20;
            const int64_t d = along - 10 < span ? along - 10 : span;
            // Inverts the even spacing of PlaceNumber, rounded to the nearest index. With 5
            // numbers, length 100 and along 45, it is (4 * 35 * 2 + 80) / 160 = 2, the number
            // placed at 50. Here along lies strictly between the margins, so span cannot be 0.
            index = ((n - 1) * d * 2 + span) / (2 * span);
            if (index > n - 1) index = n - 1;
        }
        if (AddNumber(r, aLine, int32_t(index), 3, aOut) != 0) break;
    }
    InsertionSort(aOut.Items(), aOut.Count(),
                  [](const THouseNumber& aA, const THouseNumber& aB) { return CompareFolded(aA.iText, aB.iText) < 0; });
    return aOut.Count();
}

// aLowest and aHighest are read as well as written: the caller sets them first and can pass them
// on from line to line. A number is written out only when it beats them strictly, so on a tie the
// earlier one stays. Only the ends of ranges are looked at, not their lists.
void LineHouseNumberExtremes(const TLineHouseNumbers& aLine, int32_t& aLowest, int32_t& aHighest,
                             THouseNumber& aLowOut, THouseNumber& aHighOut) {
    for (int32_t i = 0; i < aLine.RangeCount(); ++i) {
        const THouseNumberRange& r = aLine.Range(i);
        const bool ascending = r.iFirst <= r.iLast;
        const int32_t low = ascending ? r.iFirst : r.iLast, high = ascending ? r.iLast : r.iFirst;
        if (low < aLowest) {
            aLowest = low;
            // In a descending range such as 30 to 4 the lowest number is the last one, hence the
            // swapped indexes here and below.
            MakeNumber(r, aLine, ascending ? 0 : KLastHouseNumberIndex, 3, aLowOut);
        }
        if (high > aHighest) {
            aHighest = high;
            MakeNumber(r, aLine, ascending ? KLastHouseNumberIndex : 0, 3, aHighOut);
        }
    }
}

// Returns 1 at the first pair of ranges found to share a number. Pairs are dropped cheaply by
// their spans and parities before any number is listed.
int32_t LinesShareHouseNumber(const TLineHouseNumbers& aA, const TLineHouseNumbers& aB) {
    for (int32_t i = 0; i < aA.RangeCount(); ++i) {
        for (int32_t j = 0; j < aB.RangeCount(); ++j) {
            const THouseNumberRange& a = aA.Range(i);
            const THouseNumberRange& b = aB.Range(j);
            const int32_t aLow = a.iFirst < a.iLast ? a.iFirst : a.iLast, aHigh = a.iFirst < a.iLast ? a.iLast : a.iFirst;
            const int32_t bLow = b.iFirst < b.iLast ? b.iFirst : b.iLast, bHigh = b.iFirst < b.iLast ? b.iLast : b.iFirst;
            if (aHigh < bLow || bHigh < aLow) continue;
            // Parity 2 or 3 on either side goes with anything; otherwise both parities must be
            // equal.
            const bool compatible = a.iParity >= 2 && a.iParity <= 3 ? true
                                    : b.iParity >= 2 && b.iParity <= 3 ? true
                                                                        : a.iParity == b.iParity;
            if (!compatible) continue;
            // Two counted ranges are decided by span and parity alone, without walking their
            // numbers.
            if (a.iKind == 0 && b.iKind == 0) return 1;
            const bool aSmaller = a.Count() <= b.Count();
            // The range with fewer numbers is walked and the other one asked, which keeps the loop
            // short when a small list meets a long counted range.
            const THouseNumberRange& small = aSmaller ? a : b;
            const THouseNumberRange& other = aSmaller ? b : a;
            const int32_t n = small.Count();
            // First, last, then the numbers between.
            for (int32_t k = 0; k < n; ++k) {
                // For n = 5 the order is 0, 4, 1, 2, 3.
                const int32_t index = k == 0 ? 0 : k == 1 ? n - 1 : k - 1;
                THouseNumber h;
                int32_t value = 0;
                const Tdes* pattern = nullptr;
                if (!small.NumberAt(index, value, pattern)) continue;
                small.GetNumberText(index, h);
                // Any result but 0 will do, so 12 on one line and 12a on the other count as
                // shared.
                if (other.Match(value, h.iText, nullptr) != 0) return 1;
            }
        }
    }
    return 0;
}

namespace {

// The digit runs of a typed text (a run may start with 0), at most four; the
// single value 0 without digits. *aSuffix: a non-digit follows some run.
int32_t TypedValues(const Tdes& aText, int32_t aValues[4], bool* aSuffix) {
    int32_t count = 0;
    *aSuffix = false;
    // Tells a run with value 0 from no run at all, so that a typed "0" is kept as a value, which
    // DigitGroups would skip.
    bool inRun = false;
    int64_t value = 0;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        if (IsDigit(c)) {
            value = inRun ? value * 10 + (c - '0') : c - '0';
            if (value > KIntMax) value = KIntMax;
            inRun = true;
            continue;
        }
        if (inRun) {
            *aSuffix = true;
            if (count < 4) aValues[count++] = int32_t(value);
            inRun = false;
        } else if (count > 0) {
            *aSuffix = true;
        }
    }
    if (inRun && count < 4) aValues[count++] = int32_t(value);
    // At least one value is returned, so a text without digits is still tried on every range, as
    // 0.
    if (count == 0) aValues[count++] = 0;
    return count;
}

// Adds what is not there yet and raises the match of what is; no match is ever lowered. Entries
// just added are compared too, so repeats within aWork also collapse.
void AddMissing(CSimpleArray<THouseNumber>& aResult, const CSimpleArray<THouseNumber>& aWork) {
    for (const THouseNumber& w : aWork) {
        bool found = false;
        for (THouseNumber& r : aResult) {
            if (!SameNumber(r, w)) continue;
            if (w.iMatch > r.iMatch) r.iMatch = w.iMatch;
            found = true;
            break;
        }
        if (!found && aResult.Append(w) != 0) return;
    }
}

// Lets candidates compete while there is no exact match. The first entry that is the same number
// or has the same match decides: an equal match goes to the text closer to the typed one. For
// "12", a 14 replaces a 20 of the same match, since 2 is less than 8. A candidate that meets
// neither is appended.
void Merge(CSimpleArray<THouseNumber>& aResult, const CSimpleArray<THouseNumber>& aWork, const Tdes& aText) {
    for (const THouseNumber& w : aWork) {
        bool decided = false;
        for (THouseNumber& r : aResult) {
            if (SameNumber(r, w)) {
                if (r.iMatch == 0) r.iMatch = w.iMatch;
                decided = true;
                break;
            }
            if (r.iMatch == w.iMatch) {
                if (HouseNumberTextDistance(aText, w) < HouseNumberTextDistance(aText, r)) r = w;
                decided = true;
                break;
            }
        }
        if (!decided && aResult.Append(w) != 0) return;
    }
}

// Closes the gaps in place, so the remaining numbers keep their order.
void RemoveWhere(CSimpleArray<THouseNumber>& aResult, bool (*aDrop)(const THouseNumber&)) {
    int32_t kept = 0;
    for (int32_t i = 0; i < aResult.Count(); ++i)
        if (!aDrop(aResult[i])) aResult[kept++] = aResult[i];
    aResult.DeleteRange(kept, aResult.Count() - kept);
}

} // namespace

// aResult and aState belong together: both start empty and 0, and both are passed on unchanged
// from line to line. aState only rises, and each rise removes the weaker entries gathered so far,
// also those of earlier lines.
int32_t MatchLineHouseNumbers(CSimpleArray<THouseNumber>& aResult, const TLineHouseNumbers& aLine, const Tdes& aText,
                              int32_t& aState) {
    int32_t values[4];
    bool suffix = false;
    const int32_t groups = TypedValues(aText, values, &suffix);
    CSimpleArray<THouseNumber> work(4);
    for (int32_t i = 0; i < aLine.RangeCount(); ++i) {
        for (int32_t g = 0; g < groups; ++g) {
            work.Reset();
            const int32_t result = aLine.Range(i).CollectMatches(aLine, values[g], aText, aState, work);
            if (result == 3) {
                if (aState < 3) {
                    // On the first exact match a text like "12a" keeps exact numbers only, while a
                    // plain "12" also keeps those of match 1, such as 12a; 0 and 2 are dropped by
                    // their lowest bit.
                    if (suffix) RemoveWhere(aResult, [](const THouseNumber& h) { return h.iMatch != 3; });
                    else RemoveWhere(aResult, [](const THouseNumber& h) { return (h.iMatch & 1) == 0; });
                    aState = 3;
                }
                AddMissing(aResult, work);
                continue;
            }
            if (result == 1 && !(aState & 1)) {
                RemoveWhere(aResult, [](const THouseNumber& h) { return h.iMatch == 0; });
                aState = 1;
            }
            if (aState == 3) {
                // After an exact match, numbers that agree only in value are still welcome for a
                // plain "12" but not for "12a".
                if (result == 1 && !suffix) AddMissing(aResult, work);
                continue;
            }
            Merge(aResult, work, aText);
        }
    }
    return aResult.Count();
}
