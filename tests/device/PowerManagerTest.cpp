#include "device/PowerManager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/device/services/ServicesTestSupport.h"

namespace {

using namespace test;

class TPowerEnvironment : public MPowerEnvironment {
public:
    int32_t CurrentScreenId() override { return iScreen; }
    int32_t IsRoutePlanningInForeground() override { return iPlanning; }
    int32_t IsFollowingRoute() override { return iFollowing; }
    int32_t HasValidFix() override { return iValidFix; }
    int32_t DistanceToNextManoeuvre() override { return iDistance; }
    int64_t MsSinceFixLost() override { return iSinceFixLost; }
    int32_t IsDeadReckoning() override { return iDeadReckoning; }
    int32_t IsDemonstrationRouteRunning() override { return iDemo; }
    void SetVolumeLimit(int32_t aLimit) override { iLimit = aLimit; }
    int32_t Volume() override { return iVolume; }
    void SetVolume(int32_t aVolume) override { iVolume = aVolume; }

    int32_t iScreen = 0;
    int32_t iPlanning = 0;
    int32_t iFollowing = 1;
    int32_t iValidFix = 1;
    int32_t iDistance = 4000;  // a long stretch
    int64_t iSinceFixLost = 0;
    int32_t iDeadReckoning = 0;
    int32_t iDemo = 0;
    int32_t iLimit = 100;
    int32_t iVolume = 80;
};

class PowerManagerTest : public FakeDeviceTest {
protected:
    void SetUp() override {
        FakeDeviceTest::SetUp();
        CPowerManager::ResetProcessState();
        testing::internal::CaptureStderr();
        iPower = new CPowerManager(&iEnv);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("*********CPU power switched on 0\n"), std::string::npos);
        iPower->SetSettings(&iSettings);
    }
    void TearDown() override {
        delete iPower;
        CPowerManager::ResetProcessState();
        FakeDeviceTest::TearDown();
    }
    // One run, as the scheduler would make it after aMs.
    void RunAfter(int64_t aMs) {
        iClock->Advance(aMs);
        iPower->RunL();
    }
    int32_t Level() { return iDevice.Backlight().Level(); }

    TPowerEnvironment iEnv;
    TFakeSettings iSettings;
    CPowerManager* iPower = nullptr;
};

TEST_F(PowerManagerTest, WithoutEnvironmentLeavesMinusOne) {
    EXPECT_EQ(Trap([] { delete new CPowerManager(nullptr); }), -1);
}

TEST_F(PowerManagerTest, AddedToTheSchedulerAndDueAtOnce) {
    EXPECT_EQ(iPower->iDueTime, 0);
    EXPECT_NE(iPower->iSlotIndex, -1);
    EXPECT_EQ(iPower->IsDimmed(), 0);
}

TEST_F(PowerManagerTest, DimsTwoLevelsEvery100MsDownToTenPercent) {
    iPower->SetBatterySaving(1);
    RunAfter(1);
    EXPECT_EQ(iPower->State(), CPowerManager::ENormal);  // the deadlines are still ahead
    EXPECT_EQ(iPower->iDueTime, iClock->NowMs() + 1000);
    iClock->Advance(20000);  // past the screen-saver deadline of start-up and the idle deadline
    int32_t expected = 100;
    while (expected > 10) {
        RunAfter(100);
        expected -= 2;
        ASSERT_EQ(Level(), expected);
        ASSERT_EQ(iPower->iDueTime, iClock->NowMs() + 100);
    }
    EXPECT_EQ(iPower->State(), CPowerManager::EScreenSaverOn);
    EXPECT_EQ(ActiveScheduler()->SystemIdler()->GetDuration(), 600);
    RunAfter(1000);
    EXPECT_EQ(Level(), 10);
    EXPECT_EQ(iPower->IsScreenSaverOn(), 1);
    EXPECT_EQ(iPower->iDueTime, iClock->NowMs() + 1000);

    EXPECT_EQ(iPower->HeldBacklightLevel(), 10);  // the settings leave the backlight alone
    EXPECT_EQ(iPower->BacklightStateCheck(), 0);

    // A key: one step of 100 to the full target, the idler back to normal.
    EXPECT_EQ(iPower->NoteUserActivity(), 1);
    EXPECT_EQ(Level(), 100);
    EXPECT_EQ(iPower->IsDimmed(), 0);
    EXPECT_EQ(ActiveScheduler()->SystemIdler()->GetDuration(), CWindowsSystemIdler::KDefaultDuration);
    EXPECT_EQ(iPower->HeldBacklightLevel(), 0);
}

TEST_F(PowerManagerTest, NeverBelowEight) {
    iSettings.iBacklightLevel = 50;  // 10 % would be 5
    iDevice.Backlight().SetLevel(50);
    iPower->SetBatterySaving(1);
    iClock->Advance(20001);
    for (int32_t i = 0; i < 40; ++i) RunAfter(100);
    EXPECT_EQ(Level(), 8);
    EXPECT_EQ(iPower->State(), CPowerManager::EScreenSaverOn);
}

