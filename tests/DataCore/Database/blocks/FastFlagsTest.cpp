/*
 * Checks a bit set kept in pages of 2048 bits, first against a std::set under random operations
 * and then at chosen page borders. Bit b lies in page b / 2048; a page is created when a bit in it
 * is set, and full pages are all represented by one shared page. The last test covers a cached
 * variant that also tells an unloaded page from an empty one.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "DataCore/Database/blocks/FastFlags.h"
#include "tests/support/Harness.h"

namespace {

// Bit 40000 lies in page 19, so the table has 20 pages and reaches up to bit 40959, somewhat past
// the highest bit asked for.
constexpr uint32_t KMaxBit = 40000;

enum class TPages { EOwn, EBlocks, EStore };

// A set under test in one of its three ways of getting pages.
struct TFlagsSetUp {
    explicit TFlagsSetUp(TPages aPages) {
        switch (aPages) {
        case TPages::EOwn: EXPECT_EQ(iFlags.Init(KMaxBit, nullptr, nullptr, 0), 0); break;
        case TPages::EBlocks:
            EXPECT_EQ(iPool.Init(), 0);
            EXPECT_EQ(iFlags.Init(KMaxBit, &iPool, nullptr, 1), 0);
            break;
        case TPages::EStore:
            EXPECT_EQ(iPool.Init(), 0);
            EXPECT_EQ(iStore.Init(KMaxBit, &iPool, nullptr, 4), 0);
            EXPECT_EQ(iFlags.Init(KMaxBit, nullptr, &iStore, 0), 0);
            break;
        }
    }
    // Members are destroyed in reverse order, so the flags go before the store and the pool they
    // may take pages from. Keep this order.
    CMemBlockPool iPool;
    CFastFlags iStore;
    CFastFlags iFlags;
};

TEST(FastFlags, BehavesLikeASetUnderRandomOperations) {
    for (TPages pages : {TPages::EOwn, TPages::EBlocks, TPages::EStore}) {
        TFlagsSetUp setUp(pages);
        CFastFlags& flags = setUp.iFlags;
        std::set<uint32_t> model;
        std::mt19937 rng(11 + int(pages));
        for (int step = 0; step < 3000; ++step) {
            const uint32_t r = rng() % 100;
            if (r < 60) {
                const uint32_t bit = rng() % (KMaxBit + 1);
                ASSERT_EQ(flags.Set(bit), 1);
                model.insert(bit);
            } else if (r < 75) {
                const uint32_t first = rng() % (KMaxBit + 1);
                // Rolls 60 to 69 give short ranges, 70 to 74 ranges of up to 8999 bits that can
                // fill several whole pages. The limit keeps the range within KMaxBit, and a count
                // of 0 must succeed too.
                const uint32_t count = std::min<uint32_t>(rng() % (r < 70 ? 300 : 9000), KMaxBit + 1 - first);
                ASSERT_EQ(flags.SetRange(first, count), 1);
                for (uint32_t b = first; b < first + count; ++b) model.insert(b);
            } else if (r < 99) {
                // Goes past KMaxBit on purpose: both the spare bits of the last page and bits
                // beyond the table must read as 0.
                const uint32_t bit = rng() % (KMaxBit + 2000);
                ASSERT_EQ(flags.IsSet(bit), model.count(bit) ? 1 : 0) << bit;
            } else {
                flags.ClearAll();
                model.clear();
            }
        }
        for (uint32_t bit = 0; bit <= KMaxBit; ++bit) ASSERT_EQ(flags.IsSet(bit), model.count(bit) ? 1 : 0) << bit;
        flags.ClearAll();
        for (uint32_t bit = 0; bit <= KMaxBit; bit += 97) ASSERT_EQ(flags.IsSet(bit), 0);
    }
}

TEST(FastFlags, WholePagesShareOnePage) {
    TFlagsSetUp setUp(TPages::EOwn);
    CFastFlags& flags = setUp.iFlags;
    EXPECT_EQ(flags.IsSet(KMaxBit + 1), 0);
    EXPECT_EQ(flags.IsSet(0xFFFFFFFFu), 0);

    // Bits 4096 to 6143 are exactly page 2, so the shared page can stand for it and its neighbours
    // stay absent.
    EXPECT_EQ(flags.SetRange(4096, 2048), 1);
    EXPECT_TRUE(flags.PageIsShared(2));
    EXPECT_FALSE(flags.PageExists(1));
    EXPECT_FALSE(flags.PageExists(3));

    // Covers bits 8292 to 13291. Page 5 (10240 to 12287) is filled completely and shared, while
    // pages 4 and 6 are filled in part and need pages of their own.
    EXPECT_EQ(flags.SetRange(100 + 8192, 5000), 1);  // pages 4, 5 and 6
    EXPECT_EQ(flags.IsSet(8192 + 99), 0);
    EXPECT_EQ(flags.IsSet(8192 + 100), 1);
    EXPECT_EQ(flags.IsSet(8192 + 5099), 1);
    EXPECT_EQ(flags.IsSet(8192 + 5100), 0);
    EXPECT_TRUE(flags.PageExists(4) && !flags.PageIsShared(4));
    EXPECT_TRUE(flags.PageIsShared(5));
    EXPECT_TRUE(flags.PageExists(6) && !flags.PageIsShared(6));

    // A page of its own that becomes full is replaced by the shared page.
    EXPECT_EQ(flags.SetRange(7 * 2048, 1000), 1);
    EXPECT_EQ(flags.SetRange(7 * 2048 + 1000, 1048), 1);
    EXPECT_TRUE(flags.PageIsShared(7));

    flags.SetWholePage(9);
    EXPECT_EQ(flags.IsSet(9 * 2048 + 1234), 1);
    const uint32_t tableEnd = flags.PageCount() * 2048;
    // The call reports failure, yet the five bits that still lie inside the table are set.
    EXPECT_EQ(flags.SetRange(tableEnd - 5, 100), 0);  // the part past the table is not set
    EXPECT_EQ(flags.IsSet(tableEnd - 1), 1);
    EXPECT_EQ(flags.Set(tableEnd), 0);

    flags.ClearAll();  // shared entries are emptied too
    EXPECT_EQ(flags.IsSet(5000), 0);
    EXPECT_FALSE(flags.PageExists(2));
}

TEST(FastFlags, InitKeepsATableThatIsLargeEnough) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CFastFlags flags;
    ASSERT_EQ(flags.Init(100000, &pool, nullptr, 1), 0);
    flags.Set(99999);
    flags.Set(5);
    // Bits 99999 and 5 lie in pages 48 and 0, and one block holds both pages.
    EXPECT_EQ(flags.BlockCount(), 1);
    // The null pool is ignored here, because a table that is kept also keeps its source of pages,
    // as the pool's count shows below.
    ASSERT_EQ(flags.Init(1000, nullptr, nullptr, 0), 0);  // smaller: cleared, table kept
    EXPECT_EQ(flags.PageCount(), 100000u / 2048 + 1);
    EXPECT_EQ(flags.IsSet(99999), 0);
    EXPECT_EQ(flags.BlockCount(), 0);
    EXPECT_EQ(pool.UsedCount(), 0);
    EXPECT_EQ(flags.Set(99999), 1);  // still from blocks of the pool
    EXPECT_EQ(pool.UsedCount(), 1);
    ASSERT_EQ(flags.Init(200000, nullptr, nullptr, 1), 0);  // larger: a new table
    EXPECT_EQ(flags.PageCount(), 200000u / 2048 + 1);
    EXPECT_EQ(flags.IsSet(99999), 0);
}

TEST(FastFlags, APageThatCannotBeHadReadsAsSet) {
    CFastFlags flags;
    ASSERT_EQ(flags.Init(KMaxBit, nullptr, nullptr, 1), 0);
    {
        test::ScopedAllocFailure failure(1);
        // Bit 3000 belongs to page 1. When that page cannot be allocated, all its bits, 2048 to
        // 4095, read as set, so the requested bit is not lost but its neighbours give false
        // positives. Other pages keep working.
        EXPECT_EQ(flags.Set(3000), 0);
    }
    EXPECT_EQ(flags.IsSet(2048), 1);
    EXPECT_EQ(flags.IsSet(4095), 1);
    EXPECT_EQ(flags.IsSet(4096), 0);
    EXPECT_EQ(flags.Set(10), 1);

    CFastFlags noTable;
    // The same object serves all runs, so a failed Init must leave it fit for another Init.
    const int32_t runs = test::ForEachAllocationFailure([&] { return noTable.Init(KMaxBit, nullptr, nullptr, 2) == -4; });
    EXPECT_EQ(runs, 3);  // the table, then the block list
}

TEST(CachedFlags, TestSaysWhichPagesAreLoaded) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CCachedFlags flags(&pool, 250, 250);
    EXPECT_EQ(flags.Test(5), 0);  // no table yet
    // Init takes a number of pages here, not a highest bit: pages 0 to 3 exist, so StorePage
    // refuses page 4.
    ASSERT_EQ(flags.Init(4), 0);
    uint32_t words[64] = {};
    words[1] = 0x4;  // bit 34
    ASSERT_EQ(flags.StorePage(1, words), 0);
    // A null source marks the page as loaded and empty, so its bits give 0 where an unloaded page
    // gives -1.
    ASSERT_EQ(flags.StorePage(2, nullptr), 0);
    EXPECT_EQ(flags.StorePage(4, words), -1);
    EXPECT_EQ(flags.Test(0), -1);
    EXPECT_EQ(flags.Test(2047), -1);
    EXPECT_EQ(flags.Test(2048 + 34), 1);
    EXPECT_EQ(flags.Test(2048 + 35), 0);
    EXPECT_EQ(flags.Test(2 * 2048 + 34), 0);  // loaded without bits
    EXPECT_EQ(flags.Test(3 * 2048), -1);
    EXPECT_EQ(flags.Test(4 * 2048), 0);  // beyond the table
    EXPECT_EQ(flags.BlocksHeld(), 1);
}

} // namespace
