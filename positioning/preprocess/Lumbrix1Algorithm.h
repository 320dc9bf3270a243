// The one algorithm of the devices with the other accelerometer and the
// integer gyroscope (sensor mask 0x27): it owns the five preprocessors, the
// hints and the fusion state, runs them in order until no input is left,
// and writes the composed fix, marked dead-reckoned, as the engine's
// output: GPS passed through while strong, the sensors' heading and speed
// when GPS is weak or lost, once the sensors are calibrated.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"
#include "positioning/preprocess/Filter.h"
#include "positioning/preprocess/Inertial.h"

class Lumbrix1Algorithm : public Algorithm {
public:
    explicit Lumbrix1Algorithm(TPositioningData* aData);
    ~Lumbrix1Algorithm() override;
    void Reset() override;
    int32_t Process() override;

    const HintsProcessor* Hints() const { return iHints; }
    const AccPreprocessor* Accelerometer() const { return iAcc; }
    const GyroPreprocessor* Gyroscope() const { return iGyro; }

private:
    // One pass; the result says whether anything progressed, aPulsed
    // whether pulses drive the pipeline.
    int32_t RunPass(bool& aPulsed);
    void RunUntilIdle();
    void RestartInertial();
    Preprocessor* const* List() const { return iList; }

    GpsPreprocessor* iGps = nullptr;
    AccPreprocessor* iAcc = nullptr;
    GyroPreprocessor* iGyro = nullptr;
    PpsPreprocessor* iPps = nullptr;
    MapmatchPreprocessor* iMapmatch = nullptr;
    Preprocessor* iList[5] = {};
    CFilter* iFilter = nullptr;
    HintsProcessor* iHints = nullptr;
    double iClock = 0;
};
