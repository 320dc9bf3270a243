// The environment's traffic manager on the started navigator: made with the
// environment, it loads the TMC tables of the Monaco map when the map opens
// and lets them go when it closes; route planning reads it as its traffic;
// the screens' adapters are named to the driving view, the route status
// screen and the panels through the environment's hook; and the task's
// "minimise delays" asks it for the route's delay.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/environment/EnvironmentTraffic.h"
#include "app/environment/RoutePlanning.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteRePlanner.h"
#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "tasks/PlanRouteTask.h"
#include "tests/tasks/TaskHarness.h"
#include "traffic/store/TrafficManager.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace traffic_environment_test {

using namespace tasktest;

namespace {

bool OpenMonaco(THarness& aUi) {
    const std::string folder = aUi.iUi.iBridge.iFolder.Os() + "/Monaco";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(NAV_DEMO_MAP_DIR, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder + "/mapsettings.cfg");
    const std::string map = aUi.iUi.iBridge.iFolder.Sys("Monaco") + "\\";
    return aUi.Environment().LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
}

THarnessOptions WithSummaryStandIn() {
    THarnessOptions o;
    o.iStandIns = {1, 2, 24};
    return o;
}

TEST(TrafficEnvironment, TheEnvironmentOwnsTheManagerThatPlanningAndTheScreensRead) {
    SetTrafficManagerHook(&InstallTrafficScreens);
    {
        THarness ui(WithSummaryStandIn());
        ASSERT_TRUE(ui.Started());
        CTrafficManager* manager = ui.Environment().GetTrafficManager();
        ASSERT_NE(manager, nullptr);
        // The screens read this manager.
        ASSERT_NE(InstalledTrafficScreens(), nullptr);
        EXPECT_EQ(&InstalledTrafficScreens()->Info(), static_cast<CTrafficInfoSourceBridge*>(TrafficInfoSource()));
        EXPECT_EQ(DrivingViewServices().iTraffic, &InstalledTrafficScreens()->DrivingView());
        EXPECT_EQ(PanelStatusServices().iTraffic, &InstalledTrafficScreens()->Panels());
        EXPECT_EQ(RouteStatusTraffic(), &InstalledTrafficScreens()->RouteStatus());

        ASSERT_TRUE(OpenMonaco(ui));
        EXPECT_EQ(manager->HasTmcTables(), 1);
        ASSERT_NE(ui.Environment().Planning(), nullptr);
        EXPECT_EQ(ui.Environment().Planning()->Traffic(), static_cast<MPlanningTraffic*>(manager));

        // A route, and "minimise delays" on it: no incident, no delay.
        ui.iUi->SetStartPosition(742000, 4373500);
        ui.Frames(5);
        CPlanningHandler* planner = ui.Environment().GetPlanningHandler();
        ASSERT_NE(planner, nullptr);
        TLocation from, to;
        ASSERT_TRUE(ui.Environment().ResolveLocation(from, TPoint(742000, 4373500), 1, 3, nullptr, 10000, 0));
        ASSERT_TRUE(ui.Environment().ResolveLocation(to, TPoint(742900, 4373900), 1, 3, nullptr, 10000, 0));
        planner->PlanRoute(PlaceOfLocation(from), PlaceOfLocation(to), 0, 1, 0);
        for (int32_t i = 0; i < 400 && !ui.Environment().HasRoute(); ++i) ui.Frames(1);
        ASSERT_TRUE(ui.Environment().HasRoute());
        // The re-planner rests in its comparing state after every route
        // built: that leaves a traffic re-plan free to start, while the
        // planner's default preference (settings word 32378) asks the driver.
        for (int32_t i = 0; i < 400 && planner->IsPlanning(); ++i) ui.Frames(1);
        ASSERT_FALSE(planner->IsPlanning());
        CRouteRePlanner* replanner = ui.Environment().GetRouteRePlanner();
        ASSERT_NE(replanner, nullptr);
        ASSERT_TRUE(ui.Environment().Features().IsEnabled(KFeatureContinuousPlanning));
        EXPECT_EQ(replanner->State(), CRouteRePlanner::EComparing);
        EXPECT_EQ(replanner->IsBusy(), 0);
        EXPECT_EQ(ui.Environment().Traffic()->CanReplanForTraffic(), 1);
        EXPECT_EQ(ui.Environment().Planning()->ReplanPreference(), 1);
        for (const auto& [word, preference] : {std::pair{0, 0}, {2, 2}, {7, 1}, {-1, 1}}) {
            (*ui.Environment().GetSettings())[32378] = word;
            EXPECT_EQ(ui.Environment().Planning()->ReplanPreference(), preference) << word;
        }
        (*ui.Environment().GetSettings())[32378] = 1;
        TParamsPlanRoute record;
        record.Plain(1, 0);
        ui.Open(CTask_PlanRoute::KGadgetNumber, &record, 4242);
        EXPECT_EQ(ui.TakeFlash(), ui.Text("StrNoDelaysInRoute"));
        EXPECT_EQ(ui.Events(), "result 4242");

        // The map closes: the tables go with it.
        ui.Environment().CloseMap();
        EXPECT_EQ(manager->HasTmcTables(), 0);
    }
    // The environment went: the screens let the manager go.
    EXPECT_EQ(InstalledTrafficScreens(), nullptr);
    EXPECT_EQ(DrivingViewServices().iTraffic, nullptr);
    EXPECT_EQ(RouteStatusTraffic(), nullptr);
    SetTrafficManagerHook(nullptr);
}

}  // namespace

}  // namespace traffic_environment_test
