// CTripComputer feeds the trip statistics (the figures of the trip-computer
// screens: distances, times, speeds) with the vehicle's position, speed and
// heading every 2 seconds. The environment creates it at start-up and
// deletes it at shut-down; on a single-device unit ("singledevice.dat")
// without the trip-statistics feature (137) it stays unscheduled.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"

class CGpsTracker;

constexpr int32_t KFeatureTripStatistics = 137;

// The statistics record as the trip computer feeds it (the trip-statistics
// screens own its figures).
class MTripStatistics {
public:
    virtual ~MTripStatistics() = default;
    virtual void SetReferencePositions(const TPoint& aFirst, const TPoint& aSecond) = 0;
    // position, speed (km/h), elevation, heading (degrees), valid flag,
    // horizontal dilution, elevation accuracy.
    virtual void Update(const TPoint& aPosition, int32_t aSpeedKmh, int32_t aElevation, int32_t aHeading,
                        int32_t aValid, int32_t aHdop, int32_t aElevationAccuracy) = 0;
    virtual void SetPaused(int32_t aPaused) = 0;
    virtual int32_t IsPaused() = 0;
};

class MTripComputerEnvironment {
public:
    virtual ~MTripComputerEnvironment() = default;
    virtual CGpsTracker* GpsTracker() = 0;
    virtual MTripStatistics* TripStatistics() = 0;  // null: nothing to feed
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t IsSingleDevice() = 0;
};

class CTripComputer : public COSALActive {
public:
    explicit CTripComputer(MTripComputerEnvironment& aEnvironment);
    ~CTripComputer() override;

    Tptr Name() const override { return Tptr("CTripComputer"); }
    void DoCancel() override {}
    void RunL() override;

    void Update();
    // The trip-statistics screen pauses and resumes the statistics: while
    // paused they take no distances and times.
    void Pause();
    void ResumeStatistics();
    int32_t IsPaused();
    int32_t IsScheduled() const { return iScheduled; }

private:
    MTripComputerEnvironment& iEnvironment;
    int32_t iScheduled = 0;
};
