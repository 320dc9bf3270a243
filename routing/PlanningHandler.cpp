// The planning coordinator: the entry operations, the central start and the
// end of every run with its repairs.
#include "routing/PlanningHandler.h"

#include <algorithm>
#include <vector>

#include "DataCore/Database/views/RouteMap.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/RouteBuilder.h"
#include "routing/RouteRePlanner.h"
#include "routing/route/RouteSettings.h"

namespace {

// Settings words.
constexpr int32_t KWordVolume = 371;
constexpr int32_t KWordVoice = 355;
// For the road-kind words 771, 773, 779 and 783, the value 1 makes StartPlanning tell the settings
// to avoid that kind. The value 2 leaves the roads allowed and has CheckRouteRestrictions look for
// them on the finished route.
constexpr int32_t KWordRoadKind1Auto = 769, KWordRoadKind1Seen = 770, KWordRoadKind1 = 771;
constexpr int32_t KWordRoadKind2 = 773, KWordRoadKind4 = 779, KWordRoadKind3 = 783;
constexpr int32_t KWordRouteType = 786, KWordRouteTypeCopy = 787;
constexpr int32_t KWordSpeedScale = 790, KWordSpeedScaleCopy = 791;
constexpr int32_t KWordTrafficAware = 813;
constexpr int32_t KWordRouteTypeChoice = 819;
constexpr int32_t KWordChosenRouteType = 820;

// Rounds hundredths to whole seconds, half up, but keeps a short time from vanishing: 30 gives 1
// instead of 0, 149 gives 1, 150 gives 2, and 0 stays 0.
int32_t RoundSeconds(int32_t aHundredths) {
    return aHundredths >= 1 && aHundredths <= 49 ? 1 : (aHundredths + 50) / 100;
}

}  // namespace

CPlanningHandler::CPlanningHandler() { iReplanWatch.StartWithOffset(-10000); }

CPlanningHandler::~CPlanningHandler() {
    // iDelegate refers back to this object, so a builder that still points to it must let go
    // before the coordinator dies. A delegate set by someone else is left in place.
    if (iBuilder && iBuilder->Delegate() == &iDelegate) iBuilder->SetDelegate(nullptr);
    iRequest.ReleaseOldRoads();
}

void CPlanningHandler::SetEnvironment(MPlanningEnvironment* aEnvironment, CRouteBuilder* aBuilder) {
    iEnvironment = aEnvironment;
    iBuilder = aBuilder;
}

CRoute* CPlanningHandler::Route() const { return iEnvironment ? iEnvironment->Route() : nullptr; }
int32_t CPlanningHandler::Word(int32_t aWord) const { return iEnvironment ? iEnvironment->SettingsWord(aWord) : 0; }
void CPlanningHandler::SetWord(int32_t aWord, int32_t aValue) {
    if (iEnvironment) iEnvironment->SetSettingsWord(aWord, aValue);
}

// ---- queries

int32_t CPlanningHandler::IsPlanning() const {
    // A builder that is not active but stands at a step other than 0 still counts as planning.
    return iBuilder && (iBuilder->IsActive() || iBuilder->StepNumber() != 0) ? 1 : 0;
}

// The kind is read from the builder's copy, because iRequest may already have been changed for the
// next plan.
int32_t CPlanningHandler::RunningKind() const { return IsPlanning() ? iBuilder->Request().iKind : -1; }

int32_t CPlanningHandler::IsBuilderOwner() const { return iBuilder && iBuilder->Delegate() == &iDelegate; }

const TRoutePlace* CPlanningHandler::GetDeparture() const {
    return iRequest.iDeparture.iKind == TRoutePlace::EEmpty ? nullptr : &iRequest.iDeparture;
}

const TRoutePlace* CPlanningHandler::GetDestination() const {
    return iRequest.iDestination.iKind == TRoutePlace::EEmpty ? nullptr : &iRequest.iDestination;
}

// Tells OnOffRoute whether rejoining the old route is out of the question, so that a new plan is
// needed. Rejoining takes a tracker, the node where the route was left and the list of old roads.
int32_t CPlanningHandler::NeedsFreshPlan() {
    if (iWaitingForPosition) return 1;
    MPlanningTracker* tracker = iEnvironment ? iEnvironment->Tracker() : nullptr;
    if (!tracker || tracker->LeftRouteNode() < 0) return 1;
    CRouteRoads* old = tracker->TakeOldRoads();
    if (!old) return 1;
    // The list is just tested for, so the reference it came with is dropped at once;
    // ReplanCurrentRoute asks the tracker for it again.
    old->Release();
    TLineRec matched;
    const bool marked = tracker->MatchedRoad(matched) == 0 && (matched.iFlags & 1);
    // After two rejoins a fresh plan is due unless the matched line has flag bit 0 set; after
    // three it is due in any case.
    if ((iRejoinCount >= 2 && !marked) || iRejoinCount >= 3) return 1;
    if (tracker->OffRoadMode() == 2 && tracker->OffRoadDistance() > 800) return 1;
    return 0;
}

// ---- set-up

void CPlanningHandler::SetEndpoints(const TRoutePlace* aDeparture, const TRoutePlace* aDestination) {
    // A null pointer empties that end of the request.
    iRequest.iDeparture = aDeparture ? *aDeparture : TRoutePlace();
    iRequest.iDestination = aDestination ? *aDestination : TRoutePlace();
}

// Takes the vias all or none: one empty via in the input leaves the request without any. The old
// array is freed first, so aVias must not point into iRequest.iVias.
void CPlanningHandler::SetViaPoints(const TRoutePlace* aVias, int32_t aCount) {
    iRequest.ClearVias();
    for (int32_t i = 0; i < aCount; ++i)
        if (aVias[i].iKind == TRoutePlace::EEmpty) return;
    if (aCount > 0 && iRequest.SetViaCount(aCount))
        for (int32_t i = 0; i < aCount; ++i) iRequest.iVias[i] = aVias[i];
}

void CPlanningHandler::PopVia() {
    if (iRequest.iViaCount <= 0) return;
    // The remaining vias are copied out first, because SetViaPoints frees the array they live in.
    std::vector<TRoutePlace> rest(iRequest.iVias + 1, iRequest.iVias + iRequest.iViaCount);
    SetViaPoints(rest.data(), int32_t(rest.size()));
}

void CPlanningHandler::ResetItineraryLink() {
    iRequest.iItineraryLink = -1;
    if (iItinerary) iItinerary->SetNextStop(0, 1);
}

// Makes the request describe what is left of the current route. With four vias of which one is
// passed, the request gets the last three; if one of those is empty it gets none.
void CPlanningHandler::TakeRoutePointsFromRoute() {
    CRoute* route = Route();
    if (!route) return;
    iRequest.iDestination = route->Destination();
    iRequest.ClearVias();
    const int32_t first = route->PassedVias();
    const int32_t count = route->ViaCount() - first;
    bool empty = false;
    for (int32_t i = 0; i < count; ++i)
        if (route->Via(first + i).iPoint.iKind == TRoutePlace::EEmpty) empty = true;
    if (count > 0 && !empty && iRequest.SetViaCount(count))
        for (int32_t i = 0; i < count; ++i) iRequest.iVias[i] = route->Via(first + i).iPoint;
    if (MPlanningTracker* tracker = iEnvironment->Tracker()) tracker->ResetRouteProgress(0);
}

// The request's vias stay just as long as the current route still has some ahead.
void CPlanningHandler::ClearViasUnlessPending() {
    CRoute* route = Route();
    if (!route || !route->HasPendingVias()) iRequest.ClearVias();
}

