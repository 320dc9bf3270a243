// Where a run sets off: turning round against the start's heading, the side
// of the road the start lies on, the clock of the first labels, a whole street
// as the start, the leg's straight distance from a start with a heading, and
// where a route to the closest point begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "routing/search/RouteFinder.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_origin_test {

namespace {

using test::AtNode;
using test::Letters;
using test::OnLine;
using test::RunSearch;

struct TRun {
    int32_t iResult = 0;
    std::string iRoads;
    uint32_t iCost = 0;
    int32_t iTime = 0;
    TSearchPoint iReached;
};

TRun Plan(test::TFixtureMapData& aMap, int32_t aForward, const TSearchPoint& aFrom, const TSearchPoint& aTo) {
    TRouteSearchSettings settings;
    CRouteFinder finder(aMap.Data().BlockPool());
    TRun run;
    if (finder.Init(aMap.Data(), settings) != 0) return run;
    finder.Switches().iForwardSearch = aForward;
    run.iResult = RunSearch(finder, aFrom, aTo);
    run.iRoads = Letters(aMap, finder.Roads());
    run.iCost = finder.RouteCost();
    run.iTime = finder.RouteTime();
    run.iReached = finder.ReachedTarget();
    return run;
}

// A start facing a dead end 1 km away turns round where it stands, at the
// charge of a U-turn (second unit x U-turn factor: 5 x 100 x 24); the route
// then covers the start's whole line from the node ahead, and begins at that
// node, named after the line.
TEST(RouteFinderOrigin, SettingOffAgainstTheHeading) {
    test::TFixtureMapData map(R"(
        a                   b   c
    )", "ab residential name=Long Lane\nbc residential name=Short Way\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TRun towards = Plan(map, 1, OnLine(map, 'a', 'b', 1), AtNode(map, 'c'));
    ASSERT_EQ(towards.iResult, CRouteFinder::KFound);
    EXPECT_EQ(towards.iRoads, "abc");
    EXPECT_EQ(towards.iReached.iKind, TSearchPoint::KOnLine);
    const TRun either = Plan(map, 1, OnLine(map, 'a', 'b', 0), AtNode(map, 'c'));
    EXPECT_EQ(either.iRoads, "abc");
    EXPECT_EQ(either.iCost, towards.iCost);

    const TRun facingDeadEnd = Plan(map, 1, OnLine(map, 'a', 'b', -1), AtNode(map, 'c'));
    ASSERT_EQ(facingDeadEnd.iResult, CRouteFinder::KFound);
    EXPECT_EQ(facingDeadEnd.iRoads, "babc");
    EXPECT_EQ(facingDeadEnd.iCost, towards.iCost + 12000u);
    EXPECT_EQ(facingDeadEnd.iReached.iKind, TSearchPoint::KNode);
    EXPECT_EQ(facingDeadEnd.iReached.iNode, map.NodeId('b'));
    EXPECT_EQ(facingDeadEnd.iReached.iTitle, "Long Lane");
}

// A start or destination that records its side of the road: on a road below
// class 7 the way that has to cross the road costs 12 turn units (12 x 300)
// more; which way that is depends on the traffic side at the point.
TEST(RouteFinderOrigin, CrossingTheRoad) {
    const char* const KGrid = R"(
        a   b   c
    )";
    const char* const KWays = "ab residential\nbc service\n";
    test::TFixtureMapData right(KGrid, KWays);
    ASSERT_TRUE(right.IsOpen()) << right.Error();
    mapwriter::TFixtureOptions london;
    london.iOriginX = -12000;
    london.iOriginY = 5150000;
    test::TFixtureMapData left(KGrid, KWays, london);
    ASSERT_TRUE(left.IsOpen()) << left.Error();
    ASSERT_EQ(left.Data().IsLeftHandTraffic(TPoint(left.Node('a').iX, left.Node('a').iY)), 1);
    // The side is seen travelling from the line's first letter to its second:
    // 1 right, 2 left.
    struct TCase {
        const char* iWhat;
        test::TFixtureMapData* iMap;
        int32_t iForward;
        char iFirst, iSecond;  // the located point's line
        int32_t iSide;
        char iNode;     // the other route point
        bool iStartOnLine;  // the point on the line is the departure
        uint32_t iExtra;
    };
    const TCase cases[] = {
        {"right-hand traffic, on the right, driving on", &right, 1, 'a', 'b', 1, 'b', true, 0},
        {"right-hand traffic, on the right, driving back", &right, 1, 'a', 'b', 1, 'a', true, 3600},
        {"right-hand traffic, on the left, driving on", &right, 1, 'a', 'b', 2, 'b', true, 3600},
        {"right-hand traffic, on the left, driving back", &right, 1, 'a', 'b', 2, 'a', true, 0},
        {"left-hand traffic, on the right, driving on", &left, 1, 'a', 'b', 1, 'b', true, 3600},
        {"left-hand traffic, on the right, driving back", &left, 1, 'a', 'b', 1, 'a', true, 0},
        {"left-hand traffic, on the left, driving on", &left, 1, 'a', 'b', 2, 'b', true, 0},
        {"left-hand traffic, on the left, driving back", &left, 1, 'a', 'b', 2, 'a', true, 3600},
        {"a destination on the right, coming from a", &right, 0, 'a', 'b', 1, 'a', false, 0},
        {"a destination on the right, coming from b", &right, 0, 'a', 'b', 1, 'b', false, 3600},
        {"a destination on the right, coming from b, left-hand traffic", &left, 0, 'a', 'b', 1, 'b', false, 0},
        {"a service road is crossed freely", &right, 1, 'b', 'c', 2, 'c', true, 0},
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData& m = *c.iMap;
        TSearchPoint sided = OnLine(m, c.iFirst, c.iSecond, 0);
        const TSearchPoint node = AtNode(m, c.iNode);
        const TRun plain = c.iStartOnLine ? Plan(m, c.iForward, sided, node) : Plan(m, c.iForward, node, sided);
        sided.iSide = c.iSide;
        const TRun run = c.iStartOnLine ? Plan(m, c.iForward, sided, node) : Plan(m, c.iForward, node, sided);
        ASSERT_EQ(run.iResult, CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(run.iRoads, plain.iRoads) << c.iWhat;
        EXPECT_EQ(run.iCost, plain.iCost + c.iExtra) << c.iWhat;
    }
}

// With speeds by the time of day the first labels carry their clock: the
// part of the start's line driven, and a followed route's later start.
TEST(RouteFinderOrigin, ClockOfTheFirstLabels) {
    test::TFixtureMapData map(R"(
        a   b   c   d   e
    )", "ab residential\nbc residential\ncd residential\nde residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CLineSpeedSettings& speeds = map.Data().LineSpeedSettings();
    speeds.iFeatureSwitch0 = speeds.iFeatureSwitch1 = 1;
    speeds.iDepartureTime = 1700000000;
    // 30 km/h: 12 hundredths of a second per metre.
    const int32_t perMetre = 12;
    const auto metres = [&](char aFrom, char aTo) {
        const TNodeRec a = map.Node(aFrom), b = map.Node(aTo);
        return MapDistance(TPoint(a.iX, a.iY), TPoint(b.iX, b.iY));
    };
    TRouteSearchSettings settings;
    {
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        const TSearchPoint from = OnLine(map, 'a', 'b', 1);
        ASSERT_EQ(RunSearch(finder, from, AtNode(map, 'e')), CRouteFinder::KFound);
        ASSERT_EQ(finder.Forward(), 1);
        EXPECT_NEAR(finder.RouteTime(), (from.iPart[1] + metres('b', 'e')) * perMetre, 3 * 12);
    }
    // Followed from a minute after the departure time: the run sets off on
    // the line b-c.
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    const std::vector<TRoadID> stretch = test::RoadsOf(map, "abcde");
    CRouteRoads* follow = CRouteRoads::New(stretch.data(), int32_t(stretch.size()));
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(finder.BeginWithFollow(follow, 0, AtNode(map, 'a'), AtNode(map, 'e'), nullptr, 0, nullptr, 3,
                                     speeds.iDepartureTime + 60),
              0);
    follow->Release();
    int32_t r = 0;
    while ((r = finder.Step(nullptr, nullptr, nullptr)) == CRouteFinder::KRunning) {
    }
    ASSERT_EQ(r, CRouteFinder::KFound);
    EXPECT_EQ(Letters(map, finder.Roads()), "abcde");
    EXPECT_NEAR(finder.RouteTime(), 6000 + metres('b', 'e') * perMetre, 3 * 12);
}

// A whole street as the start: each of its lines gives labels at its ends
// that hang off the node they come from, so the route shows the line it sets
// off on and the turns the map forbids off that line hold.
TEST(RouteFinderOrigin, SettingOffFromAWholeStreet) {
    const char* const KGrid = R"(
        a   b   c   e
                |   |
                d---f
    )";
    const std::string ways = "ab residential name=Mill Lane\nbc residential name=Mill Lane\n"
                             "cd residential\nce residential\nef residential\nfd residential\n";
    struct TCase {
        const char* iWhat;
        std::string iWays;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"the turn from b-c into c-d is forbidden: round by e and f", ways + "bcd restriction=no_right_turn\n",
         "bcefd"},
        {"without the restriction straight into c-d", ways, "bcd"},
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData map(KGrid, c.iWays);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        TSearchPoint street = OnLine(map, 'a', 'b', 0);
        street.iKind = TSearchPoint::KStreet;
        for (char l : std::string("abc")) street.iNodes.push_back(map.NodeId(l));
        const TRun run = Plan(map, 1, street, AtNode(map, 'd'));
        ASSERT_EQ(run.iResult, CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(run.iRoads, c.iRoads) << c.iWhat;
    }
}

