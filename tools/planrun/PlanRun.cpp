/*
 * Plans a route on a map folder from command-line arguments and prints how the route builder went
 * about it. Run checks the arguments, opens a CPlanRunEnvironment, puts the given points on roads,
 * starts one kind of plan through the planning handler and then runs scheduler passes until the
 * builder is idle. During those passes CEventLog records the builder's events, grouped into runs,
 * and RunUntilIdle adds up the time of each step. Kinds from 2 up change an existing route, so a
 * first route is planned for them and the vehicle is placed before the kind itself starts.
 */
#include "tools/planrun/PlanRun.h"

#include <cstdlib>
#include <ostream>
#include <sstream>

#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/PlanPlaces.h"
#include "tools/mapdump/MapDump.h"

namespace planrun {

// ---- CEventLog

int32_t CEventLog::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    // A run opens with EBuilderMayBegin, but only as the very first event or straight after a
    // final one. The same event in the middle of a run stays in that run, so a plan that starts
    // over before it has finished is not counted twice.
    if (aEvent == EBuilderMayBegin && (iEvents.empty() || IsFinalBuilderEvent(iEvents.back().iEvent))) ++iRuns;
    iEvents.push_back(TEventRecord{iRuns, iBuilder.Request().iKind, aEvent, aA, aB, aC, TickCountMs() - iStart});
    return 1;
}

// Lists a run's events in order, with direct repeats of events 1 to 3 folded into "..". Events
// 5,1,1,1,2,9 give "5,1..,2,9". Only neighbours fold: 1,2,1,2 is written out in full, and so are
// repeats of other events.
std::string CEventLog::Sequence(int32_t aRun) const {
    std::ostringstream out;
    int32_t previous = -1;
    bool folded = false;
    for (const TEventRecord& e : iEvents) {
        if (e.iRun != aRun) continue;
        if (e.iEvent == previous && e.iEvent >= 1 && e.iEvent <= 3) {
            if (!folded) out << "..";
            folded = true;
            continue;
        }
        // previous is -1 until something has been written, so the first event gets no comma.
        if (previous >= 0) out << ",";
        out << e.iEvent;
        previous = e.iEvent;
        folded = false;
    }
    return out.str();
}

// Leaves events 1 to 3 out altogether, so the result doesn't depend on how often they came:
// 5,1,1,1,2,9 gives "5,9". The first flag is needed because the events ahead of the first one
// written may have been skipped.
std::string CEventLog::Milestones(int32_t aRun) const {
    std::ostringstream out;
    bool first = true;
    for (const TEventRecord& e : iEvents) {
        if (e.iRun != aRun || (e.iEvent >= 1 && e.iEvent <= 3)) continue;
        if (!first) out << ",";
        out << e.iEvent;
        first = false;
    }
    return out.str();
}

// Entry r - 1 is the plan kind recorded with the first event of run r. A kind is added only when
// an event's run number exceeds the entries so far, which relies on runs being numbered from 1
// without gaps.
std::vector<int32_t> CEventLog::RunKinds() const {
    std::vector<int32_t> kinds;
    for (const TEventRecord& e : iEvents)
        if (int32_t(kinds.size()) < e.iRun) kinds.push_back(e.iKind);
    return kinds;
}

// ---- CPlanRunEnvironment

// A scheduler of its own (not the process's), so that environments can stand side by side.
CPlanRunEnvironment::CPlanRunEnvironment() { iScheduler = new COSALActiveScheduler; }

CPlanRunEnvironment::~CPlanRunEnvironment() {
    // The objects leave the scheduler before it goes.
    if (iScheduler) {
        iScheduler->Remove(&iBuilder);
        if (iRePlanner) iScheduler->Remove(iRePlanner.get());
    }
    // The handler was given iLog and the re-planner was given the handler, so these ties are cut
    // before the objects go. The route, guidance and finder were set up on iData, so the map is
    // closed only after them.
    iHandler.SetListener(nullptr);
    iRePlanner.reset();
    iRoute.reset();
    iGuidance.reset();
    iFinder.reset();
    if (iOpen) iData.CloseMap();
    delete iScheduler;
}

