#include "services/backend/AmbroskRequestsExecutor.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <new>

#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/tagged/MessageParser.h"
#include "services/transfer/AsyncHttpRequest.h"
#include "services/transfer/InternetConnectionManager.h"
#include "services/xmsg/XMsgReply.h"

namespace {

// Armed but never due: a handler whose request waits in the executor.
constexpr int64_t KParked = KActiveIdle - 1;

int32_t SecondsSince(int64_t aTime) {
    if (aTime == 0) return 86400;
    const int64_t elapsed = (TickCountMs() - aTime) / 1000;
    return elapsed < 0 || elapsed > 86400 ? 86400 : int32_t(elapsed);
}

CAmbroskRequest& AsBackEnd(CRequest& aRequest) { return static_cast<CAmbroskRequest&>(aRequest); }

void TrimDirectoryText(Tdes& aText) {
    aText.Trim();
    while (aText.ByteLength() &&
           (aText.Ptr()[aText.ByteLength() - 1] == '\r' || aText.Ptr()[aText.ByteLength() - 1] == '\n'))
        aText.SetLength(aText.ByteLength() - 1);
}

} // namespace

// ---- the request handler -------------------------------------------------------------------------

CAmbroskServiceRequestHandler::CAmbroskServiceRequestHandler(CAmbroskServicesManager& aManager)
    : iManager(aManager) {
    iManager.AddHandler(this);
}

CAmbroskServiceRequestHandler::~CAmbroskServiceRequestHandler() {
    if (!iManagerGone) {
        iManager.Executor().DropHandler(this);
        iManager.RemoveHandler(this);
    }
    delete iTaggedReply;
}

void CAmbroskServiceRequestHandler::Park() { iDueTime = KParked; }

void CAmbroskServiceRequestHandler::Unpark() {
    if (iDueTime == KParked) iDueTime = KActiveIdle;
}

void CAmbroskServiceRequestHandler::GiveReply(COstragMsg* aReply) {
    delete iTaggedReply;
    iTaggedReply = aReply;
}

COstragMsg* CAmbroskServiceRequestHandler::TakeTaggedReply() {
    COstragMsg* reply = iTaggedReply;
    iTaggedReply = nullptr;
    return reply;
}

int32_t CAmbroskServiceRequestHandler::StartTransfer(CRequest& aRequest) {
    delete iTaggedReply;
    iTaggedReply = nullptr;
    if (iManagerGone) return 0;
    iManager.Executor().Submit(AsBackEnd(aRequest), *this);
    return 1;
}

void CAmbroskServiceRequestHandler::RunL() {
    if (iWaitingForPrerequisites) {
        After(KPollMs);
        return;
    }
    // Submitted: the executor brings the answer.
    if (iRequest && iStatus == ERequestRunning) Park();
}

void CAmbroskServiceRequestHandler::DoCancel() {
    if (!iInCancel && iRequest && !iManagerGone) {
        iInCancel = 1;
        iManager.Executor().Cancel(AsBackEnd(*iRequest));
        iInCancel = 0;
    }
    CRequestHandler::DoCancel();
}

void CAmbroskServiceRequestHandler::OnReply(CXMsgReply& /*aReply*/) {}

void CAmbroskServiceRequestHandler::Finish(int32_t aStatus, int32_t aDetail, bool aQuiet) {
    if (!aQuiet && (aStatus == ERequestRunning || aStatus == ERequestNoTransfer)) return;
    Unpark();
    int32_t status = aStatus;
    if (status == ERequestServerFailure) {
        const int32_t d = aDetail - 100;
        int32_t code, sub;
        if (d >= 0 && d <= 255) {
            code = d;
            sub = 0;
        } else {
            code = (d / 256) & 0xFF;
            sub = d & 0xFF;
        }
        if (code == 1 || code == 2) {
            if (!iManagerGone && iManager.MayLogIn()) iManager.ResetSession(false);
        } else if (code == 0) {
            status = ERequestServerError;
        } else if (code == 4) {
            status = sub == 3 ? ERequestExpired : ERequestSessionExpired;
        } else if (code == 5) {
            status = ERequestClientError;
        }
    }
    if (!IsExecutorHandler() && iRequest && !iManagerGone) iManager.RecordAttempt(AsBackEnd(*iRequest));
    CRequestHandler::Finish(status, aDetail, aQuiet);
}

