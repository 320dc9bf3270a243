/*
 * Marks cells as taken in a bitmap and tells whether a rectangle is still free. Setup clears or
 * replaces the bitmap; lines and polylines go through WalkCells to MarkCell, while rectangles go
 * through CellRange, which turns pixels into a half-open cell range, and RowSpan, which handles
 * one row a byte at a time. TestRect with aMark is the step that places a label: it claims the
 * space only when all of it is free.
 */
#include "view/LabelMask.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Memory.h"
#include "view/CellWalk.h"

namespace {
// Bitmaps beyond this many bytes are refused (8192 x 8192 pixels need 512 KB).
constexpr int64_t KMaxBytes = int64_t(1) << 24;
}  // namespace

CLabelMask::~CLabelMask() { SysFree(iBits); }

int32_t CLabelMask::Setup(int32_t aWidth, int32_t aHeight) {
    if (iBits && aWidth == iWidth && aHeight == iHeight) {
        std::memset(iBits, 0, size_t(iRows) * size_t(iStride));
        return 1;
    }
    SysFree(iBits);
    iBits = nullptr;
    // The old bitmap is gone by now, so the sizes are zeroed before any of the failure returns
    // below.
    iWidth = iHeight = iColumns = iRows = iStride = 0;
    if (aWidth < 0 || aHeight < 0) return 0;
    // Partly covered cells count: 10 pixels make 3 columns, held in a stride of 1 byte.
    const int32_t columns = int32_t((int64_t(aWidth) + 3) / 4);
    const int32_t rows = int32_t((int64_t(aHeight) + 3) / 4);
    const int32_t stride = (columns + 7) / 8;
    const int64_t bytes = int64_t(rows) * stride;
    if (bytes > KMaxBytes) return 0;
    // A view without pixels still gets a (one-byte) bitmap: it is set up.
    iBits = static_cast<uint8_t*>(SysAllocZ(size_t(std::max<int64_t>(bytes, 1))));
    if (!iBits) return 0;
    iWidth = aWidth;
    iHeight = aHeight;
    iColumns = columns;
    iRows = rows;
    iStride = stride;
    return 1;
}

int32_t CLabelMask::IsSet(int32_t aColumn, int32_t aRow) const {
    if (!iBits || aColumn < 0 || aRow < 0 || aColumn >= iColumns || aRow >= iRows) return 0;
    return (iBits[aRow * iStride + aColumn / 8] >> (aColumn & 7)) & 1;
}

void CLabelMask::MarkCell(int32_t aColumn, int32_t aRow, int32_t aRadius) {
    if (!iBits) return;
    // A negative radius acts as 0. The 64-bit bounds cannot overflow, and a square beyond the
    // bitmap gives an empty loop. Unlike rectangles, this can set bits in the last column and row.
    const int64_t radius = std::max(aRadius, 0);
    const int64_t left = std::max<int64_t>(int64_t(aColumn) - radius, 0);
    const int64_t right = std::min<int64_t>(int64_t(aColumn) + radius, iColumns - 1);
    const int64_t top = std::max<int64_t>(int64_t(aRow) - radius, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(aRow) + radius, iRows - 1);
    for (int64_t row = top; row <= bottom; ++row)
        for (int64_t column = left; column <= right; ++column)
            iBits[row * iStride + column / 8] |= uint8_t(1 << (column & 7));
}

void CLabelMask::MarkLine(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aWidth) {
    if (!iBits) return;
    const int32_t c0 = aX0 / KCellPixels, r0 = aY0 / KCellPixels;
    const int32_t c1 = aX1 / KCellPixels, r1 = aY1 / KCellPixels;
    const int32_t lastColumn = iColumns - 1, lastRow = iRows - 1;
    // Drops lines whose ends both lie beyond the same side. The last column and row count as
    // beyond, as rectangle tests do not read them. Pixels -3 to -1 divide to cell 0, so an end
    // counts as left of the bitmap from -4 on.
    if ((c0 < 0 && c1 < 0) || (c0 >= lastColumn && c1 >= lastColumn) || (r0 < 0 && r1 < 0) ||
        (r0 >= lastRow && r1 >= lastRow))
        return;
    // Widths 1 to 4 give radius 1, so even a thin line takes a band three cells wide; width 5
    // gives 2.
    const int32_t radius = int32_t((int64_t(aWidth) + 3) / 4);
    WalkCells(c0, r0, c1, r1, iColumns, iRows,
              [&](int32_t aColumn, int32_t aRow) { MarkCell(aColumn, aRow, radius); });
}

