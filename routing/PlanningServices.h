// What route planning asks of the rest of the system: the tracker's figures,
// the guidance instruction generator, the junction images, the
// point-of-interest scan, the traffic manager and the environment's settings
// and state. Each is an interface here; the application implements them over
// its subsystems, and tools and tests over small stand-ins. A service that
// is not there is a null pointer and the planning code skips it.
#pragma once
#include <cstdint>
#include <map>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Geometry.h"
#include "routing/route/Route.h"
#include "routing/search/RouteSearchSettings.h"

class CRouteFinder;
class CAvoid;
class CRouteSettings;
class MRouteMap;
class CRouteRePlanner;

// The position tracker as planning sees it.
class MPlanningTracker {
public:
    virtual ~MPlanningTracker() = default;
    virtual int32_t HasValidFix() = 0;
    virtual int32_t SpeedKmh() = 0;
    // Where the vehicle is, as a place on a road (kind 3) or a bare
    // position (kind 0): 1, or 0 without a position.
    virtual int32_t CurrentLocation(TRoutePlace& aOut) = 0;
    virtual int32_t IsOnRoad() = 0;
    virtual int32_t IsOnRoute() = 0;
    virtual int32_t RouteState() = 0;  // 0 none, 1 planning, 2 following
    virtual void SetRouteState(int32_t aState) = 0;
    virtual int32_t OffRoadMode() = 0;
    virtual void SetOffRoadMode(int32_t aMode) = 0;
    virtual int32_t OffRoadDistance() = 0;
    virtual void ResetOffRoadDistance() = 0;
    // Route progress: the route index (the line being driven), the current
    // route node (-1 off the route) and the end index (the next via still to
    // visit when aVias, else the last node).
    virtual int32_t RouteIndex() = 0;
    virtual int32_t CurrentRouteNode() = 0;
    virtual int32_t RouteEndIndex(int32_t aVias) = 0;
    // Where the vehicle left the route, the road list of the route left (a
    // reference for the caller, null none) and the metres driven since.
    virtual int32_t LeftRouteNode() = 0;
    virtual CRouteRoads* TakeOldRoads() = 0;
    virtual int32_t DrivenSinceLeft() = 0;
    virtual void RememberLeftRoute(int32_t aReset, int32_t aClear, int32_t aNode) = 0;
    virtual void SetLeftFiguresValid(int32_t aValid) = 0;
    virtual int32_t DistanceToDestination() = 0;  // metres, -1 none
    virtual int32_t TimeToDestination() = 0;      // seconds, -1 none
    virtual int32_t RemainingTrafficDelay() = 0;  // seconds
    virtual int32_t RemainingSecondDelay() = 0;
    virtual int32_t IsAwayFromRouteStart() = 0;
    virtual void ResetRouteProgress(int32_t aViasToSkip) = 0;
    // After a run: on-route 0, node -1, element 0, instruction 0.
    virtual void ResetRouteFigures() = 0;
    virtual void SetViasToSkip(int32_t aCount) = 0;
    virtual void SetDistanceToVia(int32_t aMetres) = 0;
    virtual void UpdateRouteProgressMark() = 0;
    virtual void ResetAnnouncements() = 0;
    virtual int32_t IsReplayActive() = 0;
    virtual int32_t UsesFixedLocation() = 0;
    virtual void DemoCommand(int32_t aCommand) = 0;
    // The two re-plan hold-off stop-watches: stopped, or started with delays
    // (-1 keeps one stopped, 0 starts it plainly).
    virtual void StopHoldOffs() = 0;
    virtual int32_t HoldOffRunning() = 0;
    virtual void StartHoldOffs(int32_t aFirstMs, int32_t aSecondMs) = 0;
    // The matched road: 0 with it, -1 none.
    virtual int32_t MatchedRoad(TLineRec& aOut) = 0;
    virtual int32_t CurrentInstruction() = 0;
    virtual int32_t SecondsToManoeuvre() = 0;
    virtual void AddTimeSaved(int32_t aMinutes) = 0;
};

