// Route search: a route across Monaco and routes of three lengths on a
// generated grid map of 202,500 junctions, each planned by the search as the
// device runs it (default switches, slices of 63 expansions) and by the
// plain Dijkstra over the turn-expanded graph that the tests check it
// against. Counters: lines read, labels settled, the search's memory, the
// route's cost and length.
//
// Built with Routino's library (Debian's libroutino-dev) and given its
// databases of the same roads, the same process also plans each route with
// Routino's router (quickest, its motor-car profile), each database loaded
// once before the runs as our maps are: rows ".../routino".
//
//   routing_bench [benchmark options]
//   NAV_WRITE_OSM=DIR routing_bench   writes the grid as OpenStreetMap XML
//                                     ("grid.osm") for other routers, and ends
//   NAV_ROUTINO_DIR=DIR routing_bench adds the Routino rows: DIR holds the
//                                     databases planetsplitter made of the
//                                     grid ("grid") and of the Monaco extract
//                                     ("monaco")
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
#include "tools/routefind/RouteFind.h"

#ifdef NAV_HAVE_ROUTINO
#include <routino.h>
#endif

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
    aState.counters["km"] = double(routefind::RouteLength(aMap, finder.Roads(), from, to)) / 1000;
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

#ifdef NAV_HAVE_ROUTINO
// Routino's router in this process: its profiles and translations read
// once, each database loaded once, as our maps are opened once.
struct TRoutino {
    Routino_Database* iGrid = nullptr;
    Routino_Database* iMonaco = nullptr;
    Routino_Profile* iProfile = nullptr;
    Routino_Translation* iTranslation = nullptr;
    std::string iError;

    explicit TRoutino(const std::string& aDir) {
        if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) {
            iError = "Routino's library is of another interface version";
            return;
        }
        // The router needs a translation even when it writes nothing.
        if (Routino_ParseXMLProfiles("/usr/share/routino/profiles.xml") != ROUTINO_ERROR_NONE ||
            Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != ROUTINO_ERROR_NONE) {
            iError = "Routino's profiles or translations do not read";
            return;
        }
        iProfile = Routino_GetProfile("motorcar");
        iTranslation = Routino_GetTranslation("en");
        iGrid = Routino_LoadDatabase(aDir.c_str(), "grid");
        iMonaco = Routino_LoadDatabase(aDir.c_str(), "monaco");
        if (!iProfile || !iTranslation || !iGrid || !iMonaco)
            iError = "Routino's databases do not load from " + aDir + " (error " + std::to_string(Routino_errno) + ")";
    }
    ~TRoutino() {
        if (iGrid) Routino_UnloadDatabase(iGrid);
        if (iMonaco) Routino_UnloadDatabase(iMonaco);
        Routino_FreeXMLProfiles();
        Routino_FreeXMLTranslations();
    }
};

TRoutino& Routino() {
    static TRoutino routino(std::getenv("NAV_ROUTINO_DIR"));
    return routino;
}

// Routino plans the route between two map points (1/100,000 degree), the
// quickest by its motor-car profile. Its route points are found before the
// runs, as ours are given; a run computes the route and writes nothing (the
// point list it can hand back is made once afterwards, for the counters).
void RunRoutino(benchmark::State& aState, Routino_Database* aDatabase, const TPoint& aFrom, const TPoint& aTo) {
    TRoutino& r = Routino();
    if (Routino_ValidateProfile(aDatabase, r.iProfile) != ROUTINO_ERROR_NONE)
        return aState.SkipWithError("Routino's profile does not fit its database");
    Routino_Waypoint* points[2] = {Routino_FindWaypoint(aDatabase, r.iProfile, aFrom.y / 1e5, aFrom.x / 1e5),
                                   Routino_FindWaypoint(aDatabase, r.iProfile, aTo.y / 1e5, aTo.x / 1e5)};
    int error = ROUTINO_ERROR_NO_NEARBY_HIGHWAY;
    if (points[0] && points[1]) {
        for (auto _ : aState) {
            Routino_Output* route =
                Routino_CalculateRoute(aDatabase, r.iProfile, r.iTranslation, points, 2, ROUTINO_ROUTE_QUICKEST, nullptr);
            error = Routino_errno;
            if (route) Routino_DeleteRoute(route);
        }
    }
    Routino_Output* list = error == ROUTINO_ERROR_NONE
                               ? Routino_CalculateRoute(aDatabase, r.iProfile, r.iTranslation, points, 2,
                                                        ROUTINO_ROUTE_QUICKEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr)
                               : nullptr;
    std::free(points[0]);
    std::free(points[1]);
    if (!list) return aState.SkipWithError(("Routino: error " + std::to_string(error)).c_str());
    const Routino_Output* last = list;
    while (last->next) last = last->next;
    aState.counters["km"] = last->dist;
    aState.counters["cost_s"] = last->time * 60;  // minutes, whatever the header says
    Routino_DeleteRoute(list);
}
#endif

