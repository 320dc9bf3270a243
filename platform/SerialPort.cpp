#include "platform/SerialPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {
speed_t Speed(int32_t aBaud) {
    switch (aBaud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}
} // namespace

bool TSerialPort::Open(const char* aPath, int32_t aBaud) {
    Close();
    const speed_t speed = Speed(aBaud);
    if (!aPath || speed == B0) return false;
    const int fd = ::open(aPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // Not shared: a second opener is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    // Keep the port's other settings; raw bytes, 8N1, no flow control.
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;  // a read returns at once with what is there
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return false;
    }
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &rts);  // a pseudo-terminal has no RTS line; that is fine
    iFd = fd;
    return true;
}

int32_t TSerialPort::Write(const uint8_t* aBytes, int32_t aCount) {
    if (iFd < 0) return -1;
    ssize_t n;
    do {
        n = ::write(iFd, aBytes, size_t(aCount));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : int32_t(n);
}

int32_t TSerialPort::Read(uint8_t* aBuffer, int32_t aCount) {
    if (iFd < 0 || aCount <= 0) return 0;
    ssize_t n;
    do {
        n = ::read(iFd, aBuffer, size_t(aCount));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : int32_t(n);
}

int32_t TSerialPort::Receive(uint8_t* aBuffer, int32_t aCount) {
    if (iFd < 0) return -1;
    if (aCount <= 0) return 0;
    pollfd p{iFd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    if (!(p.revents & POLLIN)) return (p.revents & (POLLHUP | POLLERR)) ? -1 : 0;
    ssize_t n;
    do {
        n = ::read(iFd, aBuffer, size_t(aCount));
    } while (n < 0 && errno == EINTR);
    if (n > 0) return int32_t(n);
    if (n == 0) return -1;  // readable, yet nothing: the end of the device
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

bool TSerialPort::WaitReadable(int32_t aTimeoutMs) const {
    if (iFd < 0) return true;
    pollfd p{iFd, POLLIN, 0};
    return ::poll(&p, 1, aTimeoutMs < 0 ? 0 : aTimeoutMs) != 0;
}

bool IsCharacterDevice(const char* aPath) {
    struct stat st {};
    return aPath && ::stat(aPath, &st) == 0 && S_ISCHR(st.st_mode);
}

void TSerialPort::Flush() {
    if (iFd >= 0) ::tcdrain(iFd);
}

void TSerialPort::Close() {
    if (iFd >= 0) ::close(iFd);
    iFd = -1;
}

bool TSerialPort::LineSettings(TLine& aLine) const {
    termios tio{};
    if (iFd < 0 || ::tcgetattr(iFd, &tio) != 0) return false;
    const speed_t speed = ::cfgetospeed(&tio);
    aLine.iBaud = speed == B57600 ? 57600 : speed == B4800 ? 4800 : speed == B9600 ? 9600 : speed == B19200 ? 19200
                : speed == B38400 ? 38400 : speed == B115200 ? 115200 : 0;
    const tcflag_t size = tio.c_cflag & CSIZE;
    aLine.iDataBits = size == CS8 ? 8 : size == CS7 ? 7 : size == CS6 ? 6 : 5;
    aLine.iParity = (tio.c_cflag & PARENB) != 0;
    aLine.iStopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    aLine.iHardwareFlow = (tio.c_cflag & CRTSCTS) != 0;
    return true;
}

TPseudoTerminal::~TPseudoTerminal() { Close(); }

void TPseudoTerminal::Close() {
    if (iFd >= 0) ::close(iFd);
    iFd = -1;
}

bool TPseudoTerminal::Open() {
    iFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (iFd < 0) return false;
    const char* name = nullptr;
    if (::grantpt(iFd) != 0 || ::unlockpt(iFd) != 0 || !(name = ::ptsname(iFd)) || std::strlen(name) >= sizeof iPortPath) {
        ::close(iFd);
        iFd = -1;
        return false;
    }
    std::strcpy(iPortPath, name);
    // The far end passes bytes as they are.
    termios tio{};
    if (::tcgetattr(iFd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(iFd, TCSANOW, &tio);
    }
    return true;
}

int32_t TPseudoTerminal::Write(const uint8_t* aBytes, int32_t aCount) {
    return iFd < 0 ? -1 : int32_t(::write(iFd, aBytes, size_t(aCount)));
}

int32_t TPseudoTerminal::Read(uint8_t* aBuffer, int32_t aCount) { return ReadWait(aBuffer, aCount, 0); }

int32_t TPseudoTerminal::ReadWait(uint8_t* aBuffer, int32_t aCount, int32_t aTimeoutMs) {
    if (iFd < 0) return -1;
    pollfd p{iFd, POLLIN, 0};
    if (::poll(&p, 1, aTimeoutMs) <= 0 || !(p.revents & POLLIN)) return 0;
    const ssize_t n = ::read(iFd, aBuffer, size_t(aCount));
    return n < 0 ? 0 : int32_t(n);
}

} // namespace platform
