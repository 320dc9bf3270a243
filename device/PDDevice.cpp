/*
 * Selects the current device object and manages the lifetime of its hardware managers. An accessor
 * creates its manager through the platform's factory on first use and keeps it in a member until
 * ReleaseManagers deletes it. The helper predicates at the end go through the same accessors, so
 * asking a question can itself create a manager.
 */
#include "device/PDDevice.h"

#include "device/NullHardware.h"
#include "foundation/active/DeviceIdentity.h"

namespace {

// Not owned; null means that Instance uses the platform's device.
CPDDevice* gInstalled = nullptr;

// The unique id of the unit is its serial text read with a 32-byte buffer.
int32_t QueryUniqueId(uint8_t* aBuffer, int32_t* aLength) {
    // Asks through Instance, so the id comes from the device installed at that moment, not from
    // the one that registered the query. A successful call that yields zero bytes counts as
    // failure.
    if (!CPDDevice::Instance().GetSerialNumber(aBuffer, aLength)) return 0;
    return *aLength > 0 ? 1 : 0;
}

// Clearing the pointer lets a later accessor create the manager again and makes a second release
// harmless.
template <class T> void DeleteManager(T*& aManager) {
    delete aManager;
    aManager = nullptr;
}

} // namespace

CPDDevice& CPDDevice::Instance() { return gInstalled ? *gInstalled : PlatformDevice(); }

void CPDDevice::SetInstance(CPDDevice* aDevice) { gInstalled = aDevice; }

CPDDevice::CPDDevice() { SetUniqueIdQuery(&QueryUniqueId); }

CPDDevice::~CPDDevice() {
    // In a destructor this virtual call runs the version of this class, because the derived part
    // is already gone. A platform's override isn't reached from here.
    ReleaseManagers();
    // Clears the pointer just for the installed device; destroying another one leaves the
    // installation alone.
    if (gInstalled == this) gInstalled = nullptr;
}

int32_t CPDDevice::HasWirelessData() {
    // GPRS is asked, and its manager created, just when Bluetooth isn't available.
    return BluetoothMgr().IsAvailable() || GprsMgr().IsAvailable() ? 1 : 0;
}

void CPDDevice::ReleaseManagers() {
    DeleteManager(iCpuPowerMgr);
    DeleteManager(iPowerMgr);
    // The screen must get its shutdown operation while the object still exists, hence before the
    // delete.
    if (iScreen) iScreen->Operation(MScreen::KShutdown);
    DeleteManager(iScreen);
    DeleteManager(iBacklight);
    DeleteManager(iRadioTransmitter);
    DeleteManager(iDock);
    DeleteManager(iGpsReceiver);
    DeleteManager(iTouchScreen);
    DeleteManager(iGprsMgr);
    DeleteManager(iBluetoothMgr);
    DeleteManager(iLightSensorMgr);
    DeleteManager(iUsbMgr);
    DeleteManager(iSensorsMgr);
    DeleteManager(iUartMgr);
    DeleteManager(iWatchdogMgr);
    DeleteManager(iAudioMgr);
    DeleteManager(iKeyboardMgr);
    DeleteManager(iFurtherManager2);
    DeleteManager(iSysInfo);
    // As with the screen, the disk manager is prepared first and deleted afterwards.
    if (iDiskMgr) iDiskMgr->PrepareRelease();
    DeleteManager(iDiskMgr);
    DeleteManager(iFurtherManager1);
}

// Each accessor: create on first use; fall back to the shared null part
// while the platform has none (the factory is asked again next time).
#define DEVICE_ACCESSOR(Accessor, Interface, Member, Factory) \
    Interface& CPDDevice::Accessor() {                        \
        if (!Member) Member = Factory();                      \
        return Member ? *Member : nullparts::Accessor();      \
    }
DEVICE_ACCESSOR(CpuPowerMgr, MCPUPowerManagement, iCpuPowerMgr, CreateCpuPowerMgr)
DEVICE_ACCESSOR(Backlight, MBacklight, iBacklight, CreateBacklight)
DEVICE_ACCESSOR(RadioTransmitter, MRadioTransmitter, iRadioTransmitter, CreateRadioTransmitter)
DEVICE_ACCESSOR(Dock, MDock, iDock, CreateDock)
DEVICE_ACCESSOR(GpsReceiver, MGPSReceiver, iGpsReceiver, CreateGpsReceiver)
DEVICE_ACCESSOR(TouchScreen, MTouchscreenMgr, iTouchScreen, CreateTouchScreen)
DEVICE_ACCESSOR(GprsMgr, MGPRSMgr, iGprsMgr, CreateGprsMgr)
DEVICE_ACCESSOR(BluetoothMgr, MBluetoothMgr, iBluetoothMgr, CreateBluetoothMgr)
DEVICE_ACCESSOR(LightSensorMgr, MLightSensorMgr, iLightSensorMgr, CreateLightSensorMgr)
DEVICE_ACCESSOR(SensorsMgr, MSensorsMgr, iSensorsMgr, CreateSensorsMgr)
DEVICE_ACCESSOR(AudioMgr, MAudioMgr, iAudioMgr, CreateAudioMgr)
DEVICE_ACCESSOR(DiskMgr, MDiskMgr, iDiskMgr, CreateDiskMgr)
DEVICE_ACCESSOR(KeyboardMgr, MKeyboardMgr, iKeyboardMgr, CreateKeyboardMgr)
#undef DEVICE_ACCESSOR

MPowerMgr& CPDDevice::PowerMgr() {
    if (!iPowerMgr) {
        iPowerMgr = CreatePowerMgr();
        // Start belongs to creation, so later accesses don't repeat it. After ReleaseManagers the
        // next access creates and starts a new manager; the shared null part isn't started.
        if (iPowerMgr) iPowerMgr->Start();
    }
    return iPowerMgr ? *iPowerMgr : nullparts::PowerMgr();
}

MUSBMgr& CPDDevice::UsbMgr() {
    if (!iUsbMgr) {
        iUsbMgr = CreateUsbMgr();
        if (iUsbMgr) iUsbMgr->Start();
    }
    return iUsbMgr ? *iUsbMgr : nullparts::UsbMgr();
}

int32_t IsTouchScreenMissing() { return CPDDevice::Instance().TouchScreen().CachedIsBuiltIn() == 0 ? 1 : 0; }

int32_t IsPhoneWithoutKeyboard() {
    CPDDevice& device = CPDDevice::Instance();
    const int32_t model = device.ModelId();
    // The range is tested first, so other models don't create a keyboard manager here. For
    // example, 2999 and 4000 give 0 without asking.
    return model >= 3000 && model < 4000 && !device.KeyboardMgr().HasKeyboard() ? 1 : 0;
}

int32_t IsReceiverConnectionType(int32_t aKind) { return aKind >= 1 && aKind <= 5 ? 1 : 0; }
