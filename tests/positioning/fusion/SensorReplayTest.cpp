// A simulated vehicle with gyroscope, barometer and accelerometer driven
// along a route of the compiled Monaco map by sensorsim, its positioning
// log replayed through the positioning engine as a recorded device's is:
// the sensor mask of the log's drivers (0xCB) runs the inertial fusion,
// and through a GPS outage the engine's fixes are sensor positions, whose
// error is compared with the last GPS fix and with a straight line from
// where GPS was lost. Damaged sensor records (out of time order,
// saturated, not numbers) never bring a fix that is not a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/active/Base.h"
#include "platform/Clock.h"
#include "positioning/Geodesy.h"
#include "positioning/GpsFix.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/sensorsim/SensorSim.h"

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KMap = NAV_DEMO_MAP_DIR;
#else
const std::string KMap;
#endif

// The engine's fixes over a log.
std::vector<TGpsFix> Replay(const std::string& aLogText, const std::string& aName) {
    // A folder of its own: test programs of other checkouts may run at once.
    test::TTempFolder folder;
    const std::string path = folder.Os(aName);
    std::ofstream(path, std::ios::binary) << aLogText;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    std::vector<TGpsFix> fixes;
    CPositioningEngine* engine = nullptr;
    EXPECT_EQ(Trap([&] { engine = CPositioningEngine::NewL(); }), KErrNone);
    if (engine) {
        engine->SetReplaySource(path.c_str());
        engine->SetReplaySpeed(1);
        engine->SetMode(EModeReplay);
        EXPECT_TRUE(engine->Log().IsReplaying()) << engine->Log().ReplayProblem();
        struct TRun {
            std::vector<TGpsFix>* iFixes;
            platform::TVirtualClock* iClock;
        } run{&fixes, &clock};
        RunReplay(
            *engine, [](const TGpsFix& aFix, void* aRun) { static_cast<TRun*>(aRun)->iFixes->push_back(aFix); }, &run,
            [](void* aRun) { static_cast<TRun*>(aRun)->iClock->Advance(10); });
        EXPECT_EQ(engine->BuiltMask(), 0xCBu);
        delete engine;
    }
    platform::SetClock(nullptr);
    return fixes;
}

double Metres(int32_t aLon1, int32_t aLat1, const TPoint& aE5) {
    double d = 0, bearing = 0;
    DistanceAndBearing(aLon1, aLat1, DegE5ToNmea(aE5.x), DegE5ToNmea(aE5.y), d, bearing);
    return d;
}

TEST(SensorReplay, ADriveAcrossMonacoWithAnOutage) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 25;
    options.iDrive.iNoiseMetres = 2;
    options.iDrive.iSeed = 4;
    sensorsim::TSimulation simulation;
    std::string error;
    // A first pass for the drive's length; the outage is its last 40 s but 10.
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    const double length = double(simulation.iTruth.size());
    ASSERT_GT(length, 200) << "a drive long enough to calibrate";
    const double outageFrom = length - 50, outageTo = length - 10;
    options.iDrive.iOutages.push_back({outageFrom, outageTo});
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;

    const std::vector<TGpsFix> fixes = Replay(simulation.iLog, "sensorsim-drive.log");
    ASSERT_GT(fixes.size(), size_t(length * 0.9));
    // The fixes by second of the drive (their time of day runs from 10:00:00).
    int32_t sensorFixes = 0, lastSecond = -1;
    double worst = 0;
    TGpsFix lastGps{}, lastSensor{};
    for (const TGpsFix& fix : fixes) {
        const int32_t second = fix.iDateTime.iMinute * 60 + fix.iDateTime.iSecond;
        if (second < 0 || second >= int32_t(simulation.iTruth.size())) continue;
        const bool sensor = (fix.iFixFlags & KFixSensorPosition) && fix.iPositionValid;
        ASSERT_FALSE(std::isnan(fix.iSpeedMs));
        if (sensor) {
            ++sensorFixes;
            lastSensor = fix;
            lastSecond = second;
            worst = std::max(worst, Metres(fix.iLongitude, fix.iLatitude, simulation.iTruth[size_t(second)].iPoint));
        } else if (fix.iPositionValid && second < outageFrom) {
            lastGps = fix;
        }
    }
    ASSERT_GT(lastSecond, 0);
    const TPoint truth = simulation.iTruth[size_t(lastSecond)].iPoint;
    const double fused = Metres(lastSensor.iLongitude, lastSensor.iLatitude, truth);
    const double stopped = Metres(lastGps.iLongitude, lastGps.iLatitude, truth);
    // A straight line from the last GPS fix at its speed and heading.
    int32_t lon = 0, lat = 0;
    const double run = lastGps.iSpeedMs * (lastSecond - (outageFrom - 1));
    const double bearing = lastGps.iHeading / 100.0 * 3.14159265358979 / 180;
    SetReferenceLatitude(NmeaToRadExact(lastGps.iLatitude));
    lat = RadToNmea(NmeaToRadExact(lastGps.iLatitude) + run * std::cos(bearing) / MeridianRadius());
    lon = RadToNmea(NmeaToRadExact(lastGps.iLongitude) + run * std::sin(bearing) / ParallelRadius());
    const double straight = Metres(lon, lat, truth);
    std::cout << "sensorsim over " << length << " s across Monaco, GPS lost from " << outageFrom << " s for "
              << outageTo - outageFrom << " s: " << sensorFixes << " sensor positions (no map-match hints here);"
              << " after " << lastSecond - outageFrom + 1 << " s the fused position is " << fused
              << " m off (worst " << worst << " m); the last GPS fix " << stopped << " m, a straight line " << straight
              << " m\n";
    EXPECT_GE(sensorFixes, 25) << "the dead reckoning carries on without map-match hints for 30 epochs";
    EXPECT_LT(worst, 60);
    EXPECT_LT(fused, stopped);
}

