/*
 * Two visitors score points of interest, and a list-backed source feeds them area by area. The
 * source offers an area to SkipArea first; points of areas not skipped go to OnPoi, which keeps
 * the cheapest one in iResult and lowers iBest, so that later areas are skipped sooner. One
 * visitor ranks by straight distance, the other by metres driven along the route plus the way from
 * it to the point. SetUp must come before the scan, and Result is final only once Scan has
 * returned 1.
 */
#include "routing/PoiDestination.h"

#include <algorithm>
#include <new>

#include "foundation/active/Active.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/DistToRoute.h"
#include "routing/search/RouteFinder.h"

namespace {

constexpr int32_t KNothing = 0x7FFFFFFF;
constexpr int32_t KAhead = 100000;  // metres of route searched ahead of the vehicle

}  // namespace

// ---- CClosestPoi

void CClosestPoi::SetUp(const TPoint& aPoint, MPoiSource* aSource) {
    iPoint = aPoint;
    iSource = aSource;
    // OnPoi wants a distance below iBest, so a point 10,000,000 metres away or farther is not
    // taken and iCost stays at its "nothing found" value.
    iBest = 10000000;
    iResult = TPoiResult();
}

// With iBest at 800, an area 801 metres away is skipped and one at 800 is still scanned.
int32_t CClosestPoi::SkipArea(const TRect& aArea) { return DistanceToRect(iPoint, aArea) > iBest ? 1 : 0; }

void CClosestPoi::OnPoi(int32_t, const TPoint& aPoint, const char* aName) {
    const int32_t d = MapDistance(iPoint, aPoint);
    // On equal distance the earlier point stays. The source is asked about deletion last, only for
    // a point that would otherwise win.
    if (d >= iBest || (iSource && iSource->IsDeleted(aPoint))) return;
    iBest = d;
    iResult.iCost = d;
    iResult.iPoint = aPoint;
    iResult.iName = aName ? aName : "";
}

// ---- CPoiBestDestOnRoute

CPoiBestDestOnRoute::~CPoiBestDestOnRoute() { delete iFinder; }

int32_t CPoiBestDestOnRoute::SetUp(CRouteFinder* aFinder, MRouteMap& aMap, const TPoint& aPoint, CRoute& aRoute,
                                   int32_t aDistance, int32_t aNode, int32_t aAllowance, MPoiSource* aSource) {
    iMap = &aMap;
    iRoute = &aRoute;
    iSource = aSource;
    iPoint = aPoint;
    iDistance = aDistance;
    iBest = 10000000;
    iDetourLimit = 1500;
    iResult = TPoiResult();
    iFirst = std::max(aNode, 0);
    const int32_t n = aRoute.NodeCount();
    if (n < 2) return 0;
    iLast = n - 1;
    // While vias remain, the searched stretch ends at the next one, so that no point beyond it is
    // projected onto the route.
    if (aRoute.HasPendingVias()) iLast = std::min(iLast, aRoute.Via(aRoute.PassedVias()).iNodeIndex);
    // iLength counts metres from the route's start, so the vehicle stands at total - aDistance.
    // With a total of 300000 and 250000 to go it is at 50000, and iLast moves back to the first
    // node beyond 150000, unless it already lies before that.
    const int32_t total = aRoute.GetTotalLength();
    while (iLast > 0 && aRoute.Node(iLast - 1).iLength > total - aDistance + KAhead) --iLast;
    delete iFinder;
    iFinder = new CDistToRouteFinder;
    if (!iFinder || iFinder->SetMap(&aMap) != 0 || iFinder->SetRoute(&aRoute) != 1) return 0;
    // Metres from the vehicle to the node after iFirst: 4000 to go on a route of 10000, with that
    // node at 6500, gives 500.
    iToNextNode = aDistance + aRoute.Node(std::min(iFirst + 1, n - 1)).iLength - total;
    // On a motorway (or another road of form 0) the way off it runs over
    // ramps to the nearest through road first: that much more to drive.
    const int32_t roadClass = aRoute.Node(std::min(iFirst, n - 1)).iClass;
    TLineRec leaving;
    if (aFinder && ((roadClass & 0xF) == 0 || (roadClass >> 4) == 0) && iFirst + 1 < n &&
        aRoute.GetLineToNext(leaving, iFirst, ELineReadPlain) >= 0) {
        const int32_t ramps = aFinder->RampDistanceToThroughRoad(leaving);
        if (ramps > 0) iToNextNode += ramps;
    }
    iAllowance = aAllowance;
    // With an allowance, a next node 500 metres ahead widens the limit from 1500 to 2000.
    if (aAllowance) iDetourLimit += std::max(iToNextNode, 0);
    return 1;
}

int32_t CPoiBestDestOnRoute::SkipArea(const TRect& aArea) {
    if (DistanceToRect(iPoint, aArea) > iBest) return 1;
    if (!iRoute || iRoute->NodeCount() < 2) return 0;
    return iRoute->CoarseDistance(aArea, iFirst, iLast) > iDetourLimit ? 1 : 0;
}

