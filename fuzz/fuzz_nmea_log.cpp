// A positioning log, damaged by the input, replayed through the engine.
// fuzz-runs: 3000
#include <cstdint>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzFiles.h"
#include "platform/Clock.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"

namespace {

const char KLog[] =
    "HEADER:DeviceName=x,DeviceVersionHW=,DeviceSerialNumber=,DeviceUniqueID=,RamDiskVersion=,BootLoaderVersion=,"
    "LinuxVersion=,ApplicationVersionVersionNumber=\r\n"
    "SENSOR:Driver Id=000,Driver Name=Standard PPS,Data Id=001,Data Period=1000\r\n"
    "SENSOR:Driver Id=001,Driver Name=Standard GPS,Data Id=002,Data Period=1000\r\n"
    "SENSOR:Driver Id=009,Driver Name=Remote Distance,Data Id=003,Data Period=100\r\n"
    "SETTING:@ForceInvalid,2,0#\r\n"
    "END:Start time 01/01/2020 00:00:00\r\n"
    "1.000,0,MASK:Driver Id=2,Driver Name=KXP74 3-Axis Accelerometer,Data Id=4,Data Period=10,Setting=519\r\n"
    "1.000,1\r\n"
    "1.000,2,$GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,*0E\r\n"
    "1.000,2,$GPGGA,120000,4916.45,N,12311.12,W,1,05,1.5,10.0,M,,M,,*5C\r\n"
    "1.500,3,1,2,3,4\r\n"
    "1.600,4,0.1,0.2,9.8\r\n"
    "2.000,2,$GPGSV,1,1,02,01,10,100,30,02,20,200,31*7A\r\n"
    "2.000,2,$GPRMC,120001,A,4916.46,N,12311.13,W,1.0,10.0,010120,,*0E\r\n"
    "Close log file. Date[01/01/2020] Time[00:00:00]. Thanks for using me ^_^\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = "/tmp/fuzz_nmea_log." + std::to_string(getpid()) + ".log";
    const std::vector<uint8_t> base(KLog, KLog + sizeof KLog - 1);
    if (!fuzz::WriteFile(path, fuzz::Damaged(base, aData, aSize))) return 0;
    platform::TVirtualClock clock;
    platform::SetClock(&clock);
    CPositioningEngine* engine = nullptr;
    if (Trap([&] { engine = CPositioningEngine::NewL(); }) == KErrNone) {
        engine->SetReplaySource(path.c_str());
        engine->SetReplaySpeed(aSize && (aData[0] & 1) ? 1 : 1000);
        engine->SetMode(EModeReplay);
        for (int i = 0; i < 50; ++i) {
            engine->Tick();
            engine->HasNewFix(1);
            clock.Advance(100);
        }
        delete engine;
    }
    platform::SetClock(nullptr);
    return 0;
}
