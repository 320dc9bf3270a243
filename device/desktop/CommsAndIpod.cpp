#include "device/desktop/CommsAndIpod.h"

#include "device/desktop/DesktopFolders.h"
#include "foundation/active/Active.h"
#include "platform/Clock.h"

TCommsChannel& CommsChannel(int32_t aIndex) {
    static TCommsChannel channels[KCommsChannelCount];
    return channels[aIndex < 0 ? 0 : aIndex >= KCommsChannelCount ? KCommsChannelCount - 1 : aIndex];
}

std::atomic<int32_t>& OpenCommsChannelCount() {
    static std::atomic<int32_t> count{0};
    return count;
}

int32_t StopCommsChannel(TCommsChannel& aChannel) {
    // The stop command goes into the first slot after the current one that
    // holds no command above 5; the slot behind it is cleared.
    const int32_t current = aChannel.iCurrent.load();
    for (int32_t i = 1; i <= KCommsRingSize; ++i) {
        const int32_t slot = (current + i) % KCommsRingSize;
        if (aChannel.iCommands[slot].load() <= KCommsStopCommand) {
            aChannel.iCommands[slot].store(KCommsStopCommand);
            aChannel.iCommands[(slot + 1) % KCommsRingSize].store(0);
            break;
        }
    }
    // A channel whose thread is gone would keep us here for ever: the wait is limited.
    const int64_t start = TickCountMs();
    bool stopped = true;
    while (aChannel.iBusy.load()) {
        if (TickCountMs() - start >= KCommsStopTimeLimitMs) {
            stopped = false;
            break;
        }
        platform::Clock().SleepMs(10);
    }
    if (aChannel.iThread.joinable()) {
        if (stopped) aChannel.iThread.join();
        else aChannel.iThread.detach();
    }
    if (aChannel.iOpen) {
        aChannel.iOpen = false;
        // The last channel would release the socket library; POSIX sockets
        // need nothing of the kind.
        if (OpenCommsChannelCount().load() > 0) OpenCommsChannelCount().fetch_sub(1);
    }
    return stopped ? 0 : -1;
}

void CloseCommsChannels() {
    for (int32_t i = 0; i < KCommsChannelCount; ++i) StopCommsChannel(CommsChannel(i));
}

// ---- CIPODSerialLink

int32_t CIPODSerialLink::Open(const char* aPath, int32_t aBaud) {
    Close();
    if (!iPort.Open(aPath && *aPath ? aPath : desktop::SerialDevicePath(), aBaud)) return 0;
    iClosed = 0;
    return 1;
}

void CIPODSerialLink::Write(const uint8_t* aBytes, int32_t aCount) {
    if (!iPort.IsOpen()) return;
    for (int32_t i = 0; i < aCount; ++i)
        if (iPort.Write(aBytes + i, 1) != 1) break;
    iPort.Flush();
}

int32_t CIPODSerialLink::Read(uint8_t* aBuffer, int32_t aCount) {
    if (iClosed || !iPort.IsOpen()) return 0;
    return iPort.Receive(aBuffer, aCount);
}

void CIPODSerialLink::Close() {
    iPort.Close();
    iClosed = 1;
}
