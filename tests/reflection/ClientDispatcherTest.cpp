// The active side: a client dispatcher that connects to a peer listening on
// loopback, publishes on connecting (or, on a dedicated connection, pairs its
// end at once), and reconnects after the peer went away.
#include <gtest/gtest.h>

#include <string>

#include "reflection/core/Communicator.h"
#include "tests/reflection/ReflectionPeer.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace client_dispatcher_test {

using namespace reflection;
using namespace reflection_test;

namespace {

const TReflectionInterfaceEntry KInterfaces[] = {
    {40, EMale, 0, 5000}, {67, EFemale, 0, 5000}, {68, EMale, 0, 5001}};
const TReflectionConnectionEntry KConnections[] = {
    {5000, 0, 1, KCommunicationPacket, 1, 3},  // shared, published
    {5001, 0, 0, KCommunicationPacket, 0, 3},  // dedicated to one interface
};

// The peer's listening side, on a free port.
struct TServer {
    TServer() { iListener = platform::NetListenLoopback(iPort); }
    ~TServer() { platform::NetClose(iListener); }
    // Accepts (waiting a little) into aPeer.
    bool Accept(TPeer& aPeer, CReflectionScheduler& aScheduler) {
        for (int i = 0; i < 2000 && aPeer.iFd < 0; ++i) {
            aScheduler.RunL();
            aPeer.iFd = platform::NetAccept(iListener, 1);
        }
        return aPeer.iFd >= 0;
    }
    int32_t iPort = 0;
    int32_t iListener = -1;
};

} // namespace

TEST(ReflectionClientDispatcher, ConnectsPublishesAndReconnects) {
    CTableReflectionConfiguration config(KInterfaces, 3, KConnections, 2);
    TRecorder recorder;
    int32_t port = 0;
    {
        // Nothing listens yet: the client says so and keeps trying.
        const int32_t probe = platform::NetListenLoopback(port);
        platform::NetClose(probe);
    }
    CPortPacketConfig ports{uint16_t(port)};
    CReflectionCommunicator communicator(&recorder, nullptr, &config);
    communicator.SetPacketConfig(&ports);
    testing::internal::CaptureStdout();
    EXPECT_EQ(communicator.RegisterInterface(40, EMale), 0);
    communicator.Scheduler().RunL();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Cannot connect (Client side)!\n"), std::string::npos);
    EXPECT_NE(out.find("] Error: dead channel\n"), std::string::npos);
    ASSERT_EQ(communicator.Dispatchers().Count(), 1);
    CDispatcher& client = *communicator.Dispatchers().At(0);
    const uint8_t message[] = {0x28, 0x00, 0x01};
    EXPECT_EQ(client.Send(message, 3), 0);  // not connected: dropped, answered 0

    // The same end twice on the shared connection is refused.
    testing::internal::CaptureStdout();
    EXPECT_EQ(communicator.RegisterInterface(40, EMale), 2);
    EXPECT_EQ(communicator.RegisterInterface(67, EFemale), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Multiple of the SAME client on a shared connection is not allowed!\n"), std::string::npos);
    EXPECT_NE(out.find("] Used Key is: Iid: 40, InstanceId: 0, Role: EMale\n"), std::string::npos);

    // The peer listens now: the client connects on a run and publishes
    // what may go before authentication.
    TServer server;
    CPortPacketConfig there{uint16_t(server.iPort)};
    // The address was formatted when the dispatcher was made: a fresh
    // communicator for the port that now listens.
    EXPECT_EQ(communicator.UnregisterInterface(40, EMale), 0);
    EXPECT_EQ(communicator.Dispatchers().Count(), 1);  // the authentication end remains registered
    EXPECT_EQ(communicator.UnregisterInterface(67, EFemale), 0);
    EXPECT_EQ(communicator.Dispatchers().Count(), 0);

    CReflectionCommunicator second(&recorder, nullptr, &config);
    second.SetPacketConfig(&there);
    testing::internal::CaptureStdout();
    EXPECT_EQ(second.RegisterInterface(40, EMale), 0);
    EXPECT_EQ(second.RegisterInterface(67, EFemale), 0);
    TPeer peer;
    ASSERT_TRUE(server.Accept(peer, second.Scheduler()));
    ASSERT_TRUE(PumpUntil(second.Scheduler(), {&peer}, [&] { return !peer.iFrames.empty(); }));
    // The client's own list starts with the publication key.
    EXPECT_EQ(peer.iFrames[0], (TBytes{0x01, 0x00, 0x01, 0x00, 0x02, 0x01, 0x00, 0x43, 0x00}));
    // The peer offers Settings: after authentication it is paired.
    CDispatcher& connected = *second.Dispatchers().At(0);
    connected.SetAuthenticated(1);
    peer.SendFrame({0x01, 0x00, 0x01, 0x00, 0x01, 0x28, 0x00});
    ASSERT_TRUE(PumpUntil(second.Scheduler(), {&peer}, [&] { return recorder.Count(true) == 1; }));
    EXPECT_EQ(recorder.iEvents[0].iInterface, 40);
    EXPECT_EQ(recorder.iEvents[0].iRole, EFemale);

    // The peer goes: its ends are withdrawn, and the client connects again.
    peer.Close();
    ASSERT_TRUE(PumpUntil(second.Scheduler(), {}, [&] { return recorder.Count(false) == 1; }));
    TPeer again;
    ASSERT_TRUE(server.Accept(again, second.Scheduler()));
    ASSERT_TRUE(PumpUntil(second.Scheduler(), {&again}, [&] { return !again.iFrames.empty(); }));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] Error in RECEIVE\n"), std::string::npos);
    if (HasFailure()) std::printf("%s", out.c_str());
    EXPECT_EQ(second.Dispatchers().Count(), 1);
    EXPECT_EQ(second.UnregisterInterface(40, EMale), 0);
    EXPECT_EQ(second.UnregisterInterface(67, EFemale), 0);
    EXPECT_EQ(second.Dispatchers().Count(), 0);
}

