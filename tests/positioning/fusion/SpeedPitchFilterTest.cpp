// The speed and pitch filter's pieces: the accelerometer geometry (a level,
// well-mounted device at rest sees exactly gravity; its derivatives agree
// with finite differences at arbitrary angles), the observations' updates,
// the model's propagation of a climbing car, the vertical-gyro
// observation, and the altitude-error estimator on steady and jumping
// barometric altitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "positioning/fusion/SpeedPitchFilter.h"

namespace {

SimpleState MainState() {
    SimpleState state(7);
    for (int32_t i = 0; i < 7; ++i) state.SetDiagonal(i, 0.01);
    return state;
}

TEST(SpeedPitchFilter, ALevelDeviceAtRestSeesGravity) {
    SpeedPitchControlInput input;
    input.Reset();
    input.iValues[0] = 0;
    input.iValues[1] = 0;
    input.iValues[2] = -KGravity;
    AccelGeometry geometry;
    SimpleState state = MainState();
    geometry.Evaluate(state, input.iValues);
    EXPECT_NEAR(geometry.iGravity.iValue, 0, 1e-12);
    for (double d : geometry.iGravity.iDerivative) EXPECT_NEAR(d, 0, 1e-12);
    // The gravity observation changes nothing.
    SpeedPitchModel model;
    KalmanFilter filter(&state, &model);
    SpeedObs2 gravity(&input, &geometry);
    gravity.iVariance = 0.01;
    const SimpleState before = state;
    ASSERT_EQ(filter.Update(gravity), 1);
    for (int32_t i = 0; i < 7; ++i) EXPECT_NEAR(state.iX[i], before.iX[i], 1e-15) << i;
    for (int32_t i = 0; i < state.iP.iCount; ++i) EXPECT_NEAR(state.iP[i], before.iP[i], 1e-15) << i;

    // Pushed forward at 2 m/s^2: C = 2 and the innovation is x6 - 2.
    input.iValues[0] = 2;
    state.iX[EAcceleration] = 0.5;
    SpeedObs3 along(&input, &geometry);
    Vector y, s;
    along.Innovation(state, y, s);
    EXPECT_NEAR(geometry.iLongitudinal.iValue, 2, 1e-12);
    EXPECT_NEAR(y[0], 0.5 - 2, 1e-12);
    // The update draws the acceleration towards 2.
    ASSERT_EQ(filter.Update(along), 1);
    EXPECT_GT(state.iX[EAcceleration], 0.5);
    EXPECT_LT(state.iX[EAcceleration], 2.0);
}

TEST(SpeedPitchFilter, GeometryDerivativesAgreeWithFiniteDifferences) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> angle(-0.4, 0.4), accel(-10, 10);
    for (int32_t trial = 0; trial < 20; ++trial) {
        SimpleState state = MainState();
        for (int32_t k = ERoadPitch; k <= EMountRoll; ++k) state.iX[k] = angle(random);
        const double a[3] = {accel(random), accel(random), accel(random)};
        AccelGeometry at;
        at.Evaluate(state, a);
        for (int32_t k = 0; k < 4; ++k) {
            const double h = 1e-6;
            SimpleState plus = state, minus = state;
            plus.iX[ERoadPitch + k] += h;
            minus.iX[ERoadPitch + k] -= h;
            AccelGeometry p, m;
            p.Evaluate(plus, a);
            m.Evaluate(minus, a);
            const double gravity = (p.iGravity.iValue - m.iGravity.iValue) / (2 * h);
            const double along = (p.iLongitudinal.iValue - m.iLongitudinal.iValue) / (2 * h);
            const double across = (p.iLateral.iValue - m.iLateral.iValue) / (2 * h);
            EXPECT_NEAR(at.iGravity.iDerivative[k], gravity, 1e-5) << trial << " " << k;
            EXPECT_NEAR(at.iLongitudinal.iDerivative[k], along, 1e-5) << trial << " " << k;
            if (k >= 2) EXPECT_NEAR(at.iLateral.iDerivative[k], across, 1e-5) << trial << " " << k;
        }
    }
}

