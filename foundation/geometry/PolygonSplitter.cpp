/*
 * Cuts a closed polygon against a clip rectangle, one edge at a time, using an explicit stack
 * instead of recursion. Begin pushes the whole polygon; Next works on the top piece until no clip
 * edge passes through its bounds, then pops it and hands it out. When an edge does pass through,
 * the piece is replaced by the parts on either side of a chord between two crossings, and parts
 * that do not overlap the clip are left out. Points of stacked pieces lie in the pool in stack
 * order, so popping a piece also gives back its room.
 */
#include "foundation/geometry/PolygonSplitter.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {

// Coordinate along the split line's direction (the sort key of a crossing)
// and across it.
inline int32_t Along(const TPoint& aPoint, int32_t aAlongX) { return aAlongX ? aPoint.y : aPoint.x; }
// A nonzero aAlongX stands for a line of constant x (the left and right clip edges), whose
// crossings are ordered by y; zero stands for a line of constant y.
inline int32_t Across(const TPoint& aPoint, int32_t aAlongX) { return aAlongX ? aPoint.x : aPoint.y; }

inline int32_t Side(int32_t aValue, int32_t aLine) { return aValue < aLine ? -1 : (aValue > aLine ? 1 : 0); }

} // namespace

CPolygonSplitter::~CPolygonSplitter() { FreePool(); }

// Keeps the pool block itself, so the next polygon can reuse its capacity.
void CPolygonSplitter::Reset() {
    iDepth = 0;
    iPoolUsed = 0;
    iCrossingCount = 0;
}

void CPolygonSplitter::FreePool() {
    SysFree(iPool);
    iPool = nullptr;
    iPoolCapacity = 0;
    Reset();
}

// The comparisons are strict, so bounds that merely touch a clip edge do not overlap. With
// iClip.left = 0, a part spanning x = -10 to 0 is rejected; this is what discards the outer part
// after a cut.
bool CPolygonSplitter::Overlaps(const TRect& aBounds) const {
    return aBounds.left < iClip.right && iClip.left < aBounds.right && aBounds.top < iClip.bottom &&
           iClip.top < aBounds.bottom;
}

bool CPolygonSplitter::ReservePool(int32_t aPoints) {
    const int64_t needed = int64_t(iPoolUsed) + aPoints;
    if (needed <= iPoolCapacity) return true;
    // Rounds up to a multiple of 256 above the need: 300 points give 256 + 256 = 512, and exactly
    // 256 also give 512.
    const int64_t capacity = (needed & ~int64_t(255)) + 256;
    if (capacity > INT32_MAX / int64_t(sizeof(TPoint))) return false;
    TPoint* pool = static_cast<TPoint*>(SysRealloc(iPool, size_t(capacity) * sizeof(TPoint)));
    if (!pool) return false;
    // Every stacked piece that lives in the pool follows it to the new block.
    for (int32_t i = 0; i < iDepth; ++i) {
        TPolygonPiece& piece = iStack[i];
        // iPool must keep the old base until this loop is done, since each offset is measured from
        // it. A piece whose points lie outside the old block keeps its pointer.
        const uintptr_t at = reinterpret_cast<uintptr_t>(piece.iPoints);
        const uintptr_t base = reinterpret_cast<uintptr_t>(iPool);
        if (iPool && at >= base && at < base + uintptr_t(iPoolCapacity) * sizeof(TPoint)) {
            piece.iPoints = pool + (at - base) / sizeof(TPoint);
        }
    }
    iPool = pool;
    iPoolCapacity = int32_t(capacity);
    return true;
}

int32_t CPolygonSplitter::Begin(const TRect& aClip, const TPoint* aPoints, int32_t aCount, const TRect* aBounds,
                                bool aCopy) {
    Reset();
    iClip = aClip;
    const TRect bounds = aBounds ? *aBounds : BoundsOfPoints(aPoints, aCount);
    if (aCount <= 0 || !Overlaps(bounds)) return 0;
    const bool sticksOut = bounds.left < aClip.left || bounds.right > aClip.right || bounds.top < aClip.top ||
                           bounds.bottom > aClip.bottom;
    TPolygonPiece piece;
    piece.iBounds = bounds;
    if (sticksOut) {
        // Splitting works on a closed ring: the first point repeats at the end.
        if (!ReservePool(aCount + 1)) return 0;
        std::memcpy(iPool, aPoints, size_t(aCount) * sizeof(TPoint));
        iPool[aCount] = aPoints[0];
        iPoolUsed = aCount + 1;
        piece.iPoints = iPool;
        piece.iCount = aCount + 1;
        piece.iState = 0;
    } else {
        if (aCopy) {
            if (!ReservePool(aCount)) return 0;
            std::memcpy(iPool, aPoints, size_t(aCount) * sizeof(TPoint));
            iPoolUsed = aCount;
            piece.iPoints = iPool;
        } else {
            // No copy is made here, so the caller's array must outlive the use of the piece.
            piece.iPoints = const_cast<TPoint*>(aPoints);
        }
        piece.iCount = aCount;
        // State 4 skips all four edge tests, so Next returns this piece unchanged, without a
        // repeated closing point.
        piece.iState = 4;
    }
    iStack[iDepth++] = piece;
    return 1;
}

