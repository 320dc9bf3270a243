// The driving reminders on virtual time: the break reminder through a drive
// of three hours (notices at 105 and 115 minutes, the break due with the
// alert at 120), stops that move or restart the cycle, the display and its
// minutes; the driving-side reminder after stops in left- and right-hand
// traffic. The traffic side comes from the compiled Monaco map's regions
// (London lies in the British Isles' left-hand traffic, Monaco not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/views/RoadMatcher.h"
#include "tests/support/Harness.h"
#include "tools/demodrive/DemoDrive.h"
#include "tracking/reminders/DrivingBreakWarning.h"
#include "tracking/reminders/DrivingLaneWarning.h"

namespace {

const TPoint KLondon(-12700, 5150700);
const TPoint KMonaco(742300, 4373700);

class TReminderEnvironment : public MReminderEnvironment {
public:
    int32_t TrackerSpeed(int32_t& aKmh) override {
        aKmh = iSpeed;
        return 1;
    }
    int32_t IsDocked() override { return iDocked; }
    int32_t DockType() override { return iDockType; }
    int32_t BreakReminderSetting() override { return iBreakOn; }
    int32_t DrivingSideSetting() override { return iSide; }
    int32_t IsSoundOn() override { return 1; }
    void PlayAlert(int32_t aIndex) override { iAlerts.push_back(aIndex); }
    const char* LanguageText(int32_t aString) override {
        if (aString == KStrDrivingBreakComing) return "Take a break in %d minutes";
        if (aString == KStrDrivingBreakPassed) return "Break overdue by %d minutes";
        if (aString == KStrDrivingLaneWarningLeft) return "Drive on the left";
        if (aString == KStrDrivingLaneWarningRight) return "Drive on the right";
        return "";
    }
    TReminderMessageArea& MessageArea() override { return iArea; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t, int32_t) override {
        iFlash = std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength()));
        iFlashes.push_back(iFlash);
        iFlashDuration = aDurationMs;
    }
    void ClearFlashMessage() override {
        ++iFlashClears;
        iFlash.clear();
    }
    // The environment's flash record is its text here.
    void SaveFlashMessage(TReminderFlashRecord& aRecord) override {
        ++iSaves;
        aRecord.iText.CopyBytes(iFlash.data(), int32_t(iFlash.size()));
        aRecord.iSaved = 1;
    }
    void RestoreFlashMessage(const TReminderFlashRecord& aRecord) override {
        ++iRestores;
        if (aRecord.iSaved) iFlash.assign(reinterpret_cast<const char*>(aRecord.iText.Ptr()), size_t(aRecord.iText.ByteLength()));
    }
    int32_t VehiclePosition(TPoint& aOut) override {
        aOut = iPosition;
        return !(iPosition.x == 0 && iPosition.y == 0);
    }
    int32_t IsLeftHandTraffic(const TPoint& aPoint) override { return iMap ? iMap->IsLeftHandTraffic(aPoint) : 0; }
    int32_t HasWalkingRoute() override { return iWalking; }

    int32_t iSpeed = 0, iDocked = 0, iDockType = 0, iBreakOn = 1, iSide = 0, iWalking = 0;
    TPoint iPosition = KLondon;
    MRoadMatcher* iMap = nullptr;
    TReminderMessageArea iArea;
    std::vector<int32_t> iAlerts;
    std::vector<std::string> iFlashes;
    std::string iFlash;  // the text on screen
    int32_t iFlashDuration = 0, iFlashClears = 0, iSaves = 0, iRestores = 0;
};

// What the break reminder showed, minute by minute of the drive.
struct TNotice {
    int32_t iMinute;
    const TBreakReminder* iReminder;
    bool operator==(const TNotice& aOther) const {
        return iMinute == aOther.iMinute && iReminder == aOther.iReminder;
    }
};

void PrintTo(const TNotice& aNotice, std::ostream* aOut) {
    const char* name = aNotice.iReminder == &KBreakFirstNotice    ? "first"
                       : aNotice.iReminder == &KBreakSecondNotice ? "second"
                       : aNotice.iReminder == &KBreakDue          ? "due"
                                                                  : "cleared";
    *aOut << name << " at " << aNotice.iMinute;
}

struct TSegment {
    int32_t iSeconds;
    int32_t iSpeed;
};
constexpr int32_t KMin = 60;

