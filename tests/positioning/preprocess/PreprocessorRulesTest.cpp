// The preprocessor pipeline's rules on the engine's channels: the sample
// ring's wrap, GPS fixes stamped with their pulse (an empty slot for a
// pulse without one, a repeated fix stored once), the merge rule, the
// shake alarm's run length, the road-speed limit, the fusion state's
// bounds, update order and composed fix, and the algorithm without pulses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "positioning/PositioningData.h"
#include "positioning/preprocess/Lumbrix1Algorithm.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace preprocessor_rules_test {

namespace {

template <class T> CSensorBuffer<T>* Make(int32_t aCapacity) {
    auto* buffer = new CSensorBuffer<T>;
    buffer->Create(aCapacity);
    return buffer;
}

struct TChannels {
    TChannels() {
        data.iPpsStandardBuffer = Make<TPulseSample>(10);
        data.iGpsStandardBuffer = Make<TGpsChannelSample>(10);
        data.iAccStandardBuffer = Make<TSensorTriple>(100);
        data.iGyroStandardBuffer = Make<TGyroSample>(100);
    }
    ~TChannels() {
        delete data.iPpsStandardBuffer;
        delete data.iGpsStandardBuffer;
        delete data.iAccStandardBuffer;
        delete data.iGyroStandardBuffer;
    }
    // A GPS record and the engine's fix of that time.
    void Gps(double aTime, int64_t aGpsTime, double aSpeed = 10) {
        TGpsChannelSample sample{};
        sample.iTime = aTime;
        sample.iPositionValid = 1;
        data.iGpsStandardBuffer->Push(sample);
        TGpsFix& fix = data.iInputFix;
        fix.Clear();
        fix.iPositionValid = 1;
        fix.iLatitude = 43440000 + int32_t(aGpsTime);
        fix.iLongitude = 7250000;
        fix.iSpeedMs = aSpeed;
        fix.iHeading = 9000;
        fix.iGpsTime = aGpsTime;
        fix.iSatelliteCount = 5;
        for (int32_t i = 0; i < 5; ++i) fix.iSatellites[i] = {i + 1, 1, 30, 40, 100};
    }
    TPositioningData data;
};

TEST(PreprocessorRules, SampleRingWraps) {
    TSampleRing ring(30);
    EXPECT_TRUE(ring.IsEmpty());
    ring.Push(1, nullptr);
    EXPECT_FALSE(ring.IsEmpty());
    for (int32_t k = 2; k <= 30; ++k) ring.Push(k, nullptr);
    EXPECT_EQ(ring.iWrite, 0);
    EXPECT_EQ(ring.iWrapped, 1);
    EXPECT_FALSE(ring.IsEmpty());
    EXPECT_EQ(ring.Back(0), &ring.iEntries[29]);
    EXPECT_EQ(ring.Back(29), &ring.iEntries[0]);
    EXPECT_EQ(ring.Back(30), nullptr);
    EXPECT_EQ(ring.Wrap(-1), 29);
    EXPECT_EQ(ring.Wrap(31), 1);
}

TEST(PreprocessorRules, GpsFixesStampedWithTheirPulse) {
    TChannels c;
    GpsPreprocessor gps(&c.data);
    double clock = 0;
    gps.Process(&clock, 0);  // into pulse mode
    // A fix after the pulse at 10: stamped 10.
    c.Gps(10.05, 1000);
    gps.Process(&clock, 10);
    ASSERT_EQ(gps.iRing->Count(), 1);
    EXPECT_DOUBLE_EQ(gps.iRing->Back(0)->iTime, 10);
    const auto* first = static_cast<const TGpsSample*>(gps.iRing->Back(0)->iSample);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iStrong, 1) << "five satellites used above 20 dB";
    // A second fix before the next pulse replaces it in the same slot.
    c.Gps(10.5, 1500, 12);
    gps.Process(&clock, 0);
    EXPECT_EQ(gps.iRing->Count(), 1);
    EXPECT_DOUBLE_EQ(static_cast<const TGpsSample*>(gps.iRing->Back(0)->iSample)->iSpeed, 12);
    // The same GPS time again (two sentences of one second): stored once.
    c.Gps(10.6, 1500, 13);
    gps.Process(&clock, 0);
    EXPECT_DOUBLE_EQ(static_cast<const TGpsSample*>(gps.iRing->Back(0)->iSample)->iSpeed, 12);
    // Two pulses without a fix between: an empty slot for the first.
    gps.Process(&clock, 11);
    gps.Process(&clock, 12);
    c.Gps(12.05, 3000);
    gps.Process(&clock, 0);
    ASSERT_EQ(gps.iRing->Count(), 3);
    EXPECT_DOUBLE_EQ(gps.iRing->Back(1)->iTime, 11);
    EXPECT_EQ(gps.iRing->Back(1)->iSample, nullptr);
    EXPECT_DOUBLE_EQ(gps.iRing->Back(0)->iTime, 12);
    EXPECT_NE(gps.iRing->Back(0)->iSample, nullptr);
    // Leaving pulse mode starts over.
    gps.Process(&clock, -1);
    EXPECT_TRUE(gps.iRing->IsEmpty());
}