// ---- the executor's own handler -----------------------------------------------------------------

CAmbroskServiceRequestExecutorHandler::~CAmbroskServiceRequestExecutorHandler() {
    if (iOwnTransfer) {
        iOwnTransfer->Cancel();
        ReturnOwnTransfer();
    }
}

void CAmbroskServiceRequestExecutorHandler::ReturnOwnTransfer() {
    if (!iOwnTransfer) return;
    CInternetConnectionManager* pool = iOwner ? iOwner->ConnectionManager() : nullptr;
    if (pool) pool->ReturnTransfer(iOwnTransfer);
    iOwnTransfer = nullptr;
}

int32_t CAmbroskServiceRequestExecutorHandler::StartTransfer(CRequest& aRequest) {
    iBundle = &AsBackEnd(aRequest);
    iStatus = ERequestRunning;
    iBundle->iOutgoing.CopyFrom(&iBundle->iMessage);
    bool enciphered = true;
    COstragArg& outgoing = iBundle->iOutgoing;
    if (outgoing.Type() == COstragArg::ETable) {
        Tbuf<CAmbroskServicesManager::KCipherKeySize + 1> key;
        iManager.CipherKey(iBundle->iRole == CAmbroskRequest::ELogin, key);
        enciphered = CAmbroskRequest::EncipherArguments(outgoing, key.Ptr(), key.ByteLength()) == 1;
        std::memset(key.Ptr(), 0, size_t(key.ByteLength()));
    } else if (outgoing.Type() == COstragArg::EList) {
        Tbuf<CAmbroskServicesManager::KCipherKeySize + 1> key;
        iManager.CipherKey(false, key);
        for (int32_t i = 0; i < outgoing.Count() && enciphered; ++i)
            enciphered = CAmbroskRequest::EncipherArguments(*outgoing.ItemAt(i), key.Ptr(), key.ByteLength()) == 1;
        std::memset(key.Ptr(), 0, size_t(key.ByteLength()));
    }
    if (!enciphered) {
        Finish(ERequestClientError, KDetailNoBuffer, false);
        return 0;
    }
    iPrepared = true;
    After(0);
    return 1;
}

void CAmbroskServiceRequestExecutorHandler::Succeed() {
    ReturnOwnTransfer();
    iPrepared = false;
    iBundle = nullptr;
    iStatus = ERequestRunning;
    Release();
    iRequest = nullptr;
    iDueTime = KActiveIdle;
}

void CAmbroskServiceRequestExecutorHandler::RunL() {
    if (iWaitingForPrerequisites) {
        After(KPollMs);
        return;
    }
    if (!iBundle || iStatus != ERequestRunning) return;
    if (iPrepared && !iOwnTransfer) {
        CDataConnection* link = iBundle->iConnection;
        const int32_t state = link ? link->LinkState() : ELinkInvalid;
        if (state == ELinkOpening) {
            After(KPollMs);
            return;
        }
        if (state != ELinkOpened) {
            Finish(ERequestConnectionFailed, 0, false);
            return;
        }
        CInternetConnectionManager* pool = iOwner ? iOwner->ConnectionManager() : nullptr;
        iOwnTransfer = pool ? pool->LendTransfer(link) : nullptr;
        if (!iOwnTransfer) {
            Finish(ERequestNoTransfer, 0, true);
            return;
        }
        CPXRuzevuManager* identity = iOwner->Identity();
        if (!identity || !iBundle->Resolve(*iOwnTransfer, nullptr, *identity)) {
            Finish(ERequestNotAvailable, KDetailResolveFailed, false);
            return;
        }
        const int32_t started = iOwnTransfer->Start();
        iManager.RecordAttempt(*iBundle);
        if (started != KTransferRunning) {
            int32_t status, detail;
            MapTransferResult(started, iBundle->GetServiceId(), status, detail);
            Finish(status, detail, false);
            return;
        }
        After(KPollMs);
        return;
    }
    if (!iOwnTransfer) return;
    if (iOwnTransfer->IsRunning()) {
        iOwnTransfer->Poll();
        After(KPollMs);
        return;
    }
    const int32_t result = iOwnTransfer->State();
    if (result != KTransferDone) {
        int32_t status, detail;
        MapTransferResult(result, iBundle->GetServiceId(), status, detail);
        Finish(status, detail, false);
        return;
    }
    if (iBundle->iConnection) iBundle->iConnection->ClearFailures();
    if (iOwnTransfer->ReplyLength() <= 0) {
        Finish(ERequestServerError, KDetailEmptyReply, false);
        return;
    }
    // The reply is copied out of the transfer, which goes back at once.
    TByteBuffer body;
    body.Append(iOwnTransfer->ReplyBytes(), iOwnTransfer->ReplyLength());
    TakeBody(body.Data(), body.Length());
}

