// The desktop phone-comms transport's channels (only their ending belongs
// here) and the iPod accessory link over a serial port.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/SerialPort.h"

// ---- phone-comms channels
constexpr int32_t KCommsChannelCount = 10;
constexpr int32_t KCommsRingSize = 20;
constexpr int32_t KCommsStopCommand = 5;
// How long a stop waits for a channel's thread to leave its busy state.
constexpr int32_t KCommsStopTimeLimitMs = 5000;

struct TCommsChannel {
    std::atomic<int32_t> iCommands[KCommsRingSize] = {};
    std::atomic<int32_t> iCurrent{0};  // slot the channel reads next
    std::atomic<int32_t> iBusy{0};
    std::thread iThread;               // the channel's worker, when it has one
    bool iOpen = false;
};

TCommsChannel& CommsChannel(int32_t aIndex);  // 0..9
std::atomic<int32_t>& OpenCommsChannelCount();
// Writes the stop command into the channel's ring, waits in 10 ms steps
// (platform clock) until the channel is not busy or the time limit passes,
// ends its thread and lowers the count of open channels. 0, or -1 when the
// channel did not stop in time (its thread is then left to end by itself).
int32_t StopCommsChannel(TCommsChannel& aChannel);
void CloseCommsChannels();  // every channel, in order

// ---- the iPod accessory link: the serial port under the accessory
// protocol's manager (music/ipod), which owns one.
class CIPODSerialLink {
public:
    static constexpr int32_t KBaud = 57600;
    ~CIPODSerialLink() { Close(); }

    // Opens aPath (null or empty: the configured device,
    // desktop::SerialDevicePath) at aBaud 8N1: 1, or 0.
    int32_t Open(const char* aPath = nullptr, int32_t aBaud = KBaud);
    // One byte at a time up to the first failed or empty write, then a flush.
    void Write(const uint8_t* aBytes, int32_t aCount);
    // Without waiting: the bytes read, or -1 once the far end hung up.
    int32_t Read(uint8_t* aBuffer, int32_t aCount);
    void Close();

    int32_t IsClosed() const { return iClosed; }
    const platform::TSerialPort& Port() const { return iPort; }

private:
    platform::TSerialPort iPort;
    int32_t iClosed = 1;
};
