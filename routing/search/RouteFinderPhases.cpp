// The ways a run can start from an earlier route: following a road list for
// a stretch, finding another way than the route's middle, rejoining the old
// route ahead, re-planning up to a via and keeping the old route beyond it;
// the fixed beginnings these leave in front of the path, and the splice
// onto the old route's road list after the search.
#include <algorithm>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinder.h"

namespace {

constexpr uint32_t KNodeMask = 0x0FFFFFFF;
constexpr int32_t KMaxFollowWindow = 66;
constexpr int32_t KMaxPrefix = 64;
// A next point this near the departure may lie in a precinct the fixed
// beginning leads into.
constexpr int32_t KPrecinctReach = 5000;
constexpr int32_t KExitSearch = 3000;
constexpr int32_t KMaxRejoinNodes = 64;
// How far beyond the walked distance the rejoin list reaches; how far ahead
// of the departure the road is followed to compare it with the straight
// way; the widening of the walk where the route doubles back, and the first
// margin of that comparison (later ones are 0).
constexpr int32_t KRejoinReach = 25000;
constexpr int32_t KRoadAheadHorizon = 5000;
constexpr int32_t KRejoinWidening = 1500;
constexpr int32_t KRejoinMarginStep = 1000;
constexpr int32_t KViaFromDestination = 999;

int32_t NodeOf(TRoadID aRoad) { return static_cast<int32_t>(aRoad & KNodeMask); }

// Keeps the finder's phase flag set while a phase calls Begin.
struct TPhaseScope {
    explicit TPhaseScope(bool& aFlag) : iFlag(aFlag) { iFlag = true; }
    ~TPhaseScope() { iFlag = false; }
    bool& iFlag;
};

}  // namespace

void CRouteFinder::DropKeptRoutes() {
    if (iFollow) iFollow->Release();
    if (iOld) iOld->Release();
    iFollow = iOld = nullptr;
    iFollowStart = iFollowEnd = iFollowTime = 0;
    iSpliceStart = iSpliceEnd = 0;
}

// ---------------------------------------------------------------- fixed beginnings

void CRouteFinder::TakeFollowPrefix() {
    if (!iFollow) {
        iFollowStart = iFollowEnd = iFollowTime = 0;
        return;
    }
    const int32_t count = iFollow->Count();
    if (iFollowStart >= 0 && iFollowStart < iFollowEnd && iFollowEnd < count &&
        iFollowEnd - iFollowStart < KMaxFollowWindow) {
        for (int32_t i = iFollowStart; i <= iFollowEnd - 3; ++i)
            iPrefix.push_back(MakeRoadID(NodeOf(iFollow->At(i)), KNoLineIndex));
        // The search starts on the window's last line, at its first node.
        TSearchPoint start;
        if (LocationOnList(iFollow->Ids(), count, false, start, iFollowEnd - 2))
            iPoints[0] = start;
        else
            iPrefix.clear();
    }
    iFollow->Release();
    iFollow = nullptr;
    if (iPrefix.empty()) iFollowStart = iFollowEnd = iFollowTime = 0;
}

uint32_t CRouteFinder::OneWayAtDeparture(TLineRec& aLine) {
    const uint32_t fixed = SearchLineFlags(*iMap, aLine) & 0x18;
    if (fixed != 0) return fixed;
    return iMap->IsLineOneWayAt(aLine, iMap->LineSpeedSettings().iDepartureTime) ? KSearchLineNoForward : 0;
}