// The instruction generator of guidance and the instruction list it fills.
class MRouteGuidance {
public:
    virtual ~MRouteGuidance() = default;
    // Begins the instructions of a newly assigned route: 0, or a negative code.
    virtual int32_t BeginInstructions(CRouteBase& aRoute, int32_t aUnitMode) = 0;
    // One slice within aBudgetMs: 0 more, 1 done, negative a failure.
    virtual int32_t StepInstructions(int32_t aBudgetMs, int32_t& aPercent) = 0;
    virtual void CancelInstructions() = 0;
    // The finished instructions become the route's instruction list.
    virtual void CommitInstructions(CRouteBase& aRoute) = 0;
    // The route's instruction list is dropped with its route.
    virtual void ClearInstructions() = 0;
    // The route node at least aSeconds ahead of aNode with aMargin seconds
    // clear of announcements: 0 with the node and its time (1/100 s), -1.
    virtual int32_t FindPointAhead(int32_t aSeconds, int32_t aMargin, int32_t aNode, int32_t& aOutNode,
                                   int32_t& aOutTime) = 0;
    // The announcement marks of instruction aIndex (4 final, 2 prepare, 1
    // immediate), 0 out of range.
    virtual int32_t AnnouncementMarks(int32_t aIndex) = 0;
    // Instruction aIndex for avoiding its road: its kind (0 an area), first
    // and last route node, and for an area its point and radius: 1, or 0.
    virtual int32_t InstructionSpan(int32_t aIndex, int32_t& aKind, int32_t& aFirst, int32_t& aLast, TPoint& aPoint,
                                    int32_t& aRadius) = 0;
    virtual int32_t InstructionCount() = 0;
};

// The junction-view pictures of a route (the lane picture overlay).
class MJunctionImages {
public:
    virtual ~MJunctionImages() = default;
    virtual int32_t BeginImages(CRouteBase& aRoute) = 0;                 // 0, or negative
    virtual int32_t StepImages(int32_t aBudgetMs, int32_t& aPercent) = 0;  // 0, 1, negative
    virtual void CancelImages() = 0;
};

// A visitor of the point-of-interest scan.
class MPoiVisitor {
public:
    virtual ~MPoiVisitor() = default;
    // 1 when nothing in the area can be better than what was found.
    virtual int32_t SkipArea(const TRect& aArea) = 0;
    virtual void OnPoi(int32_t aType, const TPoint& aPoint, const char* aName) = 0;
};

// The point-of-interest source: scans the points of one type area by area.
class MPoiSource {
public:
    virtual ~MPoiSource() = default;
    // A scan job for aType; Scan goes on from aCursor (0 at first) for
    // aBudgetMs: 0 more to do, 1 ended.
    virtual int32_t Scan(int32_t aType, MPoiVisitor& aVisitor, int32_t& aCursor, int32_t aBudgetMs) = 0;
    // A point the map corrections mark as deleted.
    virtual int32_t IsDeleted(const TPoint&) { return 0; }
    // The code a destination takes for the type; 0 none.
    virtual int32_t TypeCode(int32_t aType) { return 7000 + aType; }
};

// The traffic manager as planning sees it.
class MPlanningTraffic {
public:
    virtual ~MPlanningTraffic() = default;
    virtual int32_t IsActive() = 0;
    virtual void SetArea(const TRect& aArea) = 0;
    virtual int32_t CountIncidentsOnRoute() = 0;
    virtual void RemoveClosureAvoidances() = 0;
    virtual void ClearAvoidRequests() = 0;
    virtual void ApplyAvoidances(int32_t aAll) = 0;
    // The traffic side's operation 26: the result of a traffic re-plan.
    virtual void ReplanResult(int32_t aDone) = 0;
    virtual void ResetAvoidanceState() = 0;
};

