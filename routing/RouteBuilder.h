// CRouteBuilder: the active object that carries out one planning run, one
// step per scheduler pass: the search start chosen by plan kind, the route
// search in time slices, the route object and its travel times, the copy
// into the environment's route, the guidance instructions and the junction
// pictures. Progress and the outcome go to one delegate as numbered events
// (0 may the run begin ... 10 finished; 11..21 the other endings, 18 never
// reported). Every long step yields when its slice budget (from the
// request) is used.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Active.h"
#include "routing/PlanRequest.h"
#include "routing/PlanningServices.h"
#include "routing/route/Route.h"
#include "routing/search/RouteFinder.h"

class CRouteStream;
class CPoiBestDestOnRoute;
class CClosestPoi;

// Builder events.
enum ERouteBuilderEvent : int32_t {
    EBuilderMayBegin = 0,
    EBuilderSearchProgress = 1,
    EBuilderTimesProgress = 2,
    EBuilderGuidanceProgress = 3,
    EBuilderTimesDone = 4,
    EBuilderRouteReplacing = 5,
    EBuilderDestinationChosen = 6,
    EBuilderSearchDone = 7,
    EBuilderRouteAssigned = 8,
    EBuilderInstructionsDone = 9,
    EBuilderFinished = 10,
    EBuilderFinishedNearGoal = 11,
    EBuilderNoRoute = 12,
    EBuilderNoBetterRoute = 13,
    EBuilderUnreachable = 14,
    EBuilderSearchResult4 = 15,
    EBuilderRejoinFailed = 16,
    EBuilderCancelled = 17,
    EBuilderSuperseded = 18,
    EBuilderFailed = 19,
    EBuilderBuildFailed = 20,
    EBuilderGuidanceFailed = 21,
};
inline bool IsFinalBuilderEvent(int32_t aEvent) { return aEvent >= 10 && aEvent <= 21; }
// A short name of an event for reports.
const char* BuilderEventName(int32_t aEvent);

// The receiver of builder events: non-zero accepts (only event 0 looks).
class CRouteBuilderDelegate {
public:
    virtual ~CRouteBuilderDelegate() = default;
    virtual int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) = 0;
};

// Told when a run fails with event 12 or 19 (0), when instructions are
// done (1), and when a restore run starts.
class MRouteConstructionObserver {
public:
    virtual ~MRouteConstructionObserver() = default;
    virtual void RouteConstructed(int32_t aDone) = 0;
    virtual void RestoreStarted() = 0;
};

class CRouteBuilder : public COSALActive {
public:
    // Better-route decisions.
    enum : int32_t { EDecisionNone = 0, EDecisionWaiting = 1, EDecisionRejected = 2, EDecisionAccepted = 3 };

    CRouteBuilder();
    ~CRouteBuilder() override;
    int32_t Construct();  // 0, or -4

    // Starts a run (a running better-route check gives way silently with
    // event 18; any other run is replaced): 1.
    int32_t Start(MPlanningEnvironment& aEnvironment, const TPlanRequest& aRequest, CRouteBuilderDelegate* aDelegate);
    // Rebuilds a saved route without a search: 0 when the record holds none.
    int32_t StartFromStream(MPlanningEnvironment& aEnvironment, CRouteBuilderDelegate* aDelegate,
                            CRouteStream& aRecord, const TPlanRequest& aRequest, int32_t aSpeedScale);
    // Idle: reports 17 to the delegate (1), or 0 without one. Running: the
    // run ends with event 17 (1).
    int32_t Cancel();
    void SetImageInstructionBuilder(int32_t aEnabled, MJunctionImages* aImages) {
        iImagesEnabled = aEnabled;
        iImages = aImages;
    }
    void SetObserver(MRouteConstructionObserver* aObserver) { iObserver = aObserver; }
    // The near-goal location while the near-goal flag is set, else null.
    const TRoutePlace* GetNearGoalLocation() const { return iNearGoal ? &iNearGoalLocation : nullptr; }

