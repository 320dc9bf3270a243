/*
 * Exercises a storage that serves small arrays from a pool of 1024 items and others from the heap.
 * The pool is cut into consecutive runs, described in a table of 48 entries, and the unused items
 * behind the last run form the tail. A request smaller than the tail is cut from it; otherwise a
 * free run is tried. Releases merge free space again, and ExpectConsistent checks the table after
 * such steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "DataCore/Database/blocks/ExtraInfoStorage.h"
#include "foundation/geometry/Geometry.h"
#include "tests/support/Harness.h"

namespace {

using TShapePool = TExtraInfoStorage<TPoint>;

// The run table's invariants.
template <class T> void ExpectConsistent(const TExtraInfoStorage<T>& aPool) {
    const TExtraInfoCounters& c = aPool.Counters();
    // The runs occupy one stretch of entries with room on both sides, so the three counts must add
    // up to the table's size.
    ASSERT_EQ(c.iFirst + c.iRuns + c.iFreeAfter, 48);
    ASSERT_EQ(c.iEnd, c.iFirst + c.iRuns);
    int32_t items = 0;
    for (int32_t i = c.iFirst; i < c.iEnd; ++i) {
        items += aPool.Run(i).iCount;
        // A null start marks a free run. Neighbouring free runs must be merged, or a request that
        // fits only their sum would miss them.
        if (i > c.iFirst) {
            ASSERT_FALSE(!aPool.Run(i).iStart && !aPool.Run(i - 1).iStart) << "two free runs meet";
        }
    }
    if (c.iRuns > 0) {
        ASSERT_NE(aPool.Run(c.iEnd - 1).iStart, nullptr) << "the last run is free";
    }
    // Free runs keep their item count, so runs and tail together must cover the whole pool.
    ASSERT_EQ(items + c.iTailFree, 1024);
}

TEST(ExtraInfoStorage, RequestsBelowTheTailComeFromThePool) {
    auto pool = std::make_unique<TShapePool>();
    TPoint* big = pool->Allocate(1023);
    EXPECT_TRUE(pool->InPool(big));
    EXPECT_EQ(pool->Counters().iTailFree, 1);
    pool->Release(big);
    EXPECT_EQ(pool->Counters().iTailFree, 1024);
    EXPECT_EQ(pool->Counters().iFirst, 12);
    TPoint* heap = pool->Allocate(1024);  // a request must be below the tail
    EXPECT_FALSE(pool->InPool(heap));
    heap[1023] = TPoint(1, 2);
    pool->Release(heap);  // freed on the heap
    pool->Release(nullptr);
    ExpectConsistent(*pool);
}

TEST(ExtraInfoStorage, FreeRunsAreReusedWholeOrSplit) {
    auto pool = std::make_unique<TExtraInfoStorage<uint32_t>>();
    uint32_t* a = pool->Allocate(10);
    uint32_t* b = pool->Allocate(10);
    uint32_t* c = pool->Allocate(10);
    EXPECT_EQ(b, a + 10);
    EXPECT_EQ(c, b + 10);
    pool->Release(b);
    ExpectConsistent(*pool);
    // The released middle run stays in the table as a free run, so the count remains 3 and the
    // tail does not grow.
    EXPECT_EQ(pool->Counters().iRuns, 3);
    EXPECT_EQ(pool->Counters().iTailFree, 1024 - 30);

    // Tail requests come first; only a request the tail cannot serve looks
    // for free runs.
    uint32_t* big = pool->Allocate(990);
    EXPECT_EQ(big, c + 10);
    // The tail is down to 994 - 990 = 4 items, so this request and the two of 5 items have to use
    // the free run left by b.
    uint32_t* whole = pool->Allocate(9);  // 10 = 9 + 1 items: taken whole
    EXPECT_EQ(whole, b);
    EXPECT_EQ(pool->Counters().iRuns, 4);
    pool->Release(whole);
    uint32_t* part = pool->Allocate(5);  // 10 > 5 + 1: split
    EXPECT_EQ(part, b);
    EXPECT_EQ(pool->Counters().iRuns, 5);
    ExpectConsistent(*pool);
    uint32_t* rest = pool->Allocate(5);
    EXPECT_EQ(rest, b + 5);
    ExpectConsistent(*pool);

    // The last run, big, is released last, so the free space before it has to join the tail along
    // with it.
    for (uint32_t* p : {a, part, rest, c, big}) pool->Release(p);
    EXPECT_EQ(pool->Counters().iTailFree, 1024);
    EXPECT_EQ(pool->Counters().iRuns, 0);
    ExpectConsistent(*pool);
}

TEST(ExtraInfoStorage, ReleasingEverythingRecentresAMovedTable) {
    auto pool = std::make_unique<TExtraInfoStorage<signed char>>();
    std::vector<signed char*> taken;
    for (int i = 0; i < 37; ++i) taken.push_back(pool->Allocate(1));  // the 37th moves the runs down
    // From entry 6 the 37 runs end at entry 43, which leaves 5 of the 48 entries behind them.
    EXPECT_EQ(pool->Counters().iFirst, 6);
    ExpectConsistent(*pool);
    while (!taken.empty()) {
        pool->Release(taken.back());
        taken.pop_back();
    }
    EXPECT_EQ(pool->Counters().iFirst, 16);
    EXPECT_EQ(pool->Counters().iEnd, 16);
    EXPECT_EQ(pool->Counters().iFreeAfter, 32);
    EXPECT_EQ(pool->Counters().iTailFree, 1024);
}

TEST(ExtraInfoStorage, ReallocateKeepsAPoolBufferThatIsLargeEnough) {
    auto pool = std::make_unique<TShapePool>();
    TPoint* p = pool->Reallocate(nullptr, 8);
    for (int i = 0; i < 8; ++i) p[i] = TPoint(i, -i);
    EXPECT_EQ(pool->Reallocate(p, 8), p);
    EXPECT_EQ(pool->Reallocate(p, 3), p);
    // This buffer comes from the tail behind p, so p is no longer the last run and cannot simply
    // grow into the tail.
    TPoint* blocker = pool->Allocate(2);
    TPoint* grown = pool->Reallocate(p, 20);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, p);
    EXPECT_EQ(grown[7], TPoint(7, -7));
    TPoint* heap = pool->Allocate(5000);
    heap[4999] = TPoint(9, 9);
    heap = pool->Reallocate(heap, 6000);
    EXPECT_EQ(heap[4999], TPoint(9, 9));
    pool->Release(heap);
    {
        test::ScopedAllocFailure failure(1);
        // A failed call returns null without releasing the buffer, so a caller must not overwrite
        // its only pointer with the result.
        EXPECT_EQ(pool->Reallocate(grown, 5000), nullptr);  // the old buffer stays valid
    }
    EXPECT_EQ(grown[7], TPoint(7, -7));
    pool->Release(grown);
    pool->Release(blocker);
    ExpectConsistent(*pool);
}

TEST(ExtraInfoStorage, RandomUseNeverOverlapsBuffers) {
    auto pool = std::make_unique<TExtraInfoStorage<uint32_t>>();
    struct TBuffer {
        uint32_t* iPtr;
        int32_t iCount;
        uint32_t iMark;
    };
    std::vector<TBuffer> live;
    std::mt19937 rng(99);
    uint32_t mark = 1;
    for (int step = 0; step < 20000; ++step) {
        // With 55 allocations to 45 releases, about 2000 buffers are live at the end. That is far
        // more than 48 runs can describe, so heap buffers get mixed with pool buffers.
        if (live.empty() || rng() % 100 < 55) {
            const int32_t n = rng() % 10 == 0 ? int32_t(rng() % 400) + 1 : int32_t(rng() % 30) + 1;
            uint32_t* p = pool->Allocate(n);
            ASSERT_NE(p, nullptr);
            for (int32_t i = 0; i < n; ++i) p[i] = mark;
            live.push_back(TBuffer{p, n, mark++});
        } else {
            // Mostly the newest buffer, sometimes any.
            const size_t at = rng() % 4 ? live.size() - 1 : rng() % live.size();
            const TBuffer buffer = live[at];
            // Each buffer is filled with its own mark, so a changed item means that another buffer
            // was given the same memory.
            for (int32_t i = 0; i < buffer.iCount; ++i) ASSERT_EQ(buffer.iPtr[i], buffer.iMark);
            pool->Release(buffer.iPtr);
            live.erase(live.begin() + long(at));
        }
        ExpectConsistent(*pool);
    }
    for (const TBuffer& buffer : live) {
        for (int32_t i = 0; i < buffer.iCount; ++i) ASSERT_EQ(buffer.iPtr[i], buffer.iMark);
        pool->Release(buffer.iPtr);
    }
    EXPECT_EQ(pool->Counters().iTailFree, 1024);
}

} // namespace
