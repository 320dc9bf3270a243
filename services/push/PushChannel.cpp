/*
 * Keeps a socket open to the push router and keeps the server's subscriptions in line with a table
 * of local observers. Each RunL of the manager makes one ChannelStep, which moves the channel's
 * state machine on, and one ObserverStep, which has at most one request under way; the shorter
 * delay sets the next run. Received bytes pass through the frame reader into iPending, and
 * Dispatch hands the message to the observer with its push code. Channel and manager share the
 * push id and interval kept by the identity manager, and the channel uses the manager's link when
 * it has none.
 */
#include "services/push/PushChannel.h"

#include <cstring>

#include "foundation/net/Socket.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/directory/ServiceDiscovery.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestEncoding.h"
#include "services/request/RequestHandler.h"
#include "services/transfer/InternetConnectionManager.h"
#include "services/xmsg/XMsgReply.h"

namespace {

constexpr int32_t KFeaturePhone = 67;

// Lowest byte first: 01 02 00 00 gives 513. The shifts are done unsigned because a top byte of 128
// or more would not fit a signed value. The caller must have four bytes.
int32_t ReadLe32(const uint8_t* aBytes) {
    return int32_t(uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 |
                   uint32_t(aBytes[3]) << 24);
}

bool IsGprsLink(CDataConnection* aLink) {
    const int32_t type = aLink ? aLink->GetType() : 0;
    return type >= 7 && type <= 10;
}

} // namespace

// Step reads argument 0 of the push id reply without checking it again, so this test is what makes
// that possible. The second argument, the interval, may be missing.
bool CPIDReplyFormatVerifier::Verify(CXMsgReply& aReply) {
    if (aReply.GetArgumentCount() < 1 || aReply.GetArgument(0)->GetType() != TXMsgArgument::EInteger) return false;
    return aReply.GetArgumentCount() < 2 || aReply.GetArgument(1)->GetType() == TXMsgArgument::EInteger;
}

// ---- the channel ------------------------------------------------------------------------

CPushChannel::CPushChannel(MServicesHost& aHost, CConnectionObserver& aManager)
    : CConnectionObserver(nullptr, KOnlineClass, KServiceId), iHost(aHost), iManager(aManager) {}

