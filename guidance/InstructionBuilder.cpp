/*
 * Builds the instruction list of one bound route in slices that can stop and resume. Bind sets the
 * route and map, BeginBuild gets the buffers and appends the start instruction, and StepBuild then
 * carries the instruction pass and the road-information pass forward from their stored positions
 * until iDone is set. The passes are separate classes that work on this builder's members and call
 * back into it for arrivals, distances and the walking state. Whether a build was abandoned is
 * read from the instruction count and iDone, so the work buffers have to be released before the
 * list is cleared.
 */
#include "guidance/InstructionBuilder.h"

#include <algorithm>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

constexpr int32_t KNodeLineSlots = 25;
constexpr uint32_t KClosedToCars = 0x18;
constexpr uint32_t KForkLine = 0x100;
constexpr uint32_t KUrbanLine = 0x01;
constexpr int32_t KTravelWalking = 3;
constexpr int32_t KTravelCycling = 4;

bool IsArrival(uint8_t aCode) {
    return aCode == KPhraseArrive || aCode == KPhraseArriveRight || aCode == KPhraseArriveLeft;
}

} // namespace

// ReleaseWorkBuffers may leave the workspace buffers in place for a next build, so they are freed
// here in any case.
CInstructionBuilder::~CInstructionBuilder() {
    ReleaseWorkBuffers();
    Clear();
    SysFree(iNodeLines);
    iWorkspace.FreeBuffers();
}

// Later calls keep the buffer from the first one; it outlives single builds and is freed in the
// destructor.
int32_t CInstructionBuilder::AllocateNodeLines() {
    if (iNodeLines) return KErrNone;
    iNodeLines = static_cast<TLineRec*>(SysAlloc(sizeof(TLineRec) * KNodeLineSlots));
    return iNodeLines ? KErrNone : KErrNoMemory;
}

// The work buffers go first: whether a build was abandoned is told by the
// instructions it holds.
void CInstructionBuilder::Bind(CRouteBase& aRoute, MGuidanceMap& aMap) {
    ReleaseWorkBuffers();
    Clear();
    iKeptInstructions = nullptr;
    iKeptRoadInfos = nullptr;
    iRoute = &aRoute;
    iMap = &aMap;
    iDone = 0;
}

// The route and map stay bound, so BeginBuild can be called again without Bind.
void CInstructionBuilder::ClearBuild() {
    ReleaseWorkBuffers();
    Clear();
    iKeptInstructions = nullptr;
    iKeptRoadInfos = nullptr;
    iDone = 0;
}

void CInstructionBuilder::ReleaseWorkBuffers() {
    SysFree(iArms);
    iArms = nullptr;
    // An abandoned build gives its junction buffers back; a finished or an
    // empty builder keeps them for the next build.
    if (Count() > 0 && !iDone) iWorkspace.FreeBuffers();
}

// Mode 0 stands in when there is no route or the route has no settings, and the callers here then
// treat it as driving.
int32_t CInstructionBuilder::TravelMode() const {
    const CRouteSettings* settings = iRoute ? iRoute->Settings() : nullptr;
    return settings ? settings->RouteType() : 0;
}

// Both bits of the mask must be set; a road with only 0x08 or only 0x10 is not counted as closed.
bool CInstructionBuilder::IsClosedToCars(int32_t aNode) const {
    return (iRoute->Node(aNode).iLineFlags & KClosedToCars) == KClosedToCars;
}