TEST(SpeedPitchFilter, AClimbingCarAndItsObservations) {
    SpeedPitchControlInput input;
    input.Reset();
    SpeedPitchModel model;
    Euler euler;
    model.iIntegrator = &euler;
    model.iControl = &input;
    model.iProcessNoise.SetSize(7);
    SimpleState state = MainState();
    state.iX[ESpeed] = 20;
    state.iX[ERoadPitch] = 0.05;
    state.iX[EAcceleration] = 1;
    model.Propagate(1.0, state);
    EXPECT_DOUBLE_EQ(state.iX[ESpeed], 21);
    EXPECT_NEAR(state.iX[EAltitude], 20 * std::tan(0.05), 1e-12);
    // Speed and altitude cross-covary after the step through the pitch.
    EXPECT_GT(state.Covariance(EAltitude, ERoadPitch), 0);
    EXPECT_GT(state.Covariance(ESpeed, EAcceleration), 0);

    KalmanFilter filter(&state, &model);
    SpeedObs speed;
    speed.iTime = 1.0;
    speed.iValue = 22;
    speed.iVariance = SigmaToVariance(2.0);
    const double p00 = state.GetDiagonal(ESpeed);
    ASSERT_EQ(filter.UpdateAt(speed), 1);
    EXPECT_NEAR(state.iX[ESpeed], 21 + p00 / (p00 + 4) * 1, 1e-9);
    AltitudeObs altitude;
    altitude.iTime = 1.0;
    altitude.iValue = 0;
    altitude.iVariance = 4;
    ASSERT_EQ(filter.UpdateAt(altitude), 1);
    EXPECT_LT(state.iX[EAltitude], 20 * std::tan(0.05));
    EXPECT_TRUE(CovarianceLooksValid(state.iP));

    // The vertical gyro: z - y0 - y1 w, row (1, w).
    VerticalGyroControlInput temperature;
    temperature.iTemperatureDifference = 2;
    VerticalGyroModel gyroModel;
    SimpleState gyroState(2);
    gyroState.SetDiagonal(0, SigmaToVariance(0.1));
    gyroState.SetDiagonal(1, 4e-6);
    KalmanFilter gyroFilter(&gyroState, &gyroModel);
    VerticalGyroMeasurementObs gyro(&temperature);
    gyro.iValue = 0.05;
    gyro.iVariance = SigmaToVariance(0.02);
    Vector y, s;
    gyro.Innovation(gyroState, y, s);
    EXPECT_DOUBLE_EQ(y[0], 0.05);
    EXPECT_NEAR(s[0], 0.01 + 4 * 4e-6 + 0.0004, 1e-12);
    ASSERT_EQ(gyroFilter.Update(gyro), 1);
    EXPECT_GT(gyroState.iX[0], 0.04);
}

TEST(SpeedPitchFilter, AltitudeErrorEstimator) {
    AltitudeErrorEstimator estimator;
    estimator.SetUp({});
    // The first estimate works on a window of one sample.
    estimator.AddSample(1, 100, 10);
    EXPECT_EQ(estimator.WindowLength(), 1);
    EXPECT_EQ(estimator.Estimate(), 0);
    // A level road with the barometer's noise: the accepted altitudes stay
    // within a metre of the measurements, so the error is 0.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    for (int32_t t = 2; t < 40; ++t) {
        const double measured = 100 + noise(random);
        estimator.AddSample(t, measured, 10);
        EXPECT_EQ(estimator.Estimate(), 0) << t;
        EXPECT_LE(std::fabs(estimator.AcceptedAltitude() - measured), 1.0) << t;
    }
    // A jump of 30 m in the barometer is not taken as it is: the accepted
    // altitude follows the trend and the error estimate rises.
    estimator.AddSample(40, 130, 10);
    const double error = estimator.Estimate();
    EXPECT_LT(std::fabs(estimator.AcceptedAltitude() - 100), 5.0);
    EXPECT_GT(error, 1.0);
    // Two samples at one time give no velocity, and no number is lost.
    estimator.AddSample(40, 150, 10);
    EXPECT_TRUE(std::isfinite(estimator.Estimate()));
    EXPECT_TRUE(std::isfinite(estimator.AcceptedAltitude()));
}

} // namespace