TEST_F(PowerManagerTest, RestoresFiveLevelsEvery100MsWhenTheConditionsGo) {
    iPower->SetBatterySaving(1);
    iClock->Advance(20001);
    for (int32_t i = 0; i < 50; ++i) RunAfter(100);
    ASSERT_EQ(Level(), 10);
    iEnv.iDistance = 500;  // a manoeuvre comes near
    int32_t expected = 10;
    while (expected < 100) {
        RunAfter(100);
        expected += 5;
        ASSERT_EQ(Level(), expected);
    }
    EXPECT_EQ(iPower->State(), CPowerManager::ENormal);
}

TEST_F(PowerManagerTest, BatterySavingOffDimsNothingWhileTheBatteryIsHalfFull) {
    iPower->NoteShortActivity();
    iClock->Advance(20001);
    for (int32_t i = 0; i < 10; ++i) RunAfter(1000);
    EXPECT_EQ(iPower->State(), CPowerManager::ENormal);
    EXPECT_EQ(Level(), 100);
    // Below half: the idle logic runs, the screen saver itself stays off.
    iDevice.FakePower().iBattery = 40;
    RunAfter(1000);
    EXPECT_EQ(iPower->State(), CPowerManager::EIdle);
    EXPECT_EQ(iPower->DimTarget(), 80);
    EXPECT_EQ(Level(), 100);
}

TEST_F(PowerManagerTest, ExternalPowerWithDayColoursKeepsFullBrightness) {
    iDevice.FakePower().iExternal = 1;
    iDevice.Backlight().SetLevel(40);
    iPower->SetBatterySaving(1);
    for (int32_t i = 0; i < 40; ++i) RunAfter(1000);
    EXPECT_EQ(Level(), 100);
    EXPECT_EQ(iPower->IsDimmed(), 0);
    EXPECT_EQ(iPower->MayStartScreenSaver(), 0);
    EXPECT_EQ(iPower->BacklightStateCheck(), 100);
    // Night colours end the keep-on; the display is restored, then stays.
    iSettings.iWords[386] = 1;
    EXPECT_EQ(iPower->KeepScreenOn(), 0);
    RunAfter(1000);
    RunAfter(100);
    EXPECT_EQ(iPower->State(), CPowerManager::ENormal);
}

TEST_F(PowerManagerTest, DemonstrationRouteNeedsTheDebugKey) {
    iEnv.iDemo = 1;
    iPower->SetBatterySaving(1);
    iClock->Advance(20001);
    for (int32_t i = 0; i < 30; ++i) RunAfter(100);
    EXPECT_EQ(iPower->State(), CPowerManager::EIdle);
    EXPECT_EQ(Level(), 100);
}

TEST_F(PowerManagerTest, ScreenSaverConditions) {
    EXPECT_EQ(iPower->MayStartScreenSaver(), 1);
    iEnv.iDistance = 3199;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 0);
    iEnv.iValidFix = 0;
    iEnv.iSinceFixLost = 3999;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 1);
    iEnv.iSinceFixLost = 4000;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 0);
    iEnv.iDeadReckoning = 1;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 1);
    iEnv.iScreen = 5;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 0);
    iEnv.iScreen = 0;
    iEnv.iFollowing = 0;
    EXPECT_EQ(iPower->MayStartScreenSaver(), 0);
}

TEST_F(PowerManagerTest, LowVoltageMessagesOnceEach) {
    iSettings.iWords[800] = 70;
    iDevice.FakeUsb().Put(MUSBMgr::EConnectedToComputer);
    iDevice.FakePower().iSupplyLow = 1;
    iDevice.FakePower().iBattery = 20;
    testing::internal::CaptureStderr();
    RunAfter(1000);
    RunAfter(1000);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "*** Voltage too low for sound and LCM. Entering power saving mode.\n");
    EXPECT_EQ(iEnv.iLimit, 60);
    EXPECT_EQ(iEnv.iVolume, 60);
    EXPECT_EQ(CPowerManager::IsLowVoltageMode(), 1);

    iDevice.FakePower().iSupplyLow = 0;
    testing::internal::CaptureStderr();
    RunAfter(1000);
    RunAfter(1000);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "*** Exiting power saving mode.\n");
    EXPECT_EQ(iEnv.iLimit, 100);
    EXPECT_EQ(iEnv.iVolume, 70);
    EXPECT_EQ(CPowerManager::IsLowVoltageMode(), 0);
}

TEST_F(PowerManagerTest, CrossedTargetsDoNotBounceForever) {
    // A settings level of 5 makes the bright target (5) lower than the dim
    // target (at least 8): a step hands over once and stops there.
    iSettings.iBacklightLevel = 2;
    iDevice.Backlight().SetLevel(6);
    EXPECT_EQ(iPower->DimStep(), 1);
    EXPECT_EQ(iPower->BrightenStep(0), 1);
    EXPECT_EQ(Level(), 6);
}

TEST_F(PowerManagerTest, DeadlinesOnlyMoveLater) {
    iPower->ExtendIdleDeadline(20);
    const int64_t deadline = iPower->iIdleDeadline;
    EXPECT_EQ(deadline, iClock->NowMs() + 20000);
    iPower->ExtendIdleDeadline(1);
    iPower->NoteShortActivity();
    EXPECT_EQ(iPower->iIdleDeadline, deadline);
    iPower->ExtendScreenSaverDeadline(60);
    EXPECT_EQ(iPower->iScreenSaverDeadline, iClock->NowMs() + 60000);
}

} // namespace
