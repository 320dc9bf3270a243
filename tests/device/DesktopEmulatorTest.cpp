// The desktop device: identity by model and device-type text, the emulated
// parts by model, and the emulated battery under the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active/DeviceIdentity.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/Harness.h"

namespace test {
namespace {

std::string S(const Tptr& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

using DesktopEmulatorTest = DeviceTest;

TEST_F(DesktopEmulatorTest, IdentityFollowsTheHostsModelNumber) {
    CPDDevice& device = CPDDevice::Instance();
    UseModel(29);
    EXPECT_EQ(device.ModelId(), 29);
    EXPECT_EQ(device.LinuxVersion(), 1000);
    EXPECT_EQ(device.RamDiskVersion(), 20130404);
    EXPECT_EQ(device.BootLoaderVersion(), 10012);
    EXPECT_EQ(device.TotalMemory(), 67108864);
    EXPECT_GT(device.FreeMemory(), 0);
    EXPECT_EQ(device.Suspend(), 1);

    struct Row {
        int32_t iModel;
        const char* iShort;
        const char* iFull;
        int64_t iMemory;
    };
    const Row rows[] = {
        {2, "N20", "Pelmar N20", 67108864},
        {45, "N450", "Pelmar N450", 33554432},
        {71, "PELMAR", "Pelmar", 33554432},      // no table knows it
        {-1, "PELMAR", "Pelmar", 33554432},      // before the host passed one
        {2500, "PocketPC", "PocketPC", 33554432},
        {2001, "Pocket 1", "Pelmar Pocket 1", 33554432},
    };
    for (const Row& row : rows) {
        UseModel(row.iModel);
        EXPECT_EQ(S(device.DeviceName()), row.iShort) << row.iModel;
        EXPECT_EQ(S(device.ProductName()), row.iFull) << row.iModel;
        EXPECT_EQ(S(device.HardwareVersion()), row.iShort) << row.iModel;
        EXPECT_EQ(device.TotalMemory(), row.iMemory) << row.iModel;
    }
    UseModel(2002);
    EXPECT_EQ(device.IsPocketPc(), 1);
    UseModel(23);
    EXPECT_EQ(S(device.HardwareVersion()), "N230 v2");

    // Model 12 by the marker files in the working folder.
    UseModel(12);
    EXPECT_EQ(S(device.DeviceName()), "N120");
    WriteBytes(iTmp.Os("vanta510.dat"), "");
    WriteBytes(iTmp.Os("DUMMY"), "");
    EXPECT_EQ(S(device.DeviceName()), "N125");
    EXPECT_EQ(S(device.ProductName()), "Pelmar N120 Demo");
}

TEST_F(DesktopEmulatorTest, DeviceClassAndVariantsFromTheDeviceTypeText) {
    CPDDevice& device = CPDDevice::Instance();
    const struct {
        const char* iText;
        int32_t iClass;
    } classes[] = {{"", 20}, {"K", 20}, {"KA", 3}, {"KB123", 3}, {"LC9", 5}, {"PD77", 11}, {"RD", 19}, {"ZZ", 20}, {"ka", 20}};
    for (const auto& row : classes) {
        UseModel(42, row.iText);
        EXPECT_EQ(device.DeviceClass(), row.iClass) << row.iText;
    }
    // The connected family of model 42 has a built-in modem and another name.
    UseModel(42, "PD01");
    EXPECT_EQ(device.GprsMgr().IsBuiltIn(), 1);
    EXPECT_EQ(S(device.ProductName()), "Pelmar N420 Connect");
    EXPECT_EQ(S(device.HardwareVersion()), "N420C v2");
    UseModel(42, "KA01");
    EXPECT_EQ(device.GprsMgr().IsBuiltIn(), 0);

    UseModel(44, "ry1234");
    EXPECT_EQ(device.IsAdvancedVariant(), 0);
    UseModel(44, "XY1234");
    EXPECT_EQ(device.IsAdvancedVariant(), 1);
    UseModel(45, "RY1234");
    EXPECT_EQ(device.IsAdvancedVariant(), 1);
    UseModel(9);
    EXPECT_EQ(device.IsAdvancedVariant(), 0);
    EXPECT_EQ(device.SupportsRdsTmc(), 0);
    UseModel(70);
    EXPECT_EQ(device.SupportsRdsTmc(), 1);

    // The serial text is the device-type text, cut to the caller's buffer.
    UseModel(29, "MA123456789012345");
    uint8_t serial[12];
    int32_t length = 12;
    EXPECT_EQ(device.GetSerialNumber(serial, &length), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), size_t(length)), "MA1234567890");

