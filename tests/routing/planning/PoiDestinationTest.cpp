// The point-of-interest destination: the along-route search's detour limit
// on a motorway (the ramps to the nearest through road added), its cost
// estimate, the cheapest point ahead taken and a point behind never, and
// the plan that falls back to the closest point when nothing lies ahead.
#include <gtest/gtest.h>

#include <string>

#include "routing/PoiDestination.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/planning/PlanningTestSupport.h"
#include "tools/planrun/PlanRun.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_destination_test {

namespace {

using planrun::CPlanRunEnvironment;

class PoiDestination : public testing::Test {
protected:
    // Plans kind 1 from aFrom to aTo on the map and puts the car at aCar.
    void Plan(test::TFixtureMapData& aMap, CPlanRunEnvironment& aEnv, char aFrom, char aTo, char aCar) {
        ASSERT_TRUE(aMap.IsOpen()) << aMap.Error();
        std::string error;
        ASSERT_EQ(aEnv.Open(aMap.OsPath(), error), 0) << error;
        aEnv.PutVehicleAt(Point(aMap, aFrom));
        aEnv.Handler().PlanToDestination(planningtest::NodePlace(aMap, aTo));
        aEnv.RunUntilIdle();
        ASSERT_GE(aEnv.Route()->NodeCount(), 3);
        aEnv.PutVehicleAt(Point(aMap, aCar));
    }
    static TPoint Point(test::TFixtureMapData& aMap, char aLetter) { return planningtest::LetterPoint(aMap, aLetter); }
};

TEST_F(PoiDestination, OnAMotorwayTheRampsToTheNearestThroughRoadWidenTheDetour) {
    // 100 m grid: a motorway a-b-c, an exit ramp b-d to the primary road d-e.
    test::TFixtureMapData map(R"(
a-------b-------c
          d---e
)", "ab motorway oneway\nbc motorway oneway\nbd motorway_link oneway\nde primary\n");
    CPlanRunEnvironment env;
    Plan(map, env, 'a', 'c', 'a');
    CRoute& route = *env.Route();
    const int32_t total = route.GetTotalLength();
    const int32_t ramp = map.Line('b', 'd').iLength;
    ASSERT_GT(ramp, 100);
    CPoiBestDestOnRoute search;
    CPoiPointList none;
    // The car at the start: the next node b is 800 m on; the way off the
    // motorway there runs over the ramp.
    ASSERT_EQ(search.SetUp(env.Finder(), env.Data(), Point(map, 'a'), route, total, 0, 1, &none), 1);
    EXPECT_NEAR(search.DetourLimit(), 1500 + route.Node(1).iLength + ramp, 2);
    ASSERT_EQ(search.SetUp(env.Finder(), env.Data(), Point(map, 'a'), route, total, 0, 0, &none), 1);
    EXPECT_EQ(search.DetourLimit(), 1500);
    // Without a road distance: the part ahead, twice the way off, 5,000,
    // less 4,000 without the allowance; short of the next node, twice what
    // is missing to it on top.
    const int32_t toNext = route.Node(1).iLength + ramp;
    EXPECT_EQ(search.EstimatedCost(800, total - 3000), 3000 + 1600 + 5000 - 4000);
    EXPECT_NEAR(search.EstimatedCost(800, total - 500), 500 + 1600 + 1000 + (toNext - 500) * 2, 4);
}

// 100 m grid: North Street a-d, a side street c-e; f beside a.
const char* const KGrid = R"(
f
a---b---c---d
        |
        e
)";
const char* const KWays = "ab residential name=North Street\nbc residential name=North Street\n"
                          "cd residential name=North Street\nce residential\n";

TEST_F(PoiDestination, TheCheapestPointAheadIsTakenAndAPointBehindNever) {
    test::TFixtureMapData map(KGrid, KWays);
    CPlanRunEnvironment env;
    Plan(map, env, 'a', 'd', 'b');
    CRoute& route = *env.Route();
    const int32_t total = route.GetTotalLength();
    const int32_t atB = route.Node(1).iLength, atC = route.Node(2).iLength;
    CPoiPointList points;
    points.Add(0, Point(map, 'f'), "behind");
    points.Add(0, Point(map, 'e'), "ahead");
    CPoiBestDestOnRoute search;
    // The car on b-c: the route ahead is what remains from b.
    ASSERT_EQ(search.SetUp(env.Finder(), env.Data(), Point(map, 'b'), route, total - atB, 1, 0, &points), 1);
    int32_t cursor = 0;
    while (points.Scan(0, search, cursor, 100) == 0) {
    }
    const TPoiResult& r = search.Result();
    EXPECT_EQ(r.iKind, 1);
    EXPECT_EQ(r.iName, "ahead");
    EXPECT_EQ(r.iNode, 2);
    // 200 m up the side street, and the route from b to c.
    EXPECT_NEAR(r.iCost, 200 + (atC - atB), 10);

    // Only the point behind: nothing is taken.
    CPoiPointList behind;
    behind.Add(0, Point(map, 'f'), "behind");
    CPoiBestDestOnRoute second;
    ASSERT_EQ(second.SetUp(env.Finder(), env.Data(), Point(map, 'b'), route, total - atB, 1, 0, &behind), 1);
    cursor = 0;
    while (behind.Scan(0, second, cursor, 100) == 0) {
    }
    EXPECT_EQ(second.Result().iKind, 4);
    EXPECT_EQ(second.Result().iCost, 0x7FFFFFFF);
}

TEST_F(PoiDestination, NothingAheadFallsBackToTheClosestPoint) {
    test::TFixtureMapData map(KGrid, KWays);
    CPlanRunEnvironment env;
    Plan(map, env, 'a', 'd', 'b');
    ASSERT_EQ(env.Vehicle().iOnRoute, 1);
    env.Pois().Add(0, Point(map, 'f'), "behind");
    env.Handler().PlanToNearestPoi(0);
    env.RunUntilIdle();
    // The along-route search found nothing ahead; the closest search took
    // the point behind, and the route now ends beside it.
    EXPECT_EQ(env.Events().Milestones(2), "0,6,7,4,5,8,9,10");
    EXPECT_EQ(env.Events().RunKinds().size(), 2u);
    const TRoutePlace& destination = env.Route()->Destination();
    EXPECT_TRUE(destination.iNode == map.NodeId('a') || destination.iSecondNode == map.NodeId('a'))
        << destination.iNode << " " << destination.iSecondNode;
}

}  // namespace

}  // namespace poi_destination_test
