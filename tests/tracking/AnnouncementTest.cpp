// When the tracker announces the manoeuvre ahead (the final message at the
// manoeuvre, the near one with its distance and its re-arming, the far one
// right behind the near one), how long until the next announcement is due,
// the arrival's time-saved message, and the demonstration's commands and the
// speed profile of its track. On a drawn map: a road 3 km east, a turn right
// at b (a side road goes on east), the destination 1 km south at c.
#include <gtest/gtest.h>

#include <string>

#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/support/Harness.h"
#include "tests/tracking/DrawnDriveSupport.h"
#include "tools/demodrive/DemoDrive.h"

namespace {

using demodrive::CDemoDrive;
using demodrive::TDemoOptions;
using demodrive::TTimelineEvent;

const char* const KGrid = R"(
a                             b----d
                              |
                              |
                              |
                              |
                              |
                              |
                              |
                              |
                              |
                              c
)";

class TurnAhead : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        std::string error;
        ASSERT_EQ(iDrive.Prepare(tracktest::DrawnDrive(iMap, 'a', 'c'), error), 0) << error;
        ASSERT_EQ(iDrive.List().Count(), 3);
    }
    // The turn at b, its stages set for the case.
    TInstruction& Turn() { return iDrive.List().GetInstruction(1); }
    // The announcements made since aFrom in the timeline.
    std::vector<TTimelineEvent> AnnouncementsSince(size_t aFrom) {
        std::vector<TTimelineEvent> out;
        for (size_t k = aFrom; k < iDrive.Timeline().size(); ++k)
            if (iDrive.Timeline()[k].iKind == TTimelineEvent::EAnnounce) out.push_back(iDrive.Timeline()[k]);
        return out;
    }
    // One decision at distance aDistance and speed aKmh: the announcements it made.
    std::vector<TTimelineEvent> Decide(int32_t aDistance, int32_t aKmh) {
        const size_t before = iDrive.Timeline().size();
        iDrive.Tracker().SetRouteSituation(1, aDistance, aKmh);
        iDrive.Tracker().CheckInstructionAnnouncements();
        return AnnouncementsSince(before);
    }

    test::TFixtureMapData iMap{KGrid, "ab primary\nbc primary name=South Road\nbd residential\n"};
    CDemoDrive iDrive;
};

TEST_F(TurnAhead, TheFinalMessageIsDueWithinOneSecondOfItsDistance) {
    // At 20 m/s a final distance of 30 m: due at 50 m, not at 51 m.
    TInstruction& x = Turn();
    x.iFarPhrase = x.iNearPhrase = x.iThenPhrase = KPhraseNone;
    x.iFinalDistance = 30;
    x.iFlags = 0;
    EXPECT_TRUE(Decide(51, 72).empty());
    EXPECT_EQ(Turn().iFlags & KStageFinal, 0);
    const std::vector<TTimelineEvent> said = Decide(50, 72);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].iStages, KStageFinal);
    EXPECT_EQ(said[0].iInstruction, 1);
    EXPECT_TRUE(Turn().WasAnnounced(KStageFar | KStageNear | KStageFinal));
    EXPECT_EQ(iDrive.Tracker().LastAnnouncementFlags(), 0x14);
    // Said once: the next decision says nothing.
    EXPECT_TRUE(Decide(40, 72).empty());
}

TEST_F(TurnAhead, ANearAnnouncementGivenLongAgoFarAwayIsGivenAgain) {
    TInstruction& x = Turn();
    x.iFarPhrase = x.iThenPhrase = KPhraseNone;
    x.iNearPhrase = x.iType;
    x.iNearDistance = 800;
    x.iFinalDistance = 30;
    x.iFlags = 0;
    // At 40 m/s the near announcement falls due at 800 m.
    std::vector<TTimelineEvent> said = Decide(840, 144);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].iStages, KStageNear);
    EXPECT_EQ(said[0].iSpoken, 800);
    EXPECT_EQ(iDrive.Tracker().LastPrepareDistance(), 800);
    struct TCase {
        int32_t iWaitMs;
        int32_t iDistance;
        bool iAgain;
    };
    // At 10 m/s and 320 m to go the near distance is 300 m: it is given again
    // more than 59 s on (half of 800 is at least 300, 300 below 700, the
    // final distance below it and D - 50 below it), not sooner; 600 m away
    // the near distance (600 m) is above half of 800 and it stays given.
    const TCase KCases[] = {{30000, 320, false}, {61000, 600, false}, {61000, 320, true}};
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iDistance);
        Turn().iFlags = KStageFar | KStageNear;
        CGpsTracker& tracker = iDrive.Tracker();
        // The last decision that announced: 800 m; the time since as the case says.
        tracker.SetRouteSituation(1, 840, 144);
        Turn().iFlags = 0;
        tracker.CheckInstructionAnnouncements();
        ASSERT_EQ(tracker.LastPrepareDistance(), 800);
        platform::Clock().SleepMs(c.iWaitMs);
        said = Decide(c.iDistance, 36);
        if (c.iAgain) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].iStages, KStageNear);
            EXPECT_EQ(said[0].iSpoken, 300);
            EXPECT_EQ(tracker.LastPrepareDistance(), 300);
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
}

