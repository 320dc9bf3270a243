// The trip computer: what it hands the trip statistics every 2 seconds (the
// display position, the fix speed and the heading in whole degrees with a
// valid fix; the last known position and speed 0 without), the two
// reference positions from the settings, and the single-device rule.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/tracking/TrackingTestSupport.h"
#include "tracking/trips/TripComputer.h"

namespace {

// Exercises a real CTripComputer on top of a real CGpsTracker. Fixes built by MakeFix go into the
// rig's tracker, the computer reads that tracker through TComputerEnvironment, and what it reports
// lands in TStatistics, where the test looks at the newest entry. The rig's virtual clock drives
// both the fixes and the scheduler, so nothing waits in real time. The stages build on one
// another: a trusted fix first, then the lost fix, then the scheduled updates.
struct TUpdate {
    TPoint iPosition;
    int32_t iSpeed, iHeading, iValid, iHdop;
};

class TStatistics : public MTripStatistics {
public:
    void SetReferencePositions(const TPoint& aFirst, const TPoint& aSecond) override {
        iFirst = aFirst;
        iSecond = aSecond;
    }
    void Update(const TPoint& aPosition, int32_t aSpeed, int32_t aElevation, int32_t aHeading, int32_t aValid,
                int32_t aHdop, int32_t aAccuracy) override {
        // Elevation and accuracy are checked on every call, because TUpdate does not keep them.
        EXPECT_EQ(aElevation, 0);
        EXPECT_EQ(aAccuracy, 0);
        // The braces fill TUpdate by position. The last four are all int32_t, so a changed order
        // there would still compile and mix up the values.
        iUpdates.push_back({aPosition, aSpeed, aHeading, aValid, aHdop});
    }
    // Only stores the flag; Update goes on recording while paused.
    void SetPaused(int32_t aPaused) override { iPaused = aPaused; }
    int32_t IsPaused() override { return iPaused; }
    TPoint iFirst, iSecond;
    std::vector<TUpdate> iUpdates;
    int32_t iPaused = 0;
};

class TComputerEnvironment : public MTripComputerEnvironment {
public:
    CGpsTracker* GpsTracker() override { return iTracker; }
    MTripStatistics* TripStatistics() override { return &iStatistics; }
    // Words the test has not listed read as 0, and the count test keeps such a lookup from adding
    // them to the map.
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == KFeatureTripStatistics && iFeature; }
    int32_t IsSingleDevice() override { return iSingle; }
    CGpsTracker* iTracker = nullptr;
    TStatistics iStatistics;
    std::map<int32_t, int32_t> iWords;
    int32_t iSingle = 0, iFeature = 0;
};

