/*
 * Starts the Bluetooth manager for the run and presents its device search to the device layer. New
 * ties the manager's call model to the phone link and installs the bridge; the destructor undoes
 * both before it deletes the manager. The bridge forwards searches one way and results the other,
 * keeping a copied description beside each source device so that a list entry can be traced back.
 */
#include "app/environment/EnvironmentBluetooth.h"

#include <cstring>
#include <new>

#include "app/environment/EnvironmentPhone.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"

// ---- the device search bridge

CManagerDiscoveryBridge::~CManagerDiscoveryBridge() {
    if (iCallback) iSearch.RemoveCallback(this);
}

void CManagerDiscoveryBridge::SetCallback(::IBtDeviceDiscoveryCallback* aCallback) {
    // The bridge registers with the search just when its own callback goes from null to set, so
    // replacing one callback by another keeps the single registration.
    if (aCallback && !iCallback) iSearch.SetCallback(this);
    if (!aCallback && iCallback) iSearch.RemoveCallback(this);
    iCallback = aCallback;
}

void CManagerDiscoveryBridge::Start(int32_t aDeviceClass) {
    iClass = aDeviceClass;
    // From here until new results arrive, Source finds no device for entries of the previous
    // search.
    iCount = 0;
    // The list's classes: 2 headsets, 4 all devices, any other phones.
    const int32_t kind = aDeviceClass == MBtDeviceDiscovery::KClassHeadsets ? bluetooth_interface::IBtDeviceDiscovery::KHeadsets
                         : aDeviceClass == MBtDeviceDiscovery::KClassAll    ? bluetooth_interface::IBtDeviceDiscovery::KAllDevices
                                                                            : bluetooth_interface::IBtDeviceDiscovery::KPhones;
    (void)iSearch.StartDiscovery(kind);
}

int32_t CManagerDiscoveryBridge::BluetoothState() {
    return iSwitch ? iSwitch->State() : 0;
}

// Each report replaces the whole list. Null entries are skipped, so iDevices and iSources share
// the index iCount, not i: sources {A, null, B} land at 0 and 1.
void CManagerDiscoveryBridge::OnDevicesFound(bluetooth_interface::IBtDiscoveredDevice** aDevices, int aCount) {
    iCount = 0;
    for (int i = 0; aDevices && i < aCount && iCount < bluetooth_interface::CBtDeviceDiscovery::KMaxDevices; ++i) {
        bluetooth_interface::IBtDiscoveredDevice* source = aDevices[i];
        if (!source) continue;
        TBtDevice& device = iDevices[iCount];
        const char* name = source->Name();
        std::strncpy(device.iName, name ? name : "", sizeof device.iName - 1);
        // strncpy writes no terminator when the name fills the buffer.
        device.iName[sizeof device.iName - 1] = 0;
        device.iType = source->DeviceClass();
        iSources[iCount++] = source;
    }
    if (iCallback) iCallback->OnDevicesFound(iDevices, iCount);
}

void CManagerDiscoveryBridge::OnDiscoveryFinished() {
    if (iCallback) iCallback->OnDiscoveryFinished();
}

// Matches by address, so the caller must pass a pointer into iDevices; a copy of an entry yields
// null.
bluetooth_interface::IBtDiscoveredDevice* CManagerDiscoveryBridge::Source(const TBtDevice* aDevice) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (aDevice == &iDevices[i]) return iSources[i];
    return nullptr;
}

// ---- the manager

CEnvironmentBluetooth* CEnvironmentBluetooth::New(CEnvironmentPhone* aPhone,
                                                  const bluetooth_interface::CBluetoothEnableDisable* aSwitch) {
    if (!aPhone || !aPhone->Phone()) return nullptr;
    TEnvironmentPhoneLink& link = aPhone->Link();
    if (!link.HasDeviceFeature(bluetooth_interface::CBluetoothManager::KFeaturePhoneManagement)) return nullptr;
    CEnvironmentBluetooth* self = new CEnvironmentBluetooth(*aPhone);
    if (!self) return nullptr;
    self->iManager = new bluetooth_interface::CBluetoothManager(&link, aPhone->Phone());
    if (!self->iManager || self->iManager->Start() != KErrNone || !self->iManager->PhoneManager()) {
        // The destructor also deletes the manager, including one that failed to start.
        delete self;
        return nullptr;
    }
    link.SetPhonecall(self->iManager->PhoneManager()->CallModel());
    if (bluetooth_interface::CBtDeviceDiscovery* search = self->iManager->DeviceDiscovery()) {
        // Failing to get a bridge is not fatal: the manager runs on and DiscoveryBridge returns
        // null.
        self->iBridge = new (std::nothrow) CManagerDiscoveryBridge(*search, aSwitch);
        if (self->iBridge) SetBtDeviceDiscovery(self->iBridge);
    }
    link.PhoneDiagnostic("Bluetooth manager started");
    return self;
}

CEnvironmentBluetooth::~CEnvironmentBluetooth() {
    // The device list goes back to the device layer's own discovery before
    // the search it reached goes.
    if (iBridge) {
        // Another discovery may have been installed since; it is left in place.
        if (&BtDeviceDiscovery() == iBridge) SetBtDeviceDiscovery(nullptr);
        delete iBridge;
        iBridge = nullptr;
    }
    // The phone object stops reporting calls before the call model goes.
    iPhone.Link().SetPhonecall(nullptr);
    delete iManager;
    iManager = nullptr;
}
