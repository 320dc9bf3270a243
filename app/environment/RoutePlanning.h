// The environment's route planning: the objects that live with the open map
// (the route, the route search, the route builder, the planning coordinator,
// the re-planner, the guidance instructions of the route and the saved-route
// record), the planning environment they read, and the two links between
// the coordinator and the position tracker: the tracker as the coordinator
// reads it, and the coordinator as the tracker calls it (off the route, a
// via reached, a plan to cancel).
//
// Made with the map objects and deleted with them; the coordinator is
// started once the tracker exists (CGameEnvironment::CreatePlanningHandler).
#pragma once
#include <cstdint>
#include <memory>

#include "app/environment/BetterRouteQuestion.h"
#include "foundation/active/Base.h"
#include "guidance/PlanningGuidance.h"
#include "routing/BuilderDelegates.h"
#include "routing/PlanningHandler.h"
#include "routing/PlanningServices.h"
#include "routing/RouteBuilder.h"
#include "routing/RouteRePlanner.h"
#include "routing/RouteStream.h"
#include "routing/search/RouteFinder.h"
#include "tracking/TrackerServices.h"

class CAvoid;
class CData;
class CGameEnvironment;
class CGpsTracker;
class CMemBlockPool;
class CRouteSettings;
class CSerialStream;
class TLocation;

// A location of the map as a route place.
TRoutePlace PlaceOfLocation(const TLocation& aLocation);

// The position tracker as the coordinator and the re-planner read it. The
// tracker is the environment's (looked up at each call: it comes and goes
// with the GPS idle object); without one the vehicle has no position.
class TTrackerForPlanning : public MPlanningTracker {
public:
    explicit TTrackerForPlanning(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t HasValidFix() override;
    int32_t SpeedKmh() override;
    int32_t CurrentLocation(TRoutePlace& aOut) override;
    int32_t IsOnRoad() override;
    int32_t IsOnRoute() override;
    int32_t RouteState() override;
    void SetRouteState(int32_t aState) override;
    int32_t OffRoadMode() override;
    void SetOffRoadMode(int32_t aMode) override;
    int32_t OffRoadDistance() override;
    void ResetOffRoadDistance() override;
    int32_t RouteIndex() override;
    int32_t CurrentRouteNode() override;
    int32_t RouteEndIndex(int32_t aVias) override;
    // Where the tracker left the route and the road list it left.
    int32_t LeftRouteNode() override;
    CRouteRoads* TakeOldRoads() override;
    int32_t DrivenSinceLeft() override;
    void RememberLeftRoute(int32_t aReset, int32_t aClear, int32_t aNode) override;
    void SetLeftFiguresValid(int32_t) override {}
    int32_t DistanceToDestination() override;
    int32_t TimeToDestination() override;
    int32_t RemainingTrafficDelay() override;
    int32_t RemainingSecondDelay() override;
    int32_t IsAwayFromRouteStart() override;
    void ResetRouteProgress(int32_t aViasToSkip) override;
    void ResetRouteFigures() override;
    void SetViasToSkip(int32_t) override {}
    void SetDistanceToVia(int32_t aMetres) override;
    void UpdateRouteProgressMark() override;
    void ResetAnnouncements() override;
    int32_t IsReplayActive() override;
    int32_t UsesFixedLocation() override { return 0; }
    void DemoCommand(int32_t aCommand) override;
    void StopHoldOffs() override;
    int32_t HoldOffRunning() override;
    void StartHoldOffs(int32_t aFirstMs, int32_t aSecondMs) override;
    int32_t MatchedRoad(TLineRec& aOut) override;
    int32_t CurrentInstruction() override;
    int32_t SecondsToManoeuvre() override;
    void AddTimeSaved(int32_t aMinutes) override;

private:
    CGpsTracker* Tracker();
    CRouteBase* Route();

    CGameEnvironment& iEnvironment;
};

// The coordinator as the tracker calls it.
class TPlanningForTracker : public MTrackerPlanning {
public:
    explicit TPlanningForTracker(CPlanningHandler& aHandler) : iHandler(aHandler) {}
    int32_t IsPlanning() override { return iHandler.IsPlanning(); }
    int32_t IsPlanningInForeground() override { return iHandler.IsPlanningInForeground(); }
    int32_t RunningPlanKind() override { return iHandler.RunningKind(); }
    int32_t PendingViaCount() override { return iHandler.Request().iViaCount; }
    int32_t HasDestination() override { return iHandler.GetDestination() ? 1 : 0; }
    // A plan waits for a usable position: the tracker asks for it at once.
    int32_t IsFreshPlan() override { return iHandler.WaitingForPosition(); }
    int32_t OffRouteCount() override { return iHandler.RejoinCount(); }
    void ResetOffRouteCount() override { iHandler.SetRejoinCount(0); }
    int32_t MsSinceLastPlan() override { return iHandler.MsSinceLastPlan(); }
    void OnOffRoute() override { iHandler.OnOffRoute(); }
    void ReplanFromTracker(int32_t aRouteNode) override { iHandler.ReplanFromTracker(aRouteNode); }
    void CancelPlanning() override { iHandler.CancelPlanning(); }
    void PopVia() override { iHandler.PopVia(); }
    void ClearPendingReplan() override {}
    int32_t PendingVia(int32_t aIndex, TRoutePlace& aOut) override {
        const TPlanRequest& request = iHandler.Request();
        if (aIndex < 0 || aIndex >= request.iViaCount || !request.iVias) return 0;
        aOut = request.iVias[aIndex];
        return 1;
    }
    int32_t IsLinkedToItinerary() override { return iHandler.Request().iItineraryLink >= 0; }
    void RestartLastPlanWatch() override { iHandler.RestartReplanWatch(); }

private:
    CPlanningHandler& iHandler;
};

class CEnvironmentPlanning : public CBase, public MPlanningEnvironment, public MRestoreProgress {
public:
    explicit CEnvironmentPlanning(CGameEnvironment& aEnvironment);
    ~CEnvironmentPlanning() override;
    // The route objects for the open map: 0, or -4 (or the route search's
    // own code). The builder and the re-planner join the scheduler.
    int32_t Open(CData& aMap, CMemBlockPool& aPool, CAvoid& aAvoid, CRouteSettings& aSettings);
    // The coordinator starts taking requests.
    void StartCoordinator();

