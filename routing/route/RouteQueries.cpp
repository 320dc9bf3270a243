// Where a position lies relative to the route, where a road occurs on it and
// how much of it remains. The block rectangles and the sorted line index keep
// the queries off the full node array.
#include <algorithm>
#include <climits>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"

namespace {

// The shape buffers in the queries below are stack arrays of this size, and ReadShape is told the
// same number, so array and limit must change together.
constexpr int32_t KShapeCapacity = 300;
// This bounds the map reads of one FindNearestNode call: four candidate nodes touch at most eight
// lines, and each of those is read once.
constexpr int32_t KCandidates = 4;
constexpr int32_t KRejoinRadius = 50;  // metres: lines "near" a position

// Moves the low 28 bits, the node number, above the top four bits, so comparing keys orders by
// node first and by the top bits second. Road 0x30000005 gives 0x53.
uint64_t IndexKey(TRoadID aRoad) { return (uint64_t(aRoad & 0x0FFFFFFFu) << 4) | (aRoad >> 28); }

// The first line-index entry whose node is aNode (entries by descending node).
int32_t FirstEntryOfNode(const TRouteLineIndexEntry* aIndex, int32_t aEntries, uint32_t aNode) {
    // Binary search over a descending index. For nodes 9, 7, 7, 4 and aNode 7 it ends at entry 1,
    // the first of the equal run. If the node does not occur, the result is where it would stand,
    // possibly aEntries, so callers must check both the bound and the node.
    int32_t lo = 0, hi = aEntries;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if ((aIndex[mid].iRoad & 0x0FFFFFFFu) > aNode) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

} // namespace

// The segment test: the piece of the line a -> b nearest to aPos, improving
// aBest. The first line starts at the departure point, the last ends at the
// destination point, when those lie on the line.
static bool SegmentTest(const CRouteBase& aRoute, MRouteMap& aMap, int32_t aA, const TPoint& aPos, int64_t& aBest,
                        TPoint* aPoint, int32_t* aShapeIndex, bool aUseDeparture, const TPoint& aDeparture,
                        bool aUseDestination, const TPoint& aDestination, bool& aFailed) {
    // A false result means either "no improvement" or "could not read"; only aFailed tells them
    // apart. A negative aBest means that nothing has been measured yet, so the first piece is
    // accepted whatever its distance.
    TNodeRec a, b;
    if (!aRoute.ReadNodeRecord(a, aA) || !aRoute.ReadNodeRecord(b, aA + 1)) {
        aFailed = true;
        return false;
    }
    TPoint shape[KShapeCapacity];
    int32_t count = aMap.ReadShape(a, b, shape, KShapeCapacity);
    if (count < 2) {
        aFailed = true;
        return false;
    }
    int32_t first = 0, last = count - 1;
    // Cuts off the part of the line before the departure by overwriting the start of the piece it
    // lies on. The points are not shifted, so the shape index reported below still counts from the
    // start of the full line.
    if (aUseDeparture) {
        int32_t piece = 0;
        DistanceToPolyline(shape, count, aDeparture, &piece);
        first = std::max(piece, 0);
        shape[first] = aDeparture;
    }
    if (aUseDestination) {
        int32_t piece = 0;
        DistanceToPolyline(shape, count, aDestination, &piece);
        // Keeps at least one piece to test, even when the destination falls on the same piece as
        // the departure or on an earlier one.
        last = std::max(piece + 1, first + 1);
        shape[last] = aDestination;
    }
    const int32_t cosine = CosLatitude(aPos.y);
    bool improved = false;
    for (int32_t k = first; k < last; ++k) {
        const int64_t d = DistanceToSegment(&shape[k], aPos, cosine);
        // An equal distance does not replace the earlier hit, so at a node shared by two lines the
        // line tested first wins.
        if (aBest >= 0 && d >= aBest) continue;
        aBest = d;
        if (aPoint) PointToSegment(*aPoint, &shape[k], aPos);
        if (aShapeIndex) *aShapeIndex = k;
        improved = true;
    }
    return improved;
}

// Returns the route position of the nearest line (the line from that node to the next), -1 when
// there is none, or KErrMapRead. An aMaxDistance of 0 means no limit, and a negative aLast means
// up to the end of the route. The blocks narrow the search to a few nodes, and only lines touching
// those nodes have their shapes read.
int32_t CRouteBase::FindNearestNode(const TPoint& aPos, TPoint* aPoint, int32_t* aShapeIndex, int32_t aMaxDistance,
                                    int32_t aFirst, int32_t aLast) {
    if (iNodeCount < 2 || !iMap) return -1;
    const int32_t f = std::max(aFirst, 0);
    const int32_t l = (aLast < 0 || aLast > iNodeCount - 1) ? iNodeCount - 1 : aLast;
    const int32_t b0 = f / KRouteBlockNodes, b1 = std::min((l + KRouteBlockNodes) / KRouteBlockNodes, iBlockCount);
    if (b0 >= b1) return -1;
    // Pass 1: the smallest distance a block can promise.
    int32_t bound = INT32_MAX;
    for (int32_t b = b0; b < b1; ++b) {
        const int32_t d = DistanceToRect(aPos, iBlockRects[b]);
        // The nearest edge of the rectangle plus the block's radius gives the bound. If one block
        // is 100 away with radius 40, the bound is 140, and pass 2 skips a block whose rectangle
        // is 150 away.
        if (aMaxDistance == 0 || d <= aMaxDistance) bound = std::min(bound, d + iBlockRadii[b]);
    }
    if (bound == INT32_MAX) return -1;
    // Pass 2: the four nearest nodes of the blocks that can hold them.
    int32_t near[KCandidates], nearDistance[KCandidates];
    int32_t found = 0;
    for (int32_t b = b0; b < b1; ++b) {
        if (DistanceToRect(aPos, iBlockRects[b]) > bound) continue;
        // The upper end is inclusive, so the first node of the next block is scanned too. The
        // search for duplicates in the loop keeps that node from taking two candidate slots.
        const int32_t from = std::max(b * KRouteBlockNodes, f), to = std::min(b * KRouteBlockNodes + KRouteBlockNodes, l);
        for (int32_t k = from; k <= to; ++k) {
            if (std::find(near, near + found, k) != near + found) continue;
            const int32_t d = MapDistance(TPoint(iNodes[k].iX, iNodes[k].iY), aPos);
            // Sorted insertion into a list of at most four. With 10, 20, 30, 40 held and a new 25,
            // the slot is 2, the 30 moves up and the 40 drops out. A node no nearer than four held
            // ones gets slot 4 and is ignored.
            int32_t at = found;
            for (int32_t j = 0; j < found; ++j)
                if (d < nearDistance[j]) {
                    at = j;
                    break;
                }
            if (at >= KCandidates) continue;
            for (int32_t j = std::min(found, KCandidates - 1); j > at; --j) {
                near[j] = near[j - 1];
                nearDistance[j] = nearDistance[j - 1];
            }
            near[at] = k;
            nearDistance[at] = d;
            found = std::min(found + 1, KCandidates);
        }
    }
    int64_t best = -1;
    int32_t result = -1;
    std::vector<int32_t> tested;
    bool failed = false;
    const bool departureOnLine = iDepartureOffset >= 0 && !iDeparture.IsNodeLike();
    const bool destinationOnLine = iDestinationOffset >= 0 && !iDestination.IsNodeLike();
    for (int32_t c = 0; c < found; ++c) {
        const int32_t n = near[c];
        // A node belongs to the line that leaves it and to the line that arrives at it, so both
        // are tried. Position l is the end node of the last permitted line and starts none itself.
        for (const int32_t segment : {n, n - 1}) {
            if (segment < f || segment >= l || std::find(tested.begin(), tested.end(), segment) != tested.end()) continue;
            const int32_t half = (iNodes[segment + 1].iLength - iNodes[segment].iLength) / 2;
            // Both end nodes can be far away while the middle of the line is close, so half the
            // line length is allowed on top. With a limit of 50 and a line of 100, a node 80 away
            // still gets its line tested. A line skipped here is not marked as tested, so its
            // other end can still bring it in.
            if (aMaxDistance != 0 && nearDistance[c] >= aMaxDistance + half) continue;
            tested.push_back(segment);
            if (SegmentTest(*this, *iMap, segment, aPos, best, aPoint, aShapeIndex, departureOnLine && segment == 0,
                            iDeparturePoint, destinationOnLine && segment == iNodeCount - 2, iDestinationPoint, failed))
                result = segment;
            // One unreadable line ends the whole query, even if an earlier line gave a result,
            // because the unread line might have been nearer.
            if (failed) return KErrMapRead;
        }
    }
    return result;
}

// Returns the distance from aPos to the route, -1 when no line is in range, or KErrMapRead. The
// output arguments are written only on success, and each may be null.
int32_t CRoute::ProjectPosition(const TPoint& aPos, int32_t* aRemaining, int32_t aMaxDistance, int32_t aFirst,
                                int32_t aLast, TPoint* aPoint, int32_t* aNode, int32_t* aShapeIndex) {
    if (iNodeCount < 2) return -1;
    TPoint point;
    int32_t shapeIndex = 0;
    const int32_t d = FindNearestNode(aPos, &point, &shapeIndex, aMaxDistance, aFirst, aLast);
    // FindNearestNode uses -1 for "nothing near", so only values below that are passed on as a
    // read failure.
    if (d < -1) return KErrMapRead;
    if (d < 0) return -1;
    const int32_t distance = MapDistance(point, aPos);
    // The limit has to be applied again, because the search admits lines by a coarse allowance of
    // half their length.
    if (aMaxDistance != 0 && distance > aMaxDistance) return -1;
    TNodeRec a, b;
    TPoint shape[KShapeCapacity];
    if (!ReadNodeRecord(a, d) || !ReadNodeRecord(b, d + 1)) return KErrMapRead;
    const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
    if (count < 2) return KErrMapRead;
    int32_t piece = 0;
    DistanceToPolyline(shape, count, point, &piece);
    int32_t r = MapDistance(point, shape[piece + 1]);
    // After this loop r holds the metres along the shape from the projected point to the end node
    // of the line.
    for (int32_t k = piece + 1; k + 1 < count; ++k) r += MapDistance(shape[k], shape[k + 1]);
    int32_t remaining;
    const int32_t lastIndex = iNodeCount - 1;
    // The destination may lie part way along the last line, whose stored length is then shorter
    // than its shape. With a shape of 200, a stored length of 120 and r = 150, the 80 metres
    // beyond the destination come off and 70 remain. A point past the destination would go
    // negative and is held at 0.
    if (d == iNodeCount - 2) {
        int32_t lineLength = 0;
        for (int32_t k = 0; k + 1 < count; ++k) lineLength += MapDistance(shape[k], shape[k + 1]);
        remaining = std::max(r + (iNodes[lastIndex].iLength - iNodes[d].iLength) - lineLength, 0);
    } else {
        // Node lengths are running totals from the start of the route. With r = 30, node d + 1 at
        // 400 and the last node at 1000, 630 metres remain.
        remaining = r + (iNodes[lastIndex].iLength - iNodes[d + 1].iLength);
    }
    if (aRemaining) *aRemaining = remaining;
    if (aNode) *aNode = d;
    if (aShapeIndex) *aShapeIndex = shapeIndex;
    if (aPoint) *aPoint = point;
    return distance;
}

// Projects aPos onto the first line only and moves the start of the route there. Returns 1 when
// the route was changed; on 0 the outputs hold the old departure, which is why they are filled in
// before anything can fail.
int32_t CRouteBase::NearestPointOnRoute(const TPoint& aPos, TPoint& aOut, int32_t& aShapeIndex) {
    aOut = iDeparture.iPoint;
    aShapeIndex = iDeparture.iShapeIndex;
    if (iNodeCount < 2 || !iMap) return 0;
    int64_t best = -1;
    TPoint projection;
    int32_t piece = 0;
    bool failed = false;
    // The departure cut is switched off, so the position may also project onto the part of the
    // first line that lies before the present departure.
    if (!SegmentTest(*this, *iMap, 0, aPos, best, &projection, &piece, false, iDeparturePoint, false,
                     iDestinationPoint, failed))
        return 0;
    TNodeRec a, b;
    TPoint shape[KShapeCapacity];
    if (!ReadNodeRecord(a, 0) || !ReadNodeRecord(b, 1)) return 0;
    const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
    if (count < 2) return 0;
    // Metres along the line from the projection to node 1.
    int32_t toNext = MapDistance(projection, shape[piece + 1]);
    for (int32_t k = piece + 1; k + 1 < count; ++k) toNext += MapDistance(shape[k], shape[k + 1]);
    TLineRec line;
    if (GetLineToNext(line, 0, ELineReadPlain) < 0) return 0;
    MRoadGraph& graph = iMap->Graph();
    const int32_t at = ArrivalTimeAt(iNodes[0].iTime);
    if (iNodeCount == 2) {
        // A single line to a point on it: only the part between the two points counts.
        if (!iDeparture.IsNodeLike() || iDestination.IsNodeLike()) return 0;
        // x and y are the distances from the start of the shape to the projection and to the
        // destination. With x = 80 and y = 200 the line becomes 120 metres long; a projection at
        // or past the destination gives 1, never zero or a negative length.
        int32_t x = MapDistance(shape[piece], projection);
        for (int32_t k = 0; k < piece; ++k) x += MapDistance(shape[k], shape[k + 1]);
        int32_t destinationPiece = 0;
        DistanceToPolyline(shape, count, iDestination.iPoint, &destinationPiece);
        int32_t y = MapDistance(shape[std::max(destinationPiece, 0)], iDestination.iPoint);
        for (int32_t k = 0; k < destinationPiece; ++k) y += MapDistance(shape[k], shape[k + 1]);
        line.iLength = uint16_t(std::max(y - x, 1));
        iNodes[1].iLength = line.iLength;
        iNodes[1].iTime = graph.GetLineTravelTime(at, nullptr, line);
        iNodes[1].iSlowDelay = iNodes[1].iProfileDelay = 0;
        aOut = projection;
        aShapeIndex = piece;
        return 1;
    }
    if (iDeparture.iKind != TRoutePlace::EOnLine) {
        iDeparture.iKind = TRoutePlace::EOnLine;
        iDeparture.iNode = std::max(a.iId, b.iId);
        iDeparture.iSecondNode = std::min(a.iId, b.iId);
    }
    iDeparturePoint = projection;
    iDeparture.iPoint = iDeparture.iEntered = projection;
    iDeparture.iShapeIndex = piece;
    // The offset counts pieces from the end with the larger node id, whichever way the route runs.
    // With 5 shape points and piece 1, it is 2 when the route goes from the smaller id to the
    // larger, and 1 otherwise.
    iDepartureOffset = a.iId < b.iId ? count - piece - 2 : piece;
    iNodes[0].iX = projection.x, iNodes[0].iY = projection.y;
    // Shape points within 10 metres are passed over, since a bearing to so close a point says
    // little about the direction of the line. If none lies further off, the outgoing heading is
    // used.
    int32_t k = piece + 1;
    while (k < count && MapDistance(projection, shape[k]) <= 10) ++k;
    iNodes[0].iHeadingIn = int16_t(k < count ? MapBearing(projection, shape[k]) : iNodes[0].iHeadingOut);
    // The first line now starts at the projection: every later node moves by
    // the same length and time.
    line.iLength = uint16_t(toNext);
    const int32_t firstTime = graph.GetLineTravelTime(at, nullptr, line);
    // Both differences must be taken before the loop, which overwrites the values of node 1. If
    // toNext is 70 and node 1 stood at 100, the change is -30 and a node at 500 moves to 470.
    const int32_t lengthChange = toNext - iNodes[1].iLength;
    const int32_t timeChange = firstTime - iNodes[1].iTime;
    for (int32_t n = 1; n < iNodeCount; ++n) {
        iNodes[n].iLength += lengthChange;
        iNodes[n].iTime += timeChange;
    }
    iLength += lengthChange;
    iTime = std::max(iTime + timeChange, 0);
    aOut = projection;
    aShapeIndex = piece;
    return 1;
}

// Returns 1 when the position is still on the first line of the route, so no rejoin is needed.
// Otherwise it returns 0, and aNode tells the rest: -1 for no match, or the route position of the
// line to rejoin, with aOut describing the place on it.
int32_t CRouteBase::FindRejoinNode(const TPoint& aPos, TRoutePlace& aOut, int32_t& aNode) {
    aNode = -1;
    if (iNodeCount < 2 || !iMap) return 0;
    // Up to four lines near the position, nearest first.
    struct TCandidate {
        int32_t iFrom, iTo, iDistance;
        TPoint iPoint;
    };
    std::vector<TCandidate> near;
    MRoadGraph& graph = iMap->Graph();
    CAreaResolver* resolver = graph.NewAreaResolver();
    if (!resolver) return 0;
    TRect area;
    BoundingBoxAround(area, aPos, KRejoinRadius);
    int32_t segment[4];
    if (graph.BeginAreaScan(area, 0, std::max(0, graph.MaxNodeLevel()), *resolver) == 0) {
        while (TLineRec* line = graph.NextLineInArea(segment, *resolver, 0)) {
            // The node numbers are copied out first because the line's buffers are released
            // straight afterwards.
            const int32_t from = line->iFrom, to = line->iTo;
            graph.ReleaseLineBuffers(*line);
            TNodeRec a, b;
            TPoint shape[KShapeCapacity];
            if (!graph.ReadNode(from, &a) || !graph.ReadNode(to, &b)) continue;
            const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
            if (count < 2) continue;
            TCandidate c{from, to, 0, TPoint()};
            c.iDistance = NearestPointOnPolylineWithOffsets(aPos, shape, count, &c.iPoint, nullptr, nullptr, nullptr);
            // The scan works with a box, so it can deliver lines that are further away than the
            // radius; the measured distance decides.
            if (c.iDistance > KRejoinRadius) continue;
            near.insert(std::upper_bound(near.begin(), near.end(), c,
                                         [](const TCandidate& x, const TCandidate& y) { return x.iDistance < y.iDistance; }),
                        c);
            if (near.size() > 4) near.pop_back();
        }
        // A scan that ended on a failure may have left out the line the
        // route runs on: no rejoin, as without a resolver.
        if (resolver->Error() < 0) near.clear();
    }
    // No path between creating the resolver and this point returns early. A return added there
    // would have to delete the resolver as well.
    delete resolver;
    if (near.empty()) return 0;
    // The direction of travel does not matter: the line matches whether the scan gave its nodes in
    // route order or reversed. Position j + 1 must exist, so j may be at most iNodeCount - 2.
    const auto joins = [&](const TCandidate& c, int32_t j) {
        const int32_t p = int32_t(iNodes[j].iNodeId), q = int32_t(iNodes[j + 1].iNodeId);
        return (c.iFrom == p && c.iTo == q) || (c.iFrom == q && c.iTo == p);
    };
    for (const TCandidate& c : near) {
        if (!joins(c, 0)) continue;
        if (iNodeCount > 2) return 1;
        // A single line: only while the destination still lies ahead.
        TNodeRec a, b;
        TPoint shape[KShapeCapacity];
        if (!ReadNodeRecord(a, 0) || !ReadNodeRecord(b, 1)) return 0;
        const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
        int32_t candidateAlong = 0, destinationAlong = 0;
        // Both points are measured along the same shape. A position at 120 with the destination at
        // 200 returns 1; at 250 the destination has been passed and the result is 0.
        NearestPointOnPolylineWithOffsets(c.iPoint, shape, count, nullptr, nullptr, &candidateAlong, nullptr);
        NearestPointOnPolylineWithOffsets(iDestination.iPoint, shape, count, nullptr, nullptr, &destinationAlong, nullptr);
        return destinationAlong >= candidateAlong ? 1 : 0;
    }
    // The search stops before the first via point, so a rejoin cannot leave one out. Without vias
    // the last line is excluded.
    const int32_t limit = iViaCount > 0 ? iVias[0].iNodeIndex : iNodeCount - 2;
    int32_t last = -1;
    const TCandidate* hit = nullptr;
    // The match furthest along the route wins, not the nearest candidate, because each search
    // starts behind the last hit. If the nearest line matches position 3 and the next one position
    // 8, the result is 8; had the second matched only position 2, it would stay 3.
    for (const TCandidate& c : near)
        for (int32_t j = last + 1; j < limit; ++j)
            if (joins(c, j)) {
                last = j;
                hit = &c;
            }
    if (hit) {
        aOut = TRoutePlace();
        aOut.iKind = TRoutePlace::EOnLine;
        aOut.iPoint = aOut.iEntered = hit->iPoint;
        aOut.iNode = hit->iFrom;
        aOut.iSecondNode = hit->iTo;
        aNode = last;
    }
    return 0;
}

// ---- Line index searches

int32_t CRouteBase::FindLineBetween(uint32_t aNodeA, uint32_t aNodeB) const {
    if (iNodeCount < 2) return -1;
    const int32_t entries = iNodeCount - 1;
    // Finds the line in the direction A to B only and returns its route position. A route may pass
    // a node more than once, so the whole run of entries for A is tried.
    for (int32_t k = FirstEntryOfNode(iLineIndex, entries, aNodeA); k < entries && (iLineIndex[k].iRoad & 0x0FFFFFFFu) == aNodeA; ++k) {
        const int32_t p = iLineIndex[k].iNode;
        if (p + 1 < iNodeCount && iNodes[p + 1].iNodeId == aNodeB) return p;
    }
    return -1;
}

int32_t CRouteBase::FindLineNear(uint32_t aNodeA, uint32_t aNodeB, int32_t aSkipPartial) const {
    if (iNodeCount < 2) return -1;
    // The index has one entry per line, keyed by a node of the route, and none for the final node.
    // A last line running from B to A could not be found through A below, so it is compared
    // directly.
    if ((iDestinationOffset < 0 || aSkipPartial == 0) && iNodes[iNodeCount - 1].iNodeId == aNodeA &&
        iNodes[iNodeCount - 2].iNodeId == aNodeB)
        return iNodeCount - 2;
    const int32_t entries = iNodeCount - 1;
    for (int32_t k = FirstEntryOfNode(iLineIndex, entries, aNodeA); k < entries && (iLineIndex[k].iRoad & 0x0FFFFFFFu) == aNodeA; ++k) {
        const int32_t p = iLineIndex[k].iNode;
        if (aSkipPartial && iDepartureOffset >= 0 && p < 1) continue;
        if (p + 1 < iNodeCount && iNodes[p + 1].iNodeId == aNodeB) return p;
        // Unlike FindLineBetween, this also accepts the opposite direction: when B comes just
        // before A on the route, the line is the one at p - 1.
        if (p > 0 && iNodes[p - 1].iNodeId == aNodeB) return p - 1;
    }
    return -1;
}

// Returns a place in the sorted line index, not a route position; the route position is that
// entry's iNode. If the road occurs several times, this is the first entry of the run.
int32_t CRouteBase::FindLine(TRoadID aRoad) const {
    if (iNodeCount < 2) return -1;
    const uint64_t key = IndexKey(aRoad);
    int32_t lo = 0, hi = iNodeCount - 1;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (IndexKey(iLineIndex[mid].iRoad) > key) lo = mid + 1;
        else hi = mid;
    }
    // The search may stop at the end of the index or on a different road, so the hit has to be
    // confirmed.
    return lo < iNodeCount - 1 && iLineIndex[lo].iRoad == aRoad ? lo : -1;
}

