/*
 * Wraps one non-blocking TCP socket that listens, connects or carries bytes. Connect is built to
 * be called repeatedly: iConnectStarted tells whether the next call starts a connect or polls the
 * one under way. Accept hands out channels that own their accepted sockets. A negative iSocket
 * means there is no socket, and the operations then answer with a failure value.
 */
#include "reflection/core/SocketChannel.h"

#include <cstdlib>

#include "platform/Net.h"
#include "reflection/core/Diagnostics.h"

namespace reflection {

int32_t PortOfAddress(const char* aAddress) {
    if (!aAddress || !*aAddress) return -1;
    char* end = nullptr;
    const long port = std::strtol(aAddress, &end, 10);
    // The whole text has to be a number: "8080" gives 8080, "80x" stops at the x and gives -1, and
    // "65536" is out of range. "0" is accepted.
    if (*end || port < 0 || port > 65535) return -1;
    return int32_t(port);
}

SocketChannel::SocketChannel() {
    iSocket = platform::NetOpenTcp(1);
    if (iSocket >= 0) platform::NetSetReuseAddress(iSocket);
}

SocketChannel::~SocketChannel() { platform::NetShutdownAndClose(iSocket); }

int32_t SocketChannel::Listen(const char* aAddress) {
    if (iSocket < 0) return KBindFailed;
    const int32_t port = PortOfAddress(aAddress);
    // An unusable address skips the bind, is reported as error -1 and gets the same answer as a
    // failed bind.
    const int32_t error = port < 0 ? -1 : platform::NetBindLoopback(iSocket, port);
    if (error != 0) {
        ReportPlain("SOCKET --->    WINSOCK Failed to bind %d.\n", int(error));
        return KBindFailed;
    }
    return platform::NetListen(iSocket, KBacklog) == 0 ? KListenOk : KListenFailed;
}

int32_t SocketChannel::Connect(const char* aAddress) {
    if (iSocket < 0) return KConnectPending;
    if (iConnectStarted) {
        // A connect under way: ask whether it has completed.
        const int32_t state = platform::NetPollConnect(iSocket);
        // iConnectStarted stays set, so a later call polls this socket again and does not start a
        // second connect.
        if (state == 1) return 0;
        if (state == 0) return KConnectPending;
        // It failed: the next attempt starts on a fresh socket.
        platform::NetClose(iSocket);
        iSocket = platform::NetOpenTcp(1);
        if (iSocket >= 0) platform::NetSetReuseAddress(iSocket);
        iConnectStarted = false;
        return KConnectPending;
    }
    uint32_t loopback = 0;
    const int32_t port = PortOfAddress(aAddress);
    // Port 0 can be bound, where the system picks a free port, but it is no target to connect to.
    if (port <= 0 || platform::NetResolveIpv4("127.0.0.1", loopback) != 0) return KConnectPending;
    const int32_t answer = platform::NetConnect(iSocket, loopback, port);
    if (answer == 0) return 0;
    if (answer == platform::KNetInProgress) {
        iConnectStarted = true;
    } else {
        // Refused at once: a socket whose connect failed is not used again.
        platform::NetClose(iSocket);
        iSocket = platform::NetOpenTcp(1);
        if (iSocket >= 0) platform::NetSetReuseAddress(iSocket);
    }
    return KConnectPending;
}

SocketChannel* SocketChannel::Accept() {
    if (iSocket < 0) return nullptr;
    const int32_t fd = platform::NetAcceptNonBlocking(iSocket);
    if (fd < 0) return nullptr;
    SocketChannel* channel = new SocketChannel(fd);
    // A channel closes its descriptor when deleted; when none could be made, the descriptor has to
    // be closed here or it would leak.
    if (!channel) platform::NetShutdownAndClose(fd);
    return channel;
}

int32_t SocketChannel::Receive(uint8_t* aBuffer, int32_t aSize) {
    if (iSocket < 0) return -1;
    return platform::NetReceiveStream(iSocket, aBuffer, aSize);
}

int32_t SocketChannel::Send(const uint8_t* aBytes, int32_t aLength) {
    if (iSocket < 0) return -1;
    return platform::NetSend(iSocket, aBytes, aLength);
}

int32_t SocketChannel::LocalPort() const { return iSocket < 0 ? -1 : platform::NetLocalPort(iSocket); }

} // namespace reflection
