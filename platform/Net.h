// TCP client sockets over POSIX: the few calls the client socket and its
// idler need, with plain int32 results. Readiness is asked with poll(), which
// has no limit on descriptor numbers.
#pragma once
#include <cstdint>

namespace platform {

constexpr int32_t KNetInProgress = 1;  // a non-blocking connect has begun

// The IPv4 address (network byte order) of a dotted address, or else of the
// first address the name resolves to; 0, or -1 when it cannot be resolved.
int32_t NetResolveIpv4(const char* aHost, uint32_t& aAddress);
// A TCP stream socket, non-blocking when asked; the descriptor or -1.
int32_t NetOpenTcp(int32_t aNonBlocking);
// 0 when connected (also when it already was), KNetInProgress for a
// non-blocking connect that goes on, -1 when it failed.
int32_t NetConnect(int32_t aFd, uint32_t aAddress, int32_t aPort);
void NetShutdownAndClose(int32_t aFd);
void NetClose(int32_t aFd);

// Readability of aCount descriptors: aReady[i] becomes 1 or 0. aTimeoutMs 0
// polls, -1 waits without limit. Returns the number ready, or -1.
int32_t NetPollReadable(const int32_t* aFds, int32_t aCount, uint8_t* aReady, int32_t aTimeoutMs);
// A pending non-blocking connect: 1 connected, 0 still pending, -1 failed.
int32_t NetPollConnect(int32_t aFd);
// Writability (or an error condition) of one descriptor within aTimeoutMs
// (-1 without limit): 1 writable, 0 not within the time, -1 an error
// condition on the socket.
int32_t NetPollWritable(int32_t aFd, int32_t aTimeoutMs);
// Bytes waiting to be read, or -1.
int32_t NetAvailable(int32_t aFd);
// Bytes the system took (0 when a non-blocking socket is full), or -1. Never
// raises SIGPIPE.
int32_t NetSend(int32_t aFd, const void* aData, int32_t aLength);
// Bytes read without waiting (0 when none), or -1.
int32_t NetReceive(int32_t aFd, void* aBuffer, int32_t aSize);
// The same for a stream whose end matters: 0 only when nothing is waiting,
// -1 when the peer has closed the connection or on an error.
int32_t NetReceiveStream(int32_t aFd, void* aBuffer, int32_t aSize);

// A listening socket on 127.0.0.1 only (aPort 0: any free port, written back),
// for local peers and tests; the descriptor or -1.
int32_t NetListenLoopback(int32_t& aPort);
// Accepts one connection, waiting at most aTimeoutMs; the descriptor or -1.
int32_t NetAccept(int32_t aListener, int32_t aTimeoutMs);

// The steps of a listening server socket, for a caller that reports each
// failure on its own. Address reuse on aFd; 0 or -1.
int32_t NetSetReuseAddress(int32_t aFd);
// Binds aFd to 127.0.0.1 and aPort (0: any free port); 0, or the system's
// error number (positive) when binding failed.
int32_t NetBindLoopback(int32_t aFd, int32_t aPort);
// The port aFd is bound to, or -1.
int32_t NetLocalPort(int32_t aFd);
int32_t NetListen(int32_t aFd, int32_t aBacklog);  // 0 or -1
// Accepts one pending connection without waiting, as a non-blocking
// descriptor; -1 when none is pending or on error.
int32_t NetAcceptNonBlocking(int32_t aListener);

} // namespace platform
