// Speed, altitude and road pitch from GPS speed, the barometer, a
// three-axis accelerometer and the gyroscope: once per GPS epoch the GPS
// speed goes into the main filter, between epochs the accelerometer, the
// barometer and the gyroscope are merged in time order. The algorithm
// learns how the device sits in its holder, detects standstill and, after
// every filter update, publishes (time, speed, road pitch, gyro axis
// factor) for the heading and position algorithms.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"
#include "positioning/fusion/SpeedPitchFilter.h"

// Standstill from the accelerometer: every axis's range over the last 40
// samples below its threshold while GPS gives no fix; with a fix, a GPS
// speed of exactly 0.
struct StillnessDetector {
    static constexpr int32_t KWindow = 40;
    void Clear();
    void Feed(double aFirst, double aSecond, double aThird);
    int32_t iStill = 0;
    int32_t iGpsValid = 0;
    int32_t iWindowFull = 0;
    double iThresholds[3] = {10, 10, 10};
    double iRanges[3] = {};
    int32_t iWrites = 0;
    double iRings[3][50] = {};
};

class SpeedPitchAlgorithm : public Algorithm {
public:
    explicit SpeedPitchAlgorithm(TPositioningData* aData);
    ~SpeedPitchAlgorithm() override;
    void Reset() override;
    int32_t Process() override;

    int32_t CalibrationState() const { return iState; }
    const SimpleState& MainState() const { return iMain; }
    double FilteredPitch() const { return iFilteredPitch; }
    double LastLateralVariance() const { return iLateral.iVariance; }
    int32_t SpeedRejectCountdown() const { return iSpeedRejectCountdown; }

private:
    void GpsSpeed(double aTime, double aSpeed);
    void GpsNotGood(double aTime, double aSpeed);
    void AccelerometerSample(double aTime, double aX, double aY, double aZ);
    void PressureSample(double aTime, double aAltitude, double aTemperature);
    void GyroSample(double aTime, double aYawCounts, double aPitchCounts);
    void Publish();
    void StateMachineStep(bool aValid, bool aGood);
    double TurnRate() const;
    void InitialFilterValues();
    void CalibratedStageNoise();

    SpeedPitchControlInput iControl;
    VerticalGyroControlInput iGyroControl;
    AccelGeometry iGeometry;
    SpeedObs iGpsSpeedObs;
    SpeedObs iZeroSpeedObs;
    AltitudeObs iAltitudeObs;
    SpeedObs2 iGravity{&iControl, &iGeometry};
    SpeedObs3 iLongitudinal{&iControl, &iGeometry};
    Speedobs4 iLateral{&iControl, &iGeometry};
    VerticalGyroMeasurementObs iGyroObs{&iGyroControl};
    Euler iIntegrator;
    Euler iGyroIntegrator;
    SimpleState iMain{7};
    SimpleState iGyroState{2};
    SpeedPitchModel iModel;
    VerticalGyroModel iGyroModel;
    KalmanFilter* iFilter = nullptr;
    KalmanFilter* iGyroFilter = nullptr;
    AltitudeErrorEstimator iEstimator;
    StillnessDetector iStillness;

    int32_t iState = 0;
    int32_t iCounter = 0;
    int32_t iHavePitchGyro = 0, iHaveGpsSpeed = 0, iHaveAltitude = 0, iHaveAccelerometer = 0;
    double iLastGpsSpeed = 0, iSpeedMagnitude = 0, iSpeedChange = 0;
    int32_t iGpsValid = 0, iGpsGood = 1;
    double iLastGpsHeading = 0, iHeadingChange = 0;
    double iGyroYawRate = 0, iYawRateAvailable = 0;
    double iTemperature = 0, iInitialTemperature = 0;
    int32_t iGoodEpochs = 0;
    int32_t iOutageLength = 0;
    int32_t iGpsBack = 0;
    int32_t iSpeedRejectCountdown = 0;
    int32_t iCalibratedEpochs = 0;
    double iP2VGTemp = 0;
    double iP2VGTempVar = 4e-6;
    double iGyroEnableLevel = 1e-8;
    double iLastPressureAltitude = 0;
    double iFilteredPitch = 0, iPitchGain = 0.1, iPreviousPublish = -666;
    double iAccelCursor = 0, iPressureCursor = 0, iGyroCursor = 0;
    double iAccelHorizon = 0, iPressureHorizon = 0, iGyroHorizon = 0;
    double iGpsCursor = 0;
    double iSpeedInnovation = 0;
    double iMovedAccumulator = 0;
    int32_t iSettled = 0;
    double iLatency = 1.0;
    double iLogScale[2] = {};
    double iAltitudeError = 0, iAltitudeCorrection = 0;

    // Tuning: the defaults in force (the store is asked with its
    // do-not-read flag); the accelerometer's bias and scale come from its
    // factory calibration when the store holds one.
    double iBias[3] = {2048, 2048, 2048};    // x, y, z counts
    double iScale[3] = {800, 820, 800};      // counts per g
    int32_t iUseMovedDetector = 0;
    double iSpeedThreshold = 20.0;
    double iStDevPitch1 = 0.1, iStDevRoll1 = 0.001, iStDevSpeed = 1.0, iStDevAltitude = 0.1;
    double iObsStDevSpeed = 2.0, iProcessStDevSpeed = 0.00001;
    double iObsStDevAltitude = 2.0, iProcessStDevAltitude = 0.001;
    double iAltitudeNoiseScale = 2.0;
    double iProcessStDevMPitch = 0.00001, iProcessStDevMYaw = 0.00001, iProcessStDevMRoll = 0.00001;
    double iNoise1 = 1.0, iNoise2 = 0.0001, iNoise3 = 100.0, iNoise4 = 1.0;
    double iStDevMRoll = 0.05, iStDevMPitch = 0.01, iStDevMYaw = 0.05;
    double iProcessStDevPitch = 0.05;
    AltitudeErrorEstimator::TTuning iAltitudeTuning;
    double iPitchResidualThreshold = 0.03;
};
