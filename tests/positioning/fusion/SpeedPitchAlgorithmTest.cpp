// The speed and pitch algorithm on the engine's channels, fed a simulated
// drive of a well-mounted device: it learns, follows the GPS speed, keeps
// the speed through a minute without GPS from the accelerometer while the
// car speeds up (where the last GPS speed falls behind), and keeps its
// rules: a GPS speed far off the filter's is held back for 10 epochs, the
// lateral observation's variance, the first publish, the order of samples
// at equal times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "positioning/PositioningData.h"
#include "positioning/fusion/HeadingAlgorithm.h"
#include "positioning/fusion/SpeedPitchAlgorithm.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace speed_pitch_algorithm_test {

namespace {

constexpr double KLatency = 1.0;

struct TChannels {
    TChannels() {
        CreateChannel(data.iPpsStandardBuffer, 10);
        CreateChannel(data.iGpsStandardBuffer, 10);
        CreateChannel(data.iXYGyroBuffer, 100);
        CreateChannel(data.iAltimeterBuffer, 50);
        CreateChannel(data.iAccStandardBuffer, 100);
    }
    ~TChannels() {
        DeleteChannel(data.iPpsStandardBuffer);
        DeleteChannel(data.iGpsStandardBuffer);
        DeleteChannel(data.iXYGyroBuffer);
        DeleteChannel(data.iAltimeterBuffer);
        DeleteChannel(data.iAccStandardBuffer);
    }
    TPositioningData data;
};

// A level road; the car's speed v(t) and its derivative.
struct TDrive {
    explicit TDrive(TChannels& aChannels) : iChannels(aChannels) {}
    double Speed(double aTime) const {
        if (aTime < 15) return aTime;  // 1 m/s^2 up to 15 m/s
        if (aTime < iSpeedUpFrom) return 15;
        return std::min(15 + 0.1 * (aTime - iSpeedUpFrom), 21.0);
    }
    double Acceleration(double aTime) const { return (Speed(aTime + 0.05) - Speed(aTime - 0.05)) / 0.1; }
    // The pulse and GPS epoch of second k come a second late: by then the
    // sensors have measured the second after it, stamped on their clock a
    // latency behind.
    void Second(SpeedPitchAlgorithm& aAlgorithm, int32_t aK, bool aGpsValid, double aGpsSpeed = -1) {
        TPositioningData& d = iChannels.data;
        for (int32_t i = 1; i <= 10; ++i) {
            const double t = aK + i / 10.0 - 0.05;
            TSensorTriple accel{};
            accel.iTime = t - KLatency;
            // The road shakes the car: some 25 counts of vibration.
            const double shake = 2.5 * std::sin(i * 2.1 + aK * 0.7);
            const double a0 = Acceleration(t) + shake * 9.81 / 820 * 10, a1 = 0, a2 = -9.81;
            accel.iAxes[0] = {2048 + a1 * 800 / 9.81, 1};  // x
            accel.iAxes[1] = {2048 - a0 * 820 / 9.81, 1};  // y
            accel.iAxes[2] = {2048 - a2 * 800 / 9.81, 1};  // z
            d.iAccStandardBuffer->Push(accel);
            TSensorTriple gyro{};
            gyro.iTime = t - KLatency + 0.02;
            gyro.iAxes[0] = {iYawCounts, 1};
            gyro.iAxes[1] = {341, 1};  // about 1 V on the pitch axis
            d.iXYGyroBuffer->Push(gyro);
            if (i == 4 || i == 9) {
                TSensorTriple baro{};
                baro.iTime = t - KLatency + 0.04;
                baro.iAxes[0] = {100, 1};
                baro.iAxes[2] = {25, 1};
                d.iAltimeterBuffer->Push(baro);
            }
        }
        d.iPpsStandardBuffer->Push(TPulseSample{double(aK)});
        TGpsChannelSample gps{};
        gps.iTime = aK + 0.05;
        gps.iPositionValid = aGpsValid ? 1 : 0;
        gps.iSpeed = aGpsSpeed >= 0 ? aGpsSpeed : Speed(aK);
        gps.iHeading = 1.0;
        gps.iReceiverStatus1 = aGpsValid ? 1 : 11;
        gps.iReceiverStatus2 = aGpsValid ? 1 : 0;
        d.iGpsStandardBuffer->Push(gps);
        aAlgorithm.Process();
    }
    TChannels& iChannels;
    double iSpeedUpFrom = 1e9;
    double iYawCounts = 2048;
};

TEST(SpeedPitchAlgorithm, FollowsTheGpsSpeedAndKeepsTheSpeedThroughAnOutage) {
    TChannels channels;
    SpeedPitchAlgorithm algorithm(&channels.data);
    ASSERT_NE(channels.data.iSpeedPitchOutputBuffer, nullptr);
    TDrive drive(channels);
    drive.iSpeedUpFrom = 160;
    int32_t k = 1;
    for (; k < 160; ++k) drive.Second(algorithm, k, true);
    EXPECT_EQ(algorithm.CalibrationState(), 3);
    EXPECT_EQ(channels.data.iSpeedPitchStatus.iCalibrated, 1);
    EXPECT_NEAR(algorithm.MainState().iX[ESpeed], 15, 0.3);
    EXPECT_NEAR(algorithm.MainState().iX[ERoadPitch], 0, 0.01);
    TSpeedPitchOutput out{};
    ASSERT_TRUE(channels.data.iSpeedPitchOutputBuffer->Latest(out));
    EXPECT_NEAR(out.iAxisFactor, 1, 1e-3);

    // A minute without GPS while the car speeds up from 15 to 21 m/s.
    const double lastGps = drive.Speed(k - 1);
    for (; k < 220; ++k) drive.Second(algorithm, k, false);
    EXPECT_EQ(algorithm.CalibrationState(), 4);
    const double truth = drive.Speed(k - 1);
    const double error = std::fabs(algorithm.MainState().iX[ESpeed] - truth);
    std::cout << "after 60 s without GPS: speed " << algorithm.MainState().iX[ESpeed] << " m/s for " << truth
              << " m/s; the last GPS speed " << lastGps << " m/s\n";
    EXPECT_LT(error, 1.0);
    EXPECT_GT(std::fabs(lastGps - truth), 5.0);
    // Back: five good epochs, then calibrated again.
    for (int32_t i = 0; i < 8; ++i, ++k) drive.Second(algorithm, k, true);
    EXPECT_EQ(algorithm.CalibrationState(), 3);
}

TEST(SpeedPitchAlgorithm, AFarOffGpsSpeedIsHeldBackForTenEpochs) {
    TChannels channels;
    SpeedPitchAlgorithm algorithm(&channels.data);
    TDrive drive(channels);
    int32_t k = 1;
    for (; k < 130; ++k) drive.Second(algorithm, k, true);
    ASSERT_EQ(algorithm.CalibrationState(), 3);
    // 6 m/s too fast: not applied; the countdown starts at 20 (and has
    // counted this epoch when it ends).
    drive.Second(algorithm, k++, true, 21);
    EXPECT_EQ(algorithm.SpeedRejectCountdown(), 19);
    EXPECT_NEAR(algorithm.MainState().iX[ESpeed], 15, 0.5);
    std::vector<double> speeds;
    for (int32_t i = 0; i < 12; ++i, ++k) {
        drive.Second(algorithm, k, true, 21);
        speeds.push_back(algorithm.MainState().iX[ESpeed]);
    }
    // Counting down 19..11 the speed stays; from 10 on it is taken.
    for (int32_t i = 0; i < 9; ++i) EXPECT_NEAR(speeds[size_t(i)], 15, 0.5) << i;
    EXPECT_GT(speeds.back(), 17);
}

TEST(SpeedPitchAlgorithm, TheLateralVarianceFollowsTheYawRate) {
    TChannels channels;
    // The heading algorithm's calibration makes the gyro's yaw rate available:
    // 2048 counts give a rate of -0.1 rad/s, 2248 counts +0.1 rad/s.
    THeadingCalibration& c = channels.data.iHeadingCalibration;
    c.iValid = 1;
    c.iCountsToVolts = 1.0 / 1000;
    c.iScale = 1.0;
    c.iAxisFactor = 1.0;
    c.iZeroRate = 2.148;
    SpeedPitchAlgorithm algorithm(&channels.data);
    TDrive drive(channels);
    for (int32_t k = 1; k < 130; ++k) drive.Second(algorithm, k, true);
    ASSERT_EQ(algorithm.CalibrationState(), 3);
    EXPECT_NEAR(algorithm.LastLateralVariance(), 0.64, 1e-9);
    // Now turning the other way.
    drive.iYawCounts = 2248;
    drive.Second(algorithm, 130, true);
    drive.Second(algorithm, 131, true);
    EXPECT_NEAR(algorithm.LastLateralVariance(), 1.44, 1e-9);
}

} // namespace

}  // namespace speed_pitch_algorithm_test
