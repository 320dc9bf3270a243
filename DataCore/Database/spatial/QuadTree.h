// CQuadTree: the walker of one detail level of a spatial cell index (the node
// index of the map information, the face index of the faces file).
//
// Index header (32-bit words of the 116-byte block): 0 cell data length,
// 1-6 root cell of levels 0-5, 7-13 depth of levels 0-6 (-1 absent),
// 14-17 bounding rectangle, 18 count base, 19 split base, 20 split width,
// 21 child width, 22 first width, 23 count width, 24 cell size (bits).
// Cell n takes cell-size bits at bit n x cell size of the cell data: a split
// bit; a split cell then holds its axis bit (0 latitude, 1 longitude), the
// split coordinate and the number c of its lower child (the upper child is
// c + 1); a leaf holds its first item, its count and, in the face index, a
// class.
//
// Reach: the bits of a cell beyond its fields (the cell size less the larger
// of the split cell's and the leaf's fields), when there are any and at most
// 32, hold the cell's reach: how far (1/100,000 degree) what its items reach
// (a node's lines) passes the cell's rectangle on any side; a split cell's
// is the largest below it. With the reach used (SetUseReach), a cell is met
// when its rectangle grown by its reach meets the query, so a line is met at
// both its ends wherever it passes the query. An index without those bits
// has no reach and is walked by the rectangles alone.
//
// The walk is bounded: a cell number past the cell data, a tree deeper than
// its declared depth, a cell met twice in one walk (a cycle) and, where
// limits are set, a leaf with too many items or items past the end stop the
// walk with Error() -9000.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/BitStream.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CGameFileCache;

constexpr int32_t KIndexHeaderWords = 25;
constexpr int32_t KIndexLevels = 6;
constexpr int32_t KMaxNodesPerCell = 100;

// A decoded cell.
struct TIndexCell {
    int32_t iNumber = -1;
    int32_t iFirst = 0;
    int32_t iCount = 0;
    int32_t iAxis = 0;         // 0 leaf, 1 latitude split, 2 longitude split
    int32_t iSplitOrClass = 0; // split coordinate, or the leaf's class
    int32_t iChild = -1;
    TRect iRect;
    int32_t iReach = 0;  // how far what the cell's items reach passes iRect (0 without reach)
    // iRect grown by the reach on every side (within the 32-bit range).
    TRect ReachRect() const;
};

class CQuadTree : public CBase {
public:
    CQuadTree();
    ~CQuadTree() override;

    // aHeader: the 25 header words. 0; -4 when the stack cannot be allocated;
    // -9000 when the header does not describe a readable tree of that level
    // (absent level, widths above 32, cell size too small or too large).
    int32_t Open(const int32_t* aHeader, int32_t aClassWidth, int32_t aLevel, CGameFileCache* aCache,
                 int32_t aCellBase);
    // Leaves above aMaxCount items (0: no limit) or reaching past aItemCount
    // (0: no limit) are corrupt.
    void SetLimits(int32_t aMaxCount, uint32_t aItemCount) { iMaxCount = aMaxCount; iItemCount = aItemCount; }
    void SetQuery(const TRect& aQuery) { iQuery = aQuery; }
    // Whether cells are met by their rectangles grown by their reach (on by
    // default; an index without reach is walked alike either way).
    void SetUseReach(bool aUse) { iUseReach = aUse; }
    int32_t ReachWidth() const { return iReachWidth; }
    // Empties the stack and pushes the level's root with the bounding rectangle.
    void PushRoot();
    // 1 with the next leaf that meets the query, 0 when the walk is done
    // (Error() tells a corrupt index from the end).
    int32_t NextLeaf(TIndexCell& aOut, int32_t aReadClass);
    // 1, or 0 when the cell's bytes cannot be read (or it lies past the data).
    int32_t ReadCell(TIndexCell& aOut, int32_t aNumber, int32_t aReadClass);
    void FreeStack();
    int32_t Error() const { return iError; }
    int32_t CellCount() const { return iCellCount; }

private:
    struct TStackEntry {
        int32_t iCell;
        int32_t iDepth;
        TRect iRect;
        int32_t iReach;  // the parent's reach: no cell below reaches farther
    };
    bool Push(int32_t aCell, int32_t aDepth, const TRect& aRect, int32_t aReach);
    int32_t Fail();

    const int32_t* iHeader = nullptr;
    CGameFileCache* iCache = nullptr;
    int32_t iCellBase = 0;
    int32_t iRoot = 0;
    int32_t iClassWidth = 0;
    TBitReader iReader;
    TRect iQuery;
    TStackEntry* iStackBase = nullptr;
    TStackEntry* iStackTop = nullptr;
    TStackEntry iInlineStack[64];
    TStackEntry* iHeapStack = nullptr;
    int32_t iStackCapacity = 0;
    uint32_t iLeafWidths = 0;
    uint32_t iSplitWidths = 0;
    int32_t iCellSize = 0;
    int32_t iReachWidth = 0;
    bool iUseReach = true;
    int32_t iCellCount = 0;
    int32_t iDepth = 0;
    int32_t iVisits = 0;
    int32_t iMaxCount = 0;
    uint32_t iItemCount = 0;
    int32_t iError = 0;
    bool iOpen = false;
};
