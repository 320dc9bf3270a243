// CDistToRouteFinder: how far one must drive from a point (a point of
// interest, a camera, an incident) to reach the route, where one reaches it
// and how much of the route is left from there. A best-first search over
// the roads from the point, bounded by a maximum distance, towards the
// stretch of the route around a reference position; its open list is a
// fixed array of 512 entries (later entries are dropped).
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/FastFlags.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "routing/search/RouteFinder.h"

class CRouteBase;
class MRouteMap;

// A line near the point, with the piece of it nearest the point.
struct TRouteCandidate {
    TSearchPoint iPoint;  // on the line: its nodes and the parts either side
    TLineRec iLine;       // read at iPoint.iFirst
    uint32_t iFlags = 0;  // the search's line flags
    int32_t iDistance = 0;
    bool iKeep = true;
};

class CDistToRouteFinder : public CBase {
public:
    static constexpr int32_t KHeapCapacity = 512;

    struct TEntry {
        uint32_t iNode;
        uint32_t iPrevious;  // top bit: the search runs in closed-line mode
        int32_t iEstimate;   // metres so far + metres to the target rectangle
        uint32_t iDistance;
        int32_t iWord;
    };

    CDistToRouteFinder() = default;
    ~CDistToRouteFinder() override;
    int32_t SetMap(MRouteMap* aMap);         // 0
    int32_t SetRoute(const CRouteBase* aRoute);  // 1, or 0 without memory
    // Metres from aPoint to the route (0 when its own road is a route line,
    // -1 when no route line lies within aMax metres of road).
    int32_t FindDistance(const TPoint& aPoint, const TPoint& aRef, int32_t aNode, int32_t aMax, int32_t* aRouteNode,
                         int32_t* aRemaining);
    const TRect& TargetArea() const { return iTarget; }
    // The last search's figures: entries dropped for a full heap, pops.
    int32_t Dropped() const { return iDropped; }
    // A push into the heap (sorted by descending estimate): false when full.
    bool Push(const TEntry& aEntry);
    bool Pop(TEntry& aOut);
    int32_t HeapCount() const { return iCount; }
    void SetTargetArea(const TPoint& aRef, int32_t aNode, int32_t aMax);

    // The up to four lines nearest aPoint (searched within aMax / 20, then
    // aMax / 2 metres), nearest first, thinned out: far ones, a motorway
    // beside a road of another form, the second of two lines that are one
    // road through the node the point stands on, the farther half of a
    // divided road (iKeep false). The count, -1 none.
    int32_t FindCandidateLines(const TPoint& aPoint, int32_t aMax, TRouteCandidate aOut[4]);
    void ThinCandidates(TRouteCandidate* aCandidates, int32_t aCount);

private:
    int32_t ReadCandidateLine(const TSearchPoint& aCandidate, TLineRec& aOut);
    int32_t LeavingHeading(int32_t aNode, int32_t aOther);

    MRouteMap* iMap = nullptr;
    const CRouteBase* iRoute = nullptr;
    TRect iTarget;
    CFastFlags iRouteNodes;
    CFastFlags iVisited;
    TEntry* iHeap = nullptr;
    int32_t iCount = 0;
    int32_t iDropped = 0;
};
