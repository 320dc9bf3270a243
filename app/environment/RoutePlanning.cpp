/*
 * Holds the route objects of an open map together and connects them to the environment around
 * them. CEnvironmentPlanning::Open creates the route, search, guidance and re-planner and puts the
 * builder and re-planner on the scheduler; StartCoordinator then ties the planning handler to
 * them, and builder events pass through the trace listener. TTrackerForPlanning forwards
 * planning's questions to the GPS tracker and gives neutral answers when there is none.
 * SerializeRoute reads or writes the saved route record, and RestoreRoute rebuilds a route from
 * the record read.
 */
#include "app/environment/RoutePlanning.h"

#include <cstdio>
#include "traffic/store/TrafficManager.h"

#include "app/environment/LaneGuidanceHost.h"
#include "render/overlays/LanePictureOverlay.h"

#include <new>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "app/GameEnvironment.h"
#include "app/environment/TripLogging.h"
#include "app/environment/EnvironmentUnits.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/stream/SerialStream.h"
#include "routing/Avoid.h"
#include "routing/route/RouteSettings.h"
#include "tracking/GpsTracker.h"

namespace {

// Invalidation bits that planning's own calls never pass on: the builder
// is cancelled by them, and every planning call that carries the bit is
// either about to start a run (which replaces the one running) or is made
// by the running run itself (a chosen destination of a plan to a point of
// interest), which must not cancel itself.
constexpr int32_t KBuilderBit = 0x400;
constexpr int32_t KWordReplanPreference = 32378;

// "%d" of a language text replaced by the number, "%%" by "%": the text is
// data, nothing else in it is a format.
void FormatPercent(const char* aTemplate, int32_t aValue, Tdes& aOut) {
    // With 40, "Done %d%%" becomes "Done 40%". A "%" before any other character, or at the very
    // end, is copied as it stands, and a null template gives an empty text.
    std::string text;
    for (const char* p = aTemplate ? aTemplate : ""; *p; ++p) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == '%')) {
            text += p[1] == 'd' ? std::to_string(aValue) : std::string("%");
            // Steps over the second character of the pair; the loop steps over the first.
            ++p;
        } else {
            text += *p;
        }
    }
    aOut.CopyZ(text.c_str());
}

}  // namespace

TRoutePlace PlaceOfLocation(const TLocation& aLocation) {
    TRoutePlace place;
    // An empty location gives a default place, which callers can tell by its kind.
    if (aLocation.iKind == ELocationEmpty) return place;
    place.iKind = aLocation.iKind;
    place.iEntered = aLocation.iEntered;
    place.iPoint = aLocation.iPoint;
    // The title the driver saw the place by (its name when it has none).
    const Tdes& title = aLocation.iTitle.Length() > 0 ? aLocation.iTitle : aLocation.iName;
    char utf8[1024];
    if (title.Length() > 0 && title.ToUtf8(utf8, int32_t(sizeof utf8))) place.iTitle = utf8;
    // All the conversions share one buffer, so each result is handed back as a string of its own
    // before the next call overwrites it. An empty text, or one that fails to convert, gives an
    // empty string.
    const auto text = [&utf8](const Tdes& aText) {
        return aText.Length() > 0 && aText.ToUtf8(utf8, int32_t(sizeof utf8)) ? std::string(utf8) : std::string();
    };
    place.iStreetName = text(aLocation.iName);
    place.iNumberText = text(aLocation.iHouseNumber.iText);
    place.iCityName = text(aLocation.iCity);
    place.iOrigin = aLocation.iOrigin;
    // A location on a line needs both end nodes and the shape segment; any other kind that is set
    // has just its one node.
    if (aLocation.IsOnLine()) {
        place.iNode = aLocation.iLine.iFrom;
        place.iSecondNode = aLocation.iLine.iTo;
        place.iShapeIndex = aLocation.iSegment;
    } else if (aLocation.iKind != 0) {
        place.iNode = aLocation.iNode.iId;
    }
    return place;
}

// ---- TTrackerForPlanning

CGpsTracker* TTrackerForPlanning::Tracker() { return iEnvironment.GetGpsTracker(); }

// A route of fewer than two nodes has no line to drive, so it counts as no route for the figures
// below.
CRouteBase* TTrackerForPlanning::Route() {
    CRoute* route = iEnvironment.GetRoute();
    return route && route->NodeCount() >= 2 ? route : nullptr;
}

int32_t TTrackerForPlanning::HasValidFix() { return Tracker() ? Tracker()->HasValidFix() : 0; }
int32_t TTrackerForPlanning::SpeedKmh() { return Tracker() ? Tracker()->GetSpeed() : 0; }

