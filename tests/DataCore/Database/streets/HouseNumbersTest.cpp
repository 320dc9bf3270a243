/*
 * Writes house-number data with the mapwriter tools and checks what the readers make of it. The
 * first tests take the house-number file by itself: header, texts and code tables, refused files,
 * then the records and the index of their blocks. Later ones read the ranges of lines through the
 * line reader and through CData on a whole written map, where versions below 790 carry them in the
 * line file and later ones in housenrs.dat. Describe turns the ranges of a line into a string,
 * which is compared with the one given for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/HouseNumbers.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/Database/WrittenMapFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/HouseNumberWriter.h"

namespace {

std::vector<uint8_t> Written(bool aTwoByte, const mapwriter::THuffmanCode& aCode) {
    // The header values differ from each other, so a field read from the place of another one is
    // noticed.
    mapwriter::THouseNumberHeader h;
    h.iIndexStart = 1234;
    h.iBase = 77;
    h.iIndexBits = 11;
    h.iBlockShift = 5;
    h.iBlockSlope = 900;
    h.iBias = 3;
    // The same code serves for all six tables. The vector holds pointers, so aCode has to live
    // until the file has been written.
    std::vector<const mapwriter::THuffmanCode*> tables(6, &aCode);
    return mapwriter::WriteHouseNumberFile({U"1", U"12a", aTwoByte ? U"7\u0411" : U"7b", U""}, aTwoByte, tables, h);
}

TEST(HouseNumbers, HeaderTextsAndTables) {
    const mapwriter::THuffmanCode code = mapwriter::THuffmanCode::FromCounts({{1, 1}, {2, 2}, {3, 3}});
    for (bool twoByte : {false, true}) {
        SCOPED_TRACE(twoByte);
        test::TDataFile file(Written(twoByte, code));
        CGameFileCache cache(100, 100, nullptr);
        ASSERT_EQ(cache.Attach(file.File(), 10, 32, true, false), 1);
        CHouseNumberFile houses;
        ASSERT_EQ(houses.Open(&cache, twoByte), 0);
        EXPECT_EQ(houses.iTextCount, 4u);
        EXPECT_EQ(houses.iIndexStart, 1234u);
        EXPECT_EQ(houses.iBase, 77u);
        EXPECT_EQ(houses.iIndexBits, 11u);
        // The header stores the shift 5, and the block size is 1 << 5 = 32.
        EXPECT_EQ(houses.BlockSize(), 32u);
        EXPECT_EQ(houses.iBlockSlope, 900u);
        EXPECT_EQ(houses.iBias, 3u);
        Tbuf<32> text;
        ASSERT_TRUE(houses.Text(1, text));
        EXPECT_STREQ(text.PtrZ(), "12a");
        ASSERT_TRUE(houses.Text(2, text));
        // The Cyrillic letter does not fit into one byte, so the one-byte file has a b in its
        // place. The two-byte letter is compared in the form that EncodeWideChar gives it.
        EXPECT_EQ(text.CharAt(1), twoByte ? uint32_t(EncodeWideChar(0x411)) : uint32_t('b'));
        // An empty text is still a text: the call succeeds with length 0, whereas index 4, past
        // the last text, fails.
        ASSERT_TRUE(houses.Text(3, text));
        EXPECT_EQ(text.Length(), 0);
        EXPECT_FALSE(houses.Text(4, text));
        for (int32_t t = 0; t < CHouseNumberFile::ETableCount; ++t) EXPECT_NE(houses.Table(t), nullptr);
    }
}

TEST(HouseNumbers, ShortOrCorruptFilesAreRefused) {
    const mapwriter::THuffmanCode code = mapwriter::THuffmanCode::FromCounts({{1, 1}, {2, 2}});
    const std::vector<uint8_t> good = Written(false, code);
    // The first two cuts leave only the beginning of the file, the third takes just the last 12
    // bytes. All must fail at Open and not at some later use.
    for (size_t cut : {size_t(20), size_t(45), good.size() - 12}) {
        SCOPED_TRACE(cut);
        test::TDataFile file(std::vector<uint8_t>(good.begin(), good.begin() + int64_t(cut)));
        CGameFileCache cache(100, 100, nullptr);
        ASSERT_EQ(cache.Attach(file.File(), 10, 32, true, false), 1);
        CHouseNumberFile houses;
        EXPECT_EQ(houses.Open(&cache, false), -9000);
        EXPECT_FALSE(houses.IsOpen());
    }
    // A text count no file holds.
    std::vector<uint8_t> bad = good;
    bad[10] = 0xFF;
    bad[11] = 0xFF;
    bad[12] = 0xFF;
    test::TDataFile file(bad);
    CGameFileCache cache(100, 100, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 32, true, false), 1);
    CHouseNumberFile houses;
    EXPECT_EQ(houses.Open(&cache, false), -9000);
    // Memory for the texts runs out.
    test::TDataFile okFile(good);
    CGameFileCache okCache(100, 100, nullptr);
    ASSERT_EQ(okCache.Attach(okFile.File(), 10, 32, true, false), 1);
    EXPECT_EQ(houses.Open(&okCache, false), 0);  // the file is in the cache now
    {
        // The cache would otherwise have to load the file here, and the failing allocation would
        // hit the cache instead of the texts.
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(houses.Open(&okCache, false), -4);
        // The object was open before this call. A failed Open must leave it closed and not with
        // its former contents, and the next Open on it must work again.
        EXPECT_FALSE(houses.IsOpen());
    }
    EXPECT_EQ(houses.Open(&okCache, false), 0);
}

} // namespace

// ---- ranges written and read back

namespace {

using mapwriter::THouseRangeDesc;
using mapwriter::TLineHouseRanges;

// A side of -1 means that none is given; such a range reads back with side 0.
THouseRangeDesc Range(int32_t aFirst, int32_t aLast, int32_t aParity, int32_t aSide = -1) {
    THouseRangeDesc r;
    r.iFirst = aFirst;
    r.iLast = aLast;
    r.iParity = aParity;
    r.iSide = aSide;
    return r;
}

std::string Pattern(const Tdes* aPattern) {
    // A null pattern is the plain number, so it is shown as the % that stands for it.
    if (!aPattern) return "%";
    char utf8[128];
    // The expected strings are UTF-8, so the letters of two-byte texts have to be converted before
    // they can be compared.
    aPattern->ToUtf8(utf8, sizeof(utf8));
    return utf8;
}

// "first..last p<parity> s<side> k<kind> <first pattern>/<last pattern> [list]" per range.
std::string Describe(const TLineHouseNumbers& aLine) {
    std::string out;
    for (int32_t i = 0; i < aLine.RangeCount(); ++i) {
        const THouseNumberRange& r = aLine.Range(i);
        if (i > 0) out += "; ";
        out += std::to_string(r.iFirst) + ".." + std::to_string(r.iLast) + " p" + std::to_string(r.iParity) + " s" +
               std::to_string(r.iSide) + " k" + std::to_string(r.iKind);
        // Patterns appear as soon as one end has one, with the other end shown as % if it is
        // plain. Ranges without patterns keep the short form that both map generations share.
        if (r.iFirstPattern || r.iLastPattern) out += " " + Pattern(r.iFirstPattern) + "/" + Pattern(r.iLastPattern);
        // The list holds the inner numbers only; the first and the last number are already in the
        // part before it.
        if (r.ListCount() > 0) {
            out += " [";
            for (int32_t k = 0; k < r.ListCount(); ++k)
                out += (k ? "," : "") + std::to_string(r.iList[k].iNumber) +
                       (r.iList[k].iPattern ? "=" + Pattern(r.iList[k].iPattern) : "");
            out += "]";
        }
    }
    return out;
}

struct TLineCase {
    TLineHouseRanges iRanges;
    std::string iRead;  // as read with sides
};

// Lines that both map generations carry (counted ranges without texts).
std::vector<TLineCase> CountedCases() {
    // The range 1 to 10 for both sides is written once but read as two: even 2 to 10 on side 0 and
    // odd 1 to 9 on side 1, with the ends moved inwards. A line without ranges gives an empty
    // string, which differs from a range holding the single number 0.
    return {
        {{Range(5, 9, 1)}, "5..9 p1 s0 k0"},
        {{Range(9, 5, 1, 1)}, "9..5 p1 s1 k0"},
        {{Range(2, 40, 0, 0), Range(6, 6, 2)}, "2..40 p0 s0 k0; 6..6 p2 s0 k0"},
        {{Range(100, 71, 3)}, "100..71 p3 s0 k0"},
        {{[] { THouseRangeDesc r = Range(1, 10, 2, 1); r.iBothSides = true; return r; }()},
         "2..10 p0 s0 k0; 1..9 p1 s1 k0"},
        {{}, ""},
        {{Range(0, 0, 0)}, "0..0 p0 s0 k0"},
    };
}

// Lines only the house-number file carries: texts and explicit lists.
std::vector<TLineCase> FileCases() {
    THouseRangeDesc lettered = Range(12, 20, 0);
    // One pattern applies to the whole counted range, so it comes back at both ends.
    lettered.iPatterns = {"%a"};
    THouseRangeDesc list = Range(0, 0, 3, 1);
    // The zeros given to Range() do not matter for a list. The outer numbers 7 and 2 become the
    // ends, while 3, 11 and 11 stay as entries; with parity 3 neither order nor repetition is a
    // problem.
    list.iNumbers = {7, 3, 11, 11, 2};
    // One pattern for each number. The empty text and % both mean the plain number, so both read
    // back without a pattern.
    list.iPatterns = {"", "%b", "%", "Nr. %", "%b"};
    THouseRangeDesc evenList = Range(0, 0, 0);
    evenList.iNumbers = {20, 14, 12};
    THouseRangeDesc single = Range(0, 0, 2);
    single.iNumbers = {4};
    // A list of one number has equal ends, and its pattern is found at both of them.
    single.iPatterns = {"%-1"};
    THouseRangeDesc wide = Range(3, 3, 2);
    wide.iPatterns = {"%\xD0\x91"};  // a Cyrillic letter: two-byte texts only
    return {
        {{lettered}, "12..20 p0 s0 k0 %a/%a"},
        {{list}, "7..2 p3 s1 k1 %/%b [3=%b,11,11=Nr. %]"},
        {{evenList, lettered}, "20..12 p0 s0 k1 [14]; 12..20 p0 s0 k0 %a/%a"},
        {{single}, "4..4 p2 s0 k1 %-1/%-1"},
        {{wide}, "3..3 p2 s0 k0 %\xD0\x91/%\xD0\x91"},
    };
}

// The records of "housenrs.dat" read back one after the other from the
// first block, and each block's start from the index.
TEST(HouseNumberFile, RecordsAndBlockIndexRoundTrip) {
    std::vector<TLineCase> cases = CountedCases();
    for (const TLineCase& c : FileCases()) cases.push_back(c);
    for (bool twoByte : {false, true}) {
        SCOPED_TRACE(twoByte);
        // 23 nodes in blocks of four; node n stores n % 3 lines.
        std::vector<std::vector<TLineHouseRanges>> nodes(23);
        std::vector<std::string> expected;
        // The count runs on from node to node. The 23 nodes have 22 lines together, so each of the
        // 12 cases is used at least once, and nodes without lines lie between the others.
        size_t next = 0;
        for (size_t n = 0; n < nodes.size(); ++n)
            for (size_t k = 0; k < n % 3; ++k, ++next) {
                const TLineCase& c = cases[next % cases.size()];
                if (!twoByte && c.iRead.find('\xD0') != std::string::npos) {
                    // The writer refuses the Cyrillic pattern in a one-byte file. An empty line is
                    // put in its place, so that records and expected strings stay in step.
                    EXPECT_THROW(mapwriter::WriteHouseNumberData({{c.iRanges}}, false), std::invalid_argument);
                    nodes[n].push_back({});
                    expected.push_back("");
                    continue;
                }
                nodes[n].push_back(c.iRanges);
                expected.push_back(c.iRead);
            }
        test::TDataFile file(mapwriter::WriteHouseNumberData(nodes, twoByte, 2));
        CGameFileCache cache(100, 100, nullptr);
        ASSERT_EQ(cache.Attach(file.File(), 10, 32, true, false), 1);
        CHouseNumberFile houses;
        ASSERT_EQ(houses.Open(&cache, twoByte), 0);
        // The last argument of the writer is the block shift: 1 << 2 gives four nodes to a block.
        EXPECT_EQ(houses.BlockSize(), 4u);
        const THouseRangeCodes codes = houses.Codes(true, twoByte);
        // From here on the position comes only from the end of the record read last, not from the
        // index.
        int64_t bit = houses.BlockStart(0);
        size_t line = 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            if (n % 4 == 0) {
                // At every fourth node the index must name the very bit that was reached by
                // reading. A record read too long or too short would show here even if its own
                // ranges came out right.
                EXPECT_EQ(houses.BlockStart(int32_t(n / 4)), bit) << "block " << n / 4;
            }
            for (size_t k = 0; k < nodes[n].size(); ++k, ++line) {
                TLineHouseNumbers read;
                int64_t end = 0;
                // A failed read gives no end from which the next record could be read, so the test
                // has to stop.
                ASSERT_EQ(houses.ReadRecord(bit, codes, &read, &end), 0) << line;
                EXPECT_EQ(Describe(read), expected[line]) << "line " << line;
                bit = end;
            }
        }
    }
}

TEST(HouseNumberFile, TextsUsedTwiceAreIndexed) {
    THouseRangeDesc a = Range(1, 5, 1);
    a.iPatterns = {"%a"};
    THouseRangeDesc b = Range(2, 6, 0);
    b.iPatterns = {"%b"};
    test::TDataFile file(mapwriter::WriteHouseNumberData({{{a}, {a, b}}}, false));
    CGameFileCache cache(100, 100, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 32, true, false), 1);
    CHouseNumberFile houses;
    ASSERT_EQ(houses.Open(&cache, false), 0);
    // The pattern of a is used by two lines and gets a place among the texts of the file. That of
    // b is used once and is not counted there.
    ASSERT_EQ(houses.iTextCount, 1u);
    Tbuf<8> text;
    houses.Text(0, text);
    EXPECT_STREQ(text.PtrZ(), "%a");
}

TEST(HouseNumberWriter, RangesTheFormatsCannotCarry) {
    THouseRangeDesc lettered = Range(1, 5, 1);
    lettered.iPatterns = {"%a"};
    THouseRangeDesc listed = Range(0, 0, 2);
    listed.iNumbers = {1, 2};
    THouseRangeDesc twoPatterns = Range(1, 5, 1);
    // A counted range has a single pattern for all its numbers, so two different ones cannot be
    // stored.
    twoPatterns.iPatterns = {"%a", "%b"};
    THouseRangeDesc unorderedList = Range(0, 0, 2);
    // Parity 2 calls for numbers that run in one direction, and 1, 3, 2 turns back. With parity 3
    // such a list is accepted.
    unorderedList.iNumbers = {1, 3, 2};
    // A range for both sides is split into even and odd numbers, so it has to contain every
    // number.
    THouseRangeDesc bothSidesEven = Range(2, 8, 0);
    bothSidesEven.iBothSides = true;
    THouseRangeDesc plainPatterns = Range(1, 5, 1);
    // Both of these mean the plain number, so the range counts as one without patterns and even
    // the counted form accepts it.
    plainPatterns.iPatterns = {"%", ""};
    // Counted-range checks shared by both generations.
    for (const THouseRangeDesc& bad : {Range(2, 9, 0), Range(2, 8, 1), Range(-1, 3, 2), Range(1, 3, 4), bothSidesEven}) {
        // 2 to 9 ends on an odd number in an even range, 2 to 8 is even in an odd one, -1 is below
        // zero, and there is no parity 4.
        EXPECT_THROW(mapwriter::EncodeCountedRange(bad, false), std::invalid_argument);
        EXPECT_THROW(mapwriter::WriteHouseNumberData({{{bad}}}, false), std::invalid_argument);
    }
    // Texts and lists only in the house-number file.
    for (const THouseRangeDesc& r : {lettered, listed}) {
        EXPECT_THROW(mapwriter::EncodeCountedRange(r, false), std::invalid_argument);
        EXPECT_NO_THROW(mapwriter::WriteHouseNumberData({{{r}}}, false));
    }
    EXPECT_NO_THROW(mapwriter::EncodeCountedRange(plainPatterns, false));
    EXPECT_THROW(mapwriter::WriteHouseNumberData({{{twoPatterns}}}, false), std::invalid_argument);
    EXPECT_THROW(mapwriter::WriteHouseNumberData({{{unorderedList}}}, false), std::invalid_argument);

    // The stored values: scheme 1 from 5 to 9 is start 3, length 2 in either
    // form; descending, the older form starts at the lower end.
    const mapwriter::TCountedRange up = mapwriter::EncodeCountedRange(Range(5, 9, 1), false);
    EXPECT_EQ(up.iFlags, 2u);
    EXPECT_EQ(up.iStart, 3u);
    EXPECT_EQ(up.iLength, 2u);
    const mapwriter::TCountedRange down = mapwriter::EncodeCountedRange(Range(9, 5, 1), false);
    // The lowest flag bit marks a descending range. With it the older form can store the lower
    // end, 5, and still give back 9 to 5.
    EXPECT_EQ(down.iFlags, 3u);
    EXPECT_EQ(down.iStart, 3u);
    // The other form starts at the first number of the range: (9 + 1) / 2 = 5.
    EXPECT_EQ(mapwriter::EncodeCountedRange(Range(9, 5, 1), true).iStart, 5u);
    // Value codes: below 2 the value itself; 6 is the code 3 and the bits 0, 1.
    EXPECT_EQ(mapwriter::HouseValueSymbol(1), 1u);
    EXPECT_EQ(mapwriter::HouseValueSymbol(6), 3u);
    // 6 is 110 in binary. The code 3 gives the number of digits, so the leading 1 need not be
    // stored; the other two go out lowest first and read as 2 in the first byte.
    mapwriter::TBitBuffer bits;
    mapwriter::PutHouseValueBits(bits, 6);
    ASSERT_EQ(bits.BitCount(), 2u);
    EXPECT_EQ(bits.Bytes()[0] & 3, 2);
}

// Junction-lane sections come before the house-number sections of a node:
// both are read back from the line list (type 10 and 11).
TEST(HouseNumberSections, AfterTheJunctionLanes) {
    test::TNetworkDesc desc = test::NodesInARow(4);
    desc.iFeatures = 0x100 | 0x10000000;
    desc.iExtraFlags = 0x40000000;
    desc.iHasFlagsTable = true;
    mapwriter::TLineDesc line;
    line.iClass = 3;
    line.iLength = 50;
    line.iFlags = 0x2000;
    mapwriter::TJunctionLaneEntryDesc entry;
    entry.iFrom = 2;
    entry.iTo = -1;
    entry.iItems = {{5, true, {0, 2, 3, 9}}, {1, false, {}}};
    line.iJunctionLanes.iExtra[0] = 4;
    line.iJunctionLanes.iExtra[1] = -1;
    line.iJunctionLanes.iEntries = {entry, entry};
    // The second entry now differs from the first, so a reader that returned the same entry twice
    // would be noticed.
    line.iJunctionLanes.iEntries[1].iFrom = -1;
    line.iHouseRanges = {Range(9, 5, 1, 1)};
    test::AddLine(desc, 3, 0, line);
    // 70 entries: 64 are kept, the rest read past.
    line.iJunctionLanes.iEntries.assign(70, entry);
    line.iHouseRanges = {Range(2, 8, 0), Range(3, 3, 2)};
    test::AddLine(desc, 3, 1, line);
    // Without this flag the line reads as having no junction lanes, although the description still
    // holds the 70 entries.
    line.iFlags = 0;
    line.iHouseRanges = {Range(6, 6, 3)};
    test::AddLine(desc, 3, 2, line);
    test::TRoadNetwork net(desc);
    CLineReader& reader = net.iLinesReader;
    const TLineFileInfo info = net.LineInfo();
    THouseRangeCodes codes;
    codes.iCount = info.iHouseNumberCountTable;
    codes.iFlags = info.iHouseNumberFlagsTable;
    codes.iStart = info.iHouseNumberStartTable;
    // The table named for the end is the one that codes the length of a range.
    codes.iLength = info.iHouseNumberEndTable;
    codes.iSides = true;

    auto lanes = std::make_unique<TJunctionLanes>();
    TLineRec rec;
    ASSERT_EQ(reader.ReadJunctionLanes(net.Node(3), 0, rec, *lanes), 2);
    EXPECT_EQ(rec.iTo, 0);
    EXPECT_EQ(lanes->iExtra[0], 4);
    EXPECT_EQ(lanes->iExtra[1], -1);
    EXPECT_EQ(lanes->iEntries[0].iFrom, 2);
    EXPECT_EQ(lanes->iEntries[0].iTo, -1);
    EXPECT_EQ(lanes->iEntries[1].iFrom, -1);
    ASSERT_EQ(lanes->iEntries[0].iItemCount, 2);
    const TJunctionLaneItem& item = lanes->iEntries[0].iItems[0];
    EXPECT_EQ(item.iValue, 5u);
    EXPECT_EQ(item.iBit, 1);
    ASSERT_EQ(item.iLaneCount, 4);
    EXPECT_EQ(item.iLanes[2], 3u);
    EXPECT_EQ(item.iLanes[3], 9u);
    EXPECT_EQ(lanes->iEntries[0].iItems[1].iLaneCount, 0);
    // The six entries beyond 64 are not kept but must still be read, or the house-number sections
    // behind them would be read from the wrong bit.
    EXPECT_EQ(reader.ReadJunctionLanes(net.Node(3), 1, rec, *lanes), 64);
    EXPECT_EQ(reader.ReadJunctionLanes(net.Node(3), 2, rec, *lanes), 0);
    // From its lower end a line has no record of its own, and -1 says so.
    EXPECT_EQ(reader.ReadJunctionLanes(net.Node(0), 3, rec, *lanes), -1);  // stored at node 3

    TLineHouseNumbers ranges;
    EXPECT_EQ(reader.ReadHouseNumberSection(net.Node(3), 0, codes, ranges), 1);
    EXPECT_EQ(Describe(ranges), "9..5 p1 s1 k0");
    // The same object is filled again. Two ranges and not three show that the one from the
    // previous read is gone.
    EXPECT_EQ(reader.ReadHouseNumberSection(net.Node(3), 1, codes, ranges), 2);
    EXPECT_EQ(Describe(ranges), "2..8 p0 s0 k0; 3..3 p2 s0 k0");
    EXPECT_EQ(reader.ReadHouseNumberSection(net.Node(3), 2, codes, ranges), 1);
    EXPECT_EQ(Describe(ranges), "6..6 p3 s0 k0");
    EXPECT_EQ(reader.ReadHouseNumberSection(net.Node(3), 3, codes, ranges), -9000);
    // Without the flags code the section cannot be read.
    codes.iFlags = nullptr;
    EXPECT_EQ(reader.ReadHouseNumberSection(net.Node(3), 0, codes, ranges), -9000);
    EXPECT_EQ(ranges.RangeCount(), 0);
}

// A written map of either generation: node 5 stores its lines to 1, 2 and 3,
// node 4 its line to 0; node 3's line to 2 has no numbers.
class HouseNumbersOnAMap : public testing::TestWithParam<int32_t> {
protected:
    // aAtFive needs three entries, for the lines from node 5 to 1, 2 and 3. aDamage may alter the
    // bytes of housenrs.dat before they are stored; it is not called for versions below 790, which
    // have no such file.
    void Write(const std::vector<TLineHouseRanges>& aAtFive, const TLineHouseRanges& aAtFour,
               std::function<void(mapwriter::TBytes&)> aDamage = nullptr) {
        const int32_t version = GetParam();
        test::TNetworkDesc desc = test::NodesInARow(6);
        desc.iVersion = version;
        desc.iFeatures = 0x100 | 0x1000;
        mapwriter::TLineDesc line;
        line.iClass = 3;
        line.iLength = 100;
        for (size_t k = 0; k < 3; ++k) {
            // The ranges go to one place or the other, so a reader that looks in the place of the
            // other generation finds none.
            line.iHouseRanges = version < 790 ? aAtFive[k] : TLineHouseRanges();
            test::AddLine(desc, 5, int32_t(k) + 1, line);
        }
        line.iHouseRanges = version < 790 ? aAtFour : TLineHouseRanges();
        test::AddLine(desc, 4, 0, line);
        line.iHouseRanges.clear();
        test::AddLine(desc, 3, 2, line);
        iNet = std::make_unique<test::TRoadNetwork>(desc);
        ASSERT_EQ(iPool.Init(), 0);
        test::TMapFolder folder(iRoot, "map");
        mapwriter::TMapInfoDesc info = test::NetworkMapInfo(*iNet);
        info.iVersion = version;
        folder.Write(info);
        folder.Put("cnode.dat", iNet->iFiles.iNodeFile);
        folder.Put("cline.dat", iNet->iFiles.iLineFile);
        if (version >= 790) {
            // The records of the lines each node stores, in list order.
            std::vector<std::vector<TLineHouseRanges>> nodes(6);
            // Lines without numbers need their empty record as well: a record is reached by
            // passing over those before it, so a missing one would shift all that follow.
            nodes[2] = {{}};                           // 2-1
            nodes[3] = {{}};                           // 3-2
            nodes[4] = {aAtFour};                      // 4-0
            nodes[5] = {aAtFive[0], aAtFive[1], aAtFive[2]};
            // With the shift 2, nodes 4 and 5 share the second block, which the test of the
            // remembered position relies on.
            mapwriter::TBytes file = mapwriter::WriteHouseNumberData(nodes, false, 2);
            if (aDamage) aDamage(file);
            folder.Put("housenrs.dat", file);
        }
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        ASSERT_EQ(iData->Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    }
    TNodeRec Node(int32_t aId) {
        TNodeRec n;
        EXPECT_NE(iData->ReadNode(aId, &n), nullptr);
        return n;
    }
    std::string Read(int32_t aNode, int32_t aOther, TLineHouseNumbers& aOut) {
        const int32_t index = iData->FindLineIndexAtNode(aNode, aOther);
        const int32_t n = iData->ReadLineHouseNumbers(Node(aNode), index, aOut);
        // A line without ranges gives an empty string and a failed read gives an error text, so
        // one comparison tells the two apart.
        return n < 0 ? "error " + std::to_string(n) : Describe(aOut);
    }

    // The order of the members matters. They are destroyed from the last to the first, so iData
    // goes before the pool it works with and before the folder that holds its files.
    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    std::unique_ptr<test::TRoadNetwork> iNet;
    std::unique_ptr<CData> iData;
};

TEST_P(HouseNumbersOnAMap, RangesReadBackFromEitherEnd) {
    const std::vector<TLineCase> cases = CountedCases();
    // The network gives node 5 a line to 1, 2, 3 (node 2 also has 2-1 and 3-2).
    Write({cases[0].iRanges, cases[2].iRanges, cases[4].iRanges}, cases[1].iRanges);
    TLineHouseNumbers line;
    EXPECT_EQ(Read(5, 1, line), cases[0].iRead);
    EXPECT_EQ(line.iLine, MakeRoadID(5, iData->FindLineIndexAtNode(5, 1)));
    ASSERT_EQ(line.iPoints.Count(), 2);
    // The shape starts at the node that stores the line, here 5.
    EXPECT_EQ(line.iPoints[0], TPoint(Node(5).iX, Node(5).iY));
    EXPECT_GT(line.iLength, 0);
    EXPECT_EQ(Read(5, 2, line), cases[2].iRead);
    EXPECT_EQ(Read(5, 3, line), cases[4].iRead);
    // From the lower end the line's record at its higher end is read.
    EXPECT_EQ(Read(2, 5, line), cases[2].iRead);
    // The identifier names the storing end, node 5, even when the line is read from node 2, so
    // both ends give the same one.
    EXPECT_EQ(line.iLine, MakeRoadID(5, iData->FindLineIndexAtNode(5, 2)));
    EXPECT_EQ(Read(0, 4, line), cases[1].iRead);
    EXPECT_EQ(Read(4, 0, line), cases[1].iRead);
    EXPECT_EQ(Read(3, 2, line), "");
    // The first line once more, after reads at other nodes and into the same object: nothing of
    // those may remain in the result.
    EXPECT_EQ(Read(5, 1, line), cases[0].iRead);
    EXPECT_EQ(iData->ReadLineHouseNumbers(Node(5), 9, line), -9000);
}

TEST_P(HouseNumbersOnAMap, AFifthRangeIsReadPast) {
    TLineHouseRanges five;
    // The ranges are 1 to 9, 11 to 19 and so on up to 41 to 49. A line keeps four of them, so the
    // last is dropped without an error.
    for (int32_t k = 0; k < 5; ++k) five.push_back(Range(10 * k + 1, 10 * k + 9, 1));
    Write({five, {Range(2, 4, 0)}, {}}, {});
    TLineHouseNumbers line;
    EXPECT_EQ(Read(5, 1, line), "1..9 p1 s0 k0; 11..19 p1 s0 k0; 21..29 p1 s0 k0; 31..39 p1 s0 k0");
    // The numbers of this line are stored after the fifth range. They come out right only if that
    // range was read to its end.
    EXPECT_EQ(Read(5, 2, line), "2..4 p0 s0 k0");
}

TEST_P(HouseNumbersOnAMap, NumbersOfALocationAndPuttingItThere) {
    Write({{Range(1, 9, 1, 1), Range(2, 10, 0, 0)}, {}, {}}, {});
    TLocation loc;
    loc.iKind = ELocationOnLine;
    loc.SetNode(Node(5));
    loc.SetSecondNode(Node(1));
    ASSERT_GE(iData->ReadLineToNode(&loc.iLine, loc.iNode, 1, ELineReadPlain), 0);
    // The location sits at node 5, where the line starts, so the lowest number of each range is
    // the nearest: 1 and 2.
    loc.iPoint = TPoint(Node(5).iX, Node(5).iY);
    CSimpleArray<THouseNumber> numbers;
    ASSERT_EQ(iData->GetLineHouseNumbers(loc, numbers), 2);
    EXPECT_STREQ(Tbuf<8>(numbers[0].iText).PtrZ(), "1");
    EXPECT_STREQ(Tbuf<8>(numbers[1].iText).PtrZ(), "2");
    EXPECT_EQ(numbers[0].iMatch, 3);
    // With a house-number text: the numbers that match it.
    loc.iHouseNumber.iText.CopyZ("7");
    ASSERT_EQ(iData->GetLineHouseNumbers(loc, numbers), 1);
    // A copy is needed, because the list is filled again further down while this number is used to
    // the end of the test.
    const THouseNumber seven = numbers[0];
    EXPECT_STREQ(Tbuf<8>(seven.iText).PtrZ(), "7");
    EXPECT_EQ(seven.iSide, 1);

    TLocation street;
    street.iKind = ELocationStreet;
    street.iName.CopyZ("High Street - Low Road");
    ASSERT_EQ(iData->ApplyHouseNumber(street, seven, 0), 0);
    EXPECT_EQ(street.iKind, ELocationOnLine);
    // The name is cut at the dash, so the first of the two streets remains.
    EXPECT_STREQ(Tbuf<64>(street.iName).PtrZ(), "High Street");
    EXPECT_STREQ(Tbuf<8>(street.iHouseNumber.iText).PtrZ(), "7");
    // The street came without nodes. Both are found from the line identifier that the house number
    // carries.
    EXPECT_EQ(street.iNode.iId, 5);
    EXPECT_EQ(street.iSecondNode.iId, 1);
    // On the line, near the number (which lies beside it).
    EXPECT_LT(MapDistance(street.iPoint, seven.iPosition), 15);
    // The line record is not loaded. Code that needs it has to read it first, as was done for loc
    // above.
    EXPECT_EQ(street.iLine.iData, nullptr);

    // A line without numbers, and a location kind without a line.
    TLocation other = loc;
    other.SetSecondNode(Node(3));
    ASSERT_GE(iData->ReadLineToNode(&other.iLine, other.iNode, 3, ELineReadPlain), 0);
    // The text 7 was copied from loc and finds nothing here. A line without numbers answers -1,
    // while a location kind that has no line answers 0.
    EXPECT_EQ(iData->GetLineHouseNumbers(other, numbers), -1);
    other.iKind = ELocationNode;
    EXPECT_EQ(iData->GetLineHouseNumbers(other, numbers), 0);
    THouseNumber nowhere = seven;
    // Node 5 has no line with index 13, so the number cannot be put anywhere and the call ends in
    // a read error.
    nowhere.iLine = MakeRoadID(5, 13);
    EXPECT_EQ(iData->ApplyHouseNumber(street, nowhere, 0), -9000);
}

// The numbers are placed along their line's shape: a read that cannot hold
// the shape (or the ranges) fails with -4 and keeps nothing, never ranges
// without a line to place them on.
TEST_P(HouseNumbersOnAMap, WithoutMemoryForTheShapeTheReadFails) {
    Write({{Range(1, 9, 1, 1), Range(2, 10, 0, 0)}, {}, {Range(3, 7, 1)}}, {});
    // The first pair reads from the storing node, the second from the lower end, whose record has
    // to be looked up at node 5.
    for (const std::pair<int32_t, int32_t> ends : {std::pair{5, 1}, std::pair{3, 5}}) {
        const int32_t node = ends.first, other = ends.second;
        SCOPED_TRACE(testing::Message() << "from " << node << " to " << other);
        TLineHouseNumbers whole;
        const std::string clean = Read(node, other, whole);
        ASSERT_EQ(whole.iPoints.Count(), 2);
        ASSERT_GT(whole.RangeCount(), 0);
        int32_t failures = 0;
        // The function returns true as long as a failed allocation made the read fail. The first
        // run that succeeds ends the series, so there is one run more than there are failures.
        const int32_t runs = test::ForEachAllocationFailure([&] {
            TLineHouseNumbers line;
            const std::string got = Read(node, other, line);
            if (got == "error -4") {
                ++failures;
                EXPECT_EQ(line.RangeCount(), 0);
                EXPECT_EQ(line.iPoints.Count(), 0);
                EXPECT_EQ(line.iLine, KNoRoad);
                return true;
            }
            // A read that does not report the error has to be complete; fewer ranges or points
            // without an error would be caught here.
            EXPECT_EQ(got, clean);
            EXPECT_EQ(line.iLine, whole.iLine);
            EXPECT_EQ(line.iLength, whole.iLength);
            EXPECT_EQ(line.iPoints.Count(), 2);
            return false;
        });
        // At least the shape's points and their copies.
        EXPECT_GE(failures, 2);
        EXPECT_EQ(runs, failures + 1);
    }
}

// One version on each side of 790, where the numbers move from the line file into housenrs.dat.
INSTANTIATE_TEST_SUITE_P(Generations, HouseNumbersOnAMap, testing::Values(780, 800),
                         [](const testing::TestParamInfo<int32_t>& aInfo) { return "v" + std::to_string(aInfo.param); });

// From version 790: texts and lists, the remembered position, corrupt records.
class HouseNumberFileOnAMap : public HouseNumbersOnAMap {};

TEST_P(HouseNumberFileOnAMap, TextsListsAndTheRememberedPosition) {
    const std::vector<TLineCase> cases = FileCases();
    Write({cases[0].iRanges, cases[1].iRanges, cases[2].iRanges}, cases[3].iRanges);
    TLineHouseNumbers line;
    EXPECT_EQ(Read(5, 1, line), cases[0].iRead);
    CHouseNumberFile* file = iData->HouseNumbers();
    ASSERT_NE(file, nullptr);
    // Copied, because the next read overwrites the remembered position.
    const CHouseNumberFile::TLastRecord first = file->iLast;
    EXPECT_EQ(first.iNode, 5);
    EXPECT_EQ(first.iLine, 0);
    // The next line of the node continues where the last record ended.
    EXPECT_EQ(Read(5, 2, line), cases[1].iRead);
    EXPECT_EQ(file->iLast.iLine, 1);
    EXPECT_EQ(file->iLast.iStart, first.iEnd);
    EXPECT_EQ(Read(5, 3, line), cases[2].iRead);
    // Going back starts again at the block.
    EXPECT_EQ(Read(5, 1, line), cases[0].iRead);
    // Node 4 is in the same block as node 5 but comes before it, so the position remembered for
    // node 5 cannot be used here either.
    EXPECT_EQ(Read(4, 0, line), cases[3].iRead);
    EXPECT_EQ(file->iLast.iNode, 4);
}

TEST_P(HouseNumberFileOnAMap, ACorruptRecordIsAReadError) {
    const std::vector<TLineCase> cases = FileCases();
    // Cut inside the last records.
    Write({cases[0].iRanges, cases[1].iRanges, cases[2].iRanges}, cases[3].iRanges,
          [](mapwriter::TBytes& aFile) { aFile.resize(aFile.size() - 12); });
    TLineHouseNumbers line;
    // The line to node 3 has the last record of the file, so the cut falls on it.
    EXPECT_EQ(Read(5, 3, line), "error -9000");
    EXPECT_EQ(line.RangeCount(), 0);
    // -1 means that no position is remembered. The next read then starts at its block instead of
    // going on from a record that could not be read.
    EXPECT_EQ(iData->HouseNumbers()->iLast.iNode, -1);
}

// Texts and lists exist only in housenrs.dat, so version 780 is left out; its line file takes
// counted ranges without patterns.
INSTANTIATE_TEST_SUITE_P(Generations, HouseNumberFileOnAMap, testing::Values(800),
                         [](const testing::TestParamInfo<int32_t>& aInfo) { return "v" + std::to_string(aInfo.param); });

} // namespace