void CAmbroskServiceRequestExecutorHandler::TakeBody(const uint8_t* aData, int32_t aLength) {
    CAmbroskRequestsExecutor& executor = iManager.Executor();
    if (!iBundle || iBundle != executor.Current()) return;
    if (iBundle->iRole == CAmbroskRequest::EDirectory) {
        int32_t status = 0, detail = 0;
        TRequestError error;
        const uint8_t* data = aData;
        int32_t length = aLength;
        CObjectContainer* reply = RawMessageParser().Parse(data, length, status, error, detail);
        CXMsgReply* text = static_cast<CXMsgReply*>(reply);
        if (status != ERequestRunning || !text || text->GetArgumentCount() < 1) {
            delete reply;
            Finish(status != ERequestRunning ? status : ERequestServerError,
                   status != ERequestRunning ? detail : KDetailEmptyReply, false);
            return;
        }
        Tbuf<256> address;
        text->GetArgument(0)->GetString(address);
        delete reply;
        TrimDirectoryText(address);
        iManager.SetDirectoryText(address);
        Succeed();
        executor.CompleteExchange();
        return;
    }
    TByteBuffer plain;
    TRequestError error;
    int32_t status = CAmbroskRequest::DecodeBody(aData, aLength, plain, error);
    if (status != ERequestRunning) {
        iError = error;
        Finish(status, 0, false);
        return;
    }
    int32_t detail = 0;
    status = executor.ProcessReplies(plain.Data(), plain.Length(), detail);
    if (status != ERequestRunning) {
        Finish(status, detail, false);
        return;
    }
    Succeed();
}

void CAmbroskServiceRequestExecutorHandler::DoCancel() {
    CAmbroskRequestsExecutor& executor = iManager.Executor();
    if (iBundle && !executor.IsCancellingExchange() && !iInCancel) {
        // Cancelling the exchange goes through the executor, which puts the
        // other requests of the bundle back in its queue.
        iInCancel = 1;
        executor.Cancel(*iBundle);
        iInCancel = 0;
        return;
    }
    if (iOwnTransfer) iOwnTransfer->Cancel();
    CRequestHandler::DoCancel();
}

void CAmbroskServiceRequestExecutorHandler::Finish(int32_t aStatus, int32_t aDetail, bool aQuiet) {
    CAmbroskRequestsExecutor& executor = iManager.Executor();
    CAmbroskRequest* bundle = iBundle;
    iBundle = nullptr;
    iPrepared = false;
    ReturnOwnTransfer();
    if (bundle && !executor.IsCancellingExchange())
        executor.FailByRole(bundle->iRole, bundle->iKind, aStatus, aDetail);
    CAmbroskServiceRequestHandler::Finish(aStatus, aDetail, aQuiet);
    iDueTime = KActiveIdle;
    iRequest = nullptr;
}

// ---- the executor --------------------------------------------------------------------------------

CAmbroskRequestsExecutor::CAmbroskRequestsExecutor(CAmbroskServicesManager& aManager) : iManager(aManager) {}

