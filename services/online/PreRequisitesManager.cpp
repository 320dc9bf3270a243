/*
 * Holds requests back until link, directory and session key are there, fetching the last two one
 * after the other. iState names the step and iStepStatus how it stands; Admit parks a handler in
 * the ring queue and calls Advance, which starts a step through StartHandler. RunL picks up the
 * finished step's reply, whose data is stored before Advance is called again, and starts the
 * parked handlers once the state allows. A failure goes through OnRequestFailed, which empties the
 * queue while the gate is not ready. The step's request and handler are owned here and freed
 * together by DeleteStep.
 */
#include "services/online/PreRequisitesManager.h"

#include <cstdio>
#include <new>

#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

CPreRequisitesManager::CPreRequisitesManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost) {}

CPreRequisitesManager::~CPreRequisitesManager() {
    // The step's own handler goes before the queue is drained, so no step is under way while the
    // waiting handlers are told.
    Stop();
    // Nobody starts a waiting handler any more: they fail.
    TElement element;
    while (Pop(element)) element.iHandler->Finish(ERequestCancelled, 0, true);
}

void CPreRequisitesManager::Start() {
    if (iStarted) return;
    iStarted = 1;
    if (iScheduler == nullptr && iHost.Scheduler()) iHost.Scheduler()->Add(this);
    // On a new object iState is still EIdle and this changes nothing; it matters after a Stop,
    // which leaves iState where it was.
    Reset(CPXRuzevuManager::KResetAll);
}

// Ends the running step but leaves the queue alone: handlers already waiting stay there until a
// later step or the destructor settles them.
void CPreRequisitesManager::Stop() {
    if (iScheduler) iScheduler->Remove(this);
    iDueTime = KActiveIdle;
    DeleteStep();
    iStarted = 0;
}

const char* CPreRequisitesManager::Id() {
    char base[96];
    std::snprintf(base, sizeof base, "%s", CConnectionObserver::Id());
    const int32_t n = std::snprintf(iStateId, sizeof iStateId, "%s(%d %d %d)", base, int(iState), int(iStepStatus),
                                    int(iLossCount));
    // snprintf returns the length it wanted to write, so 80 or more means that the id was cut to
    // 79 characters. The cut text is still terminated and is returned all the same.
    if (n < 0 || n >= int32_t(sizeof iStateId)) std::fprintf(stderr, "CPreRequisitesManager::Id buffer too small.\n");
    return iStateId;
}

// ---- the queue -----------------------------------------------------------------------------

bool CPreRequisitesManager::Push(CRequest& aRequest, CRequestHandler& aHandler) {
    // iHead equals iTail both when the ring is empty and when it is full, so iCount decides. With
    // iHead 13 and two elements iTail is (13 + 2) % 15 = 0.
    if (iCount >= KQueueSize) return false;
    iQueue[iTail] = TElement{&aRequest, &aHandler};
    iTail = (iTail + 1) % KQueueSize;
    ++iCount;
    return true;
}

bool CPreRequisitesManager::Pop(TElement& aOut) {
    if (iCount == 0) return false;
    aOut = iQueue[iHead];
    iQueue[iHead] = TElement{};
    iHead = (iHead + 1) % KQueueSize;
    --iCount;
    return true;
}

// Empties the ring and pushes back what does not belong to the handler, which keeps the order of
// the rest and drops the handler even if it is queued twice. The removed handler is not finished
// here. The pushes cannot fail, since no more go back than came out.
void CPreRequisitesManager::RemoveHandler(CRequestHandler& aHandler) {
    TElement kept[KQueueSize];
    int32_t n = 0;
    TElement element;
    while (Pop(element))
        if (element.iHandler != &aHandler) kept[n++] = element;
    for (int32_t i = 0; i < n; ++i) Push(*kept[i].iRequest, *kept[i].iHandler);
}

// ---- the steps -----------------------------------------------------------------------------

int32_t CPreRequisitesManager::CheckState() {
    // Returns 1 while steps remain and 0 when there is nothing to advance, which includes having
    // no identity manager.
    CPXRuzevuManager* identity = iHost.Identity();
    if (!identity) return 0;
    if (iState != EReady) return 1;
    // EReady is not taken on trust: the stored data may have been cleared since. A lost directory
    // sends the state back to EIdle, a lost key only to EDirectory, so that the directory is not
    // fetched again.
    if (!identity->Directory().HasText()) {
        iState = EIdle;
        return 1;
    }
    if (!identity->SessionKey().Get(KLogonService).ByteLength()) {
        iState = EDirectory;
        return 1;
    }
    return 0;
}

