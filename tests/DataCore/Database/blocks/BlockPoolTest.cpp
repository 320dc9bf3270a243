#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataCore/Database/blocks/MemBlockPool.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"

namespace {

// An owner that gives back its newest block when asked and can move blocks.
class TOwner : public CMemBlockProvider {
public:
    TOwner(CMemBlockPool* aPool, int32_t aFirst, int32_t aFurther, bool aGivesBack = true)
        : CMemBlockProvider(aPool, aFirst, aFurther), iGivesBack(aGivesBack) {}
    ~TOwner() override {
        while (!iBlocks.empty()) Drop();
    }
    uint8_t* Take() {
        uint8_t* block = AllocateBlock();
        if (block) iBlocks.push_back(block);
        return block;
    }
    void Drop() {
        FreeBlock(iBlocks.back());
        iBlocks.pop_back();
    }
    int32_t ReduceMemory(int32_t aLevel) override {
        iLevels.push_back(aLevel);
        if (iGivesBack && !iBlocks.empty()) Drop();
        return 1;
    }
    int32_t RelocateBlock(uint8_t* aOld, uint8_t* aNew) override {
        for (uint8_t*& block : iBlocks) {
            if (block != aOld) continue;
            std::memcpy(aNew, aOld, KMemBlockSize);
            block = aNew;
            return 1;
        }
        return 0;
    }
    std::vector<uint8_t*> iBlocks;
    std::vector<int32_t> iLevels;
    bool iGivesBack;
};

bool IsZero(const uint8_t* aBlock) {
    for (int32_t i = 0; i < KMemBlockPayload; ++i)
        if (aBlock[i]) return false;
    return true;
}

TEST(BlockPool, BlocksAreZeroedAndReused) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    EXPECT_EQ(pool.ListCapacity(), 256);
    TOwner owner(&pool, 20, 1000);
    uint8_t* a = owner.Take();
    uint8_t* b = owner.Take();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsZero(b));
    // The first block carries the first priority; later ones the further
    // priority plus the blocks already held.
    EXPECT_EQ(pool.Entry(0).iPriority, 20u);
    EXPECT_EQ(pool.Entry(1).iPriority, 1001u);
    std::memset(a, 0x5A, KMemBlockPayload);
    owner.iBlocks.erase(owner.iBlocks.begin());
    owner.FreeBlock(a);
    EXPECT_EQ(pool.UsedCount(), 1);
    EXPECT_EQ(pool.EntryCount(), 2);
    uint8_t* again = owner.Take();
    EXPECT_EQ(again, a);  // the first free entry
    EXPECT_TRUE(IsZero(again));
    EXPECT_EQ(owner.BlocksHeld(), 2);

    TOwner heap(nullptr, 500, 500);  // without a pool: the heap
    uint8_t* own = heap.Take();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(IsZero(own));
    EXPECT_EQ(pool.EntryCount(), 2);
}

TEST(BlockPool, OutOfMemory) {
    CMemBlockPool pool;
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(pool.Init(), -4);
    }
    ASSERT_EQ(pool.Init(), 0);
    TOwner owner(&pool, 10, 10);
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(owner.Take(), nullptr);
    }
    EXPECT_EQ(owner.BlocksHeld(), 0);
    EXPECT_EQ(pool.EntryCount(), 0);
    EXPECT_NE(owner.Take(), nullptr);
}

TEST(BlockPool, UnderPressureTheHighestPriorityGivesBack) {
    test::ScopedFreeMemory memory(1 << 20);  // below the 2 MB limit
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    TOwner low(&pool, 350, 350), high(&pool, 2000, 2000), requester(&pool, 400, 400);
    // With at most 3 blocks in use nobody is asked.
    low.Take();
    high.Take();
    high.Take();
    EXPECT_NE(requester.Take(), nullptr);
    EXPECT_TRUE(low.iLevels.empty());
    EXPECT_TRUE(high.iLevels.empty());
    // From 4 blocks on, the owner of the highest priority above both 300 and
    // the request gives its newest block, which the requester then gets.
    uint8_t* newest = high.iBlocks.back();
    EXPECT_EQ(requester.Take(), newest);
    EXPECT_EQ(high.iLevels, std::vector<int32_t>{1});
    EXPECT_TRUE(low.iLevels.empty());
    EXPECT_EQ(pool.EntryCount(), 4);
}

