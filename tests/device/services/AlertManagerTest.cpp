#include "device/services/AlertManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/WallClock.h"
#include "platform/WallClock.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace alert_manager_test {

namespace {

// The wall clock of the operating system at a given UTC time, on a virtual tick.
class AlertManagerTest : public testing::Test {
protected:
    void SetUp() override {
        TDateTime start;
        start.Set(2013, 5, 20, 6, 0, 0);  // 21 June 2013, 06:00 UTC
        iWall.iSeconds = DateTimeToSeconds(start);
        platform::SetWallClock(&iWall);
        CWallClock::ResetAll();
        ClockReset();
        iScheduler = CreateActiveScheduler();
        iManager = new CAlertManager(iScheduler);
    }
    void TearDown() override {
        delete iManager;
        DestroyActiveScheduler();
        CWallClock::ResetAll();
        platform::SetWallClock(nullptr);
    }
    // Moves the clock to hh:mm:ss of day (20 = 21 June) and runs the manager.
    void RunAt(int32_t aDay, int32_t aHour, int32_t aMinute, int32_t aSecond) {
        TDateTime at;
        at.Set(2013, 5, aDay, aHour, aMinute, aSecond);
        const int64_t target = int64_t(DateTimeToSeconds(at)) - iWall.iSeconds;
        iClock->Set(1000 + target * 1000);
        iManager->RunL();
    }
    static TAlert AlertAt(int32_t aHour, int32_t aMinute, int32_t aRepeat, IAlertSubscriber* aSubscriber) {
        TAlert alert;
        alert.iDueTime.iHour = aHour;
        alert.iDueTime.iMinute = aMinute;
        alert.iDueTime.iSecond = 0;
        alert.iRepeat = aRepeat;
        alert.iSubscriber = aSubscriber;
        return alert;
    }

