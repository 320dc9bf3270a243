// A device whose parts a test controls (light sensor, backlight, dock, power
// supply, USB, FM transmitter) and a settings store of plain words.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/DesktopEmulator.h"
#include "device/NullHardware.h"
#include "device/services/SettingsAccess.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "tests/support/Harness.h"

namespace test {

class TFakeBacklight : public CNullBacklight {
public:
    // Fixed, whatever was written: a test finds the levels sent to the backlight in iWrites, in
    // the order they came.
    int32_t ReadLevel() override { return 100; }
    void WriteLevel(int32_t aLevel) override { iWrites.push_back(aLevel); }
    int32_t IsSwitchedOn() override { return iOn; }
    void SwitchOn() override { iOn = 1; }
    void SwitchOff() override { iOn = 0; }
    int32_t iOn = 1;
    std::vector<int32_t> iWrites;
};

class TFakeLightSensor : public CNullLightSensorMgr {
public:
    int32_t Level() override { return iValue; }
    int32_t iValue = 100;
};

class TFakeDock : public MDock {
public:
    int32_t HasDock() override { return iHasDock; }
    int32_t IsDockActive() override { return 0; }
    Tptr TypeName() override { return Tptr("fake"); }
    void Redetect() override {}
    // iType is a member of the MDock base, so whatever the base does with the type sees the value
    // put here.
    void Put(int32_t aType) { iType = aType; }
    int32_t iHasDock = 0;
};

class TFakePowerMgr : public CNullPowerMgr {
public:
    int32_t BatteryLevel() override { return iBattery; }
    // Follows iBattery: 30 gives 1, 31 gives 0. The low-supply flag does not follow it, so a test
    // that wants both sets both.
    int32_t IsBatteryBelow31() override { return iBattery < 31; }
    int32_t IsSupplyLow() override { return iSupplyLow; }
    int32_t IsOnExternalPower() override { return iExternal; }
    int32_t iBattery = 60;
    int32_t iSupplyLow = 0;
    int32_t iExternal = 0;
};

class TFakeUsb : public MUSBMgr {
public:
    int32_t ReadState() override { return iState; }
    // Writes the base's iState, which ReadState hands back unchanged.
    void Put(int32_t aState) { iState = aState; }
};

class TFakeRadio : public CNullRadioTransmitter {
public:
    int32_t IsBuiltIn() override { return iBuiltIn; }
    int32_t IsAttached() override { return iAttached; }
    int32_t IsSwitchedOn() override { return iOn; }
    void SwitchOn() override { iOn = 1; }
    void SwitchOff() override { iOn = 0; }
    // Recorded whether or not the transmitter is on; setting a frequency does not change iOn.
    void SetFrequency(int32_t aFrequency) override { iSet = aFrequency; }
    int32_t iBuiltIn = 0;
    int32_t iAttached = 0;
    int32_t iOn = 0;
    int32_t iSet = 0;
};

// The Create overrides put the fakes in place of the emulator's own parts; whatever is not
// overridden here behaves as in the emulator base.
class TFakeDevice : public CWindowsTarvishEmulator {
public:
    MBacklight* CreateBacklight() override { return new TFakeBacklight; }
    MLightSensorMgr* CreateLightSensorMgr() override { return new TFakeLightSensor; }
    MDock* CreateDock() override { return new TFakeDock; }
    MPowerMgr* CreatePowerMgr() override { return new TFakePowerMgr; }
    MUSBMgr* CreateUsbMgr() override { return new TFakeUsb; }
    MRadioTransmitter* CreateRadioTransmitter() override { return new TFakeRadio; }

    // These casts are not checked at run time. They hold because the Create overrides above make
    // exactly these types, so an override that returns another type needs its accessor changed
    // too.
    TFakeBacklight& FakeBacklight() { return static_cast<TFakeBacklight&>(Backlight()); }
    TFakeLightSensor& FakeLight() { return static_cast<TFakeLightSensor&>(LightSensorMgr()); }
    TFakeDock& FakeDock() { return static_cast<TFakeDock&>(Dock()); }
    TFakePowerMgr& FakePower() { return static_cast<TFakePowerMgr&>(PowerMgr()); }
    TFakeUsb& FakeUsb() { return static_cast<TFakeUsb&>(UsbMgr()); }
    TFakeRadio& FakeRadio() { return static_cast<TFakeRadio&>(RadioTransmitter()); }
};

// Installs a fake device and a scheduler with an idler for one test.
class FakeDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // The device is a member of the fixture and is installed by address, so TearDown must take
        // the pointer back before the fixture goes.
        CPDDevice::SetInstance(&iDevice);
        CreateActiveScheduler()->SetSystemIdler(new CWindowsSystemIdler);
    }
    void TearDown() override {
        // The managers go first, while the device is still the installed instance and the
        // scheduler still exists.
        iDevice.ReleaseManagers();
        CPDDevice::SetInstance(nullptr);
        DestroyActiveScheduler();
    }
    // Declared before iDevice, so it is constructed before the device and destroyed after it.
    ScopedVirtualClock iClock{100000};
    TFakeDevice iDevice;
};

// Settings words in a map; night mode and the backlight as the store does
// them, counted.
class TFakeSettings : public MSettingsAccess {
public:
    // The count comes first because operator[] on a map would insert the missing word. An absent
    // word reads as 0 and stays absent, so iWords holds just what was set.
    int32_t Word(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void Text(int32_t aWord, Tdes& aOut) override {
        // Emptied first, so a word without a text gives an empty string and not what the caller's
        // buffer held before.
        aOut.SetLength(0);
        if (iTexts.count(aWord)) aOut.CopyZ(iTexts[aWord].c_str());
    }
    // Word 386 holds the night mode. Setting that word through SetWord changes the mode without
    // counting a call, which lets a test prepare the state and still expect a count of 0.
    void SetNightMode(int32_t aOn) override {
        iWords[386] = aOn;
        ++iNightModeCalls;
    }
    // Goes through SetNightMode, so a toggle counts as a call too. With the word absent it reads
    // 0, and the toggle stores 1; any value other than 0 becomes 0.
    void ToggleNightMode() override { SetNightMode(!Word(386)); }
    void ApplyBacklight() override { ++iApplyCalls; }
    int32_t BacklightLevel() override { return iBacklightLevel; }

    std::map<int32_t, int32_t> iWords;
    std::map<int32_t, std::string> iTexts;
    int32_t iNightModeCalls = 0;
    int32_t iApplyCalls = 0;
    int32_t iBacklightLevel = 100;
};

} // namespace test
