// The TCP client socket behind CreateSocket.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/net/Socket.h"

// Holds the state of one connection and owns its descriptor, which Close and the destructor
// release. The idler is only borrowed and must outlive its use here or detach the socket first.
class CClientSocket : public CBase, public IClientSocket {
public:
    static constexpr int32_t KHostSize = 256;

    CClientSocket();
    ~CClientSocket() override;

    int32_t Socket() const override { return iSocket; }
    void SetIdler(ISocketIdler* aIdler) override;
    void SetCallback(TSocketCallback aCallback, void* aContext) override;
    int32_t Connect(const char* aHost, int32_t aPort, int32_t aBlocking = 1) override;
    void Close() override;
    int32_t WaitReadable(int32_t aMs) override;
    int32_t Available() override;
    int32_t Send(const char* aData, int32_t aLength) override;
    int32_t Receive(char* aBuffer, int32_t aSize) override;
    int32_t State() override;
    int32_t Error() const override { return iError; }
    void Attach(int32_t aDescriptor) override;
    const char* Host() const override { return iHost; }
    int32_t Port() const override { return iPort; }

    // Being noexcept, this makes a new expression yield null without running the constructor when
    // memory runs out.
    static void* operator new(size_t aSize) noexcept { return CBase::operator new(aSize); }
    static void operator delete(void* aPtr) noexcept { CBase::operator delete(aPtr); }

private:
    char iHost[KHostSize] = {};
    int32_t iPort = 0;
    // Kept from the last Connect, because State polls only for non-blocking connects.
    int32_t iBlocking = 1;
    // -1 means none; 0 is a valid descriptor, so the tests use >= 0.
    int32_t iSocket = -1;
    int32_t iState = EIdle;
    int32_t iError = ENoError;
    ISocketIdler* iIdler = nullptr;
};