// Can restart a bound builder at any time, since it first drops the old build. The kept arrays are
// borrowed, not copied, so they must outlive the build.
int32_t CInstructionBuilder::BeginBuild(const CRoadInfoArray* aKeptRoadInfos,
                                        const CInstructionArray* aKeptInstructions, int32_t aMode) {
    ReleaseWorkBuffers();
    Clear();
    // An empty array is stored as null, so the null test alone tells whether there is kept data.
    iKeptInstructions = aKeptInstructions && aKeptInstructions->Count() > 0 ? aKeptInstructions : nullptr;
    iKeptRoadInfos = aKeptRoadInfos && aKeptRoadInfos->Count() > 0 ? aKeptRoadInfos : nullptr;
    iDone = 0;
    if (!iRoute || !iMap || iRoute->NodeCount() < 2) return KErrNotFound;
    iNodeCount = iRoute->NodeCount();
    iWorkspace.Bind(iMap, iRoute);
    iArms = static_cast<TJunctionArm*>(SysAlloc(sizeof(TJunctionArm) * KMaxJunctionArms));
    if (!iArms) {
        ClearBuild();
        return KErrNoMemory;
    }
    iNodePosition = 0;
    iRoadInfoPosition = 0;
    // Remembers which buffer groups were there before, so that a failed allocation gives back only
    // the new ones. Holding group 1 and failing with groups 1 and 2 held releases just 2. The list
    // is still empty at this point, so ClearBuild leaves the older groups alone.
    const int32_t held = iWorkspace.HeldGroups();
    if (iWorkspace.AllocateBuffers(TJunctionWorkspace::KGroupAll) < 0) {
        iWorkspace.ReleaseBuffers(iWorkspace.HeldGroups() & ~held);
        ClearBuild();
        return KErrNoMemory;
    }
    // From here on the list is not empty, which is what lets ReleaseWorkBuffers recognise an
    // abandoned build.
    if (AddStartInstruction() != KErrNone) {
        ClearBuild();
        return KErrNoMemory;
    }
    iUnitMode = aMode;
    // Starting at 2 rather than 0 means that a route which begins on roads closed to cars gets no
    // arrival there: UpdateWalkingState adds one only when it comes from state 0.
    iWalkingState = 2;
    return KErrNone;
}

// A finished pass sets its position to n, so later calls go straight to the next one, and a call
// after the end returns 1 again. With 200 nodes, node 50 reports 12 in the first pass and 62 in
// the second. On a negative code aProgress is not written and the build is not cleared.
int32_t CInstructionBuilder::StepBuild(int32_t& aProgress) {
    const int32_t n = iNodeCount;
    if (n < 2) return KErrNotFound;
    while (iNodePosition < n) {
        const int32_t r = GenerateStep();
        if (r < 0) return r;
        if (r == 0) {
            aProgress = iNodePosition * 50 / n;
            return 0;
        }
        iNodePosition = n;
    }
    while (iRoadInfoPosition < n) {
        const int32_t r = RoadInfoStep();
        if (r < 0) return r;
        if (r == 0) {
            aProgress = iRoadInfoPosition * 50 / n + 50;
            return 0;
        }
        iRoadInfoPosition = n;
    }
    iDone = 1;
    aProgress = 100;
    return 1;
}

// The two passes are the instruction generator's and the road-information
// pass's (InstructionGenerator.h, RoadInformation.h).
int32_t CInstructionBuilder::GenerateStep() { return TInstructionGenerator(*this).GenerateStep(); }

int32_t CInstructionBuilder::RoadInfoStep() { return TRoadInfoPass(*this).RoadInfoStep(); }

