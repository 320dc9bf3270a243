// The position tracker on drawn maps: the display position ahead of the
// match, braking, standing, the shown heading between two smoothed
// headings, outliers, the fix interval, dead reckoning on and off tunnels,
// and bad input (fixes out of order, off the map, a map closed under a match).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tracking/TrackingTestSupport.h"

using tracktest::Offset;
using tracktest::TTrackerRig;

namespace {

// One straight street of 2 km running east, and a side street.
const char* const KStraightGrid = R"(
a                   b
          c
)";
const char* const KStraightWays = "ab residential name=Long Street\n";

TPoint PointOf(test::TFixtureMapData& aMap, char aLetter) {
    const auto& p = aMap.Map().iPoints.at(aLetter);
    return TPoint(p.first, p.second);
}

class TrackerOnStraightStreet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        ASSERT_EQ(iRig.iInit, 0);
        iStart = Offset(PointOf(iMap, 'a'), 100, 0);
    }
    // Eight fixes east at aSpeed: the tracker trusts the fixes and holds the street.
    void Settle(int32_t aSpeed) {
        iRig.DriveEast(iStart, aSpeed, 8);
        ASSERT_TRUE(iRig.iTracker.HasValidFix());
        ASSERT_TRUE(iRig.iTracker.IsOnRoad());
    }
    TPoint MatchPoint() { return iRig.iTracker.Matcher()->Current()->iMatched; }

    test::TFixtureMapData iMap{KStraightGrid, KStraightWays};
    TTrackerRig iRig{&iMap.Data()};
    TPoint iStart;
};

TEST_F(TrackerOnStraightStreet, TheSymbolRunsAheadAlongTheStreetBetweenFixes) {
    Settle(50);
    // At 50 km/h u = 1388 cm/s; the look-ahead is the time since the fix,
    // the time asked for and 200 ms.
    struct TCase {
        int32_t iSinceFix;
        int32_t iAhead;
        int32_t iCentimetres;
    } const cases[] = {
        {400, 0, 832},    // 1388 x 600 / 1000
        {0, 0, 277},
        {400, 500, 1526},
        {800, 0, 1388},
    };
    for (const TCase& c : cases) {
        iRig.ClockAfterLastFix(c.iSinceFix);
        iRig.iTracker.UpdateDisplayPosition(c.iAhead);
        const TPoint shown = iRig.iTracker.GetDisplayPosition();
        EXPECT_NEAR(MapDistance(MatchPoint(), shown), c.iCentimetres / 100, 1) << c.iSinceFix << " " << c.iAhead;
        EXPECT_GT(shown.x, MatchPoint().x) << "ahead is east";
        EXPECT_NEAR(shown.y, MatchPoint().y, 1) << "on the street";
        EXPECT_EQ(iRig.iTracker.GetDisplaySpeed(), 50);
    }
}

TEST_F(TrackerOnStraightStreet, BrakingShowsTheSlowerSpeedAndAShorterLead) {
    // From 60 to 30 km/h between fixes 2 s apart (in 1 s the plausibility
    // test takes -8 m/s2 for a jump): between fixes the shown speed falls
    // over at most 2 s, u = 833 - t x (1666 - 833) / 2000.
    iRig.DriveEast(iStart, 60, 8);
    iRig.iClock->Advance(1000);
    ++iRig.iSecond;
    iRig.Feed(Offset(iStart, 9 * 60 / 3.6 - 8, 0), 30, 90);
    ASSERT_TRUE(iRig.iTracker.HasValidFix());
    ASSERT_EQ(iRig.iTracker.GetFixInterval(), 2000);
    struct TCase {
        int32_t iSinceFix, iSpeed, iCentimetres;
    } const cases[] = {
        {0, 29, 833 * 200 / 1000},    // nothing taken off yet: 833 x 36 / 1000
        {500, 22, 625 * 700 / 1000},  // u = 625
        {1000, 15, 417 * 1200 / 1000},
        {2000, 0, 0},                 // u = 0
        {3000, 0, 0},                 // the drop stops after 2 s
    };
    for (const TCase& c : cases) {
        iRig.ClockAfterLastFix(c.iSinceFix);
        iRig.iTracker.UpdateDisplayPosition(0);
        EXPECT_EQ(iRig.iTracker.GetDisplaySpeed(), c.iSpeed) << c.iSinceFix;
        EXPECT_NEAR(MapDistance(MatchPoint(), iRig.iTracker.GetDisplayPosition()), c.iCentimetres / 100, 1)
            << c.iSinceFix;
    }
}

