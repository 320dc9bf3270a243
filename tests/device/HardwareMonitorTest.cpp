#include "device/HardwareMonitor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/stream/SerialStream.h"
#include "foundation/time/WallClock.h"
#include "platform/WallClock.h"
#include "tests/device/services/ServicesTestSupport.h"

namespace {

using namespace test;

class TMonitorEnvironment : public MHardwareMonitorEnvironment {
public:
    MSettingsAccess* Settings() override { return &iSettings; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    int32_t IsDisplayDimmed() override { return iDimmed; }
    int32_t MusicServerState() override { return iMusicState; }
    int32_t CurrentScreenId() override { return iScreen; }
    int32_t AreHeadlightsOn() override { return iHeadlights; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override {
        Tbuf<512> copy(aText);
        iMessages.push_back(copy.CStr());
        EXPECT_EQ(aDurationMs, 1500);
        EXPECT_EQ(aImage, 496);
        EXPECT_EQ(aKind, 25);
    }
    void LanguageText(int32_t aStringId, Tdes& aOut) override {
        aOut.CopyZ(iTexts.count(aStringId) ? iTexts[aStringId].c_str() : "");
    }
    void RelayoutCurrentIfLocked() override { ++iRelayouts; }

    TFakeSettings iSettings;
    std::set<int32_t> iFeatures;
    int32_t iDimmed = 0;
    int32_t iMusicState = -1;
    int32_t iScreen = 0;
    int32_t iHeadlights = 0;
    std::vector<std::string> iMessages;
    std::map<int32_t, std::string> iTexts{
        {3279, "MHz"}, {3281, "Transmitting on %s"}, {3282, "Transmitter off"}, {3277, "Flight"}, {4162, "%s mode"}};
    int32_t iRelayouts = 0;
};

class HardwareMonitorTest : public FakeDeviceTest {
protected:
    CHardwareMonitor& Make() {
        int32_t error = Trap([&] { iMonitor = new CHardwareMonitor(&iEnv); });
        EXPECT_EQ(error, 0);
        return *iMonitor;
    }
    void TearDown() override {
        delete iMonitor;
        FakeDeviceTest::TearDown();
    }
    CHardwareMonitorElement& Light() { return *iMonitor->Element(0); }

    TMonitorEnvironment iEnv;
    CHardwareMonitor* iMonitor = nullptr;
};

TEST_F(HardwareMonitorTest, WithoutEnvironmentLeavesMinusOne) {
    EXPECT_EQ(Trap([] { delete new CHardwareMonitor(nullptr); }), -1);
}

TEST_F(HardwareMonitorTest, RunningOutOfMemoryWhileBuildingLeavesNothingBehind) {
    iDevice.FakeRadio();  // the device's parts exist before the failures start
    iDevice.Dock();
    iDevice.FakeBacklight();
    Trap([] {});  // and the cleanup stack's first block
    const int32_t runs = ForEachAllocationFailure([&] {
        CHardwareMonitor* monitor = nullptr;
        const int32_t error = Trap([&] { monitor = new CHardwareMonitor(&iEnv); });
        const bool failed = error == KErrNoMemory || !monitor;
        if (!failed) {
            EXPECT_EQ(monitor->ElementCount(), 4);
        }
        delete monitor;
        return failed;
    });
    EXPECT_GT(runs, 8);
    for (auto* slot : ActiveScheduler()->iSlots) EXPECT_EQ(slot, nullptr);
}

TEST_F(HardwareMonitorTest, ElementsAndScheduling) {
    Make();
    EXPECT_EQ(iMonitor->ElementCount(), 4);
    EXPECT_NE(dynamic_cast<CLightSensorMonitor*>(iMonitor->Element(0)), nullptr);
    EXPECT_TRUE(iMonitor->IsActive());
    EXPECT_EQ(iMonitor->iDueTime, 0);
    const int64_t before = iClock->NowMs();
    ActiveScheduler()->RunPass();
    EXPECT_EQ(iMonitor->iDueTime, before + 1000);
    delete iMonitor;
    iMonitor = nullptr;

    iEnv.iFeatures.insert(126);  // the sun position decides night colours
    iDevice.FakeLight().iValue = 0;
    Make();
    EXPECT_EQ(iMonitor->ElementCount(), 3);
    for (int32_t i = 0; i < iMonitor->ElementCount(); ++i)
        EXPECT_EQ(dynamic_cast<CLightSensorMonitor*>(iMonitor->Element(i)), nullptr);
}

TEST_F(HardwareMonitorTest, NightColoursFollowTheSmoothedLightLevelWithTwoThresholds) {
    iEnv.iSettings.iWords[379] = 1;  // automatic night mode
    Make();
    auto& light = static_cast<CLightSensorMonitor&>(Light());
    iDevice.FakeLight().iValue = 100;
    light.Check();
    EXPECT_EQ(light.iSmoothed, 1000);

    // 100 -> 20: the smoothed value decays by a tenth of the gap each check.
    iDevice.FakeLight().iValue = 20;
    int32_t smoothed = 1000;
    int32_t checks = 0;
    while ((smoothed = (9 * smoothed + 200) / 10) / 10 >= 26) {
        light.Check();
        ++checks;
        ASSERT_EQ(iEnv.iSettings.Word(386), 0) << "after " << checks << " checks";
    }
    EXPECT_GT(checks, 5);
    light.Check();
    EXPECT_EQ(iEnv.iSettings.Word(386), 1);
    EXPECT_LT(light.iSmoothed / 10, 26);

    // Back to 30: inside the gap, night stays.
    iDevice.FakeLight().iValue = 30;
    for (int32_t i = 0; i < 100; ++i) light.Check();
    EXPECT_EQ(iEnv.iSettings.Word(386), 1);
    EXPECT_EQ(light.iSmoothed / 10, 29);
    // Above 34 it switches back to day.
    iDevice.FakeLight().iValue = 40;
    while (iEnv.iSettings.Word(386) == 1) {
        ASSERT_LE(light.iSmoothed / 10, 34);
        light.Check();
    }
    EXPECT_GT(light.iSmoothed / 10, 34);
    EXPECT_EQ(iEnv.iSettings.iNightModeCalls, 2);
}

TEST_F(HardwareMonitorTest, NothingHappensWhileDimmedOrWithTheBacklightOff) {
    iEnv.iSettings.iWords[379] = 1;
    Make();
    auto& light = static_cast<CLightSensorMonitor&>(Light());
    iEnv.iDimmed = 1;
    light.Check();
    EXPECT_EQ(light.iSmoothed, -1);
    iEnv.iDimmed = 0;
    iDevice.FakeBacklight().iOn = 0;
    light.Check();
    EXPECT_EQ(light.iSmoothed, -1);
    iDevice.FakeBacklight().iOn = 1;
    iEnv.iScreen = 19;
    light.Check();
    EXPECT_EQ(light.iSmoothed, -1);
    iEnv.iScreen = 0;
    light.Check();
    EXPECT_EQ(light.iSmoothed, 1000);
}

TEST_F(HardwareMonitorTest, AutomaticBrightnessMapsTheLevelBetweenNightAndDay) {
    struct Case { int32_t level; int32_t expected; };
    for (Case c : {Case{72, 100}, Case{80, 100}, Case{24, 20}, Case{10, 20}, Case{48, 60}}) {
        SCOPED_TRACE(c.level);
        iEnv.iSettings = TFakeSettings();
        iEnv.iSettings.iWords[381] = 1;
        iEnv.iSettings.iWords[801] = 100;
        iEnv.iSettings.iWords[802] = 20;
        Make();
        iDevice.FakeLight().iValue = c.level;
        Light().Check();
        EXPECT_EQ(iEnv.iSettings.Word(803), c.expected);
        EXPECT_EQ(iEnv.iSettings.iApplyCalls, 1);
        delete iMonitor;
        iMonitor = nullptr;
    }
}

TEST_F(HardwareMonitorTest, SmallLightChangesKeepTheBrightness) {
    iEnv.iSettings.iWords[381] = 1;
    iEnv.iSettings.iWords[801] = 100;
    iEnv.iSettings.iWords[802] = 20;
    Make();
    auto& light = static_cast<CLightSensorMonitor&>(Light());
    iDevice.FakeLight().iValue = 48;
    light.Check();
    iDevice.FakeLight().iValue = 59;
    for (int32_t i = 0; i < 100; ++i) light.Check();
    EXPECT_EQ(light.iSmoothed / 10, 58);
    EXPECT_EQ(light.iQuantised, 48);
    EXPECT_EQ(iEnv.iSettings.Word(803), 60);
    iDevice.FakeLight().iValue = 62;
    for (int32_t i = 0; i < 100; ++i) light.Check();
    EXPECT_EQ(light.iQuantised, 64);
    EXPECT_EQ(iEnv.iSettings.Word(803), 20 + 80 * 40 / 48);
}

TEST_F(HardwareMonitorTest, UndockingRestoresTheOwnNightSettingAfterSixChecks) {
    iDevice.FakeDock().iHasDock = 1;
    iEnv.iSettings.iWords[379] = 1;
    Make();
    auto& light = static_cast<CLightSensorMonitor&>(Light());
    iDevice.FakeDock().Put(MDock::ECarDock);
    light.Check();
    EXPECT_EQ(light.iLastDockType, MDock::ECarDock);
    iEnv.iSettings.iWords[386] = 1;  // the dock chose night colours
    iDevice.FakeDock().Put(MDock::ENotDocked);
    for (int32_t i = 1; i <= 5; ++i) {
        light.Check();
        EXPECT_EQ(iEnv.iSettings.Word(386), 1) << i;
    }
    light.Check();
    EXPECT_EQ(iEnv.iSettings.Word(386), 0);
    EXPECT_EQ(iEnv.iSettings.iNightModeCalls, 1);
    EXPECT_EQ(light.iLastDockType, 0);
}

TEST_F(HardwareMonitorTest, HeadlightsDriveNightColours) {
    iEnv.iSettings.iWords[378] = 1;
    Make();
    CHardwareMonitorElement& headlights = *iMonitor->Element(2);
    headlights.Check();
    EXPECT_EQ(iEnv.iSettings.iNightModeCalls, 0);
    iEnv.iHeadlights = 1;
    headlights.Check();
    headlights.Check();
    EXPECT_EQ(iEnv.iSettings.Word(386), 1);
    iEnv.iHeadlights = 0;
    headlights.Check();
    EXPECT_EQ(iEnv.iSettings.Word(386), 0);
    EXPECT_EQ(iEnv.iSettings.iNightModeCalls, 2);
}

TEST_F(HardwareMonitorTest, TransmitterAttachedWhileRunningIsConfiguredAndAnnouncedOnce) {
    iEnv.iSettings.iWords[794] = 1;
    iEnv.iSettings.iWords[793] = 1017;
    Make();
    CHardwareMonitorElement& radio = *iMonitor->Element(3);
    radio.Check();
    EXPECT_TRUE(iEnv.iMessages.empty());
    iDevice.FakeRadio().iAttached = 1;
    radio.Check();
    EXPECT_EQ(iDevice.FakeRadio().iSet, 1017);
    EXPECT_EQ(iDevice.FakeRadio().iFrequency, 1017);
    EXPECT_EQ(iDevice.FakeRadio().iOn, 1);
    ASSERT_EQ(iEnv.iMessages.size(), 1u);
    EXPECT_EQ(iEnv.iMessages[0], "Transmitting on 101.7 MHz");
    EXPECT_EQ(iEnv.iRelayouts, 1);
    for (int32_t i = 0; i < 30; ++i) radio.Check();
    EXPECT_EQ(iEnv.iMessages.size(), 1u);
    iMonitor->SuspendElements();
    EXPECT_EQ(iDevice.FakeRadio().iOn, 0);

    // Switched off in the settings: the attached transmitter says so once.
    iEnv.iSettings.iWords[794] = 0;
    iDevice.FakeRadio().iAttached = 0;
    radio.Check();
    iDevice.FakeRadio().iAttached = 1;
    radio.Check();
    EXPECT_EQ(iDevice.FakeRadio().iOn, 0);
    ASSERT_EQ(iEnv.iMessages.size(), 2u);
    EXPECT_EQ(iEnv.iMessages[1], "Transmitter off");
}

TEST_F(HardwareMonitorTest, BuiltInTransmitterIsAnnouncedAtTheTenthCheck) {
    iDevice.FakeRadio().iBuiltIn = 1;
    iEnv.iSettings.iWords[390] = 1;  // flight mode
    iEnv.iSettings.iWords[794] = 1;
    Make();
    CHardwareMonitorElement& radio = *iMonitor->Element(3);
    for (int32_t i = 1; i <= 9; ++i) radio.Check();
    EXPECT_TRUE(iEnv.iMessages.empty());
    radio.Check();
    ASSERT_EQ(iEnv.iMessages.size(), 1u);
    EXPECT_EQ(iEnv.iMessages[0], "Flight mode");
    for (int32_t i = 0; i < 20; ++i) radio.Check();
    EXPECT_EQ(iEnv.iMessages.size(), 1u);
    EXPECT_EQ(iEnv.iRelayouts, 0);
}

TEST_F(HardwareMonitorTest, ConnectionMarksAndTheirSerialisation) {
    Make();
    EXPECT_EQ(iMonitor->IsGprsAvailable(), 0);
    iMonitor->Connection(CAttachedConnection::EGprsExternalSerial).iOpenCount = 1;
    EXPECT_EQ(iMonitor->IsExternalGprsOpen(), 1);
    EXPECT_EQ(iMonitor->IsGprsAvailable(), 1);
    iMonitor->Connection(CAttachedConnection::ETmcDock).iAttached = 1;
    EXPECT_EQ(iMonitor->IsTmcReceiverPresent(), 1);
    EXPECT_EQ(iMonitor->IsTmcReceiverAttached(), 0);

    // A count of 9 from a later version: seven kept, two read and dropped.
    uint8_t buffer[256];
    CSerialStream* out = new CSerialStream;
    ASSERT_EQ(out->OpenMemory(true, buffer, sizeof buffer), 0);
    int32_t count = 9;
    out->Int(count);
    for (int32_t v : {1, 0, 1, 0, 0, 0, 1, 7, 8}) out->Int(v);
    const int32_t size = out->Close();
    ASSERT_GT(size, 0);
    CSerialStream* in = new CSerialStream;
    ASSERT_EQ(in->OpenMemory(false, buffer, size), 0);
    iMonitor->SerializeUsedMarks(*in);
    EXPECT_EQ(in->Error(), 0);
    EXPECT_EQ(in->BytesLeft(), 0);
    EXPECT_EQ(iMonitor->Connection(0).iUsed, 1);
    EXPECT_EQ(iMonitor->Connection(2).iUsed, 1);
    EXPECT_EQ(iMonitor->Connection(6).iUsed, 1);
    EXPECT_EQ(iMonitor->WasExternalGprsUsed(), 0);
    EXPECT_EQ(iMonitor->WasAnyConnectionUsed(), 1);

    // Written back: a count of 7 and the marks in order.
    ASSERT_EQ(out->OpenMemory(true, buffer, sizeof buffer), 0);
    iMonitor->SerializeUsedMarks(*out);
    const int32_t written = out->Close();
    iMonitor->ClearUsedMarks();
    EXPECT_EQ(iMonitor->WasAnyConnectionUsed(), 0);
    in->Close();
    ASSERT_EQ(in->OpenMemory(false, buffer, written), 0);
    iMonitor->SerializeUsedMarks(*in);
    EXPECT_EQ(in->BytesLeft(), 0);
    EXPECT_EQ(iMonitor->Connection(6).iUsed, 1);
    EXPECT_EQ(iMonitor->Connection(1).iUsed, 0);
    delete out;
    delete in;
}

TEST_F(HardwareMonitorTest, ModemIdentity) {
    Make();
    EXPECT_EQ(iMonitor->GetImei().ByteLength(), 15);
    const std::string imsi(reinterpret_cast<const char*>(iMonitor->GetImsi().Ptr()), 15);
    EXPECT_EQ(imsi.substr(0, 5), "20404");
    EXPECT_EQ(iMonitor->GetIccid().ByteLength(), 19);
    const Tptr internal = iMonitor->GetIccid();
    iEnv.iFeatures.insert(183);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(internal.Ptr()), 19),
              std::string(reinterpret_cast<const char*>(iMonitor->GetIccid().Ptr()), 19));
    EXPECT_EQ(CHardwareMonitor::ModemErrorCode(), 268435455);
}

TEST(GprsLinkTiming, PhasesAndStatesOverTime) {
    test::ScopedVirtualClock clock(50000);
    CGPRSEngineConnection link(CAttachedConnection::EGprsInternal);
    EXPECT_EQ(link.LinkPhase(), 0);
    EXPECT_EQ(link.RestartLink(), 0);
    link.MarkLink(0);
    struct Row { int64_t at; int32_t phase; int32_t state; };
    int64_t start = 50000;
    for (Row r : {Row{0, 1, 0}, Row{3999, 1, 0}, Row{4000, 2, 0}, Row{4999, 2, 0}, Row{5000, 3, 1},
                  Row{12999, 3, 1}, Row{13000, 3, 2}}) {
        clock->Set(start + r.at);
        EXPECT_EQ(link.LinkPhase(), r.phase) << r.at;
        EXPECT_EQ(link.LinkState(), r.state) << r.at;
    }
    EXPECT_EQ(link.LinkStateFlag(), 4);
    link.MarkStarting();  // already starting: the start time stays
    EXPECT_EQ(link.iStartTime, start);
    link.MarkUp();
    EXPECT_EQ(link.LinkPhase(), 3);
    EXPECT_EQ(link.LinkState(), 3);
    clock->Advance(3999);
    EXPECT_EQ(link.IsUp(), 1);
    clock->Advance(1);
    EXPECT_EQ(link.IsUp(), 0);
    EXPECT_EQ(link.LinkState(), 0);
}

} // namespace

