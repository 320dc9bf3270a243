/*
 * Replays a recorded track on a virtual clock and checks when fixes come due and what they
 * contain. Each step may take the next point from the track and build a fix, which stays ready
 * until the test clears it. The time between points is set by the replay speed in milliseconds, so
 * a smaller number replays faster. The end of the track or a stop leaves the replay inactive and
 * marks the track as not started.
 */
#include "device/services/TrackReplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/active/Active.h"
#include "tests/support/Harness.h"

namespace {

class TTrack : public MRecordedTrack {
public:
    explicit TTrack(int32_t aCount, int32_t aFirst = 0) {
        // Point i is stamped aFirst + i, in seconds of the day, so the points lie one second
        // apart.
        for (int32_t i = 0; i < aCount; ++i) iPoints.push_back({512345, -4812345, 10, 9000, aFirst + i});
    }
    void Rewind() override { iNext = 0; iStarted = 1; }
    int32_t NextPoint(TTrackPoint& aOut) override {
        if (iNext >= int32_t(iPoints.size())) return 0;
        aOut = iPoints[size_t(iNext++)];
        return 1;
    }
    void MarkNotStarted() override { iStarted = 0; }
    std::vector<TTrackPoint> iPoints;
    int32_t iNext = 0;
    int32_t iStarted = 0;
};

// Steps every 10 ms for aMs and counts the fixes taken.
int32_t FixesOver(CTrackReplay& aReplay, test::ScopedVirtualClock& aClock, int64_t aMs) {
    int32_t fixes = 0;
    // Each round steps before it moves the clock, so the first step runs at the current time and
    // the last at aMs - 10. The clock still ends aMs further on.
    for (int64_t t = 0; t < aMs; t += 10) {
        aReplay.Step();
        if (aReplay.IsReady()) {
            ++fixes;
            aReplay.ClearReady();
        }
        aClock->Advance(10);
    }
    return fixes;
}

TEST(TrackReplay, PacedByTheReplaySpeed) {
    struct Case { int32_t speed; int32_t fixes; };
    for (Case c : {Case{1000, 5}, Case{500, 10}, Case{250, 20}}) {
        SCOPED_TRACE(c.speed);
        test::ScopedVirtualClock clock(10000);
        TTrack track(100);
        CTrackReplay replay;
        replay.SetTrack(&track);
        replay.SetSpeed(c.speed);
        replay.Step();
        EXPECT_EQ(replay.IsReady(), 1);  // the first fix is due at once
        replay.ClearReady();
        // The steps run up to 4,980 ms after the first fix, which keeps the fix due at 5,000 out.
        // At speed 250 the later ones fall at 250 to 4,750, which is 19, and the first makes 20.
        EXPECT_EQ(1 + FixesOver(replay, clock, 4990), c.fixes);  // in the first five seconds
    }
}

TEST(TrackReplay, ALatePassRebasesInsteadOfBursting) {
    test::ScopedVirtualClock clock(10000);
    TTrack track(100);
    CTrackReplay replay;
    replay.SetTrack(&track);
    replay.Step();
    ASSERT_EQ(replay.IsReady(), 1);
    replay.ClearReady();
    clock->Advance(5000);
    replay.Step();  // point 1, four seconds late
    ASSERT_EQ(replay.IsReady(), 1);
    replay.ClearReady();
    // The late point came at 15,000, so the next is due at 16,000 and not at once. These steps end
    // at 15,980; the two of the next line run at 15,990 and 16,000.
    EXPECT_EQ(FixesOver(replay, clock, 990), 0);
    EXPECT_EQ(FixesOver(replay, clock, 20), 1);
    EXPECT_EQ(replay.PointsEmitted(), 2);
}

TEST(TrackReplay, BuildsTheFixFromThePoint) {
    test::ScopedVirtualClock clock(10000);
    // 3,661 seconds are 1:01:01.
    TTrack track(1, 3661);
    track.iPoints[0].iSpeed = 3;  // 10.8 km/h
    CTrackReplay replay;
    replay.SetTrack(&track);
    replay.Step();
    ASSERT_EQ(replay.IsReady(), 1);
    const TReplayFix& fix = replay.Fix();
    EXPECT_EQ(fix.iDateTime.iHour, 1);
    EXPECT_EQ(fix.iDateTime.iMinute, 1);
    EXPECT_EQ(fix.iDateTime.iSecond, 1);
    EXPECT_EQ(fix.iDateTime.iYear, 2007);
    EXPECT_EQ(fix.iDateTime.iMonth, 9);  // fields counted from 0
    EXPECT_EQ(fix.iDateTime.iDay, 9);
    // The point holds 512345, which is 5.12345 degrees. The fraction times 60 is 7.4070 minutes,
    // and the fix stores degrees times 1,000,000 plus minutes times 10,000.
    EXPECT_EQ(fix.iLongitude, 5074070);    // 5 deg 7.4070 min
    EXPECT_EQ(fix.iLatitude, -48074070);   // 48 deg 7.4070 min south
    // 3 m/s is 10.8 km/h, and the fraction is dropped, not rounded.
    EXPECT_EQ(fix.iSpeedKmh, 10);
    EXPECT_EQ(fix.iHeading, 9000);
    EXPECT_EQ(fix.iPositionValid, 1);
    EXPECT_EQ(fix.iFixState, 2);
    EXPECT_EQ(fix.iReceiveTime, 10000);
    // The end of the track: inactive, the track not started.
    replay.ClearReady();
    // The clock has not moved since the only fix: the end is noticed on the next step, without
    // waiting for a point to come due.
    replay.Step();
    EXPECT_EQ(replay.IsActive(), 0);
    EXPECT_EQ(track.iStarted, 0);
    EXPECT_EQ(replay.Stop(), 0);
}

TEST(TrackReplay, DayWrapAndStop) {
    test::ScopedVirtualClock clock(10000);
    TTrack track(3, 86399);  // 23:59:59, then 00:00:00 of the next day
    CTrackReplay replay;
    replay.SetTrack(&track);
    replay.Step();
    replay.ClearReady();
    EXPECT_EQ(FixesOver(replay, clock, 1010), 1);
    EXPECT_EQ(replay.Fix().iDateTime.iHour, 0);
    // One of the three points is still left, so the replay is active and Stop returns 1; with
    // nothing running it returns 0, as in the test above.
    EXPECT_EQ(replay.Stop(), 1);
    EXPECT_EQ(replay.IsActive(), 0);
    EXPECT_EQ(track.iStarted, 0);
}

TEST(TrackReplay, SpeedZeroDoesNotDivideByZero) {
    test::ScopedVirtualClock clock(10000);
    TTrack track(5);
    CTrackReplay replay;
    replay.SetTrack(&track);
    replay.SetSpeed(0);
    // Without a pause between points each of the five steps gives a fix, and the track holds
    // exactly five points.
    EXPECT_EQ(FixesOver(replay, clock, 50), 5);
}

} // namespace