TEST_F(TrackerOnStraightStreet, AStandingVehicleShowsTheMatchPointAndItsHeading) {
    Settle(40);
    // Slowing to a stop, 2.8 m/s2.
    TPoint at = Offset(iStart, 7 * 40 / 3.6, 0);
    for (int32_t speed : {30, 20, 10, 2}) {
        at = Offset(at, speed / 3.6, 0);
        iRig.Feed(at, speed, 90);
    }
    ASSERT_TRUE(iRig.iTracker.HasValidFix());
    const int32_t heading = iRig.iTracker.GetLastKnownHeading();
    for (int32_t speed : {0, 1, 0}) {
        iRig.Feed(Offset(at, 2, 6), speed, 200);  // drifting, with a heading of no meaning
        ASSERT_TRUE(iRig.iTracker.HasValidFix());
        iRig.ClockAfterLastFix(700);
        iRig.iTracker.UpdateDisplayPosition(500);
        EXPECT_EQ(iRig.iTracker.GetDisplaySpeed(), 0);
        EXPECT_EQ(iRig.iTracker.GetDisplayPosition(), MatchPoint()) << "speed " << speed;
        EXPECT_NEAR(MatchPoint().y, iStart.y, 1) << "the match stays on the street";
        EXPECT_NEAR(iRig.iTracker.GetHeading(), heading, 100) << "the heading of the last moving fix";
    }
}

TEST_F(TrackerOnStraightStreet, TheShownHeadingTurnsOverOneFixInterval) {
    Settle(40);
    // Fixes whose heading swings away from the street: the smoothed heading
    // moves between two values from one fix to the next.
    for (int32_t i = 0; i < 3; ++i) iRig.Feed(Offset(iStart, (8 + i) * 11.1, 0), 40, 96 + 3 * i);
    const int32_t s0 = iRig.iTracker.GetPreviousSmoothedHeading();
    const int32_t s1 = iRig.iTracker.GetSmoothedHeading();
    ASSERT_NE(s0, s1);
    ASSERT_LT(std::abs(s1 - s0), 9000);
    for (int32_t after : {0, 250, 500, 1000, 1500, 3000}) {
        iRig.ClockAfterLastFix(after);
        iRig.iTracker.UpdateDisplayPosition(0);
        const int32_t expected = after >= 1000 ? s1 : s0 + (s1 - s0) * after / 1000;
        EXPECT_NEAR(iRig.iTracker.GetHeading(), expected, 1) << after;
    }
}

