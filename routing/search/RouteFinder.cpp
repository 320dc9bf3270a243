// The route finder's life: construction, Init, and the state machine that
// Step runs (the legs in turn, the end of a leg, failure, and the path
// taken out of the search tree at the end).
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"

CRouteFinder::CRouteFinder(CMemBlockPool* aPool) : iPool(aPool) {}

CRouteFinder::~CRouteFinder() {
    ReleaseAll();
    DropKeptRoutes();
    delete iOpen;
    delete iCalc;
}

int32_t CRouteFinder::Init(MRoadGraph& aMap, TRouteSearchSettings& aSettings) {
    iDensity.Clear();
    iLineCache.clear();
    iNodeCache.clear();
    iMap = &aMap;
    iSettings = &aSettings;
    iTaiwanMap = aMap.IsTaiwanMap() != 0;
    // The vehicle's top speed comes from the map's profile when the settings
    // name none: every line speed is capped by it, which keeps the distance
    // estimate below the cost of any road.
    if (aSettings.iProfileMaxSpeed == 0) {
        const CLineSpeedSettings& s = aMap.LineSpeedSettings();
        aSettings.iProfileMaxSpeed = s.iVehicleMaximum ? s.iVehicleMaximum : s.iRegionMaximum;
    }
    delete iCalc;
    iCalc = new (std::nothrow) CTravelTimeCalculator(aMap, aSettings);
    if (!iOpen) iOpen = new CEstimateArray(iPool, true);
    if (!iCalc || !iOpen) return KErrNoMemory;
    iCalc->SetDepartureTime(aMap.LineSpeedSettings().iDepartureTime);
    const uint32_t maxBit = std::max<uint32_t>(aMap.NodeCount(), 1);
    if (iClosed[0].Init(maxBit, iPool, nullptr, 4) != 0) return KErrNoMemory;
    for (int32_t k = 1; k < 6; ++k)
        if (iClosed[k].Init(maxBit, iPool, &iClosed[0], 0) != 0) return KErrNoMemory;
    for (CFastFlags& set : iZone)
        if (set.Init(maxBit, iPool, &iClosed[0], 0) != 0) return KErrNoMemory;
    if (iTargetRoads.Init(maxBit, iPool, &iClosed[0], 0) != 0) return KErrNoMemory;
    iState = KIdle;
    iResult = KNoRoute;
    return KErrNone;
}

void CRouteFinder::EndLeg() {
    const bool last = IsLastLeg();
    ReleaseOpenLists(!last);
    ClearClosed(true);
    const bool reached = last ? iGoalLink >= 0 : (iGoalSide && iGoalSide->Count() > 0);
    if (!reached && iSubSearch) {
        // The stretch around the city cannot be searched again: the route
        // found stays as it is not.
        Fail(KNoRoute);
        return;
    }
    if (!reached) {
        iResult = KNoRoute;
        iFailedPoint = iRequestPosition[iLeg];
        if (last && IsCloseEnough()) {
            // Near enough: the route to the closest point reached.
            iState = 12;
            return;
        }
        ReleaseAll();
        iState = KIdle;
        return;
    }
    iFinishedPercent += static_cast<int32_t>(uint64_t(iLegDistance) * 100 / std::max<uint32_t>(1, iSummedDistance));
    if (last) {
        // The sub-search's way is only a part of the run's route.
        iResult = iSubSearch ? KRunning : KFound;
        iState = iSubSearch ? 11 : 12;
        return;
    }
    iLeg += iMode.iForward ? 1 : -1;
    iBestGoalCost = KUnlimited;
    const int32_t r = ResetForLeg(true);
    if (r != 0) {
        Fail(r);
        return;
    }
    iState = 0;
}

