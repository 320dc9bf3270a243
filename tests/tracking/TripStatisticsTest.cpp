// The trip statistics as sequences of steps (clock, position, speed, fix
// quality) and what they leave: the first step only initialises, steps of
// 10 m or less add no distance, implausible jumps and poor fixes add none,
// pausing stops everything; and the environment hands its own statistics
// to the trip computer, fed on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "tests/support/Harness.h"
#include "tracking/trips/TripStatistics.h"

namespace {

struct TStep {
    int32_t iAfterMs;  // clock advance before the step
    int32_t iNorth;    // latitude units north of the start (9 units are 10 m)
    int32_t iSpeed;    // km/h
    int32_t iValid = 1;
    int32_t iHdop = 100;
};

struct TCase {
    const char* iName;
    std::vector<TStep> iSteps;
    int32_t iPausedFrom;  // step index from which the statistics are paused (-1 never)
    int32_t iDistance, iElapsed, iMoving;
};

const TPoint KStart(742900, 4374500);

TEST(TripStatistics, SequencesOfSteps) {
    const std::vector<TCase> cases = {
        {"the first step only initialises", {{0, 0, 40}}, -1, 0, 0, 0},
        // 36 km/h, 20 m every 2 s: the first move looks like a sudden
        // acceleration and waits; the next step takes its distance along.
        {"a steady drive", {{0, 0, 36}, {2000, 18, 36}, {2000, 36, 36}, {2000, 54, 36}, {2000, 72, 36}}, -1, 80, 8, 8},
        // Jitter of 10 m about the last counted position: no distance, but
        // the moving time grows while the speed is not 0.
        {"steps of 10 m add nothing", {{0, 0, 18}, {2000, 9, 18}, {2000, 0, 18}, {2000, -9, 18}}, -1, 0, 6, 6},
        {"a jump faster than 60 m/s adds nothing", {{0, 0, 36}, {4000, 2700, 36}}, -1, 0, 4, 4},
        {"a poor fix (HDOP above 250) adds nothing",
         {{0, 0, 36, 1, 300}, {2000, 18, 36, 1, 300}, {2000, 36, 36, 1, 300}, {2000, 54, 36, 1, 300}},
         -1,
         0,
         6,
         6},
        {"without a fix no moving time", {{0, 0, 36}, {2000, 18, 0, 0}, {2000, 36, 0, 0}}, -1, 0, 4, 0},
        {"paused: nothing accumulates", {{0, 0, 36}, {2000, 18, 36}, {2000, 36, 36}, {2000, 54, 36}}, 1, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        test::ScopedVirtualClock clock(500000);
        TTripTotals totals;
        TTripStatistics statistics(totals);
        statistics.SetHome(TPoint(KStart.x + 900, KStart.y));
        for (size_t i = 0; i < c.iSteps.size(); ++i) {
            const TStep& s = c.iSteps[i];
            clock->Advance(s.iAfterMs);
            if (int32_t(i) == c.iPausedFrom) statistics.SetPaused(1);
            statistics.Update(TPoint(KStart.x, KStart.y + s.iNorth), s.iSpeed, 0, 90, s.iValid, s.iHdop, 0);
            if (i == 0) {
                // Nothing to go from yet: no target values.
                EXPECT_EQ(statistics.iTargetDistance[TTripStatistics::EHome], KNoStatistic);
                EXPECT_EQ(totals.iStartPosition, KStart);
            }
        }
        EXPECT_EQ(totals.iTripDistance, c.iDistance);
        EXPECT_EQ(totals.iTotalDistance, c.iDistance);
        EXPECT_EQ(totals.iTripElapsedTime, c.iElapsed);
        EXPECT_EQ(totals.iTripMovingTime, c.iMoving);
        // Elevation 0 with accuracy 0: no climb, no descent.
        EXPECT_EQ(totals.iTripClimb, 0);
        EXPECT_EQ(totals.iTripDescent, 0);
        EXPECT_EQ(statistics.iTargetDistance[TTripStatistics::EDestination], KNoStatistic);
    }
}

TEST(TripStatistics, AveragesTargetsAndResets) {
    test::ScopedVirtualClock clock(500000);
    TTripTotals totals;
    TTripStatistics statistics(totals);
    const TPoint home(KStart.x + 900, KStart.y + 72);
    statistics.SetHome(home);
    for (int32_t i = 0; i <= 4; ++i) {
        if (i) clock->Advance(2000);
        statistics.Update(TPoint(KStart.x, KStart.y + 18 * i), 36, 0, 0, 1, 100, 0);
    }
    ASSERT_EQ(totals.iTripDistance, 80);
    EXPECT_EQ(statistics.iAverageSpeed, 10000);  // 80 m in 8 s, in mm/s
    EXPECT_EQ(statistics.iAverageMovingSpeed, 10000);
    EXPECT_EQ(statistics.iMovingShare, 100);
    // 9 km east on the same latitude: due east, and at 10 m/s 900 s to go
    // (distance * 100 / 1000, by hand).
    const int32_t distance = MapDistance(TPoint(KStart.x, KStart.y + 72), home);
    EXPECT_EQ(statistics.iTargetDistance[TTripStatistics::EHome], distance);
    EXPECT_EQ(statistics.iTargetBearing[TTripStatistics::EHome], 90);
    EXPECT_EQ(statistics.iTargetTimeToGo[TTripStatistics::EHome], (distance * 100 + 500) / 1000);
    EXPECT_EQ(statistics.iTargetDistance[TTripStatistics::EMarker], KNoStatistic);
    EXPECT_EQ(totals.iHighestSpeed, 15);  // the filtered speed after five steps of 36

    // Pausing and resuming starts the steps over without losing values.
    statistics.SetPaused(1);
    clock->Advance(60000);
    statistics.Update(TPoint(KStart.x, KStart.y + 900), 36, 0, 0, 1, 100, 0);
    statistics.SetPaused(0);
    clock->Advance(2000);
    statistics.Update(TPoint(KStart.x, KStart.y + 918), 36, 0, 0, 1, 100, 0);
    EXPECT_EQ(totals.iTripElapsedTime, 8);
    EXPECT_EQ(totals.iTripDistance, 80);

    // A trip reset keeps the totals; a full reset clears them.
    statistics.ResetTrip();
    EXPECT_EQ(totals.iTripDistance, 0);
    EXPECT_EQ(totals.iTotalDistance, 80);
    EXPECT_EQ(totals.iHighestElevation, KNoStatistic);
    statistics.ResetAll();
    EXPECT_EQ(totals.iTotalDistance, 0);
    EXPECT_EQ(totals.iTotalMovingTime, 0);
}

TEST(TripStatistics, RateAndTimeToGo) {
    struct TRate {
        int32_t a, b, rate;
    };
    for (const TRate& r : {TRate{80, 8, 10000}, TRate{1, 3, 333}, TRate{5, 0, 0}, TRate{5, -2, 0},
                           TRate{100000, 7, 14285714}, TRate{200000, 10000, 20000}, TRate{200000, 499, 0}}) {
        EXPECT_EQ(TTripStatistics::Rate(r.a, r.b), r.rate) << r.a << "/" << r.b;
    }
    EXPECT_EQ(TTripStatistics::TimeToGo(KNoStatistic, 1000, 10000), 100);
    EXPECT_EQ(TTripStatistics::TimeToGo(50, 1000, 10000), 75);
    EXPECT_EQ(TTripStatistics::TimeToGo(KNoStatistic, 1000, 0), KNoStatistic);
    EXPECT_EQ(TTripStatistics::TimeToGo(KNoStatistic, 1000, 4), KNoStatistic);
    EXPECT_EQ(TTripStatistics::TimeToGo(KNoStatistic, KNoStatistic, 10000), KNoStatistic);
}

}  // namespace
