/*
 * Carries the dispatcher over sockets with SLIP framing, for accepted and for outgoing
 * connections. The listener accepts at most one peer per run and gives it a server dispatcher,
 * which it lists and schedules. A dispatcher's Run checks the channel, flushes queued output and
 * feeds received bytes to the decoder, whose frames reach DispatchMessage through OnDecoded; Send
 * goes through the encoder to OnEncoded, which writes or queues. ReleaseChannel may happen deep
 * inside these calls, so iConnected is tested again afterwards. On a dead channel a passive
 * dispatcher deletes itself, while a client tries to connect again.
 */
#include "reflection/core/PacketDispatcher.h"

#include <cstdlib>
#include <new>

#include "foundation/active/Active.h"
#include "reflection/core/Diagnostics.h"

namespace reflection {

namespace {
// Must equal the constant of the same name in Dispatcher.cpp: ConnectEndsDirect pairs this
// interface early, and the filters there let it through.
constexpr uint16_t KAuthenticationInterface = 67;
}

// ---- the listener ----------------------------------------------------------------------

CPacketListener::CPacketListener(const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                                 CReflectionScheduler* aScheduler, IReflectionConfig* aConfig,
                                 IReflectionPacketConfig* aPacketConfig)
    : CListener(aEntry, aCallback, aConfig, aScheduler), iPacketConfig(aPacketConfig) {
    if (iPacketConfig) iPacketConfig->FormatAddress(aEntry->iNumber, iAddress);
    else Report("NO PacketConfig available!");
    iChannel = new SocketChannel();
    if (!iChannel || !iChannel->IsOpen()) {
        Report("Could not create Packet Server!");
        delete iChannel;
        iChannel = nullptr;
        return;
    }
    if (iChannel->Listen(iAddress) != SocketChannel::KListenOk) {
        Report("Packet Server: Could not listen!!");
        // A listener that cannot listen runs on and never accepts.
        delete iChannel;
        iChannel = nullptr;
    }
}

CPacketListener::~CPacketListener() {
    while (iDispatchers->Count() > 0) {
        // The scheduler has to let go of a dispatcher before the list gives it up, or it would go
        // on to run it.
        if (iScheduler) iScheduler->Remove(iDispatchers->At(0));
        iDispatchers->Delete(0);
    }
    delete iChannel;
}

// Answers 1 on every path, so the listener stays scheduled after a refusal, a failed allocation or
// a run without a new peer.
int32_t CPacketListener::Run() {
    SocketChannel* channel = iChannel ? iChannel->Accept() : nullptr;
    if (!channel) return 1;
    int32_t waiting = 0;
    for (int32_t i = 0; i < iDispatchers->Count(); ++i)
        waiting += static_cast<CPacketServerDispatcher*>(iDispatchers->At(i))->IsWaiting() ? 1 : 0;
    // At the limit a newcomer gets in only if a waiting peer has used up its time and is dropped
    // in its place. Otherwise the new channel is deleted, which closes the connection.
    if (waiting >= KMaxWaitingPeers && !DropOneOutOfTime(TickCountMs())) {
        Report("Packet Server: %d peers wait to authenticate, connection refused!", int(waiting));
        delete channel;
        return 1;
    }
    CPacketServerDispatcher* dispatcher = nullptr;
    // The constructor can leave when memory runs out. Trap keeps that from ending the listener's
    // run, and the pointer stays null as the sign of it.
    Trap([&] {
        dispatcher = new CPacketServerDispatcher(iDispatchers, &iInterfaces, iEntry, iCallback, iConfig, iPacketConfig,
                                                 channel);
    });
    if (!dispatcher) {
        // Not made: the peer sees its connection closed.
        delete channel;
        return 1;
    }
    // From here the channel belongs to the dispatcher, which is reachable both from the list and
    // from the scheduler.
    iDispatchers->Append(dispatcher);
    if (iScheduler) iScheduler->Add(dispatcher);
    return 1;
}

bool CPacketListener::DropOneOutOfTime(int64_t aNow) {
    // The list is in the order of the accepts: the first waiting peer has
    // waited longest.
    for (int32_t i = 0; i < iDispatchers->Count(); ++i) {
        // Every dispatcher of a packet listener is a server dispatcher.
        auto* peer = static_cast<CPacketServerDispatcher*>(iDispatchers->At(i));
        if (!peer->IsWaiting()) continue;
        // The limit itself already counts as expired: a peer accepted at 5000 is kept while aNow
        // is below 5000 + KAuthenticationTimeMs. If the longest waiting peer is still in time, so
        // are those after it, and the search can stop.
        if (aNow - peer->AcceptedAtMs() < KAuthenticationTimeMs) return false;
        Report("Packet Server: a peer not authenticated within %d ms, connection closed!", int(KAuthenticationTimeMs));
        // Removed by its own next run: the scheduler is in the middle of
        // its round and must not lose its place.
        peer->Drop();
        return true;
    }
    return false;
}

// ---- packet dispatchers ---------------------------------------------------------------------

CPacketDispatcher::CPacketDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces,
                                     const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                                     IReflectionConfig* aConfig, IReflectionPacketConfig* aPacketConfig,
                                     SocketChannel* aChannel)
    : CDispatcher(aDispatchers, aInterfaces, aEntry, aCallback, aConfig), iPacketConfig(aPacketConfig),
      iChannel(nullptr) {
    iDecoder = new CSlipDecoder(this);
    iEncoder = new CSlipEncoder(this);
    iReceiveBuffer = static_cast<uint8_t*>(std::malloc(KReceiveSize));
    if (!iDecoder || !iEncoder || !iReceiveBuffer) {
        // The channel stays the caller's.
        delete iDecoder;
        delete iEncoder;
        std::free(iReceiveBuffer);
        LeaveNoMemory();
    }
    // Taken over last, when nothing more in this constructor can leave; from now on ReleaseChannel
    // deletes it.
    iChannel = aChannel;
}