TEST_F(TurnAhead, AFarAnnouncementRightBehindTheNearOneIsMarkedNotSpoken) {
    struct TCase {
        int32_t iDistance;
        bool iSpoken;
    };
    // The near announcement was given at 200 m; the far one falls due at
    // 250 m: marked, but not said (200 + 100 is not below 250). At 301 m it
    // is said.
    const TCase KCases[] = {{250, false}, {301, true}};
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iDistance);
        TInstruction& x = Turn();
        x.iFarPhrase = KPhraseExitAhead;
        x.iFarDistance = 300;
        x.iNearPhrase = x.iType;
        x.iNearDistance = 200;
        x.iThenPhrase = KPhraseNone;
        x.iFinalDistance = 30;
        x.iFlags = KStageNear;
        const std::vector<TTimelineEvent> said = Decide(c.iDistance, 36);
        EXPECT_TRUE(Turn().WasAnnounced(KStageFar));
        if (c.iSpoken) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].iStages, KStageFar);
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
}

TEST_F(TurnAhead, SecondsUntilTheNextAnnouncementIsDue) {
    TInstruction& x = Turn();
    x.iFarPhrase = x.iThenPhrase = KPhraseNone;
    x.iNearPhrase = x.iType;
    x.iNearDistance = 200;
    x.iFinalDistance = 30;
    CGpsTracker& tracker = iDrive.Tracker();
    struct TCase {
        int32_t iFlags, iDistance, iKmh, iSeconds;
    };
    const TCase KCases[] = {
        {0, 1000, 36, 60},            // nothing within a minute
        {0, 400, 36, 19},             // the near one at 200 m: (400 - 10 - 200) / 10
        {KStageNear, 400, 36, 37},    // the final one at 30 m: (400 - 30) / 10
        {KStageNear, 40, 36, 0},      // the final one due now
        {KStageNear | KStageFinal, 40, 36, 60},
    };
    for (const TCase& c : KCases) {
        Turn().iFlags = uint8_t(c.iFlags);
        tracker.SetRouteSituation(1, c.iDistance, c.iKmh);
        EXPECT_EQ(tracker.GetSecondsToManoeuvre(), c.iSeconds) << c.iDistance << " m, flags " << c.iFlags;
    }
    // Not following a route: none.
    tracker.SetRouteState(0);
    EXPECT_EQ(tracker.GetSecondsToManoeuvre(), -1);
}

// The drive as GPS fixes, with minutes saved by traffic re-plans: the
// arrival shows how much time was saved.
std::vector<std::string> ArrivalMessages(test::TFixtureMapData& aMap, int32_t aMinutes, bool aDemonstration,
                                         int32_t aFeature230 = 0) {
    CDemoDrive drive;
    TDemoOptions o = tracktest::DrawnDrive(aMap, 'a', 'c', false);
    o.iAsGps = !aDemonstration;
    std::string error;
    EXPECT_EQ(drive.Prepare(o, error), 0) << error;
    drive.EnableFeature(21);
    if (aFeature230) drive.EnableFeature(230);
    EXPECT_EQ(drive.Start(), 0);
    drive.Tracker().AddTimeSaved(aMinutes);
    drive.Drive();
    EXPECT_TRUE(drive.Arrived());
    return drive.FlashMessages();
}

