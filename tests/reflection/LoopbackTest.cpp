// The framework over real loopback sockets: the built-in configuration with
// the navigator's fifteen ends, listening on a free port, and peers of the
// test's own connecting to it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "reflection/core/Communicator.h"
#include "reflection/core/Diagnostics.h"
#include "foundation/active/Errors.h"
#include "reflection/auth/Authentication.h"
#include "reflection/core/ReflectionEndpoint.h"
#include "tests/reflection/ReflectionPeer.h"

using namespace reflection;
using namespace reflection_test;

namespace reflection_test {
int32_t OpenDescriptors() {
    int32_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}
} // namespace reflection_test

namespace {

TBytes Bytes(std::initializer_list<int> aValues) {
    TBytes bytes;
    for (int v : aValues) bytes.push_back(uint8_t(v));
    return bytes;
}

TBytes Publication(std::vector<uint16_t> aMales, std::vector<uint16_t> aFemales) {
    TBytes message = {0x01, 0x00, 0x01, uint8_t(aMales.size())};
    for (uint16_t n : aMales) message.insert(message.end(), {uint8_t(n), uint8_t(n >> 8)});
    message.push_back(uint8_t(aFemales.size()));
    for (uint16_t n : aFemales) message.insert(message.end(), {uint8_t(n), uint8_t(n >> 8)});
    return message;
}

// Answers a fixed code and keeps what it was given.
class TEnd : public IConnectionCallback {
public:
    explicit TEnd(int32_t aAnswer = KReflectionOk) : iAnswer(aAnswer) {}
    int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) override {
        iMessages.emplace_back(aBytes, aBytes + aLength);
        return iAnswer;
    }
    int32_t iAnswer;
    std::vector<TBytes> iMessages;
};

class ReflectionLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        iCommunicator = new CReflectionCommunicator(&iRecorder, nullptr, &iConfig);
        ASSERT_EQ(iCommunicator->SetPacketConfig(&iPorts), 0);
    }
    void TearDown() override {
        UnregisterAll();
        delete iCommunicator;
    }
    void RegisterAll() {
        for (const auto& end : KComponentEnds) ASSERT_EQ(iCommunicator->RegisterInterface(end[0], end[1]), 0);
        ASSERT_EQ(iCommunicator->Listeners().Count(), 1);
        iPort = Listener().ListeningPort();
        ASSERT_GT(iPort, 0);
    }
    void UnregisterAll() {
        if (iCommunicator->Listeners().Count() == 0) return;
        for (const auto& end : KComponentEnds) iCommunicator->UnregisterInterface(end[0], end[1]);
    }
    CPacketListener& Listener() { return static_cast<CPacketListener&>(*iCommunicator->Listeners().At(0)); }
    CDispatchersList& Peers() { return Listener().Dispatchers(); }
    CPacketDispatcher& Peer(int32_t aIndex) { return static_cast<CPacketDispatcher&>(*Peers().At(aIndex)); }
    // A connected peer whose first publication has come.
    bool Join(TPeer& aPeer) {
        const int32_t before = Peers().Count();
        if (!aPeer.Connect(iPort)) return false;
        return PumpUntil(iCommunicator->Scheduler(), {&aPeer},
                         [&] { return Peers().Count() == before + 1 && !aPeer.iFrames.empty(); });
    }
    bool Pump(std::vector<TPeer*> aPeers, const std::function<bool()>& aDone, int32_t aMs = 5000) {
        return PumpUntil(iCommunicator->Scheduler(), aPeers, aDone, aMs);
    }
    // Authenticates aPeer's connection (dispatcher aIndex) and has it offer
    // interface 70 both ways: two more connection proxies.
    void PairFocus(TPeer& aPeer, int32_t aIndex, std::vector<TPeer*> aPumped) {
        const size_t before = iRecorder.iEvents.size();
        Peer(aIndex).SetAuthenticated(1);
        aPeer.SendFrame(Publication({67, 70}, {67, 70}));
        ASSERT_TRUE(Pump(aPumped, [&] { return iRecorder.iEvents.size() == before + 2; }));
    }
    void Passes(std::vector<TPeer*> aPeers, int32_t aCount) {
        for (int32_t i = 0; i < aCount; ++i) {
            iCommunicator->Scheduler().RunL();
            for (TPeer* p : aPeers) p->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TRecorder iRecorder;
    CVelmoraReflectionConfiguration iConfig;
    CPortPacketConfig iPorts{0};  // any free port: tests run side by side
    CReflectionCommunicator* iCommunicator = nullptr;
    int32_t iPort = 0;
};

const TBytes KFirstPublication = Bytes({0x01, 0x00, 0x01, 0x01, 0x43, 0x00, 0x02, 0x43, 0x00, 0x01, 0x00});

} // namespace

