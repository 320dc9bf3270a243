// One leg of a run: its origin and target, the level radii around them, the
// set-up of the leg, and the labels it is seeded with.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"
#include "routing/search/SnapPoint.h"

namespace {

constexpr uint32_t KSeedLevelCount = 5;

}  // namespace

bool CRouteFinder::IsLastLeg() const {
    return iMode.iForward ? iLeg == static_cast<int32_t>(iPoints.size()) - 2 : iLeg == 0;
}

const TSearchPoint& CRouteFinder::OriginPoint() const { return iMode.iForward ? iPoints[iLeg] : iPoints[iLeg + 1]; }
const TSearchPoint& CRouteFinder::TargetPoint() const { return iMode.iForward ? iPoints[iLeg + 1] : iPoints[iLeg]; }

bool CRouteFinder::IsNewerMapFormat() const { return iMap->MapVersion() > 467; }

int32_t CRouteFinder::CountNodesAround(int32_t aRadius, const TPoint& aPoint, int32_t aLevel) {
    TRect area;
    // A square of the circle's area.
    BoundingBoxAround(area, aPoint, static_cast<int32_t>(int64_t(aRadius) * 785 / 1000));
    return iDensity.Count(area, aLevel, INT32_MAX);
}

int32_t CRouteFinder::ComputeLevelRadii(TLevelRadii& aOut, const TPoint& aPoint, int32_t aLimit,
                                        const TPoint& aOther) {
    if (!iDensity.IsBuilt() && !iDensity.Build(*iMap)) return 0;
    const TRect bounds = iMap->MapBounds();
    const uint32_t diagonal = static_cast<uint32_t>(
        std::max(1, MapDistance(TPoint(bounds.left, bounds.top), TPoint(bounds.right, bounds.bottom))));
    const bool newer = IsNewerMapFormat();
    const bool europe = iMap->IsEuropeMap() != 0;
    auto aboveLimit = [aLimit](int32_t aLevel) { return aLimit >= 0 && aLevel >= 2 && aLevel > aLimit; };
    uint32_t v[6];
    v[0] = diagonal;
    // How far from the point each level's detail is needed: until about a
    // hundred nodes of the coarser roads lie around it.
    static const uint32_t KStart[6] = {0, 5000, 3000, 2000, 1000, 1000};
    for (int32_t i = 1; i < 6; ++i) {
        if (aboveLimit(i)) {
            v[i] = 0;
            continue;
        }
        uint64_t a = KStart[i];
        bool done = false;
        for (int32_t t = 0; t < 10 && !done; ++t) {
            const int32_t b = CountNodesAround(static_cast<int32_t>(std::min<uint64_t>(a, INT32_MAX)), aPoint, i - 1);
            if (b < 0) return 0;
            if (b >= 100) {
                v[i] = static_cast<uint32_t>(std::min<uint64_t>(a + a * 50 / b, v[i - 1]));
                done = true;
            } else {
                a = a + a * 3 / (b / 10 + 3);
                if (a >= v[i - 1]) {
                    v[i] = v[i - 1];
                    done = true;
                }
            }
        }
        if (!done) v[i] = static_cast<uint32_t>(std::min<uint64_t>(2 * a, v[i - 1]));
    }
    v[0] = KUnlimited;
    if (iMinLevel > 1) v[1] = KUnlimited;
    for (int32_t i = 2; i < 6; ++i)
        if (i < iMinLevel) v[i] = KUnlimited;
    // Floors: the coarse levels reach well beyond the point in any case
    // (an unlimited radius stays so).
    auto floor = [&v](int32_t aLevel, uint32_t aMin) { v[aLevel] = std::max(v[aLevel], aMin); };
    floor(5, europe ? 1200 : 2000);
    floor(4, europe ? 1800 : 2000);
    if (newer) {
        floor(3, europe ? 10800 : 6000);
        floor(2, 50000);
        floor(1, 300000);
    } else {
        floor(3, europe ? 3600 : 3000);
        floor(2, europe ? 10800 : 6000);
        floor(1, 50000);
    }
    // Sparse coarse networks: widen a level until enough of its nodes lie
    // in a box reaching towards the leg's other end.
    const bool northAmerica =
        aPoint.x >= -17900000 && aPoint.x <= -5000000 && aPoint.y >= 1400000 && aPoint.y <= 7500000;
    static const int32_t KOlderCounts[4] = {0, 100, 50, 25};
    for (int32_t i = iMinLevel + 1; i <= 3; ++i) {
        if (i < 1 || aboveLimit(i) || v[i] == KUnlimited) continue;
        const int32_t k = !newer ? KOlderCounts[i] : i == 1 ? (northAmerica ? 100 : 200) : i == 2 ? (northAmerica ? 25 : 100) : 25;
        uint64_t lo = v[i], hi = diagonal, r = lo;
        uint32_t result = v[i];
        for (;;) {
            const int64_t dx = int64_t(aOther.x) - aPoint.x, dy = int64_t(aOther.y) - aPoint.y;
            const int64_t far = std::max<int64_t>(1, MapDistance(aPoint, aOther));
            // The box's centre: r / 2 from the point towards the other end
            // (not beyond it).
            const double f = std::min(1.0, double(r) / 2.0 / double(far));
            const TPoint centre(static_cast<int32_t>(aPoint.x + dx * f), static_cast<int32_t>(aPoint.y + dy * f));
            TRect area;
            BoundingBoxAround(area, centre, static_cast<int32_t>(std::min<uint64_t>(r / 2, INT32_MAX)));
            const int32_t count = iDensity.Count(area, i, k);
            if (count < 0) return 0;
            if (count < k) {
                if (r >= diagonal) {
                    result = KUnlimited;
                    break;
                }
                if (v[i - 1] != KUnlimited && r >= v[i - 1]) {
                    result = v[i - 1];
                    break;
                }
                if (hi - lo <= 100) {
                    result = static_cast<uint32_t>(hi);
                    break;
                }
                lo = r;
                r = hi == diagonal ? r * 3 / 2 : (r + hi) / 2;
            } else {
                if (lo >= r || hi - lo <= 100) {
                    result = static_cast<uint32_t>(lo);
                    break;
                }
                hi = r;
                r = (r + lo) / 2;
            }
        }
        v[i] = result;
    }
    iSlack = std::max<uint32_t>(v[4] == KUnlimited ? 50000 : v[4], 50000);
    if (aLimit >= 0) {
        for (int32_t i = std::max(aLimit + 1, 2); i < 6; ++i) v[i] = 0;
        if (v[2] == 0) v[2] = 1;
    }
    if (iMode.iShortest || iSettings->iRouteType == 4)
        for (int32_t i = 3; i < 6; ++i) v[i] = std::max<uint32_t>(v[i], 40000);
    for (int32_t i = 0; i <= std::min(iMinLevel, 5); ++i) v[i] = KUnlimited;
    std::copy(v, v + 6, aOut.iRadius);
    return 1;
}

