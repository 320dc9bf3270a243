// The online prerequisites against the stand-in on loopback: requests wait
// while the directory and the session key are fetched, start in the order
// they came, fail together when a step fails; the logon body carries the
// device's identity under the service key; a session the server no longer
// knows sends the gate back through both steps.
#include <gtest/gtest.h>

#include "tests/services/OnlineFixture.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace prerequisites_test {

using namespace services_test;

namespace {

// A signed weather query at a point (the stand-in answers it).
void WeatherAt(CRequest& aRequest, CDataConnection* aConnection, int32_t aX) {
    aRequest.SetupWeather(aConnection, TPoint(aX, 4373000));
}

// A handler that notes when the gate lets its request start.
class TOrderedHandler : public CXMsgRequestHandler {
public:
    TOrderedHandler(std::vector<int32_t>& aOrder, int32_t aId) : iOrder(aOrder), iId(aId) {}

protected:
    int32_t StartTransfer(CRequest& aRequest) override {
        iOrder.push_back(iId);
        return CXMsgRequestHandler::StartTransfer(aRequest);
    }

private:
    std::vector<int32_t>& iOrder;
    int32_t iId;
};

class PrerequisitesTest : public OnlineServicesTest {
protected:
    std::unique_ptr<CHttpRequestHandler> Handler() {
        std::unique_ptr<CHttpRequestHandler> handler(CreateRequestHandler(CRequest::ETypeServiceQuery));
        handler->Register(iWorld.iHost);
        return handler;
    }
};

TEST_F(PrerequisitesTest, TwoRequestsWaitForOneDirectoryAndOneLogonThenRunInTheirOrder) {
    StartServices();
    AttachLink();
    ASSERT_EQ(Gate().State(), CPreRequisitesManager::EIdle);
    CRequest first, second;
    WeatherAt(first, &iWorld.iConnection, 741001);
    WeatherAt(second, &iWorld.iConnection, 741002);
    std::vector<int32_t> order;
    auto a = std::make_unique<TOrderedHandler>(order, 1);
    auto b = std::make_unique<TOrderedHandler>(order, 2);
    a->Register(iWorld.iHost);
    b->Register(iWorld.iHost);
    ASSERT_EQ(a->SendRequest(first), 1);
    ASSERT_EQ(b->SendRequest(second), 1);
    EXPECT_TRUE(a->IsWaitingForPrerequisites());
    EXPECT_TRUE(b->IsWaitingForPrerequisites());
    EXPECT_EQ(Gate().QueueCount(), 2);
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(iWorld.RunUntilIdle(*a, *b));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(a->Status(), ERequestRunning);
    EXPECT_EQ(b->Status(), ERequestRunning);
    EXPECT_EQ(Gate().State(), CPreRequisitesManager::EReady);
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 4u) << ::testing::PrintToString(paths);
    EXPECT_EQ(paths[0], "/proxy/directory.php");
    EXPECT_EQ(paths[1], "/svc/logon/logon");
    std::vector<std::string> log = iStub->Log();
    // The two ran side by side: the stand-in may have seen either first.
    std::sort(log.begin() + 2, log.end(),
              [](const std::string& x, const std::string& y) { return JsonField(x, "query") < JsonField(y, "query"); });
    EXPECT_NE(JsonField(log[2], "query").find("p1=741001x4373000"), std::string::npos) << log[2];
    EXPECT_NE(JsonField(log[3], "query").find("p1=741002x4373000"), std::string::npos) << log[3];
    EXPECT_TRUE(JsonFlag(log[2], "signature_ok"));
    EXPECT_TRUE(JsonFlag(log[3], "signature_ok"));

