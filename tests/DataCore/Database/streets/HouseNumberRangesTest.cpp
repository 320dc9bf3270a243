/*
 * Exercises the house-number ranges of one line in memory: counting and spelling out numbers,
 * splitting by parity, placing them along the shape, ordering, and matching typed text.
 * StraightLine gives a line a shape of known length and Counted adds ranges to it; results are
 * compared as strings of the form number/match. Parity 0 is even, 1 odd, 2 every number and 3
 * unordered. A match of 3 means that number and text agree, 1 that only the number does, and 0
 * that the nearest number stands in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/support/Harness.h"

namespace {

// The string is copied out while the temporary buffer still exists; returning PtrZ() itself would
// leave a dangling pointer.
std::string Text(const Tdes& aText) { return Tbuf<64>(aText).PtrZ(); }

// A straight line (nearly) east from (740000, 4373000) whose length (map
// distance + 1) is aLength metres.
void StraightLine(TLineHouseNumbers& aLine, int32_t aLength) {
    const TPoint start(740000, 4373000);
    // The end moves east one map unit at a time and stops at the last point whose length still
    // fits, so the length can fall short of aLength but not exceed it. That is why the filling
    // loop below only has to add points.
    TPoint end = start;
    while (MapDistance(start, TPoint(end.x + 1, end.y)) + 1 <= aLength) ++end.x;
    CSimpleArray<TPoint> points;
    points.Append(start);
    points.Append(end);
    // Each repeated end point adds the metre that makes up the length.
    for (int32_t d = MapDistance(start, end) + 1; d < aLength; ++d) points.Append(end);
    aLine.SetShape(0x10000005u, points);
    // SetShape takes the points over and leaves the array empty, so a caller cannot go on using
    // them.
    EXPECT_EQ(points.Count(), 0);
    ASSERT_EQ(aLine.iLength, aLength);
}

// Metres along aLine's (straight) shape to aPoint.
int32_t Along(const TLineHouseNumbers& aLine, const TPoint& aPoint) {
    // Of the results only the distance before the nearest point is used. A number set beside the
    // line is thus measured at the point of the line closest to it.
    TPoint nearest;
    int32_t segment = 0, before = 0, after = 0;
    NearestPointOnPolylineWithOffsets(aPoint, aLine.iPoints.Items(), aLine.iPoints.Count(), &nearest, &segment, &before,
                                      &after);
    return before;
}

// Tests keep the returned reference while they add more ranges, up to four at once, so adding a
// range must not move the earlier ones. A line holds four ranges; a fifth call would fail the
// check on AddRange.
THouseNumberRange& Counted(TLineHouseNumbers& aLine, int32_t aFirst, int32_t aLast, uint8_t aParity) {
    EXPECT_EQ(aLine.AddRange(), 0);
    THouseNumberRange& r = aLine.Range(aLine.RangeCount() - 1);
    r.iFirst = aFirst;
    r.iLast = aLast;
    r.iParity = aParity;
    return r;
}

// The list order is kept, so comparing the strings checks the order as well. For example 3/0 is
// the number 3 with match 0.
std::vector<std::string> Texts(const CSimpleArray<THouseNumber>& aList) {
    std::vector<std::string> out;
    for (const THouseNumber& h : aList) out.push_back(Text(h.iText) + "/" + std::to_string(h.iMatch));
    return out;
}

TEST(HouseNumberRanges, CountsAndNumberTexts) {
    TLineHouseNumbers line;
    StraightLine(line, 100);
    THouseNumberRange& odd = Counted(line, 1, 9, 1);
    // 1, 3, 5, 7 and 9 make five numbers. Index 2 is therefore 5, and index 5 is one past the end
    // and refused, while KLastHouseNumberIndex gives the last number without the caller knowing
    // the count.
    EXPECT_EQ(odd.Count(), 5);
    THouseNumber h;
    ASSERT_TRUE(odd.GetNumberText(2, h));
    EXPECT_EQ(Text(h.iText), "5");
    ASSERT_TRUE(odd.GetNumberText(KLastHouseNumberIndex, h));
    EXPECT_EQ(Text(h.iText), "9");
    EXPECT_FALSE(odd.GetNumberText(5, h));

    // Descending, every number, one pattern on both ends.
    THouseNumberRange& down = Counted(line, 12, 8, 2);
    down.iFirstPattern = down.iLastPattern = line.InternPattern(Tbuf<8>("%a"));
    // 12, 11, 10, 9, 8: the range counts downwards, so index 1 is 11. The % of the pattern is
    // replaced by the number, which makes 11a.
    EXPECT_EQ(down.Count(), 5);
    ASSERT_TRUE(down.GetNumberText(1, h));
    EXPECT_EQ(Text(h.iText), "11a");
    // Different end patterns: inner numbers are plain.
    down.iLastPattern = line.InternPattern(Tbuf<8>("%b"));
    ASSERT_TRUE(down.GetNumberText(1, h));
    EXPECT_EQ(Text(h.iText), "11");
    ASSERT_TRUE(down.GetNumberText(4, h));
    EXPECT_EQ(Text(h.iText), "8b");

    // A list: first, the entries, last; equal ends with equal patterns count once.
    THouseNumberRange& list = Counted(line, 3, 3, 3);
    list.iKind = 1;
    list.iList.Append(THouseNumberEntry{7, nullptr});
    list.iList.Append(THouseNumberEntry{5, line.InternPattern(Tbuf<8>("%-1"))});
    // Both ends are 3 without a pattern and count as one, giving 3, 7, 5. Once iLast is 4 the ends
    // differ and the list is 3, 7, 5, 4, so index 2 is still the second entry.
    EXPECT_EQ(list.Count(), 3);
    ASSERT_TRUE(list.GetNumberText(1, h));
    EXPECT_EQ(Text(h.iText), "7");
    list.iLast = 4;
    EXPECT_EQ(list.Count(), 4);
    ASSERT_TRUE(list.GetNumberText(2, h));
    EXPECT_EQ(Text(h.iText), "5-1");
    EXPECT_TRUE(list.HasPatterns());
    EXPECT_FALSE(odd.HasPatterns());
    // Kinds other than 0 and 1 have only their ends.
    list.iKind = 2;
    EXPECT_EQ(list.Count(), 2);
    // One range with a pattern is enough for the line, although the odd range has none.
    EXPECT_TRUE(line.HasPatterns());
}

TEST(HouseNumberRanges, BuildingTheRangeList) {
    TLineHouseNumbers line;
    EXPECT_EQ(line.SetRangeNumbers(2, 5, 7), 0);  // adds the ranges up to it
    EXPECT_EQ(line.RangeCount(), 3);
    // Ranges 0 and 1 were added only to reach index 2 and keep 255, the mark of a parity not yet
    // set.
    EXPECT_EQ(line.Range(0).iParity, 255);
    EXPECT_EQ(line.Range(2).iLast, 7);
    // Index 4 would be a fifth range. The call fails, but it has already added the fourth on the
    // way, so a failure does not mean that the line is unchanged.
    EXPECT_EQ(line.SetRangeNumbers(4, 1, 1), -6);
    EXPECT_EQ(line.RangeCount(), 4);
    EXPECT_EQ(line.AddRange(), -4);

    // Patterns: "%" is the plain number; a text is stored once, in order.
    EXPECT_EQ(line.InternPattern(Tbuf<8>("%")), nullptr);
    const Tdes* b = line.InternPattern(Tbuf<8>("%b"));
    const Tdes* a = line.InternPattern(Tbuf<8>("%a"));
    // The pointer to %b must stay good although %a has since been put in front of it, because
    // ranges hold such pointers.
    EXPECT_EQ(line.InternPattern(Tbuf<8>("%b")), b);
    ASSERT_EQ(line.Patterns().Count(), 2);
    EXPECT_EQ(line.Patterns()[0], a);
    {
        test::ScopedAllocFailure fail(1, true);
        // Null by itself does not tell failure, as the plain pattern gives null too. Only the
        // error value shows that memory ran out.
        int32_t error = 0;
        EXPECT_EQ(line.InternPattern(Tbuf<8>("%c"), &error), nullptr);
        EXPECT_EQ(error, -4);
    }
    line.Reset();
    EXPECT_EQ(line.RangeCount(), 0);
    EXPECT_EQ(line.Patterns().Count(), 0);
    EXPECT_EQ(line.iLine, 0xFFFFFFFFu);
}

TEST(HouseNumberRanges, SplittingByParity) {
    struct TCase {
        // An end of the other parity moves inwards when iOutwards is 0 and outwards when it is 1:
        // 1 to 10 gives even 2 to 10 and odd 1 to 9, or even 0 to 10 and odd 1 to 11. iSides is
        // the side of the odd half, the even half gets the opposite one, and -1 leaves both at
        // 255.
        int32_t iFirst, iLast, iOutwards, iSides;
        int32_t iEven[2], iOdd[2];
        uint8_t iEvenSide, iOddSide;
    };
    const TCase cases[] = {
        {1, 10, 0, -1, {2, 10}, {1, 9}, 255, 255},
        {1, 10, 1, 0, {0, 10}, {1, 11}, 1, 0},
        {10, 1, 0, 1, {10, 2}, {9, 1}, 0, 1},  // descending: still inwards
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iFirst * 100 + c.iOutwards);
        TLineHouseNumbers line;
        Counted(line, c.iFirst, c.iLast, 2);
        ASSERT_EQ(line.SplitRangeByParity(0, c.iOutwards, c.iSides), 0);
        // The even half stays at the index of the range that was split and the odd half follows
        // it.
        ASSERT_EQ(line.RangeCount(), 2);
        EXPECT_EQ(line.Range(0).iParity, 0);
        EXPECT_EQ(line.Range(0).iFirst, c.iEven[0]);
        EXPECT_EQ(line.Range(0).iLast, c.iEven[1]);
        EXPECT_EQ(line.Range(1).iParity, 1);
        EXPECT_EQ(line.Range(1).iFirst, c.iOdd[0]);
        EXPECT_EQ(line.Range(1).iLast, c.iOdd[1]);
        EXPECT_EQ(line.Range(0).iSide, c.iEvenSide);
        EXPECT_EQ(line.Range(1).iSide, c.iOddSide);
    }
    // Not the last range, or another parity: refused, made a plain unsided range.
    TLineHouseNumbers line;
    Counted(line, 2, 8, 0).iSide = 1;
    Counted(line, 1, 9, 2);
    // Range 0 is neither the last one nor of parity 2. The refused call still changes it: parity 0
    // becomes 2 and side 1 becomes 255.
    EXPECT_EQ(line.SplitRangeByParity(0, 0, 0), -6);
    EXPECT_EQ(line.Range(0).iParity, 2);
    EXPECT_EQ(line.Range(0).iSide, 255);
    EXPECT_EQ(line.RangeCount(), 2);
}

TEST(HouseNumberRanges, PlacingNumbersAlongTheLine) {
    TLineHouseNumbers longLine;
    StraightLine(longLine, 120);
    THouseNumberRange& five = Counted(longLine, 2, 10, 0);
    // The first and last number keep 10 metres from the ends of the line. The 100 metres between
    // them are divided by the four steps from 2 to 10, which makes 25 metres a step.
    const int32_t expected[] = {10, 35, 60, 85, 110};
    for (int32_t i = 0; i < 5; ++i) {
        THouseNumber h;
        five.PlaceNumber(longLine, h, i);
        EXPECT_NEAR(Along(longLine, h.iPosition), expected[i], 1) << i;
        EXPECT_EQ(h.iLine, 0x10000005u);
        EXPECT_EQ(h.iParity, 0);
    }
    THouseNumber last;
    five.PlaceNumber(longLine, last, KLastHouseNumberIndex);
    EXPECT_NEAR(Along(longLine, last.iPosition), 110, 1);
    // An unordered range puts its inner numbers in the middle.
    THouseNumberRange& unordered = Counted(longLine, 1, 5, 3);
    THouseNumber inner;
    unordered.PlaceNumber(longLine, inner, 2);
    EXPECT_NEAR(Along(longLine, inner.iPosition), 60, 1);
    // A side moves the number off the line.
    five.iSide = 1;
    THouseNumber left;
    five.PlaceNumber(longLine, left, 2);
    // The line runs east, so its left, side 1, is to the north, where y is larger.
    EXPECT_GT(left.iPosition.y, longLine.iPoints[0].y);

    TLineHouseNumbers shortLine;
    StraightLine(shortLine, 15);
    THouseNumberRange& r = Counted(shortLine, 1, 9, 1);
    // Every number 7 metres along (the drawn piece may be shorter: then its end).
    TPoint middle;
    PointAlongPolyline(middle, shortLine.iPoints.Items(), shortLine.iPoints.Count(), 7, -1, nullptr, nullptr);
    // At 15 metres there is no room for 10 metres at both ends, so the first, middle and last of
    // the five numbers fall on one point, half the length in whole metres.
    for (int32_t i : {0, 2, 4}) {
        THouseNumber h;
        r.PlaceNumber(shortLine, h, i);
        EXPECT_EQ(h.iPosition, middle) << i;
    }
}

TEST(HouseNumberRanges, NearestNumbersToAPoint) {
    TLineHouseNumbers line;
    StraightLine(line, 120);
    Counted(line, 2, 10, 0);
    Counted(line, 1, 9, 1);
    auto pointAt = [&](int32_t aMetres) {
        TPoint p;
        PointAlongPolyline(p, line.iPoints.Items(), line.iPoints.Count(), aMetres, -1, nullptr, nullptr);
        return p;
    };
    CSimpleArray<THouseNumber> out;
    // Each range gives its own nearest number: at 5 metres these are 1 and 2, both placed at 10
    // metres. The same list serves the next two calls and holds two numbers again each time, so a
    // call replaces the former contents.
    EXPECT_EQ(NearestLineHouseNumbers(out, line, pointAt(5)), 2);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"1/3", "2/3"}));
    NearestLineHouseNumbers(out, line, pointAt(114));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"10/3", "9/3"}));
    NearestLineHouseNumbers(out, line, pointAt(60));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"5/3", "6/3"}));

    // The starting values lie outside the numbers 1 to 10 of this line, so the call has to replace
    // both.
    int32_t lowest = 100, highest = 0;
    THouseNumber low, high;
    LineHouseNumberExtremes(line, lowest, highest, low, high);
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 10);
    EXPECT_EQ(Text(low.iText), "1");
    EXPECT_EQ(Text(high.iText), "10");
    EXPECT_EQ(high.iMatch, 3);

    // For drawing: odd ranges before even ones, each with both ends.
    CSimpleArray<THouseNumber> firsts, lasts;
    line.GetRangeEnds(firsts, lasts);
    // The even range was added first, so this order comes from sorting and not from the order of
    // adding.
    EXPECT_EQ(Texts(firsts), (std::vector<std::string>{"1/3", "2/3"}));
    EXPECT_EQ(Texts(lasts), (std::vector<std::string>{"9/3", "10/3"}));
}

TEST(HouseNumberRanges, RangeOrderIsConsistent) {
    TLineHouseNumbers line;
    THouseNumberRange& unordered = Counted(line, 3, 8, 3);
    THouseNumberRange& even = Counted(line, 4, 8, 0);
    THouseNumberRange& odd = Counted(line, 5, 9, 1);
    THouseNumberRange& odd2 = Counted(line, 1, 3, 1);
    const THouseNumberRange* all[] = {&unordered, &even, &odd, &odd2};
    for (const THouseNumberRange* a : all)
        for (const THouseNumberRange* b : all) {
            // Sorting needs the two directions to be opposite and no two different ranges to tie.
            // All sixteen pairs are tried, each range with itself included.
            const int32_t ab = CompareHouseNumberRanges(*a, *b), ba = CompareHouseNumberRanges(*b, *a);
            EXPECT_EQ(ab < 0, ba > 0);
            EXPECT_EQ(ab == 0, a == b);
        }
    // The order is odd, even, unordered; within the odd ranges 1 to 3 comes before 5 to 9.
    EXPECT_LT(CompareHouseNumberRanges(odd2, odd), 0);
    EXPECT_LT(CompareHouseNumberRanges(odd, even), 0);
    EXPECT_LT(CompareHouseNumberRanges(even, unordered), 0);
}

TEST(HouseNumberRanges, TypedNumbers) {
    TLineHouseNumbers line;
    StraightLine(line, 100);
    THouseNumberRange& odd = Counted(line, 1, 9, 1);
    int32_t index = -1;
    EXPECT_EQ(odd.Match(4, Tbuf<8>("4"), &index), 0);
    EXPECT_EQ(odd.Match(7, Tbuf<8>("7"), &index), 3);
    // 7 is the fourth of 1, 3, 5, 7, 9, hence index 3.
    EXPECT_EQ(index, 3);
    // The nearest number stands in for one of the wrong parity.
    CSimpleArray<THouseNumber> work;
    // The return value is the quality of the match, not a count: it is 0 although one number is
    // collected. 3 and 5 are equally near to 4, and the lower one is taken.
    EXPECT_EQ(odd.CollectMatches(line, 4, Tbuf<8>("4"), 0, work), 0);
    EXPECT_EQ(Texts(work), (std::vector<std::string>{"3/0"}));

    THouseNumberRange& lettered = Counted(line, 12, 20, 0);
    lettered.iFirstPattern = lettered.iLastPattern = line.InternPattern(Tbuf<8>("%a"));
    EXPECT_EQ(lettered.Match(12, Tbuf<8>("12a"), &index), 3);
    // Case does not matter in the text. Another letter, or none at all, still agrees in the number
    // and gives 1.
    EXPECT_EQ(lettered.Match(12, Tbuf<8>("12A"), &index), 3);
    EXPECT_EQ(lettered.Match(12, Tbuf<8>("12b"), &index), 1);
    EXPECT_EQ(lettered.Match(12, Tbuf<8>("12"), &index), 1);

    // A list: the first equal entry, and the one with the agreeing text.
    THouseNumberRange& list = Counted(line, 30, 40, 3);
    list.iKind = 1;
    list.iList.Append(THouseNumberEntry{33, nullptr});
    list.iList.Append(THouseNumberEntry{33, line.InternPattern(Tbuf<8>("%b"))});
    // Indices count the ends too: 30 is 0, the two entries for 33 are 1 and 2, and 40 is 3. If no
    // text agrees, as with 33c, the first entry with the number is given, with match 1.
    EXPECT_EQ(list.Match(33, Tbuf<8>("33"), &index), 3);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.Match(33, Tbuf<8>("33b"), &index), 3);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.Match(33, Tbuf<8>("33c"), &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.Match(40, Tbuf<8>("40"), &index), 3);
    EXPECT_EQ(index, 3);
}

TEST(HouseNumberRanges, MatchingATypedTextOverALine) {
    struct TCase {
        const char* iTyped;
        std::vector<std::string> iResult;
        // The best match reached. For 25 the ends 10, 19 and 20a are 15, 6 and 5 away, so 20a
        // stands in with state 0.
        int32_t iState;
    };
    const TCase cases[] = {
        {"7", {"7/3"}, 3},
        {"8b", {"8/1"}, 1},
        {"12a", {"12a/3"}, 3},
        {"12", {"12a/1"}, 1},       // the number of a lettered range
        {"12x", {"12a/1"}, 1},
        {"25", {"20a/0"}, 0},       // past every range: the nearest end
        {"1", {"1/3"}, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iTyped);
        TLineHouseNumbers line;
        StraightLine(line, 100);
        Counted(line, 2, 10, 0);
        Counted(line, 1, 19, 1);
        THouseNumberRange& lettered = Counted(line, 12, 20, 0);
        lettered.iFirstPattern = lettered.iLastPattern = line.InternPattern(Tbuf<8>("%a"));
        CSimpleArray<THouseNumber> result;
        int32_t state = 0;
        MatchLineHouseNumbers(result, line, Tbuf<16>(c.iTyped), state);
        std::vector<std::string> got = Texts(result);
        // Both sides are sorted because this test is about which numbers are found, not about
        // their order.
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.iResult;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(state, c.iState);
    }
}

TEST(HouseNumberRanges, ExactMatchOnALaterLineDropsWeakerOnes) {
    TLineHouseNumbers first, second;
    StraightLine(first, 100);
    StraightLine(second, 100);
    second.iLine = 0x20000001u;
    Counted(first, 2, 10, 0);
    Counted(second, 11, 21, 1);
    CSimpleArray<THouseNumber> result;
    // The list and the state belong together and pass from line to line. Starting at 0, the state
    // tells the next call how good the numbers collected so far are: 10/0 is dropped when 13/3
    // turns up, and from then on weaker matches are left out.
    int32_t state = 0;
    MatchLineHouseNumbers(result, first, Tbuf<8>("13"), state);
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"10/0"}));
    EXPECT_EQ(state, 0);
    MatchLineHouseNumbers(result, second, Tbuf<8>("13"), state);
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"13/3"}));
    EXPECT_EQ(state, 3);
    // Once exact, a line without the number adds nothing.
    MatchLineHouseNumbers(result, first, Tbuf<8>("13"), state);
    EXPECT_EQ(result.Count(), 1);
}

TEST(HouseNumberRanges, LinesSharingANumber) {
    struct TCase {
        int32_t iA[3];  // first, last, parity
        int32_t iB[3];
        bool iListB;    // b is a list of its ends and 15
        int32_t iShared;
    };
    // The first pair shares 7 and 9. The last two differ only in the parity of the first line:
    // among 10 to 20, the even numbers miss 11, 15 and 19, but every number includes them.
    const TCase cases[] = {
        {{1, 9, 1}, {7, 15, 1}, false, 1},
        {{1, 9, 1}, {2, 10, 0}, false, 0},   // odd and even never share
        {{1, 9, 1}, {11, 19, 1}, false, 0},  // apart
        {{1, 9, 2}, {2, 10, 0}, false, 1},   // every number
        {{10, 20, 0}, {11, 19, 3}, true, 0}, // the list holds 11, 15 and 19 only
        {{10, 20, 2}, {11, 19, 3}, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iA[0] * 1000 + c.iB[0]);
        TLineHouseNumbers a, b;
        Counted(a, c.iA[0], c.iA[1], uint8_t(c.iA[2]));
        THouseNumberRange& rb = Counted(b, c.iB[0], c.iB[1], uint8_t(c.iB[2]));
        if (c.iListB) {
            rb.iKind = 1;
            // Only the inner number goes into the list; the ends 11 and 19 already stand in iFirst
            // and iLast.
            rb.iList.Append(THouseNumberEntry{15, nullptr});
        }
        EXPECT_EQ(LinesShareHouseNumber(a, b), c.iShared);
        // The answer must not depend on which line comes first.
        EXPECT_EQ(LinesShareHouseNumber(b, a), c.iShared);
    }
}

TEST(HouseNumberTexts, ParsingAndOrdering) {
    struct TParse {
        const char* iText;
        // A text that starts with a digit gives its first number, otherwise the last one counts: 7
        // / 9 is 7, but Nr. 7 / 9 is 9. Without digits the result is -1, and a number too large
        // for 32 bits stops at 0x7FFFFFFF.
        int32_t iNumber;
        // Characters other than letters count as well: 7 / 9 gives 1.
        int32_t iLetters;
    };
    const TParse parses[] = {
        {"12a", 12, 1}, {"a12", 12, 1}, {"A1-3", 3, 1}, {"Nr. 7 / 9", 9, 1}, {"7 / 9", 7, 1},
        {"", -1, 0},    {"abc", -1, 1}, {"42", 42, 0},  {"Nr. 7 / ", 7, 1},  {"99999999999", 0x7FFFFFFF, 0},
    };
    for (const TParse& p : parses) {
        THouseNumber h;
        h.iText.CopyZ(p.iText);
        EXPECT_EQ(h.ParseNumber(), p.iNumber) << p.iText;
        EXPECT_EQ(h.HasLetters(), p.iLetters) << p.iText;
    }
    struct TOrder {
        const char* iA;
        const char* iB;
        // Both are 0 when the order is open, which does not mean that the texts are equal: 3
        // against 3-7 is one such pair. 12B comes after 12a, though B has the smaller character
        // code, so case is ignored.
        int32_t iBefore, iAfter;
    };
    const TOrder orders[] = {
        {"3-5", "3-7", 1, 0}, {"3", "3-7", 0, 0}, {"3-7", "3-5", 0, 1}, {"12a", "12b", 1, 0},
        {"12B", "12a", 0, 1}, {"12", "12", 0, 0}, {"a", "b", 0, 0},      {"03", "3", 1, 0},
    };
    for (const TOrder& o : orders) {
        SCOPED_TRACE(std::string(o.iA) + " " + o.iB);
        EXPECT_EQ(THouseNumber::IsBefore(Tbuf<16>(o.iA), Tbuf<16>(o.iB)), o.iBefore);
        EXPECT_EQ(THouseNumber::IsAfter(Tbuf<16>(o.iA), Tbuf<16>(o.iB)), o.iAfter);
    }
    int32_t groups[4];
    // The leading 0 is not a group and 003 is read as 3, which leaves 12, 3, 7, 8 and 9. The array
    // has room for four, so the 9 is dropped.
    EXPECT_EQ(DigitGroups(Tbuf<32>("0-12/003b7 8 9"), groups), 4);
    EXPECT_EQ(groups[0], 12);
    EXPECT_EQ(groups[1], 3);
    EXPECT_EQ(groups[3], 8);
    THouseNumber number;
    number.iText.CopyZ("3-7");
    EXPECT_EQ(HouseNumberTextDistance(Tbuf<8>("3-5"), number), 2);
    // The distances are added up group by group. 4 has one group and is held against both 3 and 7,
    // giving 1 + 3; x has none and counts as zero twice, giving 3 + 7. A house number without
    // digits is as far away as possible.
    EXPECT_EQ(HouseNumberTextDistance(Tbuf<8>("4"), number), 1 + 3);
    EXPECT_EQ(HouseNumberTextDistance(Tbuf<8>("x"), number), 3 + 7);
    number.iText.CopyZ("b");
    EXPECT_EQ(HouseNumberTextDistance(Tbuf<8>("4"), number), 0x7FFFFFFF);
}

} // namespace
