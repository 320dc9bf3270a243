// Road conditions inside a started environment, against the online
// stand-in, with a route planned across Monaco: without the back end the
// online traffic service is asked for the grid at once and again after 30
// minutes; with it the unit subscribes (a session of kind 5) and takes the
// grids the back end pushes. Either way the route's nodes in flagged cells
// carry the cell's condition type in the top four bits of their last word;
// which type each node should carry is worked out here from the grid's
// cells and the node's position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "DataCore/Database/Data.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentTraffic.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "services/backend/AmbroskServicesManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/app/TrafficOnlineWorld.h"
#include "tests/services/ServiceStub.h"
#include "traffic/roadconditions/RoadConditionServices.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficManager.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_road_conditions_test {

using namespace apptest;
using namespace onlinetest;

namespace {

// Three columns and two rows of 1,000 units from (741000, 4375000): the
// cells of row 0 lie north of 4374000. Cell 1 (column 1, row 0) type 3;
// cell 3 (column 0, row 1) type 1; cell 4 (column 1, row 1) bits 1 and 2,
// so type 2.
constexpr const char* KGrid =
    R"({"grid": {"origin": [741000, 4375000], "cell": [1000, 1000], "counts": [2, 3], "cells": [0, 4, 0, 1, 6, 0]}})";

// The type a node at (x, y) should carry, from the cells above.
int32_t ExpectedType(int32_t aX, int32_t aY) {
    if (aX < 741000 || aX >= 744000 || aY < 4373000 || aY >= 4375000) return 0;
    const int32_t column = (aX - 741000) / 1000;
    const int32_t row = aY >= 4374000 ? 0 : 1;
    static const int32_t KTypes[6] = {0, 3, 0, 1, 2, 0};
    return KTypes[row * 3 + column];
}

class TRoadConditionsWorld : public TTrafficOnlineWorld {
public:
    TRoadConditionsWorld(const char* aFeatures, bool aTrafficModem) : TTrafficOnlineWorld(aFeatures, aTrafficModem, KGrid) {}
    CRoadConditionsService* Service() { return Environment().Traffic()->RoadConditions(); }
    // The route's nodes by the type their last word carries; every node's
    // type checked against the cells.
    std::map<int32_t, int32_t> MarkedTypes(bool aCheck = true) {
        std::map<int32_t, int32_t> types;
        CRoute* route = Environment().GetRoute();
        for (int32_t k = 0; route && k < route->NodeCount(); ++k) {
            const TRouteNodeInfo& node = route->Node(k);
            const int32_t type = int32_t(node.iSlowInfo >> 28);
            ++types[type];
            if (aCheck) EXPECT_EQ(type, ExpectedType(node.iX, node.iY)) << "node " << k << " at " << node.iX << "," << node.iY;
        }
        return types;
    }
};

}  // namespace

TEST(EnvironmentRoadConditions, TheOnlineServiceIsAskedEveryThirtyMinutesAndTheRouteMarked) {
    TRoadConditionsWorld world("[Features]\nAmbrosk=0\n", true);
    ASSERT_TRUE(world.Started());
    auto* service = dynamic_cast<CKeswithRoadConditionsManager*>(world.Service());
    ASSERT_NE(service, nullptr);
    // At once, as soon as the link is there and traffic runs.
    ASSERT_TRUE(world.RunUntil([&] { return service->Conditions().IsGridValid() == 1; }))
        << "asked " << world.Asked("grc") << " connected " << service->IsConnected() << " traffic "
        << world.Environment().GetTrafficManager()->IsStarted();
    EXPECT_EQ(world.Asked("grc"), 1);
    // One alert for each flagged cell, the lowest bit deciding: cell 4
    // (bits 1 and 2) is of type 2, in column 1 and row 1.
    const std::vector<CRoadConditionAlert>& alerts = service->Conditions().Alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].iType, 2);
    EXPECT_EQ(alerts[2].iRect.left, 742000);
    EXPECT_EQ(alerts[2].iRect.top, 4373000);
    // The point asked for lies on the map.
    bool pointed = false;
    for (const std::string& line : world.Stub().Log())
        if (services_test::JsonField(line, "m") == "grc") pointed = line.find("\"args\": [\"74") != std::string::npos;
    EXPECT_TRUE(pointed);

    // The route planned afterwards is marked with the next grid, half an
    // hour later; not before.
    ASSERT_TRUE(world.PlanAcrossMonaco());
    world.Frames(20);
    world.Advance(60 * 1000);
    world.Frames(20);
    EXPECT_EQ(world.Asked("grc"), 1);
    world.Advance(1800 * 1000);
    ASSERT_TRUE(world.RunUntil([&] { return world.Asked("grc") == 2 && service->State() == 0; }));
    const std::map<int32_t, int32_t> types = world.MarkedTypes();
    // The route runs through cells 3 and 4 (types 1 and 2), not cell 1;
    // its last part lies east of the grid. The online traffic service's
    // updates lay the slow-road marks into the same word again: the
    // conditions stay.
    EXPECT_GT(types.count(1) ? types.at(1) : 0, 0);
    EXPECT_GT(types.count(2) ? types.at(2) : 0, 0);
    EXPECT_GT(types.count(0) ? types.at(0) : 0, 0);
    int32_t onRoute = 0;
    for (const CRoadConditionAlert& alert : service->Conditions().Alerts()) onRoute += alert.iOnRoute;
    // An alert counts as on the route when its cell meets one of the
    // route's 16-node blocks: cell 1 meets a block's box without holding
    // any of its nodes.
    EXPECT_EQ(onRoute, 3);
    std::printf("route nodes by condition type:");
    for (const auto& [type, count] : types) std::printf(" %d: %d", type, count);
    std::printf("\n");
}

TEST(EnvironmentRoadConditions, TheBackEndsPushedGridsMarkTheRoute) {
    TRoadConditionsWorld world("[Features]\nAmbrosk=1\n", false);
    ASSERT_TRUE(world.Started());
    auto* service = dynamic_cast<CAmbroskRoadConditionsManager*>(world.Service());
    ASSERT_NE(service, nullptr);
    // Subscribed once connected; the back end pushes its grid at once.
    ASSERT_TRUE(world.RunUntil([&] { return service->Conditions().IsGridValid() == 1; }))
        << "subscriptions " << world.Subscriptions() << " connected " << service->IsConnected();
    EXPECT_EQ(world.Subscriptions(), 1);
    EXPECT_TRUE(world.Environment().GetServicesManager()->IsSessionOpen(5));
    EXPECT_EQ(service->Conditions().Alerts().size(), 3u);

    // A grid pushed after the route was planned marks it.
    ASSERT_TRUE(world.PlanAcrossMonaco());
    world.Stub().Control("roadconditions/backend-push", "{}");
    CTrafficProvider* provider = world.Environment().GetTrafficManager()->Provider();
    ASSERT_NE(provider, nullptr);
    provider->Refresh();
    ASSERT_TRUE(world.RunUntil([&] { return world.MarkedTypes(false)[2] > 0; }));
    const std::map<int32_t, int32_t> types = world.MarkedTypes();
    EXPECT_GT(types.count(0) ? types.at(0) : 0, 0);
    EXPECT_EQ(world.Subscriptions(), 1);
    std::printf("route nodes by condition type:");
    for (const auto& [type, count] : types) std::printf(" %d: %d", type, count);
    std::printf("\n");
}

}  // namespace environment_road_conditions_test