// Keeps the route type and speed scale as they are at a plan the driver started.
// ReplanWithChosenRouteType later restores the route type from its copy.
void CPlanningHandler::SettingsCopies() {
    SetWord(KWordRouteTypeCopy, Word(KWordRouteType));
    SetWord(KWordSpeedScaleCopy, Word(KWordSpeedScale));
}

// Following means route state 2 and either being on the route or in off-road mode 2. A true result
// also proves that there is a tracker, which callers rely on.
int32_t CPlanningHandler::IsFollowing() {
    MPlanningTracker* tracker = iEnvironment ? iEnvironment->Tracker() : nullptr;
    return tracker && tracker->RouteState() == 2 && (tracker->IsOnRoute() || tracker->OffRoadMode() == 2);
}

int32_t CPlanningHandler::UseFixWhenFollowing() { return IsFollowing(); }

// ---- the common preparation

void CPlanningHandler::StoreTripSnapshot() {
    // Fills the pending trip figures, which are committed when the new route is assigned. While
    // the driver follows the route away from its start they are the tracker's remaining figures;
    // otherwise they are the totals of the whole route.
    TLastPlanSummary& summary = iEnvironment->LastPlanSummary();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    CRoute* route = Route();
    const int32_t type = iEnvironment->Settings() ? iEnvironment->Settings()->RouteType() : 0;
    if (tracker && tracker->IsOnRoute() && tracker->RouteState() == 2 && tracker->IsAwayFromRouteStart()) {
        summary.iPending[0] = tracker->DistanceToDestination();
        summary.iPending[1] = tracker->TimeToDestination();
        summary.iPending[2] = tracker->RemainingTrafficDelay();
        summary.iPending[3] = tracker->RemainingSecondDelay();
        summary.iPending[4] = type;
        summary.iPendingMark = 1;
        return;
    }
    // Whole-route totals are used just when one of the first four shown figures is missing (-1).
    // With a complete set on show nothing is stored and the mark stays as it was.
    if (summary.iShown[0] != -1 && summary.iShown[1] != -1 && summary.iShown[2] != -1 && summary.iShown[3] != -1)
        return;
    if (!route) return;
    summary.iPending[0] = route->GetTotalLength();
    summary.iPending[1] = RoundSeconds(route->CurrentTime());
    summary.iPending[2] = RoundSeconds(route->TotalSlowDelay());
    summary.iPending[3] = RoundSeconds(route->TotalProfileDelay());
    summary.iPending[4] = type;
    summary.iPendingMark = 1;
}

// Chooses where the plan starts: the current position if it is allowed and usable, otherwise the
// departure of the current route. The plan kind and the vias must already be in iRequest, as both
// are read here. aViaIndex names the first route via to plan through, -1 for none.
void CPlanningHandler::SetDepartureFromPosition(int32_t aUseFix, int32_t aViaIndex) {
    MPlanningTracker* tracker = iEnvironment->Tracker();
    CRoute* route = Route();
    TRoutePlace here;
    bool usable = !iKeepDeparture && aUseFix && tracker && tracker->CurrentLocation(here);
    // A bare position without a road near it cannot serve as a start, unless the tracker works
    // with a fixed location.
    if (usable && !tracker->UsesFixedLocation() && here.iKind == TRoutePlace::EPosition &&
        !iEnvironment->HasRoadNear(here.iPoint))
        usable = false;
    if (!usable) {
        // With no route either, the departure already in the request stands.
        if (route) iRequest.iDeparture = route->Departure();
        if (tracker) tracker->SetLeftFiguresValid(0);
    } else {
        const int32_t kind = iRequest.iKind;
        if (!tracker->IsOnRoad()) {
            // A rejoin or periodic plan made while already off the road keeps the off-road
            // distance counted so far, which NeedsFreshPlan compares with 800; other plans start
            // it again.
            if (!((kind == EPlanRejoinRoute || kind == EPlanPeriodic) && tracker->OffRoadMode() != 0))
                tracker->ResetOffRoadDistance();
            tracker->SetOffRoadMode(1);
        }
        iRequest.iDeparture = here;
        // Rejoin and periodic plans still refer to the route left earlier, so the tracker's record
        // of it is not replaced for them.
        if (kind != EPlanRejoinRoute && kind != EPlanPeriodic) tracker->RememberLeftRoute(1, 1, -1);
        tracker->SetLeftFiguresValid(1);
    }
    // During a replay the position is not a real start, so the route's own departure wins over
    // whatever was chosen above.
    if (tracker && tracker->IsReplayActive() && iEnvironment->HasRoute() && route) {
        iRequest.iDeparture = route->Departure();
        tracker->SetLeftFiguresValid(0);
    }
    iRequest.iFirstViaIndex = -1;
    // Vias already passed are skipped: index 0 with two vias passed becomes 2, so callers can pass
    // 0 for the first one ahead. An index past the route's vias leaves -1.
    if (aViaIndex >= 0 && route && route->HasPendingVias() && iRequest.iViaCount > 0 && aViaIndex < route->ViaCount())
        iRequest.iFirstViaIndex = std::max(aViaIndex, route->PassedVias());
}

