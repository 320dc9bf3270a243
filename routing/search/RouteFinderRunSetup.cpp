// Setting up a run: the route points checked against the map (usable and
// reachable, consecutive points compared, ferry vias moved to a landing),
// Begin, the map caches sized from free memory, and the state released and
// reset between legs and runs.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"

namespace {

// A city via this near a neighbouring point adds nothing to the route.
constexpr int32_t KCityViaMerge = 2500;

// Ferry vias: the lines walked each way, and the crossing long enough for
// the via to move to a landing.
constexpr int32_t KMaxFerryWalk = 64;
constexpr int32_t KLongFerry = 50000;

// Near a goal every road is priced at one speed: the map's average when it
// gives one, else the mean reduced speed of the ordinary roads.
int32_t AverageReducedSpeed(MRoadGraph& aMap, int32_t aCap) {
    const MRoadGraph::TSpeedFigures figures = aMap.SpeedFigures();
    if (figures.iAverage > 0 && figures.iMaxRoad > 0) return std::max(LowerTo(figures.iAverage, aCap), KMinSpeed);
    const CLineSpeedSettings& s = aMap.LineSpeedSettings();
    int32_t sum = 0;
    for (int32_t c = 1; c <= 6; ++c)
        for (int32_t form = 0; form <= 2; ++form) {
            const uint8_t kind = static_cast<uint8_t>(c | (form << 4));
            sum += std::max(LowerTo(s.ScaledClassSpeed(kind, 0), aCap), KMinSpeed);
        }
    return std::max(sum / 18, KMinSpeed);
}

}  // namespace

bool CRouteFinder::NodeHasUsableLine(int32_t aNode) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap->ReadNode(aNode, &rec)) return false;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t k = 0; k < count; ++k) {
        if (RoadClass(lines[k]) > KMaxClassFollowed) continue;
        if (iSettings->iRouteType == 3) {
            if (IsWalkable(lines[k])) return true;
            continue;
        }
        if (iMode.iSlowVehicle && RoadClass(lines[k]) == 0) continue;
        const uint32_t f = SearchLineFlags(*iMap, lines[k]);
        if ((f & 0x18) == 0x18 || !(f & KSearchLineNoBackward)) return true;
    }
    return false;
}

bool CRouteFinder::IsPointReachable(const TSearchPoint& aPoint) {
    // A bare position has no line yet: the leg that starts there decides.
    if (aPoint.iKind == TSearchPoint::KRaw) return true;
    if (aPoint.iKind == TSearchPoint::KNode || aPoint.iKind == TSearchPoint::KNodeList) {
        if (aPoint.iNodes.empty()) return NodeHasUsableLine(aPoint.iNode);
        for (int32_t n : aPoint.iNodes)
            if (NodeHasUsableLine(n)) return true;
        return false;
    }
    if (aPoint.iKind != TSearchPoint::KOnLine && aPoint.iKind != TSearchPoint::KStreet) return false;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap->ReadNode(aPoint.iFirst, &rec)) return false;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo != aPoint.iSecond) continue;
        if (RoadClass(lines[k]) > KMaxClassFollowed) return false;
        if (iSettings->iRouteType == 3) return IsWalkable(lines[k]);
        return !(iMode.iSlowVehicle && RoadClass(lines[k]) == 0);
    }
    return false;
}

bool CRouteFinder::PointTouches(const TSearchPoint& aPoint, uint32_t aFlag) {
    if (aPoint.iKind == TSearchPoint::KRaw) return false;  // its road is chosen with the toll setting
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t node = aPoint.iKind == TSearchPoint::KNode ? aPoint.iNode : aPoint.iFirst;
    if (!iMap->ReadNode(node, &rec)) return false;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t k = 0; k < count; ++k) {
        if ((aPoint.iKind == TSearchPoint::KOnLine || aPoint.iKind == TSearchPoint::KStreet) &&
            lines[k].iTo != aPoint.iSecond)
            continue;
        if (SearchLineFlags(*iMap, lines[k]) & aFlag) return true;
    }
    return false;
}

bool CRouteFinder::IsSizedCity(const TSearchPoint& aPoint) {
    TNodeRec rec;
    return aPoint.iKind == TSearchPoint::KNode &&
           iMap->ReadNode(aPoint.iCity >= 0 ? aPoint.iCity : aPoint.iNode, &rec) && rec.iClass >= 4 &&
           rec.iClass <= 12;
}

