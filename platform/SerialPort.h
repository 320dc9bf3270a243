// A serial port on a configurable device path (termios). Opened for reading
// and writing, not shared, with the line set to a given speed, 8 data bits,
// no parity, one stop bit, no hardware flow control and RTS dropped; reads
// return at once with what has arrived.
#pragma once
#include <cstdint>

namespace platform {

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort() { Close(); }
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // aBaud is one of the standard speeds (57,600 for the accessory link,
    // 4,800 for a classic GPS receiver).
    bool Open(const char* aPath, int32_t aBaud);
    bool IsOpen() const { return iFd >= 0; }
    int32_t Write(const uint8_t* aBytes, int32_t aCount);  // bytes written, -1 on failure
    int32_t Read(uint8_t* aBuffer, int32_t aCount);        // bytes that had arrived; 0 when none
    // Like Read, but -1 once the device is gone (unplugged, its far end
    // closed: a hang-up, an end of file, a read error); the port stays open
    // until Close.
    int32_t Receive(uint8_t* aBuffer, int32_t aCount);
    // Waits up to aTimeoutMs for bytes (or the device's loss): true when a
    // Receive would not come back empty.
    bool WaitReadable(int32_t aTimeoutMs) const;
    void Flush();                                          // waits until written out
    void Close();

    struct TLine {
        int32_t iBaud;
        int32_t iDataBits;
        bool iParity;
        int32_t iStopBits;
        bool iHardwareFlow;
    };
    bool LineSettings(TLine& aLine) const;  // false when not open

private:
    int iFd = -1;
};

// True when aPath (or what a link at aPath points to) is a character device.
bool IsCharacterDevice(const char* aPath);

// A pseudo-terminal pair, for tests: the port end has a path that
// TSerialPort opens; the far end is read and written here.
class TPseudoTerminal {
public:
    TPseudoTerminal() = default;
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
    bool Open();
    // Closes the far end: the port end sees a hang-up, as when a receiver
    // is unplugged.
    void Close();
    const char* PortPath() const { return iPortPath; }
    int32_t Write(const uint8_t* aBytes, int32_t aCount);
    int32_t Read(uint8_t* aBuffer, int32_t aCount);  // waits up to aTimeoutMs for the first byte
    int32_t ReadWait(uint8_t* aBuffer, int32_t aCount, int32_t aTimeoutMs);

private:
    int iFd = -1;
    char iPortPath[128] = {};
};

} // namespace platform
