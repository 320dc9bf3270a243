// Bluetooth on and off with a stand-in control program (a script of the
// test's that logs its argument, and can fail or never finish): the
// notifications, the refusals, a control process that never completes, a
// second switch after a completed one, and the state marker.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "phone/PhoneStackHost.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "tests/phone/PhoneTestSupport.h"

using bluetooth_interface::CBluetoothEnableDisable;
using bluetooth_interface::CCustomBluetoothProcess;
using phonetest::ReadWhole;
using phonetest::TScratchFolder;

namespace {

class TRecordingHost : public bluetooth_interface::MPhoneStackHost {
public:
    void OnBluetoothStateChanged(int32_t aOn, int32_t aQuiet, int32_t aRemember) override {
        iNotices.push_back({aOn, aQuiet, aRemember});
    }
    struct TNotice {
        int32_t iOn, iQuiet, iRemember;
        bool operator==(const TNotice& a) const { return iOn == a.iOn && iQuiet == a.iQuiet && iRemember == a.iRemember; }
    };
    std::vector<TNotice> iNotices;
};

enum class EControl { KDone, KFail, KHang };

// The switch with its control program in the scratch folder; the marker
// there too; no bus.
struct TSwitch {
    explicit TSwitch(EControl aControl = EControl::KDone) {
        iLog = iFolder.File("control.log");
        const char* ending = aControl == EControl::KHang ? "exec sleep 3600\n" : aControl == EControl::KFail ? "exit 3\n" : "exit 0\n";
        iFolder.Write("control.sh", "#!/bin/bash\necho \"$1\" >> '" + iLog + "'\n" + ending);
        chmod(iFolder.File("control.sh").c_str(), 0755);
        CCustomBluetoothProcess::SetControlProgram(iFolder.File("control.sh").c_str());
        bluetooth_interface::SetConfiguredBusAddress("none");
        bluetooth_interface::SetBluetoothMarkerPath(iFolder.File("run/bluetooth_enabled").c_str());
        iSwitch = new CBluetoothEnableDisable(&iHost);
    }
    ~TSwitch() {
        delete iSwitch;
        CCustomBluetoothProcess::SetControlProgram(nullptr);
        bluetooth_interface::SetConfiguredBusAddress(nullptr);
        bluetooth_interface::SetBluetoothMarkerPath(nullptr);
    }
    // The asynchronous form's passes, in real time (the program runs so).
    bool RunUntilIdle(int aMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (iSwitch->IsActive()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            iSwitch->RunL();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string Runs() const { return ReadWhole(iLog); }
    std::string Marker() const { return ReadWhole(iFolder.File("run/bluetooth_enabled")); }

    TScratchFolder iFolder;
    std::string iLog;
    TRecordingHost iHost;
    CBluetoothEnableDisable* iSwitch = nullptr;
};

using TNotice = TRecordingHost::TNotice;

} // namespace

TEST(BluetoothSwitch, StartThenStopNotifiesOnceAndSecondStartIsRefused) {
    {
        // A stop right after an asynchronous start abandons the start: one
        // notification, with on = 0.
        TSwitch s;
        testing::internal::CaptureStderr();
        s.iSwitch->StartService(1, 0, 1);
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStarting);
        s.iSwitch->StopService(0, 1, 1);
        const std::string diagnostic = testing::internal::GetCapturedStderr();
        EXPECT_NE(diagnostic.find("bluetooth_interface::CBluetoothEnableDisable::StopService: Trying to stop "
                                  "bluetooth while it is not fully started."),
                  std::string::npos);
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopping);
        ASSERT_TRUE(s.RunUntilIdle());
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopped);
        EXPECT_EQ(s.iHost.iNotices, (std::vector<TNotice>{{0, 0, 1}}));
        EXPECT_NE(s.Runs().find("suspend"), std::string::npos);
        EXPECT_EQ(s.Marker(), "0");
    }
    {
        // A second start is refused with the state in the diagnostic and
        // changes nothing: the first request's flags come back.
        TSwitch s;
        s.iSwitch->StartService(1, 0, 1);
        testing::internal::CaptureStderr();
        s.iSwitch->StartService(0, 1, 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "bluetooth_interface::CBluetoothEnableDisable::StartService: Trying to start bluetooth while "
                      "it is not stopped (1)."),
                  std::string::npos);
        ASSERT_TRUE(s.RunUntilIdle());
        EXPECT_EQ(s.iHost.iNotices, (std::vector<TNotice>{{1, 1, 0}}));
        EXPECT_EQ(s.Marker(), "1");
        testing::internal::CaptureStderr();
        s.iSwitch->StartService(0, 0, 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not stopped (2)"), std::string::npos);
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStarted);
        EXPECT_FALSE(s.iSwitch->IsActive());
        // A stop while stopped does nothing.
        s.iSwitch->StopService(0, 0, 0);
        s.iSwitch->StopService(0, 0, 1);
        EXPECT_EQ(s.iHost.iNotices.size(), 2u);
    }
}

