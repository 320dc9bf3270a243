#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "routing/search/SearchData.h"
#include "tests/support/Harness.h"

namespace {

TRouteLabel Label(uint32_t aKey, uint32_t aCost, uint32_t aNode) {
    TRouteLabel l{};
    l.iKey = aKey;
    l.iCost = aCost;
    l.SetNode(aNode, 0);
    return l;
}

// Smallest key first; of equal keys the smaller cost; of equal key and cost
// the label stored first. Both memory modes keep the same order.
TEST(OpenList, TakesLabelsInKeyThenCostThenArrivalOrder) {
    struct TCase {
        uint32_t iKey, iCost, iNode;
    };
    const std::vector<TCase> inserted = {{50, 10, 1}, {20, 15, 2}, {20, 5, 3}, {70, 0, 4},
                                         {20, 5, 5},  {10, 9, 6},  {20, 15, 7}, {50, 10, 8}};
    const std::vector<uint32_t> expected = {6, 3, 5, 2, 7, 1, 8, 4};
    for (bool blocks : {true, false}) {
        CEstimateArray list(nullptr, blocks);
        for (const TCase& c : inserted) ASSERT_NE(list.Insert(Label(c.iKey, c.iCost, c.iNode)), nullptr);
        std::vector<uint32_t> taken;
        while (TRouteLabel* l = list.RemoveLast()) {
            taken.push_back(l->NodeId());
            list.Free(l);
        }
        EXPECT_EQ(taken, expected) << "blocks " << blocks;
    }
}

// The same order over a long run of a search's kind: thousands of labels
// stored, keys mostly a little above the smallest, many equal, taken in
// between; checked against an ordering by (key, cost, arrival) of its own.
TEST(OpenList, KeepsTheOrderOverThousandsOfLabels) {
    struct TEntry {
        uint32_t iKey, iCost, iArrival;
        bool operator<(const TEntry& aOther) const {
            return std::tie(iKey, iCost, iArrival) < std::tie(aOther.iKey, aOther.iCost, aOther.iArrival);
        }
    };
    std::mt19937 random(77);
    CEstimateArray list(nullptr, true);
    std::set<TEntry> reference;
    uint32_t arrival = 0;
    uint32_t floor = 1000;
    for (int32_t round = 0; round < 20000; ++round) {
        const uint32_t pushes = random() % 4;
        for (uint32_t i = 0; i < pushes; ++i) {
            // Near the smallest key mostly, now and then far above it or
            // below it (a relaxed estimate).
            const uint32_t spread = random() % 10 == 0 ? 5000 : 40;
            const uint32_t key = floor + random() % spread - (random() % 20 == 0 ? 30 : 0);
            const uint32_t cost = random() % 3;
            ASSERT_NE(list.Insert(Label(key, cost, arrival)), nullptr);
            reference.insert({key, cost, arrival++});
        }
        if (random() % 3 == 0 || reference.empty()) continue;
        TRouteLabel* l = list.RemoveLast();
        ASSERT_NE(l, nullptr);
        const TEntry expected = *reference.begin();
        reference.erase(reference.begin());
        ASSERT_EQ(l->NodeId(), expected.iArrival) << "round " << round;
        floor = std::max(floor, l->iKey);
        list.Free(l);
    }
    EXPECT_EQ(size_t(list.Count()), reference.size());
    EXPECT_GT(reference.size(), 1000u);
}

TEST(OpenList, PruningDropsFarLabelsAndKeepsTheOrder) {
    CEstimateArray list(nullptr, false);
    const uint32_t distances[] = {500, 3000, 100, 2500, 900, 4000};
    for (uint32_t i = 0; i < 6; ++i) {
        TRouteLabel l = Label(10 * (i + 1), 0, i);
        l.iDistance = distances[i];
        list.Insert(l);
    }
    std::vector<uint32_t> dropped;
    const int32_t removed = list.RemoveFarther(
        1000, [](TRouteLabel& aLabel, void* aOut) { static_cast<std::vector<uint32_t>*>(aOut)->push_back(aLabel.NodeId()); },
        &dropped);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(dropped, (std::vector<uint32_t>{5, 3, 1}));  // taken in list order: largest key first
    std::vector<uint32_t> left;
    while (TRouteLabel* l = list.RemoveLast()) left.push_back(l->NodeId());
    EXPECT_EQ(left, (std::vector<uint32_t>{0, 2, 4}));
}

// The pool takes at most 32 blocks of 2,048 labels; freed slots are reused
// before a new block is asked for.
TEST(OpenList, LabelPoolStopsAtThirtyTwoBlocks) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), KErrNone);
    CEstimateArray list(&pool, true);
    const uint32_t total = CEstimateArray::KMaxBlocks * CEstimateArray::KLabelsPerBlock;
    for (uint32_t i = 0; i < total; ++i)  // falling keys: each goes to the end
        ASSERT_NE(list.Insert(Label(total - i, 0, i)), nullptr) << i;
    EXPECT_EQ(list.Insert(Label(0, 0, 1)), nullptr);
    EXPECT_EQ(list.BlocksHeld(), CEstimateArray::KMaxBlocks);
    list.Free(list.RemoveLast());
    EXPECT_NE(list.Insert(Label(0, 0, 1)), nullptr);
    list.Reset();
    EXPECT_EQ(list.BlocksHeld(), 0);
    EXPECT_EQ(pool.UsedCount(), 0);
}

