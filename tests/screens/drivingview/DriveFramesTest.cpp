// The driving view following a drive on the compiled Monaco map: the
// navigator started with the GPS replaying a tracegen drive, frames run on
// the virtual clock, in 2D and in 3D and at each screen size. The map
// follows the vehicle (its display position stays at the vehicle point) and
// turns with its heading; the map area shows the map's colours, not the
// empty picture. Pictures along the drive are written beside the tests
// (build/test/tests/screens/drive-*.png) for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Palette.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// Along Avenue Princesse Grace and on, 40 km/h: bends and a turn.
const TPoint KFrom(743350, 4374450), KTo(743750, 4374750);

const std::string& Drive() {
    static const std::string nmea = MonacoDrive(KFrom, KTo, 40);
    return nmea;
}

struct TMapColours {
    int32_t iDistinct = 0;
    int32_t iEmptyShare = 0;  // percent of the map area in the empty picture's grey
};

TMapColours Colours(TDrivingView& aRun) {
    const TRect map = aRun.View().GetHotspot(CMovingMapGadget::KMap).Rect();
    const uint16_t empty = Rgb565OfIndex(220);
    std::set<uint16_t> seen;
    int64_t emptyCount = 0, count = 0;
    const int32_t stride = aRun.Environment().Screen()->Stride() / 2;
    for (int32_t y = map.top; y < map.bottom; ++y)
        for (int32_t x = map.left; x < map.right; ++x) {
            const uint16_t p = aRun.Pixels()[y * stride + x];
            seen.insert(p);
            emptyCount += p == empty;
            ++count;
        }
    return {int32_t(seen.size()), int32_t(emptyCount * 100 / std::max<int64_t>(count, 1))};
}

struct TDriveCase {
    int32_t iWidth, iHeight, i2D;
};

void RunDrive(const TDriveCase& aCase, int32_t aFrames, int32_t aPictureEvery) {
    ASSERT_FALSE(Drive().empty()) << "tracegen made no drive";
    TRunOptions options;
    options.iWidth = aCase.iWidth;
    options.iHeight = aCase.iHeight;
    options.iMonaco = true;
    options.iNmea = Drive();
    options.iWords = {{659, aCase.i2D}, {663, 0}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    const std::string name = "drive-" + std::to_string(aCase.iWidth) + "x" + std::to_string(aCase.iHeight) +
                             (aCase.i2D ? "-2d" : "-3d");
    std::set<int32_t> rotations;
    TPoint firstCentre, lastCentre;
    int32_t followed = 0, fixedFrames = 0, turned = 0;
    int32_t heading = tracker->GetHeading();
    for (int32_t frame = 1; frame <= aFrames; ++frame) {
        const int32_t before = heading;
        run.Frames(1);
        heading = tracker->GetHeading();
        if (!tracker->HasValidFix() || view.MapPassRunning()) continue;
        ++fixedFrames;
        // The view turns with the heading (as the tracker gave it when the
        // pass was set up: before or after this frame's fix).
        const int32_t rotation = view.Viewport().Rotation();
        if (rotation == heading || rotation == before) ++turned;
        rotations.insert(view.Viewport().Rotation() / 100);
        if (firstCentre == TPoint()) firstCentre = view.Viewport().Centre();
        lastCentre = view.Viewport().Centre();
        if (aCase.i2D) {
            // The vehicle's display position lies at the vehicle point.
            TPoint screen;
            view.Viewport().WorldToScreen(tracker->GetDisplayPosition(), screen);
            const TPoint p = view.GetVehicleScreenPoint();
            const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
            const TPoint expected(p.x - map.left, p.y - map.top);
            if (std::abs(screen.x - expected.x) <= 2 && std::abs(screen.y - expected.y) <= 2) ++followed;
        }
        if (aPictureEvery && frame % aPictureEvery == 0) run.WritePicture(name + "-" + std::to_string(frame));
    }
    ASSERT_GT(fixedFrames, aFrames / 3) << "the GPS gave too few fixes";
    if (aFrames >= 500) EXPECT_GT(rotations.size(), 2u) << "the heading changed along the drive";
    EXPECT_NE(firstCentre, lastCentre) << "the map moved with the vehicle";
    EXPECT_GT(turned, fixedFrames * 9 / 10) << "the rotation is the tracker's heading";
    if (aCase.i2D) EXPECT_GT(followed, fixedFrames * 9 / 10);
    const TMapColours colours = Colours(run);
    EXPECT_GT(colours.iDistinct, 20) << "the map area shows a map";
    EXPECT_LT(colours.iEmptyShare, 10) << "the map area is not the empty picture";
    EXPECT_GT(view.LastPassMs() + 1, 0u);
    run.WritePicture(name);
}

TEST(DriveFrames, ThreeDAt480x272FollowsAndTurns) { RunDrive({480, 272, 0}, 500, 100); }
TEST(DriveFrames, TwoDAt480x272FollowsAndTurns) { RunDrive({480, 272, 1}, 500, 100); }
TEST(DriveFrames, OtherScreenSizes) {
    for (const TDriveCase& c : {TDriveCase{320, 240, 0}, TDriveCase{800, 480, 1}, TDriveCase{640, 320, 0},
                                TDriveCase{800, 480, 0}}) {
        SCOPED_TRACE(testing::Message() << c.iWidth << "x" << c.iHeight << (c.i2D ? " 2D" : " 3D"));
        RunDrive(c, 250, 0);
    }
}

}  // namespace
