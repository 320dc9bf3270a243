// What a part answers when the unit lacks it: absent, switched off, nothing
// to do. The device object hands out one shared instance of each (created on
// first need, never deleted before the process ends); the desktop emulation
// derives its managers from these and changes only what it emulates.
#pragma once
#include "device/HardwareParts.h"

// The answers of an absent component: nothing attachable, attached or built
// in, not switchable, and suspend, resume and the switches do nothing.
template <class TInterface> class TNullComponent : public TInterface {
public:
    int32_t CanAttach() override { return 0; }
    int32_t IsAttached() override { return 0; }
    int32_t IsBuiltIn() override { return 0; }
    int32_t CanSwitchOff() override { return 0; }
    int32_t IsSwitchedOn() override { return 0; }
    void SwitchOn() override {}
    void SwitchOff() override {}
    void Suspend() override {}
    void Resume() override {}
};

// A written level is dropped, and ReadLevel keeps answering 0 whatever was set before.
class CNullBacklight : public TNullComponent<MBacklight> {
public:
    int32_t Reserved1(int32_t, int32_t) override { return -40; }
    int32_t ReadLevel() override { return 0; }
    void WriteLevel(int32_t) override {}
};

class CNullRadioTransmitter : public TNullComponent<MRadioTransmitter> {
public:
    void Reserved1(int32_t) override {}
    void Reserved2(int32_t) override {}
    void SetFrequency(int32_t) override {}
};

// IsBuiltIn stays at the inherited 0, the answer for which IsTouchScreenMissing returns 1.
class CNullTouchScreen : public TNullComponent<MTouchscreenMgr> {
public:
    void Reserved1() override {}
    int32_t Reserved2(int32_t, int32_t, int32_t) override { return 0; }
    int32_t Reserved3() override { return -1; }
    int32_t iExtra1 = -1;
    int32_t iExtra2 = -1;
};

// SwitchOn has no effect here, so CPowerManager's constructor prints 0 for the switched-on state
// when it gets this part.
class CNullCPUPowerManagement : public TNullComponent<MCPUPowerManagement> {
public:
    int32_t Reserved1(int32_t, int32_t) override { return 0; }
    int32_t Reserved2(int32_t, int32_t) override { return -1; }
};

class CNullScreen : public TNullComponent<MScreen> {
public:
    int32_t Operation(int32_t aNumber) override;
};

// The chip name is a printable text rather than an empty one; commands are dropped without any
// sign to the sender.
class CNullGPSReceiver : public TNullComponent<MGPSReceiver> {
public:
    Tptr ChipName() override { return Tptr("Unknown"); }
    int32_t ChipKind() override { return 0; }
    int32_t Reserved3() override { return -1; }
    int32_t SupportsAssistData() override { return 0; }
    void SendCommand(int32_t) override {}
};

// ModemKind answers 3, not 0, so a nonzero kind doesn't prove that a modem exists. Ask the
// attached or built-in queries for that.
class CNullGPRSMgr : public TNullComponent<MGPRSMgr> {
public:
    void Reserved1() override {}
    void Reserved2() override {}
    int32_t ModemKind() override { return 3; }
};

class CNullBluetoothMgr : public TNullComponent<MBluetoothMgr> {
public:
    Tptr DeviceName() override { return Tptr(""); }
    int32_t Reserved2() override { return 1; }
    void Reserved3() override {}
};

// Departs from the base: the sensor counts as switched on and reports a steady 100, although
// IsAttached and IsBuiltIn still answer 0. Code that looks just at IsSwitchedOn will therefore use
// the level.
class CNullLightSensorMgr : public TNullComponent<MLightSensorMgr> {
public:
    int32_t IsSwitchedOn() override { return 1; }
    int32_t Level() override { return 100; }
};

class CNullWatchdogMgr : public TNullComponent<MWatchdogMgr> {
public:
    int32_t Reserved1(int32_t) override { return 0; }
    int32_t Reserved2(int32_t) override { return 0; }
};

// With this part, IsPhoneWithoutKeyboard returns 1 for model ids 3000 to 3999.
class CNullKeyboardMgr : public TNullComponent<MKeyboardMgr> {
public:
    int32_t HasKeyboard() override { return 0; }
};

// Unlike the other null components, it claims to be attached and switched on. The absence shows in
// Operation, which answers -1 for numbers other than 2 and 3, so callers must check that result.
class CNullSensor : public TNullComponent<CSensor> {
public:
    int32_t IsSwitchedOn() override { return 1; }
    int32_t IsAttached() override { return 1; }
    int32_t Operation(int32_t aNumber, int32_t aArg1, int32_t aArg2, int32_t* aOut) override;
};

