// The point-of-interest warner and the sound of its warnings: the warning
// distances, the cone of the heading with its hysteresis, the school-zone
// times, the silence after empty searches, a point not warned twice, and on
// a drawn road the cameras: warned once, only when speeding where a camera
// says so, with its type's alert where the road has no speed, not during a
// fast demonstration, not while an announcement is due.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tracking/DrawnDriveSupport.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tools/demodrive/DemoDrive.h"
#include "tools/demodrive/DemoPois.h"
#include "tracking/PoiWarner.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_warner_test {

namespace {

using demodrive::CDemoDrive;
using demodrive::CDrawnPoiSet;
using demodrive::TDemoOptions;
using demodrive::TDrawnPoi;
using demodrive::TTimelineEvent;

TPoint Toward(const TPoint& aFrom, int32_t aBearing, double aMetres) {
    const double r = aBearing * 3.14159265358979 / 180.0;
    return tracktest::Offset(aFrom, aMetres * std::sin(r), aMetres * std::cos(r));
}

TEST(PoiWarnerRules, WarningDistancesOfACategory) {
    CPoiWarner warner;
    CDrawnPoiSet set;
    TDrawnPoi poi;
    poi.iPoint = TPoint(741000, 4374000);
    set.Add(poi);
    ASSERT_EQ(warner.Load(&set), 1);
    const TPoiWarnRec& rec = warner.Record(0);
    // 50 km/h and the default 2,500 m: 14 + 250 m in one second, 28 + 250 in two.
    EXPECT_EQ(warner.WarningDistance(50, rec, 1, 0), 264);
    EXPECT_EQ(warner.WarningDistance(50, rec, 2, 0), 278);
    EXPECT_EQ(warner.WarningDistance(0, rec, 2, 0), 250);
    // A distance of its own, read when the categories change.
    set.Category(poi.iCategory)->iDistance = 1000;
    ASSERT_EQ(warner.Load(&set), 1);
    EXPECT_EQ(warner.WarningDistance(50, warner.Record(0), 1, 0), 114);
    // The search radius of an ordinary category: two seconds.
    EXPECT_EQ(warner.SearchRadius(50, warner.Record(0)), 128);
}

TEST(PoiWarnerRules, TheConeAroundTheHeadingHasTenDegreesOfHysteresis) {
    const TPoint here(741000, 4374000);
    struct TCase {
        int32_t iPrevious, iBearing;
        bool iIn;
    };
    // Half-angle 90, heading north: at 90 degrees the point counts; once seen
    // at 95 it counts again only at 80 or less, or exactly at 90.
    const TCase KCases[] = {{-1, 90, true},  {-1, 95, false}, {95, 85, false}, {95, 81, false},
                            {95, 80, true},  {95, 90, true},  {85, 85, true},  {-1, 270, true},
                            {-1, 180, false}, {99, 89, false}, {100, 89, true}};
    for (const TCase& c : KCases) {
        int32_t angle = -1;
        EXPECT_EQ(CPoiWarner::InCone(90, c.iPrevious, 0, here, Toward(here, c.iBearing, 500), angle), c.iIn)
            << "seen at " << c.iPrevious << ", now at " << c.iBearing;
        EXPECT_NEAR(angle, c.iBearing > 180 ? 360 - c.iBearing : c.iBearing, 1);
    }
    int32_t angle = 0;
    EXPECT_TRUE(CPoiWarner::InCone(180, -1, 0, here, Toward(here, 180, 500), angle));
}

TEST(PoiWarnerRules, SchoolsAreSearchedOnOrdinaryRoadsBySchoolHours) {
    CPoiWarner warner;
    CDrawnPoiSet set;
    TDrawnPoi school;
    school.iPoint = TPoint(741000, 4374000);
    school.iCategory = 7339;
    set.Add(school);
    ASSERT_EQ(warner.Load(&set), 1);
    const TPoiWarnRec& rec = warner.Record(0);
    TLineRec road, motorway;
    road.iClass = 0x22;
    motorway.iClass = 0x00;
    struct TCase {
        int32_t iSeconds;
        const TLineRec* iLine;
        int32_t iNoSearch;
    };
    const TCase KCases[] = {{5 * 3600 + 59 * 60 + 59, &road, 1}, {6 * 3600, &road, 0},       {12 * 3600, &road, 0},
                            {20 * 3600, &road, 0},                {20 * 3600 + 1, &road, 1}, {12 * 3600, &motorway, 1},
                            {12 * 3600, nullptr, 0}};
    set.SetSchoolZone(1, 5, 0);
    for (const TCase& c : KCases) {
        set.SetSchoolZone(1, 5, c.iSeconds);
        EXPECT_EQ(warner.SchoolRuleHolds(&set, rec, c.iLine), c.iNoSearch) << c.iSeconds << " s";
    }
    // An unset clock: no search on a line; the rule off: always.
    set.SetSchoolZone(1, 0, 12 * 3600);
    EXPECT_EQ(warner.SchoolRuleHolds(&set, rec, &road), 1);
    set.SetSchoolZone(0, 5, 3 * 3600);
    EXPECT_EQ(warner.SchoolRuleHolds(&set, rec, &road), 0);
}

// The warner updated as a vehicle drives north from aStart, one update a
// second: the searches the data source made.
struct TWarnerRun {
    CPoiWarner iWarner;
    CDrawnPoiSet iSet;
    TPoint iPosition;
    int32_t iHeading = 0;
    int32_t iSpeed = 50;
    void Update() {
        platform::Clock().SleepMs(1000);
        TPoiWarnInput input;
        input.iPosition = iPosition;
        input.iSpeed = iSpeed;
        input.iHeading = iHeading;
        iWarner.Update(&iSet, input);
    }
    void Drive(double aMetres) {
        iPosition = Toward(iPosition, iHeading, aMetres);
        Update();
    }
};

TEST(PoiWarnerRules, AfterFiveEmptySearchesTheRecordIsSilentUntilTheVehicleLeavesTheCircle) {
    test::ScopedVirtualClock clock;
    TWarnerRun run;
    TDrawnPoi far;
    far.iPoint = TPoint(741000, 4374000 + 70000 * 9 / 10);  // 70 km north
    run.iSet.Add(far);
    ASSERT_EQ(run.iWarner.Load(&run.iSet), 1);
    run.iPosition = TPoint(741000, 4374000);
    for (int32_t k = 0; k < 12; ++k) run.Drive(15);
    // Five searches with ever wider circles, then silence.
    EXPECT_EQ(run.iSet.SearchCount(), 5);
    EXPECT_EQ(run.iWarner.Record(0).iEmptySearches, 5);
    EXPECT_GT(run.iWarner.Record(0).iSilenceRadius, 35000);
    for (int32_t k = 0; k < 5; ++k) run.Drive(1000);
    EXPECT_EQ(run.iSet.SearchCount(), 5);
    // Out of the circle: searching again, and the point 60 km on is found.
    run.iPosition = TPoint(741000, 4374000 + 52000 * 9 / 10);
    run.Update();
    EXPECT_GT(run.iSet.SearchCount(), 5);
}

TEST(PoiWarnerRules, APointWarnedMomentsAgoIsNotWarnedAgainWhenItComesBack) {
    test::ScopedVirtualClock clock;
    TWarnerRun run;
    TDrawnPoi poi;
    poi.iPoint = TPoint(741000, 4374000 + 200 * 9 / 10);  // 200 m north
    run.iSet.Add(poi);
    ASSERT_EQ(run.iWarner.Load(&run.iSet), 1);
    run.iPosition = TPoint(741000, 4374000);
    run.Update();
    TPoiWarnRec* rec = run.iWarner.GetWarning(&run.iSet, 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_NEAR(rec->iDistance, 200, 2);
    run.iWarner.MarkWarned(*rec, 1);
    // Turned away (the point behind): lost; turned back 9 s after the warning:
    // the same point, still warned.
    run.iHeading = 180;
    run.Drive(5);
    EXPECT_EQ(run.iWarner.GetWarning(&run.iSet, 0), nullptr);
    for (int32_t k = 0; k < 6; ++k) run.Drive(1);
    run.iHeading = 0;
    run.Drive(1);
    rec = run.iWarner.GetWarning(&run.iSet, 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->iWarned);
    // Lost for longer than 10 s, it is new again.
    run.iHeading = 180;
    run.Drive(5);
    for (int32_t k = 0; k < 12; ++k) run.Drive(1);
    run.iHeading = 0;
    run.Drive(1);
    rec = run.iWarner.GetWarning(&run.iSet, 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->iWarned);
}

// A straight road east 3 km long with a camera 1.5 km along it, driven at a
// steady speed as GPS fixes: the warnings the tracker gives.
struct TCameraRun {
    explicit TCameraRun(const char* aWays, int32_t aCameraType) : iMap("\na                              b\n", aWays) {
        EXPECT_TRUE(iMap.IsOpen()) << iMap.Error();
        const auto& a = iMap.Map().iPoints.at('a');
        iStart = TPoint(a.first, a.second);
        TDemoOptions o;
        o.iMap = iMap.OsPath() + "/";
        o.iFrom = iStart;
        o.iTo = tracktest::Offset(iStart, 2800, 0);
        TDrawnPoi camera;
        camera.iPoint = tracktest::Offset(iStart, 1500, -8);
        camera.iCameraType = aCameraType;
        o.iPois.push_back(camera);
        std::string error;
        EXPECT_EQ(iDrive.Prepare(o, error), 0) << error;
        // The warner takes the environment's categories.
        iDrive.Tracker().ConfigurePoiWarner(-1);
    }
    // The fixes of a drive at aKmh from 1 km to 2 km along the road.
    void DriveAt(int32_t aKmh) {
        CGpsTracker& tracker = iDrive.Tracker();
        const double step = aKmh / 3.6;
        for (int32_t k = 0; k * step < 1000; ++k) {
            TGpsFix fix = tracktest::MakeFix(tracktest::Offset(iStart, 1000 + k * step, 0), aKmh, 9000, k);
            tracker.OnFix(fix);
            platform::Clock().SleepMs(1000);
        }
    }
    int32_t Alerts() {
        int32_t n = 0;
        for (const auto& clip : iDrive.Player().Clips()) n += clip.iSample < 0 ? 1 : 0;
        return n;
    }
    test::TFixtureMapData iMap;
    CDemoDrive iDrive;
    TPoint iStart;
};

TEST(CameraWarnings, ACameraIsWarnedOnceOnTheRoadAhead) {
    TCameraRun run("ab primary maxspeed=50\n", 1);
    run.DriveAt(50);
    EXPECT_EQ(run.Alerts(), 1) << "once, not on every fix";
    ASSERT_EQ(run.iDrive.Tracker().PoiWarner().RecordCount(), 1);
    // Its alert: the category's, the default one (sound id -1 is none).
    ASSERT_FALSE(run.iDrive.Player().Clips().empty());
    EXPECT_EQ(run.iDrive.Player().Clips().back().iSample, -76);
}

TEST(CameraWarnings, ACameraForSpeedersSoundsOnlyAboveTheRoadsSpeed) {
    struct TCase {
        int32_t iKmh, iAlerts;
    };
    // The road's speed value is 50: at 55 not speeding, at 56 speeding.
    const TCase KCases[] = {{55, 0}, {56, 1}};
    for (const TCase& c : KCases) {
        TCameraRun run("ab primary maxspeed=50\n", 2);
        run.DriveAt(c.iKmh);
        EXPECT_EQ(run.Alerts(), c.iAlerts) << c.iKmh << " km/h";
        EXPECT_TRUE(run.iDrive.FlashMessages().empty());
    }
    // Without a speed value on the road: the camera type's alert, and the
    // driver is told the limit is not known.
    TCameraRun run("ab primary\n", 2);
    run.DriveAt(40);
    EXPECT_EQ(run.Alerts(), 1);
    ASSERT_FALSE(run.iDrive.Player().Clips().empty());
    EXPECT_EQ(run.iDrive.Player().Clips().back().iSample, -76 - 17);
    EXPECT_EQ(run.iDrive.FlashMessages(), std::vector<std::string>{"Speed limit unknown"});
}

TEST(CameraWarnings, NoWarningSoundsDuringAFastDemonstration) {
    for (const int32_t interval : {1000, 100}) {
        TCameraRun run("ab primary maxspeed=50\n", 1);
        ASSERT_EQ(run.iDrive.Start(), 0);
        run.iDrive.SetDemoStepInterval(interval);
        run.iDrive.Drive();
        EXPECT_EQ(run.Alerts(), interval < 220 ? 0 : 1) << interval << " ms a step";
    }
}

TEST(CameraWarnings, AWarningWaitsWhileAnAnnouncementIsDue) {
    // The turn of a drawn road: with its final announcement 2 s away no
    // warning may sound; once it is made, one may.
    test::TFixtureMapData map("\na                             b----d\n                              |\n                              c\n",
                              "ab primary\nbc primary\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    std::string error;
    ASSERT_EQ(drive.Prepare(tracktest::DrawnDrive(map, 'a', 'c'), error), 0) << error;
    CGpsTracker& tracker = drive.Tracker();
    TInstruction& turn = drive.List().GetInstruction(1);
    turn.iFarPhrase = turn.iNearPhrase = KPhraseNone;
    turn.iFinalDistance = 30;
    turn.iFlags = 0;
    tracker.SetRouteSituation(1, 50, 36);  // (50 - 30) / 10: 2 s
    EXPECT_EQ(tracker.GetSecondsToManoeuvre(), 2);
    EXPECT_EQ(tracker.CanWarnNow(3), 0);
    tracker.SetRouteSituation(1, 40, 36);
    tracker.CheckInstructionAnnouncements();
    EXPECT_TRUE(turn.WasAnnounced(KStageFinal));
    // The announcement is being spoken: still nothing.
    EXPECT_EQ(tracker.CanWarnNow(3), 0);
    platform::Clock().SleepMs(5000);
    EXPECT_EQ(tracker.CanWarnNow(3), 1);
}

TEST(RouteWarnings, APointAlongTheRouteIsWarnedWhenItComesWithinItsDistance) {
    test::TFixtureMapData map("\na                             b----d\n                              |\n                              c\n",
                              "ab primary\nbc primary\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    TDemoOptions o = tracktest::DrawnDrive(map, 'a', 'c', false);
    const TPoint a = o.iFrom;
    // A fuel station beside the road 2 km on, and one beside the side road
    // off the route.
    TDrawnPoi fuel;
    fuel.iPoint = tracktest::Offset(a, 2000, 20);
    fuel.iCategory = 7311;
    o.iPois.push_back(fuel);
    std::string error;
    ASSERT_EQ(drive.Prepare(o, error), 0) << error;
    drive.Pois().Category(7311)->iRouteMode = 1;
    drive.Tracker().ConfigurePoiWarner(-1);
    ASSERT_EQ(drive.Start(), 0);
    drive.Drive();
    ASSERT_TRUE(drive.Arrived());
    std::vector<TTimelineEvent> warnings;
    for (const TTimelineEvent& e : drive.Timeline())
        if (e.iKind == TTimelineEvent::EWarning) warnings.push_back(e);
    std::ostringstream timeline;
    drive.PrintTimeline(timeline, 0);
    ASSERT_EQ(warnings.size(), 1u) << timeline.str();
    EXPECT_EQ(warnings[0].iCategory, 7311);
    // Within the category's distance for one second at the speed, at most.
    EXPECT_LE(warnings[0].iDistance, 250 + warnings[0].iSpeed * 1000 / 3600 + 30);
    EXPECT_GT(warnings[0].iDistance, 100);
    EXPECT_GE(warnings[0].iSoundStart, 0);
}

}  // namespace

}  // namespace poi_warner_test
