/*
 * Keeps two parallel arrays, an id and a priority byte per cell, and answers which id lies under a
 * pixel. Setup sizes them, the Mark methods all end in MarkPoint, and Lookup reads a cell after
 * running Spread if that is asked for and still due. The top bit of the priority byte ties
 * marking, spreading and partial clearing together: cells filled by spreading carry it just as
 * temporary marks do, so one partial clear removes both. iSpreadDone holds until the next clear or
 * release of the buffers.
 */
#include "view/HitTestMap.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Memory.h"
#include "view/CellWalk.h"

namespace {

// Grids beyond this many cells are refused (a screen of 8192 x 8192 pixels
// needs about 7.5 million).
constexpr int64_t KMaxCells = int64_t(1) << 26;

// Neighbour order of a spreading pass: below right, right, below, above
// right, below left, above, left, above left; the first wins a tie.
constexpr int32_t KNeighbourX[8] = {1, 1, 0, 1, -1, 0, -1, -1};
constexpr int32_t KNeighbourY[8] = {1, 0, 1, -1, 1, -1, 0, -1};

}  // namespace

CHitTestMap::~CHitTestMap() { FreeBuffers(); }

// Also zeroes the sizes and flags, so a Setup that fails after this leaves the object in its state
// without buffers.
void CHitTestMap::FreeBuffers() {
    SysFree(iCellIds);
    SysFree(iCellPriorities);
    iCellIds = nullptr;
    iCellPriorities = nullptr;
    iColumns = iRows = 0;
    iHasMarks = iSpreadDone = 0;
}

int32_t CHitTestMap::Setup(int32_t aWidth, int32_t aHeight, int32_t aClearAll) {
    if (aWidth < 0 || aHeight < 0) {
        FreeBuffers();
        return 0;
    }
    // The added column covers the remainder: width 10 gives 4 columns, and pixel 9 lies in column
    // 3. Widths 9 to 11 share one grid size, so changing between them only clears.
    const int32_t columns = aWidth / KCellPixels + 1;
    const int32_t rows = aHeight / KCellPixels + 1;
    if (iCellIds && columns == iColumns && rows == iRows) {
        Clear(aClearAll);
        return 1;
    }
    FreeBuffers();
    const int64_t cells = int64_t(columns) * rows;
    // The limit also keeps the iColumns * iRows products elsewhere within 32 bits.
    if (cells > KMaxCells) return 0;
    iCellIds = static_cast<int32_t*>(SysAlloc(size_t(cells) * sizeof(int32_t)));
    iCellPriorities = static_cast<uint8_t*>(SysAlloc(size_t(cells)));
    // Both buffers exist or neither does, which is why the other methods test iCellIds alone.
    if (!iCellIds || !iCellPriorities) {
        FreeBuffers();
        return 0;
    }
    iColumns = columns;
    iRows = rows;
    // New buffers are cleared in full whatever aClearAll says: a partial clear would decide by
    // priority bytes that have not been set yet.
    Clear(1);
    return 1;
}

int32_t CHitTestMap::Clear(int32_t aAll) {
    if (!iCellIds) return 0;
    const int32_t cells = iColumns * iRows;
    if (aAll) {
        std::fill(iCellIds, iCellIds + cells, -1);
        std::memset(iCellPriorities, KEmpty, size_t(cells));
        iHasMarks = 0;
    } else {
        for (int32_t i = 0; i < cells; ++i) {
            if (iCellPriorities[i] & KTemporary) {
                iCellIds[i] = -1;
                iCellPriorities[i] = KEmpty;
            }
        }
    }
    // The cells that spreading had filled are empty again, so the next Lookup that asks for it has
    // to spread anew.
    iSpreadDone = 0;
    return 1;
}

void CHitTestMap::MarkPoint(int32_t aId, int32_t aColumn, int32_t aRow, int32_t aPriority, int32_t aRadius,
                            int32_t aTemporary) {
    if (!iCellIds) return;
    // Only the low four bits count, so 16 acts as 0. An empty cell holds 15, so with radius 0 a
    // mark of priority 15 does not take it, while with a radius it does.
    const uint8_t priority = uint8_t(aPriority & 0x0F);
    const uint8_t stored = uint8_t(priority | (aTemporary ? KTemporary : 0));
    iHasMarks = 1;
    if (aRadius <= 0) {
        if (!Inside(aColumn, aRow)) return;
        const int32_t i = aColumn + aRow * iColumns;
        if (priority < (iCellPriorities[i] & 0x0F)) {
            iCellIds[i] = aId;
            iCellPriorities[i] = stored;
        }
        return;
    }
    // The sums are made in 64 bits so that a large radius cannot overflow. A square wholly off the
    // grid gives an empty range and marks nothing.
    const int32_t left = int32_t(std::max<int64_t>(int64_t(aColumn) - aRadius, 0));
    const int32_t right = int32_t(std::min<int64_t>(int64_t(aColumn) + aRadius, iColumns - 1));
    const int32_t top = int32_t(std::max<int64_t>(int64_t(aRow) - aRadius, 0));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(aRow) + aRadius, iRows - 1));
    for (int32_t row = top; row <= bottom; ++row) {
        for (int32_t column = left; column <= right; ++column) {
            const int32_t i = column + row * iColumns;
            // On equal priority the later mark wins here, unlike the single-cell case above, where
            // the earlier one stays.
            if (priority <= (iCellPriorities[i] & 0x0F)) {
                iCellIds[i] = aId;
                iCellPriorities[i] = stored;
            }
        }
    }
}