void CLabelMask::MarkPolyline(const TPoint* aPoints, int32_t aCount) {
    if (!iBits || !aPoints) return;
    const TRect bounds(0, 0, iColumns * KCellPixels, iRows * KCellPixels);
    for (int32_t i = 1; i < aCount; ++i) {
        // Clipping works on copies, so the caller's points stay as they are. Fewer than two points
        // mark nothing.
        TPoint a = aPoints[i - 1], b = aPoints[i];
        int32_t movedA = 0, movedB = 0;
        if (ClipLineToRect(bounds, a, b, movedA, movedB)) MarkLine(a.x, a.y, b.x, b.y, 1);
    }
}

bool CLabelMask::CellRange(const TRect& aRect, int32_t& aColumn0, int32_t& aColumn1, int32_t& aRow0,
                           int32_t& aRow1) const {
    if (!iBits) return false;
    aColumn0 = std::max(aRect.left / KCellPixels, 0);
    aRow0 = std::max(aRect.top / KCellPixels, 0);
    // The start is rounded down and the end up: pixels 5 to 9 give columns 1 up to but not
    // including 3, which cover pixels 4 to 11.
    aColumn1 = int32_t(std::min<int64_t>((int64_t(aRect.right) + 3) / KCellPixels, iColumns - 1));
    aRow1 = int32_t(std::min<int64_t>((int64_t(aRect.bottom) + 3) / KCellPixels, iRows - 1));
    return aColumn0 < aColumn1 && aRow0 < aRow1;
}

// Needs a bitmap and aColumn0 < aColumn1, which CellRange has made sure of for both callers. When
// marking, the result is true and carries no news.
bool CLabelMask::RowSpan(int32_t aRow, int32_t aColumn0, int32_t aColumn1, bool aMark) {
    uint8_t* row = iBits + aRow * iStride;
    const int32_t firstByte = aColumn0 >> 3;
    const int32_t lastByte = (aColumn1 - 1) >> 3;
    // Bits count from the low end. For columns 3 up to 6, head is 0xF8 and tail 0x3F, which
    // together give 0x38, bits 3 to 5.
    const uint8_t head = uint8_t(0xFF << (aColumn0 & 7));
    const uint8_t tail = uint8_t(0xFF >> (7 - ((aColumn1 - 1) & 7)));
    if (firstByte == lastByte) {
        const uint8_t mask = uint8_t(head & tail);
        if (aMark) row[firstByte] |= mask;
        return (row[firstByte] & mask) != 0;
    }
    if (aMark) {
        row[firstByte] |= head;
        // The length is 0 when the two end bytes are neighbours.
        std::memset(row + firstByte + 1, 0xFF, size_t(lastByte - firstByte - 1));
        row[lastByte] |= tail;
        return true;
    }
    if (row[firstByte] & head) return true;
    for (int32_t b = firstByte + 1; b < lastByte; ++b)
        if (row[b]) return true;
    return (row[lastByte] & tail) != 0;
}

int32_t CLabelMask::TestRect(const TRect& aRect, int32_t aMark) {
    int32_t c0, c1, r0, r1;
    if (!CellRange(aRect, c0, c1, r0, r1)) return 0;
    // All rows are tested before the first is marked, so a refused rectangle leaves the bitmap
    // untouched. One that covers no cells returns 0 and marks nothing.
    for (int32_t row = r0; row < r1; ++row)
        if (RowSpan(row, c0, c1, false)) return 1;
    if (aMark)
        for (int32_t row = r0; row < r1; ++row) RowSpan(row, c0, c1, true);
    return 0;
}

void CLabelMask::MarkRect(const TRect& aRect) {
    int32_t c0, c1, r0, r1;
    if (!CellRange(aRect, c0, c1, r0, r1)) return;
    for (int32_t row = r0; row < r1; ++row) RowSpan(row, c0, c1, true);
}
