// What the route search pays for a line: the junction a label stands at,
// the turn charges, the line speeds and part costs, the usable lines, and
// the distance estimate with the top speed it is measured by.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/active/UncheckedCopy.h"
#include "routing/Avoid.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"

namespace {

// The speed a line of the kind is priced at when it has no speed of its own.
int32_t KindSpeed(const CLineSpeedSettings& aSpeeds, int32_t aKind, int32_t aCap) {
    // The floor comes last, so a cap below KMinSpeed still gives KMinSpeed. aKind packs the class
    // in the low four bits and the form above them: 0x22 is class 2, form 2.
    return std::max(LowerTo(aSpeeds.ClassSpeed(static_cast<uint8_t>(aKind), 0), aCap), KMinSpeed);
}

}  // namespace

// The record keeps pointers to the caller's arrays, not copies, so both must outlive it.
// ExpandSlice later closes lines in the same flag array, and the counts made here do not follow
// that.
void CRouteFinder::DescribeJunction(TJunctionInfo& aOut, const TLineRec* aLines, uint32_t* aFlags, int32_t aCount,
                                    int32_t aPrevious) const {
    ResetRecord(aOut);
    aOut.iLines = aLines;
    aOut.iFlags = aFlags;
    aOut.iCount = aCount;
    // In a backward search a line is driven towards the node the search leaves, so the two
    // direction bits swap roles.
    const uint32_t against = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
    const uint32_t along = iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward;
    for (int32_t k = 0; k < aCount; ++k) {
        const uint32_t f = aFlags[k];
        // Of parallel lines back to the predecessor the first is taken. Its sector points away
        // from the node, so half a circle is taken off to give the heading of arrival: sector 1
        // becomes (1 - 4) & 7 = 5.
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
    // Sectors are eighths of a circle and 0 is straight on. Heading 7 with an outgoing sector 2
    // gives (2 - 7) & 7 = 3, which counts as sharp, as do the half turn 4 and its other neighbour
    // 5.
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

// aOut indexes the junction's lines. ExpandSlice may price the same line twice, the second time
// with aUTurn set from what the first result showed; the second call replaces both the record and
// the time.
int32_t CRouteFinder::TurnCharge(const TJunctionInfo& aJunction, int32_t aOut, int32_t aLeftHand,
                                 int32_t aTransition, int32_t* aTime, TTurnCost* aResult, int32_t aUTurn) {
    if (aTime) *aTime = 0;
    // The turn is evaluated straight into the caller's record (the
    // evaluation sets it afresh).
    TTurnCost& r = aResult ? *aResult : iTurnScratch;
    // Without an incoming line there is no turn to price. The record is still reset, because
    // ExpandSlice reuses one for all lines and reads it afterwards; a stale one would bring in the
    // previous line's turn.
    if (aJunction.iIncoming < 0 || !iSwitches.iTurnCosts) {
        ResetRecord(r);
        return 0;
    }
    const TLineRec& in = aJunction.iLines[aJunction.iIncoming];
    const TLineRec& out = aJunction.iLines[aOut];
    TTurnPair pair;
    pair.iOutgoing = aOut;
    // A backward search comes in over the line that is driven after the junction, so class and
    // form swap sides. The flags stay in search order.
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
    EvaluateTurn(r, iTurnParams, aJunction, pair, aLeftHand, aTransition, aUTurn);
    if (aTime) *aTime = r.iTime;
    return r.iCost;
}

int32_t CRouteFinder::SpeedRecord(const TLineRec& aLine, int32_t aTime) {
    TLineRec line = aLine;
    // ExpandSlice stores half of this in the label's state: 126 / 2 = 63, the largest value six
    // bits hold.
    return std::min(126, iCalc->LineSpeed(line, aTime));
}

bool CRouteFinder::IsLineUsable(const TLineRec& aLine, uint32_t aFlags) const {
    return IsLineUsableIn(aLine, aFlags, iMode.iForward != 0);
}

// The mode is also part of the cache test in ReadLines, so lines read in one mode are not handed
// out for another.
uint32_t CRouteFinder::LineReadMode() const {
    if (iSettings->iRouteType == 3) return ELineReadPlain;
    return iMode.iForward ? ELineReadSecondTurnCodes : ELineReadTurnCodes;
}

namespace {

// A slot is found by masking the node number with the size minus one, which needs a power of two:
// node 5000 goes to line slot 5000 & 4095 = 904. Nodes sharing a slot displace each other.
constexpr size_t KLineSlots = 4096;  // powers of two
constexpr size_t KNodeSlots = 16384;

}  // namespace

// Tries the line cache, then the node cache, then the map. An entry counts only while its stamp
// equals iLineCacheRun, so changing that number voids both caches without clearing them.
bool CRouteFinder::ReadNodeRecord(int32_t aNode, TNodeRec* aOut) {
    if (!iLineCache.empty()) {
        const TLineSlot& slot = iLineCache[static_cast<uint32_t>(aNode) & (KLineSlots - 1)];
        if (slot.iRun == iLineCacheRun && slot.iRec.iId == aNode) {
            CopyForward(aOut, &slot.iRec, 1);
            return true;
        }
    }
    if (iNodeCache.size() != KNodeSlots) iNodeCache.assign(KNodeSlots, TNodeSlot{});
    TNodeSlot& slot = iNodeCache[static_cast<uint32_t>(aNode) & (KNodeSlots - 1)];
    if (slot.iRun == iLineCacheRun && slot.iRec.iId == aNode) {
        CopyForward(aOut, &slot.iRec, 1);
        return true;
    }
    if (!iMap->ReadNode(aNode, aOut)) return false;
    // Stamped only after the map read succeeded, so a failed read leaves the slot's older entry
    // whole.
    slot.iRun = iLineCacheRun;
    CopyForward(&slot.iRec, aOut, 1);
    return true;
}

int32_t CRouteFinder::LeftHandAt(const TNodeRec& aRec) {
    if (iLineCache.empty()) return iMap->IsLeftHandTraffic(NodePoint(aRec));
    TLineSlot& slot = iLineCache[static_cast<uint32_t>(aRec.iId) & (KLineSlots - 1)];
    // The slot can belong to another node even straight after ReadLines, which does not store
    // every node; the map is then asked each time.
    if (slot.iRun != iLineCacheRun || slot.iRec.iId != aRec.iId) return iMap->IsLeftHandTraffic(NodePoint(aRec));
    if (slot.iLeftHand >= 0) return slot.iLeftHand;
    const int32_t leftHand = iMap->IsLeftHandTraffic(NodePoint(aRec));
    // A negative answer is returned but not stored, since -1 in the slot means not asked yet.
    if (leftHand >= 0) slot.iLeftHand = leftHand;
    return leftHand;
}

// Returns the number of lines, or a negative error. aLines needs room for KMaxNodeLines records.
int32_t CRouteFinder::ReadLines(int32_t aNode, TNodeRec& aRec, TLineRec* aLines) {
    const uint32_t readType = LineReadMode();
    if (iLineCache.size() != KLineSlots) iLineCache.assign(KLineSlots, TLineSlot{});
    TLineSlot& slot = iLineCache[static_cast<uint32_t>(aNode) & (KLineSlots - 1)];
    if (slot.iRun == iLineCacheRun && slot.iRec.iId == aNode && slot.iReadType == readType) {
        CopyForward(&aRec, &slot.iRec, 1);
        CopyForward(aLines, slot.iLines, slot.iCount);
        return slot.iCount;
    }
    if (!ReadNodeRecord(aNode, &aRec)) return KErrMapRead;
    const int32_t count = iMap->ReadNodeLines(aRec, readType, aLines, KMaxNodeLines);
    if (count < 0) return KErrMapRead;
    // Nodes with too many lines, or with a line carrying iData or iPointAttrs, are not cached. A
    // hit therefore never returns an iData pointer kept from an earlier read.
    bool plain = count <= TLineSlot::KLines;
    for (int32_t k = 0; k < count && plain; ++k) plain = !aLines[k].iData && !aLines[k].iPointAttrs;
    if (plain) {
        slot.iRun = iLineCacheRun;
        slot.iReadType = readType;
        CopyForward(&slot.iRec, &aRec, 1);
        slot.iCount = count;
        slot.iLeftHand = -1;
        CopyForward(slot.iLines, aLines, count);
    }
    return count;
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
    // The length field has 16 bits; without the clamp a part of 70000 would wrap to 4464.
    part.iLength = static_cast<uint16_t>(std::clamp(aPart, 0, 65535));
    return iCalc->LineCost(part, aTime);
}

int32_t CRouteFinder::PartTime(TLineRec& aLine, int32_t aPart, int32_t aTime) {
    // The speed is taken once, at the time the part is entered, and kept at 1 or more for the
    // division. For metres and km/h the result is in hundredths of a second: 1000 m at 50 adds
    // 360000 / 50 = 7200.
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
        // Without a figure from the map, every form from 0 to 5 is tried with each followed class
        // from 1 up. Class 0 is outside the loop and joins below.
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

// Has to run after a change of the percentage, the shortest mode or iMaxSpeed, so ComputeMaxSpeed
// comes before it.
void CRouteFinder::UpdateHeuristic() { iHeuristic.Update(iHeuristic.iPercent, iMode.iShortest != 0, iMaxSpeed); }

// Called when the lines read pass iBudget. It works out a floor for the estimate's percentage from
// the progress and the remaining distance, and lowers the percentage by at most one step. Each way
// out raises iBudget, which spaces the calls.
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
        // Here x lies between h5 and b, so the divisor can be zero but not negative. In Europe,
        // with h5 = 2000, b = 12000 and x = 7000, the floor is 5000 * 9 / 10000 + 84 = 88.
        const int32_t e = europe ? 84 : 92;
        if (iMode.iShortest)
            d = std::max<int32_t>(e, std::min<int32_t>(98, static_cast<int32_t>(x / 100) + 84));
        else
            d = std::max<int32_t>(e, static_cast<int32_t>((static_cast<int64_t>(x) - h5) * (93 - e) /
                                                              std::max<int64_t>(1, int64_t(b) - h5)) +
                                         84);
    }
    // The step only shrinks: as the search nears the target, the next lowering comes after fewer
    // lines.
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
    // The product needs 64 bits, and std::clamp needs iSlack to be no larger than iCap. Once a
    // goal has set the distance to 0, the cutoff comes out as iSlack, the value ExpandSlice gave
    // it.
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
    // The open labels still carry keys made with the old percentage. They must all be recomputed,
    // or they would be ordered wrongly against labels pushed from now on.
    iOpen->Rekey(
        [](const TRouteLabel& aLabel, const void* aContext) {
            const auto* c = static_cast<const TKeyContext*>(aContext);
            return c->iHeuristic->Key(aLabel.iCost, aLabel.iDistance, c->iPlain);
        },
        &context);
    iBudget += iBudgetStep;
}
