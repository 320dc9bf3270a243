#include "platform/SerialLink.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>

namespace platform {

namespace {

bool StartsWith(const char* aText, const char* aPrefix) { return std::strncmp(aText, aPrefix, std::strlen(aPrefix)) == 0; }

// "00:1A:2B:3C:4D:5E" into the socket's byte order (last byte first).
bool ParseAddress(const std::string& aText, bdaddr_t& aOut) {
    if (aText.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        const char* p = aText.c_str() + 3 * i;
        if (i < 5 && p[2] != ':') return false;
        char* end = nullptr;
        const char pair[3] = {p[0], p[1], 0};
        const long value = std::strtol(pair, &end, 16);
        if (!end || *end || !std::isxdigit(static_cast<unsigned char>(p[0])) ||
            !std::isxdigit(static_cast<unsigned char>(p[1])))
            return false;
        aOut.b[5 - i] = uint8_t(value);
    }
    return true;
}

} // namespace

void CSerialLink::Fail(const char* aWhat, int aErrno) {
    iError = std::string(aWhat) + ": " + std::strerror(aErrno);
    if (iFd >= 0) close(iFd);
    iFd = -1;
    iState = EState::KClosed;
}

CSerialLink* CSerialLink::Open(const char* aEndpoint) {
    if (!aEndpoint) return nullptr;
    const bool terminal = StartsWith(aEndpoint, "pty:") || StartsWith(aEndpoint, "tty:");
    const bool unixSocket = StartsWith(aEndpoint, "unix:");
    const bool rfcomm = StartsWith(aEndpoint, "rfcomm:");
    if (!terminal && !unixSocket && !rfcomm) return nullptr;
    auto* link = new (std::nothrow) CSerialLink;
    if (!link) return nullptr;
    link->iEndpoint = aEndpoint;
    if (terminal) {
        const char* path = aEndpoint + 4;
        link->iFd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (link->iFd < 0) {
            link->Fail("cannot open the terminal", errno);
            return link;
        }
        termios mode;
        if (tcgetattr(link->iFd, &mode) == 0) {
            cfmakeraw(&mode);
            mode.c_cflag |= CLOCAL | CREAD;
            (void)tcsetattr(link->iFd, TCSANOW, &mode);
        }
        link->iState = EState::KOpen;
        return link;
    }
    if (unixSocket) {
        const char* path = aEndpoint + 5;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::strlen(path) >= sizeof(address.sun_path)) {
            link->iError = "the socket path is too long";
            return link;
        }
        std::memcpy(address.sun_path, path, std::strlen(path) + 1);
        link->ConnectSocket(AF_UNIX, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        return link;
    }
    // rfcomm:<address>:<channel>, the address itself holding five ":".
    const char* target = aEndpoint + 7;
    const char* lastColon = std::strrchr(target, ':');
    if (!lastColon || lastColon - target != 17) {
        link->iError = "an RFCOMM endpoint needs an address and a channel";
        return link;
    }
    const std::string addressText(target, size_t(lastColon - target));
    const int channel = std::atoi(lastColon + 1);
    sockaddr_rc address{};
    address.rc_family = AF_BLUETOOTH;
    if (channel < 1 || channel > 30 || !ParseAddress(addressText, address.rc_bdaddr)) {
        link->iError = "bad RFCOMM address or channel";
        return link;
    }
    address.rc_channel = uint8_t(channel);
    link->ConnectSocket(AF_BLUETOOTH, BTPROTO_RFCOMM, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return link;
}

void CSerialLink::ConnectSocket(int aDomain, int aProtocol, const sockaddr* aAddress, uint32_t aLength) {
    iSocket = true;
    iFd = socket(aDomain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, aProtocol);
    if (iFd < 0) {
        Fail(aDomain == AF_UNIX ? "cannot make a socket" : "cannot make an RFCOMM socket", errno);
        return;
    }
    if (connect(iFd, aAddress, socklen_t(aLength)) == 0) {
        iState = EState::KOpen;
    } else if (errno == EINPROGRESS || errno == EAGAIN) {
        iState = EState::KConnecting;
    } else {
        Fail("cannot connect", errno);
    }
}

CSerialLink::~CSerialLink() {
    if (iFd >= 0) close(iFd);
}

CSerialLink::EState CSerialLink::State() {
    if (iState != EState::KConnecting) return iState;
    pollfd entry{iFd, POLLOUT, 0};
    if (poll(&entry, 1, 0) <= 0) return iState;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(iFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error) Fail("cannot connect", error);
    else iState = EState::KOpen;
    return iState;
}

void CSerialLink::SetBlocking(bool aBlocking) {
    if (iFd < 0) return;
    const int flags = fcntl(iFd, F_GETFL);
    if (flags < 0) return;
    (void)fcntl(iFd, F_SETFL, aBlocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

int32_t CSerialLink::HasInput() {
    if (State() != EState::KOpen) return 0;
    pollfd entry{iFd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) ? 1 : 0;
}

int32_t CSerialLink::Read(uint8_t* aBuffer, int32_t aMax) {
    if (State() == EState::KClosed) return -1;
    if (iState != EState::KOpen || aMax <= 0) return 0;
    const ssize_t got = iSocket ? recv(iFd, aBuffer, size_t(aMax), 0) : read(iFd, aBuffer, size_t(aMax));
    if (got > 0) return int32_t(got);
    if (got == 0) {
        // A socket's peer closed it; a terminal reads 0 at no data in raw mode.
        if (iSocket) {
            iError = "closed by the other side";
            close(iFd);
            iFd = -1;
            iState = EState::KClosed;
            return -1;
        }
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    // EIO: the far end of a pseudo-terminal went away.
    Fail("read failed", errno);
    return -1;
}

int32_t CSerialLink::Write(const uint8_t* aBytes, int32_t aLength) {
    if (State() == EState::KClosed) return -1;
    if (iState != EState::KOpen || aLength <= 0) return 0;
    const ssize_t put = iSocket ? send(iFd, aBytes, size_t(aLength), MSG_NOSIGNAL) : write(iFd, aBytes, size_t(aLength));
    if (put >= 0) return int32_t(put);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    Fail("write failed", errno);
    return -1;
}

} // namespace platform
