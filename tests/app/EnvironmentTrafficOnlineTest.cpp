// The online traffic service inside a started environment, against the
// online stand-in: the open map's "traffic.dat" names the service, the
// directory the unit fetched gives its address, the environment offers the
// online link to traffic, and the service's incidents reach the traffic
// manager's store. A second answer with data versions 7 and 9 (after 7 and
// 8) replaces the incidents of class 2 and keeps those of class 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/environment/EnvironmentOnline.h"
#include "services/directory/ServiceDiscovery.h"
#include "services/identity/RuzevuManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/app/TrafficOnlineWorld.h"
#include "tests/services/ServiceStub.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficManager.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_traffic_online_test {

using namespace apptest;
using namespace onlinetest;

TEST(EnvironmentTrafficOnline, TheServiceNamedByTheMapAnswersAndVersionsReplaceClassTwoOnly) {
    // Over the internal modem traffic comes from the back end; over a modem
    // on a serial line from the online service: the desktop's network stands
    // for one.
    setenv("NAV_TRAFFIC_MODEM", "8", 1);
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::create_directories(bridge.iFolder.Os("maps/Monaco"));
    std::filesystem::copy(NAV_DEMO_MAP_DIR, bridge.iFolder.Os("maps/Monaco"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(bridge.iFolder.Os("maps/Monaco/mapsettings.cfg"));
    // The traffic service's directory name and key are the first two lines
    // of the map's "traffic.dat"; the stand-in's directory lists them.
    std::string name, key;
    {
        std::ifstream dat(bridge.iFolder.Os("maps/Monaco/traffic.dat"));
        std::getline(dat, name);
        std::getline(dat, key);
        while (!name.empty() && name.back() == '\r') name.pop_back();
        while (!key.empty() && key.back() == '\r') key.pop_back();
    }
    ASSERT_FALSE(name.empty());
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(name.find_first_of(" ,/"), std::string::npos) << name;
    const std::string trace = bridge.iFolder.Os("standing.nmea");
    std::ofstream(trace, std::ios::binary) << StandingFix();
    std::vector<std::string> arguments = StubArguments(bridge.iFolder);
    arguments.insert(arguments.end(), {"--traffic", name + "," + key});
    services_test::TServiceStub stub(arguments);
    ASSERT_GT(stub.Port(), 0);
    WriteOnlineFiles(bridge.iFolder, stub);
    // Versions 7 and 8; two incidents given by points in Monaco: 17 of
    // class 2, 18 of class 1.
    stub.Control("traffic", R"({"versions": [7, 8], "rows": [)"
                            R"(["1", "17", "+", ">742515x4373972", "8", "-40", "0", "300"],)"
                            R"(["0", "18", "-", ">742700x4374250", "1", "45", "0", "500"]]})");
    setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    const bool started = bridge.Init();
    unsetenv("NAV_GPS_SOURCE");
    unsetenv("NAV_TRAFFIC_MODEM");
    ASSERT_TRUE(started);
    CGameEnvironment& environment = *bridge.Environment();
    TellIdentity(stub, *environment.GetServicesIdentity());
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((bridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    CTrafficManager* manager = environment.GetTrafficManager();
    ASSERT_NE(manager, nullptr);
    CServiceDiscovery& directory = environment.GetServicesIdentity()->Directory();
    Tbuf<40> serviceName;
    directory.ServiceName(17, serviceName);
    EXPECT_EQ(test::Bytes(serviceName), name);

    ASSERT_TRUE(RunFramesUntil(bridge, [&] { return manager->IncidentCount() >= 2; }))
        << "tables " << manager->HasTmcTables() << " started " << manager->IsStarted() << " link "
        << (manager->ConnectionInUse() ? manager->ConnectionInUse()->Type() : -1) << " provider status " << (manager->Provider() ? manager->Provider()->Status() : -1) << ", asked "
        << AskedCount(stub, "gtuo") << ", kept " << manager->IncidentCount() << " first "
        << (manager->IncidentCount() ? manager->IncidentAt(0)->iId : 0);
    EXPECT_EQ(IncidentIds(*manager), (std::set<uint32_t>{KIncidentClass2 | 17, KIncidentClass1 | 18}));
    EXPECT_NE(test::Bytes(directory.ServiceUrl(17)).find("http://127.0.0.1:"), std::string::npos);
    for (const std::string& line : stub.Log())
        if (services_test::JsonField(line, "m") == "gtuo") EXPECT_TRUE(services_test::JsonFlag(line, "signature_ok"));

    // Versions 7 and 9: the class-2 incidents are the new answer's, the
    // class-1 ones stay although the answer no longer lists them.
    stub.Control("traffic", R"({"versions": [7, 9], "rows": [["1", "27", "+", ">742515x4373972", "1", "-30", "0", "400"]]})");
    const int32_t before = AskedCount(stub, "gtuo");
    manager->Provider()->Refresh();
    ASSERT_TRUE(RunFramesUntil(bridge, [&] { return IncidentIds(*manager).count(KIncidentClass2 | 27) == 1; }))
        << "asked " << AskedCount(stub, "gtuo") - before << " more";
    EXPECT_EQ(IncidentIds(*manager), (std::set<uint32_t>{KIncidentClass2 | 27, KIncidentClass1 | 18}));
    bridge->Release();
    bridge.iBridge = nullptr;
}

}  // namespace environment_traffic_online_test
