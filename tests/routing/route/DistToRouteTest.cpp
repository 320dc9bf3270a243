// The distance from a point to the route: on a route line, over side roads
// to the route within the bound, and beyond it; the target rectangle
// around the reference node; the fixed open list; and the thinning of the
// candidate lines near the point (a divided road, a fork, one road through
// a node, a motorway above a street).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "routing/route/DistToRoute.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/planning/PlanningTestSupport.h"
#include "tools/planrun/PlanRun.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace dist_to_route_test {

namespace {

// 100 m grid: the route a-e along Main Street, a side road from b to g.
const char* const KGrid = R"(
a---b---c---d---e
    |
    f---g
        |
        h
)";
const char* const KWays =
    "ab residential name=Main Street\nbc residential name=Main Street\n"
    "cd residential name=Main Street\nde residential name=Main Street\n"
    "bf residential\nfg residential\ngh residential\n";

class DistanceToRoute : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        std::string error;
        ASSERT_EQ(iEnv.Open(iMap.OsPath(), error), 0) << error;
        iEnv.PutVehicleAt(Point('a'));
        iEnv.Handler().PlanToDestination(planningtest::NodePlace(iMap, 'e'));
        iEnv.RunUntilIdle();
        ASSERT_EQ(iEnv.Route()->NodeCount(), 5);
    }
    TPoint Point(char aLetter) { return planningtest::LetterPoint(iMap, aLetter); }
    // The point a fraction t of the way from one letter to another.
    TPoint Between(char aFrom, char aTo, double aT) {
        const TPoint a = Point(aFrom), b = Point(aTo);
        return TPoint(a.x + int32_t((b.x - a.x) * aT), a.y + int32_t((b.y - a.y) * aT));
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    planrun::CPlanRunEnvironment iEnv;
};

TEST_F(DistanceToRoute, OnTheRouteOverSideRoadsAndBeyondTheBound) {
    CRoute& route = *iEnv.Route();
    const int32_t total = route.GetTotalLength();
    const int32_t atB = route.Node(1).iLength, atC = route.Node(2).iLength;
    ASSERT_NEAR(atB, 400, 10);
    struct TCase {
        const char* iWhat;
        TPoint iPoint;
        int32_t iMax;
        int32_t iDistance;   // -1: not within the bound
        int32_t iNode;       // the route node reached
        int32_t iRemaining;  // metres of route left from there
    };
    const TCase KCases[] = {
        // Half way along b-c: on the route line itself, its node b; the
        // half to c and the route after c.
        {"on b-c", Between('b', 'c', 0.5), 1000, 0, 1, (atC - atB) / 2 + total - atC},
        // Half way along b-f (200 m long): 100 m back to b.
        {"on b-f", Between('b', 'f', 0.5), 1000, 100, 1, total - atB},
        // g: 400 m to f and 200 m to b.
        {"at g", Point('g'), 1000, 600, 1, total - atB},
        {"at g, bound 500", Point('g'), 500, -1, -1, -1},
        // h: 200 m more.
        {"at h, bound 700", Point('h'), 700, -1, -1, -1},
        {"at h, bound 900", Point('h'), 900, 800, 1, total - atB},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        int32_t node = -1, remaining = -1;
        const int32_t d = route.DistanceToRoute(c.iPoint, Point('a'), 0, c.iMax, &node, &remaining);
        EXPECT_NEAR(d, c.iDistance, c.iDistance > 0 ? 10 : 0);
        if (c.iDistance < 0) continue;
        EXPECT_EQ(node, c.iNode);
        EXPECT_NEAR(remaining, c.iRemaining, 5);
    }
}

TEST_F(DistanceToRoute, TheTargetAreaAroundTheReferenceNode) {
    CDistToRouteFinder finder;
    ASSERT_EQ(finder.SetMap(&iEnv.Data()), 0);
    ASSERT_EQ(finder.SetRoute(iEnv.Route()), 1);
    // From node 0 the walk back adds nothing but the first node; the walk
    // forward from the next node (b) ends 150 m on along b-c (400 m long).
    finder.SetTargetArea(Point('a'), 0, 150);
    const TRect& r = finder.TargetArea();
    EXPECT_EQ(r.left, Point('a').x);
    EXPECT_NEAR(r.right, Between('b', 'c', 0.375).x, 3);
    EXPECT_EQ(r.top, Point('a').y);
    EXPECT_EQ(r.bottom, Point('a').y);
    // From d both ways: 150 m back along c-d, on to e (the last node).
    finder.SetTargetArea(Point('d'), 3, 150);
    EXPECT_NEAR(finder.TargetArea().left, Between('d', 'c', 0.375).x, 3);
    EXPECT_EQ(finder.TargetArea().right, Point('e').x);
}

