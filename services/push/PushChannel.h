// The push channel: one long-lived TCP connection to the push server, open
// while some service wants news pushed (traffic, message notifications,
// friends, dynamic safety cameras). Services subscribe and unsubscribe over
// ordinary requests; the server then sends short messages over the
// channel, each led by the push code of its service, and the manager hands
// each message to the observer that registered that code.
//
// Wire protocol (integers little-endian):
//   client -> server  20 bytes: the push id (4 bytes), then the agreed
//                     16-byte text enciphered under the service key
//   server -> client  one byte: 0 accepts, anything else refuses
//   server -> client  frames: a length byte L; L <= 3 is a keep-alive and
//                     nothing follows, else L bytes of message: a 4-byte
//                     push code and the service's payload
// Push code 0 asks for every subscription again, code 1 for the keep-alive
// registration again. The channel is dead when nothing came for the
// keep-alive interval plus 90 s (390 s when the interval exceeds 300).
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"
#include "services/common/ByteBuffer.h"
#include "services/connection/ConnectionObserver.h"
#include "services/request/Request.h"

class CHttpRequestHandler;
class IClientSocket;
class MServicesHost;

class MPushChannelObserver {
public:
    virtual ~MPushChannelObserver() = default;
    virtual void OnChannelUp() = 0;
    virtual void OnChannelDown() = 0;
    // The whole message, push code included.
    virtual void OnPushMessage(const uint8_t* aMessage, int32_t aLength) = 0;
};

// What area a service wants pushed news for.
class MInterestAreaUpdateStrategy {
public:
    virtual ~MInterestAreaUpdateStrategy() = default;
    virtual bool HasArea() = 0;  // there is something to subscribe
    virtual void GetArea(TRect& aOut) = 0;
    virtual bool AreaChanged() = 0;  // the area must be sent again
    virtual void MarkAreaSent() = 0;
};

class CEmptyInterestAreaUpdateStrategy : public MInterestAreaUpdateStrategy {
public:
    bool HasArea() override { return true; }
    void GetArea(TRect& aOut) override { aOut = TRect(0, 0, 0, 0); }
    bool AreaChanged() override { return false; }
    void MarkAreaSent() override {}
};

// An observer's registration: its service, push code, area strategy (the
// manager takes it over) and whether it wants pushed messages.
struct TPushObserverRecord {
    int32_t iService = 0;
    int32_t iPushCode = -1;
    MInterestAreaUpdateStrategy* iStrategy = nullptr;
    bool iPushWanted = false;
};

// A push id reply: an integer push id and an optional integer interval.
class CPIDReplyFormatVerifier : public MReplyFormatVerifier {
public:
    bool Verify(CXMsgReply& aReply) override;
};

// The push socket's framing: a length byte (0 to 3: a keep-alive, nothing
// follows), then a message of that many bytes (its push code first).
class TPushFrameReader {
public:
    enum TTaken : int32_t { EKeepAlive = 0, EGoingOn = 1, EComplete = 2 };
    static constexpr int32_t KMaxFrame = 255;

    // The bytes the reader takes next: 1 for a length byte.
    int32_t Wanted() const { return iInFrame ? iExpected - iReceived : 1; }
    bool InFrame() const { return iInFrame; }
    // Takes at most Wanted() bytes (the rest is not looked at): a keep-alive,
    // a frame begun or going on, or a frame complete (Frame()).
    int32_t Take(const uint8_t* aBytes, int32_t aCount);
    const uint8_t* Frame() const { return iFrame; }
    int32_t FrameLength() const { return iExpected; }

private:
    bool iInFrame = false;
    int32_t iExpected = 0;
    int32_t iReceived = 0;
    uint8_t iFrame[KMaxFrame] = {};
};

class CPushChannel : public CConnectionObserver, public MRequestErrorHandler {
public:
    enum TState : int32_t {
        EClosed = 1, EStart, EAwaitPushId, ERegister, EAwaitRegister, EGetSocket, EAwaitLink, EConnect,
        EAwaitConnect, ESendHello, EAwaitHelloReply, EOpen, EFailed
    };
    enum TClass : int32_t { EClassClosed = 1, EClassConnecting = 2, EClassOpen = 3, EClassFailed = 4 };
    static constexpr int32_t KNone = -1;          // no delay: the manager decides
    static constexpr int32_t KServiceId = 14;
    static constexpr int32_t KPollMs = 250;
    static constexpr int32_t KHelloBytes = 20;
    static constexpr int32_t KHelloWaitMs = 90000;
    static constexpr int32_t KConnectWaitMs = 60000;
    static constexpr int32_t KDefaultInterval = 300;
    static constexpr int32_t KMaxInterval = 300;
    // The text the hello's authenticator enciphers, agreed with the push server.
    static constexpr const char* KHelloText = "NAVPUSH-HELLO-01";
    // What the push id request names for a GPRS link (a deployment value).
    static constexpr const char* KGprsDomain = "apn.navigator.invalid";

    CPushChannel(MServicesHost& aHost, CConnectionObserver& aManager);
    ~CPushChannel() override;

