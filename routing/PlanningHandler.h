// CPlanningHandler: the one route-planning coordinator of the environment.
// Screens, tasks, the tracker and the re-planner call one of its entry
// operations; each fills the pending request for its plan kind, takes the
// departure from the vehicle's position where the kind needs it, and starts
// the route builder through StartPlanning. Every run ends in
// OnPlanningFinished, which repairs failed runs by chaining the next one
// (a failed re-join becomes a fresh off-route plan, a failed fresh plan is
// tried once more with traffic set aside, a failed avoid plan drops its
// avoidance, a failed via plan its via).
#pragma once
#include <cstdint>

#include "foundation/time/StopWatch.h"
#include "routing/BuilderDelegates.h"
#include "routing/PlanRequest.h"
#include "routing/PlanningServices.h"

class CRouteBuilder;

// The itinerary of stops a plan may come from.
class MPlanningItinerary {
public:
    virtual ~MPlanningItinerary() = default;
    virtual int32_t StopCount() = 0;
    virtual int32_t Stop(int32_t aIndex, TRoutePlace& aOut) = 0;  // 1, or 0 for an empty stop
    virtual int32_t StopState(int32_t aIndex) = 0;
    virtual void SetStopState(int32_t aIndex, int32_t aState) = 0;
    virtual void SetNextStop(int32_t aIndex, int32_t aClearStates) = 0;
    virtual int32_t IsChanged() = 0;
    virtual void MarkChanged() = 0;
};

// Feature numbers planning reads.
constexpr int32_t KFeatureItinerary = 56;
constexpr int32_t KFeatureContinuousPlanning = 145;
constexpr int32_t KFeatureInstructionsBuiltInBg = 223;

// Told when a plan to a destination starts, whoever asked for it (a
// screen, the command interface, another process).
class MNavigateToObserver {
public:
    virtual ~MNavigateToObserver() = default;
    virtual void OnNavigateToStarted() = 0;
};

class CPlanningHandler : public CBase {
public:
    static constexpr uint16_t KNoAvoidance = 0xFFFF;
    static constexpr uint16_t KAreaAvoidance = 0xFFFE;

    CPlanningHandler();
    ~CPlanningHandler() override;
    // The environment and its builder (both borrowed).
    void SetEnvironment(MPlanningEnvironment* aEnvironment, CRouteBuilder* aBuilder);
    void SetItinerary(MPlanningItinerary* aItinerary) { iItinerary = aItinerary; }
    // Receives every builder event first (an outside listener).
    void SetListener(CRouteBuilderDelegate* aListener) { iListener = aListener; }
    void SetScreenDelegate(CRouteBuilderDelegate* aDelegate) { iScreenDelegate = aDelegate; }
    void SetNavigateToObserver(MNavigateToObserver* aObserver) { iNavigateTo = aObserver; }
    MNavigateToObserver* NavigateToObserver() const { return iNavigateTo; }

    // ---- queries
    int32_t IsPlanning() const;
    int32_t IsPlanningUserRoute() const { return IsPlanning() && IsUserPlanKind(iRequest.iKind); }
    int32_t IsPlanningInForeground() const { return IsPlanning() && !IsBackgroundPlanKind(RunningKind()); }
    int32_t IsPlanningInBackground() const { return IsPlanning() && IsBackgroundPlanKind(RunningKind()); }
    int32_t IsBuilderOwner() const;
    int32_t RunningKind() const;  // the kind of the builder's run, -1 none
    const TRoutePlace* GetDeparture() const;
    const TRoutePlace* GetDestination() const;
    int32_t NeedsFreshPlan();
    const TPlanRequest& Request() const { return iRequest; }
    TPlanRequest& MutableRequest() { return iRequest; }

    // ---- set-up
    void TakeRoutePointsFromRoute();
    void SetEndpoints(const TRoutePlace* aDeparture, const TRoutePlace* aDestination);
    void SetViaPoints(const TRoutePlace* aVias, int32_t aCount);
    void ResetItineraryLink();
    // A via the tracker saw reached while a plan runs leaves the pending
    // request (the first one).
    void PopVia();

    // ---- entry operations (1 when a run was started unless said otherwise)
    int32_t PlanRoute(const TRoutePlace& aDeparture, const TRoutePlace& aDestination, int32_t aDemo, int32_t aKeep,
                      int32_t aChosen);
    int32_t PlanToDestination(const TRoutePlace& aDestination);  // always 0
    int32_t PlanToDestinationNow(const TRoutePlace& aDestination);
    int32_t PlanItineraryFrom(const TRoutePlace& aDeparture, int32_t aFirst, int32_t aCount);
    int32_t PlanItineraryFromPosition(int32_t aFirst, int32_t aCount);
    int32_t ReplanCurrentRoute();
    void OnOffRoute();
    int32_t PlanFromItineraryLink(int32_t aKeepSummary);
    int32_t Replan(int32_t aFromDeviation);
    int32_t Recalculate(int32_t aStore);
    int32_t AvoidFromInstruction(int32_t aIndex, int32_t aStore);
    int32_t PlanVia(const TRoutePlace& aVia, int32_t aStore);
    int32_t AvoidPartOfRoute(int32_t aMetres, int32_t aStore);
    int32_t AvoidRoad(int32_t aX, int32_t aY, int32_t aRadius, int32_t aStore);
    int32_t ReplanFromTracker(int32_t aNode);
    int32_t StartBackgroundReplan(int32_t aTraffic, int32_t aBetter, int32_t aStore);
    int32_t ReplanMinimisingDelays(int32_t aTraffic, int32_t aStore);
    int32_t MinimiseTrafficDelays(int32_t aStore);
    int32_t ReplanAroundTraffic(int32_t aStore);
    int32_t ChooseRouteType2(int32_t aStore);
    int32_t ReplanWithChosenRouteType(int32_t aStore);
    int32_t ReplanAfterSettingsChange();
    int32_t PlanToNearestPoi(int32_t aType);
    void CancelPlanning();
    void AbortPlanning(int32_t aOnlyIfWaiting);

