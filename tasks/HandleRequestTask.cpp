/*
 * Runs one server request on behalf of an opener, showing a wait screen while it is under way and
 * an error screen when the handler asks for one. The opener prepares a record with Set and passes
 * it to Start, which gets a handler for the request's reply kind and sends. ChildResult then leads
 * from the wait screen to the error screen or straight to Close. Close copies the outcome into the
 * record before the handler is destroyed, so the opener reads status, detail and reply from there.
 */
#include "tasks/HandleRequestTask.h"

#include "app/GameEnvironment.h"
#include "ui/framework/GadgetController.h"

namespace {
TServerRequestHandlerFactory gHandlerFactory = nullptr;
}  // namespace

void SetServerRequestHandlerFactory(TServerRequestHandlerFactory aFactory) { gHandlerFactory = aFactory; }

// Each call must yield a separate heap object, because ReleaseHandler deletes what it gets. Null,
// from a missing factory or from the factory itself, makes Start end with
// KRequestStatusNotAvailable.
MServerRequestHandler* CreateServerRequestHandler(int32_t aReplyKind) {
    return gHandlerFactory ? gHandlerFactory(aReplyKind) : nullptr;
}

// ---- the records ------------------------------------------------------------------------------------------

TParamsTaskHandleRequest::~TParamsTaskHandleRequest() { delete iReply; }

// Prepares the record for another run. The reply kind goes back to 0 here, so one chosen earlier
// is lost and has to be set again before Start reads it. A reply still held is deleted, which
// invalidates pointers to it. iShowErrors keeps its value.
void TParamsTaskHandleRequest::Set(int32_t aKind, const char* aExtraText, int32_t aMessageText, int32_t aValue) {
    if (iRequest) {
        iRequest->SetReplyKind(0);
        iRequest->ClearResult();
    }
    iStatus = KRequestStatusRunning;
    iDetail = 0;
    iMessageText = aMessageText == -1 ? KTextBusyConnecting : aMessageText;
    iExtraText.CopyZ(aExtraText ? aExtraText : "");
    iKind = aKind;
    iValue = aValue;
    iOptionWords[0] = iOptionWords[1] = 0;
    iShowProgress = 0;
    iProgress = nullptr;
    delete iReply;
    iReply = nullptr;
}

void TParamsTaskHandleAmbroskRequest::Set(int32_t aKind, const char* aExtraText, int32_t aMessageText,
                                          int32_t aValue) {
    iResultWord = 0;
    iResultText.SetLength(0);
    TParamsTaskHandleRequest::Set(aKind, aExtraText, aMessageText, aValue);
}

// ---- the task ------------------------------------------------------------------------------------------------

CTask_HandleRequest::CTask_HandleRequest(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_HandleRequest";
}

CTask_HandleRequest::~CTask_HandleRequest() { ReleaseHandler(); }

void CTask_HandleRequest::ReleaseHandler() {
    // Makes repeated calls harmless: Close, a restart and the destructor all come through here.
    if (!iHandler) return;
    iHandler->Close();
    delete iHandler;
    iHandler = nullptr;
}

void CTask_HandleRequest::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsTaskHandleRequest*>(aParameters);
    MServerRequest* request = iRecord ? iRecord->Request() : nullptr;
    if (!request) {
        // Nothing to send: the run ends at once.
        Close();
        return;
    }
    if (iRecord->iShowErrors) request->SetErrorMode(2);
    ReleaseHandler();
    iHandler = CreateServerRequestHandler(request->ReplyKind());
    if (!iHandler) {
        // Close leaves this status alone, since it copies a status only when there is a handler.
        iRecord->iStatus = KRequestStatusNotAvailable;
        iRecord->iDetail = 0;
        Close();
        return;
    }
    if (iEnvironment) iHandler->Register(*iEnvironment);
    Step(KStepRequest);
}

void CTask_HandleRequest::Step(int32_t aCode) {
    if (!iRecord || !iHandler) return;
    switch (aCode) {
        case KStepRequest: {
            // Cleared before sending, so that a KErrorDisplayShow found afterwards belongs to this
            // request.
            iHandler->SetErrorDisplayState(KErrorDisplayNone);
            if (!iHandler->SendRequest(*iRecord->Request())) {
                // Refused at once: no wait screen.
                if (iHandler->ErrorDisplayState() == KErrorDisplayShow) Step(KStepError);
                else Close();
                return;
            }
            // The dialog keeps a pointer to the text: it lives in the task.
            iWaitText.Copy(iRecord->iExtraText);
            iWait.Set(TParamsQueryGadget::KBusy, iRecord->iMessageText, -1, iWaitText.PtrZ(), nullptr);
            iWait.iOptionWords[0] = iRecord->iOptionWords[0];
            iWait.iOptionWords[1] = iRecord->iOptionWords[1];
            iWait.iValue = iRecord->iValue;
            iWait.iRequestKind = iRecord->iKind;
            iWait.iActive = iHandler->ActiveObject();
            iWait.iProgress = iRecord->iShowProgress ? iRecord->iProgress : nullptr;
            // A download names what comes in above the message.
            if (iWait.iProgress && iWaitText.ByteLength()) iWait.iHeadingLiteral = iWaitText.PtrZ();
            OpenStep(KWaitGadget, &iWait, aCode);
            return;
        }
        case KStepError: OpenStep(KErrorGadget, nullptr, aCode); return;
        default: return;
    }
}

void CTask_HandleRequest::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepRequest:
            // The request ended or the user aborted it.
            if (iHandler && iHandler->ErrorDisplayState() == KErrorDisplayShow) Step(KStepError);
            else Close();
            return;
        case KStepError: Close(); return;
        default: return;
    }
}

void CTask_HandleRequest::Close() {
    // Results are handed over only by a running task that is the current gadget, or has no
    // controller. Otherwise the record and the handler stay untouched.
    const bool ending = IsRunning() && (!iController || iController->CurrentGadget() == this);
    if (ending && iRecord && iHandler) {
        iRecord->iStatus = iHandler->Status();
        iRecord->iDetail = iHandler->Detail();
        // A run without a reply leaves the last one to the opener, whose
        // Set deletes it; a new reply takes its place.
        if (CBase* reply = iHandler->TakeReply()) {
            delete iRecord->iReply;
            iRecord->iReply = reply;
        }
    }
    if (ending) ReleaseHandler();
    CProceduralGadget::Close();
}