    int32_t State() const { return iState; }
    int32_t Class() const;
    // From closed: state Start.
    void Begin() { iState = EStart; }
    // One run of the state machine: the delay to the next run (KNone: wait
    // for the manager).
    int32_t Step();
    // Cancels a running request, returns the socket: state Closed.
    void Close();
    // Push id and interval forgotten, closed: state Failed.
    void Fail();
    // The last complete message, taken (false when none).
    bool TakeMessage(TByteBuffer& aOut);
    // The keep-alive time out in ms: the interval plus 90 s, at most 390 s.
    int32_t DeadAfterMs() const;
    // When a byte last came (or the hello went), process clock ms.
    int64_t LastReceiveMs() const { return iLastReceive; }
    // The link the channel's requests and socket use.
    CDataConnection* Link() const;

    // Builds the 20-byte hello (false without a push id or service key).
    static bool BuildHello(MServicesHost& aHost, int32_t aPushId, uint8_t aOut[KHelloBytes]);

    // ---- MRequestErrorHandler
    void OnRequestError(int32_t aStatus, const TRequestError& aError) override;

protected:
    const char* ClassName() const override { return "CPushChannel"; }

private:
    bool SendPushIdRequest();
    bool SendRegisterRequest();
    int32_t Read();  // 1 a frame started or went on, 0 nothing or keep-alive, -1 error
    bool PeerClosed();

    MServicesHost& iHost;
    CConnectionObserver& iManager;
    CHttpRequestHandler* iHandler = nullptr;
    CRequest iRequest;
    CPIDReplyFormatVerifier iVerifier;
    IClientSocket* iSocket = nullptr;
    int32_t iState = EClosed;
    int64_t iLastReceive = 0;
    int64_t iConnectStart = 0;
    TPushFrameReader iFramer;
    TByteBuffer iPending;
    bool iHasPending = false;
};

class CPushChannelManager : public CConnectionObserver, public COSALActive, public MRequestErrorHandler {
public:
    static constexpr int32_t KServiceId = 14;
    static constexpr int32_t KEntries = 10;
    static constexpr int32_t KIdleMs = 5000;
    static constexpr int32_t KBusyMs = 250;
    static constexpr int32_t KBlockLinkLost = 2;

    enum TEntryState : int32_t {
        EFree = 0, EToSubscribe = 1, ESubscribeSent = 2, EToUnsubscribe = 3, EUnsubscribeSent = 4,
        EToResubscribe = 5, EResubscribeSent = 6, ESubscribed = 7, EToSubscribeAfterSync = 8,
        ESubscribeAfterSyncSent = 9, ESubscribeFailed = 10, EWaitingForChannel = 11
    };

    struct TObserverInfo {
        int32_t iState = EFree;
        MPushChannelObserver* iObserver = nullptr;
        int32_t iService = 0;
        int32_t iPushCode = -1;
        bool iPushWanted = false;
        MInterestAreaUpdateStrategy* iStrategy = nullptr;
    };

    CPushChannelManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost);
    ~CPushChannelManager() override;

    void Start() override;
    void Stop() override;

    // 1 when the service is already subscribed and the channel is open (for
    // an observer already in the table: when the channel is open).
    int32_t AddObserver(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord);
    // The new wanted value (1 wanted, 2 not).
    int32_t RemoveObserver(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord);
    void RemoveService(int32_t aService);
    void SetBlock(int32_t aBits);
    void ClearBlock(int32_t aBits);

    int32_t Wanted() const;
    int32_t BlockFlags() const { return iBlock; }
    CPushChannel& Channel() { return iChannel; }
    const TObserverInfo& Entry(int32_t aIndex) const { return iEntries[aIndex]; }
    int32_t PendingCount() const;

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CPushChannelManager"); }
    void DoCancel() override {}
    void RunL() override;

    // ---- CConnectionObserver (each also forwarded to the channel)
    void OnConnectionAvailable(CDataConnection* aLink) override;
    void OnConnectionOpened(CDataConnection* aLink) override;
    void OnConnectionClosed(CDataConnection* aLink) override;
    void OnConnectionLost(CDataConnection* aLink) override;
    void ReleaseConnection(CDataConnection* aLink) override;

    // ---- MRequestErrorHandler (the subscription requests)
    void OnRequestError(int32_t aStatus, const TRequestError& aError) override;

protected:
    const char* ClassName() const override { return "CPushChannelManager"; }

private:
    static constexpr int32_t KKeepAliveMarker = -2;
    static constexpr int32_t KNothing = -1;

    int32_t ChannelStep();
    int32_t ObserverStep();
    void Dispatch(const uint8_t* aMessage, int32_t aLength);
    void Resynchronise();
    int32_t AddEntry(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord, bool aResync);
    void FreeEntry(TObserverInfo& aEntry);
    bool Subscribe(int32_t aIndex);
    bool Unsubscribe(int32_t aIndex);
    bool SendKeepAlive();
    void CancelInFlight();
    bool IsSubscribed(int32_t aService) const;
    void SetSubscribed(int32_t aService, bool aFlag);
    CDataConnection* Link() const;

    MServicesHost& iHost;
    CPushChannel iChannel;
    CHttpRequestHandler* iHandler = nullptr;
    CRequest iRequest;
    TObserverInfo iEntries[KEntries];
    int32_t iBlock = 0;
    int32_t iInFlight = KNothing;
    bool iRefreshAsked = false;
    int32_t iLastClass = CPushChannel::EClassClosed;
    int32_t iStarted = 0;
};