// Twice the straight distance stands in for the unknown road, plus 1000, or 5000 with an
// allowance; a point before the next node pays double the gap. With iDistance 20000, 17000
// remaining, 300 off the route, iToNextNode 3500 and no allowance: 3000 + 600 + 1000 + 1000 =
// 5600.
int32_t CPoiBestDestOnRoute::EstimatedCost(int32_t aStraight, int32_t aRemaining) const {
    const int32_t ahead = iDistance - aRemaining;
    int32_t cost = ahead + 2 * aStraight + 5000 - (iAllowance ? 0 : 4000);
    if (ahead < iToNextNode) cost += (iToNextNode - ahead) * 2;
    return cost;
}

void CPoiBestDestOnRoute::OnPoi(int32_t, const TPoint& aPoint, const char* aName) {
    if (!iRoute || iRoute->NodeCount() < 2) return;
    int32_t remaining = 0, node = -1, shape = 0;
    TPoint on;
    const int32_t s = iRoute->ProjectPosition(aPoint, &remaining, iDetourLimit, iFirst, iLast, &on, &node, &shape);
    if (s < 0 || s >= iDetourLimit || remaining >= iDistance) return;
    int32_t limit = iAllowance ? 5000 : 1000;
    if (node >= 0 && node < iRoute->NodeCount()) {
        const TRouteNodeInfo& info = iRoute->Node(node);
        if ((info.iClass & 0xF) != 0 && (info.iClass >> 4) >= 1 && !iAllowance) limit = 500;
    }
    int32_t cost = -1, joined = node;
    // The road search runs only for points near the route. For the others, and where it finds no
    // road, cost stays -1 and the estimate below is used.
    if (s < limit && iFinder) {
        int32_t reached = -1, left = 0;
        const int32_t road = iFinder->FindDistance(aPoint, on, std::max(node, 0), std::max(limit, 2 * s), &reached,
                                                   &left);
        if (road >= 0) {
            if (left >= iDistance) return;  // joins behind the vehicle
            cost = road + (iDistance - left);
            joined = reached;
        }
    }
    if (cost < 0) cost = EstimatedCost(s, remaining);
    if (cost >= (iResult.iCost == KNothing ? KNothing : iResult.iCost)) return;
    if (iSource && iSource->IsDeleted(aPoint)) return;
    iResult.iKind = 1;
    iResult.iCost = cost;
    iResult.iPoint = aPoint;
    iResult.iName = aName ? aName : "";
    iResult.iNode = joined;
    // The whole cost, not the straight distance, becomes the bound SkipArea uses.
    iBest = cost;
}

// ---- CPoiPointList

void CPoiPointList::Add(int32_t aType, const TPoint& aPoint, const char* aName) {
    // Sorting moves entries, so a cursor kept from an unfinished Scan no longer marks the same
    // place after an Add.
    iPoints.push_back(TEntry{aType, aPoint, aName ? aName : ""});
    // Scanned area by area: keep the points of one area together.
    std::stable_sort(iPoints.begin(), iPoints.end(), [](const TEntry& aA, const TEntry& aB) {
        const int32_t ax = aA.iPoint.x / 5000, bx = aB.iPoint.x / 5000;
        return ax != bx ? ax < bx : aA.iPoint.y / 5000 < aB.iPoint.y / 5000;
    });
}

// Returns 1 once the cursor is past the last point, also for an empty list, and 0 when the time
// ran out; the caller then passes the same cursor again. Time is checked after a whole area, so
// even a budget of 0 makes progress.
int32_t CPoiPointList::Scan(int32_t aType, MPoiVisitor& aVisitor, int32_t& aCursor, int32_t aBudgetMs) {
    const int64_t deadline = TickCountMs() + aBudgetMs;
    const int32_t n = int32_t(iPoints.size());
    while (aCursor < n) {
        // One area: the points whose cell equals the cursor's.
        const int32_t cx = iPoints[static_cast<size_t>(aCursor)].iPoint.x / 5000;
        const int32_t cy = iPoints[static_cast<size_t>(aCursor)].iPoint.y / 5000;
        int32_t end = aCursor;
        while (end < n && iPoints[size_t(end)].iPoint.x / 5000 == cx && iPoints[size_t(end)].iPoint.y / 5000 == cy)
            ++end;
        // An x of 12345 gives cell 2 and the range 10000 to 14999.
        const TRect area(cx * 5000, cy * 5000, cx * 5000 + 4999, cy * 5000 + 4999);
        if (!aVisitor.SkipArea(area))
            for (int32_t i = aCursor; i < end; ++i)
                if (iPoints[size_t(i)].iType == aType)
                    aVisitor.OnPoi(aType, iPoints[size_t(i)].iPoint, iPoints[size_t(i)].iName.c_str());
        aCursor = end;
        if (TickCountMs() >= deadline) break;
    }
    return aCursor >= n ? 1 : 0;
}