// A peer receives, without sending anything, the publication of the ends
// usable before authentication, byte for byte; two peers get dispatchers of
// different numbers, and so the same ends under different instances.
TEST_F(ReflectionLoopback, FirstPublicationAndInstances) {
    RegisterAll();
    TPeer first, second;
    ASSERT_TRUE(Join(first));
    TBytes raw = {0xC0};
    raw.insert(raw.end(), KFirstPublication.begin(), KFirstPublication.end());
    raw.push_back(0xC0);
    EXPECT_EQ(first.iRaw, raw);
    ASSERT_EQ(iRecorder.iEvents.size(), 2u);  // authentication paired at once, both ways
    const uint16_t one = Peer(0).Number();
    EXPECT_TRUE(iRecorder.iEvents[0].iAvailable);
    EXPECT_EQ(iRecorder.iEvents[0].iInterface, 67);
    EXPECT_EQ(iRecorder.iEvents[0].iRole, EMale);  // the peer's end that pairs with our Female
    EXPECT_EQ(iRecorder.iEvents[0].iInstance, one);
    EXPECT_EQ(iRecorder.iEvents[1].iRole, EFemale);
    EXPECT_EQ(iRecorder.iEvents[1].iInstance, one);

    ASSERT_TRUE(Join(second));
    EXPECT_EQ(second.iRaw, raw);
    ASSERT_EQ(iRecorder.iEvents.size(), 4u);
    const uint16_t two = Peer(1).Number();
    EXPECT_NE(one, two);
    EXPECT_EQ(iRecorder.iEvents[2].iInstance, two);
    EXPECT_EQ(iRecorder.iEvents[3].iInstance, two);

    // Authenticated, the first connection publishes everything; the
    // second hears nothing of it.
    Peer(0).SetAuthenticated(1);
    ASSERT_TRUE(Pump({&first, &second}, [&] { return first.iFrames.size() == 2; }));
    EXPECT_EQ(first.iFrames[1], Publication({67, 70}, {67, 70, 80, 40, 77, 68, 69, 71, 73, 72, 74, 78, 75, 1}));
    Peer(0).SetAuthenticated(1);  // twice: published twice
    ASSERT_TRUE(Pump({&first, &second}, [&] { return first.iFrames.size() == 3; }));
    EXPECT_EQ(first.iFrames[2], first.iFrames[1]);
    Passes({&first, &second}, 5);
    EXPECT_EQ(second.iFrames.size(), 1u);
}

// The peer's publications pair ends only after authentication, once each,
// and withdraw the ends they no longer list; interface 1 is never paired.
TEST_F(ReflectionLoopback, PeerPublicationsPairAndWithdraw) {
    RegisterAll();
    TPeer peer;
    ASSERT_TRUE(Join(peer));
    const size_t paired = iRecorder.iEvents.size();
    peer.SendFrame(Publication({67, 40, 1}, {67, 1}));
    Passes({&peer}, 5);
    EXPECT_EQ(iRecorder.iEvents.size(), paired);  // 40 not before authentication
    Peer(0).SetAuthenticated(1);
    peer.SendFrame(Publication({67, 40, 1}, {67, 1}));
    ASSERT_TRUE(Pump({&peer}, [&] { return iRecorder.iEvents.size() == paired + 1; }));
    const TEvent settings = iRecorder.iEvents.back();
    EXPECT_TRUE(settings.iAvailable);
    EXPECT_EQ(settings.iInterface, 40);
    EXPECT_EQ(settings.iRole, EMale);
    EXPECT_EQ(settings.iInstance, Peer(0).Number());
    EXPECT_STREQ(settings.iProxy->Key().KeyText(),
                 ("Iid: 40, InstanceId: " + std::to_string(Peer(0).Number()) + ", Role: EMale\n").c_str());
    peer.SendFrame(Publication({67, 40}, {67}));  // the same again: nothing
    Passes({&peer}, 5);
    EXPECT_EQ(iRecorder.iEvents.size(), paired + 1);
    peer.SendFrame(Publication({67}, {67, 1}));  // 40 gone
    ASSERT_TRUE(Pump({&peer}, [&] { return iRecorder.iEvents.size() == paired + 2; }));
    EXPECT_FALSE(iRecorder.iEvents.back().iAvailable);
    EXPECT_EQ(iRecorder.iEvents.back().iInterface, 40);
    EXPECT_EQ(Peer(0).ConnectionProxyCount(), 3);  // the publication and the two authentication ends
}

