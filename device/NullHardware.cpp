#include "device/NullHardware.h"

int32_t CNullScreen::Operation(int32_t aNumber) {
    switch (aNumber) {
    case 15: case 18:
        return -1;
    default:
        return 0;  // the queries answer 0; the commands do nothing
    }
}

// Number 3 writes -1 through aOut when a pointer is given. Number 2 and the failing numbers leave
// aOut untouched, so the caller must set it beforehand.
int32_t CNullSensor::Operation(int32_t aNumber, int32_t, int32_t, int32_t* aOut) {
    switch (aNumber) {
    case 2:
        return 0;
    case 3:
        if (aOut) *aOut = -1;
        return 0;
    default:
        return -1;
    }
}

// Function-local statics: built on first need, destroyed at process exit.
namespace nullparts {
// The accessor names must match those of CPDDevice, whose DEVICE_ACCESSOR macro expands to
// nullparts::Accessor().
#define NULL_PART(Accessor, Interface, Class) \
    Interface& Accessor() {                   \
        static Class part;                    \
        return part;                          \
    }
NULL_PART(PowerMgr, MPowerMgr, CNullPowerMgr)
NULL_PART(CpuPowerMgr, MCPUPowerManagement, CNullCPUPowerManagement)
NULL_PART(Backlight, MBacklight, CNullBacklight)
NULL_PART(RadioTransmitter, MRadioTransmitter, CNullRadioTransmitter)
NULL_PART(Dock, MDock, CNullDock)
NULL_PART(GpsReceiver, MGPSReceiver, CNullGPSReceiver)
NULL_PART(TouchScreen, MTouchscreenMgr, CNullTouchScreen)
NULL_PART(GprsMgr, MGPRSMgr, CNullGPRSMgr)
NULL_PART(BluetoothMgr, MBluetoothMgr, CNullBluetoothMgr)
NULL_PART(LightSensorMgr, MLightSensorMgr, CNullLightSensorMgr)
NULL_PART(UsbMgr, MUSBMgr, CNullUSBMgr)
NULL_PART(SensorsMgr, MSensorsMgr, CNullSensorsMgr)
NULL_PART(AudioMgr, MAudioMgr, CNullAudioMgr)
NULL_PART(DiskMgr, MDiskMgr, CNullDiskMgr)
NULL_PART(KeyboardMgr, MKeyboardMgr, CNullKeyboardMgr)
#undef NULL_PART
} // namespace nullparts
