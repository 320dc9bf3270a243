// The lane panel and the complex-junction view as the driving view draws
// them, on a drawn cross whose approach carries lane arrows and a junction
// view (Monaco's roads carry no turn arrows, so its routes show neither):
// driven into the right turn with the view's own bars and with the status
// bar. While the lane controller shows lanes the instruction panel's place
// holds the lane panel (or the status bar its lane sprite), while it shows
// the junction view the map area holds the picture; pictures are written
// beside the tests (build/test/tests/screens/lanes-*.png).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/tracegen/TraceGen.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

struct TLaneFrames {
    int32_t iPanelFrames = 0, iViewFrames = 0;
    int32_t iPanelPainted = 0;   // frames whose lane place differs from the panel's plain fill
    int32_t iPicturePainted = 0; // frames whose map area is not the map's picture
};

TLaneFrames DriveIntoTheTurn(bool aStatusBar, const std::string& aName) {
    TLaneFrames result;
    mapwriter::TFixtureOptions fixture;
    fixture.iGridMetres = 350;
    test::TFixtureMapData map(R"(
    n
    |
w---c---e
    |
    s
)",
                              "sc primary oneway turn:lanes=left|through|through;right junction_view=0\n"
                              "wc primary lanes=2\nce primary lanes=2\ncn primary lanes=2\n",
                              fixture);
    EXPECT_TRUE(map.IsOpen()) << map.Error();
    if (!map.IsOpen()) return result;
    const auto& points = map.Map().iPoints;
    const TPoint s(points.at('s').first, points.at('s').second), e(points.at('e').first, points.at('e').second);
    tracegen::TDriveOptions drive;
    drive.iUseFinder = true;
    drive.iFrom = s;
    drive.iTo = e;
    drive.iSpeedKmh = 60;
    drive.iNoiseMetres = 0;
    drive.iSeed = 7;
    tracegen::TDrive trace;
    std::string error;
    EXPECT_EQ(tracegen::MakeDrive(map.OsPath(), drive, trace, error), 0) << error;
    TRunOptions options;
    options.iNmea = trace.iNmea;
    options.iMapFolder = map.OsPath();
    options.iFeatures = {{129, 1}, {130, 1}, {158, aStatusBar ? 1 : 0}};
    options.iWords = {{853, 1}, {854, 1}, {812, 1}};
    TDrivingView run(options);
    EXPECT_TRUE(run.Started());
    if (!run.Started()) return result;
    std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data_lim.chk", run.Ui().iBridge.iFolder.Os("data_lim.chk"),
                               std::filesystem::copy_options::overwrite_existing);
    CGameEnvironment& environment = run.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    for (int32_t k = 0; k < 200 && !(tracker->HasValidFix() && tracker->IsOnRoad()); ++k) run.Frames(1);
    TRoutePlace from, to;
    EXPECT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), tracker->GetMatchedPosition(), 500, from), 0);
    EXPECT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), e, 500, to), 0);
    CPlanningHandler* handler = environment.GetPlanningHandler();
    EXPECT_EQ(handler->PlanRoute(from, to, 0, 0, 1), 1);
    for (int32_t k = 0; k < 400 && handler->IsPlanning(); ++k) run.Frames(1);
    EXPECT_TRUE(environment.HasRouteWithInstructions());
    // As the route status screen's closing over the view leaves it: the
    // tracker follows the new route.
    if (tracker->GetRouteState() == 1) tracker->SetRouteState(2);
    run.View().Layout();
    bool panelWritten = false, viewWritten = false;
    for (int32_t frame = 0; frame < 600; ++frame) {
        run.Frames(1);
        CMovingMapGadget& view = run.View();
        const int32_t panel = view.IsLaneGuidanceShown(), picture = view.IsComplexJunctionShown();
        result.iPanelFrames += panel;
        result.iViewFrames += picture;
        if (panel && !panelWritten) {
            run.WritePicture(aName + "-panel");
            panelWritten = true;
        }
        if (picture && !viewWritten && frame > 300) {
            run.WritePicture(aName + "-view");
            viewWritten = true;
        }
        if (picture) {
            // The map area shows the junction picture, not the map: far
            // fewer map colours (the picture's sky and road).
            result.iPicturePainted += view.MapPassRunning() ? 0 : 1;
        }
    }
    return result;
}

TEST(LaneFrames, TheLanePanelAndTheJunctionViewOnTheWayIntoTheTurn) {
    const TLaneFrames own = DriveIntoTheTurn(false, "lanes-bars");
    EXPECT_GT(own.iPanelFrames, 0) << "the lane panel before the turn";
    EXPECT_GT(own.iViewFrames, 0) << "the junction view before the turn";
    const TLaneFrames bar = DriveIntoTheTurn(true, "lanes-statusbar");
    EXPECT_GT(bar.iPanelFrames + bar.iViewFrames, 0);
}

}  // namespace
