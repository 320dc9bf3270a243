// The data-interval checker, which the system itself never installs, built
// here on the engine's channels with the virtual clock: a channel's health
// goes missing and comes back; with both switches off (as the system
// leaves them) nothing is written and "diagnose.log" never opens; with
// them set, gaps, records drifting apart and an odometer speed that
// disagrees with GPS are written to it. And installed in the engine's
// slot, it runs at the end of every tick of a replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/active/Active.h"
#include "foundation/active/Base.h"
#include "positioning/DataIntervalChecker.h"
#include "positioning/Geodesy.h"
#include "positioning/PositioningData.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "positioning/SensorDrivers.h"
#include "tests/support/Harness.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

template <class T> CSensorBuffer<T>* Make(int32_t aCapacity) {
    auto* buffer = new CSensorBuffer<T>;
    buffer->Create(aCapacity);
    return buffer;
}

struct TRig {
    TRig() : log(KDriverTypeCount) {
        log.SetLogDirectory((folder.Os() + "/").c_str());
        log.SetDriverRow(EDriverPps, "PPS", 10, 1000);
        log.SetDriverRow(EDriverGps, "Standard GPS", 1, 1000);
        log.SetDriverRow(EDriverRemoteDistance, "Remote Distance", 9, 100);
        data.iLog = &log;
        data.iPpsStandardBuffer = Make<TPulseSample>(10);
        data.iGpsStandardBuffer = Make<TGpsChannelSample>(10);
        data.iDistanceOutputBuffer = Make<TDistanceOutput>(50);
        data.iGyroStandardBuffer = Make<TGyroSample>(100);  // its driver's period is 0
    }
    ~TRig() {
        data.iLog = nullptr;
        delete data.iPpsStandardBuffer;
        delete data.iGpsStandardBuffer;
        delete data.iDistanceOutputBuffer;
        delete data.iGyroStandardBuffer;
    }
    // A second of records: the pulse, the GPS sample (at aSpeed m/s, near
    // Monaco unless told otherwise), the odometer's ten samples at aTacho m/s.
    void Second(double aTime, double aSpeed, double aTacho, double aLat = 43.74, double aLon = 7.42) {
        data.iPpsStandardBuffer->Push(TPulseSample{aTime});
        TGpsChannelSample gps{};
        gps.iTime = aTime + 0.05;
        gps.iLatitude = RadToNmea(DegToRad(aLat));
        gps.iLongitude = RadToNmea(DegToRad(aLon));
        gps.iSpeed = aSpeed;
        gps.iPositionValid = 1;
        gps.iConsistency = 1;
        data.iGpsStandardBuffer->Push(gps);
        for (int32_t i = 1; i <= 10; ++i)
            data.iDistanceOutputBuffer->Push(TDistanceOutput{aTime + i / 10.0, aTacho / 10, 0, 0, aTacho, 1, 1});
    }
    std::string Diagnose() const {
        std::ifstream in(folder.Os() + "/diagnose.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    CPositioningLog log;
    TPositioningData data;
};

TEST(DataIntervalChecker, HealthWithTheSwitchesOff) {
    TRig rig;
    CDataIntervalChecker checker(&rig.data);
    checker.OpenLog();
    EXPECT_EQ(checker.LogIndex(), -1);
    const TChannelHealth* health = rig.data.iDiagnostics.iMissing.iChannels;
    const TChannelHealth& gps = health[0];
    for (int32_t k = 0; k < 5; ++k) {
        rig.Second(10 + k, 10, 10);
        checker.CheckAll();
        rig.clock->Advance(1000);
    }
    EXPECT_EQ(gps.iState, 2) << "missing until its first record, then delivering";
    // Nothing for 1501 ms: missing.
    rig.clock->Advance(501);
    checker.CheckAll();
    EXPECT_EQ(gps.iState, 1);
    EXPECT_EQ(gps.iLastMiss, TickCountMs());
    // Flowing again from 17 s (3 s after the last record): state 2 two
    // seconds after the last miss, and it stays.
    double t = 17;
    for (int32_t step = 0; step < 12; ++step, t += 0.5) {
        if (step % 2 == 0) rig.Second(t, 10, 10);
        rig.clock->Advance(500);
        checker.CheckAll();
        EXPECT_EQ(gps.iState, TickCountMs() - gps.iLastMiss > 2000 ? 2 : 1) << step;
    }
    EXPECT_EQ(gps.iState, 2);
    EXPECT_EQ(gps.iMissed, 3) << "3 s between records at 1000 ms";
    EXPECT_EQ(health[2].iState, 0) << "a channel whose driver has no data period is never examined";
    EXPECT_EQ(health[3].iState, 0) << "no odometer channel";
    EXPECT_FALSE(std::filesystem::exists(rig.folder.Os() + "/diagnose.log"));
}

TEST(DataIntervalChecker, MessagesIntoDiagnoseLog) {
    TRig rig;
    CDataIntervalChecker checker(&rig.data);
    checker.ForceSwitches(1, 1);
    checker.Reset();
    checker.OpenLog();
    ASSERT_GE(checker.LogIndex(), 0);
    for (int32_t k = 0; k < 3; ++k) {
        rig.Second(10 + k, 10, 10);
        checker.CheckAll();
        rig.clock->Advance(1000);
    }
    const std::string quiet = rig.Diagnose();
    EXPECT_EQ(quiet.find("CheckDataIntervals"), std::string::npos) << quiet;
    // A gap of 4 s in every channel, the clock standing still meanwhile.
    rig.clock->Advance(2000);
    checker.CheckAll();
    rig.Second(16, 10, 10);
    checker.CheckAll();
    // The tacho says 20 km/h where GPS says 60.
    rig.Second(17, 60 / 3.6, 20 / 3.6);
    checker.CheckAll();
    // Near the fixed test site the speeds are not compared.
    rig.Second(18, 60 / 3.6, 20 / 3.6, 51.45498, 5.39634);
    checker.CheckAll();
    // The pulses run on while GPS and the odometer stop: 6 s apart.
    for (int32_t k = 19; k < 26; ++k) rig.data.iPpsStandardBuffer->Push(TPulseSample{double(k)});
    checker.CheckAll();
    checker.CloseLog();
    const std::string text = rig.Diagnose();
    EXPECT_NE(text.find("Missing iGpsStandardBuffer\tsince 3000[ms]. Max allowed data period is 1500 [ms]."),
              std::string::npos) << text;
    EXPECT_NE(text.find("Missing iDistanceOutputBuffer\tsince 3000[ms]. Max allowed data period is 150 [ms]."),
              std::string::npos);
    EXPECT_NE(text.find("CheckDataIntervals failed on iGpsStandardBuffer:\t(aData.iTimestamp=16.050000 [s]; "
                        "PrevData.iTimestamp=12.050000 [s])."),
              std::string::npos);
    EXPECT_NE(text.find("CheckDataIntervals failed on iPpsStandardBuffer:\t(aData.iTimestamp=16.000000 [s]; "
                        "PrevData.iTimestamp=12.000000 [s])."),
              std::string::npos);
    EXPECT_NE(text.find("CompareTachoWithGps:\tLarge difference between tacho and GPS speeds (tacho 20.000000 km/h, "
                        "GPS 60.000000 km/h)"),
              std::string::npos);
    EXPECT_EQ(text.find("CompareTachoWithGps"), text.rfind("CompareTachoWithGps")) << "not at the test site";
    EXPECT_NE(text.find("CompareAges:\tAge difference error. (SmallestTimestamp=18.050000 s; "
                        "LargestTimestamp=25.000000 s; diff=6.950000 s.)"),
              std::string::npos)
        << text;
    EXPECT_EQ(rig.data.iDiagnostics.iMissing.iChannels[0].iMissed, 4) << "4 s between records at 1000 ms";
}

TEST(DataIntervalChecker, InTheEnginesSlot) {
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    const std::string path = folder.Os("drive.nmea");
    {
        std::ofstream nmea(path, std::ios::binary);
        for (int32_t k = 0; k < 20; ++k) {
            char body[128];
            std::snprintf(body, sizeof body, "GPRMC,1000%02d.00,A,4344.4000,N,00725.2000,E,10.0,90.0,010126,,", k);
            uint8_t sum = 0;
            for (const char* c = body; *c; ++c) sum ^= uint8_t(*c);
            char line[160];
            std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, unsigned(sum));
            nmea << line;
        }
    }
    CPositioningEngine* engine = nullptr;
    ASSERT_EQ(Trap([&] { engine = CPositioningEngine::NewL(); }), KErrNone);
    CDataIntervalChecker checker(&engine->Data());
    engine->SetDataIntervalChecker(&checker);
    engine->SetReplaySource(path.c_str());
    engine->SetReplaySpeed(1);
    engine->SetMode(EModeReplay);
    int32_t ticks = 0;
    for (; ticks < 200 && !engine->Log().ReplayEnded(); ++ticks) {
        engine->Tick();
        clock->Advance(10);
    }
    // The GPS channel was watched (its driver's period is 1000 ms), the
    // odometer's, which this replay lacks, was not.
    EXPECT_NE(engine->Data().iDiagnostics.iMissing.iChannels[0].iState, 0);
    EXPECT_EQ(engine->Data().iDiagnostics.iMissing.iChannels[3].iState, 0);
    EXPECT_GE(ticks, 20);
    engine->SetDataIntervalChecker(nullptr);
    delete engine;
}

} // namespace