// The figures shown for the last plan: distance, time, traffic delay,
// second delay and route type, each shown and pending, and the pending mark.
struct TLastPlanSummary {
    int32_t iShown[5] = {-1, -1, -1, -1, 0};
    int32_t iPending[5] = {-1, -1, -1, -1, 0};
    int32_t iPendingMark = 0;
    void Commit() {
        if (!iPendingMark) return;
        for (int32_t i = 0; i < 5; ++i) iShown[i] = iPending[i];
        iPendingMark = 0;
    }
};

// The environment: the map's planning objects, the services above, the
// settings words and the environment's state. The defaults stand for a
// system without the service (settings are kept in a map of words).
class MPlanningEnvironment {
public:
    virtual ~MPlanningEnvironment() = default;
    virtual MRouteMap* Map() = 0;
    virtual CRouteFinder* Finder() = 0;
    virtual CRoute* Route() = 0;
    virtual CAvoid* Avoid() = 0;
    virtual CRouteSettings* Settings() = 0;
    // What the finder reads; filled from the settings before each search.
    virtual TRouteSearchSettings* SearchSettings() = 0;

    virtual MPlanningTracker* Tracker() { return nullptr; }
    virtual MRouteGuidance* Guidance() { return nullptr; }
    virtual MJunctionImages* Images() { return nullptr; }
    virtual MPoiSource* PoiSource() { return nullptr; }
    virtual MPlanningTraffic* Traffic() { return nullptr; }
    virtual CRouteRePlanner* RePlanner() { return nullptr; }

    virtual int32_t SettingsWord(int32_t aWord) {
        auto it = iWords.find(aWord);
        return it == iWords.end() ? 0 : it->second;
    }
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) { iWords[aWord] = aValue; }
    virtual int32_t IsFeatureEnabled(int32_t aFeature) { return iFeatures.count(aFeature) ? iFeatures[aFeature] : 0; }
    virtual void InvalidateState(int32_t aFlags) { iInvalidated |= aFlags; }
    virtual void ResetForMapChange(int32_t aKeepRoute) { (void)aKeepRoute; }
    virtual int32_t DistanceUnitMode() { return 0; }
    virtual int64_t FreeMemory() { return int64_t(1) << 30; }
    virtual void ReleaseMemory(int64_t) {}
    // The location tracker is told that a destination was set.
    virtual void DestinationSet() {}
    // A road near the point (the departure from the position is usable).
    virtual int32_t HasRoadNear(const TPoint& aPoint);
    // The map's speed-profile clock: refreshed before a plan, reset to now,
    // read in seconds since 1970, set from a saved route.
    virtual void RefreshSpeedProfile() {}
    virtual void ResetSpeedClock() {}
    virtual int32_t SpeedClockSeconds() { return 0; }
    virtual int32_t SpeedClockOffsetFlag() { return 0; }
    virtual void SetSpeedClock(int32_t aSeconds, int32_t aOffsetFlag) { (void)aSeconds, (void)aOffsetFlag; }
    virtual void SetWeekendFlag() {}
    virtual int32_t IsDemoRunning() { return 0; }
    virtual int32_t ReplanPreference() { return 2; }  // 0 apply, 1 ask, 2 off
    virtual int32_t ClockSeconds();                    // the time of day clock, seconds since 1970

    int32_t HasRoute();
    TLastPlanSummary& LastPlanSummary() { return iSummary; }
    int32_t iDepartureIsNow = 1;
    int32_t iTrafficAware = 0;
    int32_t iInvalidated = 0;

protected:
    std::map<int32_t, int32_t> iWords;
    std::map<int32_t, int32_t> iFeatures;
    TLastPlanSummary iSummary;
};