bool CPreRequisitesManager::NeedsOnlyDirectory() const {
    // Judged by the service of the request admitted last. EDone and ERedo both mean that the
    // directory is in hand.
    return (iLastAdmitted == 3 || iLastAdmitted == 4) && iState == EDirectory &&
           (iStepStatus == EDone || iStepStatus == ERedo);
}

void CPreRequisitesManager::Advance() {
    // A running step is left to RunL, which calls back here when the reply is in. Without an
    // active link no step can be sent.
    if (iStepStatus == ERunning || iState == EReady || !iActive || NeedsOnlyDirectory()) return;
    switch (iState) {
    case EIdle:
        StartDirectoryStep();
        break;
    case EDirectory:
        // A failed step is tried again by the next call to Advance, not by a timer; Admit and
        // EnsureReady supply such calls.
        if (iStepStatus == EFailed) {
            iStepStatus = EDone;
            StartDirectoryStep();
        } else if (iStepStatus == EDone || iStepStatus == ERedo) {
            StartSessionKeyStep();
        }
        break;
    case ESessionKey:
        if (iStepStatus == EFailed) {
            iStepStatus = EDone;
            StartSessionKeyStep();
        } else if (iStepStatus == EDone || iStepStatus == ERedo) {
            // The status stays EDone. If the key is lost later, CheckState sets EDirectory and
            // this EDone leads Advance straight to the key step.
            iState = EReady;
        }
        break;
    default:
        break;
    }
}

void CPreRequisitesManager::StartDirectoryStep() {
    iState = EDirectory;
    CPXRuzevuManager* identity = iHost.Identity();
    if (identity && identity->Directory().HasText()) {
        // A directory kept from before: nothing to fetch, the next step follows.
        iStepStatus = EDone;
        // Re-enters Advance with EDirectory and EDone, which starts the key step, or stops here
        // when the last request needs only the directory.
        Advance();
        return;
    }
    DeleteStep();
    iStepRequest = new CRequest();
    if (!iStepRequest || !identity) {
        iStepStatus = EFailed;
        return;
    }
    iStepService = KDirectoryService;
    identity->Directory().BuildRequest(*iStepRequest, iActive);
    iStepRequest->iErrorDisplayKind = 2;
    StartHandler(CRequest::ETypeRawReply);
}

void CPreRequisitesManager::StartSessionKeyStep() {
    // Set before anything can fail, so that a retry by Advance lands in the key case and not in
    // the directory case.
    iState = ESessionKey;
    DeleteStep();
    CPXRuzevuManager* identity = iHost.Identity();
    iStepRequest = new CRequest();
    if (!iStepRequest || !identity) {
        iStepStatus = EFailed;
        return;
    }
    iStepService = KLogonService;
    identity->SessionKey().BuildRequest(*iStepRequest, KServiceId, iActive);
    iStepRequest->iErrorDisplayKind = 2;
    StartHandler(CRequest::ETypeXMsgReply);
}

void CPreRequisitesManager::StartHandler(int32_t aType) {
    // Marked as running first: a call to Advance from inside Resume then returns at once instead
    // of starting a second step.
    iStepStatus = ERunning;
    iOwnHandler = CreateRequestHandler(aType);
    if (!iOwnHandler) {
        iStepStatus = EFailed;
        // No handler: whoever waits would wait for ever.
        TElement element;
        while (Pop(element)) element.iHandler->Finish(ERequestClientError, KDetailNoHandler, true);
        return;
    }
    iOwnHandler->Register(iHost);
    // On failure the request and handler stay allocated; the next Admit or EnsureReady sees
    // EFailed and deletes them.
    if (iOwnHandler->Resume(*iStepRequest, true) == 1) {
        After(0);
    } else {
        iStepStatus = EFailed;
    }
}

void CPreRequisitesManager::DeleteStep() {
    // The pointers go first: closing the handler may call back here.
    CHttpRequestHandler* handler = iOwnHandler;
    CRequest* request = iStepRequest;
    // With iOwnHandler null, a cancellation reported during Close counts as somebody else's:
    // OnRequestCancelled does not reset the identity and OnRequestFailed does not mark the step as
    // failed.
    iOwnHandler = nullptr;
    iStepRequest = nullptr;
    if (handler) {
        handler->Close();
        delete handler;
    }
    // The request goes last because the handler refers to it until it is deleted.
    delete request;
}

