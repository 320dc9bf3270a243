// The proxy registry between the framework and the local ends: which peer
// ends get a proxy, how proxies are paired with local ends and unpaired
// again, and its diagnostics. Connections are stood in for; the
// communicator underneath is the real one on a free port.
#include <gtest/gtest.h>

#include <memory>

#include "ReflectionFakes.h"
#include "reflection/auth/Authentication.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Dispatcher.h"
#include "reflection/registry/ProxyFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace registry_test {

using namespace reflection;
using namespace reflection_test;

namespace {

struct ReflectionRegistry : testing::Test {
    void SetUp() override {
        iRegistry = ProxyFactory::New(nullptr, &iConfig);
        ASSERT_NE(iRegistry, nullptr);
        ASSERT_EQ(iRegistry->SetPacketConfig(&iPorts), 0);
    }
    void TearDown() override {
        testing::internal::CaptureStdout();
        delete iRegistry;
        testing::internal::GetCapturedStdout();
    }
    // A connection proxy for the peer end (interface, role) on connection 3.
    std::unique_ptr<CConnectionProxy> PeerEnd(uint16_t aInterface, int32_t aRole, TCapture& aConnection) {
        return std::make_unique<CConnectionProxy>(new CInterfaceKey(aInterface, aRole, 3), &aConnection);
    }

    CVelmoraReflectionConfiguration iConfig;
    CPortPacketConfig iPorts{0};
    ProxyFactory* iRegistry = nullptr;
};

} // namespace

TEST_F(ReflectionRegistry, PairsOnlyAuthenticatedConnections) {
    TSettingsFemale settings;
    ASSERT_EQ(iRegistry->Register(&settings), 0);
    TCapture connection;
    auto peer = PeerEnd(40, EMale, connection);

    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceAvailable(40, EMale, 3, peer.get());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] ReflectionRegistry: Connection not authenticated, interface connection not allowed!\n"),
              std::string::npos);
    EXPECT_EQ(iRegistry->ProxyCount(), 0);
    EXPECT_TRUE(settings.iRegistered.empty());

    connection.iAuthenticated = 1;
    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceAvailable(40, EMale, 3, peer.get());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] [ProxyFactory::OnInterfaceAvailable] The EMale peer: Iid: 40, InstanceId: 0, Role: EFemale\n"
                       " has been sucessfully registered\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(iRegistry->ProxyCount(), 1);
    CInterfaceProxy* proxy = iRegistry->ProxyAt(0);
    EXPECT_EQ(proxy->Interface(), 40);
    EXPECT_EQ(proxy->Role(), EMale);
    EXPECT_EQ(peer->Callback(), proxy);
    ASSERT_EQ(settings.iRegistered.size(), 1u);
    EXPECT_EQ(settings.iRegistered[0], static_cast<ISettingsMale*>(static_cast<generated::CiSettingsMaleProxy*>(proxy)));

    // A message from the peer reaches the local Female; its answer goes out.
    const std::vector<uint8_t> get = {0x28, 0x00, 0x06, 0x07, 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(peer->OnUnmarshall(get.data(), uint32_t(get.size())), KReflectionOk);
    ASSERT_EQ(settings.iAsked.size(), 1u);
    EXPECT_EQ(settings.iAsked[0], std::make_pair(uint8_t(7), uint32_t(2)));
    TSettingsValue value;
    value.iType = 2;
    value.iValue = 600;
    EXPECT_EQ(settings.iCallers[0]->SettingValue(&settings, 7, 2, &value), KReflectionOk);
    ASSERT_EQ(connection.iSent.size(), 1u);
    EXPECT_EQ(connection.iSent[0].size(), 13u);

    // The peer end goes: unpaired, detached, deleted.
    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceUnavailable(40, EMale, 3, peer.get());
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(iRegistry->ProxyCount(), 0);
    ASSERT_EQ(settings.iUnregistered.size(), 1u);
    EXPECT_EQ(peer->Callback(), nullptr);
    EXPECT_EQ(iRegistry->Unregister(&settings), 0);
}