// The state advances only when the edge no longer passes strictly between the piece's bounds.
// Parts made by SplitTop inherit the state and are tested against the same edge again, because one
// chord may not separate a ring that crosses the line more than twice.
int32_t CPolygonSplitter::Next(TPolygonPiece& aPiece) {
    while (iDepth > 0) {
        TPolygonPiece& top = iStack[iDepth - 1];
        const TRect& b = top.iBounds;
        int32_t result = 0;
        switch (top.iState) {
        case 0:
            if (b.left < iClip.left && iClip.left < b.right) result = SplitTop(1, iClip.left);
            else top.iState = 1;
            break;
        case 1:
            if (b.left < iClip.right && iClip.right < b.right) result = SplitTop(1, iClip.right);
            else top.iState = 2;
            break;
        case 2:
            if (b.top < iClip.top && iClip.top < b.bottom) result = SplitTop(0, iClip.top);
            else top.iState = 3;
            break;
        case 3:
            if (b.top < iClip.bottom && iClip.bottom < b.bottom) result = SplitTop(0, iClip.bottom);
            else top.iState = 4;
            break;
        default: {
            aPiece = top;
            aPiece.iState = 4;
            --iDepth;
            // The pool holds the stacked pieces in stack order: the popped
            // piece's points stay in place until the next push overwrites them.
            iPoolUsed = iDepth == 0 ? 0 : int32_t(aPiece.iPoints - iPool);
            return 1;
        }
        }
        // A piece that could not be split is dropped, its pool room is given back, and the loop
        // goes on with the piece below it.
        if (result < 0) {
            --iDepth;
            iPoolUsed = iDepth == 0 ? 0 : int32_t(iStack[iDepth].iPoints - iPool);
        }
    }
    return 0;
}

int32_t CPolygonSplitter::FindCrossings(const TPolygonPiece& aPiece, int32_t aAlongX, int32_t aLine) {
    const TPoint* p = aPiece.iPoints;
    const int32_t n = aPiece.iCount;
    iCrossingCount = 0;
    // The starting side is that of the last point off the line.
    int32_t side = 0;
    for (int32_t k = n - 1; k >= 0 && side == 0; --k) side = Side(Across(p[k], aAlongX), aLine);
    if (side == 0) return 0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const int32_t s = Side(Across(p[k + 1], aAlongX), aLine);
        if (s == 0 || s == side) continue;
        side = s;
        if (iCrossingCount == KMaxCrossings) return KMaxCrossings + 1;
        // Crossing from the end with the smaller across-coordinate, rounded
        // to nearest either way. (128-bit: both factors of the product may
        // span the 32-bit range.)
        const TPoint& e0 = Across(p[k], aAlongX) <= Across(p[k + 1], aAlongX) ? p[k] : p[k + 1];
        // Ordering the ends this way gives an edge the same crossing whichever way it is walked,
        // so the two coinciding edges of a bridge meet the line at one point. Rounding from either
        // end could differ: from (0, 0) to (2, 1) at x = 1, starting at y = 0 gives 1, starting at
        // y = 1 would give 0.
        const TPoint& e1 = &e0 == &p[k] ? p[k + 1] : p[k];
        const int64_t a0 = Across(e0, aAlongX), a1 = Across(e1, aAlongX);
        const int64_t b0 = Along(e0, aAlongX), b1 = Along(e1, aAlongX);
        const __int128 num = __int128(b1 - b0) * (aLine - a0), den = a1 - a0;
        const int64_t along = b0 + int64_t(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
        TPolygonCrossing& c = iCrossings[iCrossingCount++];
        if (aAlongX) {
            c.x = aLine;
            c.y = int32_t(along);
        } else {
            c.x = int32_t(along);
            c.y = aLine;
        }
        c.iEdge = k;
        c.iRank = 0;
    }
    return iCrossingCount;
}

