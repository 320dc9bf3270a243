// The route search against a plain Dijkstra over the same roads, on a
// generated grid map and on Monaco. The reference walks the turn-expanded
// graph (a state is a node with the node it came from and the turn
// restrictions still pending) and prices each step with the finder's own
// line cost and turn charge, so any difference is the search's: its open
// list, closed lines, tree, goal handling, legs or path read-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Memory.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_test {

namespace {

using test::KNone;
using test::ReferenceCost;
using test::Recost;
using test::NodePoint;
using test::RunSearch;
const int32_t KPairs = getenv("NAV_PAIRS") ? atoi(getenv("NAV_PAIRS")) : 1000;

// An opened map folder with its block pool.
class TOpenMap {
public:
    explicit TOpenMap(const std::string& aFolder) {
        if (iPool.Init() != 0) return;
        const std::string path = aFolder + "/";
        iOpen = iData.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TOpenMap() { iData.CloseMap(); }
    bool iOpen = false;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};


// The reference knows a step by the node it came from alone, so the charges
// that look further back along the tree (U-turns through links, ramps) are
// off for the comparisons.
TSearchSwitches ExactSwitches() {
    TSearchSwitches s;
    s.iUTurnThroughLinks = 0;
    s.iRampPenalty = 0;
    s.iPlainCost = 1;
    s.iPruning = 0;
    s.iHierarchy = 0;
    s.iRelaxation = 0;
    return s;
}

TSearchSwitches AStarSwitches() {
    TSearchSwitches s = ExactSwitches();
    s.iPlainCost = 0;
    return s;
}


struct TTierFigures {
    int32_t iPairs = 0, iRoutes = 0, iDefaultFailures = 0, iForward = 0;
    int64_t iSettledExact = 0, iSettledAStar = 0;
    std::vector<double> iRatios;
};

void Percentiles(const char* aName, TTierFigures& aF) {
    std::sort(aF.iRatios.begin(), aF.iRatios.end());
    const auto at = [&](double q) {
        return aF.iRatios.empty() ? 0.0 : aF.iRatios[std::min(aF.iRatios.size() - 1, size_t(q * aF.iRatios.size()))];
    };
    std::printf("[ %-8s ] %d pairs (%d also walking with the traffic), %d routes; settled labels: plain order %lld, A* %lld; default search cost / "
                "optimum: median %.4f, 95th percentile %.4f, maximum %.4f, %d failures\n",
                aName, aF.iPairs, aF.iForward, aF.iRoutes, static_cast<long long>(aF.iSettledExact),
                static_cast<long long>(aF.iSettledAStar), at(0.5), at(0.95),
                aF.iRatios.empty() ? 0.0 : aF.iRatios.back(), aF.iDefaultFailures);
}

// The three tiers over seeded node pairs: the plain-order search equals the
// reference and its road list re-prices to the same cost; A* at 100 percent
// equals it with fewer settled labels; the default search's distance from the
// optimum is printed.
// aSameBothWays: the optimum walking with the traffic equals the one walking
// against it (on a map whose turn charges do not depend on the direction the
// junction is looked at from), so both groups of restriction codes bar the
// same turns.
TTierFigures RunTiers(CData& aMap, const std::vector<std::pair<int32_t, int32_t>>& aPairs, bool aSameBothWays) {
    TTierFigures figures;
    // The device's cost model: its route settings' speed percentages in the
    // map's speed profile, their penalties and turn weights in the search.
    CRouteSettings routeSettings(&aMap);
    TRouteSearchSettings settings;
    routeSettings.FillSearchSettings(settings);
    settings.iPenalty[0] = 1;  // cheap ferries, so that routes take them
    CRouteFinder exact(aMap.BlockPool()), astar(aMap.BlockPool()), standard(aMap.BlockPool()),
        forward(aMap.BlockPool());
    EXPECT_EQ(exact.Init(aMap, settings), 0);
    EXPECT_EQ(forward.Init(aMap, settings), 0);
    EXPECT_EQ(astar.Init(aMap, settings), 0);
    EXPECT_EQ(standard.Init(aMap, settings), 0);
    exact.Switches() = ExactSwitches();
    astar.Switches() = AStarSwitches();
    // The same plain search walking with the traffic: it meets the turn
    // restrictions from their first line, and must price the same optimum.
    forward.Switches() = ExactSwitches();
    forward.Switches().iForwardSearch = 1;
    test::TReferenceRoads roads(aMap);
    for (const auto& [a, b] : aPairs) {
        if (a == b) continue;
        ++figures.iPairs;
        const TSearchPoint from = NodePoint(aMap, a), to = NodePoint(aMap, b);
        const int32_t r = RunSearch(exact, from, to);
        const uint32_t reference = ReferenceCost(exact, roads, a, b);
        if (reference == KNone) {
            // No route: none found, or a destination no road leads to.
            EXPECT_TRUE(r == CRouteFinder::KNoRoute || r == CRouteFinder::KPointUnusable) << a << " -> " << b << ": " << r;
            continue;
        }
        ++figures.iRoutes;
        EXPECT_EQ(r, CRouteFinder::KFound) << a << " -> " << b;
        if (r != CRouteFinder::KFound) continue;
        EXPECT_EQ(exact.RouteCost(), reference) << a << " -> " << b;
        EXPECT_EQ(Recost(exact, roads, exact.Roads()), exact.RouteCost()) << a << " -> " << b;
        figures.iSettledExact += exact.Stats().iExpansions;
        if (figures.iPairs % 4 == 0) {
            ++figures.iForward;
            const uint32_t forwardReference = ReferenceCost(forward, roads, a, b);
            const int32_t rf = RunSearch(forward, from, to);
            EXPECT_EQ(rf, forwardReference == KNone ? CRouteFinder::KNoRoute : CRouteFinder::KFound)
                << "forward " << a << " -> " << b;
            if (rf == CRouteFinder::KFound) {
                EXPECT_EQ(forward.RouteCost(), forwardReference) << "forward " << a << " -> " << b;
                EXPECT_EQ(Recost(forward, roads, forward.Roads()), forward.RouteCost()) << "forward " << a << " -> " << b;
            }
            if (aSameBothWays) EXPECT_EQ(forwardReference, reference) << "forward " << a << " -> " << b;
        }

        EXPECT_EQ(RunSearch(astar, from, to), CRouteFinder::KFound) << a << " -> " << b;
        EXPECT_EQ(astar.RouteCost(), reference) << "A* " << a << " -> " << b;
        figures.iSettledAStar += astar.Stats().iExpansions;

        if (RunSearch(standard, from, to) != CRouteFinder::KFound) {
            ++figures.iDefaultFailures;
            continue;
        }
        EXPECT_GE(standard.RouteCost(), reference) << a << " -> " << b;
        figures.iRatios.push_back(double(standard.RouteCost()) / std::max<uint32_t>(1, reference));
    }
    return figures;
}

class GridRoutes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        iNetwork = new test::TGridNetwork(test::TGridNetwork::Make(100, 40, 400, 44));
        iRoot = new test::TTempFolder();
        std::string error;
        ASSERT_TRUE(iNetwork->WriteMap(iRoot->Os("grid"), error, iNodeOfPoint, &iKept)) << error;
    }
    static void TearDownTestSuite() {
        delete iRoot;
        delete iNetwork;
    }
    void SetUp() override { ASSERT_TRUE(iMap.iOpen); }
    static test::TGridNetwork* iNetwork;
    static test::TTempFolder* iRoot;
    static std::vector<int32_t> iNodeOfPoint;
    static int32_t iKept;
    test::ScopedFreeMemory iFree{256 << 20};
    TOpenMap iMap{iRoot->Os("grid")};
};
test::TGridNetwork* GridRoutes::iNetwork = nullptr;
test::TTempFolder* GridRoutes::iRoot = nullptr;
std::vector<int32_t> GridRoutes::iNodeOfPoint;
int32_t GridRoutes::iKept = 0;

