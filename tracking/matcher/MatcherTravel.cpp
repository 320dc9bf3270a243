// Moving points along the matched road and the route: the displayed
// position between fixes, a heading over a window of road, the matched
// position as a map location, the distance to the next junction, the
// display catching up with the match, and a cursor over the candidate graph.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "tracking/matcher/MapMatcher.h"

namespace {

// Interpolates with 64-bit products, because a coordinate difference times a length in centimetres
// can pass 32 bits. Going from x 100 to x 200 with 25 of 100 gives 125; fractions are cut towards
// zero. The ratio is not clamped, so callers keep aNum within 0 to aDen, and a zero or negative
// aDen gives the start point.
TPoint Along(const TPoint& aFrom, const TPoint& aTo, int64_t aNum, int64_t aDen) {
    if (aDen <= 0) return aFrom;
    return TPoint(int32_t(aFrom.x + (int64_t(aTo.x) - aFrom.x) * aNum / aDen),
                  int32_t(aFrom.y + (int64_t(aTo.y) - aFrom.y) * aNum / aDen));
}

// Offset of a point from a segment's start along the segment's dominant axis.
int32_t AxisOffset(const TMatchSegment& aSegment, const TPoint& aPoint) {
    const int32_t dx = aSegment.iEnd.x - aSegment.iStart.x, dy = aSegment.iEnd.y - aSegment.iStart.y;
    const int32_t len = std::max<int32_t>(aSegment.iLength, 1);
    // Dividing by the longer axis keeps the scaling error small. With dx 200, dy 50 and length 80,
    // a point 50 units along x lies at 50 * 80 / 200 = 20. A point before the start gives a
    // negative offset and one past the end more than the length, which CatchUpDisplay uses to
    // reject it.
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx == 0) return 0;
        return int32_t(int64_t(aPoint.x - aSegment.iStart.x) * len / dx);
    }
    // Here dy cannot be zero, since its size is greater than that of dx.
    return int32_t(int64_t(aPoint.y - aSegment.iStart.y) * len / dy);
}

} // namespace

// Returns -1 when no road is matched, KErrMapRead when the map cannot supply the line, and 0 on
// success. aOut may be null and is written only on success.
int32_t CMapMatcher::GetMatchedLine(TLineRec* aOut) {
    const TMatchSegment* cur = Current();
    if (!cur || iSegments.empty() || cur->iRoad == KNoRoad) return -1;
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    TNodeRec node;
    if (!iMap->ReadNode(RoadNode(cur->iRoad), &node)) return KErrMapRead;
    TLineRec line;
    if (iMap->MatchReadLineAt(node, RoadIndex(cur->iRoad), line) < 0) return KErrMapRead;
    line.iFrom = node.iId;
    if (aOut) *aOut = line;
    return 0;
}

// Even without a match aOut is usable: it then holds the raw position with kind 0, and the result
// is -1. After KErrMapRead aOut may be only partly filled, so the result has to be checked first.
int32_t CMapMatcher::GetMatchedLocation(TLocation& aOut) {
    aOut.Reset();
    const TMatchSegment* cur = Current();
    // With no segments loaded, a current segment counts only in free mode.
    if (iSegments.empty() && !iFreeMode) cur = nullptr;
    if (!cur || !iMatched || cur->iRoad == KNoRoad) {
        aOut.iKind = 0;
        aOut.iOrigin = 7;
        aOut.iEntered = aOut.iPoint = iPosition;
        return -1;
    }
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    aOut.iKind = 3;
    aOut.iOrigin = 7;
    aOut.iEntered = iPreviousPosition;
    aOut.iPoint = cur->iMatched;
    if (iSensorMode && iSensorPhase == 1) aOut.iEntered = cur->iMatched;
    aOut.iSegment = cur->iShapeIndex;
    TNodeRec from, far;
    if (!iMap->ReadNode(RoadNode(cur->iRoad), &from)) return KErrMapRead;
    TLineRec line;
    if (iMap->MatchReadLineAt(from, RoadIndex(cur->iRoad), line) < 0) return KErrMapRead;
    line.iFrom = from.iId;
    if (!iMap->ReadNode(line.iTo, &far)) return KErrMapRead;
    // The location is expressed from the node with the higher id, whichever way the matched road
    // runs. For a road from node 12 to node 40, iNode becomes 40, iSecondNode 12, the line is read
    // again as the one from 40 to 12, and iDirection is -1. A road from 40 to 12 keeps its line
    // and gets 1.
    if (from.iId < far.iId) {
        aOut.iNode = far;
        aOut.iSecondNode = from;
        TLineRec back;
        if (iMap->MatchReadLineTo(far, from.iId, back) < 0) return KErrMapRead;
        back.iFrom = far.iId;
        line = back;
        aOut.iDirection = -1;
    } else {
        aOut.iNode = from;
        aOut.iSecondNode = far;
        aOut.iDirection = 1;
    }
    aOut.iLine = line;
    const int32_t r = iMap->MatchLineStreetName(line, aOut.iName);
    if (r < 0) return KErrMapRead;
    return 0;
}

