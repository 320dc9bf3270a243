// Cuts a closed polygon along the edges of a clip rectangle into pieces that
// lie inside it, so that fillers and area computations never clip
// themselves. The clip rectangle and piece bounds are inclusive on all four
// edges. Pieces are produced one at a time, depth first; all piece points
// live in one growing pool, so there is no allocation per piece.
// A polygon with a hole is one keyhole ring: the hole runs the other way
// round and is joined to the outline by a bridge (two coinciding edges).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

struct TPolygonPiece {
    TRect iBounds;              // inclusive
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    int32_t iState = 0;         // next clip edge: 0 left, 1 right, 2 top, 3 bottom, 4 done
};

struct TPolygonCrossing {
    int32_t x = 0;
    int32_t y = 0;
    int32_t iEdge = 0;          // ring edge k joins points k and k + 1
    int32_t iRank = 0;          // position in ring order
};

class CPolygonSplitter : public CBase {
public:
    static constexpr int32_t KMaxPieces = 32;
    static constexpr int32_t KMaxCrossings = 128;

    CPolygonSplitter() = default;
    ~CPolygonSplitter() override;

    // Starts a polygon of aCount points (aBounds: its inclusive bounds, or
    // null to compute them). 1 when some part may lie inside aClip; 0 when
    // none does or the pool cannot be had. A polygon wholly inside comes back
    // with the caller's points (a pool copy when aCopy is set).
    int32_t Begin(const TRect& aClip, const TPoint* aPoints, int32_t aCount, const TRect* aBounds, bool aCopy);
    // 1 with the next piece (a closed ring unless it was wholly inside), 0
    // when none is left. A piece stays valid until the next call of Next or Begin.
    int32_t Next(TPolygonPiece& aPiece);
    void Reset();
    void FreePool();

private:
    int32_t SplitTop(int32_t aAlongX, int32_t aLine);
    int32_t FindCrossings(const TPolygonPiece& aPiece, int32_t aAlongX, int32_t aLine);
    bool ChooseChord(int32_t aAlongX, int32_t& aFirst, int32_t& aSecond);
    bool ReservePool(int32_t aPoints);
    bool Overlaps(const TRect& aBounds) const;

    TRect iClip;
    TPolygonPiece iStack[KMaxPieces];
    int32_t iDepth = 0;
    TPoint* iPool = nullptr;
    int32_t iPoolCapacity = 0;
    int32_t iPoolUsed = 0;
    TPolygonCrossing iCrossings[KMaxCrossings];
    int32_t iCrossingCount = 0;
};
