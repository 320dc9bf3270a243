// CHitTestMap: which pickable map object lies under a screen point. While a
// pass draws, the objects mark the 3 x 3 pixel cells they cover with their
// 32-bit id and a 4-bit priority (lower wins); spreading then lets empty
// cells take the id of their best neighbour, so that a tap beside a thin
// road still hits it. Pixel (x, y) lies in cell (x / 3, y / 3), row-major.
//
// Without buffers (before Setup, or after an allocation failed) every
// operation does nothing and every lookup gives -1.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CHitTestMap {
public:
    static constexpr int32_t KCellPixels = 3;
    static constexpr uint8_t KEmpty = 15;       // priority of an empty cell
    static constexpr uint8_t KTemporary = 0x80;  // mark a partial clear removes

    CHitTestMap() = default;
    ~CHitTestMap();
    CHitTestMap(const CHitTestMap&) = delete;
    CHitTestMap& operator=(const CHitTestMap&) = delete;

    // Sizes the grid for a target of aWidth x aHeight pixels: only a Clear
    // when the size is unchanged, else new cleared buffers. 0 when they
    // cannot be allocated (or the size is negative), else 1.
    int32_t Setup(int32_t aWidth, int32_t aHeight, int32_t aClearAll);
    // All: every cell empty and both flags cleared. Otherwise only the cells
    // of temporary marks and of spreading; spreading must run again.
    int32_t Clear(int32_t aAll);
    // Cells. Radius 0 writes one cell when aPriority is strictly lower than
    // the cell's; a radius writes the square around it, clipped to the grid,
    // where aPriority is lower or equal.
    void MarkPoint(int32_t aId, int32_t aColumn, int32_t aRow, int32_t aPriority, int32_t aRadius,
                   int32_t aTemporary);
    // Pixels; every cell of the walk between the two ends.
    void MarkSegment(int32_t aId, int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aPriority,
                     int32_t aRadius, int32_t aTemporary);
    // Start, each of the aCount points, end; repeated points are skipped.
    void MarkPolyline(int32_t aId, int32_t aStartX, int32_t aStartY, int32_t aEndX, int32_t aEndY, int32_t aCount,
                      const TPoint* aPoints, int32_t aPriority, int32_t aRadius, int32_t aTemporary);
    // One pass (1 when it filled a cell), or with aComplete every pass until
    // none fills a cell (0). 0 at once when nothing is marked.
    int32_t Spread(int32_t aComplete);
    // The id at pixel (aX, aY), spreading first when asked and not done;
    // -1 outside the grid.
    void Lookup(int32_t& aId, int32_t aX, int32_t aY, int32_t aSpread);

    int32_t Columns() const { return iColumns; }
    int32_t Rows() const { return iRows; }
    int32_t HasMarks() const { return iHasMarks; }
    int32_t IsSpreadDone() const { return iSpreadDone; }
    bool HasBuffers() const { return iCellIds != nullptr; }
    // The id and the priority byte of a cell (no range check beyond the grid's).
    int32_t CellId(int32_t aColumn, int32_t aRow) const { return iCellIds[aColumn + aRow * iColumns]; }
    uint8_t CellPriority(int32_t aColumn, int32_t aRow) const { return iCellPriorities[aColumn + aRow * iColumns]; }

private:
    void FreeBuffers();
    int32_t SpreadPass(uint8_t* aFilled);
    bool Inside(int32_t aColumn, int32_t aRow) const {
        return aColumn >= 0 && aRow >= 0 && aColumn < iColumns && aRow < iRows;
    }

    int32_t* iCellIds = nullptr;
    int32_t iRows = 0;
    int32_t iColumns = 0;
    uint8_t* iCellPriorities = nullptr;
    int32_t iHasMarks = 0;
    int32_t iSpreadDone = 0;
};
