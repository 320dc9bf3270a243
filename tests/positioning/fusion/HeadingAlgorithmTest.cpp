// The heading algorithm on the engine's channels, fed a simulated drive: a
// yaw gyroscope whose zero rate is not the one assumed at the start, GPS
// headings once a second, the barometer's temperature and the speed and
// pitch algorithm's axis factor. It learns the gyroscope with GPS, keeps
// the heading through a minute without GPS within a few degrees (where the
// last GPS heading is off by the whole turn), and keeps to its rules on the
// way (waiting for the map-match hint, the axis factor's floor, the raised
// heading variance, headings published in 0..2 pi).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "positioning/PositioningData.h"
#include "positioning/fusion/HeadingAlgorithm.h"

namespace {

constexpr double KPi = 3.1415926535898;
constexpr double KVoltsPerCount = 3.0 / 4096;
constexpr double KLatency = 0.6;

// The channels a heading algorithm reads, as the drivers and the speed and
// pitch algorithm make them.
struct TChannels {
    TChannels() {
        data.iPpsStandardBuffer = Make<TPulseSample>(10);
        data.iGpsStandardBuffer = Make<TGpsChannelSample>(10);
        data.iXYGyroBuffer = Make<TSensorTriple>(100);
        data.iAltimeterBuffer = Make<TSensorTriple>(50);
        data.iSpeedPitchOutputBuffer = Make<TSpeedPitchOutput>(100);
    }
    ~TChannels() {
        delete data.iPpsStandardBuffer;
        delete data.iGpsStandardBuffer;
        delete data.iXYGyroBuffer;
        delete data.iAltimeterBuffer;
        delete data.iSpeedPitchOutputBuffer;
    }
    template <class T> static CSensorBuffer<T>* Make(int32_t aCapacity) {
        auto* buffer = new CSensorBuffer<T>;
        buffer->Create(aCapacity);
        return buffer;
    }
    TPositioningData data;
};

// A vehicle at 15 m/s whose yaw rate is aRate(t); a gyroscope with zero
// rate aZeroRate volts and the default scale.
struct TSimulation {
    explicit TSimulation(TChannels& aChannels) : iChannels(aChannels) {}

    double Rate(double aTime) const {
        if (aTime < 30) return 0;
        if (aTime < iOutageFrom) return 0.05 * std::sin(2 * KPi * (aTime - 30) / 40);
        return 0.02;
    }
    // One second of samples, then the pulse and the GPS epoch of second k;
    // the algorithm runs until it has nothing more to do.
    void Second(HeadingAlgorithm& aAlgorithm, int32_t aK, bool aGpsValid, double aAxisFactor = 1.0) {
        TPositioningData& d = iChannels.data;
        for (int32_t i = 1; i <= 10; ++i) {
            const double t = aK - 1 + i / 10.0;
            iHeading += Rate(t - 0.05) * 0.1;
            TSensorTriple gyro{};
            gyro.iTime = t - KLatency;  // the sensor clock runs behind
            gyro.iAxes[0] = {(iZeroRate + Rate(t) / (95 * KPi / 180)) / KVoltsPerCount, 1};
            gyro.iAxes[1] = {1000, 1};
            d.iXYGyroBuffer->Push(gyro);
            // The speed and pitch algorithm's output follows each gyro
            // sample; the barometer reads twice a second.
            d.iSpeedPitchOutputBuffer->Push(TSpeedPitchOutput{t - KLatency + 0.01, 15, 0, aAxisFactor});
            if (i == 3 || i == 8) {
                TSensorTriple baro{};
                baro.iTime = t - KLatency + 0.03;
                baro.iAxes[2] = {25.0, 1};
                d.iAltimeterBuffer->Push(baro);
            }
        }
        d.iPpsStandardBuffer->Push(TPulseSample{double(aK)});
        TGpsChannelSample gps{};
        gps.iTime = aK + 0.05;
        gps.iPositionValid = aGpsValid ? 1 : 0;
        gps.iSpeed = 15;
        gps.iHeading = std::fmod(iHeading + 4 * KPi, 2 * KPi);
        gps.iReceiverStatus1 = aGpsValid ? 1 : 11;
        gps.iReceiverStatus2 = aGpsValid ? 1 : 0;
        d.iGpsStandardBuffer->Push(gps);
        for (int32_t pass = 0; pass < 5 && aAlgorithm.Process(); ++pass) {}
    }

