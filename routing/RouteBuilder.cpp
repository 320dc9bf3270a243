// The route builder's state machine (one step per scheduler pass).
#include "routing/RouteBuilder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "routing/Avoid.h"
#include "routing/PlanPlaces.h"
#include "routing/PoiDestination.h"
#include "routing/RouteStream.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"

namespace {

// Milliseconds one Scan call may take in StepPoiSearch, which re-arms itself between slices so
// that the scheduler can run other work.
constexpr int32_t KPoiSliceMs = 100;
// Bytes that should stay free while a route is built; StepRouteFromSearch asks the environment to
// release memory when its estimate would cut into them.
constexpr int64_t KKeptFree = 524288;
// Estimated bytes of a route per road in the search result, used only for that memory check.
constexpr int32_t KRouteEntryBytes = 100;
// A kind-12 run re-checks along its new route at most this often: the
// closest point can lie beyond the along-route search's 100 km, which finds
// nothing and would send the run round again for ever.
constexpr int32_t KMaxRechecks = 1;

// The order of the values carries meaning: DoCancel makes a full release for steps above ERebuild,
// and Cancel discards the built route from EInstructionsStart on. A new step has to be numbered on
// the right side of both limits.
enum EStep : int32_t {
    EIdle = 0,
    EStart = 1,
    EPlainStart = 2,
    ERejoinStart = 3,
    EAlternativeStart = 4,
    EBetterStart = 5,
    EPoiOnRoute = 6,
    EClosestPoi = 7,
    ESearch = 8,
    ETrim = 10,
    ERebuild = 11,
    EFromSearch = 12,
    ENearGoalRoute = 13,
    ERestore = 14,
    ETimes = 15,
    ECompare = 16,
    EInstructionsStart = 17,
    EInstructions = 18,
    EImages = 19,
};

int32_t NodeOf(TRoadID aRoad) { return int32_t(aRoad & 0x0FFFFFFFu); }

}  // namespace

// The names stand in the order of the event values, 0 "may-begin" to 21 "guidance-failed". A new
// event needs its name at the same index and a wider range check below; a value outside the range
// gives "?".
const char* BuilderEventName(int32_t aEvent) {
    static const char* const KNames[] = {
        "may-begin",   "search",       "times",         "guidance",       "times-done",     "replacing",
        "destination", "search-done",  "assigned",      "instructions",   "finished",       "finished-near-goal",
        "no-route",    "no-better",    "unreachable",   "search-result-4", "rejoin-failed", "cancelled",
        "superseded",  "failed",       "build-failed",  "guidance-failed"};
    return aEvent >= 0 && aEvent <= 21 ? KNames[aEvent] : "?";
}

CRouteBuilder::CRouteBuilder() = default;

CRouteBuilder::~CRouteBuilder() {
    if (IsActive()) {
        iLastEvent = EBuilderSuperseded;  // a builder going away tells nobody
        iDelegate = nullptr;
        COSALActive::Cancel();
    }
    // The full release still uses iBuilt and the environment, so it comes before the delete. The
    // environment is not owned and must outlive the builder once a run has been started.
    Release(true);
    iRequest.ReleaseOldRoads();
    delete iBuilt;
}

int32_t CRouteBuilder::Construct() { return 0; }

// The delegate's answer is ignored here; only StepStart asks for one. The delegate may start or
// cancel a run from inside the call, which is why steps such as StepSearch compare iStep again
// before they arm the next pass.
void CRouteBuilder::Report(int32_t aEvent) {
    iLastEvent = aEvent;
    if (iDelegate) iDelegate->OnBuilderEvent(aEvent, iArgA, iArgB, iArgC);
}

void CRouteBuilder::ReleasePoiSearch() {
    delete iPoiOnRoute;
    iPoiOnRoute = nullptr;
    delete iClosestPoi;
    iClosestPoi = nullptr;
    // The cursor belongs to the scan that has just been dropped; the next search has to begin at
    // the first point again.
    iPoiCursor = 0;
}

// Drops the work in progress without changing iStep or reporting anything. The point search, the
// finder and the near-goal data go in either form; the full form also discards the built route and
// cancels instructions and pictures.
void CRouteBuilder::Release(bool aFull) {
    ReleasePoiSearch();
    if (iEnvironment) {
        if (CRouteFinder* finder = iEnvironment->Finder()) finder->Fail(CRouteFinder::KCancelled);
        // An alternative search may have left a temporary entry in the avoid list. It is removed
        // here by its id, and the id is then set to -1 so that a second Release does not remove it
        // again.
        if (iRequest.iKind == EPlanAlternative && iTemporaryAvoid >= 0)
            if (CAvoid* avoid = iEnvironment->Avoid()) avoid->Remove(uint16_t(iTemporaryAvoid));
    }
    iTemporaryAvoid = -1;
    iNearGoal = 0;
    iNearGoalLocation = TRoutePlace();
    iNearGoalDistance = -1;
    if (aFull) {
        if (iBuilt) iBuilt->Discard();
        if (iEnvironment) {
            if (MRouteGuidance* guidance = iEnvironment->Guidance()) guidance->CancelInstructions();
            if (iImages) iImages->CancelImages();
        }
    }
}

