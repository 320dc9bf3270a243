// The device object's accessors, the null parts, optional parts, the
// observer registry and the dock, USB and backlight base behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/NullHardware.h"
#include "device/PDDevice.h"

namespace {

std::string Str(const Tptr& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

std::vector<std::string> gLog;  // what the fake parts and device saw

class TCountingPower : public CNullPowerMgr {
public:
    void Start() override { ++iStarts; }
    int32_t iStarts = 0;
};

class TLoggingScreen : public CNullScreen {
public:
    int32_t Operation(int32_t aNumber) override {
        gLog.push_back("screen op " + std::to_string(aNumber));
        return CNullScreen::Operation(aNumber);
    }
    ~TLoggingScreen() override { gLog.push_back("screen deleted"); }
};

class TLoggingDisk : public CNullDiskMgr {
public:
    void Reserved7() override { gLog.push_back("disk op 7"); }
    ~TLoggingDisk() override { gLog.push_back("disk deleted"); }
};

// A platform whose factories answer null unless told otherwise, counting
// how often each was asked.
class TFakeDevice : public CPDDevice {
public:
    int32_t LinuxVersion() override { return 1; }
    int32_t RamDiskVersion() override { return 2; }
    int32_t BootLoaderVersion() override { return 3; }
    int64_t TotalMemory() override { return 4; }
    int64_t FreeMemory() override { return 5; }
    int32_t Reserved7(int32_t) override { return 0; }
    int32_t Suspend() override { return 1; }
    void Terminate() override {}
    int32_t Reserved11() override { return 0; }
    int32_t Reserved12() override { return 0; }
    Tptr DeviceName() override { return Tptr("Fake"); }
    Tptr ProductName() override { return Tptr("Fake Product"); }
    int32_t GetSerialNumber(uint8_t* aBuffer, int32_t* aLength) override {
        *aLength = 0;
        return 1;
    }
    int32_t ModelId() override { return iModel; }
    int32_t ForcesPhoneActive() override { return 0; }
    int32_t Reserved24() override { return 0; }

    MPowerMgr* CreatePowerMgr() override { ++iAsked; return iGivePower ? new TCountingPower : nullptr; }
    MCPUPowerManagement* CreateCpuPowerMgr() override { ++iAsked; return nullptr; }
    MScreen* CreateScreen() override { return iGiveScreen ? new TLoggingScreen : nullptr; }
    MBacklight* CreateBacklight() override { ++iAsked; return nullptr; }
    MRadioTransmitter* CreateRadioTransmitter() override { ++iAsked; return nullptr; }
    MDock* CreateDock() override { ++iAsked; return nullptr; }
    MGPSReceiver* CreateGpsReceiver() override { ++iAsked; return nullptr; }
    MTouchscreenMgr* CreateTouchScreen() override { ++iAsked; return nullptr; }
    MGPRSMgr* CreateGprsMgr() override { ++iAsked; return nullptr; }
    MBluetoothMgr* CreateBluetoothMgr() override { ++iAsked; return nullptr; }
    MLightSensorMgr* CreateLightSensorMgr() override { ++iAsked; return nullptr; }
    MUSBMgr* CreateUsbMgr() override { ++iAsked; return nullptr; }
    MSensorsMgr* CreateSensorsMgr() override { ++iAsked; return nullptr; }
    MUARTMgr* CreateUartMgr() override { return nullptr; }
    MWatchdogMgr* CreateWatchdogMgr() override { return nullptr; }
    MAudioMgr* CreateAudioMgr() override { ++iAsked; return nullptr; }
    MDiskMgr* CreateDiskMgr() override { ++iAsked; return iGiveDisk ? new TLoggingDisk : nullptr; }
    MKeyboardMgr* CreateKeyboardMgr() override { ++iAsked; return nullptr; }
    MNonCopyable* CreateFurtherManager1() override { return nullptr; }
    MNonCopyable* CreateFurtherManager2() override { return nullptr; }
    MSysInfo* CreateSysInfo() override { return nullptr; }

    // The screen is created only by the platform's own code.
    void MakeScreen() { iScreen = CreateScreen(); }

    int32_t iModel = 1;
    int32_t iAsked = 0;
    bool iGivePower = false;
    bool iGiveScreen = false;
    bool iGiveDisk = false;
};

class DeviceObjectTest : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        CPDDevice::SetInstance(&iDevice);
    }
    void TearDown() override { CPDDevice::SetInstance(nullptr); }
    TFakeDevice iDevice;
};

