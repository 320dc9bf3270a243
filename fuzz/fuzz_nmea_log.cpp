// A positioning log, damaged by the input, replayed through the engine. The
// undamaged log gives fixes, or the damaged ones would tell nothing.
// fuzz-runs: 3000
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzPositioning.h"
#include "positioning/PositioningLog.h"

namespace {

using fuzz::Sentence;

// The receiver with the pulse and an accelerometer the mask record adds
// (a remote distance sensor would hand the fixes to dead reckoning, which
// gives none this early).
const std::string& BaseLog() {
    static const std::string log =
        "HEADER:DeviceName=x,DeviceVersionHW=,DeviceSerialNumber=,DeviceUniqueID=,RamDiskVersion=,BootLoaderVersion=,"
        "LinuxVersion=,ApplicationVersionVersionNumber=\r\n"
        "SENSOR:Driver Id=000,Driver Name=Standard PPS,Data Id=001,Data Period=1000\r\n"
        "SENSOR:Driver Id=001,Driver Name=Standard GPS,Data Id=002,Data Period=1000\r\n"
        "SETTING:@ForceInvalid,2,0#\r\n"
        "END:Start time 01/01/2020 00:00:00\r\n"
        "1.000,0,MASK:Driver Id=2,Driver Name=KXP74 3-Axis Accelerometer,Data Id=4,Data Period=10,Setting=7\r\n"
        "1.000,1\r\n"
        "1.000,2," + Sentence("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,") + "\r\n"
        "1.000,2," + Sentence("GPGGA,120000,4916.45,N,12311.12,W,1,05,1.5,10.0,M,,M,,") + "\r\n"
        "1.600,4,0.1,0.2,9.8\r\n"
        "2.000,2," + Sentence("GPGSV,1,1,02,01,10,100,30,02,20,200,31") + "\r\n"
        "2.000,2," + Sentence("GPRMC,120001,A,4916.46,N,12311.13,W,1.0,10.0,010120,,") + "\r\n"
        "2.000,2," + Sentence("GPGGA,120001,4916.46,N,12311.13,W,1,05,1.5,10.0,M,,M,,") + "\r\n"
        "3.000,2," + Sentence("GPRMC,120002,A,4916.47,N,12311.14,W,1.0,10.0,010120,,") + "\r\n"
        "3.000,2," + Sentence("GPGGA,120002,4916.47,N,12311.14,W,1,05,1.5,10.0,M,,M,,") + "\r\n"
        "Close log file. Date[01/01/2020] Time[00:00:00]. Thanks for using me ^_^\r\n";
    return log;
}

// Replays the log: the number of fixes with a position the engine gave.
int32_t Replay(const std::string& aLog, bool aRealPace) {
    return fuzz::ReplayLog("positioning.log", aLog, aRealPace ? 1 : 1000, 50, 100, [](const TGpsFix&) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (fuzz::ExpectBase(Replay(BaseLog(), false) > 0, "no fix from the log"), true);
    (void)based;
    Replay(fuzz::Damaged(BaseLog(), aData, aSize), aSize && (aData[0] & 1));
    return 0;
}
