// The screens' traffic interfaces answered by the traffic manager on the
// Monaco map: a route with a jam on it and an incident elsewhere, read as
// the traffic information screen, the driving view, the route status
// screen and the status panels read them.
#include <gtest/gtest.h>

#include "routing/route/Route.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficOnRoute.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace traffic_screens_bridge_test {

namespace {

const TPoint KFrom(741670, 4373110);
const TPoint KTo(742600, 4374000);

// The members are built in the order they are declared and destroyed in reverse. The bridge is
// constructed with the world's manager, so it has to stay below iWorld: moved above it, it would
// be given the manager of a world not yet built.
class TrafficScreensBridge : public testing::Test {
protected:
    // The order matters: traffic runs before the route is planned, the route supplies the nodes of
    // the jam, and the bridge is installed once both incidents are in the store. A failed ASSERT
    // here ends SetUp, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(iWorld.IsOpen()) << iWorld.Error();
        iWorld.StartTraffic();
        ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
        const CRouteBase& route = *iWorld.Route();
        std::vector<int32_t> stretch;
        // Up to three nodes in a row from the middle of the route, so two lines: with 40 nodes
        // these are nodes 20, 21 and 22.
        for (int32_t k = route.NodeCount() / 2; k < route.NodeCount() && stretch.size() < 3; ++k)
            stretch.push_back(int32_t(route.Node(k).iNodeId));
        // Off the route: a street far from it.
        std::vector<int32_t> away;
        CData& map = iWorld.Data();
        // Every 37th node is tried as a start until a path is found. The end node is scattered
        // over the map by the formula: start 37 gives 37 x 31 + 7 = 1,154, taken modulo the node
        // count.
        for (uint32_t n = 0; n < map.NodeCount() && away.empty(); n += 37) {
            TNodeRec node;
            if (!map.ReadNode(int32_t(n), &node) || route.RouteRect().Contains(TPoint(node.iX, node.iY))) continue;
            std::vector<int32_t> path = test::ShortestPath(map, int32_t(n), int32_t((n * 31 + 7) % map.NodeCount()));
            // Three to 19 nodes: long enough to be a stretch like the jam's, short enough to stay
            // local.
            if (path.size() >= 3 && path.size() < 20) {
                bool clear = true;
                // The start node alone is not enough, as a path can begin outside the route's
                // rectangle and still cross it. One node inside spoils the whole path.
                for (int32_t id : path) {
                    map.ReadNode(id, &node);
                    clear = clear && !route.RouteRect().Contains(TPoint(node.iX, node.iY));
                }
                if (clear) away = path;
            }
        }
        ASSERT_FALSE(away.empty());
        // The delay sent is 0 for both events. The delay above 0 that the tests expect of the jam
        // therefore has to come from its speed of 10 % of the free flow.
        iWorld.Deliver({test::PxlrEvent(KIncidentClass1 | 40, 1, test::PxlrBytes(test::PxlrPointsForPath(map, stretch)), 0, 10),
                        test::PxlrEvent(KIncidentClass1 | 41, 2, test::PxlrBytes(test::PxlrPointsForPath(map, away)), 0, 30)});
        ASSERT_EQ(iWorld.Manager().IncidentCount(), 2);
        iBridge.Install();
    }
    test::TVirtualTrafficClock iClock;
    test::TTrafficWorld iWorld;
    CTrafficScreensBridge iBridge{iWorld.Manager()};
    static constexpr uint32_t KJam = KIncidentClass1 | 40, KAway = KIncidentClass1 | 41;
};

