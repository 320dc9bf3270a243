// The inertial fusion in the running navigator: the navigator started as
// the desktop host starts it with --gps, on a positioning log that
// sensorsim wrote for a drive across the compiled Monaco map (gyroscope,
// barometer and accelerometer, sensor mask 0xCB) with a one-minute GPS
// outage, the device in its car dock. The GPS idle object hands the
// engine the tracker's map-match hints each epoch; through the outage the
// tracker's fixes are sensor positions, and where the outage ends the
// fused position is compared with the truth, with the last GPS fix and
// with a straight line from where GPS was lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "positioning/Geodesy.h"
#include "positioning/GpsFix.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tools/sensorsim/SensorSim.h"
#include "tracking/GpsTracker.h"

using namespace apptest;

namespace {

double Metres(int32_t aLon, int32_t aLat, const TPoint& aE5) {
    double d = 0, bearing = 0;
    DistanceAndBearing(aLon, aLat, DegE5ToNmea(aE5.x), DegE5ToNmea(aE5.y), d, bearing);
    return d;
}

// Seconds of the drive: the log's fixes run from 10:00:00.
int32_t DriveSecond(const TGpsFix& aFix) {
    return (aFix.iDateTime.iHour - 10) * 3600 + aFix.iDateTime.iMinute * 60 + aFix.iDateTime.iSecond;
}

struct TRun {
    std::map<int32_t, TGpsFix> iFixes;  // the tracker's fix of each second
    int32_t iDocked = -1;
    int32_t iOnRoute = 0;  // fixes with the tracker on the planned route
};

// The navigator on Monaco with the log as its GPS source, run on the
// virtual clock until the log's last second has been handed over.
bool RunNavigator(const std::string& aLog, int32_t aSeconds, int32_t aDockType, TRun& aRun,
                  const TPoint* aDestination = nullptr) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::create_directories(bridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, bridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string path = bridge.iFolder.Os("drive.log");
    std::ofstream(path, std::ios::binary) << aLog;
    setenv("NAV_GPS_SOURCE", path.c_str(), 1);
    if (aDockType >= 0) setenv("NAV_DOCK_TYPE", std::to_string(aDockType).c_str(), 1);
    const bool started = bridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    unsetenv("NAV_DOCK_TYPE");
    if (!started) return false;
    CGameEnvironment& environment = *bridge.Environment();
    if (environment.LoadMap(Tbuf<512>((bridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1) != 0) return false;
    CGpsTracker* tracker = environment.GetGpsTracker();
    if (!tracker) return false;
    bool planned = aDestination == nullptr;
    for (int32_t frame = 0; frame < (aSeconds + 30) * 40; ++frame) {
        bridge->RunFrame();
        bridge.iClock->Advance(25);
        const TGpsFix& fix = tracker->Fix();
        const int32_t second = DriveSecond(fix);
        if (fix.iFixState != 0 && second >= 0 && second < aSeconds && !aRun.iFixes.count(second)) {
            aRun.iFixes[second] = fix;
            if (tracker->IsOnRoute()) ++aRun.iOnRoute;
        }
        if (second >= aSeconds - 1) break;
        // On the road with a fix, the driver asks for the route to the drive's end.
        if (!planned && second >= 5 && tracker->IsOnRoad()) {
            planned = true;
            TRoutePlace destination;
            if (PlaceOnNearestRoad(*environment.GetMapData(), *aDestination, 500, destination) != 0) return false;
            environment.GetPlanningHandler()->PlanToDestination(destination);
        }
    }
    aRun.iDocked = CPDDevice::Instance().Dock().Type();
    return true;
}

TEST(SensorFusionInTheNavigator, AMinuteWithoutGpsAcrossMonaco) {
    sensorsim::TSimOptions options;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 25;
    options.iDrive.iNoiseMetres = 2;
    options.iDrive.iSeed = 4;
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(NAV_DEMO_MAP_DIR, options, simulation, error), 0) << error;
    const int32_t length = int32_t(simulation.iTruth.size());
    ASSERT_GT(length, 240) << "a drive long enough to calibrate before the outage";
    const int32_t outageFrom = length - 75, outageTo = length - 15;
    options.iDrive.iOutages.push_back({double(outageFrom), double(outageTo)});
    ASSERT_EQ(sensorsim::Simulate(NAV_DEMO_MAP_DIR, options, simulation, error), 0) << error;

    TRun run;
    ASSERT_TRUE(RunNavigator(simulation.iLog, length, 1, run));
    EXPECT_EQ(run.iDocked, 1);
    ASSERT_GT(run.iFixes.size(), size_t(length * 0.9));

    int32_t sensorFixes = 0, lastSecond = -1;
    TGpsFix lastGps{}, lastSensor{};
    for (const auto& [second, fix] : run.iFixes) {
        ASSERT_FALSE(std::isnan(fix.iSpeedMs));
        if ((fix.iFixFlags & KFixSensorPosition) && fix.iPositionValid && second >= outageFrom && second < outageTo) {
            ++sensorFixes;
            lastSensor = fix;
            lastSecond = second;
        } else if (fix.iPositionValid && second < outageFrom) {
            lastGps = fix;
        }
    }
    ASSERT_GT(lastSecond, 0) << "no sensor positions through the outage";
    const TPoint truth = simulation.iTruth[size_t(lastSecond)].iPoint;
    const double fused = Metres(lastSensor.iLongitude, lastSensor.iLatitude, truth);
    const double stopped = Metres(lastGps.iLongitude, lastGps.iLatitude, truth);
    const double line = lastGps.iSpeedMs * (lastSecond - (outageFrom - 1));
    const double bearing = lastGps.iHeading / 100.0 * 3.14159265358979 / 180;
    SetReferenceLatitude(NmeaToRadExact(lastGps.iLatitude));
    const int32_t lat = RadToNmea(NmeaToRadExact(lastGps.iLatitude) + line * std::cos(bearing) / MeridianRadius());
    const int32_t lon = RadToNmea(NmeaToRadExact(lastGps.iLongitude) + line * std::sin(bearing) / ParallelRadius());
    const double straight = Metres(lon, lat, truth);
    double headingError = lastSensor.iHeading / 100.0 - simulation.iHeadings[size_t(lastSecond)] * 180 / 3.14159265358979;
    headingError = std::fabs(std::remainder(headingError, 360.0));
    std::cout << "the navigator on Monaco, " << length << " s at 25 km/h, GPS lost from " << outageFrom << " s for "
              << outageTo - outageFrom << " s: " << sensorFixes << " sensor positions; at the outage's end the fused"
              << " position is " << fused << " m off (heading " << headingError << " degrees off); the last GPS fix "
              << stopped << " m, a straight line " << straight << " m\n";
    EXPECT_GE(sensorFixes, outageTo - outageFrom - 3);
    EXPECT_LT(fused, stopped / 4);
    EXPECT_LT(fused, straight / 2);
    EXPECT_LT(headingError, 5);

    // Out of its dock (the emulated unit starts so) the device may sit
    // anywhere in the car: the fusion stays off and GPS passes through.
    TRun loose;
    ASSERT_TRUE(RunNavigator(simulation.iLog, length, -1, loose));
    EXPECT_EQ(loose.iDocked, 0);
    int32_t looseSensor = 0, looseValidInOutage = 0;
    for (const auto& [second, fix] : loose.iFixes) {
        if (fix.iFixFlags & (KFixSensorPosition | KFixSensorAided)) ++looseSensor;
        if (fix.iPositionValid && second >= outageFrom + 1 && second < outageTo) ++looseValidInOutage;
    }
    EXPECT_EQ(looseSensor, 0);
    EXPECT_EQ(looseValidInOutage, 0);
}

// The odometer through the running navigator: sensorsim's car with an
// odometer (0.31 m a tick) on a route the navigator planned across
// Monaco; once the distance per tick is learned, GPS is lost for 30 s and
// the fixes are placed on the route, moved by the ticks times the factor.
TEST(OdometerInTheNavigator, RoutePlacedFixesThroughAnOutage) {
    sensorsim::TSimOptions options;
    options.iKind = sensorsim::ESensorKind::EOdometer;
    options.iMetresPerTick = 0.31;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(743350, 4374450);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 40;
    options.iDrive.iNoiseMetres = 2;
    options.iDrive.iSeed = 11;
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(NAV_DEMO_MAP_DIR, options, simulation, error), 0) << error;
    const int32_t length = int32_t(simulation.iTruth.size());
    ASSERT_GT(length, 150);
    const int32_t outageFrom = length - 50, outageTo = length - 20;
    options.iDrive.iOutages.push_back({double(outageFrom), double(outageTo)});
    ASSERT_EQ(sensorsim::Simulate(NAV_DEMO_MAP_DIR, options, simulation, error), 0) << error;

    TRun run;
    ASSERT_TRUE(RunNavigator(simulation.iLog, length, -1, run, &options.iDrive.iTo));
    EXPECT_GT(run.iOnRoute, length / 2) << "the route was planned and followed";
    int32_t placed = 0, lastSecond = -1;
    TGpsFix lastGps{}, lastPlaced{};
    for (const auto& [second, fix] : run.iFixes) {
        const bool routePlaced = (fix.iFixFlags & KFixRoutePlaced) && (fix.iFixFlags & KFixSensorAided);
        if (routePlaced && fix.iPositionValid && second >= outageFrom && second < outageTo) {
            ++placed;
            lastPlaced = fix;
            lastSecond = second;
        } else if (fix.iPositionValid && second < outageFrom) {
            lastGps = fix;
        }
    }
    ASSERT_GT(lastSecond, 0) << "no route-placed fixes through the outage";
    const TPoint truth = simulation.iTruth[size_t(lastSecond)].iPoint;
    const double placedError = Metres(lastPlaced.iLongitude, lastPlaced.iLatitude, truth);
    const double stopped = Metres(lastGps.iLongitude, lastGps.iLatitude, truth);
    std::cout << "the odometer in the navigator on a route across Monaco, 40 km/h, GPS lost from " << outageFrom
              << " s for " << outageTo - outageFrom << " s: " << placed << " route-placed fixes; at the outage's end "
              << placedError << " m off the truth; the last GPS fix " << stopped << " m\n";
    EXPECT_GE(placed, outageTo - outageFrom - 3);
    EXPECT_LT(placedError, 25);
    EXPECT_LT(placedError, stopped / 5);
}

} // namespace