TEST(TripComputer, FeedsTheStatistics) {
    tracktest::TTrackerRig rig(nullptr);
    ASSERT_EQ(rig.iInit, 0);
    COSALActiveScheduler* scheduler = CreateActiveScheduler();
    ASSERT_TRUE(scheduler);
    TComputerEnvironment environment;
    environment.iTracker = &rig.iTracker;
    // Words 76 and 77 are filled although 330 is 0, so the check for a second position of (0, 0)
    // would notice values taken in spite of the cleared word.
    environment.iWords = {{933, 1}, {936, 741000}, {937, 4372000}, {330, 0}, {76, 5}, {77, 6}};
    {
        CTripComputer computer(environment);
        ASSERT_TRUE(computer.IsScheduled());
        EXPECT_EQ(computer.iDueTime, TickCountMs() + 1000);
        const TPoint where(742300, 4373700);
        struct TCase {
            int32_t iHundredths, iDegrees;
        };
        // The tracker takes a few fixes before it trusts them.
        for (int32_t i = 0; i < 10 && !rig.iTracker.HasValidFix(); ++i) {
            // An HDOP of 2.7 has to arrive as 2: the fraction is dropped, while rounding would
            // give 3.
            rig.Feed(where, 54, 90, 2.7);
        }
        ASSERT_TRUE(rig.iTracker.HasValidFix());
        // Hundredths round to the nearest degree, and 360 is not wrapped to 0: 35950 gives 360,
        // 35949 gives 359 and 9049 gives 90.
        for (const TCase c : {TCase{35950, 360}, TCase{35949, 359}, TCase{9049, 90}}) {
            SCOPED_TRACE(c.iHundredths);
            // The display heading follows the fix's after a fix or two.
            for (int32_t i = 0; i < 5 && (i < 2 || rig.iTracker.GetHeading() != c.iHundredths); ++i) {
                rig.iClock->Advance(1000);
                // Feed takes whole degrees and could not carry 35950, so the fix is made here and
                // the second counted by hand. The clock moves first because MakeFix stamps the
                // current tick.
                rig.iTracker.OnFix(tracktest::MakeFix(where, 54, c.iHundredths, rig.iSecond++, 2.7));
            }
            ASSERT_TRUE(rig.iTracker.HasValidFix());
            ASSERT_EQ(rig.iTracker.GetHeading(), c.iHundredths);
            computer.Update();
            const TUpdate& last = environment.iStatistics.iUpdates.back();
            EXPECT_EQ(last.iHeading, c.iDegrees);
            EXPECT_EQ(last.iSpeed, 54);
            EXPECT_EQ(last.iValid, 1);
            EXPECT_EQ(last.iHdop, 2);
            EXPECT_EQ(last.iPosition, rig.iTracker.GetDisplayPosition());
        }
        EXPECT_EQ(environment.iStatistics.iFirst, TPoint(741000, 4372000));
        EXPECT_EQ(environment.iStatistics.iSecond, TPoint(0, 0));  // word 330 clear
        // The fix lost: the last known position, speed and heading 0.
        TGpsFix lost = tracktest::MakeFix(where, 0, 0, rig.iSecond++);
        lost.iPositionValid = 0;
        lost.iFixState = 0;
        lost.iFixFlags = 0;
        // The same fix is repeated with its old receive time while the clock runs on for 8
        // seconds.
        for (int32_t i = 0; i < 8; ++i) {
            rig.iClock->Advance(1000);
            rig.iTracker.OnFix(lost);
        }
        ASSERT_FALSE(rig.iTracker.HasValidFix());
        computer.Update();
        // This reference holds only until another update grows the vector, so it is read before
        // the scheduler runs.
        const TUpdate& last = environment.iStatistics.iUpdates.back();
        EXPECT_EQ(last.iPosition, rig.iTracker.GetLastKnownPosition());
        EXPECT_EQ(last.iSpeed, 0);
        EXPECT_EQ(last.iHeading, 0);
        // Every 2 seconds through the scheduler.
        const size_t before = environment.iStatistics.iUpdates.size();
        // Each pass is expected to bring exactly one update, however much time went by before it.
        rig.iClock->Advance(1001);
        scheduler->RunPass();
        rig.iClock->Advance(2001);
        scheduler->RunPass();
        EXPECT_EQ(environment.iStatistics.iUpdates.size(), before + 2);
        computer.Pause();
        EXPECT_TRUE(computer.IsPaused());
        computer.ResumeStatistics();
        EXPECT_FALSE(computer.IsPaused());
    }
    // A single device without the trip-statistics feature never updates.
    environment.iSingle = 1;
    {
        // The first computer is gone by now, so an update in the next 10 seconds could only come
        // from this one.
        CTripComputer computer(environment);
        EXPECT_FALSE(computer.IsScheduled());
        const size_t before = environment.iStatistics.iUpdates.size();
        rig.iClock->Advance(10000);
        scheduler->RunPass();
        EXPECT_EQ(environment.iStatistics.iUpdates.size(), before);
    }
    environment.iFeature = 1;
    {
        CTripComputer computer(environment);
        EXPECT_TRUE(computer.IsScheduled());
    }
    // Both computers have left their scopes before the scheduler they were scheduled on is
    // destroyed.
    DestroyActiveScheduler();
}

} // namespace