    test::ScopedVirtualClock iClock{1000};
    platform::TFixedWallClock iWall;
    COSALActiveScheduler* iScheduler = nullptr;
    CAlertManager* iManager = nullptr;
};

class TRecorder : public IAlertSubscriber {
public:
    void OnAlert(TAlert aAlert) override {
        iFired.push_back(aAlert);
        if (iManager && iRemoveOwn) iManager->RemoveAlert(aAlert.iId);
        if (iLeave) Leave(-2);
    }
    std::vector<TAlert> iFired;
    CAlertManager* iManager = nullptr;
    int32_t iRemoveOwn = 0;
    int32_t iLeave = 0;
};

TEST_F(AlertManagerTest, ConstructionAddsAndArms) {
    EXPECT_NE(iManager->iSlotIndex, -1);
    EXPECT_EQ(iManager->iDueTime, 0);  // the next pass
    iScheduler->RunPass();
    EXPECT_EQ(iManager->iDueTime, iClock->NowMs() + 1000);
    EXPECT_EQ(Trap([] { delete new CAlertManager(nullptr); }), -1);
}

TEST_F(AlertManagerTest, IdsAndDefaults) {
    TAlert a;
    TAlert b;
    EXPECT_EQ(b.iId, a.iId + 1);
    EXPECT_EQ(a.iTag, -1);
    EXPECT_EQ(a.iRepeat, TAlert::EOnce);
    EXPECT_EQ(a.iInterval, 60);
    EXPECT_EQ(a.iUserValue, 0);
    EXPECT_EQ(a.iDueTime.iHour, 6);  // now, on the local clock
    EXPECT_EQ(iManager->AddAlert(a), 0);
    EXPECT_EQ(iManager->AddAlert(b), 0);
    TAlert again = a;
    again.iTag = 99;
    EXPECT_EQ(iManager->AddAlert(again), 0);  // its index; not replaced
    EXPECT_EQ(iManager->At(0).iTag, -1);
    EXPECT_EQ(iManager->IndexOfAlert(b.iId), 1);
    EXPECT_EQ(iManager->IndexOfAlert(12345678), -1);
    {
        test::ScopedAllocFailure fail(1);
        TAlert c;
        for (int32_t i = 0; i < 14; ++i) ASSERT_EQ(iManager->AddAlert(TAlert()), 0);  // fills the first block
        EXPECT_EQ(iManager->AddAlert(c), -4);
    }
    EXPECT_EQ(iManager->Count(), 16);
}

TEST_F(AlertManagerTest, DailyAlertFiresAt0730AndIsNextDueAt0730TheNextDay) {
    TRecorder recorder;
    iManager->AddAlert(AlertAt(7, 30, TAlert::EDaily, &recorder));
    RunAt(20, 7, 29, 59);
    EXPECT_TRUE(recorder.iFired.empty());
    RunAt(20, 7, 30, 0);
    ASSERT_EQ(recorder.iFired.size(), 1u);
    EXPECT_EQ(recorder.iFired[0].iDueTime.iDay, 20);  // the copy keeps the old due time
    const TCalDateTime& next = iManager->At(0).iDueTime;
    EXPECT_EQ(next.iDay, 21);
    EXPECT_EQ(next.iHour, 7);
    EXPECT_EQ(next.iMinute, 30);
    EXPECT_EQ(next.iSecond, 0);
    RunAt(20, 23, 0, 0);
    EXPECT_EQ(recorder.iFired.size(), 1u);
    // A check that runs late still keeps the time of day.
    RunAt(21, 9, 12, 41);
    ASSERT_EQ(recorder.iFired.size(), 2u);
    EXPECT_EQ(iManager->At(0).iDueTime.iDay, 22);
    EXPECT_EQ(iManager->At(0).iDueTime.iHour, 7);
    EXPECT_EQ(iManager->At(0).iDueTime.iMinute, 30);
}

TEST_F(AlertManagerTest, IntervalAlertDueLongAgoCatchesUpOncePerPass) {
    TRecorder recorder;
    TAlert alert = AlertAt(5, 55, TAlert::EInterval, &recorder);  // 5 minutes ago
    iManager->AddAlert(alert);
    for (int32_t pass = 0; pass < 10; ++pass) {
        iClock->Advance(1);  // the same second of the wall clock
        iManager->RunL();
    }
    // 05:55, 05:56, ... 06:00: six firings, one per pass.
    ASSERT_EQ(recorder.iFired.size(), 6u);
    EXPECT_EQ(recorder.iFired[0].iDueTime.iHour, 6);  // the copy carries now
    EXPECT_EQ(iManager->At(0).iDueTime.iHour, 6);
    EXPECT_EQ(iManager->At(0).iDueTime.iMinute, 1);
}

TEST_F(AlertManagerTest, OnceAlertsAreRemovedWithOrWithoutSubscriber) {
    TRecorder recorder;
    recorder.iManager = iManager;
    recorder.iRemoveOwn = 1;  // removing itself from within the call is fine
    iManager->AddAlert(AlertAt(6, 0, TAlert::EOnce, nullptr));
    iManager->AddAlert(AlertAt(6, 0, TAlert::EInterval, &recorder));
    iManager->AddAlert(AlertAt(6, 0, TAlert::EOnce, &recorder));
    iManager->AddAlert(AlertAt(8, 0, TAlert::EOnce, &recorder));
    iManager->RunL();
    EXPECT_EQ(recorder.iFired.size(), 2u);
    ASSERT_EQ(iManager->Count(), 1);
    EXPECT_EQ(iManager->At(0).iDueTime.iHour, 8);
    iManager->RemoveAlertsOf(&recorder);
    EXPECT_EQ(iManager->Count(), 0);
}

TEST_F(AlertManagerTest, ASubscriberThatLeavesDoesNotStopLaterChecks) {
    TRecorder recorder;
    recorder.iLeave = 1;
    iManager->AddAlert(AlertAt(6, 0, TAlert::EOnce, &recorder));
    iClock->Advance(1001);
    EXPECT_EQ(Trap([&] { iScheduler->RunPass(); }), -2);
    EXPECT_TRUE(iManager->IsActive());
}

} // namespace

}  // namespace alert_manager_test