bool CRouteFinder::IsNextPointInPrecinct(const TSearchPoint& aDeparture, const TSearchPoint& aNext) {
    if (MapDistance(aDeparture.iPoint, aNext.iPoint) > KPrecinctReach) return false;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (aNext.iKind == TSearchPoint::KNode) {
        // A place that no road leads into.
        const int32_t node = aNext.iNodes.empty() ? aNext.iNode : aNext.iNodes[0];
        const int32_t count = ReadLines(node, rec, lines);
        if (count <= 0) return false;
        for (int32_t k = 0; k < count; ++k)
            if (!(SearchLineFlags(*iMap, lines[k]) & KSearchLineNoBackward)) return false;
        return true;
    }
    if (aNext.iKind != TSearchPoint::KOnLine && aNext.iKind != TSearchPoint::KStreet) return false;
    TLineRec line;
    if (LineBetween(aNext.iFirst, aNext.iSecond, line) != 0) return false;
    const uint32_t oneWay = OneWayAtDeparture(line);
    if (oneWay == 0x18) return true;
    if (oneWay == 0) return false;
    // A one-way line entered where only restricted roads arrive.
    const int32_t entry = oneWay == KSearchLineNoForward ? aNext.iSecond : aNext.iFirst;
    int32_t zones[4] = {1, 1, 1, 1};
    return SurveyNode(entry, -1, zones) && zones[EZoneRestricted] != 0;
}

void CRouteFinder::ForcedDeparturePrefix() {
    // A backward search cannot see that a departure on a one-way street
    // must first drive along it: the chain of one-way lines without a choice
    // is fixed in front, and the search starts where the choice comes.
    const int32_t type = iSettings->iRouteType;
    TSearchPoint& dep = iPoints[0];
    if (iMode.iForward || type == 3 || type == 4 || dep.iKind != TSearchPoint::KOnLine || !iPrefix.empty() ||
        !iAlternatives.empty())
        return;
    TLineRec line;
    if (LineBetween(dep.iFirst, dep.iSecond, line) != 0) return;
    const uint32_t oneWay = OneWayAtDeparture(line);
    int32_t previous, node;
    if (oneWay == KSearchLineNoBackward && dep.iDirection != -1) {
        previous = dep.iFirst;
        node = dep.iSecond;
    } else if (oneWay == KSearchLineNoForward && dep.iDirection != 1) {
        previous = dep.iSecond;
        node = dep.iFirst;
    } else {
        return;
    }
    const TSearchPoint& next = iPoints[1];
    auto isNextPoint = [&next](int32_t aNode) {
        if (next.iKind != TSearchPoint::KNode) return aNode == next.iFirst || aNode == next.iSecond;
        return aNode == next.iNode || std::find(next.iNodes.begin(), next.iNodes.end(), aNode) != next.iNodes.end();
    };
    if (isNextPoint(previous) || isNextPoint(node)) return;
    // With the next point in a precinct close by, a closed road off the
    // chain is a way towards it: the chain stops there.
    const bool precinct = iSwitches.iPrecinctExits && IsNextPointInPrecinct(dep, next);
    std::vector<int32_t> visited;
    std::vector<TRoadID> chain;
    for (;;) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!iMap->ReadNode(node, &rec)) return;
        const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 0) return;
        int32_t exits = 0, exit = -1;
        for (int32_t k = 0; k < count; ++k) {
            // A street one-way at the departure time leaves no choice either.
            const uint32_t f = OneWayAtDeparture(lines[k]);
            const bool closed = f == 0x18;
            if (!(f & KSearchLineNoForward) || (precinct && closed && lines[k].iTo != previous)) {
                ++exits;
                exit = lines[k].iTo;
            }
        }
        if (exits != 1 || static_cast<int32_t>(chain.size()) >= KMaxPrefix ||
            std::find(visited.begin(), visited.end(), node) != visited.end() || isNextPoint(exit))
            break;
        visited.push_back(node);
        chain.push_back(MakeRoadID(previous, KNoLineIndex));
        previous = node;
        node = exit;
    }
    if (chain.empty()) return;
    // The departure moves onto the chain's last line, from previous to node.
    const TRoadID last[2] = {MakeRoadID(previous, KNoLineIndex), MakeRoadID(node, KNoLineIndex)};
    TSearchPoint start;
    if (!LocationOnList(last, 2, previous < node, start, 0)) return;
    iPrefix = std::move(chain);
    dep = start;
}

// ---------------------------------------------------------------- splicing

