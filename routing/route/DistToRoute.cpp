#include "routing/route/DistToRoute.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/Lines.h"
#include "DataCore/Database/RoadGraph.h"
#include "DataCore/Database/RouteMap.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "routing/search/LineFlags.h"
#include "routing/search/SnapPoint.h"
#include "routing/search/TravelTime.h"

namespace {

constexpr uint32_t KClosedMode = 0x80000000u;
constexpr uint32_t KBothWays = KSearchLineNoForward | 0x08;

}  // namespace

CDistToRouteFinder::~CDistToRouteFinder() {
    delete[] iHeap;
    iRouteNodes.ClearAll();
    iVisited.ClearAll();
}

int32_t CDistToRouteFinder::SetMap(MRouteMap* aMap) {
    iMap = aMap;
    return 0;
}

int32_t CDistToRouteFinder::SetRoute(const CRouteBase* aRoute) {
    iRoute = aRoute;
    if (!iMap || !aRoute) return 0;
    MRoadGraph& graph = iMap->Graph();
    if (iRouteNodes.Init(graph.NodeCount() + 1, graph.BlockPool(), nullptr, 0) != 0) return 0;
    for (int32_t i = 0; i < aRoute->NodeCount(); ++i)
        if (!iRouteNodes.Set(aRoute->Node(i).iNodeId)) return 0;
    return 1;
}

bool CDistToRouteFinder::Push(const TEntry& aEntry) {
    if (iCount >= KHeapCapacity) {
        ++iDropped;
        return false;
    }
    // Sorted by descending estimate: the smallest is taken from the end; a
    // new entry goes before the first entry whose estimate is smaller.
    int32_t lo = 0, hi = iCount;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (iHeap[mid].iEstimate < aEntry.iEstimate) hi = mid;
        else lo = mid + 1;
    }
    std::move_backward(iHeap + lo, iHeap + iCount, iHeap + iCount + 1);
    iHeap[lo] = aEntry;
    ++iCount;
    return true;
}

bool CDistToRouteFinder::Pop(TEntry& aOut) {
    if (iCount == 0) return false;
    aOut = iHeap[--iCount];
    return true;
}

void CDistToRouteFinder::SetTargetArea(const TPoint& aRef, int32_t aNode, int32_t aMax) {
    iTarget = TRect(aRef.x, aRef.y, aRef.x, aRef.y);
    if (!iRoute || iRoute->NodeCount() < 1) return;
    auto extend = [&](const TPoint& aPoint) {
        iTarget.left = std::min(iTarget.left, aPoint.x);
        iTarget.top = std::min(iTarget.top, aPoint.y);
        iTarget.right = std::max(iTarget.right, aPoint.x);
        iTarget.bottom = std::max(iTarget.bottom, aPoint.y);
    };
    const int32_t n = iRoute->NodeCount();
    const int32_t a = std::min(std::max(aNode, 0), n - 1);
    auto point = [&](int32_t aIndex) { return TPoint(iRoute->Node(aIndex).iX, iRoute->Node(aIndex).iY); };
    auto walk = [&](int32_t aStart, int32_t aStep) {
        int32_t sum = 0;
        TPoint previous = point(aStart);
        extend(previous);
        for (int32_t k = aStart + aStep; k >= 0 && k < n; k += aStep) {
            const TPoint p = point(k);
            const int32_t segment = std::abs(iRoute->Node(std::max(k, k - aStep)).iLength -
                                             iRoute->Node(std::min(k, k - aStep)).iLength);
            if (sum + segment >= aMax && segment > 0) {
                const int32_t part = aMax - sum;
                extend(TPoint(previous.x + int32_t(int64_t(p.x - previous.x) * part / segment),
                              previous.y + int32_t(int64_t(p.y - previous.y) * part / segment)));
                return;
            }
            sum += segment;
            extend(p);
            previous = p;
        }
    };
    walk(a, -1);
    if (a + 1 < n) walk(a + 1, 1);
}

