/*
 * Tests a shared wall clock that starts from the operating system's time, advances with the tick
 * and can be re-based on GPS time. The fixture supplies a virtual tick and a fixed system time,
 * and Feed hands in GPS times as calendar fields. Feeds are judged against the tick that has
 * passed, so the tests move the tick by hand between them. The quality numbers returned with a
 * reading show how far the clock has come: 1 is not set, 3 is set from the system, and 5 and 6
 * follow from GPS feeds.
 */
#include <gtest/gtest.h>

#include "foundation/time/WallClock.h"
#include "platform/WallClock.h"
#include "tests/support/Harness.h"

namespace {

constexpr uint32_t K2013 = 1362484800;  // 2013-03-05 12:00:00 UTC
// Before the 2007 limit, so a system time of K2005 leaves the clock not set.
constexpr uint32_t K2005 = 1110024000;  // 2005-03-05 12:00:00 UTC

// A fresh wall clock on virtual time, with the operating system reporting a
// chosen UTC time.
class WallClockTest : public ::testing::Test {
protected:
    // The system source has to be installed before ClockReset, which takes its base from it.
    void SetUp() override {
        platform::SetWallClock(&iSystem);
        CWallClock::ResetAll();
        ClockReset();
    }
    // Detaches iSystem before the fixture destroys it, then clears the shared clock so that its
    // state doesn't reach the next test.
    void TearDown() override {
        platform::SetWallClock(nullptr);
        CWallClock::ResetAll();
    }
    // Changing iSeconds alone doesn't move the clock's base; the reset makes it read the new
    // value.
    void SetSystem(uint32_t aSeconds) {
        iSystem.iSeconds = aSeconds;
        ClockReset();
    }
    // Pass 0 for aValid to hand in a time without a valid fix. The tick isn't moved here, so
    // callers advance it themselves.
    static void Feed(uint32_t aSeconds, int32_t aValid = 1) {
        TDateTime d;
        SecondsToDateTime(aSeconds, d);
        ClockFeedGpsTime(d, aValid);
    }
    test::ScopedVirtualClock iTime{50000};
    platform::TFixedWallClock iSystem{K2013};
};

// The callback takes no arguments, so it counts in a global. Tests set it to 0 before use.
int gCallbacks = 0;
void CountCallback() { ++gCallbacks; }

} // namespace

TEST_F(WallClockTest, FollowsTheTickFromTheOperatingSystemTime) {
    EXPECT_EQ(ClockNowSeconds(0), K2013);
    iTime->Advance(2999);
    // Only whole seconds count: 2999 ms adds 2.
    EXPECT_EQ(ClockNowSeconds(0), K2013 + 2);
    TDateTime d;
    EXPECT_EQ(GetClockDateTime(d, 0), 3);
    EXPECT_EQ(d.iYear, 2013);
    EXPECT_EQ(d.iSecond, 2);
    // Local time only once an offset is known.
    EXPECT_EQ(ClockNowSeconds(1), K2013 + 2);
    SetTimeZoneOffset(90);
    EXPECT_EQ(ClockNowSeconds(1), K2013 + 2 + 5400);
    EXPECT_EQ(ToLocalSeconds(100), 100u + 5400);
}

TEST_F(WallClockTest, AClockBefore2007IsNotSet) {
    SetSystem(K2005);
    TDateTime d;
    EXPECT_EQ(GetClockDateTime(d, 0), 1);
    EXPECT_EQ(d.iYear, 1970);
    EXPECT_EQ(d.iMonth, 0);
    EXPECT_EQ(d.iDay, 0);
    EXPECT_EQ(d.iHour, 0);

    // A user-entered local time makes the offset known: quality 2 with the
    // clock's own pre-2007 reading; the "or epoch" form still says 1.
    EXPECT_EQ(SetTimeZoneFromLocal(K2005 + 3600), 60);
    EXPECT_EQ(IsOffsetDerived(), 0);
    EXPECT_EQ(GetClockDateTime(d, 0), 2);
    EXPECT_EQ(d.iYear, 2005);
    EXPECT_EQ(d.iHour, 12);
    EXPECT_EQ(GetClockDateTimeOrEpoch(d, 0), 1);
    EXPECT_EQ(d.iYear, 1970);
    // A derived offset does not count.
    SetOffsetDerived(1);
    EXPECT_EQ(GetClockDateTime(d, 0), 1);
}

