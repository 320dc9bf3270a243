#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/SnapPoint.h"

namespace {

constexpr uint32_t KUnlimited = 0xFFFFFFFFu;
constexpr int32_t KMaxClassFollowed = 10;
constexpr int32_t KFarAwayLines = 50000;
constexpr uint32_t KSeedLevelCount = 5;
// A city via this near a neighbouring point adds nothing to the route.
constexpr int32_t KCityViaMerge = 2500;
// Ferry vias: the lines walked each way, and the crossing long enough for
// the via to move to a landing.
constexpr int32_t KMaxFerryWalk = 64;
constexpr int32_t KLongFerry = 50000;
// Memory: what a run keeps free on the device, the most free memory it
// counts, the spare blocks the pool keeps while the search runs and
// otherwise, and what path extraction keeps free beside the list.
constexpr int64_t KKeepFree = 0x80000;
constexpr int64_t KMaxCountedFree = 0x40000000;
constexpr int32_t KRunReserve = 100;
constexpr int32_t KIdleReserve = 300;
constexpr int64_t KExtractReserve = 524296;


uint32_t PackState(int32_t aLevel, bool aFerry, int32_t aLevelCount, int32_t aMinLevel, int32_t aRamp = 0) {
    uint32_t state = static_cast<uint32_t>(aLevel) & TRouteLabel::KLevelMask;
    state |= static_cast<uint32_t>(aRamp & 3) << TRouteLabel::KRampShift;
    if (aFerry) state |= TRouteLabel::KFerry;
    if (aLevelCount > aMinLevel) state |= static_cast<uint32_t>(aLevelCount & 7) << TRouteLabel::KLevelCountShift;
    return state;
}

int32_t LowerTo(int32_t aSpeed, int32_t aCap) { return aCap > 0 ? std::min(aSpeed, aCap) : aSpeed; }

// The speed a line of the kind is priced at when it has no speed of its own.
int32_t KindSpeed(const CLineSpeedSettings& aSpeeds, int32_t aKind, int32_t aCap) {
    return std::max(LowerTo(aSpeeds.ClassSpeed(static_cast<uint8_t>(aKind), 0), aCap), KMinSpeed);
}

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

CRouteFinder::CRouteFinder(CMemBlockPool* aPool) : iPool(aPool) {}

CRouteFinder::~CRouteFinder() {
    ReleaseAll();
    DropKeptRoutes();
    delete iOpen;
    delete iCalc;
}

int32_t CRouteFinder::Init(MRoadGraph& aMap, TRouteSearchSettings& aSettings) {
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

// ---------------------------------------------------------------- costs

void CRouteFinder::DescribeJunction(TJunctionInfo& aOut, const TLineRec* aLines, uint32_t* aFlags, int32_t aCount,
                                    int32_t aPrevious) const {
    aOut = TJunctionInfo();
    aOut.iLines = aLines;
    aOut.iFlags = aFlags;
    aOut.iCount = aCount;
    const uint32_t against = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
    const uint32_t along = iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward;
    for (int32_t k = 0; k < aCount; ++k) {
        const uint32_t f = aFlags[k];
        if (aPrevious >= 0 && aLines[k].iTo == aPrevious && aOut.iIncoming < 0) {
            aOut.iIncoming = k;
            aOut.iIncomingSector = (aLines[k].iSector - 4) & 7;
        }
        if ((f & 0x18) != 0x18) {
            ++aOut.iOpenCount;
            if (!(f & along)) ++aOut.iOpenInDirection;
            if (RoadForm(aLines[k]) < 4) ++aOut.iFormBelow4;
        }
        if (!(f & against)) ++aOut.iOpenAgainst;
    }
}

bool CRouteFinder::IsSharpTurnOffMinor(const TJunctionInfo& aJunction, int32_t aOut, bool aBefore) const {
    const int32_t in = aJunction.iIncoming;
    if (in < 0 || in == aOut) return false;
    const TLineRec& incoming = aJunction.iLines[in];
    const TLineRec& out = aJunction.iLines[aOut];
    if (incoming.iClass == out.iClass) return false;
    const int32_t turn = (out.iSector - aJunction.iIncomingSector) & 7;
    if (turn < 3 || turn > 5) return false;
    // The line on the chosen side of the junction in travel order: before
    // it forward is the incoming line, backward the line left over.
    const bool before = aBefore == (iMode.iForward != 0);
    const TLineRec& judged = before ? incoming : out;
    const int32_t form = RoadForm(judged);
    const bool minor = RoadClass(judged) == 0 || form == 0 || form == 4 || form == 5;
    // Before the junction a minor line makes the turn sharp; after it, a
    // real road (non-zero class, another form) makes it acceptable.
    return minor;
}

int32_t CRouteFinder::TurnCharge(const TJunctionInfo& aJunction, int32_t aOut, int32_t aLeftHand,
                                 int32_t aTransition, int32_t* aTime, TTurnCost* aResult, int32_t aUTurn) {
    if (aTime) *aTime = 0;
    if (aResult) *aResult = TTurnCost();
    if (aJunction.iIncoming < 0 || !iSwitches.iTurnCosts) return 0;
    const TLineRec& in = aJunction.iLines[aJunction.iIncoming];
    const TLineRec& out = aJunction.iLines[aOut];
    TTurnPair pair;
    pair.iOutgoing = aOut;
    const TLineRec& before = iMode.iForward ? in : out;
    const TLineRec& after = iMode.iForward ? out : in;
    pair.iClassBefore = RoadClass(before);
    pair.iFormBefore = RoadForm(before);
    pair.iClassAfter = RoadClass(after);
    pair.iFormAfter = RoadForm(after);
    pair.iFlagsIn = aJunction.iFlags[aJunction.iIncoming];
    pair.iFlagsOut = aJunction.iFlags[aOut];
    // A truck pays for the speed it sheds or gains through the turn.
    if (iMode.iTruckEnergy) pair.iSpeedRecord = SpeedRecord(out, iPopped.iTime);
    TTurnCost r;
    EvaluateTurn(r, iTurnParams, aJunction, pair, aLeftHand, aTransition, aUTurn);
    if (aTime) *aTime = r.iTime;
    if (aResult) *aResult = r;
    return r.iCost;
}

int32_t CRouteFinder::SpeedRecord(const TLineRec& aLine, int32_t aTime) {
    TLineRec line = aLine;
    return std::min(126, iCalc->LineSpeed(line, aTime));
}

bool CRouteFinder::IsLineUsable(const TLineRec& aLine, uint32_t aFlags) const {
    return IsLineUsableIn(aLine, aFlags, iMode.iForward != 0);
}

uint32_t CRouteFinder::LineReadMode() const {
    if (iSettings->iRouteType == 3) return ELineReadPlain;
    return iMode.iForward ? ELineReadSecondTurnCodes : ELineReadTurnCodes;
}

int32_t CRouteFinder::ReadLines(int32_t aNode, TNodeRec& aRec, TLineRec* aLines) {
    if (!iMap->ReadNode(aNode, &aRec)) return KErrMapRead;
    const int32_t count = iMap->ReadNodeLines(aRec, LineReadMode(), aLines, KMaxNodeLines);
    return count < 0 ? KErrMapRead : count;
}

TRestrictionContext CRouteFinder::RestrictionContext() const {
    TRestrictionContext c;
    c.iRouteType = iSettings->iRouteType;
    c.iShortest = iMode.iShortest;
    c.iEuropeMap = iMap->IsEuropeMap();
    c.iTimeDependent = iMode.iTimeDependent;
    return c;
}

uint32_t CRouteFinder::PartCost(TLineRec& aLine, int32_t aPart, int32_t aTime) {
    TLineRec part = aLine;
    part.iLength = static_cast<uint16_t>(std::clamp(aPart, 0, 65535));
    return iCalc->LineCost(part, aTime);
}

int32_t CRouteFinder::PartTime(TLineRec& aLine, int32_t aPart, int32_t aTime) {
    const int32_t speed = std::max<int32_t>(1, iMap->GetLineSpeed(aLine, nullptr, 0, iCalc->TimeOfDay(aTime)));
    return aTime + aPart * 360 / speed;
}

bool CRouteFinder::DirectedPoint(const TSearchPoint& aPoint, bool aLeaving, TPoint& aOut) {
    aOut = aPoint.iPoint;
    if (aPoint.iKind != TSearchPoint::KOnLine || aPoint.iDirection == 0) return true;
    // Leaving, the route sets off towards the node ahead; arriving, it comes
    // in over the node behind the point.
    const bool second = (aPoint.iDirection > 0) == aLeaving;
    TNodeRec rec;
    if (!iMap->ReadNode(second ? aPoint.iSecond : aPoint.iFirst, &rec)) return false;
    aOut = NodePoint(rec);
    return true;
}

void CRouteFinder::ComputeMaxSpeed() {
    const int32_t cap = iSettings->MaxSpeed();
    const CLineSpeedSettings& s = iMap->LineSpeedSettings();
    const MRoadGraph::TSpeedFigures figures = iMap->SpeedFigures();
    int32_t v;
    if (figures.iMaxRoad > 0) {
        v = LowerTo(figures.iMaxRoad, cap);
    } else {
        v = KindSpeed(s, 0x01, cap);
        for (int32_t form = 0; form <= 5; ++form)
            for (int32_t c = 1; c <= KMaxClassFollowed; ++c) v = std::max(v, KindSpeed(s, c | (form << 4), cap));
    }
    if (!iMode.iSlowVehicle) {
        const int32_t class0 = figures.iMaxClass0 > 0 ? figures.iMaxClass0 : s.ClassSpeed(0, 0);
        v = std::max(v, LowerTo(class0, cap));
    } else {
        // Slow vehicles cannot use the fast roads the estimate would assume.
        v = std::min(v, KindSpeed(s, 0x22, cap));
    }
    v = std::max(v, KMinSpeed);
    // The per-metre extra time folds in, so that the estimate never exceeds
    // the real cost of a line.
    const int32_t perMetre = 3600000 / v + iMode.iExtraPerMetre;
    iMaxSpeed = std::max(1, 3600000 / perMetre);
}

void CRouteFinder::UpdateHeuristic() { iHeuristic.Update(iHeuristic.iPercent, iMode.iShortest != 0, iMaxSpeed); }

void CRouteFinder::RelaxHeuristic() {
    if (!iSwitches.iRelaxation) {
        iBudget += 1000;
        return;
    }
    const uint32_t b = iTargetRadii.iRadius[IsNewerMapFormat() ? 3 : 2];
    const uint32_t x = iBestDistance;
    const int32_t m = iProgress;
    const uint32_t h5 = iMode.iShortest || iTargetRadii.iRadius[5] == KUnlimited ? 0 : iTargetRadii.iRadius[5] / 2;
    const bool europe = iMap->IsEuropeMap() != 0;
    int32_t d;
    if (x < h5 && m > 750) {
        d = 84;
    } else if (x > b || m <= 750) {
        d = m <= 250 ? 99 : m <= 500 ? 98 : m <= 750 ? 97 : m <= 875 ? 96 : m <= 950 ? 95 : m <= 980 ? 94 : 93;
        if (!europe) d += 1 + (iMap->IsNorthAmericanMap() ? 1 : 0);
    } else {
        const int32_t e = europe ? 84 : 92;
        if (iMode.iShortest)
            d = std::max<int32_t>(e, std::min<int32_t>(98, static_cast<int32_t>(x / 100) + 84));
        else
            d = std::max<int32_t>(e, static_cast<int32_t>((static_cast<int64_t>(x) - h5) * (93 - e) /
                                                              std::max<int64_t>(1, int64_t(b) - h5)) +
                                         84);
    }
    if (m > 750 || (x < h5 && m > 500))
        iBudgetStep = std::min(iBudgetStep, 1000);
    else if (m > 500)
        iBudgetStep = std::min(iBudgetStep, 2000);
    else if (m >= 251)
        iBudgetStep = std::min(iBudgetStep, 4000);
    // A target on a major road is found from far off: the estimate stays
    // close to the straight distance.
    if (iTargetIsLine) {
        static const int32_t KTargetLevelFloor[3] = {96, 94, 90};
        if (iTargetLine.iLevel < 3) d = std::max(d, KTargetLevelFloor[iTargetLine.iLevel]);
    }
    if (d >= iHeuristic.iPercent) {
        iBudget += 1000;
        return;
    }
    --iHeuristic.iPercent;
    UpdateHeuristic();
    if (iBestDistance != KUnlimited) {
        const uint64_t f = static_cast<uint64_t>(x) * static_cast<uint32_t>(iHeuristic.iPruning);
        iCutoff = static_cast<uint32_t>(std::clamp<uint64_t>(f, uint64_t(x) + iSlack, uint64_t(x) + iCap));
    }
    iAttachCount = 0;
    iCurrentLevel = 0;
    const bool plain = iSwitches.iPlainCost != 0;
    struct TKeyContext {
        const THeuristic* iHeuristic;
        bool iPlain;
    } context{&iHeuristic, plain};
    iOpen->Rekey(
        [](const TRouteLabel& aLabel, const void* aContext) {
            const auto* c = static_cast<const TKeyContext*>(aContext);
            return c->iHeuristic->Key(aLabel.iCost, aLabel.iDistance, c->iPlain);
        },
        &context);
    iBudget += iBudgetStep;
}

// ---------------------------------------------------------------- look-back

bool CRouteFinder::StepBack(TLookBack& aWalk, int32_t aLeftHand) {
    if (aWalk.iEntry == KNoTreeEntry) return false;
    const TRouteNode& entry = iTree->At(aWalk.iEntry);
    const uint32_t parent = entry.Parent();
    if (parent == KNoTreeEntry || entry.iNode == KNoTreeEntry || iTree->At(parent).iNode == KNoTreeEntry) return false;
    const int32_t m = static_cast<int32_t>(entry.iNode);
    const int32_t previous = static_cast<int32_t>(iTree->At(parent).iNode);
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap->ReadNode(m, &rec)) return false;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    int32_t before = -1, toNear = -1;
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo == previous && before < 0) before = k;
        if (lines[k].iTo == aWalk.iNear && toNear < 0) toNear = k;
    }
    if (before < 0 || toNear < 0) return false;
    int32_t n = (lines[before].iSector - 4 - lines[toNear].iSector) & 7;
    const int32_t leftHand = aLeftHand >= 0 ? aLeftHand : iMap->IsLeftHandTraffic(NodePoint(rec));
    if (iMode.iForward == leftHand) n = (-n) & 7;
    aWalk.iTurn = n > 4 ? n - 8 : n;
    aWalk.iBefore = lines[before];
    aWalk.iBeforeFlags = SearchLineFlags(*iMap, lines[before]) & 0x18;
    aWalk.iToNearFlags = SearchLineFlags(*iMap, lines[toNear]) & 0x18;
    aWalk.iNear = m;
    aWalk.iEntry = parent;
    aWalk.iInHand = lines[before];
    return true;
}

