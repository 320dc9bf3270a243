// The tracker in the running system: the navigator started as the desktop
// host starts it with --gps (the GPS source in NAV_GPS_SOURCE) on a drive
// tracegen made on the compiled Monaco map; the environment's current
// location names the street driven, and closing the map under the match
// leaves the frames running and the location off the streets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "tests/app/AppTestSupport.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tools/tracegen/TraceGen.h"

using namespace apptest;

namespace {

// The fix of the drive the environment holds last: seconds from the start.
int32_t LastFixSecond(CGameEnvironment& aEnvironment) {
    CGpsTracker* tracker = aEnvironment.GetGpsTracker();
    if (!tracker || tracker->Fix().iFixState != 2) return -1;
    const TDateTime& t = tracker->Fix().iDateTime;
    return (t.iHour - 10) * 3600 + t.iMinute * 60 + t.iSecond;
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
    WritePacks(bridge.iFolder.Os());
    std::filesystem::create_directories(bridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, bridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string trace = bridge.iFolder.Os("drive.nmea");
    std::ofstream(trace, std::ios::binary) << drive.iNmea;
    setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    const bool started = bridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    ASSERT_TRUE(started);
    CGameEnvironment& environment = *bridge.Environment();
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((bridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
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

}  // namespace
