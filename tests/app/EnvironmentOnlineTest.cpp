// The online services inside a started environment: the identity and the
// transfers exist, the desktop link is open on them, and a request sent
// through them reaches the local stand-in of the services and comes back;
// the online components run on that link: the weather of the current
// position (a stationary fix in Monaco) reaches the environment, fuel
// prices around it reach the Monaco map's fuel category's store, and the
// service directory the prerequisites fetched is kept whole across a
// restart, so that the next start asks for it no more.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/environment/EnvironmentOnline.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/files/FileHelpers.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "services/clients/FuelPriceManager.h"
#include "services/online/OnlineServices.h"
#include "services/online/PreRequisitesManager.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/services/ServiceStub.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_online_test {

using namespace apptest;

using namespace onlinetest;

TEST(EnvironmentOnline, TheIdentityTransfersAndLinkServeARequestToTheStandIn) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    services_test::TServiceStub stub(StubArguments(bridge.iFolder));
    ASSERT_GT(stub.Port(), 0);
    WriteOnlineFiles(bridge.iFolder, stub);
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
    // Every request of the unit names it by its agent; the directory was asked.
    bool directory = false;
    for (const std::string& line : stub.Log()) {
        EXPECT_EQ(services_test::JsonField(line, "agent"), test::Bytes(agent));
        directory = directory || services_test::JsonField(line, "path") == "/proxy/directory.php";
    }
    EXPECT_TRUE(directory);
    handler->Close();
    handler.reset();
    bridge->Release();
    bridge.iBridge = nullptr;
}

TEST(EnvironmentOnline, TheWeatherOfTheCurrentPositionReachesTheEnvironmentAndFuelPricesTheMapsStore) {
    // The desktop has no modem: the weather client is switched on by the
    // debug settings' feature override, read when the bridge is made.
    test::TTempFolder settings;
    TFeatureOverride weatherOn(settings, "[Features]\nRuzevuWeather=1\n");
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::create_directories(bridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, bridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string trace = bridge.iFolder.Os("standing.nmea");
    std::ofstream(trace, std::ios::binary) << StandingFix();
    services_test::TServiceStub stub(StubArguments(bridge.iFolder));
    ASSERT_GT(stub.Port(), 0);
    WriteOnlineFiles(bridge.iFolder, stub);
    setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    const bool started = bridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    ASSERT_TRUE(started);
    CGameEnvironment& environment = *bridge.Environment();
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((bridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    CEnvironmentOnline& online = *environment.Online();
    ASSERT_NE(online.Services(), nullptr);
    ASSERT_NE(online.Services()->Weather(), nullptr) << "the unit's model runs the weather client";

    TellIdentity(stub, *environment.GetServicesIdentity());

    ASSERT_TRUE(RunFramesUntil(bridge, [&] { return online.CurrentWeather() != nullptr; }));
    const TWeatherResult& weather = *online.CurrentWeather();
    // The point asked is the fix's: 43.73840 N, 7.42460 E in 1/100,000 degree.
    EXPECT_NEAR(weather.iPoint.x, 742460, 30);
    EXPECT_NEAR(weather.iPoint.y, 4373840, 30);
    // The stand-in's canned days: 18 + i and 9 + i degrees, pressure 1013 + i.
    ASSERT_EQ(weather.iDayCount, 5);
    EXPECT_EQ(weather.iDays[0].iTemperature, 18);
    EXPECT_EQ(weather.iDays[4].iSecondTemperature, 13);
    EXPECT_EQ(weather.iDays[2].iPressure, 1015);
    // Asked once, with a signature the stand-in accepts, at the fix's point.
    int32_t asked = 0;
    for (const std::string& line : stub.Log()) {
        if (services_test::JsonField(line, "m") != "gwl") continue;
        ++asked;
        EXPECT_TRUE(services_test::JsonFlag(line, "signature_ok")) << line;
        EXPECT_EQ(services_test::JsonField(line, "summary"),
                  "w2/gwl " + std::to_string(weather.iPoint.x) + "x" + std::to_string(weather.iPoint.y));
    }
    EXPECT_EQ(asked, 1);

    // Fuel prices around the position go to the map's fuel category's store
    // (the stand-in's three records: 1.59 a day old, none, 1.72).
    CFuelPriceManager& fuel = *online.Services()->FuelPrices();
    const int32_t category = online.FuelCategoryId();
    ASSERT_GE(category, 0);
    ASSERT_EQ(fuel.RequestFuelPrices(weather.iPoint, 1, CFuelPriceManager::EAround, true, nullptr, false),
              CFuelPriceManager::ESent);
    ASSERT_TRUE(RunFramesUntil(bridge, [&] { return fuel.IsFinished(); }));
    int32_t status = 0, replyStatus = 0;
    bool stored = false;
    fuel.CollectResult(status, replyStatus, stored);
    EXPECT_TRUE(stored) << status << " " << replyStatus;
    CPoiCategories& categories = *environment.GetPoiCategories();
    CPoiFuelPrices* prices = categories.GetFuelPrices(categories.FindById(category));
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->RecordCount(), 3);
    int32_t price = 0, age = 0;
    EXPECT_EQ(prices->Price(0, price, age), 1);
    EXPECT_EQ(price, 159);
    EXPECT_EQ(prices->Price(2, price, age), 1);
    EXPECT_EQ(price, 172);
    bridge->Release();
    bridge.iBridge = nullptr;
}

TEST(EnvironmentOnline, TheServiceDirectoryIsKeptWholeAcrossARestart) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    services_test::TServiceStub stub(StubArguments(bridge.iFolder));
    ASSERT_GT(stub.Port(), 0);
    WriteOnlineFiles(bridge.iFolder, stub);
    ASSERT_TRUE(bridge.Init());
    std::string fetched;
    {
        CGameEnvironment& environment = *bridge.Environment();
        CServiceDiscovery& directory = environment.GetServicesIdentity()->Directory();
        CPreRequisitesManager* gate = environment.Online()->Services()->Prerequisites();
        ASSERT_TRUE(RunFramesUntil(bridge, [&] { return gate->State() == CPreRequisitesManager::EReady; }));
        ASSERT_TRUE(directory.HasText());
        fetched = directory.Text();
        // Far longer than one settings text record of 255 bytes.
        ASSERT_GT(fetched.size(), 1000u);
        EXPECT_EQ(environment.SaveSettingsNow(0), 0);
        bridge->Release();
        bridge.iBridge = nullptr;
    }
    stub.Reset();
    // The same unit started again on the same data folder.
    TBridgeFixture again;
    gAnswers.iUserDataPath = bridge.iFolder.Os() + "/";
    ASSERT_TRUE(again.Init(bridge.iFolder.Os()));
    CGameEnvironment& environment = *again.Environment();
    CServiceDiscovery& directory = environment.GetServicesIdentity()->Directory();
    ASSERT_TRUE(directory.HasText());
    EXPECT_EQ(std::string(directory.Text()), fetched);
    CPreRequisitesManager* gate = environment.Online()->Services()->Prerequisites();
    ASSERT_TRUE(RunFramesUntil(again, [&] { return gate->State() == CPreRequisitesManager::EReady; }));
    // Only the logon was asked: the kept directory served.
    EXPECT_FALSE(stub.Log().empty());
    for (const std::string& line : stub.Log())
        EXPECT_NE(services_test::JsonField(line, "path"), "/proxy/directory.php") << line;
    again->Release();
    again.iBridge = nullptr;
}

}  // namespace environment_online_test
