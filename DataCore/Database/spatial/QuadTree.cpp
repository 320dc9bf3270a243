/*
 * Walks one level of a bit-packed spatial cell tree and hands out, one per call, the leaves that
 * meet a query rectangle. Open checks the header and derives the cell layout, PushRoot starts a
 * walk, and NextLeaf pops pending cells, decodes them through ReadCell and pushes the children of
 * split cells until a leaf fits. The pending cells live on an explicit stack, so a walk can pause
 * between leaves. Open and SetQuery must come before the first NextLeaf, and PushRoot before each
 * new walk.
 */
#include "DataCore/Database/spatial/QuadTree.h"

#include <algorithm>
#include <initializer_list>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {

// Deeper trees are taken as corrupt: a balanced index of 2^28 nodes is about
// 22 cells deep, so this leaves room for any lopsided one.
constexpr int32_t KMaxTreeDepth = 4096;
// Bytes requested per cell: a cell of up to 121 bits fits at any bit offset.
constexpr int32_t KCellRequest = 16;
// At worst a cell starts at bit 7 of its first byte: 7 + 121 = 128 bits, just the 16 bytes
// requested.
constexpr int32_t KMaxCellSize = KCellRequest * 8 - 7;

// Edges that touch do not meet, and an empty rectangle meets nothing: 0..10 and 10..20 stay apart.
// NextLeaf relies on this to drop the empty half a clamped split leaves when no reach widens it.
bool Meets(const TRect& aA, const TRect& aB) {
    return aA.left < aA.right && aA.top < aA.bottom && aB.left < aB.right && aB.top < aB.bottom &&
           aA.left < aB.right && aB.left < aA.right && aA.top < aB.bottom && aB.top < aA.bottom;
}

int32_t Clamp(int32_t aValue, int32_t aLow, int32_t aHigh) {
    return aValue < aLow ? aLow : (aValue > aHigh ? aHigh : aValue);
}

// Saturates instead of wrapping: with a reach of INT32_MAX, a right edge of 100 becomes INT32_MAX,
// not a negative number that would turn the rectangle inside out.
int32_t Widened(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); }

TRect Grown(const TRect& aRect, int32_t aBy) {
    if (aBy <= 0) return aRect;
    return TRect(Widened(int64_t(aRect.left) - aBy), Widened(int64_t(aRect.top) - aBy),
                 Widened(int64_t(aRect.right) + aBy), Widened(int64_t(aRect.bottom) + aBy));
}

} // namespace

TRect TIndexCell::ReachRect() const { return Grown(iRect, iReach); }

CQuadTree::CQuadTree() { FreeStack(); }

CQuadTree::~CQuadTree() { FreeStack(); }

void CQuadTree::FreeStack() {
    SysFree(iHeapStack);
    iHeapStack = nullptr;
    iStackBase = iStackTop = iInlineStack;
    // Must equal the length of iInlineStack, since Push checks against it.
    iStackCapacity = 64;
}