TEST_F(GridRoutes, SearchTiersAgainstTheReference) {
    ASSERT_GE(iMap.iData.NodeCount(), 10000u);
    ASSERT_GT(iKept, 300);
    // Pairs up to 15 blocks (about 2.5 km) apart in each direction, so that
    // a thousand plain searches stay quick in the sanitizer build.
    std::mt19937 random(4401);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    const int32_t side = iNetwork->iSide;
    while (int32_t(pairs.size()) < KPairs) {
        const int32_t c = int32_t(random() % side), r = int32_t(random() % side);
        const int32_t c2 = std::clamp(c + int32_t(random() % 31) - 15, 0, side - 1);
        const int32_t r2 = std::clamp(r + int32_t(random() % 31) - 15, 0, side - 1);
        pairs.emplace_back(iNodeOfPoint[iNetwork->Point(c, r)], iNodeOfPoint[iNetwork->Point(c2, r2)]);
    }
    TTierFigures f = RunTiers(iMap.iData, pairs, true);
    EXPECT_GT(f.iRoutes, KPairs * 9 / 10);
    EXPECT_LT(f.iSettledAStar, f.iSettledExact);
    Percentiles("grid", f);
}

TEST_F(GridRoutes, SlicingChangesNothing) {
    CRouteSettings routeSettings(&iMap.iData);
    TRouteSearchSettings settings;
    routeSettings.FillSearchSettings(settings);
    CRouteFinder one(iMap.iData.BlockPool()), many(iMap.iData.BlockPool());
    ASSERT_EQ(one.Init(iMap.iData, settings), 0);
    ASSERT_EQ(many.Init(iMap.iData, settings), 0);
    one.SetSliceExpansions(1);
    many.SetSliceExpansions(10000);
    std::mt19937 random(4402);
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t a = iNodeOfPoint[random() % iNodeOfPoint.size()];
        const int32_t b = iNodeOfPoint[random() % iNodeOfPoint.size()];
        const int32_t v = iNodeOfPoint[random() % iNodeOfPoint.size()];
        const std::vector<TSearchPoint> vias = {NodePoint(iMap.iData, v)};
        const std::vector<TSearchPoint> none;
        const std::vector<TSearchPoint>& via = i % 2 ? vias : none;
        const int32_t r1 = RunSearch(one, NodePoint(iMap.iData, a), NodePoint(iMap.iData, b), via);
        const int32_t r2 = RunSearch(many, NodePoint(iMap.iData, a), NodePoint(iMap.iData, b), via);
        ASSERT_EQ(r1, r2);
        EXPECT_EQ(one.Roads(), many.Roads()) << a << " -> " << b;
        EXPECT_EQ(one.RouteCost(), many.RouteCost());
        EXPECT_GT(one.Stats().iSteps, many.Stats().iSteps);
    }
}