CAmbroskRequestsExecutor::~CAmbroskRequestsExecutor() {
    if (iScheduler) iScheduler->Remove(this);
    CAmbroskServiceRequestExecutorHandler* handler = iOwnHandler;
    iOwnHandler = nullptr;
    if (handler) {
        handler->Close();
        delete handler;
    }
    for (CAmbroskRequest* request : iOwn) delete request;
    for (CAmbroskRequest* request : iFinishedOwn) delete request;
    iOwn.clear();
    iFinishedOwn.clear();
    iQueue.clear();
    iBatch.clear();
    iMap.clear();
}

void CAmbroskRequestsExecutor::Attach() {
    if (!iScheduler && iManager.Host().Scheduler()) iManager.Host().Scheduler()->Add(this);
}

CAmbroskServiceRequestHandler* CAmbroskRequestsExecutor::HandlerOf(const CAmbroskRequest* aRequest) const {
    for (const TMapping& mapping : iMap)
        if (mapping.iRequest == aRequest) return mapping.iHandler;
    return nullptr;
}

bool CAmbroskRequestsExecutor::IsOwn(const CAmbroskRequest* aRequest) const {
    return std::find(iOwn.begin(), iOwn.end(), aRequest) != iOwn.end();
}

bool CAmbroskRequestsExecutor::InQueue(const CAmbroskRequest* aRequest) const {
    return std::find(iQueue.begin(), iQueue.end(), aRequest) != iQueue.end();
}

bool CAmbroskRequestsExecutor::InBatch(const CAmbroskRequest* aRequest) const {
    return std::find(iBatch.begin(), iBatch.end(), aRequest) != iBatch.end();
}

void CAmbroskRequestsExecutor::DropMapping(CAmbroskRequest* aRequest) {
    if (InQueue(aRequest) || InBatch(aRequest)) return;
    iMap.erase(std::remove_if(iMap.begin(), iMap.end(), [&](const TMapping& m) { return m.iRequest == aRequest; }),
               iMap.end());
}

void CAmbroskRequestsExecutor::DropHandler(CAmbroskServiceRequestHandler* aHandler) {
    if (aHandler == iOwnHandler) return;
    for (size_t i = 0; i < iMap.size();) {
        if (iMap[i].iHandler != aHandler) {
            ++i;
            continue;
        }
        CAmbroskRequest* request = iMap[i].iRequest;
        iQueue.erase(std::remove(iQueue.begin(), iQueue.end(), request), iQueue.end());
        // A request of the exchange in flight gets no answer any more.
        if (!iBatchBusy)
            iBatch.erase(std::remove(iBatch.begin(), iBatch.end(), request), iBatch.end());
        else
            std::replace(iBatch.begin(), iBatch.end(), request, static_cast<CAmbroskRequest*>(nullptr));
        if (iCurrent == request) iCurrent = nullptr;
        iMap.erase(iMap.begin() + int64_t(i));
    }
}

void CAmbroskRequestsExecutor::Submit(CAmbroskRequest& aRequest, CAmbroskServiceRequestHandler& aHandler) {
    Attach();
    if (!HandlerOf(&aRequest)) iMap.push_back(TMapping{&aRequest, &aHandler});
    aRequest.Unbundle();
    if (!InQueue(&aRequest)) iQueue.push_back(&aRequest);
    aHandler.Park();
    const int64_t now = TickCountMs();
    const int32_t wait = aRequest.iDelayed ? KHoldMs : 0;
    if (iPlanned != -1 && iPlanned <= now + wait) {
        After(0);
        return;
    }
    iPlanned = now + wait;
    if (!iOwnHandler || iOwnHandler->IsIdle()) After(wait);
}

CAmbroskRequest* CAmbroskRequestsExecutor::NewOwn(int32_t aRole, int32_t aKind, CDataConnection* aConnection) {
    CAmbroskRequest* request = new CAmbroskRequest();
    if (!request) return nullptr;
    request->iKind = aKind;
    switch (aRole) {
    case CAmbroskRequest::EDirectory: {
        CPXRuzevuManager* identity = iManager.Identity();
        if (!identity || !request->SetupDirectory(*identity, aConnection)) {
            delete request;
            return nullptr;
        }
        break;
    }
    case CAmbroskRequest::ELogin: request->SetupLogin(iManager, aConnection); break;
    default: request->SetupOpenSession(iManager, aConnection); break;
    }
    request->iErrorDisplayKind = 2;
    iOwn.push_back(request);
    return request;
}