int32_t CRouteFinder::PointLevelLimit(const TSearchPoint& aPoint, const TSearchPoint& aOther) {
    auto lineOf = [this](const TSearchPoint& aAt, TLineRec& aLine) {
        return (aAt.iKind == TSearchPoint::KOnLine || aAt.iKind == TSearchPoint::KStreet) &&
               LineBetween(aAt.iFirst, aAt.iSecond, aLine) == KErrNone;
    };
    TLineRec line, other;
    if (!lineOf(aPoint, line)) return -1;
    if (iSubSearch) return line.iLevel;
    // Towards a ferry, the roads at this end matter down to one level more
    // detailed than the point's own.
    if (lineOf(aOther, other) && RoadClass(other) > 8) return line.iLevel + 1;
    return -1;
}

int32_t CRouteFinder::RelevelContinuation() {
    int32_t smallest = -1;
    if (!iGoalSide) return smallest;
    for (int32_t k = 0; k < iGoalSide->Count(); ++k) {
        TRouteLabel& label = *iGoalSide->At(k);
        const uint32_t entry = label.TreeEntry();
        if (entry == KNoTreeEntry) continue;
        const uint32_t parent = iTree->At(entry).iNode;
        TLineRec line;
        int32_t level = 0;
        if (parent != KNoTreeEntry &&
            LineBetween(static_cast<int32_t>(label.NodeId()), static_cast<int32_t>(parent), line) == KErrNone)
            level = std::min<int32_t>(line.iLevel, 5);
        label.SetTreeLink(entry, KNoLineIndex);
        label.iState &= ~(TRouteLabel::KLevelMask | TRouteLabel::KNearGoal);
        label.iState |= static_cast<uint32_t>(level);
        if (smallest < 0 || level < smallest) smallest = level;
    }
    return smallest;
}

