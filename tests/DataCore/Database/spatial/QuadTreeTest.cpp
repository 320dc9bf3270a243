#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/spatial/QuadTree.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/CellIndexWriter.h"

namespace {

constexpr int32_t KPrefix = 37;  // bytes before the cell data: the cell base is not word-aligned

// A written index in a file, read through a cache.
struct TIndexFile {
    explicit TIndexFile(const mapwriter::TCellIndex& aIndex, int32_t aTrim = 0) {
        std::copy(aIndex.iHeader, aIndex.iHeader + KIndexHeaderWords, iHeader);
        std::vector<uint8_t> bytes(KPrefix, 0xEE);
        bytes.insert(bytes.end(), aIndex.iCellData.begin(), aIndex.iCellData.end() - aTrim);
        iFile = std::make_unique<test::TDataFile>(bytes);
        EXPECT_EQ(iCache.Attach(iFile->File(), 10, 16, true, false), 1);
        iCache.iFileSize = int32_t(bytes.size());
    }
    int32_t Open(CQuadTree& aTree, int32_t aLevel, int32_t aClassWidth = 0) {
        return aTree.Open(iHeader, aClassWidth, aLevel, &iCache, KPrefix);
    }
    // Every leaf of the level that meets aQuery.
    std::vector<TIndexCell> Leaves(int32_t aLevel, const TRect& aQuery, int32_t aClassWidth = 0) {
        CQuadTree tree;
        std::vector<TIndexCell> out;
        EXPECT_EQ(Open(tree, aLevel, aClassWidth), 0);
        tree.SetLimits(KMaxNodesPerCell, 0);
        tree.SetQuery(aQuery);
        tree.PushRoot();
        TIndexCell cell;
        while (tree.NextLeaf(cell, aClassWidth > 0)) out.push_back(cell);
        EXPECT_EQ(tree.Error(), 0);
        return out;
    }
    int32_t iHeader[KIndexHeaderWords] = {};
    std::unique_ptr<test::TDataFile> iFile;
    CGameFileCache iCache{100, 100, nullptr};
};

bool Meets(const TRect& aA, const TRect& aB) {
    return aA.left < aB.right && aB.left < aA.right && aA.top < aB.bottom && aB.top < aA.bottom;
}

const int32_t KRect[4] = {700000, 4300000, 780000, 4400000};

// Items scattered over the rectangle, with clusters and duplicate points,
// on two levels.
std::vector<mapwriter::TIndexItem> RandomItems(std::mt19937& aRng, int32_t aCount) {
    std::vector<mapwriter::TIndexItem> items;
    for (int32_t i = 0; i < aCount; ++i) {
        mapwriter::TIndexItem item;
        if (i % 7 == 3 && !items.empty()) {
            item = items[aRng() % items.size()];  // the same point again
        } else if (i % 3 == 0) {
            item.iX = 740000 + int32_t(aRng() % 300);  // a dense cluster
            item.iY = 4350000 + int32_t(aRng() % 300);
        } else {
            item.iX = KRect[0] + int32_t(aRng() % uint32_t(KRect[2] - KRect[0]));
            item.iY = KRect[1] + int32_t(aRng() % uint32_t(KRect[3] - KRect[1]));
        }
        item.iLevel = (aRng() % 5 == 0) ? 2 : 0;
        item.iClass = int32_t(aRng() % 4);
        items.push_back(item);
    }
    return items;
}

TEST(CellIndexWriter, NumbersEveryItemOnceLevelByLevelAndWalksBackExactly) {
    std::mt19937 rng(5);
    const std::vector<mapwriter::TIndexItem> items = RandomItems(rng, 3000);
    const mapwriter::TCellIndex index = mapwriter::WriteCellIndex(items, KRect);
    ASSERT_EQ(index.iOrder.size(), items.size());
    std::vector<int32_t> seen(items.size(), 0);
    for (int32_t k : index.iOrder) ++seen[size_t(k)];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), int64_t(items.size()));
    // Levels 1 and 3 to 5 are absent; level 0 numbers come before level 2.
    for (int32_t level : {1, 3, 4, 5}) EXPECT_EQ(index.iHeader[7 + level], -1);
    EXPECT_EQ(index.iHeader[13], -1);
    for (size_t k = 1; k < index.iOrder.size(); ++k)
        EXPECT_LE(items[size_t(index.iOrder[k - 1])].iLevel, items[size_t(index.iOrder[k])].iLevel);
    EXPECT_EQ(index.iHeader[0], int32_t(index.iCellData.size()));
    EXPECT_EQ(index.iCellData.size() % 4, 0u);

    TIndexFile file(index);
    const TRect whole(KRect[0], KRect[1], KRect[2], KRect[3]);
    for (int32_t level : {0, 2}) {
        // The whole rectangle: the leaves partition the level's numbers, each
        // leaf at most 100 items that lie inside its rectangle.
        std::vector<TIndexCell> leaves = file.Leaves(level, whole);
        std::sort(leaves.begin(), leaves.end(), [](const auto& a, const auto& b) { return a.iFirst < b.iFirst; });
        ASSERT_FALSE(leaves.empty());
        int32_t expected = leaves.front().iFirst;
        for (const TIndexCell& leaf : leaves) {
            EXPECT_EQ(leaf.iFirst, expected);
            EXPECT_GE(leaf.iCount, 1);
            EXPECT_LE(leaf.iCount, KMaxNodesPerCell);
            expected += leaf.iCount;
            for (int32_t k = leaf.iFirst; k < leaf.iFirst + leaf.iCount; ++k) {
                const mapwriter::TIndexItem& item = items[size_t(index.iOrder[size_t(k)])];
                EXPECT_EQ(item.iLevel, level);
                EXPECT_TRUE(leaf.iRect.Contains(TPoint(item.iX, item.iY))) << k;
            }
        }
        EXPECT_EQ(expected - leaves.front().iFirst,
                  std::count_if(items.begin(), items.end(), [&](const auto& i) { return i.iLevel == level; }));
    }
    // Random rectangles: every item inside is in a returned leaf, and every
    // returned leaf meets the rectangle.
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t x = KRect[0] + int32_t(rng() % 80000), y = KRect[1] + int32_t(rng() % 100000);
        const TRect query(x, y, x + 1 + int32_t(rng() % 20000), y + 1 + int32_t(rng() % 20000));
        for (int32_t level : {0, 2}) {
            const std::vector<TIndexCell> leaves = file.Leaves(level, query);
            std::set<int32_t> covered;
            for (const TIndexCell& leaf : leaves) {
                EXPECT_TRUE(Meets(leaf.iRect, query));
                for (int32_t k = leaf.iFirst; k < leaf.iFirst + leaf.iCount; ++k) covered.insert(k);
            }
            for (size_t k = 0; k < index.iOrder.size(); ++k) {
                const mapwriter::TIndexItem& item = items[size_t(index.iOrder[k])];
                if (item.iLevel == level && query.Contains(TPoint(item.iX, item.iY))) {
                    EXPECT_TRUE(covered.count(int32_t(k))) << k;
                }
            }
        }
    }
    // A rectangle outside the bounds meets no leaf.
    EXPECT_TRUE(file.Leaves(0, TRect(10, 10, 20, 20)).empty());
}