// The common last step of the entry operations: sets up the environment and the settings,
// completes the request and gives it to the builder. Kind, endpoints, vias and route nodes must be
// set before. Several words and members are meant for one start and are used up here, so their
// readers must stay ahead of the lines that clear them.
int32_t CPlanningHandler::StartPlanning() {
    if (!iEnvironment || !iBuilder) return 0;
    MPlanningEnvironment& env = *iEnvironment;
    CRouteSettings* settings = env.Settings();
    MPlanningTraffic* traffic = env.Traffic();
    // 1.
    env.RefreshSpeedProfile();
    // 2. Traffic-aware only when departing now.
    if (env.iDepartureIsNow) {
        // State 1 forces a traffic-aware plan and state 2 forbids it, even for a better-route plan
        // or with word 813 set. In the other states word 813 or the better-route kind decides.
        const bool stateAllows = iRouteTypeState == 0 || iRouteTypeState > 2;
        const bool aware = iRouteTypeState == 1 || (iRequest.iKind == EPlanBetterRoute && stateAllows) ||
                           (Word(KWordTrafficAware) && stateAllows);
        if (aware && traffic && traffic->IsActive()) {
            traffic->SetArea(TRect());
            // Choice 2 is kept because step 8 still has to turn it into the minimise-delays mark.
            if (Word(KWordRouteTypeChoice) != 2) SetWord(KWordRouteTypeChoice, 1);
        }
        env.iTrafficAware = aware ? 1 : 0;
    }
    // 3.
    iRouteTypeState = 0;
    // These budgets replace whatever slices the request holds, on every start.
    if (IsBackgroundPlanKind(iRequest.iKind)) {
        iRequest.iSearchSliceMs = 50;
        iRequest.iTimesSliceMs = iRequest.iGuidanceSliceMs = 100;
    } else {
        iRequest.iSearchSliceMs = 100;
        iRequest.iTimesSliceMs = iRequest.iGuidanceSliceMs = 200;
    }
    // 4. The automatic switch for roads of kind 1 (unpaved), by whether a
    // route point lies on one.
    const int32_t w771 = Word(KWordRoadKind1);
    // Works in two directions. With word 771 at 1 (avoid) and a route point on such a road, the
    // word drops to 0 so that the point can be reached. With 0 and no such point left it goes back
    // to 1, but just when word 770 is set and word 769 is not.
    if (w771 == 1 || (w771 == 0 && Word(KWordRoadKind1Seen) && Word(KWordRoadKind1Auto) == 0)) {
        bool onSuch = false;
        auto test = [&](const TRoutePlace& aPlace) {
            MRouteMap* map = env.Map();
            // Just places with two nodes, meaning on a line, can be tested; others count as not
            // lying on such a road.
            if (!map || aPlace.iNode < 0 || aPlace.iSecondNode < 0) return;
            TNodeRec rec;
            TLineRec line;
            if (!map->Graph().ReadNode(aPlace.iNode, &rec)) return;
            if (map->ReadLineTo(line, rec, aPlace.iSecondNode, 0) >= 0) {
                if (map->Graph().GetLineFlags(line) & 0x04) onSuch = true;
                // Every line that was read successfully has to be released, whether or not it
                // carried the flag.
                map->ReleaseLine(line);
            }
        };
        test(iRequest.iDeparture);
        test(iRequest.iDestination);
        for (int32_t i = 0; i < iRequest.iViaCount; ++i) test(iRequest.iVias[i]);
        int32_t changed = 0;
        if (w771 == 1 && onSuch) {
            SetWord(KWordRoadKind1, 0);
            changed = 1;
        } else if (w771 == 0 && !onSuch) {
            SetWord(KWordRoadKind1, 1);
            changed = 1;
        }
        (void)KWordVolume, (void)KWordVoice;
        // If the switch changed the rule, a rejoin goes to the builder as an off-route plan.
        if (changed && iRequest.iKind == EPlanRejoinRoute) iRequest.iKind = EPlanOffRoute;
    }
    // 5.
    if (settings) {
        // Comes after step 4, which may have changed word 771. The order of the arguments is kinds
        // 1, 3, 2, 4, not ascending.
        settings->SetAvoidWords(Word(KWordRoadKind1) == 1, Word(KWordRoadKind3) == 1, Word(KWordRoadKind2) == 1,
                                Word(KWordRoadKind4) == 1);
        settings->SetFixedModeSpeed(Word(KWordSpeedScale));
        settings->SetRouteType(Word(KWordRouteType));
    }
    // Overrides what the entry operation asked for: with kind 3 avoided, the run is not told to
    // accept an end near the goal.
    if (Word(KWordRoadKind3) == 1) iRequest.iAcceptNearGoal = 0;
    // 6.
    iRequest.iUnitMode = env.DistanceUnitMode();
    // 7. The speed-profile clock.
    MPlanningTracker* tracker = env.Tracker();
    CRoute* route = Route();
    const int32_t kind = iRequest.iKind;
    if (kind == EPlanBetterRoute) {
        // The look-ahead comes from the route, or is 30 seconds without one. FindPointAhead then
        // looks for the route point that far ahead, and the result 0 means it was found; otherwise
        // iAheadNode keeps its earlier value.
        iRequest.iLookAheadSeconds = route ? route->GetReplanLookAhead() : 30;
        env.ResetSpeedClock();
        if (MRouteGuidance* guidance = env.Guidance()) {
            int32_t node = -1, time = 0;
            if (guidance->FindPointAhead(iRequest.iLookAheadSeconds, 15, std::max(iRequest.iRouteNode, 0), node,
                                         time) == 0) {
                iRequest.iAheadNode = node;
                // The time ahead loses its fraction and is added to the clock: 4550 becomes 45,
                // and with the clock at 36000 the result is 36045. The clock was reset just above,
                // so the sum uses the fresh value.
                iRequest.iAheadTime = time / 100 + env.SpeedClockSeconds();
            }
        }
    } else if (kind == EPlanFromTo) {
    } else if ((kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 11) && !(tracker && tracker->IsOnRoute())) {
    } else if (!iKeepClock) {
        // Reached by the kinds not caught above, such as plans to a destination, and by kinds 4,
        // 5, 6, 7 and 11 when the tracker is on the route. A from-to plan leaves the clock as it
        // is.
        env.ResetSpeedClock();
    }
    // The keep-clock mark serves one start, but a better-route run in the background does not use
    // it up.
    if (kind != EPlanBetterRoute) iKeepClock = 0;
    // 8.
    if (settings) settings->iMinimiseDelaysMark = Word(KWordRouteTypeChoice) == 2 ? 1 : 0;
    // The choice was read in steps 2 and 8 and is cleared now, so it does not affect the next
    // plan.
    SetWord(KWordRouteTypeChoice, 0);
    // 9, 10.
    iBuilder->Start(env, iRequest, &iDelegate);
    iBuilder->SetImageInstructionBuilder(env.Images() ? 1 : 0, env.Images());
    // 11. The builder holds the request's references now.
    iRequest.iOldRoads = nullptr;
    // These figures belong to the run just started and must not leak into the next one. The old
    // road list above is set to null without a Release, because the builder's copy now holds that
    // one reference.
    iRequest.iAheadNode = -1;
    iRequest.iAheadTime = 0;
    iRequest.iRouteNode = -1;
    iRequest.iPassedNode = env.HasRoute() && tracker ? tracker->RouteIndex() : 0;
    iPeriodicDropped = 0;
    return iRequest.iPassedNode;
}

// ---- entry operations

int32_t CPlanningHandler::PlanRoute(const TRoutePlace& aDeparture, const TRoutePlace& aDestination, int32_t aDemo,
                                    int32_t aKeep, int32_t aChosen) {
    // Plans between two given places without looking at the current position.
    if (!iEnvironment) return 0;
    if (iNavigateTo) iNavigateTo->OnNavigateToStarted();
    iEnvironment->ResetForMapChange(aKeep);
    iRequest.iDeparture = aDeparture;
    iRequest.iDestination = aDestination;
    iDepartureChosen = aChosen;
    iRequest.iAcceptNearGoal = 1;
    iRequest.iFirstViaIndex = -1;
    iRequest.iKind = EPlanFromTo;
    if (iEnvironment->IsFeatureEnabled(KFeatureItinerary)) ResetItineraryLink();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    // State 1 marks a route planned from a given place. IsFollowing asks for state 2, so such a
    // route does not count as being followed.
    if (tracker) tracker->SetRouteState(1);
    SettingsCopies();
    if (tracker) tracker->SetLeftFiguresValid(0);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    if (aDemo && tracker) tracker->DemoCommand(1);
    return 1;
}

int32_t CPlanningHandler::PositionUsable(int32_t aRequireFixCheck) {
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!tracker) return 0;
    // iRequireFix counts down over calls: at 2, this call and the next insist on a valid fix, and
    // later ones accept the position without that test. The count drops even when the fix is
    // valid.
    if (aRequireFixCheck && iRequireFix > 0) {
        --iRequireFix;
        if (!tracker->HasValidFix()) return 0;
    }
    TRoutePlace here;
    if (!tracker->CurrentLocation(here)) return 0;
    // The same test as in SetDepartureFromPosition, made beforehand so that a plan can wait
    // instead of falling back to the old departure.
    if (!tracker->UsesFixedLocation() && here.iKind == TRoutePlace::EPosition &&
        !iEnvironment->HasRoadNear(here.iPoint))
        return 0;
    return 1;
}

void CPlanningHandler::StartFromPositionOrWait() {
    if (!PositionUsable(1)) {
        // Nothing is started; the request stays filled in and the mark tells that a position is
        // still needed. DestinationSet is called in both cases.
        iWaitingForPosition = 1;
    } else {
        SetDepartureFromPosition(1, -1);
        iEnvironment->SetWeekendFlag();
        StartPlanning();
    }
    iEnvironment->DestinationSet();
}

