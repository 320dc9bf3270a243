/*
 * Turns a map rectangle into a sorted list of index cells and hands them out one at a time.
 * SetArea or SetFaceArea stores the rectangle, levels and filters, and must come before Begin,
 * which walks the index tree level by level and gathers the selected leaves through WalkLevel and
 * AddCell. NextNodeCell or NextFaceCell then moves iCursor down the list; a negative cursor is the
 * end mark that the scan loops test. The visited set filled during the walk stays in use
 * afterwards, when the line scans ask it about a line's far node.
 */
#include "DataCore/Database/spatial/AreaResolver.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Leaves farther than this from every listed rectangle are not selected.
constexpr int32_t KNearRectMetres = 1500;
// The tree walk looks this far (1/100,000 degree of latitude, about 105 m)
// beyond the area, so that lines reaching into it from just outside are met.
constexpr int32_t KMarginY = 95;
// Equals 95 x 4096, so the quotient is KMarginY widened for the latitude: where the cosine is one
// half (2048) it gives 190 units of longitude.
constexpr int32_t KMarginX = 389120;  // divided by the cosine x 4096

} // namespace

// Can be called again on a filled buffer: blocks already held are kept, and a scratch block stays
// at its first size even if aScratchBytes is now larger.
int32_t TLineBuffer::Allocate(int32_t aScratchBytes) {
    if (!iSlots) {
        iSlots = static_cast<TLineRec*>(SysAlloc(sizeof(TLineRec) * KLineSlots));
        if (!iSlots) return KErrNoMemory;
        // SysAlloc gives raw memory, so each record is constructed in place before use.
        for (int32_t i = 0; i < KLineSlots; ++i) new (&iSlots[i]) TLineRec();
    }
    if (!iScratch && aScratchBytes > 0) {
        iScratch = static_cast<uint8_t*>(SysAlloc(size_t(aScratchBytes)));
        if (!iScratch) return KErrNoMemory;
        iScratchSize = aScratchBytes;
    }
    iUsed = 0;
    return 0;
}

void TLineBuffer::Free() {
    SysFree(iSlots);
    SysFree(iScratch);
    iSlots = nullptr;
    iScratch = nullptr;
    iScratchSize = 0;
    iUsed = 0;
}

CAreaResolver::CAreaResolver(CData* aData, int32_t aUseRenderCache) : iData(aData), iUseRenderCache(aUseRenderCache) {
    iCells = iInlineCells;
    iBitsPerNode = aData ? aData->NodeBitsPerNode() : 0;
    iNodeCount = aData ? int32_t(aData->NodeCount()) : 0;
}

// Reset releases the line slots through iData, so the CData must still exist here.
CAreaResolver::~CAreaResolver() {
    Reset();
    iVisited.ClearAll();
    UseInlineCells();
    // iLineWindow often points to the inline block itself; freeing it separately only when it
    // differs avoids a double free.
    if (iLineWindow != iLineWindowInline) SysFree(iLineWindow);
    SysFree(iLineWindowInline);
    SysFree(iRawBuffer);
    iTree.FreeStack();
}

void CAreaResolver::UseInlineCells() {
    if (iCells != iInlineCells) SysFree(iCells);
    iCells = iInlineCells;
    iCellCapacity = KInlineCells;
}

// Lets go of the line buffers and any heap cell list, but leaves the visited set, iCursor and
// iError as they are.
void CAreaResolver::Reset() {
    if (iData)
        for (int32_t i = 0; i < iLineCount && i < KLineSlots; ++i) iData->ReleaseLineBuffers(iLineSlots[i]);
    iLineCount = 0;
    iLineNext = 0;
    UseInlineCells();
}

// Leaves each scan loop nothing to continue with: the negative cursor ends the cells, iCellLinesOk
// stops further line lists, and the node position moves to the cell's end. The code is stored for
// Error() and lasts until the next Begin.
void CAreaResolver::EndWithError(int32_t aCode) {
    Reset();
    iError = aCode;
    iCursor = -1;
    iCellLinesOk = 0;
    iCellNodeNext = iCellNodeCount;
}