void CAmbroskRequestsExecutor::ForgetOwn(CAmbroskRequest* aRequest) {
    auto at = std::find(iOwn.begin(), iOwn.end(), aRequest);
    if (at == iOwn.end()) return;
    iOwn.erase(at);
    // Deleted on the next run: the exchange's handler may still look at it.
    iFinishedOwn.push_back(aRequest);
}

void CAmbroskRequestsExecutor::DeleteFinishedOwn() {
    if (iOwnHandler && !iOwnHandler->IsIdle()) return;
    for (CAmbroskRequest* request : iFinishedOwn) delete request;
    iFinishedOwn.clear();
}

void CAmbroskRequestsExecutor::FailOne(std::vector<CAmbroskRequest*>& aList, bool aBusy, int32_t aIndex,
                                       int32_t aStatus, int32_t aDetail) {
    CAmbroskRequest* request = aList[size_t(aIndex)];
    if (!aBusy) aList.erase(aList.begin() + aIndex);
    if (request) {
        if (CAmbroskServiceRequestHandler* handler = HandlerOf(request)) handler->Finish(aStatus, aDetail, false);
        if (IsOwn(request)) ForgetOwn(request);
        DropMapping(request);
    }
}

void CAmbroskRequestsExecutor::FailAll(std::vector<CAmbroskRequest*>& aList, bool& aBusy, int32_t aStatus,
                                       int32_t aDetail) {
    // Each exactly once, on a copy: finishing may submit or cancel at once.
    std::vector<CAmbroskRequest*> failing;
    failing.swap(aList);
    const bool was = aBusy;
    aBusy = true;
    for (CAmbroskRequest* request : failing) {
        if (!request) continue;
        request->Unbundle();
        if (CAmbroskServiceRequestHandler* handler = HandlerOf(request)) handler->Finish(aStatus, aDetail, false);
        if (IsOwn(request)) ForgetOwn(request);
        DropMapping(request);
    }
    aBusy = was;
}

void CAmbroskRequestsExecutor::CompleteExchange() {
    for (CAmbroskRequest* request : iBatch) {
        if (!request) continue;
        request->Unbundle();
        if (IsOwn(request)) ForgetOwn(request);
    }
    std::vector<CAmbroskRequest*> batch;
    batch.swap(iBatch);
    for (CAmbroskRequest* request : batch)
        if (request) DropMapping(request);
    iPlanned = -1;
    iCurrent = nullptr;
    After(0);
}

void CAmbroskRequestsExecutor::FailByRole(int32_t aRole, int32_t aKind, int32_t aStatus, int32_t aDetail) {
    switch (aRole) {
    case CAmbroskRequest::EDirectory:
    case CAmbroskRequest::ELogin:
        FailAll(iBatch, iBatchBusy, aStatus, aDetail);
        FailAll(iQueue, iQueueBusy, aStatus, aDetail);
        break;
    case CAmbroskRequest::EOpenSession: {
        // The requests of that kind cannot run: they fail and leave the queue.
        for (size_t i = 0; i < iQueue.size();) {
            if (iQueue[i] && iQueue[i]->iKind == aKind && HandlerOf(iQueue[i]))
                FailOne(iQueue, false, int32_t(i), aStatus, aDetail);
            else
                ++i;
        }
        // The others of the bundle got no answer: they wait again, first.
        std::vector<CAmbroskRequest*> again;
        for (CAmbroskRequest* request : iBatch)
            if (request && HandlerOf(request) && !InQueue(request)) again.push_back(request);
        for (CAmbroskRequest* request : iBatch)
            if (request && IsOwn(request)) ForgetOwn(request);
        for (CAmbroskRequest* request : again) request->Unbundle();
        iBatch.clear();
        iQueue.insert(iQueue.begin(), again.begin(), again.end());
        break;
    }
    default:
        FailAll(iBatch, iBatchBusy, aStatus, aDetail);
        break;
    }
    iBatch.clear();
    iPlanned = -1;
    iCurrent = nullptr;
    After(0);
}

