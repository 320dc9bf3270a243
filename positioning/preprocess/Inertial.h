// The inertial preprocessors and their shared judgements: the
// accelerometer's readings become a calibrated speed and a distance, the
// gyroscope's a calibrated heading, each through a two-parameter sensor
// model adapted against GPS; both count as usable after 50 calibrations.
// The hints object watches the GPS, accelerometer and gyroscope histories
// for standstill, the sensors' levels at rest, the device's mounting angle
// in the horizontal plane, a shaken device (which restarts calibration)
// and a gyroscope heading to be re-seeded from GPS.
#pragma once
#include <cstdint>

#include "positioning/preprocess/Filter.h"
#include "positioning/preprocess/Preprocessor.h"

class AccPreprocessor;
class GyroPreprocessor;

// First-order smoother of the difference between an integrated value and GPS.
struct TOffsetFilter {
    void Reset(double aWeight, int32_t aAngle);
    void Update(double aReference, double aIntegrated);
    double Apply(double aValue) const { return aValue - iValue; }
    double iWeight = 0.2;
    int32_t iAngle = 0;
    int32_t iHas = 0;
    double iValue = 0;
};

// The two-parameter sensor model: x0 gain, x1 offset.
class PAA {
public:
    virtual ~PAA() = default;
    void Init(double aGain, double aOffset, double aK0, double aK1);
    void ClearCounters();
    double iX[2] = {};
    double iK[2] = {};
    int32_t iCalibrations = 0;
    double iLastCalibration = 0;
    int32_t iIntegrations = 0;
    double iLastIntegration = 0;
    int32_t iReferences = 0;
    double iLastReference = 0;
    double iInitial[2] = {};
    HintsProcessor* iHints = nullptr;
    double iValue = 0;
    int32_t iInitialised = 0;
};

// acceleration (m/s^2) = x1 - x0 volts; the value is the speed (m/s).
class AccPAA : public PAA {
public:
    void Integrate(double aTime, double aVolts);
    void Calibrate(double aTime, double aGpsSpeed, double aVolts);
};

// rate (degrees a second) = x0 volts - x1; the value is the heading
// (degrees 0..360), which falls by the rate.
class GyroPAA : public PAA {
public:
    void Integrate(double aTime, double aVolts);
    void CalibrateHeading(double aTime, double aGpsHeading, double aVolts, double aGpsSpeed);
};

// Up to 10 readings of one inertial channel, taken in merged time order.
struct TSensorQueue {
    struct TEntry {
        double iTime;
        int32_t iValues[3];
    };
    void Reset();
    // 1 with the oldest queued reading.
    int32_t Next(TEntry& aOut, double* aClock);
    int32_t iStarted = 0;
    TEntry iEntries[10] = {};
    int32_t iCount = 0, iWrite = 0, iRead = 0;
    TPositioningData* iEngine = nullptr;
    int32_t iOwn = 1;  // 1 accelerometer, 2 gyroscope
    int32_t iHasData = 0;
};

// The readings of one pulse interval, summed.
struct TInertialSum {
    double iTime;
    int32_t iSum[3];
    int32_t iCount;
};

class CInertialPreprocessor : public Preprocessor {
public:
    CInertialPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing, int32_t aOwn, PAA& aModel);
    void Process(double* aClock, double aPulseTime) override;
    void FlushPending(double aTime) override;
    void AfterCalibration() override;
    void SetHints(HintsProcessor* aHints) override;
    int32_t Usable() const { return iUsable; }
    int32_t QueueHasData() const { return iQueue.iHasData; }
    // The mean of a ring record's first summed value, in counts; the
    // record k places back from the newest, false when absent.
    bool Mean(int32_t aK, double& aFirst, double& aSecond) const;

protected:
    void ResetInertial();
    void ApplyHeldSamples();
    virtual void Apply(const TSensorQueue::TEntry& aReading) = 0;
    virtual void Feed(const TSensorQueue::TEntry& /*aReading*/) {}

    TInertialSum iRecords[30] = {};
    TSensorQueue::TEntry iCurrent = {};
    TInertialSum iPendingSum = {};
    int32_t iUsable = 0;
    TSampleRing* iGpsRing;
    PAA& iModel;
    TSensorQueue::TEntry iHeld[20] = {};
    int32_t iHeldCount = 0;
    int32_t iHolding = 0;
    TSensorQueue iQueue;
};