    Tptr Name() const override { return Tptr("CRouteBuilder"); }
    void DoCancel() override;
    void RunL() override;

    int32_t StepNumber() const { return iStep; }
    int32_t LastEvent() const { return iLastEvent; }
    int32_t Decision() const { return iDecision; }
    void SetDecision(int32_t aDecision) { iDecision = aDecision; }
    int32_t IsRestoring() const { return iRestoring; }
    const TPlanRequest& Request() const { return iRequest; }
    CRouteBuilderDelegate* Delegate() const { return iDelegate; }
    void SetDelegate(CRouteBuilderDelegate* aDelegate) { iDelegate = aDelegate; }
    // The route being built (its travel times are done from event 4 on).
    CRouteInfoBuilder& BuiltRoute() { return *iBuilt; }
    MPlanningEnvironment* Environment() const { return iEnvironment; }
    // The route time of the new route from the vehicle's place as the
    // comparison takes it (seconds).
    int32_t NewRemainingSeconds() const;
    // How many kind-12 rechecks ended without a new point (the bound).
    int32_t RecheckCount() const { return iRechecks; }

private:
    void Arm() { After(-1); }
    void Report(int32_t aEvent);
    // Ends the run: the release (full, or the search objects only), step 0,
    // then the final event.
    void Fail(int32_t aEvent, bool aFull = true, bool aRelease = true);
    void Release(bool aFull);
    void ReleasePoiSearch();
    int32_t StepStart();
    void StepPlainStart();
    void StepRejoinStart();
    void StepAlternativeStart();
    void StepBetterRouteStart();
    void StepPoiSearch(bool aAlongRoute);
    void StepSearch();
    void StepTrim();
    void StepRebuild();
    void StepRouteFromSearch(bool aNearGoal);
    void StepRestore();
    void StepTimes();
    void StepCompare();
    void StepInstructionsStart();
    void StepInstructions();
    void StepImages();
    void Finish();
    void AssignRoute();
    // Chooses how kind 12 finds its destination.
    void StartPoiChoice();
    int32_t StartPoiOnRoute(int32_t aAllowance);
    int32_t StartClosestPoi();
    // The destination from the point-of-interest result, titled by its
    // name (by its road when it has none): 1, or 0.
    int32_t TakePoiDestination(const TPoint& aPoint, const std::string& aName);
    int32_t BuildFromRoads(const TRoutePlace& aDeparture, const TRoutePlace& aDestination, CRouteRoads* aRoads,
                           int32_t aLookAhead, int32_t aReplanMark);
    bool PlacesToPoints(TSearchPoint& aDeparture, TSearchPoint& aDestination, std::vector<TSearchPoint>& aVias);
    // The finder with the search settings taken from the route settings
    // (null without a finder).
    CRouteFinder* SearchFinder();
    // A search start's result: on 0 the main search follows (true).
    bool SearchBegun(int32_t aResult);

    MPlanningEnvironment* iEnvironment = nullptr;
    CRouteBuilderDelegate* iDelegate = nullptr;
    MRouteConstructionObserver* iObserver = nullptr;
    MJunctionImages* iImages = nullptr;
    int32_t iImagesEnabled = 0;
    CRouteStream* iStream = nullptr;
    CPoiBestDestOnRoute* iPoiOnRoute = nullptr;
    CClosestPoi* iClosestPoi = nullptr;
    int32_t iPoiCursor = 0;
    int32_t iRecheck = 0;
    int32_t iRechecks = 0;
    int32_t iStep = 0;
    int32_t iSearchResult = 0;
    int32_t iArgB = 0, iArgC = -1, iArgA = 0;
    TPlanRequest iRequest;
    int32_t iTemporaryAvoid = -1;
    int32_t iNearGoal = 0;
    TRoutePlace iNearGoalLocation;
    int32_t iNearGoalDistance = -1;
    int32_t iRestoring = 0;
    CRouteInfoBuilder* iBuilt = nullptr;
    int32_t iLastEvent = -1;
    int32_t iDecision = EDecisionNone;
    int64_t iSearchStarted = 0;
};
