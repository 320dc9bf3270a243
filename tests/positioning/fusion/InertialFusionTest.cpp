// The three fusion algorithms of the gyroscope, barometer and accelerometer
// devices together (sensor masks 0xCB and 0x10C3), fed a simulated drive
// along a winding road near Monaco with a one-minute tunnel: through the
// tunnel the output fixes are sensor positions, and the position at its
// end is compared with the truth, with the last GPS fix (pure GPS stops)
// and with a straight line from the tunnel's mouth. The position
// algorithm's own rules: the synthetic pulse for a GPS sample without one,
// waiting for the map-match hint, the turn sum, the failed catch-up and
// the held position of a standing car.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "positioning/Geodesy.h"
#include "positioning/PositioningData.h"
#include "positioning/fusion/Algorithm.h"
#include "positioning/fusion/HeadingAlgorithm.h"
#include "positioning/fusion/PositionAlgorithm.h"
#include "positioning/fusion/SpeedPitchAlgorithm.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace inertial_fusion_test {

namespace {

constexpr double KPi = 3.1415926535898;
const double KLat0 = 43.73 * KPi / 180, KLon0 = 7.42 * KPi / 180;

struct TChannels {
    TChannels() {
        CreateChannel(data.iPpsStandardBuffer, 10);
        CreateChannel(data.iGpsStandardBuffer, 10);
        CreateChannel(data.iXYGyroBuffer, 100);
        CreateChannel(data.iAltimeterBuffer, 50);
        CreateChannel(data.iAccStandardBuffer, 100);
        data.iInputFix.Clear();
        data.iOutputFix.Clear();
    }
    ~TChannels() {
        DeleteChannel(data.iHeadingOutputBuffer);
        DeleteChannel(data.iSpeedPitchOutputBuffer);
        DeleteChannel(data.iPpsStandardBuffer);
        DeleteChannel(data.iGpsStandardBuffer);
        DeleteChannel(data.iXYGyroBuffer);
        DeleteChannel(data.iAltimeterBuffer);
        DeleteChannel(data.iAccStandardBuffer);
    }
    TPositioningData data;
};

// A car at 12 m/s on a road that winds; positions in metres north and east
// of a point near Monaco, integrated finely.
struct TRoad {
    // Straight, then winding, then (from 250 s, into the tunnel) a long bend.
    static double Rate(double aTime) {
        if (aTime < 20) return 0;
        if (aTime < 250) return 0.03 * std::sin(2 * KPi * (aTime - 20) / 50);
        return 0.015;
    }
    double Speed(double aTime) const { return aTime >= iStopFrom && aTime < iStopFrom + iStopLength ? 0 : KSpeed; }
    struct TPose {
        double iNorth, iEast, iHeading;
    };
    TPose At(double aTime) {
        while (iTime + 0.01 <= aTime) Step(0.01);
        if (aTime > iTime) Step(aTime - iTime);
        return iPose;
    }
    void Step(double aDt) {
        const double v = Speed(iTime + aDt / 2);
        if (v > 0) iPose.iHeading += Rate(iTime + aDt / 2) * aDt;
        iPose.iNorth += v * aDt * std::cos(iPose.iHeading);
        iPose.iEast += v * aDt * std::sin(iPose.iHeading);
        iTime += aDt;
    }
    static constexpr double KSpeed = 12;
    double iStopFrom = 1e9, iStopLength = 0;
    double iTime = 0;
    TPose iPose{0, 0, 0.5};
};

int32_t NorthToNmea(double aNorth) {
    SetReferenceLatitude(KLat0);
    return RadToNmea(KLat0 + aNorth / MeridianRadius());
}
int32_t EastToNmea(double aEast) {
    SetReferenceLatitude(KLat0);
    return RadToNmea(KLon0 + aEast / ParallelRadius());
}
int32_t NorthToE5(double aNorth) {
    SetReferenceLatitude(KLat0);
    return int32_t(std::lround((KLat0 + aNorth / MeridianRadius()) * 180 / KPi * 100000));
}
int32_t EastToE5(double aEast) {
    SetReferenceLatitude(KLat0);
    return int32_t(std::lround((KLon0 + aEast / ParallelRadius()) * 180 / KPi * 100000));
}
double MetresBetween(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2) {
    double d = 0, bearing = 0;
    DistanceAndBearing(aLon1, aLat1, aLon2, aLat2, d, bearing);
    return d;
}

// The pipeline of mask 0xCB on the channels, run tick by tick as the
// engine runs it: the algorithms in order until none asks for another pass.
struct TPipeline {
    explicit TPipeline(TChannels& aChannels) : iChannels(aChannels) {
        EAlgorithm kinds[3];
        const int32_t n = AlgorithmSetForMask(0xCB, kinds);
        EXPECT_EQ(n, 3);
        for (int32_t i = 0; i < n; ++i) iAlgorithms.emplace_back(CreateAlgorithm(kinds[i], &aChannels.data));
        for (auto& a : iAlgorithms) EXPECT_NE(a, nullptr);
    }
    void Tick() {
        for (int32_t pass = 0; pass < 4; ++pass) {
            int32_t again = 0;
            for (auto& a : iAlgorithms)
                if (a) again |= a->Process();
            if (!again) break;
        }
        iChannels.data.iHint.iNew = 0;
    }
    PositionAlgorithm& Position() { return *static_cast<PositionAlgorithm*>(iAlgorithms[2].get()); }
    TChannels& iChannels;
    std::vector<std::unique_ptr<Algorithm>> iAlgorithms;
};

// One second of the drive: the sensors' samples of the second after pulse
// k (stamped on their clock, which runs a second behind), the pulse, the
// GPS epoch and, with aHints, the map matcher's hint of the road ahead.
void DriveSecond(TChannels& aChannels, TPipeline& aPipeline, TRoad& aRoad, int32_t aK, bool aGps, bool aHints) {
    TPositioningData& d = aChannels.data;
    for (int32_t i = 1; i <= 10; ++i) {
        const double t = aK + i / 10.0 - 0.05;
        const double v = aRoad.Speed(t);
        const double rate = v > 0 ? TRoad::Rate(t) : 0;
        // A moving car shakes; a standing one is still.
        const double shake = v > 0 ? 2.5 * std::sin(i * 2.1 + aK * 0.7) : 0;
        TSensorTriple accel{};
        accel.iTime = t - 1.0;
        accel.iAxes[0] = {2048 + v * rate * 800 / 9.81, 1};
        accel.iAxes[1] = {2048 - shake * 10, 1};
        accel.iAxes[2] = {2048 + 800, 1};
        d.iAccStandardBuffer->Push(accel);
        TSensorTriple gyro{};
        gyro.iTime = t - 1.0 + 0.02;
        gyro.iAxes[0] = {(1.52 + rate / (95 * KPi / 180)) * 4096 / 3, 1};
        gyro.iAxes[1] = {341, 1};
        d.iXYGyroBuffer->Push(gyro);
        if (i == 4 || i == 9) {
            TSensorTriple baro{};
            baro.iTime = t - 1.0 + 0.04;
            baro.iAxes[0] = {100, 1};
            baro.iAxes[2] = {25, 1};
            d.iAltimeterBuffer->Push(baro);
        }
    }
    const TRoad::TPose pose = aRoad.At(aK);
    d.iPpsStandardBuffer->Push(TPulseSample{double(aK)});
    TGpsChannelSample gps{};
    gps.iTime = aK + 0.05;
    gps.iPositionValid = aGps ? 1 : 0;
    gps.iSpeed = aRoad.Speed(aK);
    gps.iHeading = std::fmod(pose.iHeading + 4 * KPi, 2 * KPi);
    gps.iLongitude = EastToNmea(pose.iEast);
    gps.iLatitude = NorthToNmea(pose.iNorth);
    gps.iReceiverStatus1 = aGps ? 1 : 11;
    gps.iReceiverStatus2 = aGps ? 1 : 0;
    d.iGpsStandardBuffer->Push(gps);
    // Without a fix the receiver repeats its last position.
    TGpsFix& in = d.iInputFix;
    if (aGps) {
        in.iLongitude = gps.iLongitude;
        in.iLatitude = gps.iLatitude;
    }
    in.iSpeedMs = aGps ? TRoad::KSpeed : 0;
    in.iSpeedKmh = aGps ? 43 : 0;
    in.iHeading = int32_t(gps.iHeading * 18000 / KPi);
    in.iPositionValid = aGps ? 1 : 0;
    in.iFixFlags = 0;
    aPipeline.Tick();
    if (aHints) {
        // The matcher's road: the stretch from 20 m behind to 20 m ahead.
        TRoad ahead = aRoad;
        const TRoad::TPose next = ahead.At(aK + 40.0 / TRoad::KSpeed / 2);
        TRoad behind;
        const TRoad::TPose before = behind.At(std::max(0.0, aK - 40.0 / TRoad::KSpeed / 2));
        TMapMatchHint& hint = d.iHint;
        hint.iNew = 1;
        hint.iTime = aK;
        hint.iHeading = pose.iHeading;
        hint.iQuality = 400;
        hint.iSegment.iStart = TPoint(EastToE5(before.iEast), NorthToE5(before.iNorth));
        hint.iSegment.iEnd = TPoint(EastToE5(next.iEast), NorthToE5(next.iNorth));
        aPipeline.Tick();
    }
}

TEST(InertialFusion, AMinuteInATunnel) {
    for (const bool hints : {true, false}) {
        TChannels channels;
        TPipeline pipeline(channels);
        TRoad road;
        int32_t k = 1;
        for (; k < 260; ++k) DriveSecond(channels, pipeline, road, k, true, hints);
        ASSERT_EQ(pipeline.Position().PositionState(), 1) << "calibrated, GPS passes through";
        const TGpsFix mouth = channels.data.iOutputFix;
        EXPECT_FALSE(mouth.iFixFlags & KFixSensorPosition);
        const TRoad::TPose entry = road.At(k - 1);

        int32_t sensorFixes = 0, tunnel = 0;
        for (; k < 320; ++k, ++tunnel) {
            DriveSecond(channels, pipeline, road, k, false, hints);
            if ((channels.data.iOutputFix.iFixFlags & KFixSensorPosition) && channels.data.iOutputFix.iPositionValid)
                ++sensorFixes;
        }
        const TRoad::TPose exit = road.At(k - 1);
        const TGpsFix out = channels.data.iOutputFix;
        const int32_t truthLon = EastToNmea(exit.iEast), truthLat = NorthToNmea(exit.iNorth);
        const double fused = MetresBetween(out.iLongitude, out.iLatitude, truthLon, truthLat);
        const double stopped = MetresBetween(mouth.iLongitude, mouth.iLatitude, truthLon, truthLat);
        const double run = TRoad::KSpeed * (k - 1 - (k - 1 - tunnel));
        const double straightNorth = entry.iNorth + run * std::cos(entry.iHeading);
        const double straightEast = entry.iEast + run * std::sin(entry.iHeading);
        const double straight = std::hypot(straightNorth - exit.iNorth, straightEast - exit.iEast);
        const double headingError =
            std::fabs(WrapPi(CentiDegToRad(out.iHeading) - std::fmod(exit.iHeading + 4 * KPi, 2 * KPi))) * 180 / KPi;
        std::cout << (hints ? "with map-match hints" : "without map-match hints") << ": " << sensorFixes
                  << " sensor positions in " << tunnel << " s; at the tunnel's end the fused position is " << fused
                  << " m off, heading " << headingError << " degrees off; pure GPS " << stopped
                  << " m, a straight line " << straight << " m\n";
        if (hints) {
            EXPECT_EQ(sensorFixes, tunnel);
            EXPECT_EQ(pipeline.Position().PositionState(), 2);
            EXPECT_LT(fused, 25);
            EXPECT_LT(headingError, 5);
        } else {
            // Without hints the dead reckoning gives up after 30 epochs.
            EXPECT_EQ(pipeline.Position().PositionState(), 4);
            EXPECT_NEAR(sensorFixes, 30, 1);
        }
        EXPECT_GT(stopped, 600);
        EXPECT_GT(straight, 50);
        // Out of the tunnel: five epochs of dead reckoning, the catch-up,
        // then GPS again.
        for (int32_t i = 0; i < 14; ++i, ++k) DriveSecond(channels, pipeline, road, k, true, hints);
        EXPECT_EQ(pipeline.Position().PositionState(), 1);
        EXPECT_FALSE(channels.data.iOutputFix.iFixFlags & KFixSensorPosition);
    }
}

TEST(InertialFusion, PositionAlgorithmRules) {
    TChannels channels;
    TPositioningData& d = channels.data;
    CreateChannel(d.iHeadingOutputBuffer, 10);
    CreateChannel(d.iSpeedPitchOutputBuffer, 100);
    {
        PositionAlgorithm position(&d);
        // Without any pulse the GPS sample passes on.
        TGpsChannelSample gps{};
        gps.iTime = 0.5;
        gps.iPositionValid = 1;
        gps.iReceiverStatus1 = 1;
        gps.iReceiverStatus2 = 1;
        d.iGpsStandardBuffer->Push(gps);
        EXPECT_EQ(position.Process(), 1);
        EXPECT_EQ(d.iOutputCounter, 1);

        // A pulse, its epoch; then a GPS sample with no pulse after it gets
        // one 1 ms before it and is no longer good.
        d.iPpsStandardBuffer->Push(TPulseSample{1.0});
        gps.iTime = 1.05;
        d.iGpsStandardBuffer->Push(gps);
        d.iHeadingOutputBuffer->Push(THeadingOutput{0.9, 0.1});
        d.iSpeedPitchOutputBuffer->Push(TSpeedPitchOutput{0.95, 10, 0, 1});
        position.Process();
        d.iHint.iNew = 1;
        position.Process();
        gps.iTime = 2.2;
        d.iGpsStandardBuffer->Push(gps);
        EXPECT_EQ(position.Process(), 1);
        TPulseSample pulse{};
        ASSERT_TRUE(d.iPpsStandardBuffer->Latest(pulse));
        EXPECT_DOUBLE_EQ(pulse.iTime, 2.199);
        TGpsChannelSample stored{};
        ASSERT_TRUE(d.iGpsStandardBuffer->Latest(stored));
        EXPECT_EQ(stored.iReceiverStatus1, 50);
        EXPECT_EQ(stored.iReceiverStatus2, 0);

        // With the hint pending and none new, nothing is done until the
        // next pulse, which counts a missed hint.
        d.iHint.iNew = 0;
        const int32_t missed = position.MissedHints();
        d.iHeadingOutputBuffer->Push(THeadingOutput{2.5, 6.2});
        EXPECT_EQ(position.Process(), 0);
        d.iPpsStandardBuffer->Push(TPulseSample{3.0});
        position.Process();
        EXPECT_EQ(position.MissedHints(), missed + 1);
    }
    {
        // A heading from 6.2 to 0.1 rad within a second counts 349 degrees.
        PositionAlgorithm position(&d);
        ResetChannel(d.iPpsStandardBuffer);
        ResetChannel(d.iGpsStandardBuffer);
        ResetChannel(d.iHeadingOutputBuffer);
        ResetChannel(d.iSpeedPitchOutputBuffer);
        TGpsChannelSample gps{};
        gps.iPositionValid = 1;
        gps.iReceiverStatus1 = 1;
        gps.iReceiverStatus2 = 1;
        for (int32_t k = 1; k <= 3; ++k) {
            d.iPpsStandardBuffer->Push(TPulseSample{double(k)});
            gps.iTime = k + 0.05;
            d.iGpsStandardBuffer->Push(gps);
            d.iHeadingOutputBuffer->Push(THeadingOutput{k + 0.2, k == 2 ? 6.2 : 0.1});
            d.iHeadingOutputBuffer->Push(THeadingOutput{k + 0.7, 0.1});
            d.iSpeedPitchOutputBuffer->Push(TSpeedPitchOutput{k + 0.9, 10, 0, 1});
            position.Process();
            d.iHint.iNew = 1;
            position.Process();
            d.iHint.iNew = 0;
        }
        // 0 to 0.1 at the start, then 0.1 to 6.2 and back: 5.7 + 349.5 + 349.5.
        EXPECT_NEAR(position.TurnSum(), RadToDeg(0.1) + 2 * RadToDeg(6.1), 1e-6);
        EXPECT_NEAR(RadToDeg(6.1), 349.5, 0.1);
    }
}

TEST(InertialFusion, AStandingCarInTheTunnelAndTheCatchUp) {
    TChannels channels;
    TPipeline pipeline(channels);
    TRoad road;
    road.iStopFrom = 270;
    road.iStopLength = 15;
    int32_t k = 1;
    for (; k < 260; ++k) DriveSecond(channels, pipeline, road, k, true, true);
    ASSERT_EQ(pipeline.Position().PositionState(), 1);
    // Into the tunnel, where the car stops for 15 s: once the accelerometer
    // has been still for its window the published position stays.
    std::vector<std::pair<int32_t, int32_t>> standing;
    for (; k < 290; ++k) {
        DriveSecond(channels, pipeline, road, k, false, true);
        if (k >= 277 && k < 285) standing.emplace_back(channels.data.iOutputFix.iLongitude, channels.data.iOutputFix.iLatitude);
    }
    ASSERT_EQ(pipeline.Position().PositionState(), 2);
    for (const auto& p : standing) EXPECT_EQ(p, standing.front());
    const TRoad::TPose there = road.At(k - 1);
    const double off = MetresBetween(channels.data.iOutputFix.iLongitude, channels.data.iOutputFix.iLatitude,
                                     EastToNmea(there.iEast), NorthToNmea(there.iNorth));
    std::cout << "after the stop, " << off << " m off\n";
    EXPECT_LT(off, 25);
    // GPS back: five epochs still dead-reckoned, then the catch-up: the
    // output steps towards GPS (marked sensor-aided) until it is GPS again.
    for (int32_t i = 0; i < 6; ++i, ++k) DriveSecond(channels, pipeline, road, k, true, true);
    EXPECT_EQ(pipeline.Position().PositionState(), 5);
    int32_t catchUps = 0;
    for (; pipeline.Position().PositionState() == 5 && catchUps < 10; ++k, ++catchUps) {
        EXPECT_TRUE(channels.data.iOutputFix.iFixFlags & KFixSensorAided);
        DriveSecond(channels, pipeline, road, k, true, true);
    }
    EXPECT_LE(catchUps, 6);
    EXPECT_EQ(pipeline.Position().PositionState(), 1);
    const TRoad::TPose now = road.At(k - 1);
    EXPECT_LT(MetresBetween(channels.data.iOutputFix.iLongitude, channels.data.iOutputFix.iLatitude,
                            EastToNmea(now.iEast), NorthToNmea(now.iNorth)),
              1.0);
}

} // namespace

}  // namespace inertial_fusion_test