// Seven routes across Monaco, three seeds each, 30 s without GPS once the
// drive is well calibrated (at 60 % of it, two minutes in at the least):
// the fusion dead-reckons through every outage. The simulated gyroscope
// took every corner of the route in a tenth of a second: the jump of the
// yaw rate tripped the watch for a device moved in its holder, whose reset
// threw the calibration away, and on three of the seven routes no outage
// brought a single sensor fix. The error is against the route itself,
// whose corners the car (and so the sensors) takes over a few seconds.
TEST(SensorReplay, SevenMonacoRoutesDeadReckonThroughAnOutage) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    const TPoint KRoutes[7][2] = {
        {{741416, 4374701}, {741559, 4374278}}, {{743218, 4374294}, {741924, 4373503}},
        {{742932, 4374731}, {742790, 4373881}}, {{742482, 4374061}, {742718, 4372882}},
        {{741753, 4374211}, {742568, 4374475}}, {{741325, 4373263}, {742404, 4374293}},
        {{741668, 4374329}, {742184, 4373411}},
    };
    std::vector<double> errors;
    int32_t runs = 0;
    for (int32_t r = 0; r < 7; ++r) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("route " + std::to_string(r + 1) + " seed " + std::to_string(seed));
            sensorsim::TSimOptions options;
            options.iDrive.iUseFinder = true;
            options.iDrive.iFrom = KRoutes[r][0];
            options.iDrive.iTo = KRoutes[r][1];
            options.iDrive.iSpeedKmh = 25;
            options.iDrive.iNoiseMetres = 2;
            options.iDrive.iSeed = seed;
            sensorsim::TSimulation simulation;
            std::string error;
            ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
            const int32_t length = int32_t(simulation.iTruth.size());
            ASSERT_GT(length, 200);
            const int32_t from = std::max(130, length * 6 / 10);
            options.iDrive.iOutages.push_back({double(from), double(from + 30)});
            ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
            const std::vector<TGpsFix> fixes = Replay(simulation.iLog, "sensorsim-route.log");
            int32_t sensorFixes = 0;
            for (const TGpsFix& fix : fixes) {
                const int32_t second = fix.iDateTime.iMinute * 60 + fix.iDateTime.iSecond;
                if (second < from || second >= from + 30) continue;
                if (!(fix.iFixFlags & KFixSensorPosition) || !fix.iPositionValid) continue;
                ++sensorFixes;
                errors.push_back(Metres(fix.iLongitude, fix.iLatitude, simulation.iTruth[size_t(second)].iPoint));
            }
            EXPECT_GE(sensorFixes, 29) << "every second of the outage dead-reckoned";
            ++runs;
        }
    }
    ASSERT_FALSE(errors.empty());
    std::sort(errors.begin(), errors.end());
    const double median = errors[errors.size() / 2], worst = errors.back();
    std::cout << runs << " drives, 30 s without GPS: " << errors.size() << " sensor fixes, error median " << median
              << " m, worst " << worst << " m\n";
    EXPECT_LT(median, 12.0);
    EXPECT_LT(worst, 40.0);
}

TEST(SensorReplay, DamagedSensorRecordsBringNoNumberlessFix) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 25;
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    // Every 37th sensor record damaged in turn: saturated, not a number,
    // infinite, a time from the past.
    std::istringstream in(simulation.iLog);
    std::string damaged, line;
    int32_t count = 0;
    const char* const KBad[] = {"99999999,99999999,99999999", "nan,nan,nan", "inf,-inf,inf", "0,0,0"};
    while (std::getline(in, line)) {
        const bool sensor = line.find(",3,") != std::string::npos || line.find(",7,") != std::string::npos ||
                            line.find(",6,") != std::string::npos;
        if (sensor && ++count % 37 == 0) {
            const size_t comma = line.find(',', line.find(',') + 1);
            const int32_t kind = (count / 37) % 5;
            if (kind == 4) line = "1.000" + line.substr(line.find(','));  // out of time order
            else line = line.substr(0, comma + 1) + KBad[kind] + "\r";
        }
        damaged += line + "\n";
    }
    const std::vector<TGpsFix> fixes = Replay(damaged, "sensorsim-damaged.log");
    ASSERT_FALSE(fixes.empty());
    for (const TGpsFix& fix : fixes) {
        EXPECT_FALSE(std::isnan(fix.iSpeedMs));
        EXPECT_GE(fix.iHeading, 0);
        EXPECT_LT(fix.iHeading, 36000);
    }
}

} // namespace
