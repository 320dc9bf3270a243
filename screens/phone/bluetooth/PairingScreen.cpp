// The Bluetooth pairing screen: connects one chosen device through the
// phone manager, waits, and reports the outcome.
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentBluetooth.h"
#include "foundation/text/TextUtil.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"

using bluetooth_interface::IBtPhoneManagerCallback;
using bluetooth_screens::Text;

CBluetoothPairingGadget::CBluetoothPairingGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "BluetoothPairingGadget";
}

CBluetoothPairingGadget::~CBluetoothPairingGadget() {
    if (iRegistered)
        if (bluetooth_interface::IBtPhoneManager* manager = Manager()) manager->RemoveCallback();
}

bluetooth_interface::IBtPhoneManager* CBluetoothPairingGadget::Manager() const {
    CGameEnvironment* environment = Environment();
    return environment && environment->Bluetooth() ? environment->Bluetooth()->Manager().PhoneManager() : nullptr;
}

bluetooth_interface::IBtDiscoveredDevice* CBluetoothPairingGadget::Device() const {
    CGameEnvironment* environment = Environment();
    const CManagerDiscoveryBridge* bridge = environment && environment->Bluetooth() ? environment->Bluetooth()->DiscoveryBridge()
                                                                                    : nullptr;
    return bridge && iRecord ? bridge->Source(iRecord->iDevice) : nullptr;
}

void CBluetoothPairingGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsBluetoothPairingGadget*>(aParameters);
    bluetooth_interface::IBtDiscoveredDevice* device = Device();
    if (bluetooth_interface::IBtPhoneManager* manager = Manager()) {
        manager->SetCallback(this);
        iRegistered = 1;
        if (device) manager->Connect(device);
    }
    CGenericQueryGadget::Start(iRecord);
    // Without a phone manager (or a device it found) there is nothing to wait for.
    if (!iRegistered || !device) OnConnectResult(IBtPhoneManagerCallback::KFailed);
}

void CBluetoothPairingGadget::OnConnectResult(int32_t aResult) {
    const char* name = iRecord && iRecord->iDevice ? iRecord->iDevice->iName : "";
    int32_t message = -1, code = KConnectedCode;
    iOutcome = TParamsQueryGadget();
    switch (aResult) {
        case IBtPhoneManagerCallback::KConnected:
            FillText(Tptr(GetText(Text("StrConnectedTo"))), Tptr(name), iOutcomeText);
            GetDeviceName(iUnitName);
            message = Text("StrPhoneAuthorizeFmt");
            iOutcome.Init(0, 0, message, -1, iUnitName.PtrZ(), iOutcomeText.PtrZ(), nullptr);
            break;
        case IBtPhoneManagerCallback::KFailed:
        case IBtPhoneManagerCallback::KNoHandsFree:
            iOutcomeText.CopyZ(name);
            message = Text(aResult == IBtPhoneManagerCallback::KFailed ? "StrPhoneMsgConnectFailed" : "StrHandsfreeNonSupported");
            code = aResult == IBtPhoneManagerCallback::KFailed ? KFailedCode : KNoHandsFreeCode;
            // The message names the device where its text has room for it.
            iOutcome.Init(0, 0, message, -1, iOutcomeText.PtrZ(), iOutcomeText.PtrZ(), nullptr);
            break;
        default:
            iOutcomeText.CopyZ(GetText(Text("StrPhoneUse")));
            iOutcome.Init(0, 0, -1, -1, nullptr, iOutcomeText.PtrZ(), nullptr);
            break;
    }
    iOutcome.iAffirmativeText = 6;
    iOutcome.iNegativeText = -1;
    OpenGadget(CGenericQueryGadget::KGadgetNumber, &iOutcome, code);
}

void CBluetoothPairingGadget::ChildResult(int32_t) { Close(); }

void CBluetoothPairingGadget::Close() {
    if (bluetooth_interface::IBtPhoneManager* manager = Manager()) {
        manager->CancelConnect();
        if (iRegistered) manager->RemoveCallback();
    }
    iRegistered = 0;
    CGenericQueryGadget::Close();
}