TEST(CellIndexWriter, FaceLeavesCarryTheirLowestClassAndAreOrderedByClass) {
    std::mt19937 rng(9);
    std::vector<mapwriter::TIndexItem> items = RandomItems(rng, 1500);
    const mapwriter::TCellIndex index = mapwriter::WriteCellIndex(items, KRect, 3, 40);
    TIndexFile file(index);
    int32_t total = 0;
    for (int32_t level : {0, 2}) {
        for (const TIndexCell& leaf : file.Leaves(level, TRect(KRect[0], KRect[1], KRect[2], KRect[3]), 3)) {
            EXPECT_LE(leaf.iCount, 40);
            total += leaf.iCount;
            const mapwriter::TIndexItem& first = items[size_t(index.iOrder[size_t(leaf.iFirst)])];
            EXPECT_EQ(first.iClass, leaf.iSplitOrClass);
            int32_t previous = -1;
            for (int32_t k = leaf.iFirst; k < leaf.iFirst + leaf.iCount; ++k) {
                const mapwriter::TIndexItem& item = items[size_t(index.iOrder[size_t(k)])];
                EXPECT_GE(item.iClass, previous);
                previous = item.iClass;
                // Only items that share one point may mix classes in a leaf.
                if (item.iClass != first.iClass) {
                    EXPECT_TRUE(item.iX == first.iX && item.iY == first.iY) << k;
                }
            }
        }
    }
    EXPECT_EQ(total, int32_t(items.size()));
}