CPacketDispatcher::~CPacketDispatcher() {
    // What a registry sends while the ends are withdrawn is dropped.
    iConnected = false;
    std::free(iReceiveBuffer);
    delete iDecoder;
    delete iEncoder;
    iDecoder = nullptr;
    iEncoder = nullptr;
    // Must run while this object still exists as a packet dispatcher: the registry may call Send
    // from its callback, and Send then answers KReflectionOk without using the encoder deleted
    // above.
    DisconnectAll();
    ReleaseChannel();
}

// Also discards unsent output, so that a client's next connection does not begin with the remains
// of an old frame. The peer ends stay paired until a later Run or the destructor withdraws them.
void CPacketDispatcher::ReleaseChannel() {
    delete iChannel;  // shut down both ways and closed: the peer sees the end
    iChannel = nullptr;
    iConnected = false;
    iPending.clear();
    iPending.shrink_to_fit();
    iPendingSent = 0;
}

// False means a socket error only. With 100 bytes queued and 60 taken, iPendingSent becomes 60 and
// the next attempt offers the other 40; if the socket then takes 0, they wait for the next run and
// the answer is still true.
bool CPacketDispatcher::FlushPending() {
    while (iPendingSent < iPending.size()) {
        const int32_t sent = iChannel->Send(iPending.data() + iPendingSent, int32_t(iPending.size() - iPendingSent));
        if (sent < 0) return false;
        if (sent == 0) return true;
        iPendingSent += size_t(sent);
    }
    iPending.clear();
    iPendingSent = 0;
    return true;
}

// Pairs local ends without asking the peer what it has. Ends already paired are skipped, so a
// repeated call adds only what is missing.
void CPacketDispatcher::ConnectEndsDirect(bool aAuthenticationOnly) {
    for (int32_t i = 0; i < iInterfaces->Count(); ++i) {
        const CInterfaceKey& local = iInterfaces->At(i);
        if (aAuthenticationOnly && local.Interface() != KAuthenticationInterface) continue;
        if (FindPeerProxy(local)) continue;
        CInterfaceKey* peer = PeerKeyOf(local);
        if (!peer) return;
        if (CConnectionProxy* proxy = CreateConnectionProxy(peer)) Available(proxy);
    }
}