// Ends a run, and a successful one too: Finish and StepPoiSearch pass the finished events with
// aRelease false, so the new route is left alone. iStep is idle before the report, which lets the
// delegate call Start from inside it. The observer is told 0 only for the no-route and failed
// events; other endings reach the delegate alone.
void CRouteBuilder::Fail(int32_t aEvent, bool aFull, bool aRelease) {
    if (aRelease) Release(aFull);
    iStep = EIdle;
    if (iObserver && (aEvent == EBuilderNoRoute || aEvent == EBuilderFailed)) iObserver->RouteConstructed(0);
    // The delegate may start the next run from here: nothing of this run is
    // touched after the report.
    Report(aEvent);
}

int32_t CRouteBuilder::Start(MPlanningEnvironment& aEnvironment, const TPlanRequest& aRequest,
                             CRouteBuilderDelegate* aDelegate) {
    // A running better-route check gives way with event 18, any other run
    // is simply replaced: neither is reported.
    if (IsActive() || iStep != EIdle) {
        // Set before the cancel, because DoCancel reports a cancellation unless iLastEvent already
        // says superseded.
        iLastEvent = EBuilderSuperseded;
        if (IsActive()) COSALActive::Cancel();
        else Release(true);
    }
    iDecision = EDecisionNone;
    iNearGoal = 0;
    iNearGoalLocation = TRoutePlace();
    iNearGoalDistance = -1;
    iTemporaryAvoid = -1;
    iArgA = iArgB = 0;
    iArgC = -1;
    iEnvironment = &aEnvironment;
    iDelegate = aDelegate;
    iStream = nullptr;
    iRecheck = 0;
    iRechecks = 0;
    // The old roads of the previous request are let go before the assignment overwrites the
    // reference to them.
    iRequest.ReleaseOldRoads();
    iRequest = aRequest;
    // The route under construction is tied to the settings object it was made with. It is reused
    // from run to run and made anew only when the environment brings another settings object.
    if (!iBuilt || iBuilt->Settings() != aEnvironment.Settings()) {
        delete iBuilt;
        iBuilt = new CRouteInfoBuilder(aEnvironment.Settings());
    }
    if (iBuilt) iBuilt->Begin(aEnvironment.Map());
    if (MRouteGuidance* guidance = aEnvironment.Guidance()) guidance->CancelInstructions();
    iRestoring = 0;
    // Nothing is planned inside this call: the first step runs from RunL, so the caller has its 1
    // before the delegate is asked whether the run may begin.
    iStep = EStart;
    iSearchStarted = TickCountMs();
    Arm();
    return 1;
}

int32_t CRouteBuilder::StartFromStream(MPlanningEnvironment& aEnvironment, CRouteBuilderDelegate* aDelegate,
                                       CRouteStream& aRecord, const TPlanRequest& aRequest, int32_t aSpeedScale) {
    // An empty record is refused before the running plan is touched, so that plan goes on.
    if (aRecord.NodeCount() < 1) return 0;
    if (IsActive() || iStep != EIdle) {
        iLastEvent = EBuilderSuperseded;
        if (IsActive()) COSALActive::Cancel();
        else Release(true);
    }
    iEnvironment = &aEnvironment;
    iDelegate = aDelegate;
    iDecision = EDecisionNone;
    iNearGoal = 0;
    iTemporaryAvoid = -1;
    iArgA = iArgB = 0;
    iArgC = -1;
    iRequest.ReleaseOldRoads();
    iRequest = aRequest;
    iRequest.iDeparture = aRecord.Departure();
    iRequest.iDestination = aRecord.Destination();
    // The vias in use stand at the front of the record and the first empty one ends the count: two
    // filled places, an empty one and another filled one give 2.
    int32_t vias = 0;
    while (vias < aRecord.ViaCount() && aRecord.Via(vias).iKind != TRoutePlace::EEmpty) ++vias;
    if (iRequest.SetViaCount(vias))
        for (int32_t i = 0; i < iRequest.iViaCount; ++i) iRequest.iVias[i] = aRecord.Via(i);
    if (iObserver) iObserver->RestoreStarted();
    if (CRouteSettings* settings = aEnvironment.Settings()) {
        settings->SetRouteType(aRecord.RouteType());
        settings->iLastPlanKind = aRecord.PlanKind();
        settings->SetFixedModeSpeed(aSpeedScale);
    }
    // A background kind would end in the comparison (9, 10) or wait for a
    // driver's answer no check asks for (13): its route was applied, so it
    // is rebuilt as a recalculated one.
    iRequest.iKind = IsBackgroundPlanKind(aRecord.PlanKind()) ? int32_t(EPlanRecalculate) : aRecord.PlanKind();
    if (!iBuilt || iBuilt->Settings() != aEnvironment.Settings()) {
        delete iBuilt;
        iBuilt = new CRouteInfoBuilder(aEnvironment.Settings());
    }
    if (iBuilt) iBuilt->Begin(aEnvironment.Map());
    // Only a pointer is kept, so the record must live until StepRestore has read it.
    iStream = &aRecord;
    iRestoring = 1;
    // The run enters at the restore step: it sends no may-begin event and does no search, since
    // the roads come from the record. From ETimes on it takes the same path as a searched route.
    iStep = ERestore;
    iSearchStarted = TickCountMs();
    Arm();
    return 1;
}

// Returns 0 only when nothing runs and there is no delegate to tell. An idle builder with a
// delegate still reports the cancellation and returns 1, so a caller waiting for the event gets it
// in both cases.
int32_t CRouteBuilder::Cancel() {
    iDecision = EDecisionNone;
    if (!IsActive() && iStep == EIdle) {
        if (!iDelegate) return 0;
        iLastEvent = EBuilderCancelled;
        iDelegate->OnBuilderEvent(EBuilderCancelled, iArgA, iArgB, iArgC);
        return 1;
    }
    if (iStep > EInstructionsStart - 1 && iBuilt) iBuilt->Discard();
    if (IsActive()) {
        COSALActive::Cancel();
    } else {
        // Cancelled from inside one of its own events.
        DoCancel();
    }
    iStep = EIdle;
    return 1;
}

