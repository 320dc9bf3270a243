// The car-stereo manager on the platform's serial channel against the
// stand-in head unit (tools/headunitpeer) on a pseudo-terminal: the unit's
// side of each exchange, as its log shows it. The manager runs on a clock
// of the test's own (keep-alives and the volume's two seconds without
// waiting for them); the unit answers in real time.
#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "phone/headunit/HarvenikAPI.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "platform/Clock.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/phone/headunit/HeadUnitSupport.h"
#include "tests/support/PeerProcess.h"

using namespace bluetooth_interface;
using namespace headunittest;

namespace {

class TUnitPeer {
public:
    TUnitPeer(const phonetest::TScratchFolder& aFolder, const std::string& aScenario, bool aSocket = false)
        : iLogPath(aFolder.File("unit.log")), iProcess(Words(aFolder, aScenario, iLogPath, aSocket)) {}
    // The channel's endpoint as the platform reaches it.
    std::string Endpoint() const {
        return (Device().rfind("/dev/", 0) == 0 ? "pty:" : "unix:") + Device();
    }
    const std::string& Device() const { return iProcess.FirstLine(); }
    std::string Log() const { return phonetest::ReadWhole(iLogPath); }
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("<< ", 0) == 0) lines.push_back(line.substr(3));
        return lines;
    }
    int Count(const std::string& aPrefix) const {
        int n = 0;
        for (const std::string& line : Received()) n += line.rfind(aPrefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void Command(const std::string& aLine) { iProcess.Command(aLine); }

private:
    static std::vector<std::string> Words(const phonetest::TScratchFolder& aFolder, const std::string& aScenario,
                                          const std::string& aLog, bool aSocket) {
        aFolder.Write("scenario.json", aScenario);
        std::vector<std::string> words = {"python3", NAV_HEADUNITPEER, "--log", aLog, "--scenario",
                                          aFolder.File("scenario.json")};
        if (aSocket) words.insert(words.end(), {"--unix", aFolder.File("unit.sock")});
        else words.push_back("--pty");
        return words;
    }
    std::string iLogPath;
    test::TPeerProcess iProcess;
};

class HeadUnitPeerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&iClock); }
    void TearDown() override {
        delete iManager;
        iManager = nullptr;
        platform::SetClock(nullptr);
    }
    void StartOn(const TUnitPeer& aPeer) {
        ASSERT_FALSE(aPeer.Device().empty()) << "the stand-in printed no device";
        iHost.iEndpoint = aPeer.Endpoint();
        iHost.iHeadSet = &iHeadSet;
        iManager = new CPelmarWirelessStereoManager(iHost);
        ASSERT_EQ(iManager->Construct(), KErrNone);
        iManager->Start();
        ASSERT_TRUE(iManager->Link()->IsPortOpen()) << (iHost.iDiagnostics.empty() ? "" : iHost.iDiagnostics.back());
    }
    // Manager passes, aStepMs of the test's clock each, until aDone holds
    // (or 30 s of real time: the unit is a process of its own).
    bool PassUntil(const std::function<bool()>& aDone, int32_t aStepMs = 500, int aRealMs = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aRealMs);
        while (std::chrono::steady_clock::now() < deadline) {
            iClock.Advance(aStepMs);
            iManager->RunL();
            if (aDone()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    static bool Has(const TUnitPeer& aPeer, const std::string& aLine) {
        for (const std::string& line : aPeer.Received())
            if (line == aLine) return true;
        return false;
    }

    phonetest::TScratchFolder iFolder;
    platform::TVirtualClock iClock{50000};
    TCountingHeadSet iHeadSet;
    THost iHost;
    CPelmarWirelessStereoManager* iManager = nullptr;
};

// The unit calls once, subscribes, reports its headlights and gets the
// volume and the keep-alives.
TEST_F(HeadUnitPeerTest, TextUnitConnectsSubscribesAndIsKeptAlive) {
    TUnitPeer peer(iFolder, R"({"steps": [
        {"send": "ATD*PELMAR,100"}, {"wait": "^CONNECT,101$"},
        {"send": "AT+CSERVICE=0001"}, {"wait": "^OK$"},
        {"send": "AT+CSERVICE=0002"}, {"wait": "^OK$"},
        {"send": "AT+CSERVICE=0003"}, {"wait": "^OK$"},
        {"send": "AT+CSERVICE=0005"}, {"wait": "^OK,1$"},
        {"send": "AT+CSERVICE=0009"}, {"wait": "^ERROR$"},
        {"send": "AT+CVALUE=0002,1"}]})");
    StartOn(peer);
    ASSERT_TRUE(PassUntil([&] { return iManager->HeadlightsOn() == 1; }, 10)) << peer.Log();
    const std::vector<std::string> expected = {"CONNECT,101", "OK", "OK", "OK", "OK,1", "ERROR"};
    EXPECT_EQ(peer.Received(), expected) << peer.Log();
    EXPECT_TRUE(iManager->IsUnitLinkUp());
    EXPECT_TRUE(iManager->IsPhoneAudioOnUnit());
    // The volume, asked for on every pass: at most one step every 2 s.
    const int64_t start = iClock.NowMs();
    int32_t percent = 0;
    ASSERT_TRUE(PassUntil([&] {
        iManager->SetVolume(percent);
        percent = (percent + 37) % 101;
        return iClock.NowMs() - start >= 20000;
    }, 250));
    ASSERT_TRUE(PassUntil([&] { return peer.Count("AT+CVALUE=0003,") >= 8; }, 1)) << peer.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int volumes = peer.Count("AT+CVALUE=0003,");
    EXPECT_GE(volumes, 8);
    EXPECT_LE(volumes, 11) << "at most one step every 2 s of 20 s";
    // Keep-alives: nine seconds without a word from the unit.
    const int alives = peer.Count("AT+CALIVE=");
    ASSERT_TRUE(PassUntil([&] { return peer.Count("AT+CALIVE=") >= alives + 3; }, 3000)) << peer.Log();
}

