// CAreaResolver: turns a rectangle and a range of detail levels into the
// ordered list of cells of a spatial cell index and hands them out one by one
// (node cells for the node and line scans, face cells for the face scans).
// It also holds the state of the scans that run over its cells: the node
// records and line slots of the current cell, the visited set over node
// numbers and the line-data window of the cell reader.
//
// TLineBuffer: the caller-owned scratch slots that node and line reads borrow
// so that repeated reads do not allocate.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/spatial/QuadTree.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CData;
class CGameFileCache;

constexpr int32_t KLineSlots = 25;
constexpr int32_t KInlineCells = 2048;
constexpr int32_t KSmallCellRects = 64;
constexpr int32_t KLineWindowBytes = 5120;
constexpr int32_t KFaceCellHeaderBytes = 2396;

struct TLineBuffer {
    TLineRec* iSlots = nullptr;  // KLineSlots records
    int32_t iUsed = 0;           // reset to 0 by ResetSlots
    int32_t iScratchSize = 0;
    uint8_t* iScratch = nullptr;

    TLineBuffer() = default;
    // 0, or -4 when either block cannot be had (what was obtained stays owned).
    int32_t Allocate(int32_t aScratchBytes);
    void ResetSlots() { iUsed = 0; }
    void Free();
};

// What the face scans need of the faces file: its cell index and the kind
// tables that decide which face cells are shown. The faces reader provides it.
class MFaceCellIndex {
public:
    virtual ~MFaceCellIndex() = default;
    virtual const int32_t* FaceIndexHeader() = 0;  // 25 words; null without a face index
    virtual CGameFileCache* FaceIndexCache() = 0;
    virtual int32_t FaceIndexCellBase() = 0;
    virtual int32_t FaceClassWidth() = 0;
    virtual int32_t FaceIndexKind(int32_t aClass) = 0;
    virtual int32_t IsFaceKindVisible(int32_t aKind, int32_t aDetail) = 0;
};

// Begin kinds and modes.
enum TAreaKind : int32_t { EAreaNodeCells = 3, EAreaTopLevelCells = 4, EAreaFaceCells = 5 };
constexpr int32_t KAreaModeMark = 2;   // mark the nodes of every selected cell as visited
constexpr int32_t KAreaModeReset = 6;  // reset the visited set first (and mark)

class CAreaResolver : public CBase {
public:
    struct TCellEntry {
        TRect iRect;
        int32_t iFirst;
        int32_t iCount;
    };

    CAreaResolver(CData* aData, int32_t aUseRenderCache);
    ~CAreaResolver() override;

    void SetArea(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale, int32_t aShapeThreshold);
    void SetFaceArea(const TRect& aArea, int32_t aMinLevel, int32_t aDetail, int32_t aScale);
    // Builds the cell list: 0, or -9000 when the cell index is corrupt (the
    // enumeration is then empty).
    int32_t Begin(int32_t aMode, int32_t aKind, const TRect* aRects = nullptr, int32_t aRectCount = 0);
    int32_t NextNodeCell(int32_t* aFirst, int32_t* aCount, TNodeRec** aNodeBuffer, uint8_t** aRawBuffer,
                         int32_t* aRawSize);
    int32_t NextFaceCell();
    int32_t Progress() const;
    void Reset();
    int32_t CountFaceCells(const TRect& aRect, int32_t aDetail, int32_t aLimit);
    // Loads the next non-empty node cell (its node records, and with aWithLines
    // the window over its line data); at the end iCursor is negative.
    void FillNextBlock(int32_t aWithLines);
    // The node whose lines are in the slots (null before the first).
    const TNodeRec* CurrentLineNode() const {
        return iCellLineNode > 0 && iCellLineNode <= iCellNodeCount ? &iCellNodes[iCellLineNode - 1] : nullptr;
    }
    // The code of the last Begin (0, or -9000 for a corrupt index), or of the
    // failure that ended the line scan since (-4, -9000): a scan that cannot
    // tell whether a line touches the area stops rather than leave it out.
    int32_t Error() const { return iError; }
    // Ends the scan with aCode: the next line or node asked for is none.
    void EndWithError(int32_t aCode);
    int32_t CellTotal() const { return iCellTotal; }
    const TCellEntry& Cell(int32_t aIndex) const { return iCells[aIndex]; }