// Reached through COSALActive::Cancel for a pending step, or directly from Cancel. The extent of
// the release depends on iStep, so iStep is reset only afterwards. A run replaced by Start or
// StartFromStream ends without a report.
void CRouteBuilder::DoCancel() {
    Release(iStep > ERebuild);
    iStep = EIdle;
    if (iLastEvent != EBuilderSuperseded) Report(EBuilderCancelled);
}

// Runs one step per pass. A run goes on only if the step calls Arm or After again; a step that
// returns without either has ended the run or found it changed by the delegate.
void CRouteBuilder::RunL() {
    if (!iEnvironment || !iBuilt) {
        if (iStep != EIdle) Fail(EBuilderFailed);
        return;
    }
    switch (iStep) {
    case EStart: StepStart(); break;
    case EPlainStart: StepPlainStart(); break;
    case ERejoinStart: StepRejoinStart(); break;
    case EAlternativeStart: StepAlternativeStart(); break;
    case EBetterStart: StepBetterRouteStart(); break;
    case EPoiOnRoute: StepPoiSearch(true); break;
    case EClosestPoi: StepPoiSearch(false); break;
    case ESearch: StepSearch(); break;
    case ETrim: StepTrim(); break;
    case ERebuild: StepRebuild(); break;
    case EFromSearch: StepRouteFromSearch(false); break;
    case ENearGoalRoute: StepRouteFromSearch(true); break;
    case ERestore: StepRestore(); break;
    case ETimes: StepTimes(); break;
    case ECompare: StepCompare(); break;
    case EInstructionsStart: StepInstructionsStart(); break;
    case EInstructions: StepInstructions(); break;
    case EImages: StepImages(); break;
    default: break;
    }
}

// ---- 1: the start, by kind

int32_t CRouteBuilder::StepStart() {
    // The delegate is asked again and again until it accepts or the slice is used up; then the
    // question is repeated in the next pass. Without a delegate the run is accepted at once. The
    // loop asks at least once, even with a slice of 0.
    const int64_t deadline = TickCountMs() + iRequest.iSearchSliceMs;
    for (;;) {
        iLastEvent = EBuilderMayBegin;
        const int32_t accepted = iDelegate ? iDelegate->OnBuilderEvent(EBuilderMayBegin, iArgA, iArgB, iArgC) : 1;
        if (iStep != EStart) return 0;  // the delegate started or cancelled a run
        if (accepted) break;
        if (TickCountMs() >= deadline) {
            Arm();
            return 0;
        }
    }
    switch (iRequest.iKind) {
    case EPlanRejoinRoute: iStep = ERejoinStart; break;
    case EPlanAlternative: iStep = EAlternativeStart; break;
    case EPlanTrimRoute:
        // Trimming and rebuilding reuse the roads of the current route, so the search stage is
        // reported as complete, at 100 percent, without one having run.
        iArgA = 100, iArgB = 0, iArgC = 0;
        Report(EBuilderSearchDone);
        iStep = ETrim;
        break;
    case EPlanRebuild:
        iArgA = 100, iArgB = 0, iArgC = 0;
        Report(EBuilderSearchDone);
        iStep = ERebuild;
        break;
    // StartPoiChoice arms the next step itself or fails the run, so the Arm below must not follow
    // it.
    case EPlanNearestPoi: StartPoiChoice(); return 0;
    case EPlanBetterRoute: iStep = EBetterStart; break;
    default: iStep = EPlainStart; break;
    }
    Arm();
    return 0;
}

void CRouteBuilder::StartPoiChoice() {
    CRoute* route = iEnvironment->Route();
    MPoiSource* source = iEnvironment->PoiSource();
    // The along-route search needs a node of the vehicle and a route of at least two nodes. A
    // route that already leads to a point of the wanted type, known by the type code
    // TakePoiDestination stores in iHouseNumber, also calls for the closest point, as the search
    // would otherwise run along the way to an earlier choice.
    const bool closest = iRequest.iRouteNode < 0 || !route || route->NodeCount() < 2 ||
                         (source && route->Destination().iHouseNumber == source->TypeCode(iRequest.iPoiType));
    if (closest) {
        // Marks that Finish should look along the new route for a cheaper point once that route
        // stands.
        iRecheck = 1;
        if (!StartClosestPoi()) return Fail(EBuilderFailed);
        iStep = EClosestPoi;
    } else {
        iRecheck = 0;
        if (!StartPoiOnRoute(0)) return Fail(EBuilderFailed);
        iStep = EPoiOnRoute;
    }
    Arm();
}

// The remaining distance and the vehicle's node are read from iRequest, so Finish sets both for
// the new route before it calls this. The allowance is 0 for the first choice and 1 for that
// recheck, which widens the search limits in CPoiBestDestOnRoute.
int32_t CRouteBuilder::StartPoiOnRoute(int32_t aAllowance) {
    ReleasePoiSearch();
    MPoiSource* source = iEnvironment->PoiSource();
    CRoute* route = iEnvironment->Route();
    MRouteMap* map = iEnvironment->Map();
    if (!source || !route || !map) return 0;
    iPoiOnRoute = new CPoiBestDestOnRoute;
    if (!iPoiOnRoute) return 0;
    if (!iPoiOnRoute->SetUp(iEnvironment->Finder(), *map, iRequest.iDeparture.iPoint, *route,
                            iRequest.iDistanceToDestination, iRequest.iRouteNode, aAllowance, source)) {
        ReleasePoiSearch();
        return 0;
    }
    return 1;
}