int32_t CRouteFinder::UTurnThroughLinks(const TLineRec& aIncoming, int32_t aSector) {
    if (aIncoming.iLength >= 70 || RoadForm(aIncoming) <= 3 || iPopped.TreeEntry() == KNoTreeEntry) return -1;
    const int32_t s = aSector > 4 ? aSector - 8 : aSector;
    const int32_t unit = iTurnParams.iTurnUnit;
    int32_t total = aIncoming.iLength;
    int32_t turned = s < 0 ? -s : s;
    int32_t charge = 0;
    TLookBack walk{static_cast<int32_t>(iPopped.NodeId()), iPopped.TreeEntry(), aIncoming, aIncoming, 0, 0, 0};
    while (RoadForm(walk.iInHand) > 3) {
        if (!StepBack(walk, -1)) return -1;
        const int32_t n = walk.iTurn;
        const int32_t size = n < 0 ? -n : n;
        if (size > 2) return charge;
        const bool pair = iMode.iForward ? walk.iBeforeFlags == KSearchLineNoForward && walk.iToNearFlags == KSearchLineNoBackward
                                         : walk.iBeforeFlags == KSearchLineNoBackward && walk.iToNearFlags == KSearchLineNoForward;
        if (pair && n != 0) {
            charge += size == 1 ? 2 * unit - unit / 2 : 3 * unit;
            if ((iMode.iForward && n < 0) || (!iMode.iForward && n > 0)) charge += 2 * unit;
        }
        if (n != 0) {
            TNodeRec rec;
            const int32_t leftHand =
                iMap->ReadNode(walk.iNear, &rec) ? iMap->IsLeftHandTraffic(NodePoint(rec)) : 0;
            const bool other = iMode.iForward == leftHand ? (n < 0) != (s < 0) : (n > 0) != (s > 0);
            if (other) return charge;
        }
        turned += size;
        if (turned > 3) return charge;
        total += walk.iInHand.iLength;
        if (total >= 70) return -1;
    }
    return -1;
}

