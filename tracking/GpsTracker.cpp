// CGpsTracker: construction, initialisation and the questions other parts
// ask of the tracker.
#include "tracking/GpsTracker.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/text/InfoForScript.h"
#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/GeoData.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tracking/LocationNameLookup.h"

// Builds the tracker's helpers around one environment and answers questions from the state that
// fix handling leaves in the members. Init must run before the matcher, the lookup, the history
// and the finders can be used; until then the queries that need them report nothing. MapChanged
// and DetachMap drop whatever was derived from the old map, so that no road or node reference
// outlives it. Position answers depend on HasValidFix, route answers on the route state, the
// on-route flag and the off-road mode.
CGpsTracker::CGpsTracker() {
    iSinceLeftRoute.StartWithOffset(-3000);
    iNoFix.StartWithOffset(-5000);
    // Matches the 60 seconds that the announcement checks measure on this timer, so the first turn
    // back need not wait.
    iUTurn.StartWithOffset(-60000);
    iAnnouncement.StartWithOffset(-30);
    iValidFixSince.Start();
    iMemoryCheck.Start();
    iCachedLocation.Reset();
}

CGpsTracker::~CGpsTracker() {
    // The helpers set with reset are freed by their own pointers; this one has to be given back by
    // hand.
    if (iLeftRoads) iLeftRoads->Release();
}

// Returns 0 or KErrNoMemory. A null environment is accepted: the helpers are then built without
// map, route or instructions. After a failure the helpers made so far stay in place, which is why
// other methods test each pointer.
int32_t CGpsTracker::Init(MTrackerEnvironment* aEnvironment) {
    iTrackerEnvironment = aEnvironment;
    iReceiverType = aEnvironment ? aEnvironment->ReceiverType() : 0;
    MRoadMatcher* map = aEnvironment ? aEnvironment->Map() : nullptr;
    iMatcher.reset(new CMapMatcher(map));
    iRouteLineShape.iPoints.clear();
    if (!iMatcher) return KErrNoMemory;
    // The matcher is told 1 only for an open map of kind 3; MapChanged must pass the same
    // condition.
    if (iMatcher->Init(map && map->IsOpen() && map->MapKind() == 3 ? 1 : 0) != 0) return KErrNoMemory;
    iMatcher->SetFixFlags(0, 0, (iFix.iFixFlags & KFixDeadReckoned) ? 1 : 0, 1);
    // The GPS idle object takes the matcher's hint on every pass.
    iMatcher->SetHintWanted(1);
    iLookup.reset(new (std::nothrow) CLocationNameLookup());
    iHistory.reset(new (std::nothrow) CPositionHistory(10));
    iHighwayFinder.reset(new CNextHighwayFinder());
    iSignpostFinder.reset(new CNextSignpostFinder());
    // The nothrow allocations above yield null instead of throwing, and are checked together here
    // before any helper is used.
    if (!iLookup || !iHistory || !iHighwayFinder || !iSignpostFinder) return KErrNoMemory;
    // The word put before a bare exit number: the language's text, trimmed,
    // with one blank behind it.
    Tbuf<64> exitWord;
    Tptr view;
    exitWord.CopyFromUtf8(view, aEnvironment ? aEnvironment->LanguageText(StringNumberOfName("StrHighwayExit")) : "");
    CInstructions* list = aEnvironment ? aEnvironment->Instructions() : nullptr;
    iHighwayFinder->Init(exitWord, map, aEnvironment ? aEnvironment->FollowedRoute() : nullptr, list);
    iSignpostFinder->SetContext(map, aEnvironment ? aEnvironment->FollowedRoute() : nullptr, list);
    iPoiWarner.SetMap(map);
    iLocationText.SetLength(0);
    iNextLookupTime = 0;
    return 0;
}

