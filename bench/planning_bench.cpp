// Route planning from request to finished route: a plan request (kind 0,
// both ends given) through the planning coordinator and the route builder
// on the scheduler, as the device plans it (the search in its slices, the
// route object, its travel times, the guidance instructions), until the
// builder reports the run finished; beside it the route search alone
// (routefind's search: Begin and Step to the end) for the same ends with the
// same settings. The rows "plan" and "search" of one band share their
// routes; plan / search is what the builder adds to the search.
//
// Bands: four routes across Monaco (1.8 to 3.1 km), and on a generated grid
// map of 202,500 junctions about 150 m apart (bench/routing_bench.cpp's)
// routes of 45 x 35 blocks (medium) and of two thirds of the side each way
// (long). Counters per route: route nodes, length, instructions; "per_route"
// is the run's CPU time divided by the band's routes.
//
//   planning_bench [benchmark options]
//
// NAV_BENCH_SIDE overrides the grid's side (450).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "routing/PlanPlaces.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/mapc/OsmCompiler.h"
#include "tools/planrun/PlanRun.h"

namespace {

int32_t Side() {
    const char* side = std::getenv("NAV_BENCH_SIDE");
    return side ? std::max(40, std::atoi(side)) : 450;
}

std::string SharedData() {
    const char* shared = std::getenv("NAV_SHARED_DATA");
    return std::string(shared ? shared : "../shared/data");
}

struct TBand {
    const char* iName;
    bool iGrid;
    std::vector<std::pair<TRoutePlace, TRoutePlace>> iEnds;
};

// A map with its planning environment (the coordinator on a scheduler of
// its own).
struct TMap {
    std::unique_ptr<planrun::CPlanRunEnvironment> iEnv = std::make_unique<planrun::CPlanRunEnvironment>();
    bool Open(const std::string& aFolder, std::string& aError) { return iEnv->Open(aFolder, aError) == 0; }
};

struct TWorld {
    test::TTempFolder iRoot;
    TMap iGrid, iMonaco;
    std::vector<TBand> iBands;
    bool iReady = false;
    std::string iError;

    TWorld() {
        const test::TGridNetwork network = test::TGridNetwork::Make(Side(), Side() / 2, Side() * 4, 2026);
        std::vector<int32_t> nodeOf;
        if (!network.WriteMap(iRoot.Os("grid"), iError, nodeOf) || !iGrid.Open(iRoot.Os("grid"), iError)) return;
        mapc::TCompileOptions options;
        options.iInput = SharedData() + "/osm/monaco.osm.pbf";
        options.iOutput = iRoot.Os("monaco");
        options.iName = "Monaco";
        options.iLanguage = "FRE";
        options.iCountry = "MCO";
        mapc::TCompileReport report;
        if (!mapc::CompileOsm(options, report, iError) || !iMonaco.Open(options.iOutput, iError)) return;

        TBand monaco{"Monaco", false, {}};
        const TPoint KMonaco[][2] = {
            {TPoint(741600, 4373000), TPoint(743400, 4374500)},
            {TPoint(741662, 4373123), TPoint(742603, 4374000)},
            {TPoint(743350, 4374450), TPoint(744300, 4375300)},
            {TPoint(741600, 4373000), TPoint(743200, 4374400)},
        };
        for (const auto& ends : KMonaco) {
            TRoutePlace a, b;
            if (iMonaco.iEnv->PlaceAt(ends[0], a) != 0 || iMonaco.iEnv->PlaceAt(ends[1], b) != 0) {
                iError = "a Monaco route end lies off the roads";
                return;
            }
            monaco.iEnds.emplace_back(a, b);
        }
        iBands.push_back(monaco);
        const int32_t side = network.iSide, m = side / 2, l = side * 2 / 3;
        auto node = [&](int32_t aColumn, int32_t aRow) {
            TRoutePlace p;
            p.iKind = TRoutePlace::ENode;
            p.iNode = nodeOf[size_t(network.Point(aColumn, aRow))];
            const auto& xy = network.iPoints[size_t(network.Point(aColumn, aRow))];
            p.iPoint = p.iEntered = TPoint(xy.first, xy.second);
            return p;
        };
        const int32_t s = std::max(1, std::min(10, side / 12));
        TBand medium{"Grid/medium", true, {}}, longer{"Grid/long", true, {}};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t d = k * s;
            medium.iEnds.emplace_back(node(m - 20 + d, m - 15), node(m + 25 + d, m + 20 - d));
            longer.iEnds.emplace_back(node(m - l / 2 + d, m - l / 2), node(m + l / 2 - d, m + l / 2));
        }
        iBands.push_back(medium);
        iBands.push_back(longer);
        iReady = true;
    }
};