int32_t CRouteBuilder::StartClosestPoi() {
    ReleasePoiSearch();
    MPoiSource* source = iEnvironment->PoiSource();
    if (!source) return 0;
    iClosestPoi = new CClosestPoi;
    if (!iClosestPoi) return 0;
    iClosestPoi->SetUp(iRequest.iDeparture.iPoint, source);
    return 1;
}

int32_t CRouteBuilder::TakePoiDestination(const TPoint& aPoint, const std::string& aName) {
    MRouteMap* map = iEnvironment->Map();
    if (!map) return 0;
    TRoutePlace place;
    // A point of interest lies beside its road: the destination is the
    // nearest point of that road.
    if (PlaceOnNearestRoad(map->Graph(), aPoint, 500, place) != 0) return 0;
    // StartPoiChoice compares this code on a later run to see that the route already ends at a
    // point of this type.
    if (MPoiSource* source = iEnvironment->PoiSource()) place.iHouseNumber = source->TypeCode(iRequest.iPoiType);
    if (!aName.empty()) place.iTitle = aName;
    iRequest.iDestination = place;
    return 1;
}

// ---- 6, 7: the point-of-interest searches

void CRouteBuilder::StepPoiSearch(bool aAlongRoute) {
    MPoiSource* source = iEnvironment->PoiSource();
    MPoiVisitor* visitor = aAlongRoute ? static_cast<MPoiVisitor*>(iPoiOnRoute) : iClosestPoi;
    if (!source || !visitor) return Fail(EBuilderFailed);
    // 0 means the slice ran out. iPoiCursor holds the place reached and the next pass goes on from
    // there with the same visitor.
    if (source->Scan(iRequest.iPoiType, *visitor, iPoiCursor, KPoiSliceMs) == 0) return Arm();
    // Taken as a copy, because ReleasePoiSearch deletes the visitor that holds the result.
    const TPoiResult result = aAlongRoute ? iPoiOnRoute->Result() : iClosestPoi->Result();
    ReleasePoiSearch();
    // CClosestPoi leaves iKind at its default of 4, so its success shows only in a cost below the
    // starting value.
    const bool found = aAlongRoute ? result.iKind == 1 : result.iCost != 0x7FFFFFFF;
    if (!found) {
        if (!aAlongRoute) return Fail(EBuilderFailed);
        if (iRecheck) {
            // A recheck along the new route found nothing nearer: the route
            // to the closest point stands.
            iRecheck = 0;
            return Fail(iNearGoal ? EBuilderFinishedNearGoal : EBuilderFinished, false, false);
        }
        // Nothing along the route, so the closest point is tried. iRecheck is 0 here and stays so:
        // Finish does not repeat an along-route search for this run.
        if (!StartClosestPoi()) return Fail(EBuilderFailed);
        iStep = EClosestPoi;
        return Arm();
    }
    TRoutePlace previous = iRequest.iDestination;
    if (!TakePoiDestination(result.iPoint, result.iName)) return Fail(EBuilderFailed);
    CRoute* route = iEnvironment->Route();
    // The recheck picked the place the route already leads to, so the run ends as finished instead
    // of planning the same route again.
    if (aAlongRoute && iRecheck && route && IsSamePlace(iRequest.iDestination, route->Destination())) {
        iRecheck = 0;
        return Fail(iNearGoal ? EBuilderFinishedNearGoal : EBuilderFinished, false, false);
    }
    (void)previous;
    // A destination found along the route needs no further check. One found by straight distance
    // keeps the flag that StartPoiChoice set.
    if (aAlongRoute) iRecheck = 0;
    Report(EBuilderDestinationChosen);
    if (iStep == EIdle) return;
    iStep = EPlainStart;
    Arm();
}

// ---- 2..5: the search starts

bool CRouteBuilder::PlacesToPoints(TSearchPoint& aDeparture, TSearchPoint& aDestination,
                                   std::vector<TSearchPoint>& aVias) {
    // Turns the departure, the destination and the vias into search points. One place that cannot
    // be resolved fails the whole set, and the callers report that as unreachable rather than
    // leave out a via.
    MRouteMap* map = iEnvironment->Map();
    if (!map) return false;
    MRoadGraph& graph = map->Graph();
    if (SearchPointOfPlace(graph, iRequest.iDeparture, aDeparture) != 0) return false;
    if (SearchPointOfPlace(graph, iRequest.iDestination, aDestination) != 0) return false;
    aVias.resize(size_t(iRequest.iViaCount));
    for (int32_t i = 0; i < iRequest.iViaCount; ++i)
        if (SearchPointOfPlace(graph, iRequest.iVias[i], aVias[size_t(i)]) != 0) return false;
    return true;
}

// The route settings are copied into the search settings right before a search starts, so a
// setting changed since the last run takes effect with this one.
CRouteFinder* CRouteBuilder::SearchFinder() {
    CRouteFinder* finder = iEnvironment->Finder();
    if (!finder) return nullptr;
    if (CRouteSettings* settings = iEnvironment->Settings())
        if (TRouteSearchSettings* search = iEnvironment->SearchSettings()) settings->FillSearchSettings(*search);
    return finder;
}

