// The tracker's environment in the tools and the benchmark: the open map,
// no route, the null planning service, no features.
#pragma once
#include "DataCore/Database/views/RoadMatcher.h"
#include "tracking/GpsTracker.h"
#include "tracking/TrackerServices.h"

namespace tracegen {

// Answers the tracker's queries with fixed values, so the replies depend on no device state; the
// one thing that can change between calls is the map pointer.
class TToolTrackerEnvironment : public MTrackerEnvironment {
public:
    explicit TToolTrackerEnvironment(MRoadMatcher* aMap) : iMap(aMap) {}
    // Swaps the pointer without deleting the old matcher; the caller owns both and keeps the
    // current one alive while Map() may hand it out.
    void SetMap(MRoadMatcher* aMap) { iMap = aMap; }
    MRoadMatcher* Map() override { return iMap; }
    CRouteBase* FollowedRoute() override { return nullptr; }
    // The reference is to a member, so it must not outlive this object.
    MTrackerPlanning& Planning() override { return iPlanning; }
    MTrackerTripEvents* TripEvents() override { return nullptr; }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    int32_t IsFlightMode() override { return 0; }
    int32_t IsDemoRunning() override { return 0; }
    int64_t DemoTime() override { return -1; }
    int32_t DemoStepInterval() override { return 1000; }
    int32_t LogReplayKind() override { return 0; }
    int32_t LogReplayInterval() override { return 1000; }
    // Returns 0 with the point left unwritten, as FixedStartPosition does.
    int32_t ReplayStartPosition(TPoint&) override { return 0; }
    int32_t FixedStartPosition(TPoint&) override { return 0; }
    int32_t ReceiverType() override { return 0; }
    int32_t TravelMode() override { return 0; }
    // Constant 1,073,741,824, whatever is allocated or passed to ReleaseMemory.
    int64_t FreeMemory() override { return int64_t(1) << 30; }
    void ReleaseMemory(int64_t) override {}
    void ReadSpeedVolume(TSpeedVolumeSettings& aOut) override { aOut = TSpeedVolumeSettings(); }
    void SetVolumeLevel(int32_t, int32_t) override {}
    int32_t LocationTextChanged(const Tdes&) override { return 0; }
    void SetTripPosition(const TPoint&, int32_t) override {}

private:
    MRoadMatcher* iMap;
    TNullTrackerPlanning iPlanning;
};

}  // namespace tracegen