int32_t CRouteFinder::SetUpLeg() {
    // A start with a heading sets off from the node ahead; a forward search
    // runs towards the node a destination with a heading is entered from.
    TPoint start, towards;
    if (!DirectedPoint(iPoints[iLeg], true, start)) return KErrMapRead;
    const TPoint end = iPoints[iLeg + 1].iPoint;
    if (!iMode.iForward) {
        towards = start;
    } else if (!DirectedPoint(iPoints[iLeg + 1], false, towards)) {
        return KErrMapRead;
    }
    iTargetPoint = towards;
    iOriginPoint = iMode.iForward ? start : end;
    iOriginLine[0] = iOriginLine[1] = -1;
    iLegDistance = static_cast<uint32_t>(MapDistance(start, end)) + 1;
    iLegKm = std::max<uint32_t>(1, iLegDistance / 1000);
    ComputeMaxSpeed();
    iHeuristic.iPercent = 100;
    if (iMap->IsEuropeMap() && iLegDistance > 25000 && iSwitches.iRelaxation) iHeuristic.iPercent = 99;
    iHeuristic.iPercent = std::clamp(iHeuristic.iPercent, 81, 100);
    UpdateHeuristic();
    if (iSwitches.iHierarchy) {
        const bool newer = IsNewerMapFormat();
        iMinLevel = iSettings->iAvoidUnpaved ? (iMap->IsTaiwanMap() ? 2 : 1) : 0;
        if (iMode.iShortest || iMode.iSlowVehicle) iMinLevel = std::max(iMinLevel, newer ? 3 : 2);
        if (iSettings->iRouteType == 4 && !newer) iMinLevel = std::max(iMinLevel, 3);
    } else {
        iMinLevel = 5;
    }
    // A sized city as the leg's target counts as reached near its node: the
    // labels that come within the radius wait there for the next leg.
    const TSearchPoint& target = TargetPoint();
    const int32_t type = iSettings->iRouteType;
    iNearGoalRadius = 0;
    if (!iMode.iShortest && type != 1 && type != 3 && type != 4 && target.iCityRadius > 0 && IsSizedCity(target))
        iNearGoalRadius = std::min<uint32_t>({iLegDistance / 3, 2500, static_cast<uint32_t>(target.iCityRadius) / 3});
    std::fill(std::begin(iOriginRadii.iRadius), std::end(iOriginRadii.iRadius), KUnlimited);
    std::fill(std::begin(iTargetRadii.iRadius), std::end(iTargetRadii.iRadius), KUnlimited);
    if (iSwitches.iHierarchy && iMinLevel < 5) {
        const TSearchPoint& origin = OriginPoint();
        int32_t originLimit = PointLevelLimit(origin, target);
        const int32_t targetLimit = PointLevelLimit(target, origin);
        // A leg that goes on from a sized city: the labels waiting at the
        // city carry on at the level of the roads they came in by.
        const bool first = iMode.iForward ? iLeg == 0 : iLeg == static_cast<int32_t>(iPoints.size()) - 2;
        if (!first && !iMode.iShortest && type != 1 && type != 3 && type != 4 && IsSizedCity(origin)) {
            const int32_t smallest = RelevelContinuation();
            if (smallest >= 0) originLimit = std::max(smallest, iMinLevel);
        }
        // The radii fail only when no area resolver can be made: memory.
        if (!ComputeLevelRadii(iOriginRadii, iOriginPoint, originLimit, iTargetPoint) ||
            !ComputeLevelRadii(iTargetRadii, iTargetPoint, targetLimit, iOriginPoint))
            return KErrNoMemory;
    }
    return KErrNone;
}