// A vehicle that stands where it is told: the tracker of tools and tests,
// and of an environment without a tracker.
class CStandingTracker : public MPlanningTracker {
public:
    int32_t HasValidFix() override { return iValidFix; }
    int32_t SpeedKmh() override { return iSpeed; }
    int32_t CurrentLocation(TRoutePlace& aOut) override {
        if (iPosition.iKind == TRoutePlace::EEmpty) return 0;
        aOut = iPosition;
        return 1;
    }
    int32_t IsOnRoad() override { return iOnRoad; }
    int32_t IsOnRoute() override { return iOnRoute; }
    int32_t RouteState() override { return iRouteState; }
    void SetRouteState(int32_t aState) override { iRouteState = aState; }
    int32_t OffRoadMode() override { return iOffRoadMode; }
    void SetOffRoadMode(int32_t aMode) override { iOffRoadMode = aMode; }
    int32_t OffRoadDistance() override { return iOffRoadDistance; }
    void ResetOffRoadDistance() override { iOffRoadDistance = 0; }
    int32_t RouteIndex() override { return iRouteIndex; }
    int32_t CurrentRouteNode() override { return iOnRoute ? iRouteIndex : -1; }
    int32_t RouteEndIndex(int32_t) override { return iEndIndex; }
    int32_t LeftRouteNode() override { return iLeftNode; }
    CRouteRoads* TakeOldRoads() override {
        if (iOldRoads) iOldRoads->Retain();
        return iOldRoads;
    }
    int32_t DrivenSinceLeft() override { return iDrivenSinceLeft; }
    void RememberLeftRoute(int32_t aReset, int32_t, int32_t aNode) override {
        if (aReset) iDrivenSinceLeft = 0;
        iLeftNode = aNode;
    }
    void SetLeftFiguresValid(int32_t aValid) override { iLeftValid = aValid; }
    int32_t DistanceToDestination() override { return iDistanceToDestination; }
    int32_t TimeToDestination() override { return iTimeToDestination; }
    int32_t RemainingTrafficDelay() override { return iTrafficDelay; }
    int32_t RemainingSecondDelay() override { return 0; }
    int32_t IsAwayFromRouteStart() override { return iAwayFromStart; }
    void ResetRouteProgress(int32_t) override { ++iProgressResets; }
    void ResetRouteFigures() override { iOnRoute = 0; }
    void SetViasToSkip(int32_t) override {}
    void SetDistanceToVia(int32_t) override {}
    void UpdateRouteProgressMark() override {}
    void ResetAnnouncements() override {}
    int32_t IsReplayActive() override { return 0; }
    int32_t UsesFixedLocation() override { return 0; }
    void DemoCommand(int32_t) override {}
    void StopHoldOffs() override { iHoldOff[0] = iHoldOff[1] = -1; }
    int32_t HoldOffRunning() override { return iHoldOff[0] >= 0 || iHoldOff[1] >= 0; }
    void StartHoldOffs(int32_t aFirst, int32_t aSecond) override {
        iHoldOff[0] = aFirst;
        iHoldOff[1] = aSecond;
    }
    int32_t MatchedRoad(TLineRec& aOut) override {
        if (iMatched.iFrom < 0) return -1;
        aOut = iMatched;
        return 0;
    }
    int32_t CurrentInstruction() override { return 0; }
    int32_t SecondsToManoeuvre() override { return iSecondsToManoeuvre; }
    void AddTimeSaved(int32_t aMinutes) override { iMinutesSaved += aMinutes; }

    TRoutePlace iPosition;
    TLineRec iMatched;
    CRouteRoads* iOldRoads = nullptr;  // not owned
    int32_t iValidFix = 1, iSpeed = 0, iOnRoad = 1, iOnRoute = 0, iRouteState = 2, iOffRoadMode = 0;
    int32_t iOffRoadDistance = 0, iRouteIndex = 0, iEndIndex = -1, iLeftNode = -1, iDrivenSinceLeft = 0;
    int32_t iLeftValid = 0, iDistanceToDestination = -1, iTimeToDestination = -1, iTrafficDelay = 0;
    int32_t iAwayFromStart = 0, iProgressResets = 0, iSecondsToManoeuvre = 1 << 20, iMinutesSaved = 0;
    int32_t iHoldOff[2] = {-1, -1};
};