TEST(DistanceToRouteHeap, TheFullOpenListDropsNewEntriesAndGivesTheSmallestFirst) {
    CDistToRouteFinder finder;
    for (int32_t k = 0; k < CDistToRouteFinder::KHeapCapacity + 1; ++k) {
        const int32_t estimate = (k * 7919) % 1000;
        finder.Push(CDistToRouteFinder::TEntry{uint32_t(k), 0, estimate, 0, 0});
    }
    EXPECT_EQ(finder.HeapCount(), CDistToRouteFinder::KHeapCapacity);
    EXPECT_EQ(finder.Dropped(), 1);
    CDistToRouteFinder::TEntry e{};
    int32_t previous = -1, popped = 0;
    while (finder.Pop(e)) {
        EXPECT_GE(e.iEstimate, previous);
        previous = e.iEstimate;
        ++popped;
    }
    EXPECT_EQ(popped, CDistToRouteFinder::KHeapCapacity);
}

// ---- the candidate lines near the point, thinned

struct TThinCase {
    const char* iWhat;
    const char* iGrid;
    const char* iWays;
    char iFrom, iTo;  // the point lies a fraction iT of the way from iFrom to iTo
    double iT;
    // The candidates kept and dropped, each by its line's two letters (in
    // either order).
    std::vector<std::string> iKept;
    std::vector<std::string> iDropped;
};

TEST(DistanceToRouteCandidates, ThinningTable) {
    // 10 m grid.
    const TThinCase KCases[] = {
        // Two halves of a divided road 20 m apart. Between them both are
        // searched from; 25 m outside the nearer one, the farther one's
        // point lies closer to the nearer one's than to the point.
        {"divided road, between", R"(
p--------------------q
x
s--------------------r
)", "pq primary oneway dual_carriageway=yes\nrs primary oneway dual_carriageway=yes\n", 'x', 'r', 0.03, {"pq", "rs"}, {}},
        {"divided road, outside", R"(
y


p--------------------q

s--------------------r
)", "pq primary oneway dual_carriageway=yes\nrs primary oneway dual_carriageway=yes\n", 'y', 'q', 0.17, {"pq"}, {"rs"}},
        // Two one-way roads forking at f, 130 degrees apart: the point on
        // the bisector lies nearer each than their points lie to each
        // other, but a fork is two roads.
        {"fork", R"(
        g



e-----f   z



        h
)", "ef primary oneway\nfg primary oneway\nfh primary oneway\n", 'f', 'z', 0.5, {"fg", "fh"}, {}},
        // The point on n, where Main Street goes straight on: its two
        // lines are one road; the side road stays.
        {"straight through a node", R"(
m--------n--------o
         |
         t
)", "mno residential name=Main Street\nnt residential\n", 'n', 'n', 0.0, {"nt"}, {}},
        // A motorway 10 m beside a street: the street is nearer, the
        // motorway dropped; the other way round both stay.
        {"motorway beside the street", R"(
u--------------------v
w--------------------X
)", "uv residential\nwX motorway oneway\n", 'u', 'X', 0.3, {"uv"}, {"wX"}},
        {"street beside the motorway", R"(
u--------------------v
w--------------------X
)", "uv residential\nwX motorway oneway\n", 'w', 'v', 0.3, {"uv", "wX"}, {}},
        // A street 30 m away from one the point is 3 m from: too far.
        {"far", R"(
u--------------------v


w--------------------X
)", "uv residential\nwX residential\n", 'u', 'X', 0.1, {"uv"}, {"wX"}},
    };
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    for (const TThinCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        test::TFixtureMapData map(c.iGrid, c.iWays, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const auto& from = map.Map().iPoints.at(c.iFrom);
        const auto& to = map.Map().iPoints.at(c.iTo);
        const TPoint point(from.first + int32_t((to.first - from.first) * c.iT),
                           from.second + int32_t((to.second - from.second) * c.iT));
        CDistToRouteFinder finder;
        finder.SetMap(&map.Data());
        TRouteCandidate candidates[4];
        const int32_t count = finder.FindCandidateLines(point, 100, candidates);
        ASSERT_GT(count, 0);
        auto name = [&](const TRouteCandidate& aC) {
            std::string letters;
            for (const auto& [letter, id] : map.Map().iNodes) {
                if (id == aC.iPoint.iFirst) letters.insert(letters.begin(), letter);
                if (id == aC.iPoint.iSecond) letters.push_back(letter);
            }
            return letters;
        };
        auto find = [&](const std::string& aLine) -> const TRouteCandidate* {
            for (int32_t k = 0; k < count; ++k) {
                const std::string n = name(candidates[k]);
                if (n == aLine || n == std::string(aLine.rbegin(), aLine.rend())) return &candidates[k];
            }
            return nullptr;
        };
        for (const std::string& line : c.iKept) {
            const TRouteCandidate* k = find(line);
            ASSERT_NE(k, nullptr) << line;
            EXPECT_TRUE(k->iKeep) << line;
        }
        for (const std::string& line : c.iDropped) {
            const TRouteCandidate* k = find(line);
            ASSERT_NE(k, nullptr) << line;
            EXPECT_FALSE(k->iKeep) << line;
        }
        if (std::string(c.iWhat) == "straight through a node") {
            // Of m-n and n-o exactly one is kept.
            const TRouteCandidate* mn = find("mn");
            const TRouteCandidate* no = find("no");
            ASSERT_TRUE(mn && no);
            EXPECT_NE(mn->iKeep, no->iKeep);
        }
    }
}

}  // namespace

}  // namespace dist_to_route_test