// Two local ends of one interface: a message goes to the first connection
// proxy and, when that end refuses it, to the second; the framework's
// diagnostics for messages that no end takes.
TEST_F(ReflectionLoopback, MessageRouting) {
    RegisterAll();
    TPeer peer;
    ASSERT_TRUE(Join(peer));
    PairFocus(peer, 0, {&peer});
    TEnd refusing(KReflectionNotSent), taking;
    ASSERT_EQ(iRecorder.iEvents[2].iInterface, 70);
    iRecorder.iEvents[2].iProxy->SetCallback(&refusing);
    iRecorder.iEvents[3].iProxy->SetCallback(&taking);
    testing::internal::CaptureStdout();
    peer.SendFrame(Bytes({0x46, 0x00, 0x07, 0xC0, 0xDB}));
    ASSERT_TRUE(Pump({&peer}, [&] { return !taking.iMessages.empty(); }));
    EXPECT_EQ(refusing.iMessages.size(), 1u);
    EXPECT_EQ(taking.iMessages[0], Bytes({0x46, 0x00, 0x07, 0xC0, 0xDB}));
    // Both refuse: the last one's key in the diagnostic.
    taking.iAnswer = KReflectionRefused;
    peer.SendFrame(Bytes({0x46, 0x00, 0x08}));
    peer.SendFrame(Bytes({0x63, 0x00, 0x01}));  // interface 99
    peer.SendFrame(Bytes({0x01}));              // one byte
    peer.SendFrame(Bytes({0x43, 0x00, 0x01}));  // authentication, no handler yet
    Passes({&peer}, 10);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string prefix = "## REFLECTION ## [pid=" + std::to_string(getpid()) + "] ";
    const std::string instance = std::to_string(Peer(0).Number());
    EXPECT_NE(out.find(prefix + "Cannot handle received data, illegal activation!\n Connection with key: Iid: 70, "
                                "InstanceId: " + instance + ", Role: EFemale\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(prefix + "Message received for a non-existing interface! number: 99\n"), std::string::npos);
    EXPECT_NE(out.find(prefix + "Illegal message received!\n"), std::string::npos);
    EXPECT_NE(out.find(prefix + "NO Callback set for OnUnmarshall with key: Iid: 67, InstanceId: " + instance +
                       ", Role: EMale\n"),
              std::string::npos);
    EXPECT_EQ(peer.iFrames.size(), 2u);  // no error ever goes to the peer
    iRecorder.iEvents[2].iProxy->ClearCallback(nullptr);
    iRecorder.iEvents[3].iProxy->ClearCallback(nullptr);
}

// A peer that closes: on the next pass its dispatcher reports the receive
// error, withdraws its ends, deletes itself and leaves the scheduler, in
// that same pass and without a dead-channel line.
TEST_F(ReflectionLoopback, ClosingPeerIsDropped) {
    RegisterAll();
    TPeer staying, leaving;
    ASSERT_TRUE(Join(staying));
    ASSERT_TRUE(Join(leaving));
    ASSERT_EQ(iCommunicator->Scheduler().Count(), 3);
    const uint16_t gone = Peer(1).Number();
    leaving.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing::internal::CaptureStdout();
    iCommunicator->Scheduler().RunL();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Error in RECEIVE\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("dead channel"), std::string::npos);
    EXPECT_EQ(Peers().Count(), 1);
    EXPECT_EQ(iCommunicator->Scheduler().Count(), 2);
    int32_t withdrawn = 0;
    for (const TEvent& e : iRecorder.iEvents) withdrawn += !e.iAvailable && e.iInstance == gone && e.iInterface == 67;
    EXPECT_EQ(withdrawn, 2);
    // The other peer is served as before.
    Peer(0).SetAuthenticated(1);
    ASSERT_TRUE(Pump({&staying}, [&] { return staying.iFrames.size() == 2; }));
}

// All frames of one receive are dispatched in the same run; the run stops
// receiving after its three messages, so more waits for the next run.
TEST_F(ReflectionLoopback, FramesPerRun) {
    RegisterAll();
    TPeer peer;
    ASSERT_TRUE(Join(peer));
    PairFocus(peer, 0, {&peer});
    TEnd end;
    iRecorder.iEvents[2].iProxy->SetCallback(&end);
    TBytes segment;
    for (int i = 0; i < 4; ++i) {
        const TBytes frame = TPeer::Frame(Bytes({0x46, 0x00, 0x10 + i}));
        segment.insert(segment.end(), frame.begin(), frame.end());
    }
    peer.Send(segment);  // one segment of four frames
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    iCommunicator->Scheduler().RunL();
    EXPECT_EQ(Peer(0).Handled(), 4);
    ASSERT_EQ(end.iMessages.size(), 4u);
    EXPECT_EQ(end.iMessages[3], Bytes({0x46, 0x00, 0x13}));

    // Four frames of one receive each: three runs' worth of receives in the
    // first run, the fourth frame in the next.
    end.iMessages.clear();
    TBytes big;
    for (int i = 0; i < 4; ++i) {
        TBytes message(2043 - 2, 0x55);
        message.insert(message.begin(), {0x46, 0x00});
        message[2] = uint8_t(i);
        const TBytes frame = TPeer::Frame(message);
        ASSERT_EQ(frame.size(), 2045u);
        big.insert(big.end(), frame.begin(), frame.end());
    }
    peer.Send(big);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    iCommunicator->Scheduler().RunL();
    EXPECT_EQ(end.iMessages.size(), 3u);
    iCommunicator->Scheduler().RunL();
    EXPECT_EQ(end.iMessages.size(), 4u);
    iRecorder.iEvents[2].iProxy->ClearCallback(nullptr);
}

// Hostile peers: 10 MB without a frame end, thousands of empty frames,
// escapes across every receive boundary. The decoder stays bounded, each
// pass stays short and the other peer is served all along.
TEST_F(ReflectionLoopback, BadInputLeavesOthersUnaffected) {
    RegisterAll();
    TPeer flood, good;
    ASSERT_TRUE(Join(flood));
    ASSERT_TRUE(Join(good));
    PairFocus(good, 1, {&good});
    TEnd end;
    iRecorder.iEvents[4].iProxy->SetCallback(&end);

    testing::internal::CaptureStdout();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        TBytes chunk(65536, 0x41);
        for (int i = 0; i < 160; ++i) flood.Send(chunk);
        sent = true;
    });
    int32_t served = 0;
    uint32_t most = 0;
    while (!sent || served < 3) {
        good.SendFrame(Bytes({0x46, 0x00, 0x01}));
        const auto start = std::chrono::steady_clock::now();
        iCommunicator->Scheduler().RunL();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
        most = std::max(most, Peer(0).Decoder().Capacity());
        served = int32_t(end.iMessages.size());
        if (!sent) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    // What the flood still has in the socket.
    Passes({&flood, &good}, 200);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(most, 2 * KMaxFrameLength);
    EXPECT_NE(out.find("] Error in decoding\n"), std::string::npos);
    EXPECT_GT(served, 10);
    // The flood's connection stays and its next frame is read.
    TBytes ended = {0xC0};
    const TBytes frame = TPeer::Frame(Bytes({0x46, 0x00, 0x09}));
    ended.insert(ended.end(), frame.begin(), frame.end());
    TEnd floodEnd;
    PairFocus(flood, 0, {&flood, &good});
    iRecorder.iEvents[6].iProxy->SetCallback(&floodEnd);
    flood.Send(ended);
    ASSERT_TRUE(Pump({&flood, &good}, [&] { return floodEnd.iMessages.size() == 1; }));
    EXPECT_EQ(floodEnd.iMessages[0], Bytes({0x46, 0x00, 0x09}));

    // Twenty thousand empty frames: nothing is dispatched, each pass takes
    // at most three receives.
    const size_t before = floodEnd.iMessages.size();
    flood.Send(TBytes(20000, 0xC0));
    Passes({&flood, &good}, 20);
    EXPECT_EQ(floodEnd.iMessages.size(), before);

    // Escapes at every boundary: frames of special bytes laid so that an ESC
    // ends each 2048-byte receive in turn.
    std::vector<TBytes> sentMessages;
    TBytes stream;
    for (int shift = 0; shift < 8; ++shift) {
        TBytes message = {0x46, 0x00};
        for (int i = 0; i < 700 + shift; ++i) message.push_back(i % 3 ? 0xC0 : 0xDB);
        message.push_back(uint8_t(shift));
        const TBytes framed = TPeer::Frame(message);
        stream.insert(stream.end(), framed.begin(), framed.end());
        sentMessages.push_back(message);
    }
    floodEnd.iMessages.clear();
    flood.Send(stream);
    ASSERT_TRUE(Pump({&flood, &good}, [&] { return floodEnd.iMessages.size() == sentMessages.size(); }));
    EXPECT_EQ(floodEnd.iMessages, sentMessages);
    iRecorder.iEvents[4].iProxy->ClearCallback(nullptr);
    iRecorder.iEvents[6].iProxy->ClearCallback(nullptr);
}

