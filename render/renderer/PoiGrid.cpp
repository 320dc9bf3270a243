/*
 * Picks a grid shaped like the screen by adding one column or row at a time, then splits each cell
 * 4 x 4.
 */
#include "render/renderer/PoiGrid.h"

#include <algorithm>
#include <cstdlib>

void PoiGridSize(int32_t aWidth, int32_t aHeight, int32_t aLimit, int32_t& aColumns, int32_t& aRows) {
    const int32_t ratio = aHeight > 0 ? aWidth * 100 / aHeight : 100;
    int32_t columns = 4, rows = 4;
    while (aLimit > 16 && columns * rows < aLimit) {
        // Takes the step whose shape lands nearer the screen's, rows on a tie: 320 x 240 (ratio
        // 133) with limit 30 goes 4 x 4, 5 x 4, 6 x 4, 6 x 5 and returns 24 x 20.
        if (std::abs(ratio - (columns + 1) * 100 / rows) < std::abs(ratio - columns * 100 / (rows + 1)))
            ++columns;
        else
            ++rows;
    }
    aColumns = std::min(columns * 4, 48);
    aRows = std::min(rows * 4, 48);
}