int32_t TTrackerForPlanning::CurrentLocation(TRoutePlace& aOut) {
    CGpsTracker* tracker = Tracker();
    if (!tracker) return 0;
    TLocation location;
    // On failure aOut is left untouched, so the caller must check the result before using it.
    if (!tracker->GetCurrentLocation(location) || location.iKind == ELocationEmpty) return 0;
    aOut = PlaceOfLocation(location);
    return 1;
}

int32_t TTrackerForPlanning::IsOnRoad() { return Tracker() ? Tracker()->IsOnRoad() : 0; }
int32_t TTrackerForPlanning::IsOnRoute() { return Tracker() ? Tracker()->IsOnRoute() : 0; }
int32_t TTrackerForPlanning::RouteState() { return Tracker() ? Tracker()->GetRouteState() : 0; }

void TTrackerForPlanning::SetRouteState(int32_t aState) {
    if (CGpsTracker* tracker = Tracker()) tracker->SetRouteState(aState);
}

int32_t TTrackerForPlanning::OffRoadMode() { return Tracker() ? Tracker()->OffRoadMode() : 0; }

void TTrackerForPlanning::SetOffRoadMode(int32_t aMode) {
    if (CGpsTracker* tracker = Tracker()) tracker->SetOffRoadMode(aMode);
}

int32_t TTrackerForPlanning::OffRoadDistance() { return Tracker() ? Tracker()->OffRoadDistance() : 0; }

void TTrackerForPlanning::ResetOffRoadDistance() {
    if (CGpsTracker* tracker = Tracker()) tracker->ResetOffRoadDistance();
}

int32_t TTrackerForPlanning::RouteIndex() { return Tracker() && Route() ? Tracker()->GetRouteIndex() : 0; }
// Here -1 means no node, since 0 could be a real one.
int32_t TTrackerForPlanning::CurrentRouteNode() { return Tracker() && Route() ? Tracker()->GetRouteNode() : -1; }

// Gives the index of the route node where the current stretch ends, or -1 without a usable route.
// It repeats the check of Route() because the vias are read from the CRoute itself.
int32_t TTrackerForPlanning::RouteEndIndex(int32_t aVias) {
    CRoute* route = iEnvironment.GetRoute();
    if (!route || route->NodeCount() < 2) return -1;
    // The count of passed vias is also the index of the next one: with 1 passed, Via(1) is the
    // second via. With none pending the stretch ends at the last node, index 60 of 61.
    if (aVias && route->HasPendingVias()) return route->Via(route->PassedVias()).iNodeIndex;
    return route->NodeCount() - 1;
}

int32_t TTrackerForPlanning::DrivenSinceLeft() { return Tracker() ? Tracker()->DrivenSinceLeft() : -1; }
int32_t TTrackerForPlanning::LeftRouteNode() { return Tracker() ? Tracker()->GetLeftRouteNode() : -1; }
CRouteRoads* TTrackerForPlanning::TakeOldRoads() { return Tracker() ? Tracker()->TakeLeftRouteRoads() : nullptr; }

void TTrackerForPlanning::RememberLeftRoute(int32_t aReset, int32_t aClear, int32_t aNode) {
    if (CGpsTracker* tracker = Tracker()) tracker->RememberLeftRoute(aReset, aClear, aNode);
}

int32_t TTrackerForPlanning::DistanceToDestination() {
    CRouteBase* route = Route();
    if (!route) return -1;
    // Without a tracker no progress is known, so the whole route counts as still ahead; the time
    // below is likewise taken from node 0.
    return Tracker() ? Tracker()->GetDistanceToDestination() : route->GetTotalLength();
}

int32_t TTrackerForPlanning::TimeToDestination() {
    CRouteBase* route = Route();
    if (!route) return -1;
    return Tracker() ? Tracker()->GetTimeToDestination() : route->RemainingTimeFrom(0);
}

int32_t TTrackerForPlanning::RemainingTrafficDelay() { return Tracker() && Route() ? Tracker()->GetRemainingTrafficDelay() : 0; }
int32_t TTrackerForPlanning::RemainingSecondDelay() { return Tracker() && Route() ? Tracker()->GetRemainingSecondDelay() : 0; }

void TTrackerForPlanning::SetDistanceToVia(int32_t aMetres) {
    if (CGpsTracker* tracker = Tracker()) tracker->SetDistanceToNextVia(aMetres);
}

void TTrackerForPlanning::UpdateRouteProgressMark() {
    if (CGpsTracker* tracker = Tracker()) tracker->UpdateRouteProgressMark();
}