TEST_F(HeadUnitPeerTest, NewerUnitIsRefused) {
    TUnitPeer peer(iFolder, R"({"steps": [{"send": "ATD*PELMAR,102"}]})");
    StartOn(peer);
    ASSERT_TRUE(PassUntil([&] { return Has(peer, "NO CARRIER,001"); }, 10)) << peer.Log();
    ASSERT_TRUE(PassUntil([&] { return iManager->Link()->Kind() == CWirelessUnitLink::KKindNone; }, 10));
    EXPECT_FALSE(iManager->IsUnitLinkUp());
    EXPECT_EQ(iHost.iDiagnostics.back(), "headunit: unit link down");
}

// The framed unit: its handshake once, behind noise; its functions refused
// (the manager offers none of them); the last one ends the protocol.
TEST_F(HeadUnitPeerTest, FramedUnitHandshakeBehindNoise) {
    TUnitPeer peer(iFolder, R"({"steps": [
        {"noise": 300}, {"raw": "$CNIMPR,V1.0"}, {"wait": "^\\$CNIMPA,V1.0$"},
        {"frame": [2, "0106"]}, {"wait": "^frame 2 07010603$"},
        {"frame": [2, "010c"]}]})");
    StartOn(peer);
    ASSERT_TRUE(PassUntil([&] { return Has(peer, "frame 2 07010c03"); }, 10)) << peer.Log();
    ASSERT_TRUE(PassUntil([&] { return iManager->Link()->Kind() == CWirelessUnitLink::KKindNone; }, 10));
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"$CNIMPA,V1.0", "frame 2 07010603", "frame 2 07010c03"}));
}

// The heap in use now (the allocator's count when the sanitizer keeps one,
// else the C library's).
size_t HeapInUse() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NAV_HEAP_FROM_SANITIZER 1
#endif
#endif
#ifdef NAV_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A hostile unit: lengths beyond the data, 100 KB of noise, a flood of
// values. Nothing breaks and the heap stays where it was. Inside a frame
// that waits for its payload a handshake is payload too, so the unit is
// served again once it has broken its connection and called anew.
TEST_F(HeadUnitPeerTest, HostileUnitIsBounded) {
    TUnitPeer peer(iFolder, R"({"steps": [
        {"connection": 1},
        {"raw": "$CNIMPR,V1.0"}, {"wait": "^\\$CNIMPA,V1.0$"},
        {"claim": [3, 60000, "0102"]}, {"claim": [2, 200, "01"]},
        {"noise": 102400}, {"flood": ["AT+CVALUE=0002,1", 5000]}, {"wait": "^never$", "timeout": 2},
        {"disconnect": true}, {"connection": 2, "timeout": 60},
        {"raw": "$CNIMPR,V1.0"}, {"wait": "^\\$CNIMPA,V1.0$"},
        {"frame": [2, "0106"]}]})", true);
    StartOn(peer);
    const size_t before = HeapInUse();
    size_t most = before;
    ASSERT_TRUE(PassUntil([&] {
        most = std::max(most, HeapInUse());
        return Has(peer, "frame 2 07010603");
    }, 20, 60000)) << peer.Log().substr(0, 3000);
    EXPECT_LT(most - before, size_t(256 * 1024)) << "the heap grew while the unit sent";
    EXPECT_EQ(peer.Count("$CNIMPA,V1.0"), 2);
}

TEST_F(HeadUnitPeerTest, TextFloodAndNoiseThenAnswered) {
    TUnitPeer peer(iFolder, R"({"steps": [
        {"send": "ATD*PELMAR,100"}, {"wait": "^CONNECT,101$"},
        {"send": "AT+CSERVICE=0002"}, {"wait": "^OK$"},
        {"noise": 102400}, {"flood": ["AT+CVALUE=0002,1", 5000]}, {"flood": ["AT+CSERVICE=0009", 300]},
        {"send": "AT+CSERVICE=0001"}]})");
    StartOn(peer);
    const size_t before = HeapInUse();
    size_t most = before;
    ASSERT_TRUE(PassUntil([&] {
        most = std::max(most, HeapInUse());
        return peer.Count("OK") >= 2;
    }, 10, 60000)) << peer.Log().substr(0, 2000);
    EXPECT_LT(most - before, size_t(256 * 1024)) << "the heap grew while the unit sent";
    EXPECT_EQ(peer.Count("ERROR"), 300) << "each error answer reaches the unit";
    EXPECT_TRUE(iManager->HeadlightsOn());
    EXPECT_TRUE(iManager->IsUnitLinkUp());
}

}  // namespace