void CHitTestMap::MarkSegment(int32_t aId, int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aPriority,
                              int32_t aRadius, int32_t aTemporary) {
    if (!iCellIds) return;
    WalkCells(aX0 / KCellPixels, aY0 / KCellPixels, aX1 / KCellPixels, aY1 / KCellPixels, iColumns, iRows,
              [&](int32_t aColumn, int32_t aRow) { MarkPoint(aId, aColumn, aRow, aPriority, aRadius, aTemporary); });
}

void CHitTestMap::MarkPolyline(int32_t aId, int32_t aStartX, int32_t aStartY, int32_t aEndX, int32_t aEndY,
                               int32_t aCount, const TPoint* aPoints, int32_t aPriority, int32_t aRadius,
                               int32_t aTemporary) {
    TPoint previous(aStartX, aStartY);
    const int32_t count = aPoints ? std::max(aCount, 0) : 0;
    // The round with i == count stands for the end point. Without aPoints this is one straight
    // segment, and when all points coincide nothing is marked.
    for (int32_t i = 0; i <= count; ++i) {
        const TPoint next = i < count ? aPoints[i] : TPoint(aEndX, aEndY);
        if (next == previous) continue;
        MarkSegment(aId, previous.x, previous.y, next.x, next.y, aPriority, aRadius, aTemporary);
        previous = next;
    }
}

// aFilled has one bit per cell and records what this pass has filled. Such cells are no source for
// others in the same pass, so an id moves one cell outwards per pass; otherwise the scan order
// would carry it across the grid to the right and downwards at once.
int32_t CHitTestMap::SpreadPass(uint8_t* aFilled) {
    const int32_t cells = iColumns * iRows;
    std::memset(aFilled, 0, size_t((cells + 7) / 8));
    int32_t any = 0;
    for (int32_t row = 0; row < iRows; ++row) {
        for (int32_t column = 0; column < iColumns; ++column) {
            const int32_t i = column + row * iColumns;
            if (iCellIds[i] != -1) continue;
            int32_t best = -1;
            int32_t bestPriority = KEmpty;
            for (int32_t n = 0; n < 8; ++n) {
                const int32_t c = column + KNeighbourX[n];
                const int32_t r = row + KNeighbourY[n];
                if (!Inside(c, r)) continue;
                const int32_t j = c + r * iColumns;
                if (aFilled[j >> 3] & (1 << (j & 7))) continue;
                const int32_t priority = iCellPriorities[j] & 0x0F;
                // Starting from KEmpty leaves out empty neighbours, and also marks of priority 15,
                // which therefore do not spread.
                if (priority < bestPriority) {
                    best = j;
                    bestPriority = priority;
                }
            }
            if (best < 0) continue;
            iCellIds[i] = iCellIds[best];
            // The source's priority is kept, so in the next pass this cell competes as its source
            // did.
            iCellPriorities[i] = uint8_t(bestPriority | KTemporary);
            aFilled[i >> 3] |= uint8_t(1 << (i & 7));
            any = 1;
        }
    }
    return any;
}

int32_t CHitTestMap::Spread(int32_t aComplete) {
    if (!iCellIds || !iHasMarks) {
        iSpreadDone = 1;
        return 0;
    }
    uint8_t* filled = static_cast<uint8_t*>(SysAlloc(size_t((iColumns * iRows + 7) / 8)));
    // iSpreadDone stays 0 here, so a later call tries again.
    if (!filled) return 0;
    int32_t result = 0;
    if (aComplete) {
        while (SpreadPass(filled)) {
        }
        iSpreadDone = 1;
    } else if (SpreadPass(filled)) {
        // A caller that spreads step by step repeats the call while it returns 1; the pass that
        // fills nothing sets iSpreadDone.
        result = 1;
    } else {
        iSpreadDone = 1;
    }
    SysFree(filled);
    return result;
}

void CHitTestMap::Lookup(int32_t& aId, int32_t aX, int32_t aY, int32_t aSpread) {
    aId = -1;
    // The sign is tested on the pixels, because division truncates toward zero and pixel -1 would
    // land in cell 0.
    if (!iCellIds || aX < 0 || aY < 0 || aX / KCellPixels >= iColumns || aY / KCellPixels >= iRows) return;
    if (aSpread && !iSpreadDone) Spread(1);
    aId = iCellIds[aX / KCellPixels + aY / KCellPixels * iColumns];
}
