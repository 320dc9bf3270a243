// Route search in distance bands: seeded routes across Monaco (the straight
// distance between the ends 0.3 to 1 km, 1 to 2 km, 2 to 4 km) and routes of
// three lengths on a generated grid map of 202,500 junctions about 150 m
// apart (short 7 x 6 blocks, medium 45 x 35, long 300 x 300), each band's
// routes planned in every run by the search as the device runs it (its
// route settings, default switches, slices of 63 expansions) and by the
// plain Dijkstra over the turn-expanded graph that the tests check it
// against. Counters per route: length, cost, lines read, labels settled;
// the search's largest memory; "per_route" is the run's CPU time divided
// by the band's routes.
//
// Built with Routino's library (Debian's libroutino-dev) and given its
// databases of the same roads, the same process also plans each band's
// routes with Routino's router (quickest, its motor-car profile), between
// the positions of the same map nodes, each database loaded once before the
// runs as our maps are opened once: rows ".../routino". Monaco's route ends
// are then only those both routers find a route between.
//
//   routing_bench [benchmark options]
//   NAV_WRITE_OSM=DIR routing_bench   writes the grid as OpenStreetMap XML
//                                     ("grid.osm") for other routers, and ends
//   NAV_ROUTINO_DIR=DIR routing_bench adds the Routino rows: DIR holds the
//                                     databases planetsplitter made of the
//                                     grid ("grid") and of the Monaco extract
//                                     ("monaco")
//   NAV_SURVEY_ROUTES=N routing_bench plans N seeded long routes on the grid
//                                     and prints how much of each main road
//                                     they drive far from their ends, and
//                                     ends (no benchmark runs)
//
// NAV_BENCH_SIDE overrides the grid's side (450).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/routing/search/OsmRoads.h"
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

// A distance band: seeded route ends, all planned in each run.
struct TBand {
    const char* iName;
    bool iGrid;
    double iMinMetres, iMaxMetres;  // Monaco: the straight distance between the ends
    std::vector<std::pair<int32_t, int32_t>> iPairs;  // map nodes
};

// The grid's bands as cells: a base route from near the middle (short
// 7 x 6 blocks, medium 45 x 35, long two thirds of the side each way) and
// three more shifted a few blocks, two of them driven the other way.
struct TGridRoute {
    int32_t iC1, iR1, iC2, iR2;
};
std::vector<TGridRoute> GridRoutes(int32_t aSide, int32_t aBand) {
    const int32_t m = aSide / 2;
    const int32_t l = aSide * 2 / 3;
    const TGridRoute bases[3] = {
        {m, m, m + 7, m + 6},
        {m - 20, m - 15, m + 25, m + 20},
        {m - l / 2, m - l / 2, m + l / 2, m + l / 2},
    };
    const TGridRoute b = bases[aBand];
    const int32_t s = std::max(1, std::min(10, aSide / 12));
    return {b,
            {b.iC2 + s, b.iR2 - s, b.iC1 + s, b.iR1 - s},
            {b.iC1 - s, b.iR1 + s, b.iC2 - s, b.iR2 + s},
            {b.iC2 + s, b.iR2 + s, b.iC1 + s, b.iR1 + s}};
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

std::string SharedData() {
    const char* shared = std::getenv("NAV_SHARED_DATA");
    return std::string(shared ? shared : "../shared/data");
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
        if (!iProfile || !iTranslation || !iGrid || !iMonaco) {
            iError = "Routino's databases do not load from " + aDir + " (error " + std::to_string(Routino_errno) + ")";
            return;
        }
        if (Routino_ValidateProfile(iGrid, iProfile) != ROUTINO_ERROR_NONE ||
            Routino_ValidateProfile(iMonaco, iProfile) != ROUTINO_ERROR_NONE)
            iError = "Routino's motor-car profile does not fit its databases";
    }
    ~TRoutino() {
        if (iGrid) Routino_UnloadDatabase(iGrid);
        if (iMonaco) Routino_UnloadDatabase(iMonaco);
        Routino_FreeXMLProfiles();
        Routino_FreeXMLTranslations();
    }
};

