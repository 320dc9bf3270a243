// The environment's traffic: it makes and owns the traffic manager, and is
// the environment the manager and its sources read (the open map and its
// TMC tables, the route and its avoid list, the position tracker's figures
// along the route, route planning's traffic re-plan, settings, texts,
// messages and screens). The manager loads the map's TMC tables whenever a
// map opens and lets them go when it closes. The links a source runs over:
// the desktop's own network (the online sources) and the RDS-TMC receiver,
// attached by the external command "ActivateRDSTMC" or by starting the host
// with NAV_TMC_RECEIVER set (the receiver process answers on the loopback
// port the tuner link connects to).
//
// The screens read the manager through adapters of their own, made by the
// layer that sees both (the library): the hook is told when the manager is
// made and before it goes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/active/Base.h"
#include "services/connection/DataConnection.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficServices.h"

class CGameEnvironment;
class CRoadConditionsManager;
class CRoadConditionsService;

using TTrafficManagerHook = void (*)(CTrafficManager* aManager);
// Called with the manager once it is made and with null before it goes.
void SetTrafficManagerHook(TTrafficManagerHook aHook);

class CEnvironmentTraffic : public CBase,
                            public MTrafficEnvironment,
                            public MTrafficVehicle,
                            public MTrafficIncidentObserver {
public:
    // The link type of an attached RDS-TMC receiver.
    static constexpr int32_t KReceiverLinkType = 2;

    explicit CEnvironmentTraffic(CGameEnvironment& aEnvironment);
    ~CEnvironmentTraffic() override;

    // Null when it could not be made (out of memory): traffic is then off.
    CTrafficManager* Manager() { return iManager.get(); }
    // The open map changed: its TMC tables are loaded (or let go), and the
    // manager starts on the link in use.
    void MapOpened();
    void MapClosing();
    // The online services are about to go: the source, which may be their
    // client, stops first.
    void OnlineClosing();
    // The RDS-TMC receiver is attached (1) or detached (0).
    void AttachReceiver(int32_t aOn);
    int32_t IsReceiverAttached() const { return iReceiverAttached; }
    // The desktop's network link is offered to traffic.
    void OfferNetwork();
    // The road-condition service the deployment chose (the back end's with
    // the back end, else the online traffic service's); made once the
    // online services run and a map is open. Null before.
    CRoadConditionsService* RoadConditions() { return iRoadConditions.get(); }
    // The grid the road-condition service holds (null while none runs),
    // which the map screens draw as areas.
    const CRoadConditionsManager* RoadConditionGrid() const;
    MDataLink& ReceiverLink() { return iReceiverLink; }
    MDataLink& NetworkLink() { return iNetworkLink; }

    // ---- MTrafficEnvironment
    MTrafficMap* Map() override;
    CAvoid* AvoidList() override;
    CRouteBase* Route() override;
    MTrafficVehicle* Vehicle() override { return this; }
    int32_t CanReplanForTraffic() override;
    void ReplanForTraffic(int32_t aContinuous) override;
    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    std::string Text(const char* aId) override;
    void ShowFlashMessage(const char* aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    int32_t IsSoundOn() override;
    void PlaySound(int32_t aSoundIndex) override;
    void HoldTrafficResources(int32_t) override {}
    void AttachReceiverLink(int32_t aOn) override { AttachReceiver(aOn); }
    MServicesHost* OnlineHost() override;
    CDataConnection* DataConnectionFor(MDataLink* aLink) override;
    CAmbroskServicesManager* BackendServices() override;
    CPushChannelManager* PushChannels() override;
    TRect MapRect() override;
    std::string CurrentCountry() override;
    int32_t UsesMetricUnits() override;
    int32_t UsesFahrenheit() override;
    std::string TmcEventPhrase(int32_t aEventCode) override;
    COSALActiveScheduler* Scheduler() override;
    int32_t CurrentScreen() override;
    int32_t IsScreenOpen(int32_t aScreen) override;
    void RefreshScreen(int32_t aScreen) override;
    void CloseCurrentScreen() override;

    // ---- MTrafficIncidentObserver: each update is traced (the incidents
    // and those on the route ahead), for the host's log.
    void OnTrafficIncidentsUpdated() override;

    // ---- MTrafficVehicle (the position tracker; nothing without one)
    int32_t Position(TPoint& aOut) override;
    int32_t FollowsRoute() override;
    int32_t RouteIndex() override;
    int32_t ElementLengthLeft() override;
    int32_t DrivenDistance() override;
    int32_t DrivenTime() override;
    int32_t DrivenDelay() override;
    int32_t DistanceToRouteNode(int32_t aNode) override;
    int32_t TimeToRouteNode(int32_t aNode) override;
    int32_t RemainingTrafficDelay() override;
    int32_t RemainingHistoricalDelay() override;
    int32_t RemainingJamLength() override;
    void RoutePosition(int32_t& aNode, int32_t& aOffset) override;

private:
    void StartRoadConditions();

    CGameEnvironment& iEnvironment;
    std::unique_ptr<CTrafficManager> iManager;
    std::unique_ptr<CRoadConditionsService> iRoadConditions;
    CDesktopDataLink iReceiverLink{KReceiverLinkType};
    // The desktop's network as the modem traffic follows: the internal one,
    // or the link type NAV_TRAFFIC_MODEM names (8 a modem on a serial line,
    // 9 on USB, 10 a phone's; over those the online traffic service is the
    // source, over the internal modem the back end).
    static int32_t NetworkLinkType();
    MDataLink* OfferedNetwork();
    CDesktopDataLink iNetworkLink{NetworkLinkType()};
    int32_t iReceiverAttached = 0;
    // The receiver process's address when not the standard one.
    std::string iReceiverAddress;
};