namespace {

TEST_F(HardwareMonitorTest, ClockMonitorFeedsTheSystemTimeUntilTheClockIsConfirmed) {
    TDateTime start;
    start.Set(2013, 5, 20, 6, 0, 0);
    platform::TFixedWallClock wall(DateTimeToSeconds(start));
    platform::SetWallClock(&wall);
    CWallClock::ResetAll();
    ClockReset();
    Make();
    auto& clock = static_cast<CClockMonitor&>(*iMonitor->Element(1));
    clock.Check();  // the system time has not moved since construction
    EXPECT_EQ(CWallClock::Instance().iLastFeedTick, 0);
    int32_t checks = 0;
    while (!clock.iConfirmed && checks < 100) {
        wall.iSeconds += 1;
        iClock->Advance(1000);
        clock.Check();
        ++checks;
    }
    EXPECT_EQ(clock.iConfirmed, 1);
    EXPECT_GT(checks, 1);
    const int64_t fed = CWallClock::Instance().iLastFeedTick;
    iClock->Advance(1000);
    wall.iSeconds += 1;
    clock.Check();  // confirmed: nothing more is fed
    EXPECT_EQ(CWallClock::Instance().iLastFeedTick, fed);
    clock.Resume();
    EXPECT_EQ(clock.iConfirmed, 0);
    CWallClock::ResetAll();
    platform::SetWallClock(nullptr);
}

} // namespace
