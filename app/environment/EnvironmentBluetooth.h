// The Bluetooth manager of the run: made at start-up after the phone
// object, when the unit manages its phones itself, and started at once; its
// call model is the one the phone object reports its calls to. Screens reach
// the device search, the pairing and the phone manager through it.
//
// While it lives, the device layer's discovery that the Bluetooth device
// list searches with is the manager's device search: the list gets the
// found devices as the device layer describes them, and the pairing screen
// finds the manager's device behind the one the list hands it.
#pragma once
#include <cstdint>

#include "device/BtDiscovery.h"
#include "foundation/active/Base.h"
#include "phone/bluetooth/BluetoothManager.h"

class CEnvironmentPhone;
namespace bluetooth_interface {
class CBluetoothEnableDisable;
}

// The manager's device search seen as the device layer's discovery.
class CManagerDiscoveryBridge : public MBtDeviceDiscovery, public bluetooth_interface::IBtDeviceDiscoveryCallback {
public:
    // Neither is owned; aSwitch may be null (then Bluetooth never counts as starting).
    CManagerDiscoveryBridge(bluetooth_interface::IBtDeviceDiscovery& aSearch,
                            const bluetooth_interface::CBluetoothEnableDisable* aSwitch)
        : iSearch(aSearch), iSwitch(aSwitch) {}
    ~CManagerDiscoveryBridge() override;

    void SetCallback(::IBtDeviceDiscoveryCallback* aCallback) override;
    void Start(int32_t aDeviceClass) override;
    void Stop() override { iSearch.StopDiscovery(); }
    void Resume() override { Start(iClass); }
    int32_t BluetoothState() override;

    void OnDevicesFound(bluetooth_interface::IBtDiscoveredDevice** aDevices, int aCount) override;
    void OnDiscoveryFinished() override;

    // The manager's device behind one the list was given (null when it is
    // not one of the current list's).
    bluetooth_interface::IBtDiscoveredDevice* Source(const TBtDevice* aDevice) const;

private:
    bluetooth_interface::IBtDeviceDiscovery& iSearch;
    const bluetooth_interface::CBluetoothEnableDisable* iSwitch;
    ::IBtDeviceDiscoveryCallback* iCallback = nullptr;
    int32_t iClass = 0;
    TBtDevice iDevices[bluetooth_interface::CBtDeviceDiscovery::KMaxDevices];
    bluetooth_interface::IBtDiscoveredDevice* iSources[bluetooth_interface::CBtDeviceDiscovery::KMaxDevices] = {};
    int32_t iCount = 0;
};

class CEnvironmentBluetooth : public CBase {
public:
    // Null without the phone-management feature or the phone object, or
    // when memory runs out. aSwitch (not owned, may be null) is the
    // Bluetooth switch whose start the device list waits for.
    static CEnvironmentBluetooth* New(CEnvironmentPhone* aPhone,
                                      const bluetooth_interface::CBluetoothEnableDisable* aSwitch = nullptr);
    ~CEnvironmentBluetooth() override;

    bluetooth_interface::CBluetoothManager& Manager() { return *iManager; }
    // The device search as the device list sees it (null when the manager has none).
    CManagerDiscoveryBridge* DiscoveryBridge() const { return iBridge; }

private:
    explicit CEnvironmentBluetooth(CEnvironmentPhone& aPhone) : iPhone(aPhone) {}

    CEnvironmentPhone& iPhone;
    bluetooth_interface::CBluetoothManager* iManager = nullptr;
    CManagerDiscoveryBridge* iBridge = nullptr;
};
