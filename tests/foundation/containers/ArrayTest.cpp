#include <gtest/gtest.h>

#include <vector>

#include "foundation/containers/Array.h"
#include "foundation/containers/QuickQueue.h"
#include "foundation/containers/SimpleMap.h"
#include "foundation/containers/SortedArray.h"
#include "tests/support/Harness.h"

namespace {

struct TRecord {
    int32_t iId;
    int32_t iKey;  // the second word: InsertInOrder's key
    int32_t iA;
    int32_t iB;
};

TEST(Array, GrowthAndReserveFollowTheGranularity) {
    CSimpleArray<int32_t> a(16);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(a.Append(i), 0);
        if (capacities.empty() || capacities.back() != a.Capacity()) capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48}));
    for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(a[i], i);

    CSimpleArray<int32_t> b(16);
    ASSERT_EQ(b.Reserve(20), 0);
    EXPECT_EQ(b.Capacity(), 32);
    ASSERT_EQ(b.Reserve(0), 0);
    EXPECT_EQ(b.Capacity(), 48);
    ASSERT_EQ(b.Reserve(16), 0);
    EXPECT_EQ(b.Capacity(), 16);
    EXPECT_EQ(b.Count(), 0);
}

TEST(Array, OutOfMemoryLeavesTheArrayAsItWas) {
    CSimpleArray<int32_t> a(2);
    ASSERT_EQ(a.Append(1), 0);
    ASSERT_EQ(a.Append(2), 0);
    const int32_t* block = a.Items();
    {
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(a.Append(3), -4);
        EXPECT_EQ(a.InsertAt(0, 3), -4);
        EXPECT_EQ(a.Reserve(10), -4);
    }
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_EQ(a.Items(), block);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    // An append that needs no growth allocates nothing.
    CSimpleArray<int32_t> c(4);
    ASSERT_EQ(c.Append(1), 0);
    test::ScopedAllocFailure fail(1, true);
    EXPECT_EQ(c.Append(2), 0);
}

TEST(Array, InsertDeleteAndInsertInOrder) {
    CArrayFix<int32_t> a(3);
    for (int32_t v : {1, 2, 4, 5}) ASSERT_EQ(a.Append(v), 0);
    ASSERT_EQ(a.InsertAt(2, 3), 0);
    ASSERT_EQ(a.InsertAt(0, 0), 0);
    ASSERT_EQ(a.InsertAt(a.Count(), 6), 0);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    a.DeleteRange(1, 3);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{0, 4, 5, 6}));
    a.DeleteRange(2, 2);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{0, 4}));
    // Inserting an item of the array itself while the block moves.
    ASSERT_EQ(a.Append(7), 0);
    while (a.Count() < a.Capacity()) ASSERT_EQ(a.Append(8), 0);
    ASSERT_EQ(a.InsertAt(0, a[1]), 0);
    EXPECT_EQ(a[0], 4);
    ASSERT_EQ(a.Append(a[0]), 0);
    EXPECT_EQ(a[a.Count() - 1], 4);
    EXPECT_EQ(a.Reset(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Append(9), 0);  // usable after Reset

    CSimpleArray<TRecord> ordered(4);
    int32_t id = 0;
    for (int32_t key : {5, 9, 7, 9, 5, -1, 9})
        ASSERT_EQ(ordered.InsertInOrder(TRecord{id++, key, 0, 0}), 0);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const TRecord& r : ordered) got.emplace_back(r.iKey, r.iId);
    // Largest key first; an equal key goes before the earlier ones.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{9, 6}, {9, 3}, {9, 1}, {7, 2}, {5, 4}, {5, 0}, {-1, 5}}));
}

class CCounted : public CBase {
public:
    explicit CCounted(int32_t& aDeleted) : iDeleted(aDeleted) {}
    ~CCounted() override { ++iDeleted; }
private:
    int32_t& iDeleted;
};

TEST(Array, PointerArrayOwnsItsObjects) {
    int32_t deleted = 0;
    {
        PXCPtrArray<CCounted> a(2);
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(a.Append(new CCounted(deleted)), 0);
        ASSERT_EQ(a.Append(nullptr), 0);
        CArrayFix<CCounted*>& base = a;
        EXPECT_EQ(base.Reset(), 0);  // the virtual Reset deletes
        EXPECT_EQ(deleted, 3);
        for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(a.Append(new CCounted(deleted)), 0);
    }
    EXPECT_EQ(deleted, 5);  // and so does destruction
}