// The grid's route ends as map nodes.
std::pair<int32_t, int32_t> GridEnds(TWorld& aWorld, const TGridRoute& aRoute) {
    return {aWorld.iNodeOfPoint[aWorld.iNetwork.Point(aRoute.iC1, aRoute.iR1)],
            aWorld.iNodeOfPoint[aWorld.iNetwork.Point(aRoute.iC2, aRoute.iR2)]};
}

// The runners of a row: the device's search, the reference Dijkstra and,
// where built and given its databases, Routino.
enum class ERunner { ESearch, EReference, ERoutino };

void Run(benchmark::State& aState, ERunner aRunner, CData& aMap, int32_t aFrom, int32_t aTo, bool aGrid) {
    switch (aRunner) {
        case ERunner::ESearch: return RunFinder(aState, aMap, aFrom, aTo);
        case ERunner::EReference: return RunReference(aState, aMap, aFrom, aTo);
        case ERunner::ERoutino: {
#ifdef NAV_HAVE_ROUTINO
            TRoutino& r = Routino();
            if (!r.iError.empty()) return aState.SkipWithError(r.iError.c_str());
            TNodeRec a, b;
            if (!aMap.ReadNode(aFrom, &a) || !aMap.ReadNode(aTo, &b)) return aState.SkipWithError("node");
            return RunRoutino(aState, aGrid ? r.iGrid : r.iMonaco, TPoint(a.iX, a.iY), TPoint(b.iX, b.iY));
#else
            (void)aGrid;
            return aState.SkipWithError("built without Routino's library");
#endif
        }
    }
}

void Register() {
    std::vector<std::pair<ERunner, const char*>> runners = {{ERunner::ESearch, "search"},
                                                            {ERunner::EReference, "reference"}};
#ifdef NAV_HAVE_ROUTINO
    if (std::getenv("NAV_ROUTINO_DIR")) runners.emplace_back(ERunner::ERoutino, "routino");
#endif
    for (const auto& [runner, label] : runners) {
        benchmark::RegisterBenchmark((std::string("Monaco/across/") + label).c_str(), [runner](benchmark::State& s) {
            TWorld& w = World();
            if (!w.iReady) return s.SkipWithError(w.iError.c_str());
            const auto [a, b] = MonacoEnds(w.iMonaco.iData);
            Run(s, runner, w.iMonaco.iData, a, b, false);
        })->Unit(benchmark::kMillisecond);
    }
    for (const TGridRoute& r : GridRoutes(Side())) {
        for (const auto& [runner, label] : runners) {
            const std::string name = std::string("Grid/") + r.iName + "/" + label;
            benchmark::RegisterBenchmark(name.c_str(), [r, runner](benchmark::State& s) {
                TWorld& w = World();
                if (!w.iReady) return s.SkipWithError(w.iError.c_str());
                const auto [a, b] = GridEnds(w, r);
                Run(s, runner, w.iGrid.iData, a, b, true);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

int WriteOsm(const std::string& aDir) {
    const test::TGridNetwork net = MakeNetwork();
    std::ofstream osm(aDir + "/grid.osm");
    net.WriteOsmXml(osm);
    osm.flush();
    return osm ? 0 : 1;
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
