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

#include "reflection/services/ServiceEnd.h"
#include "routing/RouteBuilder.h"

class CGameEnvironment;

namespace reflection {

constexpr uint16_t KRouteInterface = 74;
constexpr uint16_t KRouteInstructionInterface = 75;
constexpr uint16_t KRouteConstructorInterface = 78;

struct TRouteOption {
    uint16_t iOption;
    uint32_t iValue;
    bool operator==(const TRouteOption&) const = default;
};

// The options a route is built with: its type (1: (1, 1); 3: (1, 1) and
// (13, 6); 4: (1, 1) and (13, 5); else (1, 0)), the speed value when not 0
// as (3, km/h x 10000 / 36), then (2, 1) without historical speeds or
// (2, 0) with them.
std::vector<TRouteOption> RouteOptions(int32_t aRouteType, uint8_t aSpeed, bool aHistoricalSpeeds);

// The flags a route node gives the summary: 0x01 the highest road class,
// 0x02 a toll road, 0x04 unpaved, 0x08 a ferry, 0x10 a car-pool lane.
uint32_t RouteNodeFlags(uint8_t aClass, uint32_t aLineFlags);

class CRouteFemale : public CServiceFemale {
public:
    explicit CRouteFemale(CGameEnvironment& aEnvironment) : CServiceFemale(KRouteInterface, aEnvironment) {}
    ~CRouteFemale() override;

    // For the constructor service.
    uint16_t NextRouteNumber() { return ++iCurrentRoute; }
    uint16_t CurrentRouteNumber() const { return iCurrentRoute; }
    uint16_t SelectedRoute() const { return iSelectedRoute; }
    bool IsFollowing() const { return iFollowing; }
    void StopFollowing() { iFollowing = false; }
    void BuildRouteOptions();
    // With a route while following: it becomes the selected one and every
    // peer hears of it (aPeer with its request, the others with 0).
    void AnnounceRoute(IInterfaceEnd* aPeer, uint16_t aRequest, uint16_t aRoute);
    void ActivateRoute(uint16_t aRoute);
    void ResetProgress() { iLastStreet.clear(); }
    // Progress along the followed route, to one peer (a new one) or to all.
    void ReportProgress(IInterfaceEnd* aPeer);
    const std::vector<TRouteOption>& Options() const { return iOptions; }

protected:
    void Handle(IInterfaceEnd* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerRegistered(IInterfaceEnd* aPeer) override;
    void OnPeerUnregistered(IInterfaceEnd* aPeer) override;

private:
    TValue RouteInfo(IInterfaceEnd* aCaller, uint8_t aDetail);

    uint16_t iCurrentRoute = 0;
    uint16_t iSelectedRoute = 0;
    bool iFollowing = false;
    std::string iLastStreet;
    std::vector<TRouteOption> iOptions;
};

class CRouteConstructorFemale : public CServiceFemale, public CRouteBuilderDelegate {
public:
    CRouteConstructorFemale(CGameEnvironment& aEnvironment, CRouteFemale& aRoutes);
    ~CRouteConstructorFemale() override;

    bool IsPending() const { return iPending; }
    uint16_t Construction() const { return iConstruction; }
    void EndConstruction(uint16_t aNumber);
    // A plan to a destination starts.
    void OnNavigateToStarted();
    void OnRouteBuilt(bool aSuccess);

    // The planner's events, as the environment passes them on.
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

protected:
    void Handle(IInterfaceEnd* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerRegistered(IInterfaceEnd* aPeer) override;

private:
    void ConstructRoute(IInterfaceEnd* aCaller, const TArguments& aArguments);

    CRouteFemale& iRoutes;
    bool iPending = false;
    uint16_t iConstruction = 0;
    uint16_t iRequest = 0;
    IInterfaceEnd* iRequester = nullptr;
    int32_t iRoutesBuilt = 0;
    bool iActivateFirst = true;
};

class CRouteInstructionFemale : public CServiceFemale {
public:
    CRouteInstructionFemale(CGameEnvironment& aEnvironment, CRouteFemale& aRoutes)
        : CServiceFemale(KRouteInstructionInterface, aEnvironment), iRoutes(aRoutes) {}

protected:
    void Handle(IInterfaceEnd* aCaller, const char* aMethod, const TArguments& aArguments) override;

private:
    CRouteFemale& iRoutes;
};

} // namespace reflection
