// The two filters of the speed and pitch algorithm. The main one estimates
// speed along the road, altitude, road pitch, the three angles at which
// the device sits in its holder and the longitudinal acceleration, from GPS
// speed, pressure altitude, a three-axis accelerometer and the gyroscope;
// the second learns the zero rate and temperature coefficient of the
// gyroscope's pitch axis. Also here: the accelerometer geometry the three
// accelerometer observations share, and the estimator of the barometric
// altitude's error that sets the altitude noise.
#pragma once
#include <cstdint>
#include <vector>

#include "positioning/fusion/Kalman.h"

// Main state elements.
enum ESpeedPitchState : int32_t {
    ESpeed = 0,         // m/s along the road
    EAltitude = 1,      // m
    ERoadPitch = 2,     // theta, rad
    EMountPitch = 3,    // alpha, rad
    EMountYaw = 4,      // psi, rad
    EMountRoll = 5,     // phi, rad
    EAcceleration = 6,  // m/s^2 along the road
};

constexpr double KGravity = 9.81;

// A standard deviation as the filters use it: (sigma + 1e-15) squared.
inline double SigmaToVariance(double aSigma) { return (aSigma + 1e-15) * (aSigma + 1e-15); }

class SpeedPitchControlInput : public ControlInput {
public:
    SpeedPitchControlInput();
    ~SpeedPitchControlInput() override;
    void Reset();
    // 0..2 the calibrated accelerations from the sensor's y, x and z axes
    // (m/s^2), 5 the stillness flag, 7 the pitch-rate residual (V).
    double* iValues;
};

class VerticalGyroControlInput : public ControlInput {
public:
    double iTemperatureDifference = 0;  // degrees since the first pressure sample
};

class SpeedPitchModel : public DynamicalModel {
public:
    void Derivative(Vector& aOut, double aTime, const State& aState) override;

protected:
    void BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) override;
};

class VerticalGyroModel : public DynamicalModel {
public:
    VerticalGyroModel();
    void Derivative(Vector& aOut, double aTime, const State& aState) override;

protected:
    void BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) override;
};

// The accelerometer seen through the road pitch and the mounting angles:
// the vertical, longitudinal and lateral components and their exact
// partial derivatives with respect to x2..x5.
class AccelGeometry {
public:
    struct TTerm {
        double iValue = 0;
        double iDerivative[4] = {};  // d/dtheta, d/dalpha, d/dpsi, d/dphi
    };
    // Gravity residual G = V / cos(theta) + g, longitudinal C and lateral T
    // for the state and the accelerations a.
    void Evaluate(const State& aState, const double aAccel[3]);
    TTerm iGravity;
    TTerm iLongitudinal;
    TTerm iLateral;
};

// z - x[element]: one element of the state measured directly.
class DirectObs : public KalmanObs {
public:
    explicit DirectObs(int32_t aElement) : iElement(aElement) {}
    void Innovation(const State& aState, Vector& aY, Vector& aS) override;
    void ObservationMatrix(Matrix& aOut, const State& aState) override;

private:
    int32_t iElement;
};

// The GPS speed, or 0 for a vehicle at rest.
class SpeedObs : public DirectObs {
public:
    SpeedObs() : DirectObs(ESpeed) {}
};

class AltitudeObs : public DirectObs {
public:
    AltitudeObs() : DirectObs(EAltitude) {}
};

// The accelerometer observations: gravity (SpeedObs2), along the road
// (SpeedObs3) and across it (Speedobs4, whose value holds the negated yaw
// rate and which needs the speed).
class AccelObs : public KalmanObs {
public:
    AccelObs(SpeedPitchControlInput* aInput, AccelGeometry* aGeometry) : iInput(aInput), iGeometry(aGeometry) {}
    void Innovation(const State& aState, Vector& aY, Vector& aS) override;
    void ObservationMatrix(Matrix& aOut, const State& aState) override;

protected:
    virtual double Residual(const State& aState) const = 0;
    virtual void Row(Matrix& aOut) const = 0;
    SpeedPitchControlInput* iInput;
    AccelGeometry* iGeometry;
};

class SpeedObs2 : public AccelObs {
public:
    using AccelObs::AccelObs;

protected:
    double Residual(const State& aState) const override;
    void Row(Matrix& aOut) const override;
};

class SpeedObs3 : public AccelObs {
public:
    using AccelObs::AccelObs;

protected:
    double Residual(const State& aState) const override;
    void Row(Matrix& aOut) const override;
};

class Speedobs4 : public AccelObs {
public:
    using AccelObs::AccelObs;
    double iSpeed = 0;

protected:
    double Residual(const State& aState) const override;
    void Row(Matrix& aOut) const override;
};

// z - y0 - y1 w on the vertical-gyro state.
class VerticalGyroMeasurementObs : public KalmanObs {
public:
    explicit VerticalGyroMeasurementObs(VerticalGyroControlInput* aInput) : iInput(aInput) {}
    void Innovation(const State& aState, Vector& aY, Vector& aS) override;
    void ObservationMatrix(Matrix& aOut, const State& aState) override;

private:
    VerticalGyroControlInput* iInput;
};

// Estimates how far the barometric altitude strays: vertical velocities in
// an adaptive window, outliers replaced by the window's trend, and the mean
// of the recent departures beyond the altitude error.
class AltitudeErrorEstimator {
public:
    struct TTuning {
        int32_t iMinSamples = 4;
        int32_t iSaveSamples = 5;
        double iVerticalVelocityScale = 1.5;
        double iVerticalVelocityDenominator = 35.0;
        double iAltitudeError = 1.0;
        double iAltitudeScale = 0.95;
    };
    void SetUp(const TTuning& aTuning);
    void AddSample(double aTime, double aAltitude, double aSpeed);
    double Estimate();

    double AcceptedAltitude() const { return iAltitude; }
    int32_t WindowLength() const { return iWindow; }
    // The time between the last two samples.
    double LastInterval() const { return iDt; }

private:
    void MeanAndSpread(double& aMean, double& aSpread) const;

    TTuning iTuning;
    int32_t iWindowMax = 5;
    int32_t iWindow = 0;
    std::vector<double> iVelocities;
    std::vector<double> iErrors;
    int32_t iVelocityAt = 0;
    int32_t iErrorAt = 0;
    double iSpeed = 0, iPreviousSpeed = 0;
    double iAltitude = 0, iPreviousAltitude = 0;
    double iPreviousTime = 0, iDt = 0;
    double iSmallDifference = 0;
    bool iSeeded = false;
};