// Chooses among several occurrences of the road the one that best fits aMark and returns its index
// entry, or -1 with aMark untouched. With aUpdate set, the mark moves to the chosen entry for the
// next call.
int32_t CRouteBase::FindRoutePosition(TRoadID aRoad, int32_t& aMark, int32_t aUpdate) const {
    int32_t i = FindLine(aRoad);
    if (i < 0) return -1;
    // Entries ahead of the mark cost double.
    const auto cost = [&](int32_t k) {
        const int32_t d = aMark - iLineIndex[k].iMark;
        return d >= 0 ? d : 2 * -d;
    };
    int32_t best = i;
    while (i < iNodeCount - 2 && iLineIndex[i + 1].iRoad == aRoad) {
        ++i;
        // With the mark at 100, an entry at 70 costs 30 and one at 120 costs 40, so the one at 70
        // is taken; an entry at 110 would cost 20 and win. On equal cost the earlier entry stays.
        if (cost(i) < cost(best)) best = i;
    }
    if (aUpdate) aMark = iLineIndex[best].iMark;
    return best;
}

int32_t CRouteBase::RemainingTimeFrom(int32_t aNode) const {
    if (iNodeCount < 1) return 0;
    const int32_t last = iNodeCount - 1;
    // Time is counted from the end of the line at aNode, hence the + 1. An aNode of -1 gives the
    // time from node 0, and one at or past the last node gives 0.
    const int32_t k = std::min(std::max(aNode + 1, 0), last);
    return (iNodes[last].iTime - iNodes[k].iTime) / 100;
}