// Items that reach beyond their point (a node's lines): the same tree and
// numbers as without, each cell ending with its reach. A walk that uses the
// reach meets exactly the leaves whose rectangle grown by the reach meets
// the query, and so every leaf with an item that reaches into it; a walk
// that does not (a reader that knows no reach) meets what it met before.
TEST(CellIndexWriter, CellsCarryTheirReachAndReadersWithoutItWalkAsBefore) {
    std::mt19937 rng(17);
    const std::vector<mapwriter::TIndexItem> plain = RandomItems(rng, 2000);
    std::vector<mapwriter::TIndexItem> reaching = plain;
    for (mapwriter::TIndexItem& item : reaching) {
        // Most reach a little; now and then one reaches far to one side.
        const int32_t far = rng() % 20 == 0 ? 5000 + int32_t(rng() % 20000) : 0;
        const int32_t side = int32_t(rng() % 4);
        item.iExtent[0] = item.iX - int32_t(rng() % 200) - (side == 0 ? far : 0);
        item.iExtent[1] = item.iY - int32_t(rng() % 200) - (side == 1 ? far : 0);
        item.iExtent[2] = item.iX + int32_t(rng() % 200) + (side == 2 ? far : 0);
        item.iExtent[3] = item.iY + int32_t(rng() % 200) + (side == 3 ? far : 0);
    }
    const mapwriter::TCellIndex without = mapwriter::WriteCellIndex(plain, KRect);
    const mapwriter::TCellIndex with = mapwriter::WriteCellIndex(reaching, KRect);
    EXPECT_EQ(without.iReachWidth, 0);
    EXPECT_EQ(without.iLargestReach, 0);
    EXPECT_GT(with.iReachWidth, 0);
    EXPECT_GE(with.iLargestReach, 5000);
    EXPECT_EQ(with.iOrder, without.iOrder);
    EXPECT_EQ(with.iHeader[24], without.iHeader[24] + with.iReachWidth);
    TIndexFile plainFile(without), reachFile(with);
    const TRect whole(KRect[0], KRect[1], KRect[2], KRect[3]);
    for (int32_t level : {0, 2}) {
        CQuadTree tree;
        ASSERT_EQ(reachFile.Open(tree, level), 0);
        EXPECT_EQ(tree.ReachWidth(), with.iReachWidth);
        ASSERT_EQ(plainFile.Open(tree, level), 0);
        EXPECT_EQ(tree.ReachWidth(), 0);
        // Every leaf's reach covers what its items reach.
        const std::vector<TIndexCell> all = reachFile.Leaves(level, whole);
        for (const TIndexCell& leaf : all)
            for (int32_t k = leaf.iFirst; k < leaf.iFirst + leaf.iCount; ++k) {
                const mapwriter::TIndexItem& item = reaching[size_t(with.iOrder[size_t(k)])];
                const TRect r = leaf.ReachRect();
                EXPECT_TRUE(r.left <= item.iExtent[0] && r.top <= item.iExtent[1] && item.iExtent[2] < r.right &&
                            item.iExtent[3] < r.bottom)
                    << k;
            }
        int32_t widened = 0;
        for (int32_t round = 0; round < 150; ++round) {
            const int32_t x = KRect[0] + int32_t(rng() % 80000), y = KRect[1] + int32_t(rng() % 100000);
            const TRect query(x, y, x + 1 + int32_t(rng() % 5000), y + 1 + int32_t(rng() % 5000));
            auto firsts = [](const std::vector<TIndexCell>& aLeaves) {
                std::set<int32_t> out;
                for (const TIndexCell& leaf : aLeaves) out.insert(leaf.iFirst);
                return out;
            };
            // Without the reach: the leaves of the index without it.
            CQuadTree tree;
            ASSERT_EQ(reachFile.Open(tree, level), 0);
            tree.SetUseReach(false);
            tree.SetQuery(query);
            tree.PushRoot();
            std::vector<TIndexCell> blind;
            TIndexCell cell;
            while (tree.NextLeaf(cell, 0)) blind.push_back(cell);
            EXPECT_EQ(firsts(blind), firsts(plainFile.Leaves(level, query)));
            // With it: the leaves whose grown rectangle meets the query.
            std::set<int32_t> expected;
            for (const TIndexCell& leaf : all)
                if (Meets(leaf.ReachRect(), query)) expected.insert(leaf.iFirst);
            const std::set<int32_t> met = firsts(reachFile.Leaves(level, query));
            EXPECT_EQ(met, expected) << "round " << round;
            widened += int32_t(met.size() - firsts(blind).size());
        }
        EXPECT_GT(widened, 0);
    }
}