int32_t CQuadTree::Open(const int32_t* aHeader, int32_t aClassWidth, int32_t aLevel, CGameFileCache* aCache,
                        int32_t aCellBase) {
    FreeStack();
    // Stays false on every error return, so PushRoot then pushes nothing.
    iOpen = false;
    iError = 0;
    iHeader = aHeader;
    iCache = aCache;
    iCellBase = aCellBase;
    iClassWidth = aClassWidth;
    if (!aHeader || aLevel < 0 || aLevel >= KIndexLevels) return KErrMapRead;
    const int32_t depth = aHeader[7 + aLevel];
    const int32_t splitWidth = aHeader[20], childWidth = aHeader[21];
    const int32_t firstWidth = aHeader[22], countWidth = aHeader[23];
    const int32_t cellSize = aHeader[24];
    for (int32_t width : {splitWidth, childWidth, firstWidth, countWidth, aClassWidth})
        if (width < 0 || width > 32) return KErrMapRead;
    if (depth < 1 || depth > KMaxTreeDepth || aHeader[0] < 0 || aCellBase < 0) return KErrMapRead;
    // A split cell spends one bit on its kind and one on its axis, a leaf one on its kind; with a
    // smaller size the fields would run into the next cell.
    if (cellSize < 2 + splitWidth + childWidth || cellSize < 1 + firstWidth + countWidth + aClassWidth ||
        cellSize > KMaxCellSize)
        return KErrMapRead;
    iCellSize = cellSize;
    // The bits past the fields carry the reach; more than a word is none.
    const int32_t slack = cellSize - std::max(2 + splitWidth + childWidth, 1 + firstWidth + countWidth + aClassWidth);
    // For example, 80-bit cells with 54 bits used by a split cell and 38 by a leaf leave 26 bits
    // of reach.
    iReachWidth = slack <= 32 ? slack : 0;
    // Only cells whose bytes exist count: this also bounds every walk.
    int64_t bytes = aHeader[0];
    if (aCache) bytes = std::min<int64_t>(bytes, std::max<int64_t>(0, int64_t(aCache->iFileSize) - aCellBase));
    iCellCount = int32_t(bytes * 8 / cellSize);
    iRoot = aHeader[1 + aLevel];
    iDepth = depth;
    const int32_t leaf[2] = {firstWidth, countWidth};
    const int32_t split[3] = {1, splitWidth, childWidth};
    iLeafWidths = PackBitWidths(2, leaf);
    iSplitWidths = PackBitWidths(3, split);
    // Each split pops one entry and pushes two, so a descent adds one waiting entry per level and
    // 2 * depth is ample. Depths up to 32 fit the inline array.
    if (2 * depth > 64) {
        iHeapStack = static_cast<TStackEntry*>(SysAlloc(sizeof(TStackEntry) * size_t(2 * depth)));
        if (!iHeapStack) return KErrNoMemory;
        iStackBase = iStackTop = iHeapStack;
        iStackCapacity = 2 * depth;
    }
    iOpen = true;
    return 0;
}

void CQuadTree::PushRoot() {
    iStackTop = iStackBase;
    iVisits = 0;
    if (!iOpen) return;
    const TRect bounds(iHeader[14], iHeader[15], iHeader[16], iHeader[17]);
    // The root's reach is not known before it is read.
    Push(iRoot, 1, bounds, iUseReach && iReachWidth > 0 ? INT32_MAX : 0);
}

// The root has depth 1, so a split cell at the declared depth is refused when its children are
// pushed.
bool CQuadTree::Push(int32_t aCell, int32_t aDepth, const TRect& aRect, int32_t aReach) {
    if (iStackTop - iStackBase >= iStackCapacity || aDepth > iDepth) return false;
    *iStackTop++ = TStackEntry{aCell, aDepth, aRect, aReach};
    return true;
}

// Returns 0 so that NextLeaf can pass it straight on; the emptied stack makes later calls return 0
// too.
int32_t CQuadTree::Fail() {
    iError = KErrMapRead;
    iStackTop = iStackBase;
    return 0;
}