TEST_F(TrafficScreensBridge, TheTrafficInformationScreensSource) {
    MTrafficInfoSource* source = TrafficInfoSource();
    ASSERT_EQ(source, &iBridge.Info());
    EXPECT_EQ(source->IsStarted(), 1);
    EXPECT_EQ(source->IsReceiving(), 1);
    // List 1 counts both incidents, list 2 the one on the route.
    EXPECT_EQ(source->IncidentCount(1), 2);
    EXPECT_EQ(source->IncidentCount(2), 1);
    TTrafficIncidentInfo info;
    ASSERT_EQ(source->Incident(2, 0, info), 1);
    EXPECT_EQ(uint32_t(info.iId), KJam);
    EXPECT_GT(info.iDistance, 0);
    EXPECT_GT(info.iDelay, 0);
    EXPECT_GT(info.iRoadName.Length() + info.iRoadNumber.Length(), 0);
    EXPECT_EQ(test::Bytes(info.iDescription), "StrTTIServerCategory01");
    EXPECT_EQ(source->Incident(2, 1, info), 0);
    // The answer is a position in the list asked for, so 0 is a hit and -1 means the incident is
    // not in that list.
    EXPECT_EQ(source->FindIncident(2, int32_t(KJam)), 0);
    EXPECT_EQ(source->FindIncident(2, int32_t(KAway)), -1);
    EXPECT_EQ(source->FindIncident(1, int32_t(KAway)), iWorld.Manager().FindIncident(KAway));
    source->SetIncidentAvoided(int32_t(KAway), 1);
    ASSERT_EQ(source->Incident(1, iWorld.Manager().FindIncident(KAway), info), 1);
    EXPECT_EQ(info.iAvoided, 1);
    Tbuf<64> status;
    source->StatusText(status);
    EXPECT_EQ(test::Bytes(status), "receiving");
    iBridge.Uninstall();
    EXPECT_EQ(TrafficInfoSource(), nullptr);
}

TEST_F(TrafficScreensBridge, TheDrivingViewTheRouteStatusScreenAndThePanels) {
    MDrivingViewTraffic& view = iBridge.DrivingView();
    EXPECT_EQ(view.IsActive(), 1);
    EXPECT_NE(view.Connection(), nullptr);
    EXPECT_EQ(view.HasData(), 1);
    EXPECT_EQ(view.CountIncidentsAhead(), 1);
    int32_t numbers[8];
    ASSERT_EQ(view.ListIncidentsAhead(numbers, 8), 1);
    // The view hands out incident numbers, not identifiers; the manager translates one into the
    // other.
    EXPECT_EQ(iWorld.Manager().IncidentIdByNumber(numbers[0]), KJam);
    int32_t delay = 0, distance = 0;
    ASSERT_EQ(view.IncidentByNumber(numbers[0], delay, distance), 1);
    // What the route's elements carry.
    const CRouteBase& route = *iWorld.Route();
    int32_t first = 0, last = 0;
    ASSERT_EQ(FindIncidentSpan(route, numbers[0], first, last), 1);
    EXPECT_EQ(distance, route.Node(first).iLength);
    EXPECT_EQ(delay, route.TotalSlowDelay());
    EXPECT_GE(view.IncidentSeverityClass(numbers[0]), 1);
    int32_t minutes = 0, historic = 0;
    // The delay is in 1/100 s, so 60,000 would be 600 s or 10 minutes. A delay that rounds to 0
    // minutes makes the call return 0.
    EXPECT_EQ(view.GetRouteDelay(minutes, historic), RoundMinutes(delay / 100) > 0 ? 1 : 0);

    MRouteStatusTraffic& status = iBridge.RouteStatus();
    EXPECT_EQ(status.IsActive(), 1);
    EXPECT_EQ(status.CountIncidentsOnRoute(), 1);
    EXPECT_EQ(status.IsTrafficOnRoute(), 1);
    // The route's own incidents into the avoid list; the other stays out.
    status.ApplyAvoidances(0);
    const CTrafficManager& m = iWorld.Manager();
    EXPECT_TRUE(m.IncidentAt(m.FindIncident(KJam))->iFlags & KIncidentInAvoidList);
    EXPECT_FALSE(m.IncidentAt(m.FindIncident(KAway))->iFlags & KIncidentInAvoidList);
    status.ApplyAvoidances(1);
    EXPECT_TRUE(m.IncidentAt(m.FindIncident(KAway))->iFlags & KIncidentInAvoidList);

    MPanelTrafficManager& panels = iBridge.Panels();
    EXPECT_EQ(panels.IsAvailable(), 1);
    EXPECT_EQ(panels.Status(), 1);
    EXPECT_EQ(panels.CountIncidentsAhead(), 1);
    // Stopped, the screens see traffic off.
    iWorld.Manager().Stop();
    EXPECT_EQ(view.IsActive(), 0);
    EXPECT_EQ(view.CountIncidentsAhead(), 0);
    EXPECT_EQ(status.CountIncidentsOnRoute(), 0);
    // The bridge is still installed here, so the source exists and answers with an empty list.
    EXPECT_EQ(TrafficInfoSource()->IncidentCount(1), 0);
}

}  // namespace

}  // namespace traffic_screens_bridge_test