int32_t CRouteFinder::CompareConsecutivePoints(TSearchPoint& aLater, const TSearchPoint& aEarlier,
                                               bool aMoreThanTwo) {
    const auto onLine = [](const TSearchPoint& aPoint) {
        return aPoint.iKind == TSearchPoint::KOnLine || aPoint.iKind == TSearchPoint::KStreet;
    };
    if (!onLine(aLater) || !onLine(aEarlier)) return StreetHoldsPoint(aEarlier, aLater) ? -1 : 0;
    const bool sameWay = aLater.iFirst == aEarlier.iFirst && aLater.iSecond == aEarlier.iSecond;
    const bool otherWay = aLater.iFirst == aEarlier.iSecond && aLater.iSecond == aEarlier.iFirst;
    if (!sameWay && !otherWay) return StreetHoldsPoint(aEarlier, aLater) ? -1 : 0;
    if (aMoreThanTwo || aLater.iKind != TSearchPoint::KOnLine || aEarlier.iKind != TSearchPoint::KOnLine) return -1;
    // Two points on one line: when the later one lies ahead of the earlier
    // in the way the line is driven, the route simply drives on to the node
    // beyond it.
    int32_t direction = aLater.iDirection;
    if (direction == 0) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!iMap->ReadNode(aLater.iFirst, &rec)) return 0;
        const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            if (lines[k].iTo != aLater.iSecond) continue;
            const uint32_t f = SearchLineFlags(*iMap, lines[k]) & 0x18;
            direction = f == KSearchLineNoBackward ? 1 : f == KSearchLineNoForward ? -1 : 0;
        }
    }
    if (direction == 0) return 0;
    // The earlier point's place measured from the later point's first node.
    const int32_t earlier = sameWay ? aEarlier.iPart[0] : aEarlier.iPart[1];
    const int32_t later = aLater.iPart[0];
    if (direction > 0 ? earlier >= later : earlier <= later) return 0;
    const int32_t ahead = direction > 0 ? aLater.iSecond : aLater.iFirst;
    TNodeRec rec;
    if (!iMap->ReadNode(ahead, &rec)) return 0;
    aLater = TSearchPoint();
    aLater.iKind = TSearchPoint::KNode;
    aLater.iNode = ahead;
    aLater.iPoint = NodePoint(rec);
    return 1;
}

int32_t CRouteFinder::NodeOfPoint(const TSearchPoint& aPoint) {
    if (aPoint.iKind != TSearchPoint::KOnLine || aPoint.iDirection != 0) return -1;
    const int32_t toFirst = aPoint.iPart[0], toSecond = aPoint.iPart[1];
    if (std::min(toFirst, toSecond) > KPointAtNode) return -1;
    return toFirst <= toSecond ? aPoint.iFirst : aPoint.iSecond;
}

bool CRouteFinder::IsSamePlace(const TSearchPoint& aA, const TSearchPoint& aB) {
    const int32_t nodeA = aA.iKind == TSearchPoint::KNode && aA.iNodes.empty() ? aA.iNode : NodeOfPoint(aA);
    const int32_t nodeB = aB.iKind == TSearchPoint::KNode && aB.iNodes.empty() ? aB.iNode : NodeOfPoint(aB);
    if (nodeA >= 0 && nodeA == nodeB) return true;
    if (aA.iKind != TSearchPoint::KOnLine || aB.iKind != TSearchPoint::KOnLine) return false;
    // The place along the line, measured from the same end.
    if (aA.iFirst == aB.iFirst && aA.iSecond == aB.iSecond) return aA.iPart[0] == aB.iPart[0];
    if (aA.iFirst == aB.iSecond && aA.iSecond == aB.iFirst) return aA.iPart[0] == aB.iPart[1];
    return false;
}

bool CRouteFinder::PlaceOnNode(TSearchPoint& aPoint) {
    const int32_t node = NodeOfPoint(aPoint);
    if (node < 0) return true;
    TNodeRec rec;
    if (!iMap->ReadNode(node, &rec)) return false;
    TSearchPoint p;
    p.iKind = TSearchPoint::KNode;
    p.iNode = node;
    p.iPoint = NodePoint(rec);
    p.iTitle = aPoint.iTitle;
    aPoint = p;
    return true;
}

