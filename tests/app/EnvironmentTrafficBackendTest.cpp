// The back end's traffic inside a started environment, against the online
// stand-in: on the desktop's default link (the internal modem) the traffic
// manager chooses the back end's source with PXLR references, whose
// provider is a feature client of kind 7. Its first request opens the
// session and brings the area's incidents; numbered messages pushed with a
// later exchange are read in order; a gap closes the session, a new one is
// opened and the incidents asked for again replace everything held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/environment/EnvironmentOnline.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/backend/ClientParameters.h"
#include "services/online/OnlineServices.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/app/TrafficOnlineWorld.h"
#include "tests/services/ServiceStub.h"
#include "traffic/online/BackendProvider.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficManager.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_traffic_backend_test {

using namespace apptest;
using namespace onlinetest;

namespace {

// The back-end exchanges of kind 7 the stand-in saw, in order: "6" a
// session opened, "7" closed, "16:areas" an incidents request, "16:41" the
// details of incident 41.
std::vector<std::string> TrafficExchanges(services_test::TServiceStub& aStub) {
    std::vector<std::string> out;
    for (const std::string& line : aStub.Log()) {
        for (size_t at = line.find('['); at != std::string::npos; at = line.find('[', at + 1)) {
            const size_t end = line.find(']', at);
            const std::string item = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const size_t slash = item.find('/');
            if (slash == std::string::npos || item.find("{5:7") == std::string::npos) continue;
            const std::string command = item.substr(1, slash - 1);
            if (command == "16") {
                const size_t number = item.find("{10:");
                out.push_back(number != std::string::npos
                                  ? "16:" + item.substr(number + 4, item.find('}', number) - number - 4)
                                  : "16:areas");
            } else {
                out.push_back(command);
            }
        }
    }
    return out;
}

std::string Incident(int32_t aNumber, bool aClass2, const char* aPoint) {
    return std::string(R"({"number": )") + std::to_string(aNumber) + R"(, "class2": )" + (aClass2 ? "true" : "false") +
           R"(, "direction": 1, "location": ">)" + aPoint + R"(", "kind": 1, "speed": -30, "length": 300})";
}

}  // namespace

