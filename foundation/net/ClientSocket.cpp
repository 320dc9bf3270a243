/*
 * Runs one TCP connection through the platform's network calls and tracks it as idle, connecting
 * or connected. Connect starts from idle; a non-blocking connect is finished by calling State
 * until it reports connected, and until then sending, receiving and waiting return -1. Close
 * returns to idle and leaves the idler, so idler and callback must be set again, in that order,
 * before the next data watch.
 */
#include "foundation/net/ClientSocket.h"

#include <cstring>

#include "platform/Net.h"

CClientSocket::CClientSocket() = default;

CClientSocket::~CClientSocket() {
    Close();
    // Also without a descriptor: the idler must not keep a pointer to us.
    SetIdler(nullptr);
}

void CClientSocket::SetIdler(ISocketIdler* aIdler) {
    // Leaving comes first, while the old pointer is still known. Passing the same idler again
    // makes a fresh entry and so drops the callback.
    if (iIdler) iIdler->Remove(this);
    iIdler = aIdler;
    if (iIdler) iIdler->Add(this);
}

void CClientSocket::SetCallback(TSocketCallback aCallback, void* aContext) {
    if (iIdler) iIdler->SetCallback(this, aCallback, aContext);
}

int32_t CClientSocket::Connect(const char* aHost, int32_t aPort, int32_t aBlocking) {
    if (iState != EIdle) return -1;
    // strncpy adds no terminator when the name fills its limit, so the next line sets one; longer
    // names are cut to 255 bytes.
    std::strncpy(iHost, aHost ? aHost : "", KHostSize - 1);
    iHost[KHostSize - 1] = 0;
    iPort = aPort;
    iBlocking = aBlocking;
    iState = EConnecting;

    uint32_t address = 0;
    if (platform::NetResolveIpv4(iHost, address) != 0) {
        Close();
        // Close resets the error to 0, so EFailed has to be stored after it, here and in the
        // branches below.
        iError = EFailed;
        return -1;
    }
    iSocket = platform::NetOpenTcp(aBlocking == 0);
    if (iSocket < 0) {
        Close();
        iError = EFailed;
        return -1;
    }
    switch (platform::NetConnect(iSocket, address, aPort)) {
    case 0:
        iState = EConnected;
        iError = ENoError;
        return 0;
    case platform::KNetInProgress:
        if (aBlocking == 0) {
            // The state stays EConnecting and the descriptor open; this error value is what makes
            // State poll for the outcome.
            iError = EInProgress;
            return -1;
        }
        [[fallthrough]];
    default:
        Close();
        iError = EFailed;
        return -1;
    }
}

void CClientSocket::Close() {
    if (iSocket >= 0) {
        platform::NetShutdownAndClose(iSocket);
        iSocket = -1;
        SetIdler(nullptr);
    }
    iState = EIdle;
    iError = ENoError;
}

int32_t CClientSocket::WaitReadable(int32_t aMs) {
    if (iState != EConnected) return -1;
    uint8_t ready = 0;
    // This test must precede the next, which would also take -1. Both pass the poll's own result
    // on, while the timed form turns a result that is not positive into 0.
    if (aMs == -1) return platform::NetPollReadable(&iSocket, 1, &ready, -1);
    if (aMs <= 0) return platform::NetPollReadable(&iSocket, 1, &ready, 0);
    return platform::NetPollReadable(&iSocket, 1, &ready, aMs) > 0 && ready ? 1 : 0;
}

int32_t CClientSocket::Available() {
    if (iState != EConnected) return -1;
    return platform::NetAvailable(iSocket);
}

int32_t CClientSocket::Send(const char* aData, int32_t aLength) {
    if (iState != EConnected) return -1;
    const int32_t sent = platform::NetSend(iSocket, aData, aLength);
    if (sent < 0) iError = EFailed;
    return sent;
}

int32_t CClientSocket::Receive(char* aBuffer, int32_t aSize) {
    if (iState != EConnected) return -1;
    if (!aBuffer || aSize <= 0) return 0;
    const int32_t waiting = platform::NetAvailable(iSocket);
    if (waiting < 0) {
        iError = EFailed;
        return -1;
    }
    const int32_t wanted = waiting < aSize ? waiting : aSize;
    // Nothing waiting means no read at all. With aSize 4, 3 waiting bytes are followed by a NUL,
    // while 10 waiting bytes fill the buffer with 4 and leave no NUL.
    const int32_t got = wanted > 0 ? platform::NetReceive(iSocket, aBuffer, wanted) : 0;
    if (got < 0) {
        iError = EFailed;
        return -1;
    }
    if (got < aSize) aBuffer[got] = 0;
    return got;
}

int32_t CClientSocket::State() {
    // Complete a pending non-blocking connect without waiting.
    if (iBlocking == 0 && iState == EConnecting && iError == EInProgress) {
        switch (platform::NetPollConnect(iSocket)) {
        case 1:
            iState = EConnected;
            iError = ENoError;
            break;
        case 0:
            break;
        default:
            // The state remains EConnecting, but with this error later calls no longer poll.
            // Connect needs idle, so the owner must call Close before trying again.
            iError = EFailed;
            break;
        }
    }
    return iState;
}

void CClientSocket::Attach(int32_t aDescriptor) {
    // The socket takes over aDescriptor and Close will shut it. Re-attaching the descriptor
    // already held must not close it, hence the comparison.
    if (iSocket >= 0 && iSocket != aDescriptor) platform::NetShutdownAndClose(iSocket);
    iSocket = aDescriptor;
    iState = EConnected;
}

IClientSocket* CreateSocket(int32_t aKind) {
    if (aKind != KSocketKindTcpClient) return nullptr;
    return new CClientSocket;
}