bool CRouteFinder::StreetHoldsPoint(const TSearchPoint& aStreet, const TSearchPoint& aPoint) {
    if (aStreet.iKind != TSearchPoint::KStreet || aPoint.iKind != TSearchPoint::KOnLine) return false;
    const auto onStreet = [&aStreet](int32_t aNode) {
        return std::find(aStreet.iNodes.begin(), aStreet.iNodes.end(), aNode) != aStreet.iNodes.end();
    };
    if (!onStreet(aPoint.iFirst) && !onStreet(aPoint.iSecond)) return false;
    const auto nameOf = [this](int32_t aFirst, int32_t aSecond) {
        TLineRec line;
        return LineBetween(aFirst, aSecond, line) == KErrNone ? line.iNameId : -1;
    };
    // The name may be kept with the line's record at one end only.
    const auto lineName = [&nameOf](int32_t aFirst, int32_t aSecond) {
        const int32_t name = nameOf(aFirst, aSecond);
        return name >= 0 ? name : nameOf(aSecond, aFirst);
    };
    // A point on another line of the same named street adds nothing.
    const int32_t name = lineName(aStreet.iFirst, aStreet.iSecond);
    return name >= 0 && name == lineName(aPoint.iFirst, aPoint.iSecond);
}

int32_t CRouteFinder::FixFerryVia(const TPoint& aNext, TSearchPoint& aVia, const TPoint& aPrevious) {
    struct TStretch {
        int32_t iLeft, iEnd;
        int32_t iToPrevious, iToNext;
    };
    std::vector<TStretch> records;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    int32_t count = ReadLines(aVia.iFirst, rec, lines);
    if (count < 0) return KErrMapRead;
    TLineRec ferry;
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo == aVia.iSecond) ferry = lines[k];
    if (ferry.iTo < 0) return KErrMapRead;
    const int32_t ferryClass = RoadClass(ferry);
    // The ferry road's extent over the nodes walked.
    TRect extent(rec.iX, rec.iY, rec.iX, rec.iY);
    auto widen = [&extent](const TNodeRec& aNode) {
        extent.left = std::min(extent.left, aNode.iX);
        extent.top = std::min(extent.top, aNode.iY);
        extent.right = std::max(extent.right, aNode.iX);
        extent.bottom = std::max(extent.bottom, aNode.iY);
    };
    auto record = [&](int32_t aLeft, int32_t aEnd, bool aFront) -> bool {
        TNodeRec end;
        if (!iMap->ReadNode(aEnd, &end)) return false;
        const TStretch r{aLeft, aEnd, MapDistance(NodePoint(end), aPrevious), MapDistance(NodePoint(end), aNext)};
        if (aFront)
            records.insert(records.begin(), r);
        else
            records.push_back(r);
        return true;
    };
    // Walk the ferry road both ways: landings where another road joins, and
    // the ends of the walk.
    for (int32_t side = 0; side < 2; ++side) {
        int32_t previous = side == 0 ? aVia.iSecond : aVia.iFirst;
        int32_t node = side == 0 ? aVia.iFirst : aVia.iSecond;
        for (int32_t walked = 0; walked < KMaxFerryWalk; ++walked) {
            count = ReadLines(node, rec, lines);
            if (count < 0) return KErrMapRead;
            widen(rec);
            int32_t next = -1, found = 0;
            bool landing = false;
            for (int32_t k = 0; k < count; ++k) {
                if (lines[k].iTo == previous) continue;
                if (RoadClass(lines[k]) != ferryClass) {
                    if ((SearchLineFlags(*iMap, lines[k]) & 0x18) != 0x18) landing = true;
                    continue;
                }
                if (count != 2 && (ferry.iNameId < 0 || lines[k].iNameId != ferry.iNameId)) continue;
                next = lines[k].iTo;
                ++found;
            }
            if (found != 1) {
                if (!record(previous, node, side == 0)) return KErrMapRead;
                break;
            }
            if (landing) {
                // The two records of a landing keep the walk's order.
                if (side == 0) {
                    if (!record(previous, node, true) || !record(next, node, true)) return KErrMapRead;
                } else if (!record(previous, node, false) || !record(next, node, false)) {
                    return KErrMapRead;
                }
            }
            previous = node;
            node = next;
        }
    }
    // A via that stays on the crossing stands for all of it.
    auto stays = [&aVia, &extent]() {
        aVia.iExtent = extent;
        return KErrNone;
    };
    if (records.size() < 2) return stays();
    const int32_t n = static_cast<int32_t>(records.size());
    int32_t a = 0, b = 1;
    if (n < 3) {
        const bool firstFits = iMode.iForward ? records[0].iToPrevious < records[1].iToPrevious
                                              : records[0].iToNext < records[1].iToNext;
        if (!firstFits) std::swap(a, b);
    } else {
        for (int32_t i = 1; i < n; ++i)
            if (records[i].iToNext < records[a].iToNext) a = i;
        if (a != 0 && a < n - 2) return stays();
        b = a == 0 ? n - 1 : 0;
        if (records[b].iToPrevious < records[a].iToPrevious)
            for (int32_t i = 1; i < n; i += 2)
                if (records[i].iToPrevious < records[b].iToPrevious) return stays();
    }
    const TStretch& ra = records[a];
    const TStretch& rb = records[b];
    TNodeRec landA, landB;
    if (!iMap->ReadNode(ra.iEnd, &landA) || !iMap->ReadNode(rb.iEnd, &landB)) return KErrMapRead;
    aVia.iPoint = NodePoint(landA);
    const int32_t f = MapDistance(NodePoint(landA), NodePoint(landB));
    const bool apart = std::abs(ra.iToPrevious - rb.iToPrevious) >= f / 2 && std::abs(ra.iToNext - rb.iToNext) >= f / 2;
    if (f < KLongFerry || ra.iToPrevious < rb.iToPrevious || !apart) return stays();
    // A long crossing: the via moves to the landing on A's line.
    const int32_t first = std::max(ra.iLeft, ra.iEnd), second = std::min(ra.iLeft, ra.iEnd);
    count = ReadLines(first, rec, lines);
    if (count < 0) return KErrMapRead;
    int32_t length = -1;
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo == second) length = static_cast<int32_t>(lines[k].iLength);
    if (length < 0) return KErrMapRead;
    aVia.iKind = TSearchPoint::KOnLine;
    aVia.iFirst = first;
    aVia.iSecond = second;
    aVia.iPart[0] = ra.iEnd == first ? 0 : length;
    aVia.iPart[1] = length - aVia.iPart[0];
    aVia.iDirection = 0;
    return KErrNone;
}

