// The client's standing with the back end: whether the back end's own
// directory address is known, whether a login gave a session token, which
// kinds have an open session and when each was last tried, the cipher keys
// derived from the token, the feature clients registered by kind, the
// back-end request handlers in existence, and the queue through which
// unsolicited server messages reach their observers. It embeds the request
// executor. Directory attempts are at least 30 s apart; at most 2 logins
// go out in 120 s.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/connection/ConnectionObserver.h"
#include "services/tagged/OstragArg.h"

class CAmbroskServiceRequestHandler;
class CPXRuzevuManager;
class MServicesHost;

// A back-end feature client's side: told when its kind's session opens or
// closes, and what its session needs.
class CAmbroskService {
public:
    virtual ~CAmbroskService() = default;
    virtual void OnSessionChanged(bool aOpen) = 0;
    virtual int32_t RetryLimitSeconds() { return 120; }
    virtual bool HasSessionOption() { return false; }
    virtual int32_t SessionOption() { return 0; }
};

class CAmbroskAsyncQueueObserver {
public:
    virtual ~CAmbroskAsyncQueueObserver() = default;
    // A server message: its type, the kind its result names, the result
    // table; clearing aContinue keeps it from the observers after this one.
    // An observer keeps the result until it releases it.
    virtual void OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& aContinue) = 0;
};

// Unsolicited server messages: at most 64 held, at most 100 observers.
class CAmbroskAsyncQueue {
public:
    static constexpr int32_t KMaxObservers = 100;
    static constexpr int32_t KMaxHeld = 64;

    CAmbroskAsyncQueue() = default;
    ~CAmbroskAsyncQueue() { Clear(); }
    CAmbroskAsyncQueue(const CAmbroskAsyncQueue&) = delete;
    CAmbroskAsyncQueue& operator=(const CAmbroskAsyncQueue&) = delete;

    bool AddObserver(CAmbroskAsyncQueueObserver* aObserver);
    bool RemoveObserver(CAmbroskAsyncQueueObserver* aObserver);
    // Takes the message over: held and handed to the observers, or deleted
    // when it has at most one item, no type or no result, or 64 are held.
    void Deliver(COstragMsg* aMessage);
    // True when a held message has that result (one reference less).
    bool Release(const COstragArg& aResult);
    void Clear();
    int32_t HeldCount() const { return iHeldCount; }
    int32_t ObserverCount() const { return iObserverCount; }

private:
    CAmbroskAsyncQueueObserver* iObservers[KMaxObservers] = {};
    int32_t iObserverCount = 0;
    COstragMsg* iHeld[KMaxHeld] = {};
    uint8_t iReferences[KMaxHeld] = {};
    int32_t iHeldCount = 0;
};

class CAmbroskServicesManager : public CAmbroskAsyncQueueObserver {
public:
    static constexpr int32_t KKinds = 9;
    static constexpr int64_t KDirectoryRetryMs = 30000;
    static constexpr int32_t KMaxLogins = 2;
    static constexpr int64_t KLoginWindowMs = 120000;
    static constexpr int32_t KCipherKeySize = 56;
    static constexpr int32_t KDefaultRetrySeconds = 120;

    struct TSession {
        bool iOpen = false;
        int64_t iLastAttempt = 0;  // 0 for never
    };

    explicit CAmbroskServicesManager(MServicesHost& aHost);
    ~CAmbroskServicesManager() override;

    MServicesHost& Host() { return iHost; }
    CPXRuzevuManager* Identity();
    CAmbroskRequestsExecutor& Executor() { return iExecutor; }
    CAmbroskAsyncQueue& MessageQueue() { return iQueue; }

    // ---- services and sessions
    void RegisterService(int32_t aKind, CAmbroskService* aService);
    void UnregisterService(int32_t aKind);
    CAmbroskService* Service(int32_t aKind) const;
    TSession& SessionRecord(int32_t aKind);
    bool IsSessionOpen(int32_t aKind);
    int32_t RetryLimit(int32_t aKind) const;
    int64_t LastReplyTime() const { return iLastReplyTime; }

