#include "screens/phone/menu/PreviewPhoneLink.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "phone/handler/PhoneHandler.h"

using bluetooth_interface::IBtPhone;

IBtPhone* CPreviewPhoneLink::Phone() const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone ? phone->Phone() : nullptr;
}

int32_t CPreviewPhoneLink::IsConnected() {
    IBtPhone* phone = Phone();
    return phone && phone->IsLinkUp() ? 1 : 0;
}

int32_t CPreviewPhoneLink::ActiveCallCount() {
    IBtPhone* phone = Phone();
    return phone ? phone->CallCount() : 0;
}

int32_t CPreviewPhoneLink::HasCallAudio() {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone && phone->Link().HasHandsFreeAudio() ? 1 : 0;
}

int32_t CPreviewPhoneLink::IsInCall() { return ActiveCallCount() > 0 ? 1 : 0; }

int32_t CPreviewPhoneLink::IsBluetoothOn() {
    return iEnvironment && iEnvironment->SettingsWord(KWordBluetoothOn) ? 1 : 0;
}

// As the phone menu dials: the text is flashed while the phone dials
// (a unit whose phone manager shows calls itself shows none), and the
// phone is given it only while its link is not up yet.
void CPreviewPhoneLink::Dial(const Tdes& aNumber, const Tdes& aText) {
    IBtPhone* phone = Phone();
    if (!phone) return;
    if (!iEnvironment->Features().IsEnabled(KFeaturePhoneManagement))
        iEnvironment->ShowFlashMessage(aText, 3500, 496, 25, 0);
    const Tptr none("");
    (void)phone->Dial(aNumber, phone->IsLinkUp() ? static_cast<const Tdes&>(none) : aText);
}

void CPreviewPhoneLink::AddRecentCall(const Tdes& aNumber, const Tdes& aName) {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    if (!phone) return;
    // A place's number has no contact number type.
    (void)phone->Link().PhoneBook(KBookCallees).AddEntry(0, 1, aName, aNumber, 0, 0, 1);
}
