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
#include "DataCore/Database/Lines.h"
#include "DataCore/Database/MemBlockPool.h"
#include "foundation/active/Memory.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/support/Harness.h"
#include "tools/mapc/OsmCompiler.h"

namespace {

constexpr uint32_t KNone = 0xFFFFFFFFu;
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

TSearchPoint NodePoint(CData& aData, int32_t aNode) {
    TSearchPoint p;
    TNodeRec rec;
    aData.ReadNode(aNode, &rec);
    p.iKind = TSearchPoint::KNode;
    p.iNode = aNode;
    p.iPoint = TPoint(rec.iX, rec.iY);
    return p;
}

TSearchSwitches ExactSwitches() {
    TSearchSwitches s;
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

// Runs a search to its end: the result.
int32_t RunSearch(CRouteFinder& aFinder, const TSearchPoint& aFrom, const TSearchPoint& aTo,
            const std::vector<TSearchPoint>& aVias = {}) {
    int32_t r = aFinder.Begin(aFrom, aTo, aVias.data(), int32_t(aVias.size()));
    if (r != 0) return r;
    int32_t work, remaining, percent;
    while ((r = aFinder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
    }
    return r;
}

// What leaving a node over each of its lines costs, as the finder prices it.
struct TStepContext {
    int32_t iCount = 0;
    TLineRec iLines[KMaxNodeLines];
    uint32_t iFlags[KMaxNodeLines];
    TJunctionInfo iJunction;
    int32_t iLeftHand = 0;
    int32_t iOtherExits = 0;
};

bool ReadStep(CRouteFinder& aFinder, CData& aMap, int32_t aNode, int32_t aPrevious, const std::vector<int32_t>& aPending,
              TStepContext& aOut) {
    TNodeRec rec;
    aOut.iCount = aFinder.ReadLines(aNode, rec, aOut.iLines);
    if (aOut.iCount < 0) return false;
    for (int32_t k = 0; k < aOut.iCount; ++k) aOut.iFlags[k] = SearchLineFlags(aMap, aOut.iLines[k]);
    aFinder.DescribeJunction(aOut.iJunction, aOut.iLines, aOut.iFlags, aOut.iCount, aPrevious);
    aOut.iLeftHand = aMap.IsLeftHandTraffic(TPoint(rec.iX, rec.iY));
    aOut.iOtherExits = 0;
    for (int32_t k = 0; k < aOut.iCount; ++k)
        if (aOut.iLines[k].iTo != aPrevious && aFinder.IsLineUsable(aOut.iLines[k], aOut.iFlags[k]) &&
            (aOut.iLines[k].iClass & 0xF) <= 10 &&
            !IsFinallyProhibited(aPending.data(), int32_t(aPending.size()), k))
            ++aOut.iOtherExits;
    return true;
}

// The cost of leaving over line aIndex (KNone when it may not be taken) and
// the restriction words the next node inherits.
uint32_t StepCost(CRouteFinder& aFinder, TStepContext& aStep, int32_t aPrevious, const std::vector<int32_t>& aPending,
                  int32_t aIndex, std::vector<int32_t>& aNextPending) {
    TLineRec& line = aStep.iLines[aIndex];
    if ((line.iClass & 0xF) > 10 || !aFinder.IsLineUsable(line, aStep.iFlags[aIndex])) return KNone;
    if (line.iTo == aPrevious && aStep.iCount > 1 && aStep.iOtherExits > 0) return KNone;
    TRestrictionOutcome out;
    ApplyPendingRestrictions(aPending.data(), int32_t(aPending.size()), aIndex, aFinder.RestrictionContext(), out);
    if (out.iSkip) return KNone;
    aNextPending.assign(out.iAttach, out.iAttach + out.iAttached);
    if (line.iData && (line.iFlags & KLineHasTurnCodes))
        for (int32_t i = 0; i < line.iCount; ++i)
            aNextPending.push_back(int32_t(static_cast<const uint32_t*>(line.iData)[i]));
    std::sort(aNextPending.begin(), aNextPending.end());
    return aFinder.Calculator().LineCost(line, 0) + uint32_t(out.iCost) +
           uint32_t(aFinder.TurnCharge(aStep.iJunction, aIndex, aStep.iLeftHand, out.iCost, nullptr));
}

// Dijkstra over (node, node came from, pending words), in the finder's
// search direction, from node to node.
uint32_t ReferenceCost(CRouteFinder& aFinder, CData& aMap, int32_t aFrom, int32_t aTo) {
    const int32_t start = aFinder.Forward() ? aFrom : aTo;
    const int32_t goal = aFinder.Forward() ? aTo : aFrom;
    struct TState {
        int32_t iNode, iPrevious;
        std::vector<int32_t> iPending;
        uint32_t iCost;
    };
    std::vector<TState> states;
    // (node, previous) -> the states with their pending words.
    std::unordered_map<uint64_t, std::vector<size_t>> index;
    auto keyOf = [](int32_t aNode, int32_t aPrevious) { return (uint64_t(uint32_t(aNode)) << 32) | uint32_t(aPrevious); };
    using TEntry = std::pair<uint32_t, size_t>;
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> open;
    states.push_back({start, -1, {}, 0});
    index[keyOf(start, -1)].push_back(0);
    open.emplace(0, 0);
    TStepContext step;
    std::vector<int32_t> next;
    while (!open.empty()) {
        const auto [cost, id] = open.top();
        open.pop();
        if (states[id].iCost < cost) continue;
        const int32_t node = states[id].iNode, previous = states[id].iPrevious;
        const std::vector<int32_t> pending = states[id].iPending;
        if (node == goal) return cost;
        if (!ReadStep(aFinder, aMap, node, previous, pending, step)) return KNone;
        for (int32_t p = 0; p < step.iCount; ++p) {
            const uint32_t c = StepCost(aFinder, step, previous, pending, p, next);
            if (c == KNone) continue;
            std::vector<size_t>& same = index[keyOf(step.iLines[p].iTo, node)];
            size_t found = KNone;
            for (size_t s : same)
                if (states[s].iPending == next) found = s;
            if (found != KNone && states[found].iCost <= cost + c) continue;
            if (found == KNone) {
                found = states.size();
                states.push_back({step.iLines[p].iTo, node, next, cost + c});
                same.push_back(found);
            }
            states[found].iCost = cost + c;
            open.emplace(cost + c, found);
        }
    }
    return KNone;
}

// The road list priced again step by step (the cheapest line where two join
// the same nodes).
uint32_t Recost(CRouteFinder& aFinder, CData& aMap, const std::vector<TRoadID>& aRoads) {
    std::vector<int32_t> nodes;
    for (TRoadID r : aRoads) nodes.push_back(int32_t(r & 0x0FFFFFFF));
    if (!aFinder.Forward()) std::reverse(nodes.begin(), nodes.end());
    uint32_t total = 0;
    int32_t previous = -1;
    std::vector<int32_t> pending, next, chosen;
    TStepContext step;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!ReadStep(aFinder, aMap, nodes[i], previous, pending, step)) return KNone;
        uint32_t cheapest = KNone;
        for (int32_t p = 0; p < step.iCount; ++p) {
            if (step.iLines[p].iTo != nodes[i + 1]) continue;
            const uint32_t c = StepCost(aFinder, step, previous, pending, p, next);
            if (c < cheapest) {
                cheapest = c;
                chosen = next;
            }
        }
        if (cheapest == KNone) return KNone;
        total += cheapest;
        pending = chosen;
        previous = nodes[i];
    }
    return total;
}

struct TTierFigures {
    int32_t iPairs = 0, iRoutes = 0, iDefaultFailures = 0;
    int64_t iSettledExact = 0, iSettledAStar = 0;
    std::vector<double> iRatios;
};

void Percentiles(const char* aName, TTierFigures& aF) {
    std::sort(aF.iRatios.begin(), aF.iRatios.end());
    const auto at = [&](double q) {
        return aF.iRatios.empty() ? 0.0 : aF.iRatios[std::min(aF.iRatios.size() - 1, size_t(q * aF.iRatios.size()))];
    };
    std::printf("[ %-8s ] %d pairs, %d routes; settled labels: plain order %lld, A* %lld; default search cost / "
                "optimum: median %.4f, 95th percentile %.4f, maximum %.4f, %d failures\n",
                aName, aF.iPairs, aF.iRoutes, static_cast<long long>(aF.iSettledExact),
                static_cast<long long>(aF.iSettledAStar), at(0.5), at(0.95),
                aF.iRatios.empty() ? 0.0 : aF.iRatios.back(), aF.iDefaultFailures);
}

// The three tiers over seeded node pairs: the plain-order search equals the
// reference and its road list re-prices to the same cost; A* at 100 percent
// equals it with fewer settled labels; the default search's distance from the
// optimum is printed.
TTierFigures RunTiers(CData& aMap, const std::vector<std::pair<int32_t, int32_t>>& aPairs) {
    TTierFigures figures;
    TRouteSearchSettings settings;
    settings.iProfileMaxSpeed = 130;
    settings.iPenalty[0] = 1;  // cheap ferries, so that routes take them
    CRouteFinder exact(aMap.BlockPool()), astar(aMap.BlockPool()), standard(aMap.BlockPool());
    EXPECT_EQ(exact.Init(aMap, settings), 0);
    EXPECT_EQ(astar.Init(aMap, settings), 0);
    EXPECT_EQ(standard.Init(aMap, settings), 0);
    exact.Switches() = ExactSwitches();
    astar.Switches() = AStarSwitches();
    for (const auto& [a, b] : aPairs) {
        if (a == b) continue;
        ++figures.iPairs;
        const TSearchPoint from = NodePoint(aMap, a), to = NodePoint(aMap, b);
        const int32_t r = RunSearch(exact, from, to);
        const uint32_t reference = ReferenceCost(exact, aMap, a, b);
        if (reference == KNone) {
            EXPECT_EQ(r, CRouteFinder::KNoRoute) << a << " -> " << b;
            continue;
        }
        ++figures.iRoutes;
        EXPECT_EQ(r, CRouteFinder::KFound) << a << " -> " << b;
        if (r != CRouteFinder::KFound) continue;
        EXPECT_EQ(exact.RouteCost(), reference) << a << " -> " << b;
        EXPECT_EQ(Recost(exact, aMap, exact.Roads()), exact.RouteCost()) << a << " -> " << b;
        figures.iSettledExact += exact.Stats().iExpansions;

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
    TTierFigures f = RunTiers(iMap.iData, pairs);
    EXPECT_GT(f.iRoutes, KPairs * 9 / 10);
    EXPECT_LT(f.iSettledAStar, f.iSettledExact);
    Percentiles("grid", f);
}

TEST_F(GridRoutes, SlicingChangesNothing) {
    TRouteSearchSettings settings;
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
    TRouteSearchSettings settings;
    settings.iProfileMaxSpeed = 130;
    CRouteFinder finder(iMap.iData.BlockPool());
    ASSERT_EQ(finder.Init(iMap.iData, settings), 0);
    finder.Switches() = ExactSwitches();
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
    mapc::TCompileOptions options;
    options.iInput = std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf";
    options.iOutput = root.Os("monaco");
    options.iName = "Monaco";
    options.iLanguage = "FRE";
    options.iCountry = "MCO";
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    TOpenMap map(options.iOutput);
    ASSERT_TRUE(map.iOpen);
    // Nodes with a road a car may use.
    std::vector<int32_t> nodes;
    for (int32_t n = 0; n < int32_t(map.iData.NodeCount()); ++n) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!map.iData.ReadNode(n, &rec)) continue;
        const int32_t count = map.iData.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k)
            if ((lines[k].iClass & 0xF) <= 10) {
                nodes.push_back(n);
                break;
            }
    }
    ASSERT_GT(nodes.size(), 1000u);
    std::mt19937 random(4404);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    while (int32_t(pairs.size()) < KPairs) pairs.emplace_back(nodes[random() % nodes.size()], nodes[random() % nodes.size()]);
    TTierFigures f = RunTiers(map.iData, pairs);
    EXPECT_GT(f.iRoutes, KPairs / 2);
    EXPECT_LT(f.iSettledAStar, f.iSettledExact);
    Percentiles("Monaco", f);
}

}  // namespace