// The route line leaving route node aIndex: its road and far node.
int32_t CMapMatcher::RouteLineRoad(int32_t aIndex, TRoadID& aRoad, int32_t& aTo) const {
    // The last route node has no leaving line, so with 5 nodes the valid indexes are 0 to 3. On a
    // 0 result aRoad and aTo are left unset.
    if (!iRoute || aIndex < 0 || aIndex + 1 >= iRoute->NodeCount()) return 0;
    const TRouteNodeInfo& n = iRoute->Node(aIndex);
    aRoad = MatchRoadId(int32_t(n.iNodeId), n.iLineIndex);
    aTo = int32_t(iRoute->Node(aIndex + 1).iNodeId);
    return 1;
}

// Moves one route line forward or back. The result has three meanings: 1 is a step taken, 0 means
// the route has no say here, so TravelAlong may choose by geometry, and -1 means the route forbids
// or cannot supply the step, so the walk must stop. *aSegment can be rewritten even when the
// result is -1, which is why callers pass a copy of their index.
int32_t CMapMatcher::RouteStep(int32_t* aSegment, int32_t* aRouteIndex, int32_t aLimit, int32_t aCheckHeading,
                               int32_t aDirection) {
    if (!iOnRoute || !iRoute) return 0;
    const int32_t ri = *aRouteIndex;
    // A forward step reads nodes ri + 1 and ri + 2. With 5 nodes the largest index that passes is
    // 2, which reads nodes 3 and 4.
    if (ri < 0 || ri + 2 >= iRoute->NodeCount()) return 0;
    // A negative aLimit means no limit; otherwise the new route index must stay below it. Going
    // back stops at index 0.
    if (aDirection > 0 ? !(ri + 1 < aLimit || aLimit < 0) : !(ri > 0)) return -1;
    const int32_t a = aDirection > 0 ? ri + 1 : ri - 1;
    const int32_t fromNode = int32_t(iRoute->Node(a).iNodeId), toNode = int32_t(iRoute->Node(a + 1).iNodeId);
    int32_t li = FindLineBetween(fromNode, toNode);
    // The next route line may not be in the candidate graph yet. Adding it can move entries in
    // iSegments, so the current segment and the one being left are remembered by road and order
    // and looked up again afterwards.
    if (li < 0 && aDirection > 0) {
        TRoadID road;
        int32_t order;
        SaveCurrentKey(road, order);
        // This has to be a copy, as a reference could dangle once the graph grows.
        const TMatchSegment leaving = iSegments[size_t(*aSegment)];
        ExtendAlongRoute(ri);
        RestoreCurrentKey(road, order);
        *aSegment = FindSegmentByOrder(leaving.iRoad, leaving.iOrder);
        if (*aSegment < 0) return -1;
        li = FindLineBetween(fromNode, toNode);
    }
    if (li < 0) return -1;
    int32_t next = FirstSegment(iLines[li].iRoad);
    if (next < 0) return -1;
    // Going back enters the earlier line at its far end, so the segment wanted is the one that
    // ends exactly where the present one starts. Going forward, the line's first segment is
    // already right.
    if (aDirection < 0) {
        const TPoint start = iSegments[size_t(*aSegment)].iStart;
        int32_t found = -1;
        for (int32_t k = next; k < SegmentCount() && iSegments[k].iRoad == iLines[li].iRoad; ++k)
            if (iSegments[k].iEnd == start) found = k;
        if (found < 0) return -1;
        next = found;
    }
    // The check compares against the matcher's own heading, not that of the segment being left. It
    // is skipped when either heading is unknown.
    if (aCheckHeading && iSegments[next].iHeading != KMatchNoHeading && iHeading != KMatchNoHeading &&
        AngleDifference(iSegments[next].iHeading, iHeading) > 60)
        return -1;
    *aSegment = next;
    *aRouteIndex += aDirection;
    return 1;
}

