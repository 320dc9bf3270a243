// The framework's messages over local TCP: the listener that accepts peers
// on 127.0.0.1 and makes one server dispatcher per peer, and the client
// dispatcher of an active connection. Both carry each message as one SLIP
// frame over a non-blocking socket channel, and both are steps of the
// reflection scheduler; nothing here waits.
#pragma once
#include <cstdint>
#include <vector>

#include "reflection/core/Configuration.h"
#include "reflection/core/Dispatcher.h"
#include "reflection/core/Scheduler.h"
#include "reflection/core/SocketChannel.h"
#include "reflection/core/WireFormat.h"

namespace reflection {

class CPacketListener : public CListener {
public:
    CPacketListener(const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                    CReflectionScheduler* aScheduler, IReflectionConfig* aConfig, IReflectionPacketConfig* aPacketConfig);
    ~CPacketListener() override;  // every peer's dispatcher first, then the socket

    // Peers connected but not yet authenticated. Any local process may
    // connect; none may hold the navigator's memory with connections it
    // never authenticates. When a further peer comes while this many wait,
    // the one that has waited longest is dropped if it has had its time to
    // authenticate (KAuthenticationTimeMs); otherwise the newcomer has its
    // connection closed at once.
    static constexpr int32_t KMaxWaitingPeers = 64;
    // On the navigator's clock, from the accept. The exchange takes a peer
    // two turns of its own, each answered within a pass or two; five
    // seconds leave a peer process that the device is slow to schedule
    // room, and bound how long idle connections can keep others out.
    // Places are taken back only when a newcomer needs one, so a clock that
    // runs ahead of the peers (the host's virtual time) drops no peer that
    // is merely slow while fewer than the bound wait.
    static constexpr int64_t KAuthenticationTimeMs = 5000;

    // Accepts at most one peer a run; always 1.
    int32_t Run() override;
    const char* Address() const { return iAddress; }
    // The port the listening socket is bound to, or -1.
    int32_t ListeningPort() const { return iChannel ? iChannel->LocalPort() : -1; }

private:
    // Drops the longest-waiting peer that is past its time; false when
    // every waiting peer is still within it.
    bool DropOneOutOfTime(int64_t aNow);

    char iAddress[IReflectionPacketConfig::KAddressSize] = {};
    SocketChannel* iChannel = nullptr;
    IReflectionPacketConfig* iPacketConfig;
};

class CPacketDispatcher : public CDispatcher, public MSlipDecodeHandler, public MSlipEncodeHandler {
public:
    static constexpr int32_t KReceiveSize = 2048;
    // A peer that does not read what it is sent: past this many bytes
    // waiting to go out, its connection counts as failed.
    static constexpr uint32_t KMaxPendingOutput = 4u << 20;

    ~CPacketDispatcher() override;

    // 1 stay scheduled, 0 be removed (a passive connection's dead peer).
    int32_t Run() override;
    // 0; when not connected the message is dropped. 2 when framing failed
    // (the channel is then closed).
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override;
    void OnEncoded(const uint8_t* aBytes, uint32_t aLength, int32_t aLast) override;
    void OnDecoded(const uint8_t* aBytes, uint32_t aLength) override;

    int32_t Handled() const { return iHandled; }
    uint32_t PendingOutput() const { return uint32_t(iPending.size() - iPendingSent); }
    const CSlipDecoder& Decoder() const { return *iDecoder; }

protected:
    CPacketDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces, const TReflectionConnectionEntry* aEntry,
                      IReflectionCallback* aCallback, IReflectionConfig* aConfig, IReflectionPacketConfig* aPacketConfig,
                      SocketChannel* aChannel);
    // Closes the socket (the peer sees the end) and forgets it.
    void ReleaseChannel();
    // Sends what waits to go out; false when the socket failed.
    bool FlushPending();
    // Each end of the connection now paired without waiting for a
    // publication (dedicated connections; the authentication ends).
    void ConnectEndsDirect(bool aAuthenticationOnly);
    // True once when a client has just connected.
    virtual bool TakeNewlyConnected() { return false; }
    // Set when the listener took this peer's place: the next run removes it.
    bool iDropped = false;

    IReflectionPacketConfig* iPacketConfig;
    SocketChannel* iChannel;
    CSlipDecoder* iDecoder = nullptr;
    CSlipEncoder* iEncoder = nullptr;
    uint8_t* iReceiveBuffer = nullptr;
    int32_t iHandled = 0;
    std::vector<uint8_t> iPending;  // bytes the socket has not taken yet
    size_t iPendingSent = 0;
};

class CPacketServerDispatcher : public CPacketDispatcher {
public:
    // Connected from the start: publishes this side's ends and pairs the
    // authentication ends at once.
    CPacketServerDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces,
                            const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                            IReflectionConfig* aConfig, IReflectionPacketConfig* aPacketConfig, SocketChannel* aChannel);
    // 5 without a connected channel.
    int32_t CheckChannel() override;
    void SetAuthenticated(int32_t aState) override;

    // Still waiting for its first authentication (an authenticated peer
    // that later loses the state has no time limit).
    bool IsWaiting() const { return !iDropped && !iHasAuthenticated; }
    int64_t AcceptedAtMs() const { return iAcceptedAtMs; }
    // Closes the connection now (the peer sees it end); the next run
    // withdraws the peer's ends and removes the dispatcher.
    void Drop();

private:
    int64_t iAcceptedAtMs;
    bool iHasAuthenticated = false;
};

class CPacketClientDispatcher : public CPacketDispatcher {
public:
    CPacketClientDispatcher(CDispatchersList* aDispatchers, const TReflectionConnectionEntry* aEntry,
                            IReflectionCallback* aCallback, IReflectionConfig* aConfig,
                            IReflectionPacketConfig* aPacketConfig);
    // 0 when connected, else one more connect attempt: 2 unless it made it.
    int32_t CheckChannel() override;

protected:
    bool TakeNewlyConnected() override;

private:
    char iAddress[IReflectionPacketConfig::KAddressSize] = {};
    bool iNewlyConnected = false;
};

} // namespace reflection
