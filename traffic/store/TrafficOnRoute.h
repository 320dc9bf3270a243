// Traffic along the route: the route's nodes carry the number of the
// incident that lies on each element and cumulative traffic figures (laid
// by the route from the store's slow roads). This walks the route ahead of
// the vehicle for those incidents in driving order, works out one incident's
// delay, jam length, time and distance from the vehicle, and decides which
// incidents the driving view's traffic bar shows.
#pragma once
#include <cstdint>

class IRoute;
class MTrafficVehicle;
struct TRouteNodeInfo;

// Walks incident numbers along the route, each incident once however many
// elements it spans (the 5 numbers reported last are remembered).
class CRouteForwardIterator {
public:
    // From node 0, or (with a vehicle) from its route index with its
    // progress on the current element.
    CRouteForwardIterator(const IRoute& aRoute, MTrafficVehicle* aVehicle = nullptr);
    // The next number ahead; 0 at the route's end.
    int32_t Next();
    int32_t Position() const { return iPosition; }

private:
    int32_t Seen(int32_t aNumber);

    const TRouteNodeInfo* iNodes;
    int32_t iPosition;
    int32_t iLast;
    int32_t iProgress = -1;
    uint16_t iRing[5] = {};
    int32_t iWrite = 0;
};

class CFindFunctor {
public:
    virtual ~CFindFunctor() = default;
    virtual int32_t Test(int32_t aNumber) = 0;  // 1 stops the walk
};

template <class T> class CFindFunctorWithResult : public CFindFunctor {
public:
    T iResult = T();
};

class CFindNrIncidents : public CFindFunctorWithResult<int32_t> {
public:
    int32_t Test(int32_t) override {
        ++iResult;
        return 0;
    }
};

class CFindIncidentBySetId : public CFindFunctorWithResult<int32_t> {
public:
    explicit CFindIncidentBySetId(int32_t aTarget) : iTarget(aTarget) {}
    int32_t Test(int32_t aNumber) override;

private:
    int32_t iTarget;
};

class CFindNextIncident : public CFindFunctorWithResult<uint16_t> {
public:
    explicit CFindNextIncident(int32_t aCurrent) : iCurrent(aCurrent), iPassed(aCurrent == 0) {}
    int32_t Test(int32_t aNumber) override;

private:
    int32_t iCurrent;
    bool iPassed;
};

class CFindPreviousIncident : public CFindFunctorWithResult<uint16_t> {
public:
    explicit CFindPreviousIncident(int32_t aTarget) : iTarget(aTarget) {}
    int32_t Test(int32_t aNumber) override;

private:
    int32_t iTarget;
};

template <class M> class CFindIncidentByCallback : public CFindFunctorWithResult<uint16_t> {
public:
    using TCallback = int32_t (M::*)(int32_t);
    CFindIncidentByCallback(TCallback aCallback, M& aOwner) : iCallback(aCallback), iOwner(aOwner) {}
    int32_t Test(int32_t aNumber) override {
        if (!(iOwner.*iCallback)(aNumber)) return 0;
        iResult = uint16_t(aNumber);
        return 1;
    }

private:
    TCallback iCallback;
    M& iOwner;
};

struct TIncidentOnRouteInfo {
    uint16_t iNumber = 0;
    int32_t iJamLength = 0;  // metres on the route
    int32_t iDelay = 0;      // 1/100 s on the route
    int32_t iTime = 0;       // 1/100 s from the vehicle
    int32_t iDistance = 0;   // metres from the vehicle
};

// 1 when the functor stopped the walk, 0 at the route's end.
int32_t WalkIncidentsAhead(const IRoute& aRoute, CFindFunctor& aFunctor, CRouteForwardIterator& aIterator);
int32_t CountIncidentsAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle);
// The numbers ahead in driving order (at most aMax, and 32): their count.
int32_t ListIncidentsAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t* aOut, int32_t aMax = 32);
int32_t AnyIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle);
int32_t NextIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber);
int32_t PreviousIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber);
// First and last node index of the incident on the route: 1, or 0.
int32_t FindIncidentSpan(const IRoute& aRoute, int32_t aNumber, int32_t& aFirst, int32_t& aLast);
void GetIncidentOnRouteInfo(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber,
                            TIncidentOnRouteInfo& aOut);
void GetIncidentOnRouteSummary(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber,
                               TIncidentOnRouteInfo& aOut);
int32_t IncidentDelayOnRoute(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber, int32_t aFirst,
                             int32_t aLast);
int32_t IncidentJamLengthOnRoute(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst, int32_t aLast);
int32_t TimeToIncident(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst);
int32_t DistanceToIncident(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst);

// Whole minutes of a delay in seconds: 1 for 1 to 29 s.
int32_t RoundMinutes(int32_t aSeconds);
// Whether the traffic bar shows an incident of that delay and distance.
int32_t IsIncidentShownInTrafficBar(int32_t aDelaySeconds, int32_t aDistanceMetres, int32_t aSeverityClass);
// The incident number an element of the route carries (0 none).
int32_t RouteIncidentNumber(const TRouteNodeInfo& aNode);
