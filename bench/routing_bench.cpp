// Route search: a route across Monaco and routes of three lengths on a
// generated grid map of 202,500 junctions, each planned by the search as the
// device runs it (default switches, slices of 63 expansions) and by the
// plain Dijkstra over the turn-expanded graph that the tests check it
// against. Counters: lines read, labels settled, the search's memory.
//
//   routing_bench [benchmark options]
//   NAV_WRITE_OSM=DIR routing_bench   writes the grid as OpenStreetMap XML
//                                     ("grid.osm") and its routes ("routes.txt":
//                                     name lon1 lat1 lon2 lat2 per line) for
//                                     other routers, and ends
//
// NAV_BENCH_SIDE overrides the grid's side (450).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MemBlockPool.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/mapc/OsmCompiler.h"

namespace {

using test::NodePoint;

int32_t Side() {
    const char* side = std::getenv("NAV_BENCH_SIDE");
    return side ? std::max(40, std::atoi(side)) : 450;
}

test::TGridNetwork MakeNetwork() { return test::TGridNetwork::Make(Side(), Side() / 2, Side() * 4, 2026); }

// Route ends as grid cells: short, medium and long, from near the middle.
struct TGridRoute {
    const char* iName;
    int32_t iC1, iR1, iC2, iR2;
};
std::vector<TGridRoute> GridRoutes(int32_t aSide) {
    const int32_t m = aSide / 2;
    const int32_t l = aSide * 2 / 3;
    return {
        {"short", m, m, m + 7, m + 6},
        {"medium", m - 20, m - 15, m + 25, m + 20},
        {"long", m - l / 2, m - l / 2, m + l / 2, m + l / 2},
    };
}

class CMapHolder {
public:
    bool Open(const std::string& aFolder) {
        if (iPool.Init() != 0) return false;
        return iData.Open(Tbuf<512>((aFolder + "/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~CMapHolder() { iData.CloseMap(); }
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

struct TWorld {
    test::TTempFolder iRoot;
    test::TGridNetwork iNetwork;
    std::vector<int32_t> iNodeOfPoint;
    CMapHolder iGrid;
    CMapHolder iMonaco;
    bool iReady = false;
    std::string iError;

    TWorld() : iNetwork(MakeNetwork()) {
        if (!iNetwork.WriteMap(iRoot.Os("grid"), iError, iNodeOfPoint)) return;
        if (!iGrid.Open(iRoot.Os("grid"))) {
            iError = "the grid map does not open";
            return;
        }
        const char* shared = std::getenv("NAV_SHARED_DATA");
        mapc::TCompileOptions options;
        options.iInput = std::string(shared ? shared : "../shared/data") + "/osm/monaco.osm.pbf";
        options.iOutput = iRoot.Os("monaco");
        options.iName = "Monaco";
        options.iLanguage = "FRE";
        options.iCountry = "MCO";
        mapc::TCompileReport report;
        if (!mapc::CompileOsm(options, report, iError)) return;
        if (!iMonaco.Open(options.iOutput)) {
            iError = "the Monaco map does not open";
            return;
        }
        iReady = true;
    }
};

TWorld& World() {
    static TWorld world;
    return world;
}


// The Monaco route: from the western border near Cap-d'Ail to the eastern
// end at Larvotto, as nodes nearest those points.
std::pair<int32_t, int32_t> MonacoEnds(CData& aData) {
    const TPoint west(741280, 4373120), east(743900, 4374900);
    int32_t a = 0, b = 0;
    int64_t da = INT64_MAX, db = INT64_MAX;
    for (int32_t n = 0; n < int32_t(aData.NodeCount()); ++n) {
        TNodeRec rec;
        if (!aData.ReadNode(n, &rec)) continue;
        TLineRec lines[16];
        if (aData.ReadNodeLines(rec, 0, lines, 14) <= 0) continue;
        const int64_t x = rec.iX, y = rec.iY;
        const int64_t d1 = (x - west.x) * (x - west.x) + (y - west.y) * (y - west.y);
        const int64_t d2 = (x - east.x) * (x - east.x) + (y - east.y) * (y - east.y);
        if (d1 < da) da = d1, a = n;
        if (d2 < db) db = d2, b = n;
    }
    return {a, b};
}

// The search's settings as the device makes them: the route settings write
// their speed percentages into the map's speed profile and give the search
// their penalties and turn weights.
TRouteSearchSettings DeviceSettings(CData& aMap, CRouteSettings& aRouteSettings) {
    aRouteSettings.SetMap(&aMap);
    aRouteSettings.SetProfile(TRouteProfile());
    TRouteSearchSettings settings;
    aRouteSettings.FillSearchSettings(settings);
    return settings;
}

void RunFinder(benchmark::State& aState, CData& aMap, int32_t aFrom, int32_t aTo) {
    CRouteSettings routeSettings;
    TRouteSearchSettings settings = DeviceSettings(aMap, routeSettings);
    CRouteFinder finder(aMap.BlockPool());
    if (finder.Init(aMap, settings) != 0) {
        aState.SkipWithError("finder");
        return;
    }
    const TSearchPoint from = NodePoint(aMap, aFrom), to = NodePoint(aMap, aTo);
    int32_t result = 0;
    for (auto _ : aState) {
        result = finder.Begin(from, to, nullptr, 0);
        int32_t work, remaining, percent;
        while (result == 0 && (result = finder.Step(&work, &remaining, &percent)) == 0) {
        }
    }
    if (result != CRouteFinder::KFound) aState.SkipWithError("no route");
    aState.counters["lines"] = finder.Stats().iLinesRead;
    aState.counters["settled"] = finder.Stats().iExpansions;
    aState.counters["memory_KB"] = double(finder.Stats().iPeakMemory) / 1024;
    aState.counters["cost_s"] = finder.RouteCost() / 100.0;
}

void RunReference(benchmark::State& aState, CData& aMap, int32_t aFrom, int32_t aTo) {
    CRouteSettings routeSettings;
    TRouteSearchSettings settings = DeviceSettings(aMap, routeSettings);
    CRouteFinder finder(aMap.BlockPool());
    if (finder.Init(aMap, settings) != 0 || finder.Begin(NodePoint(aMap, aFrom), NodePoint(aMap, aTo), nullptr, 0)) {
        aState.SkipWithError("finder");
        return;
    }
    uint32_t cost = 0;
    int64_t settled = 0;
    for (auto _ : aState) {
        settled = 0;
        cost = test::ReferenceCost(finder, aMap, aFrom, aTo, &settled);
    }
    if (cost == test::KNone) aState.SkipWithError("no route");
    aState.counters["settled"] = double(settled);
    aState.counters["cost_s"] = cost / 100.0;
}

void Register() {
    benchmark::RegisterBenchmark("Monaco/across/search", [](benchmark::State& s) {
        TWorld& w = World();
        if (!w.iReady) return s.SkipWithError(w.iError.c_str());
        const auto [a, b] = MonacoEnds(w.iMonaco.iData);
        RunFinder(s, w.iMonaco.iData, a, b);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Monaco/across/reference", [](benchmark::State& s) {
        TWorld& w = World();
        if (!w.iReady) return s.SkipWithError(w.iError.c_str());
        const auto [a, b] = MonacoEnds(w.iMonaco.iData);
        RunReference(s, w.iMonaco.iData, a, b);
    })->Unit(benchmark::kMillisecond);
    for (const TGridRoute& r : GridRoutes(Side())) {
        for (int32_t reference = 0; reference < 2; ++reference) {
            const std::string name = std::string("Grid/") + r.iName + (reference ? "/reference" : "/search");
            benchmark::RegisterBenchmark(name.c_str(), [r, reference](benchmark::State& s) {
                TWorld& w = World();
                if (!w.iReady) return s.SkipWithError(w.iError.c_str());
                const int32_t a = w.iNodeOfPoint[w.iNetwork.Point(r.iC1, r.iR1)];
                const int32_t b = w.iNodeOfPoint[w.iNetwork.Point(r.iC2, r.iR2)];
                if (reference)
                    RunReference(s, w.iGrid.iData, a, b);
                else
                    RunFinder(s, w.iGrid.iData, a, b);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

int WriteOsm(const std::string& aDir) {
    const test::TGridNetwork net = MakeNetwork();
    std::ofstream osm(aDir + "/grid.osm");
    net.WriteOsmXml(osm);
    std::ofstream routes(aDir + "/routes.txt");
    for (const TGridRoute& r : GridRoutes(net.iSide)) {
        const auto& p1 = net.iPoints[net.Point(r.iC1, r.iR1)];
        const auto& p2 = net.iPoints[net.Point(r.iC2, r.iR2)];
        char line[160];
        std::snprintf(line, sizeof line, "%s %.5f %.5f %.5f %.5f\n", r.iName, p1.first / 1e5, p1.second / 1e5,
                      p2.first / 1e5, p2.second / 1e5);
        routes << line;
    }
    return osm && routes ? 0 : 1;
}

// Runs before the benchmarks: registers them, or writes the OpenStreetMap
// files and ends.
const int KRegistered = [] {
    if (const char* dir = std::getenv("NAV_WRITE_OSM")) std::exit(WriteOsm(dir));
    Register();
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