TEST_F(DeviceObjectTest, AccessorsFallBackToSharedNullPartsAndAskTheFactoryAgain) {
    MDock& dock = iDevice.Dock();
    EXPECT_EQ(&dock, &iDevice.Dock());
    EXPECT_EQ(iDevice.iAsked, 2);  // asked on every call while it answers null

    // Every accessor gives a usable part with the "absent" answers.
    EXPECT_EQ(iDevice.PowerMgr().BatteryLevel(), 0);
    EXPECT_EQ(iDevice.PowerMgr().HasBattery(), 1);
    EXPECT_EQ(iDevice.PowerMgr().IsBatteryBelow21(), 1);
    EXPECT_EQ(iDevice.CpuPowerMgr().Reserved2(0, 0), -1);
    EXPECT_EQ(iDevice.Backlight().Reserved1(0, 0), -40);
    EXPECT_EQ(iDevice.Backlight().Level(), 0);
    EXPECT_EQ(iDevice.RadioTransmitter().IsSupported(), 0);
    EXPECT_EQ(dock.HasDock(), 0);
    EXPECT_EQ(Str(dock.TypeName()), "NullDock");
    EXPECT_EQ(dock.Type(), -1);
    EXPECT_EQ(Str(iDevice.GpsReceiver().ChipName()), "Unknown");
    EXPECT_EQ(iDevice.GpsReceiver().Reserved3(), -1);
    EXPECT_EQ(iDevice.TouchScreen().Reserved3(), -1);
    EXPECT_EQ(iDevice.GprsMgr().ModemKind(), 3);
    EXPECT_EQ(iDevice.GprsMgr().IsAvailable(), 0);
    EXPECT_EQ(iDevice.BluetoothMgr().Reserved2(), 1);
    EXPECT_EQ(iDevice.LightSensorMgr().Level(), 100);
    EXPECT_EQ(iDevice.LightSensorMgr().IsSwitchedOn(), 1);
    EXPECT_EQ(iDevice.UsbMgr().ReadState(), 0);
    MSensorsMgr& sensors = iDevice.SensorsMgr();
    EXPECT_EQ(&sensors.Sensor(0), &sensors.Sensor(3));  // one embedded null sensor
    int32_t reading = 7;
    EXPECT_EQ(sensors.Sensor(1).Operation(3, 0, 0, &reading), 0);
    EXPECT_EQ(reading, -1);
    EXPECT_EQ(sensors.Sensor(1).IsAttached(), 1);
    EXPECT_EQ(iDevice.AudioMgr().CanRecord(), 0);
    uint8_t card[16] = {9};
    int32_t length = 5;
    EXPECT_EQ(iDevice.DiskMgr().GetCardId(0, card, &length), 0);
    EXPECT_EQ(card[0], 9);  // writes nothing
    EXPECT_EQ(length, 5);
    EXPECT_EQ(iDevice.KeyboardMgr().HasKeyboard(), 0);
    EXPECT_EQ(iDevice.HasWirelessData(), 0);
    EXPECT_EQ(IsTouchScreenMissing(), 1);
}

TEST_F(DeviceObjectTest, PowerManagerStartsOnceAndNeverForTheNullOne) {
    iDevice.PowerMgr();  // null: nothing to start
    iDevice.iGivePower = true;
    auto& power = static_cast<TCountingPower&>(iDevice.PowerMgr());
    iDevice.PowerMgr();
    iDevice.PowerMgr();
    EXPECT_EQ(power.iStarts, 1);
}

TEST_F(DeviceObjectTest, ReleaseAsksScreenAndDiskToFinishBeforeDeletingThem) {
    iDevice.iGiveScreen = iDevice.iGiveDisk = true;
    iDevice.MakeScreen();
    iDevice.DiskMgr();
    iDevice.ReleaseManagers();
    EXPECT_EQ(gLog, (std::vector<std::string>{"screen op 2", "screen deleted", "disk op 7", "disk deleted"}));
    // A later access makes the manager again.
    EXPECT_NE(dynamic_cast<TLoggingDisk*>(&iDevice.DiskMgr()), nullptr);
}

TEST_F(DeviceObjectTest, PhoneWithoutKeyboardAndReceiverKinds) {
    iDevice.iModel = 3500;
    EXPECT_EQ(IsPhoneWithoutKeyboard(), 1);
    iDevice.iModel = 4000;
    EXPECT_EQ(IsPhoneWithoutKeyboard(), 0);
    for (int32_t kind = 0; kind <= 6; ++kind) EXPECT_EQ(IsReceiverConnectionType(kind), kind >= 1 && kind <= 5);
}

// ---- optional parts ------------------------------------------------------------

class TProbe : public TNullComponent<MKeyboardMgr> {
public:
    int32_t HasKeyboard() override { return 0; }
    int32_t IsBuiltIn() override { ++iBuiltInAsked; return iBuiltIn; }
    int32_t IsAttached() override { ++iAttachedAsked; return iAttached; }
    int32_t CanAttach() override { return 1; }
    int32_t iBuiltIn = 0, iAttached = 0, iBuiltInAsked = 0, iAttachedAsked = 0;
};

