// CTrafficManager: the one object through which the rest of the system uses
// traffic information. It loads the open map's TMC tables, follows the data
// connections (the connection in use decides the source kind), builds the
// source's provider, store, generator and status strategy through the
// factory of that kind, drives the store's updates one step per scheduler
// pass, answers incident queries, passes avoidances to route planning,
// watches the route's delay and tells the driver when traffic on the route
// changes, and exports its state to test scripts. CTrafficComponent makes it
// on first use.
//
// Update generation: 0 after construction and after every stop, advanced
// after each finished store update, and never 1 (screens compare it to know
// when to redraw).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"
#include "routing/PlanningServices.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficCallbacks.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"
#include "traffic/store/TrafficOnRoute.h"

class CAvoid;
class CRDSTMCTuner;
class CTMCMapManager;
class MDataLink;
class MTrafficEnvironment;
class MTrafficScriptWriter;

// Told after every finished store update.
class MTrafficIncidentObserver {
public:
    virtual ~MTrafficIncidentObserver() = default;
    virtual void OnTrafficIncidentsUpdated() = 0;
};

// The five words that name a source kind.
struct TTrafficSourceDescriptor {
    int32_t iWords[5] = {0, 0, 0, 0, 0};
    bool operator==(const TTrafficSourceDescriptor& aOther) const;
    static TTrafficSourceDescriptor ForSourceType(int32_t aType);  // 1 to 5
    int32_t SourceType() const;  // 0 for none of the five
};

// The source type a connection type chooses (0: none).
int32_t SourceTypeForConnection(int32_t aConnectionType, int32_t aFeature198);

// Route planning reaches it as its traffic (MPlanningTraffic): the closures
// in the planned area go to the avoid list and the slowed roads to the
// search's slow-road table before a search, and go again after it.
class CTrafficManager : public COSALActive, public ITrafficManagerCallback, public MPlanningTraffic {
public:
    static constexpr int32_t KMaxObservers = 3;
    static constexpr int32_t KIdlePollMs = 200;
    static constexpr int32_t KNotifyGapSeconds = 90;
    using TFactoryMaker = std::function<CTrafficFactory*()>;

    explicit CTrafficManager(MTrafficEnvironment& aEnvironment);
    ~CTrafficManager() override;

    // ---- the active object
    Tptr Name() const override { return Tptr("CTrafficManager"); }
    void RunL() override;
    void DoCancel() override;

    // ---- the connection observer part
    // The open map changed: its TMC tables are loaded again.
    void MarkChanged();
    void ClearChanged();
    const char* Id();
    void OnConnectionAvailable(MDataLink* aLink);
    void OnConnectionClosed(MDataLink* aLink);
    void OnConnectionLost(MDataLink* aLink);
    void ReleaseConnection(MDataLink* aLink);
    void SetOpeningConnection(MDataLink* aLink);
    int32_t WantsConnection();
    MDataLink* ConnectionInUse() const { return iActive ? iActive : iOpening; }

    // ---- ITrafficManager
    int32_t IsConnectionType6();
    void Start();
    void Stop();
    int32_t IsSourceFlagSet();
    // The RDS-TMC tuner: made with the open map's TMC tables.
    CRDSTMCTuner* GetTuner() { return iTuner.get(); }
    // Tunes the receiver (10 kHz units) and keeps the frequency in settings
    // word 825: the tuner's answer (0 without a tuner or link).
    int32_t TuneReceiver(int32_t aFrequency);
    int32_t IsProviderDataOld();
    int32_t UpdateGeneration() const { return iGeneration; }
    int32_t IsReceiving();
    void NotifyRouteTraffic(int32_t aAfterReplan) override;
    int32_t GetRouteDelay(int32_t& aDelayMinutes, int32_t& aHistoricalMinutes);
    int32_t IsRouteDelayed(int32_t aDelaySeconds, int32_t aHistoricalSeconds);
    int32_t IsRoadClosedAhead();
    void RequestUpdate(uint32_t aArgument);
    void ProviderCall7();
    void ProviderCall8();
    int32_t ProviderQuery12(int32_t aArgument);
    void AddIncidentObserver(MTrafficIncidentObserver* aObserver);
    void RemoveIncidentObserver(MTrafficIncidentObserver* aObserver);
    int32_t IncidentCount() const { return iStore ? iStore->IncidentCount() : 0; }
    CTrafficIncident* IncidentAt(int32_t aIndex) const { return iStore ? iStore->IncidentAt(aIndex) : nullptr; }
    CTrafficIncident* IncidentByNumber(int32_t aNumber) const {
        return iStore ? iStore->IncidentByNumber(aNumber) : nullptr;
    }
    uint32_t IncidentIdByNumber(int32_t aNumber) const { return iStore ? iStore->IncidentIdByNumber(aNumber) : 0; }
    int32_t FindIncident(uint32_t aId) const { return iStore ? iStore->FindIncidentIndex(aId) : -1; }
    int32_t NextIncidentNumber(int32_t aNumber) const { return iStore ? iStore->NextIncidentNumber(aNumber) : 0; }
    int32_t PreviousIncidentNumber(int32_t aNumber) const {
        return iStore ? iStore->PreviousIncidentNumber(aNumber) : 0;
    }
    void SetArea(const TRect& aArea) override;
    void SetIncidentAvoided(uint32_t aId, int32_t aOn);
    void ClearAvoidRequests() override;
    int32_t HasAvoidedIncidents();
    void ApplyAvoidances(int32_t aOn) override;
    void RemoveClosureAvoidances() override;
    // ---- MPlanningTraffic (the rest)
    // Started with a store.
    int32_t IsActive() override { return iStarted && iStore ? 1 : 0; }
    // The incidents on the route ahead of the vehicle.
    int32_t CountIncidentsOnRoute() override;
    // A traffic re-plan ended: when it gave a route, the driver is told.
    void ReplanResult(int32_t aDone) override;
    // The avoidances the user asked for are forgotten with the plan.
    void ResetAvoidanceState() override { ClearAvoidRequests(); }
    int32_t NextIncidentOnRoute(int32_t aNumber);
    int32_t PreviousIncidentOnRoute(int32_t aNumber);
    std::string StatusText();
    int32_t StrategyQuery3();
    int32_t StatusIcon();
    int32_t StrategyQuery4();
    int32_t StrategyQuery6();
    int32_t CheckCanShowTraffic(std::string* aQuestion, int32_t& aMessageId);
    int32_t IncidentSeverityClass(const CTrafficIncident& aIncident);
    int32_t IncidentIcon(const CTrafficIncident& aIncident);
    int32_t IsDataStale();
    void WriteStatistics(MTrafficScriptWriter& aOut);

