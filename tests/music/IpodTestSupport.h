// The iPod tests' fixtures: the stand-in player (tools/ipodpeer) as a
// process of its own on a pseudo-terminal, and a manager whose transport is
// a byte buffer the test reads and fills.
#pragma once
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "music/ipod/IPODManager.h"
#include "tests/support/PeerProcess.h"

namespace test {

inline std::string Hex(const std::vector<uint8_t>& aBytes) {
    std::string text;
    char part[4];
    for (size_t i = 0; i < aBytes.size(); ++i) {
        std::snprintf(part, sizeof part, i ? " %02x" : "%02x", aBytes[i]);
        text += part;
    }
    return text;
}

// A packet as the player frames it: FF 55, length, body, checksum.
inline std::vector<uint8_t> Frame(std::vector<uint8_t> aBody) {
    std::vector<uint8_t> out = {0xFF, 0x55};
    uint32_t sum = 0;
    if (aBody.size() < 256) {
        out.push_back(uint8_t(aBody.size()));
        sum += uint8_t(aBody.size());
    } else {
        out.push_back(0);
        out.push_back(uint8_t(aBody.size() >> 8));
        out.push_back(uint8_t(aBody.size()));
        sum += uint8_t(aBody.size() >> 8) + uint8_t(aBody.size());
    }
    for (uint8_t b : aBody) sum += b;
    out.insert(out.end(), aBody.begin(), aBody.end());
    out.push_back(uint8_t(0x100 - (sum & 0xFF)));
    return out;
}

inline std::vector<uint8_t> Be32(uint32_t aValue) {
    return {uint8_t(aValue >> 24), uint8_t(aValue >> 16), uint8_t(aValue >> 8), uint8_t(aValue)};
}

// Extended-interface reply: 04 00 <command> <params>.
inline std::vector<uint8_t> Extended(uint8_t aCommand, std::vector<uint8_t> aParams = {}) {
    std::vector<uint8_t> body = {0x04, 0x00, aCommand};
    body.insert(body.end(), aParams.begin(), aParams.end());
    return Frame(body);
}

inline std::vector<uint8_t> Ack(uint8_t aCommand, uint8_t aStatus = 0) { return Extended(0x01, {aStatus, 0x00, aCommand}); }

inline std::vector<uint8_t> Record(uint32_t aIndex, const std::string& aName) {
    std::vector<uint8_t> params = Be32(aIndex);
    params.insert(params.end(), aName.begin(), aName.end());
    params.push_back(0);
    return Extended(0x1B, params);
}

// The manager on a transport of bytes: what it writes is kept packet by
// packet, what the test puts in is what it reads.
class CBufferIPODManager : public CIPODManager {
public:
    void WriteBytes(const uint8_t* aBytes, int32_t aCount) override {
        iWritten.emplace_back(aBytes, aBytes + aCount);
    }
    int32_t ReadBytes(uint8_t* aBuffer, int32_t aCapacity) override {
        const int32_t n = std::min<int32_t>(aCapacity, int32_t(iIncoming.size()));
        std::copy(iIncoming.begin(), iIncoming.begin() + n, aBuffer);
        iIncoming.erase(iIncoming.begin(), iIncoming.begin() + n);
        return n;
    }
    void Put(const std::vector<uint8_t>& aBytes) { iIncoming.insert(iIncoming.end(), aBytes.begin(), aBytes.end()); }
    std::vector<std::string> WrittenHex() const {
        std::vector<std::string> out;
        for (const auto& p : iWritten) out.push_back(Hex(p));
        return out;
    }
    int32_t CountWritten(const std::string& aHex) const {
        int32_t n = 0;
        for (const auto& p : iWritten) n += Hex(p) == aHex;
        return n;
    }

    std::vector<std::vector<uint8_t>> iWritten;
    std::vector<uint8_t> iIncoming;
};

// Records every event the manager hands on.
class CEventLog : public MIPODManagerObserver {
public:
    struct TEntry {
        int32_t iKind, iValue, iNumber;
        std::string iText;
    };
    void OnTick() override { ++iTicks; }
    void OnEvent(const TIPODEvent& aEvent) override {
        TEntry entry{aEvent.iKind, aEvent.iValue, 0, ""};
        const int32_t k = aEvent.iKind;
        const bool text = k == 1 || (k >= 11 && k <= 17) || k == 27;
        if (text && aEvent.iData) entry.iText = static_cast<const char*>(aEvent.iData);
        else if (aEvent.iData && k != 18 && k != 24 && k != 25 && k != 26) entry.iNumber = *static_cast<const int32_t*>(aEvent.iData);
        iEvents.push_back(entry);
    }
    int32_t Count(int32_t aKind) const {
        int32_t n = 0;
        for (const auto& e : iEvents) n += e.iKind == aKind;
        return n;
    }
    const TEntry* Last(int32_t aKind) const {
        for (auto it = iEvents.rbegin(); it != iEvents.rend(); ++it)
            if (it->iKind == aKind) return &*it;
        return nullptr;
    }
    std::vector<TEntry> iEvents;
    int32_t iTicks = 0;
};

// The stand-in player as a process: it prints its device first; its log
// holds every packet it got ("<< ") and sent (">> ") in hex.
class TIpodPeer {
public:
    explicit TIpodPeer(const std::string& aLogPath, std::vector<std::string> aOptions = {})
        : iLogPath(aLogPath), iProcess(Words(aLogPath, aOptions)) {}

    const std::string& Device() const { return iProcess.FirstLine(); }
    void Command(const std::string& aLine) { iProcess.Command(aLine); }
    std::string Log() const {
        std::ifstream in(iLogPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The packets the player received, in order.
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("<< ", 0) == 0) lines.push_back(line.substr(3));
        return lines;
    }

private:
    static std::vector<std::string> Words(const std::string& aLogPath, const std::vector<std::string>& aOptions) {
        std::vector<std::string> words = {"python3", NAV_IPODPEER, "--log", aLogPath};
        words.insert(words.end(), aOptions.begin(), aOptions.end());
        return words;
    }

    std::string iLogPath;
    TPeerProcess iProcess;
};

}  // namespace test
