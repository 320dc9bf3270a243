// What the position tracker asks of the rest of the system: the map (its
// road-matcher view), the route it follows, the planning coordinator, the
// guidance instructions, the point-of-interest warner, the location tracker,
// and the environment's settings, features, sound and clock-free state.
//
// The planning coordinator, the instructions, the warner and the location
// tracker are reached through these interfaces; until they exist the
// environment hands the tracker the null services at the end of this file,
// which answer "nothing planned, nothing to warn of".
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CRouteBase;
class MRoadMatcher;
class Tdes;

// The planning coordinator as the tracker sees it.
class MTrackerPlanning {
public:
    virtual ~MTrackerPlanning() = default;
    virtual int32_t IsPlanning() = 0;              // a plan runs (any kind)
    virtual int32_t IsPlanningInForeground() = 0;
    virtual int32_t RunningPlanKind() = 0;         // -1 none
    virtual int32_t PendingViaCount() = 0;         // via points of the pending request
    virtual int32_t HasDestination() = 0;          // the request's destination is not empty
    virtual int32_t IsFreshPlan() = 0;             // the fresh-plan flag
    virtual int32_t OffRouteCount() = 0;
    virtual void ResetOffRouteCount() = 0;
    virtual int32_t MsSinceLastPlan() = 0;         // a large value when none
    virtual void OnOffRoute() = 0;
    virtual void ReplanFromTracker(int32_t aRouteNode) = 0;
    virtual void CancelPlanning() = 0;
    virtual void PopVia() = 0;
    virtual void ClearPendingReplan() = 0;
};

// The guidance instructions of the route.
class MTrackerGuidance {
public:
    virtual ~MTrackerGuidance() = default;
    virtual int32_t InstructionCount() = 0;
    // The route-node range of instruction aIndex: 0, or -1 when none.
    virtual int32_t InstructionNodes(int32_t aIndex, int32_t& aFirst, int32_t& aLast) = 0;
    virtual void ResetAnnouncementMarks() = 0;
};

// The point-of-interest warner embedded in the tracker.
class MTrackerPoiWarner {
public:
    virtual ~MTrackerPoiWarner() = default;
    virtual int32_t IsEnabled() = 0;
    virtual void Load() = 0;
    virtual void ForgetCategory(int32_t aCategory) = 0;
    // One warning pass at the position: its result (0 when none ran).
    virtual int32_t Run(const TPoint& aPosition, int32_t aHeading, int32_t aSpeedKmh) = 0;
};

// The location tracker's trip events.
class MTrackerTripEvents {
public:
    virtual ~MTrackerTripEvents() = default;
    virtual void RouteLeft() = 0;
};

// The speed-dependent volume's settings and outputs.
struct TSpeedVolumeSettings {
    int32_t iSoundOn = 0;         // the environment's sound setting and the audio preferences
    int32_t iBaseVolume = 50;     // 0..100
    int32_t iSpeedDependent = 0;  // the setting is on
    int32_t iSecondVolumeMode = 0;
    int32_t iPhoneCallActive = 0;
    int32_t iMusicOwnsVolume = 0;  // the special output with music playing
};

class MTrackerEnvironment {
public:
    virtual ~MTrackerEnvironment() = default;
    virtual MRoadMatcher* Map() = 0;   // null without an open map
    virtual CRouteBase* FollowedRoute() = 0;  // null without a usable route
    virtual MTrackerPlanning& Planning() = 0;
    virtual MTrackerGuidance& Guidance() = 0;
    virtual MTrackerPoiWarner& PoiWarner() = 0;
    virtual MTrackerTripEvents* TripEvents() = 0;  // null without a location tracker
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t IsFlightMode() = 0;
    // The route demonstration and the log replay.
    virtual int32_t IsDemoRunning() = 0;
    virtual int64_t DemoTime() = 0;           // ms, -1 unknown
    virtual int32_t DemoStepInterval() = 0;   // ms
    virtual int32_t LogReplayKind() = 0;      // 0 none
    virtual int32_t LogReplayInterval() = 0;  // ms
    // Start positions for a tracker without a fix: 1 with one.
    virtual int32_t ReplayStartPosition(TPoint& aOut) = 0;
    virtual int32_t FixedStartPosition(TPoint& aOut) = 0;
    // The receiver type of the device's GPS part.
    virtual int32_t ReceiverType() = 0;
    // The travel mode of the route settings (0..5: 3 on foot, 4 by bicycle).
    virtual int32_t TravelMode() = 0;
    // Free memory and its release (bytes).
    virtual int64_t FreeMemory() = 0;
    virtual void ReleaseMemory(int64_t aBytes) = 0;
    // The speed-dependent volume.
    virtual void ReadSpeedVolume(TSpeedVolumeSettings& aOut) = 0;
    virtual void SetVolumeLevel(int32_t aLevel, int32_t aMusicToo) = 0;
    // The location text changed (the service event); its result.
    virtual int32_t LocationTextChanged(const Tdes& aText) = 0;
    // The trip positions of the environment (not docked, good clock).
    virtual void SetTripPosition(const TPoint& aPosition, int32_t aMinute) = 0;
};

// ---- the null services

class TNullTrackerPlanning : public MTrackerPlanning {
public:
    int32_t IsPlanning() override { return 0; }
    int32_t IsPlanningInForeground() override { return 0; }
    int32_t RunningPlanKind() override { return -1; }
    int32_t PendingViaCount() override { return 0; }
    int32_t HasDestination() override { return 0; }
    int32_t IsFreshPlan() override { return 0; }
    int32_t OffRouteCount() override { return 0; }
    void ResetOffRouteCount() override {}
    int32_t MsSinceLastPlan() override { return 1 << 30; }
    void OnOffRoute() override {}
    void ReplanFromTracker(int32_t) override {}
    void CancelPlanning() override {}
    void PopVia() override {}
    void ClearPendingReplan() override {}
};

class TNullTrackerGuidance : public MTrackerGuidance {
public:
    int32_t InstructionCount() override { return 0; }
    int32_t InstructionNodes(int32_t, int32_t&, int32_t&) override { return -1; }
    void ResetAnnouncementMarks() override {}
};

class TNullTrackerPoiWarner : public MTrackerPoiWarner {
public:
    int32_t IsEnabled() override { return 0; }
    void Load() override {}
    void ForgetCategory(int32_t) override {}
    int32_t Run(const TPoint&, int32_t, int32_t) override { return 0; }
};
