#include "app/environment/EnvironmentBluetooth.h"

#include "app/environment/EnvironmentPhone.h"

CEnvironmentBluetooth* CEnvironmentBluetooth::New(CEnvironmentPhone* aPhone) {
    if (!aPhone || !aPhone->Phone()) return nullptr;
    TEnvironmentPhoneLink& link = aPhone->Link();
    if (!link.HasDeviceFeature(bluetooth_interface::CBluetoothManager::KFeaturePhoneManagement)) return nullptr;
    CEnvironmentBluetooth* self = new CEnvironmentBluetooth(*aPhone);
    if (!self) return nullptr;
    self->iManager = new bluetooth_interface::CBluetoothManager(&link, aPhone->Phone());
    if (!self->iManager || self->iManager->Start() != KErrNone || !self->iManager->PhoneManager()) {
        delete self;
        return nullptr;
    }
    link.SetPhonecall(self->iManager->PhoneManager()->CallModel());
    link.PhoneDiagnostic("Bluetooth manager started");
    return self;
}

CEnvironmentBluetooth::~CEnvironmentBluetooth() {
    // The phone object stops reporting calls before the call model goes.
    iPhone.Link().SetPhonecall(nullptr);
    delete iManager;
    iManager = nullptr;
}