// The leg is measured from where a start with a heading sets off: the node
// ahead; without a heading from the point itself.
TEST(RouteFinderOrigin, LegMeasuredFromTheNodeAhead) {
    test::TFixtureMapData map(R"(
        a   b   c
    )", "ab residential\nbc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TNodeRec c = map.Node('c');
    struct TCase {
        int32_t iDirection;
        char iFrom;  // 0: the point itself
    };
    const TCase cases[] = {{1, 'b'}, {-1, 'a'}, {0, 0}};
    for (const TCase& k : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = 1;
        const TSearchPoint from = OnLine(map, 'a', 'b', k.iDirection);
        ASSERT_EQ(finder.Begin(from, AtNode(map, 'c'), nullptr, 0), 0);
        int32_t remaining = 0;
        ASSERT_EQ(finder.Step(nullptr, &remaining, nullptr), CRouteFinder::KRunning);
        TPoint start = from.iPoint;
        if (k.iFrom) start = TPoint(map.Node(k.iFrom).iX, map.Node(k.iFrom).iY);
        // The leg's distance and the run's summed distance, each + 1.
        EXPECT_EQ(remaining, 2 * (MapDistance(start, TPoint(c.iX, c.iY)) + 1)) << k.iDirection;
    }
}

}  // namespace

