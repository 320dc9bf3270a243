/*
 * Checks a bitmap of 4 by 4 pixel cells that records which parts of a view are already covered.
 * Each test sizes a mask with Setup, which also frees its cells, then takes cells and reads them
 * back through IsSet. Rectangles, lines and polylines are given in pixels, MarkCell in cell
 * indices. TestRect answers 1 when a cell of the rectangle is taken; if none is and its second
 * argument is nonzero, it marks the rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "foundation/active/Memory.h"
#include "view/LabelMask.h"

namespace {

// Every cell set exactly when it lies in columns [c0, c1) and rows [r0, r1).
void ExpectOnly(const CLabelMask& aMask, int32_t aC0, int32_t aC1, int32_t aR0, int32_t aR1) {
    // An ASSERT in a void helper returns from the helper alone: the scan stops at the first wrong
    // cell, but the calling test goes on.
    for (int32_t r = 0; r < aMask.Rows(); ++r)
        for (int32_t c = 0; c < aMask.Columns(); ++c)
            ASSERT_EQ(aMask.IsSet(c, r), (c >= aC0 && c < aC1 && r >= aR0 && r < aR1) ? 1 : 0) << c << "," << r;
}

int32_t CountSet(const CLabelMask& aMask) {
    int32_t n = 0;
    // Adding the answers gives a count because IsSet returns exactly 0 or 1.
    for (int32_t r = 0; r < aMask.Rows(); ++r)
        for (int32_t c = 0; c < aMask.Columns(); ++c) n += aMask.IsSet(c, r);
    return n;
}

TEST(LabelMask, SetupSizesTheBitmapInFourPixelCells) {
    CLabelMask mask;
    EXPECT_EQ(mask.TestRect(TRect(0, 0, 100, 100), 1), 0);  // no bitmap: free, nothing marked
    ASSERT_EQ(mask.Setup(480, 272), 1);
    EXPECT_EQ(mask.Columns(), 120);
    EXPECT_EQ(mask.Rows(), 68);
    EXPECT_EQ(mask.Stride(), 15);
    // A part cell counts as a whole one: 481 / 4 rounds up to 121 columns, and 121 bits take 16
    // bytes a row.
    ASSERT_EQ(mask.Setup(481, 273), 1);
    EXPECT_EQ(mask.Columns(), 121);
    EXPECT_EQ(mask.Rows(), 69);
    EXPECT_EQ(mask.Stride(), 16);
    mask.MarkRect(TRect(0, 0, 40, 40));
    ASSERT_EQ(mask.Setup(481, 273), 1);  // the same size: every cell free again
    EXPECT_EQ(CountSet(mask), 0);

    // A refused size also drops the bitmap of the Setup before it.
    EXPECT_EQ(mask.Setup(-1, 10), 0);
    EXPECT_FALSE(mask.HasBitmap());
    ASSERT_EQ(mask.Setup(0, 0), 1);  // a view of no size: nothing to test or mark
    mask.MarkRect(TRect(0, 0, 40, 40));
    mask.MarkLine(0, 0, 40, 40, 9);
    EXPECT_EQ(mask.TestRect(TRect(0, 0, 40, 40), 0), 0);

    // After a failed allocation the mask acts like one without a bitmap. The setting goes back to
    // 0 at once so that it cannot reach the steps that follow.
    SetAllocFailure(1);
    EXPECT_EQ(mask.Setup(480, 272), 0);
    SetAllocFailure(0);
    mask.MarkLine(0, 0, 100, 100, 4);
    EXPECT_EQ(mask.TestRect(TRect(0, 0, 480, 272), 1), 0);
}

// Left and top round down to a cell, right and bottom round up to an exclusive end: 9 to 19 gives
// 2 and 5, so columns 2 to 4. The end is also held to the last index, so a width of 480 ends at
// 119 and column 119 stays free, as does row 67.
TEST(LabelMask, RectanglesCoverTheirCellsUpToButNotTheLastColumnOrRow) {
    struct TCase {
        const char* iName;
        TRect iRect;
        int32_t iC0, iC1, iR0, iR1;
    } cases[] = {
        {"narrower than a byte", TRect(9, 5, 19, 13), 2, 5, 1, 4},
        {"within one byte", TRect(4, 0, 28, 4), 1, 7, 0, 1},
        {"across bytes", TRect(20, 8, 140, 12), 5, 35, 2, 3},
        {"byte aligned", TRect(32, 0, 96, 4), 8, 24, 0, 1},
        {"negative edges", TRect(-50, -9, 6, 6), 0, 2, 0, 2},
        {"the whole view", TRect(0, 0, 480, 272), 0, 119, 0, 67},
        {"far beyond", TRect(-100000, -100000, 2000000000, 2000000000), 0, 119, 0, 67},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CLabelMask mask;
        ASSERT_EQ(mask.Setup(480, 272), 1);
        EXPECT_EQ(mask.TestRect(c.iRect, 1), 0);
        ExpectOnly(mask, c.iC0, c.iC1, c.iR0, c.iR1);
        EXPECT_EQ(mask.TestRect(c.iRect, 0), 1);
        // Frees the cells again, so that MarkRect is measured without what TestRect marked.
        ASSERT_EQ(mask.Setup(480, 272), 1);
        mask.MarkRect(c.iRect);
        ExpectOnly(mask, c.iC0, c.iC1, c.iR0, c.iR1);
    }
}

TEST(LabelMask, TestsFindEachTakenCellOfTheRectangleAndNoneBeside) {
    CLabelMask mask;
    ASSERT_EQ(mask.Setup(480, 272), 1);
    const TRect label(20, 8, 140, 20);  // columns 5 to 34, rows 2 to 4
    // Columns 4 and 35 and rows 1 and 5 lie one cell outside the label, to catch an edge that is
    // off by one.
    for (int32_t c = 4; c <= 35; ++c) {
        for (int32_t r : {1, 2, 4, 5}) {
            ASSERT_EQ(mask.Setup(480, 272), 1);
            mask.MarkCell(c, r, 0);
            const int32_t inside = c >= 5 && c <= 34 && r >= 2 && r <= 4;
            EXPECT_EQ(mask.TestRect(label, 1), inside) << c << "," << r;
            // A rectangle that finds a taken cell marks nothing.
            EXPECT_EQ(CountSet(mask), inside ? 1 : 1 + 30 * 3) << c << "," << r;
        }
    }
}

// The radius widens the walk on all sides: 11 cells at radius 1 give (11 + 2) x 3 = 39. A line
// with both ends beyond one side is dropped before its radius could reach in. The last column
// counts as beyond: 476 and 479 both lie in column 119, and column 118 stays free.
TEST(LabelMask, LinesMarkTheirWalkWithARadiusFromTheirWidth) {
    struct TCase {
        const char* iName;
        int32_t iX0, iY0, iX1, iY1, iWidth;
        int32_t iCount;
    } cases[] = {
        {"hair line", 40, 40, 80, 40, 0, 11},          // cells (10..20, 10)
        {"one pixel wide", 40, 40, 80, 40, 1, 39},     // radius 1: 13 x 3
        {"nine pixels wide", 40, 40, 40, 40, 9, 49},   // radius 3 around one cell
        {"both ends left", -20, 10, -8, 60, 4, 0},
        {"both ends in the last column", 476, 0, 479, 200, 1, 0},
        {"both ends below", 10, 300, 200, 280, 1, 0},
        {"from far outside", -4000000, 40, 40, 40, 0, 11},  // cells (0..10, 10)
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CLabelMask mask;
        ASSERT_EQ(mask.Setup(480, 272), 1);
        mask.MarkLine(c.iX0, c.iY0, c.iX1, c.iY1, c.iWidth);
        EXPECT_EQ(CountSet(mask), c.iCount);
    }
}

TEST(LabelMask, PolylinesAreClippedToTheBitmapAndMarkedOnePixelWide) {
    CLabelMask mask;
    ASSERT_EQ(mask.Setup(100, 100), 1);  // 25 x 25 cells
    // 50 / 4 is cell 12, and radius 1 makes it 11 to 13. The downward leg runs through row 24, the
    // last one, where a rectangle would stop short of it.
    const TPoint route[3] = {TPoint(-500, 50), TPoint(50, 50), TPoint(50, 5000)};
    mask.MarkPolyline(route, 3);
    // Row 12 across, column 12 down, each three cells thick.
    for (int32_t r = 0; r < 25; ++r) {
        for (int32_t c = 0; c < 25; ++c) {
            const bool across = r >= 11 && r <= 13 && c <= 13;
            const bool down = c >= 11 && c <= 13 && r >= 11;
            ASSERT_EQ(mask.IsSet(c, r), (across || down) ? 1 : 0) << c << "," << r;
        }
    }
    CLabelMask outside;
    ASSERT_EQ(outside.Setup(100, 100), 1);
    const TPoint away[2] = {TPoint(-50, -50), TPoint(-10, 300)};
    outside.MarkPolyline(away, 2);
    EXPECT_EQ(CountSet(outside), 0);
}

}  // namespace