// Chooses the two crossings the cut will join, working from the low end of the line. Fails when no
// pair fits its rules, and SplitTop then gives up the piece.
bool CPolygonSplitter::ChooseChord(int32_t aAlongX, int32_t& aFirst, int32_t& aSecond) {
    const int32_t n = iCrossingCount;
    if (n < 3) {
        if (n < 2) return false;
        aFirst = 0;
        aSecond = 1;
        return true;
    }
    auto key = [&](int32_t aIndex) { return aAlongX ? iCrossings[aIndex].y : iCrossings[aIndex].x; };

    int32_t minKey = key(0), start = 0, c = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (key(i) < minKey) {
            minKey = key(i);
            start = i;
        }
    }
    for (int32_t i = 0; i < n; ++i) c += key(i) == minKey;
    // The test c < n is needed: if all keys were equal, the backward walk would never end. For
    // keys 3, 5, 9, 3 in ring order, start moves from index 0 back to index 3, so both minimum
    // keys get ranks 0 and 1.
    if (c > 1 && c < n) {
        // Start the ranks at the beginning of the run of minimum keys (cyclically).
        while (key((start + n - 1) % n) == minKey) start = (start + n - 1) % n;
    }
    int32_t sorted[KMaxCrossings];
    for (int32_t r = 0; r < n; ++r) {
        const int32_t i = (start + r) % n;
        iCrossings[i].iRank = r;
        sorted[r] = i;
    }
    std::sort(sorted, sorted + n, [&](int32_t aA, int32_t aB) {
        const TPolygonCrossing& a = iCrossings[aA];
        const TPolygonCrossing& b = iCrossings[aB];
        if (key(aA) != key(aB)) return key(aA) < key(aB);
        if (a.iRank != b.iRank) return a.iRank < b.iRank;
        return a.iEdge < b.iEdge;
    });
    auto rank = [&](int32_t aSortedIndex) { return iCrossings[sorted[aSortedIndex]].iRank; };
    auto skey = [&](int32_t aSortedIndex) { return key(sorted[aSortedIndex]); };

    if (c < 3) {
        aFirst = sorted[0];
        if (skey(2) != skey(1)) {
            aSecond = sorted[1];
            return true;
        }
        // Among crossings tied for second place, takes the first whose rank differs from the
        // lowest one's by an odd number, meaning it crosses in the opposite direction. Ring keys
        // 2, 9, 5, 5 have ranks 0 to 3; the tied ones have ranks 2 and 3, so the last is taken.
        int32_t j = 1;
        while (j + 1 < n && skey(j + 1) == skey(j) && ((rank(j) - rank(0)) & 1) == 0) ++j;
        if (((rank(j) - rank(0)) & 1) == 0) return false;
        aSecond = sorted[j];
        return true;
    }

    // Three or more crossings share the minimum key. Neighbours are taken in sorted order,
    // cyclically. An odd c joins a minimum crossing to the nearest larger key: sorted keys 1, 1,
    // 1, 4, 6, 6 give positions 2 and 3. An even c joins two minimum crossings: 1, 1, 1, 1, 4, 6
    // give positions 3 and 2.
    bool found = false;
    int32_t bestKey = 0;
    for (int32_t t = 0; t < c; ++t) {
        const int32_t neighbours[2] = {(t + n - 1) % n, (t + 1) % n};
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t nb = neighbours[side];
            const int32_t other = neighbours[1 - side];
            if (skey(nb) == minKey) continue;
            if (found && skey(nb) >= bestKey) continue;
            if (!(c & 1) && skey(other) != minKey) continue;
            found = true;
            bestKey = skey(nb);
            aFirst = sorted[t];
            aSecond = sorted[(c & 1) ? nb : other];
        }
    }
    return found;
}

