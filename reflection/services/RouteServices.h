// The navigator's route services behind the Route, RouteConstructor and
// RouteInstruction interfaces. The route service numbers every route built
// for a construction, says which one is followed, summarises it with its
// options and the handles of its places, and reports progress along it. The
// constructor service plans to a location handle through via handles with
// the planning handler the screens use, and tells every peer when a
// construction starts, when its route is built (or built again) and when it
// ends. The instruction service lists the followed route's instructions a
// page at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/services/ServiceEnd.h"
#include "foundation/active/Active.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"

class CGameEnvironment;

namespace reflection {

constexpr uint16_t KRouteInterface = 74;
constexpr uint16_t KRouteInstructionInterface = 75;
constexpr uint16_t KRouteConstructorInterface = 78;

struct TRouteOptionValue {
    uint16_t iOption;
    uint32_t iValue;
    bool operator==(const TRouteOptionValue&) const = default;
};

// The options a route is built with: its type (1: (1, 1); 3: (1, 1) and
// (13, 6); 4: (1, 1) and (13, 5); else (1, 0)), the speed value when not 0
// as (3, km/h x 10000 / 36), then (2, 1) without historical speeds or
// (2, 0) with them.
std::vector<TRouteOptionValue> RouteOptions(int32_t aRouteType, uint8_t aSpeed, bool aHistoricalSpeeds);

// The flags a route node gives the summary: 0x01 the highest road class,
// 0x02 a toll road, 0x04 unpaved, 0x08 a ferry, 0x10 a car-pool lane.
uint32_t RouteNodeFlags(uint8_t aClass, uint32_t aLineFlags);

class CRouteFemale : public CBase, public IRouteFemale, public CServiceFemale, public MMapLoadListener {
public:
    explicit CRouteFemale(CGameEnvironment& aEnvironment) : CServiceFemale(KRouteInterface, aEnvironment) {}
    ~CRouteFemale() override;

