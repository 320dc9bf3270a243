// Instruction building: the instruction list of a route across the demo
// map (Monaco) and of a route of about 100 km on a generated grid map,
// built in each run the way a planning run does: the builder stepped while
// the planning step's budget of 750 ms lasts, again until the build is
// complete. Counters: the route's nodes and length, the instructions and
// road-information records, the budgeted runs it took (1: within the
// budget), the slices, and the longest slice in milliseconds.
//
// NAV_BENCH_SIDE overrides the grid's side (450 junctions about 150 m
// apart; the route runs from one corner 333 junctions right and 333 up).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "guidance/InstructionBuilder.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "search/NameFinder.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tools/routeinfo/RouteInfo.h"

namespace {

constexpr int32_t KBudgetMs = 750;

int32_t Side() {
    const char* side = std::getenv("NAV_BENCH_SIDE");
    return side ? std::max(40, std::atoi(side)) : 450;
}

// An open map with a planned route on it.
struct TPlanned {
    CMemBlockPool iPool;
    CData iMap{nullptr, &iPool, nullptr, 0};
    std::unique_ptr<CRouteSettings> iSettings;
    std::unique_ptr<CRoute> iRoute;
    std::string iError;

    bool Plan(const std::string& aFolder, const TPoint& aFrom, const TPoint& aTo) {
        if (iPool.Init() != 0 || iMap.Open(Tbuf<512>((aFolder + "/").c_str()), 300, 1, 1, Tbuf<8>("")) != 0) {
            iError = "cannot open " + aFolder;
            return false;
        }
        iSettings = std::make_unique<CRouteSettings>(&iMap);
        iRoute = std::make_unique<CRoute>(iSettings.get());
        iRoute->AttachMap(&iMap);
        std::ostringstream err;
        if (PlanAndBuild(iMap, iPool, *iSettings, aFrom, aTo, *iRoute, err) != 0) {
            iError = "no route: " + err.str();
            return false;
        }
        return true;
    }
    ~TPlanned() {
        if (iRoute) iRoute->Reset();
        iMap.CloseMap();
    }
};

struct TWorld {
    test::TTempFolder iRoot;
    TPlanned iMonaco, iGrid;
    std::string iError;
    TWorld() {
        InstallRoadNumberParser();
        if (!iMonaco.Plan(NAV_DEMO_MAP_DIR, TPoint(741300, 4373150), TPoint(743500, 4374700))) {
            iError = iMonaco.iError;
            return;
        }
        const test::TGridNetwork network = test::TGridNetwork::Make(Side(), Side() / 2, Side() * 4, 2026);
        std::vector<int32_t> nodes;
        if (!network.WriteMap(iRoot.Os("grid"), iError, nodes)) return;
        const int32_t far = std::min(Side() - 1, Side() * 333 / 450);
        const auto& a = network.iPoints[size_t(network.Point(0, 0))];
        const auto& b = network.iPoints[size_t(network.Point(far, far))];
        if (!iGrid.Plan(iRoot.Os("grid"), TPoint(a.first, a.second), TPoint(b.first, b.second))) iError = iGrid.iError;
    }
};

TWorld& World() {
    static TWorld world;
    return world;
}

void BuildInstructions(benchmark::State& aState, TPlanned& aPlanned) {
    if (!World().iError.empty()) {
        aState.SkipWithError(World().iError.c_str());
        return;
    }
    CRoute& route = *aPlanned.iRoute;
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    int32_t runs = 0, slices = 0, count = 0, infos = 0;
    double longestMs = 0;
    for (auto _ : aState) {
        if (build.Start(route, aPlanned.iMap, 0) != 0) {
            aState.SkipWithError("the build does not begin");
            return;
        }
        runs = slices = 0;
        int32_t r;
        do {
            // One run of the planning step: slices while the budget lasts,
            // each slice timed on its own.
            const auto start = std::chrono::steady_clock::now();
            int32_t progress = 0;
            do {
                const auto sliceStart = std::chrono::steady_clock::now();
                r = builder.StepBuild(progress);
                ++slices;
                longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - sliceStart).count());
            } while (r == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(KBudgetMs));
            ++runs;
        } while (r == 0);
        if (r != 1) {
            aState.SkipWithError("the build failed");
            return;
        }
        count = builder.Count();
        infos = builder.RoadInfoCount();
        benchmark::DoNotOptimize(count);
    }
    aState.counters["nodes"] = route.NodeCount();
    aState.counters["km"] = route.GetTotalLength() / 1000.0;
    aState.counters["instructions"] = count;
    aState.counters["road_infos"] = infos;
    aState.counters["runs_of_750ms"] = runs;
    aState.counters["slices"] = slices;
    aState.counters["longest_slice_ms"] = longestMs;
}

void BM_Instructions_MonacoAcross(benchmark::State& aState) { BuildInstructions(aState, World().iMonaco); }
void BM_Instructions_Grid100km(benchmark::State& aState) { BuildInstructions(aState, World().iGrid); }

BENCHMARK(BM_Instructions_MonacoAcross)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instructions_Grid100km)->Unit(benchmark::kMillisecond);

}  // namespace