// Adds route lines to the candidate graph up to two lines past aRouteIndex. It first looks back
// for the nearest route line already in the graph, since each new line needs a parent to hang on.
// Returns 1 only if something was added.
int32_t CMapMatcher::ExtendAlongRoute(int32_t aRouteIndex) {
    if (!iRoute) return 0;
    int32_t latest = -1;
    for (int32_t i = std::min(aRouteIndex, iRoute->NodeCount() - 2); i >= 0; --i) {
        TRoadID road;
        int32_t to;
        if (RouteLineRoad(i, road, to) && FindLine(road) >= 0) {
            latest = i;
            break;
        }
    }
    if (latest < 0) return 0;
    int32_t added = 0;
    for (int32_t i = latest; i <= aRouteIndex + 1 && i + 2 < iRoute->NodeCount(); ++i) {
        TRoadID road, nextRoad;
        int32_t to, nextTo;
        if (!RouteLineRoad(i, road, to) || !RouteLineRoad(i + 1, nextRoad, nextTo)) break;
        const int32_t parent = FindLine(road);
        // The parent is missing when the previous turn failed to add it, so the chain ends here.
        if (parent < 0) return added ? 1 : 0;
        // Lines already present are skipped, which avoids duplicates when calls overlap.
        if (FindLine(nextRoad) >= 0) continue;
        TNodeRec node;
        if (!iMap->ReadNode(RoadNode(nextRoad), &node)) break;
        TLineRec line;
        if (iMap->MatchReadLineAt(node, RoadIndex(nextRoad), line) < 0) break;
        line.iFrom = node.iId;
        added += AddSuccessor(parent, line, nextRoad, 1, 0);
    }
    return added ? 1 : 0;
}

// Segments flagged as one-way are refused unless matching is relaxed, or the segment is closed
// while iClosedHold is set.
int32_t CMapMatcher::Allowed(const TMatchSegment& aSegment) const {
    return (iRelaxed || !(aSegment.iFlags & (KMatchMildOneWay | KMatchHardOneWay)) ||
            ((aSegment.iFlags & KMatchClosed) && iClosedHold))
               ? 1
               : 0;
}

// Off the route: the segment of another road that continues aFrom at its
// end, nearest in heading (below 60 degrees); -1 when none. *aCount gets
// the number of such segments.
int32_t CMapMatcher::ContinuationForward(const TMatchSegment& aFrom, int32_t* aCount) {
    const int32_t li = FindLine(aFrom.iRoad);
    if (li < 0) return -1;
    const int32_t node = int32_t(iLines[li].iToNode);
    int32_t best = -1, bestDiff = 60, count = 0;
    // This relies on lines that leave the same node lying next to each other in iLines: the walk
    // starts at the first and stops at the first line of another node.
    for (int32_t l = FindLineFromNode(node); l >= 0 && l < LineCount() && RoadNode(iLines[l].iRoad) == node; ++l) {
        const TRoadID road = iLines[l].iRoad;
        if (road == aFrom.iRoad) continue;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            const TMatchSegment& s = iSegments[k];
            if (!(s.iStart == aFrom.iEnd) || !Allowed(s)) continue;
            // Ways within 60 degrees could be the one taken; one without a
            // heading counts too but is never taken.
            if (s.iHeading == KMatchNoHeading || aFrom.iHeading == KMatchNoHeading) {
                ++count;
                continue;
            }
            const int32_t d = AngleDifference(s.iHeading, aFrom.iHeading);
            // The road straight back starts at the same point too, but its heading differs by
            // about 180 degrees, so it drops out here.
            if (d >= 60) continue;
            ++count;
            if (d < bestDiff) {
                bestDiff = d;
                best = k;
            }
        }
    }
    if (aCount) *aCount = count;
    return best;
}

int32_t CMapMatcher::ContinuationBackward(const TMatchSegment& aFrom) {
    const int32_t li = FindLine(aFrom.iRoad);
    if (li < 0) return -1;
    const int32_t startNode = RoadNode(aFrom.iRoad);
    int32_t best = -1, bestDiff = 45;
    // The whole list is scanned because the search is by end node, while neighbouring entries
    // share their start node.
    for (int32_t l = 0; l < LineCount(); ++l) {
        if (int32_t(iLines[l].iToNode) != startNode || iLines[l].iRoad == aFrom.iRoad) continue;
        const TRoadID road = iLines[l].iRoad;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            const TMatchSegment& s = iSegments[k];
            if (!(s.iEnd == aFrom.iStart) || !Allowed(s)) continue;
            if (s.iHeading == KMatchNoHeading || aFrom.iHeading == KMatchNoHeading) continue;
            int32_t d = AngleDifference(s.iHeading, aFrom.iHeading);
            // Only the angle between the two lines counts, not their sense, so a difference of 170
            // degrees is treated as 10.
            if (d > 90) d = 180 - d;
            if (d < bestDiff) {
                bestDiff = d;
                best = k;
            }
        }
    }
    return best;
}

