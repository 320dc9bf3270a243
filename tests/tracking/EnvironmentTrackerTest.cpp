// The tracker in the running system: the navigator started as the desktop
// host starts it with --gps (the GPS source in NAV_GPS_SOURCE) on a drive
// tracegen made on the compiled Monaco map; the environment's current
// location names the street driven, and closing the map under the match
// leaves the frames running and the location off the streets; and a drive
// that leaves the planned route: the tracker asks the coordinator for a
// re-plan, and the new route starts where the car is; the map's own speed
// cameras, read from its point-of-interest database, warned as the car
// passes them (checked against the extract the map was compiled from).
#include <gtest/gtest.h>

#include <osmium/handler.hpp>
#include <osmium/visitor.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "poi/PoiCategories.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tools/tracegen/TraceGen.h"
#include "tests/support/OsmFileRead.h"

using namespace apptest;

namespace {

// The fix of the drive the environment holds last: seconds from the start.
int32_t LastFixSecond(CGameEnvironment& aEnvironment) {
    CGpsTracker* tracker = aEnvironment.GetGpsTracker();
    if (!tracker || tracker->Fix().iFixState != 2) return -1;
    const TDateTime& t = tracker->Fix().iDateTime;
    return (t.iHour - 10) * 3600 + t.iMinute * 60 + t.iSecond;
}

// The navigator started on the drive (its NMEA as the GPS source) with
// Monaco installed and loaded.
bool StartOnDrive(TBridgeFixture& aBridge, const tracegen::TDrive& aDrive) {
    WritePacks(aBridge.iFolder.Os());
    std::filesystem::create_directories(aBridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, aBridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string trace = aBridge.iFolder.Os("drive.nmea");
    std::ofstream(trace, std::ios::binary) << aDrive.iNmea;
    setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    const bool started = aBridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    return started && aBridge.Environment()->LoadMap(
                          Tbuf<512>((aBridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1) == 0;
}

// The route finder's route between two points driven by tracegen at aKmh
// without noise, and the navigator started on it.
bool StartOnDriveBetween(TBridgeFixture& aBridge, const TPoint& aFrom, const TPoint& aTo, int32_t aKmh,
                         tracegen::TDrive& aDrive) {
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = aFrom;
    options.iTo = aTo;
    options.iSpeedKmh = aKmh;
    std::string error;
    if (tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, aDrive, error) != 0) {
        ADD_FAILURE() << error;
        return false;
    }
    return StartOnDrive(aBridge, aDrive);
}

TEST(TrackerInTheEnvironment, TheCurrentLocationNamesTheStreetDriven) {
    // Along Avenue Princesse Grace, 40 km/h, 5 m noise.
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = TPoint(743350, 4374450);
    options.iTo = TPoint(743750, 4374750);
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 5;
    options.iSeed = 7;
    tracegen::TDrive drive;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error), 0) << error;
    // A moment in the middle of a line the drive keeps to for 10 s.
    size_t moment = 0;
    for (size_t k = 20; k + 5 < drive.iTruth.size() && !moment; ++k) {
        bool steady = true;
        for (size_t j = k - 5; j <= k + 5; ++j)
            steady = steady && drive.iTruth[j].iFrom == drive.iTruth[k].iFrom && drive.iTruth[j].iTo == drive.iTruth[k].iTo;
        if (steady) moment = k;
    }
    ASSERT_GT(moment, 0u);

    TBridgeFixture bridge;
    ASSERT_TRUE(StartOnDrive(bridge, drive));
    CGameEnvironment& environment = *bridge.Environment();
    ASSERT_NE(environment.GetGpsTracker(), nullptr);

    // The street of the line driven at that moment, as the map names it.
    const tracegen::TTruthFix& truth = drive.iTruth[moment];
    CData& map = *environment.GetMapData();
    TNodeRec from;
    TLineRec line;
    ASSERT_NE(map.ReadNode(truth.iFrom, &from), nullptr);
    ASSERT_GE(map.MatchReadLineTo(from, truth.iTo, line), 0);
    Tbuf<256> street;
    ASSERT_GT(map.MatchLineStreetName(line, street), 0);

    for (int32_t frame = 0; frame < 20000 && LastFixSecond(environment) < int32_t(moment); ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    ASSERT_EQ(LastFixSecond(environment), int32_t(moment));
    TLocation location;
    ASSERT_EQ(environment.GetCurrentLocation(location), 1);
    EXPECT_TRUE(location.IsOnLine());
    EXPECT_EQ(tracktest::Utf8(location.iName), tracktest::Utf8(street));
    EXPECT_EQ(tracktest::Utf8(location.iName), "Avenue Princesse Grace");
    EXPECT_TRUE(environment.TrackerHasValidFix());
    EXPECT_NEAR(environment.TrackerSpeedKmh(), 40, 2);

    // The map closed under the match: the next frames and fixes run on.
    environment.CloseMap();
    for (int32_t frame = 0; frame < 100; ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    environment.GetCurrentLocation(location);
    EXPECT_FALSE(location.IsOnLine());
    EXPECT_FALSE(environment.GetGpsTracker()->IsOnRoad());
}

// Every run the coordinator starts: its kind, its events, where the car was
// when it began.
class TRunLog : public CRouteBuilderDelegate {
public:
    TRunLog(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t, int32_t, int32_t) override {
        CRouteBuilder* builder = iEnvironment.GetRouteBuilder();
        if (aEvent == EBuilderMayBegin && (iRuns.empty() || IsFinalBuilderEvent(iRuns.back().iLast))) {
            TRun run;
            run.iKind = builder ? builder->Request().iKind : -1;
            run.iCar = iEnvironment.GetGpsTracker()->GetMatchedPosition();
            iEnvironment.GetGpsTracker()->GetMatchedRoad(run.iRoad);
            iRuns.push_back(run);
        }
        if (!iRuns.empty()) iRuns.back().iLast = aEvent;
        return 1;
    }
    struct TRun {
        int32_t iKind = -1;
        int32_t iLast = -1;
        TPoint iCar;
        TLineRec iRoad;  // the road the car was matched to
    };
    std::vector<TRun> iRuns;
    CGameEnvironment& iEnvironment;
};

// The lines a test script reads of a section of the environment's state.
class TScriptLines : public CInfoForScript {
public:
    void WriteString(const char* aName, const char* aText) override { iLines.push_back(std::string(aName) + "=S=" + aText); }
    void WriteInt(const char* aName, int32_t aValue) override {
        iLines.push_back(std::string(aName) + "=I=" + std::to_string(aValue));
    }
    void WriteBool(const char* aName, int32_t aValue) override {
        iLines.push_back(std::string(aName) + "=B=" + (aValue ? "true" : "false"));
    }
    void WriteMarker(const char* aName) override { iLines.push_back(std::string(aName) + "=T="); }
    void NewLine() override { iLines.push_back(""); }
    std::vector<std::string> iLines;
};

// A coordinate in 1/100,000 degree as decimal degrees with its hemisphere
// and the system's degree mark: "N 43.74523" and 0xBA.
std::string DecimalDegrees(int32_t aValue, char aPositive, char aNegative) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%3d.%05d\xBA", aValue > 0 ? aPositive : aNegative, int(std::abs(aValue) / 100000),
                  int(std::abs(aValue) % 100000));
    return text;
}

// The tracker's state a test script reads (the environment's section 4) on
// a drive through the running system: the satellites the receiver uses (its
// position sentence and satellites-in-use list name eight, and it sends no
// satellites-in-view table), the position in the user's coordinate format,
// and no demonstration.
TEST(TrackerInTheEnvironment, TheTrackersStateForTestScripts) {
    TBridgeFixture bridge;
    tracegen::TDrive drive;
    ASSERT_TRUE(StartOnDriveBetween(bridge, TPoint(743350, 4374450), TPoint(743750, 4374750), 40, drive));
    CGameEnvironment& environment = *bridge.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    for (int32_t frame = 0; frame < 20000 && LastFixSecond(environment) < 10; ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    ASSERT_TRUE(environment.TrackerHasValidFix());
    TPoint position;
    ASSERT_EQ(tracker->GetPosition(position), 1);
    (*environment.GetSettings())[810] = 0;  // decimal degrees
    TScriptLines lines;
    environment.DescribeForScript(&lines, 4);
    const std::vector<std::string> expected = {
        "nr_sats=I=8", "POS=S=" + DecimalDegrees(position.y, 'N', 'S'), "POS=S=" + DecimalDegrees(position.x, 'E', 'W'),
        "is_demo_playing=B=false", "is_demo_looped=B=false"};
    EXPECT_EQ(lines.iLines, expected);
    EXPECT_EQ(tracker->CountUsedSatellites(), 8);
    EXPECT_EQ(tracker->Fix().iSatelliteCount, 0);
    // Degrees and decimal minutes, as the user may choose them.
    (*environment.GetSettings())[810] = 1;
    TScriptLines minutes;
    environment.DescribeForScript(&minutes, 4);
    ASSERT_EQ(minutes.iLines.size(), 5u);
    EXPECT_EQ(minutes.iLines[1].rfind("POS=S=N 43\xBA", 0), 0u) << minutes.iLines[1];
    EXPECT_EQ(minutes.iLines[1].back(), '\'');
    EXPECT_EQ(minutes.iLines[2].rfind("POS=S=E  7\xBA", 0), 0u) << minutes.iLines[2];
}

TEST(TrackerInTheEnvironment, LeavingThePlannedRouteReplansFromTheCar) {
    // Along Avenue Princesse Grace towards the east end of Monaco: the
    // planned route keeps on; the drive turns off after some 2 km and goes
    // on for 80 s.
    const TPoint start(743350, 4374450), planned(744300, 4375300), driven(743700, 4375000);
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = start;
    options.iTo = driven;
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 3;
    options.iSeed = 11;
    tracegen::TDrive drive;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error), 0) << error;