    // ---- standing
    bool IsRegistered() const { return iRegistered; }
    bool MayRequestDirectory() const;
    bool HasSessionToken() const { return iSessionEstablished; }
    bool MayLogIn();
    int32_t LoginAttempts() const { return iLoginAttempts; }
    void SetDirectoryText(const Tdes& aText);
    const Tdes& DirectoryText() const { return iDirectoryText; }
    const Tdes& UserIdText();
    void RecordAttempt(const CAmbroskRequest& aRequest);
    // Looks at a reply that passed the check: true when it was consumed.
    bool OnReply(CAmbroskRequest& aRequest, const COstragArg& aReply, int32_t& aStatus);
    void ResetSession(bool aFull);
    void ResetAll() { ResetSession(true); }
    // Blowfish over zero-padded blocks, the raw cipher appended: 1, or 0 without a key.
    int32_t EncipherForSession(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength);
    int32_t EncipherForLogin(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength);
    // The key that enciphers the arguments of a request of that role.
    void CipherKey(bool aLogin, Tdes& aOut);

    // ---- handlers
    void AddHandler(CAmbroskServiceRequestHandler* aHandler);
    void RemoveHandler(CAmbroskServiceRequestHandler* aHandler);
    int32_t HandlerCount() const { return iHandlerCount; }

    // ---- CAmbroskAsyncQueueObserver: releases every message at once
    void OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& aContinue) override;

private:
    void ApplyLogin(const COstragArg& aReply);
    void ApplySession(CAmbroskRequest& aRequest);
    int32_t KindSlot(int32_t aKind, bool aRegister);
    void ClearKinds();

    static constexpr int32_t KMaxHandlers = 64;

    MServicesHost& iHost;
    int64_t iLastReplyTime = 0;
    Tbuf<81> iUserId;
    CAmbroskServiceRequestHandler* iHandlers[KMaxHandlers] = {};
    int32_t iHandlerCount = 0;
    CAmbroskRequestsExecutor iExecutor;
    bool iRegistered = false;
    Tbuf<256> iDirectoryText;
    bool iSessionEstablished = false;
    uint16_t iLoginAttempts = 0;
    int64_t iLastLoginAttempt = 0;
    int64_t iLastDirectoryAttempt = 0;
    uint8_t iToken[8] = {};
    Tbuf<KCipherKeySize + 1> iCipherKey;
    CAmbroskAsyncQueue iQueue;
    int32_t iKindOrder[KKinds] = {};
    TSession iSessions[KKinds];
    int32_t iKindCount = 0;
    TSession iClosedRecord;
    CAmbroskService* iServices[KKinds] = {};
};

// Keeps the session of kind 2 open: every second run of a 5,000 ms beat it
// opens the session when it is closed and its retry limit has passed.
class CDravikManager : public CConnectionObserver {
public:
    static constexpr int32_t KServiceId = 30;
    static constexpr int32_t KKind = 2;
    static constexpr int32_t KBeatMs = 5000;
    static constexpr int32_t KFeatureBackEndTraffic = 23;

    CDravikManager(CConnectionServiceRegistry* aRegistry, CAmbroskServicesManager& aManager);
    ~CDravikManager() override;

    void Beat();  // one run
    CAmbroskServiceRequestHandler* Handler() { return iHandler; }

protected:
    const char* ClassName() const override { return "CDravikManager"; }

private:
    class CBeat : public COSALActive {
    public:
        explicit CBeat(CDravikManager& aOwner) : iOwner(aOwner) {}
        Tptr Name() const override { return Tptr("CDravikManager"); }
        void DoCancel() override;
        void RunL() override { iOwner.Beat(); }

    private:
        CDravikManager& iOwner;
    };

    CAmbroskServicesManager& iManager;
    CBeat iBeat{*this};
    CAmbroskRequest iRequest;
    CAmbroskServiceRequestHandler* iHandler = nullptr;
    bool iToggle = false;
};