int32_t CRouteFinder::ResolveRawStart() {
    TSearchPoint& start = iPoints[iLeg];
    if (start.iKind != TSearchPoint::KRaw) return KErrNone;
    TSearchPoint found[4];
    int32_t count = DepartureCandidates(*iMap, start.iPoint, iSettings->iAvoidListOn ? iAvoid : nullptr,
                                        iSettings->iAvoidToll == 1, found);
    if (count < 0) return KErrMapRead;
    if (count == 0) {
        iClosestNode = -1;
        return KNoRoute;
    }
    // A candidate on the line of the leg's end, behind it: the leg simply
    // drives along that line.
    for (int32_t i = 0; i < count; ++i)
        if (CompareConsecutivePoints(iPoints[iLeg + 1], found[i], false) == 1) {
            found[0] = found[i];
            count = 1;
        }
    start = found[0];
    if (iMode.iForward && iLeg == 0) iStartChoices.assign(found, found + count);
    if (count == 1) {
        if (IsLastLeg()) iReached = start;
        return KErrNone;
    }
    iAlternatives.assign(found, found + count);
    return KErrNone;
}

namespace {

// The restriction words a line carries (none when restrictions are off).
int32_t LineWords(const TLineRec& aLine, bool aRestrictions, int32_t* aOut) {
    return aRestrictions ? LineRestrictionWords(aLine, aOut, TRestrictionOutcome::KMaxWords) : 0;
}

}  // namespace

