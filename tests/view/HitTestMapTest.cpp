#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "foundation/active/Memory.h"
#include "view/HitTestMap.h"

namespace {

using TCells = std::set<std::pair<int32_t, int32_t>>;

// The ids of the grid: (column, row) -> id for every cell that has one.
TCells CellsWithId(const CHitTestMap& aMap, int32_t aId) {
    TCells cells;
    for (int32_t r = 0; r < aMap.Rows(); ++r)
        for (int32_t c = 0; c < aMap.Columns(); ++c)
            if (aMap.CellId(c, r) == aId) cells.insert({c, r});
    return cells;
}

// The walk written out cell by cell, with no stepping over: the reference
// for lines that start far outside the grid.
TCells ReferenceWalk(int64_t aX0, int64_t aY0, int64_t aX1, int64_t aY1, int32_t aColumns, int32_t aRows) {
    TCells cells;
    const int64_t dx = std::llabs(aX1 - aX0), dy = std::llabs(aY1 - aY0);
    const bool byRows = dx < dy;
    int64_t a0 = byRows ? aY0 : aX0, b0 = byRows ? aX0 : aY0, a1 = byRows ? aY1 : aX1, b1 = byRows ? aX1 : aY1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t da = a1 - a0, db = std::llabs(b1 - b0), step = b1 >= b0 ? 1 : -1;
    int64_t e = 2 * db - da, b = b0;
    for (int64_t a = a0; a <= a1; ++a) {
        if (a >= (byRows ? aRows : aColumns)) break;
        const int64_t c = byRows ? b : a, r = byRows ? a : b;
        if (c >= 0 && r >= 0 && c < aColumns && r < aRows) cells.insert({int32_t(c), int32_t(r)});
        if (e > 0) {
            b += step;
            e += 2 * db - 2 * da;
        } else {
            e += 2 * db;
        }
    }
    return cells;
}

TEST(HitTestMap, SetupSizesTheGridInThirdsAndKeepsItForTheSameSize) {
    CHitTestMap map;
    int32_t id = 0;
    map.Lookup(id, 0, 0, 1);
    EXPECT_EQ(id, -1);  // no buffers yet
    ASSERT_EQ(map.Setup(480, 272, 1), 1);
    EXPECT_EQ(map.Columns(), 161);
    EXPECT_EQ(map.Rows(), 91);
    map.MarkPoint(7, 10, 10, 2, 0, 0);
    map.MarkPoint(8, 20, 20, 2, 0, 1);
    ASSERT_EQ(map.Setup(480, 272, 0), 1);  // resumed pass: temporary marks go
    EXPECT_EQ(map.CellId(10, 10), 7);
    EXPECT_EQ(map.CellId(20, 20), -1);
    ASSERT_EQ(map.Setup(800, 480, 0), 1);  // new size: everything is lost
    EXPECT_EQ(map.CellId(10, 10), -1);
    EXPECT_EQ(map.HasMarks(), 0);

    // A view of no size still has one cell; a negative one has no grid.
    ASSERT_EQ(map.Setup(0, 0, 1), 1);
    EXPECT_EQ(map.Columns(), 1);
    EXPECT_EQ(map.Setup(-3, 10, 1), 0);
    EXPECT_FALSE(map.HasBuffers());

    // Without memory the map stays usable and empty.
    SetAllocFailure(1);
    EXPECT_EQ(map.Setup(480, 272, 1), 0);
    SetAllocFailure(0);
    map.MarkSegment(1, 0, 0, 100, 100, 0, 1, 0);
    EXPECT_EQ(map.Spread(1), 0);
    map.Lookup(id, 10, 10, 1);
    EXPECT_EQ(id, -1);
}

TEST(HitTestMap, PrioritiesDecideWhichIdACellKeeps) {
    struct TCase {
        const char* iName;
        int32_t iFirstPriority, iSecondPriority, iRadius;
        int32_t iKept;
    } cases[] = {
        {"equal, radius 0: the first stays", 5, 5, 0, 1},
        {"equal, radius 1: the second wins", 5, 5, 1, 2},
        {"lower wins, radius 0", 5, 4, 0, 2},
        {"higher loses, radius 1", 4, 5, 1, 1},
        {"15 never marks", 15, 15, 0, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CHitTestMap map;
        ASSERT_EQ(map.Setup(60, 60, 1), 1);
        map.MarkPoint(1, 5, 5, c.iFirstPriority, c.iRadius, 0);
        map.MarkPoint(2, 5, 5, c.iSecondPriority, c.iRadius, 0);
        EXPECT_EQ(map.CellId(5, 5), c.iKept);
    }
    // A radius is clipped to the grid.
    CHitTestMap map;
    ASSERT_EQ(map.Setup(6, 6, 1), 1);  // 3 x 3 cells
    map.MarkPoint(9, 0, 0, 3, 2, 1);
    EXPECT_EQ(CellsWithId(map, 9).size(), 9u);
    EXPECT_EQ(map.CellPriority(2, 2), 3 | CHitTestMap::KTemporary);
}

TEST(HitTestMap, LookupsOutsideTheGridFindNothingAndDoNotSpread) {
    CHitTestMap map;
    ASSERT_EQ(map.Setup(30, 30, 1), 1);  // 11 x 11 cells
    map.MarkPoint(4, 3, 3, 0, 0, 0);
    int32_t id = 0;
    for (const auto& p : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{33, 5}, std::pair{5, 33}}) {
        map.Lookup(id, p.first, p.second, 1);
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(map.IsSpreadDone(), 0);
    map.Lookup(id, 32, 32, 1);  // the last cell: spreading runs first
    EXPECT_EQ(id, 4);
    EXPECT_EQ(map.IsSpreadDone(), 1);
    map.Lookup(id, 10, 10, 0);  // pixel (10, 10) is cell (3, 3)
    EXPECT_EQ(id, 4);

    CHitTestMap blank;
    ASSERT_EQ(blank.Setup(30, 30, 1), 1);
    EXPECT_EQ(blank.Spread(0), 0);
    EXPECT_EQ(blank.IsSpreadDone(), 1);
    blank.Lookup(id, 10, 10, 1);
    EXPECT_EQ(id, -1);
}

TEST(HitTestMap, EachSpreadingPassReachesOneCellFurther) {
    CHitTestMap map;
    ASSERT_EQ(map.Setup(90, 90, 1), 1);  // 31 x 31 cells
    map.MarkPoint(1, 15, 15, 6, 0, 0);
    for (int32_t pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(map.Spread(0), 1);
        EXPECT_EQ(map.IsSpreadDone(), 0);
        const TCells cells = CellsWithId(map, 1);
        EXPECT_EQ(cells.size(), size_t((2 * pass + 1) * (2 * pass + 1)));
        for (const auto& [c, r] : cells) EXPECT_LE(std::max(std::abs(c - 15), std::abs(r - 15)), pass);
    }
    EXPECT_EQ(map.CellPriority(18, 18), 6 | CHitTestMap::KTemporary);
    EXPECT_EQ(map.Spread(1), 0);
    EXPECT_EQ(map.IsSpreadDone(), 1);
    EXPECT_EQ(CellsWithId(map, 1).size(), 31u * 31u);
    EXPECT_EQ(map.Spread(0), 0);  // nothing left to fill
}

TEST(HitTestMap, SpreadingPrefersLowerPrioritiesThenTheFirstNeighbour) {
    struct TCase {
        const char* iName;
        int32_t iPriorityA, iPriorityB;
        int32_t iBetween;  // id of cell (5, 5) after one pass
    } cases[] = {
        // A lies below right of (5, 5), B above left: the first in the order wins a tie.
        {"tie", 3, 3, 1},
        {"B lower", 3, 2, 2},
        {"A lower", 1, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CHitTestMap map;
        ASSERT_EQ(map.Setup(30, 30, 1), 1);
        map.MarkPoint(1, 6, 6, c.iPriorityA, 0, 0);
        map.MarkPoint(2, 4, 4, c.iPriorityB, 0, 0);
        map.Spread(0);
        EXPECT_EQ(map.CellId(5, 5), c.iBetween);
    }
}

TEST(HitTestMap, PartialClearRemovesSpreadAndTemporaryMarksOnly) {
    CHitTestMap map;
    ASSERT_EQ(map.Setup(60, 60, 1), 1);
    map.MarkPoint(1, 5, 5, 4, 0, 0);
    map.MarkPoint(2, 15, 15, 4, 0, 1);
    map.Spread(1);
    EXPECT_EQ(map.CellId(0, 0), 1);
    EXPECT_EQ(map.Clear(0), 1);
    EXPECT_EQ(map.IsSpreadDone(), 0);
    EXPECT_EQ(map.HasMarks(), 1);
    EXPECT_EQ(CellsWithId(map, 1), TCells({{5, 5}}));
    EXPECT_TRUE(CellsWithId(map, 2).empty());
    // Spreading is redone after new temporary marks.
    map.MarkPoint(3, 19, 19, 0, 0, 1);
    map.Spread(1);
    EXPECT_EQ(map.CellId(18, 18), 3);
    EXPECT_EQ(map.CellId(6, 6), 1);
    map.Clear(1);
    EXPECT_EQ(map.HasMarks(), 0);
    EXPECT_TRUE(CellsWithId(map, 1).empty());
}

TEST(HitTestMap, SegmentsMarkTheCellsOfTheirWalk) {
    struct TCase {
        const char* iName;
        int32_t iX0, iY0, iX1, iY1;  // pixels
        TCells iCells;
    } cases[] = {
        // cells (0, 0) to (9, 2): the row steps after the third and the seventh cell
        {"shallow", 0, 0, 29, 8, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}}},
        {"shallow backwards", 29, 8, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}}},
        {"steep", 0, 0, 6, 15, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"one cell", 4, 4, 5, 5, {{1, 1}}},
        // leaves the grid (11 x 11 cells) on the right and below
        {"clipped", 24, 24, 60, 40, {{8, 8}, {9, 8}, {10, 9}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CHitTestMap map;
        ASSERT_EQ(map.Setup(30, 30, 1), 1);
        map.MarkSegment(5, c.iX0, c.iY0, c.iX1, c.iY1, 1, 0, 0);
        EXPECT_EQ(CellsWithId(map, 5), c.iCells);
    }
}

// A line that starts far outside the grid marks exactly the cells of the
// full walk, and costs no more than one across the grid.
TEST(HitTestMap, LinesFromFarOutsideMatchTheFullWalk) {
    const int32_t ends[][4] = {
        {-3000000, -900, 90, 120},     {-3000000, 140, 200, 10},   {150, -2500000, 40, 200},
        {-1000000, -1000000, 50, 70},  {-2999999, 77, 2999999, 91}, {100, 2000000, 120, -2000000},
        {-600000, 600000, 300, -300},  {-5, -5, -4, -4},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " " << e[2] << "," << e[3]);
        CHitTestMap map;
        ASSERT_EQ(map.Setup(240, 240, 1), 1);  // 81 x 81 cells
        map.MarkSegment(6, e[0], e[1], e[2], e[3], 1, 0, 0);
        EXPECT_EQ(CellsWithId(map, 6),
                  ReferenceWalk(e[0] / 3, e[1] / 3, e[2] / 3, e[3] / 3, map.Columns(), map.Rows()));
    }
}

TEST(HitTestMap, PolylinesWalkFromStartOverEachPointToTheEnd) {
    CHitTestMap map;
    ASSERT_EQ(map.Setup(60, 60, 1), 1);
    const TPoint points[3] = {TPoint(30, 0), TPoint(30, 0), TPoint(30, 30)};
    map.MarkPolyline(8, 0, 0, 0, 30, 3, points, 2, 0, 0);
    TCells expected;
    for (int32_t i = 0; i <= 10; ++i) {
        expected.insert({i, 0});
        expected.insert({10, i});
    }
    for (int32_t i = 0; i <= 10; ++i) expected.insert({i, 10});
    EXPECT_EQ(CellsWithId(map, 8), expected);
}

}  // namespace