int32_t CRouteFinder::MatchPreviousSector(const TLineRec& aIncoming, int32_t aLeftHand, int32_t* aStopSector) {
    TLookBack walk{static_cast<int32_t>(iPopped.NodeId()), iPopped.TreeEntry(), aIncoming, aIncoming, 0, 0, 0};
    while (SearchLineFlags(*iMap, walk.iInHand) & KSearchLineJunctionLink) {
        if (!StepBack(walk, aLeftHand)) return -1;
        const int32_t n = walk.iTurn & 7;
        if (n == 0) continue;
        if (n >= 1 && n <= 3) {
            *aStopSector = walk.iBefore.iSector;
            return 0;
        }
        return -1;
    }
    return -1;
}

// ---------------------------------------------------------------- run set-up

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
    for (size_t k = 0; k + 1 < iPoints.size();) {
        const TSearchPoint& a = iPoints[k];
        const TSearchPoint& b = iPoints[k + 1];
        const bool same = a.iKind == b.iKind && a.iPoint == b.iPoint &&
                          (a.iKind == TSearchPoint::KNode ? a.iNode == b.iNode : a.iFirst == b.iFirst);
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

// ---------------------------------------------------------------- legs

bool CRouteFinder::IsLastLeg() const {
    return iMode.iForward ? iLeg == static_cast<int32_t>(iPoints.size()) - 2 : iLeg == 0;
}

const TSearchPoint& CRouteFinder::OriginPoint() const { return iMode.iForward ? iPoints[iLeg] : iPoints[iLeg + 1]; }
const TSearchPoint& CRouteFinder::TargetPoint() const { return iMode.iForward ? iPoints[iLeg + 1] : iPoints[iLeg]; }

bool CRouteFinder::IsNewerMapFormat() const { return iMap->MapVersion() > 467; }

namespace {

// Nodes of a rectangle: those of levels 1 to aLevel, and on level 0 only
// road nodes (places stand on level 0 too and say nothing of the roads).
// Counting stops at aEnough: callers that only ask "at least so many?"
// need not read a whole country.
int32_t CountNodesIn(MRoadGraph& aMap, const TRect& aArea, int32_t aLevel, int32_t aEnough = INT32_MAX) {
    CAreaResolver* resolver = aMap.NewAreaResolver();
    if (!resolver) return -1;
    int32_t count = 0;
    if (aMap.BeginNodeScan(aArea, 0, 0, *resolver) == 0) {
        TNodeRec* node;
        while (count < aEnough && (node = aMap.NextNodeInArea(*resolver)) != nullptr)
            if (node->iClass < 4) ++count;
    }
    if (aLevel >= 1 && count < aEnough && aMap.BeginNodeScan(aArea, 1, aLevel, *resolver) == 0)
        while (count < aEnough && aMap.NextNodeInArea(*resolver) != nullptr) ++count;
    delete resolver;
    return count;
}

}  // namespace

int32_t CRouteFinder::CountNodesAround(int32_t aRadius, const TPoint& aPoint, int32_t aLevel) {
    TRect area;
    // A square of the circle's area.
    BoundingBoxAround(area, aPoint, static_cast<int32_t>(int64_t(aRadius) * 785 / 1000));
    return CountNodesIn(*iMap, area, aLevel);
}

int32_t CRouteFinder::ComputeLevelRadii(TLevelRadii& aOut, const TPoint& aPoint, int32_t aLimit,
                                        const TPoint& aOther) {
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
            const int32_t count = CountNodesIn(*iMap, area, i, k);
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

// ---------------------------------------------------------------- escape pass

namespace {

constexpr int32_t KEscapeLimit = 3184;
constexpr int32_t KEscapeSlice = 256;

bool EscapeAfter(const auto& aA, const auto& aB) {
    return aA.iKey != aB.iKey ? aA.iKey > aB.iKey : aA.iCost > aB.iCost;
}

}  // namespace

void CRouteFinder::EndEscape() {
    iEscape.clear();
    iEscapeActive = false;
    ClearClosed(true);
}

int32_t CRouteFinder::PrepareEscape() {
    // The pass runs against the search direction: it follows a line from a
    // node when the line can be driven towards that node.
    const uint32_t towards = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
    auto raise = [this](int32_t aFrom, int32_t aTo, uint32_t aValue) {
        for (int32_t l = aFrom; l >= aTo && l >= 0; --l)
            if (l < 6 && iTargetRadii.iRadius[l] != KUnlimited)
                iTargetRadii.iRadius[l] = std::max(iTargetRadii.iRadius[l], aValue);
    };
    if (!iEscapeActive) {
        // Nothing to widen when no level below the top is limited.
        iEscapeGoalLevel = -1;
        for (int32_t l = std::max(iMinLevel, 0); l <= 4 && iEscapeGoalLevel < 0; ++l)
            if (iTargetRadii.iRadius[l] != KUnlimited) iEscapeGoalLevel = l;
        if (!iSwitches.iHierarchy || iEscapeGoalLevel < 0) return 0;
        ClearClosed(true);
        iEscape.clear();
        iEscapeLevel = 5;
        const TSearchPoint& t = TargetPoint();
        const uint32_t start = iLegDistance;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (t.iKind == TSearchPoint::KOnLine) {
            const int32_t count = ReadLines(t.iFirst, rec, lines);
            if (count < 0) return KErrMapRead;
            int32_t k = -1;
            for (int32_t j = 0; j < count && k < 0; ++j)
                if (lines[j].iTo == t.iSecond) k = j;
            if (k < 0) return KErrMapRead;
            const uint32_t f = SearchLineFlags(*iMap, lines[k]);
            const bool closed = (f & 0x18) == 0x18;
            iEscapeLevel = lines[k].iLevel;
            // Forward: the ends the line leads from to the point; backward:
            // the ends reached from it.
            const bool fromSecond = closed || !(f & (iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward));
            const bool fromFirst = closed || !(f & (iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward));
            const bool access = (f & KSearchLineAccessOnly) != 0;
            if (fromSecond) iEscape.push_back({start, 0, t.iSecond, t.iFirst, closed, access});
            if (fromFirst) iEscape.push_back({start, 0, t.iFirst, t.iSecond, closed, access});
        } else {
            std::vector<int32_t> nodes = t.iNodes;
            if (nodes.empty()) nodes.push_back(t.iNode);
            for (int32_t node : nodes) {
                const int32_t count = ReadLines(node, rec, lines);
                if (count < 0) return KErrMapRead;
                bool restricted = true, access = true;
                for (int32_t k = 0; k < count; ++k) {
                    const uint32_t f = SearchLineFlags(*iMap, lines[k]);
                    if (f & towards) continue;
                    restricted = false;
                    if (!(f & KSearchLineAccessOnly)) access = false;
                    iEscapeLevel = std::min<int32_t>(iEscapeLevel, lines[k].iLevel);
                }
                iEscape.push_back({start, 0, node, -1, restricted, access});
            }
        }
        if (iEscapeLevel == 0) {
            EndEscape();
            return 0;
        }
        std::make_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        iEscapeActive = true;
        iEscapeCount = 0;
    }
    const TPoint& far = iOriginPoint;
    while (iEscapeCount < KEscapeLimit && !iEscape.empty()) {
        std::pop_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        TEscapeLabel label = iEscape.back();
        iEscape.pop_back();
        ++iEscapeCount;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(label.iNode, rec, lines);
        if (count < 0) return KErrMapRead;
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        for (int32_t k = 0; k < count; ++k) {
            flags[k] = SearchLineFlags(*iMap, lines[k]);
            if (!(flags[k] & towards)) {
                label.iRestricted = false;
                if (!(flags[k] & KSearchLineAccessOnly)) label.iAccessOnly = false;
            }
        }
        const uint32_t nodeDistance = static_cast<uint32_t>(MapDistance(NodePoint(rec), iTargetPoint));
        for (int32_t k = 0; k < count; ++k) {
            const TLineRec& line = lines[k];
            if (RoadClass(line) > KMaxClassFollowed || line.iLevel > iEscapeLevel) continue;
            if ((flags[k] & towards) && !label.iRestricted) continue;
            if ((flags[k] & KSearchLineAccessOnly) && !label.iAccessOnly) continue;
            if (line.iTo == label.iPredecessor && count > 1) continue;
            if (k < 6) {
                if (iClosed[k].IsSet(static_cast<uint32_t>(label.iNode))) continue;
                iClosed[k].Set(static_cast<uint32_t>(label.iNode));
            }
            if (line.iLevel < iEscapeLevel) {
                raise(iEscapeLevel, line.iLevel + 1, std::max(nodeDistance, label.iCost / 2) + 1500);
                iEscapeLevel = line.iLevel;
                if (iEscapeLevel <= iEscapeGoalLevel) {
                    EndEscape();
                    return 0;
                }
            }
            TNodeRec to;
            if (!iMap->ReadNode(line.iTo, &to)) return KErrMapRead;
            const uint32_t cost = label.iCost + line.iLength;
            const uint32_t d = static_cast<uint32_t>(MapDistance(NodePoint(to), far));
            iEscape.push_back({cost + d, cost, line.iTo, label.iNode, label.iRestricted, label.iAccessOnly});
            std::push_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        }
        if (iEscapeCount % KEscapeSlice == 0) return 1;
    }
    if (!iEscape.empty()) {
        // The limit reached short of the level: every level below widens to
        // the farthest label's reach.
        const TEscapeLabel* farthest = &iEscape[0];
        for (const TEscapeLabel& l : iEscape)
            if (l.iCost > farthest->iCost) farthest = &l;
        TNodeRec pred;
        uint32_t d = 0;
        if (farthest->iPredecessor >= 0 && iMap->ReadNode(farthest->iPredecessor, &pred))
            d = static_cast<uint32_t>(MapDistance(NodePoint(pred), iTargetPoint));
        raise(iEscapeLevel, 1, std::max(d, farthest->iCost / 2) + 1500);
    }
    EndEscape();
    return 0;
}

int32_t CRouteFinder::DirectGoalOnLine(const TSearchPoint& aOrigin, const TSearchPoint& aTarget) {
    const bool shared = (aTarget.iFirst == aOrigin.iFirst && aTarget.iSecond == aOrigin.iSecond) ||
                        (aTarget.iFirst == aOrigin.iSecond && aTarget.iSecond == aOrigin.iFirst);
    if (!shared || !IsLastLeg() || (iMode.iForward && iAlternatives.size() >= 2)) return 0;
    // Metres from a point to one end of its line.
    const auto toward = [](const TSearchPoint& aPoint, int32_t aNode) {
        return aNode == aPoint.iSecond ? aPoint.iPart[1] : aPoint.iPart[0];
    };
    TRouteLabel found{};
    uint32_t best = KUnlimited;
    for (int32_t i = 0; i < iOpen->Count(); ++i) {
        const TRouteLabel* l = iOpen->At(i);
        const int32_t node = static_cast<int32_t>(l->NodeId());
        if (node != aOrigin.iFirst && node != aOrigin.iSecond) continue;
        // The destination must lie between the start and the label's node.
        if (toward(aTarget, node) >= toward(aOrigin, node)) continue;
        const int32_t behind = node == aOrigin.iFirst ? aOrigin.iSecond : aOrigin.iFirst;
        TLineRec line;
        if (LineBetween(behind, node, line) != 0) return KErrMapRead;
        // Priced as the search prices arriving along the target line: the
        // part beyond the destination is given back.
        iPopped = *l;
        int32_t adjust = 0;
        if (!IsGoal(line, behind, &adjust) || adjust < 0 || static_cast<uint32_t>(adjust) > l->iCost) continue;
        const uint32_t net = l->iCost - static_cast<uint32_t>(adjust);
        if (net < best) {
            best = net;
            found = *l;
        }
    }
    if (best == KUnlimited) return 0;
    iBestGoal = found;
    iBestGoalCost = best;
    iGoalNode = static_cast<int32_t>(found.NodeId());
    iGoalLink = static_cast<int32_t>(found.TreeEntry());
    iTree->AddChildren(found.TreeEntry(), 1);
    while (TRouteLabel* l = iOpen->RemoveLast()) {
        DropLabel(*l, this);
        iOpen->Free(l);
    }
    return 1;
}

int32_t CRouteFinder::DirectGoal() {
    const TSearchPoint& o = OriginPoint();
    const TSearchPoint& t = TargetPoint();
    if (t.iKind == TSearchPoint::KOnLine && o.iKind == TSearchPoint::KOnLine) return DirectGoalOnLine(o, t);
    if (t.iKind != TSearchPoint::KNode || o.iKind != TSearchPoint::KOnLine) return 0;
    const auto touches = [&t](const TSearchPoint& aOn) { return t.iNode == aOn.iFirst || t.iNode == aOn.iSecond; };
    if (!touches(o) && (!iMode.iForward || std::none_of(iAlternatives.begin(), iAlternatives.end(), touches)))
        return 0;
    // The seeded labels stand at the ends the line may be driven to (in the
    // search's sense); one on the target node is the goal.
    TRouteLabel found{};
    bool have = false;
    for (int32_t i = 0; i < iOpen->Count(); ++i) {
        const TRouteLabel* l = iOpen->At(i);
        if (static_cast<int32_t>(l->NodeId()) == t.iNode && (!have || l->iCost < found.iCost)) {
            found = *l;
            have = true;
        }
    }
    if (!have) return 0;
    if (IsLastLeg()) {
        iBestGoal = found;
        iBestGoalCost = found.iCost;
        iGoalNode = t.iNode;
        iGoalLink = static_cast<int32_t>(found.TreeEntry());
        iTree->AddChildren(found.TreeEntry(), 1);
    } else {
        int32_t words[CRestrictionPool::KMaxWords];
        const int32_t count = iRestrictions.Read(found.RestrictionChain(), words);
        if (!KeepGoalLabel(found, nullptr, 0, words, count)) return KErrNoMemory;
    }
    while (TRouteLabel* l = iOpen->RemoveLast()) {
        DropLabel(*l, this);
        iOpen->Free(l);
    }
    return 1;
}

// ---------------------------------------------------------------- avoided lines

bool CRouteFinder::IsPointInAvoidedArea(int32_t aArea, const TSearchPoint& aPoint) {
    if (aPoint.iKind != TSearchPoint::KOnLine) {
        TNodeRec rec;
        return iMap->ReadNode(aPoint.iNode, &rec) && iAvoid->IsNodeInArea(aArea, rec);
    }
    TLineRec line;
    line.iFrom = aPoint.iFirst;
    line.iTo = aPoint.iSecond;
    return iAvoid->IsLineInArea(line, aArea) != 0;
}

bool CRouteFinder::IsPointOnAvoidedEntry(int32_t aEntry, const TSearchPoint& aPoint) {
    if (aPoint.iKind != TSearchPoint::KOnLine) {
        // A place of several nodes stands on the road only when every one
        // of them does.
        std::vector<int32_t> nodes = aPoint.iNodes;
        if (nodes.empty()) nodes.push_back(aPoint.iNode);
        for (int32_t n : nodes) {
            TNodeRec rec;
            if (!iMap->ReadNode(n, &rec) || !iAvoid->AreNodeLinesInEntry(rec, aEntry, 1, 1)) return false;
        }
        return true;
    }
    // A point on a line stands on the entry when the entry holds every way
    // the line may be driven from it: a way barred by one-way or by the
    // point's own heading needs no holding.
    const int32_t there = iMap->FindLineIndexAtNode(aPoint.iFirst, aPoint.iSecond);
    const int32_t back = iMap->FindLineIndexAtNode(aPoint.iSecond, aPoint.iFirst);
    const bool holdsThere = there >= 0 && iAvoid->FindRoadInEntry(MakeRoadID(aPoint.iFirst, there), aEntry, nullptr);
    const bool holdsBack = back >= 0 && iAvoid->FindRoadInEntry(MakeRoadID(aPoint.iSecond, back), aEntry, nullptr);
    uint32_t flags = 0;
    TLineRec line;
    if (LineBetween(aPoint.iFirst, aPoint.iSecond, line) == KErrNone) flags = SearchLineFlags(*iMap, line) & 0x18;
    if (flags == 0x18) return holdsThere || holdsBack;
    const bool wantThere = aPoint.iDirection >= 0 && !(flags & KSearchLineNoForward);
    const bool wantBack = aPoint.iDirection <= 0 && !(flags & KSearchLineNoBackward);
    if (!wantThere && !wantBack) return holdsThere || holdsBack;
    return (!wantThere || holdsThere) && (!wantBack || holdsBack);
}

namespace {

// Metres from the point to the area: 0 inside, else to its outline.
int32_t DistanceToArea(const TRect& aRect, const TPoint* aOutline, const TPoint& aPoint) {
    TPoint ring[9];
    int32_t n = 0;
    if (aOutline) {
        if (PointInPolygon(aOutline, 8, aPoint)) return 0;
        for (int32_t i = 0; i < 8; ++i) ring[n++] = aOutline[i];
    } else {
        if (aPoint.x >= aRect.left && aPoint.x <= aRect.right && aPoint.y >= aRect.top && aPoint.y <= aRect.bottom)
            return 0;
        ring[n++] = TPoint(aRect.left, aRect.top);
        ring[n++] = TPoint(aRect.right, aRect.top);
        ring[n++] = TPoint(aRect.right, aRect.bottom);
        ring[n++] = TPoint(aRect.left, aRect.bottom);
    }
    ring[n++] = ring[0];
    return DistanceToPolyline(ring, n, aPoint, nullptr);
}

}  // namespace

void CRouteFinder::CloseAvoidedRoads(const TRoadID* aRoads, int32_t aCount) {
    // A road is closed where the search leaves over it: at its own node
    // forward, at its far node backward.
    for (int32_t i = 0; i < aCount; ++i) {
        TRoadID road = aRoads[i];
        const int32_t node = static_cast<int32_t>(road & KNoTreeEntry);
        const int32_t index = static_cast<int32_t>(road >> 28);
        if (iMode.iForward) {
            if (index < 6) iClosed[index].Set(static_cast<uint32_t>(node));
            continue;
        }
        const int32_t far = iMap->GetRoadEndNode(&road);
        if (far < 0) continue;
        const int32_t back = iMap->FindLineIndexAtNode(far, node);
        if (back >= 0 && back < 6) iClosed[back].Set(static_cast<uint32_t>(far));
    }
    iStats.iLinesRead += aCount;
}

int32_t CRouteFinder::MarkAvoidedAreas() {
    if (!iAvoid || !iSettings->iAvoidListOn) return 0;
    const TPoint& legStart = iMode.iForward ? iOriginPoint : iTargetPoint;
    const TPoint& legEnd = iMode.iForward ? iTargetPoint : iOriginPoint;
    for (int32_t done = 0; done < 4 && iAvoidCursor < iAvoid->AreaCount(); ++done) {
        const int32_t area = iAvoidCursor++;
        if (IsPointInAvoidedArea(area, iPoints[iLeg]) || IsPointInAvoidedArea(area, iPoints[iLeg + 1])) continue;
        TRect rect;
        int32_t corners = 0;
        const TPoint* points = iAvoid->GetArea(area, &rect, &corners);
        const TPoint* outline = corners == 8 && points ? points : nullptr;
        // Far from both ends of the leg only the levels the search may use
        // there need closing.
        int32_t level = std::max(0, iMap->MaxNodeLevel());
        if (MapDistance(rect.left, rect.top, rect.right, rect.bottom) >= 1000) {
            const uint32_t toEnd = static_cast<uint32_t>(DistanceToArea(rect, outline, legEnd));
            const uint32_t toStart = static_cast<uint32_t>(DistanceToArea(rect, outline, legStart));
            while (level > 1 && level < 6 && toEnd >= LegRadius(false, level) && toStart >= LegRadius(true, level))
                --level;
        }
        CAreaResolver* resolver = iMap->NewAreaResolver();
        if (!resolver) return 0;
        // Every line of a node inside the area is closed.
        if (iMap->BeginNodeScan(rect, 0, level, *resolver) == 0) {
            while (TNodeRec* node = iMap->NextNodeInArea(*resolver)) {
                if (!iAvoid->IsNodeInArea(area, *node)) continue;
                for (CFastFlags& set : iClosed) set.Set(static_cast<uint32_t>(node->iId));
                ++iStats.iLinesRead;
            }
        }
        delete resolver;
        // The lines that cross the area without a node in it.
        uint16_t count = 0;
        const TRoadID* crossing = iAvoid->GetAreaRoads(area, &count);
        if (crossing) CloseAvoidedRoads(crossing, count);
    }
    return iAvoidCursor < iAvoid->AreaCount() ? 1 : 0;
}

int32_t CRouteFinder::MarkAvoidedRoads() {
    if (!iAvoid || !iSettings->iAvoidListOn) return 0;
    for (int32_t done = 0; done < 16 && iAvoidCursor < iAvoid->EntryCount(); ++done) {
        const int32_t entry = iAvoidCursor++;
        uint16_t count = 0;
        const TRoadID* roads = iAvoid->GetEntry(entry, nullptr, nullptr, nullptr, &count);
        if (!roads || IsPointOnAvoidedEntry(entry, iPoints[iLeg]) || IsPointOnAvoidedEntry(entry, iPoints[iLeg + 1]))
            continue;
        CloseAvoidedRoads(roads, count);
    }
    return iAvoidCursor < iAvoid->EntryCount() ? 1 : 0;
}

// ---------------------------------------------------------------- open list

void CRouteFinder::DropLabel(TRouteLabel& aLabel, void* aContext) {
    auto* self = static_cast<CRouteFinder*>(aContext);
    self->iRestrictions.FreeChain(aLabel.RestrictionChain());
    if (aLabel.TreeEntry() != KNoTreeEntry) self->iTree->Release(aLabel.TreeEntry());
}

int32_t CRouteFinder::PruneOpenList() {
    if (!iSwitches.iPruning) return 0;
    return iOpen->RemoveFarther(iCutoff, &CRouteFinder::DropLabel, this);
}

TRouteLabel* CRouteFinder::PushLabel(TRouteLabel& aLabel) {
    ++iStats.iPushes;
    if ((iPushCounter++ & 0xFFFF) == 0 && iCutoff < iSummedDistance) PruneOpenList();
    aLabel.SetRestrictionChain(0);
    if (iAttachCount > 0) {
        aLabel.SetRestrictionChain(iRestrictions.Store(iAttach, iAttachCount));
        iAttachCount = 0;
    }
    TRouteLabel* stored = iOpen->Insert(aLabel);
    if (!stored) {
        const bool worst = iOpen->Count() == 0 || iOpen->At(0)->iKey < aLabel.iKey;
        if (!worst) {
            if (PruneOpenList() == 0 && iOpen->Count() > 0) {
                TRouteLabel* largest = iOpen->RemoveAt(0);
                DropLabel(*largest, this);
                iOpen->Free(largest);
            }
            stored = iOpen->Insert(aLabel);
        }
        if (!stored) {
            iRestrictions.FreeChain(aLabel.RestrictionChain());
            return nullptr;
        }
    }
    return stored;
}

int32_t CRouteFinder::PopLabel() {
    for (;;) {
        TRouteLabel* top = iOpen->RemoveLast();
        if (!top) return 1;
        iPopped = *top;
        iOpen->Free(top);
        const uint32_t entry = iPopped.TreeEntry();
        if (iPopped.iKey > iBestGoalCost) {
            DropLabel(iPopped, this);
            if (IsLastLeg()) return 1;
            continue;
        }
        iPendingCount = iRestrictions.Read(iPopped.RestrictionChain(), iPending);
        iRestrictions.FreeChain(iPopped.RestrictionChain());
        if (iSwitches.iPruning && iCutoff < iSummedDistance && iCutoff < iPopped.iDistance) {
            if (entry != KNoTreeEntry) iTree->Release(entry);
            continue;
        }
        const uint32_t k = iPopped.LineIndex();
        const uint32_t from = entry != KNoTreeEntry ? iTree->At(entry).iNode : KNoTreeEntry;
        if (k < 6) {
            if (iClosed[k].IsSet(from)) {
                iTree->Release(entry);
                continue;
            }
            iClosed[k].Set(from);
        }
        iPredecessor = from == KNoTreeEntry ? -1 : static_cast<int32_t>(from);
        iCurrentLevel = static_cast<int32_t>(iPopped.Level());
        iLevelCount = static_cast<int32_t>(iPopped.LevelCount());
        iLabelZones = iPopped.iState & (TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone |
                                        TRouteLabel::KUnpavedZone);
        return 0;
    }
}

void CRouteFinder::OnLabelSettled() {
    if (iPopped.iDistance >= iBestDistance || (iPopped.iState & TRouteLabel::KFerry)) return;
    const uint32_t d = iPopped.iDistance;
    iBestDistance = d;
    if (iHeuristic.iPruning > 0 && iSwitches.iPruning) {
        const uint64_t f = uint64_t(d) * uint32_t(iHeuristic.iPruning);
        iCutoff = static_cast<uint32_t>(std::clamp<uint64_t>(f, uint64_t(d) + iSlack, uint64_t(d) + iCap));
    }
    if (iClosestEntry >= 0 && uint32_t(iClosestEntry) != KNoTreeEntry) iTree->Release(uint32_t(iClosestEntry));
    iClosestEntry = static_cast<int32_t>(iPopped.TreeEntry());
    iClosestNode = static_cast<int32_t>(iPopped.NodeId());
    iClosestCost = iPopped.iCost;
    iTree->AddChildren(iPopped.TreeEntry(), 1);
    const int32_t e = 1000 - static_cast<int32_t>(d / iLegKm);
    if (e > 0 && e * e / 1000 > iProgress) iProgress = e * e / 1000;
}

bool CRouteFinder::StepRepeated(uint32_t aEntry, int32_t aFrom, int32_t aTo) const {
    constexpr int32_t KLookBack = 24;
    int32_t seen = 0;
    uint32_t child = aEntry;
    for (int32_t i = 0; i < KLookBack && child != KNoTreeEntry; ++i) {
        const uint32_t parent = iTree->At(child).Parent();
        if (parent == KNoTreeEntry) break;
        if (iTree->At(parent).iNode == static_cast<uint32_t>(aFrom) &&
            iTree->At(child).iNode == static_cast<uint32_t>(aTo) && ++seen >= 2)
            return true;
        child = parent;
    }
    return false;
}

int32_t CRouteFinder::KeepGoalLabel(TRouteLabel& aLabel, const TLineRec* aLine, uint32_t aLineFlags,
                                    const int32_t* aWords, int32_t aWordCount) {
    if (!iGoalSide) {
        iGoalSide = new CEstimateArray(nullptr, false);
        if (!iGoalSide) return 0;
    }
    for (int32_t i = 0; i < iGoalSide->Count(); ++i) {
        const TRouteLabel* l = iGoalSide->At(i);
        if (l->NodeId() == aLabel.NodeId() && l->TreeEntry() == aLabel.TreeEntry()) return 1;
    }
    TRouteLabel copy = aLabel;
    // The zones the next leg starts in are those this leg's target lies in.
    copy.iState &= ~(TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone);
    copy.iState |= ZoneBitsAt(static_cast<int32_t>(aLabel.NodeId()), nullptr, nullptr, 0, false) &
                   (TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone);
    if (aLine) {
        // The next leg starts at the level of the road it arrives by; off a
        // ferry any level may follow.
        const uint32_t level = RoadClass(*aLine) > 8 ? 5u : std::min<uint32_t>(aLine->iLevel, 5u);
        copy.iState = (copy.iState & ~(TRouteLabel::KLevelMask | TRouteLabel::KUnpavedZone)) | level |
                      ((aLineFlags & KSearchLineUnpaved) ? TRouteLabel::KUnpavedZone : 0);
    }
    // A turn barred after the line into the via still holds on the next leg.
    copy.SetRestrictionChain(aWordCount > 0 ? iRestrictions.Store(aWords, aWordCount) : 0);
    if (!iGoalSide->Insert(copy)) {
        iRestrictions.FreeChain(copy.RestrictionChain());
        return 0;
    }
    iTree->AddChildren(aLabel.TreeEntry(), 1);
    return 1;
}

// ---------------------------------------------------------------- expansion

int32_t CRouteFinder::ExpandSlice() {
    const TRestrictionContext context = RestrictionContext();
    const bool plain = iSwitches.iPlainCost != 0;
    for (int32_t done = 0; done < iSliceExpansions; ++done) {
        if (PopLabel()) return 0;
        ++iStats.iExpansions;
        ++iSettled;
        OnLabelSettled();
        const int32_t node = static_cast<int32_t>(iPopped.NodeId());
        const int32_t cur = iTree->Add(TRouteNode{static_cast<uint32_t>(node), iPopped.TreeEntry()});
        if (cur < 0) return KErrNoMemory;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(node, rec, lines);
        if (count < 0) return KErrMapRead;
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        for (int32_t k = 0; k < count; ++k) flags[k] = SearchLineFlags(*iMap, lines[k]);
        TJunctionInfo junction;
        DescribeJunction(junction, lines, flags, count, iPredecessor);
        junction.iSpeedRecord = static_cast<int32_t>(iPopped.SpeedRecord());
        const int32_t leftHand = iSwitches.iTurnCosts ? iMap->IsLeftHandTraffic(NodePoint(rec)) : 0;
        const bool wasRestricted = (iLabelZones & TRouteLabel::KRestrictedZone) != 0;
        LeaveZones(lines, flags, count);
        const bool inRestricted = (iLabelZones & TRouteLabel::KRestrictedZone) != 0;
        // Just out of a precinct by a footway or a minor way: doubling back
        // sharply onto another kind of road is not a way on from there.
        if (wasRestricted && !inRestricted)
            for (int32_t k = 0; k < count; ++k)
                if (IsSharpTurnOffMinor(junction, k, true)) flags[k] |= 0x18;

        // The label's level: the coarsest road met at the node.
        if (iCurrentLevel != 0) {
            bool ferryBack = false;
            for (int32_t k = 0; k < count; ++k)
                if (lines[k].iTo == iPredecessor && RoadClass(lines[k]) > 8) ferryBack = true;
            if (ferryBack) {
                iCurrentLevel = 5;
            } else {
                const uint32_t against = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
                for (int32_t k = 0; k < count; ++k)
                    if (!(flags[k] & against) && !IsFinallyProhibited(iPending, iPendingCount, k) &&
                        RoadClass(lines[k]) < 9 && lines[k].iLevel < iCurrentLevel)
                        iCurrentLevel = lines[k].iLevel;
            }
        }
        if (count == 0) {
            iTree->Release(static_cast<uint32_t>(cur));
            continue;
        }
        // A dead end allows the way back: no other line may be left over.
        int32_t otherExits = 0;
        for (int32_t k = 0; k < count; ++k)
            if (lines[k].iTo != iPredecessor && IsLineUsable(lines[k], flags[k]) &&
                RoadClass(lines[k]) <= KMaxClassFollowed && !IsFinallyProhibited(iPending, iPendingCount, k))
                ++otherExits;

        const bool walking = iSettings->iRouteType == 3 || iSettings->iRouteType == 4;
        int32_t children = 0;
        bool goalHandled = false;
        const uint32_t incomingFlags = junction.iIncoming >= 0 ? flags[junction.iIncoming] : 0;
        for (int32_t p = 0; p < count; ++p) {
            TLineRec& line = lines[p];
            const uint32_t f = flags[p];
            const int32_t cls = RoadClass(line);
            if (cls > KMaxClassFollowed) continue;
            const int32_t admit = AdmitLine(line, f);
            if (admit == 0) continue;
            // Inside the precinct, a sharp turn off a footway onto another
            // kind of road is not taken; nor is one over a closed line into
            // the target's precinct unless that line is a real road.
            if (inRestricted && IsSharpTurnOffMinor(junction, p, true)) continue;
            if (admit == 2 && !inRestricted && !IsLineUsable(line, f) && IsSharpTurnOffMinor(junction, p, false))
                continue;
            if (iSettings->iAvoidFerry && (cls == 9 || cls == 10)) continue;
            if (iSettings->iAvoidToll == 1 && (f & KSearchLineToll)) continue;
            if (iSettings->iCarPool == 1 && (f & KSearchLineCarPool)) continue;
            if (line.iTo == iPredecessor && count > 1) {
                // Walkers turn round only on the line they set out from;
                // vehicles only where nothing else is left.
                if (walking ? !IsOriginLineNode(node) && !IsOriginLineNode(line.iTo) : otherExits > 0) continue;
            }
            if (p < 6 && iClosed[p].IsSet(static_cast<uint32_t>(node))) continue;
            // A way into the target's zone is not held back by the hierarchy.
            const int32_t level = admit == 2 ? 0 : line.iLevel;
            if (cls < 9 && level > iMinLevel && level > iCurrentLevel && level < 6) {
                const uint32_t r = iTargetRadii.iRadius[level];
                if (r != KUnlimited && uint64_t(line.iLength) + r < iPopped.iDistance && iLevelCount < level)
                    continue;
            }
            // Junction links: a chain of them may not come back to a node it
            // passed.
            int32_t repeats = 0;
            if (f & KSearchLineJunctionLink) {
                const int32_t q = static_cast<int32_t>(iPopped.LinkRepeats());
                if (q >= 2) {
                    bool loop = false;
                    uint32_t e = static_cast<uint32_t>(cur);
                    for (int32_t i = 0; i < q && e != KNoTreeEntry && !loop; ++i) {
                        if (iTree->At(e).iNode == static_cast<uint32_t>(line.iTo)) loop = true;
                        e = iTree->At(e).Parent();
                    }
                    if (loop) continue;
                }
                repeats = q == 0 ? (iPendingCount > 0 ? 1 : 0) : std::min(q + 1, 15);
            }
            // Pending restriction words of the label.
            TRestrictionOutcome outcome;
            ApplyPendingRestrictions(iPending, iPendingCount, p, context, outcome);
            if (outcome.iSkip) continue;
            // Several restrictions in play can keep a loop alive: a step
            // already taken twice among the last 24 is not taken again.
            if (iPendingCount > 1 && StepRepeated(static_cast<uint32_t>(cur), node, line.iTo)) continue;
            iAttachCount = 0;
            for (int32_t i = 0; i < outcome.iAttached; ++i) iAttach[iAttachCount++] = outcome.iAttach[i];
            const uint32_t lineIndex = outcome.iUntracked ? KNoLineIndex : static_cast<uint32_t>(p);
            // The line's own words.
            if (iSwitches.iTurnRestrictions && line.iData && (line.iFlags & KLineHasTurnCodes)) {
                const auto* codes = static_cast<const uint32_t*>(line.iData);
                for (int32_t i = 0; i < line.iCount && iAttachCount < TRestrictionOutcome::KMaxWords; ++i) {
                    const uint32_t next = (codes[i] >> 4) & 0xF;
                    if (iSwitches.iFinalRestrictionsOnly && next != 0 && next <= 13) continue;
                    iAttach[iAttachCount++] = static_cast<int32_t>(codes[i]);
                }
            }
            TNodeRec to;
            if (!iMap->ReadNode(line.iTo, &to)) return KErrMapRead;
            const uint32_t distance = static_cast<uint32_t>(MapDistance(NodePoint(to), iTargetPoint));
            if (iSwitches.iPruning && iCutoff < distance && cls < 9 && iStats.iLinesRead > KFarAwayLines) continue;
            int32_t levelCount = iLevelCount;
            if (cls < 9 && level > iMinLevel && level > iCurrentLevel && level < 6) {
                const uint32_t d1 = static_cast<uint32_t>(MapDistance(NodePoint(to), iOriginPoint));
                const uint32_t d2 = distance;
                if (d2 > iTargetRadii.iRadius[level] && d1 > iOriginRadii.iRadius[level]) continue;
                levelCount = level;
                for (int32_t k = level + 1; k <= 5 && d1 <= iOriginRadii.iRadius[k]; ++k) levelCount = k;
            }
            // The transition's cost (none inside a city via's radius, where
            // every road is priced alike).
            const bool nearGoal = (iPopped.iState & TRouteLabel::KNearGoal) != 0;
            int32_t h = outcome.iCost;
            int32_t timePart = outcome.iTime;
            int32_t turnTime = 0;
            TTurnCost turn;
            int32_t turnCost = TurnCharge(junction, p, leftHand, h, &turnTime, &turn);
            int32_t ramp = 0;
            const int32_t rampIn = static_cast<int32_t>(iPopped.RampState());
            const int32_t rampLevel = iSettings->iPenalty[4];
            if (iSwitches.iRampPenalty && rampLevel > 10 && turn.iEvaluated && junction.iIncoming >= 0) {
                const int32_t w = turn.iSector;
                const TLineRec& in = lines[junction.iIncoming];
                const uint32_t oneWayOut = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
                const uint32_t oneWayIn = iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward;
                if (w >= 1 && w <= 3 && rampIn != 0) {
                    // Back onto the road a link left: the turn undoes the one
                    // onto the link.
                    bool undo = false;
                    if ((f & 0x18) == oneWayOut) {
                        undo = w + rampIn == 4;
                        int32_t stop = -1;
                        if (!undo && (w + rampIn == 3 || w + rampIn == 5))
                            undo = MatchPreviousSector(in, turn.iLeftHand, &stop) == 0 && stop == line.iSector;
                    }
                    if (undo) {
                        const int32_t add = (rampLevel - 10) * iTurnParams.iSecondUnit;
                        h += add;
                        if (iMode.iTimeDependent) timePart += add;
                    }
                } else if (w >= 1 && w <= 3 && (f & KSearchLineJunctionLink) && (incomingFlags & 0x18) == oneWayIn) {
                    ramp = w;
                } else if (w == 0 && rampIn != 0 && (f & KSearchLineJunctionLink)) {
                    ramp = rampIn;
                }
            }
            if (iSwitches.iUTurnThroughLinks && turn.iRamp && junction.iIncoming >= 0) {
                const int32_t charge = UTurnThroughLinks(lines[junction.iIncoming], turn.iSector);
                if (charge >= 0) turnCost = TurnCharge(junction, p, leftHand, h, &turnTime, &turn, charge);
            }
            h += turnCost;
            timePart += turnTime;
            // Near the goal every road is priced alike, but leaving a toll
            // road is still charged.
            if (nearGoal) h = timePart = 0;
            if (iSettings->iAvoidToll && (incomingFlags & KSearchLineToll) && !(f & KSearchLineToll))
                h += iMode.iShortest ? 1000 : 30000;

            TRouteLabel label{};
            label.iCost = iPopped.iCost + iCalc->LineCost(line, iPopped.iTime, nearGoal) + static_cast<uint32_t>(h);
            if (iMode.iTimeDependent) label.iTime = PartTime(line, line.iLength, iPopped.iTime) + timePart;
            label.iDistance = distance;
            label.iKey = iHeuristic.Key(label.iCost, distance, plain);
            label.SetTreeLink(static_cast<uint32_t>(cur), lineIndex);
            label.SetNode(static_cast<uint32_t>(line.iTo), static_cast<uint32_t>(repeats));
            label.iLinesRef = to.iLineOffset;
            label.iState = PackState(iCurrentLevel, cls > 8, levelCount, iMinLevel, ramp) | iLabelZones |
                           (nearGoal ? TRouteLabel::KNearGoal : 0);
            if (iMode.iTruckEnergy)
                label.iState |= static_cast<uint32_t>(SpeedRecord(line, iPopped.iTime) / 2) << TRouteLabel::KSpeedShift;

            // The goal.
            int32_t adjust = 0;
            if (IsGoal(line, node, &adjust)) {
                goalHandled = true;
                const uint32_t net = label.iCost - static_cast<uint32_t>(adjust);
                if (IsLastLeg()) {
                    if (net < iBestGoalCost) {
                        // A better goal from the same node (a place of
                        // several nodes) keeps the claim the first one made.
                        if (iGoalLink != cur) {
                            if (iGoalLink >= 0) iTree->Release(static_cast<uint32_t>(iGoalLink));
                            ++children;
                        }
                        iBestGoal = label;
                        iBestGoalCost = net;
                        iGoalAlternative = iMatchedAlternative;
                        iGoalNode = line.iTo;
                        iGoalLink = cur;
                        iBestDistance = 0;
                        iProgress = 1000;
                        iCutoff = iSlack;
                    }
                    iAttachCount = 0;
                    continue;
                }
                // The end of an intermediate leg: the label waits for the next
                // leg; the best arrival so far bounds this leg's search.
                const int32_t words = iAttachCount;
                iAttachCount = 0;
                if (!OnGoalNear(label, line, node, static_cast<uint32_t>(cur), adjust, iAttach, words))
                    return KErrNoMemory;
                continue;
            }
            if (!IsLastLeg() && iNearGoalRadius > 0 && !nearGoal && distance <= iNearGoalRadius && line.iLevel <= 3 &&
                RoadForm(line) < 3) {
                if (!OnGoalNear(label, line, f)) return KErrNoMemory;
                label.iState |= TRouteLabel::KNearGoal;
            }
            if (!PushLabel(label)) continue;
            ++children;
        }
        if (children > 0)
            iTree->AddChildren(static_cast<uint32_t>(cur), children);
        else if (!goalHandled || iTree->At(static_cast<uint32_t>(cur)).Children() == 0)
            iTree->Release(static_cast<uint32_t>(cur));
        iStats.iPeakMemory = std::max(iStats.iPeakMemory, MemoryInUse());
    }
    if (iStats.iLinesRead > iBudget) RelaxHeuristic();
    return 1;
}

// ---------------------------------------------------------------- state machine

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
