// What the position tracker asks of the rest of the system: the map (its
// road-matcher view), the route it follows with its instruction list and the
// voice that speaks them, the planning coordinator, the points of interest
// the warner searches, the location tracker, and the environment's settings,
// features, sound, messages and route demonstration.
//
// The planning coordinator and the location tracker are reached through
// these interfaces; where an environment has none it hands the tracker the
// null services at the end of this file ("nothing planned"). Operations
// with a body answer "none" for an environment that does not provide them
// (the tools, which drive the tracker without sound or screens).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CDemoTrack;
class CInstructions;
class CRouteBase;
struct TRoutePlace;
class MInstructionToVoice;
class MPoiWarnerEnvironment;
class MRoadMatcher;
class Tdes;
namespace Audio {
class ISoundPromptPlayer;
}  // namespace Audio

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
    // Via aIndex of the pending request: 1, or 0 beyond them.
    virtual int32_t PendingVia(int32_t, TRoutePlace&) { return 0; }
    // The request is linked to the itinerary (its stops are marked as the
    // vehicle reaches them); the next via and the destination reached.
    virtual int32_t IsLinkedToItinerary() { return 0; }
    virtual void MarkViaInItinerary() {}
    virtual void MarkDestinationInItinerary() {}
    // The route's destination and unpassed vias are the itinerary's stops
    // from the current one.
    virtual int32_t RouteMatchesItinerary() { return 0; }
    virtual void ResetItineraryLink() {}
    // The time of the last plan starts again (a demonstration starts).
    virtual void RestartLastPlanWatch() {}
    // A re-plan waits for the vehicle to get away from the manoeuvres; the
    // background re-plan it is waiting for.
    virtual int32_t HasPendingReplan() { return 0; }
    virtual void StartBackgroundReplan() {}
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

    // ---- guidance
    // The instruction list of the followed route (null without one) and the
    // voice that speaks its instructions (null without voice output).
    virtual CInstructions* Instructions() { return nullptr; }
    virtual MInstructionToVoice* InstructionVoice() { return nullptr; }
    // A voice is selected and the voice output is switched on; the voice
    // manager is busy (speaking or loading).
    virtual int32_t IsVoiceOutputOn() { return 0; }
    virtual int32_t IsVoiceBusy() { return 0; }
    // The environment's sound setting and the audio preferences allow sound.
    virtual int32_t IsSoundOn() { return 0; }
    // The prompt player of the sound manager (null without one) and the id
    // of a built-in sound or alert by its index (0 the default
    // point-of-interest alert).
    virtual Audio::ISoundPromptPlayer* PromptPlayer() { return nullptr; }
    virtual int32_t SoundId(int32_t) { return 0; }
    // The distance-unit mode of the environment (0 metric ...).
    virtual int32_t DistanceUnitMode() { return 0; }
    // The coordinate format the user chose (0 decimal degrees, 1 degrees
    // and decimal minutes, 2 degrees, minutes and seconds).
    virtual int32_t CoordinateFormat() { return 0; }
    // The device sits in its dock (docked units speak no announcements).
    virtual int32_t IsDocked() { return 0; }
    // A language text by its string number (UTF-8, empty when none).
    virtual const char* LanguageText(int32_t) { return ""; }
    virtual void ShowFlashMessage(const Tdes&, int32_t /*aDurationMs*/, int32_t /*aImage*/, int32_t /*aKind*/) {}
    // Minutes saved by traffic re-plans reached the destination: the
    // environment's total grows and it keeps them as its last saved time.
    virtual void AddSavedMinutes(int32_t) {}
    // The route-status screen shows the via distance afresh.
    virtual void RefreshRouteStatus() {}
    // The power manager keeps the device awake for at least aMs.
    virtual void KeepAwake(int32_t) {}
    // The map's line-speed settings re-estimate the route's times from the
    // vehicle's progress (both of their re-estimation words are set).
    virtual int32_t ReestimatesRouteTimes() { return 0; }

    // ---- the route demonstration
    // The maximum speed setting of the demonstration (km/h).
    virtual int32_t DemoSpeedSetting() { return 130; }
    // The route settings' maximum speed (km/h, 0 none: travel mode 5 or a
    // speed limit set by the user) and the profile index of the map's
    // historical speeds (0 weekdays, 1 the weekend).
    virtual int32_t RouteMaxSpeedKmh() { return 0; }
    virtual int32_t SpeedProfileIndex() { return 0; }
    // Plays aTrack (kept by the tracker) as the route demonstration: 1 when
    // it runs.
    virtual int32_t StartDemonstration(CDemoTrack&) { return 0; }
    virtual void StopReplay() {}
    virtual void SetDemoStepInterval(int32_t) {}
    virtual void SetLogReplayInterval(int32_t) {}
    // The junction view of lane guidance and the moving map's overlay object.
    virtual void ResetJunctionView() {}
    virtual void ResetMapOverlay() {}

    // ---- points of interest (null: nothing to warn of)
    virtual MPoiWarnerEnvironment* PoiEnvironment() { return nullptr; }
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

