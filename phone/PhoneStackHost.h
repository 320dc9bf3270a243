// What the phone stack reads of the application around it: one narrow
// interface that the environment implements, so that the stack needs none
// of the application's headers. Later parts of the stack add to it.
#pragma once
#include <cstdint>

namespace bluetooth_interface {

class MPhoneStackHost {
public:
    virtual ~MPhoneStackHost() = default;
    // The phone object's answer whether its profiles are suspended (0 while
    // there is no phone object).
    virtual int32_t ProfilesSuspended() { return 0; }
    // Switching Bluetooth on (1) or off (0) has completed; the quiet and
    // remember flags of the request come back unchanged.
    virtual void OnBluetoothStateChanged(int32_t aOn, int32_t aQuiet, int32_t aRemember) {}
    // A feature of the device (the device layer's feature table); 0 when
    // there is none to ask.
    virtual int32_t HasDeviceFeature(int32_t aFeature) { return 0; }
};

} // namespace bluetooth_interface
