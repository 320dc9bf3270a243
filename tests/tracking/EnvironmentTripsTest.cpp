// The trip services in the running system: the navigator started on a
// tracegen drive through Monaco (its NMEA as the GPS source) with the
// device key provisioned in the user's data folder; once the environment
// starts its trip services the location tracker it made records the drive
// into today's trip log, which the tests' own reader reads back with the
// private key; the reminders and the trip computer exist from start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogging.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"
#include "tests/app/AppTestSupport.h"
#include "tests/tracking/TripLogSupport.h"
#include "tools/tracegen/TraceGen.h"

using namespace apptest;

namespace {

TEST(TripsInTheEnvironment, TheDriveIsRecordedIntoTodaysLog) {
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = TPoint(743350, 4374450);
    options.iTo = TPoint(741600, 4373000);
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 0;  // the receiver reports the truth
    tracegen::TDrive drive;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error), 0) << error;
    ASSERT_GT(drive.iTruth.size(), 60u);

    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::create_directories(bridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, bridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    triptest::TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(bridge.iFolder.Os("devicekey.pem")));
    test::WriteBytes(bridge.iFolder.Os("tripexport.key"), "5a17c308\r\n");
    const std::string trace = bridge.iFolder.Os("drive.nmea");
    std::ofstream(trace, std::ios::binary) << drive.iNmea;
    setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    const bool started = bridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    ASSERT_TRUE(started);
    CGameEnvironment& environment = *bridge.Environment();
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((bridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    ASSERT_TRUE(environment.Trips());
    EXPECT_TRUE(environment.Trips()->TripComputer());
    EXPECT_TRUE(environment.Trips()->BreakWarning().IsCreated());
    EXPECT_TRUE(environment.Trips()->LaneWarning().Active());
    // The clock already set from the receiver (quality 5, the receiver's
    // date: tracegen's drives start on 1 January 2026 at 10:00 UTC), as a
    // long enough drive makes it. A clock a year away from the receiver's
    // times distrusts itself part-way through the drive until it re-bases on
    // them, and while it does the day's log has no name: a run whose last
    // record fell in that window wrote no log at all.
    TDateTime driveStart;
    ASSERT_EQ(driveStart.Set(2026, 0, 0, 10, 0, 0), 0);
    ClockFeedGpsTime(driveStart, 1);
    ClockSetSource(1);
    TDateTime startDay;
    GetClockDateTime(startDay, 0);
    environment.StartTripServices();
    ASSERT_TRUE(environment.HasLocationTracker());
    EXPECT_TRUE(environment.IsTripRecorderRecording());
    EXPECT_TRUE(test::ReadBytes(bridge.iFolder.Os("statdata/allowtrip.dat")) == "1");
    for (int32_t frame = 0; frame < 4000; ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(50);
    }
    environment.StopLocationTracking();  // the open record is written, the file closed
    // The log is named by the day recording began; a run across midnight
    // ends on the next day, so both days' names are looked for.
    TDateTime today;
    GetClockDateTime(today, 0);
    char name[64];
    std::string bytes;
    for (const TDateTime& day : {startDay, today}) {
        std::snprintf(name, sizeof name, "statdata/triplog-%04d-%02d-%02d.dat", day.iYear, day.iMonth + 1,
                      day.iDay + 1);
        bytes = test::ReadBytes(bridge.iFolder.Os(name));
        if (!bytes.empty()) break;
    }
    if (bytes.empty()) {
        // Say what the folder holds and what the clock says, so that a run
        // that records nowhere tells why.
        std::string listing;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(bridge.iFolder.Os("statdata"), ec))
            listing += " " + entry.path().filename().string();
        TDateTime now;
        const int32_t quality = GetClockDateTime(now, 0);
        ADD_FAILURE() << "no log " << name << "; statdata holds:" << listing << "; clock quality " << quality << " on "
                      << now.iYear << "-" << now.iMonth + 1 << "-" << now.iDay + 1 << " " << now.iHour << ":"
                      << now.iMinute;
        return;
    }
    const triptest::TLog log = triptest::ReadLog(bytes, keys);
    EXPECT_FALSE(log.iDamaged);
    ASSERT_TRUE(log.iHasKey);
    int32_t positions = 0;
    for (const triptest::TRecord& r : log.iRecords) {
        if (r.iType != 11) continue;
        for (const triptest::TPosition& p : r.iSamples) {
            if (!p.iHasPosition) continue;
            ++positions;
            // Each position lies on the drive (the receiver's positions,
            // a second apart): within 2 m of the path between the truth's
            // points, in metres on the local plane.
            double nearest = 1e9;
            const double k = std::cos(p.iLatitude / 1e5 * 3.14159265358979 / 180);
            for (size_t i = 1; i < drive.iTruth.size(); ++i) {
                const TPoint& a = drive.iTruth[i - 1].iPoint;
                const TPoint& b = drive.iTruth[i].iPoint;
                const double ax = (a.x - p.iLongitude) * k * 1.11, ay = (a.y - p.iLatitude) * 1.11;
                const double bx = (b.x - p.iLongitude) * k * 1.11, by = (b.y - p.iLatitude) * 1.11;
                const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
                double t = length > 0 ? -(ax * dx + ay * dy) / length : 0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                nearest = std::min(nearest, std::hypot(ax + t * dx, ay + t * dy));
            }
            EXPECT_LE(nearest, 2.0);
        }
    }
    // 200 s of frames: a fix a second.
    EXPECT_GT(positions, 150);
}

} // namespace