int32_t CRouteFinder::Begin(const TSearchPoint& aDeparture, const TSearchPoint& aDestination,
                            const TSearchPoint* aVias, int32_t aViaCount, CAvoid* aAvoid) {
    if (!iMap || !iCalc || !iOpen) return KErrNoMemory;
    // A plain run keeps nothing of an earlier route; the entry phases set
    // their lists just before.
    if (!iInPhase) DropKeptRoutes();
    iSubSearch = false;
    ReleaseAll();
    // Every run reads the map afresh.
    if (++iLineCacheRun == 0) {
        iLineCache.clear();
        iNodeCache.clear();
        iLineCacheRun = 1;
    }
    iRoads.clear();
    iRouteCost = 0;
    iRouteTime = 0;
    iStats = TSearchStats();

    // The mode of the run.
    const CLineSpeedSettings& speeds = iMap->LineSpeedSettings();
    const int32_t type = iSettings->iRouteType;
    iMode = TSearchMode();
    iMode.iTimeDependent = speeds.iFeatureSwitch0 && speeds.iFeatureSwitch1 ? 1 : 0;
    iMode.iForward = iSwitches.iForwardSearch >= 0 ? iSwitches.iForwardSearch : iMode.iTimeDependent;
    iMode.iSlowVehicle = iSettings->IsLowSpeedProfile() ? 1 : 0;
    iAccessOnlyRule = 1;
    if (type == 3 || type == 4) {
        iSettings->iAvoidUnpaved = 0;
        iMode.iOneWayDoubling = 0;
        iAccessOnlyRule = 0;
    }
    iMode.iShortest = (type == 1 || type == 3) ? 1 : 0;
    iMode.iTruckEnergy = type == 6 ? 1 : 0;
    iMode.iExtraPerMetre = type == 6 ? 7500 : 3750;
    iCalc->SetMode(iMode);
    iCalc->SetAverageReducedSpeed(AverageReducedSpeed(*iMap, iSettings->MaxSpeed()));
    iAvoid = aAvoid;

    // Turn values.
    iTurnParams = TTurnCostParams();
    iTurnParams.iForward = iMode.iForward;
    iTurnParams.iShortest = iMode.iShortest;
    iTurnParams.iTruckEnergy = iMode.iTruckEnergy;
    iTurnParams.iTimeDependent = iMode.iTimeDependent;
    iTurnParams.iMapKind3 = iMap->MapKind() == 3 ? 1 : 0;
    iTurnParams.iTurnUnit = iSettings->iPenalty[1] * 100;
    iTurnParams.iSecondUnit = iSettings->iPenalty[2] * 100;
    iTurnParams.iFerryBoarding = iMode.iShortest ? 0 : iSettings->iPenalty[0] * 100;
    if (type == 3) iTurnParams.iTurnUnit = 4;
    if (type == 1) iTurnParams.iTurnUnit = 0;
    if (type == 4) {
        iTurnParams.iTurnUnit /= 2;
        iTurnParams.iSecondUnit /= 2;
    }
    std::copy(std::begin(iSettings->iTurnWeights), std::end(iSettings->iTurnWeights), iTurnParams.iWeights);

    // The route points, in request order.
    iPoints.clear();
    iRequestPosition.clear();
    iPoints.push_back(aDeparture);
    for (int32_t i = 0; i < aViaCount; ++i) iPoints.push_back(aVias[i]);
    iPoints.push_back(aDestination);
    for (int32_t i = 0; i < static_cast<int32_t>(iPoints.size()); ++i) iRequestPosition.push_back(i);

    auto fail = [this](int32_t aIndex) {
        iFailedPoint = iRequestPosition[aIndex];
        iResult = KPointUnusable;
        iState = KIdle;
        return KPointUnusable;
    };
    const int32_t pointCount = static_cast<int32_t>(iPoints.size());
    for (int32_t i = 0; i < pointCount; ++i) {
        const TSearchPoint& p = iPoints[i];
        const auto onMap = [this](int32_t aNode) { return aNode >= 0 && uint32_t(aNode) < iMap->NodeCount(); };
        // A bare position is tied to the roads when a leg starts from it, so
        // it cannot be where the search has to arrive first: the
        // destination, or a via of a search run from the start.
        bool known = p.iKind == TSearchPoint::KRaw         ? i == 0 || (!iMode.iForward && i + 1 < pointCount)
                     : p.iKind == TSearchPoint::KNode        ? onMap(p.iNode)
                     : p.iKind == TSearchPoint::KOnLine || p.iKind == TSearchPoint::KStreet
                         ? onMap(p.iFirst) && onMap(p.iSecond)
                     : p.iKind == TSearchPoint::KNodeList ? !p.iNodes.empty()
                                                          : false;
        for (int32_t n : p.iNodes) known = known && onMap(n);
        if (!known) return fail(i);
    }
    // A route that must keep off toll roads or car-pool lanes cannot start,
    // pass or end on one.
    for (int32_t i = 0; i < static_cast<int32_t>(iPoints.size()); ++i) {
        if (iSettings->iAvoidToll == 1 && PointTouches(iPoints[i], KSearchLineToll)) return fail(i);
        if (iSettings->iCarPool == 1 && PointTouches(iPoints[i], KSearchLineCarPool)) return fail(i);
    }
    for (int32_t i = 1; i < static_cast<int32_t>(iPoints.size()); ++i)
        if (!IsPointReachable(iPoints[i])) return fail(i);
    // Points that add nothing: the same place as the point before, a city
    // via close to a neighbour, a point on the same line as the one before.
    const bool fastest = !iMode.iShortest && type != 1 && type != 3 && type != 4;
    auto drop = [this](size_t aIndex) {
        iPoints.erase(iPoints.begin() + aIndex);
        iRequestPosition.erase(iRequestPosition.begin() + aIndex);
    };
    // Ends at one place: the route is there already, a stretch of no length
    // on the departure's line (the search's points stay on that line).
    bool arrived = false;
    for (size_t k = 0; k + 1 < iPoints.size();) {
        const TSearchPoint& a = iPoints[k];
        TSearchPoint& b = iPoints[k + 1];
        const bool same = (a.iKind == b.iKind && a.iPoint == b.iPoint &&
                           (a.iKind == TSearchPoint::KNode ? a.iNode == b.iNode : a.iFirst == b.iFirst)) ||
                          IsSamePlace(a, b);
        if (same && iPoints.size() == 2 && a.iKind == TSearchPoint::KOnLine) {
            std::string title = b.iTitle;
            b = a;
            b.iTitle = title;
            arrived = true;
            break;
        }
        if (same) {
            drop(k + 1);
            continue;
        }
        if (fastest && k >= 1 && IsSizedCity(a)) {
            const int32_t c = MapDistance(a.iPoint, iPoints[k - 1].iPoint);
            const int32_t e = MapDistance(a.iPoint, b.iPoint);
            const bool nextIsCityVia = k + 2 < iPoints.size() && IsSizedCity(b);
            if ((c <= KCityViaMerge && (k < 2 || !IsSizedCity(iPoints[k - 1]))) ||
                (e <= KCityViaMerge && !nextIsCityVia)) {
                drop(k);
                continue;
            }
        }
        if (CompareConsecutivePoints(iPoints[k + 1], iPoints[k], iPoints.size() > 2) < 0) {
            if (k + 2 < iPoints.size()) {
                drop(k + 1);
                continue;
            }
            if (k > 0) {
                drop(k);
                continue;
            }
        }
        ++k;
    }
    if (iPoints.size() < 2) return fail(0);
    if (!arrived)
        for (TSearchPoint& p : iPoints)
            if (!PlaceOnNode(p)) return fail(static_cast<int32_t>(&p - iPoints.data()));
    // A via on a ferry: the search aims at a landing rather than the water.
    for (size_t k = 1; k + 1 < iPoints.size(); ++k) {
        TSearchPoint& via = iPoints[k];
        if (via.iKind != TSearchPoint::KOnLine) continue;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(via.iFirst, rec, lines);
        if (count < 0) return KErrMapRead;
        bool ferry = false;
        for (int32_t j = 0; j < count; ++j)
            if (lines[j].iTo == via.iSecond && RoadClass(lines[j]) > 8) ferry = true;
        if (ferry && FixFerryVia(iPoints[k + 1].iPoint, via, iPoints[k - 1].iPoint) < 0) return KErrMapRead;
    }

    // The fixed beginning may move the departure; the route is still said
    // to begin where it was asked to.
    iSavedDeparture = iPoints[0];
    iReached = iPoints[0];
    iAlternatives.clear();
    iStartChoices.clear();
    iGoalAlternative = iMatchedAlternative = -1;
    iPrefix.clear();
    TakeFollowPrefix();
    ForcedDeparturePrefix();

    iFailedPoint = -1;
    iGoalNode = iGoalLink = iClosestEntry = iClosestNode = -1;
    iBestGoalCost = KUnlimited;
    iState = 0;
    iResult = KRunning;
    iFinishedPercent = 0;
    iProgress = 0;
    iLegsStarted = 0;
    iLeg = iMode.iForward ? 0 : static_cast<int32_t>(iPoints.size()) - 2;
    iSummedDistance = 0;
    for (size_t k = 0; k + 1 < iPoints.size(); ++k) {
        TPoint start;
        if (!DirectedPoint(iPoints[k], true, start)) {
            Fail(KErrMapRead);
            return KErrMapRead;
        }
        iSummedDistance += static_cast<uint32_t>(MapDistance(start, iPoints[k + 1].iPoint)) + 1;
    }
    // The search and the map's caches share the device's memory: half a
    // megabyte stays free, and what is left goes to the caches.
    if (iPool) iPool->SetReserveSetting(KRunReserve);
    int64_t free = DeviceFreeMemory();
    if (free < KKeepFree) {
        ClearClosed(false);
        if (iPool) iPool->ReduceMemory(KKeepFree - free);
    }
    const int32_t reset = ResetForLeg(false);
    if (reset != 0) {
        Fail(reset);
        return reset;
    }
    free = DeviceFreeMemory();
    if (free < KKeepFree && iPool) iPool->ReduceMemory(KKeepFree - free);
    SizeMapCaches(free);
    return KErrNone;
}