int32_t CRouteFinder::Step(int32_t* aWork, int32_t* aRemaining, int32_t* aPercent) {
    auto report = [&]() {
        if (aWork) *aWork = iStats.iLinesRead;
        if (aRemaining) {
            const uint64_t best = iBestDistance == KUnlimited ? iLegDistance : iBestDistance;
            const int64_t r = int64_t(best) + iSummedDistance - iLegsStarted;
            *aRemaining = static_cast<int32_t>(std::clamp<int64_t>(r, 0, 0x7FFFFFFF));
        }
        if (aPercent) *aPercent = iState == KIdle ? 100 : std::clamp(iFinishedPercent, 0, 100);
    };
    if (iState == KIdle) {
        report();
        return iResult;
    }
    ++iStats.iSteps;
    int32_t r = KErrNone;
    switch (iState) {
        case 0:
        case 1:
            iAlternatives.clear();
            iGoalAlternative = iMatchedAlternative = -1;
            r = ResolveRawStart();
            if (r == KErrNone) r = SetUpLeg();
            if (r != KErrNone) {
                Fail(r);
                report();
                return r;
            }
            iState = 2;
            break;
        case 2:
            r = PrepareEscape();
            if (r < 0) {
                Fail(r);
                report();
                return r;
            }
            if (r == 0) {
                WidenForMinorStart();
                iAvoidCursor = 0;
                iState = 3;
            }
            break;
        case 3:
            if (MarkAvoidedAreas() == 0) {
                iAvoidCursor = 0;
                iState = 4;
            }
            break;
        case 4:
            if (MarkAvoidedRoads() == 0) {
                CloseSlowRoads();
                iState = 5;
            }
            break;
        case 5:
            if (!SetUpTarget()) {
                Fail(KErrMapRead);
                report();
                return KErrMapRead;
            }
            iState = 6;
            break;
        case 6: {
            const bool first = iMode.iForward ? iLeg == 0 : iLeg == static_cast<int32_t>(iPoints.size()) - 2;
            r = first ? SeedOrigin() : ReseedFromGoalSide();
            if (r < 0) {
                Fail(r);
                report();
                return r;
            }
            iState = 7;
            break;
        }
        case 7:
            iGoalNode = iGoalLink = -1;
            iBestGoalCost = KUnlimited;
            iClosestEntry = iClosestNode = -1;
            iSettled = 0;
            iBudgetStep = 3000;
            if (iMap->IsEuropeMap()) {
                iBudgetStep = 4000;
                iBudget = iStats.iLinesRead + 4000 * (101 - iHeuristic.iPercent);
            } else {
                iBudgetStep = 8000;
                iBudget = iStats.iLinesRead + 8000;
            }
            iLegsStarted += iLegDistance;
            iState = 8;
            r = DirectGoal();
            if (r < 0) {
                Fail(r);
                report();
                return r;
            }
            if (r == 1) EndLeg();
            break;
        case 8:
            r = ExpandSlice();
            if (r < 0) {
                Fail(r);
                report();
                return r;
            }
            if (r == 0) EndLeg();
            break;
        case 9:
        case 10:
        case 11:
            r = CityViaStep();
            report();
            return r;
        case 12: {
            if (!ExtractPath()) {
                Fail(KErrNoMemory);
                report();
                return KErrNoMemory;
            }
            const int32_t type = iSettings->iRouteType;
            if (iPoints.size() > 2 && type != 1 && type != 3 && type != 4 && !iMode.iShortest) {
                // City vias are refined on the route found; until that ends
                // no result is stored, so a cancel is not taken for success.
                iSavedResult = iResult;
                iResult = KRunning;
                iCityVia = 1;
                iState = 9;
                report();
                return KRunning;
            }
            iState = KIdle;
            report();
            return iResult;
        }
        default:
            break;
    }
    report();
    return iState == KIdle ? iResult : KRunning;
}

void CRouteFinder::Fail(int32_t aCode) {
    if (iState == KIdle) {
        if (aCode != KCancelled) iResult = aCode;
        return;
    }
    ReleaseAll();
    iRoads.clear();
    DropKeptRoutes();
    const bool cityPass = iSubSearch || (iState >= 9 && iState <= 11);
    if (iSubSearch) {
        iPoints = iSavedPoints;
        iRequestPosition = iSavedPositions;
        iSubSearch = false;
        iMode.iCityVia = 0;
        iCalc->SetMode(iMode);
    }
    const int32_t at = cityPass ? iCityVia : iLeg;
    if (at >= 0 && at < static_cast<int32_t>(iRequestPosition.size())) iFailedPoint = iRequestPosition[at];
    iSavedPoints.clear();
    iState = KIdle;
    if (!(aCode == KCancelled && iResult != KRunning)) iResult = aCode;
}

bool CRouteFinder::TreePath(std::vector<TRoadID>& aOut, int32_t aNode, int32_t aLink) {
    if (!iTree) return false;
    aOut.push_back(MakeRoadID(aNode, KNoLineIndex));
    for (uint32_t e = static_cast<uint32_t>(aLink); e != KNoTreeEntry;) {
        const TRouteNode& entry = iTree->At(e);
        if (entry.iNode == KNoTreeEntry) break;
        aOut.push_back(MakeRoadID(static_cast<int32_t>(entry.iNode), KNoLineIndex));
        e = entry.Parent();
    }
    // The tree's root lies at the search's start: a forward search reads
    // the path backwards.
    if (iMode.iForward) std::reverse(aOut.begin(), aOut.end());
    return true;
}

