#include <gtest/gtest.h>

#include "render/renderer/PoiGrid.h"

namespace {

TEST(PoiGrid, CellsFollowTheScreenShape) {
    const struct {
        int32_t iWidth, iHeight, iLimit, iColumns, iRows;
    } cases[] = {
        {320, 240, 10, 16, 16},  // few points: the plain 4 x 4
        {320, 240, 16, 16, 16},
        {320, 240, 20, 20, 16},  // 5 x 4 is nearer 4:3 than 4 x 5
        {240, 320, 20, 16, 20},
        {480, 272, 40, 32, 20},  // 8 x 5 cells
        {800, 100, 40, 40, 16},  // a wide strip: only the columns grow
    };
    for (const auto& c : cases) {
        int32_t columns = 0, rows = 0;
        PoiGridSize(c.iWidth, c.iHeight, c.iLimit, columns, rows);
        EXPECT_EQ(columns, c.iColumns) << c.iWidth << "x" << c.iHeight << " " << c.iLimit;
        EXPECT_EQ(rows, c.iRows) << c.iWidth << "x" << c.iHeight << " " << c.iLimit;
    }
}

}  // namespace
