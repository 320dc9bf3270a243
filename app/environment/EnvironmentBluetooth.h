// The Bluetooth manager of the run: made at start-up after the phone
// object, when the unit manages its phones itself, and started at once; its
// call model is the one the phone object reports its calls to. Screens reach
// the device search, the pairing and the phone manager through it.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "phone/bluetooth/BluetoothManager.h"

class CEnvironmentPhone;

class CEnvironmentBluetooth : public CBase {
public:
    // Null without the phone-management feature or the phone object, or
    // when memory runs out.
    static CEnvironmentBluetooth* New(CEnvironmentPhone* aPhone);
    ~CEnvironmentBluetooth() override;

    bluetooth_interface::CBluetoothManager& Manager() { return *iManager; }

private:
    explicit CEnvironmentBluetooth(CEnvironmentPhone& aPhone) : iPhone(aPhone) {}

    CEnvironmentPhone& iPhone;
    bluetooth_interface::CBluetoothManager* iManager = nullptr;
};