    TBridgeFixture bridge;
    ASSERT_TRUE(StartOnDrive(bridge, drive));
    CGameEnvironment& environment = *bridge.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    CPlanningHandler* handler = environment.GetPlanningHandler();
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(handler, nullptr);
    TRunLog log(environment);
    handler->SetListener(&log);
    auto frames = [&](int32_t aCount, auto aUntil) {
        for (int32_t k = 0; k < aCount && !aUntil(); ++k) {
            bridge->RunFrame();
            bridge.iClock->Advance(50);
        }
    };
    // The car moving on the road with a fix: the driver asks for the route.
    frames(20000, [&] { return LastFixSecond(environment) >= 5 && tracker->IsOnRoad(); });
    ASSERT_TRUE(tracker->IsOnRoad());
    TRoutePlace destination;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), planned, 500, destination), 0);
    handler->PlanToDestination(destination);
    frames(2000, [&] { return !handler->IsPlanning(); });
    ASSERT_EQ(log.iRuns.size(), 1u);
    EXPECT_EQ(log.iRuns[0].iKind, EPlanToDestination);
    ASSERT_EQ(log.iRuns[0].iLast, EBuilderFinished);
    ASSERT_TRUE(environment.HasRouteWithInstructions());
    const int32_t firstGeneration = environment.GetRoute()->GetGeneration();
    std::vector<std::pair<uint32_t, uint32_t>> firstLines;
    for (int32_t k = 0; k + 1 < environment.GetRoute()->NodeCount(); ++k)
        firstLines.push_back({environment.GetRoute()->Node(k).iNodeId, environment.GetRoute()->Node(k + 1).iNodeId});
    // Following it, then leaving it.
    frames(20000, [&] { return tracker->IsOnRoute(); });
    EXPECT_TRUE(tracker->IsOnRoute());
    frames(20000, [&] { return log.iRuns.size() >= 3 && !handler->IsPlanning(); });
    ASSERT_GE(log.iRuns.size(), 3u);
    // The tracker remembered where the route was left: the coordinator first
    // tries to re-join the old route from there; the car has driven off
    // along another road, so the re-join fails and a fresh plan from the car
    // follows.
    EXPECT_EQ(log.iRuns[1].iKind, EPlanRejoinRoute);
    EXPECT_EQ(log.iRuns[1].iLast, EBuilderRejoinFailed);
    const TRunLog::TRun& replan = log.iRuns[2];
    EXPECT_EQ(replan.iKind, EPlanOffRoute);
    EXPECT_EQ(replan.iLast, EBuilderFinished);
    CRoute& route = *environment.GetRoute();
    EXPECT_GT(route.GetGeneration(), firstGeneration);
    // It begins where the car was and still goes to the destination.
    EXPECT_LT(MapDistance(route.Departure().iPoint, replan.iCar), 40);
    EXPECT_LT(MapDistance(TPoint(route.Node(0).iX, route.Node(0).iY), replan.iCar), 150);
    EXPECT_TRUE(IsSamePlace(route.Destination(), destination));
    // The car had left the route planned first: on a road that is none of
    // its lines, well on from the start.
    EXPECT_GT(MapDistance(replan.iCar, start), 500);
    ASSERT_GE(replan.iRoad.iFrom, 0);
    for (const auto& [a, b] : firstLines)
        EXPECT_FALSE((a == uint32_t(replan.iRoad.iFrom) && b == uint32_t(replan.iRoad.iTo)) ||
                     (b == uint32_t(replan.iRoad.iFrom) && a == uint32_t(replan.iRoad.iTo)))
            << a << "-" << b;
    handler->SetListener(nullptr);
}