// Moves the matched point aDistanceCm along the road and returns how many times the way forward
// was ambiguous, which is counted only off the route. Without a match it returns 0 and leaves aOut
// alone. Distances to go are in centimetres while segment lengths are in metres, hence the factors
// of 100.
int32_t CMapMatcher::TravelAlong(TMatchSegment& aOut, int32_t aDistanceCm, int32_t* aRouteIndex, int32_t aLimit,
                                 double* aOutLongitude, double* aOutLatitude, int32_t aCheckHeading,
                                 int32_t* aOutHeading) {
    const TMatchSegment* cur = Current();
    if (!iMatched || !cur) return 0;
    // The walk works on a copy, because RouteStep may add lines to the graph and make cur stale.
    aOut = *cur;
    // In free mode there is no segment index, so the walk cannot leave the current segment and
    // stops at its end.
    int32_t index = iFreeMode ? -1 : iCurrent;
    int32_t routeIndex = aRouteIndex ? *aRouteIndex : iRouteIndex;
    const bool forward = iMovingForward || cur->iReversed;
    int32_t ambiguous = 0;
    int64_t remaining = std::max(aDistanceCm, 0);
    if (iSensorMode) iDistanceBudgetCm = aDistanceCm;
    TPoint point = aOut.iMatched;
    double lon = 0, lat = 0;
    bool precise = false;
    if (forward) {
        // The first stretch runs from the matched point, not the segment start. The minimum of 1
        // keeps the later divisions away from zero.
        int64_t v = std::max(MapDistance(aOut.iMatched, aOut.iEnd), 1);
        TPoint from = aOut.iMatched;
        // With 30 m left in this segment and 5000 cm to go, 3000 is used up and 2000 carried on;
        // in a following segment of 40 m the point then lands at 2000 / 4000, its middle.
        while (v * 100 < remaining) {
            int32_t next = -1;
            if (index >= 0 && index + 1 < SegmentCount() && iSegments[index + 1].iRoad == aOut.iRoad &&
                iSegments[index + 1].iOrder <= aOut.iOrder + 1)
                next = index + 1;
            if (next < 0 && index >= 0) {
                int32_t seg = index;
                // Only a 0 leads to the choice by geometry. RouteStep returns 0 before it touches
                // the graph, so index still names the same segment below.
                const int32_t r = RouteStep(&seg, &routeIndex, aLimit, aCheckHeading, 1);
                if (r == 1) {
                    next = seg;
                } else if (r == 0) {
                    int32_t count = 0;
                    next = ContinuationForward(iSegments[index], &count);
                    if (count > 1) ++ambiguous;
                }
            }
            // Nothing continues the road, so the point rests at the segment's end and the rest of
            // the distance is dropped.
            if (next < 0) {
                from = aOut.iEnd;
                remaining = 0;
                v = 1;
                point = aOut.iEnd;
                aOut.iMatched = point;
                break;
            }
            remaining -= v * 100;
            index = next;
            aOut = iSegments[index];
            aOut.iMatched = aOut.iStart;
            from = aOut.iStart;
            v = std::max<int32_t>(aOut.iLength, 1);
        }
        if (remaining > 0 || !(point == aOut.iEnd)) {
            point = Along(from, aOut.iEnd, remaining, v * 100);
            // The same interpolation in floating point keeps the fraction of a map unit that Along
            // cuts off, so slow movement is not lost in the output.
            lon = from.x + (double(aOut.iEnd.x) - from.x) * double(remaining) / double(v * 100);
            lat = from.y + (double(aOut.iEnd.y) - from.y) * double(remaining) / double(v * 100);
            precise = true;
        }
    } else {
        // The mirror of the forward walk, towards iStart. Choices off the route are not counted as
        // ambiguous here.
        int64_t v = std::max(MapDistance(aOut.iMatched, aOut.iStart), 1);
        TPoint from = aOut.iMatched;
        bool fromEnd = false;
        while (v * 100 < remaining) {
            int32_t next = -1;
            if (index > 0 && iSegments[index - 1].iRoad == aOut.iRoad && iSegments[index - 1].iOrder + 1 == aOut.iOrder)
                next = index - 1;
            if (next < 0 && index >= 0) {
                int32_t seg = index;
                const int32_t r = RouteStep(&seg, &routeIndex, aLimit, aCheckHeading, -1);
                if (r == 1) next = seg;
                else if (r == 0) next = ContinuationBackward(iSegments[index]);
            }
            if (next < 0) {
                remaining = 0;
                point = aOut.iStart;
                aOut.iMatched = point;
                break;
            }
            remaining -= v * 100;
            index = next;
            aOut = iSegments[index];
            // An earlier segment is entered at its end, so the remaining distance is measured from
            // there.
            from = aOut.iEnd;
            fromEnd = true;
            v = std::max<int32_t>(aOut.iLength, 1);
        }
        (void)fromEnd;
        if (remaining > 0) {
            point = Along(from, aOut.iStart, remaining, v * 100);
            lon = from.x + (double(aOut.iStart.x) - from.x) * double(remaining) / double(v * 100);
            lat = from.y + (double(aOut.iStart.y) - from.y) * double(remaining) / double(v * 100);
            precise = true;
        }
    }
    if (!precise) {
        lon = point.x;
        lat = point.y;
    }
    aOut.iMatched = precise ? TPoint(int32_t(std::lround(lon)), int32_t(std::lround(lat))) : point;
    // Map units are hundred-thousandths of a degree, so 1234567.5 comes out as 12.345675. Both
    // pointers are needed; with only one, neither is written.
    if (aOutLongitude && aOutLatitude) {
        *aOutLongitude = lon / 100000.0;
        *aOutLatitude = lat / 100000.0;
    }
    if (aRouteIndex) *aRouteIndex = routeIndex;
    // This also replaces aOut.iHeading with the smoothed value. Without aOutHeading, aOut keeps
    // the segment's own heading.
    if (aOutHeading) HeadingAround(aOut, index, routeIndex, aLimit, aCheckHeading, aOutHeading);
    return ambiguous;
}