// Shared end of the search starts: 0 means the search is under way and StepSearch takes over. For
// any other result nothing is armed, and the caller has to choose the event that ends the run, or
// the next step.
bool CRouteBuilder::SearchBegun(int32_t aResult) {
    iSearchResult = aResult;
    if (aResult != 0) return false;
    iStep = ESearch;
    Arm();
    return true;
}

void CRouteBuilder::StepPlainStart() {
    CRouteFinder* finder = SearchFinder();
    if (!finder) return Fail(EBuilderFailed);
    TSearchPoint from, to;
    std::vector<TSearchPoint> vias;
    if (!PlacesToPoints(from, to, vias)) return Fail(EBuilderUnreachable);
    int32_t r;
    CRoute* route = iEnvironment->Route();
    // The current route is used only when the request names a first via index of 0 or more and a
    // route exists; otherwise the search is given the places alone.
    if (iRequest.iFirstViaIndex < 0 || !route)
        r = finder->Begin(from, to, vias.data(), int32_t(vias.size()), iEnvironment->Avoid());
    else
        r = finder->BeginFromVia(vias.data(), from, *route, to, int32_t(vias.size()), iEnvironment->Avoid(),
                                 iRequest.iFirstViaIndex);
    if (SearchBegun(r)) return;
    Fail(r == CRouteFinder::KPointUnusable ? EBuilderUnreachable : EBuilderFailed);
}

void CRouteBuilder::StepRejoinStart() {
    CRouteFinder* finder = SearchFinder();
    MRouteMap* map = iEnvironment->Map();
    if (!finder || !map) return Fail(EBuilderFailed);
    TSearchPoint from;
    // With the last argument false nothing is released, and the true before it has no effect. The
    // delegate gets its own event for a failed rejoin and can start another kind of plan from
    // there.
    if (SearchPointOfPlace(map->Graph(), iRequest.iDeparture, from) != 0) return Fail(EBuilderRejoinFailed, true, false);
    const int32_t r = finder->BeginRejoin(from, iRequest.iOldRoads, iRequest.iRouteNode, iRequest.iDrivenSinceLeft,
                                          iRequest.iPassedNode, iRequest.iEndNode, iEnvironment->Avoid());
    if (SearchBegun(r)) return;
    // 1 means that the finder has its roads already. The search step is left out, but its
    // completion is reported all the same, and the route is built from the finder's roads as after
    // a full search.
    if (r == 1) {
        iArgA = 100, iArgB = 0, iArgC = 0;
        Report(EBuilderSearchDone);
        iStep = EFromSearch;
        return Arm();
    }
    if (r == CRouteFinder::KPointUnusable || r == CRouteFinder::KNotApplicable)
        return Fail(EBuilderRejoinFailed, true, false);
    Fail(EBuilderFailed);
}

void CRouteBuilder::StepAlternativeStart() {
    CRouteFinder* finder = SearchFinder();
    CRoute* route = iEnvironment->Route();
    if (!finder || !route) return Fail(EBuilderFailed);
    TSearchPoint from, to;
    std::vector<TSearchPoint> vias;
    if (!PlacesToPoints(from, to, vias)) return Fail(EBuilderUnreachable);
    int32_t id = -1;
    const int32_t r = finder->BeginAlternative(to, vias.data(), from, int32_t(vias.size()), *route,
                                               std::max(iRequest.iPassedNode, 0), iRequest.iEndNode,
                                               iEnvironment->Avoid(), &id);
    // Stored before the result is looked at: if the search did not begin, the Release inside Fail
    // still removes the temporary avoid entry by this id.
    iTemporaryAvoid = id;
    if (SearchBegun(r)) return;
    Fail(r == CRouteFinder::KPointUnusable ? EBuilderUnreachable
         : r == CRouteFinder::KRefineFailed ? EBuilderSearchResult4
                                            : EBuilderFailed);
}

void CRouteBuilder::StepBetterRouteStart() {
    CRouteFinder* finder = SearchFinder();
    if (!finder) return Fail(EBuilderFailed);
    TSearchPoint from, to;
    std::vector<TSearchPoint> vias;
    if (!PlacesToPoints(from, to, vias)) return Fail(EBuilderUnreachable);
    // A route node below 0 is passed as 0, the start of the old roads.
    const int32_t r = finder->BeginWithFollow(iRequest.iOldRoads, std::max(iRequest.iRouteNode, 0), from, to,
                                              vias.data(), int32_t(vias.size()), iEnvironment->Avoid(),
                                              iRequest.iAheadNode, iRequest.iAheadTime);
    if (SearchBegun(r)) return;
    Fail(r == CRouteFinder::KPointUnusable ? EBuilderUnreachable : EBuilderFailed);
}

// ---- 8: the main search

