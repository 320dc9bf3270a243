// Auto-zoom on the virtual clock, one line per 50 ms frame into a golden
// text (tests/golden/screens/drivingview/autozoom.txt): a vehicle that
// approaches a manoeuvre on a road whose own scale is 256 while the view
// stands at 400. Nothing moves in the first 9 s after the view starts; then
// the scale falls by half the gap a second and by 16 a second once the gap
// is below 68, never past the wanted 80; after the zoom-in it does not grow
// again until the current instruction changes, and then by 16 a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/support/GoldenText.h"

using namespace drivetest;

namespace {

constexpr int32_t KWordAutoZoom3D = 850;

TAutoZoomFacts Approach(int32_t aInstruction) {
    TAutoZoomFacts f;
    f.iHasTracker = f.iValidFix = f.iMatched = 1;
    f.iSpeed = 50;                       // 50 km/h: at least 80
    f.iRoadScale = 256;
    f.iFollowing = f.iRouteProgress = 1;
    f.iInstruction = aInstruction;
    f.iInstructionCount = 6;
    f.iVehicleRoadByte = 0x22;           // single carriageway, class 2
    f.iEndRoadByte = 0x22;
    f.iNodeClass = 2;
    f.iPosition = TPoint(742400, 4373700);
    f.iArea = TRect(742400, 4373700, 742400, 4373700);  // a point: the fit is the floor of 16 x 5 in 3D
    f.iManoeuvreNode = f.iPosition;
    return f;
}

TEST(AutoZoom, TrajectoryOnTheVirtualClock) {
    TRunOptions options;
    options.iWords = {{KWordAutoZoom3D, 1}, {659, 0}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    view.Layout();
    view.SetScales(512, 400);
    view.AutoZoomDelay().Start();
    view.AutoZoomTimer().Start();
    std::string text = "# seconds after the view started, the active scale, the instruction, what happens\n";
    int64_t start = run.Ui().Now();
    int32_t previous = view.Scale3D();
    auto frames = [&](int32_t aCount, const TAutoZoomFacts& aFacts, const char* aWhat) {
        for (int32_t i = 0; i < aCount; ++i) {
            run.Ui().Advance(50);
            view.UpdateAutoZoom(view.Viewport(), aFacts);
            char line[96];
            const int32_t scale = view.Scale3D();
            std::snprintf(line, sizeof line, "%6.2f %4d %d %s\n", double(run.Ui().Now() - start) / 1000.0, int(scale),
                          int(aFacts.iInstruction), aWhat);
            text += line;
            if (std::string(aWhat) == "zoom in") {
                EXPECT_LE(scale, previous);
                EXPECT_GE(scale, 80) << "never past the wanted scale";
            }
            previous = scale;
        }
    };
    // 0 to 10 s: the hold after the start.
    frames(199, Approach(3), "hold");
    EXPECT_EQ(view.Scale3D(), 400) << "no change in the first 9 s";
    // Then in towards the manoeuvre of instruction 3.
    frames(1, Approach(3), "zoom in");
    const int64_t zoomStart = run.Ui().Now();
    int32_t seenBelow = -1;
    for (int32_t i = 0; i < 400 && view.Scale3D() > 80; ++i) {
        const int32_t before = view.Scale3D();
        frames(1, Approach(3), "zoom in");
        if (before - 80 < 68 && seenBelow < 0) seenBelow = before;
    }
    EXPECT_EQ(view.Scale3D(), 80);
    EXPECT_EQ(view.AutoZoomInstruction(), 3);
    // The last stretch, below a gap of 68, at 16 units a second: about 4 s for
    // the last 64 units.
    ASSERT_GT(seenBelow, 0);
    const int64_t took = run.Ui().Now() - zoomStart;
    EXPECT_GT(took, 3000);
    // Past the manoeuvre the road's scale is wanted again, but not before
    // the instruction changes.
    TAutoZoomFacts past = Approach(3);
    past.iArea = TRect(742400, 4373700, 752400, 4383700);  // far: no manoeuvre fit below the road's
    past.iManoeuvreNode = TPoint(752400, 4383700);
    frames(60, past, "held: same instruction");
    EXPECT_EQ(view.Scale3D(), 80);
    past.iInstruction = 4;
    const int32_t atChange = view.Scale3D();
    frames(40, past, "out: next instruction");
    // 2 s at 16 a second.
    EXPECT_EQ(view.Scale3D(), atChange + 32);
    test::ExpectGoldenText(text, std::string(NAV_GOLDEN_DIR) + "screens/drivingview/autozoom.txt",
                           "drivingview-autozoom.txt");
}

TEST(AutoZoom, WalkingAndCyclingKeepTheirOwnScales) {
    TRunOptions options;
    options.iWords = {{659, 1}, {849, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    view.Layout();
    const struct {
        int32_t iKind, iSpeed, iFlat, iWanted;
    } cases[] = {{3, 10, 1, 80}, {3, 10, 0, 96}, {4, 30, 1, 96}, {4, 30, 0, 128}, {3, 20, 1, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.iKind << " speed " << c.iSpeed << " flat " << c.iFlat);
        (*run.Environment().GetSettings())[659] = c.iFlat;
        view.SetScales(1000, 1000);
        view.AutoZoomDelay().StartWithOffset(-20000);
        TAutoZoomFacts f;
        f.iHasTracker = f.iValidFix = f.iMatched = 1;
        f.iRouteKind = c.iKind;
        f.iSpeed = c.iSpeed;
        f.iRoadScale = 256;
        // Long enough to reach the wanted scale from 1000.
        for (int32_t i = 0; i < 2000; ++i) {
            run.Ui().Advance(50);
            view.UpdateAutoZoom(view.Viewport(), f);
        }
        EXPECT_EQ(*view.GetActiveScale(), c.iWanted);
    }
}

TEST(AutoZoom, TheVehicleSitsBelowTheCentreUnlessNorthUpFlat) {
    TRunOptions options;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    view.Layout();
    const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
    const TPoint centre((map.left + map.right) / 2, (map.top + map.bottom) / 2);
    CGameSettings& words = *run.Environment().GetSettings();
    words[659] = 1;
    words[663] = 1;
    EXPECT_EQ(view.GetVehicleScreenPoint(), centre) << "north-up 2D: the exact centre";
    words[663] = 0;
    EXPECT_EQ(view.GetVehicleScreenPoint(), TPoint(centre.x, centre.y + (map.bottom - map.top) * 30 / 100));
    words[659] = 0;
    EXPECT_EQ(view.GetVehicleScreenPoint(), TPoint(centre.x, centre.y + (map.bottom - map.top) * 30 / 100));
}

}  // namespace