// A route through a via costs what its two legs cost when the turn at the
// via is free to differ: never less than the legs searched apart, and the
// road list passes the via once.
TEST_F(GridRoutes, ViaPointsJoinTheLegs) {
    CRouteSettings routeSettings(&iMap.iData);
    TRouteSearchSettings settings;
    routeSettings.FillSearchSettings(settings);
    CRouteFinder finder(iMap.iData.BlockPool());
    ASSERT_EQ(finder.Init(iMap.iData, settings), 0);
    finder.Switches() = AStarSwitches();
    std::mt19937 random(4403);
    for (int32_t i = 0; i < 30; ++i) {
        const int32_t a = iNodeOfPoint[random() % iNodeOfPoint.size()];
        const int32_t v = iNodeOfPoint[random() % iNodeOfPoint.size()];
        const int32_t b = iNodeOfPoint[random() % iNodeOfPoint.size()];
        if (a == v || v == b) continue;
        const TSearchPoint pa = NodePoint(iMap.iData, a), pv = NodePoint(iMap.iData, v), pb = NodePoint(iMap.iData, b);
        ASSERT_EQ(RunSearch(finder, pa, pv), CRouteFinder::KFound);
        const uint32_t first = finder.RouteCost();
        ASSERT_EQ(RunSearch(finder, pv, pb), CRouteFinder::KFound);
        const uint32_t second = finder.RouteCost();
        ASSERT_EQ(RunSearch(finder, pa, pb, {pv}), CRouteFinder::KFound);
        EXPECT_GE(finder.RouteCost(), std::min(first, second));
        EXPECT_EQ(Recost(finder, iMap.iData, finder.Roads()), finder.RouteCost());
        const auto& roads = finder.Roads();
        EXPECT_EQ(roads.front() & 0x0FFFFFFF, uint32_t(a));
        EXPECT_EQ(roads.back() & 0x0FFFFFFF, uint32_t(b));
        EXPECT_NE(std::find(roads.begin(), roads.end(), MakeRoadID(v, 15)), roads.end());
    }
}

TEST(MonacoRoutes, SearchTiersAgainstTheReference) {
    test::ScopedFreeMemory free(256 << 20);
    test::TTempFolder root;
    // The extract compiled: the build's demo map.
    const std::string error = test::CopyDemoMap(root.Os("monaco"));
    ASSERT_EQ(error, "");
    TOpenMap map(root.Os("monaco"));
    ASSERT_TRUE(map.iOpen);
    // Nodes a car may arrive at and leave over roads open to it. A node
    // inside a precinct (every road closed to cars) or a private estate
    // (every road access-only) is reached by the search through the
    // target's zone, which the plain reference does not model; the zone
    // cases have tests of their own.
    std::vector<int32_t> nodes;
    for (int32_t n = 0; n < int32_t(map.iData.NodeCount()); ++n) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!map.iData.ReadNode(n, &rec)) continue;
        const int32_t count = map.iData.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        bool leave = false, arrive = false;
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t f = SearchLineFlags(map.iData, lines[k]);
            if ((lines[k].iClass & 0xF) > 10 || (f & 0x18) == 0x18 || (f & KSearchLineAccessOnly)) continue;
            leave |= !(f & KSearchLineNoForward);
            arrive |= !(f & KSearchLineNoBackward);
        }
        if (leave && arrive) nodes.push_back(n);
    }
    ASSERT_GT(nodes.size(), 1000u);
    std::mt19937 random(4404);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    while (int32_t(pairs.size()) < KPairs) pairs.emplace_back(nodes[random() % nodes.size()], nodes[random() % nodes.size()]);
    TTierFigures f = RunTiers(map.iData, pairs, false);
    EXPECT_GT(f.iRoutes, KPairs / 2);
    EXPECT_LT(f.iSettledAStar, f.iSettledExact);
    Percentiles("Monaco", f);
}

}  // namespace

}  // namespace route_finder_test
