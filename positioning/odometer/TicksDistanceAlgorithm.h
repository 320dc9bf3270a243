// The odometer's distance: for every record of the vehicle's speed-sensor
// pulses, the metres driven and their direction, with a distance per tick
// calibrated against GPS speed and the level of the reverse signal that
// means forward learned on the way. One sample per odometer record goes to
// the distance output channel, which this algorithm owns. The calibration
// lives in persistent values and holds only for the vehicle it was learned
// in.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"

class TicksDistanceAlgo : public Algorithm {
public:
    explicit TicksDistanceAlgo(TPositioningData* aData);
    ~TicksDistanceAlgo() override;
    void Reset() override;
    int32_t Process() override;

    // For tests and diagnostics.
    double DistancePerTick() const { return iDistancePerTick; }
    int32_t ForwardIndicator() const { return iForwardIndicator; }
    double CalibrationDistance() const { return iCalibrationDistance; }
    int32_t DivergenceRun() const { return iDivergenceRun; }
    int32_t Calibrations() const { return iCalibrations; }

    static constexpr double KDefaultDistancePerTick = 0.2;

private:
    void Calibrate();
    void LearnDirection();
    void LearnForwardAtSpeed();
    bool StandingStill() const;
    void SpeedFromTicks();
    // The factory distance per tick (mm) of the odometer: 0 when none.
    int32_t FactoryValue() const;

    double iDistancePerTick = KDefaultDistancePerTick;
    TDistanceSample iCurrent = {};
    int32_t iForwardIndicator = 1;
    TDistanceOutput iOutput = {};
    double iLastCalibrationTime = 0;
    double iDivergenceMean = 0;
    int32_t iDivergenceCount = 0;
    int32_t iDivergenceRun = 0;
    double iReferenceDistance = 0;
    TDistanceSample iReference = {};
    double iCalibrationDistance = 0;
    int32_t iVehicle = 0;
    int32_t iCalibrations = 0;
};
