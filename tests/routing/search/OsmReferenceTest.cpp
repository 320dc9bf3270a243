// Routes on the compiled Monaco map, planned by routefind as a user runs it,
// against shortest ways computed here straight from the OpenStreetMap
// extract (tests/routing/search/OsmRoads.h). The two share nothing but the
// source data: a route that is much longer, one-way streets that lose their
// direction, or walkers kept off streets they may use, show where the map's
// fields and the search disagree on what the roads are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "routing/search/TravelTime.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/OsmRoads.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tests/support/Harness.h"
#include "tools/routefind/RouteFind.h"

namespace {

using ETraveller = test::TOsmRoads::ETraveller;

struct TRun {
    int iExit = -1;
    int64_t iMetres = -1;  // the route's length as routefind reports it
    std::string iOutput;
};

class OsmReferenceRoutes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        iRoot = new test::TTempFolder();
        iRoads = new test::TOsmRoads();
        iInput = std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf";
        std::string error;
        iReady = iRoads->Read(iInput, error);
        // The extract compiled: the build's demo map.
        if (iReady) error = test::CopyDemoMap(iRoot->Os("monaco"));
        iReady = iReady && error.empty();
        if (!iReady) std::printf("set-up failed: %s\n", error.c_str());
    }
    static void TearDownTestSuite() {
        delete iRoads;
        delete iRoot;
    }
    void SetUp() override { ASSERT_TRUE(iReady); }

    static TRun Route(int32_t aFrom, int32_t aTo, int32_t aType) {
        return Route(TPoint(iRoads->X(aFrom), iRoads->Y(aFrom)), TPoint(iRoads->X(aTo), iRoads->Y(aTo)), aType);
    }
    static TRun Route(const TPoint& aFrom, const TPoint& aTo, int32_t aType) {
        const std::string from = std::to_string(aFrom.x) + "," + std::to_string(aFrom.y);
        const std::string to = std::to_string(aTo.x) + "," + std::to_string(aTo.y);
        std::ostringstream out, err;
        TRun run;
        run.iExit = routefind::Run({iRoot->Os("monaco"), "--from", from, "--to", to, "--type", std::to_string(aType)},
                                   out, err);
        run.iOutput = out.str() + err.str();
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("length ", 0) == 0) run.iMetres = std::stoll(line.substr(7));
        return run;
    }

    // Seeded pairs of distinct nodes the traveller can start and end at,
    // with a way between them in the source data both ways (cars) or one
    // way (walkers).
    static std::vector<std::pair<int32_t, int32_t>> Pairs(ETraveller aTraveller, uint32_t aSeed, size_t aCount) {
        const std::vector<int32_t> nodes = iRoads->Nodes(aTraveller);
        std::mt19937 random(aSeed);
        std::vector<std::pair<int32_t, int32_t>> pairs;
        while (pairs.size() < aCount) {
            const int32_t a = nodes[random() % nodes.size()], b = nodes[random() % nodes.size()];
            if (a == b || iRoads->ShortestMetres(a, b, aTraveller) < 0) continue;
            if (aTraveller == ETraveller::ECar && iRoads->ShortestMetres(b, a, aTraveller) < 0) continue;
            pairs.emplace_back(a, b);
        }
        return pairs;
    }

    static test::TTempFolder* iRoot;
    static test::TOsmRoads* iRoads;
    static std::string iInput;
    static bool iReady;
};
test::TTempFolder* OsmReferenceRoutes::iRoot = nullptr;
test::TOsmRoads* OsmReferenceRoutes::iRoads = nullptr;
std::string OsmReferenceRoutes::iInput;
bool OsmReferenceRoutes::iReady = false;