TEST_F(TrackerOnStraightStreet, TheSmoothedHeadingLeansIntoATurnAndIsPulledBackToTheStreet) {
    // Eight fixes along the street east (road heading 90 degrees) whose
    // heading says 92: the smoothed heading is pulled onto the road, and 92
    // stays the previous heading the turn prediction compares with.
    for (int32_t i = 0; i < 8; ++i) iRig.Feed(Offset(iStart, i * 11.1, 0), 40, 92);
    ASSERT_TRUE(iRig.iTracker.IsOnRoad());
    ASSERT_EQ(iRig.iTracker.GetSmoothedHeading(), 9000);
    // Then, 40 km/h and one a second, the heading swings right and holds.
    // Worked by hand: look-ahead t = 1000 + 0 + 200 ms, the road weighs 50
    // m (no junction near), the pull towards the road e = 9000 - S with
    // f = min((1500 - |e| + 3000) x 1000 / 4000, 1000).
    struct TCase {
        int32_t iHeading;  // of the fix, degrees
        int32_t iSmoothed;
        const char* iWhy;
    } const cases[] = {
        // A first change (600): no turn yet; e = -800, f = 925.
        {98, 9060, "pulled to the road"},
        // The same change again: a turn, halved at its start (g = 300);
        // predicted 10400 + 1200 x 300 / 1000 = 10760, e = -1760, f = 685.
        {104, 9555, "leans into the turn"},
        // Turning on: g = 600, predicted 11720, e = -2720, f = 445.
        {110, 10510, "leans further"},
        // The turn stops: pulled back to 9750 the smoothed heading would
        // swing the other way, so the hysteresis holds it.
        {110, 10510, "held by the hysteresis"},
        // Still straight: the pull goes on.
        {110, 9750, "pulled back"},
    };
    double east = 8 * 11.1;
    for (const TCase& c : cases) {
        iRig.Feed(Offset(iStart, east, 0), 40, c.iHeading);
        east += 11.1;
        ASSERT_TRUE(iRig.iTracker.IsOnRoad()) << c.iWhy;
        EXPECT_EQ(iRig.iTracker.GetSmoothedHeading(), c.iSmoothed) << c.iWhy;
    }
}

TEST_F(TrackerOnStraightStreet, OutliersAreRejectedTwiceAndTakenTheThirdTime) {
    Settle(50);
    const TPoint onStreet = iRig.iTracker.GetMatchedPosition();
    const TPoint away = Offset(onStreet, 30, 1000);  // 1 km north
    struct TStep {
        TPoint iPoint;
        bool iAccepted;
        bool iRecordedAway;
    };
    // Two outliers and back: both are dropped and the street goes on.
    TTrackerRig& rig = iRig;
    for (int32_t i = 0; i < 2; ++i) {
        rig.Feed(away, 50, 90);
        EXPECT_FALSE(rig.iTracker.HasValidFix()) << "outlier " << i;
    }
    rig.Feed(Offset(onStreet, 3 * 13.9, 0), 50, 90);
    EXPECT_TRUE(rig.iTracker.HasValidFix());
    EXPECT_TRUE(rig.iTracker.IsOnRoad());
    TPoint recorded;
    uint32_t seconds = 0;
    rig.iTracker.GetRecordedFix(recorded, seconds);
    EXPECT_LT(MapDistance(recorded, onStreet), 100);

    // Three in a row: the third one moves the position there.
    for (int32_t i = 0; i < 3; ++i) {
        rig.Feed(Offset(away, i * 13.9, 0), 50, 90);
        EXPECT_FALSE(rig.iTracker.HasValidFix()) << "outlier " << i;
        rig.iTracker.GetRecordedFix(recorded, seconds);
        EXPECT_EQ(MapDistance(recorded, away) < 100, i == 2) << "outlier " << i;
    }
    rig.Feed(Offset(away, 3 * 13.9, 0), 50, 90);
    EXPECT_TRUE(rig.iTracker.HasValidFix());
    EXPECT_LT(MapDistance(rig.iTracker.GetMatchedPosition(), away), 100);
    EXPECT_FALSE(rig.iTracker.IsOnRoad()) << "no road within reach up there";
}