int32_t CRouteBase::PointBeforeEnd(TPoint& aOut, int32_t aMetres) const {
    // A distance longer than the route gives the departure, and zero or less gives the
    // destination; both count as success. Only a failed map read returns an error.
    if (iLength < aMetres) {
        aOut = iDeparture.iPoint;
        return 0;
    }
    if (aMetres <= 0 || iNodeCount < 2) {
        aOut = iDestination.iPoint;
        return 0;
    }
    const int32_t target = iLength - aMetres;
    // Walks back to the last line that starts at or before the target. With length 1000, aMetres
    // 300 and nodes at 0, 400, 650, 900 and 1000, the target is 700, so the line starting at 650
    // is used, 50 metres in.
    int32_t c = iNodeCount - 2;
    while (c > 0 && iNodes[c].iLength > target) --c;
    TNodeRec a, b;
    TPoint shape[KShapeCapacity];
    if (!ReadNodeRecord(a, c) || !ReadNodeRecord(b, c + 1)) return KErrMapRead;
    const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
    if (count < 2) return KErrMapRead;
    PointAlongPolyline(aOut, shape, count, target - iNodes[c].iLength, -1, nullptr, nullptr);
    return 0;
}

// ---- Road-kind scans

namespace {

// Tests the lines from aFirst up to, but not including, aLast and returns the first match. An
// aLast of -1 stands for the last node. With aFirst 3, aSkipFirst set and aLast 6, positions 4 and
// 5 are tested. An empty or invalid range gives -1, the same as no match.
template <class TTest>
int32_t ScanRoute(const CRouteBase& aRoute, int32_t aFirst, int32_t aLast, int32_t aSkipFirst, TTest aTest) {
    const int32_t n = aRoute.NodeCount();
    const int32_t start = aFirst + (aSkipFirst ? 1 : 0);
    const int32_t last = aLast == -1 ? n - 1 : aLast;
    if (start < 0 || start >= n - 1 || last >= n || aFirst >= last || start >= last) return -1;
    for (int32_t i = start; i < last; ++i)
        if (aTest(aRoute.Node(i))) return i;
    return -1;
}

} // namespace

