/*
 * Writes small house number files in memory, opens them through a file cache and checks that the
 * header values, texts and tables read back as written. Each test attaches the data file to a
 * cache first, since the reader is opened on the cache and not on the file. A malformed file must
 * give -9000 and a failed allocation -4, so the two causes stay distinguishable.
 */
#include <gtest/gtest.h>

#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/HouseNumbers.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/HouseNumberWriter.h"

namespace {

// The header values all differ, so a reader that swaps two fields fails the comparison. All six
// tables point to the one code. The third text has a character above 0xFF only in the two-byte
// form.
std::vector<uint8_t> Written(bool aTwoByte, const mapwriter::THuffmanCode& aCode) {
    mapwriter::THouseNumberHeader h;
    h.iIndexStart = 1234;
    h.iBase = 77;
    h.iIndexBits = 11;
    h.iBlockShift = 5;
    h.iBlockSlope = 900;
    h.iBias = 3;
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
        // The header stores a shift: 5 gives blocks of 1 << 5 = 32.
        EXPECT_EQ(houses.BlockSize(), 32u);
        EXPECT_EQ(houses.iBlockSlope, 900u);
        EXPECT_EQ(houses.iBias, 3u);
        Tbuf<32> text;
        ASSERT_TRUE(houses.Text(1, text));
        EXPECT_STREQ(text.PtrZ(), "12a");
        ASSERT_TRUE(houses.Text(2, text));
        EXPECT_EQ(text.CharAt(1), twoByte ? 0x411u : uint32_t('b'));
        // An empty text is a valid entry and succeeds with length 0, while index 4, equal to the
        // count, is refused.
        ASSERT_TRUE(houses.Text(3, text));
        EXPECT_EQ(text.Length(), 0);
        EXPECT_FALSE(houses.Text(4, text));
        for (int32_t t = 0; t < CHouseNumberFile::ETableCount; ++t) EXPECT_NE(houses.Table(t), nullptr);
    }
}

TEST(HouseNumbers, ShortOrCorruptFilesAreRefused) {
    const mapwriter::THuffmanCode code = mapwriter::THuffmanCode::FromCounts({{1, 1}, {2, 2}});
    const std::vector<uint8_t> good = Written(false, code);
    // Each cut keeps only the first bytes of a good file; the last one loses just the final 12.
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
        // The failure lasts only for this block. The reader was open before it, and a failed
        // reopening must leave it closed.
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(houses.Open(&okCache, false), -4);
        EXPECT_FALSE(houses.IsOpen());
    }
    // The same object and cache must work again after the failure.
    EXPECT_EQ(houses.Open(&okCache, false), 0);
}

} // namespace