// Takes the heading from a point w metres behind to one w metres ahead, so small kinks in the road
// shape do not swing it. The result in *aOutHeading is in hundredths of a degree, and
// aSegment.iHeading gets whole degrees.
int32_t CMapMatcher::HeadingAround(TMatchSegment& aSegment, int32_t aIndex, int32_t aRouteIndex, int32_t aLimit,
                                   int32_t aCheckHeading, int32_t* aOutHeading) {
    if (!iMatched) return -1;
    int32_t w = 30;
    TNodeRec node;
    TLineRec line;
    if (iMap && iMap->ReadNode(RoadNode(aSegment.iRoad), &node) &&
        iMap->MatchReadLineAt(node, RoadIndex(aSegment.iRoad), line) >= 0) {
        // The low four bits of the line class choose the window, from 60 m down to 30 m. If the
        // map cannot be read the window stays at 30 m.
        switch (line.iClass & 0xF) {
        case 0:
        case 9:
        case 10: w = 60; break;
        case 1: w = 50; break;
        case 2: w = 45; break;
        case 3: w = 40; break;
        case 4: w = 35; break;
        default: w = 30; break;
        }
        if ((line.iFlags & 1) && line.iClass > 15) w = 30;
    }
    if (aIndex < 0) aIndex = FindSegmentByOrder(aSegment.iRoad, aSegment.iOrder);
    // Back point.
    auto walk = [&](int32_t aDirection) {
        // Index, route index and segment are copied, so the backward and forward walks both begin
        // at the matched point.
        int32_t idx = aIndex;
        int32_t ri = aRouteIndex;
        TMatchSegment s = aSegment;
        TPoint at = aSegment.iMatched;
        int32_t left = w;
        // The guard ends the walk after 64 segments, even if they are of zero length or form a
        // loop.
        for (int32_t guard = 0; guard < 64; ++guard) {
            const TPoint target = aDirection < 0 ? s.iStart : s.iEnd;
            const int32_t d = MapDistance(at, target);
            // With a 30 m window and 12 m to the segment's end, the walk takes 18 m from the next
            // segment.
            if (d >= left) return Along(at, target, left, std::max(d, 1));
            left -= d;
            at = target;
            int32_t next = -1;
            if (idx >= 0) {
                if (aDirection < 0 && idx > 0 && iSegments[idx - 1].iRoad == s.iRoad &&
                    iSegments[idx - 1].iOrder + 1 == s.iOrder)
                    next = idx - 1;
                if (aDirection > 0 && idx + 1 < SegmentCount() && iSegments[idx + 1].iRoad == s.iRoad &&
                    iSegments[idx + 1].iOrder == s.iOrder + 1)
                    next = idx + 1;
                // Another road is entered only along the route. Off the route the window is cut
                // short at the road's end.
                if (next < 0 && iOnRoute) {
                    int32_t seg = idx;
                    if (RouteStep(&seg, &ri, aLimit, aCheckHeading, aDirection) == 1) next = seg;
                }
            }
            if (next < 0) return at;
            idx = next;
            s = iSegments[idx];
            at = aDirection < 0 ? s.iEnd : s.iStart;
        }
        return at;
    };
    const TPoint back = walk(-1);
    const TPoint ahead = walk(1);
    // A degree of longitude shrinks with latitude, so x is scaled by the cosine; the helper's
    // value is divided by 4096 to get a plain factor.
    const double cosLat = CosMeanLatitude(back.y, ahead.y) / 4096.0;
    const double dx = (double(ahead.x) - back.x) * 100.0 * cosLat;
    const double dy = (double(ahead.y) - back.y) * 100.0;
    int32_t heading = 0;
    if (dx != 0 || dy != 0) {
        // With x passed first, the angle runs clockwise from north: equal dx and dy give 45
        // degrees, stored as 4500. If both points coincide the heading stays 0.
        double deg = std::atan2(dx, dy) * 180.0 / 3.14159265358979;
        if (deg < 0) deg += 360.0;
        heading = int32_t(deg * 100.0) % 36000;
    }
    if (aOutHeading) *aOutHeading = heading;
    // Rounds to whole degrees and wraps: 35960 becomes 360 and then 0.
    aSegment.iHeading = int16_t(((heading + 50) / 100) % 360);
    return 0;
}