int32_t CPolygonSplitter::SplitTop(int32_t aAlongX, int32_t aLine) {
    // Taken by value, because the parent's stack slot is overwritten below.
    const TPolygonPiece parent = iStack[iDepth - 1];
    const int32_t parentOffset = int32_t(parent.iPoints - iPool);
    const int32_t n = parent.iCount;

    const int32_t count = FindCrossings(parent, aAlongX, aLine);
    if (count < 1 || count > KMaxCrossings) return -1;
    int32_t first = 0, second = 0;
    if (!ChooseChord(aAlongX, first, second)) return -1;
    // An edge holds at most one crossing, so after this e1 < e2 and the runs below have valid
    // lengths.
    if (iCrossings[first].iEdge > iCrossings[second].iEdge) std::swap(first, second);
    const int32_t e1 = iCrossings[first].iEdge;
    const int32_t e2 = iCrossings[second].iEdge;
    const TPoint x1(iCrossings[first].x, iCrossings[first].y);
    const TPoint x2(iCrossings[second].x, iCrossings[second].y);
    // X1 appears twice so that both X1, X2 and X2, X1 can be copied as one consecutive run.
    const TPoint chord[3] = {x1, x2, x1};

    // Piece A: points 0 .. e1, X1, X2, points e2+1 .. n-1.
    // Piece B: X1, points e1+1 .. e2, X2, X1.
    // The runs are offsets into the parent's points (-1: the chord points),
    // because reserving pool room may move the parent.
    struct TRun {
        int32_t iFrom;   // parent index, or -1 for chord[iChord]
        int32_t iChord;
        int32_t iCount;
    };
    const TRun runsA[3] = {{0, 0, e1 + 1}, {-1, 0, 2}, {e2 + 1, 0, n - 1 - e2}};
    const TRun runsB[3] = {{-1, 0, 1}, {e1 + 1, 0, e2 - e1}, {-1, 1, 2}};

    auto boundsOf = [&](const TRun* aRuns) {
        TRect r(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1);
        for (int32_t i = 0; i < 3; ++i) {
            const TPoint* src = aRuns[i].iFrom < 0 ? chord + aRuns[i].iChord : parent.iPoints + aRuns[i].iFrom;
            ExtendBounds(r, aRuns[i].iCount, src);
        }
        return r;
    };
    const TRect boundsA = boundsOf(runsA);
    const TRect boundsB = boundsOf(runsB);
    // For a ring of n = 5 with e1 = 0 and e2 = 2, A has 0 + 5 - 2 + 2 = 5 points and B has 2 - 0 +
    // 3 = 5. Both stay closed: A keeps the parent's first and last points, B begins and ends with
    // X1.
    const int32_t sizeA = e1 + n - e2 + 2;
    const int32_t sizeB = e2 - e1 + 3;
    int32_t depth = iDepth;
    const bool pushA = Overlaps(boundsA) && depth < KMaxPieces;
    if (pushA) ++depth;
    const bool pushB = Overlaps(boundsB) && depth < KMaxPieces;

    // Room for both new pieces behind the parent; when it cannot be had,
    // neither is pushed.
    if (!ReservePool((pushA ? sizeA : 0) + (pushB ? sizeB : 0))) return KErrNoMemory;
    // Computed after the reservation; parent.iPoints may still refer to the old block.
    const TPoint* source = iPool + parentOffset;

    TPoint* out = iPool + iPoolUsed;
    TPolygonPiece pieces[2];
    int32_t made = 0;
    auto build = [&](const TRun* aRuns, const TRect& aBounds, int32_t aSize) {
        TPolygonPiece& piece = pieces[made++];
        piece.iBounds = aBounds;
        piece.iPoints = out;
        piece.iCount = aSize;
        piece.iState = parent.iState;
        for (int32_t i = 0; i < 3; ++i) {
            const TPoint* src = aRuns[i].iFrom < 0 ? chord + aRuns[i].iChord : source + aRuns[i].iFrom;
            std::memcpy(out, src, size_t(aRuns[i].iCount) * sizeof(TPoint));
            out += aRuns[i].iCount;
        }
    };
    if (pushA) build(runsA, boundsA, sizeA);
    if (pushB) build(runsB, boundsB, sizeB);

    // Move the new points down over the parent's and replace it on the stack,
    // so that the pool stays in stack order.
    const int32_t newPoints = int32_t(out - (iPool + iPoolUsed));
    // The ranges can overlap, hence memmove: a parent of 5 points at offset 0 with 10 new points
    // at 5 to 14 moves them to 0 to 9.
    std::memmove(iPool + parentOffset, iPool + iPoolUsed, size_t(newPoints) * sizeof(TPoint));
    --iDepth;
    TPoint* dst = iPool + parentOffset;
    for (int32_t i = 0; i < made; ++i) {
        pieces[i].iPoints = dst;
        dst += pieces[i].iCount;
        iStack[iDepth++] = pieces[i];
    }
    iPoolUsed = parentOffset + newPoints;
    return 0;
}
