#include "phone/at/BtSerialTransport.h"

#include <cstdio>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "platform/ChildProcess.h"
#include "platform/SerialLink.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KRetryMs = 5000;          // a closed channel is opened again after this
constexpr int32_t KReadChunk = 4096;
constexpr int32_t KMaxReadPerPass = 65536;  // the rest waits for the next pass
constexpr int32_t KMaxPendingOutput = 65536;
constexpr int32_t KEndGraceMs = 200;

enum class EData { KCommand, KSettingUp, KUp };

struct TChannel {
    int32_t iKey = -1;
    int32_t iLinkIndex = -1;
    std::string iAddress;
    int32_t iChannel = -1;
    int32_t iServiceClass = 0;
    int32_t iFlags = 0;
    platform::CSerialLink* iLink = nullptr;
    int64_t iRetryAt = 0;
    std::vector<uint8_t> iOutput;  // what the stream could not take yet
    EData iData = EData::KCommand;
    std::string iWatch;            // the line being read while a data call is set up
    std::string iDataTail;         // the last bytes of a data call, for its end
    int32_t iDataPid = 0;
};

bool IsLineEnd(uint8_t aByte) { return aByte == '\r' || aByte == '\n'; }

bool StartsWith(const std::string& aLine, const char* aPrefix) {
    return aLine.compare(0, std::strlen(aPrefix), aPrefix) == 0;
}

// A result line that ends a data call being set up without connecting it.
bool IsCallRefused(const std::string& aLine) {
    return StartsWith(aLine, "NO CARRIER") || StartsWith(aLine, "ERROR") || StartsWith(aLine, "BUSY") ||
           StartsWith(aLine, "NO DIALTONE") || StartsWith(aLine, "NO ANSWER") || StartsWith(aLine, "+CME ERROR");
}

class CPlatformBtTransport : public MBtSerialTransport {
public:
    ~CPlatformBtTransport() override { Shutdown(); }

    void OpenLink(int32_t aLinkIndex, int32_t aKey, const char* aAddress, int32_t aChannel,
                  int32_t aServiceClass) override {
        Close(aKey, 1);
        TChannel channel;
        channel.iKey = aKey;
        channel.iLinkIndex = aLinkIndex;
        channel.iAddress = aAddress ? aAddress : "";
        channel.iChannel = aChannel;
        channel.iServiceClass = aServiceClass;
        iChannels.push_back(channel);
        Connect(iChannels.back());
    }

    void Close(int32_t aKey, int32_t) override {
        for (auto it = iChannels.begin(); it != iChannels.end(); ++it) {
            if (it->iKey != aKey) continue;
            EndDataProgram(*it);
            delete it->iLink;
            iChannels.erase(it);
            return;
        }
    }

    int32_t IsOpen(int32_t aKey) override {
        TChannel* channel = Find(aKey);
        return channel && channel->iLink && channel->iLink->State() == platform::CSerialLink::EState::KOpen ? 1 : 0;
    }

    void SetFlags(int32_t aKey, int32_t aFlags) override {
        if (TChannel* channel = Find(aKey)) channel->iFlags = aFlags;
    }

    void Shutdown() override {
        for (TChannel& channel : iChannels) {
            EndDataProgram(channel);
            delete channel.iLink;
        }
        iChannels.clear();
    }

    int32_t Send(int32_t aKey, const uint8_t* aBytes, int32_t aLength) override {
        TChannel* channel = Find(aKey);
        if (!channel || !channel->iLink) return -1;
        if (channel->iLink->State() == platform::CSerialLink::EState::KClosed) return -1;
        // Whatever waits goes first, so that the bytes stay in order.
        Flush(*channel);
        int32_t taken = 0;
        if (channel->iOutput.empty() && channel->iLink->State() == platform::CSerialLink::EState::KOpen) {
            taken = channel->iLink->Write(aBytes, aLength);
            if (taken < 0) return -1;
        }
        const int32_t room = KMaxPendingOutput - int32_t(channel->iOutput.size());
        const int32_t kept = aLength - taken < room ? aLength - taken : room;
        if (kept > 0) channel->iOutput.insert(channel->iOutput.end(), aBytes + taken, aBytes + taken + kept);
        return taken + kept;
    }

    void Pump(CBTPhoneComms& aPoller) override {
        // A line handed on may make the poller close a channel: walk by key.
        std::vector<int32_t> keys;
        for (const TChannel& channel : iChannels) keys.push_back(channel.iKey);
        for (int32_t key : keys) {
            TChannel* channel = Find(key);
            if (channel) PumpChannel(aPoller, key);
        }
    }