bool CRouteFinder::SpliceOldRoute(std::vector<TRoadID>& aRoads) {
    const int32_t n = static_cast<int32_t>(aRoads.size());
    const int32_t count = iOld->Count();
    bool joined = false;
    if (n >= 2) {
        const int32_t a = NodeOf(aRoads[n - 2]), b = NodeOf(aRoads[n - 1]);
        for (int32_t i = std::min(iSpliceEnd - 2, count - 2); i >= std::max(iSpliceStart - 1, 0) && !joined; --i) {
            if (NodeOf(iOld->At(i)) != a || NodeOf(iOld->At(i + 1)) != b) continue;
            aRoads.insert(aRoads.end(), iOld->Ids() + i + 2, iOld->Ids() + count);
            joined = true;
        }
    }
    iOld->Release();
    iOld = nullptr;
    return joined;
}

// ---------------------------------------------------------------- entry phases

int32_t CRouteFinder::BeginWithFollow(CRouteRoads* aFollow, int32_t aStart, const TSearchPoint& aDeparture,
                                      const TSearchPoint& aDestination, const TSearchPoint* aVias,
                                      int32_t aViaCount, CAvoid* aAvoid, int32_t aEnd, int32_t aStartTime) {
    DropKeptRoutes();
    if (aFollow) aFollow->Retain();
    iFollow = aFollow;
    iFollowStart = aStart;
    iFollowEnd = aEnd;
    iFollowTime = aStartTime;
    TPhaseScope scope(iInPhase);
    return Begin(aDeparture, aDestination, aVias, aViaCount, aAvoid);
}