int32_t CDistToRouteFinder::FindDistance(const TPoint& aPoint, const TPoint& aRef, int32_t aNode, int32_t aMax,
                                         int32_t* aRouteNode, int32_t* aRemaining) {
    if (!iMap || !iRoute || iRoute->NodeCount() < 2) return -1;
    MRoadGraph& graph = iMap->Graph();
    iDropped = 0;
    // Up to four candidate lines near the point: first close by, then wider.
    TSearchPoint candidates[4];
    TLineChoice choice;
    int32_t count = NearestLines(graph, aPoint, std::max(aMax / 20, 1), choice, candidates, 4);
    if (count < 4 && count >= 0) count = NearestLines(graph, aPoint, std::max(aMax / 2, 1), choice, candidates, 4);
    if (count <= 0) return -1;
    // Thinning: far candidates, and the other carriageway of a divided road.
    int32_t distance[4];
    for (int32_t k = 0; k < count; ++k) distance[k] = MapDistance(aPoint, candidates[k].iPoint);
    auto formOf = [&](const TSearchPoint& aCandidate) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!graph.ReadNode(aCandidate.iFirst, &rec)) return 0;
        const int32_t n = graph.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t i = 0; i < n; ++i)
            if (lines[i].iTo == aCandidate.iSecond) return int32_t(lines[i].iClass >> 4);
        return 0;
    };
    auto flagsOf = [&](const TSearchPoint& aCandidate) -> uint32_t {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!graph.ReadNode(aCandidate.iFirst, &rec)) return 0;
        const int32_t n = graph.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t i = 0; i < n; ++i)
            if (lines[i].iTo == aCandidate.iSecond) return SearchLineFlags(graph, lines[i]);
        return 0;
    };
    bool keep[4] = {true, true, true, true};
    const int32_t firstForm = formOf(candidates[0]);
    for (int32_t k = 1; k < count; ++k)
        if ((distance[k] > 20 && distance[k] > 2 * distance[0]) || (firstForm != 0 && formOf(candidates[k]) == 0))
            keep[k] = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!keep[i]) continue;
        const uint32_t fi = flagsOf(candidates[i]);
        for (int32_t j = i + 1; j < count; ++j) {
            if (!keep[j]) continue;
            const uint32_t fj = flagsOf(candidates[j]);
            const bool oneWayPair = (fi & KBothWays) && (fi & KBothWays) != KBothWays && (fj & KBothWays) &&
                                    (fj & KBothWays) != KBothWays;
            if (oneWayPair && MapDistance(candidates[i].iPoint, candidates[j].iPoint) < distance[j]) keep[j] = false;
        }
    }
    const int32_t total = iRoute->GetTotalLength();
    const int32_t last = iRoute->NodeCount() - 1;
    // On the route already.
    for (int32_t k = 0; k < count; ++k) {
        if (!keep[k]) continue;
        const TSearchPoint& c = candidates[k];
        if (!iRouteNodes.IsSet(uint32_t(c.iFirst)) || !iRouteNodes.IsSet(uint32_t(c.iSecond))) continue;
        const int32_t forward = iRoute->FindLineBetween(uint32_t(c.iFirst), uint32_t(c.iSecond));
        const int32_t backward = iRoute->FindLineBetween(uint32_t(c.iSecond), uint32_t(c.iFirst));
        if (forward < 0 && backward < 0) continue;
        const bool useForward = forward >= 0 && (backward < 0 || forward <= backward);
        const int32_t p = useForward ? forward : backward;
        const int32_t toNext = useForward ? c.iPart[1] : c.iPart[0];
        if (aRouteNode) *aRouteNode = p;
        if (aRemaining) *aRemaining = std::max(0, toNext + total - iRoute->Node(std::min(p + 1, last)).iLength);
        return 0;
    }
    SetTargetArea(aRef, aNode, aMax);
    int32_t result = -1;
    for (int32_t k = 0; k < count; ++k) {
        if (!keep[k]) continue;
        const TSearchPoint& c = candidates[k];
        delete[] iHeap;
        iHeap = new (std::nothrow) TEntry[KHeapCapacity];
        iCount = 0;
        if (!iHeap || iVisited.Init(graph.NodeCount() + 1, graph.BlockPool(), nullptr, 0) != 0) break;
        TNodeRec a, b;
        if (!graph.ReadNode(c.iFirst, &a) || !graph.ReadNode(c.iSecond, &b)) break;
        const uint32_t flags = flagsOf(c);
        const bool closed = (flags & KBothWays) == KBothWays;
        const uint32_t mode = closed ? KClosedMode : 0;
        auto seed = [&](const TNodeRec& aNodeRec, int32_t aOther, int32_t aDistance) {
            const int32_t estimate = aDistance + DistanceToRect(TPoint(aNodeRec.iX, aNodeRec.iY), iTarget);
            Push(TEntry{uint32_t(aNodeRec.iId), uint32_t(aOther) | mode, estimate, uint32_t(aDistance), 0});
        };
        if (closed || !(flags & 0x08)) seed(a, c.iSecond, c.iPart[0]);
        if (closed || !(flags & KSearchLineNoForward)) seed(b, c.iFirst, c.iPart[1]);
        iVisited.Set(uint32_t(c.iFirst));
        iVisited.Set(uint32_t(c.iSecond));
        TEntry entry;
        while (Pop(entry)) {
            if (int32_t(entry.iDistance) > aMax || (result >= 0 && int32_t(entry.iDistance) > result)) continue;
            iVisited.Set(entry.iNode);
            TNodeRec rec;
            if (!graph.ReadNode(int32_t(entry.iNode), &rec)) break;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = graph.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
            if (n < 0) break;
            const uint32_t previous = entry.iPrevious & ~KClosedMode;
            const bool closedMode = (entry.iPrevious & KClosedMode) != 0;
            for (int32_t i = 0; i < n; ++i) {
                TLineRec& line = lines[i];
                if (uint32_t(line.iTo) == previous || (line.iClass & 0xF) >= 11) continue;
                const uint32_t f = SearchLineFlags(graph, line) & KBothWays;
                if (closedMode ? f == KSearchLineNoForward : (f & KSearchLineNoForward) != 0) continue;
                const uint32_t far = uint32_t(line.iTo);
                if (iRouteNodes.IsSet(far) && iRouteNodes.IsSet(entry.iNode)) {
                    const int32_t p = iRoute->FindLineBetween(far, entry.iNode);
                    const int32_t q = p >= 0 ? p : iRoute->FindLineBetween(entry.iNode, far);
                    if (q >= 0) {
                        if (result < 0 || int32_t(entry.iDistance) < result) {
                            result = int32_t(entry.iDistance);
                            const int32_t node = std::min(q + 1, last);
                            if (aRouteNode) *aRouteNode = node;
                            if (aRemaining) *aRemaining = std::max(0, total - iRoute->Node(node).iLength);
                        }
                        iCount = 0;
                        break;
                    }
                }
                if (iVisited.IsSet(far)) continue;
                const uint32_t next = entry.iDistance + line.iLength;
                if (int32_t(next) > aMax) continue;
                TNodeRec farRec;
                if (!graph.ReadNode(int32_t(far), &farRec)) continue;
                const int32_t estimate = int32_t(next) + DistanceToRect(TPoint(farRec.iX, farRec.iY), iTarget);
                if (estimate > aMax) continue;
                const bool keepClosed = closedMode && f == KBothWays;
                Push(TEntry{far, entry.iNode | (keepClosed ? KClosedMode : 0), estimate, next, 0});
            }
        }
        iVisited.ClearAll();
        delete[] iHeap;
        iHeap = nullptr;
        iCount = 0;
    }
    return result;
}