// Two hundred peers connecting and leaving, and fifty at once: every
// dispatcher goes, every descriptor is closed, every pairing withdrawn.
TEST_F(ReflectionLoopback, ManyPeersComeAndGo) {
    RegisterAll();
    const int32_t descriptors = OpenDescriptors();
    for (int i = 0; i < 200; ++i) {
        TPeer peer;
        ASSERT_TRUE(Join(peer)) << i;
        ASSERT_EQ(peer.iFrames[0], KFirstPublication);
        peer.Close();
        ASSERT_TRUE(Pump({}, [&] { return Peers().Count() == 0; })) << i;
    }
    {
        std::vector<TPeer> peers(50);
        for (TPeer& p : peers) ASSERT_TRUE(p.Connect(iPort));
        std::vector<TPeer*> all;
        for (TPeer& p : peers) all.push_back(&p);
        ASSERT_TRUE(Pump(all, [&] {
            for (TPeer& p : peers)
                if (p.iFrames.empty()) return false;
            return Peers().Count() == 50;
        }));
    }
    ASSERT_TRUE(Pump({}, [&] { return Peers().Count() == 0; }));
    EXPECT_EQ(iCommunicator->Scheduler().Count(), 1);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(iRecorder.Count(true), 2 * 250);
    EXPECT_EQ(iRecorder.Count(false), 2 * 250);
}

