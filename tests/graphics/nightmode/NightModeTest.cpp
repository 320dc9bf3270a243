// Automatic night mode: the time-offset file, and day and night from the sun
// at a position the environment gives, on a fake clock and a real scheduler.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"
#include "graphics/nightmode/AutomaticNightModeCheck.h"
#include "platform/WallClock.h"
#include "tests/support/Harness.h"

namespace {

// Monaco, 1/100,000 degree.
const TPoint KMonaco(742000, 4373000);
// 2023-06-21 UTC: sunrise there about 03:50, sunset about 19:20.
constexpr int64_t KMidsummerMidnight = 1687305600;

TEST(TimeOffset, LinesOfTheFile) {
    struct TCase {
        const char* iLine;
        int32_t iHours, iMinutes;
    };
    const TCase cases[] = {
        {"2.15", 2, 15},      {"1:30\r\n", 1, 30},  {"25:75", 2, 59},  // 25 modulo 23
        {"24:00", 1, 0},      {"23:59", 23, 59},    {"130", 0, 0},     // no separator: no offset
        {":30", 0, 30},       {"7.", 7, 0},         {"x:y", 0, 0},
        {"+3:-5", 3, 59},     {"-1:05", int32_t(0xFFFFFFFFu % 23), 5},  // taken unsigned
        {"4:10:20", 4, 10},   {"12:30\n99:99", 12, 30}, {"", 0, 0},
    };
    for (const TCase& c : cases) {
        int32_t hours = -1, minutes = -1;
        ParseTimeOffset(c.iLine, int32_t(std::string(c.iLine).size()), hours, minutes);
        EXPECT_EQ(hours, c.iHours) << c.iLine;
        EXPECT_EQ(minutes, c.iMinutes) << c.iLine;
    }
}

TEST(TimeOffset, AddedToTheTimeOfDay) {
    struct TCase {
        int32_t iHour, iMinute, iOffsetHours, iOffsetMinutes, iExpectedHour, iExpectedMinute;
    };
    const TCase cases[] = {
        {23, 50, 0, 20, 0, 10}, {10, 0, 2, 15, 12, 15}, {22, 59, 1, 1, 0, 0},
        {23, 30, 23, 59, 23, 29}, {5, 5, 0, 0, 5, 5},
    };
    for (const TCase& c : cases) {
        TDateTime time;
        time.Set(2023, 5, 20, c.iHour, c.iMinute, 0);
        ApplyTimeOffset(time, c.iOffsetHours, c.iOffsetMinutes);
        EXPECT_EQ(time.iHour, c.iExpectedHour) << c.iHour << ":" << c.iMinute;
        EXPECT_EQ(time.iMinute, c.iExpectedMinute) << c.iHour << ":" << c.iMinute;
        EXPECT_EQ(time.iDay, 20);  // the date stays
    }
}

class TFakeNightEnvironment : public MNightModeEnvironment {
public:
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetNightColours(int32_t aNight) override {
        iWords[386] = aNight;
        ++iSwitches;
    }
    void SaveSettingsLater(int32_t aMinutes) override {
        iSaveMinutes = aMinutes;
        ++iSaves;
    }
    int32_t HasGpsTracker() override { return iTracker; }
    int32_t IsDemonstration() override { return iDemonstration; }
    int32_t HasValidFix() override { return iValidFix; }
    TPoint DisplayPosition() override { return iDisplay; }
    TPoint LastKnownPosition() override { return iLastKnown; }
    void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) override {
        iDirectoryKind = aDirectoryKind;
        aPath.CopyZ(iFolder.c_str());
        aPath.Append(aName);
    }

    std::map<int32_t, int32_t> iWords{{379, 1}};
    int32_t iSwitches = 0, iSaves = 0, iSaveMinutes = 0;
    int32_t iTracker = 1, iDemonstration = 0, iValidFix = 1;
    TPoint iDisplay = KMonaco, iLastKnown;
    std::string iFolder = "nightmode_none_";
    int32_t iDirectoryKind = -1;
};