    CRoute& TheRoute() { return *iRoute; }
    CRouteBuilder& Builder() { return iBuilder; }
    CPlanningHandler& Handler() { return iHandler; }
    CRouteRePlanner& RePlannerObject() { return *iRePlanner; }
    CBetterRouteQuestion& BetterRouteQuestion() { return iQuestion; }
    CInstructions& Instructions() { return iGuidance->List(); }
    CGuidanceForPlanning& GuidanceForPlanning() { return *iGuidance; }
    CRouteStream& RouteStream() { return iStream; }
    CStreamedRouteBuilderDelegate& StreamDelegate() { return iStreamDelegate; }
    MTrackerPlanning& ForTracker() { return iForTracker; }
    // A route of two or more nodes whose instructions are built.
    int32_t HasRouteWithInstructions();

    // The saved route of the per-map settings: written from the route,
    // read into the record (checked against the open map). The record's
    // route type, or -1 when it holds no route.
    int32_t SerializeRoute(CSerialStream& aStream);
    // Rebuilds the route of the record read (without a search): 1 when the
    // rebuild started.
    int32_t RestoreRoute(int32_t aSpeedScale);

    // ---- MPlanningEnvironment
    MRouteMap* Map() override;
    CRouteFinder* Finder() override { return iFinder.get(); }
    CRoute* Route() override { return iRoute.get(); }
    CAvoid* Avoid() override { return iAvoid; }
    CRouteSettings* Settings() override { return iSettings; }
    TRouteSearchSettings* SearchSettings() override { return &iSearch; }
    MPlanningTracker* Tracker() override;
    MRouteGuidance* Guidance() override { return iGuidance.get(); }
    // The junction pictures' stage when the map has junction views.
    MJunctionImages* Images() override;
    CRouteRePlanner* RePlanner() override { return iRePlanner.get(); }
    // The environment's traffic manager: the closures and slowed roads it knows.
    MPlanningTraffic* Traffic() override;
    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    void InvalidateState(int32_t aFlags) override;
    void ResetForMapChange(int32_t aKeepRoute) override;
    // The location tracker writes the planning of a route to a destination.
    void DestinationSet() override;
    int32_t DistanceUnitMode() override;
    int64_t FreeMemory() override;
    void ReleaseMemory(int64_t aBytes) override;
    int32_t IsDemoRunning() override;
    // Settings word 32378: 0 better routes applied, 1 the driver asked, 2 off.
    int32_t ReplanPreference() override;

    // ---- MRestoreProgress: the flash message of a restore run
    void ShowWritingInstructions(int32_t aPercent, int32_t aQueue) override;
    void ClearMessage() override;

private:
    CGameEnvironment& iEnvironment;
    CData* iMap = nullptr;
    CAvoid* iAvoid = nullptr;
    CRouteSettings* iSettings = nullptr;
    TRouteSearchSettings iSearch;
    std::unique_ptr<CRouteFinder> iFinder;
    std::unique_ptr<CRoute> iRoute;
    std::unique_ptr<CGuidanceForPlanning> iGuidance;
    CRouteBuilder iBuilder;
    CPlanningHandler iHandler;
    std::unique_ptr<CRouteRePlanner> iRePlanner;
    CBetterRouteQuestion iQuestion{iEnvironment};
    // Traces every route taken on standard error with the kind of plan that
    // made it, its length and nodes ("CEnvironmentPlanning: route assigned,
    // kind 13, 2722 m, 61 nodes"), and the route that the settings bring
    // back, so that a run shows which planning put which route in place.
    class CRouteTrace : public CRouteBuilderDelegate {
    public:
        CRouteTrace(CGameEnvironment& aEnvironment, CPlanningHandler& aHandler, const std::unique_ptr<CRoute>& aRoute)
            : iEnvironment(aEnvironment), iHandler(aHandler), iRoute(aRoute) {}
        int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

    private:
        CGameEnvironment& iEnvironment;  // its route watcher hears every event too
        CPlanningHandler& iHandler;
        const std::unique_ptr<CRoute>& iRoute;
    };
    CRouteTrace iRouteTrace{iEnvironment, iHandler, iRoute};
    CRouteStream iStream;
    int32_t iRecordReadAt = 0;  // the route's assignments when the kept record was read
    CStreamedRouteBuilderDelegate iStreamDelegate{this, &iHandler, &iBuilder, this};
    TTrackerForPlanning iTracker{iEnvironment};
    TPlanningForTracker iForTracker{iHandler};
    bool iScheduled = false;
};