TEST(BlockPool, LowPrioritiesAreNeverRefused) {
    test::ScopedFreeMemory memory(1 << 20);
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    TOwner stubborn(&pool, 5000, 5000, false);
    for (int i = 0; i < 4; ++i) stubborn.Take();
    TOwner route(&pool, 400, 400), nodes(&pool, 200, 200);
    EXPECT_EQ(route.Take(), nullptr);  // above 300 and nothing was given back
    EXPECT_EQ(stubborn.iLevels.size(), 1u);
    EXPECT_NE(nodes.Take(), nullptr);  // 300 and below: a new block regardless
    memory.Set(64 << 20);
    EXPECT_NE(route.Take(), nullptr);  // no pressure: granted
}

TEST(BlockPool, ManyBlocksCountAsPressure) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    TOwner big(&pool, 100, 100), greedy(&pool, 3000, 3000);
    for (int i = 0; i < 1020; ++i) ASSERT_NE(big.Take(), nullptr);
    for (int i = 0; i < 4; ++i) ASSERT_NE(greedy.Take(), nullptr);
    EXPECT_GE(pool.ListCapacity(), 1024);
    TOwner asker(&pool, 500, 500);
    EXPECT_NE(asker.Take(), nullptr);  // the greedy owner gave one back
    EXPECT_EQ(greedy.iLevels.size(), 1u);
    EXPECT_EQ(greedy.iBlocks.size(), 3u);
}

TEST(BlockPool, CompactMovesBlocksForwardAndFreesTheRest) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    TOwner first(&pool, 50, 50), second(&pool, 50, 50, false);
    first.Take();
    first.Take();
    uint8_t* kept = second.Take();
    std::memset(kept, 0x77, KMemBlockPayload);
    first.Drop();
    first.Drop();
    EXPECT_EQ(pool.EntryCount(), 3);
    EXPECT_EQ(pool.Compact(), 2 * int64_t(KMemBlockPayload));
    EXPECT_EQ(pool.EntryCount(), 1);
    ASSERT_EQ(second.iBlocks.size(), 1u);
    EXPECT_EQ(pool.Entry(0).iBlock, second.iBlocks[0]);
    EXPECT_EQ(second.iBlocks[0][KMemBlockPayload - 1], 0x77);
}

TEST(BlockPool, ReduceMemoryAsksTheLowestPriorityAbove100First) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    TOwner flags(&pool, 100, 100), names(&pool, 10000, 10000), lines(&pool, 1000, 1000);
    for (int i = 0; i < 3; ++i) {
        flags.Take();
        names.Take();
        lines.Take();
    }
    const int64_t freed = pool.ReduceMemory(2 * int64_t(KMemBlockPayload));
    EXPECT_EQ(freed, 2 * int64_t(KMemBlockPayload));
    EXPECT_EQ(lines.iBlocks.size(), 1u);  // 1000-1002 are the lowest above 100
    EXPECT_EQ(names.iBlocks.size(), 3u);
    EXPECT_EQ(flags.iBlocks.size(), 3u);  // 100 is never asked
    EXPECT_EQ(lines.iLevels, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(pool.EntryCount(), 7);

    // It stops at 4 blocks in use.
    pool.ReduceMemory(100 * int64_t(KMemBlockPayload));
    EXPECT_EQ(pool.UsedCount(), 4);
}

} // namespace

namespace {

// Spare blocks are kept for reuse up to the reserve setting; past it they go
// back to the heap. Blocks above the pressure threshold count as releasable.
TEST(BlockPool, ReserveSettingBoundsTheSpares) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    EXPECT_EQ(pool.ReserveSetting(), 300);
    TOwner low(&pool, 20, 200);
    TOwner high(&pool, 20, 1000);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(low.Take(), nullptr);
        ASSERT_NE(high.Take(), nullptr);
    }
    // The first blocks rank 20; the further ones 200 + n and 1000 + n.
    EXPECT_EQ(pool.ReleasableCount(), 2);
    pool.SetReserveSetting(2);
    low.Drop();
    low.Drop();
    EXPECT_EQ(pool.SpareCount(), 2);
    EXPECT_EQ(pool.EntryCount(), 6);
    low.Drop();
    EXPECT_EQ(pool.SpareCount(), 0);
    EXPECT_EQ(pool.EntryCount(), 3);
    EXPECT_EQ(pool.UsedCount(), 3);
}

}  // namespace
