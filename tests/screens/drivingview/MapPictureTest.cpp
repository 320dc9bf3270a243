// The driving view keeps the map picture it drew last while nothing the map
// shows has changed (a standing vehicle), and draws it again as soon as
// something does; the screen around and over the map is drawn every frame
// as before.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/text/Tdes.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// Where the vehicle stands: a street of Monte-Carlo, then 110 m north.
// The route bar's clock field.
constexpr int32_t KWordClockField = 840;
constexpr double KLatitude = 43.7385, KLongitude = 7.4247, KMovedLatitude = 43.7395;

std::vector<uint16_t> MapPixels(TDrivingView& aRun) {
    const TRect r = aRun.View().GetHotspot(CMovingMapGadget::KMap).Rect();
    std::vector<uint16_t> out;
    const uint16_t* pixels = aRun.Pixels();
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) out.push_back(pixels[y * aRun.Width() + x]);
    return out;
}

// Frames until the picture has been kept aFrames times in a row (the first
// fix and the auto-zoom, which zooms out some seconds after the vehicle
// stopped, settle first); false when it never was.
bool SettleUntilKept(TDrivingView& aRun, int32_t aFrames) {
    CMovingMapGadget& view = aRun.View();
    int32_t inARow = 0;
    for (int32_t f = 0; f < 3000 && inARow < aFrames; ++f) {
        const int32_t drawn = view.MapPassesDrawn();
        aRun.Frames(1);
        inARow = view.MapPassesDrawn() == drawn ? inARow + 1 : 0;
    }
    return inARow >= aFrames;
}

}  // namespace

TEST(MapPicture, AStandingVehicleKeepsThePictureThatADrawingAgainWouldShow) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = StandingFix(KLatitude, KLongitude, 400);
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    run.Frames(400);
    ASSERT_TRUE(SettleUntilKept(run, 60)) << view.MapPassesDrawn() << " drawn, " << view.MapPassesKept() << " kept";
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    ASSERT_TRUE(tracker && tracker->HasValidFix());

    // The kept picture is the one the renderer draws for the same view.
    const std::vector<uint16_t> kept = MapPixels(run);
    const int32_t drawn = view.MapPassesDrawn();
    view.StopMapPass();
    for (int32_t f = 0; f < 20 && view.MapPassesDrawn() == drawn; ++f) run.Frames(1);
    EXPECT_EQ(view.MapPassesDrawn(), drawn + 1);
    EXPECT_TRUE(MapPixels(run) == kept) << "the kept picture differs from the one drawn again";

    // However long the vehicle stands, the picture is drawn again now and
    // then: a frame limit bounds what anything unforeseen could leave stale.
    const int32_t before = view.MapPassesDrawn();
    run.Frames(2 * CMovingMapGadget::KMapKeepLimit + 10);
    EXPECT_GE(view.MapPassesDrawn() - before, 2);
    EXPECT_LE(view.MapPassesDrawn() - before, 3);
    EXPECT_TRUE(MapPixels(run) == kept);
}

TEST(MapPicture, ANoticeTheClockAndAMoveEachShowAtOnce) {
    TRunOptions options;
    options.iMonaco = true;
    options.iWords = {{KWordClockField, 1}};
    // Two and a half minutes standing, then 110 m on, standing again.
    options.iNmea = StandingFix(KLatitude, KLongitude, 150) + StandingFix(KMovedLatitude, KLongitude, 200, 150);
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    run.Frames(400);
    ASSERT_TRUE(SettleUntilKept(run, 10));

    // A notice over the map: the map is drawn again (the points of interest
    // make room for it), and kept again once it shows.
    int32_t drawn = view.MapPassesDrawn();
    run.Environment().ShowFlashMessage(Tptr("Saved"), 1000, 496, 25, 0);
    run.Frames(1);
    EXPECT_GT(view.MapPassesDrawn(), drawn);
    ASSERT_TRUE(SettleUntilKept(run, 10));

    // A second a frame until the clock in the bar turns a minute: the map
    // stays kept, and the bar shows the new minute in the frame it turns.
    {
        TTextLog texts(*run.Environment().Screen());
        const std::regex clock("^ ?[0-9]{1,2}:[0-9]{2}$");
        std::set<std::string> minutes;
        const int32_t kept = view.MapPassesKept();
        int32_t frames = 0;
        for (; frames < 90 && minutes.size() < 2; ++frames) {
            texts.iTexts.clear();
            run.Ui().Advance(950);
            run.Frames(1);
            int32_t shown = 0;
            for (const std::string& t : texts.iTexts)
                if (std::regex_search(t, clock)) minutes.insert(t), ++shown;
            ASSERT_EQ(shown, 1) << "frame " << frames << ": " << texts.Joined();
        }
        EXPECT_EQ(minutes.size(), 2u);
        EXPECT_GE(view.MapPassesKept() - kept, frames - 2);
    }

    // The vehicle moves: the map follows at once.
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    ASSERT_TRUE(tracker);
    const TPoint standing = tracker->GetDisplayPosition();
    const std::vector<uint16_t> before = MapPixels(run);
    for (int32_t frames = 0; frames < 200 && tracker->GetDisplayPosition() == standing; ++frames) {
        run.Ui().Advance(950);
        run.Frames(1);
    }
    ASSERT_NE(tracker->GetDisplayPosition(), standing) << "the vehicle never moved";
    drawn = view.MapPassesDrawn();
    run.Frames(1);
    EXPECT_EQ(view.MapPassesDrawn(), drawn + 1);
    EXPECT_FALSE(MapPixels(run) == before);
}