int32_t CRouteFinder::BeginRejoin(const TSearchPoint& aDeparture, CRouteRoads* aOld, int32_t aCurrent,
                                  int32_t aExtra, int32_t aLowest, int32_t aHighest, CAvoid* aAvoid) {
    DropKeptRoutes();
    if (!iMap || !aOld || aOld->Count() < 2) return KNotApplicable;
    const int32_t length = aOld->Count();
    auto nodeAt = [&](int32_t aIndex, TNodeRec& aRec) { return iMap->ReadNode(NodeOf(aOld->At(aIndex)), &aRec); };
    TNodeRec rec;
    if (!nodeAt(length - 1, rec)) return KErrMapRead;
    int64_t e = 2 * int64_t(std::max(aExtra, 0)) + (iMap->IsEuropeMap() ? 25000 : 50000);
    if (MapDistance(aDeparture.iPoint, NodePoint(rec)) * int64_t(2) < 3 * e) return KNotApplicable;
    const int32_t usable = aHighest >= 0 ? std::min(length, aHighest + 1) : length;
    if (aCurrent < std::max(aLowest, 0) || aCurrent >= usable - 2) return KNotApplicable;
    if (!nodeAt(aCurrent, rec)) return KErrMapRead;
    if (MapDistance(aDeparture.iPoint, NodePoint(rec)) > aExtra + 2500) return KNotApplicable;

    // Walk ahead until the route has gone far enough, past a few side roads,
    // to a stretch of ordinary road: there the new way joins it.
    int64_t driven = 0;
    int32_t sides = 0;
    int32_t k = aCurrent;
    int32_t margin = -KRejoinMarginStep;
    for (;; ++k) {
        if (k + 1 >= usable) return KNotApplicable;
        const int32_t before = k > 0 ? NodeOf(aOld->At(k - 1)) : -1;
        const int32_t after = NodeOf(aOld->At(k + 1));
        TLineRec lines[KMaxNodeLines];
        if (!nodeAt(k, rec)) return KErrMapRead;
        const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 0) return KErrMapRead;
        TLineRec* ahead = nullptr;
        for (int32_t j = 0; j < count; ++j) {
            if (lines[j].iTo == after) ahead = &lines[j];
            if (lines[j].iTo == before || lines[j].iTo == after) continue;
            if (!(SearchLineFlags(*iMap, lines[j]) & KSearchLineNoForward)) ++sides;
        }
        if (!ahead) return KErrMapRead;
        if (k > aCurrent && driven > e && sides > 2 && RoadForm(*ahead) < 3 &&
            !(SearchLineFlags(*iMap, *ahead) & KSearchLineJunctionLink)) {
            // The old route doubling back to within reach of the road ahead
            // of the departure, farther along the road than in a straight
            // line: the new way would cut across to it, so the rejoin moves
            // on. A node beyond the road ahead's horizon is left as it is.
            const int32_t straight = MapDistance(aDeparture.iPoint, NodePoint(rec));
            const int32_t road =
                iMap->AlongLineDistance(aDeparture.iPoint, NodeOf(aOld->At(k)), after, KRoadAheadHorizon);
            if (road < -1) return KErrMapRead;
            if (road < 0 || road <= straight + margin) break;
            e += KRejoinWidening;
            margin = 0;
        }
        driven += ahead->iLength;
    }
    TSearchPoint rejoin;
    if (!LocationOnList(aOld->Ids(), length, false, rejoin, k)) return KErrMapRead;
    if ((aDeparture.iKind == TSearchPoint::KOnLine &&
         ((aDeparture.iFirst == rejoin.iFirst && aDeparture.iSecond == rejoin.iSecond) ||
          (aDeparture.iFirst == rejoin.iSecond && aDeparture.iSecond == rejoin.iFirst))))
        return KNotApplicable;
    // The rejoin is a list of the old route's nodes from there on, as far as
    // the new way may reasonably meet it; the search reaches it at any of
    // them, on the line between the first two.
    rejoin.iKind = TSearchPoint::KNodeList;
    int64_t summed = 0;
    for (int32_t i = k; i < usable && static_cast<int32_t>(rejoin.iNodes.size()) < KMaxRejoinNodes &&
                        summed < e + KRejoinReach;
         ++i) {
        rejoin.iNodes.push_back(NodeOf(aOld->At(i)));
        if (i + 1 < usable) {
            TLineRec line;
            if (LineBetween(NodeOf(aOld->At(i)), NodeOf(aOld->At(i + 1)), line) != 0) return KErrMapRead;
            summed += line.iLength;
        }
    }
    ClearClosed(true);
    aOld->Retain();
    iOld = aOld;
    // The new path ends on two consecutive entries of the list.
    iSpliceStart = aCurrent;
    iSpliceEnd = k + static_cast<int32_t>(rejoin.iNodes.size());
    TPhaseScope scope(iInPhase);
    return Begin(aDeparture, rejoin, nullptr, 0, aAvoid);
}

int32_t CRouteFinder::BeginFromVia(const TSearchPoint* aVias, const TSearchPoint& aDeparture, const CRoute& aRoute,
                                   const TSearchPoint& aDestination, int32_t aViaCount, CAvoid* aAvoid,
                                   int32_t aViaIndex) {
    DropKeptRoutes();
    const CRouteRoads* roads = aRoute.Roads();
    const int32_t type = iSettings ? iSettings->iRouteType : 0;
    const bool plainType = type != 1 && type != 3 && type != 4;
    int32_t chosen = -1;
    if (aRoute.IsValid() && aRoute.ViaCount() > 0 && roads) {
        for (int32_t v = std::max(aViaIndex, aRoute.PassedVias()); v < aRoute.ViaCount() && chosen < 0; ++v) {
            const TDriveBy& via = aRoute.Via(v);
            if (via.iNodeIndex < 0 || via.iNodeIndex + 1 >= roads->Count()) continue;
            TSearchPoint city;
            city.iKind = TSearchPoint::KNode;
            city.iNode = via.iPoint.iNode;
            if (plainType && via.iPoint.iKind == TRoutePlace::ENode && city.iNode >= 0 && IsSizedCity(city)) continue;
            const TRouteNodeInfo& at = aRoute.Node(via.iNodeIndex);
            if (MapDistance(TPoint(at.iX, at.iY), aDestination.iPoint) > KViaFromDestination) chosen = v;
        }
    }
    TPhaseScope scope(iInPhase);
    if (chosen < 0) return Begin(aDeparture, aDestination, aVias, aViaCount, aAvoid);
    const int32_t index = aRoute.Via(chosen).iNodeIndex;
    TSearchPoint target;
    if (!LocationOnList(roads->Ids(), roads->Count(), false, target, index)) return KErrMapRead;
    CRouteRoads* shared = const_cast<CRouteRoads*>(roads);
    shared->Retain();
    iOld = shared;
    iSpliceStart = index;
    iSpliceEnd = index + 2;
    // The vias still to come before the chosen one are kept.
    const int32_t first = std::clamp(std::max(aViaIndex, aRoute.PassedVias()), 0, aViaCount);
    const int32_t count = std::clamp(chosen, first, aViaCount) - first;
    return Begin(aDeparture, target, aVias ? aVias + first : nullptr, count, aAvoid);
}