// Has to be called node by node along the route, because the change from state 0 to a closed road
// is what triggers the arrival. Walking keeps state 0 yet returns 1, since the whole route is on
// foot.
int32_t CInstructionBuilder::UpdateWalkingState(int32_t aNode) {
    const int32_t mode = TravelMode();
    if (mode == KTravelWalking || !IsClosedToCars(aNode)) {
        iWalkingState = 0;
    } else if (mode == KTravelCycling) {
        // Cyclists may go on along a road closed to cars, so the state changes without an arrival.
        if (iWalkingState == 0) iWalkingState = 2;
    } else {
        const int32_t vias = iRoute->ViaCount();
        // A last via point at or after this node means the journey continues beyond the closed
        // roads, so no arrival is given and the state becomes 2.
        const bool viaBeyond = vias > 0 && iRoute->Via(vias - 1).iNodeIndex >= aNode;
        if (iWalkingState == 0 && Count() >= 1 && !viaBeyond) {
            // The driving part ends where the roads closed to cars begin.
            TInstruction& last = iInstructions[Count() - 1];
            // When the latest manoeuvre already ends here, it is turned into the arrival, so that
            // two instructions do not compete for the same spot.
            if (last.iEndNodeIndex == aNode) {
                const TRouteNodeInfo& node = iRoute->Node(aNode);
                const int32_t bearing = MapBearing(TPoint(node.iX, node.iY), iRoute->DestinationPointOnRoad());
                // The destination's side comes from its bearing against the heading of the road
                // before: 100 against 90 gives 10, on the right. An angle of 0 counts as left.
                const int32_t s = NormaliseAngle(bearing - iRoute->Node(std::max(aNode, 1) - 1).iHeadingOut);
                last.iFarPhrase = last.iThenPhrase = KPhraseNone;
                last.iNearPhrase = last.iType = s >= 1 ? KPhraseArriveRight : KPhraseArriveLeft;
            } else if (AddArrivalInstruction(0) == KErrNone) {
                // AddArrivalInstruction fills in the end of the route; the indices are moved back
                // to the node where driving stops.
                TInstruction& added = iInstructions[Count() - 1];
                added.iNodeIndex = added.iEndNodeIndex = added.iRoadNodeIndex = aNode;
            }
            // Set even if the arrival could not be added, so the next closed node does not try
            // again.
            iWalkingState = 1;
        }
        if (iWalkingState == 0) iWalkingState = 2;
    }
    return mode == KTravelWalking || iWalkingState != 0 ? 1 : 0;
}

// Appended without placement, as no instruction comes before it.
int32_t CInstructionBuilder::AddStartInstruction() {
    TInstruction x;
    const TPoint start = iRoute->DeparturePointOnRoad();
    x.iArea = TRect(start.x, start.y, start.x, start.y);
    x.iFarPhrase = x.iNearPhrase = x.iThenPhrase = KPhraseNone;
    x.iType = KPhraseDepart;
    return iInstructions.Append(x);
}

// Needs at least two route nodes, which BeginBuild ensures, because the road node is the last but
// one.
int32_t CInstructionBuilder::AddArrivalInstruction(int32_t aPedestrian) {
    const int32_t n = iRoute->NodeCount();
    TInstruction x;
    const TPoint end = iRoute->DestinationPointOnRoad();
    x.iArea = TRect(end.x, end.y, end.x, end.y);
    x.iNodeIndex = x.iEndNodeIndex = n - 1;
    x.iRoadNodeIndex = n - 2;
    x.iFarDistance = 0;
    x.iFinalDistance = 30;
    x.iNearDistance = StepDistance(aPedestrian ? 50 : 200, 1);
    x.iFarPhrase = KPhraseNone;
    const int32_t side = iRoute->DestinationSide();
    x.iType = side == 1 ? KPhraseArriveLeft : side == 0 ? KPhraseArriveRight : KPhraseArrive;
    x.iNearPhrase = x.iType;
    // If driving has already ended with an arrival and nothing followed it, the second arrival
    // stays in the list but its near phrase is dropped, so the driver does not hear it twice.
    if (iWalkingState == 1 && Count() > 0 && IsArrival(iInstructions[Count() - 1].iType)) x.iNearPhrase = KPhraseNone;
    x.iThenPhrase = KPhraseNone;
    x.iSector = 0;
    x.iFlags = aPedestrian ? KInstructionOnFoot : 0;
    if (PlaceInstruction(x, 1) != KErrNone) return KErrMapRead;
    return iInstructions.Append(x);
}

