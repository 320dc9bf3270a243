#include "services/backend/AmbroskServicesManager.h"

#include <cstring>

#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestEncoding.h"


// ---- the message queue -------------------------------------------------------------------------

bool CAmbroskAsyncQueue::AddObserver(CAmbroskAsyncQueueObserver* aObserver) {
    if (!aObserver || iObserverCount >= KMaxObservers) return false;
    iObservers[iObserverCount++] = aObserver;
    return true;
}

bool CAmbroskAsyncQueue::RemoveObserver(CAmbroskAsyncQueueObserver* aObserver) {
    for (int32_t i = 0; i < iObserverCount; ++i) {
        if (iObservers[i] != aObserver) continue;
        for (int32_t j = i + 1; j < iObserverCount; ++j) iObservers[j - 1] = iObservers[j];
        iObservers[--iObserverCount] = nullptr;
        return true;
    }
    return false;
}

void CAmbroskAsyncQueue::Deliver(COstragMsg* aMessage) {
    if (!aMessage) return;
    const COstragArg* type = aMessage->FindByKey(1);
    const COstragArg* result = aMessage->FindByKey(6);
    if (aMessage->Type() != COstragArg::ETable || aMessage->Count() <= 1 || !type || !result ||
        iHeldCount >= KMaxHeld) {
        delete aMessage;
        return;
    }
    const int32_t slot = iHeldCount++;
    iHeld[slot] = aMessage;
    iReferences[slot] = 1;
    const int32_t typeNumber = int32_t(type->Int64Value());
    const COstragArg* kindItem = result->FindByKey(5);
    const int32_t kind = kindItem && kindItem->IsInteger() ? int32_t(kindItem->Int64Value()) : 0;
    bool carryOn = true;
    for (int32_t i = 0; i < iObserverCount && carryOn; ++i) {
        CAmbroskAsyncQueueObserver* observer = iObservers[i];
        for (int32_t h = 0; h < iHeldCount; ++h)
            if (iHeld[h] == aMessage) ++iReferences[h];
        observer->OnMessage(typeNumber, kind, *result, carryOn);
    }
    Release(*result);
}

bool CAmbroskAsyncQueue::Release(const COstragArg& aResult) {
    for (int32_t i = 0; i < iHeldCount; ++i) {
        if (iHeld[i]->FindByKey(6) != &aResult) continue;
        if (iReferences[i] > 0) --iReferences[i];
        if (iReferences[i] == 0) {
            delete iHeld[i];
            for (int32_t j = i + 1; j < iHeldCount; ++j) {
                iHeld[j - 1] = iHeld[j];
                iReferences[j - 1] = iReferences[j];
            }
            --iHeldCount;
            iHeld[iHeldCount] = nullptr;
        }
        return true;
    }
    return false;
}

void CAmbroskAsyncQueue::Clear() {
    for (int32_t i = 0; i < iHeldCount; ++i) delete iHeld[i];
    iHeldCount = 0;
    iObserverCount = 0;
}

// ---- the manager --------------------------------------------------------------------------------

CAmbroskServicesManager::CAmbroskServicesManager(MServicesHost& aHost) : iHost(aHost), iExecutor(*this) {
    iQueue.AddObserver(this);
    ResetAll();
}

CAmbroskServicesManager::~CAmbroskServicesManager() {
    // Handlers still registered (a screen's, kept past the back end's end)
    // must not call back into this object.
    for (int32_t i = 0; i < iHandlerCount; ++i)
        if (iHandlers[i]) iHandlers[i]->ManagerGone();
    iQueue.RemoveObserver(this);
    iQueue.Clear();
    std::memset(iToken, 0, sizeof iToken);
    std::memset(iCipherKey.Ptr(), 0, size_t(iCipherKey.ByteLength()));
}

CPXRuzevuManager* CAmbroskServicesManager::Identity() { return iHost.Identity(); }