TEST(EnvironmentTrafficBackend, PushedMessagesInOrderAGapReopensTheSessionAndReplacesAll) {
    // Incident 41 (class 2) and 42 (class 1), both at points in Monaco.
    const std::string incidents = "{\"backend\": [" + Incident(41, true, "742515x4373972") + ", " +
                                  Incident(42, false, "742700x4374250") + "]}";
    TTrafficOnlineWorld world("[Features]\nAmbrosk=1\n", false, incidents.c_str());
    ASSERT_TRUE(world.Started());
    services_test::TServiceStub& stub = world.Stub();
    CGameEnvironment& environment = world.Environment();
    ASSERT_NE(environment.GetServicesManager(), nullptr);
    CTrafficManager* manager = environment.GetTrafficManager();
    ASSERT_NE(manager, nullptr);

    // The first request opens the session and brings incidents 41 and 42
    // as message 1.
    ASSERT_TRUE(world.RunUntil([&] { return manager->IncidentCount() >= 2; }))
        << "source " << manager->Descriptor().SourceType() << " provider "
        << (manager->Provider() ? manager->Provider()->Status() : -1) << " link "
        << (manager->ConnectionInUse() ? manager->ConnectionInUse()->Type() : -1) << " queued "
        << environment.GetServicesManager()->Executor().QueueCount() << " batch "
        << environment.GetServicesManager()->Executor().BatchCount() << " open "
        << environment.GetServicesManager()->IsSessionOpen(7);
    EXPECT_EQ(manager->Descriptor().SourceType(), 2);
    auto* provider = dynamic_cast<CTrafficProviderAmbrosk*>(manager->Provider());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(test::Bytes(Tbuf<64>(provider->Name())), "CTrafficProviderAmbrosk");
    EXPECT_EQ(IncidentIds(*manager), (std::set<uint32_t>{KIncidentClass2 | 41, KIncidentClass1 | 42}));
    EXPECT_TRUE(environment.GetServicesManager()->IsSessionOpen(7));
    EXPECT_EQ(provider->Messages().Sequence(), 2);
    std::vector<std::string> exchanges = TrafficExchanges(stub);
    EXPECT_EQ(exchanges, (std::vector<std::string>{"6", "16:areas"}));
    // Up to date and received: nothing needs the driver's attention.
    world.RunUntil([&] { return provider->Status() == EProviderUpToDate; });
    world.Frames(20);
    EXPECT_EQ(provider->Status(), EProviderUpToDate);
    EXPECT_EQ(manager->IsReceiving(), 1);
    EXPECT_EQ(manager->StrategyQuery3(), 0) << "icon " << manager->StatusIcon() << " state " << provider->iState;

    // Messages 2 and 3 (incidents 43, 44), then 5 (incident 46) ride with
    // the answer to a details request: 2 and 3 are read, 5 is not, the
    // session is closed and opened again, and the incidents asked for anew
    // (now 41 and 45) replace all four.
    stub.Control("traffic/backend-push", "{\"sequence\": 2, \"incidents\": [" + Incident(43, false, "742600x4374100") + "]}");
    stub.Control("traffic/backend-push", "{\"sequence\": 3, \"incidents\": [" + Incident(44, true, "742650x4374150") + "]}");
    stub.Control("traffic/backend-push", "{\"sequence\": 5, \"incidents\": [" + Incident(46, true, "742550x4374000") + "]}");
    stub.Control("traffic", "{\"backend\": [" + Incident(41, true, "742515x4373972") + ", " +
                                Incident(45, false, "742600x4374100") + "]}");
    std::set<std::set<uint32_t>> seen;
    provider->RequestDetails(KIncidentClass2 | 41);
    std::string closureTexts;
    ASSERT_TRUE(world.RunUntil([&] {
        seen.insert(IncidentIds(*manager));
        for (int32_t i = 0; i < manager->IncidentCount(); ++i)
            if (const CTrafficIncident* incident = manager->IncidentAt(i);
                incident->iId == (KIncidentClass2 | 41) && incident->iTexts && closureTexts.empty())
                closureTexts = test::Bytes(incident->iTexts->iDescription) + "|" +
                               test::Bytes(incident->iTexts->iFrom) + "|" + test::Bytes(incident->iTexts->iTo);
        return IncidentIds(*manager).count(KIncidentClass1 | 45) == 1;
    })) << "exchanges " << TrafficExchanges(stub).size() << ", state " << provider->iState;
    EXPECT_EQ(IncidentIds(*manager), (std::set<uint32_t>{KIncidentClass2 | 41, KIncidentClass1 | 45}));
    // Messages 2 and 3 were read in order before the gap.
    EXPECT_TRUE(seen.count({KIncidentClass2 | 41, KIncidentClass1 | 42, KIncidentClass1 | 43}));
    EXPECT_TRUE(seen.count({KIncidentClass2 | 41, KIncidentClass1 | 42, KIncidentClass1 | 43, KIncidentClass2 | 44}));
    for (const std::set<uint32_t>& ids : seen) EXPECT_EQ(ids.count(KIncidentClass2 | 46), 0u);
    exchanges = TrafficExchanges(stub);
    EXPECT_EQ(exchanges, (std::vector<std::string>{"6", "16:areas", "16:41", "7", "6", "16:areas"}));
    // The details the back end gave for 41 were its texts (until the
    // incidents were replaced).
    EXPECT_EQ(closureTexts, "Road closed|Fontvieille|Monte-Carlo");
    EXPECT_TRUE(environment.GetServicesManager()->IsSessionOpen(7));
    EXPECT_EQ(provider->Messages().Sequence(), 2);
}

// The back end keeps the client's language and map: once its session is up
// (the feature's condition), a change of language marks the language
// parameter to be sent again and a map loaded the two map parameters.
TEST(EnvironmentTrafficBackend, ALanguageChangeAndAMapLoadMarkTheirClientParameters) {
    TTrafficOnlineWorld world("[Features]\nAmbrosk=1\n", false, "{\"backend\": []}");
    ASSERT_TRUE(world.Started());
    CGameEnvironment& environment = world.Environment();
    ASSERT_TRUE(world.RunUntil([&] { return environment.Features().IsEnabled(CClientParameterManager::KFeatureBackEnd) != 0; }));
    CClientParameterManager* parameters = environment.Online()->Services()->ClientParameters();
    ASSERT_NE(parameters, nullptr);
    // A parameter sent on change is marked changed; one sent on demand is requested.
    const auto marked = [&] {
        std::vector<int32_t> found;
        for (int32_t index = 0; index < CClientParameterManager::KSlots; ++index) {
            CClientParameter* parameter = parameters->Parameter(index);
            if (parameter && (parameter->iChanged || parameter->iRequested)) found.push_back(index);
        }
        return found;
    };
    const auto clear = [&] {
        for (int32_t index = 0; index < CClientParameterManager::KSlots; ++index)
            if (CClientParameter* parameter = parameters->Parameter(index)) parameter->iChanged = parameter->iRequested = false;
    };
    clear();
    MSettingsService* service = environment.SettingsService();
    ASSERT_NE(service, nullptr);
    service->SetLanguage(service->Word(2) == 3 ? 0 : 3);
    EXPECT_EQ(marked(), (std::vector<int32_t>{3}));
    clear();
    service->SetLanguage(service->Word(2));
    EXPECT_TRUE(marked().empty()) << "the same language again";
    clear();
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((world.Folder().Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    EXPECT_EQ(marked(), (std::vector<int32_t>{6, 7}));
}

}  // namespace environment_traffic_backend_test