    // The logon body, deciphered by the stand-in under the service key: the
    // user id, the 17-byte record (with the MUID's digest) and the fields.
    EXPECT_EQ(JsonField(log[1], "summary"),
              std::string("uid=") + KMuid + " record=ok fields=|Navigator|1234792|" + KMuid + "|" + KImei + "|" +
                  KIccid + "|" + KOperator);
    EXPECT_EQ(JsonField(log[1], "query").rfind("uid=" + std::string(KMuid) + "&body=", 0), 0u);
    // The key handed out signs from now on; it is not in any query.
    EXPECT_GT(iWorld.iIdentity.SessionKey().Get(15).ByteLength(), 0);
    const std::string key(reinterpret_cast<const char*>(iWorld.iIdentity.SessionKey().Get(15).Ptr()),
                          size_t(iWorld.iIdentity.SessionKey().Get(15).ByteLength()));
    for (const std::string& line : log) EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(iWorld.iHost.iErrors.size(), 0u);
}

TEST_F(PrerequisitesTest, AKeyBufferOfTwelveBytesFailsEveryWaitingHandlerAndTheNextRequestLogsOnAgain) {
    StartServices();
    AttachLink();
    iStub->Answers(R"([{"path": "/svc/logon/logon", "xmsg": {"status": 200,
                       "args": [{"t": "buffer", "hex": "000102030405060708090a0b"}]}}])");
    CRequest first, second;
    WeatherAt(first, &iWorld.iConnection, 741001);
    WeatherAt(second, &iWorld.iConnection, 741002);
    auto a = Handler(), b = Handler();
    a->SendRequest(first);
    b->SendRequest(second);
    ASSERT_TRUE(iWorld.RunUntilIdle(*a, *b));
    for (CHttpRequestHandler* handler : {a.get(), b.get()}) {
        EXPECT_EQ(handler->Status(), ERequestServerError);
        EXPECT_EQ(handler->Detail(), CPreRequisitesManager::KDetailBadKey);
    }
    EXPECT_EQ(Gate().State(), CPreRequisitesManager::ESessionKey);
    EXPECT_EQ(Gate().StepStatus(), CPreRequisitesManager::EFailed);
    EXPECT_EQ(iWorld.iIdentity.SessionKey().Get(15).ByteLength(), 0);
    // Internal failures are never shown.
    EXPECT_EQ(iWorld.iHost.iErrors.size(), 0u);

    // The next request starts the logon again, which now works.
    ASSERT_EQ(a->SendRequest(first), 1);
    ASSERT_TRUE(iWorld.RunUntilIdle(*a));
    EXPECT_EQ(a->Status(), ERequestRunning);
    EXPECT_EQ(LogOf("/svc/logon/logon").size(), 2u);
    EXPECT_EQ(LogOf("/proxy/directory.php").size(), 1u);
}

TEST_F(PrerequisitesTest, AnExpiredSessionWhileReadySendsTheGateBackThroughBothSteps) {
    StartServices();
    AttachLink(true);
    ASSERT_TRUE(RunUntilReady());
    iStub->Reset();
    iStub->Answers(R"([{"m": "gwl", "xmsg": {"status": 407, "args": []}}])");
    CRequest request;
    WeatherAt(request, &iWorld.iConnection, 741003);
    auto handler = Handler();
    ASSERT_EQ(handler->SendRequest(request), 1);
    EXPECT_FALSE(handler->IsWaitingForPrerequisites());  // ready: it runs at once
    ASSERT_TRUE(iWorld.RunUntilIdle(*handler));
    EXPECT_EQ(handler->Status(), ERequestRunning);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"gwl", "/proxy/directory.php", "/svc/logon/logon", "gwl"}));
    EXPECT_EQ(Gate().State(), CPreRequisitesManager::EReady);
    EXPECT_TRUE(JsonFlag(iStub->Log().back(), "signature_ok"));
}

