// Traffic and route planning on the Monaco map, through the traffic
// manager started on an open link with a scripted source: a closure decoded
// from a PXLR reference over a street of the planned route makes the next
// search go round it (and its avoid-list entry goes with the search); a jam
// on the route adds its delay to the route's arrival time, and the manager
// reports that delay ahead in whole minutes.
#include <gtest/gtest.h>

#include <set>

#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficOnRoute.h"

namespace {

// From the Port Hercule quay up to the casino.
const TPoint KFrom(741670, 4373110);
const TPoint KTo(742600, 4374000);

std::vector<int32_t> RouteNodes(const CRouteBase& aRoute) {
    std::vector<int32_t> nodes;
    for (int32_t k = 0; k < aRoute.NodeCount(); ++k) nodes.push_back(int32_t(aRoute.Node(k).iNodeId));
    return nodes;
}

bool Drives(const std::vector<int32_t>& aRoute, int32_t aA, int32_t aB) {
    for (size_t k = 0; k + 1 < aRoute.size(); ++k)
        if (aRoute[k] == aA && aRoute[k + 1] == aB) return true;
    return false;
}

// A stretch of the route in its middle: 3 lines whose nodes the route
// passes once, with at least 200 m of route before and after.
std::vector<int32_t> MiddleStretch(const CRouteBase& aRoute) {
    const std::vector<int32_t> nodes = RouteNodes(aRoute);
    const int32_t total = aRoute.GetTotalLength();
    for (int32_t k = int32_t(nodes.size()) / 3; k + 3 < int32_t(nodes.size()); ++k) {
        if (aRoute.Node(k).iLength < 200 || total - aRoute.Node(k + 3).iLength < 200) continue;
        return std::vector<int32_t>(nodes.begin() + k, nodes.begin() + k + 4);
    }
    return {};
}

class TrafficRouteMonaco : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iWorld.IsOpen()) << iWorld.Error();
        iWorld.StartTraffic();
        ASSERT_TRUE(iWorld.Manager().HasTmcTables()) << "traffic.dat beside the map";
        ASSERT_TRUE(iWorld.Manager().IsActive());
        ASSERT_NE(iWorld.Provider(), nullptr);
    }
    test::TVirtualTrafficClock iClock;
    test::TTrafficWorld iWorld;
};

TEST_F(TrafficRouteMonaco, AClosureOnTheRouteMakesTheSearchGoRoundIt) {
    ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
    const std::vector<int32_t> before = RouteNodes(*iWorld.Route());
    const int32_t timeBefore = iWorld.Route()->CurrentTime();
    const std::vector<int32_t> stretch = MiddleStretch(*iWorld.Route());
    ASSERT_EQ(stretch.size(), 4u);

    const std::vector<uint8_t> reference =
        test::PxlrBytes(test::PxlrPointsForPath(iWorld.Data(), stretch));
    iWorld.Deliver({test::PxlrEvent(0x2000001, KKindClosure, reference)});
    ASSERT_EQ(iWorld.Manager().IncidentCount(), 1);
    const CTrafficIncident& closure = *iWorld.Manager().IncidentAt(0);
    EXPECT_EQ(std::vector<int32_t>(closure.iNodes, closure.iNodes + closure.iNodeCount), stretch);
    EXPECT_EQ(closure.iKind, KKindClosure);
    EXPECT_EQ(iWorld.Manager().UpdateGeneration(), 2);
    // The route planned before lays the closure on its elements.
    EXPECT_EQ(iWorld.Manager().CountIncidentsOnRoute(), 1);
    EXPECT_EQ(iWorld.Manager().IsRoadClosedAhead(), 1);
    // A closure has no speed to drive it at: it adds no delay, the search
    // goes round it.
    EXPECT_EQ(iWorld.Route()->TotalSlowDelay(), 0);

    ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
    const std::vector<int32_t> after = RouteNodes(*iWorld.Route());
    EXPECT_NE(after, before);
    for (size_t k = 0; k + 1 < stretch.size(); ++k)
        EXPECT_FALSE(Drives(after, stretch[k], stretch[k + 1])) << "line " << k << " of the closure";
    // The way round takes longer (the search is by time).
    EXPECT_GE(iWorld.Route()->CurrentTime(), timeBefore);
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after.back(), before.back());
    // The closure's entry was in the avoid list for the search only.
    EXPECT_FALSE(closure.iFlags & KIncidentInAvoidList);
    EXPECT_EQ(iWorld.Manager().CountIncidentsOnRoute(), 0);

    // Gone from the next batch: the search takes the street again.
    iWorld.Deliver({}, 1, 1);
    EXPECT_EQ(iWorld.Manager().IncidentCount(), 0);
    ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
    EXPECT_EQ(RouteNodes(*iWorld.Route()), before);
}

TEST_F(TrafficRouteMonaco, AJamOnTheRouteReachesItsArrivalTime) {
    ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
    const int32_t timeBefore = iWorld.Route()->CurrentTime();
    EXPECT_EQ(iWorld.Route()->TotalSlowDelay(), 0);
    const std::vector<int32_t> stretch = MiddleStretch(*iWorld.Route());
    ASSERT_EQ(stretch.size(), 4u);
    // A queue at 10 % of the free flow, its delay 10 minutes.
    const std::vector<uint8_t> reference = test::PxlrBytes(test::PxlrPointsForPath(iWorld.Data(), stretch));
    iWorld.Deliver({test::PxlrEvent(0x2000002, 1, reference, 60000, 10)});
    ASSERT_EQ(iWorld.Manager().IncidentCount(), 1);
    const CTrafficIncident& jam = *iWorld.Manager().IncidentAt(0);
    EXPECT_EQ(std::vector<int32_t>(jam.iNodes, jam.iNodes + jam.iNodeCount), stretch);
    EXPECT_GT(jam.iDelay, 0);

    // The route's elements carry the jam: its delay is in the arrival time.
    const CRouteBase& route = *iWorld.Route();
    EXPECT_EQ(iWorld.Manager().CountIncidentsOnRoute(), 1);
    int32_t first = 0, last = 0;
    ASSERT_EQ(FindIncidentSpan(route, 1, first, last), 1);
    EXPECT_EQ(int32_t(route.Node(first).iNodeId), stretch.front());
    const int32_t delay = route.TotalSlowDelay();
    EXPECT_GT(delay, 0);
    EXPECT_EQ(route.CurrentTime(), timeBefore + delay);
    std::printf("jam delay %d (1/100 s) of the incident, %d on the route; route time %d -> %d\n", jam.iDelay, delay,
                timeBefore, route.CurrentTime());
    // The delay ahead, as the screens read it.
    int32_t minutes = 0, historical = 0;
    EXPECT_EQ(iWorld.Manager().GetRouteDelay(minutes, historical), 1);
    EXPECT_EQ(minutes, RoundMinutes(delay / 100));
}

}  // namespace
