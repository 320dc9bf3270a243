/*
 * Measures how far a point is by road from the route, by searching the road graph outwards from
 * the lines nearest the point. FindDistance snaps and thins the start lines through
 * FindCandidateLines and ThinCandidates, and answers 0 at once when a kept one is itself a route
 * line. Otherwise SetTargetArea lays out the rectangle the estimates aim at, and a bounded search
 * runs from the kept candidates in turn. Those searches set up iHeap and iVisited anew, while
 * iRouteNodes stays as SetRoute filled it. SetMap must come before SetRoute, and both before
 * FindDistance.
 */
#include "routing/route/DistToRoute.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "routing/search/LineFlags.h"
#include "routing/search/SnapPoint.h"
#include "routing/search/TravelTime.h"

namespace {

// Shares TEntry::iPrevious with a node id, so ids have to stay below this bit.
constexpr uint32_t KClosedMode = 0x80000000u;
// The two direction bars of a line: both set means closed either way, exactly one set means
// one-way, neither means open.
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

// Needs the map first, because the flag set is sized from its graph. Without a map or with a null
// route it gives 0 as well, and iRoute has already been replaced by then.
int32_t CDistToRouteFinder::SetRoute(const CRouteBase* aRoute) {
    iRoute = aRoute;
    if (!iMap || !aRoute) return 0;
    MRoadGraph& graph = iMap->Graph();
    if (iRouteNodes.Init(graph.NodeCount() + 1, graph.BlockPool(), nullptr, 0) != 0) return 0;
    for (int32_t i = 0; i < aRoute->NodeCount(); ++i)
        if (!iRouteNodes.Set(aRoute->Node(i).iNodeId)) return 0;
    return 1;
}

// Allocates the heap on first use. When full it refuses the new entry whatever its estimate, and
// counts it in iDropped.
bool CDistToRouteFinder::Push(const TEntry& aEntry) {
    if (!iHeap) {
        iHeap = new (std::nothrow) TEntry[KHeapCapacity];
        iCount = 0;
        if (!iHeap) return false;
    }
    if (iCount >= KHeapCapacity) {
        ++iDropped;
        return false;
    }
    // Sorted by descending estimate: the smallest is taken from the end; a
    // new entry goes before the first entry whose estimate is smaller.
    int32_t lo = 0, hi = iCount;
    // Equal estimates go behind those already there, so the newest of them is popped first. With
    // 90, 70, 70, 40 in the heap, a new 70 lands at index 3, between the last 70 and the 40.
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

// Grows a rectangle from aRef over the route's nodes up to aMax metres either way from aNode.
// Distance to it is the search's estimate of what is left to drive; without a route it stays the
// single point aRef.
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
            // Node lengths run on from the route's start, so a segment is the difference of two
            // neighbours, whichever way the walk goes.
            const int32_t segment = std::abs(iRoute->Node(std::max(k, k - aStep)).iLength -
                                             iRoute->Node(std::min(k, k - aStep)).iLength);
            // The walk ends inside this segment, so only the point where aMax runs out is added.
            // With aMax 1000, 900 walked and a segment of 400, part is 100 and the point lies a
            // quarter of the way along. The test on segment keeps a zero length out of the
            // division, and the 64-bit product keeps long segments from overflowing.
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
    // Both walks have the full aMax to spend; the line between their two start nodes is charged to
    // neither.
    walk(a, -1);
    if (a + 1 < n) walk(a + 1, 1);
}

int32_t CDistToRouteFinder::ReadCandidateLine(const TSearchPoint& aCandidate, TLineRec& aOut) {
    MRoadGraph& graph = iMap->Graph();
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!graph.ReadNode(aCandidate.iFirst, &rec)) return -1;
    const int32_t n = graph.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t i = 0; i < n; ++i)
        if (lines[i].iTo == aCandidate.iSecond) {
            aOut = lines[i];
            return 0;
        }
    return -1;
}

int32_t CDistToRouteFinder::LeavingHeading(int32_t aNode, int32_t aOther) {
    MRoadGraph& graph = iMap->Graph();
    TNodeRec a, b;
    if (!graph.ReadNode(aNode, &a) || !graph.ReadNode(aOther, &b)) return KNoHeading;
    int16_t heading = int16_t(KNoHeading);
    if (iMap->LineEndHeadings(a, b, &heading, nullptr) == KNoRoad) return KNoHeading;
    return heading;
}