void CAreaResolver::SetArea(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale,
                            int32_t aShapeThreshold) {
    Reset();
    iArea = aArea;
    // The cosine is a divisor in the next step but one, so it is held at 1 or more.
    iCosLat = std::max(1, CosMeanLatitude(aArea.top, aArea.bottom));
    iQueryRect = aArea;
    iQueryRect.Grow(KMarginX / iCosLat, KMarginY);
    // Lines starting outside the area must reach this far past their
    // distance to it: half the area's width.
    iEdgeMargin = MapDistance(aArea.left, aArea.bottom, int32_t((int64_t(aArea.left) + aArea.right) / 2), aArea.bottom);
    iShapeMinLength = 0;
    if (aShapeThreshold) {
        // Lengths under 10 count as no minimum: scale 8 gives 320 / 9 = 35, / 4 = 8, hence 0,
        // while scale 9 gives exactly 10 and is kept.
        iShapeMinLength = aScale * 40 / 9 / 4;
        if (iShapeMinLength < 10) iShapeMinLength = 0;
    }
    iScale = aScale;
    iMinLevel = aMinLevel;
    iMaxLevel = iDetail = aMaxLevel;
    // The visited set goes once the cells run out. Scans that descend level by level override this
    // after the call, because their later levels still need the marks.
    iClearAtEnd = 1;
    iLineReach = 1;
}

// Takes the area without a margin and opens all index levels; visibility is decided by aDetail
// instead. iTopLayer becomes the highest class index whose kind is visible, or -1 if there is
// none.
void CAreaResolver::SetFaceArea(const TRect& aArea, int32_t aMinLevel, int32_t aDetail, int32_t aScale) {
    Reset();
    iArea = iQueryRect = aArea;
    iCosLat = std::max(1, CosMeanLatitude(aArea.top, aArea.bottom));
    iScale = aScale;
    iMinLevel = aMinLevel;
    iMaxLevel = KIndexLevels - 1;
    iDetail = aDetail;
    iClearAtEnd = 0;
    iTopLayer = -1;
    MFaceCellIndex* faces = iData ? iData->FaceCellIndex() : nullptr;
    if (faces)
        for (int32_t index = 0; index < 256; ++index) {
            // Kind 255 ends the class table.
            const int32_t kind = faces->FaceIndexKind(index);
            if (kind == 255) break;
            if (faces->IsFaceKindVisible(kind, aDetail)) iTopLayer = index;
        }
}

// Inserts across all levels walked, so the whole list is in one order. False means the list could
// not grow and is unchanged.
bool CAreaResolver::AddCell(const TIndexCell& aCell, int32_t aKind) {
    if (iCellTotal >= iCellCapacity) {
        // Capacity goes 2048, 4096, 8192, then by half: 12288.
        const int64_t capacity = iCells == iInlineCells ? int64_t(iCellCapacity) * 2
                                 : iCellCapacity < 8192  ? int64_t(iCellCapacity) * 2
                                                         : int64_t(iCellCapacity) * 3 / 2;
        if (capacity > INT32_MAX / int64_t(sizeof(TCellEntry))) return false;
        TCellEntry* grown;
        if (iCells == iInlineCells) {
            grown = static_cast<TCellEntry*>(SysAlloc(sizeof(TCellEntry) * size_t(capacity)));
            // The inline array is a member and cannot be reallocated, so its entries are copied to
            // the first heap block.
            if (grown) std::memcpy(grown, iInlineCells, sizeof(TCellEntry) * size_t(iCellTotal));
        } else {
            grown = static_cast<TCellEntry*>(SysRealloc(iCells, sizeof(TCellEntry) * size_t(capacity)));
        }
        if (!grown) return false;
        iCells = grown;
        iCellCapacity = int32_t(capacity);
    }
    // Sorted by first item, descending; an equal first item goes behind.
    int32_t at = iCellTotal;
    while (at > 0 && iCells[at - 1].iFirst < aCell.iFirst) --at;
    std::memmove(iCells + at + 1, iCells + at, sizeof(TCellEntry) * size_t(iCellTotal - at));
    // Because the cursor runs from the end, descending storage gives ascending output: first items
    // 10, 30, 20 are stored as 30, 20, 10 and handed out as 10, 20, 30.
    iCells[at] = TCellEntry{aCell.iRect, aCell.iFirst, aCell.iCount};
    ++iCellTotal;
    // Mirrors the rectangles of the list's first 64 entries. With 64 held and an insert at 10, 53
    // move up and the last drops out.
    if (aKind == EAreaFaceCells && iScale <= 24 && at < KSmallCellRects) {
        const int32_t kept = std::min(iSmallCellCount, KSmallCellRects - 1);
        std::memmove(iSmallCellRects + at + 1, iSmallCellRects + at, sizeof(TRect) * size_t(std::max(0, kept - at)));
        iSmallCellRects[at] = aCell.iRect;
        iSmallCellCount = std::min(iSmallCellCount + 1, KSmallCellRects);
    }
    return true;
}