    int32_t RegisterPeer(IRouteMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(IRouteMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t SelectRoute(IRouteMale* aCaller, uint16_t aRequest, uint16_t aRoute) override {
        return Receive(aCaller, "SelectRoute", {TValue::Int(aRequest), TValue::Int(aRoute)});
    }
    int32_t GetRouteInfo(IRouteMale* aCaller, uint16_t aRequest, uint16_t aRoute, uint8_t aDetail) override {
        return Receive(aCaller, "GetRouteInfo", {TValue::Int(aRequest), TValue::Int(aRoute), TValue::Int(aDetail)});
    }
    int32_t GetRouteItems(IRouteMale* aCaller, uint16_t aRequest, uint16_t aRoute, uint32_t aFirst, uint8_t aMaxCount) override {
        return Receive(aCaller, "GetRouteItems",
                       {TValue::Int(aRequest), TValue::Int(aRoute), TValue::Int(aFirst), TValue::Int(aMaxCount)});
    }
    int32_t QueryRouteValue(IRouteMale* aCaller, uint16_t aRequest, uint16_t aRoute, uint32_t aParameter) override {
        return Receive(aCaller, "QueryRouteValue", {TValue::Int(aRequest), TValue::Int(aRoute), TValue::Int(aParameter)});
    }
    int32_t ReleaseLocations(IRouteMale* aCaller, TList<uint32_t> aLocations) override {
        return Receive(aCaller, "ReleaseLocations", {HandleList(aLocations)});
    }
    int32_t QueryRouteValuePair(IRouteMale* aCaller, uint16_t aRequest, uint16_t aRoute, uint32_t aParameter) override {
        return Receive(aCaller, "QueryRouteValuePair",
                       {TValue::Int(aRequest), TValue::Int(aRoute), TValue::Int(aParameter)});
    }

    // For the constructor service.
    uint16_t NextRouteNumber() { return ++iCurrentRoute; }
    uint16_t CurrentRouteNumber() const { return iCurrentRoute; }
    uint16_t SelectedRoute() const { return iSelectedRoute; }
    bool IsFollowing() const { return iFollowing; }
    void StopFollowing() { iFollowing = false; }
    void BuildRouteOptions();
    // With a route while following: it becomes the selected one and every
    // peer hears of it (aPeer with its request, the others with 0).
    void AnnounceRoute(IInterfaceSide* aPeer, uint16_t aRequest, uint16_t aRoute);
    void ActivateRoute(uint16_t aRoute);
    void ResetProgress() {
        iLastStreet.clear();
        iReported = false;
    }
    // Progress along the followed route, to one peer (a new one) or to all;
    // with aOnlyNew, to all only when the route, the distance, the time or
    // the street differ from the last report to all.
    void ReportProgress(IInterfaceSide* aPeer, bool aOnlyNew = false);
    const std::vector<TRouteOptionValue>& Options() const { return iOptions; }
    // After a map has loaded: progress to every peer.
    void OnMapLoaded() override { ReportProgress(nullptr); }
    // After every fix the tracker took, so that a peer follows the drive and
    // not only its start: progress to every peer when it moved on. A
    // vehicle that stands still sends nothing new (and fixes come as fast
    // as the clock runs, which under a host's virtual time is thousands a
    // second).
    void OnPositionFix() override { ReportProgress(nullptr, true); }

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerRegistered(IInterfaceSide* aPeer) override;
    void OnPeerUnregistered(IInterfaceSide* aPeer) override;

private:
    TValue RouteInfo(IInterfaceSide* aCaller, uint8_t aDetail);

    uint16_t iCurrentRoute = 0;
    uint16_t iSelectedRoute = 0;
    bool iFollowing = false;
    std::string iLastStreet;
    // The last report to all: route, distance and time (the street is the
    // last street); none since the start or the last reset.
    bool iReported = false;
    uint16_t iReportedRoute = 0;
    uint32_t iReportedDistance = 0;
    uint32_t iReportedTime = 0;
    std::vector<TRouteOptionValue> iOptions;
};

class CRouteConstructorFemale : public CBase,
                                public IRouteConstructorFemale,
                                public CServiceFemale,
                                public CRouteBuilderDelegate,
                                public MNavigateToObserver,
                                public MRouteClearedObserver,
                                public IDatabaseObserver {
public:
    CRouteConstructorFemale(CGameEnvironment& aEnvironment, CRouteFemale& aRoutes);
    ~CRouteConstructorFemale() override;

    int32_t RegisterPeer(IRouteConstructorMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(IRouteConstructorMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t ConstructRoute(IRouteConstructorMale* aCaller, uint16_t aRequest, const uint32_t* aDeparture,
                           TList<uint32_t> aVias, uint32_t aDestination, TList<TRouteOption> aOptions) override {
        return Receive(aCaller, "ConstructRoute",
                       {TValue::Int(aRequest), aDeparture ? Given(TValue::Int(*aDeparture)) : Absent(), HandleList(aVias),
                        TValue::Int(aDestination), ListValue(aOptions, [](const TRouteOption& aOption) { return ToValue(aOption); })});
    }
    int32_t ClearRoute(IRouteConstructorMale* aCaller, uint16_t aRoute) override {
        return Receive(aCaller, "ClearRoute", {TValue::Int(aRoute)});
    }

    bool IsPending() const { return iPending; }
    uint16_t Construction() const { return iConstruction; }
    void EndConstruction(uint16_t aNumber);
    // A plan to a destination starts, whoever asked for it: a peer, the
    // driver on the navigator's own screens, the command interface.
    void OnNavigateToStarted() override;
    // The driver cleared the route: the construction ends for every peer.
    void OnRouteCleared() override { EndConstruction(iConstruction); }

    // The planning handler is made again with each map: the service
    // watches it again each time.
    void OnMapLoading() override {}
    void OnMapOpened(int32_t) override { InstallObserver(); }
    void OnMapClosing(int32_t) override {}
    void OnMapClosed(int32_t) override {}
    void OnRouteBuilt(bool aSuccess);

    // The planner's events, as the environment passes them on.
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerRegistered(IInterfaceSide* aPeer) override;

private:
    // A run's end is reported on the pass after the planner's, once the
    // environment has taken the new route and its instructions.
    class CReport : public COSALActive {
    public:
        explicit CReport(CRouteConstructorFemale& aOwner) : iOwner(aOwner) {}
        Tptr Name() const override { return Tptr("CRouteConstructorReport"); }
        void DoCancel() override {}
        void RunL() override;
        CRouteConstructorFemale& iOwner;
        int32_t iSuccess = -1;  // -1 nothing to report
    };

    void ConstructRoute(IInterfaceSide* aCaller, const TArguments& aArguments);
    void ReportLater(bool aSuccess);
    void InstallObserver();

    CRouteFemale& iRoutes;
    CReport iReport{*this};
    bool iReportAdded = false;
    bool iPending = false;
    uint16_t iConstruction = 0;
    uint16_t iRequest = 0;
    IInterfaceSide* iRequester = nullptr;
    int32_t iRoutesBuilt = 0;
    bool iActivateFirst = true;
};

class CRouteInstructionFemale : public CBase, public IRouteInstructionFemale, public CServiceFemale {
public:
    CRouteInstructionFemale(CGameEnvironment& aEnvironment, CRouteFemale& aRoutes)
        : CServiceFemale(KRouteInstructionInterface, aEnvironment), iRoutes(aRoutes) {}

    int32_t RegisterPeer(IRouteInstructionMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(IRouteInstructionMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t GetInstructions(IRouteInstructionMale* aCaller, uint16_t aRequest, uint16_t aRoute, uint32_t aDistance,
                            uint8_t aMaxCount) override {
        return Receive(aCaller, "GetInstructions",
                       {TValue::Int(aRequest), TValue::Int(aRoute), TValue::Int(aDistance), TValue::Int(aMaxCount)});
    }

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;

private:
    CRouteFemale& iRoutes;
};

} // namespace reflection