TEST(ReflectionClientDispatcher, DedicatedConnectionPairsAtOnce) {
    CTableReflectionConfiguration config(KInterfaces, 3, KConnections, 2);
    TRecorder recorder;
    TServer server;
    CPortPacketConfig there{uint16_t(server.iPort)};
    CReflectionCommunicator communicator(&recorder, nullptr, &config);
    communicator.SetPacketConfig(&there);
    testing::internal::CaptureStdout();
    EXPECT_EQ(communicator.RegisterInterface(68, EMale), 0);
    TPeer peer;
    ASSERT_TRUE(server.Accept(peer, communicator.Scheduler()));
    ASSERT_TRUE(PumpUntil(communicator.Scheduler(), {&peer}, [&] { return recorder.Count(true) == 1; }));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.iEvents[0].iInterface, 68);
    EXPECT_EQ(recorder.iEvents[0].iRole, EFemale);
    EXPECT_TRUE(peer.iRaw.empty());  // no publication on a dedicated connection
    // A message through the paired end reaches the peer as one frame.
    const uint8_t message[] = {0x44, 0x00, 0x01, 0xC0};
    EXPECT_EQ(recorder.iEvents[0].iProxy->Send(message, 4), 0);
    ASSERT_TRUE(PumpUntil(communicator.Scheduler(), {&peer}, [&] { return !peer.iFrames.empty(); }));
    EXPECT_EQ(peer.iFrames[0], (TBytes{0x44, 0x00, 0x01, 0xC0}));
    EXPECT_EQ(communicator.UnregisterInterface(68, EMale), 0);
    EXPECT_EQ(communicator.Dispatchers().Count(), 0);
}

}  // namespace client_dispatcher_test
