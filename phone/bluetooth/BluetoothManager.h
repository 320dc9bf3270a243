// The Bluetooth manager: the active object that owns the objects through
// which the screens search for devices, pair and connect a phone (the
// device discovery, the profile discovery and the phone manager), and polls
// them from one scheduler pass to the next: every 500 ms while Bluetooth is
// usable, every second otherwise (the objects then simply pause). The
// application core makes one at start-up when the unit manages its phones.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "phone/bluetooth/BtDiscoveryObjects.h"
#include "phone/bluetooth/BtPhoneManager.h"

namespace bluetooth_interface {

class CBluetoothManager : public COSALActive {
public:
    static constexpr int32_t KFeaturePhoneManagement = 71;
    static constexpr int32_t KWordBluetoothOn = 388;
    static constexpr int32_t KWordFlightMode = 390;
    static constexpr int32_t KUsablePassMs = 500;
    static constexpr int32_t KIdlePassMs = 1000;

    // aHost and aPhone are not owned; aFactory makes the discovery
    // back-ends (the system's when empty).
    CBluetoothManager(MPhoneHost* aHost, IBtPhone* aPhone, TDiscoveryBackEndFactory aFactory = {});
    ~CBluetoothManager() override;

    // With the phone-management feature: makes the three objects (once)
    // and joins the scheduler, due at its next pass. 0, or KErrNoMemory.
    virtual int32_t Start();

    CBtDeviceDiscovery* DeviceDiscovery() const { return iDeviceDiscovery; }
    IBtPhone* PhoneHandler() const { return iPhone; }
    CBtPhoneManager* PhoneManager() const { return iPhoneManager; }
    CBtProfileDiscovery* ProfileDiscovery() const { return iProfileDiscovery; }

    // ---- COSALActive
    Tptr Name() const override;
    void DoCancel() override {}
    void RunL() override;

private:
    MPhoneHost* iHost;
    CBtDeviceDiscovery* iDeviceDiscovery = nullptr;
    IBtPhone* iPhone;
    CBtProfileDiscovery* iProfileDiscovery = nullptr;
    CBtPhoneManager* iPhoneManager = nullptr;
    TDiscoveryBackEndFactory iFactory;
};

} // namespace bluetooth_interface
