/*
 * Checks CGameFileCache against files whose bytes are a known function of their offset, so a wrong
 * value betrays a read from the wrong place. The tests set iPosition by hand, read, and use the
 * FileReads counter to tell a unit already held from a new trip to the file. Units are 1024 bytes
 * and live in blocks of 64, taken from a CMemBlockPool that caches may share, or from the heap
 * when the pool pointer is null. File and pool are declared before the cache, so they outlive it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"

namespace {

// The division breaks the repeat every 256 bytes. With aOffset * 7 alone, offsets 0 and 1024 would
// hold the same byte and a read from the wrong unit would pass; with it they hold 0 and 4.
uint8_t ByteAt(int32_t aOffset) { return uint8_t(aOffset * 7 + aOffset / 251); }

std::vector<uint8_t> Pattern(int32_t aSize) {
    std::vector<uint8_t> bytes(size_t(aSize), 0);
    for (int32_t i = 0; i < aSize; ++i) bytes[size_t(i)] = ByteAt(i);
    return bytes;
}

// Reads one byte at aOffset through the cache; false when it is wrong.
bool ReadsRight(CGameFileCache& aCache, int32_t aOffset) {
    aCache.iPosition = aOffset;
    uint8_t b = 0;
    return aCache.Read(1, &b, 0) == 1 && b == ByteAt(aOffset);
}

// 300 whole units and a last one of 100 bytes, so the file ends inside a unit.
constexpr int32_t KFileSize = 300 * 1024 + 100;

TEST(GameFileCache, ReadsAcrossUnitsAndStopsAtTheEnd) {
    test::TDataFile file(Pattern(KFileSize));
    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 1, false, false), 1);
    EXPECT_EQ(cache.Capacity(), 64);  // one unit asked, one block's worth given
    EXPECT_EQ(cache.iFileSize, KFileSize);

    uint8_t four[4] = {};
    // Bytes 1022 to 1025 lie in units 0 and 1, so this one call has to fetch both: two file reads.
    cache.iPosition = 1022;
    EXPECT_EQ(cache.Read(4, four, 0), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four[i], ByteAt(1022 + i));
    EXPECT_EQ(cache.iPosition, 1026);
    EXPECT_EQ(cache.FileReads(), 2);

    cache.iPosition = KFileSize;
    EXPECT_EQ(cache.Read(4, four, 0), 0);
    EXPECT_EQ(cache.iPosition, KFileSize);
    cache.iPosition = KFileSize - 2;
    EXPECT_EQ(cache.Read(4, four, 0), 2);
    EXPECT_EQ(four[1], ByteAt(KFileSize - 1));

    // A capacity beyond the count lets the copy run on to the end of the unit.
    std::vector<uint8_t> buffer(2048);
    // Offset 2000 is in unit 1, which ends at 2048, so 48 bytes arrive though 10 were asked for.
    // The buffer must be as large as the capacity passed, not just the count.
    cache.iPosition = 2000;
    EXPECT_EQ(cache.Read(10, buffer.data(), 2048), 48);
    EXPECT_EQ(buffer[47], ByteAt(2047));

    EXPECT_EQ(cache.Seek(-10), 2038);
    EXPECT_EQ(cache.Seek(KFileSize), 2038);  // outside the file: unchanged
}

TEST(GameFileCache, LeastRecentlyUsedUnitIsReplaced) {
    test::TDataFile file(Pattern(KFileSize));
    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 64, false, false), 1);
    for (int32_t unit = 0; unit < 64; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024 + 5));
    ASSERT_TRUE(ReadsRight(cache, 1 * 1024));  // unit 1 is now recent, unit 0 the oldest
    EXPECT_EQ(cache.FileReads(), 64);
    ASSERT_TRUE(ReadsRight(cache, 64 * 1024));  // a 65th unit
    EXPECT_EQ(cache.FileReads(), 65);
    EXPECT_EQ(cache.UnitsInUse(), 64);
    // Unit 1 is checked before unit 0, because reading unit 0 back pushes out another unit in its
    // turn.
    ASSERT_TRUE(ReadsRight(cache, 1 * 1024 + 9));
    EXPECT_EQ(cache.FileReads(), 65);  // still held
    ASSERT_TRUE(ReadsRight(cache, 0));
    EXPECT_EQ(cache.FileReads(), 66);  // unit 0 went and is read again
    // The index stays ordered by offset, highest first.
    for (int32_t i = 1; i < cache.FilledUnits(); ++i) EXPECT_GT(cache.IndexOffset(i - 1), cache.IndexOffset(i));
}

TEST(GameFileCache, GetDataPointsIntoAUnitOrCopies) {
    test::TDataFile file(Pattern(KFileSize));
    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 64, true, false), 1);
    const uint8_t* data = nullptr;
    int32_t accessible = 0;
    cache.iPosition = 5000;
    // Unit 4 spans 4096 to 5119. All 120 bytes left in it are handed out, not just the 16 asked
    // for, and the position moves by the amount returned.
    EXPECT_EQ(cache.GetData(16, data, accessible), 5120 - 5000);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[15], ByteAt(5015));
    EXPECT_GE(accessible, 120);
    EXPECT_EQ(cache.iPosition, 5120);

    cache.iPosition = 5100;  // 40 bytes across a unit boundary: a copy
    // 5100 + 40 passes the boundary at 5120. A copy returns exactly the count, with at least 4
    // more accessible bytes behind it.
    EXPECT_EQ(cache.GetData(40, data, accessible), 40);
    EXPECT_EQ(data[39], ByteAt(5139));
    EXPECT_GE(accessible, 44);
    EXPECT_EQ(cache.iPosition, 5140);

    cache.iPosition = 10;  // longer than two units: the large scratch buffer
    EXPECT_EQ(cache.GetData(5000, data, accessible), 5000);
    EXPECT_EQ(data[4999], ByteAt(5009));
    EXPECT_GE(accessible, 5004);

    cache.iPosition = KFileSize - 3;
    EXPECT_EQ(cache.GetData(16, data, accessible), 3);
    cache.iPosition = KFileSize;
    EXPECT_EQ(cache.GetData(16, data, accessible), 0);
    EXPECT_EQ(data, nullptr);
}

TEST(GameFileCache, ReduceMemoryAndTrimKeepTheRecentUnits) {
    test::TDataFile file(Pattern(KFileSize));
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CGameFileCache cache(10, 1000, &pool);
    ASSERT_EQ(cache.Attach(file.File(), 10, 192, false, false), 1);
    for (int32_t unit = 0; unit < 192; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024));
    EXPECT_EQ(cache.BlocksHeld(), 3);
    EXPECT_EQ(cache.MemoryUsed(), 192 * 16 + 3 * 65536);

    EXPECT_EQ(cache.ReduceMemory(1), 1);  // three blocks: two stay
    EXPECT_EQ(cache.BlocksHeld(), 2);
    EXPECT_EQ(cache.UnitsInUse(), 128);
    EXPECT_EQ(cache.Capacity(), 192);  // it may grow back
    // The 128 most recent units (64..191) stayed, whatever slot they were in.
    const int32_t reads = cache.FileReads();
    // Blocks are given up whole but units are kept by age. An unchanged read count shows that the
    // survivors' bytes are still found, wherever they now lie.
    for (int32_t unit = 64; unit < 192; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024 + 3));
    EXPECT_EQ(cache.FileReads(), reads);

    EXPECT_EQ(cache.ReduceMemory(3), 1);  // two blocks, level 3: none stays
    EXPECT_EQ(cache.BlocksHeld(), 0);
    EXPECT_EQ(pool.UsedCount(), 0);

    // Trim to one block: the units used last are the ones kept.
    for (int32_t unit = 0; unit < 192; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024));
    // Touching units 10 to 0 last makes them the most recent, so the 64 kept are these 11 and
    // units 139 to 191. Without this pass units 128 to 191 would stay.
    for (int32_t unit = 10; unit >= 0; --unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024));
    EXPECT_EQ(cache.Trim(100), 2 * 65536 + 0);  // rounded down to 64 units
    EXPECT_EQ(cache.Capacity(), 64);
    const int32_t before = cache.FileReads();
    for (int32_t unit = 0; unit <= 10; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024 + 1));
    EXPECT_EQ(cache.FileReads(), before);
    EXPECT_EQ(cache.Resize(0x200000, 256), 1);
    EXPECT_EQ(cache.Capacity(), 256);
    EXPECT_GT(cache.Clear(), 0);
    EXPECT_EQ(cache.UnitsInUse(), 0);
    EXPECT_TRUE(ReadsRight(cache, 77777));
}

TEST(GameFileCache, PoolMovesTheCachesBlocks) {
    test::TDataFile file(Pattern(KFileSize));
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CGameFileCache early(10, 1000, &pool), cache(10, 1000, &pool);
    ASSERT_EQ(early.Attach(file.File(), 10, 64, false, false), 1);
    ASSERT_TRUE(ReadsRight(early, 0));  // takes the first block
    ASSERT_EQ(cache.Attach(file.File(), 10, 64, false, false), 1);
    for (int32_t unit = 0; unit < 64; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024));
    early.Release();
    // The release leaves a hole before the second cache's block, and Compact moves that block of
    // 65536 bytes. The cache must follow the move: the reads below have to succeed without the
    // file.
    EXPECT_EQ(pool.Compact(), 65536);
    EXPECT_EQ(pool.EntryCount(), 1);
    const int32_t reads = cache.FileReads();
    for (int32_t unit = 0; unit < 64; ++unit) ASSERT_TRUE(ReadsRight(cache, unit * 1024 + 100));
    EXPECT_EQ(cache.FileReads(), reads);
}

TEST(GameFileCache, WritesGoThroughToTheFile) {
    std::vector<uint8_t> original = Pattern(3000);
    test::TDataFile file(original, true);
    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 64, false, true), 1);
    // Unit 2 holds only bytes 2048 to 2999 now. The append at 3000 lands in the same unit, so a
    // stale cached copy would show up in the read back below.
    ASSERT_TRUE(ReadsRight(cache, 2999));  // the short last unit is cached

    const std::string inside = "across a unit boundary";
    cache.iPosition = 1020;
    EXPECT_EQ(cache.Write(inside.data(), int32_t(inside.size())), 0);
    const std::string tail = "appended past the end";
    cache.iPosition = 3000;
    EXPECT_EQ(cache.Write(tail.data(), int32_t(tail.size())), 0);
    EXPECT_EQ(cache.iFileSize, 3000 + int32_t(tail.size()));

    std::string expected(original.begin(), original.end());
    expected.replace(1020, inside.size(), inside);
    expected += tail;
    EXPECT_EQ(file.Contents(), expected);
    std::vector<char> back(expected.size());
    cache.iPosition = 0;
    EXPECT_EQ(cache.Read(int32_t(back.size()), back.data(), 0), int32_t(back.size()));
    EXPECT_EQ(std::string(back.begin(), back.end()), expected);

    CGameFileCache readOnly(10, 1000, nullptr);
    ASSERT_EQ(readOnly.Attach(file.File(), 10, 64, false, false), 1);
    EXPECT_EQ(readOnly.Write("x", 1), -23);
}

TEST(GameFileCache, WithoutMemoryItReadsStraightFromTheFile) {
    test::TDataFile file(Pattern(KFileSize));
    CGameFileCache direct(10, 1000, nullptr);
    ASSERT_EQ(direct.Attach(file.File(), 10, 0, false, false), 1);  // no slots at all
    EXPECT_FALSE(direct.HasSlotTable());
    EXPECT_TRUE(ReadsRight(direct, 4321));
    EXPECT_EQ(direct.Resize(0, 64), 0);

    test::ScopedFreeMemory memory(100 * 1024);  // too little for a heap block
    CGameFileCache starved(10, 1000, nullptr);
    // Attach succeeds even so. The shortage shows at the first read, which goes to the file and
    // leaves no unit in use.
    ASSERT_EQ(starved.Attach(file.File(), 10, 64, false, false), 1);
    EXPECT_TRUE(ReadsRight(starved, 70000));
    EXPECT_EQ(starved.UnitsInUse(), 0);

    // The lambda returns true when Attach fails. Three allocations fail once each and the fourth
    // run succeeds, so a further allocation in Attach changes the expected number.
    const int32_t runs = test::ForEachAllocationFailure([&] {
        CGameFileCache cache(10, 1000, nullptr);
        return cache.Attach(file.File(), 10, 64, true, false) == 0;
    });
    EXPECT_EQ(runs, 4);  // slot table, index, scratch buffer
}

TEST(GameFileCache, PrefetchStopsAtItsTimeLimit) {
    test::ScopedVirtualClock clock;
    test::TDataFile file(Pattern(KFileSize));
    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 64, false, false), 1);
    // The start is inside unit 10. The unit is fetched whole and the position goes to the start of
    // unit 11, 11264, not to 10257 + 1024.
    int32_t position = 10 * 1024 + 17, done = 0;
    EXPECT_EQ(cache.Prefetch(&position, &done, 0), 1);  // the limit passes after one unit
    EXPECT_EQ(position, 11 * 1024);
    EXPECT_EQ(done, 1);
    // A limit of -1 means no limit. The call adds to done instead of setting it, and returns 0
    // where running out of time gave 1.
    EXPECT_EQ(cache.Prefetch(&position, &done, -1), 0);
    EXPECT_EQ(done, 1 + 64);  // at most the capacity in one call
    EXPECT_EQ(cache.FileReads(), 0);  // reset at the end
    test::ScopedFreeMemory memory(1 << 20);
    int32_t again = 0, count = 0;
    EXPECT_EQ(cache.Prefetch(&again, &count, -1), 0);
    EXPECT_EQ(count, 0);  // below 4 MB free nothing is fetched
}

TEST(GameFileCache, CachedFileRecord) {
    test::TDataFile file(Pattern(5000));
    TCachedFile record(207, 16000, nullptr);
    EXPECT_EQ(OpenCachedFile(record, Tbuf<64>("no-such-file.dat"), nullptr, 10, 64), 0);
    ASSERT_EQ(OpenCachedFile(record, Tbuf<512>(file.SysPath().c_str()), nullptr, 10, 64), 1);
    record.iCache.iPosition = 1000;
    uint32_t word = 0;
    // The word is built low byte first: 0x5B, 0x62, 0x69 and 0x70 at offsets 1000 to 1003 make
    // 0x7069625B.
    EXPECT_EQ(ReadRecordWord(word, record), 4);
    EXPECT_EQ(word, uint32_t(ByteAt(1000)) | uint32_t(ByteAt(1001)) << 8 | uint32_t(ByteAt(1002)) << 16 |
                        uint32_t(ByteAt(1003)) << 24);
    CloseCachedFile(record);
    EXPECT_FALSE(record.iCache.IsAttached());
    EXPECT_FALSE(record.iFile.IsOpen());
}

} // namespace