    int32_t LinkState(int32_t aKey) override {
        TChannel* channel = Find(aKey);
        if (!channel || !IsOpen(aKey)) return CBTPhoneComms::KLinkNotReady;
        switch (channel->iData) {
            case EData::KSettingUp: return CBTPhoneComms::KLinkDataSetUp;
            case EData::KUp: return CBTPhoneComms::KLinkDataUp;
            default: return CBTPhoneComms::KLinkReady;
        }
    }

    int32_t OpenDataChannel(int32_t aKey, const char* aSettings) override {
        TChannel* channel = Find(aKey);
        if (!channel || !IsOpen(aKey) || channel->iData != EData::KCommand) return -1;
        channel->iData = EData::KSettingUp;
        channel->iWatch.clear();
        // Settings given are the dial command of the call; without them the
        // caller has dialled already and the phone's answer is awaited.
        if (aSettings && aSettings[0]) {
            std::string command = aSettings;
            command += '\r';
            (void)Send(aKey, reinterpret_cast<const uint8_t*>(command.data()), int32_t(command.size()));
        }
        return 0;
    }

    int32_t CloseDataChannel(int32_t aKey) override {
        TChannel* channel = Find(aKey);
        if (!channel) return -1;
        const bool wasUp = channel->iData == EData::KUp;
        EndDataProgram(*channel);
        channel->iData = EData::KCommand;
        channel->iWatch.clear();
        channel->iDataTail.clear();
        // The escape back to commands; the phone answers it with a result line.
        if (wasUp && IsOpen(aKey)) (void)Send(aKey, reinterpret_cast<const uint8_t*>("+++"), 3);
        return 0;
    }

private:
    TChannel* Find(int32_t aKey) {
        for (TChannel& channel : iChannels) {
            if (channel.iKey == aKey) return &channel;
        }
        return nullptr;
    }

    void Connect(TChannel& aChannel) {
        delete aChannel.iLink;
        aChannel.iLink = nullptr;
        char configured[256];
        ConfiguredLinkEndpoint(aChannel.iAddress.c_str(), aChannel.iChannel, configured, sizeof(configured));
        std::string endpoint = configured;
        if (endpoint.empty() || endpoint == "rfcomm") endpoint = "rfcomm:" + aChannel.iAddress + ":" + std::to_string(aChannel.iChannel);
        aChannel.iLink = platform::CSerialLink::Open(endpoint.c_str());
        aChannel.iRetryAt = TickCountMs() + KRetryMs;
        aChannel.iOutput.clear();
        aChannel.iData = EData::KCommand;
    }

    void Flush(TChannel& aChannel) {
        if (aChannel.iOutput.empty() || !aChannel.iLink) return;
        const int32_t put = aChannel.iLink->Write(aChannel.iOutput.data(), int32_t(aChannel.iOutput.size()));
        if (put > 0) aChannel.iOutput.erase(aChannel.iOutput.begin(), aChannel.iOutput.begin() + put);
    }

    void EndDataProgram(TChannel& aChannel) {
        if (aChannel.iDataPid > 0) {
            platform::EndProcess(aChannel.iDataPid, KEndGraceMs);
            if (aChannel.iLink) aChannel.iLink->SetBlocking(false);
        }
        aChannel.iDataPid = 0;
    }

    void StartDataProgram(TChannel& aChannel) {
        char program[512];
        ConfiguredDataProgram(program, sizeof(program));
        if (!program[0] || !aChannel.iLink) return;
        const int32_t fd = aChannel.iLink->Descriptor();
        const char* args[] = {nullptr};
        // The program reads and writes as programs do: blocking.
        aChannel.iLink->SetBlocking(true);
        aChannel.iDataPid = platform::SpawnProcess(program, args, fd, fd);
        if (aChannel.iDataPid < 0) {
            aChannel.iDataPid = 0;
            aChannel.iLink->SetBlocking(false);
        }
    }

    void EndCall(TChannel& aChannel) {
        EndDataProgram(aChannel);
        aChannel.iData = EData::KCommand;
        aChannel.iWatch.clear();
        aChannel.iDataTail.clear();
    }