void CRouteFinder::SizeMapCaches(int64_t aFree) {
    int64_t u = std::min<int64_t>(aFree, KMaxCountedFree) - KKeepFree;
    if (iPool) {
        u += int64_t(KMemBlockPayload) * iPool->ReleasableCount();
        if (iPool->ReserveSetting() > 0) u += int64_t(KMemBlockPayload) * iPool->SpareCount();
    }
    if (u <= 0) return;
    // Figures in the caches' 1 KB units, whole blocks of 64: each of the
    // two map caches may take half of what is left.
    int64_t a = std::min<int64_t>(u / 2048, 4096);
    const int32_t type = iSettings->iRouteType;
    if (!iMode.iSlowVehicle && !iMode.iShortest && type != 1 && type != 3 && type != 4) a = std::min<int64_t>(a, 2048);
    a = a / 64 * 64;
    for (const int32_t cache : {MRoadGraph::ECacheNodes, MRoadGraph::ECacheLines}) {
        const int32_t current = iMap->CacheUnits(cache);
        if (current >= 0) iMap->GrowCache(cache, static_cast<int32_t>(std::max<int64_t>(a, current)));
    }
    const int32_t current = iMap->CacheUnits(MRoadGraph::ECacheCorrections);
    if (current < 0) return;
    int64_t c = (u / 1024 - 2 * a) / 64 * 64;
    if (c > 448) c = std::min<int64_t>(c, 512);
    iMap->GrowCache(MRoadGraph::ECacheCorrections, static_cast<int32_t>(std::max<int64_t>(c, current)));
}

