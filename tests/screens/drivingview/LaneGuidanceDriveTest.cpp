// Lane guidance in the running navigator: the driving view on the compiled
// Monaco map follows a planned route with the GPS replaying a drive along
// it, and lane guidance (made by the environment, updated with each map
// pass) reads the lanes of the road into each manoeuvre from where the
// tracker places the vehicle on the route: its lanes come on from the
// manoeuvre's near announcement and 20 m before it, not earlier.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// Along Avenue Princesse Grace and on, 30 km/h.
const TPoint KFrom(743350, 4374450), KTo(743750, 4374750);

TEST(LaneGuidanceDrive, LanesComeOnAtTheNearDistanceOfTheManoeuvre) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = MonacoDrive(KFrom, KTo, 30);
    ASSERT_FALSE(options.iNmea.empty());
    options.iFeatures = {{KFeatureSimpleLaneInfo, 1}, {KFeatureComplexJunctionView, 1}};
    options.iWords = {{KWordJunctionViews, 1}, {KWordLanePanel, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    // The junction pictures' pack of the screen size beside the others.
    std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data_lim.chk",
                               run.Ui().iBridge.iFolder.Os("data_lim.chk"),
                               std::filesystem::copy_options::overwrite_existing);
    CGameEnvironment& environment = run.Environment();
    CLaneInfoController* lanes = environment.GetLaneInfoController();
    ASSERT_NE(lanes, nullptr);
    ASSERT_TRUE(lanes->IsComplexJunctionViewAvailable());

    // Planned from where the vehicle is once the GPS has placed it.
    CGpsTracker* tracker = environment.GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    for (int32_t k = 0; k < 200 && !(tracker->HasValidFix() && tracker->IsOnRoad()); ++k) run.Frames(1);
    ASSERT_TRUE(tracker->IsOnRoad());
    TRoutePlace from, to;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), tracker->GetMatchedPosition(), 500, from), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), KTo, 500, to), 0);
    CPlanningHandler* handler = environment.GetPlanningHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->PlanRoute(from, to, 0, 0, 1), 1);
    for (int32_t k = 0; k < 400 && handler->IsPlanning(); ++k) run.Frames(1);
    ASSERT_TRUE(environment.HasRouteWithInstructions());
    CInstructions& list = *environment.GetInstructions();
    CRoute& route = *environment.GetRoute();
    // The manoeuvres whose road in has lanes, and their near distances.
    std::map<int32_t, int32_t> withLanes;
    for (int32_t i = 1; i + 1 < list.Count(); ++i) {
        TLineRec line;
        if (route.GetLineToNext(line, list.GetInstruction(i).iNodeIndex - 1, 0) < 0) continue;
        TLaneInfo table[KMaxLanes];
        if (CLaneInfoController::ReadLanes(*environment.GetMapData(), line, &route, list.GetInstruction(i).iNodeIndex - 1,
                                            table, KMaxLanes) > 0 &&
            list.GetInstruction(i).iNearDistance > 0)
            withLanes[i] = list.GetInstruction(i).iNearDistance;
    }
    ASSERT_FALSE(withLanes.empty()) << "a manoeuvre of the route with lanes on its road in";

    // Driven: for each of them the distance at which the lanes came on, and
    // the farthest distance at which they were still off.
    std::map<int32_t, int32_t> cameOn, offAt;
    for (int32_t frame = 0; frame < 600 && cameOn.size() < withLanes.size(); ++frame) {
        run.Frames(1);
        const int32_t i = lanes->InstructionIndex();
        if (!withLanes.count(i)) continue;
        const int32_t distance = lanes->DistanceToManoeuvre();
        if (lanes->IsLanesShown()) {
            if (!cameOn.count(i)) cameOn[i] = distance;
        } else if (!cameOn.count(i)) {
            offAt[i] = distance;
        }
    }
    ASSERT_FALSE(cameOn.empty()) << "lane guidance came on before a manoeuvre";
    for (const auto& [i, distance] : cameOn) {
        const int32_t limit = withLanes[i] + CLaneInfoController::KDistanceMargin;
        EXPECT_LE(distance, limit) << "instruction " << i;
        EXPECT_GE(distance, limit - 25) << "instruction " << i << ": late by more than a few map passes";
        if (offAt.count(i)) EXPECT_GT(offAt[i], limit) << "instruction " << i;
    }
    RecordProperty("manoeuvres", int32_t(cameOn.size()));
}

} // namespace