// A chain a -> b -> c with fifteen children under c (the most lines a node
// has): releases stop at the first ancestor with another child, and a root
// (link without parent) keeps no count and is never freed.
TEST(SearchTree, ReleaseFreesABranchUpToTheFirstSharedAncestor) {
    CRouteNodeArray tree(nullptr);
    auto child = [&](int32_t aParent, uint32_t aNode) {
        tree.AddChildren(static_cast<uint32_t>(aParent), 1);
        return tree.Add({aNode, static_cast<uint32_t>(aParent)});
    };
    const int32_t a = tree.Add({10, KNoTreeEntry});
    const int32_t b = child(a, 11);
    const int32_t c = child(b, 12);
    std::vector<int32_t> leaves;
    for (uint32_t n = 0; n < 15; ++n) leaves.push_back(child(c, 100 + n));
    EXPECT_EQ(tree.At(static_cast<uint32_t>(c)).Children(), 15u);
    EXPECT_EQ(tree.At(static_cast<uint32_t>(b)).Children(), 1u);

    // Discarding labels reached from c: c keeps its entry while other
    // children live.
    for (int32_t i = 0; i < 14; ++i) tree.Release(static_cast<uint32_t>(c));
    EXPECT_EQ(tree.At(static_cast<uint32_t>(c)).Children(), 1u);
    EXPECT_EQ(tree.Find(12), c);
    // The last claim frees c and b; a, a root, stays.
    tree.Release(static_cast<uint32_t>(c));
    EXPECT_EQ(tree.Find(12), -1);
    EXPECT_EQ(tree.Find(11), -1);
    EXPECT_EQ(tree.Find(10), a);
    // Freed entries come back first, in the order they were freed.
    EXPECT_EQ(tree.Add({20, KNoTreeEntry}), c);
    EXPECT_EQ(tree.Add({21, KNoTreeEntry}), b);
    EXPECT_EQ(tree.Add({22, KNoTreeEntry}), 3 + 15);
}

TEST(SearchTree, GrowsOverManyBlocks) {
    CRouteNodeArray tree(nullptr);
    const int32_t n = CRouteNodeArray::KPerBlock * 70;  // past the first block table
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(tree.Add({static_cast<uint32_t>(i), KNoTreeEntry}), i);
    EXPECT_EQ(tree.BlockCount(), 70);
    EXPECT_EQ(tree.At(static_cast<uint32_t>(n - 1)).iNode, static_cast<uint32_t>(n - 1));
}

TEST(RestrictionPool, ChainsRoundTripNeverUseSlotZeroAndDropWhenFull) {
    CRestrictionPool pool;
    const int32_t words[3] = {0x21, 0x3E2, -7};
    int32_t out[CRestrictionPool::KMaxWords];
    std::vector<uint32_t> heads;
    uint32_t head;
    while ((head = pool.Store(words, 3)) != 0) {
        heads.push_back(head);
        ASSERT_LE(heads.size(), 2048u);
    }
    // 2,047 usable slots: 682 chains of three fit.
    EXPECT_EQ(heads.size(), 682u);
    EXPECT_EQ(pool.Capacity(), CRestrictionPool::KMaxSlots);
    ASSERT_EQ(pool.Read(heads[100], out), 3);
    EXPECT_EQ(out[0], 0x21);
    EXPECT_EQ(out[1], 0x3E2);
    EXPECT_EQ(out[2], -7);
    const int32_t inUse = pool.InUse();
    pool.FreeChain(heads[100]);
    EXPECT_EQ(pool.InUse(), inUse - 3);
    const uint32_t again = pool.Store(words, 2);
    EXPECT_NE(again, 0u);
    ASSERT_EQ(pool.Read(again, out), 2);
    EXPECT_EQ(pool.Read(0, out), 0);
}

// A pool that cannot grow keeps the first word of a chain (the turn right
// after the line), and takes the whole chain again once it can grow.
TEST(RestrictionPool, FirstWordOnlyWhenGrowthIsRefused) {
    CRestrictionPool pool;
    const int32_t words[4] = {0x21, 0x32, 0x43, 0x54};
    int32_t out[CRestrictionPool::KMaxWords];
    while (pool.InUse() + 4 < CRestrictionPool::KFirstCapacity) ASSERT_NE(pool.Store(words, 4), 0u);
    ASSERT_EQ(pool.Capacity(), CRestrictionPool::KFirstCapacity);
    uint32_t head;
    {
        test::ScopedAllocFailure refuse(1);
        head = pool.Store(words, 4);
    }
    ASSERT_NE(head, 0u);
    ASSERT_EQ(pool.Read(head, out), 1);
    EXPECT_EQ(out[0], 0x21);
    EXPECT_EQ(pool.Capacity(), CRestrictionPool::KFirstCapacity);
    head = pool.Store(words, 4);
    EXPECT_EQ(pool.Read(head, out), 4);
    EXPECT_EQ(pool.Capacity(), CRestrictionPool::KFirstCapacity + CRestrictionPool::KGrowth);
    // Emptied, the words stay where they are and a chain held elsewhere is
    // taken back whole.
    const int32_t before = pool.InUse();
    pool.Empty();
    EXPECT_EQ(pool.InUse(), 0);
    pool.MarkInUse(head);
    EXPECT_EQ(pool.InUse(), 4);
    ASSERT_EQ(pool.Read(head, out), 4);
    EXPECT_EQ(out[3], 0x54);
    EXPECT_GT(before, 4);
    const uint32_t other = pool.Store(words, 4);
    ASSERT_EQ(pool.Read(other, out), 4);
    ASSERT_EQ(pool.Read(head, out), 4);
    EXPECT_EQ(out[0], 0x21);
}

}  // namespace
