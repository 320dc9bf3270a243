/*
 * Each dialog lets the generic query screen update first and then decides on its own closing,
 * which it does only while it is the controller's current gadget or has no controller. The waiting
 * dialog asks the traffic manager on every update and turns its keys into a cancel of the pending
 * active object. The device notice records the modem situation once in Start, and that record
 * picks which of two closing rules ShouldClose applies until the screen is started again.
 */
#include "screens/traffic/TrafficWaiting.h"

#include "app/GameEnvironment.h"
#include "device/HardwareMonitor.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "traffic/store/TrafficManager.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KModemRegistered = 3;  // connection status: registered for more than 12 s
constexpr int32_t KLinkUpLong = 2;       // modem link: up for more than 12 s
constexpr int32_t KCommandCancel = 'Y';

}  // namespace

// ---- the waiting screen -----------------------------------------------------------------------

CTrafficActiveViewer::CTrafficActiveViewer(CGameEnvironment* aEnvironment) : COSALActiveViewer(aEnvironment) {
    iClassName = "CTrafficActiveViewer";
}

void CTrafficActiveViewer::Update() {
    // The query screen's own update (time-out, blinking), not the 45-second
    // wait of the active-object viewer.
    CGenericQueryGadget::Update();
    // The base update may time out and move the controller on to another gadget, so this is tested
    // after it; a screen that is not current must not close.
    if (iController && iController->CurrentGadget() != this) return;
    CTrafficManager* manager = GetTrafficManager();
    if (!manager || !manager->IsProviderDataOld()) CGenericQueryGadget::Close();
}

int32_t CTrafficActiveViewer::HandleCommand(int32_t aCode) {
    if (aCode == KKeySelect) {
        if (CTrafficManager* manager = GetTrafficManager()) manager->ProviderCall8();
    }
    if (aCode != KKeySelect && aCode != KCommandCancel) return 0;
    COSALActive* active = Record() ? Record()->iActive : nullptr;
    if (active && active->IsActive()) {
        // Marked before Cancel, so that whatever runs during the cancellation already finds the
        // answer flagged. Close is called here only when nothing is pending.
        Record()->iAnswerCancelled = 1;
        active->Cancel();
    } else {
        CGenericQueryGadget::Close();
    }
    return 0;
}

// ---- the device notice ------------------------------------------------------------------------

CTrafficDeviceQueryGadget::CTrafficDeviceQueryGadget(CGameEnvironment* aEnvironment)
    : CGenericQueryGadget(aEnvironment) {
    iClassName = "CTrafficDeviceQueryGadget";
    // Every close takes the plain closing transition, as the connection
    // notices do.
    iTransitionFlag = 1;
}

CHardwareMonitor* CTrafficDeviceQueryGadget::Monitor() const {
    return iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
}

int32_t CTrafficDeviceQueryGadget::ConnectionStatus() {
    return iEnvironment ? iEnvironment->ConnectionStatusState() : -1;
}

int32_t CTrafficDeviceQueryGadget::ExternalModemInUse(int32_t* aLinkState) const {
    CHardwareMonitor* monitor = Monitor();
    if (!monitor) return 0;
    // The serial modem is asked first, so with both open its link state is the one reported.
    // Without a modem in use aLinkState is not written, which is why Start presets its variable to
    // 0.
    for (int32_t kind : {int32_t(CAttachedConnection::EGprsExternalSerial), int32_t(CAttachedConnection::EGprsExternalUsb)}) {
        CAttachedConnection& link = monitor->Connection(kind);
        if (link.iOpenCount <= 0) continue;
        if (aLinkState) {
            auto* gprs = dynamic_cast<CGPRSEngineConnection*>(&link);
            *aLinkState = gprs ? gprs->LinkState() : 0;
        }
        return 1;
    }
    return 0;
}

int32_t CTrafficDeviceQueryGadget::AnyMarkedAttached() const {
    CHardwareMonitor* monitor = Monitor();
    if (!monitor) return 0;
    for (int32_t kind : {int32_t(CAttachedConnection::ETmcUsb), int32_t(CAttachedConnection::ETmcSerial),
                         int32_t(CAttachedConnection::ETmcDock), int32_t(CAttachedConnection::EGprsExternalSerial),
                         int32_t(CAttachedConnection::EGprsExternalUsb)})
        if (monitor->Connection(kind).iAttached) return 1;
    return 0;
}

void CTrafficDeviceQueryGadget::Start(void* aParameters) {
    iBlock = static_cast<TParamsQueryGadget*>(aParameters);
    CGenericQueryGadget::Start(aParameters);
    iModemRegistered = 0;
    int32_t link = 0;
    // Open count above 0, status 3 and link state 2 set the flag; with link state 1 it stays 0 and
    // the attachment rule applies.
    if (ExternalModemInUse(&link) && ConnectionStatus() == KModemRegistered && link == KLinkUpLong) iModemRegistered = 1;
}

int32_t CTrafficDeviceQueryGadget::ShouldClose() {
    if (iModemRegistered) return ExternalModemInUse(nullptr) ? 0 : 1;
    if (!AnyMarkedAttached()) return 0;
    // A missing block counts as not waiting, so an attached device then closes the notice at once.
    const int32_t waitForConnection = iBlock ? iBlock->iReserved[0] : 0;
    if (!waitForConnection) return 1;
    return ConnectionStatus() != 0 ? 1 : 0;
}

void CTrafficDeviceQueryGadget::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    if (ShouldClose()) Close();
}