// Peers that connect and never authenticate: past the listener's bound a
// new one has its connection closed at once; once one of the waiting peers
// has authenticated (or gone), a new peer is served again.
TEST_F(ReflectionLoopback, WaitingPeersAreBounded) {
    RegisterAll();
    std::vector<TPeer> waiting(CPacketListener::KMaxWaitingPeers);
    std::vector<TPeer*> all;
    for (TPeer& p : waiting) {
        ASSERT_TRUE(p.Connect(iPort));
        all.push_back(&p);
    }
    ASSERT_TRUE(Pump(all, [&] {
        for (TPeer& p : waiting)
            if (p.iFrames.empty()) return false;
        return Peers().Count() == CPacketListener::KMaxWaitingPeers;
    }));
    testing::internal::CaptureStdout();
    TPeer refused;
    ASSERT_TRUE(refused.Connect(iPort));
    all.push_back(&refused);
    EXPECT_TRUE(Pump(all, [&] { return refused.iClosed; }));
    EXPECT_TRUE(refused.iFrames.empty());
    EXPECT_EQ(Peers().Count(), CPacketListener::KMaxWaitingPeers);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Packet Server: 64 peers wait to authenticate, connection refused!\n"), std::string::npos);
    Peer(0).SetAuthenticated(1);
    TPeer served;
    all.push_back(&served);
    ASSERT_TRUE(served.Connect(iPort));
    EXPECT_TRUE(Pump(all, [&] { return !served.iFrames.empty(); }));
    EXPECT_FALSE(served.iClosed);
}

