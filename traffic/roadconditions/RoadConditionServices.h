// The two services road conditions come from, each a connection observer
// (service 22) with its own pass on the scheduler. Which one runs is the
// deployment's choice, made once when traffic starts: without the back end
// the online traffic service is asked for the grid around a point ("rc" /
// "grc") every 30 minutes; with it the unit subscribes to the back end's
// road-condition messages (kind 5), which arrive through the services
// manager's message queue. Either builds the grid and alerts in its
// CRoadConditionsManager and marks the route's nodes after each good grid.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/active/Active.h"
#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/connection/ConnectionObserver.h"
#include "services/request/Request.h"
#include "traffic/roadconditions/RoadConditions.h"

class CAmbroskServiceRequestHandler;
class CHttpRequestHandler;
class CTrafficInterestAreaUpdateStrategy;
class CTrafficManager;
class MTrafficEnvironment;

class CRoadConditionsService : public CConnectionObserver {
public:
    static constexpr int32_t KServiceId = 22;

    CRoadConditionsService(CConnectionServiceRegistry* aRegistry, MTrafficEnvironment& aEnvironment,
                           CTrafficManager& aTraffic);
    ~CRoadConditionsService() override;

    CRoadConditionsManager& Conditions() { return iConditions; }
    // The grid's alerts go, and the link is no longer counted as connected.
    virtual void Reset();
    int32_t IsConnected() const { return iConnected; }
    // One pass (the scheduler runs it; tests may too).
    virtual void Run() = 0;

    // ---- CConnectionObserver
    void Start() override;
    void Stop() override;
    void OnConnectionAvailable(CDataConnection* aLink) override;
    void OnConnectionClosed(CDataConnection* aLink) override;
    void OnConnectionLost(CDataConnection* aLink) override;
    void ReleaseConnection(CDataConnection* aLink) override;

protected:
    // After a good grid: the route's nodes in flagged cells are marked, when
    // there are alerts, a route and traffic runs.
    void MarkRoute();
    int32_t TrafficStarted() const;

    class CPass : public COSALActive {
    public:
        CPass(CRoadConditionsService& aOwner, const char* aName) : iOwner(aOwner), iName(aName) {}
        Tptr Name() const override { return Tptr(iName); }
        void DoCancel() override {}
        void RunL() override { iOwner.Run(); }

    private:
        CRoadConditionsService& iOwner;
        const char* iName;
    };

    MTrafficEnvironment& iEnvironment;
    CTrafficManager& iTraffic;
    CRoadConditionsManager iConditions;
    int32_t iConnected = 0;
    std::unique_ptr<CPass> iPass;
};

// The online traffic service's grid, fetched at most every 30 minutes
// (whether the last fetch succeeded or not).
class CKeswithRoadConditionsManager : public CRoadConditionsService {
public:
    static constexpr int32_t KTrafficService = 17;
    static constexpr int64_t KFetchMs = int64_t(CRoadConditionsManager::KFetchSeconds) * 1000;

    CKeswithRoadConditionsManager(CConnectionServiceRegistry* aRegistry, MTrafficEnvironment& aEnvironment,
                                  CTrafficManager& aTraffic);
    ~CKeswithRoadConditionsManager() override;

    void Run() override;
    void Reset() override;
    void Stop() override;
    int32_t State() const { return iState; }
    int64_t LastFetch() const { return iLastFetch; }
    const CRequest& LastRequest() const { return iRequest; }

protected:
    const char* ClassName() const override { return "CKeswithRoadConditionsManager"; }

private:
    int32_t MaySend();
    TPoint RequestPoint();
    void CancelRequest();

    CRequest iRequest;
    CHttpRequestHandler* iHandler = nullptr;
    int32_t iState = 0;
    int64_t iLastFetch = 0;
    std::unique_ptr<CTrafficInterestAreaUpdateStrategy> iArea;
};

// The back end's road-condition messages: subscribed while connected.
class CAmbroskRoadConditionsManager : public CRoadConditionsService, public CAmbroskAsyncQueueObserver {
public:
    static constexpr int32_t KKind = 5;
    static constexpr int32_t KMessageType = 16;

    CAmbroskRoadConditionsManager(CConnectionServiceRegistry* aRegistry, MTrafficEnvironment& aEnvironment,
                                  CTrafficManager& aTraffic, CAmbroskServicesManager& aServices);
    ~CAmbroskRoadConditionsManager() override;

    void Run() override;
    // ---- CAmbroskAsyncQueueObserver
    void OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& aContinue) override;

protected:
    const char* ClassName() const override { return "CAmbroskRoadConditionsManager"; }

private:
    void Send(bool aSubscribe);

    CAmbroskServicesManager& iServices;
    CAmbroskRequest iRequest;
    CAmbroskServiceRequestHandler* iHandler = nullptr;
};