// Drives the segments second by second; the driving view draws each second.
std::vector<TNotice> DriveBreaks(const std::vector<TSegment>& aSegments, TReminderEnvironment& aEnvironment,
                                 test::ScopedVirtualClock& aClock, CDrivingBreakWarning& aWarning,
                                 std::vector<int32_t>* aAlertMinutes = nullptr) {
    std::vector<TNotice> notices;
    const TBreakReminder* last = nullptr;
    int32_t second = 0;
    aEnvironment.iArea.iShown = 1;
    for (const TSegment& segment : aSegments) {
        aEnvironment.iSpeed = segment.iSpeed;
        for (int32_t i = 0; i < segment.iSeconds; ++i, ++second) {
            aWarning.Active()->RunL();
            const TBreakReminder* now = aWarning.Active()->CurrentReminder();
            if (now != last && now) notices.push_back({second / 60, now});
            if (now != last && !now) notices.push_back({second / 60, nullptr});
            last = now;
            const size_t alerts = aEnvironment.iAlerts.size();
            int32_t icon = 0, variant = 0;
            aWarning.GetReminderDisplay(icon, variant);
            if (aAlertMinutes && aEnvironment.iAlerts.size() > alerts) aAlertMinutes->push_back(second / 60);
            aClock->Advance(1000);
        }
    }
    return notices;
}

TEST(DrivingBreak, ThreeHoursOfDriving) {
    test::ScopedVirtualClock clock(1000000);
    TReminderEnvironment environment;
    CDrivingBreakWarning warning(environment);
    warning.Configure();
    ASSERT_TRUE(warning.IsCreated());
    std::vector<int32_t> alertMinutes;
    const std::vector<TNotice> notices = DriveBreaks({{181 * KMin, 90}}, environment, clock, warning, &alertMinutes);
    EXPECT_EQ(notices, (std::vector<TNotice>{{105, &KBreakFirstNotice},
                                              {115, &KBreakSecondNotice},
                                              {120, &KBreakDue},
                                              {180, nullptr}}));
    EXPECT_EQ(alertMinutes, std::vector<int32_t>{120});
    EXPECT_EQ(environment.iAlerts, std::vector<int32_t>{KReminderAlert});
    // The texts count the minutes to the break.
    ASSERT_GE(environment.iFlashes.size(), 3u);
    EXPECT_EQ(environment.iFlashes[0], "Take a break in 15 minutes");
    EXPECT_EQ(environment.iFlashes[1], "Take a break in 5 minutes");
    EXPECT_EQ(environment.iFlashes[2], "Take a break in 0 minutes");
    EXPECT_EQ(environment.iFlashDuration, 1500);
}

