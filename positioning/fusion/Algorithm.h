// The fusion algorithms' common ground: the Algorithm interface, which set
// of algorithms runs for which sensor mask, and the simplest of them,
// PureGpsAlgorithm, which passes every GPS sample on as one output fix.
#pragma once
#include <cstdint>

#include "positioning/PositioningData.h"

class Algorithm {
public:
    explicit Algorithm(TPositioningData* aData) : iData(aData) {}
    virtual ~Algorithm() = default;
    // Back to the starting state (the constructor of each algorithm ends with it).
    virtual void Reset() = 0;
    // Consumes what the channels hold; nonzero asks for another pass in this tick.
    virtual int32_t Process() = 0;
    // The first clock reading at which the algorithm acts on time alone,
    // with nothing new in its channels (an input that fell silent too long);
    // KNoTimeRule when it acts only on what arrives.
    virtual int64_t NextTimeRuleMs() const { return KNoTimeRule; }

protected:
    TPositioningData* iData;
};

class PureGpsAlgorithm : public Algorithm {
public:
    explicit PureGpsAlgorithm(TPositioningData* aData) : Algorithm(aData) { Reset(); }
    void Reset() override { iLastTime = 0; }
    int32_t Process() override;

private:
    double iLastTime = 0;
};

enum class EAlgorithm : int32_t {
    EConsistency,     // CConsistencyAlgo
    ETicksDistance,   // TicksDistanceAlgo
    ETarnackPosition, // TarnackPositionAlgo
    ELumbrix1,        // Lumbrix1Algorithm
    EHeading,         // HeadingAlgorithm
    ESpeedPitch,      // SpeedPitchAlgorithm
    EPosition,        // PositionAlgorithm
    EPureGps,         // PureGpsAlgorithm
};

// The algorithms a sensor mask runs, in run order; returns their number
// (0 to 3). The first matching rule wins.
int32_t AlgorithmSetForMask(uint32_t aMask, EAlgorithm aOut[3]);
// Builds one algorithm; null when out of memory or when the algorithm is
// not part of this build (the sensor-fusion algorithms other than
// PureGpsAlgorithm: their slots stay empty and the rest runs without them).
Algorithm* CreateAlgorithm(EAlgorithm aKind, TPositioningData* aData);