// Maps the type to the phrase for the early announcement; exits 14 and 17 share 33, while 90 to 92
// and 95 to 97 use their own code. The last two branches cancel the far distance, and a type not
// listed leaves phrase and distance unchanged. New type codes need an entry here.
void CInstructionBuilder::SetFarPhrase(TInstruction& aInstruction) const {
    const uint8_t t = aInstruction.iType;
    uint8_t& far = aInstruction.iFarPhrase;
    if (t == 3) far = 28;
    else if (t >= 4 && t <= 6) far = 29;
    else if (t == 7) far = 30;
    else if (t >= 8 && t <= 10) far = 31;
    else if (t == 11 || t == 12) far = 32;
    else if (t == 14 || t == 17) far = 33;
    else if (t == 15 || t == 18) far = 34;
    else if (t == 16 || t == 19) far = 35;
    else if (t == 53) far = 55;
    else if (t == 54) far = 56;
    else if ((t >= 90 && t <= 92) || (t >= 95 && t <= 97)) far = t;
    else if (IsArrival(t) || (t >= 58 && t <= 61)) {
        far = KPhraseNone;
        aInstruction.iFarDistance = 0;
    } else if (t == KPhraseStraight || (t >= 20 && t <= 26) || t == 50) {
        aInstruction.iFarDistance = 0;
    }
}

// Works from the road before the junction, the one being driven when the announcement is made.
// Type, near phrase and flags must already be set.
void CInstructionBuilder::SetNearAndFarDistances(TInstruction& aInstruction) {
    TInstruction& x = aInstruction;
    x.iFarDistance = 0;
    const int32_t mode = TravelMode();
    // On foot, by bicycle and for a U-turn there is no early announcement; a U-turn by car also
    // gets a near distance of 0.
    if (mode == KTravelWalking || mode == KTravelCycling || x.iNearPhrase == KPhraseTryUTurn) {
        x.iNearDistance = mode == KTravelWalking ? StepDistance(35, 0) : mode == KTravelCycling ? StepDistance(70, 0) : 0;
        x.iFarPhrase = KPhraseNone;
        return;
    }
    const TRouteNodeInfo& before = iRoute->Node(std::max(x.iNodeIndex - 1, 0));
    const int32_t f = before.iClass >> 4, c = before.iClass & 0xF;
    const bool urbanMap = iMap->IsEuropeMap() || iMap->IsInTaiwan(iMap->MapCentre());
    // The urban bit is used only on European maps and on maps centred in Taiwan; elsewhere the
    // longer distances apply.
    const bool u = urbanMap && (before.iLineFlags & KUrbanLine);
    const bool metric = IsMetricMode(), miles = IsMileMode();
    int32_t nearBase = 0, direction = 0, far = 0;
    bool fixed = false;
    const auto set = [&](int32_t aNear, int32_t aDirection, int32_t aFar, bool aFixed) {
        nearBase = aNear, direction = aDirection, far = aFar, fixed = aFixed;
    };
    const bool f01 = f == 0 || f == 1;
    // The first matching row wins, so forms 4 and 5 are settled before any class is looked at.
    // Class byte 0x14 outside North America gives near 500 and far 800, or 200 and 400 when urban,
    // with the near distance fixed.
    if (iMap->IsNorthAmericanMap()) {
        if (f == 4) set(800, 0, 1600, true);
        else if (f == 5) set(800, 0, 0, true);
        else if (c == 0) set(metric ? 1000 : 800, 0, metric ? 3000 : 3200, f01);
        else if (c <= 3 && f == 0) set(metric ? 1000 : 800, 0, metric ? 3000 : 3200, true);
        else if (c <= 3 && f == 1) set(800, 0, 1600, true);
        else if (c <= 3) set(800, 0, 0, false);
        else if (c == 4 && f == 0) set(800, 0, 1600, true);
        else if (c <= 6 && f == 1) set(400, 0, 800, true);
        else if (c <= 6) set(400, 0, 0, f == 0);
        else set(400, 0, 0, f01);
    } else {
        if (f == 4) set(miles ? 800 : 600, 0, miles ? 1600 : 1200, true);
        else if (f == 5) set(800, 0, 0, true);
        else if (c == 0) set(800, 0, miles ? 3200 : 2000, f01);
        else if (c <= 2 && f == 0) set(800, 0, miles ? 3200 : 2000, true);
        else if (c <= 2 && f == 1) set(u ? 400 : 800, 0, miles ? (u ? 800 : 1600) : (u ? 600 : 1200), true);
        else if (c <= 2) set(u ? 400 : 800, 0, 0, false);
        else if (c == 3 && f == 0) set(800, 0, miles ? 1600 : 1500, true);
        else if (c == 3) {
            const int32_t near = miles ? (u ? 400 : 800) : (u ? 300 : 600);
            if (f == 1) set(near, 0, miles ? (u ? 800 : 1200) : (u ? 600 : 1000), true);
            else set(near, 0, 0, false);
        } else if (c == 4 && f == 0) set(800, 0, miles ? 1600 : 1500, true);
        else if (c == 4) set(u ? 200 : 500, 1, f == 1 ? (u ? 400 : 800) : 0, f == 1);
        else if (c == 5) set(u ? 200 : 400, 1, f == 1 ? (miles ? (u ? 400 : 800) : (u ? 400 : 700)) : 0, f01);
        else if (c == 6) set(u ? 100 : 300, 1, f == 1 ? (miles ? 400 : (u ? 300 : 500)) : 0, f01);
        else if (c == 7) set(u ? 80 : 200, 1, 0, f01);
        else if (c == 8) set(u ? 80 : 100, 1, 0, f01);
        else set(100, 0, 0, f01);
    }
    x.iNearDistance = StepDistance(nearBase, direction);
    x.iFarDistance = far;
    if (fixed) x.iFlags |= KInstructionFixedNear;
    // A fork on a road of class below 6 gets an early announcement even where the table gives
    // none: near 400 leads to far 800.
    if ((before.iLineFlags & KForkLine) && x.iFarDistance == 0 && c < 6) x.iFarDistance = 2 * x.iNearDistance;
    const bool roadEnd = (x.iFlags & KInstructionRoadEnd) != 0;
    // A shape that cannot be read leaves the distances as the table gives them.
    if (roadEnd) TInstructionGenerator(*this).CheckBendBeforeTurn(x);
    // Must follow the bend check, which can change both distances. At a road end the far phrase is
    // dropped unless it comes more than 400 before the near one: near 800 with far 1200 loses it,
    // with far 1600 keeps it.
    if (x.iFarDistance == 0 || (roadEnd && x.iNearDistance + 400 >= x.iFarDistance)) x.iFarPhrase = KPhraseNone;
    else SetFarPhrase(x);
}

