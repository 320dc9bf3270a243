#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "foundation/containers/RBTree.h"
#include "foundation/containers/Sort.h"
#include "tests/support/Harness.h"

namespace {

using TTree = CRBTree<uint64_t, uint32_t>;

TEST(RBTree, AgreesWithStdMapUnderRandomOperations) {
    std::mt19937 rng(12345);
    for (uint64_t keyRange : {uint64_t(64), uint64_t(2000), ~uint64_t(0)}) {
        TTree* tree = new TTree;
        ASSERT_NE(tree, nullptr);
        std::map<uint64_t, uint32_t> model;
        std::vector<uint64_t> inserted;
        for (int32_t step = 0; step < 12000; ++step) {
            uint64_t key;
            if (!inserted.empty() && rng() % 3 == 0) key = inserted[rng() % inserted.size()];
            else key = (uint64_t(rng()) << 32 | rng()) % keyRange;
            uint32_t value = rng();
            TTree::TNode node{};
            switch (rng() % 5) {
            case 0: case 1: {
                bool fresh = model.emplace(key, value).second;
                ASSERT_EQ(tree->Insert(key, value), fresh ? 1 : 0);
                if (fresh) inserted.push_back(key);
                break;
            }
            case 2: case 3: {
                auto it = model.find(key);
                ASSERT_EQ(tree->Remove(key, node), it != model.end() ? 1 : 0);
                if (it != model.end()) {
                    EXPECT_EQ(node.iKey, key);
                    EXPECT_EQ(node.iValue, it->second);
                    model.erase(it);
                }
                break;
            }
            default: {
                auto it = model.find(key);
                ASSERT_EQ(tree->Find(key, node), it != model.end() ? 1 : 0);
                if (it != model.end()) {
                    EXPECT_EQ(node.iValue, it->second);
                }
            }
            }
            if (step % 97 == 0) {
                ASSERT_EQ(tree->Validate(), int32_t(model.size())) << "step " << step;
            }
        }
        ASSERT_EQ(tree->Validate(), int32_t(model.size()));
        // Removing everything in random order keeps the tree valid to the end.
        std::vector<uint64_t> keys;
        for (auto& kv : model) keys.push_back(kv.first);
        std::shuffle(keys.begin(), keys.end(), rng);
        for (size_t i = 0; i < keys.size(); ++i) {
            TTree::TNode node{};
            ASSERT_EQ(tree->Remove(keys[i], node), 1);
            ASSERT_EQ(node.iValue, model[keys[i]]);
            if (i % 31 == 0) {
                ASSERT_EQ(tree->Validate(), int32_t(keys.size() - i - 1));
            }
        }
        EXPECT_EQ(tree->Root(), -1);
        delete tree;
    }
}

TEST(RBTree, StaysBalancedWhenBlackLeavesAreRemoved) {
    // Ascending inserts and removal of every other key remove many black
    // leaves; the height must stay logarithmic.
    TTree tree;
    for (uint64_t k = 0; k < 4096; ++k) ASSERT_EQ(tree.Insert(k, uint32_t(k)), 1);
    TTree::TNode node{};
    for (uint64_t k = 0; k < 4096; k += 2) ASSERT_EQ(tree.Remove(k, node), 1);
    ASSERT_EQ(tree.Validate(), 2048);
    int32_t maxDepth = 0;
    for (int32_t i = 0; i < tree.Nodes().Count(); ++i) {
        if (tree.Nodes()[i].iFlags & TTree::TNode::KFree) continue;
        int32_t depth = 0;
        for (int32_t n = i; n >= 0; n = tree.Nodes()[n].iParent) ++depth;
        maxDepth = std::max(maxDepth, depth);
    }
    EXPECT_LE(maxDepth, 2 * 12);  // 2 log2(2049)
}

TEST(RBTree, DuplicatesSlotReuseAndOutOfMemory) {
    TTree tree;
    TTree::TNode node{};
    ASSERT_EQ(tree.Insert(7, 70), 1);
    EXPECT_EQ(tree.Insert(7, 71), 0);
    ASSERT_EQ(tree.Find(7, node), 1);
    EXPECT_EQ(node.iValue, 70u);
    EXPECT_EQ(tree.Remove(7, node), 1);
    EXPECT_EQ(node.iValue, 70u);
    EXPECT_EQ(tree.Remove(7, node), 0);
    EXPECT_EQ(tree.Find(7, node), 0);

    for (uint64_t k = 1; k <= 10; ++k) ASSERT_EQ(tree.Insert(k * 10, uint32_t(k)), 1);
    EXPECT_EQ(tree.Nodes().Capacity(), 16);  // grown by eight nodes at a time
    // Remove two keys; whichever slots were freed, the lowest is reused first.
    ASSERT_EQ(tree.Remove(50, node), 1);
    ASSERT_EQ(tree.Remove(90, node), 1);
    std::vector<int32_t> freeSlots;
    for (int32_t i = 0; i < tree.Nodes().Count(); ++i)
        if (tree.Nodes()[i].iFlags & TTree::TNode::KFree) freeSlots.push_back(i);
    ASSERT_GE(freeSlots.size(), 2u);
    ASSERT_EQ(tree.Insert(55, 1), 1);
    EXPECT_FALSE(tree.Nodes()[freeSlots[0]].iFlags & TTree::TNode::KFree);
    EXPECT_EQ(tree.Nodes()[freeSlots[0]].iKey, 55u);
    ASSERT_EQ(tree.Insert(56, 1), 1);
    EXPECT_EQ(tree.Nodes()[freeSlots[1]].iKey, 56u);

    // A full node array that cannot grow refuses the insertion, unchanged.
    while (tree.Validate() < tree.Nodes().Capacity()) ASSERT_EQ(tree.Insert(1000 + tree.Validate(), 0), 1);
    int32_t count = tree.Validate();
    {
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(tree.Insert(5000, 1), 0);
    }
    EXPECT_EQ(tree.Validate(), count);
    EXPECT_EQ(tree.Find(5000, node), 0);
}

template <size_t N> struct TItem {
    std::array<uint8_t, N> iBytes;
    bool operator==(const TItem&) const = default;
};

template <size_t N> int32_t CompareItems(const void* aA, const void* aB) {
    // Only the first byte (and the second when there is one) forms the key, so
    // that many items compare equal while their other bytes differ.
    const uint8_t* a = static_cast<const uint8_t*>(aA);
    const uint8_t* b = static_cast<const uint8_t*>(aB);
    int32_t ka = a[0] * 256 + (N > 1 ? a[1] : 0);
    int32_t kb = b[0] * 256 + (N > 1 ? b[1] : 0);
    return ka - kb;
}

template <size_t N> void CheckSortAgainstStd(std::mt19937& aRng, int32_t aCount, int32_t aKeyRange) {
    std::vector<TItem<N>> items(static_cast<size_t>(aCount));
    for (auto& item : items) {
        for (auto& b : item.iBytes) b = uint8_t(aRng());
        item.iBytes[0] = uint8_t(aRng() % uint32_t(aKeyRange));
    }
    std::vector<TItem<N>> expected = items;
    auto less = [](const TItem<N>& a, const TItem<N>& b) { return CompareItems<N>(&a, &b) < 0; };
    std::stable_sort(expected.begin(), expected.end(), less);
    SortItems(items.data(), aCount, int32_t(N), CompareItems<N>);
    // Same keys in the same order, and the same multiset of whole items.
    for (int32_t i = 0; i < aCount; ++i)
        ASSERT_EQ(CompareItems<N>(&items[size_t(i)], &expected[size_t(i)]), 0) << "item " << i << " of " << aCount;
    // The keys agree place by place, so the whole items agree as multisets
    // when they do within each run of one key: each run sorted by its bytes
    // (a run is a few items where the key takes two bytes).
    auto bytes = [](const TItem<N>& a, const TItem<N>& b) { return a.iBytes < b.iBytes; };
    for (size_t begin = 0; begin < items.size();) {
        size_t end = begin + 1;
        while (end < items.size() && CompareItems<N>(&items[begin], &items[end]) == 0) ++end;
        std::sort(items.begin() + ptrdiff_t(begin), items.begin() + ptrdiff_t(end), bytes);
        std::sort(expected.begin() + ptrdiff_t(begin), expected.begin() + ptrdiff_t(end), bytes);
        begin = end;
    }
    ASSERT_TRUE(items == expected);
}

TEST(Sort, AgreesWithStdSortForManySizesAndShapes) {
    std::mt19937 rng(777);
    for (int32_t round = 0; round < 300; ++round) {
        int32_t count = round < 40 ? round : int32_t(rng() % 3000);
        int32_t keyRange = (round % 3 == 0) ? 2 : 256;  // many duplicates, or few
        CheckSortAgainstStd<4>(rng, count, keyRange);
        CheckSortAgainstStd<3>(rng, count, keyRange);
        CheckSortAgainstStd<24>(rng, count, keyRange);
        CheckSortAgainstStd<1>(rng, count, keyRange);
    }
    // Already sorted, reversed and constant inputs.
    for (int32_t n : {5, 6, 100, 2049}) {
        std::vector<int32_t> asc(static_cast<size_t>(n)), desc(static_cast<size_t>(n)), same(static_cast<size_t>(n), 4);
        for (int32_t i = 0; i < n; ++i) { asc[size_t(i)] = i; desc[size_t(i)] = n - i; }
        auto cmp = [](const void* a, const void* b) -> int32_t {
            int32_t x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x < y ? -1 : (x > y ? 1 : 0);
        };
        for (auto* v : {&asc, &desc, &same}) {
            SortItems(v->data(), n, 4, cmp);
            EXPECT_TRUE(std::is_sorted(v->begin(), v->end())) << n;
        }
    }
}

struct TCounter {
    int32_t iCalls = 0;
};

int32_t CountingCompare(const void* aA, const void* aB, void* aContext) {
    ++static_cast<TCounter*>(aContext)->iCalls;
    return int32_t(*static_cast<const uint8_t*>(aA)) - int32_t(*static_cast<const uint8_t*>(aB));
}

TEST(Sort, SmallCountsHeapPivotAndContext) {
    TCounter counter;
    uint8_t one[1] = {9};
    SortItemsWithContext(one, 1, 1, CountingCompare, &counter);
    SortItemsWithContext(one, 0, 1, CountingCompare, &counter);
    EXPECT_EQ(counter.iCalls, 0);

    // Items of up to 20 bytes need no allocation; larger ones one pivot block.
    TItem<20> small[50];
    TItem<24> large[50];
    for (int32_t i = 0; i < 50; ++i) {
        small[i].iBytes.fill(uint8_t(50 - i));
        large[i].iBytes.fill(uint8_t(50 - i));
    }
    int64_t before = AllocationCount();
    SortItems(small, 50, 20, CompareItems<20>);
    EXPECT_EQ(AllocationCount(), before);
    SortItems(large, 50, 24, CompareItems<24>);
    EXPECT_EQ(AllocationCount(), before + 1);  // freed at the end: ASan checks for leaks
    for (int32_t i = 1; i < 50; ++i) EXPECT_LE(large[i - 1].iBytes[0], large[i].iBytes[0]);
    // Without the pivot block the sort still completes correctly.
    for (int32_t i = 0; i < 50; ++i) large[i].iBytes.fill(uint8_t((i * 37) % 50));
    {
        test::ScopedAllocFailure fail(1, true);
        SortItems(large, 50, 24, CompareItems<24>);
    }
    for (int32_t i = 1; i < 50; ++i) EXPECT_LE(large[i - 1].iBytes[0], large[i].iBytes[0]);

    // A comparison that is not an order must not lead the sort out of the array.
    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(500);
    for (auto& b : bytes) b = uint8_t(rng());
    SortItemsWithContext(bytes.data(), 500, 1, [](const void*, const void*, void* aRng) -> int32_t {
        return int32_t((*static_cast<std::mt19937*>(aRng))() % 3) - 1;
    }, &rng);
}

} // namespace