// Idle connections cannot keep peers out for ever. On the navigator's clock
// (a virtual one here, moved by the test): while the 64 waiting peers are
// within their time a newcomer is refused; past it, each newcomer takes the
// place of the peer that has waited longest, whose connection is closed,
// and is served. Authenticated peers, older than all of them, are kept and
// served throughout, and a newcomer that authenticates in time is kept too.
TEST_F(ReflectionLoopback, WaitingPeersPastTheirTimeMakeRoom) {
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    struct TRealClockBack {
        ~TRealClockBack() { platform::SetClock(nullptr); }
    } back;
    RegisterAll();
    constexpr int32_t KLimit = CPacketListener::KMaxWaitingPeers;
    TPeer kept;
    ASSERT_TRUE(Join(kept));
    Peer(0).SetAuthenticated(1);
    std::vector<TPeer> idle(KLimit);
    std::vector<TPeer*> all = {&kept};
    for (TPeer& p : idle) {
        ASSERT_TRUE(p.Connect(iPort));
        all.push_back(&p);
    }
    ASSERT_TRUE(Pump(all, [&] {
        for (TPeer& p : idle)
            if (p.iFrames.empty()) return false;
        return Peers().Count() == 1 + KLimit;
    }));
    const auto closedIdle = [&] {
        int32_t n = 0;
        for (TPeer& p : idle) n += p.iClosed ? 1 : 0;
        return n;
    };

    // One millisecond short of the time: refused.
    clock.Advance(CPacketListener::KAuthenticationTimeMs - 1);
    testing::internal::CaptureStdout();
    TPeer early;
    ASSERT_TRUE(early.Connect(iPort));
    all.push_back(&early);
    EXPECT_TRUE(Pump(all, [&] { return early.iClosed; }));
    EXPECT_TRUE(early.iFrames.empty());
    EXPECT_EQ(closedIdle(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Packet Server: 64 peers wait to authenticate, connection refused!\n"), std::string::npos);

    // At the time: the longest-waiting idle peer goes, the newcomer is served.
    clock.Advance(1);
    testing::internal::CaptureStdout();
    TPeer served;
    ASSERT_TRUE(served.Connect(iPort));
    all.push_back(&served);
    EXPECT_TRUE(Pump(all, [&] { return !served.iFrames.empty() && idle[0].iClosed; }));
    Passes(all, 5);
    EXPECT_FALSE(served.iClosed);
    EXPECT_EQ(closedIdle(), 1);
    EXPECT_EQ(Peers().Count(), 1 + KLimit);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Packet Server: a peer not authenticated within 5000 ms, connection closed!\n"),
              std::string::npos);
    EXPECT_EQ(out.find("connection refused"), std::string::npos);
    EXPECT_EQ(out.find("dead channel"), std::string::npos);

    // The newcomer authenticates in time, which frees a place; hours later
    // a third newcomer takes that place and a fourth the place of the next
    // idle peer, never the authenticated newcomer's.
    Peers().At(Peers().Count() - 1)->SetAuthenticated(1);
    clock.Advance(3 * 3600 * 1000);
    TPeer third, fourth;
    for (TPeer* p : {&third, &fourth}) {
        ASSERT_TRUE(p->Connect(iPort));
        all.push_back(p);
        EXPECT_TRUE(Pump(all, [&] { return !p->iFrames.empty(); }));
    }
    EXPECT_TRUE(Pump(all, [&] { return idle[1].iClosed; }));
    Passes(all, 5);
    EXPECT_EQ(closedIdle(), 2);
    EXPECT_FALSE(idle[2].iClosed);
    EXPECT_FALSE(kept.iClosed);
    EXPECT_FALSE(served.iClosed);
    EXPECT_FALSE(third.iClosed);
    EXPECT_FALSE(fourth.iClosed);
    EXPECT_EQ(Peers().Count(), 2 + KLimit);

    // The authenticated peers are still served: a publication from each
    // pairs its interface 70 both ways.
    const size_t before = iRecorder.iEvents.size();
    kept.SendFrame(Publication({67, 70}, {67, 70}));
    served.SendFrame(Publication({67, 70}, {67, 70}));
    EXPECT_TRUE(Pump(all, [&] { return iRecorder.iEvents.size() == before + 4; }));
    // The dropped ones' ends were withdrawn (two each), and nothing else.
    EXPECT_EQ(iRecorder.Count(false), 2 * 2);
    for (TPeer& p : idle) p.Close();
    kept.Close();
    served.Close();
    third.Close();
    fourth.Close();
    ASSERT_TRUE(Pump({}, [&] { return Peers().Count() == 0; }));
}

// What the socket does not take at once goes out later, in order and whole,
// to a peer that reads only after the navigator sent a lot.
TEST_F(ReflectionLoopback, SlowReaderGetsWholeMessages) {
    RegisterAll();
    TPeer peer;
    ASSERT_TRUE(Join(peer));
    CConnectionProxy* proxy = iRecorder.iEvents[0].iProxy;
    std::vector<TBytes> messages;
    uint32_t mostPending = 0;
    for (int i = 0; i < 12; ++i) {
        TBytes message(600000, uint8_t(i));
        message[0] = 0x43;
        message[1] = 0x00;
        message[100] = 0xC0;
        message[200] = 0xDB;
        ASSERT_EQ(proxy->Send(message.data(), uint32_t(message.size())), 0);
        messages.push_back(message);
        mostPending = std::max(mostPending, Peer(0).PendingOutput());
    }
    EXPECT_GT(mostPending, 0u);  // the socket could not take it all at once
    ASSERT_TRUE(Pump({&peer}, [&] { return peer.iFrames.size() == 13; }, 20000));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(peer.iFrames[size_t(i) + 1], messages[size_t(i)]) << i;
    EXPECT_EQ(Peer(0).PendingOutput(), 0u);
}

// The communicator: one listener for the connection, an end registered
// twice refused, the configuration's lookups, unregistration down to
// nothing closing the port.
TEST_F(ReflectionLoopback, CommunicatorRegistrations) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(iCommunicator->RegisterInterface(40, EFemale), 0);
    EXPECT_EQ(iCommunicator->RegisterInterface(80, EFemale), 0);
    EXPECT_EQ(iCommunicator->Listeners().Count(), 1);
    EXPECT_EQ(iCommunicator->RegisterInterface(40, EFemale), 2);  // twice, no peer
    EXPECT_EQ(iCommunicator->RegisterInterface(34, EFemale), 2);  // not configured
    EXPECT_EQ(iCommunicator->UnregisterInterface(67, EMale), 0);  // configured, never registered
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] CReflectionCommunicator::SetUpPassiveClient(): Registering interface to listener!\n"),
              std::string::npos);
    EXPECT_NE(out.find("] iRegisteredConnectionList::Append FAILED\n"), std::string::npos);
    EXPECT_NE(out.find("] FAILED with key: Iid: 40, InstanceId: 0, Role: EFemale\n"), std::string::npos);
    EXPECT_NE(out.find("] iRegisteredConnectionList.Delete FAILED\n"), std::string::npos);

    // Twice with a peer connected: refused too, and no key is lost.
    iPort = Listener().ListeningPort();
    TPeer peer;
    ASSERT_TRUE(Join(peer));
    testing::internal::CaptureStdout();
    EXPECT_EQ(iCommunicator->RegisterInterface(80, EFemale), 2);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(iConfig.FindInterface(67, EMale), &iConfig.Interface(4));
    EXPECT_EQ(iConfig.FindInterface(67, EFemale), &iConfig.Interface(3));
    EXPECT_EQ(iConfig.FindInterface(34, EFemale), nullptr);
    EXPECT_EQ(iConfig.FindInterface(40, EFemale, 1), nullptr);
    ASSERT_NE(iConfig.FindConnection(3000), nullptr);
    EXPECT_EQ(iConfig.FindConnection(3000)->iMessagesPerRun, 3);
    EXPECT_EQ(iConfig.FindConnection(3001), nullptr);

    // The last end gone: the listener goes, with the peer's connection.
    EXPECT_EQ(iCommunicator->UnregisterInterface(40, EFemale), 0);
    EXPECT_EQ(iCommunicator->Listeners().Count(), 1);
    EXPECT_EQ(iCommunicator->UnregisterInterface(80, EFemale), 0);
    EXPECT_EQ(iCommunicator->Listeners().Count(), 0);
    EXPECT_EQ(iCommunicator->Scheduler().Count(), 0);
    ASSERT_TRUE(PumpUntil(iCommunicator->Scheduler(), {&peer}, [&] { return peer.iClosed; }));
    TPeer late;
    EXPECT_FALSE(late.Connect(iPort));
    testing::internal::CaptureStdout();
    EXPECT_EQ(iCommunicator->UnregisterInterface(40, EFemale), 2);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] CReflectionCommunicator::UnregisterInterface Listener not found\n"), std::string::npos);
}

