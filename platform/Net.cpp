/*
 * Wraps the POSIX socket calls for IPv4 TCP so that callers see plain numbers instead of errno. A
 * client resolves a host, opens a socket, connects, and for a non-blocking socket asks
 * NetPollConnect until the attempt ends; then it sends and receives. A server either takes
 * NetListenLoopback in one step or sets reuse, binds and listens in turn before accepting. No
 * state is kept between calls: the caller owns each descriptor returned and must close it.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace platform {

int32_t NetResolveIpv4(const char* aHost, uint32_t& aAddress) {
    if (!aHost || !*aHost) return -1;
    in_addr address{};
    // A dotted address is taken as it stands, without asking the resolver, which may block the
    // calling thread for long.
    if (inet_pton(AF_INET, aHost, &address) == 1) {
        aAddress = address.s_addr;
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(aHost, nullptr, &hints, &found) != 0 || !found) return -1;
    aAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return 0;
}

int32_t NetOpenTcp(int32_t aNonBlocking) {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs this process starts.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (aNonBlocking) {
        const int flags = fcntl(fd, F_GETFL, 0);
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

int32_t NetConnect(int32_t aFd, uint32_t aAddress, int32_t aPort) {
    if (aPort < 0 || aPort > 65535) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(aPort));
    to.sin_addr.s_addr = aAddress;
    if (connect(aFd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    // A caller may repeat the call while a connect is pending; the system then answers EALREADY,
    // and EISCONN once it is through.
    if (errno == EISCONN) return 0;
    return (errno == EINPROGRESS || errno == EALREADY) ? KNetInProgress : -1;
}

void NetShutdownAndClose(int32_t aFd) {
    if (aFd < 0) return;
    // Shutdown ends the connection itself, even where another descriptor refers to the same
    // socket; close alone only gives up this one.
    shutdown(aFd, SHUT_RDWR);
    close(aFd);
}

void NetClose(int32_t aFd) {
    if (aFd >= 0) close(aFd);
}

int32_t NetPollReadable(const int32_t* aFds, int32_t aCount, uint8_t* aReady, int32_t aTimeoutMs) {
    if (aCount <= 0) return 0;
    std::vector<pollfd> set(static_cast<size_t>(aCount));
    // poll() skips a negative descriptor, so such an entry comes out as not ready and keeps its
    // place in aReady.
    for (int32_t i = 0; i < aCount; ++i) set[size_t(i)] = pollfd{aFds[i], POLLIN, 0};
    int rc;
    do {
        rc = poll(set.data(), nfds_t(aCount), aTimeoutMs);
    } while (rc < 0 && errno == EINTR && aTimeoutMs == 0);
    // aReady is left unwritten on this path.
    if (rc < 0) return -1;
    int32_t ready = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        // A closed or failed peer reads as ready: the read then tells.
        aReady[i] = (set[size_t(i)].revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
        ready += aReady[i];
    }
    return ready;
}

int32_t NetPollConnect(int32_t aFd) {
    pollfd one{aFd, POLLOUT, 0};
    const int rc = poll(&one, 1, 0);
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    if (one.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
    if (!(one.revents & POLLOUT)) return 0;
    int error = 0;
    socklen_t length = sizeof error;
    // Writable only means that the attempt is over; SO_ERROR tells how it ended, and reading it
    // clears it.
    if (getsockopt(aFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    return 1;
}

int32_t NetPollWritable(int32_t aFd, int32_t aTimeoutMs) {
    pollfd one{aFd, POLLOUT, 0};
    int rc;
    do {
        rc = poll(&one, 1, aTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    if (one.revents & (POLLERR | POLLNVAL)) return -1;
    return (one.revents & POLLOUT) ? 1 : -1;
}

int32_t NetAvailable(int32_t aFd) {
    int waiting = 0;
    if (ioctl(aFd, FIONREAD, &waiting) != 0) return -1;
    return waiting;
}

int32_t NetSend(int32_t aFd, const void* aData, int32_t aLength) {
    if (aLength <= 0) return 0;
    ssize_t sent;
    do {
        // The system may take a part only: of 1000 bytes it may accept 600, and the caller must
        // send the other 400 later.
        sent = send(aFd, aData, size_t(aLength), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return int32_t(sent);
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

namespace {

// Bytes read without waiting; 0 when none are waiting; aClosed when the peer
// has closed the connection; -1 on an error.
int32_t ReceiveNow(int32_t aFd, void* aBuffer, int32_t aSize, int32_t aClosed) {
    // A recv of no bytes would return 0 and look like a closed peer.
    if (aSize <= 0) return 0;
    ssize_t got;
    do {
        // MSG_DONTWAIT makes this one read return at once even on a blocking descriptor.
        got = recv(aFd, aBuffer, size_t(aSize), MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got > 0) return int32_t(got);
    if (got == 0) return aClosed;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

} // namespace

// A closed peer gives 0 here, the same as nothing waiting; use NetReceiveStream to tell them
// apart.
int32_t NetReceive(int32_t aFd, void* aBuffer, int32_t aSize) { return ReceiveNow(aFd, aBuffer, aSize, 0); }

int32_t NetReceiveStream(int32_t aFd, void* aBuffer, int32_t aSize) { return ReceiveNow(aFd, aBuffer, aSize, -1); }

int32_t NetListenLoopback(int32_t& aPort) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Lets the port be bound again while old connections on it are still timing out.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(aPort));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    // getsockname writes the bound address over at, so a request for port 0 comes back with the
    // port the system chose. On failure aPort keeps its value.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        close(fd);
        return -1;
    }
    aPort = ntohs(at.sin_port);
    return fd;
}

int32_t NetAccept(int32_t aListener, int32_t aTimeoutMs) {
    pollfd one{aListener, POLLIN, 0};
    // A timeout, an interrupted wait and an error all give -1.
    if (poll(&one, 1, aTimeoutMs) <= 0) return -1;
    const int fd = accept4(aListener, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? -1 : fd;
}

int32_t NetSetReuseAddress(int32_t aFd) {
    const int on = 1;
    return setsockopt(aFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 ? 0 : -1;
}

// Unlike its neighbours it reports failure as a positive number, so test for not 0 rather than for
// below 0.
int32_t NetBindLoopback(int32_t aFd, int32_t aPort) {
    if (aPort < 0 || aPort > 65535) return EINVAL;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(aPort));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(aFd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) return 0;
    return errno ? errno : EINVAL;
}

int32_t NetLocalPort(int32_t aFd) {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (getsockname(aFd, reinterpret_cast<sockaddr*>(&at), &length) != 0) return -1;
    // The port is held in network byte order and turned to the host's here; an unbound socket
    // gives 0.
    return ntohs(at.sin_port);
}

int32_t NetListen(int32_t aFd, int32_t aBacklog) { return listen(aFd, aBacklog) == 0 ? 0 : -1; }

int32_t NetAcceptNonBlocking(int32_t aListener) {
    int fd;
    do {
        // SOCK_NONBLOCK applies to the new descriptor only. Whether the accept itself waits
        // depends on aListener, which must be non-blocking for this to return at once.
        fd = accept4(aListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

} // namespace platform