TEST_F(PrerequisitesTest, ARequestAdmittedWhileReadyRunsAtOnceAndServicesThreeAndFourNeedOnlyTheDirectory) {
    StartServices();
    AttachLink();
    CRequest request;
    request.Setup(&iWorld.iConnection, 3, CRequest::ETypeServiceQuery, "ap", "log");
    // Service 3 is signed too; with the directory alone it goes without a
    // session key and fails to compose, but it is released without a logon.
    auto handler = Handler();
    handler->SendRequest(request);
    ASSERT_TRUE(iWorld.RunUntilIdle(*handler));
    EXPECT_EQ(LogOf("/svc/logon").size(), 0u);
    EXPECT_EQ(LogOf("/proxy/directory.php").size(), 1u);
    EXPECT_EQ(Gate().State(), CPreRequisitesManager::EDirectory);

    // A weather request then needs the key: one logon, then it runs.
    CRequest weather;
    WeatherAt(weather, &iWorld.iConnection, 741004);
    handler->SendRequest(weather);
    ASSERT_TRUE(iWorld.RunUntilIdle(*handler));
    EXPECT_EQ(handler->Status(), ERequestRunning);
    EXPECT_EQ(LogOf("/svc/logon").size(), 1u);
    EXPECT_EQ(LogOf("/proxy/directory.php").size(), 1u);
    // Ready now: the next one is admitted at once.
    handler->SendRequest(weather);
    EXPECT_FALSE(handler->IsWaitingForPrerequisites());
    EXPECT_EQ(Gate().QueueCount(), 0);
    ASSERT_TRUE(iWorld.RunUntilIdle(*handler));
}

TEST_F(PrerequisitesTest, WithoutAServiceKeyTheLogonFailsEveryWaiterWithAClientError) {
    iWorld.iHost.iServiceKey = "";
    iWorld.iIdentity.Init(iWorld.iHost);
    iWorld.iIdentity.SessionKey().Clear();
    StartServices();
    AttachLink();
    // The stand-in refuses a body that does not decipher: here it answers
    // with a key the unit, lacking its own, cannot read.
    iStub->Answers(R"([{"path": "/svc/logon/logon", "xmsg": {"status": 200,
                       "args": [{"t": "buffer", "hex": "0001020304050607"}, {"t": "int", "v": 3600}]}}])");
    CRequest request;
    WeatherAt(request, &iWorld.iConnection, 741005);
    auto handler = Handler();
    handler->SendRequest(request);
    ASSERT_TRUE(iWorld.RunUntilIdle(*handler));
    EXPECT_EQ(handler->Status(), ERequestClientError);
    EXPECT_EQ(handler->Detail(), CPreRequisitesManager::KDetailNoServiceKey);
    // The logon went out with an empty body: nothing of the identity in the clear.
    const std::vector<std::string> logon = LogOf("/svc/logon/logon");
    ASSERT_EQ(logon.size(), 1u);
    EXPECT_EQ(JsonField(logon[0], "query"), std::string("uid=") + KMuid + "&body=");
}

