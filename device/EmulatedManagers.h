// The managers of the desktop device emulation. Their answers follow the
// model number the host passed, so that one desktop build behaves like each
// product of the family; what a class does not emulate it answers as the
// null part.
#pragma once
#include "device/NullHardware.h"

// A part that is on or off as it was told last (KOnAtStart before that).
template <class TPart, int32_t KOnAtStart> class TEmulatedSwitch : public TPart {
public:
    int32_t CanSwitchOff() override { return 1; }
    int32_t IsSwitchedOn() override { return iOn; }
    void SwitchOn() override { iOn = 1; }
    void SwitchOff() override { iOn = 0; }
private:
    int32_t iOn = KOnAtStart;
};

class CEmulatedBacklight : public TEmulatedSwitch<CNullBacklight, 1> {
public:
    int32_t ReadLevel() override { return -1; }
    int32_t CanAttach() override { return 1; }
};

class CEmulatedRadioTransmitter : public TEmulatedSwitch<CNullRadioTransmitter, 0> {
public:
    int32_t CanAttach() override;
    int32_t IsBuiltIn() override;
};

// Starts not docked (printing the type as any change does); never redetects.
// The desktop host may seat the unit in a dock for the whole run: a dock
// type 0..3 in NAV_DOCK_TYPE (navhost --dock), for instance the car dock,
// in which the sensor fusion runs.
class CEmulatedDock : public MDock {
public:
    CEmulatedDock();
    int32_t IsDockActive() override { return 0; }
    Tptr TypeName() override;
    void Redetect() override {}
};

// The receiver is on until told otherwise (flight mode switches it off).
class CEmulatedGPSReceiver : public TEmulatedSwitch<CNullGPSReceiver, 1> {
public:
    int32_t ChipKind() override;
    int32_t SupportsAssistData() override;
};

class CEmulatedTouchScreen : public CNullTouchScreen {
public:
    int32_t IsBuiltIn() override;
    int32_t IsSwitchedOn() override { return 1; }
};

class CEmulatedGPRSMgr : public CNullGPRSMgr {
public:
    int32_t IsBuiltIn() override;
    int32_t CanAttach() override { return CachedIsBuiltIn() ? 0 : 1; }
    int32_t IsSwitchedOn() override { return 1; }
};

class CEmulatedBluetoothMgr : public CNullBluetoothMgr {
public:
    Tptr DeviceName() override;
    int32_t Reserved2() override { return 0; }
    int32_t IsBuiltIn() override;
    int32_t IsSwitchedOn() override { return 1; }
};

class CEmulatedLightSensorMgr : public CNullLightSensorMgr {};

class CEmulatedSensorsMgr : public CNullSensorsMgr {
public:
    int32_t IsBuiltIn() override { return 1; }
};

class CEmulatedAudioMgr : public CNullAudioMgr {
public:
    int32_t SupportsSpeech() override;
    int32_t SupportsHandsfree() override;
    int32_t HasMicrophone() override;
    int32_t CanRecord() override { return 1; }
    int32_t RecordingHintVariant() override;
};

class CEmulatedDiskMgr : public CNullDiskMgr {
public:
    static const uint8_t KCardId[16];
    int32_t StorageQuery(int32_t aNumber) override;
    int32_t GetCardId(int32_t aIgnored, uint8_t* aBuffer, int32_t* aLength) override;
};

// A battery that charges or discharges by 2 % each time its level is asked
// more than a second after the last change. Whether it charges, and whether
// it turns round at the ends of its range, come from the [Power] section of
// the debug settings ("Charging", "ChargingAlternates"), read once.
class CEmulatedPowerMgr : public CNullPowerMgr {
public:
    void Start() override {}
    int32_t IsCharging() override;
    int32_t BatteryLevel() override;
    int32_t IsBatteryBelow21() override { return BatteryLevel() < 21; }
    int32_t IsBatteryBelow31() override { return BatteryLevel() < 31; }
    int32_t IsSupplyLow() override { return 0; }
    int32_t IsBatteryBelow26() override { return BatteryLevel() < 26; }
    int32_t IsOnExternalPower() override;
    int32_t HasBattery() override { return 1; }
    void SetPowerPreference(int32_t) override {}

    int32_t iLevel = 60;
    int64_t iLastChange = 0;  // ms
};

// The battery emulation's record, shared by every emulated power manager.
struct TBatteryEmulation {
    int32_t iCharging;
    int32_t iChargingAlternates;
    int32_t iPowerSettingsUnread;
};
// The record, with the debug settings read into it on the first access.
TBatteryEmulation& ReadPowerDebugSettings();
// Back to the starting values (charging, not alternating, settings unread).
void ResetBatteryEmulation();
