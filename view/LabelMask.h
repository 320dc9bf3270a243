// CLabelMask: the occupancy bitmap that keeps map labels, road names,
// shields and icons from covering each other and the lines they must leave
// clear. One bit per 4 x 4 pixel cell: bit (column & 7) of byte
// (row x stride + column / 8).
//
// Rectangle tests and marks never reach the last column or the last row
// (their end is clamped to the last index and excluded). Without a bitmap
// (before Setup, or after an allocation failed) nothing is marked and every
// test finds free space.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CLabelMask {
public:
    static constexpr int32_t KCellPixels = 4;

    CLabelMask() = default;
    ~CLabelMask();
    CLabelMask(const CLabelMask&) = delete;
    CLabelMask& operator=(const CLabelMask&) = delete;

    // A cleared bitmap for a target of aWidth x aHeight pixels (the same one
    // when the size is unchanged). 0 when it cannot be allocated (or the
    // size is negative), else 1.
    int32_t Setup(int32_t aWidth, int32_t aHeight);
    // Cells: one cell, or the square of radius aRadius clipped to the bitmap.
    void MarkCell(int32_t aColumn, int32_t aRow, int32_t aRadius);
    // Pixels: the cells of the walk between the ends, each with the radius
    // (aWidth + 3) / 4.
    void MarkLine(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aWidth);
    // Pixels: each segment clipped to the bitmap and marked one pixel wide.
    void MarkPolyline(const TPoint* aPoints, int32_t aCount);
    // 1 when a cell of the rectangle (pixels) is taken; otherwise marks them
    // when asked and returns 0.
    int32_t TestRect(const TRect& aRect, int32_t aMark);
    void MarkRect(const TRect& aRect);

    int32_t Width() const { return iWidth; }
    int32_t Height() const { return iHeight; }
    int32_t Columns() const { return iColumns; }
    int32_t Rows() const { return iRows; }
    int32_t Stride() const { return iStride; }
    bool HasBitmap() const { return iBits != nullptr; }
    int32_t IsSet(int32_t aColumn, int32_t aRow) const;

private:
    // The cells a rectangle covers; false when none.
    bool CellRange(const TRect& aRect, int32_t& aColumn0, int32_t& aColumn1, int32_t& aRow0, int32_t& aRow1) const;
    // Tests (aMark false) or sets the bits aColumn0 up to aColumn1 of a row.
    bool RowSpan(int32_t aRow, int32_t aColumn0, int32_t aColumn1, bool aMark);

    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iColumns = 0;
    int32_t iRows = 0;
    int32_t iStride = 0;
    uint8_t* iBits = nullptr;
};