bool CRouteFinder::ReachedAtNode(const std::vector<TRoadID>& aRoads) {
    TSearchPoint reached;
    if (aRoads.empty()) return false;
    reached.iKind = TSearchPoint::KNode;
    reached.iNode = RoadIdNode(aRoads[0]);
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(reached.iNode, rec, lines);
    if (count < 0) return false;
    reached.iPoint = NodePoint(rec);
    for (int32_t k = 0; aRoads.size() > 1 && k < count; ++k)
        if (lines[k].iTo == RoadIdNode(aRoads[1])) {
            if (iMap->RoadDisplayName(lines[k], reached.iTitle) < 0) return false;
            break;
        }
    iReached = std::move(reached);
    return true;
}

bool CRouteFinder::IsCloseEnough() const {
    if (iGoalLink >= 0) return true;
    if (iClosestEntry < 0 || iClosestNode < 0 || iBestDistance == KUnlimited) return false;
    const int64_t r = int64_t(iBestDistance) + iSummedDistance - iLegsStarted;
    return r <= 1500 && r * 100 / (int64_t(iSummedDistance) + 1) <= 20;
}

int32_t CRouteFinder::ExtractPath() {
    if (iPool) iPool->SetReserveSetting(KIdleReserve);
    iMap->ShrinkCaches();
    iRoads.clear();
    const bool goal = iGoalLink >= 0;
    if (!goal && iClosestEntry < 0) return 0;
    // A long path must leave half a megabyte free: the pool gives back its
    // spare blocks first when it would not.
    int64_t entries = static_cast<int64_t>(iPrefix.size()) + 1 + (iOld ? iOld->Count() : 0);
    for (uint32_t e = static_cast<uint32_t>(goal ? iGoalLink : iClosestEntry); e != KNoTreeEntry && iTree;
         e = iTree->At(e).Parent())
        ++entries;
    if (iPool && DeviceFreeMemory() - 4 * entries - KExtractReserve < 0) iPool->Compact();
    std::vector<TRoadID> path;
    if (!TreePath(path, goal ? iGoalNode : iClosestNode, goal ? iGoalLink : iClosestEntry)) return 0;
    // A bare start tied to several roads: the route begins on the one its
    // path leaves over (forward: the line of its first two entries;
    // backward: the one the goal reached).
    if (iMode.iForward && path.size() >= 2) {
        const auto a = static_cast<int32_t>(path[0] & 0x0FFFFFFFu), b = static_cast<int32_t>(path[1] & 0x0FFFFFFFu);
        for (const TSearchPoint& choice : iStartChoices)
            if ((choice.iFirst == a && choice.iSecond == b) || (choice.iFirst == b && choice.iSecond == a))
                iReached = choice;
    } else if (!iMode.iForward && iGoalAlternative >= 0 && iGoalAlternative < int32_t(iAlternatives.size())) {
        iReached = iAlternatives[size_t(iGoalAlternative)];
    }
    if (!iPrefix.empty() && iResult == KFound) {
        // The fixed beginning stands in front, and the route begins where it
        // was asked to.
        path.insert(path.begin(), iPrefix.begin(), iPrefix.end());
        iPoints[0] = iSavedDeparture;
        iReached = iSavedDeparture;
    }
    auto startsWith = [&](int32_t aA, int32_t aB) {
        return path.size() >= 2 && RoadIdNode(path[0]) == aA && RoadIdNode(path[1]) == aB;
    };
    const int32_t first = iOriginLine[0], second = iOriginLine[1];
    bool atNode = false;
    if (iResult == KNoRoute) {
        // The route to the closest point covers the whole line the departure
        // stands on, and begins at the node reached first.
        if (first >= 0 && second >= 0 && !path.empty()) {
            const int32_t at = RoadIdNode(path[0]);
            if ((at == first && !startsWith(first, second)) || (at == second && !startsWith(second, first)))
                path.insert(path.begin(), MakeRoadID(at == first ? second : first, KNoLineIndex));
        }
        atNode = true;
    }
    // A departure that set off against its heading turned round on its line:
    // the route runs from the node ahead back over the whole line.
    const int32_t heading = iPoints.empty() ? 0 : iPoints[0].iDirection;
    if (first >= 0 && second >= 0 &&
        ((heading < 0 && startsWith(first, second)) || (heading > 0 && startsWith(second, first)))) {
        path.insert(path.begin(), MakeRoadID(heading < 0 ? second : first, KNoLineIndex));
        atNode = true;
    }
    if (atNode && !ReachedAtNode(path)) return 0;
    if (iOld && !SpliceOldRoute(path)) return 0;
    iRoads = std::move(path);
    iRouteCost = goal ? iBestGoalCost : iClosestCost;
    iRouteTime = goal && iMode.iTimeDependent ? iBestGoal.iTime : 0;
    ReleaseAll();
    // A fresh block of exactly the list's size.
    iRoads.shrink_to_fit();
    return 1;
}