int32_t CPlanningHandler::PlanToDestination(const TRoutePlace& aDestination) {
    if (!iEnvironment) return 0;
    if (iNavigateTo) iNavigateTo->OnNavigateToStarted();
    iRequest.iKind = EPlanToDestination;
    iRequest.iDestination = aDestination;
    iRequest.iFirstViaIndex = -1;
    if (iEnvironment->IsFeatureEnabled(KFeatureItinerary)) ResetItineraryLink();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (tracker) tracker->SetRouteState(2);
    SettingsCopies();
    StartFromPositionOrWait();
    // The result is 0 whether a run started or the plan waits for a position; PlanToDestinationNow
    // asks IsPlanning instead.
    return 0;
}

int32_t CPlanningHandler::PlanToDestinationNow(const TRoutePlace& aDestination) {
    if (!iEnvironment) return 0;
    iEnvironment->ResetForMapChange(1);
    PlanToDestination(aDestination);
    return IsPlanning();
}

// Puts a run of stops into the request: the last becomes the destination, the earlier ones the
// vias. For first 2 and count 3, stops 2 and 3 are vias and 4 is the destination. The callers have
// checked that iItinerary exists and the range fits.
int32_t CPlanningHandler::TakeItineraryStops(int32_t aFirst, int32_t aCount, int32_t aRouteState) {
    iItinerary->SetNextStop(0, 1);
    TRoutePlace stop;
    if (!iItinerary->Stop(aFirst + aCount - 1, stop)) return 0;
    iRequest.iDestination = stop;
    if (iRequest.SetViaCount(aCount - 1))
        for (int32_t i = 0; i < aCount - 1; ++i)
            if (!iItinerary->Stop(aFirst + i, iRequest.iVias[i])) {
                // One unreadable stop drops all the vias, yet the plan to the last stop goes on.
                iRequest.ClearVias();
                break;
            }
    if (MPlanningTracker* tracker = iEnvironment->Tracker()) {
        iRequest.iEndNode = tracker->RouteEndIndex(1);
        iRequest.iPassedNode = tracker->RouteIndex();
        tracker->SetRouteState(aRouteState);
    }
    return 1;
}

int32_t CPlanningHandler::PlanItineraryFrom(const TRoutePlace& aDeparture, int32_t aFirst, int32_t aCount) {
    if (!iEnvironment || !iItinerary || aCount < 1 || aFirst < 0 || aFirst + aCount > iItinerary->StopCount())
        return 0;
    TRoutePlace stop;
    if (aCount == 1) {
        if (!iItinerary->Stop(aFirst, stop)) return 0;
        PlanRoute(aDeparture, stop, 0, 1, 0);
        // Set after PlanRoute, which may have reset the link to -1. A link of 0 makes
        // PlanFromItineraryLink read no stops.
        iRequest.iItineraryLink = 0;
        return 1;
    }
    if (iNavigateTo) iNavigateTo->OnNavigateToStarted();
    iEnvironment->ResetForMapChange(1);
    iRequest.iDeparture = aDeparture;
    // Packs both numbers into one value: first 2 and count 3 give 0x00030002.
    iRequest.iItineraryLink = ItineraryLink(aFirst, aCount);
    iRequest.iAcceptNearGoal = 1;
    iRequest.iKind = EPlanFromTo;
    iRequest.iFirstViaIndex = -1;
    iDepartureChosen = 0;
    if (!TakeItineraryStops(aFirst, aCount, 1)) return 0;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    SettingsCopies();
    if (tracker) tracker->SetLeftFiguresValid(0);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::PlanItineraryFromPosition(int32_t aFirst, int32_t aCount) {
    if (!iEnvironment || !iItinerary || aCount < 1 || aFirst < 0 || aFirst + aCount > iItinerary->StopCount())
        return 0;
    TRoutePlace stop;
    if (aCount == 1) {
        if (!iItinerary->Stop(aFirst, stop)) return 0;
        iEnvironment->ResetForMapChange(1);
        PlanToDestination(stop);
        iRequest.iItineraryLink = 0;
        return IsPlanning();
    }
    if (iNavigateTo) iNavigateTo->OnNavigateToStarted();
    iEnvironment->ResetForMapChange(1);
    iRequest.iAcceptNearGoal = 0;
    iRequest.iKind = EPlanToDestination;
    iRequest.iItineraryLink = ItineraryLink(aFirst, aCount);
    iRequest.iFirstViaIndex = -1;
    if (!TakeItineraryStops(aFirst, aCount, 2)) return 0;
    SettingsCopies();
    StartFromPositionOrWait();
    // 0 can also mean that the request is complete and waits for a usable position.
    return IsPlanning();
}

int32_t CPlanningHandler::ReplanCurrentRoute() {
    if (!iEnvironment) return 0;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!tracker) return 0;
    iFromDeviation = 1;
    iRequest.iKind = EPlanRejoinRoute;
    // Both nodes are the point where the route was left, not the current route index used by most
    // other re-plans.
    iRequest.iRouteNode = iRequest.iPassedNode = tracker->LeftRouteNode();
    iRequest.iEndNode = tracker->RouteEndIndex(1);
    // The request owns one reference, so the old one must be given up before the tracker's list
    // takes its place; otherwise it would leak.
    iRequest.ReleaseOldRoads();
    iRequest.iOldRoads = tracker->TakeOldRoads();
    iRequest.iDrivenSinceLeft = tracker->DrivenSinceLeft();
    iRequest.iAcceptNearGoal = 1;
    ClearViasUnlessPending();
    SetDepartureFromPosition(1, -1);
    iEnvironment->SetWeekendFlag();
    // Has to come before StartPlanning, which reads the choice and the route type state and then
    // clears them.
    ApplyRouteTypeChoice();
    StartPlanning();
    return 1;
}

void CPlanningHandler::OnOffRoute() {
    if (!iEnvironment) return;
    // A background run gives way at once. A foreground run goes on, and the fresh-plan branch
    // below then starts nothing.
    if (IsPlanningInBackground()) iBuilder->Cancel();
    if (NeedsFreshPlan()) {
        if (!IsPlanning()) {
            iRequest.iKind = EPlanOffRoute;
            ApplyRouteTypeChoice();
            // While the coordinator waits for a position this counts as an ordinary re-plan (0),
            // which also refreshes the settings copies.
            Replan(iWaitingForPosition ? 0 : 1);
        }
    } else if (iEnvironment->HasRoute()) {
        ReplanCurrentRoute();
    }
}

