// The online services inside a started environment: the identity and the
// transfers exist, the desktop link is open on them, and a request sent
// through them reaches the local stand-in of the services and comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/environment/EnvironmentOnline.h"
#include "foundation/files/FileHelpers.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/app/AppTestSupport.h"
#include "tests/services/ServiceStub.h"

using namespace apptest;

TEST(EnvironmentOnline, TheIdentityTransfersAndLinkServeARequestToTheStandIn) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    services_test::TServiceStub stub({});
    ASSERT_GT(stub.Port(), 0);
    test::WriteBytes(bridge.iFolder.Os("servicediscovery.txt"), stub.HostAndPort() + "\n/proxy/directory.php\n");
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment& environment = *bridge.Environment();
    CEnvironmentOnline* online = environment.Online();
    ASSERT_NE(online, nullptr);
    ASSERT_NE(environment.GetServicesIdentity(), nullptr);
    CInternetConnectionManager* connections = environment.GetInternetConnectionManager();
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(connections->IsConnected());
    EXPECT_EQ(connections->CurrentConnection(), online->Connection().Link());
    EXPECT_EQ(environment.GetServicesIdentity()->CheckAvailability(18, &online->Connection()), 4);
    const Tdes& agent = environment.GetServicesIdentity()->UserAgent();
    EXPECT_TRUE(agent.ByteLength() > 6 && test::Bytes(agent).find("/9.510") != std::string::npos) << test::Bytes(agent);

    // The directory request over the environment's own transfers, run by its
    // frames.
    CRequest request;
    environment.GetServicesIdentity()->Directory().BuildRequest(request, &online->Connection());
    std::unique_ptr<CHttpRequestHandler> handler(CreateRequestHandler(request.iRequestType));
    handler->Register(*online);
    ASSERT_EQ(handler->SendRequest(request), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!handler->IsIdle() && std::chrono::steady_clock::now() < deadline) {
        bridge->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bridge.iClock->Advance(CRequestHandler::KPollMs);
    }
    ASSERT_TRUE(handler->IsIdle());
    EXPECT_EQ(handler->Status(), ERequestRunning);
    ASSERT_NE(handler->Reply(), nullptr);
    EXPECT_NE(test::Bytes(handler->Reply()->GetArgument(0)->String()).find("WEATHER2\nWEATHER|http://127.0.0.1:"),
              std::string::npos);
    const std::vector<std::string> log = stub.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(services_test::JsonField(log[0], "path"), "/proxy/directory.php");
    EXPECT_EQ(services_test::JsonField(log[0], "agent"), test::Bytes(agent));
    handler->Close();
    handler.reset();
    bridge->Release();
    bridge.iBridge = nullptr;
}