void CAmbroskRequestsExecutor::Cancel(CAmbroskRequest& aRequest) {
    if (InBatch(&aRequest)) {
        if (iOwnHandler && !iOwnHandler->IsIdle()) {
            ++iCancellingExchange;
            iOwnHandler->Cancel();
            --iCancellingExchange;
        }
        for (CAmbroskRequest* request : iBatch) {
            if (!request || request == &aRequest || InQueue(request)) continue;
            request->Unbundle();
            if (IsOwn(request)) {
                ForgetOwn(request);
                continue;
            }
            iQueue.push_back(request);
        }
        aRequest.Unbundle();
        if (!iBatchBusy) {
            std::vector<CAmbroskRequest*> batch;
            batch.swap(iBatch);
            iCurrent = nullptr;
            iPlanned = -1;
            DropMapping(&aRequest);
        }
        if (IsOwn(&aRequest)) ForgetOwn(&aRequest);
        After(0);
        return;
    }
    auto at = std::find(iQueue.begin(), iQueue.end(), &aRequest);
    if (at != iQueue.end()) FailOne(iQueue, iQueueBusy, int32_t(at - iQueue.begin()), ERequestCancelled, 0);
}

void CAmbroskRequestsExecutor::DoCancel() {
    if (iOwnHandler && !iOwnHandler->IsIdle()) iOwnHandler->Cancel();
}

void CAmbroskRequestsExecutor::SelectBatch() {
    if (!iBatchBusy) iBatch.clear();
    if (iQueue.empty()) return;
    CDataConnection* link = iQueue.front()->iConnection;
    if (!iManager.IsRegistered()) {
        if (iManager.MayRequestDirectory()) {
            if (CAmbroskRequest* directory = NewOwn(CAmbroskRequest::EDirectory, 0, link)) {
                iBatch.push_back(directory);
                return;
            }
        }
        FailAll(iBatch, iBatchBusy, ERequestTransferFailed, 0);
        FailAll(iQueue, iQueueBusy, ERequestTransferFailed, 0);
        return;
    }
    if (!iManager.HasSessionToken()) {
        if (iManager.MayLogIn()) {
            if (CAmbroskRequest* login = NewOwn(CAmbroskRequest::ELogin, 0, link)) {
                iBatch.push_back(login);
                return;
            }
        }
        FailAll(iBatch, iBatchBusy, ERequestSessionExpired, 0);
        FailAll(iQueue, iQueueBusy, ERequestSessionExpired, 0);
        return;
    }
    bool open = true;
    size_t i = 0;
    while (open && i < iQueue.size() && int32_t(iBatch.size()) < CAmbroskRequest::KMaxBundle) {
        CAmbroskRequest* request = iQueue[i];
        const bool ready = request->iKind == 0 || request->iRole == CAmbroskRequest::EOpenSession ||
                           iManager.IsSessionOpen(request->iKind);
        if (ready) {
            if (request->iDelayed || iBatch.empty()) {
                iQueue.erase(iQueue.begin() + int64_t(i));
                iBatch.push_back(request);
                open = request->iDelayed;
            } else {
                ++i;
            }
            continue;
        }
        const bool opening = std::any_of(iBatch.begin(), iBatch.end(), [&](const CAmbroskRequest* r) {
            return r && r->iRole == CAmbroskRequest::EOpenSession && r->iKind == request->iKind;
        });
        if (opening) {
            ++i;
            continue;
        }
        const int64_t last = iManager.SessionRecord(request->iKind).iLastAttempt;
        if (SecondsSince(last) > iManager.RetryLimit(request->iKind)) {
            if (CAmbroskRequest* session = NewOwn(CAmbroskRequest::EOpenSession, request->iKind, link))
                iBatch.push_back(session);
            ++i;
            continue;
        }
        if (CAmbroskServiceRequestHandler* handler = HandlerOf(request)) {
            iQueue.erase(iQueue.begin() + int64_t(i));
            handler->Finish(ERequestTransferFailed, 0, false);
            DropMapping(request);
        } else {
            ++i;
        }
    }
}

