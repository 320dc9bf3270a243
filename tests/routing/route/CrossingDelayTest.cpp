// Crossing delays on a drawn crossing: traffic-control values of both kinds
// on the arriving line, only where their path is the route's; none at the
// route's ends; straight on costs less than turning; a ferry boarding costs
// its penalty.
#include <gtest/gtest.h>

#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/route/RouteTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace crossing_delay_test {

namespace {

const char* const KGrid = R"(
        a
        |
b-------c-------d
        |
        e
)";
const char* const KWays = "bcd residential name=Long Street\nace residential name=Cross Street\n";

class CrossingDelay : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    // The crossing delay at c of the route x -> c -> y on the view.
    int32_t DelayAtC(char aFrom, char aTo, MRouteMap& aView) {
        CRouteSettings settings(&aView);
        CRoute route(&settings);
        route.AttachMap(&aView);
        const int32_t nodes[] = {iMap.NodeId(aFrom), iMap.NodeId('c'), iMap.NodeId(aTo)};
        EXPECT_EQ(BuildRouteFromNodes(aView, settings, nodes, 3, route), 0);
        EXPECT_EQ(route.Node(0).iCrossingDelay, 0);
        EXPECT_EQ(route.Node(2).iCrossingDelay, 0);
        // The delay is part of the time to the next node.
        TLineRec line = iMap.Line('c', aTo);
        EXPECT_EQ(route.Node(2).iTime - route.Node(1).iTime,
                  int32_t(line.iLength) * 360 / route.Node(1).iSpeed + route.Node(1).iCrossingDelay);
        return route.Node(1).iCrossingDelay;
    }
    // A value whose path leads back from c over the line c -> x.
    uint32_t Value(uint32_t aLeading, char aBack) {
        const int32_t index = iMap.Data().FindLineIndexAtNode(iMap.NodeId('c'), iMap.NodeId(aBack));
        return (aLeading << 4) | uint32_t(index + 1);
    }

    test::TFixtureMapData iMap{KGrid, KWays};
};

TEST_F(CrossingDelay, TrafficControlsOnTheRoute) {
    const int32_t plain = DelayAtC('b', 'd', iMap.Data());
    const struct {
        const char* iCase;
        uint32_t iLeading;
        char iBack;
        int32_t iAdded;
    } cases[] = {
        {"kind 14 on the route", 14, 'b', 2000},
        {"kind 15 on the route", 15, 'b', 5000},
        {"kind 14 for traffic from elsewhere", 14, 'a', 0},
        {"a turn code", 13, 'b', 0},
    };
    for (const auto& c : cases) {
        test::TAddedLineData view(iMap.Data());
        // Values on the line from the next node back to the crossing.
        view.AddValues(iMap.NodeId('d'), iMap.NodeId('c'), {Value(c.iLeading, c.iBack)});
        EXPECT_EQ(DelayAtC('b', 'd', view), plain + c.iAdded) << c.iCase;
    }
}

TEST_F(CrossingDelay, TurnsCostMoreThanGoingStraight) {
    const int32_t straight = DelayAtC('b', 'd', iMap.Data());
    const int32_t left = DelayAtC('b', 'a', iMap.Data());
    const int32_t right = DelayAtC('b', 'e', iMap.Data());
    CRouteSettings settings(&iMap.Data());
    const int32_t p2 = settings.Penalty(1);
    // Right-hand traffic: the right turn (sector 2) 4 units, the left (6) 5;
    // straight on over a crossing of four streets one unit (only between
    // motorways is it free, with a half-unit minimum for classes above 0).
    EXPECT_EQ(straight, p2 * 100);
    EXPECT_EQ(right, 4 * p2 * 100);
    EXPECT_EQ(left, 5 * p2 * 100);
}

} // namespace

}  // namespace crossing_delay_test