int32_t CPacketDispatcher::Run() {
    bool failed = false;
    // Set by Drop, which leaves the removal to this run.
    if (iDropped) {
        failed = true;
    } else if (CheckChannel() != 0) {
        Report("Error: dead channel\n");
        failed = true;
    } else {
        // Taken once for each connection, so the ends are published or paired when it comes up and
        // not on every run.
        if (TakeNewlyConnected()) {
            if (iEntry->iPublication) {
                if (iEntry->iShared) PublishInterfaces();
                else Report("ERROR: You are using a InterfacePublication interface on a dedicated connection");
            } else {
                ConnectEndsDirect(false);
            }
        }
        iHandled = 0;
        // Publishing or pairing may have released the channel through a failed Send. Staying
        // scheduled lets the next run find the dead channel and clean up.
        if (!iConnected) return 1;
        if (!FlushPending()) {
            Report("Error in SENDing\n");
            ReleaseChannel();
            return 1;
        }
        // At most the entry's number of messages, and as many receives, a
        // run: a peer that floods (even with empty frames) cannot hold the pass.
        const int32_t limit = iEntry->iMessagesPerRun;
        int32_t receives = 0;
        // iConnected is part of the condition because a handler called during Decode may send,
        // fail and release the channel that the next Receive would use.
        while (iConnected && iHandled < limit && receives < limit) {
            const int32_t got = iChannel->Receive(iReceiveBuffer, KReceiveSize);
            ++receives;
            // Nothing more to read for now, which is no failure.
            if (got == 0) break;
            if (got < 0) {
                Report("Error in RECEIVE");
                ReleaseChannel();
                failed = true;
                break;
            }
            // A decoding error is only reported; the connection stays up and reading goes on.
            if (iDecoder->Decode(iReceiveBuffer, uint32_t(got)) == 0) Report("Error in decoding");
        }
        if (!failed) return 1;
    }
    if (iEntry->iPassive) {
        // Deleting withdraws every peer end; the scheduler then drops it.
        if (!iDispatchers || iDispatchers->Delete(this) != 0) delete this;
        // The object no longer exists at this point, so nothing of it may be used; the 0 takes it
        // out of the schedule.
        return 0;
    }
    // A client keeps trying; the ends of the connection that died are gone.
    DisconnectAll();
    // The next run calls CheckChannel again, which makes the new attempt to connect.
    return 1;
}

// KReflectionOk does not promise delivery: without a connection the message is dropped, and with
// one its bytes may still be waiting in iPending.
int32_t CPacketDispatcher::Send(const uint8_t* aBytes, uint32_t aLength) {
    if (!iConnected) return KReflectionOk;
    if (!iEncoder || iEncoder->Encode(aBytes, aLength, 1) == 0) {
        Report("Error in Encoding message");
        ReleaseChannel();
        return KReflectionNoConnection;
    }
    return KReflectionOk;
}

void CPacketDispatcher::OnEncoded(const uint8_t* aBytes, uint32_t aLength, int32_t) {
    if (!iConnected || !iChannel) return;
    uint32_t taken = 0;
    // Writes directly only when nothing is queued, since new bytes would otherwise overtake older
    // ones. If the socket takes 70 of 100 bytes, 30 are queued; 20 more from the next call go
    // behind them, making 50.
    if (iPendingSent >= iPending.size()) {
        const int32_t sent = iChannel->Send(aBytes, int32_t(aLength));
        if (sent < 0) {
            Report("Error in SENDing\n");
            ReleaseChannel();
            return;
        }
        taken = uint32_t(sent);
        iPending.clear();
        iPendingSent = 0;
    }
    if (taken == aLength) return;
    // What the socket did not take goes out, in order, on the next runs.
    if (PendingOutput() + (aLength - taken) > KMaxPendingOutput) {
        // The connection is given up rather than the bytes, because leaving out part of a frame
        // would corrupt the stream for the peer. Exactly KMaxPendingOutput bytes are still
        // accepted.
        Report("Error in SENDing\n");
        ReleaseChannel();
        return;
    }
    try {
        iPending.insert(iPending.end(), aBytes + taken, aBytes + aLength);
    } catch (const std::bad_alloc&) {
        Report("Error in SENDing\n");
        ReleaseChannel();
    }
}