// Adds one level's matching leaves to the list. Returns 0, or a negative code that makes Begin
// discard the list.
int32_t CAreaResolver::WalkLevel(int32_t aLevel, int32_t aMode, int32_t aKind, const TRect* aRects,
                                 int32_t aRectCount) {
    MFaceCellIndex* faces = iData ? iData->FaceCellIndex() : nullptr;
    int32_t open;
    if (aKind == EAreaFaceCells) {
        if (!faces || !faces->FaceIndexHeader()) return 0;
        open = iTree.Open(faces->FaceIndexHeader(), faces->FaceClassWidth(), aLevel, faces->FaceIndexCache(),
                          faces->FaceIndexCellBase());
        iTree.SetLimits(0, 0);
    } else {
        const TMapInfo& info = iData->Info();
        open = iTree.Open(info.iNodeIndexHeader, 0, aLevel, &iData->NodeIndexCache(), info.iNodeIndexCellPos);
        iTree.SetLimits(KMaxNodesPerCell, uint32_t(iNodeCount));
    }
    if (open == KErrNoMemory) return 0;  // no stack: the level is skipped
    if (open < 0) return open;
    iTree.SetUseReach(aKind != EAreaFaceCells && iLineReach);
    iTree.SetQuery(iQueryRect);
    iTree.PushRoot();
    TIndexCell cell;
    while (iTree.NextLeaf(cell, aKind == EAreaFaceCells)) {
        // Marking comes before the filters, so nodes in leaves that are not listed are marked too.
        // NextLineInArea relies on this to return a line between two marked nodes from its
        // higher-numbered end only.
        if ((aMode & KAreaModeMark) && aKind != EAreaFaceCells && cell.iCount > 0)
            iVisited.SetRange(uint32_t(cell.iFirst), uint32_t(cell.iCount));
        if (aKind == EAreaNodeCells) {
            if (aLevel < iMinLevel) continue;
        } else if (aKind == EAreaTopLevelCells) {
            if (aLevel != iMaxLevel) continue;
        } else if (aKind == EAreaFaceCells) {
            if (cell.iCount == 0) continue;
            if (iDetail != 255 && iScale >= 512) {
                const int32_t kind = faces->FaceIndexKind(cell.iSplitOrClass);
                if (kind == 100 || !faces->IsFaceKindVisible(kind, iDetail)) continue;
            }
        } else {
            continue;
        }
        if (aRects) {
            // A rectangle list that is given but empty selects nothing, unlike a null one, which
            // turns the test off.
            if (aRectCount <= 0) continue;
            int32_t nearest = INT32_MAX;
            const TRect reach = cell.ReachRect();
            for (int32_t i = 0; i < aRectCount; ++i) nearest = std::min(nearest, RectDistance(reach, aRects[i]));
            if (nearest > KNearRectMetres) continue;
        }
        if (cell.iCount == 0) continue;
        if (!AddCell(cell, aKind)) break;  // out of memory: keep what was collected
    }
    return iTree.Error();
}

int32_t CAreaResolver::Begin(int32_t aMode, int32_t aKind, const TRect* aRects, int32_t aRectCount) {
    UseInlineCells();
    iCellTotal = 0;
    iSmallCellCount = 0;
    iError = 0;
    int32_t lowest = iMinLevel;
    if (aMode == KAreaModeReset) {
        if (iVisited.Init(uint32_t(std::max(iNodeCount, 1)), iData ? iData->BlockPool() : nullptr, nullptr, 1) != 0) {
            // Without the visited set the scan would meet nothing: no answer.
            iCellTotal = iCursor = iMaxLevel = 0;
            iLastCell = -1;
            iError = KErrNoMemory;
            return iError;
        }
        // Levels below iMinLevel are walked for their marks only; WalkLevel does not list their
        // node cells.
        lowest = 0;
    }
    if (aKind == EAreaFaceCells) lowest = 0;
    const int32_t* header = nullptr;
    if (aKind == EAreaFaceCells) {
        MFaceCellIndex* faces = iData ? iData->FaceCellIndex() : nullptr;
        header = faces ? faces->FaceIndexHeader() : nullptr;
    } else if (iData) {
        header = iData->Info().iNodeIndexHeader;
    }
    if (header && (aKind == EAreaNodeCells || aKind == EAreaTopLevelCells || aKind == EAreaFaceCells)) {
        int32_t level = std::min(iMaxLevel, KIndexLevels - 1);
        while (level >= 0 && header[7 + level] == -1) --level;  // absent levels lie above the present ones
        for (; level >= lowest && level >= 0; --level) {
            if (header[7 + level] == -1) continue;
            const int32_t err = WalkLevel(level, aMode, aKind, aRects, aRectCount);
            if (err < 0) {
                // A partial list would pass for a complete answer, so a failed walk leaves an
                // empty one.
                iError = err;
                UseInlineCells();
                iCellTotal = 0;
                break;
            }
        }
    }
    iTree.FreeStack();
    if (iCells != iInlineCells && iCellTotal > 0) {
        auto* shrunk = static_cast<TCellEntry*>(SysRealloc(iCells, sizeof(TCellEntry) * size_t(iCellTotal)));
        if (shrunk) {
            iCells = shrunk;
            iCellCapacity = iCellTotal;
        }
    }
    // One past the last entry, as the Next calls step down before they read.
    iCursor = iCellTotal;
    iLastCell = iCellTotal - 1;
    return iError;
}