int32_t CMapMatcher::GetMatchedSegment(TMatchSegment& aOut, int32_t* aRouteIndex, int32_t aLimit,
                                       int32_t aCheckHeading) {
    const TMatchSegment* cur = Current();
    if (!cur) return 0;
    aOut = *cur;
    // iRouteIndex takes the value passed in, while *aRouteIndex may come back one step further on.
    if (aRouteIndex) iRouteIndex = *aRouteIndex;
    if (iCurrent > 0 && iSegments[iCurrent - 1].iRoad == cur->iRoad && iSegments[iCurrent - 1].iOrder + 1 == cur->iOrder)
        return iSegments[iCurrent - 1].iOrder;
    int32_t seg = iCurrent;
    int32_t ri = aRouteIndex ? *aRouteIndex : iRouteIndex;
    const int32_t r = seg >= 0 ? RouteStep(&seg, &ri, aLimit, aCheckHeading, 1) : 0;
    if (aRouteIndex) *aRouteIndex = ri;
    return r;
}

// Returns the distance in metres to the nearer junction, ahead or behind, capped at aLimit. A
// segment that is not in the graph also gives aLimit, so that value means no junction is known
// within the limit.
int32_t CMapMatcher::DistanceToJunction(const TMatchSegment& aSegment, int32_t aLimit) {
    const int32_t index = FindSegmentByOrder(aSegment.iRoad, aSegment.iOrder);
    if (index < 0 || iSegments[index].iOrder != aSegment.iOrder) return aLimit;
    int32_t back = MapDistance(aSegment.iMatched, aSegment.iStart);
    // Adds the rest of the same road, segment by segment, as long as the orders run on without a
    // gap.
    for (int32_t k = index - 1; k >= 0 && back < aLimit && iSegments[k].iRoad == aSegment.iRoad &&
                                iSegments[k].iOrder + 1 == iSegments[k + 1].iOrder;
         --k)
        back += iSegments[k].iLength;
    int32_t ahead = MapDistance(aSegment.iMatched, aSegment.iEnd);
    for (int32_t k = index + 1; k < SegmentCount() && ahead < aLimit && iSegments[k].iRoad == aSegment.iRoad &&
                                iSegments[k].iOrder == iSegments[k - 1].iOrder + 1;
         ++k)
        ahead += iSegments[k].iLength;
    // Through nodes where exactly one other line goes on.
    auto walkMap = [&](int32_t aFrom, int32_t aTo, int32_t aSum) {
        if (!iMap) return aSum;
        for (int32_t guard = 0; guard < 32 && aSum < aLimit; ++guard) {
            TNodeRec node;
            if (!iMap->ReadNode(aTo, &node)) return aSum;
            const int32_t n = iMap->ReadNodeLines(node, 0, iLineBuffer.data(), int32_t(iLineBuffer.size()));
            int32_t found = -1, count = 0;
            for (int32_t k = 0; k < n; ++k) {
                TLineRec& l = iLineBuffer[size_t(k)];
                // The line leading back to where the walk came from is not a way on, nor is one
                // with both bits of 0x18 set.
                if (l.iTo == aFrom || (iMap->GetLineFlags(l) & 0x18) == 0x18) continue;
                ++count;
                found = k;
            }
            // Length and next node are taken before the buffers are released.
            const int32_t length = found >= 0 ? iLineBuffer[size_t(found)].iLength : 0;
            const int32_t next = found >= 0 ? iLineBuffer[size_t(found)].iTo : -1;
            for (int32_t k = 0; k < n; ++k) iMap->ReleaseLineBuffers(iLineBuffer[size_t(k)]);
            // No way on is a dead end and two or more make a junction; both end the walk here.
            if (count != 1) return aSum;
            // With 120 m to the node and 80 m along its only other line, the sum becomes 201.
            aSum += length + 1;
            aFrom = aTo;
            aTo = next;
        }
        return aSum;
    };
    const int32_t li = FindLine(aSegment.iRoad);
    if (li >= 0) {
        const int32_t from = RoadNode(aSegment.iRoad), to = int32_t(iLines[li].iToNode);
        // The node behind is reached coming from the road's far node, so the two are swapped
        // compared with the call for ahead.
        if (back < aLimit) back = walkMap(to, from, back);
        if (ahead < aLimit) ahead = walkMap(from, to, ahead);
    }
    return std::min({back, ahead, aLimit});
}