TWorld& World() {
    static TWorld world;
    return world;
}

planrun::CPlanRunEnvironment& EnvOf(const TBand& aBand) {
    return aBand.iGrid ? *World().iGrid.iEnv : *World().iMonaco.iEnv;
}

// The request through the coordinator, run on the scheduler to its end.
bool Plan(planrun::CPlanRunEnvironment& aEnv, const TRoutePlace& aFrom, const TRoutePlace& aTo) {
    aEnv.Handler().PlanRoute(aFrom, aTo, 0, 1, 1);
    aEnv.RunUntilIdle();
    return aEnv.Builder().LastEvent() == EBuilderFinished;
}

void RunPlan(benchmark::State& aState, const TBand& aBand) {
    planrun::CPlanRunEnvironment& env = EnvOf(aBand);
    bool finished = true;
    for (auto _ : aState)
        for (const auto& [from, to] : aBand.iEnds) finished = Plan(env, from, to) && finished;
    if (!finished) return aState.SkipWithError("a plan did not finish with a route");
    double nodes = 0, metres = 0, instructions = 0;
    for (const auto& [from, to] : aBand.iEnds) {
        Plan(env, from, to);
        nodes += env.Route()->NodeCount();
        metres += env.Route()->GetTotalLength();
        instructions += env.Instructions() ? env.Instructions()->List().Count() : 0;
    }
    const double n = double(aBand.iEnds.size());
    aState.counters["nodes"] = nodes / n;
    aState.counters["km"] = metres / n / 1000;
    aState.counters["instructions"] = instructions / n;
    aState.counters["per_route"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same ends through the planner's own route search and settings.
void RunSearch(benchmark::State& aState, const TBand& aBand) {
    planrun::CPlanRunEnvironment& env = EnvOf(aBand);
    CRouteFinder& finder = *env.Finder();
    env.Settings()->FillSearchSettings(*env.SearchSettings());
    std::vector<std::pair<TSearchPoint, TSearchPoint>> points;
    for (const auto& [from, to] : aBand.iEnds) {
        TSearchPoint a, b;
        if (SearchPointOfPlace(env.Data(), from, a) != 0 || SearchPointOfPlace(env.Data(), to, b) != 0)
            return aState.SkipWithError("a route end");
        points.emplace_back(a, b);
    }
    bool found = true;
    for (auto _ : aState)
        for (const auto& [from, to] : points) found = test::RunSearch(finder, from, to) == CRouteFinder::KFound && found;
    if (!found) return aState.SkipWithError("no route");
    aState.counters["per_route"] = benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

void Register() {
    const char* KBands[] = {"Monaco", "Grid/medium", "Grid/long"};
    for (size_t band = 0; band < 3; ++band) {
        for (const bool plan : {true, false}) {
            const std::string name = std::string(KBands[band]) + (plan ? "/plan" : "/search");
            benchmark::RegisterBenchmark(name.c_str(), [band, plan](benchmark::State& s) {
                TWorld& w = World();
                if (!w.iReady) return s.SkipWithError(w.iError.c_str());
                if (plan) RunPlan(s, w.iBands[band]);
                else RunSearch(s, w.iBands[band]);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

const int KRegistered = [] {
    Register();
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
