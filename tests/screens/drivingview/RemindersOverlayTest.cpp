// The reminders on the moving map, on the started navigator: a tracegen
// drive through Monaco that stands still for more than three minutes and
// sets off again, with the driving-side reminder set to "keep right" (the
// map puts Monaco in right-hand traffic). On setting off the reminder's
// text comes up as a flash message and its icon blinks at the phone
// button's place on the map until its showings are used up; it holds for
// its time and then goes with its hotspot. The break reminder's notice is
// drawn the same way, as a touchable button that opens the break menu.
#include <gtest/gtest.h>

#include <set>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/tracegen/TraceGen.h"
#include "tracking/reminders/DrivingBreakWarning.h"
#include "tracking/reminders/DrivingLaneWarning.h"

using namespace drivetest;

namespace {

constexpr int32_t KSideSpot = 48;
constexpr int32_t KBreakSpot = 47;
constexpr int32_t KWordDrivingSide = CEnvironmentTrips::KWordDrivingSide;
constexpr int32_t KWordBreakReminder = CEnvironmentTrips::KWordBreakReminder;

// Along Avenue Princesse Grace at 40 km/h, standing for 200 s after 10 s.
std::string DriveWithAStop() {
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = TPoint(743350, 4374450);
    options.iTo = TPoint(743750, 4374750);
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 0;
    options.iStands.push_back({10, 200});
    tracegen::TDrive drive;
    std::string error;
    if (tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error) != 0) return "";
    return drive.iNmea;
}

// The pixels of a rectangle of the screen.
std::vector<uint16_t> Pixels(TDrivingView& aRun, const TRect& aRect) {
    std::vector<uint16_t> out;
    for (int32_t y = aRect.top; y < aRect.bottom; ++y)
        for (int32_t x = aRect.left; x < aRect.right; ++x) out.push_back(aRun.Pixels()[y * aRun.Width() + x]);
    return out;
}

std::string FlashText(CGameEnvironment& aEnvironment) {
    Tbuf<256> text(aEnvironment.FlashMessage().iText);
    return text.PtrZ();
}

TEST(RemindersOnTheMap, KeepRightAfterAStopInMonaco) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = DriveWithAStop();
    ASSERT_FALSE(options.iNmea.empty());
    options.iWords = {{KWordDrivingSide, 2}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CEnvironmentTrips* trips = run.Environment().Trips();
    ASSERT_TRUE(trips);
    trips->ApplyReminderSettings();
    CDrivingLaneWarning& side = trips->LaneWarning();
    CMovingMapGadget& view = run.View();
    // A second a frame: the drive's fixes come one a frame, and the
    // reminder watches the speed once a second.
    int32_t seconds = 0;
    for (; seconds < 320 && !side.IsWarning(); ++seconds) {
        run.Ui().Advance(950);
        run.Frames(1);
        // Standing, nothing is shown.
        ASSERT_FALSE(view.IsHotspotPresent(KSideSpot)) << seconds;
    }
    ASSERT_TRUE(side.IsWarning()) << "no reminder after " << seconds << " s";
    // On setting off after the stop: 10 s driven, 200 s standing.
    EXPECT_GE(seconds, 210);
    EXPECT_LE(seconds, 225);

    // Frame by frame the notice shows: the text first as a flash message,
    // the icon at the phone button's place, blinking.
    const TRect spot = view.GetButtonRect(TRect(0, 0, run.Width(), run.Height()), 39);
    std::set<std::vector<uint16_t>> looks;
    bool flashed = false, pictured = false;
    int32_t frames = 0;
    for (; frames < 400 && side.IsWarning(); ++frames) {
        run.Frames(1);
        if (FlashText(run.Environment()) == "Drive on the right") flashed = true;
        if (!view.IsHotspotPresent(KSideSpot)) continue;
        EXPECT_EQ(view.GetHotspot(KSideSpot).Rect(), spot);
        looks.insert(Pixels(run, spot));
        if (!pictured && run.Environment().FlashMessage().iBlinkPhase == 1 && side.Active()->HoldTime() > 0) {
            run.WritePicture("drivingview-keep-right");
            pictured = true;
        }
    }
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(pictured);
    // Shown and not shown: the icon blinks over the moving map.
    EXPECT_GE(looks.size(), 2u);
    // Four showings, then a hold of 5 s: the notice is gone within 15 s.
    EXPECT_FALSE(side.IsWarning());
    EXPECT_LT(frames * 50, 15000);
    EXPECT_GT(frames * 50, 5000);
    run.Frames(2);
    EXPECT_FALSE(view.IsHotspotPresent(KSideSpot));
}

// The break reminder's notice on the map: on the started navigator with the
// reminder on, its first notice (brought forward by the break menu's skip to
// the suggestion) is drawn as a touchable button at the phone button's
// place, and a tap on it opens the break menu.
TEST(RemindersOnTheMap, TheBreakNoticeIsAButtonThatOpensTheBreakMenu) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = MonacoDrive(TPoint(743350, 4374450), TPoint(743750, 4374750), 40);
    ASSERT_FALSE(options.iNmea.empty());
    options.iWords = {{KWordBreakReminder, 1}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CEnvironmentTrips* trips = run.Environment().Trips();
    ASSERT_TRUE(trips);
    trips->ApplyReminderSettings();
    CDrivingBreakWarning& pause = trips->BreakWarning();
    ASSERT_TRUE(pause.Active());
    run.Frames(200);  // driving
    CMovingMapGadget& view = run.View();
    EXPECT_FALSE(view.IsHotspotPresent(KBreakSpot));
    // The second notice is due 10 minutes after the skip.
    pause.SkipToSuggestion();
    for (int32_t i = 0; i < 601 && !pause.HasReminder(); ++i) {
        run.Ui().Advance(950);
        run.Frames(1);
    }
    ASSERT_TRUE(pause.HasReminder());
    bool shown = false, flashed = false;
    for (int32_t i = 0; i < 100 && !shown; ++i) {
        run.Frames(1);
        flashed = flashed || FlashText(run.Environment()).find("Take a break in 5 minutes") != std::string::npos;
        shown = view.IsHotspotPresent(KBreakSpot);
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(flashed);
    const TRect spot = view.GetButtonRect(TRect(0, 0, run.Width(), run.Height()), 39);
    EXPECT_EQ(view.GetHotspot(KBreakSpot).Rect(), spot);
    EXPECT_TRUE(view.GetHotspot(KBreakSpot).iFlags & KHotspotTouchable);
    run.WritePicture("drivingview-break-notice");
    RegisterStandIns(run.Ui().Controller(), {231});
    const TPoint at = spot.Center();
    run.Ui().iBridge->PointerDown(at.x, at.y);
    run.Frames(1);
    run.Ui().iBridge->PointerUp(at.x, at.y);
    run.Frames(3);
    EXPECT_EQ(run.Current(), 231);
}

}  // namespace