TEST_F(TrackerOnStraightStreet, TheFixIntervalComesFromTheFixTimes) {
    Settle(30);
    struct TCase {
        int32_t iHour, iMinute, iSecond, iMicro;
        int64_t iTickStep;
        int32_t iInterval;
    };
    // Each case after a fix at 23:59:59.000 received 1 s after the one before.
    const TCase cases[] = {
        {0, 0, 0, 0, 1000, 1000},        // across midnight
        {23, 59, 59, 0, 400, 400},       // equal times: the receive ticks
        {0, 1, 0, 0, 60000, 10000},      // a minute later: clamped
        {23, 59, 59, 500000, 500, 500},  // half a second by the clock
    };
    for (const TCase& c : cases) {
        TGpsFix base = tracktest::MakeFix(iRig.iTracker.GetMatchedPosition(), 30, 9000, 0);
        base.iDateTime.Set(2026, 0, 1, 23, 59, 59);
        iRig.iTracker.OnFix(base);
        iRig.iClock->Advance(c.iTickStep);
        TGpsFix next = tracktest::MakeFix(iRig.iTracker.GetMatchedPosition(), 30, 9000, 0);
        next.iDateTime.Set(2026, 0, 1, c.iHour, c.iMinute, c.iSecond, c.iMicro);
        iRig.iTracker.OnFix(next);
        EXPECT_EQ(iRig.iTracker.GetFixInterval(), c.iInterval) << c.iHour << ":" << c.iMinute << ":" << c.iSecond;
        iRig.iClock->Advance(1000);
    }
}