TEST(TrackerInTheEnvironment, ACarStandingStillAfterAReplanIsNotReplannedAgain) {
    // The drive of the test above, standing still for two minutes where it
    // ends, off the route planned first.
    const TPoint start(743350, 4374450), planned(744300, 4375300), driven(743700, 4375000);
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = start;
    options.iTo = driven;
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 3;
    options.iSeed = 11;
    tracegen::TDrive probe;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, probe, error), 0) << error;
    const double end = double(probe.iTruth.size()) - 2;
    options.iStands.push_back({end, 120});
    tracegen::TDrive drive;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error), 0) << error;

    TBridgeFixture bridge;
    ASSERT_TRUE(StartOnDrive(bridge, drive));
    CGameEnvironment& environment = *bridge.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    CPlanningHandler* handler = environment.GetPlanningHandler();
    TRunLog log(environment);
    handler->SetListener(&log);
    auto frames = [&](int32_t aCount, auto aUntil) {
        for (int32_t k = 0; k < aCount && !aUntil(); ++k) {
            bridge->RunFrame();
            bridge.iClock->Advance(50);
        }
    };
    frames(20000, [&] { return LastFixSecond(environment) >= 5 && tracker->IsOnRoad(); });
    TRoutePlace destination;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), planned, 500, destination), 0);
    handler->PlanToDestination(destination);
    frames(2000, [&] { return !handler->IsPlanning(); });
    // Until the car stands, then a minute more.
    frames(40000, [&] { return LastFixSecond(environment) >= int32_t(end) + 10; });
    const size_t runsWhenStanding = log.iRuns.size();
    const int32_t generation = environment.GetRoute()->GetGeneration();
    frames(40000, [&] { return LastFixSecond(environment) >= int32_t(end) + 100; });
    std::cout << "runs when standing " << runsWhenStanding << ", after 90 s standing " << log.iRuns.size()
              << "; on route " << tracker->IsOnRoute() << ", on road " << tracker->IsOnRoad() << "\n";
    EXPECT_EQ(log.iRuns.size(), runsWhenStanding);
    EXPECT_EQ(environment.GetRoute()->GetGeneration(), generation);
    handler->SetListener(nullptr);
}
}  // namespace