TEST(OptionalPart, BuiltInIsAskedOnceAttachedEveryTime) {
    TProbe probe;
    EXPECT_EQ(probe.IsAvailable(), 0);
    probe.iBuiltIn = 1;  // the hardware changes: the cached answer stays
    probe.iAttached = 1;
    EXPECT_EQ(probe.IsAvailable(), 1);
    EXPECT_EQ(probe.IsSupported(), 1);  // CanAttach
    EXPECT_EQ(probe.iBuiltInAsked, 1);
    EXPECT_EQ(probe.iAttachedAsked, 2);

    TProbe builtIn;
    builtIn.iBuiltIn = 1;
    EXPECT_EQ(builtIn.IsAvailable(), 1);
    EXPECT_EQ(builtIn.iAttachedAsked, 0);
}

// ---- observer registry, dock and USB -------------------------------------------

class TRecorder : public MSubjectObserver {
public:
    void OnSubjectEvent(CSubject& aSubject, const TSubjectEvent& aFilter) override {
        iSeen.push_back(std::to_string(aFilter.iKind) + ":" + aFilter.iName);
        iSubject = &aSubject;
    }
    std::vector<std::string> iSeen;
    CSubject* iSubject = nullptr;
};

TEST(Subject, FiltersMatchByKindAndContainedNames) {
    CSubject subject;
    TRecorder recorder;
    ASSERT_EQ(subject.Attach(&recorder, MakeSubjectEvent(1, "dock_type")), 0);
    ASSERT_EQ(subject.Attach(&recorder, MakeSubjectEvent(1, "dock")), 0);  // contained: kept as one
    EXPECT_EQ(subject.AttachmentCount(), 1);

    subject.Notify(MakeSubjectEvent(1, "type"));
    subject.Notify(MakeSubjectEvent(2, "type"));
    subject.Notify(MakeSubjectEvent(1, "State"));
    EXPECT_EQ(recorder.iSeen, std::vector<std::string>{"1:dock_type"});  // its own filter
    EXPECT_EQ(recorder.iSubject, &subject);

    TRecorder other;
    subject.Attach(&other, MakeSubjectEvent(1, "State"));
    subject.Detach(&recorder, MakeSubjectEvent(1, "_type"));
    EXPECT_EQ(subject.AttachmentCount(), 1);
    subject.DetachAll(&other);
    EXPECT_EQ(subject.AttachmentCount(), 0);
}

class TTestDock : public CNullDock {
public:
    void Redetect() override { ++iRedetects; }
    int32_t iRedetects = 0;
};

TEST(Dock, SetTypePrintsAndNotifiesOnlyChanges) {
    TTestDock dock;
    TRecorder recorder;
    dock.Attach(&recorder, MDock::Event());
    testing::internal::CaptureStdout();
    dock.SetType(1);
    dock.SetType(1);
    dock.Suspend();
    dock.Suspend();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MDock::SetType: 1\nMDock::SetType: -1\n");
    EXPECT_EQ(recorder.iSeen.size(), 2u);
    dock.Resume();
    EXPECT_EQ(dock.iRedetects, 1);
}

class TTestUsb : public MUSBMgr {
public:
    int32_t ReadState() override { return iHardware; }
    int32_t iHardware = 3;
};

TEST(Usb, StartSuspendAndResumeAnnounceTheState) {
    TTestUsb usb;
    TRecorder recorder;
    usb.Attach(&recorder, MUSBMgr::Event());
    usb.Start();
    EXPECT_EQ(usb.State(), 3);
    usb.Suspend();
    usb.Suspend();  // already 1
    EXPECT_EQ(usb.State(), 1);
    usb.iHardware = 1;
    usb.Resume();  // unchanged: nobody is told
    usb.iHardware = 0;
    usb.Resume();
    EXPECT_EQ(usb.State(), 0);
    EXPECT_EQ(recorder.iSeen.size(), 3u);
}

// ---- backlight -----------------------------------------------------------------

class TTestBacklight : public CNullBacklight {
public:
    int32_t ReadLevel() override { return 55; }
    void WriteLevel(int32_t aLevel) override { iWritten.push_back(aLevel); }
    std::vector<int32_t> iWritten;
};

TEST(Backlight, LevelIsCachedCappedAndReapplied) {
    TTestBacklight light;
    EXPECT_EQ(light.Level(), 55);   // read once
    light.SetLevel(55);             // the same level: nothing sent
    light.iMaxLevel = 70;
    light.SetLevel(90);             // cached capped, sent as asked
    EXPECT_EQ(light.Level(), 70);
    light.Reapply();                // maximum back to 100, sends the level again
    EXPECT_EQ(light.iWritten, (std::vector<int32_t>{90, 70}));
    EXPECT_EQ(light.iMaxLevel, 100);
    EXPECT_EQ(light.iReapply, 0);
}

} // namespace