// A scheduler, a virtual tick and an operating-system clock at a chosen
// UTC time.
class NightModeTest : public testing::Test {
protected:
    void SetUp() override {
        CreateActiveScheduler()->SetSystemIdler(new CWindowsSystemIdler);
        platform::SetWallClock(&iSystem);
    }
    void TearDown() override {
        iCheck.Stop();
        DestroyActiveScheduler();
        platform::SetWallClock(nullptr);
        CWallClock::ResetAll();
    }
    void SetUtc(int64_t aSeconds) {
        iSystem.iSeconds = aSeconds;
        CWallClock::ResetAll();
        ClockReset();
    }
    // One scheduler pass; the time it started at (the idle wait after it
    // moves the clock on).
    int64_t Pass() {
        const int64_t at = iClock->NowMs();
        ActiveScheduler()->RunPass();
        return at;
    }
    void WriteOffset(const char* aLine) {
        iEnvironment.iFolder = "nightmode_";
        const std::string path = iEnvironment.iFolder + "timeoffset.dat";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs(aLine, file);
        std::fclose(file);
        CFileExistsCache::Instance().Forget(Tptr(path.c_str()));
    }

    test::ScopedVirtualClock iClock{50000};
    platform::TFixedWallClock iSystem;
    TFakeNightEnvironment iEnvironment;
    CAutomaticNightModeCheck iCheck;
};

TEST_F(NightModeTest, SwitchesAtSunsetAndSunrise) {
    SetUtc(KMidsummerMidnight + 19 * 3600);  // 19:00, before sunset
    iCheck.Start(&iEnvironment);
    ASSERT_TRUE(iCheck.Active()->IsActive());
    Pass();
    EXPECT_EQ(iEnvironment.iSwitches, 0);  // day, and the colours are already day's
    EXPECT_EQ(iEnvironment.iSaves, 0);

    iClock->Advance(40 * 60000);  // 19:40, after sunset
    Pass();
    EXPECT_EQ(iEnvironment.iWords[386], 1);
    EXPECT_EQ(iEnvironment.iSwitches, 1);
    EXPECT_EQ(iEnvironment.iSaves, 1);
    EXPECT_EQ(iEnvironment.iSaveMinutes, 15);

    iClock->Advance(60001);
    Pass();
    EXPECT_EQ(iEnvironment.iSwitches, 1);  // still night: nothing written
    EXPECT_EQ(iEnvironment.iSaves, 1);

    iClock->Advance(8 * 3600000);  // 03:42 the next day, before sunrise
    Pass();
    EXPECT_EQ(iEnvironment.iWords[386], 1);
    iClock->Advance(20 * 60000);  // 04:02
    Pass();
    EXPECT_EQ(iEnvironment.iWords[386], 0);
    EXPECT_EQ(iEnvironment.iSwitches, 2);
    EXPECT_EQ(iEnvironment.iDirectoryKind, 36);  // where "timeoffset.dat" is looked for
}

TEST_F(NightModeTest, TheTimeOffsetFileMovesTheClock) {
    SetUtc(KMidsummerMidnight + 18 * 3600 + 30 * 60);  // 18:30 UTC: day
    WriteOffset("2:00\r\n");                                // 20:30 with the offset: night
    iCheck.Start(&iEnvironment);
    Pass();
    EXPECT_EQ(iEnvironment.iWords[386], 1);
    WriteOffset("25:75");  // 2 h 59 min: 21:29, night
    int32_t hours = 0, minutes = 0;
    ReadTimeOffset(hours, minutes, &iEnvironment);
    EXPECT_EQ(hours, 2);
    EXPECT_EQ(minutes, 59);
    std::remove("nightmode_timeoffset.dat");
    CFileExistsCache::Instance().Forget(Tptr("nightmode_timeoffset.dat"));
    ReadTimeOffset(hours, minutes, &iEnvironment);
    EXPECT_EQ(hours, 0);
    EXPECT_EQ(minutes, 0);
}