// Moves the displayed point forward towards the match and returns 1 only if it moved. When the two
// are on different roads, the matched road must start where the displayed one ends.
int32_t CMapMatcher::CatchUpDisplay(TMatchSegment& aDisplay, const TMatchSegment& aMatched, int32_t aStepCm) {
    const int32_t di = FindSegmentByShape(aDisplay.iRoad, aDisplay.iShapeIndex);
    const int32_t mi = FindSegmentByShape(aMatched.iRoad, aMatched.iShapeIndex);
    if (di < 0 || mi < 0) return 0;
    const int32_t dOff = AxisOffset(iSegments[di], aDisplay.iMatched);
    const int32_t mOff = AxisOffset(iSegments[mi], aMatched.iMatched);
    if (dOff < 0 || dOff > iSegments[di].iLength || mOff < 0 || mOff > iSegments[mi].iLength) return 0;
    // Negative when the display is behind the match, in metres.
    const int32_t d = (iSegments[di].iStartDistance + dOff) - (iSegments[mi].iStartDistance + mOff);
    int32_t move = 0;
    // At least 5 m, otherwise twice the step: 1000 cm gives 20 m.
    const int32_t b = std::max(5, aStepCm * 2 / 100);
    if (aDisplay.iRoad == aMatched.iRoad) {
        // A display lagging by more than b moves up by b, while a smaller lag is left alone. One
        // less than 100 m ahead still creeps on by a quarter of the step, 2 m for 1000 cm, so it
        // does not freeze while the match comes up.
        if (d < 0 && b < -d) move = b;
        else if (d > 0 && d < 100) move = aStepCm / 4 / 100;
    } else {
        const int32_t ml = FindLine(aMatched.iRoad), dl = FindLine(aDisplay.iRoad);
        if (ml < 0 || dl < 0) return 0;
        // Roads that do not join, and a matched road that loops back to its own start node, are
        // refused.
        if (RoadNode(aMatched.iRoad) != int32_t(iLines[dl].iToNode) ||
            RoadNode(iLines[ml].iRoad) == int32_t(iLines[ml].iToNode))
            return 0;
        if (d < 0 && b < -d) move = b;
    }
    if (move <= 0) return 0;
    // Move the displayed point forward by move metres along its road and on
    // into the matched road.
    int32_t index = di;
    TMatchSegment s = iSegments[index];
    TPoint at = aDisplay.iMatched;
    int32_t left = move;
    for (int32_t guard = 0; guard < 64; ++guard) {
        const int32_t rest = MapDistance(at, s.iEnd);
        if (rest >= left) {
            at = Along(at, s.iEnd, left, std::max(rest, 1));
            break;
        }
        left -= rest;
        at = s.iEnd;
        int32_t next = -1;
        // Finish the present road first; only after its last segment does the point enter the
        // matched road at its first one.
        if (index + 1 < SegmentCount() && iSegments[index + 1].iRoad == s.iRoad &&
            iSegments[index + 1].iOrder == s.iOrder + 1)
            next = index + 1;
        else if (s.iRoad != aMatched.iRoad)
            next = FirstSegment(aMatched.iRoad);
        if (next < 0) break;
        index = next;
        s = iSegments[index];
        at = s.iStart;
    }
    // Only the fields that describe the place are copied. The others, such as iFlags and
    // iReversed, keep the caller's values.
    aDisplay.iRoad = s.iRoad;
    aDisplay.iOrder = s.iOrder;
    aDisplay.iStart = s.iStart;
    aDisplay.iEnd = s.iEnd;
    aDisplay.iMatched = at;
    aDisplay.iShapeIndex = s.iShapeIndex;
    aDisplay.iHeading = s.iHeading;
    aDisplay.iStartDistance = s.iStartDistance;
    aDisplay.iLength = s.iLength;
    return 1;
}