int32_t CRouteFinder::ResetForLeg(bool aKeep) {
    ReleaseOpenLists(aKeep);
    ClearClosed(aKeep);
    iBestDistance = KUnlimited;
    iSlack = 50000;
    iCap = (iMode.iShortest || iMode.iSlowVehicle) ? 500000 : 1000000;
    iCutoff = KUnlimited;
    iHeuristic.iPruning = 0;
    iProgress = 0;
    if (!iTree) {
        iTree = new CRouteNodeArray(iPool);
        if (!iTree) {
            ClearClosed(false);
            ReleaseOpenLists(false);
            return KErrNoMemory;
        }
    }
    iOpen->Reset();
    iPushCounter = 0;
    return KErrNone;
}

void CRouteFinder::ReleaseOpenLists(bool aKeep) {
    iOpen->Reset();
    if (!aKeep) {
        delete iGoalSide;
        iGoalSide = nullptr;
        iRestrictions.Clear();
    }
}

void CRouteFinder::ClearClosed(bool aKeep) {
    for (CFastFlags& set : iClosed) set.ClearAll();
    if (!aKeep) {
        delete iTree;
        iTree = nullptr;
        iClosestEntry = -1;
        iMap->ShrinkCaches();
    }
}

void CRouteFinder::ReleaseAll() {
    if (!iOpen) return;
    ReleaseOpenLists(false);
    ClearClosed(false);
    for (CFastFlags& set : iZone) set.ClearAll();
    iTargetRoads.ClearAll();
    iZonesPresent = iHasTargetRoads = false;
    if (iPool) iPool->SetReserveSetting(KIdleReserve);
    iMap->ShrinkCaches();
    if (iPool) iPool->Compact();
}

int64_t CRouteFinder::MemoryInUse() const {
    int64_t bytes = iOpen ? iOpen->MemoryInUse() : 0;
    if (iGoalSide) bytes += iGoalSide->MemoryInUse();
    if (iTree) bytes += iTree->MemoryInUse();
    bytes += static_cast<int64_t>(iClosed[0].BlockCount()) * KMemBlockSize;
    for (const CFastFlags& set : iClosed) bytes += static_cast<int64_t>(set.PageCount()) * sizeof(uint32_t*);
    for (const CFastFlags& set : iZone) bytes += static_cast<int64_t>(set.PageCount()) * sizeof(uint32_t*);
    bytes += static_cast<int64_t>(iTargetRoads.PageCount()) * sizeof(uint32_t*);
    return bytes;
}