TEST_F(NightModeTest, PeriodFollowsTheClocksQuality) {
    SetUtc(KMidsummerMidnight + 12 * 3600);
    iCheck.Start(&iEnvironment);
    int64_t at = Pass();  // quality 3: set by the operating system
    EXPECT_EQ(iCheck.Active()->iDueTime, at + 60000);
    CWallClock::Instance().iSource = 1;  // a GPS source agrees: quality 5
    iClock->Advance(60000);
    at = Pass();
    EXPECT_EQ(iCheck.Active()->iDueTime, at + 300000);
    SetUtc(0);  // not set: 1970 and quality 1
    iClock->Advance(300000);
    at = Pass();
    EXPECT_EQ(iCheck.Active()->iDueTime, at + 60000);
}

TEST_F(NightModeTest, NothingChangesWithoutAUsablePosition) {
    SetUtc(KMidsummerMidnight + 23 * 3600);  // night everywhere near Monaco
    struct TCase {
        const char* iName;
        int32_t iTracker, iDemonstration, iValidFix;
        TPoint iDisplay, iLastKnown;
        int32_t iSwitched;
    };
    const TCase cases[] = {
        {"no tracker", 0, 0, 1, KMonaco, KMonaco, 0},
        {"demonstration", 1, 1, 1, KMonaco, KMonaco, 0},
        {"empty position", 1, 0, 1, TPoint(), KMonaco, 0},
        {"latitude 0", 1, 0, 1, TPoint(742000, 0), KMonaco, 0},
        {"longitude 0", 1, 0, 1, TPoint(0, 4373000), KMonaco, 0},
        {"latitude beyond 90", 1, 0, 1, TPoint(742000, 9100000), KMonaco, 0},
        {"longitude beyond 180", 1, 0, 1, TPoint(18100000, 4373000), KMonaco, 0},
        {"no fix: the last known position", 1, 0, 0, TPoint(), KMonaco, 1},
        {"fix", 1, 0, 1, KMonaco, TPoint(), 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TFakeNightEnvironment environment;
        environment.iTracker = c.iTracker;
        environment.iDemonstration = c.iDemonstration;
        environment.iValidFix = c.iValidFix;
        environment.iDisplay = c.iDisplay;
        environment.iLastKnown = c.iLastKnown;
        CAutomaticNightModeCheckOSALActive active(&environment);
        active.RunL();
        EXPECT_EQ(environment.iSwitches, c.iSwitched);
        EXPECT_TRUE(active.IsActive());  // re-armed all the same
    }
}

TEST_F(NightModeTest, SettingsDecide) {
    SetUtc(KMidsummerMidnight + 23 * 3600);
    // Word 380 set: runs every period but never checks.
    iEnvironment.iWords[380] = 1;
    iCheck.Start(&iEnvironment);
    const int64_t at = Pass();
    EXPECT_EQ(iEnvironment.iSwitches, 0);
    EXPECT_EQ(iCheck.Active()->iDueTime, at + 300000);  // the period of construction
    iEnvironment.iWords[380] = 0;

    // Automatic night mode off: idle, and SetNight changes nothing.
    iEnvironment.iWords[379] = 0;
    iCheck.Refresh();
    EXPECT_FALSE(iCheck.Active()->IsActive());
    EXPECT_EQ(iCheck.Active()->iAdded, 0);
    iCheck.Active()->SetNight(1);
    EXPECT_EQ(iEnvironment.iSwitches, 0);

    // Back on: due at the next pass.
    iEnvironment.iWords[379] = 1;
    iCheck.Refresh();
    Pass();
    EXPECT_EQ(iEnvironment.iSwitches, 1);

    // Suspended: out of the scheduler; a check at once still works.
    iCheck.Stop();
    EXPECT_EQ(iCheck.Active()->iAdded, 0);
    iEnvironment.iWords[386] = 0;
    iCheck.RunNow();
    EXPECT_EQ(iEnvironment.iWords[386], 1);
    EXPECT_FALSE(iCheck.Active()->IsActive());
}

} // namespace