// Before Init there is no matcher and nothing to do. The new map goes to the matcher first, then
// everything that refers to the old one is cleared.
void CGpsTracker::MapChanged() {
    if (!iMatcher) return;
    MRoadMatcher* map = iTrackerEnvironment ? iTrackerEnvironment->Map() : nullptr;
    iMatcher->SetMap(map);
    iMatcher->Init(map && map->IsOpen() && map->MapKind() == 3 ? 1 : 0);
    iRouteLineShape.iPoints.clear();
    // A lookup under way would go on with nodes of the old map.
    if (iLookup) iLookup->Abandon();
    iCachedLocation.Reset();
    iMatchedLocation = iCacheValid = 0;
    iOnRoad = 0;
    iOnRoute = 0;
    iRouteNode = -1;
    // The display road is a node and line index packed together. Kept across the change,
    // GetDisplayRoad would resolve it in the wrong map.
    iDisplayRoad = KNoRoad;
    ClearDeadReckoning();
    iPoiWarner.SetMap(map);
    ResetFinders(1);
}

void CGpsTracker::ResetFinders(int32_t aPending) {
    if (iHighwayFinder) iHighwayFinder->Reset(0);
    if (iSignpostFinder) iSignpostFinder->Reset();
    // Both map changes pass 1, leaving a note that the highway finder's reset is still to be
    // followed up.
    iHighwayResetPending = aPending;
}

// Like MapChanged, but leaves the matcher, and the warner too, with a null map and does not
// initialise the matcher again. Callers run it while the map is being taken away.
void CGpsTracker::DetachMap() {
    if (!iMatcher) return;
    iMatcher->SetMap(nullptr);
    iRouteLineShape.iPoints.clear();
    if (iLookup) iLookup->Abandon();
    iCachedLocation.Reset();
    iMatchedLocation = iCacheValid = 0;
    iOnRoad = iOnRoute = 0;
    iRouteNode = -1;
    iDisplayRoad = KNoRoad;
    ClearDeadReckoning();
    // The map's categories go with it: the warner forgets them until the
    // next map's are loaded.
    iPoiWarner.Reset();
    iPoiWarner.SetMap(nullptr);
    ResetFinders(1);
}

int32_t CGpsTracker::HasValidFix() {
    if (iFix.iFixState != 2) return 0;
    // Flight mode invalidates receiver fixes, but not the simulated ones of a demonstration.
    if (iTrackerEnvironment && iTrackerEnvironment->IsFlightMode() && !iTrackerEnvironment->IsDemoRunning()) return 0;
    return iValidFix;
}

// Judges the raw fix and ignores iValidFix. Unlike HasValidFix it gives 0 in flight mode even
// during a demonstration, and it rejects positions helped by sensors.
int32_t CGpsTracker::HasPureGpsFix() {
    const int32_t flight = iTrackerEnvironment ? iTrackerEnvironment->IsFlightMode() : 0;
    return (iFix.iFixState == 2 && !flight && iFix.iPositionValid && !(iFix.iFixFlags & KFixSensorAided)) ? 1 : 0;
}

int32_t CGpsTracker::IsDeadReckoning() { return HasValidFix() ? 0 : iDeadReckoning; }

int32_t CGpsTracker::IsDeadReckoningActive() {
    // Stricter than IsDeadReckoning: at least one step must have been made.
    return (!HasValidFix() && iDeadReckoning && iDeadReckoningSteps > 0) ? 1 : 0;
}

// The result tells whether the fix is valid; aOut is filled either way. Without a fix the last
// known position is tried, then the replay start, then the fixed start.
int32_t CGpsTracker::GetPosition(TPoint& aOut) {
    if (HasValidFix()) {
        aOut = iDisplayPosition;
        return 1;
    }
    aOut = iLastKnownPosition;
    // The point (0, 0) stands for no position, so each fallback is tried only while aOut still
    // holds it. It may remain (0, 0) at the end.
    if (aOut == TPoint(0, 0) && iTrackerEnvironment) {
        TPoint p;
        if (iTrackerEnvironment->ReplayStartPosition(p)) aOut = p;
        if (aOut == TPoint(0, 0) && iTrackerEnvironment->FixedStartPosition(p)) aOut = p;
    }
    return 0;
}