class AccPreprocessor : public CInertialPreprocessor {
public:
    AccPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing);
    void Reset() override;
    int32_t Calibrate(GpsPreprocessor* aGps) override;
    void UpdateFilter(CFilter& aFilter) override;
    double LimitSpeed(double aSpeed);
    double CurrentSpeed();
    void BuildSpeedMeasurement(TScalarMeasurement& aOut);
    void IntegrateDistance(double aTime);
    void InitModel();
    AccPAA& Model() { return iPaa; }

private:
    void Apply(const TSensorQueue::TEntry& aReading) override;
    AccPAA iPaa;
    TOffsetFilter iSpeedFilter;
    double iLastDistanceTime = -1;
    double iDistance = 0;  // cm
    double iCovered = 0;   // s
};

class GyroPreprocessor : public CInertialPreprocessor {
public:
    GyroPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing);
    void Reset() override;
    int32_t Calibrate(GpsPreprocessor* aGps) override;
    void UpdateFilter(CFilter& aFilter) override;
    double RelativeHeading() const;
    void BuildHeadingMeasurement(TScalarMeasurement& aOut) const;
    void ResetHeading(double aDegrees);
    void InitModel();
    GyroPAA& Model() { return iPaa; }

private:
    void Apply(const TSensorQueue::TEntry& aReading) override;
    void Feed(const TSensorQueue::TEntry& aReading) override;
    GyroPAA iPaa;
    TOffsetFilter iHeadingFilter;
};

// A vibration alarm: a short, large swing of the gyroscope's reading.
struct TShakeDetector {
    void Reset();
    void Feed(double aValue);
    int32_t iDirection = 0;
    int32_t iLength = -1;
    double iLast = 0;
    double iStart = 0;
    int32_t iDetected = 0;
    double iLongestRun = 10.0;
    double iMinimumAmplitude = 40.0;
};

class HintsProcessor {
public:
    HintsProcessor() { Reset(); }
    virtual ~HintsProcessor() = default;
    void Connect(GpsPreprocessor* aGps, AccPreprocessor* aAcc, GyroPreprocessor* aGyro);
    void Reset();
    void Update();
    void RotateToVehicle(double& aA, double& aB) const;
    void CountAccCalibration();
    void CountGyroCalibration();
    void FeedShake(double aValue) { iShake.Feed(aValue); }

    int32_t iStationary = 0, iStationaryBefore = 0;
    int32_t iWindowStart = -1, iWindowEnd = -1;
    int32_t iNotTurning = 0;
    int32_t iInitialLength = 0;
    int32_t iLength = 0;
    int32_t iStretchSamples = 0;
    int32_t iAccRestKnown = 0;
    double iRestA = 0, iRestB = 0, iRestAVolts = 0, iRestBVolts = 0;
    int32_t iGyroRestKnown = 0;
    double iGyroRest = 0, iGyroRestSecond = 0;
    int32_t iMountingSearch = 0;
    double iAngle = 0, iCos = 1, iSin = 0;
    double iScaleB = 1.0, iScaleA = 1.0;
    int32_t iAccCount = 0, iGyroCount = 0, iGyroTurningCount = 0;
    TShakeDetector iShake;
    int32_t iTurning = 0, iMoving = 0;
    int32_t iGyroCalibrated = 0, iAccCalibrated = 0;
    int32_t iRestart = 0;
    struct {
        double iA, iB, iDv;
    } iMounting[150] = {};
    int32_t iMountingWrite = 0, iMountingCount = 0;
    int32_t iAccCalibratedOnce = 0;
    int32_t iLowSpeed = 0, iFast = 0, iGyroMissing = 0, iGyroPresent = 0;

private:
    void DetectStationary();
    void CheckTurning();
    void TrackStationaryWindow();
    bool Leaving() const { return iStationaryBefore && !iStationary && iLength >= 4; }
    void EstimateOffsets();
    void EstimateMountingAngle();
    void ReseedGyroHeading();

    GpsPreprocessor* iGps = nullptr;
    AccPreprocessor* iAcc = nullptr;
    GyroPreprocessor* iGyro = nullptr;
};
