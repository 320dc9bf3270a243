// The phone's side of the data link through the Bluetooth phone: the link's
// phone operations on the phone object (its dial-up channel, the settings
// kept with the current phone), and the phone's lines on that channel
// handed back to the link. The unit's side (the wizard, the failure shown,
// what follows a change of state) is left to the one who makes the link.
#pragma once
#include <cstdio>

#include "phone/at/BTPhoneComms.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/handler/PhoneHandler.h"
#include "services/connection/BTPhoneConnection.h"

class TPhoneDialUpHost : public MBTPhoneLinkHost, public bluetooth_interface::MDUNCallback {
public:
    static constexpr int32_t KServiceDialUp = 0x1103;

    void SetPhone(bluetooth_interface::CPhoneHandler* aPhone) { iPhone = aPhone; }
    void SetLink(CBTPhoneConnection* aLink) { iLink = aLink; }
    bluetooth_interface::CPhoneHandler* Phone() const { return iPhone; }

    int32_t HasDialUpPhone() override {
        if (!iPhone || !iPhone->CurrentPhone().HasAddress()) return 0;
        return iPhone->CurrentPhone().FindProfile(KServiceDialUp, -1) >= 0 ? 1 : 0;
    }
    int32_t DialSettings(TDialSettings& aOut) override {
        aOut = TDialSettings{};
        if (!iPhone) return 0;
        const bluetooth_interface::TDUNSettings& s = iPhone->CurrentPhone().DunSettings();
        std::snprintf(aOut.iApn, sizeof(aOut.iApn), "%s", s.iApn);
        std::snprintf(aOut.iContextCommand, sizeof(aOut.iContextCommand), "%s", s.iInitString);
        std::snprintf(aOut.iDialString, sizeof(aOut.iDialString), "%s", s.iDialString);
        return s.iValid && s.iDialString[0] ? 1 : 0;
    }
    int32_t OpenDialUpChannel() override {
        if (!iPhone) return -1;
        return iPhone->InitDUNHandler(this, 0);
    }
    int32_t DialUpChannelState() override {
        bluetooth_interface::CBTPhoneComms* comms = iPhone ? iPhone->Comms() : nullptr;
        // Until the link poller is ready, what is queued on the channel
        // does not reach the phone.
        if (!comms || comms->BluetoothState() != bluetooth_interface::CBTPhoneComms::KBtReady) return EChannelNotReady;
        return comms->LinkType(iPhone->DialUpChannel());
    }
    int32_t SendDialUpCommand(const char* aCommand) override {
        return iPhone ? iPhone->SendDialUpCommand(aCommand) : 0;
    }
    int32_t StartDataCall() override { return iPhone ? iPhone->StartDialUpData() : 0; }
    int32_t StopDataCall() override { return iPhone ? iPhone->StopDialUpData() : 0; }
    // The phone's own sets come back as after the set-up wizard.
    void CloseDialUpChannel() override {
        if (!iPhone) return;
        iPhone->CloseDUNHandler();
        iPhone->SetPhoneModeActive(1);
        iPhone->SetPhoneModePreferred(1);
        iPhone->SetLinkFlag1(1);
        if (iPhone->PrepareConnection(0) == 0) (void)iPhone->StartLink();
    }
    int32_t PhoneInCall() override { return iPhone && iPhone->CallCount() > 0 ? 1 : 0; }

    // ---- MDUNCallback
    void OnDialUpEvent(int32_t aCode) override {
        if (iLink) iLink->OnDialUpEvent(aCode);
    }
    void OnDialUpLine(const char* aLine) override {
        if (iLink) iLink->OnDialUpLine(aLine);
    }

protected:
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
    CBTPhoneConnection* iLink = nullptr;
};
