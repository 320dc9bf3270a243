// The desktop build's device: the host process plays the unit. Identity and
// hardware answers follow the model number and device-type text the host
// passed at start-up; parts with no desktop counterpart are null.
#pragma once
#include "device/PDDevice.h"

// The model the desktop host runs when told none: one the model tables know
// that has the full main menu and the most preference screens (model 29:
// no simplified main menu, advanced preferences, built-in modem, phone,
// music and speech), so that every screen can be reached.
constexpr int32_t KDefaultDesktopModelId = 29;

class MTarvishEmulator {};
class MEmulatedDevice {};

class CWindowsTarvishEmulator : public MTarvishEmulator, public MEmulatedDevice, public CPDDevice {
public:
    int32_t LinuxVersion() override { return 1000; }
    int32_t RamDiskVersion() override { return 20130404; }
    int32_t BootLoaderVersion() override { return 10012; }
    int64_t TotalMemory() override;
    int64_t FreeMemory() override;
    int32_t Reserved7(int32_t) override { return 0; }
    int32_t Suspend() override { return 1; }
    // Ends the process with exit code 1, after saying so on the standard
    // error stream and giving the host's handler (if any) the chance to
    // end it its own way.
    void Terminate() override;
    int32_t Reserved11() override { return 0; }
    int32_t Reserved12() override { return 0; }
    Tptr DeviceName() override;
    Tptr ProductName() override;
    Tptr HardwareVersion() override;
    int32_t GetSerialNumber(uint8_t* aBuffer, int32_t* aLength) override;
    int32_t ModelId() override;
    int32_t DeviceClass() override;
    int32_t ForcesPhoneActive() override { return 0; }
    int32_t IsPocketPc() override;
    int32_t Reserved23() override { return 0; }
    int32_t Reserved24() override { return 0; }
    int32_t IsAdvancedVariant() override;
    int32_t SupportsRdsTmc() override;
    int32_t IsConnectedVariant() override { return 0; }
    virtual void Reserved51() {}
    virtual void Reserved52() {}

    MPowerMgr* CreatePowerMgr() override;
    MCPUPowerManagement* CreateCpuPowerMgr() override;
    MScreen* CreateScreen() override;
    MBacklight* CreateBacklight() override;
    MRadioTransmitter* CreateRadioTransmitter() override;
    MDock* CreateDock() override;
    MGPSReceiver* CreateGpsReceiver() override;
    MTouchscreenMgr* CreateTouchScreen() override;
    MGPRSMgr* CreateGprsMgr() override;
    MBluetoothMgr* CreateBluetoothMgr() override;
    MLightSensorMgr* CreateLightSensorMgr() override;
    MUSBMgr* CreateUsbMgr() override;
    MSensorsMgr* CreateSensorsMgr() override;
    MUARTMgr* CreateUartMgr() override;
    MWatchdogMgr* CreateWatchdogMgr() override;
    MAudioMgr* CreateAudioMgr() override;
    MDiskMgr* CreateDiskMgr() override;
    MKeyboardMgr* CreateKeyboardMgr() override;
    MNonCopyable* CreateFurtherManager1() override { return nullptr; }
    MNonCopyable* CreateFurtherManager2() override { return nullptr; }
    MSysInfo* CreateSysInfo() override;

private:
    // The device-type text, NUL-terminated; its length.
    int32_t DeviceType(char (&aText)[33]);
};

// What Terminate does instead of ending the process (a host that stops its
// own frame loop, or a test); null restores the default.
using TTerminateHandler = void (*)();
void SetTerminateHandler(TTerminateHandler aHandler);