// A port that is taken: the listener exists and runs, and never accepts.
TEST_F(ReflectionLoopback, PortTaken) {
    RegisterAll();
    CPortPacketConfig same{uint16_t(iPort)};
    CReflectionCommunicator second(&iRecorder, nullptr, &iConfig);
    second.SetPacketConfig(&same);
    testing::internal::CaptureStdout();
    EXPECT_EQ(second.RegisterInterface(40, EFemale), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SOCKET --->    WINSOCK Failed to bind 98.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] Packet Server: Could not listen!!\n"), std::string::npos);
    EXPECT_EQ(second.Listeners().Count(), 1);
    second.Scheduler().RunL();
    EXPECT_EQ(second.UnregisterInterface(40, EFemale), 0);
    // Without a packet configuration nothing is made.
    CReflectionCommunicator third(&iRecorder, nullptr, &iConfig);
    testing::internal::CaptureStdout();
    EXPECT_EQ(third.RegisterInterface(40, EFemale), 2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CreateListener(): No configuration available!"),
              std::string::npos);
}

// An end registered while peers are connected: every peer hears of it in a
// new publication (the authenticated one with the end listed), and again
// when it goes.
TEST_F(ReflectionLoopback, EndsRegisteredWhilePeersAreConnected) {
    RegisterAll();
    TPeer trusted, stranger;
    ASSERT_TRUE(Join(trusted));
    ASSERT_TRUE(Join(stranger));
    Peer(0).SetAuthenticated(1);
    ASSERT_TRUE(Pump({&trusted, &stranger}, [&] { return trusted.iFrames.size() == 2; }));
    testing::internal::CaptureStdout();
    EXPECT_EQ(iCommunicator->RegisterInterface(34, EMale), 0);
    ASSERT_TRUE(Pump({&trusted, &stranger}, [&] { return trusted.iFrames.size() == 3 && stranger.iFrames.size() == 2; }));
    EXPECT_EQ(trusted.iFrames[2], Publication({67, 70, 34}, {67, 70, 80, 40, 77, 68, 69, 71, 73, 72, 74, 78, 75, 1}));
    EXPECT_EQ(stranger.iFrames[1], KFirstPublication);
    EXPECT_EQ(iCommunicator->UnregisterInterface(34, EMale), 0);
    ASSERT_TRUE(Pump({&trusted, &stranger}, [&] { return trusted.iFrames.size() == 4 && stranger.iFrames.size() == 3; }));
    EXPECT_EQ(trusted.iFrames[3], trusted.iFrames[1]);
    // A publication method that does not exist on interface 1.
    trusted.SendFrame(Bytes({0x01, 0x00, 0x02}));
    Passes({&trusted, &stranger}, 5);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Unknowm function for Discovery Proxy\n"), std::string::npos);
}

