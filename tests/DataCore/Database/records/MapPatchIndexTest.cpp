/*
 * Checks CMapPatchIndex, which tells whether an id is marked from pages of 2048 ids, each read
 * from the index file when first asked for. The tests put an index file into a temporary folder,
 * open it through the fixture, then compare the answers with the counters for loads, queries and
 * failures. A bad header or table makes the open fail, while a bad page entry costs only its own
 * page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/records/MapPatchIndex.h"
#include "foundation/active/Errors.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/MapPatchWriter.h"

namespace {

// Stores the word lowest byte first, as the index file has it: 0x12345678 at 0 becomes 78 56 34
// 12. The vector must already hold four bytes from aAt on, since nothing here grows it.
void PutWord(std::vector<uint8_t>& aBytes, size_t aAt, uint32_t aWord) {
    for (int i = 0; i < 4; ++i) aBytes[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
}

// An index file in a temporary folder and an index over a block pool.
class MapPatchIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    int32_t OpenBytes(const std::vector<uint8_t>& aBytes) {
        test::WriteBytes(iFolder.Os("patch.idx"), std::string(aBytes.begin(), aBytes.end()));
        return iIndex.Open(Tbuf<512>(iFolder.Sys("patch.idx").c_str()));
    }
    // A marked id belongs to page id / 2048, so aPages must reach past the highest id: 39 * 2048 +
    // 7 needs 40 pages.
    int32_t Open(uint32_t aPages, const std::vector<uint32_t>& aMarked) {
        return OpenBytes(mapwriter::WriteMapPatchIndex(aPages, aMarked));
    }

    test::TTempFolder iFolder;
    CMemBlockPool iPool;
    // Takes the pool's address, so it is declared after iPool and destroyed before it.
    CMapPatchIndex iIndex{&iPool, 4};
};

TEST_F(MapPatchIndexTest, PagesLoadOnTheFirstQueryAndAreCounted) {
    // Page 0: 5 and 2047; page 1 empty; page 2: 2 x 2048 + 33.
    ASSERT_EQ(Open(3, {5, 2047, 2 * 2048 + 33}), 0);
    EXPECT_EQ(iIndex.PageCount(), 3u);
    EXPECT_EQ(iIndex.iPagesLoaded, 0);

    EXPECT_EQ(iIndex.IsMarked(5), 1);
    EXPECT_EQ(iIndex.iPagesLoaded, 1);
    const int32_t reads = iIndex.Cache().FileReads();
    EXPECT_EQ(iIndex.IsMarked(6), 0);
    EXPECT_EQ(iIndex.IsMarked(2047), 1);
    EXPECT_EQ(iIndex.iPagesLoaded, 1);  // the page stays loaded
    EXPECT_EQ(iIndex.Cache().FileReads(), reads);

    // 4129 is bit 33 of page 2; its neighbour 4128 must read 0, which would catch a bit position
    // that is off by one.
    EXPECT_EQ(iIndex.IsMarked(2 * 2048 + 33), 1);
    EXPECT_EQ(iIndex.IsMarked(2 * 2048 + 32), 0);
    EXPECT_EQ(iIndex.iPagesLoaded, 2);
    EXPECT_EQ(iIndex.iQueries, 5);

    // IsPatched loads too, but is not a counted query.
    EXPECT_EQ(iIndex.IsPatched(2048 + 1), 0);
    EXPECT_EQ(iIndex.iPagesLoaded, 3);
    EXPECT_EQ(iIndex.iQueries, 5);
    // Beyond the last page: no corrections, nothing loaded.
    EXPECT_EQ(iIndex.IsMarked(3 * 2048), 0);
    EXPECT_EQ(iIndex.iPagesLoaded, 3);
    EXPECT_EQ(iIndex.iLoadFailures, 0);
}

TEST_F(MapPatchIndexTest, AnEmptyPageReadsZeroWithoutLoadingBits) {
    ASSERT_EQ(Open(2, {3}), 0);
    EXPECT_EQ(iIndex.IsMarked(2048 + 3), 0);  // page 1 has no entry bytes
    EXPECT_EQ(iIndex.IsMarked(2048 + 3), 0);
    EXPECT_EQ(iIndex.iPagesLoaded, 1);
    EXPECT_EQ(iIndex.IsMarked(3), 1);
}

TEST_F(MapPatchIndexTest, OnlyStatesZeroAndFourteenAreIdle) {
    const struct {
        int32_t iState;
        int32_t iActive;
    } cases[] = {{0, 0}, {14, 0}, {1, 1}, {13, 1}, {15, 1}, {-1, 1}};
    for (const auto& c : cases) {
        iIndex.iState = c.iState;
        EXPECT_EQ(iIndex.IsActive(), c.iActive) << c.iState;
    }
}

TEST_F(MapPatchIndexTest, TrimCacheReturnsToTheConfiguredCount) {
    iIndex.TrimCache();  // no file: nothing to do
    ASSERT_EQ(Open(40, {1, 39 * 2048 + 7}), 0);
    const int32_t configured = iIndex.Cache().ConfiguredCount();
    CGameFileCache& cache = const_cast<CGameFileCache&>(iIndex.Cache());
    ASSERT_EQ(cache.Resize(cache.Reserve(), configured + 64), 1);
    ASSERT_GT(cache.Capacity(), configured);
    for (uint32_t p = 0; p < 40; ++p) iIndex.IsMarked(p * 2048 + 7);
    iIndex.TrimCache();
    EXPECT_EQ(cache.Capacity(), configured);
    EXPECT_LE(cache.UnitsInUse(), configured);
    EXPECT_EQ(iIndex.IsMarked(39 * 2048 + 7), 1);
}

TEST_F(MapPatchIndexTest, CorruptFilesAreRefused) {
    const std::vector<uint8_t> valid = mapwriter::WriteMapPatchIndex(3, {5});
    auto with = [&](size_t aAt, uint32_t aWord) {
        std::vector<uint8_t> bytes = valid;
        PutWord(bytes, aAt, aWord);
        return bytes;
    };
    // The magic is at byte 0, the version at 4, the page count at 8 and the page table from 12 on.
    // With a count of 0xFFFFFFFF, 12 + 4 * count wraps to 8 in 32 bits, so a size check of that
    // width would let it pass. The last case keeps two of the three table words.
    const struct {
        const char* iWhat;
        std::vector<uint8_t> iBytes;
    } cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(valid.begin(), valid.begin() + 11)},
        {"bad magic", with(0, 0x12345678)},
        {"other version", with(4, 2)},
        {"page table past the end", with(8, 1000)},
        {"page count overflowing", with(8, 0xFFFFFFFFu)},
        {"table cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + 12 + 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenBytes(c.iBytes), KErrCorrupt) << c.iWhat;
        EXPECT_FALSE(iIndex.IsOpen()) << c.iWhat;
        EXPECT_EQ(iIndex.IsMarked(5), 0) << c.iWhat;
    }
    EXPECT_EQ(iIndex.Open(Tbuf<512>(iFolder.Sys("missing.idx").c_str())), KErrNotFound);
}

TEST_F(MapPatchIndexTest, ABadPageEntryReadsEmpty) {
    const std::vector<uint8_t> valid = mapwriter::WriteMapPatchIndex(3, {5, 2048 + 5});
    const uint32_t size = uint32_t(valid.size());
    // A page is 2048 bits or 256 bytes, so an entry of size - 255 runs one byte past the end. The
    // table of three pages fills bytes 12 to 23, where 16 falls. 0xFFFFFF00 + 256 wraps to 0 in 32
    // bits, so a sum of that width would look in range.
    const struct {
        const char* iWhat;
        uint32_t iOffset;
    } cases[] = {{"into the header", 4}, {"into the table", 16}, {"past the end", size - 255}, {"far out", 0xFFFFFF00u}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = valid;
        PutWord(bytes, 12, c.iOffset);  // page 0's entry
        ASSERT_EQ(OpenBytes(bytes), 0) << c.iWhat;
        EXPECT_EQ(iIndex.IsMarked(5), 0) << c.iWhat;
        EXPECT_EQ(iIndex.iLoadFailures, 1) << c.iWhat;
        EXPECT_EQ(iIndex.IsMarked(5), 0) << c.iWhat;  // not read again
        EXPECT_EQ(iIndex.iLoadFailures, 1) << c.iWhat;
        EXPECT_EQ(iIndex.IsMarked(2048 + 5), 1) << c.iWhat;  // other pages still read
        iIndex.iLoadFailures = 0;
    }
}

// Unlike a bad entry, which is remembered as empty, a page that failed for lack of memory stays
// unloaded, so the same query gives 1 once allocations work again.
TEST_F(MapPatchIndexTest, APageIsAskedAgainWhenMemoryRanOut) {
    ASSERT_EQ(Open(1, {9}), 0);
    {
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(iIndex.IsMarked(9), 0);
    }
    EXPECT_EQ(iIndex.iPagesLoaded, 0);
    EXPECT_EQ(iIndex.IsMarked(9), 1);
}

} // namespace