namespace {

// A route point on the line from one letter to the next, aMetres from the
// first along it (the drawn lines are straight).
TSearchPoint Along(test::TFixtureMapData& aMap, char aFirst, char aSecond, int32_t aMetres) {
    TSearchPoint p = OnLine(aMap, aFirst, aSecond, 0);
    p.iPart[0] = aMetres;
    p.iPart[1] = aMap.Line(aFirst, aSecond).iLength - aMetres;
    const TNodeRec a = aMap.Node(aFirst), b = aMap.Node(aSecond);
    const int32_t length = aMap.Line(aFirst, aSecond).iLength;
    p.iPoint = TPoint(a.iX + int32_t(int64_t(b.iX - a.iX) * aMetres / length),
                      a.iY + int32_t(int64_t(b.iY - a.iY) * aMetres / length));
    return p;
}

}  // namespace

// Both route points on one line: the start's line stays open to the search,
// so the route runs along it to a destination ahead (on a two-way or a
// one-way street), back along it to one behind, and round the block to one
// behind on a one-way street. The shortest route (route type 1) costs the
// metres driven.
TEST(RouteFinderOrigin, BothPointsOnOneLine) {
    test::TFixtureMapData map(R"(
        a-----------b
        |           |
        c-----------d
    )", "ab residential\ncd residential oneway\nac residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const int32_t ab = map.Line('a', 'b').iLength, ac = map.Line('a', 'c').iLength, cd = map.Line('c', 'd').iLength;
    struct TCase {
        const char* iWhat;
        TSearchPoint iFrom, iTo;
        const char* iRoads;
        uint32_t iMetres;
    };
    const TCase cases[] = {
        {"61 m ahead on a two-way street", Along(map, 'a', 'b', 20), Along(map, 'a', 'b', 81), "ab", 61},
        {"1 m ahead", Along(map, 'a', 'b', 600), Along(map, 'a', 'b', 601), "ab", 1},
        {"61 m behind on a two-way street", Along(map, 'a', 'b', 81), Along(map, 'a', 'b', 20), "ba", 61},
        // Ahead along a one-way line the destination becomes the node ahead
        // before the search runs: the route drives on to d.
        {"ahead on a one-way street", Along(map, 'c', 'd', 200), Along(map, 'c', 'd', 800), "cd",
         uint32_t(cd - 200)},
        {"behind on a one-way street: round the block", Along(map, 'c', 'd', 800), Along(map, 'c', 'd', 200),
         "cdbacd", uint32_t(ab - 800 + ac + ab + ac + 200)},
    };
    for (const TCase& c : cases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            TRouteSearchSettings settings;
            settings.iRouteType = 1;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            const int32_t r = RunSearch(finder, c.iFrom, c.iTo);
            const std::string how = std::string(c.iWhat) + (forward ? ", searched from the start" : "");
            EXPECT_EQ(r, CRouteFinder::KFound) << how;
            if (r != CRouteFinder::KFound) continue;
            EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << how;
            EXPECT_NEAR(double(finder.RouteCost()), double(c.iMetres), 2.0) << how;
        }
    }
}

}  // namespace route_finder_origin_test