void CRouteBuilder::StepSearch() {
    CRouteFinder* finder = iEnvironment->Finder();
    if (!finder) return Fail(EBuilderFailed);
    const int64_t deadline = TickCountMs() + iRequest.iSearchSliceMs;
    int32_t r;
    // At least one finder step is made in a pass, even with a slice of 0, so the search always
    // advances. The finder writes its progress straight into the three arguments that Report hands
    // to the delegate.
    do {
        r = finder->Step(&iArgB, &iArgC, &iArgA);
    } while (r == CRouteFinder::KRunning && TickCountMs() < deadline);
    iSearchResult = r;
    if (r == CRouteFinder::KRunning) {
        Report(EBuilderSearchProgress);
        // The delegate may have cancelled or restarted during the report; arming is left out
        // unless this search is still the current step.
        if (iStep == ESearch) Arm();
        return;
    }
    if (r == CRouteFinder::KFound) {
        iArgA = 100;
        Report(EBuilderSearchDone);
        if (iStep != ESearch) return;
        iStep = EFromSearch;
        return Arm();
    }
    if (r == CRouteFinder::KNoRoute) {
        // No route to the goal, yet the finder holds at least two roads: a request that accepts it
        // gets a route to where they end. A better-route check is excluded and ends with the
        // no-route event.
        if (iRequest.iAcceptNearGoal && iRequest.iKind != EPlanBetterRoute && finder->Roads().size() >= 2) {
            iArgA = 100;
            Report(EBuilderSearchDone);
            if (iStep != ESearch) return;
            iStep = ENearGoalRoute;
            return Arm();
        }
        return Fail(EBuilderNoRoute);
    }
    if (r == CRouteFinder::KRefineFailed) return Fail(EBuilderSearchResult4);
    Fail(EBuilderFailed);
}

// ---- 10..14: the route object

int32_t CRouteBuilder::BuildFromRoads(const TRoutePlace& aDeparture, const TRoutePlace& aDestination,
                                      CRouteRoads* aRoads, int32_t aLookAhead, int32_t aReplanMark) {
    // The vias come from the request, whichever step calls. The caller keeps its own reference to
    // aRoads and releases it after this call, whether the build succeeded or not. 0 is success.
    iBuilt->Begin(iEnvironment->Map());
    return iBuilt->InitFromRoads(aDeparture, iRequest.iVias, iRequest.iViaCount, aDestination, aRoads, aLookAhead,
                                 aReplanMark, nullptr, 0);
}

void CRouteBuilder::StepTrim() {
    CRoute* route = iEnvironment->Route();
    if (!route || !route->Roads() || route->Roads()->Count() < 2) return Fail(EBuilderBuildFailed);
    const CRouteRoads& all = *route->Roads();
    // Roads before the passed node are cut off: from 40 entries with iPassedNode 12 the new list
    // takes the 28 from index 12 on. Fewer than two remaining entries cannot form a route and fail
    // the build.
    const int32_t first = std::max(iRequest.iPassedNode, 0);
    if (all.Count() - first < 2) return Fail(EBuilderBuildFailed);
    CRouteRoads* roads = CRouteRoads::New(all.Ids() + first, all.Count() - first);
    if (!roads) return Fail(EBuilderBuildFailed);
    // The trimmed route starts at its first remaining node.
    TRoutePlace departure;
    departure.iKind = TRoutePlace::ENode;
    departure.iNode = NodeOf(roads->At(0));
    const int32_t r = BuildFromRoads(departure, route->Destination(), roads, route->GetReplanLookAhead(), 0);
    roads->Release();
    if (r != 0) return Fail(EBuilderBuildFailed);
    iStep = ETimes;
    Arm();
}

void CRouteBuilder::StepRebuild() {
    CRoute* route = iEnvironment->Route();
    if (!route || !route->Roads() || route->Roads()->Count() < 2) return Fail(EBuilderBuildFailed);
    // The sequence of roads and both ends stay as they are; only the route is constructed again
    // from them, followed by new travel times and instructions.
    CRouteRoads* roads = CRouteRoads::New(route->Roads()->Ids(), route->Roads()->Count());
    if (!roads) return Fail(EBuilderBuildFailed);
    const int32_t r = BuildFromRoads(route->Departure(), route->Destination(), roads, route->GetReplanLookAhead(), 0);
    roads->Release();
    if (r != 0) return Fail(EBuilderBuildFailed);
    iStep = ETimes;
    Arm();
}

void CRouteBuilder::StepRouteFromSearch(bool aNearGoal) {
    CRouteFinder* finder = iEnvironment->Finder();
    if (!finder || finder->Roads().size() < 2) return Fail(EBuilderFailed);
    const int64_t needed = int64_t(KRouteEntryBytes) * int64_t(finder->Roads().size());
    const int64_t free = iEnvironment->FreeMemory();
    // Worked through for 3000 roads: 300000 bytes are needed. With 700000 free only 400000 would
    // remain, below the 524288 to keep, so 300000 - 700000 + 524288 = 124288 bytes are asked for.
    if (free - needed < KKeptFree) iEnvironment->ReleaseMemory(needed - free + KKeptFree);
    CRouteRoads* roads = SharedRoads(finder->Roads());
    if (!roads) return Fail(EBuilderBuildFailed);
    TRoutePlace departure = PlaceOfSearchPoint(finder->ReachedTarget());
    // The finder's point is used as the departure only if it has a node and is not a raw one;
    // otherwise the request's own departure stands.
    if (finder->ReachedTarget().iKind == TSearchPoint::KRaw || departure.iNode < 0) departure = iRequest.iDeparture;
    // A plain position is tied to the first node of the road list, so that the departure matches
    // the roads the route is built from.
    if (departure.iKind == TRoutePlace::EPosition) {
        departure.iKind = TRoutePlace::ENode;
        departure.iNode = NodeOf(roads->At(0));
    }
    // A departure the request names keeps its name; a bare position takes
    // that of the road the search started on.
    if (!iRequest.iDeparture.iTitle.empty()) departure.iTitle = iRequest.iDeparture.iTitle;
    TRoutePlace destination = iRequest.iDestination;
    if (aNearGoal) {
        iNearGoalLocation = departure;
        iNearGoal = 1;
        // The route ends where the search came closest.
        destination = TRoutePlace();
        destination.iKind = TRoutePlace::ENode;
        destination.iNode = NodeOf(roads->At(roads->Count() - 1));
        iNearGoalDistance = 0;
    }
    // Whole seconds since Start, rounded down: 7400 ms give 7. The count includes any wait for the
    // delegate's consent and a point-of-interest scan, not just the search.
    const int32_t seconds = int32_t((TickCountMs() - iSearchStarted) / 1000);
    const int32_t r = BuildFromRoads(departure, destination, roads, seconds,
                                     iRequest.iKind == EPlanBetterRoute ? 1 : 0);
    roads->Release();
    if (r != 0) return Fail(EBuilderBuildFailed);
    iStep = ETimes;
    Arm();
}

