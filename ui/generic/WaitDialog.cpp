#include "ui/generic/WaitDialog.h"

#include "foundation/active/Active.h"
#include "ui/framework/GadgetController.h"

COSALActiveViewer::COSALActiveViewer(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "COSALActiveViewer";
}

void COSALActiveViewer::Start(void* aParameters) {
    iRecord = static_cast<TParamsOSALActiveViewer*>(aParameters);
    CGenericQueryGadget::Start(aParameters);
    iStartTime = Now();
}

void COSALActiveViewer::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    COSALActive* active = iRecord ? iRecord->iActive : nullptr;
    if (active ? !active->IsActive() : Now() - iStartTime > KTimeOutMs) Close();
}

int32_t COSALActiveViewer::HandleCommand(int32_t aCode) {
    if (aCode != KKeySelect && aCode != 'Y') return 0;  // Back does not end the wait
    COSALActive* active = iRecord ? iRecord->iActive : nullptr;
    if (!active || !active->IsActive()) {
        Close();
        return 0;
    }
    // The object ends its work; the next update sees it idle and closes.
    if (iRecord) iRecord->iAnswerCancelled = 1;
    active->Cancel();
    return 0;
}