// Returns 1 with the next non-empty cell, or 0 at the end or on failure; Error() tells these
// apart.
int32_t CAreaResolver::NextNodeCell(int32_t* aFirst, int32_t* aCount, TNodeRec** aNodeBuffer, uint8_t** aRawBuffer,
                                    int32_t* aRawSize) {
    for (;;) {
        --iCursor;
        iCellFirst = iCellEnd = -1;
        iCellNodeCount = iCellNodeNext = 0;
        if (iCursor < 0) {
            iCursor = -1;
            if (iClearAtEnd) iVisited.ClearAll();
            return 0;
        }
        const TCellEntry& cell = iCells[iCursor];
        iCellFirst = cell.iFirst;
        // iCellNodes holds KMaxNodesPerCell records, so a larger count is cut to fit. iCellEnd is
        // exclusive.
        iCellNodeCount = std::min(cell.iCount, KMaxNodesPerCell);
        iCellEnd = cell.iFirst + iCellNodeCount;
        if (iCellNodeCount > 0) break;
    }
    if (!iRawBuffer) {
        // Whole bytes plus 5, rounded down to a multiple of four: 100 becomes 104, leaving room
        // for a started last byte.
        const int64_t size = ((int64_t(iBitsPerNode) * KMaxNodesPerCell >> 3) + 5) & ~int64_t(3);
        iRawBuffer = static_cast<uint8_t*>(SysAllocZ(size_t(std::max<int64_t>(size, 8))));
        if (!iRawBuffer) {
            // The cells left cannot be read: the scan ends with -4, not as if
            // they were all that was there.
            EndWithError(KErrNoMemory);
            return 0;
        }
        iRawSize = int32_t(std::max<int64_t>(size, 8));
    }
    if (aFirst) *aFirst = iCellFirst;
    if (aCount) *aCount = iCellNodeCount;
    if (aNodeBuffer) *aNodeBuffer = iCellNodes;
    if (aRawBuffer) *aRawBuffer = iRawBuffer;
    if (aRawSize) *aRawSize = iRawSize;
    return 1;
}

int32_t CAreaResolver::NextFaceCell() {
    for (;;) {
        --iCursor;
        if (iCursor < 0) {
            iCursor = -1;
            iFaceFirst = iFaceCount = 0;
            return 0;
        }
        iFaceFirst = iCells[iCursor].iFirst;
        iFaceCount = iCells[iCursor].iCount;
        if (iFaceCount > 0) return 1;
    }
}

// Counts the cell in hand as done: of 4 cells, 0 before the first, 25 with the first in hand, 100
// with the last.
int32_t CAreaResolver::Progress() const {
    if (iCellTotal <= 0) return 100;
    const int32_t left = std::max(iCursor, 0);
    return int32_t(int64_t(iCellTotal - left) * 100 / iCellTotal);
}

// Counts visible cells on level 0, stopping at aLimit. It reopens the shared iTree but leaves the
// cell list and cursor alone, so an enumeration under way can go on.
int32_t CAreaResolver::CountFaceCells(const TRect& aRect, int32_t aDetail, int32_t aLimit) {
    MFaceCellIndex* faces = iData ? iData->FaceCellIndex() : nullptr;
    if (!faces || !faces->FaceIndexHeader()) return 0;
    if (iTree.Open(faces->FaceIndexHeader(), faces->FaceClassWidth(), 0, faces->FaceIndexCache(),
                   faces->FaceIndexCellBase()) != 0)
        return 0;
    iTree.SetLimits(0, 0);
    iTree.SetQuery(aRect);
    iTree.PushRoot();
    int32_t count = 0;
    TIndexCell cell;
    while (count < aLimit && iTree.NextLeaf(cell, 1)) {
        if (cell.iCount == 0) continue;
        const int32_t kind = faces->FaceIndexKind(cell.iSplitOrClass);
        if (kind != 100 && faces->IsFaceKindVisible(kind, aDetail)) ++count;
    }
    iTree.FreeStack();
    return count;
}