// Places the cursor on the current road. Its offset is counted in metres from the start of the
// road, not of the segment, so the lengths of the earlier segments are added.
void CMapMatcher::StartCursor() {
    const TMatchSegment* cur = Current();
    if (!cur) return;
    iCursorRoad = cur->iRoad;
    iCursorHeading = cur->iHeading;
    iCursorOffset = MapDistance(cur->iStart, iPosition);
    for (int32_t k = FirstSegment(cur->iRoad); k >= 0 && k < iCurrent && iSegments[k].iRoad == cur->iRoad; ++k)
        iCursorOffset += iSegments[k].iLength;
}

// Moves the cursor set by StartCursor through the candidate graph and gives its point and heading.
// Returns 0 when its road is no longer in the graph or the way on is not unique.
int32_t CMapMatcher::AdvanceCursor(int32_t aDeltaMetres, TPoint* aOut, int16_t* aOutHeading) {
    int32_t li = FindLine(iCursorRoad);
    if (li < 0) return 0;
    iCursorOffset += aDeltaMetres;
    // Before the road's start, go on to the only line that leads into it, leaving out lines that
    // come from this road's own far node. An offset of 10 moved by -30 is -20, which on a
    // preceding line of 100 m becomes 80.
    while (iCursorOffset < 0) {
        const int32_t from = RoadNode(iLines[li].iRoad), to = int32_t(iLines[li].iToNode);
        int32_t found = -1, count = 0;
        for (int32_t l = 0; l < LineCount(); ++l)
            if (int32_t(iLines[l].iToNode) == from && RoadNode(iLines[l].iRoad) != to) {
                found = l;
                ++count;
            }
        if (count != 1) return 0;
        li = found;
        iCursorOffset += iLines[li].iLength;
    }
    // Past the end the surplus carries over: 130 on a line of 100 m becomes 30 on its only
    // successor.
    while (iCursorOffset > iLines[li].iLength) {
        iCursorOffset -= iLines[li].iLength;
        int32_t out[4];
        const int32_t n = SuccessorsOf(li, out, 4);
        if (n != 1) return 0;
        li = out[0];
    }
    const TRoadID road = iLines[li].iRoad;
    int32_t before = 0;
    for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
        const TMatchSegment& s = iSegments[k];
        const bool last = k + 1 >= SegmentCount() || iSegments[k + 1].iRoad != road;
        // The last segment takes whatever remains, in case the segment lengths add up to less than
        // the line's length; the clamp below then holds the point at its end.
        if (iCursorOffset <= before + s.iLength || last) {
            const int32_t into = std::clamp(iCursorOffset - before, 0, int32_t(s.iLength));
            const TPoint p = Along(s.iStart, s.iEnd, into, std::max<int32_t>(s.iLength, 1));
            int32_t heading = s.iHeading;
            // Within 7 m of either end of a segment the heading is averaged with the cursor's
            // previous one, so it turns gradually at a bend. The blended value is stored and feeds
            // the next call.
            if ((into < 7 || s.iLength - into < 7) && iCursorHeading != KMatchNoHeading && heading != KMatchNoHeading)
                heading = MeanAngle(iCursorHeading, heading);
            iCursorRoad = road;
            iCursorHeading = heading;
            if (aOut) *aOut = p;
            if (aOutHeading) *aOutHeading = int16_t(heading);
            return 1;
        }
        before += s.iLength;
    }
    return 0;
}
