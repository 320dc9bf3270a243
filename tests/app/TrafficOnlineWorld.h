// A started navigator on Monaco against the online stand-in, for the tests
// of online traffic in the environment: the stand-in's directory lists the
// map's traffic service, a standing fix in Monaco-Ville, the debug
// settings' features, and a route planned across Monaco on demand.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/services/ServiceStub.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficManager.h"

namespace onlinetest {

// The identifiers of the incidents the traffic manager holds.
inline std::set<uint32_t> IncidentIds(CTrafficManager& aManager) {
    std::set<uint32_t> ids;
    for (int32_t i = 0; i < aManager.IncidentCount(); ++i)
        if (const CTrafficIncident* incident = aManager.IncidentAt(i)) ids.insert(incident->iId);
    return ids;
}

// How many signed queries of that command the stand-in answered.
inline int32_t AskedCount(services_test::TServiceStub& aStub, const std::string& aCommand) {
    int32_t n = 0;
    for (const std::string& line : aStub.Log())
        if (services_test::JsonField(line, "m") == aCommand) ++n;
    return n;
}

class TTrafficOnlineWorld {
public:
    // The debug settings' text; over a modem named for traffic (the online
    // traffic service the source) or the default link (the back end).
    TTrafficOnlineWorld(const char* aFeatures, bool aTrafficModem, const char* aTrafficState = nullptr) {
        if (aTrafficModem) setenv("NAV_TRAFFIC_MODEM", "8", 1);
        else unsetenv("NAV_TRAFFIC_MODEM");
        apptest::WritePacks(iBridge.iFolder.Os());
        std::filesystem::create_directories(iBridge.iFolder.Os("maps/Monaco"));
        std::filesystem::copy(NAV_DEMO_MAP_DIR, iBridge.iFolder.Os("maps/Monaco"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(iBridge.iFolder.Os("maps/Monaco/mapsettings.cfg"));
        std::string name, key;
        {
            std::ifstream dat(iBridge.iFolder.Os("maps/Monaco/traffic.dat"));
            std::getline(dat, name);
            std::getline(dat, key);
            while (!name.empty() && name.back() == '\r') name.pop_back();
            while (!key.empty() && key.back() == '\r') key.pop_back();
        }
        const std::string trace = iBridge.iFolder.Os("standing.nmea");
        std::ofstream(trace, std::ios::binary) << StandingFix();
        std::vector<std::string> arguments = StubArguments(iBridge.iFolder);
        arguments.insert(arguments.end(), {"--traffic", name + "," + key});
        iStub = std::make_unique<services_test::TServiceStub>(arguments);
        WriteOnlineFiles(iBridge.iFolder, *iStub);
        if (aTrafficState) iStub->Control("traffic", aTrafficState);
        iFeatures = std::make_unique<TFeatureOverride>(iBridge.iFolder, aFeatures);
        setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
        iStarted = iBridge.Init();
        unsetenv("NAV_GPS_SOURCE");
        unsetenv("NAV_TRAFFIC_MODEM");
        if (!iStarted) return;
        TellIdentity(*iStub, *Environment().GetServicesIdentity());
        iStarted = Environment().LoadMap(Tbuf<512>((iBridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1) == 0;
    }
    ~TTrafficOnlineWorld() {
        if (iBridge.iBridge) {
            iBridge->Release();
            iBridge.iBridge = nullptr;
        }
    }
    bool Started() const { return iStarted; }
    CGameEnvironment& Environment() { return *iBridge.Environment(); }
    services_test::TServiceStub& Stub() { return *iStub; }
    test::TTempFolder& Folder() { return iBridge.iFolder; }
    template <class F> bool RunUntil(F&& aDone) { return RunFramesUntil(iBridge, aDone); }
    void Advance(int64_t aMs) { iBridge.iClock->Advance(aMs); }
    // Frames on the virtual clock, 250 ms apart.
    void Frames(int32_t aCount) {
        for (int32_t k = 0; k < aCount; ++k) {
            iBridge->RunFrame();
            iBridge.iClock->Advance(250);
        }
    }

    // Fontvieille to the east of the casino.
    bool PlanAcrossMonaco() {
        CPlanningHandler* handler = Environment().GetPlanningHandler();
        if (!handler) return false;
        TRoutePlace from, to;
        if (PlaceOnNearestRoad(*Environment().GetMapData(), TPoint(741600, 4373000), 500, from) != 0 ||
            PlaceOnNearestRoad(*Environment().GetMapData(), TPoint(743400, 4374500), 500, to) != 0)
            return false;
        if (handler->PlanRoute(from, to, 0, 0, 1) != 1) return false;
        CRouteBuilder* builder = Environment().GetRouteBuilder();
        for (int32_t k = 0; k < 2000 && builder && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
            iBridge->RunFrame();
            iBridge.iClock->Advance(50);
        }
        return !handler->IsPlanning() && Environment().HasRouteWithInstructions();
    }
    int32_t Asked(const std::string& aCommand) { return AskedCount(*iStub, aCommand); }
    int32_t Subscriptions() {
        int32_t n = 0;
        for (const std::string& line : iStub->Log()) n += line.find("[6/session/ok {5:5,") != std::string::npos;
        return n;
    }

private:
    TBridgeFixture iBridge;
    std::unique_ptr<services_test::TServiceStub> iStub;
    std::unique_ptr<TFeatureOverride> iFeatures;
    bool iStarted = false;
};

}  // namespace onlinetest