int32_t CAmbroskServicesManager::KindSlot(int32_t aKind, bool aRegister) {
    if (aKind <= 0 || aKind >= KKinds) return -1;
    for (int32_t i = 0; i < iKindCount; ++i)
        if (iKindOrder[i] == aKind) return i;
    if (!aRegister || iKindCount >= KKinds) return -1;
    iKindOrder[iKindCount] = aKind;
    iSessions[iKindCount] = TSession{};
    return iKindCount++;
}

void CAmbroskServicesManager::ClearKinds() {
    iKindCount = 0;
    for (TSession& session : iSessions) session = TSession{};
}

void CAmbroskServicesManager::RegisterService(int32_t aKind, CAmbroskService* aService) {
    if (aKind < 0 || aKind >= KKinds) return;
    iServices[aKind] = aService;
    const int32_t slot = KindSlot(aKind, true);
    if (slot >= 0) iSessions[slot] = TSession{};
}

void CAmbroskServicesManager::UnregisterService(int32_t aKind) {
    if (aKind < 0 || aKind >= KKinds) return;
    iServices[aKind] = nullptr;
    const int32_t slot = KindSlot(aKind, false);
    if (slot >= 0) iSessions[slot] = TSession{};
}

CAmbroskService* CAmbroskServicesManager::Service(int32_t aKind) const {
    return aKind >= 0 && aKind < KKinds ? iServices[aKind] : nullptr;
}

CAmbroskServicesManager::TSession& CAmbroskServicesManager::SessionRecord(int32_t aKind) {
    const int32_t slot = KindSlot(aKind, true);
    if (slot < 0) {
        iClosedRecord = TSession{};
        return iClosedRecord;
    }
    return iSessions[slot];
}

bool CAmbroskServicesManager::IsSessionOpen(int32_t aKind) { return SessionRecord(aKind).iOpen; }

int32_t CAmbroskServicesManager::RetryLimit(int32_t aKind) const {
    CAmbroskService* service = Service(aKind);
    return service ? service->RetryLimitSeconds() : KDefaultRetrySeconds;
}

bool CAmbroskServicesManager::MayRequestDirectory() const {
    return iLastDirectoryAttempt == 0 || TickCountMs() - iLastDirectoryAttempt > KDirectoryRetryMs;
}

bool CAmbroskServicesManager::MayLogIn() {
    if (iLoginAttempts < KMaxLogins) return true;
    if (iLastLoginAttempt == 0 || TickCountMs() - iLastLoginAttempt > KLoginWindowMs) {
        iLoginAttempts = 0;
        return true;
    }
    return false;
}

void CAmbroskServicesManager::SetDirectoryText(const Tdes& aText) {
    iDirectoryText.Copy(aText);
    iRegistered = true;
    if (CPXRuzevuManager* identity = Identity()) identity->Directory().SetBackEndAddress(iDirectoryText);
}

const Tdes& CAmbroskServicesManager::UserIdText() {
    if (CPXRuzevuManager* identity = Identity()) {
        const Tdes& id = identity->UserId(CAmbroskRequest::KLoginService);
        if (id.ByteLength() != iUserId.ByteLength() ||
            std::memcmp(id.Ptr(), iUserId.Ptr(), size_t(id.ByteLength())) != 0)
            iUserId.Copy(id);
    }
    return iUserId;
}

void CAmbroskServicesManager::RecordAttempt(const CAmbroskRequest& aRequest) {
    const int64_t now = TickCountMs();
    switch (aRequest.iRole) {
    case CAmbroskRequest::EDirectory:
        iLastDirectoryAttempt = now;
        break;
    case CAmbroskRequest::ELogin:
        ++iLoginAttempts;
        iLastLoginAttempt = now;
        break;
    case CAmbroskRequest::EOpenSession:
        SessionRecord(aRequest.iKind).iLastAttempt = now;
        break;
    default:
        break;
    }
}