    // ---- the end of a run
    void OnPlanningFinished(int32_t aEvent);
    void CheckRouteRestrictions();
    void ApplyRouteTypeChoice();
    void StoreTripSnapshot();

    // What the delegate and the tracker's view read.
    CRouteBuilderDelegate* Listener() const { return iListener; }
    CRouteBuilderDelegate* ScreenDelegate() const { return iScreenDelegate; }
    CRouteBuilder* Builder() const { return iBuilder; }
    MPlanningEnvironment* Environment() const { return iEnvironment; }
    CRouteBuilderDelegate& Delegate() { return iDelegate; }
    int32_t FromDeviation() const { return iFromDeviation; }
    int32_t WaitingForPosition() const { return iWaitingForPosition; }
    void SetWaitingForPosition(int32_t aOn) { iWaitingForPosition = aOn; }
    int32_t PeriodicDropped() const { return iPeriodicDropped; }
    int32_t Finished() const { return iFinished; }
    int32_t RejoinCount() const { return iRejoinCount; }
    void SetRejoinCount(int32_t aCount) { iRejoinCount = aCount; }
    uint16_t AvoidanceId() const { return iAvoidanceId; }
    int32_t RouteTypeState() const { return iRouteTypeState; }
    void SetKeepDeparture(int32_t aOn) { iKeepDeparture = aOn; }
    void SetKeepClock(int32_t aOn) { iKeepClock = aOn; }
    int32_t KeepClock() const { return iKeepClock; }
    void SetRequireFixCountdown(int32_t aCount) { iRequireFix = aCount; }
    // Milliseconds since the last run ended (the re-plan stop-watch).
    int32_t MsSinceLastPlan() const { return int32_t(iReplanWatch.ElapsedMs()); }
    // The time of the last plan counts from now (a demonstration starts).
    void RestartReplanWatch() { iReplanWatch.Start(); }
    // How many times a failed fresh plan was retried with traffic set aside.
    int32_t TrafficRetries() const { return iTrafficRetries; }

private:
    int32_t StartPlanning();
    void SetDepartureFromPosition(int32_t aUseFix, int32_t aViaIndex);
    void SettingsCopies();
    int32_t UseFixWhenFollowing();
    int32_t IsFollowing();
    int32_t PositionUsable(int32_t aRequireFixCheck);
    void FillEmptyDestination() {
        if (iRequest.iDestination.iKind == TRoutePlace::EEmpty) TakeRoutePointsFromRoute();
    }
    void ClearViasUnlessPending();
    // The stops aFirst .. aFirst + aCount - 1 of the itinerary: the last the
    // destination, the others the vias; the tracker's route figures and
    // route state. 0 when the last stop is empty.
    int32_t TakeItineraryStops(int32_t aFirst, int32_t aCount, int32_t aRouteState);
    // A plan to a destination from the vehicle: started when the position
    // is usable, else waiting for one; the location tracker is told.
    void StartFromPositionOrWait();
    CRoute* Route() const;
    int32_t Word(int32_t aWord) const;
    void SetWord(int32_t aWord, int32_t aValue);

    MPlanningEnvironment* iEnvironment = nullptr;
    CRouteBuilder* iBuilder = nullptr;
    MPlanningItinerary* iItinerary = nullptr;
    TPlanRequest iRequest;
    CRouteBuilderDelegate* iListener = nullptr;
    CPlanningHandlerRouteBuilderDelegate iDelegate{*this};
    CRouteBuilderDelegate* iScreenDelegate = nullptr;
    MNavigateToObserver* iNavigateTo = nullptr;
    int32_t iFromDeviation = 0;
    int32_t iWaitingForPosition = 0;
    int32_t iPeriodicDropped = 0;
    int32_t iFinished = 0;
    int32_t iDepartureChosen = 0;
    TStopWatch iReplanWatch;
    int32_t iRejoinCount = 0;
    uint16_t iAvoidanceId = KNoAvoidance;
    TRect iAvoidArea;
    int32_t iKeepDeparture = 0;
    int32_t iRequireFix = 0;
    int32_t iRouteTypeState = 0;
    int32_t iKeepClock = 0;
    int32_t iTrafficRetries = 0;
    // The running plan is the retry without traffic of a failed fresh plan.
    int32_t iRetryingWithoutTraffic = 0;
    int32_t iPeriodicAfterRun = 0;
};