TEST(CellIndexWriter, RefusesWhatTheFormatCannotHold) {
    std::vector<mapwriter::TIndexItem> crowd(101, mapwriter::TIndexItem{710000, 4310000, 0, 0});
    EXPECT_THROW(mapwriter::WriteCellIndex(crowd, KRect), std::invalid_argument);
    crowd.pop_back();
    EXPECT_NO_THROW(mapwriter::WriteCellIndex(crowd, KRect));
    EXPECT_THROW(mapwriter::WriteCellIndex({{KRect[2], KRect[1], 0, 0}}, KRect), std::invalid_argument);
    EXPECT_THROW(mapwriter::WriteCellIndex({{KRect[0], KRect[1], 6, 0}}, KRect), std::invalid_argument);
    EXPECT_THROW(mapwriter::WriteCellIndex({{KRect[0], KRect[1], 0, 8}}, KRect, 3), std::invalid_argument);
}

// A hand-made index: cells given as bit fields, with the header words.
struct TCraftedIndex {
    TCraftedIndex() {
        for (int32_t level = 0; level < 7; ++level) iIndex.iHeader[7 + level] = -1;
        const int32_t header[] = {0, 4300000, 8, 2, 8, 8, 19};  // words 18 to 24
        std::copy(std::begin(header), std::end(header), iIndex.iHeader + 18);
        for (int32_t i = 0; i < 4; ++i) iIndex.iHeader[14 + i] = KRect[i];
        iIndex.iHeader[7] = 8;  // level 0, depth 8
    }
    void Split(bool aLongitude, uint32_t aSplitOffset, uint32_t aChild) {
        iBits.WriteBit(true);
        iBits.WriteBit(aLongitude);
        iBits.Write(aSplitOffset, 8);
        iBits.Write(aChild, 8);
        iBits.Write(0, 1);
    }
    void Leaf(uint32_t aFirst, uint32_t aCount) {
        iBits.WriteBit(false);
        iBits.Write(aFirst, 8);
        iBits.Write(aCount, 8);
        iBits.Write(0, 2);
    }
    mapwriter::TCellIndex& Done() {
        iBits.PadToWord();
        iIndex.iCellData = iBits.Bytes();
        iIndex.iHeader[0] = int32_t(iIndex.iCellData.size());
        return iIndex;
    }
    mapwriter::TBitBuffer iBits;
    mapwriter::TCellIndex iIndex;
};