void CPacketDispatcher::OnDecoded(const uint8_t* aBytes, uint32_t aLength) {
    DispatchMessage(aBytes, aLength);
    // Counts refused messages too, so they use up the limit of a run like handled ones.
    ++iHandled;
}

// ---- server and client -------------------------------------------------------------------------

CPacketServerDispatcher::CPacketServerDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces,
                                                 const TReflectionConnectionEntry* aEntry,
                                                 IReflectionCallback* aCallback, IReflectionConfig* aConfig,
                                                 IReflectionPacketConfig* aPacketConfig, SocketChannel* aChannel)
    : CPacketDispatcher(aDispatchers, aInterfaces, aEntry, aCallback, aConfig, aPacketConfig, aChannel),
      iAcceptedAtMs(TickCountMs()) {
    // Has to be set before publishing and pairing: PublishInterfaces does nothing and Send drops
    // its message while it is false.
    iConnected = iChannel != nullptr;
    if (iEntry->iPublication) {
        if (iEntry->iShared) PublishInterfaces();
        else Report("You are using a Discovery interface on a dedicated connection");
    }
    // Authentication is paired on every new connection without waiting for
    // the peer's publication.
    ConnectEndsDirect(true);
}

// An accepted connection cannot be made again from this side, so once the channel is released the
// answer stays a refusal and Run removes the dispatcher.
int32_t CPacketServerDispatcher::CheckChannel() {
    return (iChannel && iConnected) ? KReflectionOk : KReflectionRefused;
}

void CPacketServerDispatcher::SetAuthenticated(int32_t aState) {
    // Records that state 1 was reached once; a later change back to 0 does not clear it here.
    if (aState == 1) iHasAuthenticated = true;
    CPacketDispatcher::SetAuthenticated(aState);
}

// Closes the connection at once but leaves the object alive, with iDropped telling its next Run to
// take the failure path.
void CPacketServerDispatcher::Drop() {
    ReleaseChannel();
    iDropped = true;
}

// Passes no interface list, so the base class makes one for this connection alone, and no channel,
// since CheckChannel creates it.
CPacketClientDispatcher::CPacketClientDispatcher(CDispatchersList* aDispatchers, const TReflectionConnectionEntry* aEntry,
                                                 IReflectionCallback* aCallback, IReflectionConfig* aConfig,
                                                 IReflectionPacketConfig* aPacketConfig)
    : CPacketDispatcher(aDispatchers, nullptr, aEntry, aCallback, aConfig, aPacketConfig, nullptr) {
    if (iPacketConfig) iPacketConfig->FormatAddress(aEntry->iNumber, iAddress);
    // A failed first attempt is only reported; Run tries again as long as the dispatcher is
    // scheduled.
    if (CheckChannel() != KReflectionOk) Report("Cannot connect (Client side)!");
}

// Doubles as the connect step: a live connection is confirmed at once, otherwise an attempt is
// made. A channel object whose Connect failed is kept and used for the next attempt.
int32_t CPacketClientDispatcher::CheckChannel() {
    if (iConnected && iChannel) return KReflectionOk;
    if (!iChannel) iChannel = new SocketChannel();
    if (!iChannel || iChannel->Connect(iAddress) != 0) return KReflectionNoConnection;
    iConnected = true;
    iNewlyConnected = true;
    return KReflectionOk;
}

// Reading clears the flag. A connection made in the constructor leaves it set, so the first Run
// still publishes or pairs the ends.
bool CPacketClientDispatcher::TakeNewlyConnected() {
    const bool taken = iNewlyConnected;
    iNewlyConnected = false;
    return taken;
}

} // namespace reflection