void CPreRequisitesManager::HandleDirectoryReply() {
    CXMsgReply* reply = iOwnHandler->Reply();
    CPXRuzevuManager* identity = iHost.Identity();
    TXMsgArgument* text = reply && reply->GetArgumentCount() >= 1 ? reply->GetArgument(0) : nullptr;
    if (text && identity && identity->Directory().SetText(text->String().Ptr(), text->String().ByteLength()) == 1) {
        iStepStatus = EDone;
        // Must come before Advance, which may put the key step's request and handler into the same
        // two fields; deleting afterwards would destroy the new step.
        DeleteStep();
        Advance();
        return;
    }
    iStepStatus = EFailed;
    // Needs iOwnHandler still set: it is compared there to recognise the step and its error texts
    // are copied to the waiting handlers.
    OnRequestFailed(*iOwnHandler, ERequestServerError, KDetailBadDirectory);
    DeleteStep();
}

void CPreRequisitesManager::HandleSessionKeyReply() {
    // The reply is taken out of the handler, so each way out of this method has to delete it.
    CXMsgReply* reply = iOwnHandler->TakeReply();
    CPXRuzevuManager* identity = iHost.Identity();
    Tbuf<16> serviceKey;
    if (identity) serviceKey.Copy(identity->ServiceKey(KServiceId));
    // Checked before the reply is looked at, so a missing service key is reported as a client
    // error and not blamed on the server.
    if (!identity || !serviceKey.ByteLength()) {
        iStepStatus = EFailed;
        OnRequestFailed(*iOwnHandler, ERequestClientError, KDetailNoServiceKey);
        delete reply;
        DeleteStep();
        return;
    }
    TXMsgArgument* key = reply && reply->GetArgumentCount() >= 1 ? reply->GetArgument(0) : nullptr;
    TXMsgArgument* second = reply && reply->GetArgumentCount() >= 2 ? reply->GetArgument(1) : nullptr;
    // The key must be a buffer of whole 8-byte blocks: 16 bytes pass, 20 do not. The second
    // argument may be missing, but if present it must be an integer; its value is not used here.
    const bool shaped = key && key->GetType() == TXMsgArgument::EBuffer && key->ContentLength() % 8 == 0 &&
                        (!second || second->GetType() == TXMsgArgument::EInteger);
    if (shaped && identity->SessionKey().StoreKey(key->Content(), key->ContentLength(), KServiceId)) {
        iStepStatus = EDone;
        delete reply;
        DeleteStep();
        Advance();
        return;
    }
    iStepStatus = EFailed;
    OnRequestFailed(*iOwnHandler, ERequestServerError, KDetailBadKey);
    delete reply;
    DeleteStep();
}

void CPreRequisitesManager::TellReady() {
    // A link still in setup is not announced; iStepService is the service of the step started
    // last.
    if (!iActive || iActive->LinkState() == ELinkSetup || !iRegistry) return;
    iRegistry->NotifyReady(iActive, KOnlineClass, iStepService);
}

// ---- the gate ------------------------------------------------------------------------------

bool CPreRequisitesManager::Admit(CRequestHandler& aHandler, CRequest& aRequest) {
    // True lets the request go on now; false means that it was queued or already finished.
    // TryConnect may bring the link up at once, hence the second look at iActive.
    if (!iActive) {
        if (!iOpening) TryConnect();
        if (!iActive) {
            if (!aRequest.iConnection || aRequest.iConnection->LinkState() != ELinkSetup)
                OnRequestFailed(aHandler, ERequestConnectionFailed, KDetailNoLink);
            return true;
        }
    }
    // Must be set before Advance, which reads it through NeedsOnlyDirectory.
    iLastAdmitted = aRequest.GetServiceId();
    if (iStepStatus == EFailed || iStepStatus == ERedo) DeleteStep();
    // The step's own request passes, otherwise it would queue behind the very step it carries out.
    if (&aHandler == iOwnHandler) return true;
    if (CheckState()) {
        Advance();
        // Advance can reach EReady at once when the key step is already done. A request that needs
        // only a directory already in hand is still queued; the RunL scheduled below starts it.
        if (iState != EReady) {
            if (!Push(aRequest, aHandler)) {
                // No room to wait: the request fails rather than waiting for ever.
                aHandler.Finish(ERequestClientError, KDetailQueueFull, true);
                return false;
            }
            After(0);
            return false;
        }
    }
    return true;
}

