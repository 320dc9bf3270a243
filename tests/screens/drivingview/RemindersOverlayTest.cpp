// The reminders on the moving map, on the started navigator: a tracegen
// drive through Monaco that stands still for more than three minutes and
// sets off again, with the driving-side reminder set to "keep right" (the
// map puts Monaco in right-hand traffic). On setting off the reminder's
// text comes up as a flash message and its icon blinks at the phone
// button's place on the map until its showings are used up; it holds for
// its time and then goes with its hotspot. The break reminder's notice is
// drawn the same way, as a touchable button that opens the break menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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

namespace {

// The break reminder's notices on the map, cycle after cycle, on the started
// navigator with the reminder on and a Monaco drive with a stop of an hour:
// the break menu's skip to the suggestion brings the second notice and the
// break due in the first minutes; the stop starts the cycle afresh, and
// 105 minutes of driving after it the first notice of the new cycle shows,
// and ten minutes later its second. Each notice's text comes up in the
// message box and holds there, whatever the notice before it showed.
TEST(RemindersOnTheMap, EveryNoticeOfTwoCyclesShowsItsText) {
    tracegen::TDriveOptions drive;
    drive.iUseFinder = true;
    drive.iFrom = TPoint(743350, 4374450);
    drive.iTo = TPoint(743750, 4374750);
    drive.iSpeedKmh = 40;
    drive.iNoiseMetres = 0;
    drive.iStands.push_back({20, 3700});
    drive.iRateHz = 0.2;  // a fix every 5 s: the clock below moves 5 s a frame
    tracegen::TDrive made;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, drive, made, error), 0) << error;
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = made.iNmea;
    options.iWords = {{KWordBreakReminder, 1}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CEnvironmentTrips* trips = run.Environment().Trips();
    ASSERT_TRUE(trips);
    trips->ApplyReminderSettings();
    CDrivingBreakWarning& pause = trips->BreakWarning();
    run.Frames(100);  // driving
    pause.SkipToSuggestion();
    const int64_t start = TickCountMs();

    struct TShown {
        const TBreakReminder* iReminder;
        std::string iText;
        int32_t iMinute;
    };
    std::vector<TShown> shown;
    const TBreakReminder* last = nullptr;
    while (TickCountMs() - start < (3 * 3600 + 300) * 1000LL && shown.size() < 4) {
        const TBreakReminder* now = pause.Active()->CurrentReminder();
        if (now && now != last) {
            // Frame by frame while the notice shows: its text in the box,
            // drawn over the map, for its showings and its hold.
            std::string text;
            int32_t frames = 0, boxed = 0;
            for (; frames < 600; ++frames) {
                run.Frames(1);
                const std::string flash = FlashText(run.Environment());
                if (flash.empty()) continue;
                if (text.empty()) text = flash;
                EXPECT_EQ(flash, text) << "another text in the box";
                // The box drawn on the screen: its face neutral grey with
                // dark letters, where the map is green, blue or yellow.
                const TRect box = run.Environment().FlashMessage().iBox;
                int32_t neutral = 0, all = 0;
                for (int32_t y = box.top + 6; y < box.bottom - 6; ++y) {
                    for (int32_t x = box.left + 36; x < box.right - 12; ++x, ++all) {
                        const uint16_t p = run.Pixels()[y * run.Width() + x];
                        const int32_t r = (p >> 11 & 31) << 3, g = (p >> 5 & 63) << 2, b = (p & 31) << 3;
                        if (std::abs(r - g) <= 12 && std::abs(g - b) <= 12) ++neutral;
                    }
                }
                if (all > 200 && neutral * 100 >= all * 90) ++boxed;
                if (boxed == 100) run.WritePicture("drivingview-break-cycle-" + std::to_string(shown.size() + 1));
            }
            shown.push_back({now, text, int32_t((TickCountMs() - start) / 60000)});
            EXPECT_GE(boxed, 100) << text;  // 5 s and more of its 15-second hold
        }
        last = now;
        run.Ui().Advance(4950);
        run.Frames(1);
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].iReminder, &KBreakSecondNotice);
    EXPECT_EQ(shown[0].iText, "Take a break in 5 minutes");
    EXPECT_EQ(shown[1].iReminder, &KBreakDue);
    EXPECT_EQ(shown[1].iText, "Take a break in 0 minutes");
    EXPECT_EQ(shown[2].iReminder, &KBreakFirstNotice);
    EXPECT_EQ(shown[2].iText, "Take a break in 15 minutes");
    EXPECT_EQ(shown[3].iReminder, &KBreakSecondNotice);
    EXPECT_EQ(shown[3].iText, "Take a break in 5 minutes");
    // The new cycle counts from setting off after the hour's stop.
    EXPECT_NEAR(shown[2].iMinute, (20 + 3700) / 60 + 105, 3);
    EXPECT_NEAR(shown[3].iMinute - shown[2].iMinute, 10, 1);
}

}  // namespace