TEST_F(PrerequisitesTest, AFullQueueRefusesTheSixteenthAndACancelledWaiterLeavesTheQueue) {
    StartServices();
    AttachLink();
    std::vector<std::unique_ptr<CHttpRequestHandler>> handlers;
    std::vector<std::unique_ptr<CRequest>> requests;
    for (int32_t i = 0; i < CPreRequisitesManager::KQueueSize + 1; ++i) {
        requests.push_back(std::make_unique<CRequest>());
        WeatherAt(*requests.back(), &iWorld.iConnection, 741100 + i);
        handlers.push_back(Handler());
    }
    for (int32_t i = 0; i < CPreRequisitesManager::KQueueSize; ++i)
        ASSERT_EQ(handlers[size_t(i)]->SendRequest(*requests[size_t(i)]), 1);
    EXPECT_EQ(Gate().QueueCount(), CPreRequisitesManager::KQueueSize);
    // No room: refused at once, not left waiting.
    EXPECT_EQ(handlers.back()->SendRequest(*requests.back()), 0);
    EXPECT_TRUE(handlers.back()->IsIdle());
    EXPECT_EQ(handlers.back()->Status(), ERequestClientError);
    EXPECT_EQ(handlers.back()->Detail(), CPreRequisitesManager::KDetailQueueFull);
    // A waiter that is cancelled, and one that is deleted, leave the queue.
    handlers[3]->Reset();
    handlers[4].reset();
    EXPECT_EQ(Gate().QueueCount(), CPreRequisitesManager::KQueueSize - 2);
    std::vector<CHttpRequestHandler*> running;
    for (size_t i = 0; i < size_t(CPreRequisitesManager::KQueueSize); ++i)
        if (handlers[i] && i != 3) running.push_back(handlers[i].get());
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(running.begin(), running.end(), [](CHttpRequestHandler* h) { return h->IsIdle(); });
    }));
    // Released together, the first five take the five transfers; the rest
    // find none free.
    int32_t ran = 0, refused = 0;
    for (CHttpRequestHandler* handler : running) {
        if (handler->Status() == ERequestRunning) ++ran;
        if (handler->Status() == ERequestNoTransfer) ++refused;
    }
    EXPECT_EQ(ran, CInternetConnectionManager::KSlots);
    EXPECT_EQ(refused, CPreRequisitesManager::KQueueSize - 2 - CInternetConnectionManager::KSlots);
    EXPECT_EQ(running[0]->Status(), ERequestRunning);
    EXPECT_EQ(LogOf("gwl").size(), size_t(CInternetConnectionManager::KSlots));
}

TEST(PrerequisitesLink, TheSixthLossInARowBarsTheLinkAndAReadyNoticeResetsTheCount) {
    TOnlineWorld world;
    COnlineServices services(world.iHost);
    world.iHost.iServices = &services;
    services.Start();
    services.AddLink(&world.iConnection);
    CPreRequisitesManager& gate = *services.Prerequisites();
    gate.EnsureReady();  // takes the link (the directory step starts; no server needed)
    ASSERT_EQ(gate.ActiveConnection(), &world.iConnection);
    for (int32_t i = 0; i < 5; ++i) services.NotifyLost(&world.iConnection);
    EXPECT_EQ(gate.LossCount(), 5);
    services.NotifyReady(&world.iConnection, 1, 27);
    EXPECT_EQ(gate.LossCount(), 0);
    for (int32_t i = 0; i < 6; ++i) services.NotifyLost(&world.iConnection);
    EXPECT_EQ(world.iLink.State(), ELinkFailed);
    EXPECT_FALSE(services.IsAllowed(&world.iConnection, 1, 27));
    // The bar lifts after 120 s (the link itself stays failed here).
    world.iClock->Advance(CConnectionServiceRegistry::KBarMs + 1);
    world.iLink.SetState(ELinkOpened);
    EXPECT_TRUE(services.IsAllowed(&world.iConnection, 1, 27));
    services.Stop();
    world.iHost.iServices = nullptr;
}

TEST(PrerequisitesLink, ALinkThatOpensInSetupBecomesActiveWithoutResettingTheSteps) {
    TOnlineWorld world;
    COnlineServices services(world.iHost);
    world.iHost.iServices = &services;
    world.iLink.SetState(ELinkSetup);
    world.iIdentity.Directory().SetText(reinterpret_cast<const uint8_t*>("X\n"), 2);
    services.Start();
    services.AddLink(&world.iConnection);
    services.OfferLinks(nullptr);
    CPreRequisitesManager& gate = *services.Prerequisites();
    EXPECT_EQ(gate.ActiveConnection(), &world.iConnection);
    EXPECT_EQ(gate.State(), CPreRequisitesManager::EIdle);
    EXPECT_EQ(gate.StepStatus(), CPreRequisitesManager::ENone);
    EXPECT_TRUE(world.iIdentity.Directory().HasText());
    services.Stop();
    world.iHost.iServices = nullptr;
}

} // namespace

}  // namespace prerequisites_test