    TChannels& iChannels;
    double iHeading = 1.0;
    double iZeroRate = 1.52;
    double iOutageFrom = 1e9;
};

double Degrees(double aRadians) { return aRadians * 180 / KPi; }

TEST(HeadingAlgorithm, LearnsTheGyroscopeAndKeepsTheHeadingThroughAnOutage) {
    TChannels channels;
    HeadingAlgorithm algorithm(&channels.data);
    ASSERT_NE(channels.data.iHeadingOutputBuffer, nullptr);
    TSimulation drive(channels);
    drive.iOutageFrom = 220;
    std::vector<int32_t> states;
    int32_t k = 1;
    for (; k < 220; ++k) {
        drive.Second(algorithm, k, true);
        states.push_back(algorithm.CalibrationState());
    }
    // Waiting, learning, then calibrated.
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(algorithm.CalibrationState(), 2);
    EXPECT_EQ(channels.data.iHeadingCalibration.iCalibrated, 1);
    EXPECT_EQ(channels.data.iHeadingCalibration.iValid, 1);
    const auto first2 = std::find(states.begin(), states.end(), 2) - states.begin();
    const auto first1 = std::find(states.begin(), states.end(), 1) - states.begin();
    EXPECT_EQ(first2 - first1, 91) << "91 good epochs of learning";
    EXPECT_NEAR(algorithm.FilterState().iX[1], 1.52, 0.002) << "the learned zero rate";
    const double atOutage = drive.iHeading;

    // A minute without GPS while the road bends by 1.2 rad. The
    // dead-reckoned heading starts from the filter's, with its variance,
    // and grows more uncertain second by second through the heading model,
    // as the filter's own does between GPS updates.
    const double variance = algorithm.FilterState().GetDiagonal(0);
    drive.Second(algorithm, k++, false);
    EXPECT_EQ(algorithm.CalibrationState(), 3);
    double previous = algorithm.DeadReckoningState().GetDiagonal(0);
    EXPECT_GE(previous, variance);
    for (; k < 280; ++k) {
        drive.Second(algorithm, k, false);
        const double now = algorithm.DeadReckoningState().GetDiagonal(0);
        EXPECT_GT(now, previous) << "second " << k;
        previous = now;
    }
    EXPECT_GT(previous, variance + 0.1) << "a minute's uncertainty";
    EXPECT_EQ(algorithm.CalibrationState(), 3);
    THeadingOutput last{};
    ASSERT_TRUE(channels.data.iHeadingOutputBuffer->Latest(last));
    const double error = std::fabs(WrapAngle(last.iHeading - drive.iHeading));
    const double frozen = std::fabs(WrapAngle(atOutage - drive.iHeading));
    std::cout << "after 60 s without GPS: heading error " << Degrees(error) << " degrees; the last GPS heading is "
              << Degrees(frozen) << " degrees off\n";
    EXPECT_LT(Degrees(error), 3.0);
    EXPECT_GT(Degrees(frozen), 60.0);
    // GPS back: five good epochs, then GPS-aided again.
    for (int32_t i = 0; i < 7; ++i, ++k) drive.Second(algorithm, k, true);
    EXPECT_EQ(algorithm.CalibrationState(), 2);
}

TEST(HeadingAlgorithm, RulesOnTheWay) {
    TChannels channels;
    HeadingAlgorithm algorithm(&channels.data);
    TSimulation drive(channels);
    int32_t k = 1;
    for (; k < 40; ++k) drive.Second(algorithm, k, true);
    ASSERT_EQ(algorithm.CalibrationState(), 1);

    // After an epoch the algorithm waits for the map-match hint or the next
    // pulse before it touches a sample.
    TPositioningData& d = channels.data;
    TSensorTriple gyro{};
    gyro.iTime = k - 1 - KLatency + 0.05;
    d.iXYGyroBuffer->Push(gyro);
    EXPECT_EQ(algorithm.Process(), 0);

    // A tiny negative axis factor is taken as +0.001.
    drive.Second(algorithm, k++, true, -0.0005);
    drive.Second(algorithm, k++, true, -0.0005);
    EXPECT_DOUBLE_EQ(algorithm.AxisFactor(), 0.001);
    drive.Second(algorithm, k++, true);
    EXPECT_DOUBLE_EQ(algorithm.AxisFactor(), 1.0);

    // A GPS heading 0.6 rad away: the heading's variance is raised to 10
    // first, so the filter moves by 10/11 of the difference and 1/11 of it
    // is left.
    drive.iHeading = algorithm.FilterState().iX[0] + 0.6;
    drive.Second(algorithm, k++, true);
    EXPECT_NEAR(WrapAngle(drive.iHeading - algorithm.FilterState().iX[0]), 0.6 / 11, 0.01);

    // Every heading published lies in 0..2 pi.
    for (int32_t i = 0; i < 30; ++i, ++k) {
        drive.iHeading = -3.0 + i * 0.2;
        drive.Second(algorithm, k, true);
        THeadingOutput out{};
        ASSERT_TRUE(d.iHeadingOutputBuffer->Latest(out));
        EXPECT_GE(out.iHeading, 0);
        EXPECT_LT(out.iHeading, 2 * KPi);
        EXPECT_LE(std::fabs(algorithm.FilterState().iX[0]), KPi);
    }
}

TEST(HeadingAlgorithm, ADeviceMovedInItsHolderAsksForAReset) {
    TChannels channels;
    HeadingAlgorithm algorithm(&channels.data);
    TSimulation drive(channels);
    for (int32_t k = 1; k < 10; ++k) drive.Second(algorithm, k, true);
    EXPECT_EQ(channels.data.iResetRequest, 0);
    // The second axis jumps by 500 counts from sample to sample.
    for (int32_t i = 0; i < 8; ++i) {
        TSensorTriple gyro{};
        gyro.iTime = 10 + i * 0.1;
        gyro.iAxes[0] = {2075, 1};
        gyro.iAxes[1] = {i % 2 ? 1500.0 : 1000.0, 1};
        channels.data.iXYGyroBuffer->Push(gyro);
    }
    algorithm.Process();
    EXPECT_EQ(channels.data.iResetRequest, 1);
    EXPECT_EQ(channels.data.iResetArgument, 0);
    EXPECT_EQ(channels.data.iDiagnostics.iMovement.iDetected, 1);
    // Undocked, nothing runs.
    channels.data.iResetRequest = 0;
    channels.data.iDocked = 0;
    EXPECT_EQ(algorithm.Process(), 0);
}

} // namespace