// Implements the interface directly instead of through TNullComponent, and reports no sensors
// attached or built in. Sensor still has to return a reference, so it ignores the index and hands
// out the same object each time.
class CNullSensorsMgr : public MSensorsMgr {
public:
    int32_t CanAttach() override { return 0; }
    int32_t IsAttached() override { return 0; }
    int32_t IsBuiltIn() override { return 0; }
    CSensor& Sensor(int32_t) override { return iSensor; }
    void Reserved8() override {}
    void Reserved9() override {}
protected:
    // References returned by Sensor point here and are valid just as long as this manager lives.
    CNullSensor iSensor;
};

// Query separates number 3, which answers -1, from the rest, which answer 0; a caller can't treat
// 0 as the answer to every query.
class CNullUARTMgr : public MUARTMgr {
public:
    Tptr PortName() override { return Tptr(""); }
    int32_t Query(int32_t aNumber) override { return aNumber == 3 ? -1 : 0; }
    void Reserved7() override {}
    void Suspend() override {}
    void Resume() override {}
};

class CNullAudioMgr : public MAudioMgr {
public:
    int32_t SupportsSpeech() override { return 0; }
    int32_t SupportsHandsfree() override { return 0; }
    int32_t HasMicrophone() override { return 0; }
    int32_t CanRecord() override { return 0; }
    int32_t RecordingHintVariant() override { return 0; }
    void Suspend() override {}
    void Resume() override {}
};

// GetCardId returns 0 without writing the buffer or the length, so a caller must test the result
// before reading either.
class CNullDiskMgr : public MDiskMgr {
public:
    int32_t StorageQuery(int32_t) override { return 0; }
    int32_t GetCardId(int32_t, uint8_t*, int32_t*) override { return 0; }
    void Reserved7() override {}
    int32_t Query8() override { return 0; }
    void Reserved9() override {}
    void Reserved10() override {}
    void Suspend() override {}
    void Resume() override {}
};

// Describes a unit running on an empty battery without external power. In CPowerManager this rules
// out KeepScreenOn, makes DimTarget use 80 percent outside the dimming state, and lets
// IsLowVoltage answer 1 once USB is connected to a computer.
class CNullPowerMgr : public MPowerMgr {
public:
    void Start() override {}
    int32_t IsCharging() override { return 0; }
    int32_t BatteryLevel() override { return 0; }
    // The threshold answers must agree with BatteryLevel: a level of 0 lies below 21, 26 and 31
    // alike. Change them together.
    int32_t IsBatteryBelow21() override { return 1; }
    int32_t IsBatteryBelow31() override { return 1; }
    int32_t IsSupplyLow() override { return 1; }
    int32_t IsBatteryBelow26() override { return 1; }
    int32_t IsOnExternalPower() override { return 0; }
    int32_t HasBattery() override { return 1; }
    void SetPowerPreference(int32_t) override {}
};

// TypeName still gives a text when HasDock is 0, so the name can't serve as a test for a dock.
class CNullDock : public MDock {
public:
    int32_t HasDock() override { return 0; }
    int32_t IsDockActive() override { return 0; }
    Tptr TypeName() override { return Tptr("NullDock"); }
    void Reserved4() override {}
    void Redetect() override {}
};

class CNullUSBMgr : public MUSBMgr {
public:
    int32_t ReadState() override { return 0; }
};

// The shared null implementations.
namespace nullparts {
// Each call returns the same object, shared by the whole process. Callers must not delete it or
// store it in a CPDDevice manager member, because ReleaseManagers deletes what those members point
// to.
MPowerMgr& PowerMgr();
MCPUPowerManagement& CpuPowerMgr();
MBacklight& Backlight();
MRadioTransmitter& RadioTransmitter();
MDock& Dock();
MGPSReceiver& GpsReceiver();
MTouchscreenMgr& TouchScreen();
MGPRSMgr& GprsMgr();
MBluetoothMgr& BluetoothMgr();
MLightSensorMgr& LightSensorMgr();
MUSBMgr& UsbMgr();
MSensorsMgr& SensorsMgr();
MAudioMgr& AudioMgr();
MDiskMgr& DiskMgr();
MKeyboardMgr& KeyboardMgr();
} // namespace nullparts
