// The byte channel of one connection: a non-blocking TCP socket on the
// loopback address. Nothing here ever waits.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

namespace reflection {

class Channel : public CBase {
public:
    // Bytes received; 0 when nothing is waiting; -1 when the peer closed the
    // connection or on any other error.
    virtual int32_t Receive(uint8_t* aBuffer, int32_t aSize) = 0;
    // Bytes the socket took; 0 when it would block; -1 on error.
    virtual int32_t Send(const uint8_t* aBytes, int32_t aLength) = 0;
};

class SocketChannel : public Channel {
public:
    // A new TCP socket, address reuse on, non-blocking; without one
    // (IsOpen 0) when the system gave none.
    SocketChannel();
    ~SocketChannel() override;  // shuts the socket down both ways and closes it

    int32_t IsOpen() const { return iSocket >= 0 ? 1 : 0; }
    // Binds 127.0.0.1 and the port of aAddress (decimal), listens with a
    // backlog of 128. 0; 2 when binding failed (reported with the system's
    // error number); 3 when listening failed.
    int32_t Listen(const char* aAddress);
    // Connects to 127.0.0.1 and the port of aAddress: 0 when connected (or
    // already), 1 otherwise, also while the connect is still under way.
    int32_t Connect(const char* aAddress);
    // One pending connection as a new channel, or null.
    SocketChannel* Accept();
    int32_t Receive(uint8_t* aBuffer, int32_t aSize) override;
    int32_t Send(const uint8_t* aBytes, int32_t aLength) override;
    // The port the socket is bound to, or -1.
    int32_t LocalPort() const;

    static constexpr int32_t KListenOk = 0;
    static constexpr int32_t KBindFailed = 2;
    static constexpr int32_t KListenFailed = 3;
    static constexpr int32_t KConnectPending = 1;
    static constexpr int32_t KBacklog = 128;

private:
    explicit SocketChannel(int32_t aAcceptedSocket) : iSocket(aAcceptedSocket) {}
    bool iConnectStarted = false;
    int32_t iSocket = -1;
};

// The port of an address text: its decimal value, or -1 when it is none.
int32_t PortOfAddress(const char* aAddress);

} // namespace reflection