// The navigator's port as the environment brings it up: the fifteen ends
// registered, listening, and closed with every peer's connection when it
// goes; the system scheduler runs it.
TEST(ReflectionEndpoint, UpAndDown) {
    COSALActiveScheduler* system = new COSALActiveScheduler;
    testing::internal::CaptureStdout();
    CReflectionEndpoint* endpoint = CReflectionEndpoint::New(system, 0);
    ASSERT_NE(endpoint, nullptr);
    EXPECT_EQ(endpoint->Registered(), 0);  // nothing before the ends are registered together
    EXPECT_EQ(endpoint->SetEnd(67, EFemale, endpoint->AuthenticationFemale()), 0);
    EXPECT_EQ(endpoint->SetEnd(67, EMale, endpoint->AuthenticationMale()), 0);
    EXPECT_EQ(endpoint->SetEnd(34, EMale, nullptr), KErrNotFound);  // no end of the navigator
    EXPECT_EQ(endpoint->RegisterAll(), 1);
    EXPECT_EQ(endpoint->RegisterAll(), 0);  // once
    EXPECT_EQ(endpoint->Registered(), CReflectionEndpoint::KEndCount);
    ASSERT_EQ(endpoint->Communicator().Listeners().Count(), 1);
    const int32_t port = static_cast<CPacketListener*>(endpoint->Communicator().Listeners().At(0))->ListeningPort();
    TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peer.iFrames.empty() && std::chrono::steady_clock::now() < end) {
        system->RunPass();
        peer.Poll();
    }
    ASSERT_EQ(peer.iFrames.size(), 1u);
    EXPECT_EQ(peer.iFrames[0], KFirstPublication);
    EXPECT_EQ(endpoint->PeerEnds(), 2);
    delete endpoint;
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < 100 && !peer.iClosed; ++i) {
        peer.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(peer.iClosed);
    TPeer late;
    EXPECT_FALSE(late.Connect(port));
    system->RunPass();  // nothing of the port is left in the scheduler
    delete system;
}