int32_t CPreRequisitesManager::EnsureReady() {
    if (!iActive) {
        if (!iOpening) TryConnect();
        if (!iActive) return 0;
    }
    if (iStepStatus == EFailed || iStepStatus == ERedo) DeleteStep();
    if (CheckState()) {
        Advance();
        if (iState != EReady) return 0;
    } else if (iState != EReady) {
        // CheckState gave 0 without EReady, which happens when there is no identity manager;
        // readiness is then not announced.
        return 1;
    }
    TellReady();
    return 1;
}

bool CPreRequisitesManager::OnRequestFailed(CRequestHandler& aHandler, int32_t aStatus, int32_t aDetail) {
    const bool own = &aHandler == iOwnHandler;
    if (aStatus == ERequestCancelled && !own) {
        // A request its owner gave up says nothing about the steps, and the
        // others waiting go on waiting.
        RemoveHandler(aHandler);
        return false;
    }
    // In EReady this does not shut the gate: CheckState still gives 0 and Admit lets requests
    // through.
    iStepStatus = EFailed;
    // Worked out before iState may be set to EIdle below, which would make a failure in EReady
    // look like a failed step.
    const bool reportLost = own && iState != EReady && iActive && aStatus != ERequestRunning;
    bool result = false;
    CRequest* request = aHandler.Request();
    const int32_t kind = request ? request->iRequestType : 0;
    if ((kind == CRequest::ETypeXMsgReply || kind == CRequest::ETypeServiceQuery) &&
        aStatus == ERequestSessionExpired) {
        // The server no longer knows the session: directory and key again.
        if (iState != ESessionKey) {
            // When the logon itself is refused the state stays ESessionKey and the stored data is
            // kept, so the next Advance asks for the key again.
            if (CPXRuzevuManager* identity = iHost.Identity())
                identity->Reset(CPXRuzevuManager::KResetDirectory | CPXRuzevuManager::KResetSessionKey);
            iState = EIdle;
        }
        result = true;
    } else if (iCount > 0) {
        result = true;
        // Walks the ring from iHead without removing anything; one waiting request of another
        // display kind makes the result false. This has to happen before the queue is emptied.
        for (int32_t i = 0, at = iHead; i < iCount; ++i, at = (at + 1) % KQueueSize)
            if (iQueue[at].iRequest->iErrorDisplayKind != 2) result = false;
    }
    if (iCount > 0) {
        // When ready, one request's failure concerns that request alone. Otherwise what everybody
        // waits for has failed; this includes an expired session that has just set EIdle.
        if (iState == EReady) {
            RemoveHandler(aHandler);
        } else {
            const TRequestError* texts = iOwnHandler && iOwnHandler->Error().iPrimary.ByteLength()
                                             ? &iOwnHandler->Error()
                                             : nullptr;
            TElement element;
            while (Pop(element)) {
                if (texts) element.iHandler->SetErrorTexts(*texts);
                element.iHandler->Finish(aStatus, aDetail, true);
            }
        }
    }
    if (reportLost && iRegistry) iRegistry->NotifyLost(iActive);
    return result;
}

void CPreRequisitesManager::OnRequestCancelled(CRequestHandler& aHandler) {
    RemoveHandler(aHandler);
    if (&aHandler != iOwnHandler || iState == EReady) return;
    CPXRuzevuManager* identity = iHost.Identity();
    if (!identity) return;
    // Throws away what the cancelled step was obtaining; a directory already fetched survives a
    // cancelled logon.
    if (iState == EDirectory) identity->Reset(CPXRuzevuManager::KResetDirectory);
    else if (iState == ESessionKey) identity->Reset(CPXRuzevuManager::KResetSessionKey | CPXRuzevuManager::KResetClientRecord);
}

void CPreRequisitesManager::Reset(int32_t aFlags) {
    // Both tests can apply in turn. From EReady with key and directory flags the state goes to
    // EDirectory, then to EIdle, and the data is cleared. With a key flag alone it stops at
    // EDirectory with ERedo, and from EDirectory or EIdle nothing changes. Waiting handlers stay
    // queued.
    if ((aFlags & (CPXRuzevuManager::KResetSessionKey | CPXRuzevuManager::KResetClientRecord)) && iState > EDirectory) {
        iState = EDirectory;
        iStepStatus = ERedo;
    }
    if ((aFlags & CPXRuzevuManager::KResetDirectory) && iState > EIdle) {
        iState = EIdle;
        iStepStatus = ENone;
        if (CPXRuzevuManager* identity = iHost.Identity()) {
            identity->Directory().Clear();
            identity->SessionKey().Clear();
            identity->PushData().Clear();
        }
        DeleteStep();
    }
}