int32_t CPlanRunEnvironment::Open(const std::string& aMapFolder, std::string& aError) {
    // The pool must be ready before the finder is built on it further down.
    if (!iScheduler || iPool.Init() != 0) {
        aError = "out of memory";
        return KErrNoMemory;
    }
    // "maps" becomes "maps/", while "maps/" and an empty folder stay as they are.
    const std::string path = aMapFolder + (aMapFolder.empty() || aMapFolder.back() == '/' ? "" : "/");
    const int32_t opened = iData.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aError = "cannot open the map in " + aMapFolder + " (error " + std::to_string(opened) + ")";
        return opened;
    }
    // Set at once, so that the destructor closes the map even if a later step here fails.
    iOpen = true;
    iSettings = std::make_unique<CRouteSettings>(&iData);
    // iSearch has to be filled before the finder's Init below reads it.
    iSettings->FillSearchSettings(iSearch);
    iFinder = std::make_unique<CRouteFinder>(&iPool);
    if (iFinder->Init(iData, iSearch) != 0 || iAvoid.Init(&iData) != 0) {
        aError = "out of memory";
        return KErrNoMemory;
    }
    iRoute = std::make_unique<CRoute>(iSettings.get());
    iRoute->AttachMap(&iData);
    iGuidance = std::make_unique<CGuidanceForPlanning>(iData);
    // The handler gets its environment and builder before the re-planner is built on it, and the
    // log is listening before any plan can start.
    iHandler.SetEnvironment(this, &iBuilder);
    iHandler.SetListener(&iLog);
    iRePlanner = std::make_unique<CRouteRePlanner>(this, &iHandler);
    iScheduler->Add(&iBuilder);
    iScheduler->Add(iRePlanner.get());
    iRePlanner->Init();
    // Taken last, so that event times count from the end of the set-up and leave out the opening
    // of the map.
    iLog.iStart = TickCountMs();
    return 0;
}

// Runs passes until the builder is both inactive and back at step 0; one of the two alone does not
// end the loop. A result equal to aMaxPasses can mean that the plan was cut short, and an idle
// builder gives 0.
int32_t CPlanRunEnvironment::RunUntilIdle(int32_t aMaxPasses) {
    int32_t passes = 0;
    while (passes < aMaxPasses && (iBuilder.IsActive() || iBuilder.StepNumber() != 0)) {
        // Read before the pass, as the pass may move the builder on: the time goes to the step
        // that was current when the pass began.
        const int32_t step = iBuilder.StepNumber();
        const int64_t before = TickCountMs();
        iScheduler->RunPass();
        if (step >= 0 && step < int32_t(iStepTimes.size())) iStepTimes[size_t(step)] += TickCountMs() - before;
        ++passes;
    }
    return passes;
}

// Gives 0 when a road was found within 500 m. Run takes results below -1 as a failure to read the
// map and other non-zero results as no road nearby.
int32_t CPlanRunEnvironment::PlaceAt(const TPoint& aPoint, TRoutePlace& aOut) {
    return PlaceOnNearestRoad(iData, aPoint, 500, aOut);
}