TEST(PreprocessorRules, MergedStreamsAndThePulse) {
    TChannels c;
    PpsPreprocessor pps(&c.data);
    c.data.iPpsStandardBuffer->Push(TPulseSample{10});
    c.data.iAccStandardBuffer->Push(TSensorTriple{9.95, {{1, 1}, {2, 1}, {3, 1}}});
    double clock = 9;
    // An accelerometer record older than the pulse goes first.
    EXPECT_EQ(pps.NextPulse(&clock, 1), 0);
    EXPECT_EQ(pps.Waiting(), 1);
    EXPECT_DOUBLE_EQ(clock, 9);
    EXPECT_DOUBLE_EQ(pps.PulseTime(), -1);
    EXPECT_DOUBLE_EQ(pps.LatestTime(), -1);
    clock = 9.95;
    EXPECT_EQ(pps.NextPulse(&clock, 1), 1);
    EXPECT_DOUBLE_EQ(clock, 10);
    // Equal time stamps do not block each other.
    c.data.iPpsStandardBuffer->Push(TPulseSample{11});
    c.data.iAccStandardBuffer->Push(TSensorTriple{11, {{1, 1}, {2, 1}, {3, 1}}});
    EXPECT_EQ(pps.NextPulse(&clock, 1), 1);
    EXPECT_FALSE(OlderRecordElsewhere(c.data, 10, 11, 1));
    EXPECT_EQ(pps.NextPulse(&clock, 1), 0);
    EXPECT_EQ(pps.Waiting(), 0);
}

TEST(PreprocessorRules, ShakeRunsOfTenAndEleven) {
    for (const int32_t length : {10, 11}) {
        TShakeDetector shake;
        shake.Reset();
        shake.Feed(500);
        // A run of aLength rising readings 41 counts from its first to its last.
        for (int32_t i = 0; i < length; ++i) shake.Feed(505 + 41.0 * i / (length - 1));
        shake.Feed(400);
        EXPECT_EQ(shake.iDetected, length == 10 ? 1 : 0) << length;
    }
    TShakeDetector small;
    small.Reset();
    small.Feed(500);
    for (int32_t i = 0; i < 5; ++i) small.Feed(505 + 8 * i);
    small.Feed(400);
    EXPECT_EQ(small.iDetected, 0) << "32 counts are vibration, not a shake";
}

TEST(PreprocessorRules, RoadSpeedLimitsTheIntegratedSpeed) {
    TChannels c;
    GpsPreprocessor gps(&c.data);
    AccPreprocessor acc(&c.data, gps.iRing);
    acc.Model().iValue = 30;  // 108 km/h
    c.data.iRoadSpeedNew = 1;
    c.data.iRoadSpeed = 0;
    EXPECT_DOUBLE_EQ(acc.LimitSpeed(30), 30) << "a hint of 0 limits nothing";
    c.data.iRoadSpeedNew = 1;
    c.data.iRoadSpeed = 60;
    EXPECT_NEAR(acc.LimitSpeed(30), 85 / 3.6, 1e-9);
    EXPECT_NEAR(acc.Model().iValue, 85 / 3.6, 1e-9);
    EXPECT_EQ(c.data.iRoadSpeedNew, 0) << "the hint was taken once";
    EXPECT_DOUBLE_EQ(acc.LimitSpeed(30), 30);
    EXPECT_DOUBLE_EQ(acc.LimitSpeed(-1), 0);
}

TEST(PreprocessorRules, FusionStateAndTheComposedFix) {
    TChannels c;
    GpsPreprocessor gps(&c.data);
    PpsPreprocessor pps(&c.data);
    CFilter filter(&gps, &pps);
    // Bounds: 50 m/s lies beyond 170 km/h.
    filter.SetSpeed({1, 50, 1, 1});
    TScalarMeasurement read;
    filter.ReadHeading(read);
    EXPECT_EQ(read.iValid, 0);
    filter.SetSpeed({1, 10, 1, 1});
    filter.ReadHeading(read);
    EXPECT_EQ(read.iValid, 1);
    // A heading of -0.0001 rad: 35,999 hundredths.
    filter.SetHeading({2, -0.0001, 1, 1});
    TGpsFix weak;
    weak.Clear();
    const TGpsFix& out = filter.ComposeFix(weak, true);
    EXPECT_EQ(out.iHeading, 35999);
    EXPECT_EQ(out.iSensorSpeed, 36);
    EXPECT_TRUE(out.iFixFlags & KFixSensorAided);
    EXPECT_EQ(out.iPositionValid, 1);
    EXPECT_EQ(filter.HoldCounter(), 3);
    // A strong, valid GPS fix: two more sensor outputs, then the GPS fix
    // with the state's heading.
    double clock = 0;
    gps.Process(&clock, 0);
    c.Gps(10.05, 1000);
    gps.Process(&clock, 10);
    c.Gps(10.5, 2000);
    gps.Process(&clock, 0);
    ASSERT_EQ(gps.NewestStrong(), 1);
    TGpsFix strong = c.data.iInputFix;
    strong.iHeading = 4500;
    EXPECT_TRUE(filter.ComposeFix(strong, true).iFixFlags & KFixSensorAided);
    EXPECT_TRUE(filter.ComposeFix(strong, true).iFixFlags & KFixSensorAided);
    const TGpsFix& passed = filter.ComposeFix(strong, true);
    EXPECT_FALSE(passed.iFixFlags & KFixSensorAided);
    EXPECT_EQ(passed.iHeading, 35999) << "the state heading in the GPS fix";
    EXPECT_EQ(filter.ComposeFix(strong, false).iHeading, 4500);
}