TEST_F(WallClockTest, TimeZoneOffsetsRoundUpAndWrapAroundTheDay) {
    // The result is a - b in minutes, rounded up and wrapped into -719 to 720. So 30 s gives 1 but
    // -30 s gives 0, 840 minutes becomes -600, and 721 becomes -719.
    struct { uint32_t a, b; int32_t minutes; } cases[] = {
        {3600, 0, 60}, {0, 3600, -60}, {50400, 0, -600}, {30, 0, 1}, {0, 30, 0},
        {0, 43200, 720}, {43200, 0, 720}, {43260, 0, -719}, {86400 + 7200, 3600, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeZoneOffsetMinutes(c.a, c.b), c.minutes) << c.a << " " << c.b;
}

TEST_F(WallClockTest, SixtyOneConsistentFeedsSynchroniseTheClock) {
    // GPS runs an hour ahead of what the operating system said.
    const uint32_t gps = K2013 + 3600;
    const CWallClock& clock = CWallClock::Instance();
    TDateTime d;
    for (int32_t i = 0; i < 61; ++i) {
        Feed(gps + i);
        // The first feed has nothing to be compared with, so the count trails the number of feeds
        // by one.
        EXPECT_EQ(clock.iConsistentCount, i) << "feed " << i + 1;
        iTime->Advance(1000);
    }
    EXPECT_EQ(GetClockDateTime(d, 0), 3);
    EXPECT_EQ(clock.iSource, 0);
    EXPECT_EQ(ClockNowSeconds(0), K2013 + 61) << "still the operating system's time";

    // This feed brings the count to 61, and that is when the source and the base change. Until
    // then the hour's difference has no effect on the time read.
    Feed(gps + 61);  // the 62nd
    EXPECT_EQ(clock.iConsistentCount, 61);
    EXPECT_EQ(clock.iSource, 1);
    EXPECT_EQ(ClockNowSeconds(0), gps + 61) << "re-based on the fed time";
    EXPECT_EQ(GetClockDateTime(d, 0), 6);
    EXPECT_EQ(GetGpsDateTime(d, 0), 3);

    // A feed 40 s after the previous one restarts the count.
    iTime->Advance(40000);
    Feed(gps + 101);
    // The 40 s step matches the tick, so this pair still counts as one. A step that contradicts
    // the tick gives 0, as the next test shows.
    EXPECT_EQ(clock.iConsistentCount, 1);
    EXPECT_EQ(GetClockDateTime(d, 0), 5) << "re-based before: still better than set";
}

TEST_F(WallClockTest, InconsistentOrInvalidFeedsRestartTheCount) {
    const CWallClock& clock = CWallClock::Instance();
    for (int32_t i = 0; i < 5; ++i, iTime->Advance(1000)) Feed(K2013 + i);
    EXPECT_EQ(clock.iConsistentCount, 4);
    Feed(K2013 + 7);  // jumped 3 s in 1 s of tick
    EXPECT_EQ(clock.iConsistentCount, 0);
    iTime->Advance(1000);
    // The feed that jumped has become the new reference, so one second more on both sides counts
    // again.
    Feed(K2013 + 8);
    EXPECT_EQ(clock.iConsistentCount, 1);
    iTime->Advance(1000);
    Feed(K2013 + 9, 0);
    EXPECT_EQ(clock.iConsistentCount, 0);
    EXPECT_EQ(clock.iLastGpsSeconds, K2013 + 8u) << "an invalid fix is not kept";
    iTime->Advance(1000);
    Feed(K2013 + 8);  // backwards
    EXPECT_EQ(clock.iConsistentCount, 0);
}

TEST_F(WallClockTest, AgreeingFeedsRaiseTheQualityToFive) {
    TDateTime d;
    for (int32_t i = 0; i < 12; ++i, iTime->Advance(1000)) Feed(K2013 + i);
    // Twelve feeds that match the clock give eleven agreements, enough for quality 5 though far
    // short of the 61 needed to re-base.
    EXPECT_EQ(CWallClock::Instance().iAgreementCount, 11);
    EXPECT_EQ(GetClockDateTime(d, 0), 5);
}

TEST_F(WallClockTest, FeedsNearMidnightThatDisagreeAreIgnored) {
    const uint32_t midnight = 1362528000;  // 2013-03-06 00:00:00
    SetSystem(midnight - 120);             // the clock reads 23:58:00
    // Two minutes before midnight, a 5 s difference is enough to keep the feed out of the count.
    // The 1 s difference below is accepted.
    Feed(midnight - 120 + 5);              // 23:58:05
    const CWallClock& clock = CWallClock::Instance();
    EXPECT_EQ(clock.iLastGpsSeconds, 0u) << "ignored";
    EXPECT_EQ(clock.iValidGpsSeconds, midnight - 115) << "but remembered as the GPS time";
    Feed(midnight - 120 + 1);              // within a second: taken
    EXPECT_EQ(clock.iLastGpsSeconds, midnight - 119);
}

TEST_F(WallClockTest, ReBasingKeepsTheLocalTimeTheUserSet) {
    SetTimeZoneFromLocal(K2013 + 7200);  // the user says it is 14:00 local
    EXPECT_EQ(GetTimeZoneOffset(), 120);
    // GPS says the UTC time is 12:30: the system clock was 30 minutes slow.
    const uint32_t gps = K2013 + 1800;
    for (int32_t i = 0; i < 62; ++i, iTime->Advance(1000)) Feed(gps + i);
    EXPECT_EQ(IsOffsetDerived(), 1);
    // UTC moved forward by 1800 s, so the offset shrinks from 7200 s to 5400 s, or 90 minutes, to
    // hold local time steady.
    EXPECT_EQ(GetTimeZoneOffset(), 90);
    EXPECT_EQ(ClockNowSeconds(1), K2013 + 7200 + 62) << "local time unchanged";
    EXPECT_EQ(ClockNowSeconds(0), gps + 62);
}

TEST_F(WallClockTest, TheCallbackFiresOnceWhenTheFirstSourceSetsTheClock) {
    SetSystem(K2005);
    gCallbacks = 0;
    SetClockSetCallback(CountCallback);
    SetClockSetCallback(nullptr);  // the first caller wins
    // Seventy feeds run past the 62nd, which re-bases the clock, so a callback that fired again
    // would show in the counter.
    for (int32_t i = 0; i < 70; ++i, iTime->Advance(1000)) Feed(K2013 + i);
    EXPECT_EQ(gCallbacks, 1);
    TDateTime d;
    EXPECT_EQ(GetClockDateTime(d, 0), 6);
    EXPECT_EQ(d.iYear, 2013);

    // A clock that the operating system had already set calls nobody.
    CWallClock::ResetAll();
    SetSystem(K2013);
    gCallbacks = 0;
    SetClockSetCallback(CountCallback);
    for (int32_t i = 0; i < 70; ++i, iTime->Advance(1000)) Feed(K2013 + i);
    EXPECT_EQ(gCallbacks, 0);
}

TEST_F(WallClockTest, ATickRunningBackwardsResetsTheClock) {
    for (int32_t i = 0; i < 5; ++i, iTime->Advance(1000)) Feed(K2013 + i);
    iTime->Set(100);
    // The reading that notices the tick below its base returns 0 and resets the clock. The next
    // reading, at the end of this test, is back on system time.
    EXPECT_EQ(ClockNowSeconds(0), 0u);
    EXPECT_EQ(CWallClock::Instance().iConsistentCount, 0);
    EXPECT_EQ(CWallClock::Instance().iBaseTick, 100);
    EXPECT_EQ(ClockNowSeconds(0), K2013);
}

TEST_F(WallClockTest, GpsSecondsAdvanceWithTheTick) {
    EXPECT_EQ(ClockGpsSeconds(0), 0u);
    TDateTime d;
    EXPECT_EQ(GetGpsDateTime(d, 0), 1);
    EXPECT_EQ(d.iYear, 1970);
    Feed(K2013 + 500, 1);
    iTime->Advance(4500);
    SetTimeZoneOffset(-60);
    // The fix is carried forward by the tick: 4500 ms adds 4 whole seconds to K2013 + 500.
    EXPECT_EQ(ClockGpsSeconds(0), K2013 + 504);
    EXPECT_EQ(ClockGpsSeconds(1), K2013 + 504 - 3600);
}

TEST_F(WallClockTest, SecondsSinceTickIsCappedAtADay) {
    // The tick stands at 50000 here, yet a start of 0 gives the full day and not 50 s.
    EXPECT_EQ(SecondsSinceTick(0), 86400);
    iTime->Set(100000000);
    EXPECT_EQ(SecondsSinceTick(100000000 - 5999), 5);
    // 86400999 ms is cut to 86400 s, just at the cap; the next line would be 86401 s without it.
    EXPECT_EQ(SecondsSinceTick(100000000 - 86400999), 86400);
    EXPECT_EQ(SecondsSinceTick(100000000 - 86401000), 86400);
    EXPECT_EQ(SystemSeconds(), K2013);
}

TEST_F(WallClockTest, SetNowAndIsTodayReadTheLocalClock) {
    SetTimeZoneOffset(60);
    TCalDateTime now;
    EXPECT_EQ(now.SetNow(ESetNowLocal), 3);
    EXPECT_EQ(now.iHour, 13);
    EXPECT_TRUE(now.IsToday());
    // Moves the date object, not the clock, so it no longer falls on today.
    now.AddDays(1);
    EXPECT_FALSE(now.IsToday());
    EXPECT_EQ(now.SetNow(ESetNowClear), 0);
    EXPECT_EQ(now.iYear, 0);
    EXPECT_EQ(now.SetNow(7), 0);
    EXPECT_EQ(now.iYear, 0) << "unknown modes change nothing";

    // Mode 2 falls back on the GPS time while the clock is not set.
    SetSystem(K2005);
    // The offset set above would otherwise count as known. Marked as derived, it leaves the clock
    // not set but still shifts local time, hence hour 13 from a 12:00 fix.
    SetOffsetDerived(1);
    EXPECT_EQ(TCalDateTime(ESetNowLocalOrGps).iYear, 1970);
    Feed(K2013, 1);
    TCalDateTime gps(ESetNowLocalOrGps);
    EXPECT_EQ(gps.iYear, 2013);
    EXPECT_EQ(gps.iHour, 13);
    EXPECT_EQ(gps.SetNow(ESetNowLocalOrGps), 3);
}