int32_t CRouteBase::FindNextFlag4Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const {
    return ScanRoute(*this, aFirst, aLast, aSkipFirst, [](const TRouteNodeInfo& n) {
        // iClass packs two values: the upper bits are tested here, the low four by
        // FindNextClass9Or10Line. An iClass of 0x49 has form 4 and is rejected even with the flag
        // set.
        const int32_t form = n.iClass >> 4;
        return (n.iLineFlags & 0x04) && form != 4 && form != 6;
    });
}
int32_t CRouteBase::FindNextClass9Or10Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const {
    return ScanRoute(*this, aFirst, aLast, aSkipFirst, [](const TRouteNodeInfo& n) {
        return (n.iClass & 0xF) == 9 || (n.iClass & 0xF) == 10;
    });
}
int32_t CRouteBase::FindNextFlag400Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const {
    return ScanRoute(*this, aFirst, aLast, aSkipFirst, [](const TRouteNodeInfo& n) { return (n.iLineFlags & 0x400) != 0; });
}
int32_t CRouteBase::FindNextFlag80Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const {
    return ScanRoute(*this, aFirst, aLast, aSkipFirst, [](const TRouteNodeInfo& n) { return (n.iLineFlags & 0x80) != 0; });
}

// Checks a road list against the two places and the map. It returns 0 only if both ends fit and
// each pair of neighbouring nodes is joined by a readable line; anything else is KErrCorrupt.
int32_t CRouteBase::CheckRoadsMatchLocations(const TRoutePlace& aDeparture, const TRoutePlace& aDestination,
                                             MRouteMap& aMap, const TRoadID* aRoads, int32_t aCount) {
    if (!aRoads || aCount <= 0) return KErrCorrupt;
    const auto node = [&](int32_t k) { return int32_t(aRoads[k] & 0x0FFFFFFFu); };
    const auto endMatches = [&](const TRoutePlace& aPoint, int32_t aEnd, int32_t aInner) {
        if (aPoint.IsNodeLike()) return node(aEnd) == aPoint.iNode;
        // A place on a line needs two entries at its end of the list, so a list with a single
        // entry fails for it.
        if (aInner < 0 || aInner >= aCount) return false;
        const int32_t a = node(aEnd), b = node(aInner);
        // The order of the two nodes depends on the direction of travel, so either order is
        // accepted.
        return (a == aPoint.iNode && b == aPoint.iSecondNode) || (a == aPoint.iSecondNode && b == aPoint.iNode);
    };
    if (!endMatches(aDeparture, 0, 1) || !endMatches(aDestination, aCount - 1, aCount - 2)) return KErrCorrupt;
    MRoadGraph& graph = aMap.Graph();
    for (int32_t k = 0; k + 1 < aCount; ++k) {
        TNodeRec from;
        TLineRec line;
        if (!graph.ReadNode(node(k), &from) || aMap.ReadLineTo(line, from, node(k + 1), ELineReadPlain) < 0) return KErrCorrupt;
    }
    return 0;
}
