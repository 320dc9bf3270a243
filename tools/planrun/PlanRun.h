// planrun: runs a plan request through the planning coordinator on the
// scheduler, the way the device plans, and prints what happened.
//
//   planrun MAP --from X,Y --to X,Y [--via X,Y]... [--kind N] [--at X,Y] [--type N]
//           [--avoid ahead=M | --avoid area=X,Y,R | --avoid instruction=I] [--poi X,Y[,NAME]]...
//
// Kinds 0 and 1 plan from --from to --to; every other kind first plans
// kind 1 (the current route) and then runs its own request with the car at
// --at (default: the departure). Kind 7, the avoidance, needs the one
// --avoid, which no other kind takes: metres ahead (1 to 1000000), a circle
// (radius 1 to 100000 m) or an instruction's index (-1 the one ahead). The output lists each run with its kind,
// the builder events with their arguments (a, b, c) and times, the route's
// summary, and the time spent in each builder step. Exit codes: 0 the last
// run finished with a route, 1 it did not, 2 bad arguments, or a map that
// does not open or cannot be read (the damaged file is named).
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Active.h"
#include "routing/Avoid.h"
#include "routing/PlanningHandler.h"
#include "routing/PoiDestination.h"
#include "routing/RouteBuilder.h"
#include "routing/RouteRePlanner.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "guidance/PlanningGuidance.h"

namespace planrun {

// One builder event as it was reported.
struct TEventRecord {
    int32_t iRun;  // which run (counted from 1 at each event 0 of a new run)
    int32_t iKind;
    int32_t iEvent, iA, iB, iC;
    int64_t iMs;  // since the request
};

// Records every event the coordinator's delegate receives.
class CEventLog : public CRouteBuilderDelegate {
public:
    explicit CEventLog(CRouteBuilder& aBuilder) : iBuilder(aBuilder) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;
    std::vector<TEventRecord> iEvents;
    int64_t iStart = 0;
    int32_t iRuns = 0;
    // A short text: the events of run aRun as "0,1..,7,4,5,8,3..,9,10"
    // (repeated progress events folded into "N..").
    std::string Sequence(int32_t aRun) const;
    // The same without the progress events (1 to 3): how many of those a run
    // sends depends on how many time slices the machine needed for it.
    std::string Milestones(int32_t aRun) const;
    std::vector<int32_t> RunKinds() const;

private:
    CRouteBuilder& iBuilder;
};

// A planning environment over a map folder: the map, the route search,
// the route, the avoid list, the route settings, the builder and the
// coordinator on a scheduler of their own, a standing vehicle, a list of
// points of interest and guidance's instruction build.
class CPlanRunEnvironment : public MPlanningEnvironment {
public:
    CPlanRunEnvironment();
    ~CPlanRunEnvironment() override;
    // 0, or an error text in aError.
    int32_t Open(const std::string& aMapFolder, std::string& aError);

    MRouteMap* Map() override { return iOpen ? &iData : nullptr; }
    CRouteFinder* Finder() override { return iFinder.get(); }
    CRoute* Route() override { return iRoute.get(); }
    CAvoid* Avoid() override { return &iAvoid; }
    CRouteSettings* Settings() override { return iSettings.get(); }
    TRouteSearchSettings* SearchSettings() override { return &iSearch; }
    MPlanningTracker* Tracker() override { return &iTracker; }
    MRouteGuidance* Guidance() override { return iGuidance.get(); }
    MPoiSource* PoiSource() override { return &iPois; }
    MPlanningTraffic* Traffic() override { return iTraffic; }
    CRouteRePlanner* RePlanner() override { return iRePlanner.get(); }
    int32_t ReplanPreference() override { return iPreference; }
    int32_t ClockSeconds() override { return iClock; }
    int32_t DistanceUnitMode() override { return iUnitMode; }

    // Runs scheduler passes until no run is in progress (at most aMaxPasses):
    // the passes run.
    int32_t RunUntilIdle(int32_t aMaxPasses = 1000000);
    // Time spent in each builder step (ms) over the passes run.
    const std::vector<int64_t>& StepTimes() const { return iStepTimes; }
    // The place on the nearest road within 500 m: 0, -1 when there is none,
    // or the map's read failure (below -1).
    int32_t PlaceAt(const TPoint& aPoint, TRoutePlace& aOut);
    // Puts the vehicle at aPoint, matched to the route when it lies on it.
    void PutVehicleAt(const TPoint& aPoint);

    CData& Data() { return iData; }
    CPlanningHandler& Handler() { return iHandler; }
    CRouteBuilder& Builder() { return iBuilder; }
    CStandingTracker& Vehicle() { return iTracker; }
    CPoiPointList& Pois() { return iPois; }
    CEventLog& Events() { return iLog; }
    CGuidanceForPlanning* Instructions() { return iGuidance.get(); }
    void SetTraffic(MPlanningTraffic* aTraffic) { iTraffic = aTraffic; }
    void SetPreference(int32_t aPreference) { iPreference = aPreference; }
    void SetClock(int32_t aSeconds) { iClock = aSeconds; }
    // The distance-unit mode the instructions are built for (0 metric).
    void SetUnitMode(int32_t aMode) { iUnitMode = aMode; }
    COSALActiveScheduler& Scheduler() { return *iScheduler; }
    void EnableFeature(int32_t aFeature) { iFeatures[aFeature] = 1; }

private:
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    bool iOpen = false;
    std::unique_ptr<CRouteSettings> iSettings;
    TRouteSearchSettings iSearch;
    std::unique_ptr<CRouteFinder> iFinder;
    std::unique_ptr<CRoute> iRoute;
    CAvoid iAvoid;
    CRouteBuilder iBuilder;
    CPlanningHandler iHandler;
    CEventLog iLog{iBuilder};
    CStandingTracker iTracker;
    CPoiPointList iPois;
    std::unique_ptr<CGuidanceForPlanning> iGuidance;
    std::unique_ptr<CRouteRePlanner> iRePlanner;
    MPlanningTraffic* iTraffic = nullptr;
    COSALActiveScheduler* iScheduler = nullptr;
    std::vector<int64_t> iStepTimes = std::vector<int64_t>(20, 0);
    int32_t iPreference = 2;
    int32_t iClock = 1700000000;
    int32_t iUnitMode = 0;
};

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

}  // namespace planrun