// Fitting an instruction to the one before it (Placement.cpp).
int32_t CInstructionBuilder::PlaceInstruction(TInstruction& aInstruction, int32_t aAllowMerge) {
    return TInstructionGenerator(*this).PlaceInstruction(aInstruction, aAllowMerge);
}

// ---- The planning step's view of a build

int32_t TInstructionBuild::Start(CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aUnitMode,
                                 const CRoadInfoArray* aKeptRoadInfos, const CInstructionArray* aKeptInstructions) {
    // Done before Bind, so that when memory is short the builder still has its earlier binding and
    // contents.
    if (iBuilder.AllocateNodeLines() != KErrNone) return KErrNoMemory;
    iBuilder.Bind(aRoute, aMap);
    return iBuilder.BeginBuild(aKeptRoadInfos, aKeptInstructions, aUnitMode);
}

// At least one slice runs even with a budget of 0, and a slice is not interrupted, so a call can
// last longer than the budget.
int32_t TInstructionBuild::Step(int32_t aBudgetMs, MInstructionProgress* aProgress, int32_t* aSlices) {
    const int64_t start = TickCountMs();
    int32_t progress = 0;
    int32_t r;
    do {
        r = iBuilder.StepBuild(progress);
        if (aSlices) ++*aSlices;
    } while (r == 0 && TickCountMs() <= start + aBudgetMs);
    // Reported once per call, not per slice, and not after an error, when progress holds no new
    // value.
    if (r >= 0 && aProgress) aProgress->InstructionProgress(progress);
    return r;
}

void TInstructionBuild::Cancel() { iBuilder.ClearBuild(); }
