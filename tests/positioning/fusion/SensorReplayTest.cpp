// A simulated vehicle with gyroscope, barometer and accelerometer driven
// along a route of the compiled Monaco map by sensorsim, its positioning
// log replayed through the positioning engine as a recorded device's is:
// the sensor mask of the log's drivers (0xCB) runs the inertial fusion,
// and through a GPS outage the engine's fixes are sensor positions, whose
// error is compared with the last GPS fix and with a straight line from
// where GPS was lost. Damaged sensor records (out of time order,
// saturated, not numbers) never bring a fix that is not a number.
#include <gtest/gtest.h>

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
#include "tools/sensorsim/SensorSim.h"

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KMap = NAV_DEMO_MAP_DIR;
#else
const std::string KMap;
#endif

// The engine's fixes over a log.
std::vector<TGpsFix> Replay(const std::string& aLogText, const std::string& aName) {
    const std::string path = (std::filesystem::temp_directory_path() / aName).string();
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
    std::filesystem::remove(path);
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
