/*
 * Builds the device search, the pairing object and the phone manager in that order, then drives
 * them from scheduler passes. Start makes whichever of them does not exist yet, and RunL polls
 * them and sets its own next pass. In each usable pass the pairing is told whether a device search
 * is running.
 */
#include "phone/bluetooth/BluetoothManager.h"

#include <new>

#include "foundation/active/Errors.h"
#include "phone/handler/PhoneHost.h"

namespace bluetooth_interface {

CBluetoothManager::CBluetoothManager(MPhoneHost* aHost, IBtPhone* aPhone, TDiscoveryBackEndFactory aFactory)
    : iHost(aHost), iPhone(aPhone), iFactory(aFactory ? std::move(aFactory) : TDiscoveryBackEndFactory(NewDeviceDiscovery)) {}

CBluetoothManager::~CBluetoothManager() {
    if (iScheduler) iScheduler->Remove(this);
    // The phone object stops reporting to the call model before it goes.
    delete iPhoneManager;
    iPhoneManager = nullptr;
    delete iProfileDiscovery;
    iProfileDiscovery = nullptr;
    delete iDeviceDiscovery;
    iDeviceDiscovery = nullptr;
}

Tptr CBluetoothManager::Name() const { return Tptr("CBluetoothManager"); }

int32_t CBluetoothManager::Start() {
    // Without the feature KErrNone means that nothing was made: the getters still return null.
    if (!iHost || !iHost->HasDeviceFeature(KFeaturePhoneManagement)) return KErrNone;
    // The search gets its back-end now, while the pairing keeps the factory and makes its own at
    // first use. Each deletes what it got, so the factory must return a new object on every call.
    if (!iDeviceDiscovery) iDeviceDiscovery = CBtDeviceDiscovery::New(iHost, iPhone, iFactory());
    if (!iProfileDiscovery) iProfileDiscovery = new CBtProfileDiscovery(iHost, iPhone, iFactory);
    if (!iPhoneManager && iProfileDiscovery) iPhoneManager = CBtPhoneManager::New(iHost, iPhone, iProfileDiscovery);
    if (!iDeviceDiscovery || !iProfileDiscovery || !iPhoneManager) return KErrNoMemory;
    if (!iScheduler) {
        if (COSALActiveScheduler* scheduler = iHost->Scheduler()) (void)scheduler->Add(this);
    }
    After(0);
    return KErrNone;
}

void CBluetoothManager::RunL() {
    const bool usable = iHost && iHost->SettingsWord(KWordBluetoothOn) != 0 && iHost->SettingsWord(KWordFlightMode) == 0 &&
                        iHost->HasDeviceFeature(KFeaturePhoneManagement);
    if (!usable) {
        After(KIdlePassMs);
        return;
    }
    if (iDeviceDiscovery) iDeviceDiscovery->Poll();
    // The search is polled first, so one that ends in this pass already lets the pairing take a
    // step.
    if (iProfileDiscovery) iProfileDiscovery->Poll(iDeviceDiscovery ? iDeviceDiscovery->IsSearching() : 0);
    if (iPhoneManager) iPhoneManager->Poll();
    After(KUsablePassMs);
}

} // namespace bluetooth_interface