namespace {

// A route planned in the running system and demonstrated: the tracker's
// command 3 builds the track, the environment's track player plays it
// through the GPS idle object into the tracker, which follows the route,
// announces its instructions and arrives; the demonstration then ends.
TEST(TrackerInTheEnvironment, APlannedRouteIsDemonstratedThroughTheTrackPlayer) {
    TBridgeFixture bridge;
    tracegen::TDrive drive;
    ASSERT_TRUE(StartOnDriveBetween(bridge, TPoint(741600, 4373000), TPoint(741700, 4373100), 10, drive));
    CGameEnvironment& environment = *bridge.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    CPlanningHandler* handler = environment.GetPlanningHandler();
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(handler, nullptr);
    TRoutePlace from, to;
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), TPoint(741600, 4373000), 500, from), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*environment.GetMapData(), TPoint(743400, 4374500), 500, to), 0);
    handler->PlanRoute(from, to, 1, 0, 1);
    for (int32_t frame = 0; frame < 2000 && handler->IsPlanning(); ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    ASSERT_TRUE(environment.HasRouteWithInstructions());
    EXPECT_EQ(tracker->DemoMode(), 1) << "a route planned for a demonstration";
    // Command 3: the demonstration runs (the answer is 0 once it does).
    ASSERT_EQ(tracker->DemoCommand(3), 0);
    EXPECT_TRUE(tracker->IsReplayActive());
    const int32_t samples = tracker->DemoTrack().Count();
    EXPECT_GT(samples, 150);
    CInstructions& list = *environment.GetInstructions();
    bool followed = false;
    const int64_t start = bridge.iClock->NowMs();
    for (int32_t frames = 0; frames < 20000 && tracker->IsReplayActive(); ++frames) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
        followed = followed || (tracker->IsOnRoute() && tracker->GetCurrentInstructionIndex() >= 2);
    }
    EXPECT_TRUE(followed);
    // Played to its end at the pace of the demonstration speed (settings
    // word 808: percent / 5 + 1), arriving on the way.
    EXPECT_FALSE(tracker->IsReplayActive());
    const int32_t code = environment.SettingsWord(808);
    const int32_t percent = code >= 2 && code <= 41 ? (code - 1) * 5 : 100;
    EXPECT_NEAR(double(bridge.iClock->NowMs() - start), double(samples) * 1000 * 100 / percent, 3000.0);
    EXPECT_EQ(tracker->GetRouteState(), 0);
    for (int32_t i = 1; i < list.Count(); ++i) {
        const TInstruction& x = list.GetInstruction(i);
        if (x.iType != KPhraseNone && !(i > 1 && (list.GetInstruction(i - 1).iFlags & KInstructionJoined)))
            EXPECT_TRUE(list.WasAnnounced(i, KStageFinal)) << "instruction " << i;
    }
    // Stopped (command 4 when one runs): nothing to stop now.
    EXPECT_EQ(tracker->DemoCommand(4), 0);
}

}  // namespace