// Routino where the run was given its databases, else none.
TRoutino* Routino() {
    static std::unique_ptr<TRoutino> routino(std::getenv("NAV_ROUTINO_DIR") ? new TRoutino(std::getenv("NAV_ROUTINO_DIR"))
                                                                             : nullptr);
    return routino.get();
}

// Routino's route points for map positions (1/100,000 degree): found
// before the runs, as ours are given as map nodes.
struct TRoutinoPoints {
    Routino_Waypoint* iPoints[2] = {nullptr, nullptr};
    TRoutinoPoints(Routino_Database* aDatabase, Routino_Profile* aProfile, const TPoint& aFrom, const TPoint& aTo) {
        iPoints[0] = Routino_FindWaypoint(aDatabase, aProfile, aFrom.y / 1e5, aFrom.x / 1e5);
        iPoints[1] = Routino_FindWaypoint(aDatabase, aProfile, aTo.y / 1e5, aTo.x / 1e5);
    }
    ~TRoutinoPoints() {
        std::free(iPoints[0]);
        std::free(iPoints[1]);
    }
    TRoutinoPoints(const TRoutinoPoints&) = delete;
    TRoutinoPoints& operator=(const TRoutinoPoints&) = delete;
    bool Found() const { return iPoints[0] && iPoints[1]; }
};