void CRouteBuilder::StepRestore() {
    if (!iStream) return Fail(EBuilderFailed);
    CRouteRoads* roads = iStream->NodeCount() >= 2 ? iStream->TakeRoadList(1) : nullptr;
    if (!roads) return Fail(EBuilderFailed);
    Report(EBuilderRouteReplacing);
    if (iStep != ERestore) {
        // The road list taken from the record is held only here, so leaving early has to release
        // it.
        roads->Release();
        return;
    }
    iEnvironment->SetSpeedClock(iStream->ClockTime(), iStream->ClockFlagB());
    // The stored nodes are joined by their lines again here.
    std::vector<TRoadID> ids;
    MRouteMap* map = iEnvironment->Map();
    bool joined = map != nullptr;
    for (int32_t i = 0; joined && i < roads->Count(); ++i) {
        // 15 stands for "no line leaves this node" and is used for the last one. Indexes 0 to 14
        // are real lines: index 3 at node 0x12 is packed as 0x30000012.
        int32_t index = 15;
        if (i + 1 < roads->Count()) {
            index = map->Graph().FindLineIndexAtNode(NodeOf(roads->At(i)), NodeOf(roads->At(i + 1)));
            // A single pair of neighbouring nodes without a joining line gives up the whole list;
            // no partly joined route is built.
            if (index < 0 || index >= 15) joined = false;
        }
        ids.push_back((uint32_t(index) << 28) | uint32_t(NodeOf(roads->At(i))));
    }
    roads->Release();
    CRouteRoads* linked = joined ? SharedRoads(ids) : nullptr;
    if (!linked) return Fail(EBuilderBuildFailed);
    // The saved route keeps no titles: ends on a road are called by it again.
    TitlePlaceByRoad(map->Graph(), iRequest.iDeparture);
    TitlePlaceByRoad(map->Graph(), iRequest.iDestination);
    // The roads were not searched for in this run, so a fixed 30 is passed as the look-ahead where
    // StepRouteFromSearch passes its measured seconds.
    const int32_t r = BuildFromRoads(iRequest.iDeparture, iRequest.iDestination, linked, 30, 0);
    linked->Release();
    if (r != 0) return Fail(EBuilderBuildFailed);
    iStep = ETimes;
    Arm();
}

// ---- 15, 16: travel times and the comparison

void CRouteBuilder::AssignRoute() {
    // The delegate hears of the replacement before and after it happens. If it cancels in the
    // first report, the current route has not been touched yet; after the second it holds the new
    // roads and only the instructions are missing.
    Report(EBuilderRouteReplacing);
    if (iStep == EIdle) return;
    if (CRoute* route = iEnvironment->Route()) route->Assign(*iBuilt, iEnvironment->Map());
    Report(EBuilderRouteAssigned);
    if (iStep == EIdle) return;
    iStep = EInstructionsStart;
    Arm();
}

void CRouteBuilder::StepTimes() {
    CRouteFinder* finder = iEnvironment->Finder();
    if (!finder) return Fail(EBuilderBuildFailed);
    const int64_t deadline = TickCountMs() + iRequest.iTimesSliceMs;
    int32_t r, progress = 0;
    do {
        // 0 means more work, 1 that all times are built, and anything else is a failure. As in the
        // search, one step is made even when the slice is 0.
        r = iBuilt->BuildStep(progress, &finder->Calculator());
    } while (r == 0 && TickCountMs() < deadline);
    if (r == 0) {
        iArgA = progress;
        Report(EBuilderTimesProgress);
        if (iStep == ETimes) Arm();
        return;
    }
    if (r != 1) return Fail(EBuilderBuildFailed);
    iArgA = 100;
    Report(EBuilderTimesDone);
    if (iStep != ETimes) return;
    // Traffic and periodic plans are weighed against the old route without asking. A better route
    // waits for a decision, and the other kinds replace the route at once.
    if (iRequest.iKind == EPlanTraffic || iRequest.iKind == EPlanPeriodic) {
        iStep = ECompare;
        return Arm();
    }
    if (iRequest.iKind == EPlanBetterRoute) {
        // Set only now that the new times are known; a decision stored earlier in the run is
        // overwritten and does not count.
        iDecision = EDecisionWaiting;
        iStep = ECompare;
        return Arm();
    }
    iStep = ETimes;
    AssignRoute();
}

int32_t CRouteBuilder::NewRemainingSeconds() const {
    return iBuilt ? iBuilt->RemainingTimeFrom(iRequest.iLeavesRoute ? 1 : 0) : 0;
}

