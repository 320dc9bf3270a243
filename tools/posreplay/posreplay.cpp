// posreplay: drives the positioning engine over an NMEA file or a
// positioning log and prints one line per output fix:
//   UTC time, latitude, longitude (degrees), speed (km/h), heading
//   (degrees), altitude (m), valid, fix flags, satellites, satellites used
//
//   posreplay FILE [--record DIR]
//
// With --record the replay is also recorded as a positioning log
// ("PosData-1.log") in DIR. The engine runs on a virtual clock, so the output
// does not depend on the machine; a serial receiver or a GPS daemon is
// waited for (a receiver that goes away is reported and opened again when
// it is back). Sentences the parser refused are reported on the standard
// error stream with the lines that held them. Exit codes: 0 done; 1 bad
// arguments or a file that cannot be read; 2 the input was damaged (a
// positioning log's line damaged or cut short; the fixes before the damage
// are printed); 3 no valid fix was read (not NMEA, or nothing usable).
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/active/Base.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "positioning/SensorDrivers.h"

namespace {

struct TReplayCount {
    platform::TVirtualClock* iClock = nullptr;
    int32_t iFixes = 0;
    int32_t iValid = 0;
    bool iLive = false;  // a receiver or daemon: each line goes out as it comes
};

// "N sentences refused, on lines a, b, ..." on the standard error stream.
void ReportRefused(CPositioningEngine& aEngine, const std::string& aInput) {
    auto* gps = dynamic_cast<GpsStandardDriver*>(aEngine.Driver(EDriverGps));
    if (!gps || gps->RefusedSentences() == 0) return;
    std::string lines;
    const int32_t kept = gps->RefusedLineCount() < GpsStandardDriver::KRefusedLinesKept
                             ? gps->RefusedLineCount()
                             : GpsStandardDriver::KRefusedLinesKept;
    for (int32_t i = 0; i < kept; ++i) lines += (i ? ", " : "") + std::to_string(gps->RefusedLine(i));
    if (gps->RefusedLineCount() > kept) lines += " and " + std::to_string(gps->RefusedLineCount() - kept) + " more";
    std::fprintf(stderr, "posreplay: %s: %d sentence%s refused, on line%s %s\n", aInput.c_str(),
                 int(gps->RefusedSentences()), gps->RefusedSentences() == 1 ? "" : "s",
                 gps->RefusedLineCount() == 1 ? "" : "s", lines.c_str());
}

} // namespace

int main(int aArgc, char** aArgv) {
    std::string input, record;
    for (int i = 1; i < aArgc; ++i) {
        if (!std::strcmp(aArgv[i], "--record") && i + 1 < aArgc) {
            record = aArgv[++i];
        } else if (aArgv[i][0] == '-' && aArgv[i][1]) {
            input.clear();
            break;
        } else if (input.empty()) {
            input = aArgv[i];
        } else {
            input.clear();
            break;
        }
    }
    if (input.empty()) {
        std::fprintf(stderr, "usage: posreplay FILE [--record DIR]\n");
        return 1;
    }
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    CPositioningEngine* engine = nullptr;
    if (Trap([&] { engine = CPositioningEngine::NewL(); }) != KErrNone) {
        std::fprintf(stderr, "posreplay: out of memory\n");
        return 1;
    }
    if (!record.empty()) {
        if (!platform::IsFolder(record.c_str()) && platform::CreateFolder(record.c_str()) != 0) {
            std::fprintf(stderr, "posreplay: cannot create the folder %s\n", record.c_str());
            return 1;
        }
        engine->SetPositioningLogDirectory(record.c_str());
        engine->SetLogDirectory(record.c_str());
    }
    engine->SetReplaySource(input.c_str());
    engine->SetReplaySpeed(1);
    engine->SetMode(EModeReplay);
    CPositioningLog& log = engine->Log();
    if (!log.IsReplaying() && !log.ReplayEnded()) {
        std::fprintf(stderr, "posreplay: %s cannot be replayed\n", input.c_str());
        delete engine;
        return 1;
    }
    if (!record.empty()) {
        engine->SetLogging(1);
        if (log.State() != CPositioningLog::ERecording) {
            std::fprintf(stderr, "posreplay: cannot write a positioning log in %s\n", record.c_str());
            delete engine;
            return 1;
        }
    }
    TReplayCount count;
    count.iClock = &clock;
    count.iLive = log.ReplayIsLive() != 0;
    RunReplay(
        *engine,
        [](const TGpsFix& aFix, void* aCount) {
            char line[256];
            const int32_t length = FormatFixLine(aFix, line, sizeof line - 1);
            line[length] = '\n';
            std::fwrite(line, 1, size_t(length) + 1, stdout);
            auto* c = static_cast<TReplayCount*>(aCount);
            if (c->iLive) std::fflush(stdout);  // a live source runs until stopped
            ++c->iFixes;
            if (aFix.iPositionValid) ++c->iValid;
        },
        &count, [](void* aCount) { static_cast<TReplayCount*>(aCount)->iClock->Advance(10); });
    const std::string problem = log.ReplayProblem();
    ReportRefused(*engine, input);
    if (!record.empty()) {
        std::fprintf(stderr, "posreplay: %d fixes; recorded in %s/%s\n", int(count.iFixes), record.c_str(), log.FileName());
        engine->SetLogging(0);
    }
    delete engine;
    platform::SetClock(nullptr);
    if (!problem.empty()) return 2;
    if (count.iValid == 0) {
        std::fprintf(stderr, "posreplay: %s: no valid fix was read\n", input.c_str());
        return 3;
    }
    return 0;
}