TEST_F(ReflectionRegistry, AuthenticationAndDiagnostics) {
    CAuthenticationPeers peers;
    iRegistry->SetAuthenticationPeers(&peers);
    CAuthenticationMale male(&peers);
    CAuthenticationFemale female(&peers, &male);
    ASSERT_EQ(iRegistry->Register(&female), 0);
    ASSERT_EQ(iRegistry->Register(&male), 0);
    TCapture connection;
    auto peerMale = PeerEnd(67, EMale, connection);
    auto peerFemale = PeerEnd(67, EFemale, connection);

    // Authentication is paired before the connection has authenticated,
    // without the line of the other interfaces, and its ends are entered
    // in the peer tables: one record for the connection.
    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceAvailable(67, EMale, 3, peerMale.get());
    iRegistry->OnInterfaceAvailable(67, EFemale, 3, peerFemale.get());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("sucessfully"), std::string::npos) << out;
    EXPECT_EQ(iRegistry->ProxyCount(), 2);
    EXPECT_EQ(peers.PeerCount(), 1);
    EXPECT_EQ(peers.FemaleOnSameConnection(iRegistry->ProxyAt(0)->AsSide()),
              static_cast<IAuthenticationFemale*>(static_cast<generated::CiAuthenticationFemaleProxy*>(iRegistry->ProxyAt(1))));

    // An interface outside the catalogue, an end registered later than its
    // peer appeared, an unknown unregistration, and the communicator's
    // answers.
    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceAvailable(99, EMale, 3, peerMale.get());
    connection.iAuthenticated = 1;
    TCapture other;
    auto feature = PeerEnd(68, EMale, other);
    other.iAuthenticated = 1;
    iRegistry->OnInterfaceAvailable(68, EMale, 3, feature.get());
    EXPECT_EQ(iRegistry->Unregister(71, EFemale, nullptr), 1);
    EXPECT_EQ(ProxyFactory::CheckResult(7), 1);
    EXPECT_EQ(ProxyFactory::CheckResult(2), 1);
    EXPECT_EQ(ProxyFactory::CheckResult(0), 0);
    iRegistry->OnInterfaceUnavailable(68, EMale, 3, peerMale.get());
    iRegistry->OnInterfaceUnavailable(68, EMale, 3, feature.get());
    out = testing::internal::GetCapturedStdout();
    for (const char* line : {"] OnInterfaceAvailable for an interface that is not supported\n\n",
                             "] Not supported interface is: aIid: 99\n\n",
                             "] [ProxyFactory::OnInterfaceAvailable] The EMale peer: Iid: 68, InstanceId: 0, Role: "
                             "EFemale\n has not yet registered\n",
                             "] ReflectionRegistry: Unknown interface! Interface not registered!!\n\n",
                             "] ReflectionRegistry: Unknown reflection error!\n\n", "] ReflectionRegistry: Call failed!\n\n",
                             "] ProxyFactory::OnInterfaceUnavailable, Failed for peer: Iid: 68",
                             "] ReflectionRegistry: Passed connection does not match connection in use!\n",
                             "] Error destroying proxy\n\n", "] ReflectionRegistry: No proxy found for the given key!\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;

    // Both peer ends go: the record goes with the second.
    testing::internal::CaptureStdout();
    iRegistry->OnInterfaceUnavailable(67, EMale, 3, peerMale.get());
    EXPECT_EQ(peers.PeerCount(), 1);
    iRegistry->OnInterfaceUnavailable(67, EFemale, 3, peerFemale.get());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(peers.PeerCount(), 0);
    EXPECT_EQ(iRegistry->ProxyCount(), 0);
    EXPECT_EQ(iRegistry->Unregister(&female), 0);
    EXPECT_EQ(iRegistry->Unregister(&male), 0);
}

}  // namespace registry_test
