// What the positioning-log fuzz targets share: NMEA sentences with their
// checksum, and a log replayed through the engine on a virtual clock.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/Clock.h"
#include "positioning/PositioningEngine.h"

namespace fuzz {

// A sentence with its checksum: the XOR of the bytes between "$" and "*".
inline std::string Sentence(const std::string& aBody) {
    uint8_t sum = 0;
    for (char c : aBody) sum ^= uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + aBody + tail;
}

// Writes aLog to the scratch file aName and replays it at aSpeed for aTicks
// ticks of aStepMs, handing each new fix to aCheck: the number of fixes
// with a position the engine gave.
template <typename Check>
int32_t ReplayLog(const char* aName, const std::string& aLog, int32_t aSpeed, int32_t aTicks, int32_t aStepMs,
                  Check aCheck) {
    const std::string path = ScratchPath(aName);
    if (!WriteFile(path, aLog)) return 0;
    platform::TVirtualClock clock;
    platform::SetClock(&clock);
    int32_t fixes = 0;
    CPositioningEngine* engine = nullptr;
    if (Trap([&] { engine = CPositioningEngine::NewL(); }) == KErrNone) {
        engine->SetReplaySource(path.c_str());
        engine->SetReplaySpeed(aSpeed);
        engine->SetMode(EModeReplay);
        for (int32_t i = 0; i < aTicks; ++i) {
            engine->Tick();
            if (engine->HasNewFix(1)) {
                const TGpsFix& fix = engine->GetFix();
                aCheck(fix);
                if (fix.iPositionValid) ++fixes;
            }
            clock.Advance(aStepMs);
        }
        delete engine;
    }
    platform::SetClock(nullptr);
    return fixes;
}

} // namespace fuzz
