// The traffic manager as the screens read it. The traffic information
// screen, the driving view, the route status screen and the status panels
// each reach traffic through a narrow interface of their own; these
// adapters answer them from one traffic manager (its store, the route's
// traffic marks and the vehicle's place on the route). Install names the
// traffic screen's source; the driving view's, the route status screen's
// and the panels' adapters are handed to their own setters by whoever
// starts the screens (the setters live with those screens).
#pragma once
#include <cstdint>

#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/RouteStatusServices.h"
#include "screens/traffic/TrafficInfoGadget.h"

class CTrafficIncident;
class CTrafficManager;
class CRouteBase;
class MTrafficVehicle;

// What every adapter shares: the manager, the route and the vehicle.
class CTrafficScreenReader {
public:
    explicit CTrafficScreenReader(CTrafficManager& aManager) : iManager(aManager) {}
    CTrafficManager& Manager() const { return iManager; }
    CRouteBase* Route() const;
    MTrafficVehicle* Vehicle() const;
    // The incident numbers on the route ahead, in driving order (at most 32).
    int32_t NumbersAhead(int32_t* aOut, int32_t aMax) const;
    // The route delay in whole minutes: 1 when there is one.
    int32_t RouteDelay(int32_t& aTraffic, int32_t& aHistoric) const;

private:
    CTrafficManager& iManager;
};

class CTrafficInfoSourceBridge : public MTrafficInfoSource {
public:
    explicit CTrafficInfoSourceBridge(CTrafficScreenReader& aReader) : iReader(aReader) {}
    int32_t IsStarted() override;
    int32_t IsReceiving() override;
    int32_t IsProviderDataOld() override;
    int32_t IncidentCount(int32_t aMode) override;
    int32_t Incident(int32_t aMode, int32_t aIndex, TTrafficIncidentInfo& aOut) override;
    int32_t FindIncident(int32_t aMode, int32_t aId) override;
    void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) override { iReader.RouteDelay(aTraffic, aHistoric); }
    void SetIncidentAvoided(int32_t aId, int32_t aAvoided) override;
    void StatusText(Tdes& aOut) override;
    // The incident at a place of a list (mode 1 the store's, 2 ahead).
    CTrafficIncident* IncidentAt(int32_t aMode, int32_t aIndex, int32_t* aNumber = nullptr);

private:
    CTrafficScreenReader& iReader;
};

class CDrivingViewTrafficBridge : public MDrivingViewTraffic {
public:
    explicit CDrivingViewTrafficBridge(CTrafficScreenReader& aReader) : iReader(aReader) {}
    int32_t IsActive() override;
    const void* Connection() override;
    int32_t IsSourceFlagSet() override;
    int32_t HasData() override;
    int32_t IsReceiving() override;
    int32_t GetRouteDelay(int32_t& aFirst, int32_t& aSecond) override { return iReader.RouteDelay(aFirst, aSecond); }
    int32_t ListIncidentsAhead(int32_t* aNumbers, int32_t aMax) override { return iReader.NumbersAhead(aNumbers, aMax); }
    int32_t CountIncidentsAhead() override;
    int32_t IncidentByNumber(int32_t aNumber, int32_t& aDelay, int32_t& aDistance) override;
    int32_t IncidentIcon(int32_t aNumber) override;
    int32_t IncidentSeverityClass(int32_t aNumber) override;
    int32_t StrategyQuery3() override;
    int32_t StrategyQuery4() override;

private:
    CTrafficScreenReader& iReader;
};

class CRouteStatusTrafficBridge : public MRouteStatusTraffic {
public:
    explicit CRouteStatusTrafficBridge(CTrafficScreenReader& aReader) : iReader(aReader) {}
    int32_t IsActive() override;
    int32_t IsReceiving() override;
    int32_t CountIncidentsOnRoute() override;
    int32_t IsTrafficOnRoute() override { return CountIncidentsOnRoute() > 0 ? 1 : 0; }
    int32_t IsRouteDelayed() override;
    // Every incident (or those ahead on the route) asked to be avoided,
    // and the requests put into the avoid list.
    void ApplyAvoidances(int32_t aAll) override;
    void NotifyDeparture(const TPoint& aPoint) override;

private:
    CTrafficScreenReader& iReader;
};

class CPanelTrafficBridge : public MPanelTrafficManager {
public:
    explicit CPanelTrafficBridge(CTrafficScreenReader& aReader) : iReader(aReader) {}
    int32_t IsAvailable() override;
    int32_t Status() override;
    int32_t IsReceiving() override;
    int32_t IsProviderDataOld() override;
    void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) override { iReader.RouteDelay(aTraffic, aHistoric); }
    int32_t CountIncidentsAhead() override;

private:
    CTrafficScreenReader& iReader;
};

class CTrafficScreensBridge {
public:
    explicit CTrafficScreensBridge(CTrafficManager& aManager)
        : iReader(aManager), iInfo(iReader), iDrivingView(iReader), iRouteStatus(iReader), iPanels(iReader) {}
    ~CTrafficScreensBridge() { Uninstall(); }
    CTrafficScreensBridge(const CTrafficScreensBridge&) = delete;
    CTrafficScreensBridge& operator=(const CTrafficScreensBridge&) = delete;
    // Names the traffic screen's source (and takes it back).
    void Install();
    void Uninstall();
    CTrafficInfoSourceBridge& Info() { return iInfo; }
    MDrivingViewTraffic& DrivingView() { return iDrivingView; }
    MRouteStatusTraffic& RouteStatus() { return iRouteStatus; }
    MPanelTrafficManager& Panels() { return iPanels; }
    CTrafficScreenReader& Reader() { return iReader; }
    CTrafficManager& Manager() { return iReader.Manager(); }

private:
    CTrafficScreenReader iReader;
    CTrafficInfoSourceBridge iInfo;
    CDrivingViewTrafficBridge iDrivingView;
    CRouteStatusTrafficBridge iRouteStatus;
    CPanelTrafficBridge iPanels;
    bool iInstalled = false;
};

// The traffic screens' way to the traffic manager: the manager of the
// installed adapters (TrafficScreensInstall.h), null while there is none.
CTrafficManager* GetTrafficManager();
