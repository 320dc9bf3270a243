// A peer process's side of a loopback connection, for the tests: a plain
// socket that sends bytes and collects the frames it receives, and the
// navigator's side pumped pass by pass on the same thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"
#include "reflection/core/Communicator.h"
#include "reflection/core/WireFormat.h"

namespace reflection_test {

using TBytes = std::vector<uint8_t>;

struct TEvent {
    bool iAvailable;
    uint16_t iInterface;
    int32_t iRole;
    uint16_t iInstance;
    reflection::CConnectionProxy* iProxy;
};

// The proxy registry's place: records what the framework reports.
class TRecorder : public reflection::IReflectionCallback {
public:
    void OnInterfaceAvailable(uint16_t aInterface, int32_t aRole, uint16_t aInstance,
                              reflection::CConnectionProxy* aProxy) override {
        iEvents.push_back({true, aInterface, aRole, aInstance, aProxy});
    }
    void OnInterfaceUnavailable(uint16_t aInterface, int32_t aRole, uint16_t aInstance,
                                reflection::CConnectionProxy* aProxy) override {
        iEvents.push_back({false, aInterface, aRole, aInstance, aProxy});
    }
    int32_t Count(bool aAvailable) const {
        int32_t n = 0;
        for (const TEvent& e : iEvents) n += e.iAvailable == aAvailable;
        return n;
    }
    std::vector<TEvent> iEvents;
};

class TPeer : public reflection::MSlipDecodeHandler {
public:
    TPeer() : iDecoder(this) {}
    ~TPeer() override { Close(); }
    bool Connect(int32_t aPort) {
        iFd = platform::NetOpenTcp(0);
        uint32_t address = 0;
        platform::NetResolveIpv4("127.0.0.1", address);
        return iFd >= 0 && platform::NetConnect(iFd, address, aPort) == 0;
    }
    void Close() {
        platform::NetClose(iFd);
        iFd = -1;
    }
    // Every byte, however long the system takes them.
    void Send(const TBytes& aBytes) {
        size_t at = 0;
        while (at < aBytes.size()) {
            const int32_t sent = platform::NetSend(iFd, aBytes.data() + at, int32_t(aBytes.size() - at));
            if (sent < 0) return;
            at += size_t(sent);
        }
    }
    void SendFrame(const TBytes& aMessage) { Send(Frame(aMessage)); }
    // Reads what is waiting, without waiting; false once the navigator
    // closed the connection.
    bool Poll() {
        uint8_t buffer[65536];
        for (;;) {
            uint8_t ready = 0;
            if (iFd < 0 || platform::NetPollReadable(&iFd, 1, &ready, 0) <= 0 || !ready) return true;
            const int32_t got = platform::NetReceive(iFd, buffer, sizeof buffer);
            if (got <= 0) {
                iClosed = true;
                return false;
            }
            iRaw.insert(iRaw.end(), buffer, buffer + got);
            iDecoder.Decode(buffer, uint32_t(got));
        }
    }
    void OnDecoded(const uint8_t* aBytes, uint32_t aLength) override { iFrames.emplace_back(aBytes, aBytes + aLength); }

    static TBytes Frame(const TBytes& aMessage) {
        TBytes frame = {reflection::KSlipEnd};
        for (uint8_t b : aMessage) {
            if (b == reflection::KSlipEnd) frame.insert(frame.end(), {reflection::KSlipEsc, reflection::KSlipEscEnd});
            else if (b == reflection::KSlipEsc) frame.insert(frame.end(), {reflection::KSlipEsc, reflection::KSlipEscEsc});
            else frame.push_back(b);
        }
        frame.push_back(reflection::KSlipEnd);
        return frame;
    }

    int32_t iFd = -1;
    bool iClosed = false;
    TBytes iRaw;
    std::vector<TBytes> iFrames;
    reflection::CSlipDecoder iDecoder;
};

// Runs reflection passes (and lets the peers read) until aDone or the
// time is up; false on time-out.
inline bool PumpUntil(reflection::CReflectionScheduler& aScheduler, std::vector<TPeer*> aPeers,
                      const std::function<bool()>& aDone, int32_t aMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
    for (;;) {
        aScheduler.RunL();
        for (TPeer* peer : aPeers) peer->Poll();
        if (aDone()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The fifteen ends the navigator registers, in its order.
constexpr uint16_t KComponentEnds[15][2] = {{67, 1}, {67, 0}, {70, 1}, {70, 0}, {80, 1}, {40, 1}, {77, 1}, {68, 1},
                                             {69, 1}, {71, 1}, {73, 1}, {72, 1}, {74, 1}, {78, 1}, {75, 1}};

// Open descriptors of this process (to see that connections leave none).
int32_t OpenDescriptors();

} // namespace reflection_test