int32_t CRouteFinder::SeedStartTime() const {
    const int32_t departure = iMap->LineSpeedSettings().iDepartureTime;
    if (!iFollowTime || departure == 0x7FFFFFFF) return 0;
    const int64_t t = (int64_t(iFollowTime) - departure) * 100;
    return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

int32_t CRouteFinder::FindTreeEntry(int32_t aNode, uint32_t aRoot) {
    // The root's children are few (the lines of one street): a scan of the
    // entries made since the root will do.
    for (uint32_t e = aRoot + 1; e < static_cast<uint32_t>(iTree->Count()); ++e) {
        const TRouteNode& entry = iTree->At(e);
        if (entry.iNode == static_cast<uint32_t>(aNode) && entry.Parent() == aRoot) return static_cast<int32_t>(e);
    }
    return iTree->Add(TRouteNode{static_cast<uint32_t>(aNode), aRoot});
}

int32_t CRouteFinder::SeedLabel(uint32_t aTreeLink, const TNodeRec& aNode, uint32_t aCost, int32_t aTime,
                                int32_t aLevel, const int32_t* aWords, int32_t aWordCount) {
    TRouteLabel label{};
    label.iDistance = static_cast<uint32_t>(MapDistance(NodePoint(aNode), iTargetPoint));
    label.iKey = iHeuristic.Key(aCost, label.iDistance, iSwitches.iPlainCost != 0);
    label.iTreeLink = aTreeLink;
    label.SetNode(static_cast<uint32_t>(aNode.iId), 0);
    label.iLinesRef = aNode.iLineOffset;
    label.iCost = aCost;
    label.iTime = aTime;
    label.iState = PackState(aLevel, false, KSeedLevelCount, iMinLevel);
    // A start inside a precinct, a private estate or on a gravel track may
    // use such lines until it is out.
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(aNode.iId, rec, lines);
    if (count > 0) {
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        for (int32_t k = 0; k < count; ++k) flags[k] = SearchLineFlags(*iMap, lines[k]);
        label.iState |= ZoneBitsAt(aNode.iId, lines, flags, count, true);
    }
    iAttachCount = 0;
    for (int32_t i = 0; i < aWordCount && iAttachCount < TRestrictionOutcome::KMaxWords; ++i)
        iAttach[iAttachCount++] = aWords[i];
    if (!PushLabel(label)) return 0;
    iTree->AddChildren(label.TreeEntry(), 1);
    return 1;
}

int32_t CRouteFinder::SeedOrigin() {
    const int32_t root = iTree->Add(TRouteNode{KNoTreeEntry, KNoTreeEntry});
    if (root < 0) return KErrNoMemory;
    const uint32_t rootLink = static_cast<uint32_t>(root) | (KNoLineIndex << 28);
    const TSearchPoint& o = OriginPoint();
    const int32_t start = SeedStartTime();
    TNodeRec rec;
    if (o.iKind == TSearchPoint::KNodeList && !iMode.iForward) return SeedNodeList(o, root, start);
    if (o.iKind == TSearchPoint::KNode || o.iKind == TSearchPoint::KNodeList) {
        // A place: a label at each of its nodes (its own node when it has
        // no others).
        std::vector<int32_t> nodes = o.iNodes;
        if (nodes.empty()) nodes.push_back(o.iNode);
        if (iMode.iForward && nodes.size() == 1) iOriginLine[0] = nodes[0];
        for (int32_t n : nodes) {
            if (!iMap->ReadNode(n, &rec)) return KErrMapRead;
            if (!SeedLabel(rootLink, rec, 0, start, 5, nullptr, 0)) return KErrNoMemory;
        }
        return KErrNone;
    }
    if (o.iKind == TSearchPoint::KStreet) return SeedStreet(o, root, start);
    if (iMode.iForward && iAlternatives.size() >= 2) {
        // The vehicle may stand on any of the roads its position was tied
        // to: each starts as its own point, the cheapest way wins.
        for (const TSearchPoint& alternative : iAlternatives) {
            const int32_t r = SeedOnLine(alternative, root, start);
            if (r < 0) return r;
        }
        return KErrNone;
    }
    return SeedOnLine(o, root, start);
}

// A point on a line: a label at each end the line may be travelled to,
// reached over the line from its other end, with the part's cost.
int32_t CRouteFinder::SeedOnLine(const TSearchPoint& o, int32_t root, int32_t start) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(o.iFirst, rec, lines);
    if (count < 0) return count;
    int32_t index = -1;
    for (int32_t k = 0; k < count && index < 0; ++k)
        if (lines[k].iTo == o.iSecond) index = k;
    if (index < 0) return KErrMapRead;
    TLineRec line = lines[index];
    const uint32_t flags = SearchLineFlags(*iMap, line);
    const int32_t level = line.iLevel;
    // Travel towards the second node is against 0x10 of the line as read at
    // the first; the search direction decides which end is ahead.
    // A line closed both ways (a road inside a precinct) is left either way
    // the point's heading allows: the start lies in the precinct's zone.
    // A departure may also set off against its heading (forward search),
    // after turning round: that costs a U-turn.
    const bool closed = (flags & 0x18) == 0x18;
    const bool turnRound = iMode.iForward && !closed;
    const bool toSecond = (closed || !(flags & KSearchLineNoForward)) && (o.iDirection >= 0 || turnRound);
    const bool toFirst = (closed || !(flags & KSearchLineNoBackward)) && (o.iDirection <= 0 || turnRound);
    if (iMode.iForward) {
        iOriginLine[0] = o.iFirst;
        iOriginLine[1] = o.iSecond;
    }
    // Setting off (or arriving) across the road from the side the point lies
    // on: right-hand traffic keeps the right side going towards the second
    // node.
    const int32_t leftHand = o.iSide != 0 && RoadClass(line) < 7 ? iMap->IsLeftHandTraffic(o.iPoint) : 0;
    auto crosses = [&](bool aTowardsSecond) {
        if (o.iSide == 0 || RoadClass(line) >= 7) return false;
        const bool keepsRight = (o.iSide == 1) == aTowardsSecond;
        return keepsRight == (leftHand != 0);
    };
    struct TEnd {
        int32_t iNode, iBehind, iPart;
        bool iAllowed;
        bool iTowardsSecond;  // the travel over the part, in driving order
        int32_t iHeading;     // the heading that travel follows
    };
    // Forward: the label ahead is where travel goes; backward: where it came
    // from.
    const bool fwd = iMode.iForward != 0;
    const TEnd ends[2] = {
        {o.iSecond, o.iFirst, o.iPart[1], fwd ? toSecond : toFirst, fwd, fwd ? 1 : -1},
        {o.iFirst, o.iSecond, o.iPart[0], fwd ? toFirst : toSecond, !fwd, fwd ? -1 : 1},
    };
    for (const TEnd& end : ends) {
        if (!end.iAllowed) continue;
        uint32_t extra = 0;
        if (crosses(end.iTowardsSecond)) extra += 12u * static_cast<uint32_t>(iTurnParams.iTurnUnit);
        if (!closed && fwd && o.iDirection != 0 && o.iDirection != end.iHeading)
            extra += static_cast<uint32_t>(iTurnParams.iSecondUnit * iSettings->iPenalty[3]);
        const int32_t r = SeedOverLine(end.iBehind, end.iNode, root, extra, end.iPart, level, start);
        if (r != KErrNone) return r;
    }
    return KErrNone;
}