int32_t CQuadTree::ReadCell(TIndexCell& aOut, int32_t aNumber, int32_t aReadClass) {
    if (!iOpen || !iCache || aNumber < 0 || aNumber >= iCellCount) return 0;
    const int64_t bit = int64_t(aNumber) * iCellSize;
    const int64_t byte = iCellBase + (bit >> 3);
    if (byte >= iCache->iFileSize) return 0;
    uint8_t bytes[KCellRequest + 4] = {};
    iCache->iPosition = int32_t(byte);
    const int32_t got = iCache->Read(KCellRequest, bytes, KCellRequest);
    // A short read near the end of the file is fine if the cell itself is there: 75 bits starting
    // at bit 3 need (75 + 3 + 7) / 8 = 10 bytes.
    if (got < (iCellSize + int32_t(bit & 7) + 7) / 8) return 0;
    iReader.Set(bytes, uint32_t(got), uint32_t(bit & 7));
    aOut.iNumber = aNumber;
    if (ReadBits(iReader, 1)) {
        uint32_t fields[3];
        ReadBitFields(3, iReader, fields, iSplitWidths);
        aOut.iAxis = fields[0] ? 2 : 1;
        // Added as unsigned so that a negative base works without signed overflow: -18000000 +
        // 20000000 gives 2000000.
        aOut.iSplitOrClass = int32_t(uint32_t(iHeader[19]) + fields[1]);
        aOut.iChild = int32_t(fields[2]);
        aOut.iFirst = aOut.iCount = 0;
    } else {
        uint32_t fields[2];
        ReadBitFields(2, iReader, fields, iLeafWidths);
        aOut.iAxis = 0;
        aOut.iChild = -1;
        aOut.iFirst = int32_t(fields[0]);
        const int64_t count = int64_t(iHeader[18]) + fields[1];
        // -1 marks a count out of range, which NextLeaf rejects.
        aOut.iCount = count < 0 || count > INT32_MAX ? -1 : int32_t(count);
        aOut.iSplitOrClass = aReadClass && iClassWidth > 0 ? int32_t(ReadBits(iReader, iClassWidth)) : 0;
    }
    aOut.iReach = 0;
    if (iReachWidth > 0) {
        // The reach fills the last bits of a cell of either kind, so a second reader starts there,
        // whatever fields were read before.
        TBitReader reach(bytes, uint32_t(got), uint32_t(bit & 7) + uint32_t(iCellSize - iReachWidth));
        aOut.iReach = int32_t(std::min<uint32_t>(ReadBits(reach, iReachWidth), INT32_MAX));
    }
    return 1;
}

int32_t CQuadTree::NextLeaf(TIndexCell& aOut, int32_t aReadClass) {
    while (iStackTop > iStackBase) {
        const TStackEntry entry = *--iStackTop;
        // Tested with the parent's reach before any bytes are read; cells dropped here cost no
        // visit.
        if (!Meets(Grown(entry.iRect, entry.iReach), iQuery)) continue;
        // A tree visits each cell at most once; more visits than cells means
        // the children lead back to cells already walked.
        if (entry.iCell < 0 || entry.iCell >= iCellCount || ++iVisits > iCellCount) return Fail();
        if (!ReadCell(aOut, entry.iCell, aReadClass)) continue;
        aOut.iRect = entry.iRect;
        const TRect& r = entry.iRect;
        // Cleared here so that the children are pushed without reach as well.
        if (!iUseReach) aOut.iReach = 0;
        // A cell met only through its parent's reach: its own decides.
        if (entry.iReach > 0 && !Meets(aOut.ReachRect(), iQuery)) continue;
        if (aOut.iAxis == 0) {
            const int64_t end = int64_t(aOut.iFirst) + aOut.iCount;
            if (aOut.iFirst < 0 || aOut.iCount < 0 || (iMaxCount > 0 && aOut.iCount > iMaxCount) ||
                (iItemCount > 0 && end > int64_t(iItemCount)))
                return Fail();
            return 1;
        }
        if (aOut.iChild < 0 || int64_t(aOut.iChild) + 1 >= iCellCount) return Fail();
        // The split is kept within the cell so that children never grow.
        TRect lower = r, upper = r;
        if (aOut.iAxis == 1) {
            // A split at 120 in a cell spanning 0..100 becomes 100: the lower child keeps the
            // whole cell and the upper one is empty.
            const int32_t s = Clamp(aOut.iSplitOrClass, r.top, r.bottom);
            lower.bottom = s;
            upper.top = s;
        } else {
            const int32_t s = Clamp(aOut.iSplitOrClass, r.left, r.right);
            lower.right = s;
            upper.left = s;
        }
        // The upper child is pushed last and so walked first; leaves come out in that order.
        if (!Push(aOut.iChild, entry.iDepth + 1, lower, aOut.iReach) ||
            !Push(aOut.iChild + 1, entry.iDepth + 1, upper, aOut.iReach))
            return Fail();
    }
    return 0;
}
