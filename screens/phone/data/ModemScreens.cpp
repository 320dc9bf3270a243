/*
 * Waits for the unit's data modem and shows its condition, both from the state that
 * CurrentModemState asks of the installed source. The wait turns the state into the cancelled flag
 * of its own question record, and its Close hands that flag to the opener's word. The status
 * screen combines the state with the flight-mode setting for its text and reads operator, SIM and
 * IMEI values from the online environment. AddModemScreenClasses registers both under their gadget
 * numbers.
 */
#include "screens/phone/data/ModemScreens.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "device/HardwareMonitor.h"
#include "device/PDDevice.h"
#include "ui/factory/GadgetFactory.h"

namespace {

enum : int32_t {
    KStrPrivacyConnDisabled = 1087, KStrPelmarServices = 1156, KStrServerConnecting = 939, KStrPhoneMsgConnecting = 1656,
    KStrFlightMode = 2132, KStrGSMSIMid = 3933, KStrGSMIMEIcode = 3935, KStrGSMModel = 3936, KStrConnStatus0 = 3937,
    KStrConnStatus1 = 3938, KStrGSMMCCMNC = 3940, KStrConnectionStatusTitle = 4143, KStrConnectionDisabled = 4146,
    KStrConnTrafficBatteryLow = 4155,
};
constexpr int32_t KWordFlightMode = 390, KWordSharingConsent = 41917;
// CurrentModemState calls through this pointer, so a source must be replaced or set to null before
// it is destroyed.
MModemState* gModemState = nullptr;

}  // namespace

void SetModemStateSource(MModemState* aSource) { gModemState = aSource; }
int32_t CurrentModemState() { return gModemState ? gModemState->GetState() : 0; }

int32_t ModemLowBatteryIsFinal(int32_t aModel) {
    switch (aModel) {
        case 25: case 29: case 41: case 42: case 47: return 1;
        default: return 0;
    }
}
int32_t ModemLowBatteryIsFinal() { return ModemLowBatteryIsFinal(CPDDevice::Instance().ModelId()); }

// ---- 251 the modem wait

CModemConnectGadget::CModemConnectGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CModemManagerGadget";
}

void CModemConnectGadget::Start(void* aParameters) {
    auto* record = static_cast<TParamsModemWait*>(aParameters);
    iResult = record ? record->iResult : nullptr;
    // The question is a member because the base class is started with its address, while Update
    // and Close go on using it afterwards.
    iQuestion.Set(TParamsQueryGadget::KBusy, KStrServerConnecting, KStrPelmarServices, nullptr, nullptr);
    iQuestion.iBusyTitleText = record ? record->iHeadingText : -1;
    CGenericQueryGadget::Start(&iQuestion);
    Prepare();
}

void CModemConnectGadget::Update() {
    CGenericQueryGadget::Update();
    // State 2 reaches the default and the wait goes on. Battery-low state 1 depends on the model:
    // on model 25 it falls through and ends the wait as cancelled, on model 30 it returns and the
    // wait continues until the state changes.
    switch (CurrentModemState()) {
        case 3:
            // The flag has to be set before Close, which derives the outcome from it.
            iQuestion.iAnswerCancelled = 0;
            Close();
            return;
        case 1:
            if (!ModemLowBatteryIsFinal()) return;
            [[fallthrough]];
        case 0:
        case 4:
        case 5:
            iQuestion.iAnswerCancelled = 1;
            Close();
            return;
        default: return;  // not ready yet
    }
}

void CModemConnectGadget::Close() {
    // The opener may have passed no record or no result word, hence the check.
    if (iResult) *iResult = iQuestion.iAnswerCancelled ? 1 : 0;
    CGenericQueryGadget::Close();
}

// ---- 211 the modem status

CGSMStatusGadget::CGSMStatusGadget(CGameEnvironment* aEnvironment) : CBaseStatusGadget(aEnvironment) {
    iClassName = "CGSMStatusGadget";
}

void CGSMStatusGadget::Start(void*) { Prepare(); }

int32_t CGSMStatusGadget::SignalLevel() {
    CHardwareMonitor* monitor = iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
    // The indicator has two positions here: 4 with GPRS available, 0 without it or without a
    // monitor.
    return monitor && monitor->IsGprsAvailable() ? 4 : 0;
}

void CGSMStatusGadget::GetStatusText(Tdes& aOut) {
    // A missing text becomes an empty string, so Tptr is not given a null pointer.
    auto text = [&](int32_t aId) { return Tptr(GetText(aId) ? GetText(aId) : ""); };
    // Flight mode is tested before the modem state and hides it. The text then has the form
    // "disabled|(flight mode)", built from the two language texts.
    if (SettingsWord(KWordFlightMode)) {
        aOut.Copy(text(KStrConnectionDisabled));
        aOut.Append(Tptr("|("));
        aOut.Append(text(KStrFlightMode));
        aOut.Append(Tptr(")"));
        return;
    }
    switch (CurrentModemState()) {
        case 1: aOut.Copy(text(KStrConnTrafficBatteryLow)); return;
        case 2:
            aOut.Copy(text(KStrPhoneMsgConnecting));
            aOut.Append(Tptr("..."));
            return;
        case 3: aOut.Copy(text(KStrConnStatus1)); return;
        case 5: aOut.Copy(text(KStrPrivacyConnDisabled)); return;
        // States 0 and 4 end here, as does a number outside the known states.
        default: aOut.Copy(text(KStrConnStatus0)); return;
    }
}

void CGSMStatusGadget::FillLabels() {
    // The label order is tied to FillValues: line i there must hold the value for label i here.
    iLineCount = 4;
    iLabels[0] = KStrGSMMCCMNC;
    iLabels[1] = KStrGSMSIMid;
    iLabels[2] = KStrGSMIMEIcode;
    iLabels[3] = KStrGSMModel;
}

void CGSMStatusGadget::FillValues() {
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    static constexpr int32_t KWhich[3] = {MServicesHost::EModemOperator, MServicesHost::EModemIccid,
                                          MServicesHost::EModemImei};
    for (int32_t i = 0; i < 3; ++i) {
        // Cleared first, so a line stays empty when there is no online environment instead of
        // keeping an earlier value.
        iValues[i].SetLength(0);
        if (online) {
            Tbuf<KValueLength> value;
            online->ModemValue(KWhich[i], value);
            iValues[i].Copy(value);
        }
    }
    // The desktop's hardware monitor knows no modem version.
    iValues[3].SetLength(0);
}

int32_t CGSMStatusGadget::GetMessageTextId() { return KStrConnectionStatusTitle; }

int32_t CGSMStatusGadget::IsIconOff() {
    // The conditional covers the whole "or": the icon is off in flight mode, and also while the
    // consent word is 0.
    return SettingsWord(KWordFlightMode) || SettingsWord(KWordSharingConsent) == 0 ? 1 : 0;
}

void AddModemScreenClasses() {
    AddScreenClass(CModemConnectGadget::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CModemConnectGadget(&aEnvironment); });
    AddScreenClass(CGSMStatusGadget::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CGSMStatusGadget(&aEnvironment); });
}