TEST(TrackerStates, ANewTrackerHasNoFixAndShowsTheStartPosition) {
    test::TFixtureMapData map(KStraightGrid, KStraightWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TWithStart : tracegen::TToolTrackerEnvironment {
        using TToolTrackerEnvironment::TToolTrackerEnvironment;
        int32_t FixedStartPosition(TPoint& aOut) override {
            aOut = TPoint(741500, 4373990);
            return 1;
        }
    };
    test::ScopedVirtualClock clock;
    TWithStart environment(&map.Data());
    CGpsTracker tracker;
    ASSERT_EQ(tracker.Init(&environment), 0);
    EXPECT_EQ(tracker.GetRouteState(), 2);
    EXPECT_EQ(tracker.GetSpeed(), 0);
    EXPECT_EQ(tracker.HasValidFix(), 0);
    EXPECT_EQ(tracker.GetRouteIndex(), 0);
    TPoint where;
    EXPECT_EQ(tracker.GetPosition(where), 0);
    EXPECT_EQ(where, TPoint(741500, 4373990));
    EXPECT_STREQ(tracker.GetSourceName(), "StrWirelessGps");
    TGpsFix fromLog = tracktest::MakeFix(TPoint(741500, 4373990), 0, 0, 0);
    fromLog.iReceiverKind = KReceiverKindLogFile;
    fromLog.iFixState = 1;  // not good: only the fix copy changes
    tracker.OnFix(fromLog);
    EXPECT_STREQ(tracker.GetSourceName(), "Log file");
    EXPECT_EQ(tracker.HasValidFix(), 0);
}

TEST(TrackerStates, OnFootAndByBicycleSlowFixesAreMatchedRelaxed) {
    test::TFixtureMapData map(KStraightGrid, KStraightWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TMode : tracegen::TToolTrackerEnvironment {
        using TToolTrackerEnvironment::TToolTrackerEnvironment;
        int32_t TravelMode() override { return iMode; }
        int32_t iMode = 0;
    };
    struct TCase {
        int32_t iMode, iSpeed, iSlow;
    } const cases[] = {
        {0, 10, 0},  // by car: never
        {3, 14, 1},  // on foot below 15 km/h
        {3, 15, 0},
        {4, 39, 1},  // by bicycle below 40 km/h
        {4, 40, 0},
        {5, 10, 0},  // at a fixed speed
    };
    for (const TCase& c : cases) {
        test::ScopedVirtualClock clock;
        TMode environment(&map.Data());
        environment.iMode = c.iMode;
        CGpsTracker tracker;
        ASSERT_EQ(tracker.Init(&environment), 0);
        const TPoint start = Offset(PointOf(map, 'a'), 100, 0);
        for (int32_t i = 0; i < 6; ++i) {
            tracker.OnFix(tracktest::MakeFix(Offset(start, i * c.iSpeed / 3.6, 0), c.iSpeed, 9000, i));
            clock->Advance(1000);
        }
        EXPECT_EQ(tracker.IsSlowTravel(), c.iSlow) << c.iMode << " " << c.iSpeed;
        // The matcher was told so with the fix.
        EXPECT_EQ(tracker.Matcher()->IsRelaxed(), c.iSlow) << c.iMode << " " << c.iSpeed;
    }
}

// ---- dead reckoning

// A tunnel of 600 m between two open stretches, and a street with a side
// street half-way along.
const char* const KTunnelGrid = R"(
a   b     c   d
        e
        |
f   g   h   i
          \
            j
)";
const char* const KTunnelWays =
    "ab primary maxspeed=50 name=Harbour Road\n"
    "bc primary tunnel maxspeed=50 name=Harbour Tunnel\n"
    "cd primary maxspeed=50 name=Harbour Road\n"
    "fghi primary name=Upper Road\n"
    "eh residential name=Side Street\n"
    "hj primary name=Fork Road\n";

TEST(TrackerDeadReckoning, ATunnelCarriesThePositionAlongTheRoadAndTheFixTakesOverAfter) {
    test::TFixtureMapData map(KTunnelGrid, KTunnelWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TTrackerRig rig(&map.Data());
    const TPoint a = PointOf(map, 'a');
    const TPoint b = PointOf(map, 'b');
    // 50 km/h east to the tunnel mouth.
    int32_t metres = 50;
    while (Offset(a, metres, 0).x < b.x - 20) {
        rig.Feed(Offset(a, metres, 0), 50, 90);
        metres += 14;
    }
    ASSERT_TRUE(rig.iTracker.IsOnRoad());
    // In the tunnel the receiver keeps reporting, without a position; the
    // shown position goes on along the tunnel's road all the way through.
    int32_t carried = 0, steps = 0, lastX = 0;
    const TPoint c = PointOf(map, 'c');
    for (; Offset(a, metres, 0).x < c.x; ++steps) {
        TGpsFix lost = tracktest::MakeFix(Offset(a, metres, 0), 0, 0, rig.iSecond);
        lost.iPositionValid = 0;
        rig.iTracker.OnFix(lost);
        ++rig.iSecond;
        metres += 14;
        rig.iTracker.UpdateDisplayPosition(0);
        const TPoint shown = rig.iTracker.GetDisplayPosition();
        if (rig.iTracker.IsDeadReckoning() && std::abs(shown.y - b.y) <= 2 && shown.x > lastX) ++carried;
        lastX = shown.x;
        rig.iClock->Advance(1000);
    }
    EXPECT_EQ(carried, steps) << "through the whole tunnel along the road";
    // Out of the tunnel the fixes take over again: after more than 5 s
    // without a fix the third good one is trusted (dead reckoning ran at the
    // road's own speed, so the first ones may count as a jump).
    for (int32_t i = 0; i < 6; ++i) rig.Feed(Offset(a, metres + 14 * i, 0), 50, 90);
    EXPECT_TRUE(rig.iTracker.HasValidFix());
    EXPECT_TRUE(rig.iTracker.IsOnRoad());
    EXPECT_FALSE(rig.iTracker.IsDeadReckoning());
    EXPECT_LT(MapDistance(rig.iTracker.GetMatchedPosition(), Offset(a, metres + 70, 0)), 20);
    TLocation location;
    rig.iTracker.GetCurrentLocation(location);
    EXPECT_EQ(tracktest::Utf8(location.iName), "Harbour Road");
}

TEST(TrackerDeadReckoning, OnAnOpenRoadItStopsAtAJunctionItCannotTell) {
    test::TFixtureMapData map(KTunnelGrid, KTunnelWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TTrackerRig rig(&map.Data());
    const TPoint f = PointOf(map, 'f');
    for (int32_t m = 50; m < 500; m += 14) rig.Feed(Offset(f, m, 0), 50, 90);
    ASSERT_TRUE(rig.iTracker.IsOnRoad());
    const TPoint lastMatch = rig.iTracker.GetMatchedPosition();
    // Lost for 40 s: long past the junction at the speed driven (the end of
    // dead reckoning must not hang on the last fix of the run).
    int32_t steps = 0;
    for (int32_t s = 0; s < 40; ++s) {
        TGpsFix lost = tracktest::MakeFix(lastMatch, 0, 0, rig.iSecond++);
        lost.iPositionValid = 0;
        rig.iTracker.OnFix(lost);
        if (rig.iTracker.IsDeadReckoning()) ++steps;
        rig.iClock->Advance(1000);
    }
    // Upper Road forks at h (Fork Road leaves 27 degrees off it; the side
    // street at 90 degrees is no choice): the travel past h is not sure of
    // the way, and dead reckoning ends there.
    const int32_t toJunction = MapDistance(lastMatch, PointOf(map, 'h'));
    std::printf("dead reckoning: %d steps, the junction %d m ahead\n", int(steps), int(toJunction));
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, toJunction / 13 + 2);
    EXPECT_FALSE(rig.iTracker.IsDeadReckoning());
}

// Without sensors nothing moves a reckoned position but the road: a car
// that stood when the fix went is not dead-reckoned at all, and one carried
// to the dead end of its road stops being dead-reckoned a few steps after
// the position stopped moving. Reckoned on, both stood still as the present
// for as long as dead reckoning may last (the shown place frozen, the fix
// counted as good).
TEST(TrackerDeadReckoning, APositionThatNoLongerMovesIsNotReckonedOn) {
    test::TFixtureMapData map(KTunnelGrid, KTunnelWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        const char* iName;
        int32_t iStandSeconds;  // stood before the fix went
        int32_t iMostSteps;     // dead-reckoning steps at most
    } const cases[] = {
        {"standing", 8, 0},
        // 60 m to the end of the road at 50 km/h: about 5 steps there, then
        // three that move nothing.
        {"carried to a dead end", 0, 5 + 3 + 2},
    };
    for (const TCase& c : cases) {
        TTrackerRig rig(&map.Data());
        const TPoint cc = PointOf(map, 'c'), d = PointOf(map, 'd');
        int32_t metres = 20;
        while (Offset(cc, metres, 0).x < d.x - 60) {
            rig.Feed(Offset(cc, metres, 0), 50, 90);
            metres += 14;
        }
        for (int32_t i = 0; i < c.iStandSeconds; ++i) rig.Feed(Offset(cc, metres, 0), 0, 90);
        ASSERT_TRUE(rig.iTracker.IsOnRoad()) << c.iName;
        int32_t steps = 0;
        for (int32_t s = 0; s < 60; ++s) {
            TGpsFix lost = tracktest::MakeFix(Offset(cc, metres, 0), 0, 0, rig.iSecond++);
            lost.iPositionValid = 0;
            rig.iTracker.OnFix(lost);
            if (rig.iTracker.IsDeadReckoning()) ++steps;
            rig.iClock->Advance(1000);
        }
        EXPECT_LE(steps, c.iMostSteps) << c.iName;
        EXPECT_FALSE(rig.iTracker.IsDeadReckoning()) << c.iName;
    }
}

// The seconds without a fix count from when the missing fix was due: a
// receiver says it has none at the next fix; a stream that fell silent is
// told as such only after a wait, and counted from that word it showed the
// signal lost for 2 s less.
TEST_F(TrackerOnStraightStreet, TheFixIsMissingFromWhenItWasDue) {
    struct TCase {
        const char* iName;
        int32_t iNoFixAfterMs;  // the no-fix fix after the last good one
    } const cases[] = {{"the receiver says so", 1000}, {"the stream falls silent", 3000}};
    for (const TCase& c : cases) {
        TTrackerRig rig(&iMap.Data());
        rig.DriveEast(iStart, 40, 8);
        ASSERT_TRUE(rig.iTracker.HasValidFix()) << c.iName;
        const int64_t due = rig.iTracker.Fix().iReceiveTime + 1000;
        rig.ClockAfterLastFix(c.iNoFixAfterMs);
        TGpsFix lost = tracktest::MakeFix(Offset(iStart, 8 * 40 / 3.6, 0), 0, 0, rig.iSecond);
        lost.iPositionValid = 0;
        rig.iTracker.OnFix(lost);
        EXPECT_FALSE(rig.iTracker.HasValidFix()) << c.iName;
        for (int32_t seconds = (c.iNoFixAfterMs - 1000) / 1000; seconds <= 20; ++seconds) {
            rig.iClock->Set(due + seconds * 1000 + 10);
            EXPECT_EQ(rig.iTracker.GetSecondsWithoutFix(), seconds) << c.iName << ", " << seconds << " s after the fix was due";
        }
    }
}

// ---- bad input

TEST_F(TrackerOnStraightStreet, FixesOutOfOrderInTimeAreTakenWithoutHarm) {
    Settle(40);
    const TPoint p = iRig.iTracker.GetMatchedPosition();
    TGpsFix back = tracktest::MakeFix(Offset(p, 11, 0), 40, 9000, 0);
    back.iDateTime.Set(2026, 0, 1, 9, 0, 0);  // an hour before the last fix
    iRig.iTracker.OnFix(back);
    EXPECT_EQ(iRig.iTracker.GetFixInterval(), 10000);
    iRig.iClock->Advance(1000);
    TGpsFix again = tracktest::MakeFix(Offset(p, 22, 0), 40, 9000, 0);
    again.iDateTime.Set(2026, 0, 1, 9, 0, 1);
    iRig.iTracker.OnFix(again);
    EXPECT_TRUE(iRig.iTracker.HasValidFix());
    EXPECT_TRUE(iRig.iTracker.IsOnRoad());
    EXPECT_NEAR(iRig.iTracker.GetMatchedPosition().y, iStart.y, 1);
}

TEST_F(TrackerOnStraightStreet, FixesOffTheMapLeaveNoRoadAndNoStreet) {
    Settle(40);
    const TPoint far(1000000, 5000000);  // central Europe: far off this map
    for (int32_t i = 0; i < 6; ++i) iRig.Feed(Offset(far, i * 11, 0), 40, 90);
    EXPECT_FALSE(iRig.iTracker.IsOnRoad());
    EXPECT_EQ(iRig.iTracker.Matcher()->LineCount(), 0);
    TLocation location;
    iRig.iTracker.GetCurrentLocation(location);
    EXPECT_FALSE(location.IsOnLine());
    EXPECT_NE(tracktest::Utf8(location.iName), "Long Street");
    iRig.iTracker.UpdateDisplayPosition(300);
    EXPECT_LT(MapDistance(iRig.iTracker.GetDisplayPosition(), Offset(far, 55, 0)), 50);
}

TEST_F(TrackerOnStraightStreet, AMapClosedUnderAMatchIsLetGoOf) {
    Settle(40);
    ASSERT_GT(iRig.iTracker.Matcher()->LineCount(), 0);
    iMap.Data().CloseMap();
    // The frame before the next fix and the fix itself: no reads of the
    // closed map survive, and the tracker holds no road.
    iRig.iTracker.UpdateDisplayPosition(200);
    iRig.Feed(Offset(iStart, 9 * 11.1, 0), 40, 90);
    EXPECT_FALSE(iRig.iTracker.IsOnRoad());
    EXPECT_EQ(iRig.iTracker.Matcher()->LineCount(), 0);
    TLineRec line;
    EXPECT_NE(iRig.iTracker.GetMatchedRoad(line), 0);
    TLocation location;
    iRig.iTracker.GetCurrentLocation(location);
    EXPECT_FALSE(location.IsOnLine());
    EXPECT_NE(tracktest::Utf8(location.iName), "Long Street");
    // Detached as the environment does before it deletes a map.
    iRig.iTracker.DetachMap();
    iRig.Feed(Offset(iStart, 10 * 11.1, 0), 40, 90);
    iRig.iTracker.UpdateDisplayPosition(200);
    EXPECT_FALSE(iRig.iTracker.IsOnRoad());
}

// ---- the smaller parts

TEST(SpeedDependentVolume, RisesWithTheSpeed) {
    struct TCase {
        int32_t iBase, iSpeed, iHasSpeed, iLowFloor, iVolume;
    } const cases[] = {
        {50, 100, 1, 0, 65}, {50, 20, 1, 0, 35}, {50, -1, 1, 0, 53}, {50, 60, 0, 0, 53},
        {10, 20, 1, 0, 10},  {10, 20, 1, 1, 5},  {10, 100, 1, 0, 25}, {95, 200, 1, 0, 100},
        {0, 0, 1, 1, 5},     {0, 0, 1, 0, 10},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SpeedDependentVolume(c.iBase, c.iSpeed, c.iHasSpeed, c.iLowFloor), c.iVolume)
            << c.iBase << " " << c.iSpeed << " " << c.iHasSpeed << " " << c.iLowFloor;
}

TEST(PositionHistory, KeepsTheLastTenAndFindsTheSampleAfterAMoment) {
    CPositionHistory history(10);
    TPositionSample sample{};
    EXPECT_EQ(history.FindFirstAfter(0, sample), 0);
    for (int32_t i = 1; i <= 11; ++i) {
        TPositionSample s{};
        s.iClock = i * 1000;
        s.iPosition = TPoint(i, i);
        history.Add(s);
    }
    struct TCase {
        int64_t iTick;
        int32_t iFound;
        int64_t iClock;
    } const cases[] = {
        {0, 1, 2000},       // older than every sample: the oldest (the first one is gone)
        {2000, 1, 3000},    // exactly a sample's time: the next one
        {5500, 1, 6000},
        {10999, 1, 11000},
        {11000, 0, 0},      // newer than every sample: nothing
    };
    for (const TCase& c : cases) {
        TPositionSample out{};
        EXPECT_EQ(history.FindFirstAfter(c.iTick, out), c.iFound) << c.iTick;
        if (c.iFound) EXPECT_EQ(out.iClock, c.iClock) << c.iTick;
    }
    TPositionSample s{};
    s.iPosition = TPoint(-1, -1);
    EXPECT_FALSE(CPositionHistory::HasPosition(s));
    EXPECT_FALSE(CPositionHistory::HasClockTime(s));
}

}  // namespace

namespace {

TEST_F(TrackerOnStraightStreet, TheMatchLeavesAHintForThePositioningEngine) {
    Settle(40);
    TMatcherHint hint{};
    ASSERT_EQ(iRig.iTracker.GetNewMatcherHint(hint), 1);
    const TPoint match = iRig.iTracker.GetMatchedPosition();
    EXPECT_EQ(NmeaToDegE5(hint.iLongitude), match.x);
    EXPECT_EQ(NmeaToDegE5(hint.iLatitude), match.y);
    EXPECT_NEAR(hint.iHeading, 3.14159265 / 2, 0.05) << "east, in radians";
    EXPECT_GT(hint.iQuality, 0);
    EXPECT_LE(std::abs(hint.iSegment.iStart.y - iStart.y), 1);
    iRig.iTracker.ClearMatcherHint();
    EXPECT_EQ(iRig.iTracker.GetNewMatcherHint(hint), 0);
}

}  // namespace