// For aMax 2000 the squares are 100 and then 1000 metres; the wider search replaces the first
// result instead of adding to it. The count includes candidates that were thinned out, so callers
// must test iKeep.
int32_t CDistToRouteFinder::FindCandidateLines(const TPoint& aPoint, int32_t aMax, TRouteCandidate aOut[4]) {
    if (!iMap) return -1;
    MRoadGraph& graph = iMap->Graph();
    // Up to four lines near the point: first close by, then wider unless
    // four were found within the close square.
    TSearchPoint points[4];
    TLineChoice choice;
    int32_t count = NearestLines(graph, aPoint, std::max(aMax / 20, 1), choice, points, 4);
    if (count < 4 && count >= 0) count = NearestLines(graph, aPoint, std::max(aMax / 2, 1), choice, points, 4);
    if (count <= 0) return -1;
    for (int32_t k = 0; k < count; ++k) {
        TRouteCandidate& c = aOut[k];
        c = TRouteCandidate();
        c.iPoint = points[k];
        c.iDistance = MapDistance(aPoint, points[k].iPoint);
        if (ReadCandidateLine(points[k], c.iLine) != 0) {
            c.iKeep = false;
            continue;
        }
        c.iFlags = SearchLineFlags(graph, c.iLine);
    }
    ThinCandidates(aOut, count);
    return count;
}

void CDistToRouteFinder::ThinCandidates(TRouteCandidate* aCandidates, int32_t aCount) {
    TRouteCandidate* c = aCandidates;
    // Far candidates, and a motorway beside (above) a road of another form.
    const int32_t firstForm = c[0].iLine.iClass >> 4;
    // The first candidate is the measure for the rest. If it lies 12 m away, one at 30 m goes
    // (over 20 and over 24); if it lies 5 m away, one at 18 m stays, since it is not over 20.
    for (int32_t k = 1; k < aCount; ++k)
        if ((c[k].iDistance > 20 && c[k].iDistance > 2 * c[0].iDistance) ||
            (firstForm != 0 && (c[k].iLine.iClass >> 4) == 0))
            c[k].iKeep = false;
    auto oneWay = [](uint32_t aFlags) { return (aFlags & KBothWays) != 0 && (aFlags & KBothWays) != KBothWays; };
    auto closed = [](uint32_t aFlags) { return (aFlags & KBothWays) == KBothWays; };
    auto projectsOnto = [](const TSearchPoint& aC, int32_t aNode) {
        return (aNode == aC.iFirst && aC.iPart[0] == 0) || (aNode == aC.iSecond && aC.iPart[1] == 0);
    };
    for (int32_t i = 0; i < aCount; ++i) {
        if (!c[i].iKeep) continue;
        const TSearchPoint& a = c[i].iPoint;
        // The list comes nearest first, so dropping c[j] keeps the nearer line of a pair.
        for (int32_t j = i + 1; j < aCount; ++j) {
            if (!c[j].iKeep) continue;
            const TSearchPoint& b = c[j].iPoint;
            int32_t shared = -1;  // the node the two lines share
            for (int32_t n : {a.iFirst, a.iSecond})
                if (n == b.iFirst || n == b.iSecond) shared = n;
            if (shared >= 0 && (projectsOnto(a, shared) || projectsOnto(b, shared))) {
                // The point stands on the node between them: two lines that
                // leave it the opposite ways are one road going on.
                const int32_t ha = LeavingHeading(shared, shared == a.iFirst ? a.iSecond : a.iFirst);
                const int32_t hb = LeavingHeading(shared, shared == b.iFirst ? b.iSecond : b.iFirst);
                // An unknown heading proves nothing, so both lines stay. Either way the pair is
                // settled here and skips the divided-road test below.
                if (ha != KNoHeading && hb != KNoHeading && AngleDifference(ha, hb) > 150) c[j].iKeep = false;
                continue;
            }
            // Only two one-way lines can be the halves of a divided road. Below, the second goes
            // when the two snap points are closer to each other than it is to the point: at 5 m
            // and 15 m on one side they are 10 m apart and it goes, on opposite sides they are 20
            // m apart and both stay.
            if (closed(c[i].iFlags) || closed(c[j].iFlags) || !oneWay(c[i].iFlags) || !oneWay(c[j].iFlags)) continue;
            if (shared >= 0) {
                // Two one-way lines from one node that do not run side by
                // side are two roads (a fork): both stay.
                const int32_t roadClass = c[i].iLine.iClass & 0xF;
                const int32_t gap = roadClass <= 8 ? iMap->CarriagewayGap(roadClass) : 0;
                if (iMap->LinesRunTogether(c[i].iLine, c[j].iLine, gap) == 0) continue;
            }
            // The two halves of a divided road: only the nearer is searched from.
            if (MapDistance(a.iPoint, b.iPoint) < c[j].iDistance) c[j].iKeep = false;
        }
    }
}