CPushChannel::~CPushChannel() {
    // Stops a request still under way and gives the socket back before the handler is deleted.
    Close();
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

// Folds the many states into the four that the manager acts on; whatever is not closed, open or
// failed counts as connecting.
int32_t CPushChannel::Class() const {
    switch (iState) {
    case EClosed: return EClassClosed;
    case EOpen: return EClassOpen;
    case EFailed: return EClassFailed;
    default: return EClassConnecting;
    }
}

CDataConnection* CPushChannel::Link() const { return iActive ? iActive : iManager.ActiveConnection(); }

int32_t CPushChannel::DeadAfterMs() const {
    CPXRuzevuManager* identity = iHost.Identity();
    const int32_t interval = identity ? identity->PushData().iInterval : 0;
    // The interval is in seconds, with 90 more as grace: 60 gives 150000 ms. Above the limit the
    // result stays at 390000, the value for 300 seconds. Without an identity manager the interval
    // is 0 and the wait 90000 ms.
    return interval > KMaxInterval ? 390000 : (interval + 90) * 1000;
}

// Writes 20 bytes: the push id, lowest byte first, then 16 bytes of KHelloText enciphered with the
// service key. An id of 0x01020304 starts the hello with 04 03 02 01. On failure aOut is left
// untouched.
bool CPushChannel::BuildHello(MServicesHost& aHost, int32_t aPushId, uint8_t aOut[KHelloBytes]) {
    CPXRuzevuManager* identity = aHost.Identity();
    if (!identity || aPushId == 0) return false;
    Tbuf<16> key(identity->ServiceKey(KServiceId));
    identity->DecodeStoredText(key);
    if (!key.ByteLength()) return false;
    // A shorter text is padded with zero bytes and a longer one cut, so the cipher input is always
    // 16 bytes.
    uint8_t text[16] = {};
    std::memcpy(text, KHelloText, std::strlen(KHelloText) < 16 ? std::strlen(KHelloText) : 16);
    TByteBuffer cipher;
    const int32_t done = EncipherWithKey(cipher, text, 16, key.Ptr(), key.ByteLength(), false);
    // Wiped before the result is tested, so the decoded key is cleared on the failing path as
    // well.
    std::memset(key.Ptr(), 0, size_t(key.ByteLength()));
    if (!done || cipher.Length() != 16) return false;
    const uint32_t id = uint32_t(aPushId);
    for (int32_t i = 0; i < 4; ++i) aOut[i] = uint8_t(id >> (8 * i));
    std::memcpy(aOut + 4, cipher.Data(), 16);
    return true;
}

bool CPushChannel::SendPushIdRequest() {
    CDataConnection* link = Link();
    if (!link) return false;
    // Created once and kept: SendRegisterRequest uses the same handler and refuses to run without
    // it.
    if (!iHandler) {
        iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
        if (!iHandler) return false;
        iHandler->Register(iHost);
    }
    iRequest.Setup(link, KServiceId, CRequest::ETypeServiceQuery, "pr", "gpid");
    Tbuf<64> text;
    // A GPRS link sends the fixed domain. For a Bluetooth phone PhonePushText fills the text as
    // part of the condition, which is why that branch is empty. Other links, or a phone without a
    // text, send a dash.
    if (IsGprsLink(link)) {
        text.CopyZ(KGprsDomain);
    } else if (link->GetType() == ELinkBluetoothPhone && iHost.IsFeatureEnabled(KFeaturePhone) &&
               iHost.PhonePushText(text)) {
    } else {
        text.CopyZ("-");
    }
    iRequest.AddStringArgument("p", text);
    iRequest.iErrorDisplayKind = 2;
    iRequest.iVerifier = &iVerifier;
    // Set again for each request, because Close takes it away when it stops one.
    iRequest.iErrorHandler = this;
    return iHandler->SendRequest(iRequest) == 1;
}

bool CPushChannel::SendRegisterRequest() {
    CDataConnection* link = Link();
    CPXRuzevuManager* identity = iHost.Identity();
    if (!link || !iHandler || !identity) return false;
    iRequest.Setup(link, KServiceId, CRequest::ETypeServiceQuery, "rr", "skaip");
    iRequest.AddIntegerArgument(identity->PushData().iPushId);
    const int32_t interval = identity->PushData().iInterval;
    // Sends the smaller of the stored interval and the limit, matching the limit that DeadAfterMs
    // applies to the waiting time.
    iRequest.AddIntegerArgument(interval < KMaxInterval ? interval : KMaxInterval);
    iRequest.iErrorDisplayKind = 2;
    iRequest.iErrorHandler = this;
    return iHandler->SendRequest(iRequest) == 1;
}

void CPushChannel::OnRequestError(int32_t /*aStatus*/, const TRequestError& /*aError*/) {
    // The push id or the keep-alive registration failed.
    if (iState == EAwaitPushId || iState == EAwaitRegister) Fail();
}

void CPushChannel::Close() {
    if (iHandler && !iHandler->IsIdle()) {
        // The request's own failure must not fail the channel now.
        iRequest.iErrorHandler = nullptr;
        iHandler->Reset();
    }
    if (iSocket) {
        // The socket is on loan from the pool, so it is closed and handed back, not deleted.
        // Clearing the pointer lets Close be called again without returning it twice.
        iSocket->Close();
        CInternetConnectionManager* pool = iHost.ConnectionManager();
        if (pool) pool->ReturnSocket(iSocket);
        iSocket = nullptr;
    }
    // Drops a half-read frame, whose remainder will not arrive on the next connection. A complete
    // message in iPending is kept and can still be taken.
    iFramer = TPushFrameReader();
    iState = EClosed;
}

void CPushChannel::Fail() {
    if (CPXRuzevuManager* identity = iHost.Identity()) identity->Reset(CPXRuzevuManager::KResetPushData);
    Close();
    // Must follow Close, which sets EClosed. The difference counts: ChannelStep starts a closed
    // channel again by itself, while a failed one rests until it is closed, because it is no
    // longer wanted or because another link became active.
    iState = EFailed;
}

// There is room for one message. The manager empties it after each Step, before the next frame can
// be completed.
bool CPushChannel::TakeMessage(TByteBuffer& aOut) {
    if (!iHasPending) return false;
    aOut = static_cast<TByteBuffer&&>(iPending);
    iHasPending = false;
    return true;
}

// A socket that is readable but has no bytes to read has reached the end of its stream; the wait
// of 0 only asks and does not block.
bool CPushChannel::PeerClosed() { return iSocket && iSocket->Available() == 0 && iSocket->WaitReadable(0) > 0; }

// A frame is one length byte followed by that many bytes. Length 6 first gives EGoingOn; four
// bytes then give EGoingOn and two more EComplete. Outside a frame only the first byte is looked
// at, so the caller must then pass one at a time.
int32_t TPushFrameReader::Take(const uint8_t* aBytes, int32_t aCount) {
    if (aCount <= 0) return iInFrame ? EGoingOn : EKeepAlive;
    if (!iInFrame) {
        const int32_t length = aBytes[0];
        // A message starts with a four-byte code, so a length of 3 or less cannot announce one and
        // serves as a keep-alive with no bytes to follow.
        if (length <= 3) return EKeepAlive;
        iInFrame = true;
        iExpected = length;
        iReceived = 0;
        return EGoingOn;
    }
    // Limits the copy to what the frame still lacks; bytes beyond that are not kept.
    const int32_t take = aCount < iExpected - iReceived ? aCount : iExpected - iReceived;
    std::memcpy(iFrame + iReceived, aBytes, size_t(take));
    iReceived += take;
    if (iReceived < iExpected) return EGoingOn;
    iInFrame = false;
    return EComplete;
}

// Returns -1 when the connection is gone, 0 when there is nothing more to do now, and 1 when the
// caller should read again at once.
int32_t CPushChannel::Read() {
    const int32_t waiting = iSocket ? iSocket->Available() : -1;
    if (waiting < 0) return -1;
    if (waiting == 0) return PeerClosed() ? -1 : 0;
    // Noted before Take, which changes whether the reader is inside a frame.
    const bool lengthByte = !iFramer.InFrame();
    uint8_t bytes[TPushFrameReader::KMaxFrame];
    const int32_t got = iSocket->Receive(reinterpret_cast<char*>(bytes), iFramer.Wanted());
    if (got < 0 || (lengthByte && got != 1)) return -1;
    // Any received byte, a keep-alive included, puts off the moment at which Step considers the
    // connection dead.
    if (got > 0) iLastReceive = TickCountMs();
    const int32_t taken = iFramer.Take(bytes, got);
    if (taken == TPushFrameReader::EComplete) {
        iPending.Clear();
        // If the copy fails the frame is lost, but reading goes on with the next one.
        if (iPending.Append(iFramer.Frame(), iFramer.FrameLength())) iHasPending = true;
    }
    return taken == TPushFrameReader::EKeepAlive ? 0 : 1;
}

// Handles one state per call and returns the delay in milliseconds before the next: 0 for at once,
// KPollMs while something is awaited, KNone when the channel asks for no particular time.
int32_t CPushChannel::Step() {
    CPXRuzevuManager* identity = iHost.Identity();
    CPushChannelData* data = identity ? &identity->PushData() : nullptr;
    switch (iState) {
    case EStart:
        // With a push id kept from before, both the id request and the registration are skipped.
        if (data && data->iPushId != 0) {
            iState = EGetSocket;
            return 0;
        }
        // The state stays EStart, so a request that could not be sent is tried again on a later
        // run.
        if (!SendPushIdRequest()) return KNone;
        iState = EAwaitPushId;
        return KPollMs;
    case EAwaitPushId: {
        if (!iHandler || !iHandler->IsIdle()) return KPollMs;
        // Idle with ERequestRunning is the sign of success; any other status, or a missing reply,
        // fails the channel.
        if (iHandler->Status() != ERequestRunning || !iHandler->Reply() || !data) {
            if (iState == EAwaitPushId) Fail();
            return KNone;
        }
        // Taking the reply makes it this method's to delete, which is done once both numbers are
        // copied out.
        CXMsgReply* reply = iHandler->TakeReply();
        data->iPushId = reply->GetArgument(0)->GetInt();
        data->iInterval = reply->GetArgumentCount() >= 2 ? reply->GetArgument(1)->GetInt() : KDefaultInterval;
        delete reply;
        iState = ERegister;
        return 0;
    }
    case ERegister:
        // A zero push id or interval from the server is refused here instead of being registered.
        if (!data || data->iPushId == 0 || data->iInterval == 0 || !SendRegisterRequest()) {
            Fail();
            return KNone;
        }
        iState = EAwaitRegister;
        return KPollMs;
    case EAwaitRegister:
        if (!iHandler || !iHandler->IsIdle()) return KPollMs;
        if (iHandler->Status() != ERequestRunning) {
            if (iState == EAwaitRegister) Fail();
            return KNone;
        }
        // Success is all that counts; the reply is freed unread so that it does not stay in the
        // handler.
        delete iHandler->TakeReply();
        iState = EGetSocket;
        return 0;
    case EGetSocket: {
        CInternetConnectionManager* pool = iHost.ConnectionManager();
        iSocket = pool ? pool->LendSocket(Link()) : nullptr;
        if (!iSocket) {
            Fail();
            return KNone;
        }
        iState = EAwaitLink;
        return 0;
    }
    case EAwaitLink: {
        const int32_t state = Link() ? Link()->LinkState() : ELinkInvalid;
        // The borrowed socket has to wait for its link. Setup and opening are polled, an open link
        // goes on to connect, and a link that is inactive, closing or closed fails the channel.
        // Any other state leaves the channel waiting here.
        if (state == ELinkSetup || state == ELinkOpening) return KPollMs;
        if (state == ELinkOpened) {
            iState = EConnect;
            return 0;
        }
        if (state == ELinkInactive || state == ELinkClosing || state == ELinkClosed) Fail();
        return KNone;
    }
    case EConnect: {
        Tbuf<66> host;
        int32_t port = 0;
        if (!data || !data->GetRouter(host, port)) {
            Fail();
            return KNone;
        }
        char name[68];
        host.CopyToBuffer(name, sizeof name);
        const int32_t result = iSocket->Connect(name, port, 0);
        // The connect does not block: a call still in progress is as good as a finished one, and
        // EAwaitConnect finds out how it ends.
        if (result == 0 || iSocket->Error() == IClientSocket::EInProgress) {
            iConnectStart = TickCountMs();
            iState = EAwaitConnect;
            return KPollMs;
        }
        Fail();
        return KNone;
    }
    case EAwaitConnect: {
        const int32_t state = iSocket->State();
        if (state == IClientSocket::EConnected) {
            iState = ESendHello;
            return 0;
        }
        // A connect that neither completes nor fails gives up after a minute.
        if (state == IClientSocket::EConnecting && iSocket->Error() != IClientSocket::EFailed &&
            TickCountMs() - iConnectStart <= KConnectWaitMs)
            return KPollMs;
        Fail();
        return KNone;
    }
    case ESendHello: {
        uint8_t hello[KHelloBytes];
        // Sending fewer than all the bytes counts as failure, since no note is kept of how much
        // went out.
        if (!data || data->iPushId == 0 || !BuildHello(iHost, data->iPushId, hello) ||
            iSocket->Send(reinterpret_cast<const char*>(hello), KHelloBytes) != KHelloBytes) {
            Fail();
            return KNone;
        }
        iState = EAwaitHelloReply;
        // Nothing has been received yet; the time is set so that the wait for the answer is
        // measured from the sending of the hello.
        iLastReceive = TickCountMs();
        return KPollMs;
    }
    case EAwaitHelloReply: {
        const int32_t waiting = iSocket->Available();
        if (waiting > 0) {
            char answer = 1;
            // The answer is a single byte and 0 means accepted. Just one byte is read because
            // frames may follow directly behind it.
            if (iSocket->Receive(&answer, 1) == 1 && answer == 0) {
                iState = EOpen;
                iLastReceive = TickCountMs();
                iFramer = TPushFrameReader();
                return KNone;
            }
            Fail();
            return KNone;
        }
        if (waiting < 0 || PeerClosed() || TickCountMs() - iLastReceive > KHelloWaitMs) {
            Fail();
            return KNone;
        }
        return KPollMs;
    }
    case EOpen: {
        const int32_t read = Read();
        // More may be waiting, so the next run follows at once. A keep-alive gives 0 and lets the
        // channel rest.
        if (read > 0) return 0;
        if (read < 0 || TickCountMs() - iLastReceive > DeadAfterMs()) {
            // Closed and not failed: the push id is kept, and ChannelStep can begin again and go
            // straight to getting a socket.
            Close();
            return KNone;
        }
        return KNone;
    }
    default:
        return KNone;
    }
}

// ---- the manager ------------------------------------------------------------------------

CPushChannelManager::CPushChannelManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost), iChannel(aHost, *this) {}