TEST(Arrival, TheTimeSavedIsShownAtTheArrival) {
    test::TFixtureMapData map(KGrid, "ab primary\nbc primary name=South Road\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(ArrivalMessages(map, 65, false),
              std::vector<std::string>{"Time saved by Brovik Traffic 1 hour and 5 minutes."});
    EXPECT_EQ(ArrivalMessages(map, 121, false, 1),
              std::vector<std::string>{"Time saved by live traffic 2 hours and 1 minute."});
    EXPECT_EQ(ArrivalMessages(map, 7, false), std::vector<std::string>{"Time saved by Brovik Traffic 7 minutes."});
    // Four minutes are not worth a word; in a demonstration nothing is saved.
    EXPECT_TRUE(ArrivalMessages(map, 4, false).empty());
    EXPECT_TRUE(ArrivalMessages(map, 65, true).empty());
}

// Drives given to the tracker as plain GPS fixes, each to its end: the
// arrival is taken once, by the destination's own final announcement, as
// the vehicle comes within that announcement's distance (and a second's
// travel) of the destination; it ends the guidance (route state 0) and
// nothing is said after it. A via on the way is passed without it.
TEST(Arrival, TheDriveToTheEndArrivesBesideTheRoadAtADeadEndAndAfterAVia) {
    // a-b-c a road of 2 km east; b-d a dead end 300 m south.
    test::TFixtureMapData map(R"(
a         b         c
          |
          |
          d
)",
                              "abc primary\nbd residential name=Dead End\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TPoint a = tracktest::LetterPoint(map, 'a'), b = tracktest::LetterPoint(map, 'b'),
                 c = tracktest::LetterPoint(map, 'c'), d = tracktest::LetterPoint(map, 'd');
    struct TCase {
        const char* iWhat;
        TPoint iTo;
        std::vector<TPoint> iVias;
    };
    // 40 m north of the road, halfway along b-c: put on that line, the
    // destination on the driver's left.
    const TPoint beside((b.x + c.x) / 2, b.y + 36);
    const TCase KCases[] = {
        {"beside the road", beside, {}},
        {"at a dead end", d, {}},
        {"after a via", c, {TPoint((a.x + b.x) / 2, a.y)}},
    };
    for (const TCase& k : KCases) {
        SCOPED_TRACE(k.iWhat);
        CDemoDrive drive;
        TDemoOptions o = tracktest::DrawnDrive(map, 'a', 'a', false);
        o.iTo = k.iTo;
        o.iVias = k.iVias;
        o.iAsGps = true;
        std::string error;
        ASSERT_EQ(drive.Prepare(o, error), 0) << error;
        ASSERT_EQ(drive.RouteObject().ViaCount(), int32_t(k.iVias.size()));
        const int32_t last = drive.List().Count() - 1;
        const TInstruction arrival = drive.List().GetInstruction(last);
        ASSERT_TRUE(arrival.iType == KPhraseArrive || arrival.iType == KPhraseArriveLeft ||
                    arrival.iType == KPhraseArriveRight);
        ASSERT_EQ(drive.Start(), 0);
        drive.Drive();
        ASSERT_TRUE(drive.Arrived());
        EXPECT_EQ(drive.Tracker().GetRouteState(), 0);
        EXPECT_FALSE(drive.Tracker().IsFollowingRoute());
        int32_t arrivals = 0, vias = 0, saidAfter = 0;
        size_t at = 0;
        const std::vector<TTimelineEvent>& timeline = drive.Timeline();
        for (size_t i = 0; i < timeline.size(); ++i) {
            const TTimelineEvent& e = timeline[i];
            if (e.iKind == TTimelineEvent::EVia) {
                EXPECT_EQ(arrivals, 0) << "the via comes before the arrival";
                ++vias;
            }
            if (e.iKind == TTimelineEvent::EArrival) {
                ++arrivals;
                at = i;
            }
            if (arrivals && e.iKind == TTimelineEvent::EAnnounce && i > at) ++saidAfter;
        }
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(vias, int32_t(k.iVias.size()));
        EXPECT_EQ(saidAfter, 0);
        // The fix that took it: the arrival's final announcement, made
        // within its final distance (and a second at the speed) of the end.
        ASSERT_GT(at, 0u);
        const TTimelineEvent& taken = timeline[at];
        const TTimelineEvent* final = nullptr;
        for (size_t i = at; i-- > 0 && timeline[i].iKind != TTimelineEvent::EFix;)
            if (timeline[i].iKind == TTimelineEvent::EAnnounce) final = &timeline[i];
        ASSERT_NE(final, nullptr) << "announced in the fix that arrived";
        EXPECT_EQ(final->iInstruction, last);
        EXPECT_EQ(final->iStages & KStageFinal, KStageFinal);
        EXPECT_LE(taken.iToGo, arrival.iFinalDistance + taken.iSpeed * 1000 / 3600 + 5);
    }
}