// The shortest route (route type 1) between 60 seeded pairs of road nodes,
// each way: the route found is at most 5 % longer than the shortest way
// over the source's roads for nearly every pair (turn restrictions, which
// the reference leaves out, and the map's rounded positions account for
// the rest), and never shorter by more than 1 % (a route point snapped to
// another road). Where one-way streets make the way back longer, the
// routes found keep that difference.
TEST_F(OsmReferenceRoutes, ShortestRoutesMatchTheSourceRoads) {
    const auto pairs = Pairs(ETraveller::ECar, 5101, 60);
    int32_t within[2] = {}, asymmetric = 0;
    double worst = 0;
    for (const auto& [a, b] : pairs) {
        const double reference[2] = {iRoads->ShortestMetres(a, b, ETraveller::ECar),
                                     iRoads->ShortestMetres(b, a, ETraveller::ECar)};
        const TRun runs[2] = {Route(a, b, 1), Route(b, a, 1)};
        for (int32_t way = 0; way < 2; ++way) {
            const TRun& run = runs[way];
            const int64_t osmFrom = iRoads->OsmId(way == 0 ? a : b), osmTo = iRoads->OsmId(way == 0 ? b : a);
            ASSERT_EQ(run.iExit, 0) << "node " << osmFrom << " -> " << osmTo << "\n" << run.iOutput;
            const double ratio = double(run.iMetres) / std::max(1.0, reference[way]);
            worst = std::max(worst, ratio);
            within[way] += ratio <= 1.05;
            EXPECT_GE(ratio, 0.99) << "node " << osmFrom << " -> " << osmTo << ": " << run.iMetres << " m against "
                                   << reference[way] << " m";
            if (ratio > 1.05)
                std::printf("[ longer   ] node %lld -> %lld: %lld m against %.0f m (%.3f)\n", (long long)osmFrom,
                            (long long)osmTo, (long long)run.iMetres, reference[way], ratio);
        }
        // One-way streets: the way back at least a tenth longer.
        for (int32_t way = 0; way < 2; ++way) {
            if (reference[1 - way] < reference[way] * 1.1) continue;
            ++asymmetric;
            EXPECT_GT(runs[1 - way].iMetres, runs[way].iMetres)
                << "nodes " << iRoads->OsmId(a) << ", " << iRoads->OsmId(b) << ": " << runs[0].iMetres << " m there, "
                << runs[1].iMetres << " m back; the source's roads give " << reference[0] << " m and " << reference[1]
                << " m";
        }
    }
    std::printf("[ Monaco   ] shortest routes within 5 %% of the source's roads: %d of 60 there, %d of 60 back; "
                "longest %.3f; %d pairs one way a tenth longer than the other\n",
                within[0], within[1], worst, asymmetric);
    EXPECT_GE(within[0], 55);
    EXPECT_GE(within[1], 55);
    EXPECT_GT(asymmetric, 3);
}

// Walkers (route type 3) and cyclists (route type 4) get a route for every
// pair of road nodes a pedestrian can walk between over the source's roads
// (any road but motorways and roads closed to them, either way), and it
// takes no motorway: it is no shorter than the shortest way over the other
// roads. A walker goes either way along one-way streets and may use every
// street a car may: nearly every walking route is within 5 % of the
// shortest walk over the source's roads (a cyclist keeps to the one-way
// rules, so its routes may be longer).
TEST_F(OsmReferenceRoutes, WalkersAndCyclistsReachWhatTheSourceAllows) {
    const auto pairs = Pairs(ETraveller::EWalker, 5102, 60);
    int32_t found[2] = {}, walksWithin = 0;
    double longestWalk = 0;
    for (const auto& [a, b] : pairs) {
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t type = k == 0 ? 3 : 4;
            const TRun run = Route(a, b, type);
            found[k] += run.iExit == 0;
            EXPECT_EQ(run.iExit, 0) << "route type " << type << ", node " << iRoads->OsmId(a) << " -> "
                                    << iRoads->OsmId(b) << "\n" << run.iOutput;
            if (run.iExit != 0) continue;
            // Nothing shorter than the shortest way over roads that are not
            // motorways (the map knows no roads closed to walkers alone).
            EXPECT_GE(double(run.iMetres), 0.99 * iRoads->ShortestMetres(a, b, ETraveller::EAnyWalker))
                << "route type " << type << ", node " << iRoads->OsmId(a) << " -> " << iRoads->OsmId(b);
            if (type != 3) continue;
            const double ratio = double(run.iMetres) / std::max(1.0, iRoads->ShortestMetres(a, b, ETraveller::EWalker));
            walksWithin += ratio <= 1.05;
            longestWalk = std::max(longestWalk, ratio);
        }
    }
    std::printf("[ Monaco   ] of 60 pairs a pedestrian can walk between: %d walking routes (%d within 5 %% of the "
                "shortest walk, longest %.3f), %d bicycle routes\n",
                found[0], walksWithin, longestWalk, found[1]);
    EXPECT_GE(walksWithin, 55);
}