// The position is written even without a valid fix, from GetPosition's fallbacks. Latitude and
// longitude share the name POS, so their order is what tells them apart.
void CGpsTracker::WriteScriptState(CInfoForScript& aWriter) {
    aWriter.WriteInt("nr_sats", CountUsedSatellites());
    TPoint position;
    GetPosition(position);
    const int32_t format = iTrackerEnvironment ? iTrackerEnvironment->CoordinateFormat() : 0;
    CGeoData latitude(format, CGeoData::ELatitude);
    latitude.SetValue(DegE5ToNmea(position.y));
    aWriter.WriteString("POS", latitude.FormatDefault());
    CGeoData longitude(format, CGeoData::ELongitude);
    longitude.SetValue(DegE5ToNmea(position.x));
    aWriter.WriteString("POS", longitude.FormatDefault());
    const int32_t demo = iTrackerEnvironment ? iTrackerEnvironment->IsDemoRunning() : 0;
    aWriter.WriteBool("is_demo_playing", demo);
    // A nonzero demo implies an environment, so the pointer is not followed when it is null.
    aWriter.WriteBool("is_demo_looped", demo && iTrackerEnvironment->DemoTime() >= 0 ? 1 : 0);
}

// Most results are names of language texts, but kind 9 gives the text itself. Kinds not listed,
// such as 6 and 7, give null, which the caller has to handle.
const char* CGpsTracker::GetSourceName() {
    switch (iFix.iReceiverKind) {
    case 0: return "StrWirelessGps";
    case 1: return "StrWiredGps";
    case 2: return "StrWirelessNMEA";
    case 3: return "StrWiredNMEA";
    case 4: return "StrBuiltInGPS";
    case 5:
    case 8: return "StrErrUnknownProvider";
    case 9: return "Log file";
    default: return nullptr;
    }
}

int32_t CGpsTracker::IsReplayActive() { return iTrackerEnvironment ? iTrackerEnvironment->IsDemoRunning() : 0; }

// In off-road mode 2 a route counts as followed even when the position is not on it.
int32_t CGpsTracker::IsFollowingRoute() { return (iRouteState == 2 && (iOnRoute || iOffRoadMode == 2)) ? 1 : 0; }

int32_t CGpsTracker::GetRouteIndex() {
    CRouteBase* route = iTrackerEnvironment ? iTrackerEnvironment->FollowedRoute() : nullptr;
    int32_t index = iOnRoute ? iDeadReckonedNode : iRouteElement;
    const int32_t count = route ? route->NodeCount() : 0;
    if (index > count - 1) index = count - 1;
    // The lower bound comes last, so a missing or empty route, where the line above gives -1, ends
    // at 0. With 5 nodes an index of 7 becomes 4. A result of 0 therefore does not prove that node
    // 0 exists.
    if (index < 0) index = 0;
    return index;
}

int32_t CGpsTracker::IsSlowTravel() {
    if (!iTrackerEnvironment) return 0;
    MTrackerEnvironment& env = *iTrackerEnvironment;
    // On foot (3) below 15 km/h and by bicycle (4) below 40 the matcher
    // takes headings from slower fixes. The route is planned with the
    // settings' mode; while the first route is planned none holds yet.
    const int32_t mode = (!env.FollowedRoute() && env.Planning().IsPlanning()) ? 0 : env.TravelMode();
    return ((mode == 3 && iSpeed < 15) || (mode == 4 && iSpeed < 40)) ? 1 : 0;
}

void CGpsTracker::SetRouteState(int32_t aState) {
    iRouteState = aState;
    // Without a route state a replan still waiting has no purpose and would otherwise stay
    // pending.
    if (aState == 0 && iTrackerEnvironment) iTrackerEnvironment->Planning().ClearPendingReplan();
}

// 0 means that no value is known. Road classes from 11 up are excluded, and so are the profile
// values 0 and 255, as only 1 to 254 pass.
int32_t CGpsTracker::GetMatchedRoadSpeedValue2() {
    if (!iOnRoad || !iMatcher) return 0;
    TLineRec line;
    if (iMatcher->GetMatchedLine(&line) != 0) return 0;
    MRoadMatcher* map = iMatcher->Map();
    if (!map || (line.iClass & 0xF) >= 11) return 0;
    const int32_t value = map->MatchLineProfileValue(line);
    return (value >= 1 && value <= 254) ? value : 0;
}

// Returns the matcher's code, where 0 is success, or -1 without a matcher; most queries here use 1
// for success.
int32_t CGpsTracker::GetMatchedRoad(TLineRec& aOut) { return iMatcher ? iMatcher->GetMatchedLine(&aOut) : -1; }