TEST_F(TurnAhead, TheDemonstrationCommands) {
    CGpsTracker& tracker = iDrive.Tracker();
    // Modes and commands outside the table.
    EXPECT_EQ(tracker.DemoCommand(13), 0);
    EXPECT_EQ(tracker.DemoCommand(-1), 0);
    EXPECT_EQ(tracker.DemoCommand(1), 1);
    EXPECT_EQ(tracker.DemoMode(), 1);
    EXPECT_EQ(tracker.DemoCommand(0), 1);
    EXPECT_EQ(tracker.DemoCommand(2), 0);  // not in demo mode 1
    // Neither a demonstration nor a log replay: the interval commands do nothing.
    EXPECT_EQ(tracker.DemoCommand(7), 0);
    EXPECT_EQ(tracker.DemoCommand(4), 0);
    EXPECT_EQ(tracker.DemoCommand(12), 0);
    // A log replay of a file: command 7 sets its interval to 220 ms.
    iDrive.SetLogReplay(3, 1000);
    EXPECT_EQ(tracker.DemoCommand(7), 1);
    EXPECT_EQ(iDrive.LogReplayInterval(), 220);
    iDrive.SetLogReplay(0, 1000);
    // Started (command 3 answers 0 when the demonstration runs).
    EXPECT_EQ(tracker.DemoCommand(3), 0);
    EXPECT_TRUE(iDrive.IsDemoRunning());
    struct TCase {
        int32_t iBefore, iCommand, iAfter;
    };
    const TCase KCases[] = {
        {1000, 5, 1020}, {1000, 6, 980}, {10, 6, 1}, {9999990, 5, 10000000}, {500, 7, 220},
        {500, 8, 1},     {500, 9, 1000}, {500, 10, 10000000},
    };
    for (const TCase& c : KCases) {
        iDrive.SetDemoStepInterval(c.iBefore);
        EXPECT_EQ(tracker.DemoCommand(c.iCommand), 1);
        EXPECT_EQ(iDrive.DemoStepInterval(), c.iAfter) << "command " << c.iCommand << " from " << c.iBefore;
        EXPECT_LE(tracker.GetFixInterval(), 10000);
    }
    // Command 11 stops a running demonstration and starts one otherwise.
    EXPECT_EQ(tracker.DemoCommand(11), 1);
    EXPECT_FALSE(iDrive.IsDemoRunning());
    EXPECT_EQ(tracker.DemoCommand(11), 0);
    EXPECT_TRUE(iDrive.IsDemoRunning());
    EXPECT_EQ(tracker.DemoCommand(12), 1);
    EXPECT_FALSE(iDrive.IsDemoRunning());
}

TEST(ViaDistance, AViaOnTheLineDrivenCountsDownAndPassingItEndsTheCount) {
    test::TFixtureMapData map(R"(
a         b              e         c
          |              |
          f              g
)",
                              "abec primary\nbf residential\neg residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    TDemoOptions o = tracktest::DrawnDrive(map, 'a', 'c', false);
    const TPoint b = tracktest::LetterPoint(map, 'b'), e = tracktest::LetterPoint(map, 'e');
    o.iVias.push_back(TPoint((b.x + e.x) / 2, b.y));
    std::string error;
    ASSERT_EQ(drive.Prepare(o, error), 0) << error;
    ASSERT_EQ(drive.RouteObject().ViaCount(), 1);
    ASSERT_EQ(drive.Start(), 0);
    drive.Drive();
    ASSERT_TRUE(drive.Arrived());
    // The via counts as passed once the vehicle is on its line, b-e; from
    // there the metres to the via point count down along the line, and
    // once it lies behind there is no via distance (-1) to the end.
    std::vector<int32_t> counted;
    bool passed = false, before = true, after = false;
    for (const TTimelineEvent& ev : drive.Timeline()) {
        if (ev.iKind == TTimelineEvent::EVia) passed = true;
        if (ev.iKind != TTimelineEvent::EFix) continue;
        if (!passed) before = before && ev.iToVia < 0;
        if (passed && ev.iToVia > 0) {
            EXPECT_FALSE(after) << "no count once the via lies behind";
            counted.push_back(ev.iToVia);
        }
        if (passed && !counted.empty() && ev.iToVia == -1) after = true;
    }
    EXPECT_TRUE(before);
    ASSERT_GE(counted.size(), 20u);
    for (size_t k = 1; k < counted.size(); ++k) EXPECT_LT(counted[k], counted[k - 1]);
    EXPECT_NEAR(counted.front(), MapDistance(b, e) / 2, 40);
    EXPECT_LT(counted.back(), 40);
    EXPECT_TRUE(after);
}