TEST(SimpleMap, FrontInsertionOrderedAppendAndRemoval) {
    CSimpleMap<int32_t, int32_t> front;
    CSimpleMapOrdered<int32_t, int32_t> ordered;
    for (int32_t k : {3, 1, 2}) {
        ASSERT_EQ(front.Set(k, k * 10), 0);
        ASSERT_EQ(ordered.Set(k, k * 10), 0);
    }
    auto keys = [](auto& aMap) {
        std::vector<int32_t> out;
        for (auto* n = aMap.First(); n; n = n->iNext) out.push_back(n->iKey);
        return out;
    };
    EXPECT_EQ(keys(front), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(keys(ordered), (std::vector<int32_t>{3, 1, 2}));
    ASSERT_NE(front.Find(1), nullptr);
    EXPECT_EQ(*front.Find(1), 10);
    EXPECT_EQ(front.Find(4), nullptr);
    int32_t* fresh = front.FindOrInsert(4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*fresh, 0);
    EXPECT_EQ(front.Count(), 4);
    EXPECT_EQ(front.FindOrInsert(4), fresh);  // no second node
    EXPECT_EQ(front.Remove(1), 0);
    EXPECT_EQ(front.Remove(1), -1);
    EXPECT_EQ(front.RemoveAt(3), -6);
    EXPECT_EQ(front.RemoveAt(-1), -6);
    EXPECT_EQ(front.RemoveAt(0), 0);  // key 4, the newest
    EXPECT_EQ(keys(front), (std::vector<int32_t>{2, 3}));
    {
        test::ScopedAllocFailure fail(1, true);
        EXPECT_EQ(front.FindOrInsert(9), nullptr);
        EXPECT_EQ(front.Set(9, 1), -4);
    }
    EXPECT_EQ(front.Count(), 2);
    // Values that own memory are destroyed with their nodes (ASan checks it).
    CSimpleMap<int32_t, CSimpleArray<int32_t>> lists;
    ASSERT_EQ(lists.FindOrInsert(1)->Append(5), 0);
    ASSERT_EQ(lists.FindOrInsert(2)->Append(6), 0);
    EXPECT_EQ(lists.Remove(1), 0);
}

TEST(QuickQueue, RingRefusesWhenFullAndKeepsOrder) {
    QuickQueue<int32_t, 3> q;
    int32_t out = -1;
    EXPECT_FALSE(q.Pop(out));
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(q.Push(round * 10 + i));
        EXPECT_FALSE(q.Push(99));
        EXPECT_EQ(q.At(2), round * 10 + 2);
        EXPECT_TRUE(q.Pop(out));
        EXPECT_EQ(out, round * 10);
        EXPECT_TRUE(q.Push(round * 10 + 3));
        for (int32_t i = 1; i <= 3; ++i) {
            EXPECT_TRUE(q.Pop(out));
            EXPECT_EQ(out, round * 10 + i);
        }
        EXPECT_EQ(q.Count(), 0);
    }
}

struct TRated {
    int32_t iRating;
    int32_t iId;
    bool operator<(const TRated& aOther) const { return iRating > aOther.iRating; }  // best first
    int64_t operator-(const TRated& aOther) const { return int64_t(iRating) - aOther.iRating; }
};

TEST(SortedArray, KeepsOrderAndFinds) {
    CSortedArray<int32_t, CFullComparator<int32_t>> a(4);
    for (int32_t v : {5, 1, 9, 3, 7, 3}) ASSERT_EQ(a.Insert(v), 0);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{1, 3, 3, 5, 7, 9}));
    EXPECT_EQ(a.FindIndex(7), 4);
    EXPECT_EQ(a.FindIndex(4), -1);
    a.RemoveAt(0);
    EXPECT_EQ(a.FindIndex(1), -1);
}

TEST(SortedArray, BufferedListKeepsSimilarAlternatives) {
    using TList = CBufferedSortedArray<TRated, CFullComparator<TRated>, CSubstractionSimilator<TRated, int64_t>>;
    struct TCase {
        std::vector<int32_t> offered;
        std::vector<int32_t> expectedIds;  // in list order
        int32_t alternatives;
    };
    const TCase cases[] = {
        {{10000, 8400}, {0}, 0},             // 1,600 below the best: not added
        {{10000, 8500}, {0, 1}, 1},          // 1,500 below: the alternative
        {{10000, 8500, 9000}, {0, 2}, 1},    // a better alternative replaces it
        {{10000, 12000}, {1}, 0},            // the old best is too far from the new one
        {{10000, 11000}, {1, 0}, 1},         // the old best becomes the alternative
        {{10000, 10000}, {1, 0}, 1},         // equal ratings: the new one goes first
    };
    for (const TCase& c : cases) {
        TList list(1, 1, 2, 1500);
        int32_t id = 0;
        for (int32_t r : c.offered) ASSERT_GE(list.Offer(TRated{r, id++}), 0);
        std::vector<int32_t> ids;
        for (const TRated& item : list) ids.push_back(item.iId);
        EXPECT_EQ(ids, c.expectedIds) << "first case rating " << c.offered.back();
        EXPECT_EQ(list.MainCount(), 1);
        EXPECT_EQ(list.AlternativeCount(), c.alternatives);
    }
}

} // namespace
