// The device object: the unit's identity and one manager per hardware part.
//
// A platform derives its device class and implements the factories; the
// accessors create a manager on first use and, when the platform has none
// for a part, hand out the shared null implementation (never null). Host
// thread only; creation takes no lock.
#pragma once
#include <cstdint>

#include "device/HardwareParts.h"

class CPDDevice : public MNonCopyable {
public:
    // The one device object: the platform's device class, built on first
    // call, unless SetInstance installed another.
    static CPDDevice& Instance();
    // Installs aDevice (not owned) as the device object; null puts the
    // platform's back. For tests and hosts that bring their own device.
    static void SetInstance(CPDDevice* aDevice);

    CPDDevice();
    ~CPDDevice() override;

    // ---- identity
    virtual int32_t LinuxVersion() = 0;
    virtual int32_t RamDiskVersion() = 0;     // a date, yyyymmdd
    virtual int32_t BootLoaderVersion() = 0;
    virtual int64_t TotalMemory() = 0;        // bytes
    virtual int64_t FreeMemory() = 0;         // bytes
    virtual int32_t Reserved6() { return 1; }
    virtual int32_t Reserved7(int32_t aA) = 0;
    virtual int32_t Suspend() = 0;            // sleeps until woken; 1 when done
    virtual void Terminate() = 0;             // ends the application process
    virtual void Reserved10() {}
    virtual int32_t Reserved11() = 0;
    virtual int32_t Reserved12() = 0;
    virtual Tptr DeviceName() = 0;            // short product name
    virtual Tptr ProductName() = 0;           // full product name
    virtual Tptr HardwareVersion() { return DeviceName(); }
    // Copies the serial text into aBuffer: *aLength holds the capacity on
    // entry and the length written on return (cut to the capacity). 1.
    virtual int32_t GetSerialNumber(uint8_t* aBuffer, int32_t* aLength) = 0;
    virtual int32_t ModelId() = 0;
    virtual int32_t DeviceClass() { return 20; }  // hardware family 0..20; 20 none known
    virtual void Reserved19() {}
    virtual int32_t HasWirelessData();        // Bluetooth or GPRS available
    virtual int32_t ForcesPhoneActive() = 0;
    virtual int32_t IsPocketPc() { return 0; }
    virtual int32_t Reserved23() { return 0; }
    virtual int32_t Reserved24() = 0;
    virtual int32_t IsAdvancedVariant() { return 0; }
    virtual int32_t SupportsRdsTmc() { return 0; }
    virtual int32_t IsConnectedVariant() { return 0; }
    virtual void Reserved28(int32_t aA, int32_t aB) {}
    // Deletes every manager (once, at shutdown); later accesses create them anew.
    virtual void ReleaseManagers();

    // ---- factories: a new manager, or null when the unit has none
    virtual MPowerMgr* CreatePowerMgr() = 0;
    virtual MCPUPowerManagement* CreateCpuPowerMgr() = 0;
    virtual MScreen* CreateScreen() = 0;
    virtual MBacklight* CreateBacklight() = 0;
    virtual MRadioTransmitter* CreateRadioTransmitter() = 0;
    virtual MDock* CreateDock() = 0;
    virtual MGPSReceiver* CreateGpsReceiver() = 0;
    virtual MTouchscreenMgr* CreateTouchScreen() = 0;
    virtual MGPRSMgr* CreateGprsMgr() = 0;
    virtual MBluetoothMgr* CreateBluetoothMgr() = 0;
    virtual MLightSensorMgr* CreateLightSensorMgr() = 0;
    virtual MUSBMgr* CreateUsbMgr() = 0;
    virtual MSensorsMgr* CreateSensorsMgr() = 0;
    virtual MUARTMgr* CreateUartMgr() = 0;
    virtual MWatchdogMgr* CreateWatchdogMgr() = 0;
    virtual MAudioMgr* CreateAudioMgr() = 0;
    virtual MDiskMgr* CreateDiskMgr() = 0;
    virtual MKeyboardMgr* CreateKeyboardMgr() = 0;
    virtual MNonCopyable* CreateFurtherManager1() = 0;
    virtual MNonCopyable* CreateFurtherManager2() = 0;
    virtual MSysInfo* CreateSysInfo() = 0;

    // ---- accessors: never null
    MPowerMgr& PowerMgr();  // starts a new manager once
    MCPUPowerManagement& CpuPowerMgr();
    MBacklight& Backlight();
    MRadioTransmitter& RadioTransmitter();
    MDock& Dock();
    MGPSReceiver& GpsReceiver();
    MTouchscreenMgr& TouchScreen();
    MGPRSMgr& GprsMgr();
    MBluetoothMgr& BluetoothMgr();
    MLightSensorMgr& LightSensorMgr();
    MUSBMgr& UsbMgr();  // starts a new manager once
    MSensorsMgr& SensorsMgr();
    MAudioMgr& AudioMgr();
    MDiskMgr& DiskMgr();
    MKeyboardMgr& KeyboardMgr();

protected:
    MCPUPowerManagement* iCpuPowerMgr = nullptr;
    MPowerMgr* iPowerMgr = nullptr;
    MScreen* iScreen = nullptr;
    MBacklight* iBacklight = nullptr;
    MRadioTransmitter* iRadioTransmitter = nullptr;
    MDock* iDock = nullptr;
    MGPSReceiver* iGpsReceiver = nullptr;
    MTouchscreenMgr* iTouchScreen = nullptr;
    MGPRSMgr* iGprsMgr = nullptr;
    MBluetoothMgr* iBluetoothMgr = nullptr;
    MLightSensorMgr* iLightSensorMgr = nullptr;
    MUSBMgr* iUsbMgr = nullptr;
    MSensorsMgr* iSensorsMgr = nullptr;
    MUARTMgr* iUartMgr = nullptr;
    MWatchdogMgr* iWatchdogMgr = nullptr;
    MAudioMgr* iAudioMgr = nullptr;
    MDiskMgr* iDiskMgr = nullptr;
    MKeyboardMgr* iKeyboardMgr = nullptr;
    MNonCopyable* iFurtherManager1 = nullptr;
    MNonCopyable* iFurtherManager2 = nullptr;
    MSysInfo* iSysInfo = nullptr;
};

// The platform's device class; defined by the platform's device file.
CPDDevice& PlatformDevice();

// 1 when the touch-screen manager's cached IsBuiltIn is 0.
int32_t IsTouchScreenMissing();
// 1 for model ids 3000 to 3999 whose keyboard manager reports no keyboard.
int32_t IsPhoneWithoutKeyboard();
// 1 for receiver connection kinds 1 to 5.
int32_t IsReceiverConnectionType(int32_t aKind);