// Stands the vehicle on the nearest road, or on the bare point when there is none, and then works
// out where that is on the current route. Call it again after a new route is planned, as the route
// index and remaining values come from the route present at the call.
void CPlanRunEnvironment::PutVehicleAt(const TPoint& aPoint) {
    TRoutePlace place;
    if (PlaceAt(aPoint, place) == 0) iTracker.iPosition = place;
    else {
        iTracker.iPosition = TRoutePlace();
        iTracker.iPosition.iKind = TRoutePlace::EPosition;
        iTracker.iPosition.iPoint = iTracker.iPosition.iEntered = aPoint;
    }
    iTracker.iOnRoute = 0;
    iTracker.iMatched = TLineRec();
    CRoute* route = iRoute.get();
    // Before the first plan the route has fewer than two nodes, so the vehicle is left off the
    // route here.
    if (!route || route->NodeCount() < 2 || place.iKind != TRoutePlace::EOnLine) return;
    iTracker.iMatched.iFrom = place.iNode;
    iTracker.iMatched.iTo = place.iSecondNode;
    for (int32_t k = 0; k + 1 < route->NodeCount(); ++k) {
        const uint32_t a = route->Node(k).iNodeId, b = route->Node(k + 1).iNodeId;
        // A road may be stored in either direction, so both orders of its two nodes match.
        // iMatched is then turned to the route's own direction, a before b. The first matching
        // pair wins when a route uses the same road twice.
        if ((a == uint32_t(place.iNode) && b == uint32_t(place.iSecondNode)) ||
            (b == uint32_t(place.iNode) && a == uint32_t(place.iSecondNode))) {
            iTracker.iOnRoute = 1;
            iTracker.iRouteIndex = k;
            iTracker.iMatched.iFrom = int32_t(a);
            iTracker.iMatched.iTo = int32_t(b);
            // What remains is counted from node k, not from the vehicle's exact place on the road:
            // with 12000 m in total and 4500 m at node k it is 7500 m.
            iTracker.iDistanceToDestination = route->GetTotalLength() - route->Node(k).iLength;
            iTracker.iTimeToDestination = route->RemainingTimeFrom(k);
            return;
        }
    }
}

// ---- the command

namespace {

const char* const KUsage =
    "usage: planrun MAP --from X,Y --to X,Y [--via X,Y]... [--kind N] [--at X,Y] [--type N]\n"
    "               [--avoid ahead=M | --avoid area=X,Y,R | --avoid instruction=I] [--poi X,Y[,NAME]]...\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree; kinds 0..13, route types 0..6;\n"
    "  --avoid (kind 7 only, which needs it): M metres ahead (1 to 1000000), a circle of R metres\n"
    "  (1 to 100000) or the instruction with index I (-1 the one ahead)\n";

// What kind 7 avoids.
struct TAvoidance {
    enum EKind { ENone, EAhead, EArea, EInstruction };
    EKind iKind = ENone;
    TPoint iPoint;       // EArea: the circle's centre
    int32_t iValue = 0;  // metres ahead, the circle's radius in metres, or the instruction's index
};

// "ahead=M", "area=X,Y,R" or "instruction=I": false for anything else.
bool ParseAvoidance(const std::string& aText, TAvoidance& aOut) {
    const size_t equals = aText.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = aText.substr(0, equals), value = aText.substr(equals + 1);
    if (key == "ahead") {
        aOut.iKind = TAvoidance::EAhead;
        return ParseInt(value, 1, 1000000, aOut.iValue);
    }
    if (key == "instruction") {
        aOut.iKind = TAvoidance::EInstruction;
        return ParseInt(value, -1, 1000000, aOut.iValue);
    }
    if (key == "area") {
        aOut.iKind = TAvoidance::EArea;
        // The last comma splits off the radius, as the point has a comma of its own:
        // "13.40,52.52,300" gives the point "13.40,52.52" and a radius of 300 m.
        const size_t last = value.rfind(',');
        return last != std::string::npos && ParsePoint(value.substr(0, last), aOut.iPoint) &&
               ParseInt(value.substr(last + 1), 1, 100000, aOut.iValue);
    }
    return false;
}

// Indexed by the builder's step number, like the step times, so the order must not change. Run
// also uses two of the numbers directly: 8 is the search and 16 the compare step.
const char* const KStepNames[20] = {"idle",         "start",         "plain start", "rejoin start",
                                    "alternative",  "better start",  "poi on route", "closest poi",
                                    "search",       "-",             "trim",         "rebuild",
                                    "route object", "near-goal route", "restore",    "travel times",
                                    "compare",      "instructions start", "instructions", "images"};

}  // namespace