int32_t CRouteFinder::SeedOverLine(int32_t aBehind, int32_t aNode, int32_t aRoot, uint32_t aCost, int32_t aPart,
                                   int32_t aLevel, int32_t aStart) {
    TNodeRec behind, ahead;
    TLineRec behindLines[KMaxNodeLines];
    const int32_t n = ReadLines(aBehind, behind, behindLines);
    if (n < 0) return n;
    int32_t k = -1;
    for (int32_t j = 0; j < n && k < 0; ++j)
        if (behindLines[j].iTo == aNode) k = j;
    if (k < 0 || !iMap->ReadNode(aNode, &ahead)) return KErrMapRead;
    // A way over the line that the avoid list closed is no way to set off.
    if (k < 6 && iClosed[k].IsSet(static_cast<uint32_t>(aBehind))) return KErrNone;
    int32_t own[TRestrictionOutcome::KMaxWords];
    const int32_t ownCount = LineWords(behindLines[k], iSwitches.iTurnRestrictions != 0, own);
    const int32_t entry = iTree->Add(TRouteNode{static_cast<uint32_t>(aBehind), static_cast<uint32_t>(aRoot)});
    if (entry < 0) return KErrNoMemory;
    // The label hangs off the node behind only so that the road list shows
    // the line it sets off on; it was not reached over the whole line, which
    // stays open: the search may come back along it to a point on it.
    const uint32_t link = static_cast<uint32_t>(entry) | (KNoLineIndex << 28);
    uint32_t cost = aCost;
    int32_t time = aStart;
    if (aPart >= 0) {
        cost += PartCost(behindLines[k], aPart, aStart);
        if (iMode.iTimeDependent) time = PartTime(behindLines[k], aPart, aStart);
    }
    return SeedLabel(link, ahead, cost, time, aLevel, own, ownCount) ? KErrNone : KErrNoMemory;
}

// The old route to rejoin, searched from its far end: a label at each listed
// node but the last, over the old route's line to the next one, costing half
// of the old route beyond it, so that the new way meets the old route where
// the two together are cheapest.
int32_t CRouteFinder::SeedNodeList(const TSearchPoint& aOrigin, int32_t aRoot, int32_t aStart) {
    const std::vector<int32_t>& nodes = aOrigin.iNodes;
    uint32_t cost = 0;
    for (int32_t i = static_cast<int32_t>(nodes.size()) - 2; i >= 0; --i) {
        TLineRec line;
        if (LineBetween(nodes[i + 1], nodes[i], line) != 0) return KErrMapRead;
        cost += iCalc->LineCost(line, aStart) / 2;
        const int32_t r = SeedOverLine(nodes[i + 1], nodes[i], aRoot, cost, -1, line.iLevel, aStart);
        if (r != KErrNone) return r;
    }
    return KErrNone;
}

