// The records the fusion algorithms exchange through the engine's shared
// block: the samples of the channels they own, and the gyroscope
// calibration the heading algorithm publishes for the speed and pitch
// algorithm.
#pragma once
#include <cstdint>

struct THeadingOutput {
    double iTime;
    double iHeading;  // radians, 0..2 pi
};

struct TSpeedPitchOutput {
    double iTime;
    double iSpeed;       // m/s
    double iPitch;       // road pitch, radians
    double iAxisFactor;  // the divisor of the gyroscope's yaw rate
};

struct TPositionOutput {
    double iTime;
};

struct THeadingCalibration {
    double iCountsToVolts = 0;
    double iScale = 0;          // rad per volt-second
    double iZeroRate = 0;       // V
    double iAxisFactor = 1;
    double iTemperatureCoefficient = 0;  // V per degree
    double iReferenceTemperature = 0;
    int32_t iValid = 0;       // the calibration was learned with GPS
    int32_t iCalibrated = 0;  // the heading filter is past its learning
};

// What the speed and pitch algorithm publishes besides its samples.
struct TSpeedPitchStatus {
    int32_t iCalibrated = 0;  // past its learning (state above 2)
    double iProgress = 0;     // 0..100: how far the mounting yaw is learned
    int32_t iStill = 0;       // the vehicle stands
};

// One sample of the odometer's distance per odometer record.
struct TDistanceOutput {
    enum EDirection : int32_t { EForward = 0, EReverse = 1, EStandstill = 2, ENoSignal = 3 };
    double iTime;
    double iDistance;     // m of this sample, negative when reversing
    double iAccumulated;  // m driven in all, always growing
    int32_t iDirection;
    double iSpeed;        // m/s from the ticks of the last second
    int32_t iSpeedValid;
    int32_t iCalibrated;  // the distance per tick rests on 200 m of GPS
};