void TTrackerForPlanning::ResetAnnouncements() {
    if (CGpsTracker* tracker = Tracker()) tracker->ResetAnnouncements();
}

void TTrackerForPlanning::DemoCommand(int32_t aCommand) {
    if (CGpsTracker* tracker = Tracker()) tracker->DemoCommand(aCommand);
}

// Tells whether the vehicle has moved off from where the route departs; without a route or a
// current location the answer is 0.
int32_t TTrackerForPlanning::IsAwayFromRouteStart() {
    CRouteBase* route = Route();
    TRoutePlace here;
    if (!route || !CurrentLocation(here)) return 0;
    const TPoint start = route->Departure().iPoint;
    // Exactly on the departure point the answer is 0 whatever the speed, as this test comes before
    // the speed test.
    if (here.iPoint == start) return 0;
    // Either condition is enough: 10 m away at a standstill gives 0, 10 m away at 5 km/h gives 1,
    // and 60 m away gives 1 even when stopped.
    return SpeedKmh() > 2 || MapDistance(here.iPoint, start) > 50 ? 1 : 0;
}

void TTrackerForPlanning::ResetRouteProgress(int32_t aViasToSkip) {
    if (CGpsTracker* tracker = Tracker()) tracker->ResetRouteProgress(aViasToSkip);
}

// The tracker's route figures are worked out afresh from its match.
void TTrackerForPlanning::ResetRouteFigures() { ResetRouteProgress(0); }

int32_t TTrackerForPlanning::IsReplayActive() { return Tracker() ? Tracker()->IsReplayActive() : 0; }

void TTrackerForPlanning::StopHoldOffs() {
    if (CGpsTracker* tracker = Tracker()) tracker->StopReplanHoldOffs();
}

int32_t TTrackerForPlanning::HoldOffRunning() { return Tracker() ? Tracker()->ReplanHoldOffRunning() : 0; }

void TTrackerForPlanning::StartHoldOffs(int32_t aFirstMs, int32_t aSecondMs) {
    if (CGpsTracker* tracker = Tracker()) tracker->StartReplanHoldOffs(aFirstMs, aSecondMs);
}

int32_t TTrackerForPlanning::MatchedRoad(TLineRec& aOut) { return Tracker() ? Tracker()->GetMatchedRoad(aOut) : -1; }
int32_t TTrackerForPlanning::CurrentInstruction() { return Tracker() ? Tracker()->GetInstructionIndex() : 0; }
// Without a tracker this gives 1048576 seconds, about 12 days, so that no manoeuvre seems near; 0
// would read as one due now.
int32_t TTrackerForPlanning::SecondsToManoeuvre() { return Tracker() ? Tracker()->GetSecondsToManoeuvre() : 1 << 20; }

void TTrackerForPlanning::AddTimeSaved(int32_t aMinutes) {
    if (CGpsTracker* tracker = Tracker()) tracker->AddTimeSaved(aMinutes);
}

// ---- CEnvironmentPlanning

CEnvironmentPlanning::CEnvironmentPlanning(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

CEnvironmentPlanning::~CEnvironmentPlanning() {
    // Set only once Open has added both objects, so after an Open that failed or found no
    // scheduler there is nothing to remove. They must leave before they are destroyed, or the
    // scheduler would keep pointers to dead objects.
    if (iScheduled) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) {
            scheduler->Remove(&iBuilder);
            if (iRePlanner) scheduler->Remove(iRePlanner.get());
        }
    }
    // A run still going finishes silently: nobody is told.
    iBuilder.SetDelegate(nullptr);
    // The listener is a member declared after the handler and so is destroyed before it; the
    // handler must not call it in between.
    iHandler.SetListener(nullptr);
    iStream.iRoute = nullptr;
}

// The order matters: the search settings are filled before the finder is initialised with them,
// and the objects join the scheduler only when every step that can fail has succeeded. After an
// error return the members made so far stay and go with this object.
int32_t CEnvironmentPlanning::Open(CData& aMap, CMemBlockPool& aPool, CAvoid& aAvoid, CRouteSettings& aSettings) {
    iMap = &aMap;
    iAvoid = &aAvoid;
    iSettings = &aSettings;
    aSettings.FillSearchSettings(iSearch);
    iRoute.reset(new CRoute(&aSettings));
    iFinder.reset(new (std::nothrow) CRouteFinder(&aPool));
    iGuidance.reset(new (std::nothrow) CGuidanceForPlanning(aMap));
    iRePlanner.reset(new CRouteRePlanner(this, &iHandler));
    if (!iRoute || !iFinder || !iGuidance || !iRePlanner) return KErrNoMemory;
    iRoute->AttachMap(&aMap);
    // A negative code is passed on as it is; a positive one is turned into KErrNoMemory, so a
    // failed search setup always reports a negative or memory error.
    if (const int32_t r = iFinder->Init(aMap, iSearch); r != 0) return r < 0 ? r : KErrNoMemory;
    if (const int32_t r = iBuilder.Construct(); r != 0) return r;
    // The stream only borrows the route, which stays owned here.
    iStream.iRoute = iRoute.get();
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) {
        scheduler->Add(&iBuilder);
        scheduler->Add(iRePlanner.get());
        iScheduled = true;
    }
    iRePlanner->Init();
    iRePlanner->Warner().SetQuestion(&iQuestion);
    return 0;
}