int32_t CRouteFinder::HasExitFromRoute(const CRoute& aRoute, int32_t aIndex) {
    if (aIndex < 0 || aIndex >= aRoute.NodeCount()) return 0;
    struct TOpen {
        int32_t iDriven, iNode;
    };
    std::vector<TOpen> open;
    std::vector<int32_t> visited;
    open.push_back({0, static_cast<int32_t>(aRoute.Node(aIndex).iNodeId)});
    auto later = [](const TOpen& aA, const TOpen& aB) { return aA.iDriven > aB.iDriven; };
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const TOpen at = open.back();
        open.pop_back();
        if (std::find(visited.begin(), visited.end(), at.iNode) != visited.end()) continue;
        visited.push_back(at.iNode);
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!iMap->ReadNode(at.iNode, &rec)) return KErrMapRead;
        const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            const uint32_t f = SearchLineFlags(*iMap, line);
            if (f & KSearchLineNoForward) continue;
            if (aRoute.FindLineBetween(uint32_t(at.iNode), uint32_t(line.iTo)) >= 0 ||
                aRoute.FindLineBetween(uint32_t(line.iTo), uint32_t(at.iNode)) >= 0)
                continue;
            if (std::find(visited.begin(), visited.end(), line.iTo) != visited.end()) continue;
            const int32_t cls = RoadClass(line), form = RoadForm(line);
            if (form == 0 || (cls >= 1 && cls <= 6 && line.iLevel <= 4 && ((f & 0x18) == 0 || form == 1))) return 1;
            const int32_t driven = at.iDriven + static_cast<int32_t>(line.iLength);
            if (driven > KExitSearch) return 1;
            open.push_back({driven, line.iTo});
            std::push_heap(open.begin(), open.end(), later);
        }
    }
    return 0;
}

