/*
 * Plans a route on a compiled map from command line arguments and prints the roads, length, cost
 * and search counters. Run parses the arguments, opens the map, snaps the asked points to road
 * lines and drives one CRouteFinder step by step until it stops running. The alternative and
 * rejoin runs use the same finder again, with the first route as their reference, so its road list
 * is copied before either begins. All runs share one result variable, which has to be reported
 * before the next run overwrites it. Once the map is open, every return closes it first.
 */
#include "tools/routefind/RouteFind.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "tools/mapdump/MapDump.h"

namespace routefind {
namespace {

constexpr int32_t KSnapRadius = 500;  // metres

// The node number sits in the low 28 bits of a road ID; higher bits are dropped, so 0x10000005
// gives node 5.
int32_t NodeOf(TRoadID aRoad) { return static_cast<int32_t>(aRoad & 0x0FFFFFFFu); }

const char* const KUsage =
    "usage: routefind MAP --from X,Y --to X,Y [--via X,Y]... [--type N] [--switch NAME=V]...\n"
    "                 [--alternative] [--rejoin X,Y]\n"
    "       routefind MAP --raw-from X,Y --to X,Y ...\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree\n"
    "  --raw-from X,Y: start where a vehicle stands; the search ties it to the roads near it\n"
    "  --alternative: then a route avoiding the middle of the one found\n"
    "  --rejoin X,Y: then a route from X,Y back onto the one found\n"
    "  switches: turn-costs uturn-links ramp restrictions final-restrictions pruning hierarchy relaxation\n"
    "            plain-cost forward slice\n";


// Splits NAME=V at the first '=' and stores V. False means no '=', an unknown name or a value out
// of range, and the targets of the other switches stay untouched. "slice" and "forward" have
// ranges of their own, so they are taken before the shared parse, which accepts 0 or 1:
// "slice=200" sets aSlice to 200, while "ramp=2" is refused.
bool ApplySwitch(const std::string& aText, TSearchSwitches& aSwitches, int32_t& aSlice) {
    const size_t eq = aText.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = aText.substr(0, eq);
    int32_t value = 0;
    if (name == "slice") return ParseInt(aText.substr(eq + 1), 1, 1000000, aSlice);
    if (name == "forward") return ParseInt(aText.substr(eq + 1), -1, 1, aSwitches.iForwardSearch);
    if (!ParseInt(aText.substr(eq + 1), 0, 1, value)) return false;
    // Pairs a name with a pointer to the member it sets. Another 0-or-1 switch needs a row in the
    // table and its name in KUsage; the loop stays as it is.
    struct TName {
        const char* iName;
        int32_t TSearchSwitches::*iField;
    };
    static const TName KNames[] = {
        {"turn-costs", &TSearchSwitches::iTurnCosts},
        {"uturn-links", &TSearchSwitches::iUTurnThroughLinks},
        {"ramp", &TSearchSwitches::iRampPenalty},
        {"restrictions", &TSearchSwitches::iTurnRestrictions},
        {"final-restrictions", &TSearchSwitches::iFinalRestrictionsOnly},
        {"pruning", &TSearchSwitches::iPruning},
        {"hierarchy", &TSearchSwitches::iHierarchy},
        {"relaxation", &TSearchSwitches::iRelaxation},
        {"plain-cost", &TSearchSwitches::iPlainCost},
    };
    for (const TName& n : KNames) {
        if (name == n.iName) {
            aSwitches.*(n.iField) = value;
            return true;
        }
    }
    return false;
}

// Takes the finder's own results and the general error codes in one switch, since result can hold
// either. The caller prints the number too, so a code that falls to "error" can still be told
// apart.
const char* ResultText(int32_t aResult) {
    switch (aResult) {
        case CRouteFinder::KFound: return "route found";
        case CRouteFinder::KNoRoute: return "no route";
        case CRouteFinder::KPointUnusable: return "a route point cannot be used";
        case CRouteFinder::KRefineFailed: return "not possible";
        case CRouteFinder::KNotApplicable: return "rejoining does not apply";
        case CRouteFinder::KCancelled: return "cancelled";
        case KErrNoMemory: return "out of memory";
        case KErrMapRead: return "map read failure";
        default: return "error";
    }
}

}  // namespace

// Adds up the line between each pair of neighbouring nodes, then trims both ends. A node that does
// not read, or a pair with no line between them, adds nothing, so the sum then covers only the
// lines that were found.
int64_t RouteLength(CData& aData, const std::vector<TRoadID>& aRoads, const TSearchPoint& aFrom,
                    const TSearchPoint& aTo) {
    int64_t length = 0;
    for (size_t i = 0; i + 1 < aRoads.size(); ++i) {
        TNodeRec node;
        TLineRec line;
        if (!aData.ReadNode(NodeOf(aRoads[i]), &node)) continue;
        // The lookup's return value is not used; a line counts as found when iFrom is no longer
        // this -1.
        line.iFrom = -1;
        aData.FindLineIndexToNode(&line, node, NodeOf(aRoads[i + 1]));
        if (line.iFrom >= 0) length += line.iLength;
    }
    // With fewer than two nodes no line was driven, so there is nothing to trim, and an empty list
    // has no first or last element to look at.
    if (aRoads.size() >= 2) {
        // iPart[0] is the stretch on iFirst's side of the point, iPart[1] the one on iSecond's. A
        // route that starts at iFirst has not driven iPart[0]: with lines of 300 and 200 m and
        // iPart {100, 200}, 500 becomes 400.
        if (aFrom.iKind == TSearchPoint::KOnLine)
            length -= NodeOf(aRoads[0]) == aFrom.iFirst ? aFrom.iPart[0] : aFrom.iPart[1];
        // The mirror case: a route ending at iSecond stops short of it by iPart[1], one ending at
        // iFirst by iPart[0].
        if (aTo.iKind == TSearchPoint::KOnLine)
            length -= NodeOf(aRoads.back()) == aTo.iSecond ? aTo.iPart[1] : aTo.iPart[0];
    }
    return length;
}

// The first word without a leading '-' is the map and a second one is refused. Repeated options
// overwrite each other, except --via, which collects points in the order given. An option that
// lacks its value, being the last argument, matches no branch and ends in the refusal.
int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    std::string map;
    std::vector<TPoint> points(2);
    bool haveFrom = false, haveTo = false;
    std::vector<TPoint> vias;
    TRouteSearchSettings settings;
    TSearchSwitches switches;
    int32_t slice = 63;
    bool alternative = false, rejoin = false, rawFrom = false;
    TPoint rejoinFrom;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        const bool hasValue = i + 1 < aArgs.size();
        if ((a == "--from" || a == "--raw-from") && hasValue) {
            if (!ParsePoint(aArgs[++i], points[0])) {
                aErr << "routefind: bad point \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
            haveFrom = true;
            // a was bound before ++i, so it still names the option and not the value. The last of
            // --from and --raw-from decides the kind of start.
            rawFrom = a == "--raw-from";
        } else if (a == "--to" && hasValue) {
            if (!ParsePoint(aArgs[++i], points[1])) {
                aErr << "routefind: bad point \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
            haveTo = true;
        } else if (a == "--via" && hasValue) {
            TPoint p;
            if (!ParsePoint(aArgs[++i], p)) {
                aErr << "routefind: bad point \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
            vias.push_back(p);
        } else if (a == "--alternative") {
            alternative = true;
        } else if (a == "--rejoin" && hasValue) {
            if (!ParsePoint(aArgs[++i], rejoinFrom)) {
                aErr << "routefind: bad point \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
            rejoin = true;
        } else if (a == "--type" && hasValue) {
            if (!ParseInt(aArgs[++i], 0, 6, settings.iRouteType)) {
                aErr << "routefind: bad route type \"" << aArgs[i] << "\" (0 to 6)\n";
                return 2;
            }
        } else if (a == "--switch" && hasValue) {
            if (!ApplySwitch(aArgs[++i], switches, slice)) {
                aErr << "routefind: bad switch \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && map.empty()) {
            map = a;
        } else {
            aErr << "routefind: "
                 << RefusedArgument(aArgs, i, {"--from", "--raw-from", "--to", "--via", "--rejoin", "--type", "--switch"})
                 << "\n" << KUsage;
            return 2;
        }
    }
    if (map.empty() || !haveFrom || !haveTo) {
        aErr << KUsage;
        return 2;
    }

    // Declared before the map and the finder, which are both given its address, so it is destroyed
    // after them.
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "routefind: out of memory\n";
        return 2;
    }
    CData data(nullptr, &pool, nullptr, 0);
    const std::string path = map + (map.back() == '/' ? "" : "/");
    const int32_t opened = data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "routefind: cannot open the map in " << map << " (error " << opened << ")\n";
        return 2;
    }
    // The order is fixed: start, vias, destination, then the rejoin point if asked for. The error
    // texts and the finder calls below pick points by position.
    std::vector<TPoint> all;
    all.push_back(points[0]);
    all.insert(all.end(), vias.begin(), vias.end());
    all.push_back(points[1]);
    if (rejoin) all.push_back(rejoinFrom);
    std::vector<TSearchPoint> snapped(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // A raw start is not snapped, so it cannot fail for lack of a road nearby; the search gets
        // the bare point.
        if (i == 0 && rawFrom) {
            snapped[0].iKind = TSearchPoint::KRaw;
            snapped[0].iPoint = all[0];
            continue;
        }
        // Three outcomes: 0 is snapped, below -1 is a failed map read (exit code 2), anything else
        // is no road within the radius (exit code 1).
        const int32_t r = SnapToLine(data, all[i], KSnapRadius, snapped[i]);
        if (r < -1) {
            aErr << "routefind: " << MapReadFailure(data, r) << "\n";
            data.CloseMap();
            return 2;
        }
        if (r != 0) {
            // With two vias and a rejoin point there are five entries and last is 3: indexes 1 and
            // 2 are vias, 4 is the rejoin point.
            const size_t last = all.size() - (rejoin ? 2 : 1);
            const char* what = i == 0 ? "start" : i == last ? "destination" : i > last ? "rejoin point" : "via point";
            aErr << "routefind: no road within " << KSnapRadius << " m of the " << what << " " << all[i].x << ","
                 << all[i].y << "\n";
            data.CloseMap();
            return 1;
        }
    }

    TSearchPoint rejoinPoint;
    // Taken off the end so that back() is the destination again and size() - 2 is the number of
    // vias, as the finder calls below assume. At least start and destination remain, so that count
    // cannot go below 0.
    if (rejoin) {
        rejoinPoint = snapped.back();
        snapped.pop_back();
    }

    // The route settings the device plans with: their speed percentages go
    // into the map's speed profile (so every road is priced as on the
    // device), and the search reads their penalties and turn weights.
    CRouteSettings routeSettings(&data);
    routeSettings.SetRouteType(settings.iRouteType);
    routeSettings.FillSearchSettings(settings);

    CRouteFinder finder(&pool);
    // An error from Init or Begin stays in result, skips the stages after it and is printed by
    // report like any other outcome.
    int32_t result = finder.Init(data, settings);
    finder.Switches() = switches;
    finder.SetSliceExpansions(slice);
    if (result == 0)
        result = finder.Begin(snapped.front(), snapped.back(), snapped.data() + 1,
                              static_cast<int32_t>(snapped.size()) - 2);
    int32_t work = 0, remaining = 0, percent = 0;
    // Step is called until it answers anything but KRunning. The three counters are only there
    // because Step wants them; nothing here reads them.
    if (result == 0)
        while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
    // Captures by reference, so it prints whatever result and finder hold at the time of the call.
    // aTo and the start are needed only to trim the length.
    auto report = [&](const TSearchPoint& aAsked, const TSearchPoint& aTo) {
        aOut << "result " << result << " (" << ResultText(result) << ")\n";
        // A bare start: the road the route begins on.
        const TSearchPoint& aFrom = aAsked.iKind == TSearchPoint::KRaw ? finder.ReachedTarget() : aAsked;
        if (aAsked.iKind == TSearchPoint::KRaw && aFrom.iKind == TSearchPoint::KOnLine)
            aOut << "starts on the line " << aFrom.iFirst << "-" << aFrom.iSecond << " at " << aFrom.iPoint.x << ","
                 << aFrom.iPoint.y << "\n";
        if (result == CRouteFinder::KNoRoute && !finder.Roads().empty())
            aOut << "the route to the closest point reached:\n";
        // A search that ends in KNoRoute may still leave roads, those to the closest point it
        // reached, and they are printed like a full route.
        const bool planned = result == CRouteFinder::KFound || result == CRouteFinder::KNoRoute;
        if (planned && !finder.Roads().empty()) {
            const std::vector<TRoadID>& roads = finder.Roads();
            aOut << "roads " << roads.size() << ":";
            for (TRoadID r : roads) aOut << " " << NodeOf(r);
            aOut << "\n";
            aOut << "length " << RouteLength(data, roads, aFrom, aTo) << " m\n";
            aOut << "cost " << finder.RouteCost() << (finder.Heuristic().iShift == 7 ? " m" : " (1/100 s)") << "\n";
        }
        if (result == CRouteFinder::KPointUnusable || result == CRouteFinder::KNoRoute ||
            result == CRouteFinder::KRefineFailed)
            aOut << "failed at point " << finder.FailedPointIndex() << "\n";
        const TSearchStats& stats = finder.Stats();
        aOut << "lines read " << stats.iLinesRead << "\n";
        aOut << "expansions " << stats.iExpansions << "\n";
        aOut << "steps " << stats.iSteps << "\n";
        aOut << "memory " << stats.iPeakMemory << " bytes\n";
    };
    // A search that could not read the map says which of its files is damaged.
    bool damaged = false;
    // Speaks once at most. The flag outlives result, which later runs overwrite, and so still
    // decides the exit code at the end.
    auto readFailure = [&] {
        if (result != KErrMapRead || damaged) return;
        damaged = true;
        aErr << "routefind: " << MapReadFailure(data, result) << "\n";
    };
    report(snapped.front(), snapped.back());
    readFailure();
    // Later runs can only turn this false: exit code 0 needs the first route and each extra run
    // that was asked for.
    bool found = result == CRouteFinder::KFound;
    if (found && (alternative || rejoin)) {
        // The route found is the earlier route of the next run.
        const std::vector<TRoadID> first = finder.Roads();
        // May be null, which the next steps allow for. BeginRejoin is handed this list as well, so
        // it is released only after both runs.
        CRouteRoads* roads = CRouteRoads::New(first.data(), static_cast<int32_t>(first.size()));
        CRoute route(&routeSettings);
        route.AttachMap(&data);
        CAvoid avoid;
        // The && stops at a null list, so avoid is then not initialised and nothing is built; a
        // failure of either counts as out of memory. Any nonzero value skips both runs below and
        // makes the exit code 1.
        const int32_t built =
            roads && avoid.Init(&data) == 0 ? BuildRouteFromRoads(data, routeSettings, roads, route) : KErrNoMemory;
        const int32_t viaCount = static_cast<int32_t>(snapped.size()) - 2;
        if (built != 0) {
            aOut << "the route found could not be built (" << built << ")\n";
            found = false;
        }
        if (built == 0 && alternative) {
            aOut << "alternative:\n";
            int32_t id = -1;
            // The ends go in the opposite order to Begin: destination first, start after the vias.
            // The node range spans the whole earlier route, for 12 nodes 0 to 11.
            result = finder.BeginAlternative(snapped.back(), snapped.data() + 1, snapped.front(), viaCount, route,
                                             0, route.NodeCount() - 1, &avoid, &id);
            if (result == 0)
                while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
                }
            report(snapped.front(), snapped.back());
            readFailure();
            found = found && result == CRouteFinder::KFound;
        }
        if (built == 0 && rejoin) {
            // Back onto the route from its node nearest the point.
            aOut << "rejoin:\n";
            // best starts at the largest int32_t so that a first real distance replaces it. The
            // comparison is strict, so the earlier node wins a tie: distances 900, 400, 400 give
            // current = 1.
            int32_t current = 0, best = 0x7FFFFFFF;
            for (int32_t k = 0; k < route.NodeCount(); ++k) {
                const TRouteNodeInfo& n = route.Node(k);
                const int32_t d = MapDistance(TPoint(n.iX, n.iY), rejoinPoint.iPoint);
                if (d < best) best = d, current = k;
            }
            result = finder.BeginRejoin(rejoinPoint, roads, current, 0, 0, -1, nullptr);
            if (result == 0)
                while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
                }
            // The rejoin point stands in as the start, so the length is trimmed at that point and
            // not at the original start.
            report(rejoinPoint, snapped.back());
            readFailure();
            found = found && result == CRouteFinder::KFound;
        }
        if (roads) roads->Release();
    }
    data.CloseMap();
    // A damaged map outranks the rest: even with a first route found, a read failure in a later
    // run gives 2.
    return damaged ? 2 : found ? 0 : 1;
}

}  // namespace routefind