namespace {

// The speed cameras of the extract (highway=speed_camera nodes), read by
// osmium on its own: position in 1/100,000 degree and the maxspeed tag.
struct TOsmCamera {
    TPoint iPoint;
    int32_t iMaxSpeed = 0;
};

std::vector<TOsmCamera> ExtractCameras() {
    struct THandler : osmium::handler::Handler {
        std::vector<TOsmCamera> iOut;
        void node(const osmium::Node& aNode) {
            const char* highway = aNode.tags()["highway"];
            if (!highway || std::string(highway) != "speed_camera" || !aNode.location().valid()) return;
            TOsmCamera c;
            c.iPoint = TPoint(int32_t(std::lround(aNode.location().lon() * 100000)),
                              int32_t(std::lround(aNode.location().lat() * 100000)));
            const char* speed = aNode.tags()["maxspeed"];
            c.iMaxSpeed = speed ? std::atoi(speed) : 0;
            iOut.push_back(c);
        }
    } handler;
    test::ApplyOsmFile(NAV_DEMO_OSM, osmium::osm_entity_bits::node, handler);
    return handler.iOut;
}

// The map's speed-camera category switched on in the running system: the
// services tell the tracker's warner, which watches the category from then
// on; driven along Avenue Paul Doumer westwards past its two cameras, each
// is warned once, ahead of the car and within the warning distance (the
// first as it comes within 200 m), at the place the extract gives it, with
// the built-in alert sounded.
TEST(TrackerInTheEnvironment, TheMapsSpeedCamerasAreWarnedAsTheCarPassesThem) {
    if (!std::filesystem::exists(NAV_DEMO_OSM)) GTEST_SKIP() << "no extract";
    TBridgeFixture bridge;
    tracegen::TDrive drive;
    ASSERT_TRUE(StartOnDriveBetween(bridge, TPoint(747750, 4375605), TPoint(746900, 4375778), 40, drive));
    CGameEnvironment& environment = *bridge.Environment();
    CGpsTracker* tracker = environment.GetGpsTracker();
    CPoiCategories* categories = environment.GetPoiCategories();
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(categories, nullptr);
    const int32_t camera = categories->FindById(9150);
    ASSERT_GE(camera, 0);
    const TPoiCategory& c = categories->Entry(camera);
    categories->SetWarning(camera, 1, 0, 0, c.iWarnValue, c.iWarnSound, c.iWarnFlag, c.iWarnKind, c.iWarnText);
    environment.Services().ValidatePoiHotList();
    CPoiWarner& warner = tracker->PoiWarner();
    ASSERT_EQ(warner.RecordCount(), 1);
    TPoiWarning watched;
    ASSERT_TRUE(categories->GetWarning(camera, watched));
    EXPECT_EQ(watched.iWatched, 1);

    struct TWarned {
        TPoint iCamera, iCar;
        int32_t iDistance, iSpeedLimit, iSounded, iSpeed;
    };
    std::vector<TWarned> warned;
    int64_t lastWarning = 0;
    for (int32_t frame = 0; frame < 20000 && LastFixSecond(environment) < int32_t(drive.iTruth.size()) - 1; ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
        const TPoiWarnRec& rec = warner.Record(0);
        if (rec.iWarned && rec.iWarnedTime != lastWarning) {
            lastWarning = rec.iWarnedTime;
            warned.push_back({TPoint(rec.iPoi.iX, rec.iPoi.iY), tracker->GetMatchedPosition(), rec.iDistance,
                              rec.iPoi.iSpeedLimit, rec.iSecondWarned, tracker->GetSpeed()});
        }
    }
    // The extract's two cameras beside the road driven.
    std::vector<TOsmCamera> onTheWay;
    for (const TOsmCamera& k : ExtractCameras())
        if (k.iPoint.x > 746950 && k.iPoint.x < 747300 && std::abs(k.iPoint.y - 4375816) < 20) onTheWay.push_back(k);
    ASSERT_EQ(onTheWay.size(), 2u);
    ASSERT_EQ(warned.size(), 2u) << "each camera once";
    // Eastmost first: the drive runs west.
    if (onTheWay[0].iPoint.x < onTheWay[1].iPoint.x) std::swap(onTheWay[0], onTheWay[1]);
    EXPECT_GT(warned[0].iDistance, 150) << "warned as it comes within 200 m";
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(MapDistance(warned[k].iCamera, onTheWay[k].iPoint), 2);
        EXPECT_EQ(warned[k].iSpeedLimit, onTheWay[k].iMaxSpeed);
        // Ahead of the car (west of it), no farther than the warning
        // distance: 12 s at the speed, at least 200 m.
        EXPECT_LT(warned[k].iCamera.x, warned[k].iCar.x);
        EXPECT_GT(warned[k].iDistance, 0);
        EXPECT_LE(warned[k].iDistance, std::max(200, warned[k].iSpeed * 12 * 1000 / 3600) + 15);
        // Measured along the road, which bends: no shorter than the straight
        // line to the camera, not much longer.
        const int32_t straight = MapDistance(warned[k].iCar, warned[k].iCamera);
        EXPECT_GE(warned[k].iDistance, straight - 3);
        EXPECT_LE(warned[k].iDistance, straight * 13 / 10);
        EXPECT_EQ(warned[k].iSounded, 1);
    }
}

}  // namespace

