// CGPSIdler: the active object that drives positioning, once every scheduler
// pass. It hands the engine the state of the rest of the system (tracker,
// map, dock, positioning source, map-match hint), runs one engine tick and
// gives every new fix to the environment, which passes it to the tracker. It
// also feeds the tracker's position history, the trip logbook and the
// diagnostics lines, and refreshes the map's time-dependent speeds every 10 s.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "positioning/PositioningEnvironment.h"

class CPositioningEngine;
struct TPositioningDiagnostics;

class CGPSIdler : public COSALActive {
public:
    static constexpr int64_t KHousekeepingMs = 10000;

    // Leaves with -1 without an environment, -4 when memory runs out.
    explicit CGPSIdler(MPositioningEnvironment* aEnvironment);
    ~CGPSIdler() override;

    Tptr Name() const override { return Tptr("CGPSIdler"); }
    void DoCancel() override {}
    void RunL() override;
    void Suspend() override;
    void Resume() override;
    bool RunsWhenRestricted() const override { return false; }

    int32_t PrepareTick();
    void RecordPositionHistory();
    void BuildDiagnosticsLines();

    CPositioningEngine& Engine() { return *iEngine; }
    int64_t LastHousekeeping() const { return iLastHousekeeping; }

private:
    int64_t iLastHousekeeping = 0;
    CPositioningEngine* iEngine = nullptr;
    MPositioningEnvironment* iEnvironment;
    int32_t iSpare = -1;
};

// The diagnostics lines of a record (at most 16 of at most 23 characters),
// with the flash messages it asks for; returns the number of lines.
int32_t FormatDiagnosticsLines(const TPositioningDiagnostics& aRecord, TDiagnosticsLine* aLines,
                               MPositioningEnvironment* aFlashTarget);