int32_t CPreRequisitesManager::HasCandidateConnection() {
    CDataConnection* links[CConnectionServiceRegistry::KMaxLinks];
    return iRegistry && iRegistry->ListCandidates(KOnlineClass, KServiceId, links, CConnectionServiceRegistry::KMaxLinks) > 0
               ? 1
               : 0;
}

// ---- the scheduler's pass -------------------------------------------------------------------

void CPreRequisitesManager::RunL() {
    if (!iActive) return;
    if (iOwnHandler && !iOwnHandler->IsWaitingForPrerequisites() && iOwnHandler->IsIdle() &&
        iOwnHandler->Status() != ERequestCancelled) {
        // An idle handler whose status is still ERequestRunning has its reply and met no error.
        if (iOwnHandler->Status() == ERequestRunning) {
            if (iStepService == KDirectoryService)
                HandleDirectoryReply();
            else
                HandleSessionKeyReply();
        } else {
            // The handler's own finish already told the gate.
            if (iStepStatus != EFailed) OnRequestFailed(*iOwnHandler, iOwnHandler->Status(), iOwnHandler->Detail());
            DeleteStep();
        }
    }
    if (iState == EReady || NeedsOnlyDirectory()) {
        TellReady();
        TElement element;
        while (Pop(element)) element.iHandler->Resume(*element.iRequest, false);
    }
    // While a step runs this polls on each scheduler pass; otherwise it sleeps until Admit,
    // StartHandler or a newly opened link calls After.
    if (!iOwnHandler || iOwnHandler->IsIdle())
        iDueTime = KActiveIdle;
    else
        After(0);
}

// ---- the link ------------------------------------------------------------------------------

void CPreRequisitesManager::OnConnectionAvailable(CDataConnection* aLink) {
    if (!aLink || iOpening || !iRegistry || !iRegistry->IsAllowed(aLink, KOnlineClass, KServiceId)) return;
    if (aLink == iActive) return;
    const int32_t opened = aLink->Open();
    if (opened == 0) return;
    // Has to precede OnConnectionOpened, which recognises the link by comparing it with iOpening.
    SetOpeningConnection(aLink);
    if (opened == 1 || aLink->LinkState() == ELinkSetup) OnConnectionOpened(aLink);
}

void CPreRequisitesManager::OnConnectionOpened(CDataConnection* aLink) {
    if (!aLink || !IsConnectionAllowed(aLink)) return;
    if (!iActive && !iOpening) {
        // A link opened by someone else is taken up too, but with an Open of its own, matched by
        // the Release below.
        if (aLink->Open() == 0) return;
        iOpening = aLink;
    }
    if (aLink == iOpening) {
        if (iActive) {
            iOpening = nullptr;
            aLink->Release();
            return;
        }
        iOpening = nullptr;
        SetActiveConnection(aLink);
        // The link is active but still in setup; a later call for the same link takes the iActive
        // branch and starts the steps.
        if (aLink->LinkState() == ELinkSetup) return;
    } else if (aLink == iActive) {
        // Forgets a service that needs only the directory, so that the steps run through to the
        // session key.
        iLastAdmitted = 0;
    } else {
        return;
    }
    if (aLink->LinkState() == ELinkInactive) return;
    // Every newly opened link starts the steps from the beginning.
    Reset(CPXRuzevuManager::KResetAll);
    EnsureReady();
    if (iCount > 0 || iOwnHandler) After(0);
}

void CPreRequisitesManager::OnConnectionClosed(CDataConnection* aLink) {
    if (aLink && aLink == iActive) iLossCount = 0;
}

void CPreRequisitesManager::OnConnectionLost(CDataConnection* aLink) {
    if (!aLink || aLink != iActive) return;
    // The first five losses are only counted; the sixth fails and bars the link. A close of the
    // active link or a new active link sets the count back to 0.
    if (++iLossCount >= KLossesBeforeFail) {
        if (aLink->Link()) aLink->Link()->Fail();
        if (iRegistry) iRegistry->BarLink(aLink);
    }
}

void CPreRequisitesManager::SetActiveConnection(CDataConnection* aLink) {
    CConnectionObserver::SetActiveConnection(aLink);
    iLossCount = 0;
}

bool CPreRequisitesManager::WantsConnection() {
    CDataConnection* link = iActive ? iActive : iOpening;
    return link && link->FailureCount() == 2 && iLossCount > 1;
}
