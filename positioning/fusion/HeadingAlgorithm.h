// The heading of a device with a yaw gyroscope, a barometer with its
// thermometer and an accelerometer: the gyroscope integrated and corrected
// by GPS headings in a Kalman filter that also learns the gyroscope's
// zero-rate voltage, scale and temperature coefficient while GPS is good;
// through GPS outages the heading is dead-reckoned with what was learned
// and pulled towards the matched road. Heading samples go to the position
// algorithm, the calibration to the speed and pitch algorithm. A device
// moved in its holder shows in the raw gyroscope signal and asks the
// engine for a reset.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"
#include "positioning/fusion/Kalman.h"

// The inputs the heading models use, in a record of seven values.
class HeadingControlInput : public ControlInput {
public:
    HeadingControlInput();
    ~HeadingControlInput() override;
    // 0 gyro voltage, 3 axis factor, 4 temperature difference, 5 bias
    // low-pass gain, 6 bias low-pass rate limit (rad/s).
    double* iValues;
};

// x0 heading (rad), x1 zero-rate voltage (V), x2 scale (rad per V s),
// x3 temperature coefficient of the zero rate (V per degree).
class HeadingModel : public DynamicalModel {
public:
    void Derivative(Vector& aOut, double aTime, const State& aState) override;
    static double Rate(const HeadingControlInput& aInput, const State& aState);

protected:
    void FixUpState(State& aState) override;
    void BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) override;
};

// Integrates the dead-reckoned heading; the zero-rate voltage creeps so as
// to drive the mean turn rate to zero. Its Propagate does nothing.
class DrHeadingModel : public DynamicalModel {
public:
    void Propagate(double /*aTime*/, State& /*aState*/) override {}
    void Derivative(Vector& aOut, double aTime, const State& aState) override;

protected:
    void BuildTransition(double, const State&, Matrix&, Matrix&) override {}
};

class HeadingObs : public KalmanObs {
public:
    void Innovation(const State& aState, Vector& aInnovation, Vector& aCovariance) override;
    void ObservationMatrix(Matrix& aOut, const State& aState) override;
};

// A leaky accumulator of the sample-to-sample change of a signal.
struct MotionDetector {
    void Init(double aLeak, double aThreshold);
    void Clear();
    void Feed(double aValue);
    int32_t iFlag = 0;
    int32_t iCount = 0;
    double iLast = 0;
    double iAccumulator = 0;
    double iLeak = 0;
    double iThreshold = 0;
};

// Wraps an angle into -pi..pi; 0 for a value that is not a number.
double WrapAngle(double aRadians);

class HeadingAlgorithm : public Algorithm {
public:
    explicit HeadingAlgorithm(TPositioningData* aData);
    ~HeadingAlgorithm() override;
    void Reset() override;
    int32_t Process() override;

    // For tests and diagnostics.
    int32_t CalibrationState() const { return iState; }
    const SimpleState& FilterState() const { return iFilterState; }
    const SimpleState& DeadReckoningState() const { return iDrState; }
    double AxisFactor() const { return iControl.iValues[3]; }

private:
    void GyroSample(double aTime, double aCounts);
    void TemperatureSample(double aValue);
    void GpsHeadingUpdate(double aTime, double aHeading, double aSpeed);
    void PublishHeading();
    void MapMatchPull();
    void StateMachineStep(bool aValid, bool aGood);
    void DetectMotion();

    HeadingControlInput iControl;
    HeadingObs iObs;
    Euler iIntegrator;
    SimpleState iFilterState{4};
    SimpleState iDrState{4};
    HeadingModel iModel;
    DrHeadingModel iDrModel;
    KalmanFilter* iFilter = nullptr;
    KalmanFilter* iSecondFilter = nullptr;

    int32_t iState = 0;
    int32_t iCounter = 0;
    int32_t iEpochsInState2 = 0;
    int32_t iOutageLength = 0;
    int32_t iHaveGpsHeading = 0, iHaveGyro = 0, iHaveTemperature = 0;
    double iGyroVoltageSum = 0;
    int32_t iGyroSampleCount = 0;
    double iPreviousHeading = 0;
    double iReferenceTemperature = 0;
    double iLastGpsSpeed = 0;
    double iLastGpsTime = 0, iLastGpsHeading = 0, iLastGyroVoltage = 0;
    double iGpsCursor = 0, iGyroCursor = 0, iSpeedPitchCursor = 0, iTemperatureCursor = 0;
    double iGyroHorizon = -1, iSpeedPitchHorizon = -1, iTemperatureHorizon = -1;
    double iLastPulseTime = 0;
    int32_t iHintPending = 0;
    double iLatency = 0.6;
    double iCountsToVolts = 3.0 / 4096;
    MotionDetector iDetectors[2];
    double iMotionCursor = 0;

    // Persistent calibration.
    double iP2Temp = 0;
    double iP2TempVar = 0.0001;
    double iP2Scale;
    double iP2ScaleVar = 0.0004;

    // Tuning.
    double iMapMatchBeta = 1.0;
    double iMapMatchMinProb = 200;
    double iMapMatchMaxProb = 400;
    int32_t iUseMovedDetector = 1;
    double iLowPassThresholdDegrees = 0.5;
    double iLowPassBeta = 0.00001;
};