CPushChannelManager::~CPushChannelManager() {
    // Ends channel, request and scheduling before the entries and the handler that they use are
    // freed.
    Stop();
    for (TObserverInfo& entry : iEntries) FreeEntry(entry);
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CPushChannelManager::Start() {
    if (iStarted) return;
    iStarted = 1;
    if (iScheduler == nullptr && iHost.Scheduler()) iHost.Scheduler()->Add(this);
}

// The entries stay in the table and the server is not told, so subscriptions outlast a Stop.
void CPushChannelManager::Stop() {
    iChannel.Close();
    CancelInFlight();
    if (iScheduler) iScheduler->Remove(this);
    iDueTime = KActiveIdle;
    iStarted = 0;
}

CDataConnection* CPushChannelManager::Link() const { return iActive; }

bool CPushChannelManager::IsSubscribed(int32_t aService) const {
    CPXRuzevuManager* identity = iHost.Identity();
    return identity && identity->IsSubscribed(aService);
}

void CPushChannelManager::SetSubscribed(int32_t aService, bool aFlag) {
    if (CPXRuzevuManager* identity = iHost.Identity()) identity->SetSubscribed(aService, aFlag);
}

// Returns 1 when the channel should be open and 2 when not. The range test relies on the order of
// the entry states, so a state added to that list must be placed with care.
int32_t CPushChannelManager::Wanted() const {
    if (iBlock) return 2;
    for (const TObserverInfo& entry : iEntries)
        if (entry.iState >= EToResubscribe && entry.iState <= ESubscribeAfterSyncSent && entry.iPushWanted) return 1;
    return 2;
}

// Counts entries that still have a request to send; one whose request is under way is no longer
// counted.
int32_t CPushChannelManager::PendingCount() const {
    int32_t pending = 0;
    for (const TObserverInfo& entry : iEntries)
        if (entry.iState == EToSubscribe || entry.iState == EToUnsubscribe || entry.iState == EToResubscribe ||
            entry.iState == EToSubscribeAfterSync)
            ++pending;
    return pending;
}

// The entry owns its strategy, so a strategy that moves elsewhere must not pass through here.
void CPushChannelManager::FreeEntry(TObserverInfo& aEntry) {
    delete aEntry.iStrategy;
    aEntry = TObserverInfo{};
}

int32_t CPushChannelManager::AddEntry(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord,
                                      bool aResync) {
    // Takes over the record's strategy in each case: kept in an entry or deleted. The result is 1
    // when the channel is open and the observer was known already or its service is subscribed,
    // otherwise 0.
    const bool open = iChannel.Class() == CPushChannel::EClassOpen;
    for (TObserverInfo& entry : iEntries) {
        if (entry.iState == EFree || entry.iObserver != aObserver || !aObserver) continue;
        // An observer added again keeps its entry and state. The old strategy is deleted unless
        // the same one is handed in, which would otherwise be freed while in use.
        if (entry.iStrategy != aRecord.iStrategy) delete entry.iStrategy;
        entry.iStrategy = aRecord.iStrategy;
        entry.iPushWanted = aRecord.iPushWanted;
        return open ? 1 : 0;
    }
    for (TObserverInfo& entry : iEntries) {
        if (entry.iState != EFree) continue;
        entry.iObserver = aObserver;
        entry.iService = aRecord.iService;
        entry.iPushCode = aRecord.iPushCode;
        entry.iStrategy = aRecord.iStrategy;
        entry.iPushWanted = aRecord.iPushWanted;
        // The server already knows this subscription, so no request is needed.
        if (IsSubscribed(aRecord.iService)) {
            entry.iState = ESubscribed;
            return open ? 1 : 0;
        }
        // An entry that does not want push cannot open the channel by itself; it waits until
        // ChannelStep sees the channel open and then subscribes.
        if (aRecord.iPushWanted)
            entry.iState = aResync ? EToSubscribeAfterSync : EToSubscribe;
        else
            entry.iState = EWaitingForChannel;
        return 0;
    }
    // A full table takes nothing; the strategy it would have owned goes.
    delete aRecord.iStrategy;
    return 0;
}

int32_t CPushChannelManager::AddObserver(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord) {
    const int32_t result = AddEntry(aObserver, aRecord, false);
    if (iActive) After(0);
    return result;
}

int32_t CPushChannelManager::RemoveObserver(MPushChannelObserver* aObserver, const TPushObserverRecord& aRecord) {
    TObserverInfo* entry = nullptr;
    int32_t index = -1;
    for (int32_t i = 0; i < KEntries; ++i)
        if (iEntries[i].iState != EFree && iEntries[i].iObserver == aObserver) {
            entry = &iEntries[i];
            index = i;
        }
    // The request refers to the entry by index, so it is stopped before the entry is changed or
    // freed.
    if (entry && iInFlight == index) CancelInFlight();
    if (IsSubscribed(aRecord.iService)) {
        // Even without an entry the server must be told, so a free one is borrowed to carry the
        // unsubscription. In a full table none is sent.
        if (!entry) {
            for (TObserverInfo& free : iEntries)
                if (free.iState == EFree) {
                    entry = &free;
                    break;
                }
            if (entry) {
                entry->iService = aRecord.iService;
                entry->iPushCode = aRecord.iPushCode;
            }
            delete aRecord.iStrategy;
        }
        if (entry) {
            // The server stops pushing once it hears so.
            entry->iObserver = nullptr;
            entry->iState = EToUnsubscribe;
        }
    } else if (entry) {
        FreeEntry(*entry);
    }
    if (iActive) After(0);
    // Tells the caller whether the remaining observers still need the channel.
    return Wanted();
}

void CPushChannelManager::RemoveService(int32_t aService) {
    // Cleared for the service as a whole, then each entry of that service is freed.
    SetSubscribed(aService, false);
    for (int32_t i = 0; i < KEntries; ++i) {
        if (iEntries[i].iState == EFree || iEntries[i].iService != aService) continue;
        // Forgetting the index keeps ObserverStep from applying the outcome to a freed entry.
        if (iInFlight == i) iInFlight = KNothing;
        FreeEntry(iEntries[i]);
    }
}

// Several reasons can block at once. With bits 1 and 2 set, clearing 1 leaves 2, and Wanted still
// says no. The observers hear of the closing on the next ChannelStep, not here.
void CPushChannelManager::SetBlock(int32_t aBits) {
    iBlock |= aBits;
    iChannel.Close();
}

void CPushChannelManager::ClearBlock(int32_t aBits) {
    iBlock &= ~aBits;
    if (iActive) After(0);
}

void CPushChannelManager::CancelInFlight() {
    if (iInFlight != KNothing && iHandler && !iHandler->IsIdle()) {
        // Removed first, so that the reset is not reported to OnRequestError as a failure of the
        // request.
        iRequest.iErrorHandler = nullptr;
        iHandler->Reset();
    }
    iInFlight = KNothing;
}

// ---- the runs -----------------------------------------------------------------------------

void CPushChannelManager::RunL() {
    if (!iActive) return;
    // The channel goes first: when it opens, waiting entries become due and ObserverStep can send
    // the first of them in the same run.
    const int32_t a = ChannelStep();
    // Observers are called during ChannelStep, so the link is looked at again.
    const int32_t b = iActive ? ObserverStep() : CPushChannel::KNone;
    if (a == CPushChannel::KNone && b == CPushChannel::KNone) {
        After(KIdleMs);
        return;
    }
    // KNone is a marker and not a time, so it is sorted out before the smaller delay is chosen.
    // With 0 and KBusyMs the next run is at once.
    int32_t delay = a == CPushChannel::KNone ? b : b == CPushChannel::KNone ? a : (a < b ? a : b);
    After(delay);
}

int32_t CPushChannelManager::ChannelStep() {
    const int32_t before = iChannel.Class();
    int32_t delay = CPushChannel::KNone;
    if (Wanted() == 1) {
        if (before == CPushChannel::EClassClosed && iActive) {
            // Begin only starts the state machine; the delay of 0 brings the first Step on the
            // next run. A failed channel matches none of these branches and stays as it is.
            iChannel.Begin();
            delay = 0;
        } else if ((before == CPushChannel::EClassConnecting || before == CPushChannel::EClassOpen) && iActive) {
            delay = iChannel.Step();
            TByteBuffer message;
            // Delivered right after the Step that completed it, which frees the single place for
            // the next frame.
            if (iChannel.TakeMessage(message)) Dispatch(message.Data(), message.Length());
        } else if (before == CPushChannel::EClassConnecting || before == CPushChannel::EClassOpen) {
            iChannel.Close();
        }
    } else if (before != CPushChannel::EClassClosed) {
        // Applies to a failed channel too, so one that is wanted again later starts afresh.
        iChannel.Close();
    }
    const int32_t after = iChannel.Class();
    // Compared with the class remembered from the last run, not with the one at the top of this
    // method, so that a channel closed in between, as by SetBlock, is noticed as well.
    if (iLastClass == CPushChannel::EClassOpen &&
        (after == CPushChannel::EClassClosed || after == CPushChannel::EClassFailed)) {
        for (TObserverInfo& entry : iEntries) {
            if (entry.iState >= EToResubscribe && entry.iState <= ESubscribed && entry.iObserver)
                entry.iObserver->OnChannelDown();
            // Entries that do not want push for themselves go back to waiting, and subscribe again
            // when the channel next opens.
            if (entry.iState != EFree && !entry.iPushWanted) entry.iState = EWaitingForChannel;
        }
    } else if (iLastClass != CPushChannel::EClassOpen && after == CPushChannel::EClassOpen) {
        for (TObserverInfo& entry : iEntries) {
            if (entry.iState >= EToResubscribe && entry.iState <= ESubscribed && entry.iObserver)
                entry.iObserver->OnChannelUp();
            if (entry.iState == EWaitingForChannel) entry.iState = EToSubscribe;
        }
    }
    iLastClass = after;
    return delay;
}

void CPushChannelManager::Dispatch(const uint8_t* aMessage, int32_t aLength) {
    // The code takes four bytes. Codes 0 and 1 are orders to the client itself; the others name a
    // subscription.
    if (aLength < 4) return;
    const int32_t code = ReadLe32(aMessage);
    if (code == 0) {
        Resynchronise();
        return;
    }
    if (code == 1) {
        // Only noted here, because a request may be under way; ObserverStep sends the keep-alive
        // when the handler is free.
        iRefreshAsked = true;
        return;
    }
    for (TObserverInfo& entry : iEntries) {
        // The first entry with the code settles the matter. The observer gets the whole message,
        // code included.
        if (entry.iState == EFree || entry.iPushCode != code) continue;
        if (entry.iObserver &&
            (entry.iState == EToResubscribe || entry.iState == EResubscribeSent || entry.iState == ESubscribed))
            entry.iObserver->OnPushMessage(aMessage, aLength);
        return;  // an entry in another state drops it
    }
    // A code nobody wants: the client unsubscribes from it.
    for (TObserverInfo& entry : iEntries) {
        // The new entry has no observer. Until it is gone, further messages with this code find it
        // and are dropped, so they do not use up more entries. In a full table the message is
        // ignored.
        if (entry.iState != EFree) continue;
        entry.iService = CServiceDiscovery::PushCodeToService(code);
        entry.iPushCode = code;
        entry.iState = EToUnsubscribe;
        return;
    }
}

void CPushChannelManager::Resynchronise() {
    // Cleared before the entries are added again; otherwise AddEntry would take them as subscribed
    // and send nothing.
    for (int32_t service = 1; service <= 33; ++service) SetSubscribed(service, false);
    // The table is rebuilt and entries may change places, so an index kept from before would point
    // to the wrong one.
    CancelInFlight();
    TObserverInfo kept[KEntries];
    for (int32_t i = 0; i < KEntries; ++i) {
        TObserverInfo& entry = iEntries[i];
        if (entry.iState >= EToResubscribe && entry.iState <= ESubscribed && entry.iObserver)
            entry.iObserver->OnChannelDown();
        kept[i] = entry;
        // Reset directly and not through FreeEntry, which would delete the strategy that the copy
        // now holds.
        entry = TObserverInfo{};  // the strategy travels with the copy
    }
    // The table was emptied completely, so each kept entry finds a place. Observers that want push
    // are marked EToSubscribeAfterSync, and the strategy passes back by way of the record.
    for (TObserverInfo& entry : kept) {
        if (entry.iState == EFree) continue;
        TPushObserverRecord record;
        record.iService = entry.iService;
        record.iPushCode = entry.iPushCode;
        record.iStrategy = entry.iStrategy;
        record.iPushWanted = entry.iPushWanted;
        if (!entry.iObserver) {
            // An orphan keeps its way to the unsubscription.
            for (TObserverInfo& free : iEntries)
                if (free.iState == EFree) {
                    free = entry;
                    break;
                }
            continue;
        }
        AddEntry(entry.iObserver, record, true);
    }
}

bool CPushChannelManager::Subscribe(int32_t aIndex) {
    TObserverInfo& entry = iEntries[aIndex];
    CPXRuzevuManager* identity = iHost.Identity();
    // The entry keeps its state when the service is not available, so a later run tries again.
    if (!iActive || !identity || identity->CheckAvailability(entry.iService, iActive) != 4) return false;
    if (!entry.iStrategy) return false;
    // Without an area there is nothing to subscribe to yet. Marking it as sent and leaving the
    // state alone makes the next runs ask again.
    if (!entry.iStrategy->HasArea()) {
        entry.iStrategy->MarkAreaSent();
        return false;
    }
    TRect area;
    entry.iStrategy->GetArea(area);
    if (!iHandler) {
        iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
        if (iHandler) iHandler->Register(iHost);
    }
    iRequest.Setup(iActive, entry.iService, CRequest::ETypeServiceQuery, "sv", "son");
    iRequest.AddIntegerArgument(entry.iPushCode);
    iRequest.AddAreaArgument(area);
    iRequest.iErrorDisplayKind = 2;
    iRequest.iErrorHandler = this;
    const bool sent = iHandler && iHandler->SendRequest(iRequest) == 1;
    if (sent) {
        // The state remembers why the request was sent, since ObserverStep treats a first
        // subscription and a renewed one differently.
        entry.iState = entry.iState == EToSubscribe           ? ESubscribeSent
                       : entry.iState == EToSubscribeAfterSync ? ESubscribeAfterSyncSent
                                                               : EResubscribeSent;
        iInFlight = aIndex;
        return true;
    }
    // A renewal that cannot be sent ends a subscription the observer was relying on, so it is
    // told; a first attempt had nothing to lose. The failed state lasts until another link becomes
    // active.
    if (entry.iState != EToSubscribe && entry.iState != EToSubscribeAfterSync && entry.iObserver)
        entry.iObserver->OnChannelDown();
    entry.iState = ESubscribeFailed;
    return false;
}

bool CPushChannelManager::Unsubscribe(int32_t aIndex) {
    TObserverInfo& entry = iEntries[aIndex];
    CPXRuzevuManager* identity = iHost.Identity();
    if (!iActive || !identity || identity->CheckAvailability(entry.iService, iActive) != 4) return false;
    if (!iHandler) {
        iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
        if (iHandler) iHandler->Register(iHost);
    }
    // A code that names no service is taken back from the push service itself.
    const int32_t service = entry.iService > 0 ? entry.iService : KServiceId;
    iRequest.Setup(iActive, service, CRequest::ETypeServiceQuery, "sv", "soff");
    iRequest.AddIntegerArgument(entry.iPushCode);
    iRequest.iErrorDisplayKind = 2;
    iRequest.iErrorHandler = this;
    if (iHandler && iHandler->SendRequest(iRequest) == 1) {
        entry.iState = EUnsubscribeSent;
        iInFlight = aIndex;
        return true;
    }
    // An unsubscription that cannot be sent is given up and its entry freed, not tried again.
    FreeEntry(entry);
    return false;
}

// Repeats the channel's registration with the same id and limited interval, but through the
// manager's own handler and request.
bool CPushChannelManager::SendKeepAlive() {
    CPXRuzevuManager* identity = iHost.Identity();
    if (!iActive || !identity) return false;
    if (!iHandler) {
        iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
        if (iHandler) iHandler->Register(iHost);
    }
    iRequest.Setup(iActive, KServiceId, CRequest::ETypeServiceQuery, "rr", "skaip");
    iRequest.AddIntegerArgument(identity->PushData().iPushId);
    const int32_t interval = identity->PushData().iInterval;
    iRequest.AddIntegerArgument(interval < CPushChannel::KMaxInterval ? interval : CPushChannel::KMaxInterval);
    iRequest.iErrorDisplayKind = 2;
    iRequest.iErrorHandler = this;
    if (iHandler && iHandler->SendRequest(iRequest) == 1) {
        // The marker keeps other requests from starting, yet is no index: ObserverStep tests for 0
        // or more before it touches an entry.
        iInFlight = KKeepAliveMarker;
        return true;
    }
    return false;
}

void CPushChannelManager::OnRequestError(int32_t aStatus, const TRequestError& /*aError*/) {
    // The server no longer has this subscription: the service is dropped.
    if (aStatus == ERequestExpired && iInFlight >= 0 && iRequest.iCommandCode.ByteLength() == 4 &&
        std::memcmp(iRequest.iCommandCode.Ptr(), "soff", 4) == 0) {
        // Copied out first, because RemoveService frees the entry it is read from. Other errors
        // are left to ObserverStep, which reads the handler's status.
        const int32_t service = iEntries[iInFlight].iService;
        iInFlight = KNothing;
        RemoveService(service);
    }
}

int32_t CPushChannelManager::ObserverStep() {
    // The last request is settled before another is sent, since handler and request are shared by
    // all entries.
    if (iInFlight != KNothing) {
        if (!iHandler || !iHandler->IsIdle()) return KBusyMs;
        const int32_t status = iHandler->Status();
        if (iInFlight >= 0) {
            TObserverInfo& entry = iEntries[iInFlight];
            const bool open = iChannel.Class() == CPushChannel::EClassOpen;
            if (status == ERequestRunning) {
                if (entry.iState == ESubscribeSent || entry.iState == ESubscribeAfterSyncSent) {
                    // The subscribed flag belongs to the identity manager, so AddEntry finds it
                    // even after this entry has gone.
                    SetSubscribed(entry.iService, true);
                    entry.iState = ESubscribed;
                    if (open && entry.iObserver) entry.iObserver->OnChannelUp();
                } else if (entry.iState == EUnsubscribeSent) {
                    SetSubscribed(entry.iService, false);
                    FreeEntry(entry);
                } else if (entry.iState != EFree) {
                    // A renewed subscription: the flag was set already and the observer is not
                    // told, because nothing changed for it.
                    entry.iState = ESubscribed;
                }
            } else if (status != ERequestCancelled) {
                if (entry.iState == ESubscribeSent || entry.iState == ESubscribeAfterSyncSent) {
                    entry.iState = ESubscribeFailed;
                } else if (entry.iState == EUnsubscribeSent) {
                    FreeEntry(entry);
                } else if (entry.iState != EFree) {
                    // A failed renewal takes away a standing subscription, unlike a failed first
                    // attempt, so the observer hears of it.
                    if (entry.iObserver) entry.iObserver->OnChannelDown();
                    entry.iState = ESubscribeFailed;
                }
            }
        }
        // Frees the reply whatever the outcome; deleting a null pointer does nothing.
        delete iHandler->TakeReply();
        iInFlight = KNothing;
    }
    if (!iRefreshAsked) {
        for (TObserverInfo& entry : iEntries)
            if (entry.iState == ESubscribed && entry.iStrategy && entry.iStrategy->AreaChanged()) {
                // Marked when the renewal is decided, not when it is answered, so an area that
                // changes meanwhile is noticed and sent again afterwards.
                entry.iStrategy->MarkAreaSent();
                entry.iState = EToResubscribe;
            }
        // Starts at most one request a pass, for the first entry in the table that needs one; the
        // others wait for later passes.
        for (int32_t i = 0; i < KEntries; ++i) {
            const int32_t state = iEntries[i].iState;
            if (state == EToUnsubscribe) {
                Unsubscribe(i);
                break;
            }
            if (state == EToSubscribe || state == EToResubscribe || state == EToSubscribeAfterSync) {
                Subscribe(i);
                break;
            }
        }
    } else {
        // The server's wish goes before the entries. The flag is cleared even if sending fails, so
        // one order leads to one attempt.
        SendKeepAlive();
        iRefreshAsked = false;
    }
    return iInFlight != KNothing ? KBusyMs : CPushChannel::KNone;
}

// ---- the link -----------------------------------------------------------------------------

void CPushChannelManager::OnConnectionAvailable(CDataConnection* aLink) {
    CConnectionObserver::OnConnectionAvailable(aLink);
    iChannel.OnConnectionAvailable(aLink);
}

void CPushChannelManager::OnConnectionOpened(CDataConnection* aLink) {
    // The base class goes first, so that iActive is up to date when the channel asks the manager
    // for its link.
    CConnectionObserver::OnConnectionOpened(aLink);
    iChannel.OnConnectionOpened(aLink);
}

void CPushChannelManager::OnConnectionClosed(CDataConnection* aLink) {
    // Kept to tell whether the base class has put another link in place of the closed one; if not,
    // nothing below applies.
    CDataConnection* before = iActive;
    CConnectionObserver::OnConnectionClosed(aLink);
    iChannel.OnConnectionClosed(aLink);
    if (!iActive || iActive == before) return;
    // A link became the active link.
    iBlock &= ~KBlockLinkLost;
    // A failed channel is closed too, which allows it to begin again on the new link. One that is
    // connecting or open is left running.
    if (iChannel.Class() != CPushChannel::EClassConnecting && iChannel.Class() != CPushChannel::EClassOpen)
        iChannel.Close();
    // Brought up to date so that the next ChannelStep does not report this change to the observers
    // as a loss.
    iLastClass = iChannel.Class();
    for (TObserverInfo& entry : iEntries) {
        // Failed entries get another try on the new link, and subscribed ones are sent again
        // although their service is already marked as subscribed.
        if (entry.iState == ESubscribeFailed) entry.iState = entry.iPushWanted ? EToSubscribe : EWaitingForChannel;
        else if (entry.iState == ESubscribed && IsSubscribed(entry.iService)) entry.iState = EToSubscribeAfterSync;
    }
    After(0);
}

void CPushChannelManager::OnConnectionLost(CDataConnection* aLink) {
    // Noted before the base class is called, as it may change iActive.
    const bool held = aLink && aLink == iActive;
    // Blocks only when the channel was wanted. The block holds until another link becomes active
    // or ClearBlock removes it.
    if (held && Wanted() == 1) SetBlock(KBlockLinkLost);
    CConnectionObserver::OnConnectionLost(aLink);
    iChannel.OnConnectionLost(aLink);
}

void CPushChannelManager::ReleaseConnection(CDataConnection* aLink) {
    const bool held = aLink && aLink == iActive;
    // A released link blocks the channel whether or not it was wanted, unlike a lost one.
    if (held) SetBlock(KBlockLinkLost);
    CConnectionObserver::ReleaseConnection(aLink);
    iChannel.ReleaseConnection(aLink);
    // Without a link RunL would return at once, so no run is planned; OnConnectionClosed plans one
    // when a new link is active.
    if (!iActive) iDueTime = KActiveIdle;
}