    // ---- ITrafficManagerCallback
    void OnIncidentsUpdated() override;
    int32_t UpdateIntervalSeconds() override;
    int32_t StrategyTimeLimit(int32_t aKind) override;
    int32_t IsStarted() override { return iStarted; }
    MDataLink* ActiveConnection() override { return iActive; }
    void ResetFailureCount() override { iFailureCount = 0; }

    // ---- the external commands
    // "ActivateRDSTMC", "DeactivateRDSTMC", "Enable", "Disable" (any case):
    // 1 when handled.
    int32_t HandleCommand(const char* aCommand);

    // ---- what the sources and the environment use
    // The factory of a source type (1 to 5); none by default.
    void RegisterFactory(int32_t aSourceType, TFactoryMaker aMaker);
    CTMCMapManager* TmcTables() const { return iTables.get(); }
    int32_t HasTmcTables() const { return iHasTables; }
    CTrafficInformationManager* Store() const { return iStore; }
    CTrafficProvider* Provider() const { return iProvider; }
    CTrafficUIStrategy* Strategy() const { return iStrategy; }
    CTrafficMemoryPage& EventPool() { return iEventPool; }
    CTrafficMemoryPage& TextPool() { return iTextPool; }
    const TTrafficSourceDescriptor& Descriptor() const { return iDescriptor; }
    MTrafficEnvironment& Environment() { return iEnvironment; }
    // The incident of a route number exists and is a closure.
    int32_t IsClosureNumber(int32_t aNumber);

private:
    void ChooseSource(int32_t aConnectionType);
    void DeleteSource();
    void RefreshMapBrowsing();
    int32_t ConnectionUsable(MDataLink* aLink) const;

    MTrafficEnvironment& iEnvironment;
    MDataLink* iActive = nullptr;
    MDataLink* iOpening = nullptr;
    int32_t iChanged = 0;
    int32_t iFailureCount = 0;
    std::unique_ptr<CTMCMapManager> iTables;
    std::unique_ptr<CRDSTMCTuner> iTuner;
    CTrafficProvider* iProvider = nullptr;
    int32_t iStarted = 0;
    CTrafficInformationManager* iStore = nullptr;
    ITrafficIncidentGenerator* iGenerator = nullptr;
    int32_t iHasTables = 0;
    int32_t iGeneration = 0;
    int64_t iLastNotification = 0;
    CTrafficUIStrategy* iStrategy = nullptr;
    TTrafficSourceDescriptor iDescriptor = TTrafficSourceDescriptor::ForSourceType(4);
    CTrafficMemoryPage iEventPool;
    CTrafficMemoryPage iTextPool;
    MTrafficIncidentObserver* iObservers[KMaxObservers] = {};
    uint8_t iObserverCount = 0;
    int32_t iLastReportedDelay = -1;
    int64_t iLastProviderUpdate = 0;
    TFactoryMaker iFactories[6];
    char iId[80] = {};
};

// Makes the traffic manager on first use.
class CTrafficComponent {
public:
    explicit CTrafficComponent(MTrafficEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    CTrafficManager& Manager();
    CTrafficManager* ManagerIfMade() const { return iManager.get(); }
    void Release() { iManager.reset(); }

private:
    MTrafficEnvironment& iEnvironment;
    std::unique_ptr<CTrafficManager> iManager;
};