TEST(BluetoothSwitch, SynchronousFormsAndEverySwitchRunsTheControlAgain) {
    TSwitch s;
    // The synchronous start returns only after its notification.
    s.iSwitch->StartService(0, 1, 0);
    EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStarted);
    EXPECT_EQ(s.iHost.iNotices, (std::vector<TNotice>{{1, 0, 1}}));
    EXPECT_EQ(bluetooth_interface::ReadBluetoothEnabledMarker(), 1);
    // A completed run leaves the control process startable: off, on, off
    // each run the program.
    s.iSwitch->StopService(1, 0, 1);
    // An asynchronous stop while stopping does nothing; a synchronous one
    // returns once the stop has completed.
    s.iSwitch->StopService(1, 0, 1);
    EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopping);
    s.iSwitch->StopService(1, 0, 0);
    EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopped);
    EXPECT_EQ(bluetooth_interface::ReadBluetoothEnabledMarker(), 0);
    s.iSwitch->StartService(1, 0, 1);
    ASSERT_TRUE(s.RunUntilIdle());
    s.iSwitch->StopService(0, 0, 0);
    EXPECT_EQ(s.Runs(), "resume\nsuspend\nresume\nsuspend\n");
    EXPECT_EQ(s.iHost.iNotices,
              (std::vector<TNotice>{{1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}}));
    // Every service program was stopped, none ever started.
    for (bluetooth_interface::CService* service :
         {s.iSwitch->ObexService(), s.iSwitch->SyncMlService(), s.iSwitch->ApndService()}) {
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->Process()->iStarted, 0);
    }
}

TEST(BluetoothSwitch, AControlThatNeverCompletesIsBounded) {
    {
        // Asynchronous start: given up after the limit, Bluetooth stays off.
        TSwitch s(EControl::KHang);
        s.iSwitch->SetRunLimitMs(300);
        testing::internal::CaptureStderr();
        s.iSwitch->StartService(1, 0, 1);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.RunUntilIdle(5000));
        (void)testing::internal::GetCapturedStderr();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopped);
        EXPECT_TRUE(s.iHost.iNotices.empty());
        EXPECT_EQ(s.Marker(), "0");
    }
    {
        // Synchronous stop (the one at shutdown) after a start that completed
        // with a working program: it returns and counts as done.
        TSwitch s;
        s.iSwitch->StartService(1, 0, 0);
        ASSERT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStarted);
        s.iFolder.Write("control.sh", "#!/bin/bash\necho \"$1\" >> '" + s.iLog + "'\nexec sleep 3600\n");
        s.iSwitch->SetRunLimitMs(300);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        s.iSwitch->StopService(0, 0, 0);
        (void)testing::internal::GetCapturedStderr();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopped);
        EXPECT_EQ(s.iHost.iNotices, (std::vector<TNotice>{{1, 1, 0}, {0, 0, 0}}));
        EXPECT_EQ(s.Runs(), "resume\nsuspend\n");
    }
    {
        // A control program that fails leaves Bluetooth off, unannounced.
        TSwitch s(EControl::KFail);
        s.iSwitch->StartService(1, 0, 0);
        EXPECT_EQ(s.iSwitch->State(), CBluetoothEnableDisable::KStopped);
        EXPECT_TRUE(s.iHost.iNotices.empty());
        EXPECT_EQ(bluetooth_interface::ReadBluetoothEnabledMarker(), 0);
    }
}

TEST(BluetoothSwitch, WithoutAControlProgramAndTheMarker) {
    TScratchFolder folder;
    bluetooth_interface::SetBluetoothMarkerPath(folder.File("bluetooth_enabled").c_str());
    {
        // The desktop: no program, no bus; every switch completes at once.
        CCustomBluetoothProcess::SetControlProgram("");
        bluetooth_interface::SetConfiguredBusAddress("none");
        TRecordingHost host;
        CBluetoothEnableDisable on(&host);
        on.StartService(1, 0, 0);
        EXPECT_EQ(on.State(), CBluetoothEnableDisable::KStarted);
        EXPECT_EQ(bluetooth_interface::ReadBluetoothEnabledMarker(), 1);
        on.StopService(1, 0, 1);
        on.RunL();
        EXPECT_EQ(on.State(), CBluetoothEnableDisable::KStopped);
        EXPECT_EQ(host.iNotices, (std::vector<TNotice>{{1, 1, 0}, {0, 1, 0}}));
        CCustomBluetoothProcess::SetControlProgram(nullptr);
        bluetooth_interface::SetConfiguredBusAddress(nullptr);
    }
    struct TCase {
        const char* iContent;  // null: no file
        int32_t iOn;
    };
    const TCase cases[] = {{"1", 1}, {"1\n", 1}, {"10", 1}, {"0", 0}, {"", 0}, {" 1", 0}, {nullptr, 0}};
    for (const TCase& c : cases) {
        std::remove(folder.File("bluetooth_enabled").c_str());
        if (c.iContent) folder.Write("bluetooth_enabled", c.iContent);
        EXPECT_EQ(bluetooth_interface::ReadBluetoothEnabledMarker(), c.iOn) << (c.iContent ? c.iContent : "(none)");
    }
    bluetooth_interface::SetBluetoothMarkerPath(nullptr);
}