TEST(DrivingBreak, StopsMoveOrRestartTheCycle) {
    struct TCase {
        const char* iName;
        std::vector<TSegment> iDrive;
        std::vector<int32_t> iMinutes;  // of the first notice, the second and the break due
    };
    const TCase cases[] = {
        {"a 20-minute stop after an hour", {{60 * KMin, 90}, {20 * KMin, 0}, {100 * KMin, 90}}, {125, 135, 140}},
        {"speeds of 8 km/h count as stopped", {{60 * KMin, 90}, {20 * KMin, 8}, {100 * KMin, 90}}, {125, 135, 140}},
        {"9 km/h is driving", {{60 * KMin, 90}, {20 * KMin, 9}, {100 * KMin, 90}}, {105, 115, 120}},
        {"a 40-second stop changes nothing", {{60 * KMin, 90}, {40, 0}, {120 * KMin, 90}}, {105, 115, 120}},
        {"an hour's stop restarts the cycle", {{60 * KMin, 90}, {60 * KMin, 0}, {121 * KMin, 90}}, {225, 235, 240}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        test::ScopedVirtualClock clock(1000000);
        TReminderEnvironment environment;
        CDrivingBreakWarning warning(environment);
        warning.Configure();
        const std::vector<TNotice> notices = DriveBreaks(c.iDrive, environment, clock, warning);
        ASSERT_GE(notices.size(), 3u);
        EXPECT_EQ(notices[0], (TNotice{c.iMinutes[0], &KBreakFirstNotice}));
        EXPECT_EQ(notices[1], (TNotice{c.iMinutes[1], &KBreakSecondNotice}));
        EXPECT_EQ(notices[2], (TNotice{c.iMinutes[2], &KBreakDue}));
    }
}

TEST(DrivingBreak, DockMinutesIconsAndCommands) {
    test::ScopedVirtualClock clock(1000000);
    TReminderEnvironment environment;
    CDrivingBreakWarning warning(environment);
    int32_t minutes = 0, number = 0, variant = 0;
    warning.GetFirstIcon(number, variant);
    EXPECT_EQ(number * 100 + variant, 47610);
    warning.GetSecondIcon(number, variant);
    EXPECT_EQ(number * 100 + variant, 49223);
    warning.Configure();
    // In the plain dock nothing counts as driving.
    environment.iDocked = 1;
    DriveBreaks({{110 * KMin, 90}}, environment, clock, warning);
    EXPECT_FALSE(warning.HasReminder());
    EXPECT_EQ(warning.GetMinutesToBreak(minutes), 0);
    // In a car-kit dock (type 1) it does.
    environment.iDockType = 1;
    DriveBreaks({{10 * KMin, 90}}, environment, clock, warning);
    ASSERT_EQ(warning.GetMinutesToBreak(minutes), 1);
    EXPECT_EQ(minutes, 110);
    EXPECT_EQ(warning.GetMinutesToBreakIfShown(minutes), 0);  // no notice yet
    warning.SkipToSuggestion();
    EXPECT_TRUE(warning.IsBreakSuggested());
    ASSERT_EQ(warning.GetMinutesToBreak(minutes), 1);
    EXPECT_EQ(minutes, 15);
    environment.iArea.iShown = 0;
    EXPECT_EQ(warning.GetMinutesToBreakIfShown(minutes), 1);
    EXPECT_EQ(minutes, 15);
    DriveBreaks({{11 * KMin, 90}}, environment, clock, warning);
    warning.GetFirstIcon(number, variant);
    EXPECT_EQ(number * 100 + variant, 47705);
    // Past the break the minutes turn negative; shown, they read 0.
    DriveBreaks({{8 * KMin, 90}}, environment, clock, warning);
    ASSERT_EQ(warning.GetMinutesToBreak(minutes), 1);
    EXPECT_LT(minutes, 0);
    EXPECT_EQ(warning.GetMinutesToBreakIfShown(minutes), 1);
    EXPECT_EQ(minutes, 0);
    warning.Restart();
    EXPECT_FALSE(warning.HasReminder());
    EXPECT_FALSE(warning.IsBreakSuggested());
    // Switched off: the object stops.
    environment.iBreakOn = 0;
    warning.ApplySetting();
    EXPECT_FALSE(warning.Active()->IsActive());
}

TEST(DrivingBreak, DisplayCountsAndHides) {
    test::ScopedVirtualClock clock(1000000);
    TReminderEnvironment environment;
    CDrivingBreakWarning warning(environment);
    warning.Configure();
    environment.iSpeed = 90;
    for (int32_t i = 0; i <= 105 * 60; ++i) {
        warning.Active()->RunL();
        clock->Advance(1000);
    }
    ASSERT_TRUE(warning.HasReminder());
    EXPECT_EQ(warning.Active()->DisplayCount(), 4);
    int32_t icon = 0, variant = 0;
    environment.iArea.iShown = 0;
    EXPECT_EQ(warning.GetReminderDisplay(icon, variant), 0);  // the area is not showing
    environment.iArea.iShown = 1;
    EXPECT_EQ(warning.GetReminderDisplay(icon, variant), 1);
    EXPECT_EQ(icon * 100 + variant, 49219);
    EXPECT_EQ(environment.iFlashes.size(), 1u);
    EXPECT_EQ(environment.iSaves, 1);
    EXPECT_EQ(warning.GetReminderDisplay(icon, variant), 1);  // later times restore the record
    EXPECT_EQ(environment.iRestores, 1);
    // Each time the area is ready but no longer shows it, one showing is used.
    environment.iArea.iReady = 1;
    environment.iArea.iShown = 0;
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(warning.TickDisplay());
    EXPECT_EQ(warning.Active()->DisplayCount(), 0);
    // The first notice hides 15 s later, its hold ends with it.
    clock->Advance(15000);
    EXPECT_TRUE(warning.TickDisplay());
    EXPECT_FALSE(warning.HasReminder());
    EXPECT_EQ(environment.iFlashClears, 1);
}

// ---- the driving side

struct TSideCase {
    const char* iName;
    int32_t iSetting;
    TPoint iWhere;
    int32_t iStopMinutes;
    int32_t iWalking;
    int32_t iHold;  // 0: no reminder
};

TEST(DrivingSide, ReminderAfterAStop) {
    demodrive::CDemoDrive drive;  // the compiled Monaco map, for its regions
    demodrive::TDemoOptions options;
    options.iMap = NAV_DEMO_MAP_DIR;
    options.iFrom = TPoint(741600, 4373000);
    options.iTo = TPoint(743400, 4374500);
    std::string error;
    ASSERT_EQ(drive.Prepare(options, error), 0) << error;
    MRoadMatcher* map = drive.Map();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->IsLeftHandTraffic(KLondon), 1);
    ASSERT_EQ(map->IsLeftHandTraffic(KMonaco), 0);
    test::ScopedVirtualClock clock(1000000);
    const TSideCase cases[] = {
        {"keep left, London, 3 minutes", 1, KLondon, 3, 0, 5000},
        {"keep left, London, 5 minutes", 1, KLondon, 5, 0, 5000},
        {"keep left, London, 40 minutes", 1, KLondon, 40, 0, 15000},
        {"keep left, London, 2 minutes", 1, KLondon, 2, 0, 0},
        {"keep left, London, on foot", 1, KLondon, 5, 1, 0},
        {"keep right, London", 2, KLondon, 5, 0, 0},
        {"keep right, Monaco", 2, KMonaco, 5, 0, 5000},
        {"keep left, Monaco", 1, KMonaco, 5, 0, 0},
    };
    for (const TSideCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TReminderEnvironment environment;
        environment.iMap = map;
        environment.iSide = c.iSetting;
        environment.iPosition = c.iWhere;
        environment.iWalking = c.iWalking;
        CDrivingLaneWarning warning(environment);
        warning.Configure();
        auto seconds = [&](int32_t aCount, int32_t aSpeed) {
            environment.iSpeed = aSpeed;
            for (int32_t i = 0; i < aCount; ++i) {
                warning.Active()->RunL();
                clock->Advance(1000);
            }
        };
        seconds(60, 50);
        EXPECT_FALSE(warning.IsWarning());
        seconds(c.iStopMinutes * 60, 0);
        seconds(5, 50);
        EXPECT_EQ(warning.IsWarning(), c.iHold != 0);
        if (!c.iHold) continue;
        EXPECT_EQ(warning.Active()->HoldTime(), c.iHold);
        int32_t icon = 0, left = 0;
        environment.iArea.iShown = 1;
        EXPECT_EQ(warning.GetDisplay(icon, left), 1);
        EXPECT_EQ(icon, KDrivingSideIcon);
        EXPECT_EQ(left, c.iSetting == 1);
        EXPECT_EQ(environment.iAlerts, std::vector<int32_t>{KReminderAlert});
        ASSERT_EQ(environment.iFlashes.size(), 1u);
        EXPECT_EQ(environment.iFlashes[0], c.iSetting == 1 ? "Drive on the left" : "Drive on the right");
        // Four showings, then the hold, then the reminder ends.
        environment.iArea.iReady = 1;
        environment.iArea.iShown = 0;
        for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(warning.TickDisplay());
        EXPECT_TRUE(warning.IsWarning());
        clock->Advance(c.iHold);
        EXPECT_TRUE(warning.TickDisplay());
        EXPECT_FALSE(warning.IsWarning());
        EXPECT_EQ(environment.iFlashClears, 1);
        // It comes back only after another stop.
        seconds(10, 50);
        EXPECT_FALSE(warning.IsWarning());
    }
}

