// The inertial fusion's Kalman filters: measurement updates per second of
// the heading filter (4 states) and the speed and pitch filter (7 states,
// the accelerometer's longitudinal observation with its geometry), and a
// whole second of the gyroscope devices' pipeline (10 samples of each
// sensor, the pulse and the GPS epoch).
#include <benchmark/benchmark.h>

#include <cmath>

#include "positioning/PositioningData.h"
#include "positioning/fusion/Algorithm.h"
#include "positioning/fusion/HeadingAlgorithm.h"
#include "positioning/fusion/SpeedPitchFilter.h"

namespace {

void BM_HeadingFilterUpdate(benchmark::State& aState) {
    HeadingControlInput input;
    input.iValues[0] = 1.5;
    input.iValues[3] = 1;
    input.iValues[4] = 0;
    HeadingModel model;
    Euler euler;
    model.iIntegrator = &euler;
    model.iControl = &input;
    model.iProcessNoise.SetSize(4);
    model.iProcessNoise[0] = 0.01;
    SimpleState state(4);
    state.iX[2] = 1.658;
    for (int32_t i = 0; i < 4; ++i) state.SetDiagonal(i, 0.1);
    KalmanFilter filter(&state, &model);
    HeadingObs obs;
    obs.iVariance = 1;
    double t = 0;
    for (auto _ : aState) {
        t += 0.1;
        obs.iTime = t;
        obs.iValue = std::sin(t) * 0.1;
        benchmark::DoNotOptimize(filter.UpdateAt(obs));
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_HeadingFilterUpdate);

void BM_SpeedPitchFilterUpdate(benchmark::State& aState) {
    SpeedPitchControlInput input;
    input.Reset();
    input.iValues[2] = -9.81;
    SpeedPitchModel model;
    Euler euler;
    model.iIntegrator = &euler;
    model.iControl = &input;
    model.iProcessNoise.SetSize(7);
    for (int32_t i = 0; i < 7; ++i) model.iProcessNoise[i] = 1e-6;
    SimpleState state(7);
    for (int32_t i = 0; i < 7; ++i) state.SetDiagonal(i, 0.1);
    KalmanFilter filter(&state, &model);
    AccelGeometry geometry;
    SpeedObs3 along(&input, &geometry);
    along.iVariance = 0.0001;
    double t = 0;
    for (auto _ : aState) {
        t += 0.1;
        along.iTime = t;
        input.iValues[0] = std::sin(t);
        benchmark::DoNotOptimize(filter.UpdateAt(along));
    }
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_SpeedPitchFilterUpdate);

}  // namespace