// Both route points on one street of the compiled map: a two-way street
// (61 m ahead, 1 m ahead, 61 m behind) is driven straight along; behind the
// start on a one-way street the route goes round and comes back along the
// street. Each case on the first street of its kind (form 2, at least 150 m,
// no other road within 30 m of the points).
TEST_F(OsmReferenceRoutes, BothPointsOnOneStreet) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData map(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(map.Open(Tbuf<512>((iRoot->Os("monaco") + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    struct TStreet {
        int32_t iFrom = -1, iTo = -1, iLength = 0;
    };
    TStreet twoWay, oneWay;
    for (int32_t n = 0; n < int32_t(map.NodeCount()) && (twoWay.iFrom < 0 || oneWay.iFrom < 0); ++n) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!map.ReadNode(n, &rec)) continue;
        const int32_t count = map.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t direction = map.GetLineFlags(lines[k]) & 0x18;
            if ((lines[k].iClass >> 4) != 2 || (lines[k].iClass & 0xF) > 7 || lines[k].iLength < 150) continue;
            if (map.GetLineFlags(lines[k]) & KLineAccessOnly) continue;
            if (direction != 0 && direction != 0x10) continue;
            TStreet& street = direction == 0 ? twoWay : oneWay;
            if (street.iFrom >= 0) continue;
            // Alone where the points lie: no other road near them.
            TPoint p20, p81;
            map.PointAlongLineById(&p20, n, lines[k].iTo, 20);
            map.PointAlongLineById(&p81, n, lines[k].iTo, 81);
            bool alone = true;
            for (const TPoint& p : {p20, p81}) {
                TLineRec found;
                alone = alone && map.FindNearestLineAt(p, &found, nullptr, nullptr, 30, 0) &&
                        std::minmax(found.iFrom, found.iTo) == std::minmax(n, lines[k].iTo);
            }
            if (alone) street = TStreet{n, lines[k].iTo, lines[k].iLength};
        }
    }
    ASSERT_GE(twoWay.iFrom, 0);
    ASSERT_GE(oneWay.iFrom, 0);
    auto at = [&](const TStreet& aStreet, int32_t aMetres) {
        TPoint p;
        map.PointAlongLineById(&p, aStreet.iFrom, aStreet.iTo, aMetres);
        return p;
    };
    struct TCase {
        const char* iWhat;
        TPoint iFrom, iTo;
        int64_t iLeast, iMost;  // metres
    };
    // The one-way street is driven from its far end towards the node read
    // (direction 0x10 at it): from 81 m to 20 m is with the traffic, from
    // 20 m to 81 m against it.
    const TCase cases[] = {
        {"61 m ahead on a two-way street", at(twoWay, 20), at(twoWay, 81), 59, 63},
        {"1 m ahead on a two-way street", at(twoWay, 60), at(twoWay, 61), 0, 3},
        {"61 m behind on a two-way street", at(twoWay, 81), at(twoWay, 20), 59, 63},
        {"ahead on a one-way street", at(oneWay, 81), at(oneWay, 20), 59, 63},
        {"behind on a one-way street: round the block", at(oneWay, 20), at(oneWay, 81), 100, 5000},
    };
    map.CloseMap();
    for (const TCase& c : cases) {
        for (int32_t type : {0, 1}) {
            const TRun run = Route(c.iFrom, c.iTo, type);
            EXPECT_EQ(run.iExit, 0) << c.iWhat << ", route type " << type << "\n" << run.iOutput;
            EXPECT_GE(run.iMetres, c.iLeast) << c.iWhat << ", route type " << type << "\n" << run.iOutput;
            EXPECT_LE(run.iMetres, c.iMost) << c.iWhat << ", route type " << type << "\n" << run.iOutput;
        }
    }
}

// The compiled map opened for a test that reads its records.
class TMonacoMap {
public:
    explicit TMonacoMap(const std::string& aFolder) {
        if (iPool.Init() != 0) return;
        iOpen = iData.Open(Tbuf<512>((aFolder + "/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TMonacoMap() { iData.CloseMap(); }
    bool iOpen = false;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

// A point on a node, as a user puts it on the map (on the node's position),
// is tied to none of the node's lines: the route sets off over whichever
// line leads on, and arrives over whichever line leads there. From the
// nodes of 150 seeded junctions of the compiled map to a point up to 66 m
// along each line a car may leave by, and from such a point on each line it
// may arrive by to the node: the route is that stretch. And between 80
// seeded pairs of junctions, the route between their positions costs what
// the plain Dijkstra over the turn-expanded graph finds between the nodes
// (priced with the finder's own line and turn costs, no tie to a line).
TEST_F(OsmReferenceRoutes, PointsOnNodesSetOffAndArriveOverEveryLine) {
    TMonacoMap map(iRoot->Os("monaco"));
    ASSERT_TRUE(map.iOpen);
    CData& data = map.iData;
    struct TStretch {
        TPoint iFrom, iTo;
        int32_t iMetres, iNode, iOther;
        bool iArriving;
    };
    std::vector<TStretch> stretches;
    std::vector<int32_t> junctions;
    std::mt19937 random(5103);
    for (int32_t tries = 0; tries < 20000 && junctions.size() < 150; ++tries) {
        const int32_t n = int32_t(random() % data.NodeCount());
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!data.ReadNode(n, &rec)) continue;
        const int32_t count = data.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 3 || std::find(junctions.begin(), junctions.end(), n) != junctions.end()) continue;
        bool leave = false, arrive = false;
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t f = SearchLineFlags(data, lines[k]);
            if ((lines[k].iClass & 0xF) > 7 || (f & 0x18) == 0x18 || (f & KSearchLineAccessOnly)) continue;
            leave |= !(f & KSearchLineNoForward);
            arrive |= !(f & KSearchLineNoBackward);
            if (lines[k].iLength < 40) continue;
            const int32_t along = std::min(66, lines[k].iLength - 10);
            TPoint on;
            data.PointAlongLineById(&on, n, lines[k].iTo, along);
            // Only where the point lies on the line itself (not where a
            // bridge or a road alongside is nearer).
            TSearchPoint snapped;
            if (SnapToLine(data, on, 500, snapped) != 0 ||
                std::minmax(snapped.iFirst, snapped.iSecond) != std::minmax(n, lines[k].iTo))
                continue;
            const TPoint node(rec.iX, rec.iY);
            if (!(f & KSearchLineNoForward)) stretches.push_back({node, on, along, n, lines[k].iTo, false});
            if (!(f & KSearchLineNoBackward)) stretches.push_back({on, node, along, n, lines[k].iTo, true});
        }
        if (leave && arrive) junctions.push_back(n);
    }
    int32_t leaving = 0, arriving = 0;
    for (const TStretch& s : stretches) {
        const TRun run = Route(s.iFrom, s.iTo, 0);
        const std::string what = std::string(s.iArriving ? "to node " : "from node ") + std::to_string(s.iNode) +
                                 (s.iArriving ? " from " : " along to ") + std::to_string(s.iOther) + ", " +
                                 std::to_string(s.iMetres) + " m";
        EXPECT_EQ(run.iExit, 0) << what << "\n" << run.iOutput;
        EXPECT_LE(run.iMetres, s.iMetres + 5) << what << "\n" << run.iOutput;
        (s.iArriving ? arriving : leaving) += run.iExit == 0 && run.iMetres <= s.iMetres + 5;
    }
    std::printf("[ Monaco   ] points on nodes: %d of %d stretches set off along, %d arrived over\n", leaving + arriving,
                int32_t(stretches.size()), arriving);
    EXPECT_GT(leaving, 150);
    EXPECT_GT(arriving, 150);

    // Against the reference, with the charges it cannot know (those that
    // look back along the search tree) and the search's shortcuts off.
    CRouteSettings routeSettings(&data);
    TRouteSearchSettings settings;
    routeSettings.FillSearchSettings(settings);
    CRouteFinder finder(data.BlockPool());
    ASSERT_EQ(finder.Init(data, settings), 0);
    TSearchSwitches& exact = finder.Switches();
    exact.iUTurnThroughLinks = exact.iRampPenalty = exact.iPruning = exact.iHierarchy = exact.iRelaxation = 0;
    exact.iPlainCost = 1;
    int32_t pairs = 0, onLines = 0;
    test::TReferenceRoads roads(data);
    for (size_t i = 0; i + 1 < junctions.size() && pairs < 80; i += 1) {
        const int32_t a = junctions[i], b = junctions[(i * 7 + 3) % junctions.size()];
        if (a == b) continue;
        const uint32_t reference = test::ReferenceCost(finder, roads, a, b);
        if (reference == test::KNone) continue;
        TSearchPoint from, to;
        TNodeRec ra, rb;
        ASSERT_TRUE(data.ReadNode(a, &ra) && data.ReadNode(b, &rb));
        ASSERT_EQ(SnapToLine(data, TPoint(ra.iX, ra.iY), 500, from), 0);
        ASSERT_EQ(SnapToLine(data, TPoint(rb.iX, rb.iY), 500, to), 0);
        onLines += from.iKind == TSearchPoint::KOnLine && to.iKind == TSearchPoint::KOnLine;
        ++pairs;
        ASSERT_EQ(test::RunSearch(finder, from, to), CRouteFinder::KFound) << a << " -> " << b;
        EXPECT_EQ(finder.RouteCost(), reference) << "node " << a << " -> " << b;
        EXPECT_EQ(finder.Roads().front() & 0x0FFFFFFF, uint32_t(a));
        EXPECT_EQ(finder.Roads().back() & 0x0FFFFFFF, uint32_t(b));
    }
    EXPECT_EQ(pairs, 80);
    EXPECT_EQ(onLines, pairs);  // every point was put on a line, as on the map
}

// Two points a metre apart on one two-way line, each way, on every tenth
// such line of the compiled map (at least 30 m, classes 0 to 7): the route is
// the metre between them, never a loop round the block nor a refusal; where
// the two land on one place of the line the route is there already (no
// length). And the same map point given twice is arrived at once.
TEST_F(OsmReferenceRoutes, PointsAMetreApartOnOneLine) {
    TMonacoMap map(iRoot->Os("monaco"));
    ASSERT_TRUE(map.iOpen);
    CData& data = map.iData;
    struct TPair {
        TPoint iA, iB;
        int32_t iFirst, iSecond;
    };
    std::vector<TPair> pairs;
    int32_t seen = 0;
    for (int32_t n = 0; n < int32_t(data.NodeCount()); ++n) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!data.ReadNode(n, &rec)) continue;
        const int32_t count = data.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t f = SearchLineFlags(data, lines[k]);
            if (lines[k].iTo < n || (lines[k].iClass & 0xF) > 7 || lines[k].iLength < 30 || (f & 0x18) != 0 ||
                (f & KSearchLineAccessOnly) || seen++ % 10 != 0)
                continue;
            TPair p{{}, {}, n, lines[k].iTo};
            data.PointAlongLineById(&p.iA, n, lines[k].iTo, lines[k].iLength / 3);
            data.PointAlongLineById(&p.iB, n, lines[k].iTo, lines[k].iLength / 3 + 1);
            pairs.push_back(p);
        }
    }
    ASSERT_GT(pairs.size(), 60u);
    int32_t direct = 0, arrived = 0;
    for (const TPair& p : pairs) {
        for (int32_t way = 0; way < 2; ++way) {
            const TRun run = Route(way ? p.iB : p.iA, way ? p.iA : p.iB, 0);
            const std::string what = "line " + std::to_string(p.iFirst) + "-" + std::to_string(p.iSecond) +
                                     (way ? ", back" : ", ahead") + "\n" + run.iOutput;
            EXPECT_EQ(run.iExit, 0) << what;
            EXPECT_GE(run.iMetres, 0) << what;
            EXPECT_LE(run.iMetres, 3) << what;
            direct += run.iExit == 0 && run.iMetres >= 0 && run.iMetres <= 3;
            arrived += run.iExit == 0 && run.iMetres == 0;
        }
    }
    std::printf("[ Monaco   ] a metre apart on %d two-way lines: %d of %d routes the metre between (%d there "
                "already)\n",
                int32_t(pairs.size()), direct, int32_t(pairs.size() * 2), arrived);
    const TRun same = Route(pairs[0].iA, pairs[0].iA, 0);
    EXPECT_EQ(same.iExit, 0) << same.iOutput;
    EXPECT_EQ(same.iMetres, 0) << same.iOutput;
}

}  // namespace
