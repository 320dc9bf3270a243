// CDistToRouteFinder: how far one must drive from a point (a point of
// interest, a camera, an incident) to reach the route, where one reaches it
// and how much of the route is left from there. A best-first search over
// the roads from the point, bounded by a maximum distance, towards the
// stretch of the route around a reference position; its open list is a
// fixed array of 512 entries (later entries are dropped).
#pragma once
#include <cstdint>

#include "DataCore/Database/FastFlags.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CRouteBase;
class MRouteMap;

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

private:
    MRouteMap* iMap = nullptr;
    const CRouteBase* iRoute = nullptr;
    TRect iTarget;
    CFastFlags iRouteNodes;
    CFastFlags iVisited;
    TEntry* iHeap = nullptr;
    int32_t iCount = 0;
    int32_t iDropped = 0;
};
