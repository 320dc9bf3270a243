/*
 * Checks the record helpers on small hand-made inputs: line comparison, references that mean a
 * node itself, single-bit reads, in-place limits, line-end trimming, and text lists read from a
 * map file through a file cache.
 */
#include <gtest/gtest.h>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/records/RecordArrays.h"
#include "tests/DataCore/MapTestSupport.h"

namespace {

TEST(RecordArrays, LineEqualityIgnoresFlagsCountAndData) {
    TLineRec a;
    a.iFrom = 3;
    a.iTo = 4;
    a.iDayProfiles[6] = 9;
    TLineRec b = a;
    b.iFlags = 0x80000000u;
    b.iCount = 5;
    int data = 0;
    b.iData = &data;
    EXPECT_TRUE(LineRecordsEqual(a, b));
    b.iDayProfiles[6] = 8;
    EXPECT_FALSE(LineRecordsEqual(a, b));
}

TEST(RecordArrays, SmallHelpers) {
    EXPECT_TRUE(IsNodeItself(MakeRoadID(12, 15)));
    EXPECT_FALSE(IsNodeItself(MakeRoadID(12, 14)));
    EXPECT_FALSE(IsNodeItself(KNoRoad));
    // Bits are read lowest first, so 0x02 gives 0 and then 1, and ReadBitTop returns the bit at
    // the top of the word, hence 0x80000000.
    const uint8_t bits[] = {0x02};
    TBitReader r(bits, 1);
    EXPECT_EQ(ReadBitTop(r), 0u);
    EXPECT_EQ(ReadBitTop(r), 0x80000000u);
    int32_t v = 10;
    MinInPlace(v, 4);
    EXPECT_EQ(v, 4);
    MaxInPlace(v, 7);
    EXPECT_EQ(v, 7);
    Tbuf<32> text("line\r\n\n");
    TrimLineEnds(text);
    EXPECT_STREQ(text.PtrZ(), "line");
    Tbuf<32> empty;
    TrimLineEnds(empty);
    EXPECT_EQ(empty.Length(), 0);
}

TEST(RecordArrays, MapTextLists) {
    struct TCase {
        std::vector<uint8_t> iBytes;
        int32_t iCount;
    };
    // A length word, lowest byte first, precedes texts that each end in a 0 byte. Length 8 covers
    // ab, c and def; def lacks its 0 and is not counted, which leaves 2.
    const TCase cases[] = {
        {{0, 0, 0, 0}, 0},
        {{8, 0, 0, 0, 'a', 'b', 0, 'c', 0, 'd', 'e', 'f'}, 2},  // the last text has no 0 byte
        {{9, 0, 0, 0, 'a', 0}, -1},                              // block longer than the file
        {{1, 0}, -1},                                            // no length word
    };
    for (const TCase& c : cases) {
        test::TDataFile file(c.iBytes);
        CGameFileCache cache(100, 100, nullptr);
        ASSERT_EQ(cache.Attach(file.File(), 10, 4, true, false), 1);
        CMapTextList list;
        EXPECT_EQ(list.Read(cache), c.iCount);
        if (c.iCount == 2) {
            EXPECT_STREQ(list.Text(0), "ab");
            EXPECT_STREQ(list.Text(1), "c");
        }
    }
}

} // namespace
