// One serial byte stream to a remote device's channel, never blocking:
//   pty:/dev/pts/7 or tty:/dev/rfcomm0   a terminal device, in raw mode
//   unix:/path/socket                    a UNIX stream socket
//   rfcomm:00:1A:2B:3C:4D:5E:3           an RFCOMM socket to that address and channel
// Opening starts the connection; State tells when it is up. A stream the
// other side closed, or that failed, is closed for good (open a new one).
#pragma once
#include <cstdint>
#include <string>

struct sockaddr;

namespace platform {

class CSerialLink {
public:
    enum class EState { KConnecting, KOpen, KClosed };

    // Null for an endpoint of no known kind or when memory runs out; an
    // endpoint that cannot be reached gives a closed link (Error says why).
    static CSerialLink* Open(const char* aEndpoint);
    ~CSerialLink();
    CSerialLink(const CSerialLink&) = delete;
    CSerialLink& operator=(const CSerialLink&) = delete;

    // Advances a connection in progress.
    EState State();
    // Bytes read (at most aMax), 0 when none are waiting, -1 when the
    // stream is closed (it then stays closed).
    int32_t Read(uint8_t* aBuffer, int32_t aMax);
    // Bytes taken (0 when the stream cannot take more now), -1 when closed.
    int32_t Write(const uint8_t* aBytes, int32_t aLength);
    // The stream's descriptor, -1 when closed (to hand it to a program).
    int32_t Descriptor() const { return iFd; }
    // Blocking reads and writes for a program the stream is handed to (the
    // stream itself never blocks again once this is undone).
    void SetBlocking(bool aBlocking);
    // 1 while bytes wait to be read (without reading them).
    int32_t HasInput();
    const std::string& Error() const { return iError; }
    const std::string& Endpoint() const { return iEndpoint; }

private:
    CSerialLink() = default;
    void Fail(const char* aWhat, int aErrno);
    // A non-blocking stream socket connecting to the address.
    void ConnectSocket(int aDomain, int aProtocol, const sockaddr* aAddress, uint32_t aLength);

    int iFd = -1;
    bool iSocket = false;
    EState iState = EState::KClosed;
    std::string iError;
    std::string iEndpoint;
};

} // namespace platform