int32_t CDistToRouteFinder::FindDistance(const TPoint& aPoint, const TPoint& aRef, int32_t aNode, int32_t aMax,
                                         int32_t* aRouteNode, int32_t* aRemaining) {
    if (!iMap || !iRoute || iRoute->NodeCount() < 2) return -1;
    MRoadGraph& graph = iMap->Graph();
    iDropped = 0;
    TRouteCandidate candidates[4];
    const int32_t count = FindCandidateLines(aPoint, aMax, candidates);
    if (count <= 0) return -1;
    const int32_t total = iRoute->GetTotalLength();
    const int32_t last = iRoute->NodeCount() - 1;
    // On the route already.
    for (int32_t k = 0; k < count; ++k) {
        if (!candidates[k].iKeep) continue;
        const TSearchPoint& c = candidates[k].iPoint;
        // A cheap test that spares most route lookups. Two route nodes need not be joined by a
        // route line, so FindLineBetween still decides.
        if (!iRouteNodes.IsSet(uint32_t(c.iFirst)) || !iRouteNodes.IsSet(uint32_t(c.iSecond))) continue;
        const int32_t forward = iRoute->FindLineBetween(uint32_t(c.iFirst), uint32_t(c.iSecond));
        const int32_t backward = iRoute->FindLineBetween(uint32_t(c.iSecond), uint32_t(c.iFirst));
        if (forward < 0 && backward < 0) continue;
        const bool useForward = forward >= 0 && (backward < 0 || forward <= backward);
        const int32_t p = useForward ? forward : backward;
        const int32_t toNext = useForward ? c.iPart[1] : c.iPart[0];
        if (aRouteNode) *aRouteNode = p;
        // With a total of 10000, the next route node at 4000 and 150 metres to reach it, 6150 are
        // left.
        if (aRemaining) *aRemaining = std::max(0, toNext + total - iRoute->Node(std::min(p + 1, last)).iLength);
        return 0;
    }
    SetTargetArea(aRef, aNode, aMax);
    // Kept across the candidates, so the best distance so far also cuts off the later searches.
    int32_t result = -1;
    for (int32_t k = 0; k < count; ++k) {
        if (!candidates[k].iKeep) continue;
        const TSearchPoint& c = candidates[k].iPoint;
        delete[] iHeap;
        iHeap = new (std::nothrow) TEntry[KHeapCapacity];
        iCount = 0;
        if (!iHeap || iVisited.Init(graph.NodeCount() + 1, graph.BlockPool(), nullptr, 0) != 0) break;
        TNodeRec a, b;
        if (!graph.ReadNode(c.iFirst, &a) || !graph.ReadNode(c.iSecond, &b)) break;
        const uint32_t lineFlags = candidates[k].iFlags;
        // A start line closed both ways would give no seed under the normal rules. Closed mode
        // seeds both of its ends and lets the search drive over closed lines until it comes out on
        // an open one.
        const bool closed = (lineFlags & KBothWays) == KBothWays;
        const uint32_t mode = closed ? KClosedMode : 0;
        auto seed = [&](const TNodeRec& aNodeRec, int32_t aOther, int32_t aDistance) {
            const int32_t estimate = aDistance + DistanceToRect(TPoint(aNodeRec.iX, aNodeRec.iY), iTarget);
            Push(TEntry{uint32_t(aNodeRec.iId), uint32_t(aOther) | mode, estimate, uint32_t(aDistance), 0});
        };
        if (closed || !(lineFlags & 0x08)) seed(a, c.iSecond, c.iPart[0]);
        if (closed || !(lineFlags & KSearchLineNoForward)) seed(b, c.iFirst, c.iPart[1]);
        iVisited.Set(uint32_t(c.iFirst));
        iVisited.Set(uint32_t(c.iSecond));
        TEntry entry;
        while (Pop(entry)) {
            // Entries are ordered by estimate, not by distance driven, so a later one may still be
            // short enough: this one is skipped without ending the search.
            if (int32_t(entry.iDistance) > aMax || (result >= 0 && int32_t(entry.iDistance) > result)) continue;
            // Marked when taken, not when pushed, so a shorter way to a node that is still waiting
            // can be queued too.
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
                // In closed mode only a one-way line against the search is barred, and lines
                // closed both ways may be used. Otherwise a bar in the forward direction is
                // enough.
                if (closedMode ? f == KSearchLineNoForward : (f & KSearchLineNoForward) != 0) continue;
                const uint32_t far = uint32_t(line.iTo);
                // The route reached: this node ends a route line (the one
                // from the far node), so the route goes on from here.
                const int32_t q = iRouteNodes.IsSet(far) && iRouteNodes.IsSet(entry.iNode)
                                      ? iRoute->FindLineBetween(far, entry.iNode)
                                      : -1;
                if (q >= 0) {
                    if (result < 0 || int32_t(entry.iDistance) < result) {
                        result = int32_t(entry.iDistance);
                        const int32_t node = std::min(q + 1, last);
                        if (aRouteNode) *aRouteNode = node;
                        if (aRemaining) *aRemaining = std::max(0, total - iRoute->Node(node).iLength);
                    }
                    // The break leaves only the loop over lines; emptying the heap is what ends
                    // this candidate's search.
                    iCount = 0;
                    break;
                }
                if (iVisited.IsSet(far)) continue;
                const uint32_t next = entry.iDistance + line.iLength;
                if (int32_t(next) > aMax) continue;
                TNodeRec farRec;
                if (!graph.ReadNode(int32_t(far), &farRec)) continue;
                const int32_t estimate = int32_t(next) + DistanceToRect(TPoint(farRec.iX, farRec.iY), iTarget);
                // Even the straight way to the rectangle would exceed aMax from there.
                if (estimate > aMax) continue;
                // The mode lasts only while the lines stay closed both ways; after the first other
                // line, closed ones are barred again.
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