int32_t CPlanningHandler::PlanFromItineraryLink(int32_t aKeepSummary) {
    if (!iEnvironment) return 0;
    iEnvironment->InvalidateState(0xFFDF);
    TLastPlanSummary& summary = iEnvironment->LastPlanSummary();
    if (!aKeepSummary) {
        // Pending figures of -1 stand for no earlier trip to compare with.
        for (int32_t i = 0; i < 4; ++i) summary.iPending[i] = -1;
        summary.iPending[4] = 0;
        summary.iPendingMark = 1;
    }
    CRoute* route = Route();
    if (iRequest.iDestination.iKind == TRoutePlace::EEmpty && route) iRequest.iDestination = route->Destination();
    iRequest.iAcceptNearGoal = 1;
    iRequest.iKind = EPlanRecalculate;
    iRequest.iPassedNode = 0;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    iRequest.iEndNode = tracker ? tracker->RouteEndIndex(0) : -1;
    const int32_t link = iRequest.iItineraryLink;
    if (iEnvironment->IsFeatureEnabled(KFeatureItinerary) && link != -1 && link != 0 && iItinerary) {
        if (iItinerary->IsChanged()) {
            // The stops no longer match the link, so the link is cut and the vias already in the
            // request are used.
            ResetItineraryLink();
        } else {
            // Unpacks the link: 0x00030002 gives first 2 and count 3. The loop then visits stops 2
            // and 3, since the last stop is the destination and not a via.
            const int32_t first = link & 0xFFFF, count = link >> 16;
            std::vector<TRoutePlace> kept;
            for (int32_t i = first; i <= first + count - 2; ++i) {
                // Stops with state bit 0 set are left out of the new plan.
                if (iItinerary->StopState(i) & 1) continue;
                TRoutePlace stop;
                if (!iItinerary->Stop(i, stop)) {
                    // An unreadable stop empties the list, so the plan has no vias rather than
                    // some of them.
                    kept.clear();
                    break;
                }
                kept.push_back(stop);
            }
            SetViaPoints(kept.data(), int32_t(kept.size()));
        }
    }
    if (tracker) tracker->SetRouteState(2);
    if (aKeepSummary) StoreTripSnapshot();
    SetDepartureFromPosition(UseFixWhenFollowing(), -1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

// Plans again from the current position through the vias still ahead. The caller sets iKind first,
// as this method does not choose one.
int32_t CPlanningHandler::Replan(int32_t aFromDeviation) {
    if (!iEnvironment) return 0;
    iFromDeviation = aFromDeviation;
    iEnvironment->InvalidateState(0x500);
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (iEnvironment->HasRoute() && tracker) {
        iRequest.iPassedNode = tracker->RouteIndex();
        iRequest.iEndNode = tracker->RouteEndIndex(1);
    }
    iRequest.iAcceptNearGoal = 1;
    // Re-plans caused by a deviation leave the copies alone, so those keep the values of the last
    // plan that was asked for.
    if (!aFromDeviation) SettingsCopies();
    SetDepartureFromPosition(1, 0);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::Recalculate(int32_t aStore) {
    if (!iEnvironment || !iEnvironment->HasRoute()) return 0;
    if (IsPlanning()) iBuilder->Cancel();
    if (aStore) StoreTripSnapshot();
    // When the route is not being followed the argument is 0, and the plan starts again from the
    // route's departure instead of the current position.
    SetDepartureFromPosition(UseFixWhenFollowing(), -1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::AvoidFromInstruction(int32_t aIndex, int32_t aStore) {
    CRoute* route = Route();
    MPlanningTracker* tracker = iEnvironment ? iEnvironment->Tracker() : nullptr;
    if (!route || route->NodeCount() < 2) return 0;
    // A via at the departure counts as passed.
    while (route->HasPendingVias() && route->Via(route->PassedVias()).iPoint.iPoint == route->Departure().iPoint)
        route->SetPassedVias(route->PassedVias() + 1);
    iEnvironment->InvalidateState(0x584);
    iRequest.iPassedNode = tracker ? tracker->RouteIndex() : 0;
    int32_t viaIndex = -1;
    // Finds the first via not yet passed that lies after the given route node, or gives -1.
    auto firstPendingViaBeyond = [&](int32_t aNode) {
        for (int32_t v = route->PassedVias(); v < route->ViaCount(); ++v)
            if (route->Via(v).iNodeIndex > aNode) return v;
        return -1;
    };
    if (aIndex < 0) {
        iRequest.iEndNode = tracker ? tracker->RouteEndIndex(1) : route->NodeCount() - 1;
        iRequest.iKind = EPlanAlternative;
        if (route->HasPendingVias()) viaIndex = route->PassedVias();
    } else {
        MRouteGuidance* guidance = iEnvironment->Guidance();
        int32_t kind = 0, first = 0, last = 0, radius = 0;
        TPoint point;
        if (!guidance || !guidance->InstructionSpan(aIndex, kind, first, last, point, radius)) return 0;
        iRequest.iEndNode = tracker ? tracker->RouteEndIndex(0) : route->NodeCount() - 1;
        // A tracker without a valid end gives a negative index; the last node of the route is used
        // then.
        if (iRequest.iEndNode < 0) iRequest.iEndNode = route->NodeCount() - 1;
        if (route->HasPendingVias()) {
            int32_t found = -1;
            if (kind == 1) {
                // Narrows the search to the stretch between the vias around the instruction. With
                // open vias at nodes 100 and 200 and an instruction at 150, the second is found,
                // the start moves up to at least 100 and the end down to at most 200.
                found = firstPendingViaBeyond(first);
                if (found > 0 && found - 1 >= route->PassedVias())
                    iRequest.iPassedNode = std::max(iRequest.iPassedNode, route->Via(found - 1).iNodeIndex);
            } else {
                // Other kinds of instruction are bounded by the first via ahead.
                found = route->PassedVias();
            }
            if (found >= 0) iRequest.iEndNode = std::min(iRequest.iEndNode, route->Via(found).iNodeIndex);
        }
        CAvoid* avoid = iEnvironment->Avoid();
        uint16_t id = KNoAvoidance;
        int32_t endOfAvoided = last;
        if (kind != 0) {
            int32_t passes = 0;
            id = route->AvoidRouteRange(first, last, iRequest.iPassedNode, iRequest.iEndNode, 1, 0, avoid, passes);
        } else {
            // Kind 0 avoids an area around a point instead of a range of roads. An area has no
            // entry id, so KAreaAvoidance is noted and the rectangle kept for undoing it.
            TRect rect;
            id = route->AvoidRoadStretch(point, radius, iRequest.iPassedNode, rect, avoid) ? KAreaAvoidance
                                                                                          : KNoAvoidance;
            if (id == KAreaAvoidance) iAvoidArea = rect;
            // No via lies beyond the node count, so the search below yields -1 and the plan names
            // no first via.
            endOfAvoided = route->NodeCount();
        }
        if (id == KNoAvoidance) return 0;
        // Kept so that OnPlanningFinished can take the avoidance back if the plan fails.
        iAvoidanceId = id;
        iRequest.iKind = EPlanAvoid;
        viaIndex = firstPendingViaBeyond(endOfAvoided);
    }
    iRequest.iAcceptNearGoal = 0;
    ClearViasUnlessPending();
    FillEmptyDestination();
    if (tracker) tracker->SetRouteState(2);
    iEnvironment->SetWeekendFlag();
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(UseFixWhenFollowing(), viaIndex);
    ApplyRouteTypeChoice();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::PlanVia(const TRoutePlace& aVia, int32_t aStore) {
    if (!iEnvironment) return 0;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (tracker) tracker->SetDistanceToVia(0x7FFFFFFF);
    iEnvironment->InvalidateState(0x585);
    FillEmptyDestination();
    iRequest.iAcceptNearGoal = 0;
    iRequest.iFirstViaIndex = -1;
    iRequest.iKind = EPlanVia;
    // The new via replaces all earlier ones. If the run fails, OnPlanningFinished clears it again.
    SetViaPoints(&aVia, 1);
    if (iEnvironment->IsFeatureEnabled(KFeatureItinerary)) ResetItineraryLink();
    if (tracker) {
        iRequest.iEndNode = tracker->RouteEndIndex(1);
        iRequest.iPassedNode = tracker->RouteIndex();
        tracker->SetRouteState(2);
    }
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(UseFixWhenFollowing(), -1);
    iEnvironment->SetWeekendFlag();
    ApplyRouteTypeChoice();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::AvoidPartOfRoute(int32_t aMetres, int32_t aStore) {
    // A true IsFollowing also guarantees a tracker, which is why it is used below without a null
    // test.
    if (!iEnvironment || !IsFollowing()) return 0;
    CRoute* route = Route();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!route) return 0;
    ClearViasUnlessPending();
    int32_t passes = 0;
    const uint16_t id = route->AvoidAhead(aMetres, tracker->RouteIndex(), tracker->RouteEndIndex(1),
                                          tracker->IsOnRoute(), iEnvironment->Avoid(), passes);
    if (id == KNoAvoidance) return 0;
    iAvoidanceId = id;
    iEnvironment->InvalidateState(0x584);
    FillEmptyDestination();
    // If the avoided stretch runs past a via, the vias are given up, even those that
    // ClearViasUnlessPending had kept.
    if (!route->HasPendingVias() || passes) iRequest.ClearVias();
    iRequest.iKind = EPlanAvoid;
    iRequest.iAcceptNearGoal = 0;
    tracker->SetRouteState(2);
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(1, 0);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::AvoidRoad(int32_t aX, int32_t aY, int32_t aRadius, int32_t aStore) {
    if (!iEnvironment || !IsFollowing()) return 0;
    CRoute* route = Route();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!route) return 0;
    iRequest.ClearVias();
    TRect rect;
    const int32_t done = route->AvoidRoadStretch(TPoint(aX, aY), aRadius, tracker->RouteIndex(), rect,
                                                 iEnvironment->Avoid());
    if (!done) {
        // With nothing avoided there is nothing to undo, so an id from an earlier call must not
        // remain.
        iAvoidanceId = KNoAvoidance;
        return 0;
    }
    iAvoidanceId = KAreaAvoidance;
    iAvoidArea = rect;
    iEnvironment->InvalidateState(0x584);
    FillEmptyDestination();
    iRequest.ClearVias();
    iRequest.iKind = EPlanAvoid;
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(1, 0);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::ReplanFromTracker(int32_t aNode) {
    if (!iEnvironment) return 0;
    // The departure of the last request stands here: unlike most re-plans, this one does not call
    // SetDepartureFromPosition.
    iRequest.iPassedNode = aNode;
    iRequest.iKind = EPlanTrimRoute;
    if (MPlanningTracker* tracker = iEnvironment->Tracker()) tracker->SetOffRoadMode(1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::StartBackgroundReplan(int32_t aTraffic, int32_t aBetter, int32_t aStore) {
    if (!iEnvironment) return 0;
    if (IsPlanning()) iBuilder->Cancel();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    CRoute* route = Route();
    if (route && tracker) {
        iRequest.iPassedNode = tracker->RouteIndex();
        iRequest.iEndNode = tracker->RouteEndIndex(1);
    }
    // aBetter outranks aTraffic; with both 0 the plan is a periodic one.
    iRequest.iKind = aBetter ? EPlanBetterRoute : aTraffic ? EPlanTraffic : EPlanPeriodic;
    if (iRequest.iKind == EPlanPeriodic) ApplyRouteTypeChoice();
    iRequest.iAcceptNearGoal = 0;
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(1, -1);
    if (tracker) tracker->UpdateRouteProgressMark();
    const int32_t index = tracker ? tracker->RouteIndex() : 0;
    iRequest.iOldRemainingSeconds = route ? route->RemainingTimeFrom(index) : -1;
    iRequest.iLeavesRoute = 0;
    // Marks that the driver is leaving the route: the matched road touches the next route node at
    // neither end. With next node 42, a road from 17 to 18 sets the mark and one from 17 to 42
    // does not. At least two more nodes must lie ahead.
    if (route && tracker && index < route->NodeCount() - 2) {
        TLineRec matched;
        const uint32_t next = route->Node(index + 1).iNodeId;
        if (tracker->MatchedRoad(matched) == 0 && uint32_t(matched.iFrom) != next && uint32_t(matched.iTo) != next)
            iRequest.iLeavesRoute = 1;
    }
    MPlanningTraffic* traffic = iEnvironment->Traffic();
    iRequest.iIncidentsAhead =
        (iRequest.iKind == EPlanTraffic || iRequest.iKind == EPlanBetterRoute) && traffic &&
                traffic->CountIncidentsOnRoute()
            ? 1
            : 0;
    if (iRequest.iKind == EPlanBetterRoute && route) {
        iRequest.iRouteNode = tracker ? tracker->CurrentRouteNode() : 0;
        iRequest.ReleaseOldRoads();
        if (route->Roads()) {
            // The list still belongs to the route, so the request takes a reference of its own,
            // which StartPlanning then passes on to the builder. An earlier list was released just
            // above.
            iRequest.iOldRoads = const_cast<CRouteRoads*>(route->Roads());
            iRequest.iOldRoads->Retain();
        }
    }
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::ReplanMinimisingDelays(int32_t aTraffic, int32_t aStore) {
    if (!iEnvironment) return 0;
    iEnvironment->InvalidateState(0x584);
    MPlanningTracker* tracker = iEnvironment->Tracker();
    MPlanningTraffic* traffic = iEnvironment->Traffic();
    if (aTraffic) {
        // With aTraffic at 0 the kind already in the request is kept.
        iRequest.iKind = EPlanTraffic;
        iRequest.iOldRemainingSeconds = tracker ? tracker->TimeToDestination() : -1;
        iRequest.iIncidentsAhead = traffic ? traffic->CountIncidentsOnRoute() : 0;
    }
    iRequest.iPassedNode = tracker ? tracker->RouteIndex() : 0;
    iRequest.iAcceptNearGoal = 0;
    FillEmptyDestination();
    ClearViasUnlessPending();
    if (tracker) tracker->SetRouteState(2);
    // State 1 makes the coming start traffic-aware. State 2, set by the retry without traffic, is
    // respected and not overwritten.
    if (iRouteTypeState != 2) iRouteTypeState = 1;
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(UseFixWhenFollowing(), -1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::MinimiseTrafficDelays(int32_t aStore) {
    if (!iEnvironment) return 0;
    iFromDeviation = 1;
    // While following, the plan runs in the background and the current route stays in use; aStore
    // has no effect then. Otherwise it is a foreground plan, of the traffic kind if a route
    // exists.
    if (!iKeepDeparture && IsFollowing()) StartBackgroundReplan(1, 0, 0);
    else ReplanMinimisingDelays(iEnvironment->HasRoute(), aStore);
    return 1;
}

int32_t CPlanningHandler::ReplanAroundTraffic(int32_t aStore) {
    if (!iEnvironment) return 0;
    SetWord(KWordRouteTypeChoice, 3);
    iEnvironment->InvalidateState(0x584);
    MPlanningTracker* tracker = iEnvironment->Tracker();
    iRequest.iPassedNode = tracker ? tracker->RouteIndex() : 0;
    // The avoidances must be in place before StartPlanning launches the search.
    if (MPlanningTraffic* traffic = iEnvironment->Traffic()) traffic->ApplyAvoidances(0);
    iRequest.iAcceptNearGoal = 0;
    FillEmptyDestination();
    ClearViasUnlessPending();
    if (tracker) tracker->SetRouteState(2);
    if (aStore) StoreTripSnapshot();
    SetDepartureFromPosition(UseFixWhenFollowing(), -1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::ChooseRouteType2(int32_t aStore) {
    // The value 2 survives step 2 of StartPlanning and sets the minimise-delays mark in step 8.
    // State 1 makes the plan traffic-aware.
    SetWord(KWordRouteTypeChoice, 2);
    iRouteTypeState = 1;
    return ReplanMinimisingDelays(0, aStore);
}

int32_t CPlanningHandler::ReplanWithChosenRouteType(int32_t aStore) {
    switch (Word(KWordChosenRouteType)) {
    case 1: return MinimiseTrafficDelays(aStore);
    case 2: return ChooseRouteType2(aStore);
    case 3: return ReplanAroundTraffic(aStore);
    default: break;
    }
    // Any other choice goes back to the ordinary route: the saved route type returns, the traffic
    // avoidances go and the pending figures are emptied before the recalculation.
    SetWord(KWordRouteType, Word(KWordRouteTypeCopy));
    if (MPlanningTraffic* traffic = iEnvironment->Traffic()) {
        traffic->ResetAvoidanceState();
        traffic->RemoveClosureAvoidances();
    }
    TLastPlanSummary& summary = iEnvironment->LastPlanSummary();
    for (int32_t i = 0; i < 4; ++i) summary.iPending[i] = -1;
    summary.iPending[4] = 0;
    summary.iPendingMark = 1;
    return Recalculate(aStore);
}

// Carries the route type choice stored in the settings into the next start. Without settings the
// choice is 0, so the branches that use iEnvironment directly run just when it exists.
void CPlanningHandler::ApplyRouteTypeChoice() {
    CRouteSettings* settings = iEnvironment ? iEnvironment->Settings() : nullptr;
    const int32_t choice = settings ? settings->iWords[0] : 0;
    SetWord(KWordRouteTypeChoice, choice);
    if (choice == 3)
        if (MPlanningTraffic* traffic = iEnvironment->Traffic()) traffic->ApplyAvoidances(0);
    // Choices 1 and 2 both lead to a traffic-aware start with the word at 1, so 2 does not set the
    // minimise-delays mark this way.
    if (choice == 1 || choice == 2) {
        iRouteTypeState = 1;
        SetWord(KWordRouteTypeChoice, 1);
    }
}

int32_t CPlanningHandler::ReplanAfterSettingsChange() {
    if (!iEnvironment) return 0;
    if (IsPlanningInBackground() && iEnvironment->HasRoute()) iBuilder->Cancel();
    if (IsPlanning()) {
        // A run at step 9 or earlier is left to go on; one further along is cancelled and started
        // again.
        if (iBuilder->StepNumber() <= 9) return 1;
        const TPlanRequest& running = iBuilder->Request();
        // Copied before the cancel: running refers to the builder's own request, and a cancelled
        // plan of kind 0 or 1 has its destination emptied by AbortPlanning.
        TRoutePlace from = running.iDeparture, to = running.iDestination;
        iBuilder->Cancel();
        iEnvironment->InvalidateState(0x22);
        iRequest.iDeparture = from;
        iRequest.iDestination = to;
        iEnvironment->SetWeekendFlag();
        StartPlanning();
        return 1;
    }
    CRoute* route = Route();
    if (!route || !iEnvironment->HasRoute()) return 0;
    // With no run in progress, the existing route is rebuilt between its own ends.
    iRequest.iKind = EPlanRebuild;
    iRequest.iDeparture = route->Departure();
    iRequest.iDestination = route->Destination();
    StartPlanning();
    return 1;
}

int32_t CPlanningHandler::PlanToNearestPoi(int32_t aType) {
    if (!iEnvironment) return 0;
    if (IsPlanning()) iBuilder->Cancel();
    iRequest.iKind = EPlanNearestPoi;
    iRequest.iPoiType = aType;
    iRequest.iFirstViaIndex = -1;
    iRequest.iAcceptNearGoal = 0;
    iRequest.ClearVias();
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (tracker) tracker->SetRouteState(2);
    SettingsCopies();
    // Distance and route nodes are given just when the driver is on the route; -1 tells the run
    // that there is no such route position.
    if (tracker && tracker->IsOnRoute()) {
        iRequest.iDistanceToDestination = tracker->DistanceToDestination();
        iRequest.iRouteNode = tracker->CurrentRouteNode();
        iRequest.iPassedNode = tracker->RouteIndex();
    } else {
        iRequest.iDistanceToDestination = iRequest.iRouteNode = iRequest.iPassedNode = -1;
    }
    SetDepartureFromPosition(1, -1);
    iEnvironment->SetWeekendFlag();
    StartPlanning();
    iEnvironment->DestinationSet();
    return 1;
}

void CPlanningHandler::CancelPlanning() {
    if (!IsPlanning()) return;
    iBuilder->Cancel();
    // A later departure chosen for the cancelled run is not carried into the next plan.
    if (iEnvironment) iEnvironment->iDepartureIsNow = 1;
}

void CPlanningHandler::AbortPlanning(int32_t aOnlyIfWaiting) {
    if (aOnlyIfWaiting && !iWaitingForPosition) return;
    // Just kinds 0 and 1 bring in a new destination, so just they lose it; the others keep theirs
    // for the next plan. The kind must be read first, as OnPlanningFinished may change it.
    if (iRequest.iKind == EPlanFromTo || iRequest.iKind == EPlanToDestination) iRequest.iDestination = TRoutePlace();
    OnPlanningFinished(EBuilderCancelled);
}

// ---- the end of a run

void CPlanningHandler::OnPlanningFinished(int32_t aEvent) {
    if (!iEnvironment) return;
    MPlanningEnvironment& env = *iEnvironment;
    MPlanningTracker* tracker = env.Tracker();
    MPlanningTraffic* traffic = env.Traffic();
    const bool trafficActive = traffic && traffic->IsActive();
    // The kind and the retry mark are saved first, because the steps below overwrite both, and a
    // re-plan started from here sets them anew.
    const int32_t kind = iRequest.iKind;
    const bool retried = iRetryingWithoutTraffic != 0;
    iRetryingWithoutTraffic = 0;
    bool periodicAfter = false;
    // 1.
    iFinished = 0;
    iFromDeviation = 0;
    // 2. A background run that did not finish changes nothing.
    if (IsBackgroundPlanKind(kind) && aEvent != EBuilderFinished) {
        // The traffic manager is told 0 when its re-plan came to nothing and 1 when it finished.
        if (kind == EPlanTraffic && trafficActive) traffic->ReplanResult(0);
        if (kind == EPlanPeriodic && aEvent == EBuilderCancelled) iPeriodicDropped = 1;
        iRequest.iKind = EPlanRecalculate;
    } else {
        // 3.
        if (kind == EPlanTraffic && trafficActive) traffic->ReplanResult(1);
        iWaitingForPosition = 0;
        iKeepClock = 0;
        if (kind == EPlanTraffic) iReplanWatch.StartWithOffset(-5000);
        else iReplanWatch.Start();
        if (tracker) tracker->ResetRouteFigures();
        // 4.
        if (aEvent == EBuilderFinished || aEvent == EBuilderFinishedNearGoal) {
            const bool demo = env.IsDemoRunning() != 0;
            if (demo && tracker) tracker->DemoCommand(4);
            if (tracker) tracker->ResetRouteProgress(0);
            if (demo && tracker) tracker->DemoCommand(3);
            if (kind == EPlanRejoinRoute) {
                if (tracker && tracker->OffRoadMode() == 2) {
                    tracker->RememberLeftRoute(0, 1, 0);
                } else if (tracker && tracker->IsOnRoute()) {
                    // NeedsFreshPlan compares this count with 2 and 3, so repeated rejoins end in
                    // a completely new plan.
                    ++iRejoinCount;
                    CRouteRePlanner* replanner = env.RePlanner();
                    // The periodic plan is put off to the end of the method, since starting it
                    // here would let the kind set further down overwrite its own.
                    if (!replanner || !replanner->IsReplanAllowed()) periodicAfter = true;
                }
            } else if (tracker) {
                tracker->RememberLeftRoute(0, 1, tracker->IsOnRoute() ? -1 : 0);
                if (kind == EPlanTraffic && trafficActive) traffic->ReplanResult(1);
            }
            if (aEvent == EBuilderFinished) {
                iReplanWatch.StartWithOffset(-5000);
                iFinished = 1;
                if (tracker) {
                    // Read before StopHoldOffs, which ends the hold-offs this asks about.
                    const bool holdOff = tracker->HoldOffRunning() != 0;
                    tracker->StopHoldOffs();
                    if ((kind == EPlanFromTo && !iDepartureChosen) ||
                        (kind >= 4 && kind <= 7 && holdOff && !tracker->IsReplayActive())) {
                        CRoute* route = Route();
                        TRoutePlace here;
                        if (tracker->HasValidFix() && route && tracker->CurrentLocation(here)) {
                            // The hold-offs depend on distance and speed. At distance 1500 and 50
                            // km/h both are 30000; at 5 km/h they are 120000 and 0. Beyond 2000
                            // the first is 240000 at any speed, and the second is 240000 when
                            // faster than 8 km/h, otherwise 0.
                            const int32_t d = MapDistance(here.iPoint, route->Departure().iPoint);
                            if (tracker->SpeedKmh() > 8)
                                tracker->StartHoldOffs(d <= 2000 ? 30000 : 240000, d <= 2000 ? 30000 : 240000);
                            else
                                tracker->StartHoldOffs(d <= 2000 ? 120000 : 240000, 0);
                        } else {
                            tracker->StartHoldOffs(180000, 60000);
                        }
                    }
                }
            } else if (tracker) {
                tracker->StopHoldOffs();
            }
            iRequest.iKind = EPlanRecalculate;
        }
        // 5. Failures and their repairs.
        if (aEvent >= EBuilderNoRoute && aEvent <= EBuilderGuidanceFailed && aEvent != EBuilderSuperseded) {
            CRouteFinder* finder = env.Finder();
            (void)finder;
            // The via that could not be reached is dropped, so the next plan does not try it
            // again.
            if (kind == EPlanVia) iRequest.ClearVias();
            if (aEvent == EBuilderSearchResult4 && kind != EPlanAlternative && kind != EPlanAvoid)
                iRequest.ClearVias();
            if (kind == EPlanAvoid) {
                if (CAvoid* avoid = env.Avoid()) {
                    // A failed avoid plan takes its avoidance back, by rectangle for an area and
                    // by id for an entry, so later plans are not bound by it.
                    if (iAvoidanceId == KAreaAvoidance) avoid->RemoveArea(iAvoidArea);
                    else if (iAvoidanceId != KNoAvoidance) avoid->Remove(iAvoidanceId);
                }
                iAvoidanceId = KNoAvoidance;
            }
            if (kind == EPlanRejoinRoute && aEvent != EBuilderCancelled) {
                if (!IsPlanning()) {
                    // Where rejoining failed, a full off-route plan is tried, provided no run is
                    // in progress.
                    iRequest.iKind = EPlanOffRoute;
                    ApplyRouteTypeChoice();
                    Replan(1);
                }
            } else if (kind == EPlanOffRoute && aEvent != EBuilderCancelled && !retried) {
                if (!IsPlanning()) {
                    // Once more with traffic set aside; a retry that fails
                    // as well ends like any other failed plan.
                    if (traffic) {
                        traffic->ClearAvoidRequests();
                        traffic->ApplyAvoidances(1);
                    }
                    // State 2 keeps StartPlanning from making this retry traffic-aware, even with
                    // word 813 set.
                    iRouteTypeState = 2;
                    SetWord(KWordRouteTypeChoice, 0);
                    ++iTrafficRetries;
                    // Set before the re-plan so that its end sees retried as true and takes the
                    // last branch; a second failure thus starts no third attempt.
                    iRetryingWithoutTraffic = 1;
                    Replan(1);
                }
            } else {
                if (tracker) tracker->ResetRouteProgress(0);
                iRequest.iKind = EPlanRecalculate;
            }
            if (!env.HasRoute()) {
                TLastPlanSummary& summary = env.LastPlanSummary();
                // With no route left the shown figures become -1, which StoreTripSnapshot takes as
                // nothing on show.
                for (int32_t i = 0; i < 4; ++i) summary.iShown[i] = -1;
                summary.iShown[4] = 0;
                summary.iPendingMark = 0;
                if (tracker) {
                    tracker->RememberLeftRoute(0, 1, -1);
                    // The route state drops to 0 unless one of the repairs above has already
                    // started a new run.
                    if (!IsPlanning()) tracker->SetRouteState(0);
                }
            }
        }
        // 6.
        if (tracker) tracker->SetViasToSkip(0);
    }
    // 8.
    if (periodicAfter) StartBackgroundReplan(0, 0, 0);
    if (tracker) tracker->ResetAnnouncements();
}

void CPlanningHandler::CheckRouteRestrictions() {
    CRoute* route = Route();
    MPlanningTracker* tracker = iEnvironment ? iEnvironment->Tracker() : nullptr;
    if (!iEnvironment) return;
    const bool usable = route && route->NodeCount() >= 2;
    // The check begins at the current position when the driver is on the route with a valid fix,
    // so road kinds already behind raise no answer.
    const int32_t start = tracker && tracker->HasValidFix() && tracker->IsOnRoute() ? tracker->RouteIndex() : 0;
    const int32_t skipFirst = tracker && tracker->IsOnRoute() ? 1 : 0;
    const int32_t last = usable ? route->NodeCount() - 1 : 0;
    const bool locked = false;  // the desktop device has no driving lock
    // Runs one of the route's line finders from the start to the last node; -1 means no such line.
    // A route of fewer than two nodes finds nothing.
    auto scan = [&](int32_t (CRouteBase::*aFinder)(int32_t, int32_t, int32_t) const) {
        return usable && (route->*aFinder)(start, last, skipFirst) != -1;
    };
    // Unpaved roads.
    int32_t answer = 0;
    // An answer word must be 0 for its scan to run, so an answer of 1 lasts until the next call,
    // which writes 0.
    if (Word(769) && Word(771) == 2 && Word(772) == 0 && usable && scan(&CRouteBase::FindNextFlag4Line)) {
        // After a deviation no answer is raised; word 771 goes to 0 instead, so the roads stay
        // allowed and later checks skip them.
        if (!iFromDeviation && !locked) answer = 1;
        else SetWord(771, 0);
    }
    SetWord(772, answer);
    // Car-pool lanes.
    answer = Word(774) == 0 && Word(773) == 2 && usable && scan(&CRouteBase::FindNextFlag400Line) && !iFromDeviation;
    SetWord(774, answer);
    // Toll roads.
    const int32_t type = iEnvironment->Settings() ? iEnvironment->Settings()->RouteType() : 0;
    answer = Word(781) && Word(784) == 0 && Word(783) == 2 && type != 3 && scan(&CRouteBase::FindNextFlag80Line) &&
             !iFromDeviation;
    SetWord(784, answer);
    // Ferries.
    answer = Word(777) && Word(780) == 0 && Word(779) == 2 && usable && scan(&CRouteBase::FindNextClass9Or10Line) &&
             !iFromDeviation;
    SetWord(780, answer);
}
