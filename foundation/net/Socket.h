// TCP client sockets and the idler that tells their owners that data came.
// Everything runs on the host thread; only WaitReadable with a time and a
// blocking Connect ever wait.
#pragma once
#include <cstdint>

class ISocketIdler;
class IClientSocket;

// Called by the idler when the socket has data (or its peer closed).
using TSocketCallback = void (*)(IClientSocket* aSocket, void* aContext);

class ISocket {
public:
    virtual ~ISocket() = default;
    virtual int32_t Socket() const = 0;  // the descriptor, -1 when none
    // Leaves the old idler, remembers aIdler and registers with it.
    virtual void SetIdler(ISocketIdler* aIdler) = 0;
};

class ISocketIdler {
public:
    virtual ~ISocketIdler() = default;
    // One more entry for aSocket, with no callback yet; -4 when out of memory.
    virtual int32_t Add(ISocket* aSocket) = 0;
    virtual void Remove(ISocket* aSocket) = 0;  // every entry of aSocket
    virtual void SetCallback(ISocket* aSocket, TSocketCallback aCallback, void* aContext) = 0;
};

class IClientSocket : public ISocket {
public:
    enum EState : int32_t { EIdle = 0, EConnecting = 1, EConnected = 2 };
    enum EError : int32_t { ENoError = 0, EInProgress = 1, EFailed = 3 };

    // Passes both to the idler; nothing without one.
    virtual void SetCallback(TSocketCallback aCallback, void* aContext) = 0;
    // -1 unless idle. 0 when connected; -1 while a non-blocking connect goes
    // on (error 1) or when it failed (error 3, the socket closed).
    virtual int32_t Connect(const char* aHost, int32_t aPort, int32_t aBlocking = 1) = 0;
    // Closes the descriptor (and leaves the idler); state and error 0.
    virtual void Close() = 0;
    // -1 unless connected. -1 ms waits without limit and 0 or less polls,
    // both returning the number of ready descriptors; otherwise 1 when the
    // socket became readable within aMs, else 0.
    virtual int32_t WaitReadable(int32_t aMs) = 0;
    virtual int32_t Available() = 0;  // bytes waiting; -1 unless connected
    // Bytes the system took; -1 (error 3) on a socket error.
    virtual int32_t Send(const char* aData, int32_t aLength) = 0;
    // At most min(aSize, bytes waiting), never waiting; a NUL behind them
    // when fewer than aSize came. -1 (error 3) on a socket error.
    virtual int32_t Receive(char* aBuffer, int32_t aSize) = 0;
    // Completes a pending non-blocking connect first.
    virtual int32_t State() = 0;
    virtual int32_t Error() const = 0;
    virtual void Attach(int32_t aDescriptor) = 0;  // an already connected one
    virtual const char* Host() const = 0;
    virtual int32_t Port() const = 0;
};

constexpr int32_t KSocketKindTcpClient = 3;

// A new client socket for kind 3; null for other kinds or out of memory.
IClientSocket* CreateSocket(int32_t aKind);
