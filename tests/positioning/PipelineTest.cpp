/*
 * Tests the positioning chain from its storage up to its consumers: the sensor ring buffers, the
 * log and settings files, the engine that builds drivers and algorithms from a sensor mask, and
 * the idler that passes the engine's fixes on. Replayed logs, pushed samples or a start position
 * go in, Tick or RunL moves them along, and the fixes, buffers and recorded calls are compared
 * with worked values. Two fakes stand at the outer end: an environment that records what reaches
 * it and a tracker that keeps a history. Where time matters a virtual clock is created before the
 * engine, so elapsed time is whatever the test advances.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "positioning/BaseGpsTracker.h"
#include "positioning/GpsIdler.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "positioning/SensorBuffer.h"
#include "positioning/SensorDrivers.h"
#include "positioning/fusion/Algorithm.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"

namespace {

TEST(SensorBuffer, RingAndLookups) {
    CSensorBuffer<TPulseSample> ring;
    ASSERT_TRUE(ring.Create(10));
    TPulseSample out{};
    EXPECT_EQ(ring.Latest(out), 0);
    EXPECT_EQ(ring.NextAfter(0.0), nullptr);
    // Eleven pushes into ten slots overwrite the sample of time 1, so the count stays at 10 and
    // time 2 becomes the oldest.
    for (int i = 1; i <= 11; ++i) ring.Push(TPulseSample{double(i)});
    EXPECT_EQ(ring.Count(), 10);
    ASSERT_NE(ring.NextAfter(-5.0), nullptr);
    EXPECT_EQ(ring.NextAfter(-5.0)->iTime, 2.0);  // the oldest of the ten kept
    // NextAfter is strict: a sample stamped exactly 5.0 is not after 5.0, so the answer is 6.0.
    // For the same reason the newest time, 11.0, has no successor.
    EXPECT_EQ(ring.NextAfter(5.0)->iTime, 6.0);
    EXPECT_EQ(ring.NextAfter(11.0), nullptr);
    EXPECT_EQ(ring.Latest(out), 1);
    EXPECT_EQ(out.iTime, 11.0);
    EXPECT_EQ(ring.LatestBefore(7.5, out), 1);
    EXPECT_EQ(out.iTime, 7.0);

    // A cleared slot (time 0) can be the answer; pulses never take it.
    CSensorBuffer<TDistanceSample> distances;
    ASSERT_TRUE(distances.Create(4));
    distances.Push(TDistanceSample{5.0, {1, 2, 3, 4}});
    TDistanceSample d{};
    // The one real sample, at 5.0, is too late for 3.0, which leaves only unwritten slots. The
    // call still returns 1, so for distances a caller must look at the time as well as the result.
    EXPECT_EQ(distances.LatestBefore(3.0, d), 1);
    EXPECT_EQ(d.iTime, 0.0);
    CSensorBuffer<TPulseSample> pulses;
    ASSERT_TRUE(pulses.Create(4));
    pulses.Push(TPulseSample{5.0});
    EXPECT_EQ(pulses.LatestBefore(3.0, out), 0);

    // The GPS form: slot 0 counts only when valid; Nearest takes valid ones.
    CSensorBuffer<TGpsChannelSample> gps;
    ASSERT_TRUE(gps.Create(3));
    TGpsChannelSample s{};
    // A cleared GPS sample is not all zeros: its consistency mark starts at 1, and
    // SetConsistencyMark below has to take it away explicitly.
    TSampleTraits<TGpsChannelSample>::Clear(s);
    EXPECT_EQ(s.iConsistency, 1);
    s.iTime = 1.0;
    gps.Push(s);  // slot 0, invalid
    s.iTime = 2.0;
    s.iPositionValid = 1;
    gps.Push(s);
    s.iTime = 3.0;
    gps.Push(s);
    TGpsChannelSample g{};
    // Only the sample at 1.0 lies before 1.5, and it sits in slot 0 without a valid position, so
    // there is no answer.
    EXPECT_EQ(gps.LatestBefore(1.5, g), 0);
    // The sample at 1.0 is just 0.1 away but invalid; the next one, at 2.0, is 0.9 away and
    // outside the 0.5 tolerance.
    EXPECT_EQ(gps.Nearest(1.1, 0.5, g), 0);
    // Both 2.0 and 3.0 lie exactly 0.5 from 2.5, so this also shows that the tolerance includes
    // its limit.
    EXPECT_EQ(gps.Nearest(2.5, 0.5, g), 1);
    EXPECT_EQ(g.iTime, 3.0);  // equal distance: the later slot
    // The mark is set by exact time: 2.0 is found, while 2.5 below returns 0 and does not fall
    // back on a neighbour.
    EXPECT_EQ(SetConsistencyMark(gps, 2.0, 0), 1);
    EXPECT_EQ(gps.Find(2.0)->iConsistency, 0);
    EXPECT_EQ(SetConsistencyMark(gps, 2.5, 0), 0);
}

TEST(PositioningLog, SettingLines) {
    // A match needs the exact key, case included, an equals sign and a whole number with nothing
    // after it but blanks or a # comment. Trailing characters as in 5- or 1x refuse the whole
    // line; they are not cut off to leave a usable number.
    struct { const char* iLine; int32_t iMatch; int32_t iValue; } cases[] = {
        {"Key=5#comment", 1, 5},  {"  Key = -5", 1, -5}, {"Key = 5-", 0, 0},  {"KeyLonger = 5", 0, 0},
        {"# Key = 5", 0, 0},      {"Key =", 0, 0},       {"key = 5", 0, 0},   {"Key 5", 0, 0},
        {"Key = 12 # note", 1, 12}, {"Key = 1x", 0, 0},
    };
    for (auto c : cases) {
        int32_t value = 0;
        EXPECT_EQ(MatchIntSettingLine(c.iLine, "Key", value), c.iMatch) << c.iLine;
        if (c.iMatch) EXPECT_EQ(value, c.iValue) << c.iLine;
    }
    double d = 0;
    EXPECT_EQ(MatchDoubleSettingLine("Scale = 1.5e-3 # x", "Scale", d), 1);
    EXPECT_DOUBLE_EQ(d, 1.5e-3);
    // The decimal sign is the point only; a comma makes the line fail and does not yield 1.
    EXPECT_EQ(MatchDoubleSettingLine("Scale = 1,5", "Scale", d), 0);
}

TEST(PositioningLog, RecordingSettingsAndCalibrationFiles) {
    // The 80-character version is longer than a header field holds. The check further down expects
    // 63 characters, so long values are shortened and not refused.
    test::TTempFolder folder;
    postest::WriteFile(folder.Os("pxvanta.bif"), "devicename=Unit 7\r\nLinuxVersion=" + std::string(80, 'L') +
                                                      "\r\nOther=1\r\n");
    postest::WriteFile(folder.Os("eptsensors.cfg"), "AutDistancePerTick = 412 # mm\nP2Scale=0.25\n");
    const uint8_t calibration[24] = {1, 0, 0, 0, 2, 0, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0};
    postest::WriteFile(folder.Os("acccal"), std::string(reinterpret_cast<const char*>(calibration), 24));
    CPositioningLog log(13);
    log.SetPositioningLogDirectory(folder.Os().c_str());
    log.SetLogDirectory(folder.Os().c_str());
    log.SetDeviceDescriptionFile(folder.Os("pxvanta.bif").c_str());
    log.SetSensorConfigurationFile(folder.Os("eptsensors.cfg").c_str());
    log.SetFactoryCalibrationFile(folder.Os("acccal").c_str());
    log.ReadDeviceDescription();
    EXPECT_STREQ(log.Table().iHeader[0], "Unit 7");
    EXPECT_EQ(std::strlen(log.Table().iHeader[6]), 63u);

    int32_t value = -1;
    EXPECT_EQ(log.ReadIntSetting(1, "AutDistancePerTick", value), 0);  // do-not-read: untouched
    EXPECT_EQ(value, -1);
    // Loading does two things: it fills the variable from the configuration file and it registers
    // the name, which is why the setting turns up in the header written later.
    log.LoadPersistentInt("AutDistancePerTick", &value);
    EXPECT_EQ(value, 412);
    double scale = 0;
    log.LoadPersistentDouble("P2Scale", &scale);
    EXPECT_DOUBLE_EQ(scale, 0.25);
    int32_t others[40] = {};
    // The two loaded settings already take two of the 32 places, so only Value0 to Value29 still
    // fit and the last ten registrations have no effect.
    for (int32_t i = 0; i < 40; ++i) log.RegisterPersistentInt(("Value" + std::to_string(i)).c_str(), &others[i]);
    EXPECT_EQ(log.PersistentCount(), 32);  // the 33rd and later are ignored
    // This 9, not the 412 from the file, is what the SETTING line shows later: the header takes
    // the value through the registered pointer. The variable therefore has to stay alive until the
    // log has been opened. The name keeps the spelling it was first registered with.
    int32_t moved = 9;
    log.RegisterPersistentInt("autdistancepertick", &moved);  // a known name only takes the new pointer
    EXPECT_EQ(log.PersistentCount(), 32);

    int32_t factory[6] = {};
    EXPECT_EQ(log.ReadFactoryData(2, factory, 6), 6);
    const int32_t expected[6] = {4, 6, 5, 1, 3, 2};  // bytes 6 and 7 read as 0
    EXPECT_EQ(std::vector<int32_t>(factory, factory + 6), std::vector<int32_t>(expected, expected + 6));
    // The same file gives nothing when seven values are asked for, or when the first argument is 1
    // instead of 2; both cases return 0 and not a partial read.
    int32_t seven[7] = {};
    EXPECT_EQ(log.ReadFactoryData(2, seven, 7), 0);
    EXPECT_EQ(log.ReadFactoryData(1, factory, 6), 0);

    log.SetDriverRow(1, "Standard GPS", 1, 1000);
    // The extra values are set before the row they belong to. The header must still show them as
    // ADD=4,6,5,1,3,2, so SetDriverRow may not wipe them.
    log.SetExtraValues(3, expected, 6);
    log.SetDriverRow(3, "KXP94 3-Axis Accelerometer", 2, 10);
    // Each opening takes a new file number and leaves the earlier logs in place, so after three
    // rounds the current name is PosData-3.log.
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_EQ(log.OpenWithHeader(), 1);
        log.WriteRecord(12.5, 1, "$GPGGA");
        // Without a text the record ends after the id: time 13.0 becomes 13.000,0 with no trailing
        // comma.
        log.WriteTimeRecord(13.0, nullptr);
        log.WriteClosingLine();
        log.Close();
    }
    EXPECT_STREQ(log.FileName(), "PosData-3.log");
    const std::string text = postest::ReadFile(folder.Os("PosData-3.log"));
    // Position 0 is required, not just presence: the HEADER line opens the file. A field with no
    // value keeps its name and an empty value.
    EXPECT_EQ(text.find("HEADER:DeviceName=Unit 7,DeviceVersionHW=,"), 0u) << text;
    EXPECT_NE(text.find("SENSOR:Driver Id=001,Driver Name=Standard GPS,Data Id=001,Data Period=1000\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Data Period=10,ADD=4,6,5,1,3,2\r\n"), std::string::npos);
    EXPECT_NE(text.find("SETTING:@AutDistancePerTick,2,9#@P2Scale,4,2.500000e-01#"), std::string::npos);
    EXPECT_NE(text.find("\r\nEND:Start time "), std::string::npos);
    EXPECT_NE(text.find("\r\n12.500,1,$GPGGA\r\n13.000,0\r\nClose log file. Date["), std::string::npos);

    int32_t index = -1;
    ASSERT_EQ(log.OpenExtraLog("diagnose.log", index), 1);
    // The text is a printf-style format, and the call adds the line end itself. Once the log is
    // closed the index is refused with 0 and the file stays as it was.
    EXPECT_EQ(log.WriteExtraLog(index, "Missing %s", "GPS"), 1);
    EXPECT_EQ(log.CloseExtraLog(index), 1);
    EXPECT_EQ(log.WriteExtraLog(index, "late"), 0);
    EXPECT_EQ(postest::ReadFile(folder.Os("diagnose.log")), "Missing GPS\r\n");
}

// The environment as the GPS idle object sees it, recording what reaches it.
class TFakeEnvironment : public MPositioningEnvironment {
public:
    MGpsTrackerLink* Tracker() override { return iTracker; }
    MRoadMatcher* Map() override { return nullptr; }
    CRoute* Route() override { return nullptr; }
    // Hands out a copy on each call, so a test can change iSource between two runs and the next
    // read sees the change.
    void ReadSource(TPositioningSource& aOut) override { aOut = iSource; }
    void ClearDemoRestart() override { iSource.iDemoRestart = 0; }
    // The pointer leads into iGpsSource and is good only until that string is next changed.
    const char* GpsSource() override { return iGpsSource.c_str(); }
    int32_t IsSensorModeAllowed() override { return 0; }
    MStartPositionSource* StartPosition() override { return nullptr; }
    void DemoSetStepInterval(int32_t) override {}
    void DemoStep() override { ++iDemoSteps; }
    int32_t DemoFixCounter() override { return 7; }
    void SetDemoFixCounterCopy(int32_t aCount) override { iDemoCounter = aCount; }
    // Gives out one fix for each time a test sets iDemoFixWaiting; the flag drops on the way, so a
    // second call returns 0 until it is set again.
    int32_t DemoTakeNewFix(TGpsFix& aOut) override {
        if (!iDemoFixWaiting) return 0;
        iDemoFixWaiting = false;
        aOut.Clear();
        aOut.iLatitude = 43000000;
        return 1;
    }
    int32_t DemoIsRunning() override { return iSource.iDemoRunning; }
    void SetGadgetActivityTime(int64_t) override {}
    // Records the fix before looking for a tracker, so fixes can be counted even while none is
    // attached; in that case the result is 0.
    int32_t HandFixToTracker(const TGpsFix& aFix) override {
        iFixes.push_back(postest::FixLine(aFix));
        return iTracker ? iTracker->OnFix(aFix) : 0;
    }
    void BeginFix() override {}
    void EndFix() override {}
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    void AddTripLogbookPosition(const TPoint&) override {}
    void SetDiagnosticsLines(const TDiagnosticsLine* aLines, int32_t aCount) override {
        // Copies the lines into strings of its own, so the record does not depend on the caller's
        // array afterwards.
        iLines.assign(aLines, aLines + aCount);
    }
    void ShowFlashMessage(const char* aText, int32_t, int32_t, int32_t) override { iFlashes.push_back(aText); }
    int32_t SettingsWord(int32_t aWord) override { return aWord == 390 ? 1 : 0; }

    TPositioningSource iSource;
    std::string iGpsSource;
    // Borrowed, not owned, and null until a test attaches a tracker.
    MGpsTrackerLink* iTracker = nullptr;
    std::vector<std::string> iFixes;
    std::vector<std::string> iLines;
    std::vector<std::string> iFlashes;
    int32_t iDemoSteps = 0;
    int32_t iDemoCounter = 0;
    bool iDemoFixWaiting = false;
};

// A tracker that answers with a road speed and a hint and keeps a history.
class TRecordingTracker : public CNullGpsTracker {
public:
    double GetMatchedRoadSpeedValue() override { return iRoadSpeed; }
    int32_t KeepsPositionHistory() override { return 1; }
    void AddPositionSample(const TPositionSample& aSample) override { iHistory.push_back(aSample); }
    // Leaves iHint set. Only ClearMatcherHint drops it, so a test can tell that the caller really
    // acknowledged the hint and did not merely read it.
    int32_t GetNewMatcherHint(TMatcherHint& aOut) override {
        if (!iHint) return 0;
        aOut = TMatcherHint{12.0, 1.5, 7000000, 43000000, 3, {}};
        return 1;
    }
    void ClearMatcherHint() override { iHint = false; }
    double iRoadSpeed = 0;
    bool iHint = false;
    std::vector<TPositionSample> iHistory;
};

TEST(PositioningEngine, ModesMasksAndPipelines) {
    test::ScopedVirtualClock clock;
    CPositioningEngine* engine = CPositioningEngine::NewL();
    EXPECT_EQ(engine->Mode(), EModeIdle);
    engine->Tick();
    EXPECT_EQ(engine->ActiveDriverCount(), 0);
    EXPECT_EQ(engine->AlgorithmCount(), 0);
    engine->SetLogging(1);  // ignored in mode 10
    EXPECT_EQ(engine->Data().iLogging, 0);
    // A hint set before a tick is gone after it, read or not.
    engine->SetMapMatchHint(1.0, 0.5, 7000000, 43000000, 2, TMatchHintSegment{});
    EXPECT_EQ(engine->Data().iHint.iNew, 1);
    EXPECT_NE(engine->Data().iHint.iVector[0], 0.0);
    engine->Tick();
    EXPECT_EQ(engine->Data().iHint.iNew, 0);
    EXPECT_EQ(engine->Data().iHint.iLongitude, 0);

    EXPECT_EQ(SensorMaskForModel(29, false), 0x3u);
    // For model 29 the flag adds the bits 0xC8 to the 0x3 it has without the flag, giving 0xCB.
    EXPECT_EQ(SensorMaskForModel(29, true), 0xCBu);
    EXPECT_EQ(SensorMaskForModel(42, true), 0x10C3u);
    EXPECT_EQ(SensorMaskForModel(22, true), 0x27u);
    EXPECT_EQ(SensorMaskForModel(5, true), 0x2u);
    // Bit 0x200 decides first: 0xCB alone starts with EHeading, but 0x2CB, the same bits plus
    // 0x200, starts with EConsistency. In the same way 0x3 gives one algorithm and 0x203 gives
    // three.
    struct { uint32_t iMask; int32_t iCount; EAlgorithm iFirst; } sets[] = {
        {0x2CB, 3, EAlgorithm::EConsistency}, {0x203, 3, EAlgorithm::EConsistency}, {0x27, 1, EAlgorithm::ELumbrix1},
        {0xCB, 3, EAlgorithm::EHeading},      {0x10C3, 3, EAlgorithm::EHeading},    {0x2, 1, EAlgorithm::EPureGps},
        {0x800, 1, EAlgorithm::EPureGps},     {0x3, 1, EAlgorithm::EPureGps},       {0x1, 0, EAlgorithm::EPureGps},
    };
    for (auto s : sets) {
        EAlgorithm out[3];
        ASSERT_EQ(AlgorithmSetForMask(s.iMask, out), s.iCount) << s.iMask;
        // Mask 0x1 yields no algorithm, so out is not filled and its first entry must not be read.
        if (s.iCount) EXPECT_EQ(out[0], s.iFirst) << s.iMask;
    }

    // Direct location: the host's start position as a fix every tick.
    struct TStart : MStartPositionSource {
        int32_t HasStartPosition() override { return 1; }
        void GetStartPosition(int32_t& aFirst, int32_t& aSecond) override {
            aFirst = 4373000;  // latitude first
            aSecond = 742000;
        }
    } start;
    // The engine only borrows this local object, so it has to outlive the ticks that ask it for a
    // position. It is set before the mode so that the first tick finds it.
    engine->Data().iStartPosition = &start;
    engine->SetMode(EModeDirect);
    // The mask is already in force here, before any tick: setting a mode builds the pipeline at
    // once.
    EXPECT_EQ(engine->BuiltMask(), 0x800u);
    engine->Tick();
    ASSERT_EQ(engine->HasNewFix(1), 1);
    const TGpsFix& fix = engine->GetFix();
    EXPECT_EQ(fix.iFixFlags, KFixRequired);
    EXPECT_EQ(fix.iSatelliteCount, 3);
    EXPECT_EQ(fix.iSatellites[2].iSnr, 90);
    // Expected values go through the same conversion as the fix, because the start position and
    // the fix use different coordinate units.
    EXPECT_EQ(fix.iLatitude, DegE5ToNmea(4373000));
    EXPECT_EQ(fix.iLongitude, DegE5ToNmea(742000));
    clock->Advance(5);
    engine->Tick();
    EXPECT_EQ(engine->HasNewFix(1), 1);
    const TDriverRow& row = engine->Log().Table().iRows[EDriverDirectLocation];
    EXPECT_EQ(row.iDataId, 1);
    EXPECT_STREQ(row.iName, "Direct Location");
    // The same mode again keeps the pipeline; another rebuilds it.
    SensorDriver* driver = engine->Driver(EDriverDirectLocation);
    engine->SetMode(EModeDirect);
    // Comparing the pointers shows that the driver was kept, not replaced by an equal one.
    EXPECT_EQ(engine->Driver(EDriverDirectLocation), driver);
    engine->SetMode(EModeOff);
    EXPECT_EQ(engine->Driver(EDriverDirectLocation), nullptr);
    delete engine;
}

TEST(PositioningEngine, PureGpsPassesOneSamplePerTick) {
    test::ScopedVirtualClock clock;
    CPositioningEngine* engine = CPositioningEngine::NewL();
    // No mode is set here; the mask alone is enough for the next tick to build a pipeline. The
    // buffer may be used only after that tick.
    engine->Data().iSensorMask = 0x2;
    engine->Tick();  // builds the GPS driver and the pure-GPS algorithm
    ASSERT_NE(engine->Data().iGpsStandardBuffer, nullptr);
    ASSERT_EQ(engine->AlgorithmCount(), 1);
    EXPECT_EQ(engine->Data().iInputFix.iFixState, 2);
    for (int i = 1; i <= 3; ++i) {
        TGpsChannelSample s{};
        s.iTime = i;
        engine->Data().iGpsStandardBuffer->Push(s);
    }
    // All three samples are waiting before the first of these ticks, yet each tick yields one fix.
    // A backlog is worked off one by one and not reduced to its newest sample, and the fourth tick
    // finds nothing.
    for (int i = 0; i < 3; ++i) {
        engine->Tick();
        EXPECT_EQ(engine->HasNewFix(1), 1) << i;
    }
    engine->Tick();
    EXPECT_EQ(engine->HasNewFix(1), 0);
    delete engine;
}

TEST(SensorDrivers, RecordsOfTheSensorLogs) {
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    const std::string log = folder.Os("sensors.log");
    // The SENSOR lines tie each data id to a driver, and the records name only the data id. A
    // record such as 1.000,3,101325,20 therefore goes to driver 6, the altimeter, and the header
    // has to be read before any record makes sense.
    postest::WriteFile(log,
                       "HEADER:DeviceName=x\r\n"
                       "SENSOR:Driver Id=000,Driver Name=Standard PPS,Data Id=001,Data Period=1000\r\n"
                       "SENSOR:Driver Id=003,Driver Name=KXP94 3-Axis Accelerometer,Data Id=002,Data Period=10\r\n"
                       "SENSOR:Driver Id=006,Driver Name=SCP1000 Altimeter,Data Id=003,Data Period=100\r\n"
                       "SENSOR:Driver Id=008,Driver Name=Remote Gyro,Data Id=004,Data Period=10\r\n"
                       "SENSOR:Driver Id=009,Driver Name=Remote Distance,Data Id=005,Data Period=100\r\n"
                       "SETTING:@ForceInvalid,2,1#\r\nEND:Start time 01/01/2020 00:00:00\r\n"
                       "1.000,1\r\n1.000,2,100.5,-2,9.8\r\n1.000,3,101325,20\r\n"
                       "1.000,4,55,\r\n1.000,4,56,\r\n1.000,5,1,2,3,4\r\n1.000,5,7,8\r\n");
    CPositioningEngine* engine = CPositioningEngine::NewL();
    engine->SetReplaySource(log.c_str());
    engine->SetReplaySpeed(1);
    engine->SetMode(EModeReplay);
    engine->Tick();
    engine->Tick();
    TPositioningData& d = engine->Data();
    // One bit for each driver id in the header: ids 0, 3, 6, 8 and 9 give 0x1 + 0x8 + 0x40 + 0x100
    // + 0x200 = 0x349.
    EXPECT_EQ(engine->BuiltMask(), 0x349u);
    // Comes from the SETTING line of the log, so a replay also takes over recorded settings.
    EXPECT_EQ(d.iForceInvalid, 1);
    ASSERT_NE(d.iAccStandardBuffer, nullptr);
    TSensorTriple acc{};
    ASSERT_EQ(d.iAccStandardBuffer->Latest(acc), 1);
    EXPECT_DOUBLE_EQ(acc.iAxes[2].iValue, 9.8);
    // The buffer keeps the recorded 9.8, while the diagnostics hold a tenth of it.
    EXPECT_NEAR(d.iDiagnostics.iAccelerometer.iZ, 0.98, 1e-12);
    TSensorTriple baro{};
    ASSERT_EQ(d.iAltimeterBuffer->Latest(baro), 1);
    EXPECT_NEAR(baro.iAxes[0].iValue, 0, 1e-9);  // sea-level pressure
    TGyroSample g1{}, g2{};
    ASSERT_NE(d.iGyroStandardBuffer->NextAfter(0, g1), 0);
    // Because NextAfter wants a strictly later time, two samples with the same stamp would hide
    // one another; the 0.01 s step is what makes the value 56 reachable.
    ASSERT_NE(d.iGyroStandardBuffer->NextAfter(g1.iTime, g2), 0);
    EXPECT_NEAR(g2.iTime - g1.iTime, 0.01, 1e-9);  // the same stamp, nudged apart
    EXPECT_EQ(g2.iAxes[0].iValue, 56);
    TDistanceSample ticks{};
    ASSERT_EQ(d.iDistanceStandardBuffer->Latest(ticks), 1);
    // The last record brings two values where four are needed. It is not stored half filled, so
    // the newest sample is still 1, 2, 3, 4.
    EXPECT_EQ(ticks.iValues[3], 4);  // the short record ended reading
    // Set by the record 1.000,1, which has no values: for the pulse driver the time is the whole
    // message.
    EXPECT_EQ(d.iPulseFlag, 1);
    delete engine;
}

TEST(GpsIdler, HandsFixesToTheEnvironmentAndTracker) {
    test::ScopedVirtualClock clock;
    TFakeEnvironment environment;
    environment.iSource.iKind = 3;
    environment.iSource.iReplayInterval = 1;
    environment.iGpsSource = postest::NmeaDir() + "magellan-ec10.log";
    CGPSIdler idler(&environment);
    // Runs without a tracker first, to show that fixes reach the environment regardless and that a
    // missing tracker is tolerated.
    for (int i = 0; i < 5; ++i) idler.RunL();
    const size_t withoutTracker = environment.iFixes.size();
    EXPECT_GE(withoutTracker, 3u);
    EXPECT_EQ(idler.Engine().Mode(), EModeReplay);

    TRecordingTracker tracker;
    tracker.SetEnvironment(&environment);
    environment.iTracker = &tracker;
    tracker.iHint = true;
    idler.RunL();
    EXPECT_FALSE(tracker.iHint);  // handed over, then cleared
    EXPECT_EQ(tracker.Fix().iPositionValid, 1);
    EXPECT_EQ(postest::FixLine(tracker.Fix()), environment.iFixes.back());
    EXPECT_EQ(tracker.HasNewInput(), 1);
    EXPECT_EQ(tracker.iHistory.size(), 1u);
    EXPECT_NE(tracker.iHistory[0].iPosition.x, -1);
    EXPECT_EQ(idler.Engine().Data().iRoadSpeedNew, 0);  // a speed of 0 sets no hint
    tracker.iRoadSpeed = 13.5;
    idler.RunL();
    // The flag is still standing when RunL returns, so the road speed is left for the engine's
    // next tick to use.
    EXPECT_EQ(idler.Engine().Data().iRoadSpeedNew, 1);
    EXPECT_EQ(tracker.IsFlightMode(), 1);

    // Housekeeping at most once per 10 s of the clock.
    clock->Advance(10000);
    idler.RunL();
    const int64_t first = idler.LastHousekeeping();
    EXPECT_EQ(first, clock->NowMs());
    // One millisecond short of the interval nothing happens; the single millisecond added below
    // makes exactly 10000, which already counts as due.
    clock->Advance(9999);
    idler.RunL();
    EXPECT_EQ(idler.LastHousekeeping(), first);
    clock->Advance(1);
    idler.RunL();
    EXPECT_EQ(idler.LastHousekeeping(), first + 10000);

    // During a demonstration the engine's fixes are dropped.
    environment.iSource.iDemoRunning = 1;
    environment.iDemoFixWaiting = true;
    const size_t before = environment.iFixes.size();
    idler.RunL();
    idler.RunL();
    // Two runs add one fix: the waiting demonstration fix is taken once, and the replay's own
    // fixes no longer get through. The demonstration is still stepped in both runs.
    EXPECT_EQ(environment.iFixes.size(), before + 1);
    EXPECT_EQ(environment.iDemoCounter, 7);
    EXPECT_EQ(environment.iDemoSteps, 2);
}

TEST(GpsIdler, DiagnosticsLines) {
    TPositioningDiagnostics d{};
    d.iGps.iShown = 1;
    d.iGps.iSpeed = 10;
    d.iDeadReckoning.iShown = 1;
    d.iRun.iShown = 1;
    d.iRun.iSeconds = 125;
    d.iMovement.iShown = 1;
    d.iMovement.iDetected = 1;
    d.iMissing.iShown = 1;
    d.iMissing.iRealTime = 1;
    // The first two channels are the ones named Pps and Gps in the message expected below.
    d.iMissing.iChannels[0].iState = 1;
    d.iMissing.iChannels[1].iState = 1;
    TFakeEnvironment environment;
    TDiagnosticsLine lines[KDiagnosticsLineCount] = {};
    const int32_t count = FormatDiagnosticsLines(d, lines, &environment);
    EXPECT_EQ(count, 16);  // 4 + 8 + 4 lines, the rest cut
    // The speed is kept in metres per second: 10 times 3.6 is 36 km/h.
    EXPECT_STREQ(lines[0], "GPS Speed 36.00 [km/h]");
    // Index 12 is the first line of the run section, after 4 GPS and 8 dead-reckoning lines; 125
    // seconds split into 2 minutes and 5 seconds.
    EXPECT_STREQ(lines[12], "Time 2[m] 5[s]");
    // The messages go out even though the table of lines is already full, movement before missing
    // sensors.
    EXPECT_EQ(environment.iFlashes, (std::vector<std::string>{"Movement Detected! - Gyro", "No: Pps Gps"}));
    for (const auto& line : lines) EXPECT_LE(std::strlen(line), 23u);
}

TEST(BaseGpsTracker, FixQueriesAndSimulatedSatellites) {
    CNullGpsTracker tracker;
    EXPECT_EQ(tracker.HasFix(), 0);
    EXPECT_EQ(tracker.HasGoodFix(), 0);
    EXPECT_EQ(tracker.GetReceiverKind(), 0);
    int32_t lon = 1, lat = 1;
    tracker.GetFixPosition(lon, lat);
    // Without a fix both outputs are overwritten with 0, so the 1 they start with shows that they
    // are not left untouched.
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(lat, 0);
    TGpsFix fix;
    // State 1 with a valid position is enough for HasFix but not for HasValidFix, so the two
    // queries are not interchangeable.
    fix.iFixState = 1;
    fix.iPositionValid = 1;
    tracker.StoreFix(fix);
    EXPECT_EQ(tracker.HasFix(), 1);
    EXPECT_EQ(tracker.HasValidFix(), 0);
    EXPECT_EQ(tracker.CountUsedSatellites(), -1);
    EXPECT_STREQ(tracker.GetSourceName(), "StrErrUnknownProvider");

    TFakeEnvironment environment;
    environment.iSource.iDemoRunning = 1;
    tracker.SetEnvironment(&environment);
    // Called on the class, not on this tracker: the reset gives the simulation a known start
    // whatever ran before, which the all-zero first round below relies on.
    CBaseGpsTracker::ResetSimulatedSatellites();
    tracker.SimulateSatellites();
    const int32_t* sats = tracker.GetSatellites();
    // The array starts with the satellite count, followed by five numbers for each of the 8
    // satellites, 41 in all. The first simulation step sets only the count; the entries are filled
    // from the second step on.
    EXPECT_EQ(sats[0], 8);
    for (int32_t i = 1; i < 1 + 8 * 5; ++i) EXPECT_EQ(sats[i], 0) << i;
    tracker.SimulateSatellites();
    EXPECT_NE(tracker.Fix().iSatellites[0].iPrn, 0);
    EXPECT_EQ(IsClockQualityGood(5), 1);
    EXPECT_EQ(IsClockQualityGood(3), 0);
}

// A log recorded while no sensor was on (as a missing source leaves one)
// replays to its end at once instead of waiting for drivers that never come.
TEST(PositioningEngine, ReplayOfALogWithoutSensorsEnds) {
    test::TTempFolder folder;
    const std::string log = folder.Os("empty.log");
    postest::WriteFile(log, "HEADER:DeviceName=,DeviceVersionHW=\r\nSETTING:\r\nEND:Start time 01/01/1970 00:00:00\r\n"
                            "1.000,0\r\n2.000,0\r\nClose log file. Date[01/01/1970] Time[00:00:00].\r\n");
    const postest::TReplayResult r = postest::Replay(log);
    // Checked apart from the empty fix list, since a log that could not be opened would bring no
    // fixes either.
    EXPECT_TRUE(r.iOpened);
    EXPECT_TRUE(r.iFixes.empty());
    EXPECT_EQ(r.iProblem, "");
}

// A stream that falls silent after its fixes, on the virtual clock: for 3 s
// nothing more comes, then a fix that says there is none, and one a second
// while the silence lasts; the receiver stays (fix state 2). A stream that
// never brought a fix has none to lose.
TEST(SensorDrivers, AStreamThatFallsSilentIsAReceiverWithoutAFix) {
    test::TTempFolder folder;
    const std::string nmea = folder.Os("drive.nmea");
    std::string text;
    for (int32_t second = 0; second < 5; ++second) {
        char body[96];
        // The track fits its stated speed: 0.0104 minutes of longitude at this latitude is about
        // 13.9 m, which is what 27 knots covers in the second between two sentences.
        std::snprintf(body, sizeof body, "GPRMC,1200%02d,A,4344.6000,N,00725.%04d,E,27.0,90.0,010120,,", int(second),
                      int(8000 + 104 * second));
        text += postest::Sentence(body);
    }
    postest::WriteFile(nmea, text);
    for (const bool withFixes : {true, false}) {
        SCOPED_TRACE(withFixes ? "fixes, then silence" : "no fix ever");
        postest::WriteFile(nmea, withFixes ? text : postest::Sentence("GPRMC,120000,V,,,,,,,010120,,"));
        test::ScopedVirtualClock clock;
        CPositioningEngine* engine = CPositioningEngine::NewL();
        engine->SetReplaySource(nmea.c_str());
        engine->SetReplaySpeed(1000);  // at its recorded pace
        engine->SetMode(EModeReplay);
        std::vector<int64_t> valid, silent;  // clock (ms) of each fix handed on
        // 20 s in steps of 50 ms. The fixes take about 4 s and the wait 3 s, which leaves some 13
        // s of silence, enough for the ten or more empty fixes required below.
        for (int64_t ms = 0; ms < 20000; ms += 50) {
            engine->Tick();
            if (engine->HasNewFix(1)) {
                const TGpsFix& fix = engine->GetFix();
                (fix.iPositionValid ? valid : silent).push_back(clock->NowMs());
                EXPECT_EQ(fix.iFixState, 2);
                if (!fix.iPositionValid) {
                    // The position and speed flags must be off as well, so that a reader who goes
                    // by the flags does not take old values for new ones.
                    EXPECT_EQ(fix.iFixFlags & (KFixPosition | KFixSpeed), 0u);
                }
            }
            clock->Advance(50);
        }
        if (!withFixes) {
            EXPECT_TRUE(valid.empty());
            EXPECT_EQ(silent.size(), 1u);  // the receiver's own "no fix"
            delete engine;
            continue;
        }
        ASSERT_EQ(valid.size(), 5u);
        ASSERT_GE(silent.size(), 10u);
        EXPECT_GE(silent[0] - valid.back(), GpsStandardDriver::KStreamSilenceMs);
        // The upper limit allows two ticks of 50 ms, because silence can be noticed only when a
        // tick comes round.
        EXPECT_LE(silent[0] - valid.back(), GpsStandardDriver::KStreamSilenceMs + 100);
        for (size_t i = 1; i < silent.size(); ++i) {
            // A tick can fall up to 50 ms after the due time, hence the tolerance of 60.
            EXPECT_NEAR(double(silent[i] - silent[i - 1]), GpsStandardDriver::KSilentFixIntervalMs, 60) << i;
        }
        delete engine;
    }
}

TEST(SensorDrivers, CoordinateOffset) {
    TCoordinateOffset offset;
    TDateTime when;
    when.Set(2020, 0, 0, 12, 0, 0);
    // Degrees count in millions and minutes in ten-thousandths: 116235000 is 116 degrees 23.5
    // minutes.
    int32_t lon = 116235000, lat = 39544000;
    ASSERT_TRUE(offset.Apply(lon, lat, when));
    EXPECT_EQ(lon, 116235000);  // no model: the maps share the receiver's datum
    SetCoordinateOffsetModel(&ConstantCoordinateOffsetModel);
    // A new object, so nothing the first one did without a model can affect this result.
    TCoordinateOffset shifted;
    lon = 116235000;
    lat = 39544000;
    ASSERT_TRUE(shifted.Apply(lon, lat, when));
    EXPECT_EQ(lon, 116235000 + 16667);  // 100 arc-seconds is 1.6667 minutes
    // Plain addition is right here only because the minutes stay below 60: 54.4 plus 1.6667 is
    // 56.0667, with no carry into the degrees.
    EXPECT_EQ(lat, 39544000 + 16667);
    // The model is set for the whole program, not for one object, so it is removed again to keep
    // later tests free of the shift.
    SetCoordinateOffsetModel(nullptr);
}

} // namespace