int32_t CRouteFinder::BeginAlternative(const TSearchPoint& aDestination, const TSearchPoint* aVias,
                                       const TSearchPoint& aDeparture, int32_t aViaCount, const CRoute& aRoute,
                                       int32_t aFirst, int32_t aLast, CAvoid* aAvoid, int32_t* aAvoidId) {
    DropKeptRoutes();
    if (aAvoidId) *aAvoidId = -1;
    if (!iMap || !iSettings) return KErrNoMemory;
    const int32_t nodes = aRoute.NodeCount();
    aLast = std::min(aLast, nodes - 2);
    int32_t s = -1, t = -1;
    int32_t r = aRoute.FindNextDecisionNode(aFirst + 1, aLast, s, 0, aAvoid);
    if (r < 0) return KErrMapRead;
    bool stretch = r == 1;
    if (stretch) {
        r = aRoute.FindPreviousDecisionNode(aAvoid, aLast, s, t);
        if (r < 0) return KErrMapRead;
        stretch = r == 1;
    }
    // The point after the departure lies just behind on a two-way line the
    // route ends on: it keeps the way the route took there.
    TSearchPoint next = aViaCount > 0 && aVias ? aVias[0] : aDestination;
    if (next.iKind == TSearchPoint::KOnLine && nodes >= 2) {
        TLineRec line;
        const int32_t a = int32_t(aRoute.Node(nodes - 2).iNodeId), b = int32_t(aRoute.Node(nodes - 1).iNodeId);
        const bool onLast = (next.iFirst == a && next.iSecond == b) || (next.iFirst == b && next.iSecond == a);
        int32_t j = 400;
        if (stretch) {
            const TRouteNodeInfo& end = aRoute.Node(t);
            j = std::max(j, MapDistance(TPoint(end.iX, end.iY), next.iPoint) + 100);
        }
        if (onLast && LineBetween(next.iFirst, next.iSecond, line) == 0 &&
            (SearchLineFlags(*iMap, line) & 0x18) == 0 && MapDistance(aDeparture.iPoint, next.iPoint) <= j) {
            next.iDirection = next.iFirst == a ? 1 : -1;
            if (aViaCount > 0 && aVias) {
                std::vector<TSearchPoint> vias(aVias, aVias + aViaCount);
                vias[0] = next;
                return Begin(aDeparture, aDestination, vias.data(), aViaCount, aAvoid);
            }
            return Begin(aDeparture, next, nullptr, 0, aAvoid);
        }
    }
    if (!stretch || t <= s) return KRefineFailed;

    // The stretch's middle, a tenth cut off at each end, by road class.
    const int32_t from = aRoute.Node(s).iLength, to = aRoute.Node(t).iLength;
    const int32_t cut = (to - from) / 10;
    int32_t lo = s, hi = t;
    while (lo < t && aRoute.Node(lo).iLength < from + cut) ++lo;
    while (hi > lo && aRoute.Node(hi).iLength > to - cut) --hi;
    int64_t byClass[16] = {};
    int64_t total = 0;
    for (int32_t i = lo; i < hi; ++i) {
        const int64_t l = aRoute.Node(i + 1).iLength - aRoute.Node(i).iLength;
        byClass[aRoute.Node(i).iClass & 0xF] += l;
        total += l;
    }
    int32_t major = 0;
    for (int64_t covered = byClass[0]; major < 15 && covered * 10 < total * 8;) covered += byClass[++major];

    // Runs of the major roads: each is avoided from the first place where
    // the route can be left for a real road to the run's end, in the
    // direction driven.
    bool added = false;
    for (int32_t i = lo; i < hi;) {
        if ((aRoute.Node(i).iClass & 0xF) > major) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < hi && (aRoute.Node(end).iClass & 0xF) <= major) ++end;
        int32_t start = i;
        for (;;) {
            int32_t d = -1;
            r = aRoute.FindNextDecisionNode(start, end, d, 0, aAvoid);
            if (r < 0) return KErrMapRead;
            if (r == 0) {
                start = end;
                break;
            }
            const int32_t exit = HasExitFromRoute(aRoute, d);
            if (exit < 0) return exit;
            start = d;
            if (exit) break;
            ++start;
        }
        if (end - start >= 1 && aAvoid) {
            std::vector<int32_t> ids;
            for (int32_t k = start; k <= end; ++k) ids.push_back(int32_t(aRoute.Node(k).iNodeId));
            const int32_t id = aAvoid->AddNodePath(ids.data(), int32_t(ids.size()), 0, 1, 1);
            if (id >= 0) {
                if (!added && aAvoidId) *aAvoidId = id;
                added = true;
            }
        }
        i = end + 1;
    }
    if (!added) return KErrNoMemory;
    if (aViaCount > 0 && aRoute.ViaCount() > aRoute.PassedVias() &&
        aRoute.Via(aRoute.PassedVias()).iNodeIndex >= aLast)
        return BeginFromVia(aVias, aDeparture, aRoute, aDestination, aViaCount, aAvoid, aRoute.PassedVias());
    return Begin(aDeparture, aDestination, aVias, aViaCount, aAvoid);
}