    // The bytes of a chunk while a call is set up: the lines go to the
    // poller as ever; "CONNECT" switches to data, and what follows it in
    // the chunk is data already.
    int32_t WatchSetUp(TChannel& aChannel, const uint8_t* aBytes, int32_t aLength) {
        for (int32_t i = 0; i < aLength; ++i) {
            if (!IsLineEnd(aBytes[i])) {
                if (aChannel.iWatch.size() < 512) aChannel.iWatch += char(aBytes[i]);
                continue;
            }
            const std::string line = aChannel.iWatch;
            aChannel.iWatch.clear();
            if (StartsWith(line, "CONNECT")) {
                // The line end after CONNECT belongs to the result line.
                int32_t end = i + 1;
                if (aBytes[i] == '\r' && end < aLength && aBytes[end] == '\n') ++end;
                aChannel.iData = EData::KUp;
                aChannel.iDataTail.clear();
                StartDataProgram(aChannel);
                return end;
            }
            if (IsCallRefused(line)) {
                // Back to commands: the rest of the chunk is lines too.
                aChannel.iData = EData::KCommand;
                aChannel.iWatch.clear();
                return aLength;
            }
        }
        return aLength;
    }

    // Bytes of a data call: they are the call's (with no program to carry
    // them, they are dropped); the phone's "NO CARRIER" ends it.
    void WatchData(TChannel& aChannel, const uint8_t* aBytes, int32_t aLength) {
        aChannel.iDataTail.append(reinterpret_cast<const char*>(aBytes), size_t(aLength));
        const size_t found = aChannel.iDataTail.find("NO CARRIER");
        if (found != std::string::npos) {
            EndCall(aChannel);
            return;
        }
        if (aChannel.iDataTail.size() > 32) aChannel.iDataTail.erase(0, aChannel.iDataTail.size() - 32);
    }

    void PumpChannel(CBTPhoneComms& aPoller, int32_t aKey) {
        TChannel* channel = Find(aKey);
        if (!channel) return;
        if (!channel->iLink || channel->iLink->State() == platform::CSerialLink::EState::KClosed) {
            EndCall(*channel);
            if (TickCountMs() >= channel->iRetryAt) Connect(*channel);
            return;
        }
        if (channel->iLink->State() != platform::CSerialLink::EState::KOpen) return;
        Flush(*channel);
        if (channel->iDataPid > 0) {
            // The data program has the channel; its end ends the call.
            int32_t exitCode = 0;
            if (platform::PollProcess(channel->iDataPid, exitCode) == 0) return;
            channel->iDataPid = 0;
            channel->iLink->SetBlocking(false);
            EndCall(*channel);
            const char ended[] = "\r\nNO CARRIER\r\n";
            aPoller.ReceiveBytes(channel->iLinkIndex, reinterpret_cast<const uint8_t*>(ended), int32_t(sizeof(ended) - 1));
            return;
        }
        uint8_t buffer[KReadChunk];
        for (int32_t total = 0; total < KMaxReadPerPass;) {
            channel = Find(aKey);
            if (!channel || !channel->iLink) return;
            const int32_t got = channel->iLink->Read(buffer, KReadChunk);
            if (got <= 0) return;
            total += got;
            if (channel->iData == EData::KUp) {
                WatchData(*channel, buffer, got);
                if (channel->iData == EData::KUp) continue;
                // The call ended inside this chunk: its result line follows.
                const char ended[] = "\r\nNO CARRIER\r\n";
                aPoller.ReceiveBytes(channel->iLinkIndex, reinterpret_cast<const uint8_t*>(ended),
                                     int32_t(sizeof(ended) - 1));
                continue;
            }
            int32_t lineBytes = got;
            if (channel->iData == EData::KSettingUp) lineBytes = WatchSetUp(*channel, buffer, got);
            const int32_t index = channel->iLinkIndex;
            const bool nowData = channel->iData == EData::KUp;
            (void)aPoller.ReceiveBytes(index, buffer, lineBytes);
            channel = Find(aKey);
            if (!channel) return;
            // A program carries the call from here: the channel is its now
            // (bytes that came with "CONNECT" in one chunk are the phone's
            // first data, which a program's own opening asks again).
            if (channel->iDataPid > 0) return;
            if (nowData && lineBytes < got) WatchData(*channel, buffer + lineBytes, got - lineBytes);
        }
    }

    std::vector<TChannel> iChannels;
};

} // namespace

MBtSerialTransport* NewBtSerialTransport() { return new (std::nothrow) CPlatformBtTransport; }

} // namespace bluetooth_interface