    // The scans of CData keep their state here.
    CData* iData;
    TNodeRec* iNodeNext = nullptr;
    TNodeRec* iNodeEnd = nullptr;
    TLineRec iLineSlots[KLineSlots];
    int32_t iLineNext = 0;
    uint32_t iLastLineRef = 0xFFFFFFFFu;
    int32_t iLineCount = 0;
    int32_t iScale = 0;
    int32_t iTopLayer = 0;
    int32_t iFaceFirst = 0, iFaceCount = 0;
    int32_t iFaceCellA = 0, iFaceCellLevel = 0, iFaceCellB = 0;
    // The render cache's kept faces of the cell being read, looked up once
    // a cell, with what they were looked up by (the cache's epoch changes
    // when what it keeps is forgotten).
    void* iKeptFaceCell = nullptr;
    const void* iKeptFaceLayer = nullptr;
    const void* iKeptFaceCache = nullptr;
    int32_t iKeptFaceCellId = -1;
    uint32_t iKeptFaceEpoch = 0;
    CFastFlags iVisited;
    CQuadTree iTree;
    TCellEntry* iCells = nullptr;
    int32_t iCellCapacity = KInlineCells;
    TRect iSmallCellRects[KSmallCellRects];
    int32_t iSmallCellCount = 0;
    int32_t iCellTotal = 0;
    int32_t iCursor = 0;
    TRect iArea;
    int32_t iCosLat = 4096;
    TRect iQueryRect;
    int32_t iMinLevel = 0, iMaxLevel = 0;
    int32_t iDetail = 0;
    int32_t iClearAtEnd = 0;
    int32_t iEdgeMargin = 0;
    int32_t iShapeMinLength = 0;
    // Node cells are met by their rectangles grown by their reach (what
    // their nodes' lines reach), so that a line scan meets both ends of
    // every line that passes the area. SetArea turns it on; a node scan,
    // which keeps only the nodes inside the area, turns it off.
    int32_t iLineReach = 1;
    int32_t iUseRenderCache = 0;
    // A search that comes back to the same place again and again (the
    // nearest road at every fix) keeps the node records and line lists it
    // decodes by node, as the renderer does, without the renderer's record
    // of its passes.
    int32_t iKeepLines = 0;
    bool KeepsLines() const { return iUseRenderCache != 0 || iKeepLines != 0; }
    // Such a search passes over a kept node whose lines are all shorter
    // than its distance to the area (none of them can touch it) without
    // copying its lines out; 0 reads every node (to check that nothing
    // else changes).
    int32_t iPassFarNodes = 1;
    int32_t iNodesPassed = 0;  // since construction: the nodes so passed over
    int32_t iCellNodeCount = 0;
    int32_t iCellNodeNext = 0;
    int32_t iCellFirst = -1, iCellEnd = -1;
    TNodeRec iCellNodes[KMaxNodesPerCell];
    // The cell reader: the window over the cell's line data (Data side).
    uint8_t* iLineWindow = nullptr;        // the current window (inline or a larger heap block)
    uint8_t* iLineWindowInline = nullptr;  // KLineWindowBytes + 4
    int32_t iLineWindowSize = 0;
    int32_t iLineWindowBytes = 0;          // bytes read into the window
    int64_t iLineWindowStart = 0;          // bit offset of the window's first byte in the line file
    int32_t iCellLineNode = 0;             // next node of the cell whose lines are read
    int32_t iCellLinesOk = 0;              // 1 while the window holds the cell's line data
    int32_t iRawSize = 0;
    uint8_t* iRawBuffer = nullptr;
    int32_t iBitsPerNode = 0;
    int32_t iNodeCount = 0;
    int32_t iLastCell = -1;

private:
    void UseInlineCells();
    bool AddCell(const TIndexCell& aCell, int32_t aKind);
    int32_t WalkLevel(int32_t aLevel, int32_t aMode, int32_t aKind, const TRect* aRects, int32_t aRectCount);

    TCellEntry iInlineCells[KInlineCells];
    int32_t iError = 0;
};