// Until this call the handler has no environment or builder from here, and no event reaches the
// trace or the route watcher.
void CEnvironmentPlanning::StartCoordinator() {
    iHandler.SetEnvironment(this, &iBuilder);
    iHandler.SetListener(&iRouteTrace);
}

// Passes each event to the environment's route watcher, if there is one, before tracing. The trace
// holds a reference to the owning pointer rather than to a route, because it is constructed before
// Open makes the route.
int32_t CEnvironmentPlanning::CRouteTrace::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    if (CRouteBuilderDelegate* watcher = iEnvironment.RouteWatcher()) watcher->OnBuilderEvent(aEvent, aA, aB, aC);
    if (aEvent == EBuilderRouteAssigned)
        if (CRouteBuilder* builder = iHandler.Builder())
            std::fprintf(stderr, "CEnvironmentPlanning: route assigned, kind %d, %d m, %d nodes\n",
                         int(builder->Request().iKind), int(iRoute ? iRoute->GetTotalLength() : 0),
                         int(iRoute ? iRoute->NodeCount() : 0));
    return 1;
}

int32_t CEnvironmentPlanning::HasRouteWithInstructions() {
    // A single entry isn't enough in either list: both the nodes and the instructions must number
    // at least two.
    return iRoute && iRoute->IsValid() && iRoute->NodeCount() > 1 && iGuidance && iGuidance->List().Count() > 1 ? 1
                                                                                                               : 0;
}

// One method for both directions, chosen by the stream. Writing always returns -1; the route type
// comes back only from a read that found nodes.
int32_t CEnvironmentPlanning::SerializeRoute(CSerialStream& aStream) {
    MRouteMap* map = Map();
    if (aStream.IsWriting()) {
        // Without a map the clock values are written as zeros.
        int32_t clock = 0, offset = 0;
        if (iMap) {
            clock = SpeedClockSeconds();
            offset = SpeedClockOffsetFlag();
        }
        // The route the driver has, also while its instructions are still
        // being built: the restore builds them again from its nodes. Left
        // out, a route planned just before the unit was switched off was
        // lost.
        iStream.iRoute = iRoute && iRoute->IsValid() ? iRoute.get() : nullptr;
        // A different assignment count means the route has been assigned since the record was
        // read: read at 0 and now at 1, the old record is no longer kept and the present route is
        // written instead.
        if (iStream.iKeepRecord && (!iRoute || iRoute->AssignedCount() != iRecordReadAt)) iStream.iKeepRecord = 0;
        iStream.Serialize(aStream, map, iEnvironment.MapId(), iSettings ? iSettings->RouteType() : 0,
                          iSettings ? iSettings->iLastPlanKind : 0, clock, offset);
        // The pointer may have been set to null for this write alone; it is put back for later use
        // of the stream.
        iStream.iRoute = iRoute.get();
        return -1;
    }
    iStream.Serialize(aStream, map, iEnvironment.MapId(), 0, 0, 0, 0);
    // The route kept from the last run stays kept until a route takes its
    // place (its own rebuild or a new plan): switched off in the first
    // frames of a start, before that, the unit wrote no route over it.
    iStream.iKeepRecord = iStream.NodeCount() > 0 ? 1 : 0;
    // The count at this moment is what a later write compares with to see whether a new route has
    // come in.
    iRecordReadAt = iRoute ? iRoute->AssignedCount() : 0;
    return iStream.NodeCount() > 0 ? iStream.RouteType() : -1;
}

