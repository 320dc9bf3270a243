// sensorsim: positioning logs of a simulated vehicle with a yaw and pitch
// gyroscope, a barometer with its thermometer and a three-axis
// accelerometer (sensor mask 0xCB), or with the vehicle's odometer (speed-
// sensor ticks with the reverse signal, 0x203), or with the other
// accelerometer and the integer gyroscope (0x27), driven along a route of a
// compiled map:
// pulse-per-second at 1 Hz, the drive's NMEA GPS (with its outages), and
// the sensors at 10 Hz with seeded noise, a gyroscope zero rate off the
// nominal one and vibration. The log replays through the positioning
// engine as a recorded device's would. The device has one of the three
// sensor sets: --odometer and --kxp74 together are refused, as are the
// odometer's options (--forward-level, --odometer-silence) without it.
// Exit codes: 0 the log was written, 1 bad arguments, 2 a map that does not
// open or cannot be read (the damaged file is named), 3 no route.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/tracegen/TraceGen.h"

namespace sensorsim {

// Which sensors the simulated device has: the gyroscope, barometer and
// accelerometer (sensor mask 0xCB); the vehicle's odometer (0x203); or the
// other accelerometer and the integer gyroscope (0x27).
enum class ESensorKind : int32_t { EInertial, EOdometer, EPreprocessor };

struct TSimOptions {
    tracegen::TDriveOptions iDrive;  // the route, speed, GPS noise and outages
    ESensorKind iKind = ESensorKind::EInertial;
    double iMetresPerTick = 0.3;     // the odometer's wheel
    int32_t iForwardLevel = 1;       // the reverse signal's level when driving forward
    // Seconds of the drive in which the odometer sends nothing.
    std::vector<tracegen::TDriveOptions::TSpan> iOdometerSilences;
    double iGyroZeroRate = 1.52;     // V; the filters start from 1.5
    double iGyroNoiseCounts = 1.0;   // spread of the gyroscope's counts
    double iVibrationCounts = 25.0;  // the accelerometer's shaking, counts
    double iAltitude = 100;          // m above sea level
    double iTemperature = 25;        // degrees
};

struct TSimulation {
    std::string iLog;                        // the positioning log
    std::vector<tracegen::TTruthFix> iTruth;  // one per second
    std::vector<double> iHeadings;           // the true heading (radians) at each truth fix
};

// 0; 1 no route, 2 a map that does not open (aError says why).
int32_t Simulate(const std::string& aMapFolder, const TSimOptions& aOptions, TSimulation& aOut, std::string& aError);

int RunSensorsim(const std::vector<std::string>& aArgs, std::string& aOut, std::string& aErr);

}  // namespace sensorsim
