// What the GPS idle object and the base tracker read and do of the
// environment: the positioning source it selects, the tracker, the map (its
// road-matcher view), the route-demonstration player, the fix hand-over,
// the diagnostics lines and flash messages, features and settings.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "positioning/GpsFix.h"

class MGpsTrackerLink;
class MRoadMatcher;
class MStartPositionSource;
class CRoute;

// The environment's positioning state that the idle object reads each pass.
struct TPositioningSource {
    int32_t iKind = 1;             // 0 off, 1 host-selected (sub-kind), 3 replay or live receiver
    int32_t iSubKind = 8;          // 0..7 select modes 2..9; others: idle
    int32_t iReplayInterval = 1000;  // ms of real time per recorded second
    int32_t iDemoRunning = 0;      // the route demonstration drives the position
    int32_t iDemoStepInterval = 1000;
    int32_t iDemoRestart = 0;
};

constexpr int32_t KDiagnosticsLineCount = 16;
constexpr int32_t KDiagnosticsLineLength = 23;
using TDiagnosticsLine = char[KDiagnosticsLineLength + 1];

class MPositioningEnvironment {
public:
    virtual ~MPositioningEnvironment() = default;

    virtual MGpsTrackerLink* Tracker() = 0;  // null: no tracker
    virtual MRoadMatcher* Map() = 0;         // null: no map open
    virtual CRoute* Route() = 0;
    virtual void ReadSource(TPositioningSource& aOut) = 0;
    virtual void ClearDemoRestart() = 0;
    // What mode 1 replays or listens to (empty for nothing).
    virtual const char* GpsSource() = 0;
    virtual int32_t IsSensorModeAllowed() = 0;
    virtual MStartPositionSource* StartPosition() = 0;

    // The route-demonstration player.
    virtual void DemoSetStepInterval(int32_t aMs) = 0;
    virtual void DemoStep() = 0;
    virtual int32_t DemoFixCounter() = 0;
    virtual void SetDemoFixCounterCopy(int32_t aCount) = 0;
    // 1 with the player's fix when its new-fix flag was set (the flag is cleared).
    virtual int32_t DemoTakeNewFix(TGpsFix& aOut) = 0;
    virtual int32_t DemoIsRunning() = 0;
    virtual void SetGadgetActivityTime(int64_t aMs) = 0;

    // The fix hand-over: the environment keeps a copy and gives it to the
    // tracker; the tracker's answer (0 without one).
    virtual int32_t HandFixToTracker(const TGpsFix& aFix) = 0;
    virtual void BeginFix() = 0;
    virtual void EndFix() = 0;

    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual void AddTripLogbookPosition(const TPoint& aPosition) = 0;
    virtual void SetDiagnosticsLines(const TDiagnosticsLine* aLines, int32_t aCount) = 0;
    virtual void ShowFlashMessage(const char* aText, int32_t aDuration, int32_t aImage, int32_t aKind) = 0;
    virtual int32_t SettingsWord(int32_t aWord) = 0;
};