// Returns 0 when the plan was started and finished, 2 for bad arguments or a map that cannot be
// opened or read, and 1 when a point has no road nearby or the plan failed or was refused.
int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    std::string map;
    TPoint from, to, at;
    bool haveFrom = false, haveTo = false, haveAt = false;
    std::vector<TPoint> vias;
    int32_t kind = 1, type = 0;
    TAvoidance avoid;
    struct TPoi {
        TPoint iPoint;
        std::string iName;
    };
    std::vector<TPoi> pois;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        // False for the last argument. An option without its value then matches none of the
        // branches below and ends in the refusal at the bottom.
        const bool value = i + 1 < aArgs.size();
        // A point, or with aRest a point and what follows it.
        auto point = [&](TPoint& aPoint, std::string* aRest = nullptr) {
            // Moves i on to the value, so that the loop does not read it again as an argument, and
            // the message on failure names the value and not the option.
            if (ParseLeadingPoint(aArgs[++i], aPoint, aRest)) return true;
            aErr << "planrun: bad point \"" << aArgs[i] << "\"\n" << KUsage;
            return false;
        };
        if (a == "--from" && value) {
            if (!point(from)) return 2;
            haveFrom = true;
        } else if (a == "--to" && value) {
            if (!point(to)) return 2;
            haveTo = true;
        } else if (a == "--at" && value) {
            if (!point(at)) return 2;
            haveAt = true;
        } else if (a == "--via" && value) {
            TPoint p;
            if (!point(p)) return 2;
            vias.push_back(p);
        } else if (a == "--poi" && value) {
            TPoi poi;
            std::string name;
            if (!point(poi.iPoint, &name)) return 2;
            poi.iName = name.empty() ? "point" : name;
            pois.push_back(poi);
        } else if (a == "--kind" && value) {
            if (!ParseInt(aArgs[++i], 0, 13, kind)) {
                aErr << "planrun: bad plan kind \"" << aArgs[i] << "\" (0 to 13)\n";
                return 2;
            }
        } else if (a == "--type" && value) {
            if (!ParseInt(aArgs[++i], 0, 6, type)) {
                aErr << "planrun: bad route type \"" << aArgs[i] << "\" (0 to 6)\n";
                return 2;
            }
        } else if (a == "--avoid" && value) {
            if (avoid.iKind != TAvoidance::ENone) {
                aErr << "planrun: one --avoid only\n" << KUsage;
                return 2;
            }
            if (!ParseAvoidance(aArgs[++i], avoid)) {
                aErr << "planrun: bad avoidance \"" << aArgs[i]
                     << "\" (ahead=M, area=X,Y,R or instruction=I; M 1 to 1000000, R 1 to 100000)\n";
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && map.empty()) {
            map = a;
        } else {
            aErr << "planrun: "
                 << RefusedArgument(aArgs, i, {"--from", "--to", "--at", "--via", "--poi", "--kind", "--type", "--avoid"})
                 << "\n" << KUsage;
            return 2;
        }
    }
    if (map.empty() || !haveFrom || !haveTo) {
        aErr << KUsage;
        return 2;
    }
    // Only the avoidance reads --avoid, and it cannot run without one.
    if (kind == 7 && avoid.iKind == TAvoidance::ENone) {
        aErr << "planrun: kind 7 needs --avoid ahead=M, area=X,Y,R or instruction=I\n";
        return 2;
    }
    if (kind != 7 && avoid.iKind != TAvoidance::ENone) {
        aErr << "planrun: --avoid is read by kind 7 (the avoidance) only, not kind " << kind << "\n";
        return 2;
    }
    CPlanRunEnvironment env;
    std::string error;
    if (env.Open(map, error) != 0) {
        aErr << "planrun: " << error << "\n";
        return 2;
    }
    env.SetSettingsWord(786, type);
    for (const TPoi& p : pois) env.Pois().Add(0, p.iPoint, p.iName.c_str());
    TRoutePlace departure, destination;
    const int32_t placed[2] = {env.PlaceAt(from, departure), env.PlaceAt(to, destination)};
    for (int32_t i = 0; i < 2; ++i) {
        // A map that cannot be read ends with 2, a point too far from any road with 1, so a caller
        // can tell the two apart.
        if (placed[i] < -1) {
            aErr << "planrun: " << MapReadFailure(env.Data(), placed[i]) << "\n";
            return 2;
        }
        if (placed[i] != 0) {
            aErr << "planrun: no road within 500 m of the " << (i == 0 ? "start" : "destination") << "\n";
            return 1;
        }
    }
    CPlanningHandler& handler = env.Handler();
    // PlanToDestination is passed no start, unlike PlanRoute, so the vehicle has to stand at the
    // start before a plan begins.
    env.PutVehicleAt(from);
    std::vector<TRoutePlace> viaPlaces;
    for (const TPoint& v : vias) {
        TRoutePlace p;
        const int32_t r = env.PlaceAt(v, p);
        if (r < -1) {
            aErr << "planrun: " << MapReadFailure(env.Data(), r) << "\n";
            return 2;
        }
        if (r != 0) {
            aErr << "planrun: no road within 500 m of the via point " << v.x << "," << v.y << "\n";
            return 1;
        }
        viaPlaces.push_back(p);
    }
    // Plans the route that the later kinds work on, then moves the vehicle to --at, or back to the
    // start. The move comes after the plan so that PutVehicleAt can find the vehicle's place on
    // the new route. Fewer than two nodes means there is no route.
    auto firstRoute = [&]() {
        handler.SetViaPoints(viaPlaces.data(), int32_t(viaPlaces.size()));
        handler.PlanToDestination(destination);
        env.RunUntilIdle();
        env.PutVehicleAt(haveAt ? at : from);
        return env.Route()->NodeCount() >= 2;
    };
    bool started = true;
    switch (kind) {
    case 0:
        handler.SetViaPoints(viaPlaces.data(), int32_t(viaPlaces.size()));
        handler.PlanRoute(departure, destination, 0, 0, 1);
        break;
    case 1:
        handler.SetViaPoints(viaPlaces.data(), int32_t(viaPlaces.size()));
        handler.PlanToDestination(destination);
        break;
    default: {
        if (!firstRoute()) {
            aErr << "planrun: the first route could not be planned\n";
            // Leaves the switch but not the function: the events of the failed plan are still
            // printed, and the exit code becomes 1.
            started = false;
            break;
        }
        CStandingTracker& car = env.Vehicle();
        CRoute& route = *env.Route();
        if (kind == 2 || kind == 3) {
            // The car has left the route at its nearest node.
            int32_t nearest = 0, best = 0x7FFFFFFF;
            for (int32_t k = 0; k < route.NodeCount(); ++k) {
                const int32_t d = MapDistance(TPoint(route.Node(k).iX, route.Node(k).iY), haveAt ? at : from);
                // Strictly less, so the first of several equally near nodes is kept.
                if (d < best) best = d, nearest = k;
            }
            car.iOnRoute = 0;
            // Kinds 2 and 3 make the same call below and differ only here: kind 2 names the node
            // where the route was left, kind 3 gives -1.
            car.iLeftNode = kind == 2 ? nearest : -1;
            car.iOldRoads = const_cast<CRouteRoads*>(route.Roads());
            car.iEndIndex = route.NodeCount() - 1;
            handler.OnOffRoute();
        } else if (kind == 4) {
            handler.Recalculate(0);
        } else if (kind == 5) {
            // The same call that kind 7 makes for instruction=-1, but its result is not looked at.
            handler.AvoidFromInstruction(-1, 0);
        } else if (kind == 6) {
            // Without a --via the departure place is used as the via point.
            TRoutePlace via = viaPlaces.empty() ? departure : viaPlaces.front();
            handler.PlanVia(via, 0);
        } else if (kind == 7) {
            // Forced on, even when --at lies on no road of the route.
            car.iOnRoute = 1;
            car.iEndIndex = route.NodeCount() - 1;
            int32_t r = 0;
            if (avoid.iKind == TAvoidance::EAhead)
                r = handler.AvoidPartOfRoute(avoid.iValue, 0);
            else if (avoid.iKind == TAvoidance::EArea)
                r = handler.AvoidRoad(avoid.iPoint.x, avoid.iPoint.y, avoid.iValue, 0);
            else
                r = handler.AvoidFromInstruction(avoid.iValue, 0);
            // A result of 0 from any of the three calls is a refusal: nothing was started, so the
            // exit code is 1 even though the first route finished.
            if (!r) aOut << "the avoidance was refused\n";
            started = r != 0;
        } else if (kind == 8) {
            // A negative route index is raised to 0, the first node of the route.
            handler.ReplanFromTracker(std::max(car.iRouteIndex, 0));
        } else if (kind == 9 || kind == 10 || kind == 13) {
            car.iOnRoute = 1;
            // The two flags tell the kinds apart: 9 passes true and false, 13 false and true, and
            // 10 false for both.
            handler.StartBackgroundReplan(kind == 9, kind == 13, 0);
        } else if (kind == 11) {
            handler.ReplanAfterSettingsChange();
        } else if (kind == 12) {
            handler.PlanToNearestPoi(0);
        }
        break;
    }
    }
    env.RunUntilIdle();
    // A better-route check waits for the re-planner's decision.
    for (int32_t i = 0; i < 100 && env.Builder().StepNumber() == 16; ++i) {
        env.Builder().SetDecision(CRouteBuilder::EDecisionAccepted);
        env.RunUntilIdle();
    }
    CEventLog& log = env.Events();
    const std::vector<int32_t> kinds = log.RunKinds();
    // For kinds from 2 up the log also holds the first route's events, so the run that was asked
    // for comes after the first route's.
    for (int32_t r = 1; r <= int32_t(kinds.size()); ++r) {
        aOut << "run " << r << " kind " << kinds[size_t(r - 1)] << ": " << log.Sequence(r) << "\n";
        for (const TEventRecord& e : log.iEvents)
            if (e.iRun == r)
                aOut << "  event " << e.iEvent << " " << BuilderEventName(e.iEvent) << " a=" << e.iA << " b=" << e.iB
                     << " c=" << e.iC << " at " << e.iMs << " ms\n";
    }
    const CRoute& route = *env.Route();
    // Only the last event counts: a first route that finished does not make up for a later plan
    // that did not.
    const bool finished = !log.iEvents.empty() && (log.iEvents.back().iEvent == EBuilderFinished ||
                                                   log.iEvents.back().iEvent == EBuilderFinishedNearGoal);
    if (route.NodeCount() >= 2) {
        // The time is kept in hundredths of a second and rounded to the nearest second: 12345
        // gives 123 s and 12350 gives 124 s.
        aOut << "route nodes " << route.NodeCount() << ", length " << route.GetTotalLength() << " m, time "
             << (route.CurrentTime() + 50) / 100 << " s, vias " << route.ViaCount() << ", instructions "
             << (env.Instructions() ? env.Instructions()->List().Count() : 0) << "\n";
        aOut << "starts at " << route.Node(0).iX << "," << route.Node(0).iY << ", ends at "
             << route.Node(route.NodeCount() - 1).iX << "," << route.Node(route.NodeCount() - 1).iY << "\n";
    } else {
        aOut << "no route\n";
    }
    aOut << "step times:";
    // Starts at 1 to leave out the idle step. The search is printed even at 0 ms, other steps only
    // when they took measurable time. The sums cover all plans of this call, the first route
    // included.
    for (size_t s = 1; s < env.StepTimes().size(); ++s)
        if (env.StepTimes()[s] > 0 || s == 8) aOut << " " << KStepNames[s] << " " << env.StepTimes()[s] << " ms;";
    aOut << "\n";
    return started && finished ? 0 : 1;
}

}  // namespace planrun
