// posreplay: drives the positioning engine over an NMEA file or a
// positioning log and prints one line per output fix:
//   UTC time, latitude, longitude (degrees), speed (km/h), heading
//   (degrees), altitude (m), valid, fix flags, satellites, satellites used
//
//   posreplay FILE [--record DIR]
//
// With --record the replay is also recorded as a positioning log
// ("PosData-1.log") in DIR. The engine runs on a virtual clock that follows
// the input's own time (a positioning log's record times, an NMEA file's
// epochs as the receiver's times space them), jumping from one record time
// to the next and ticking on through a silence every 100 ms (without a
// recording, straight to the ticks at which a rule acts): every rule of the
// engine that counts time (a receiver that fell silent, an odometer that
// stopped) acts as it did when the input was recorded, and the output does
// not depend on the machine. A serial receiver or a GPS daemon is waited for
// (a receiver that goes away is reported and opened again when it is
// back). Sentences the parser refused are reported on the standard error
// stream with the lines that held them. Exit codes: 0 done; 1 bad
// arguments or a file that cannot be read; 2 the input was damaged (a
// positioning log's line damaged or cut short, an NMEA file's last sentence
// cut short; the fixes before the damage are printed); 3 no valid fix was
// read (not NMEA, or nothing usable).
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

// The engine ticks on through a silence in the input this often, as it
// ticks on in the car while nothing arrives.
constexpr int64_t KSilenceTickMs = 100;

// The virtual clock set from the input's own time line. The engine replays
// at the recorded pace (1 ms of its clock to 1 ms of record time, counted
// from the first record), so setting the clock to a record's time makes
// that record's group due, and the next one not yet.
class TReplayPace {
public:
    // False when the input is not replayed from a file (a receiver, a
    // daemon): the clock then just moves on 10 ms a tick.
    bool Open(CPositioningLog& aLog, platform::TVirtualClock& aClock, bool aRecording) {
        iLog = &aLog;
        iClock = &aClock;
        iRecording = aRecording;
        if (aLog.ReplayIsLive()) return false;
        iFile = true;
        double first = 0;
        if (aLog.ReplayFirstRecordTime(first)) {
            // The clock reads the input's time where it can (a log's times
            // are seconds of the device's clock), never below its usual start.
            const double ms = first * 1000.0;
            iClock->Set(ms >= 1000.0 && ms < 1e15 ? int64_t(ms) : 1000);
        }
        return true;
    }

    // Sets the clock for the next tick: unchanged while records due now are
    // left (a driver that stopped early, more than a pass holds, a sensor
    // mask the engine has still to take), a silence tick on through a long
    // gap, else the time of the next records; at the input's end it stays.
    void AfterTick(CPositioningEngine& aEngine) {
        if (!iFile) {
            iClock->Advance(10);
            return;
        }
        for (int32_t type = 0; type < KDriverTypeCount; ++type) {
            const SensorDriver* driver = aEngine.Driver(type);
            if (driver && driver->HasPendingInput()) return;
        }
        if (iLog->HasPendingMask()) return;
        int64_t due = 0;
        if (!iLog->ReplayNextDueMs(due)) return;
        const int64_t now = iClock->NowMs();
        if (due - now <= KSilenceTickMs) {
            if (due > now) iClock->Set(due);
            return;
        }
        // Through a silence the clock ticks on every KSilenceTickMs from the
        // last record. A tick before the engine's next time rule, with no
        // record due, changes nothing; so unless each tick is a line of the
        // log being recorded, the clock goes straight to the first tick of
        // those steps that reaches the rule, or to the next record.
        int64_t steps = 1;
        if (!iRecording) {
            const int64_t rule = aEngine.NextTimeRuleMs();
            if (rule >= due) steps = (due - now + KSilenceTickMs - 1) / KSilenceTickMs;
            else if (rule > now) steps = (rule - now + KSilenceTickMs - 1) / KSilenceTickMs;
        }
        // The ticks of the steps come before the record's time.
        if (now + steps * KSilenceTickMs < due) iClock->Set(now + steps * KSilenceTickMs);
        else iClock->Set(due);
    }

private:
    CPositioningLog* iLog = nullptr;
    platform::TVirtualClock* iClock = nullptr;
    bool iFile = false;
    bool iRecording = false;
};

struct TReplayCount {
    TReplayPace* iPace = nullptr;
    CPositioningEngine* iEngine = nullptr;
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
    if (!lines.empty()) lines = std::string(", on line") + (gps->RefusedLineCount() == 1 ? " " : "s ") + lines;
    std::fprintf(stderr, "posreplay: %s: %d sentence%s refused%s\n", aInput.c_str(), int(gps->RefusedSentences()),
                 gps->RefusedSentences() == 1 ? "" : "s", lines.c_str());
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
    TReplayPace pace;
    count.iPace = &pace;
    count.iEngine = engine;
    count.iLive = log.ReplayIsLive() != 0;
    // A file replays at its recorded pace on a clock that jumps from one
    // record time to the next; a receiver or a daemon, as fast as it comes.
    if (!count.iLive && pace.Open(log, clock, !record.empty())) engine->SetReplaySpeed(1000);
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
        &count, [](void* aCount) {
            auto* c = static_cast<TReplayCount*>(aCount);
            c->iPace->AfterTick(*c->iEngine);
        });
    const std::string problem = log.ReplayProblem();
    ReportRefused(*engine, input);
    const auto* gps = dynamic_cast<GpsStandardDriver*>(engine->Driver(EDriverGps));
    const int32_t cutLine = gps ? gps->CutShortLine() : 0;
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
    // An NMEA file whose end cut its last sentence short (a copy stopped
    // early, a recording that was not closed) is damaged like a positioning
    // log cut mid-line; a sentence damaged on its way inside the file is not
    // (a receiver's stream has them now and then), only reported.
    if (cutLine > 0) {
        std::fprintf(stderr, "posreplay: %s: line %d is cut short\n", input.c_str(), int(cutLine));
        return 2;
    }
    return 0;
}
