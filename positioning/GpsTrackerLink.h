// What positioning asks of the position tracker: the per-fix update, the
// map matcher's hint and road speed, the new-input flag, the position
// history, and the few commands of the GPS idle object. The tracker
// (CBaseGpsTracker and the tracker built on it) implements it.
#pragma once
#include <cstdint>

#include "positioning/GpsFix.h"
#include "positioning/PositioningData.h"

// One sample of the tracker's position history.
struct TPositionSample {
    int64_t iClock;        // the fix's receive time (ms)
    uint32_t iSeconds;     // the fix's date and time, seconds since 1970; 0 without a good clock
    double iValue;         // its HDOP; 0 without a good clock
    TPoint iPosition;      // 1/100,000 degree; -1, -1 without a valid fix
    int16_t iAltitude;     // m; -1 without a valid fix
};

struct TMatcherHint {
    double iTime;
    double iHeading;
    int32_t iLongitude;
    int32_t iLatitude;
    int32_t iQuality;
    TMatchHintSegment iSegment;
};

class MGpsTrackerLink {
public:
    virtual ~MGpsTrackerLink() = default;
    // The per-fix update; a nonzero answer asks for the next pass at once.
    virtual int32_t OnFix(const TGpsFix& aFix) = 0;
    // 1 with the matcher's pending hint.
    virtual int32_t GetNewMatcherHint(TMatcherHint& aOut) = 0;
    virtual void ClearMatcherHint() = 0;
    virtual double GetMatchedRoadSpeedValue() = 0;
    virtual void RaiseNewInput() = 0;
    virtual int32_t KeepsPositionHistory() = 0;
    virtual void AddPositionSample(const TPositionSample& aSample) = 0;
    virtual void ConfigurePoiWarner(int32_t aWhat) = 0;
    virtual int32_t DemoCommand(int32_t aCommand) = 0;  // 0 or 1
    // The four matcher fields reset when the unit wakes up.
    virtual void ResetMatcherOnResume() = 0;
    // The matcher's fix-in-progress flag (the environment's BeginFix and EndFix).
    virtual void SetFixInProgress(int32_t aOn) = 0;
    // The odometer's settings: the distance per tick the user gave (mm; 0
    // when none) and the text naming the vehicle the unit is fitted in
    // (empty when none); a system without these settings keeps the answers.
    virtual int32_t TachoDistancePerTickMm() { return 0; }
    virtual const char* TachoVehicleIdentification() { return ""; }

    // What the odometer's placement reads of the route followed: its node
    // count (0 when no route is followed), each node's map node and metres
    // from the departure, whether the vehicle is matched on the route, the
    // route node it passed last and where it is matched.
    virtual int32_t PlacementRouteNodeCount() { return 0; }
    virtual int32_t PlacementRouteNode(int32_t /*aIndex*/, int32_t& /*aNodeId*/, int32_t& /*aMetres*/) { return 0; }
    virtual int32_t PlacementOnRoute() { return 0; }
    virtual int32_t PlacementRouteIndex() { return -1; }
    virtual int32_t PlacementMatchedPoint(TPoint& /*aOut*/) { return 0; }
    // The matcher's display cursor, for a placement on the matched road:
    // started where the vehicle is matched, then moved along the road by
    // whole metres (1 with the point reached and its heading in degrees).
    virtual int32_t StartMatcherCursor() { return 0; }
    virtual int32_t AdvanceMatcherCursor(int32_t /*aMetres*/, TPoint& /*aOut*/, int32_t& /*aHeading*/) { return 0; }
};