int32_t CGpsTracker::GetDisplayRoad(TLineRec& aOut) {
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    if (iDisplayRoad == KNoRoad || !map || !map->IsOpen()) return -1;
    TNodeRec node;
    if (!map->ReadNode(RoadNode(iDisplayRoad), &node) || map->MatchReadLineAt(node, RoadIndex(iDisplayRoad), aOut) < 0)
        return -1;
    // The start node is filled in by hand after reading, as the other readers of line records do.
    aOut.iFrom = node.iId;
    return 0;
}

void CGpsTracker::AddTimeSaved(int32_t aMinutes) {
    // Counted in real driving, where the arrival message that reads it is shown.
    if (iTrackerEnvironment && iTrackerEnvironment->IsFeatureEnabled(21) && !iTrackerEnvironment->IsDemoRunning())
        iMinutesSaved += aMinutes;
}

// Copies the hint without clearing it, so the same hint is returned again until ClearMatcherHint
// is called.
int32_t CGpsTracker::GetNewMatcherHint(TMatcherHint& aOut) {
    if (!iMatcher || !iMatcher->Hint().iReady) return 0;
    const TMatchHint& h = iMatcher->Hint();
    aOut.iTime = h.iTime;
    aOut.iHeading = h.iHeading;
    aOut.iLongitude = h.iLongitude;
    aOut.iLatitude = h.iLatitude;
    aOut.iQuality = h.iMargin;
    aOut.iSegment = h.iSegment;
    return 1;
}

void CGpsTracker::ClearMatcherHint() {
    if (iMatcher) iMatcher->ClearHint();
}

// An invalid route counts as having no nodes. PlacementRouteNode checks just the index, so callers
// should take their bounds from here.
int32_t CGpsTracker::PlacementRouteNodeCount() {
    CRouteBase* route = Route();
    return route && route->IsValid() ? route->NodeCount() : 0;
}

int32_t CGpsTracker::PlacementRouteNode(int32_t aIndex, int32_t& aNodeId, int32_t& aMetres) {
    CRouteBase* route = Route();
    if (!route || aIndex < 0 || aIndex >= route->NodeCount()) return 0;
    const TRouteNodeInfo& node = route->Node(aIndex);
    aNodeId = int32_t(node.iNodeId);
    aMetres = node.iLength;
    return 1;
}

int32_t CGpsTracker::PlacementMatchedPoint(TPoint& aOut) {
    if (!iMatchedLocation) return 0;
    aOut = iMatchedPosition;
    return 1;
}

int32_t CGpsTracker::StartMatcherCursor() {
    if (!iMatcher) return 0;
    iMatcher->StartCursor();
    return 1;
}

// Needs StartMatcherCursor first. On 0 aHeading is unchanged; the local variable is there because
// the matcher writes a 16-bit heading.
int32_t CGpsTracker::AdvanceMatcherCursor(int32_t aMetres, TPoint& aOut, int32_t& aHeading) {
    if (!iMatcher) return 0;
    int16_t heading = 0;
    if (iMatcher->AdvanceCursor(aMetres, &aOut, &heading) <= 0) return 0;
    aHeading = heading;
    return 1;
}

void CGpsTracker::AddPositionSample(const TPositionSample& aSample) {
    // Without a history the sample is dropped, and FindPositionSample then finds nothing.
    if (iHistory) iHistory->Add(aSample);
}

int32_t CGpsTracker::FindPositionSample(int64_t aTick, TPositionSample& aOut) const {
    return iHistory ? iHistory->FindFirstAfter(aTick, aOut) : 0;
}

// -1 loads the warner's categories from the environment; other values forget that one category, if
// the warner is enabled.
void CGpsTracker::ConfigurePoiWarner(int32_t aWhat) {
    if (!iTrackerEnvironment) return;
    if (aWhat == -1) iPoiWarner.Load(iTrackerEnvironment->PoiEnvironment());
    else if (iPoiWarner.IsEnabled()) iPoiWarner.ForgetCategory(aWhat);
}

void CGpsTracker::ResetMatcherOnResume() {
    // Resets the matcher alone: the fix, the route progress and the dead reckoning are kept,
    // unlike in ResetTrackingState.
    if (iMatcher) iMatcher->Reset();
}
