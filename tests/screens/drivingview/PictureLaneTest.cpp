// The picture lane on a drawn junction whose map folder holds junction-view
// files of the tests' own writer: on the drive into the right turn the
// driving view cuts a band from the right of the map area, and the
// lane-picture overlay shows the junction's picture there (its background
// with the arrow laid over it, the two taking turns) from its trigger
// distance; past the turn the band goes and the map has its whole width
// again; there the signs of the road ahead show in a box that a tap
// closes to its corner button. The frames are written beside the tests
// (build/test/tests/screens/picture-lane*.png).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "render/overlays/LanePictureOverlay.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/guidance/JunctionViewWriter.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

constexpr uint32_t KSky = 0x3366FF, KRoad = 0x707070, KArrow = 0x00E000;

int32_t CountPixels(TDrivingView& aRun, const TRect& aRect, bool (*aTest)(int, int, int)) {
    const int32_t stride = aRun.Environment().Screen()->Stride() / 2;
    int32_t n = 0;
    for (int32_t y = std::max(aRect.top, 0); y < std::min(aRect.bottom, aRun.Height()); ++y)
        for (int32_t x = std::max(aRect.left, 0); x < std::min(aRect.right, aRun.Width()); ++x) {
            const uint16_t p = aRun.Pixels()[y * stride + x];
            n += aTest(((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3) ? 1 : 0;
        }
    return n;
}

TEST(PictureLane, TheJunctionPictureInABandBesideTheMapOnTheWayIntoTheTurn) {
    mapwriter::TFixtureOptions fixture;
    fixture.iGridMetres = 350;
    test::TFixtureMapData map(R"(
    n
    |
w---c---e
    |
    s
)",
                              "sc primary oneway\nwc primary\nce primary\ncn primary\n", fixture);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // One picture, listed at the node before the junction for the way on to
    // e: a sky over a grey road as its background, a green arrow over it.
    const uint32_t s = uint32_t(map.NodeId('s')), c = uint32_t(map.NodeId('c')), e = uint32_t(map.NodeId('e'));
    test::TJvFiles files;
    // After the turn, signs for the road on: the node at its end stands
    // 1,000 m along the signed road, Menton 1,900 m and Italia 3,000 m
    // along it.
    files.iNodes = {{s, {{0, 0, 0, {s, c, e}}}, -1}, {e, {}, 0}};
    files.iLanguages = {"ENG"};
    files.iSignEntries = {{100, 1, false}};
    files.iSignLists.resize(2);
    files.iSignLists[1] = {{190, 2, 3, {u"Menton"}}, {300, 3, 3, {u"Italia"}}};
    files.iPictures.resize(1);
    test::TJvImage& day = files.iPictures[0].iDay;
    day.iBackground = canvastest::MakeJpeg(160, 120, 3, [](int32_t, int32_t y) { return y < 50 ? KSky : KRoad; });
    day.iArrow = canvastest::MakeJpeg(40, 40, 3, [](int32_t, int32_t) { return KArrow; });
    day.iX = 100;
    day.iY = 60;
    files.Write(map.OsPath());

    const auto& points = map.Map().iPoints;
    const TPoint from(points.at('s').first, points.at('s').second), to(points.at('e').first, points.at('e').second);
    std::string error;
    const std::string nmea = MapDrive(map.OsPath(), from, to, 60, &error);
    ASSERT_FALSE(nmea.empty()) << error;

    TRunOptions options;
    options.iMapFolder = map.OsPath();
    options.iNmea = nmea;
    options.iFeatures = {{158, 0}, {171, 1}};
    options.iWords = {{659, 1}, {853, 1}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameEnvironment& environment = run.Environment();
    ASSERT_NE(environment.LanePictures(), nullptr);
    ASSERT_TRUE(environment.LanePictures()->IsEnabled()) << "the map's pictures, on a device that shows them";
    CGpsTracker* tracker = environment.GetGpsTracker();
    for (int32_t k = 0; k < 200 && !(tracker->HasValidFix() && tracker->IsOnRoad()); ++k) run.Frames(1);
    TRoutePlace a, b;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), tracker->GetMatchedPosition(), 500, a), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), to, 500, b), 0);
    CPlanningHandler* handler = environment.GetPlanningHandler();
    ASSERT_EQ(handler->PlanRoute(a, b, 0, 0, 1), 1);
    for (int32_t k = 0; k < 400 && handler->IsPlanning(); ++k) run.Frames(1);
    ASSERT_TRUE(environment.HasRouteWithInstructions());
    if (tracker->GetRouteState() == 1) tracker->SetRouteState(2);
    const int32_t fullWidth = run.View().GetHotspot(CMovingMapGadget::KMap).iRight;

    int32_t shown = 0, painted = 0, arrowed = 0, after = 0;
    bool written = false;
    for (int32_t frame = 0; frame < 900; ++frame) {
        run.Frames(1);
        CMovingMapGadget& view = run.View();
        if (!view.IsPictureLaneShown()) {
            if (shown > 0) ++after;
            continue;
        }
        ++shown;
        ASSERT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KPictureLane));
        const TRect band = view.GetHotspot(CMovingMapGadget::KPictureLane).Rect();
        // 200 pixels cut from the right of the map area on a 480-wide screen.
        EXPECT_EQ(band.right - band.left, 200);
        EXPECT_EQ(view.GetHotspot(CMovingMapGadget::KMap).iRight, band.left);
        const int32_t sky = CountPixels(run, band, [](int r, int g, int b) { return b > 180 && r < 110 && g < 150; });
        const int32_t arrow = CountPixels(run, band, [](int r, int g, int b) { return g > 180 && r < 80 && b < 80; });
        painted += sky > (band.right - band.left) * (band.bottom - band.top) / 4;
        // The picture's two frames take turns: the background, then the
        // background with the arrow.
        arrowed += arrow > 200;
        if (!written && arrow > 200) {
            run.WritePicture("picture-lane");
            written = true;
        }
    }
    EXPECT_GT(shown, 10) << "the picture before the turn";
    EXPECT_GT(painted, shown * 9 / 10) << "the picture drawn in the band";
    EXPECT_GT(arrowed, shown / 3) << "every other frame with its arrow";
    EXPECT_GT(after, 0) << "the picture goes past the turn";
    EXPECT_FALSE(run.View().IsHotspotPresent(CMovingMapGadget::KPictureLane));
    EXPECT_EQ(run.View().GetHotspot(CMovingMapGadget::KMap).iRight, fullWidth);

    // On the road after the turn the signs ahead show in the box below the
    // top band; a tap closes it to its corner button, a tap on that opens it.
    CMovingMapGadget& view = run.View();
    CLanePictureOverlay& pictures = *environment.LanePictures();
    std::string drawn;
    for (int32_t k = 0; k < 100 && drawn.empty(); ++k) {
        TTextLog log(*environment.Screen());
        view.Invalidate();
        run.Frames(1);
        if (pictures.IsSignShown() && log.Joined().find("Menton") != std::string::npos) drawn = log.Joined();
    }
    ASSERT_FALSE(drawn.empty()) << "the signs ahead in the box";
    EXPECT_NE(drawn.find("Italia"), std::string::npos) << drawn;
    ASSERT_TRUE(view.HotspotHasFlags(CMovingMapGadget::KPictureLaneText, KHotspotTouchable));
    EXPECT_FALSE(view.HotspotHasFlags(CMovingMapGadget::KPictureLaneButton, KHotspotTouchable));
    run.WritePicture("picture-lane-signs");
    auto tap = [&](int32_t aIndex) {
        const TRect r = view.GetHotspot(aIndex).Rect();
        const TPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        run.Ui().iBridge->PointerDown(at.x, at.y);
        run.Frames(1);
        run.Ui().iBridge->PointerUp(at.x, at.y);
        run.Frames(5);
    };
    tap(CMovingMapGadget::KPictureLaneText);
    EXPECT_EQ(view.PictureLaneClosed(), 1);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber) << "the tap went to the box, not to the map";
    EXPECT_TRUE(view.HotspotHasFlags(CMovingMapGadget::KPictureLaneButton, KHotspotTouchable));
    EXPECT_FALSE(view.HotspotHasFlags(CMovingMapGadget::KPictureLaneText, KHotspotTouchable));
    run.WritePicture("picture-lane-closed");
    tap(CMovingMapGadget::KPictureLaneButton);
    EXPECT_EQ(view.PictureLaneClosed(), 0);
    EXPECT_TRUE(view.HotspotHasFlags(CMovingMapGadget::KPictureLaneText, KHotspotTouchable));
}

}  // namespace