// The walk's result over the whole bounds: leaves returned and the error.
std::pair<int32_t, int32_t> Walk(mapwriter::TCellIndex& aIndex, int32_t aTrim = 0) {
    TIndexFile file(aIndex, aTrim);
    CQuadTree tree;
    const int32_t open = file.Open(tree, 0);
    if (open) return {0, open};
    tree.SetLimits(KMaxNodesPerCell, 250);
    tree.SetQuery(TRect(KRect[0], KRect[1], KRect[2], KRect[3]));
    tree.PushRoot();
    TIndexCell cell;
    int32_t leaves = 0;
    while (tree.NextLeaf(cell, 0)) ++leaves;
    return {leaves, tree.Error()};
}

TEST(CellIndexReader, RefusesCorruptIndexesWithACode) {
    {
        TCraftedIndex good;
        good.Split(false, 200, 1);  // at latitude 4300200
        good.Leaf(0, 5);
        good.Leaf(5, 100);
        EXPECT_EQ(Walk(good.Done()), std::make_pair(2, 0));
    }
    struct TCase {
        const char* iName;
        void (*iBuild)(TCraftedIndex&);
        int32_t iTrim;
    };
    const TCase cases[] = {
        {"a leaf over the limit", [](TCraftedIndex& c) { c.Leaf(0, 101); }, 0},
        {"items past the end", [](TCraftedIndex& c) { c.Leaf(200, 60); }, 0},
        // Cell 0 names itself as its lower child; the split lies past the
        // cell, so the lower child is the whole cell again.
        {"a cycle", [](TCraftedIndex& c) {
             c.iIndex.iHeader[7] = 4000;
             c.Split(false, 255, 0);
             c.Leaf(0, 1);
         }, 0},
        {"a child past the end", [](TCraftedIndex& c) {
             c.Split(true, 10, 7);
             c.Leaf(0, 1);
         }, 0},
        {"deeper than declared", [](TCraftedIndex& c) {
             c.iIndex.iHeader[7] = 2;
             c.Split(false, 100, 1);
             c.Leaf(0, 1);
             c.Split(false, 50, 3);
             c.Leaf(1, 1);
             c.Leaf(2, 1);
         }, 0},
        {"a width above 32", [](TCraftedIndex& c) {
             c.iIndex.iHeader[22] = 33;
             c.Leaf(0, 1);
         }, 0},
        {"a cell size below its fields", [](TCraftedIndex& c) {
             c.iIndex.iHeader[24] = 12;
             c.Leaf(0, 1);
         }, 0},
    };
    for (const TCase& testCase : cases) {
        TCraftedIndex crafted;
        testCase.iBuild(crafted);
        EXPECT_EQ(Walk(crafted.Done(), testCase.iTrim).second, -9000) << testCase.iName;
    }
    // Cell data cut short in the file: a child whose bytes are missing lies
    // past the data, which is refused.
    TCraftedIndex cut;
    cut.Split(false, 200, 1);
    cut.Leaf(0, 5);
    cut.Leaf(5, 10);
    EXPECT_EQ(Walk(cut.Done(), 4), std::make_pair(0, -9000));
}

TEST(CellIndexReader, DeepTreesUseAHeapStackAndFailCleanlyWithoutMemory) {
    TCraftedIndex deep;
    deep.iIndex.iHeader[7] = 40;  // a stack of 80 entries does not fit inline
    deep.Split(false, 100, 1);
    deep.Leaf(0, 3);
    deep.Leaf(3, 4);
    EXPECT_EQ(Walk(deep.Done()), std::make_pair(2, 0));
    TIndexFile file(deep.iIndex);
    CQuadTree tree;
    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(file.Open(tree, 0), -4);
}

} // namespace