// A whole street: every line of the street gives a label, at no cost, at
// each end it may be travelled to, hanging off the tree entry of the end it
// comes from, so that the route shows the street's line it sets off on.
int32_t CRouteFinder::SeedStreet(const TSearchPoint& aOrigin, int32_t aRoot, int32_t aTime) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    int32_t count = ReadLines(aOrigin.iFirst, rec, lines);
    if (count < 0) return count;
    int32_t nameId = -2;
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo == aOrigin.iSecond) nameId = lines[k].iNameId;
    if (nameId == -2) return KErrMapRead;
    std::vector<int32_t> nodes = aOrigin.iNodes;
    nodes.push_back(aOrigin.iFirst);
    nodes.push_back(aOrigin.iSecond);
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    int32_t seeded = 0;
    for (int32_t n : nodes) {
        count = ReadLines(n, rec, lines);
        if (count < 0) return count;
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            if (line.iNameId != nameId || !std::binary_search(nodes.begin(), nodes.end(), line.iTo)) continue;
            const uint32_t f = SearchLineFlags(*iMap, line);
            const bool open = (f & 0x18) == 0x18 || !iMode.iOneWayDoubling;
            // Read at n, the line leads to its far end: forward the label
            // there is where travel from n goes; backward it is where travel
            // to n comes from. The line's other end gets its label when the
            // line is read there.
            if (!open && (f & (iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward))) continue;
            TNodeRec at;
            if (!iMap->ReadNode(line.iTo, &at)) return KErrMapRead;
            const int32_t entry = FindTreeEntry(n, static_cast<uint32_t>(aRoot));
            if (entry < 0) return KErrNoMemory;
            int32_t own[TRestrictionOutcome::KMaxWords];
            const int32_t words = LineWords(line, iSwitches.iTurnRestrictions != 0, own);
            const uint32_t link = static_cast<uint32_t>(entry) | (static_cast<uint32_t>(k < 6 ? k : 15) << 28);
            if (!SeedLabel(link, at, 0, aTime, line.iLevel, own, words)) return KErrNoMemory;
            ++seeded;
        }
    }
    return seeded == 0 ? KErrNotFound : KErrNone;
}

int32_t CRouteFinder::ReseedFromGoalSide() {
    iOpen->Reset();
    // The kept labels' chains outlive the leg: their words bar turns right
    // after the via.
    iRestrictions.Empty();
    if (!iGoalSide) return KErrNone;
    const bool plain = iSwitches.iPlainCost != 0;
    while (TRouteLabel* kept = iGoalSide->RemoveLast()) {
        TRouteLabel label = *kept;
        iGoalSide->Free(kept);
        TNodeRec rec;
        if (!iMap->ReadNode(static_cast<int32_t>(label.NodeId()), &rec)) return KErrMapRead;
        label.SetNode(label.NodeId(), 0);
        label.SetTreeLink(label.TreeEntry(), KNoLineIndex);
        label.iDistance = static_cast<uint32_t>(MapDistance(NodePoint(rec), iTargetPoint));
        label.iState &= ~(7u << TRouteLabel::KLevelCountShift);
        label.iState |= KSeedLevelCount << TRouteLabel::KLevelCountShift;
        iRestrictions.MarkInUse(label.RestrictionChain());
        // The same weighting as every label of the leg: a lighter estimate
        // here would let a dearer arrival at the via settle lines first.
        label.iKey = iHeuristic.Key(label.iCost, label.iDistance, plain);
        iAttachCount = 0;
        if (!iOpen->Insert(label)) return KErrNoMemory;
        ++iStats.iLinesRead;
    }
    delete iGoalSide;
    iGoalSide = nullptr;
    return KErrNone;
}
