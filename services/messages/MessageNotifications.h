// The message notifications: the online message service keeps a mailbox
// of short texts for the device; this manager fetches what is new (service
// 13, "mr"/"gnm") and files it in the message box, wakes the unit, notes
// user activity and plays the notification sound. It learns that
// something waits in three ways: the server pushes a message with push
// code 30, a data link becomes active, or (in the periodic variant) ten
// minutes pass without push. Fetches queue up (16 triggers) and run one
// after another.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "services/connection/ConnectionObserver.h"
#include "services/push/PushChannel.h"
#include "services/request/Request.h"

class CHttpRequestHandler;
class CMessageNotificationManager;
class CXMsgReply;
class TXMsgArgument;
class MServicesHost;

// A message reply: argument 0 a table without rows or of more than one column.
class CFetchMessagesReplyFormatVerifier : public MReplyFormatVerifier {
public:
    bool Verify(CXMsgReply& aReply) override;
};

class CMessageNotificationManager : public CConnectionObserver {
public:
    static constexpr int32_t KServiceId = 13;
    static constexpr int32_t KPushCode = 30;
    static constexpr int32_t KIntervalMs = 600000;
    static constexpr int32_t KTriggers = 16;
    static constexpr int32_t KTriggerSize = 256;

    // Periodic polling while push is not active (CScheduler).
    class CScheduler : public COSALActive {
    public:
        explicit CScheduler(CMessageNotificationManager& aManager) : iManager(aManager) {}
        Tptr Name() const override { return Tptr("CScheduler"); }
        void DoCancel() override {}
        void RunL() override;
        void StartNow();  // due at once, last run now
        void StopIt();
        int64_t iLastRun = 0;
        bool iDueAtOnce = false;

    private:
        CMessageNotificationManager& iManager;
    };

    // The manager's push observer.
    class CMessageNotificationObserver : public MPushChannelObserver {
    public:
        explicit CMessageNotificationObserver(CMessageNotificationManager& aManager) : iManager(aManager) {}
        void OnChannelUp() override;
        void OnChannelDown() override;
        void OnPushMessage(const uint8_t* aMessage, int32_t aLength) override;

    private:
        CMessageNotificationManager& iManager;
    };

    // Runs the queued fetches, one after another.
    class CMessageActiveHandler : public CConnectionObserver, public COSALActive {
    public:
        enum TStep : int32_t { ERefused = 0, EStarted = 1, EWaitTick = 2, EReadyToSend = 3, EWaitReply = 4, EStopped = 5 };
        explicit CMessageActiveHandler(CMessageNotificationManager& aManager);
        ~CMessageActiveHandler() override;
        // 0 when the queue is full, else 1.
        int32_t QueueFetch(const Tdes& aTrigger);
        void StartIt();
        void StopIt();
        bool IsStarted() const { return iInScheduler; }
        int32_t Step() const { return iStep; }
        int32_t QueuedCount() const { return iCount; }
        const Tdes& CurrentTrigger() const { return iCurrent; }

        Tptr Name() const override { return Tptr("CMessageActiveHandler"); }
        void DoCancel() override;
        void RunL() override;

        void OnConnectionClosed(CDataConnection* aLink) override;
        void OnConnectionLost(CDataConnection* aLink) override;
        void ReleaseConnection(CDataConnection* aLink) override;

    protected:
        const char* ClassName() const override { return "CMessageActiveHandler"; }

    private:
        bool NextTrigger();

        CMessageNotificationManager& iManager;
        CRequest iRequest;
        CFetchMessagesReplyFormatVerifier iVerifier;
        int32_t iStep = EStopped;
        int64_t iTickNoted = 0;
        Tbuf<KTriggerSize> iQueue[KTriggers];
        int32_t iHead = 0;
        int32_t iTail = 0;
        int32_t iCount = 0;
        Tbuf<KTriggerSize> iCurrent;
        bool iInScheduler = false;
    };

    CMessageNotificationManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost, bool aPeriodic,
                                bool aWaitForReply, bool aFetchOnLink);
    ~CMessageNotificationManager() override;

    // A fetch now (the menu command that checks for messages).
    void FetchNow() { OnPushMessage(nullptr, 0); }

    virtual void BuildFetchRequest(CRequest& aRequest, const Tdes& aTrigger);
    virtual void OnFetchReply(CXMsgReply& aReply) = 0;
    virtual int32_t RegisterPush() = 0;
    virtual void UnregisterPush() = 0;
    virtual void OnPushMessage(const uint8_t* aMessage, int32_t aLength) = 0;
    virtual void OnPushLost() {}
    virtual void OnFetchStarted() {}
    virtual void OnFetchStopped() {}

    bool IsPushActive() const { return iPushActive; }
    int32_t HoldCount() const { return iHoldCount; }
    CMessageActiveHandler& FetchHandler() { return *iFetchHandler; }
    CHttpRequestHandler* RequestHandler() { return iRequestHandler; }
    MServicesHost& Host() { return iHost; }
    bool WaitsForReply() const { return iWaitForReply; }

    void OnConnectionAvailable(CDataConnection* aLink) override;
    void OnConnectionOpened(CDataConnection* aLink) override;
    void OnConnectionClosed(CDataConnection* aLink) override;
    void OnConnectionLost(CDataConnection* aLink) override;
    void ReleaseConnection(CDataConnection* aLink) override;

protected:
    const char* ClassName() const override { return "CMessageNotificationManager"; }
    void ReleaseHold();

    MServicesHost& iHost;
    int32_t iHoldCount = 0;
    bool iClosed = false;
    bool iPeriodic;
    bool iWaitForReply;
    bool iFetchOnLink;
    bool iPushActive = false;
    CHttpRequestHandler* iRequestHandler = nullptr;
    CMessageNotificationObserver iPushObserver{*this};
    CMessageActiveHandler* iFetchHandler = nullptr;
    CScheduler* iScheduler = nullptr;
};

// The variant the device runs: no periodic polling, each fetch waits for
// its reply, a fetch on every link; registers with the push channel at
// construction.
class CSMSMessageNotificationManager : public CMessageNotificationManager {
public:
    static constexpr int32_t KFeatureForce = 9;
    static constexpr int32_t KFeatureTestIdentity = 183;
    static constexpr int32_t KFeatureDuplicates = 30;
    static constexpr int32_t KFeaturePhone = 67;
    static constexpr int32_t KFeatureNotification = 8;
    static constexpr int32_t KFeatureMessageBoxes = 115;
    static constexpr int32_t KSoundFile = 51;

    CSMSMessageNotificationManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost,
                                   CPushChannelManager* aPush);
    ~CSMSMessageNotificationManager() override;

    void OnFetchReply(CXMsgReply& aReply) override;
    int32_t RegisterPush() override;
    void UnregisterPush() override;
    void OnPushMessage(const uint8_t* aMessage, int32_t aLength) override;
    void OnFetchStarted() override;

private:
    void Store(CXMsgReply& aReply, TXMsgArgument& aTable, int32_t aRow, const Tdes& aText, int32_t aMetaRow);
    void PlaySound();

    CPushChannelManager* iPush;
};