void CAmbroskRequestsExecutor::RunL() {
    DeleteFinishedOwn();
    if (iOwnHandler && (iOwnHandler->IsWaitingForPrerequisites() || !iOwnHandler->IsIdle())) {
        After(KPollMs);
        return;
    }
    const int64_t now = TickCountMs();
    if (iPlanned != -1 && iPlanned > now) {
        After(int32_t(iPlanned - now));
        return;
    }
    SelectBatch();
    if (iBatch.empty()) {
        iDueTime = KActiveIdle;
        iPlanned = -1;
        return;
    }
    iCurrent = iBatch.front();
    for (size_t i = 1; i < iBatch.size(); ++i) iCurrent->AddToBundle(*iBatch[i]);
    if (!iOwnHandler) {
        iOwnHandler = new CAmbroskServiceRequestExecutorHandler(iManager);
        if (!iOwnHandler) return;
        iOwnHandler->Register(iManager.Host());
    }
    iOwnHandler->SendRequest(*iCurrent);
    After(0);
}

int32_t CAmbroskRequestsExecutor::ProcessReplies(const uint8_t* aData, int32_t aLength, int32_t& aDetail) {
    COstragMessageParser& parser = OstragMessageParser();
    const uint8_t* data = aData;
    int32_t length = aLength;
    int32_t status = 0;
    TRequestError error;
    aDetail = 0;
    CObjectContainer* first = parser.Parse(data, length, status, error, aDetail);
    if (status != ERequestRunning) {
        delete first;
        FailAll(iBatch, iBatchBusy, status, aDetail);
        CompleteExchange();
        return status;
    }
    std::vector<COstragMsg*> replies;
    replies.push_back(static_cast<COstragMsg*>(first));
    const int32_t expected = iCurrent ? iCurrent->iBundleCount : 1;
    while (int32_t(replies.size()) < expected) {
        COstragMsg* next = parser.NextMessage();
        if (!next) break;
        replies.push_back(next);
    }
    while (COstragMsg* extra = parser.NextMessage()) iManager.MessageQueue().Deliver(extra);

    iBatchBusy = true;
    for (size_t i = 0; i < iBatch.size(); ++i) {
        CAmbroskRequest* request = iBatch[i];
        COstragMsg* reply = i < replies.size() ? replies[i] : nullptr;
        if (i < replies.size()) replies[i] = nullptr;
        if (!request) {
            delete reply;
            continue;
        }
        CAmbroskServiceRequestHandler* handler = HandlerOf(request);
        int32_t queuedIndex = -1;
        CAmbroskServiceRequestHandler* reporting = handler;
        if (!reporting && request->iRole == CAmbroskRequest::EOpenSession) {
            for (size_t q = 0; q < iQueue.size() && queuedIndex < 0; ++q)
                if (iQueue[q]->iKind == request->iKind && HandlerOf(iQueue[q])) queuedIndex = int32_t(q);
        }
        if (!reporting && queuedIndex < 0) reporting = iOwnHandler;
        TRequestError texts;
        int32_t detail = 0;
        int32_t replyStatus = reply ? CheckAmbroskReply(reply, texts, detail)
                                    : (detail = KNoReplyDetail, int32_t(KNoReplyStatus));
        bool consumed = false;
        if (replyStatus == ERequestRunning) {
            consumed = iManager.OnReply(*request, *reply, replyStatus);
        } else {
            consumed = true;
            if (queuedIndex >= 0) {
                CAmbroskServiceRequestHandler* queued = HandlerOf(iQueue[size_t(queuedIndex)]);
                queued->SetErrorTexts(texts);
                FailOne(iQueue, false, queuedIndex, replyStatus, detail);
            } else if (reporting && reporting != iOwnHandler) {
                reporting->SetErrorTexts(texts);
                reporting->Finish(replyStatus, detail, false);
            }
        }
        if (handler && replyStatus == ERequestRunning) {
            handler->Unpark();
            if (!consumed) {
                handler->GiveReply(reply);
                reply = nullptr;
            }
        }
        delete reply;
    }
    for (COstragMsg* reply : replies) delete reply;
    iBatchBusy = false;
    CompleteExchange();
    return ERequestRunning;
}