void CAmbroskServicesManager::CipherKey(bool aLogin, Tdes& aOut) {
    aOut.SetLength(0);
    CPXRuzevuManager* identity = Identity();
    if (aLogin) {
        if (!identity) return;
        aOut.Copy(identity->ServiceKey(CAmbroskRequest::KLoginService));
        identity->DecodeStoredText(aOut);
        return;
    }
    aOut.Copy(iCipherKey);
}

namespace {

int32_t EncipherUnder(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength, Tdes& aKey) {
    const int32_t done = aKey.ByteLength() ? EncipherWithKey(aOut, aData, aLength, aKey.Ptr(), aKey.ByteLength(), false) : 0;
    std::memset(aKey.Ptr(), 0, size_t(aKey.ByteLength()));
    return done;
}

} // namespace

int32_t CAmbroskServicesManager::EncipherForSession(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength) {
    Tbuf<KCipherKeySize + 1> key;
    CipherKey(false, key);
    return EncipherUnder(aOut, aData, aLength, key);
}

int32_t CAmbroskServicesManager::EncipherForLogin(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength) {
    Tbuf<KCipherKeySize + 1> key;
    CipherKey(true, key);
    return EncipherUnder(aOut, aData, aLength, key);
}

void CAmbroskServicesManager::ApplyLogin(const COstragArg& aReply) {
    // The login count restarts only with a session: a server that answers
    // logins without a token must not get a login on every selection.
    for (int32_t i = 0; i < iKindCount; ++i) {
        const bool wasOpen = iSessions[i].iOpen;
        iSessions[i] = TSession{};
        if (wasOpen && iServices[iKindOrder[i]]) iServices[iKindOrder[i]]->OnSessionChanged(false);
    }
    ClearKinds();
    const COstragArg* result = aReply.FindByKey(6);
    const COstragArg* token = result ? result->FindByKey(18) : nullptr;
    if (!token || token->Type() != COstragArg::EBuffer || token->Count() < 8) return;
    Tbuf<16> tokenKey;
    iHost.ProvisionedKey(MServicesHost::EKeyBackEndToken, tokenKey);
    uint8_t plain[8];
    std::memcpy(plain, token->Data(), 8);
    const int32_t deciphered = tokenKey.ByteLength() && DecipherWithKey(plain, 8, tokenKey.Ptr(), tokenKey.ByteLength());
    std::memset(tokenKey.Ptr(), 0, size_t(tokenKey.ByteLength()));
    if (!deciphered) return;
    std::memcpy(iToken, plain, 8);
    TByteBuffer text;
    text.Append(iToken, 8);
    TByteBuffer logon;
    if (CPXRuzevuManager* identity = Identity()) identity->SessionKey().BuildBody(30, logon);
    text.Append(logon.Data(), logon.Length());
    int32_t length = text.Length() < KCipherKeySize ? text.Length() : KCipherKeySize;
    iCipherKey.CopyBytes(text.Data(), length);
    while (iCipherKey.ByteLength() % 8) iCipherKey.AppendChar('\t');
    std::memset(plain, 0, sizeof plain);
    std::memset(text.Data(), 0, size_t(text.Length()));
    iLoginAttempts = 0;
    iLastLoginAttempt = 0;
    iSessionEstablished = true;
}

void CAmbroskServicesManager::ApplySession(CAmbroskRequest& aRequest) {
    if (aRequest.iRole != CAmbroskRequest::EOpenSession && aRequest.iRole != CAmbroskRequest::ECloseSession) return;
    const int32_t slot = KindSlot(aRequest.iKind, false);
    if (slot < 0) return;
    const bool open = aRequest.iRole == CAmbroskRequest::EOpenSession;
    TSession& session = iSessions[slot];
    if (session.iOpen == open) return;
    session.iOpen = open;
    if (!open) session.iLastAttempt = 0;
    if (CAmbroskService* service = Service(aRequest.iKind)) service->OnSessionChanged(open);
}