TEST(DemonstrationTrack, AMotorwayIsDrivenUpToItsSpeedAndBrakedInTimeForTheEnd) {
    // A straight motorway of 10 km: one group at the motorway's speed.
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 1000;
    test::TFixtureMapData map("\na         b\n", "ab motorway\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    TDemoOptions o;
    o.iMap = map.OsPath() + "/";
    o.iFrom = TPoint(map.Map().iPoints.at('a').first + 10, map.Map().iPoints.at('a').second);
    o.iTo = TPoint(map.Map().iPoints.at('b').first - 10, map.Map().iPoints.at('b').second);
    std::string error;
    ASSERT_EQ(drive.Prepare(o, error), 0) << error;
    CGpsTracker& tracker = drive.Tracker();
    ASSERT_EQ(tracker.DemoCommand(3), 0);
    const CDemoTrack& track = tracker.DemoTrack();
    ASSERT_GT(track.Count(), 300);
    const int32_t speed = tracker.GetDemoSpeedForNode(drive.RouteObject(), map.Data(), 0);
    EXPECT_GE(speed, 30);
    int32_t top = 0, topReached = -1, braking = -1;
    // The last sample stands at the destination.
    for (int32_t k = 1; k + 1 < track.Count(); ++k) {
        const int32_t v = track.At(k).iSpeed, before = track.At(k - 1).iSpeed;
        EXPECT_LE(std::abs(v - before), 1) << "sample " << k;
        if (v > top) top = v;
        if (v == speed && topReached < 0) topReached = k;
        if (braking < 0 && topReached >= 0 && v < before) braking = k;
        if (k < speed) EXPECT_EQ(v, k) << "one metre a second faster each second";
    }
    EXPECT_EQ(top, speed);
    ASSERT_GE(braking, 0);
    // From the top speed down in steps of 1 m/s, ending nearly at a stand.
    for (int32_t k = braking; k < track.Count(); ++k) EXPECT_LE(track.At(k).iSpeed, track.At(k - 1).iSpeed);
    EXPECT_LE(track.At(track.Count() - 2).iSpeed, 2);
    EXPECT_EQ(track.At(track.Count() - 1).iSpeed, 0);
    // One sample a second, each as far from the one before as its speed.
    int64_t driven = 0;
    for (int32_t k = 1; k + 1 < track.Count(); ++k) {
        const int32_t step = MapDistance(TPoint(track.At(k - 1).iX, track.At(k - 1).iY), TPoint(track.At(k).iX, track.At(k).iY));
        EXPECT_LE(std::abs(step - std::max(track.At(k - 1).iSpeed, 1)), 2) << "sample " << k;
        driven += step;
    }
    driven += MapDistance(TPoint(track.At(track.Count() - 2).iX, track.At(track.Count() - 2).iY),
                          TPoint(track.At(track.Count() - 1).iX, track.At(track.Count() - 1).iY));
    // From the departure to the destination (the map's stored length of the
    // line is its own measure, somewhat longer).
    const CRoute& route = drive.RouteObject();
    EXPECT_EQ(TPoint(track.At(0).iX, track.At(0).iY), route.DeparturePointOnRoad());
    EXPECT_EQ(TPoint(track.At(track.Count() - 1).iX, track.At(track.Count() - 1).iY), route.DestinationPointOnRoad());
    // (each step's metres are whole, up to one short).
    const int32_t straight = MapDistance(route.DeparturePointOnRoad(), route.DestinationPointOnRoad());
    EXPECT_LE(driven, straight);
    EXPECT_GE(driven, straight - track.Count());
    // Heading east all along.
    EXPECT_EQ(track.At(track.Count() / 2).iHeading, 9000);
}

}  // namespace