// Both reminders on screen in the same minute: a stop of three minutes just
// over a minute before the first break notice was due (a break: the notice
// moves by its length) ends, the side reminder comes up on setting off and
// its text holds while the break notice comes up a minute later. Each later showing brings back the
// reminder's own text, whichever reminder showed its text last.
TEST(Reminders, EachKeepsItsOwnTextWhenBothShow) {
    TReminderEnvironment environment;
    environment.iSide = 2;
    environment.iPosition = KMonaco;
    demodrive::CDemoDrive drive;  // the compiled Monaco map, for its traffic side
    demodrive::TDemoOptions options;
    options.iMap = NAV_DEMO_MAP_DIR;
    options.iFrom = TPoint(741600, 4373000);
    options.iTo = TPoint(743400, 4374500);
    std::string error;
    ASSERT_EQ(drive.Prepare(options, error), 0) << error;
    environment.iMap = drive.Map();
    test::ScopedVirtualClock clock(1000000);
    CDrivingBreakWarning pause(environment);
    CDrivingLaneWarning side(environment);
    pause.Configure();
    side.Configure();
    auto seconds = [&](int32_t aCount, int32_t aSpeed) {
        environment.iSpeed = aSpeed;
        for (int32_t i = 0; i < aCount; ++i) {
            pause.Active()->RunL();
            side.Active()->RunL();
            clock->Advance(1000);
        }
    };
    seconds(105 * 60 - 62, 90);
    seconds(181, 0);
    environment.iArea.iShown = 1;
    int32_t icon = 0, variant = 0;
    seconds(2, 90);
    ASSERT_TRUE(side.IsWarning());
    ASSERT_FALSE(pause.HasReminder());
    ASSERT_EQ(side.GetDisplay(icon, variant), 1);
    EXPECT_EQ(environment.iFlash, "Drive on the right");
    seconds(62, 90);
    ASSERT_TRUE(pause.HasReminder());
    ASSERT_EQ(pause.GetReminderDisplay(icon, variant), 1);
    EXPECT_EQ(environment.iFlash, "Take a break in 15 minutes");
    // The next showings: each its own text, not the one saved last.
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(side.GetDisplay(icon, variant), 1);
        EXPECT_EQ(environment.iFlash, "Drive on the right") << round;
        ASSERT_EQ(pause.GetReminderDisplay(icon, variant), 1);
        EXPECT_EQ(environment.iFlash, "Take a break in 15 minutes") << round;
    }
    EXPECT_EQ(environment.iSaves, 2);
    EXPECT_EQ(environment.iFlashes.size(), 2u);
}

} // namespace
