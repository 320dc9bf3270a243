// Lane guidance in the running navigator: the driving view on the compiled
// Monaco map follows a planned route with the GPS replaying a drive along
// it, and lane guidance (made by the environment, updated with each map
// pass) reads the lanes of the road into each manoeuvre from where the
// tracker places the vehicle on the route: its lanes come on from the
// manoeuvre's near announcement and 20 m before it, not earlier. On a drawn
// junction whose lanes carry arrows the driving view's questions (is the
// lane panel shown, is the junction view shown) answer yes on the way in
// and no past the turn.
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
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// Along Avenue Princesse Grace and on, 30 km/h.
const TPoint KFrom(743350, 4374450), KTo(743750, 4374750);

// The driving view started with lane guidance and the junction view wanted,
// the junction pictures' pack of the screen size beside the others, and a
// route planned from where the GPS has placed the vehicle to aTo.
void StartAndPlan(TDrivingView& aRun, const TPoint& aTo) {
    ASSERT_TRUE(aRun.Started());
    std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data_lim.chk",
                               aRun.Ui().iBridge.iFolder.Os("data_lim.chk"),
                               std::filesystem::copy_options::overwrite_existing);
    CGameEnvironment& environment = aRun.Environment();
    CLaneInfoController* lanes = environment.GetLaneInfoController();
    ASSERT_NE(lanes, nullptr);
    ASSERT_TRUE(lanes->IsComplexJunctionViewAvailable());
    CGpsTracker* tracker = environment.GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    for (int32_t k = 0; k < 200 && !(tracker->HasValidFix() && tracker->IsOnRoad()); ++k) aRun.Frames(1);
    ASSERT_TRUE(tracker->IsOnRoad());
    TRoutePlace from, to;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), tracker->GetMatchedPosition(), 500, from), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), aTo, 500, to), 0);
    CPlanningHandler* handler = environment.GetPlanningHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->PlanRoute(from, to, 0, 0, 1), 1);
    for (int32_t k = 0; k < 400 && handler->IsPlanning(); ++k) aRun.Frames(1);
    ASSERT_TRUE(environment.HasRouteWithInstructions());
}

// The options of a run with lane guidance and the junction view wanted.
TRunOptions LaneOptions(const std::string& aNmea) {
    TRunOptions options;
    options.iNmea = aNmea;
    options.iFeatures = {{KFeatureSimpleLaneInfo, 1}, {KFeatureComplexJunctionView, 1}};
    options.iWords = {{KWordJunctionViews, 1}, {KWordLanePanel, 1}};
    return options;
}

TEST(LaneGuidanceDrive, LanesComeOnAtTheNearDistanceOfTheManoeuvre) {
    TRunOptions options = LaneOptions(MonacoDrive(KFrom, KTo, 30));
    ASSERT_FALSE(options.iNmea.empty());
    options.iMonaco = true;
    TDrivingView run(options);
    StartAndPlan(run, KTo);
    if (HasFatalFailure()) return;
    CGameEnvironment& environment = run.Environment();
    CLaneInfoController* lanes = environment.GetLaneInfoController();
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
    // The driving view asks the controller whether the lane panel and the
    // junction view are shown.
    std::map<int32_t, int32_t> cameOn, offAt;
    int32_t panelFrames = 0, viewFrames = 0;
    for (int32_t frame = 0; frame < 600 && cameOn.size() < withLanes.size(); ++frame) {
        run.Frames(1);
        EXPECT_EQ(run.View().IsLaneGuidanceShown(), lanes->ShouldShowLanePanel());
        EXPECT_EQ(run.View().IsComplexJunctionShown(), lanes->ShouldShowJunctionView());
        panelFrames += run.View().IsLaneGuidanceShown();
        viewFrames += run.View().IsComplexJunctionShown();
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
    // Monaco's roads carry no turn arrows: every lane is recommended and
    // neither the panel nor the view is worth showing.
    EXPECT_EQ(panelFrames, 0);
    EXPECT_EQ(viewFrames, 0);
}

// A drawn cross with an approach of 700 m whose lanes carry arrows and a
// junction view (the roads around carry lanes enough for it): on the drive
// into the right turn the driving view shows the lane panel and the
// junction view from where the controller turns lanes on, and neither once
// the vehicle is past the turn.
TEST(LaneGuidanceDrive, OnADrawnJunctionTheViewShowsThePanelAndThePicture) {
    mapwriter::TFixtureOptions fixture;
    fixture.iGridMetres = KLaneCrossGridMetres;
    test::TFixtureMapData map(KLaneCrossPicture, KLaneCrossTags, fixture);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto& points = map.Map().iPoints;
    const TPoint s(points.at('s').first, points.at('s').second), c(points.at('c').first, points.at('c').second);
    const TPoint e(points.at('e').first, points.at('e').second);
    std::string error;
    const std::string nmea = MapDrive(map.OsPath(), s, e, 100, &error);
    ASSERT_FALSE(nmea.empty()) << error;

    TRunOptions options = LaneOptions(nmea);
    options.iMapFolder = map.OsPath();
    TDrivingView run(options);
    StartAndPlan(run, e);
    if (HasFatalFailure()) return;
    CGameEnvironment& environment = run.Environment();
    CLaneInfoController* lanes = environment.GetLaneInfoController();
    CGpsTracker* tracker = environment.GetGpsTracker();
    CInstructions& list = *environment.GetInstructions();
    int32_t turn = -1;
    for (int32_t i = 1; i + 1 < list.Count(); ++i)
        if (environment.GetRoute()->Node(list.GetInstruction(i).iNodeIndex).iNodeId == uint32_t(map.NodeId('c'))) turn = i;
    ASSERT_GT(turn, 0) << "the right turn at c";
    const int32_t limit = list.GetInstruction(turn).iNearDistance + CLaneInfoController::KDistanceMargin;

    // Driven to the turn and past it (east of c).
    int32_t firstShown = -1, panelFrames = 0, viewFrames = 0, pastFrames = 0, shownPast = 0;
    for (int32_t frame = 0; frame < 800 && pastFrames < 40; ++frame) {
        run.Frames(1);
        const int32_t panel = run.View().IsLaneGuidanceShown();
        const int32_t view = run.View().IsComplexJunctionShown();
        EXPECT_EQ(panel, lanes->ShouldShowLanePanel());
        EXPECT_EQ(view, lanes->ShouldShowJunctionView());
        if (tracker->IsOnRoad() && tracker->GetMatchedPosition().x > c.x + (e.x - c.x) / 10) {
            ++pastFrames;
            shownPast += panel + view;
            continue;
        }
        if (panel || view) {
            ASSERT_EQ(lanes->InstructionIndex(), turn);
            EXPECT_LE(lanes->DistanceToManoeuvre(), limit);
            EXPECT_EQ(lanes->LaneCount(), 3);
            EXPECT_EQ(lanes->JunctionViewId(), 0);
            if (firstShown < 0) firstShown = lanes->DistanceToManoeuvre();
        }
        panelFrames += panel;
        viewFrames += view;
    }
    EXPECT_GT(panelFrames, 0) << "the lane panel before the turn";
    EXPECT_GT(viewFrames, 0) << "the junction view before the turn";
    EXPECT_GE(firstShown, limit - 40) << "on within a few map passes of the near distance";
    EXPECT_GE(pastFrames, 40) << "the drive went past the turn";
    EXPECT_EQ(shownPast, 0) << "neither stays once the turn is passed";
    RecordProperty("panel_frames", panelFrames);
    RecordProperty("view_frames", viewFrames);
}

} // namespace