// Needs a record read earlier by SerializeRoute. It does nothing when that record has no nodes or
// a route is already there, so a restore never replaces a route.
int32_t CEnvironmentPlanning::RestoreRoute(int32_t aSpeedScale) {
    if (iStream.NodeCount() <= 0 || HasRoute()) return 0;
    TPlanRequest request;
    request.iTimesSliceMs = 200;
    request.iGuidanceSliceMs = 200;
    request.iUnitMode = DistanceUnitMode();
    std::fprintf(stderr, "CEnvironmentPlanning: route restored, %d nodes\n", int(iStream.NodeCount()));
    // This object serves here as the planning environment, while the stream delegate, which also
    // holds it as the restore progress, follows the run.
    const int32_t started = iBuilder.StartFromStream(*this, &iStreamDelegate, iStream, request, aSpeedScale);
    if (started) iBuilder.SetImageInstructionBuilder(0, nullptr);  // no junction pictures are built yet
    return started;
}

// A map that is known but not open counts as none, so callers have just the null test to make.
MRouteMap* CEnvironmentPlanning::Map() { return iMap && iMap->IsOpen() ? iMap : nullptr; }

MJunctionImages* CEnvironmentPlanning::Images() {
    TEnvironmentJunctionImages* images = iEnvironment.JunctionImages();
    CLanePictureOverlay* overlay = iEnvironment.LanePictures();
    // Both the image stage and an overlay with content are needed; otherwise planning goes on
    // without junction pictures.
    return images && overlay && overlay->HasContent() ? images : nullptr;
}

// Gives the adapter only while a real tracker exists, so callers can test for null. The adapter
// still looks the tracker up in each call.
MPlanningTracker* CEnvironmentPlanning::Tracker() { return iEnvironment.GetGpsTracker() ? &iTracker : nullptr; }

MPlanningTraffic* CEnvironmentPlanning::Traffic() { return iEnvironment.GetTrafficManager(); }

int32_t CEnvironmentPlanning::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

void CEnvironmentPlanning::SetSettingsWord(int32_t aWord, int32_t aValue) {
    // Without a settings service the value is dropped silently.
    if (MSettingsService* settings = iEnvironment.SettingsService()) settings->SetWord(aWord, aValue);
}

int32_t CEnvironmentPlanning::IsFeatureEnabled(int32_t aFeature) {
    return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0;
}

void CEnvironmentPlanning::InvalidateState(int32_t aFlags) {
    // The base class gets the flags whole, and only the environment gets them without the
    // builder's bit: 0x402 is passed on as 0x002.
    MPlanningEnvironment::InvalidateState(aFlags);
    iEnvironment.InvalidateState(aFlags & ~KBuilderBit);
}

void CEnvironmentPlanning::DestinationSet() {
    if (CLocationTracker* tracker = iEnvironment.GetLocationTracker()) tracker->OnRoutePlanned();
}

void CEnvironmentPlanning::ResetForMapChange(int32_t aKeepRoute) {
    // Everything is invalidated except bit 2 and the builder's bit, and bit 1 is spared as well
    // when the route is kept. The masks are 0xFFFFFBFC with the route kept and 0xFFFFFBFD without.
    // It goes straight to the environment, so the base class's InvalidateState isn't run.
    iEnvironment.InvalidateState((aKeepRoute ? ~(1 | 2) : ~2) & ~KBuilderBit);
}

int32_t CEnvironmentPlanning::DistanceUnitMode() { return iEnvironment.Units().GetDistanceUnitMode(); }
int64_t CEnvironmentPlanning::FreeMemory() { return CPDDevice::Instance().FreeMemory(); }

void CEnvironmentPlanning::ReleaseMemory(int64_t aBytes) {
    (void)aBytes;
    // The caches are shrunk in the same way whatever amount is asked for, so the caller can't
    // count on getting that many bytes.
    if (iMap) iMap->ShrinkCaches();
}

int32_t CEnvironmentPlanning::ReplanPreference() {
    const int32_t preference = iEnvironment.SettingsWord(KWordReplanPreference);
    // A stored value outside 0 to 2, such as 7, is read as 1, so the driver is asked rather than a
    // route being changed unasked.
    return preference >= 0 && preference <= 2 ? preference : 1;
}

int32_t CEnvironmentPlanning::IsDemoRunning() { return iEnvironment.TrackReplay().IsActive() ? 1 : 0; }

void CEnvironmentPlanning::ShowWritingInstructions(int32_t aPercent, int32_t aQueue) {
    Tbuf<128> text;
    FormatPercent(iEnvironment.GetLanguageHandler()->String(StringNumberOfName("StrFmtMsgWritingInstructions")),
                  aPercent, text);
    // Both calls take the same text and figures; aQueue decides only whether the message is queued
    // or shown directly.
    if (aQueue) iEnvironment.QueueFlashMessage(text, 1000, 496, 25, 0);
    else iEnvironment.ShowFlashMessage(text, 1000, 496, 25, 0);
}

void CEnvironmentPlanning::ClearMessage() { iEnvironment.ClearFlashMessage(); }
