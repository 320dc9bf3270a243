// posreplay: drives the positioning engine over an NMEA file or a
// positioning log and prints one line per output fix:
//   UTC time, latitude, longitude (degrees), speed (km/h), heading
//   (degrees), altitude (m), valid, fix flags, satellites, satellites used
//
//   posreplay FILE [--record DIR]
//
// With --record the replay is also recorded as a positioning log
// ("PosData-1.log") in DIR. The engine runs on a virtual clock, so the output
// does not depend on the machine. Exit codes: 0 done; 1 bad arguments or a
// file that cannot be read; 2 the input was damaged (the fixes before the
// damage are printed).
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/active/Base.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"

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
    const int32_t fixes = RunReplay(
        *engine,
        [](const TGpsFix& aFix, void*) {
            char line[256];
            FormatFixLine(aFix, line, sizeof line);
            std::printf("%s\n", line);
        },
        &clock, [](void* aClock) { static_cast<platform::TVirtualClock*>(aClock)->Advance(10); });
    const std::string problem = log.ReplayProblem();
    if (!record.empty()) {
        std::fprintf(stderr, "posreplay: %d fixes; recorded in %s/%s\n", int(fixes), record.c_str(), log.FileName());
        engine->SetLogging(0);
    }
    delete engine;
    platform::SetClock(nullptr);
    return problem.empty() ? 0 : 2;
}