    // The identity text is made from the serial text read with 32 bytes.
    TDeviceIdHolder holder;
    UseModel(29, "MA12-34 x");
    GetDeviceIdText(holder, EDeviceIdShown);
    EXPECT_STREQ(holder.iText, "MA12-34.x");
    GetDeviceIdText(holder, EDeviceIdSent);
    EXPECT_STREQ(holder.iText, "MA1234X");
    UseModel(29, "");
    GetDeviceIdText(holder, EDeviceIdSent);
    EXPECT_STREQ(holder.iText, "**********");
    EXPECT_EQ(holder.iLength, 10);
}

TEST_F(DesktopEmulatorTest, EmulatedPartsAnswerByModel) {
    CPDDevice& device = CPDDevice::Instance();
    struct Row {
        int32_t iModel;
        int32_t iGprs, iBluetooth, iRadioBuiltIn, iRadioAttach, iChipKind, iAssist, iSpeech, iHandsfree, iMicrophone,
            iHint, iHardDisk, iCard, iFlash, iDock, iTouch;
    };
    const Row rows[] = {
        // model gprs bt radio attach chip assist speech hands mic hint hd card flash dock touch
        {2, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1},
        {12, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1},
        {29, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},
        {42, 0, 1, 0, 0, 2, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},
        {45, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1},
        {3500, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        UseModel(r.iModel);
        SCOPED_TRACE(r.iModel);
        EXPECT_EQ(device.GprsMgr().IsBuiltIn(), r.iGprs);
        EXPECT_EQ(device.GprsMgr().CanAttach(), 1 - r.iGprs);
        EXPECT_EQ(device.BluetoothMgr().IsBuiltIn(), r.iBluetooth);
        EXPECT_EQ(device.RadioTransmitter().IsBuiltIn(), r.iRadioBuiltIn);
        EXPECT_EQ(device.RadioTransmitter().CanAttach(), r.iRadioAttach);
        EXPECT_EQ(device.GpsReceiver().ChipKind(), r.iChipKind);
        EXPECT_EQ(device.GpsReceiver().SupportsAssistData(), r.iAssist);
        EXPECT_EQ(device.AudioMgr().SupportsSpeech(), r.iSpeech);
        EXPECT_EQ(device.AudioMgr().SupportsHandsfree(), r.iHandsfree);
        EXPECT_EQ(device.AudioMgr().HasMicrophone(), r.iMicrophone);
        EXPECT_EQ(device.AudioMgr().RecordingHintVariant(), r.iHint);
        EXPECT_EQ(device.DiskMgr().StorageQuery(MDiskMgr::KHardDisk), r.iHardDisk);
        EXPECT_EQ(device.DiskMgr().StorageQuery(3), 1 - r.iHardDisk);
        EXPECT_EQ(device.DiskMgr().StorageQuery(MDiskMgr::KCardOperation), r.iCard);
        EXPECT_EQ(device.DiskMgr().StorageQuery(MDiskMgr::KInternalFlash), r.iFlash);
        EXPECT_EQ(device.Dock().HasDock(), r.iDock);
        EXPECT_EQ(device.TouchScreen().IsBuiltIn(), r.iTouch);
    }

    UseModel(29);
    EXPECT_EQ(S(device.BluetoothMgr().DeviceName()), "Pelmar N290");
    EXPECT_EQ(device.HasWirelessData(), 1);
    EXPECT_EQ(device.SensorsMgr().IsBuiltIn(), 1);
    EXPECT_EQ(device.Backlight().CanAttach(), 1);
    EXPECT_EQ(device.Backlight().Level(), -1);  // the desktop reads no level
    uint8_t card[16] = {};
    int32_t length = 0;
    EXPECT_EQ(device.DiskMgr().GetCardId(0, card, &length), 0);
    EXPECT_EQ(length, 16);
    EXPECT_EQ(card[0], CEmulatedDiskMgr::KCardId[0]);

    // The dock starts undocked (printed as any change), so the unit is on
    // battery; after a suspend its type is unknown and counts as external power.
    testing::internal::CaptureStdout();
    UseModel(29);
    MDock& dock = device.Dock();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MDock::SetType: 0\n");
    EXPECT_EQ(S(dock.TypeName()), "WinEmuNotDocked");
    EXPECT_EQ(device.PowerMgr().IsOnExternalPower(), 0);
    testing::internal::CaptureStdout();
    dock.Suspend();
    dock.Resume();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(S(dock.TypeName()), "ERRUnknownDock");
    EXPECT_EQ(device.PowerMgr().IsOnExternalPower(), 1);
}

TEST_F(DesktopEmulatorTest, TerminateSaysSoAndLetsTheHostDecide) {
    static int32_t calls = 0;
    SetTerminateHandler([] { ++calls; });
    testing::internal::CaptureStderr();
    CPDDevice::Instance().Terminate();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ends the process"), std::string::npos);
    EXPECT_EQ(calls, 1);
    SetTerminateHandler(nullptr);
}

// ---- battery -------------------------------------------------------------------

class BatteryTest : public DeviceTest {
protected:
    // Levels of aCount calls, one every 1.1 s.
    std::vector<int32_t> Levels(MPowerMgr& aPower, int32_t aCount) {
        std::vector<int32_t> levels;
        for (int32_t i = 0; i < aCount; ++i) {
            iClock->Advance(1100);
            levels.push_back(aPower.BatteryLevel());
        }
        return levels;
    }
    ScopedVirtualClock iClock{0};
};

TEST_F(BatteryTest, AlternatingChargeRunsBetweenTheEnds) {
    WriteDebugSettings("[Power]\nCharging=true\nChargingAlternates=true\n");
    UseModel(29);
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    std::vector<int32_t> levels = Levels(power, 20);
    EXPECT_EQ(levels.front(), 62);
    EXPECT_EQ(levels.back(), 100);
    EXPECT_EQ(power.IsCharging(), 1);
    EXPECT_EQ(Levels(power, 1)[0], 100);  // the 21st call keeps 100 and turns round
    EXPECT_EQ(power.IsCharging(), 0);
    levels = Levels(power, 50);
    EXPECT_EQ(levels[0], 98);
    EXPECT_EQ(levels[48], 2);
    EXPECT_EQ(levels[49], 0);
    EXPECT_EQ(Levels(power, 1)[0], 0);  // one call at 0 while it turns round
    EXPECT_EQ(power.IsCharging(), 1);
    EXPECT_EQ(Levels(power, 2), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(power.IsBatteryBelow21(), 1);
    EXPECT_EQ(power.IsBatteryBelow31(), 1);
    EXPECT_EQ(power.IsSupplyLow(), 0);
}

TEST_F(BatteryTest, DischargingWithoutTurningStopsAtZero) {
    WriteDebugSettings("[Power]\nCharging=false\nChargingAlternates=false\n");
    UseModel(29);
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    std::vector<int32_t> levels = Levels(power, 35);
    EXPECT_EQ(levels[0], 58);
    EXPECT_EQ(levels[29], 0);
    EXPECT_EQ(levels[34], 0);
    EXPECT_EQ(power.IsCharging(), 0);
}

TEST_F(BatteryTest, OneChangePerSecondAndChargingByDefault) {
    UseModel(29);  // no debug settings: charging, not alternating
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    iClock->Advance(1001);
    EXPECT_EQ(power.BatteryLevel(), 62);
    iClock->Advance(500);
    EXPECT_EQ(power.BatteryLevel(), 62);
    iClock->Advance(500);
    EXPECT_EQ(power.BatteryLevel(), 62);  // exactly 1000 ms is not past
    iClock->Advance(1);
    EXPECT_EQ(power.BatteryLevel(), 64);
    EXPECT_EQ(power.IsBatteryBelow26(), 0);
}

} // namespace
} // namespace test
