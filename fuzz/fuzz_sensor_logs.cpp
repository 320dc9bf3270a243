// Positioning logs of the fused sensor devices, damaged by the input and
// replayed through the engine: an odometer device (pulses, GPS and the
// vehicle's speed-sensor ticks: the consistency, tick-distance and
// route-placement algorithms) and a device with the other accelerometer
// and the integer gyroscope (the preprocessor fusion); the input's first
// byte picks the log and the pace. The undamaged logs give fixes, or the
// damaged ones would tell nothing.
// fuzz-runs: 800
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzPositioning.h"
#include "positioning/PositioningLog.h"

namespace {

// Six seconds of a drive north through Monaco: pulses and GPS a second
// apart behind the header naming aDrivers, and at each tenth of a second
// the lines aTenth writes for the device's own sensors.
template <typename Tenth>
std::string SensorLog(const char* aDrivers, Tenth aTenth) {
    std::string text =
        std::string("HEADER:DeviceName=x,DeviceVersionHW=,DeviceSerialNumber=,DeviceUniqueID=,RamDiskVersion=,"
                    "BootLoaderVersion=,LinuxVersion=,ApplicationVersionVersionNumber=\r\n"
                    "SENSOR:Driver Id=000,Driver Name=PPS,Data Id=010,Data Period=1000\r\n"
                    "SENSOR:Driver Id=001,Driver Name=Standard GPS,Data Id=001,Data Period=1000\r\n") +
        aDrivers + "END:Start time 01/01/2026 10:00:00\r\n";
    char line[160];
    for (int32_t k = 0; k < 6; ++k) {
        const double t = 10 + k;
        std::snprintf(line, sizeof line, "%.3f,10\r\n", t);
        text += line;
        char body[96];
        std::snprintf(body, sizeof body, "GPRMC,1000%02d.00,A,4344.%04d,N,00725.2000,E,29.2,0.0,010126,,", int(k),
                      int(1000 + 81 * k));
        std::snprintf(line, sizeof line, "%.3f,1,%s\r\n", t + 0.05, fuzz::Sentence(body).c_str());
        text += line;
        std::snprintf(body, sizeof body, "GPGGA,1000%02d.00,4344.%04d,N,00725.2000,E,1,08,0.8,50.0,M,47.0,M,,",
                      int(k), int(1000 + 81 * k));
        std::snprintf(line, sizeof line, "%.3f,1,%s\r\n", t + 0.05, fuzz::Sentence(body).c_str());
        text += line;
        for (int32_t i = 1; i <= 10; ++i) aTenth(text, t + i / 10.0, i);
    }
    return text + "Close log file. Date[01/01/2026] Time[10:00:00]. Thanks for using me ^_^\r\n";
}

const std::string& OdometerLog() {
    static const std::string log =
        SensorLog("SENSOR:Driver Id=009,Driver Name=Remote Distance,Data Id=009,Data Period=100\r\n",
                  [](std::string& aText, double aTime, int32_t aTenth) {
                      char line[64];
                      std::snprintf(line, sizeof line, "%.3f,9,%d,1,1,1\r\n", aTime - 0.05, int(5 + (aTenth & 1)));
                      aText += line;
                  });
    return log;
}

const std::string& PreprocessorLog() {
    static const std::string log =
        SensorLog("SENSOR:Driver Id=002,Driver Name=KXP74,Data Id=002,Data Period=100\r\n"
                  "SENSOR:Driver Id=005,Driver Name=IDG-PX101,Data Id=005,Data Period=100\r\n",
                  [](std::string& aText, double aTime, int32_t aTenth) {
                      char line[64];
                      std::snprintf(line, sizeof line, "%.3f,2,2848.0,%d.0,%d.0\r\n", aTime - 0.07,
                                    int(2048 + (aTenth & 1)), int(2048 - (aTenth & 2)));
                      aText += line;
                      std::snprintf(line, sizeof line, "%.3f,5,%d,341\r\n", aTime - 0.05, int(465 + (aTenth & 1)));
                      aText += line;
                  });
    return log;
}

int32_t Replay(const std::string& aLog, bool aRealPace) {
    return fuzz::ReplayLog("sensor.log", aLog, aRealPace ? 1000 : 1, 200, 50, [](const TGpsFix& aFix) {
        if (std::isnan(aFix.iSpeedMs) || aFix.iHeading < 0 || aFix.iHeading >= 36000) __builtin_trap();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (fuzz::ExpectBase(Replay(OdometerLog(), false) > 0, "no fix from the odometer log"),
                               fuzz::ExpectBase(Replay(PreprocessorLog(), false) > 0, "no fix from the other log"), true);
    (void)based;
    const std::string& log = aSize && (aData[0] & 2) ? PreprocessorLog() : OdometerLog();
    Replay(fuzz::Damaged(log, aData, aSize), aSize && (aData[0] & 1));
    return 0;
}
