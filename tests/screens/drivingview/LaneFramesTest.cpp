// The lane panel and the complex-junction view as the driving view draws
// them, on a drawn cross whose approach carries lane arrows and a junction
// view (Monaco's roads carry no turn arrows, so its routes show neither):
// driven into the right turn with the view's own bars and with the status
// bar. While the lane controller shows lanes the instruction panel's place
// holds the lane panel (or the status bar its lane sprite), while it shows
// the junction view the map area holds the picture; pictures are written
// beside the tests (build/test/tests/screens/lanes-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/GameEnvironment.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

struct TLaneFrames {
    int32_t iPanelFrames = 0, iViewFrames = 0;
    int32_t iPanelPainted = 0;    // frames whose lane place shows a recommended (green) arrow
    int32_t iPicturePainted = 0;  // frames whose map area shows the picture's sky
};

// Pixels of a rectangle of the screen that pass a test of their channels.
template <class TTest> int32_t CountPixels(TDrivingView& aRun, const TRect& aRect, TTest aTest) {
    const int32_t stride = aRun.Environment().Screen()->Stride() / 2;
    int32_t n = 0;
    for (int32_t y = std::max(0, aRect.top); y < std::min(aRun.Height(), aRect.bottom); ++y)
        for (int32_t x = std::max(0, aRect.left); x < std::min(aRun.Width(), aRect.right); ++x) {
            const uint16_t p = aRun.Pixels()[y * stride + x];
            n += aTest(((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3) ? 1 : 0;
        }
    return n;
}

TLaneFrames DriveIntoTheTurn(bool aStatusBar, const std::string& aName) {
    TLaneFrames result;
    mapwriter::TFixtureOptions fixture;
    fixture.iGridMetres = KLaneCrossGridMetres;
    test::TFixtureMapData map(KLaneCrossPicture, KLaneCrossTags, fixture);
    EXPECT_TRUE(map.IsOpen()) << map.Error();
    if (!map.IsOpen()) return result;
    const auto& points = map.Map().iPoints;
    const TPoint s(points.at('s').first, points.at('s').second), e(points.at('e').first, points.at('e').second);
    std::string error;
    const std::string nmea = MapDrive(map.OsPath(), s, e, 60, &error);
    EXPECT_FALSE(nmea.empty()) << error;
    TRunOptions options;
    options.iNmea = nmea;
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
    for (int32_t frame = 0; frame < 320; ++frame) {
        run.Frames(1);
        CMovingMapGadget& view = run.View();
        const int32_t panel = view.IsLaneGuidanceShown(), picture = view.IsComplexJunctionShown();
        result.iPanelFrames += panel;
        result.iViewFrames += picture;
        if (panel && !panelWritten) {
            run.WritePicture(aName + "-panel");
            panelWritten = true;
        }
        if (picture && !viewWritten && frame > 160) {
            run.WritePicture(aName + "-view");
            viewWritten = true;
        }
        if (view.MapPassRunning()) continue;
        // The junction picture's sky in the map area's upper part (the map
        // itself is drawn from above, without a sky).
        const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
        const TRect top(map.left, map.top, map.right, map.top + (map.bottom - map.top) / 4);
        const int32_t sky = CountPixels(run, top, [](int r, int g, int b) { return b > 150 && b > r + 40 && b > g; });
        if (picture && sky > (top.right - top.left) * (top.bottom - top.top) / 3) ++result.iPicturePainted;
        // A recommended lane's arrow is drawn green.
        TRect lanes = aStatusBar ? TRect(0, map.bottom, run.Width(), run.Height())
                                 : view.GetHotspot(CMovingMapGadget::KLanes).Rect();
        if (!aStatusBar) lanes.right = run.Width();
        const int32_t green = CountPixels(run, lanes, [](int r, int g, int b) { return g > 150 && g > r + 60 && g > b + 60; });
        if (panel && green > 20) ++result.iPanelPainted;
    }
    return result;
}

TEST(LaneFrames, TheLanePanelAndTheJunctionViewOnTheWayIntoTheTurn) {
    const TLaneFrames own = DriveIntoTheTurn(false, "lanes-bars");
    EXPECT_GT(own.iPanelFrames, 0) << "the lane panel before the turn";
    EXPECT_GT(own.iViewFrames, 0) << "the junction view before the turn";
    EXPECT_GT(own.iPanelPainted, own.iPanelFrames / 2) << "the lanes drawn in the instruction panel's place";
    EXPECT_GT(own.iPicturePainted, own.iViewFrames / 2) << "the junction picture drawn in the map area";
    const TLaneFrames bar = DriveIntoTheTurn(true, "lanes-statusbar");
    EXPECT_GT(bar.iPanelPainted, bar.iPanelFrames / 2) << "the lanes drawn in the status bar";
    EXPECT_GT(bar.iPicturePainted, bar.iViewFrames / 2);
}

}  // namespace