void CRouteBuilder::StepCompare() {
    if (iRequest.iKind == EPlanBetterRoute && iDecision == EDecisionWaiting) {
        // Waits for the driver (or the re-planner) without running.
        return After(100);
    }
    // Old 3600 seconds against new 3500 save 100. Traffic and periodic plans need more than 60, so
    // a saving of exactly 60 is rejected, unless incidents lie ahead on the old route: then even a
    // slower route is taken. An accepted better route passes whatever it saves.
    const int32_t saving = iRequest.iOldRemainingSeconds - NewRemainingSeconds();
    const bool reject = (iRequest.iKind == EPlanBetterRoute && iDecision != EDecisionAccepted) ||
                        ((iRequest.iKind == EPlanTraffic || iRequest.iKind == EPlanPeriodic) && saving <= 60 &&
                         iRequest.iIncidentsAhead == 0);
    if (reject) return Fail(EBuilderNoBetterRoute);
    // Credited in whole minutes, so a saving of 100 seconds adds 1. Periodic plans are not
    // counted.
    if ((iRequest.iKind == EPlanTraffic || iRequest.iKind == EPlanBetterRoute) && saving > 60)
        if (MPlanningTracker* tracker = iEnvironment->Tracker()) tracker->AddTimeSaved(saving / 60);
    AssignRoute();
}

// ---- 17..19: instructions and pictures

void CRouteBuilder::StepInstructionsStart() {
    MRouteGuidance* guidance = iEnvironment->Guidance();
    CRoute* route = iEnvironment->Route();
    // Instructions are optional: without guidance or a route object the run still ends through
    // Finish rather than as a failure.
    if (!guidance || !route) return Finish();
    if (guidance->BeginInstructions(*route, iRequest.iUnitMode) != 0) return Fail(EBuilderGuidanceFailed);
    iStep = EInstructions;
    Arm();
}

void CRouteBuilder::StepInstructions() {
    MRouteGuidance* guidance = iEnvironment->Guidance();
    if (!guidance) return Finish();
    int32_t percent = 0;
    const int32_t r = guidance->StepInstructions(iRequest.iGuidanceSliceMs, percent);
    // The result follows the same scheme as in StepTimes: 0 for more to do, 1 for done, otherwise
    // failed.
    if (r == 0) {
        iArgA = percent;
        Report(EBuilderGuidanceProgress);
        if (iStep == EInstructions) Arm();
        return;
    }
    if (r != 1) return Fail(EBuilderGuidanceFailed);
    CRoute* route = iEnvironment->Route();
    // Pictures are an extra. If they are switched off or cannot be started, the run finishes
    // without them; once started, however, an error in StepImages fails the run.
    if (iImagesEnabled && iImages && route && iImages->BeginImages(*route) == 0) {
        iArgA = 90;
        iStep = EImages;
        return Arm();
    }
    Finish();
}

void CRouteBuilder::StepImages() {
    if (!iImages) return Finish();
    int32_t percent = 0;
    const int32_t r = iImages->StepImages(iRequest.iGuidanceSliceMs, percent);
    if (r == 0) {
        iArgA = percent;
        Report(EBuilderGuidanceProgress);
        if (iStep == EImages) Arm();
        return;
    }
    if (r != 1) return Fail(EBuilderGuidanceFailed);
    Finish();
}

void CRouteBuilder::Finish() {
    CRoute* route = iEnvironment->Route();
    if (iRequest.iKind == EPlanPeriodic && route) {
        // The new route must still contain the road the vehicle is on.
        TLineRec matched;
        MPlanningTracker* tracker = iEnvironment->Tracker();
        // The matched road is looked up in both directions, since its line may be stored against
        // the direction of travel. When neither is found, or there is no match, the run ends as
        // cancelled: the instructions are not committed and the observer is not told.
        const bool on = tracker && tracker->MatchedRoad(matched) == 0 &&
                        (route->FindLineBetween(uint32_t(matched.iFrom), uint32_t(matched.iTo)) >= 0 ||
                         route->FindLineBetween(uint32_t(matched.iTo), uint32_t(matched.iFrom)) >= 0);
        if (!on) return Fail(EBuilderCancelled);
    }
    // Committed before the observer and the delegate hear of the new route, so that both can rely
    // on the instructions belonging to it.
    if (MRouteGuidance* guidance = iEnvironment->Guidance())
        if (route) guidance->CommitInstructions(*route);
    if (iObserver) iObserver->RouteConstructed(1);
    if (CRouteSettings* settings = iEnvironment->Settings()) settings->iLastPlanKind = iRequest.iKind;
    Report(EBuilderInstructionsDone);
    if (iStep == EIdle) return;
    // A route to the closest point is followed by one search along it for a cheaper point. The
    // vehicle counts as standing at node 0 with the full length still to go. If that search cannot
    // be set up, the run simply ends as finished below.
    if (iRequest.iKind == EPlanNearestPoi && iRecheck && iRechecks < KMaxRechecks && route) {
        ++iRechecks;
        iRequest.iRouteNode = 0;
        iRequest.iDistanceToDestination = route->GetTotalLength();
        if (StartPoiOnRoute(1)) {
            iStep = EPoiOnRoute;
            return Arm();
        }
    }
    iRecheck = 0;
    // Ends the run through Fail without a release, so the route and instructions just made stay in
    // place.
    Fail(iNearGoal ? EBuilderFinishedNearGoal : EBuilderFinished, false, false);
}