bool CAmbroskServicesManager::OnReply(CAmbroskRequest& aRequest, const COstragArg& aReply, int32_t& aStatus) {
    iLastReplyTime = TickCountMs();
    const COstragArg* type = aReply.FindByKey(1);
    if (type && type->IsInteger() && type->Int64Value() == 3) {
        ApplyLogin(aReply);
        if (!iSessionEstablished) aStatus = ERequestServerError;
        return true;
    }
    if (type && type->IsInteger() && type->Int64Value() == 1) {
        aRequest.iAccepted = true;
        ApplySession(aRequest);
        return true;
    }
    return false;
}

void CAmbroskServicesManager::ResetSession(bool aFull) {
    iRegistered = false;
    iSessionEstablished = false;
    if (aFull) {
        iLastLoginAttempt = 0;
        iLastDirectoryAttempt = 0;
    }
    std::memset(iToken, 0, sizeof iToken);
    // Before any login the arguments travel under the pre-login key.
    iHost.ProvisionedKey(MServicesHost::EKeyBackEndPreLogin, iCipherKey);
    ClearKinds();
    for (int32_t i = iHandlerCount - 1; i >= 0; --i) {
        if (i >= iHandlerCount) continue;
        CAmbroskServiceRequestHandler* handler = iHandlers[i];
        if (handler && handler->IsActive()) handler->Cancel();
    }
}

void CAmbroskServicesManager::AddHandler(CAmbroskServiceRequestHandler* aHandler) {
    if (iHandlerCount >= KMaxHandlers) return;
    for (int32_t i = iHandlerCount; i > 0; --i) iHandlers[i] = iHandlers[i - 1];
    iHandlers[0] = aHandler;
    ++iHandlerCount;
}

void CAmbroskServicesManager::RemoveHandler(CAmbroskServiceRequestHandler* aHandler) {
    for (int32_t i = 0; i < iHandlerCount; ++i) {
        if (iHandlers[i] != aHandler) continue;
        for (int32_t j = i + 1; j < iHandlerCount; ++j) iHandlers[j - 1] = iHandlers[j];
        iHandlers[--iHandlerCount] = nullptr;
        return;
    }
}

void CAmbroskServicesManager::OnMessage(int32_t /*aType*/, int32_t /*aKind*/, const COstragArg& aResult,
                                        bool& /*aContinue*/) {
    iQueue.Release(aResult);
}

// ---- the session keeper -------------------------------------------------------------------------

CDravikManager::CDravikManager(CConnectionServiceRegistry* aRegistry, CAmbroskServicesManager& aManager)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iManager(aManager) {
    if (!aManager.Host().IsFeatureEnabled(KFeatureBackEndTraffic)) return;
    iHandler = new CAmbroskServiceRequestHandler(aManager);
    iHandler->Register(aManager.Host());
    if (aManager.Host().Scheduler()) aManager.Host().Scheduler()->Add(&iBeat);
    iBeat.After(0);
}

CDravikManager::~CDravikManager() {
    if (iBeat.iScheduler) iBeat.iScheduler->Remove(&iBeat);
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CDravikManager::CBeat::DoCancel() {
    if (iOwner.iHandler && !iOwner.iHandler->IsIdle()) iOwner.iHandler->Reset();
}

void CDravikManager::Beat() {
    iBeat.After(KBeatMs);
    if (!iActive || !iHandler) return;
    if (!iHandler->IsIdle()) {
        iBeat.After(0);
        return;
    }
    bool sent = false;
    if (iToggle) {
        CAmbroskServicesManager::TSession& session = iManager.SessionRecord(KKind);
        const int32_t since = session.iLastAttempt ? int32_t((TickCountMs() - session.iLastAttempt) / 1000) : 86400;
        if (!session.iOpen && since >= iManager.RetryLimit(KKind)) {
            iRequest.iKind = KKind;
            iRequest.SetupOpenSession(iManager, iActive);
            iRequest.iErrorDisplayKind = 2;
            iHandler->SendRequest(iRequest);
            sent = true;
        }
    }
    if (!sent) iManager.IsSessionOpen(6);
    iToggle = !iToggle;
    iBeat.After(KBeatMs);
}