// A preprocessor that records when the filter updated it.
class TOrdered : public Preprocessor {
public:
    TOrdered(double aLatest, int32_t* aCounter) : Preprocessor(nullptr), iLatest(aLatest), iCounter(aCounter) {}
    void Reset() override {}
    void Process(double*, double) override {}
    double LatestTime() const override { return iLatest; }
    void UpdateFilter(CFilter&) override { iOrder = (*iCounter)++; }
    double iLatest;
    int32_t* iCounter;
    int32_t iOrder = -1;
};

TEST(PreprocessorRules, UpdateOrderWithTheMapMatchLast) {
    CFilter filter(nullptr, nullptr);
    int32_t counter = 0;
    TOrdered gps(5, &counter), acc(3, &counter), gyro(4, &counter), mapmatch(0, &counter), idle(1, &counter);
    for (TOrdered* p : {&gps, &acc, &gyro, &mapmatch}) p->iPending = 1;
    Preprocessor* const list[5] = {&gps, &acc, &gyro, &idle, &mapmatch};
    filter.UpdateAll(list);
    EXPECT_EQ(acc.iOrder, 0);
    EXPECT_EQ(gyro.iOrder, 1);
    EXPECT_EQ(gps.iOrder, 2);
    EXPECT_EQ(mapmatch.iOrder, 3) << "the map match always last";
    EXPECT_EQ(idle.iOrder, -1) << "nothing pending";
    EXPECT_EQ(gps.iPending, 0);
    // With no new GPS position and no speed the dead-reckoned position stays.
    MapmatchPreprocessor dr(&filter);
    filter.SetGpsPosition({1, 0.7, 0.13, 0, {}, 1, 0});
    dr.UpdateFilter(filter);
    filter.SetSpeed({2, 0, 1, 1});
    dr.UpdateFilter(filter);
    TPositionMeasurement before;
    filter.ReadDrPosition(before);
    filter.SetSpeed({3, 0, 1, 1});
    dr.UpdateFilter(filter);
    TPositionMeasurement after;
    filter.ReadDrPosition(after);
    EXPECT_DOUBLE_EQ(after.iLatitude, before.iLatitude);
    EXPECT_DOUBLE_EQ(after.iLongitude, before.iLongitude);
    // Moving north at 10 m/s for a second: about 10 m further north.
    filter.SetHeading({4, 0, 1, 1});
    filter.SetSpeed({4, 10, 1, 1});
    dr.UpdateFilter(filter);
    filter.ReadDrPosition(after);
    EXPECT_NEAR((after.iLatitude - before.iLatitude) * 6367000, 10, 0.2);
}

TEST(PreprocessorRules, WithoutPulsesGpsPassesMarkedDeadReckoned) {
    TChannels c;
    Lumbrix1Algorithm algorithm(&c.data);
    c.data.iPulseFlag = 0;
    int32_t outputs = 0;
    for (int32_t k = 0; k < 3; ++k) {
        c.Gps(10 + k, 1000 * (k + 1), 10 + k);
        algorithm.Process();
        if (c.data.iOutputCounter != outputs) {
            outputs = c.data.iOutputCounter;
            EXPECT_TRUE(c.data.iOutputFix.iFixFlags & KFixDeadReckoned);
            EXPECT_DOUBLE_EQ(c.data.iOutputFix.iSpeedMs, 10 + k);
            EXPECT_EQ(c.data.iOutputFix.iLatitude, c.data.iInputFix.iLatitude);
        }
    }
    EXPECT_EQ(outputs, 3);
    // Inertial records alone bring no output.
    for (int32_t i = 0; i < 20; ++i) c.data.iAccStandardBuffer->Push(TSensorTriple{13 + i * 0.1, {{1, 1}, {2, 1}, {3, 1}}});
    algorithm.Process();
    EXPECT_EQ(c.data.iOutputCounter, 3);
}

} // namespace

}  // namespace preprocessor_rules_test
