// The odometer's distance algorithm on the engine's channels, fed a
// simulated car: speed-sensor records at 10 Hz from a wheel of a known
// distance per tick, pulses and GPS once a second. The distance per tick
// starts at the default, jumps to the truth after eleven calibrations that
// disagree with it and converges; the forward level of the reverse signal
// is learned at speed; standing still, reversing and the stored
// calibration's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/text/Hash.h"
#include "foundation/text/Tdes.h"
#include "positioning/GpsTrackerLink.h"
#include "positioning/PositioningData.h"
#include "positioning/PositioningLog.h"
#include "positioning/SensorDrivers.h"
#include "positioning/odometer/TicksDistanceAlgorithm.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace ticks_distance_test {

namespace {

template <class T> CSensorBuffer<T>* Make(int32_t aCapacity) {
    auto* buffer = new CSensorBuffer<T>;
    buffer->Create(aCapacity);
    return buffer;
}

// The tracker as the odometer sees it: its settings only.
class TTachoTracker : public MGpsTrackerLink {
public:
    int32_t OnFix(const TGpsFix&) override { return 0; }
    int32_t GetNewMatcherHint(TMatcherHint&) override { return 0; }
    void ClearMatcherHint() override {}
    double GetMatchedRoadSpeedValue() override { return 0; }
    void RaiseNewInput() override {}
    int32_t KeepsPositionHistory() override { return 0; }
    void AddPositionSample(const TPositionSample&) override {}
    void ConfigurePoiWarner(int32_t) override {}
    int32_t DemoCommand(int32_t) override { return 0; }
    void ResetMatcherOnResume() override {}
    void SetFixInProgress(int32_t) override {}
    int32_t TachoDistancePerTickMm() override { return iMm; }
    const char* TachoVehicleIdentification() override { return iVehicle.c_str(); }
    int32_t iMm = 0;
    std::string iVehicle;
};

struct TCar {
    TCar() : log(KDriverTypeCount) {
        data.iLog = &log;
        data.iPpsStandardBuffer = Make<TPulseSample>(10);
        data.iGpsStandardBuffer = Make<TGpsChannelSample>(10);
        data.iDistanceStandardBuffer = Make<TDistanceSample>(100);
    }
    ~TCar() {
        data.iLog = nullptr;
        delete data.iPpsStandardBuffer;
        delete data.iGpsStandardBuffer;
        delete data.iDistanceStandardBuffer;
    }
    // One second at aSpeed m/s: ten odometer records (level aLevel), then
    // the pulse and the GPS sample of the second's end.
    void Second(TicksDistanceAlgo& aAlgorithm, double aSpeed, int32_t aLevel = 1, double aGpsSpeed = -1) {
        for (int32_t i = 1; i <= 10; ++i) {
            iWheel += aSpeed * 0.1 / iMetresPerTick;
            const int32_t ticks = int32_t(iWheel) - iCounted;
            iCounted += ticks;
            data.iDistanceStandardBuffer->Push(TDistanceSample{iTime + i * 0.1 - 0.02, {ticks, 1, aLevel, 1}});
            while (aAlgorithm.Process()) {
                if (++iOutputs, data.iDistanceOutputBuffer) data.iDistanceOutputBuffer->Latest(iLast);
            }
        }
        iTime += 1;
        data.iPpsStandardBuffer->Push(TPulseSample{iTime});
        TGpsChannelSample gps{};
        gps.iTime = iTime + 0.05;
        gps.iSpeed = aGpsSpeed >= 0 ? aGpsSpeed : aSpeed;
        gps.iStrongSatellites = 8;
        gps.iPositionValid = 1;
        gps.iConsistency = 1;
        data.iGpsStandardBuffer->Push(gps);
    }
    CPositioningLog log;
    TPositioningData data;
    double iMetresPerTick = 0.35;
    double iWheel = 0;
    int32_t iCounted = 0;
    double iTime = 100;
    int32_t iOutputs = 0;
    TDistanceOutput iLast{};
};

TEST(TicksDistance, CalibrationJumpsAfterElevenDivergentOnesAndConverges) {
    TCar car;
    TicksDistanceAlgo algorithm(&car.data);
    ASSERT_NE(car.data.iDistanceOutputBuffer, nullptr);
    EXPECT_DOUBLE_EQ(algorithm.DistancePerTick(), 0.2);
    EXPECT_DOUBLE_EQ(car.data.iTachoFactor, 0.2);
    // 12 m/s with a 0.35 m tick: every calibration says 0.35, far from 0.2.
    int32_t seconds = 0;
    while (algorithm.Calibrations() < 10 && seconds < 60) car.Second(algorithm, 12), ++seconds;
    ASSERT_EQ(algorithm.Calibrations(), 10);
    EXPECT_NEAR(algorithm.DistancePerTick(), 0.2, 0.002) << "ten calibrations creep by a thousandth each";
    EXPECT_EQ(algorithm.DivergenceRun(), 10);
    EXPECT_EQ(car.iLast.iCalibrated, 0);
    while (algorithm.Calibrations() < 11) car.Second(algorithm, 12);
    EXPECT_NEAR(algorithm.DistancePerTick(), 0.35, 0.35 * 0.02) << "the eleventh makes it jump to their mean";
    EXPECT_EQ(algorithm.DivergenceRun(), 0);
    EXPECT_DOUBLE_EQ(car.data.iTachoFactor, algorithm.DistancePerTick());
    // Driving on: the factor settles on the wheel's, and once 200 m of
    // GPS-checked driving lie behind it the samples say calibrated.
    for (int32_t k = 0; k < 300; ++k) car.Second(algorithm, 12 + 3 * std::sin(k / 20.0));
    EXPECT_NEAR(algorithm.DistancePerTick(), 0.35, 0.35 * 0.005);
    EXPECT_GT(algorithm.CalibrationDistance(), 200);
    EXPECT_EQ(car.iLast.iCalibrated, 1);
    EXPECT_EQ(car.iLast.iDirection, TDistanceOutput::EForward);
    EXPECT_TRUE(car.iLast.iSpeedValid);
    EXPECT_NEAR(car.iLast.iSpeed, 12 + 3 * std::sin(299 / 20.0), 0.6);
    std::cout << "distance per tick after " << algorithm.Calibrations() << " calibrations: "
              << algorithm.DistancePerTick() << " m (the wheel's 0.35 m)\n";
}

TEST(TicksDistance, ForwardLevelLearnedAtSpeedAndStandstill) {
    TCar car;
    car.iMetresPerTick = 0.2;
    TicksDistanceAlgo algorithm(&car.data);
    EXPECT_EQ(algorithm.ForwardIndicator(), 1);
    // This car's reverse signal is low when driving forward: first the
    // samples read as reversing, the distance negative, the total growing.
    car.Second(algorithm, 8, 0);
    car.Second(algorithm, 8, 0);
    EXPECT_EQ(car.iLast.iDirection, TDistanceOutput::EReverse);
    EXPECT_LT(car.iLast.iDistance, 0);
    EXPECT_GT(car.iLast.iAccumulated, 2 * 8 * 0.9);
    // Above 50 km/h, GPS and the ticks agreeing: that level is forward.
    car.Second(algorithm, 15, 0);
    car.Second(algorithm, 15, 0);
    EXPECT_EQ(algorithm.ForwardIndicator(), 0);
    EXPECT_EQ(car.iLast.iDirection, TDistanceOutput::EForward);
    EXPECT_GT(car.iLast.iDistance, 0);
    // Stopped: GPS says 0 and no ticks for two seconds.
    for (int32_t k = 0; k < 3; ++k) car.Second(algorithm, 0, 0, 0);
    EXPECT_EQ(car.iLast.iDirection, TDistanceOutput::EStandstill);
    // No signal wired: code 3.
    car.data.iDistanceStandardBuffer->Push(TDistanceSample{car.iTime + 0.5, {2, 1, 0, 0}});
    while (algorithm.Process()) {}
    car.data.iDistanceOutputBuffer->Latest(car.iLast);
    EXPECT_EQ(car.iLast.iDirection, TDistanceOutput::ENoSignal);
    // An invalid record is taken but gives no sample.
    const int32_t count = car.data.iDistanceOutputBuffer->Count();
    car.data.iDistanceStandardBuffer->Push(TDistanceSample{car.iTime + 0.6, {2, 0, 0, 1}});
    EXPECT_EQ(algorithm.Process(), 0);
    EXPECT_EQ(car.data.iDistanceOutputBuffer->Count(), count);
}

TEST(TicksDistance, StoredCalibrationHoldsForItsVehicleOnly) {
    const std::string path = (std::filesystem::temp_directory_path() / "i87-eptsensors.cfg").string();
    const int32_t car = int32_t(Hash32(Tptr("car")));
    struct TCase {
        const char* iVehicle;
        const char* iStoredFactor;
        int32_t iFactoryMm;
        double iFactor;       // in force after construction
        double iCalibration;  // metres behind it
    } cases[] = {
        {"car", "0.41", 0, 0.41, 512},     // the same vehicle: what was learned
        {"car", "12", 0, 0.2, 512},        // nonsense replaced by the default
        {"van", "0.41", 0, 0.2, 0},        // another vehicle starts over
        {"", "0.41", 0, 0.2, 0},           // no vehicle named: starts over too
        {"van", "0.41", 330, 0.33, 201},   // from the user's setting, calibrated at once
    };
    for (const TCase& c : cases) {
        std::ofstream(path) << "AutDistancePerTick=" << c.iStoredFactor << "\nAutDPTCalibrationDistance=512\n"
                            << "AutTachoVehicleIdentification=" << car << "\nAutAccumulativeDistance=9e9\n";
        TCar rig;
        rig.log.SetSensorConfigurationFile(path.c_str());
        TTachoTracker tracker;
        tracker.iVehicle = c.iVehicle;
        tracker.iMm = c.iFactoryMm;
        rig.data.iTracker = &tracker;
        {
            TicksDistanceAlgo algorithm(&rig.data);
            EXPECT_DOUBLE_EQ(algorithm.DistancePerTick(), c.iFactor) << c.iVehicle << " " << c.iStoredFactor;
            EXPECT_DOUBLE_EQ(algorithm.CalibrationDistance(), c.iCalibration) << c.iVehicle;
            EXPECT_EQ(rig.log.PersistentCount(), 5);
            rig.Second(algorithm, 10);
            EXPECT_LT(rig.iLast.iAccumulated, 100) << "a stored total beyond 5e9 m starts at 0";
        }
        EXPECT_EQ(rig.log.PersistentCount(), 0);
        EXPECT_EQ(rig.data.iDistanceOutputBuffer, nullptr);
        rig.data.iTracker = nullptr;
    }
    std::filesystem::remove(path);
}

} // namespace

}  // namespace ticks_distance_test