// Routino's quickest route by its motor-car profile: its length in metres
// and time in seconds, false when it finds none.
bool RoutinoRoute(Routino_Database* aDatabase, TRoutinoPoints& aPoints, double* aMetres, double* aSeconds) {
    TRoutino& r = *Routino();
    Routino_Output* list = Routino_CalculateRoute(aDatabase, r.iProfile, r.iTranslation, aPoints.iPoints, 2,
                                                  ROUTINO_ROUTE_QUICKEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    if (!list) return false;
    const Routino_Output* last = list;
    while (last->next) last = last->next;
    *aMetres = last->dist * 1000;  // km
    *aSeconds = last->time * 60;   // minutes
    Routino_DeleteRoute(list);
    return true;
}
#endif

struct TWorld {
    test::TTempFolder iRoot;
    test::TGridNetwork iNetwork;
    std::vector<int32_t> iNodeOfPoint;
    CMapHolder iGrid;
    CMapHolder iMonaco;
    std::vector<TBand> iBands;
    bool iReady = false;
    std::string iError;

    TWorld() : iNetwork(MakeNetwork()) {
        if (!iNetwork.WriteMap(iRoot.Os("grid"), iError, iNodeOfPoint)) return;
        if (!iGrid.Open(iRoot.Os("grid"))) {
            iError = "the grid map does not open";
            return;
        }
        mapc::TCompileOptions options;
        options.iInput = SharedData() + "/osm/monaco.osm.pbf";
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
#ifdef NAV_HAVE_ROUTINO
        if (Routino() && !Routino()->iError.empty()) {
            iError = Routino()->iError;
            return;
        }
#endif
        iBands = Bands();
        for (const TBand& band : iBands) {
            if (band.iPairs.empty()) {
                iError = std::string("no route ends for ") + band.iName;
                return;
            }
        }
        iReady = true;
    }

    static std::vector<TBand> BandNames() {
        return {{"Monaco/0.3-1km", false, 300, 1000, {}}, {"Monaco/1-2km", false, 1000, 2000, {}},
                {"Monaco/2-4km", false, 2000, 4000, {}},  {"Grid/short", true, 0, 0, {}},
                {"Grid/medium", true, 0, 0, {}},          {"Grid/long", true, 0, 0, {}}};
    }

private:
    std::vector<TBand> Bands() {
        std::vector<TBand> bands = BandNames();
        int32_t grid = 0;
        for (TBand& band : bands) {
            if (!band.iGrid) continue;
            for (const TGridRoute& r : GridRoutes(iNetwork.iSide, grid))
                band.iPairs.emplace_back(iNodeOfPoint[size_t(iNetwork.Point(r.iC1, r.iR1))],
                                         iNodeOfPoint[size_t(iNetwork.Point(r.iC2, r.iR2))]);
            ++grid;
        }
        MonacoPairs(bands);
        return bands;
    }

    // Monaco's bands: seeded pairs of junctions on roads open to cars in the
    // extract (read independently of the map), a way between them there,
    // the straight distance in the band, and a route both by our search
    // and, where it runs, by Routino.
    void MonacoPairs(std::vector<TBand>& aBands) {
        constexpr size_t KPerBand = 8;
        test::TOsmRoads roads;
        std::string error;
        if (!roads.Read(SharedData() + "/osm/monaco.osm.pbf", error)) return;
        CData& map = iMonaco.iData;
        std::map<std::pair<int32_t, int32_t>, int32_t> nodeAt;
        for (int32_t n = 0; n < int32_t(map.NodeCount()); ++n) {
            TNodeRec rec;
            TLineRec lines[16];
            if (map.ReadNode(n, &rec) && map.ReadNodeLines(rec, 0, lines, 14) > 0) nodeAt[{rec.iX, rec.iY}] = n;
        }
        std::vector<std::pair<int32_t, int32_t>> junctions;  // extract node, map node
        for (const int32_t n : roads.Nodes(test::TOsmRoads::ETraveller::ECar)) {
            const auto at = nodeAt.find({roads.X(n), roads.Y(n)});
            if (at != nodeAt.end()) junctions.emplace_back(n, at->second);
        }
        if (junctions.empty()) return;
        CRouteSettings routeSettings;
        TRouteSearchSettings settings = DeviceSettings(map, routeSettings);
        CRouteFinder finder(map.BlockPool());
        if (finder.Init(map, settings) != 0) return;
        std::mt19937 random(5151);
        for (int32_t tries = 0; tries < 20000; ++tries) {
            const auto& [osmA, a] = junctions[random() % junctions.size()];
            const auto& [osmB, b] = junctions[random() % junctions.size()];
            const double straight = test::SphereMetres(roads.Y(osmA) / 1e5, roads.X(osmA) / 1e5, roads.Y(osmB) / 1e5,
                                                       roads.X(osmB) / 1e5);
            TBand* band = nullptr;
            for (TBand& candidate : aBands)
                if (!candidate.iGrid && straight >= candidate.iMinMetres && straight < candidate.iMaxMetres)
                    band = &candidate;
            if (!band || band->iPairs.size() >= KPerBand) continue;
            if (roads.ShortestMetres(osmA, osmB, test::TOsmRoads::ETraveller::ECar) < 0) continue;
            if (test::RunSearch(finder, test::NodePoint(map, a), test::NodePoint(map, b)) != CRouteFinder::KFound)
                continue;
#ifdef NAV_HAVE_ROUTINO
            if (TRoutino* r = Routino()) {
                TNodeRec ra, rb;
                map.ReadNode(a, &ra);
                map.ReadNode(b, &rb);
                TRoutinoPoints points(r->iMonaco, r->iProfile, TPoint(ra.iX, ra.iY), TPoint(rb.iX, rb.iY));
                double metres = 0, seconds = 0;
                if (!points.Found() || !RoutinoRoute(r->iMonaco, points, &metres, &seconds)) continue;
            }
#endif
            band->iPairs.emplace_back(a, b);
        }
    }
};

TWorld& World() {
    static TWorld world;
    return world;
}

// Counters of a band, per route: length, cost, lines read, labels settled;
// the largest search memory; and the routes a run plans, by which the
// script divides the run's time.
struct TBandTotals {
    double iMetres = 0, iSeconds = 0, iLines = 0, iSettled = 0, iMemory = 0;
    void Report(benchmark::State& aState, size_t aRoutes) const {
        const double n = double(aRoutes);
        aState.counters["routes"] = n;
        if (iMetres > 0) aState.counters["km"] = iMetres / n / 1000;
        aState.counters["cost_s"] = iSeconds / n;
        if (iLines > 0) aState.counters["lines"] = iLines / n;
        if (iSettled > 0) aState.counters["settled"] = iSettled / n;
        if (iMemory > 0) aState.counters["memory_KB"] = iMemory / 1024;
        aState.counters["per_route"] =
            benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

void RunFinder(benchmark::State& aState, CData& aMap, const TBand& aBand) {
    CRouteSettings routeSettings;
    TRouteSearchSettings settings = DeviceSettings(aMap, routeSettings);
    CRouteFinder finder(aMap.BlockPool());
    if (finder.Init(aMap, settings) != 0) return aState.SkipWithError("finder");
    std::vector<std::pair<TSearchPoint, TSearchPoint>> points;
    for (const auto& [a, b] : aBand.iPairs) points.emplace_back(NodePoint(aMap, a), NodePoint(aMap, b));
    int32_t result = CRouteFinder::KFound;
    // The finder builds its raster of the map's nodes with the map's first
    // route: planned once before the runs, as the maps are opened and
    // Routino's databases loaded before them.
    if (!points.empty()) test::RunSearch(finder, points[0].first, points[0].second);
    for (auto _ : aState) {
        for (const auto& [from, to] : points) {
            int32_t r = finder.Begin(from, to, nullptr, 0);
            int32_t work, remaining, percent;
            while (r == 0 && (r = finder.Step(&work, &remaining, &percent)) == 0) {
            }
            if (r != CRouteFinder::KFound) result = r;
        }
    }
    if (result != CRouteFinder::KFound) return aState.SkipWithError("no route");
    // The counters from one more planning of each route.
    TBandTotals totals;
    for (const auto& [from, to] : points) {
        if (test::RunSearch(finder, from, to) != CRouteFinder::KFound) return aState.SkipWithError("no route");
        totals.iMetres += double(routefind::RouteLength(aMap, finder.Roads(), from, to));
        totals.iSeconds += finder.RouteCost() / 100.0;
        totals.iLines += finder.Stats().iLinesRead;
        totals.iSettled += finder.Stats().iExpansions;
        totals.iMemory = std::max(totals.iMemory, double(finder.Stats().iPeakMemory));
    }
    totals.Report(aState, points.size());
}

void RunReference(benchmark::State& aState, CData& aMap, const TBand& aBand) {
    CRouteSettings routeSettings;
    TRouteSearchSettings settings = DeviceSettings(aMap, routeSettings);
    std::vector<std::unique_ptr<CRouteFinder>> finders;
    for (const auto& [a, b] : aBand.iPairs) {
        finders.push_back(std::make_unique<CRouteFinder>(aMap.BlockPool()));
        if (finders.back()->Init(aMap, settings) != 0 ||
            finders.back()->Begin(NodePoint(aMap, a), NodePoint(aMap, b), nullptr, 0))
            return aState.SkipWithError("finder");
    }
    TBandTotals totals;
    bool found = true;
    for (auto _ : aState) {
        totals = TBandTotals();
        for (size_t i = 0; i < aBand.iPairs.size(); ++i) {
            int64_t settled = 0;
            const uint32_t cost = test::ReferenceCost(*finders[i], aMap, aBand.iPairs[i].first,
                                                      aBand.iPairs[i].second, &settled);
            found = found && cost != test::KNone;
            totals.iSeconds += cost / 100.0;
            totals.iSettled += double(settled);
        }
    }
    if (!found) return aState.SkipWithError("no route");
    totals.Report(aState, aBand.iPairs.size());
}

#ifdef NAV_HAVE_ROUTINO
// Routino plans each route of the band between the positions of its map
// nodes and hands back its points (as our search hands back its road list;
// the list of junctions alone fails in Routino's library on these roads).
void RunRoutino(benchmark::State& aState, CData& aMap, Routino_Database* aDatabase, const TBand& aBand) {
    TRoutino& r = *Routino();
    std::vector<std::unique_ptr<TRoutinoPoints>> points;
    for (const auto& [a, b] : aBand.iPairs) {
        TNodeRec ra, rb;
        if (!aMap.ReadNode(a, &ra) || !aMap.ReadNode(b, &rb)) return aState.SkipWithError("node");
        points.push_back(std::make_unique<TRoutinoPoints>(aDatabase, r.iProfile, TPoint(ra.iX, ra.iY),
                                                          TPoint(rb.iX, rb.iY)));
        if (!points.back()->Found()) return aState.SkipWithError("Routino finds no road near a route end");
    }
    bool found = true;
    for (auto _ : aState) {
        for (const auto& p : points) {
            Routino_Output* route = Routino_CalculateRoute(aDatabase, r.iProfile, r.iTranslation, p->iPoints, 2,
                                                           ROUTINO_ROUTE_QUICKEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
            found = found && Routino_errno == ROUTINO_ERROR_NONE;
            if (route) Routino_DeleteRoute(route);
        }
    }
    if (!found) return aState.SkipWithError(("Routino: error " + std::to_string(Routino_errno)).c_str());
    TBandTotals totals;
    for (const auto& p : points) {
        double metres = 0, seconds = 0;
        if (!RoutinoRoute(aDatabase, *p, &metres, &seconds)) return aState.SkipWithError("Routino: no route");
        totals.iMetres += metres;
        totals.iSeconds += seconds;
    }
    totals.Report(aState, points.size());
}
#endif

// The runners of a row: the device's search, the reference Dijkstra and,
// where built and given its databases, Routino.
enum class ERunner { ESearch, EReference, ERoutino };

void Run(benchmark::State& aState, ERunner aRunner, size_t aBand) {
    TWorld& w = World();
    if (!w.iReady) return aState.SkipWithError(w.iError.c_str());
    const TBand& band = w.iBands[aBand];
    CData& map = band.iGrid ? w.iGrid.iData : w.iMonaco.iData;
    switch (aRunner) {
        case ERunner::ESearch: return RunFinder(aState, map, band);
        case ERunner::EReference: return RunReference(aState, map, band);
        case ERunner::ERoutino:
#ifdef NAV_HAVE_ROUTINO
            return RunRoutino(aState, map, band.iGrid ? Routino()->iGrid : Routino()->iMonaco, band);
#else
            return aState.SkipWithError("built without Routino's library");
#endif
    }
}

void Register() {
    std::vector<std::pair<ERunner, const char*>> runners = {{ERunner::ESearch, "search"},
                                                            {ERunner::EReference, "reference"}};
#ifdef NAV_HAVE_ROUTINO
    if (Routino()) runners.emplace_back(ERunner::ERoutino, "routino");
#endif
    const std::vector<TBand> bands = TWorld::BandNames();
    for (size_t band = 0; band < bands.size(); ++band) {
        for (const auto& [runner, label] : runners) {
            const std::string name = std::string(bands[band].iName) + "/" + label;
            benchmark::RegisterBenchmark(name.c_str(), [runner = runner, band](benchmark::State& s) {
                Run(s, runner, band);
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

// Which main roads long routes use: aRoutes seeded routes on the grid
// between junctions at least 40 km apart, planned by the search as the
// device runs it, and per main road (every
// tenth row and column) the block sides those routes drive on it farther
// than 10.8 km (the least reach of road level 3) from both of their ends:
// the stretches a route cannot leave to a finer level. Prints a line per
// main road and a summary; 0 when every route was found.
int SurveyMainRoads(int32_t aRoutes) {
    TWorld& w = World();
    if (!w.iReady) {
        std::fprintf(stderr, "%s\n", w.iError.c_str());
        return 1;
    }
    const test::TGridNetwork& net = w.iNetwork;
    const int32_t side = net.iSide;
    if (side * 0.15 < 40) {
        std::fprintf(stderr, "a grid of side %d holds no routes 40 km long\n", side);
        return 2;
    }
    CData& map = w.iGrid.iData;
    std::vector<int32_t> pointOfNode(map.NodeCount(), -1);
    for (size_t i = 0; i < w.iNodeOfPoint.size(); ++i) pointOfNode[size_t(w.iNodeOfPoint[i])] = int32_t(i);
    CRouteSettings routeSettings;
    TRouteSearchSettings settings = DeviceSettings(map, routeSettings);
    CRouteFinder finder(map.BlockPool());
    if (finder.Init(map, settings) != 0) return 1;
    constexpr double KBlockKm = 0.15, KFarKm = 10.8;
    std::map<std::pair<char, int32_t>, int32_t> sides;  // ('r' row or 'c' column, index): block sides
    for (int32_t i = 0; i < side; i += 10) sides[{'r', i}] = sides[{'c', i}] = 0;
    std::mt19937 random(99);
    for (int32_t routes = 0; routes < aRoutes;) {  // draws pairs until enough lie 40 km apart
        const int32_t c1 = int32_t(random() % side), r1 = int32_t(random() % side);
        const int32_t c2 = int32_t(random() % side), r2 = int32_t(random() % side);
        if (std::hypot(c2 - c1, r2 - r1) * KBlockKm < 40) continue;
        const int32_t a = w.iNodeOfPoint[size_t(net.Point(c1, r1))], b = w.iNodeOfPoint[size_t(net.Point(c2, r2))];
        if (test::RunSearch(finder, NodePoint(map, a), NodePoint(map, b)) != CRouteFinder::KFound) return 1;
        ++routes;
        const std::vector<TRoadID>& roads = finder.Roads();
        for (size_t k = 1; k < roads.size(); ++k) {
            const int32_t pa = pointOfNode[roads[k - 1] & 0xFFFFFFF], pb = pointOfNode[roads[k] & 0xFFFFFFF];
            if (pa < 0 || pb < 0) continue;  // a ferry's far end is a grid point too; nothing else is missing
            const int32_t ca = pa % side, ra = pa / side, cb = pb % side, rb = pb / side;
            const double d1 = std::hypot(ca - c1, ra - r1) * KBlockKm, d2 = std::hypot(ca - c2, ra - r2) * KBlockKm;
            if (d1 <= KFarKm || d2 <= KFarKm) continue;
            if (ra == rb && ra % 10 == 0) ++sides[{'r', ra}];
            else if (ca == cb && ca % 10 == 0) ++sides[{'c', ca}];
        }
    }
    std::vector<int32_t> counts;
    for (const auto& [road, n] : sides) {
        std::printf("%s %d: %d block sides\n", road.first == 'r' ? "row" : "column", road.second, n);
        counts.push_back(n);
    }
    std::sort(counts.begin(), counts.end());
    const auto unused = std::count(counts.begin(), counts.end(), 0);
    std::printf("%d routes; main roads driven beyond %.1f km of both ends: %zd of %zu (block sides: fewest %d, median %d, most %d)\n",
                aRoutes, KFarKm, ptrdiff_t(counts.size()) - unused, counts.size(), counts.front(),
                counts[counts.size() / 2], counts.back());
    return 0;
}

// Runs before the benchmarks: registers them, or writes the OpenStreetMap
// file and ends.
const int KRegistered = [] {
    if (const char* dir = std::getenv("NAV_WRITE_OSM")) std::exit(WriteOsm(dir));

    Register();
    return 0;
}();

}  // namespace

int main(int argc, char** argv) {
    if (const char* routes = std::getenv("NAV_SURVEY_ROUTES")) return SurveyMainRoads(std::max(1, std::atoi(routes)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
