// What the route status screen (gadget 1) reads of the traffic manager,
// apart from the screen itself, so that the traffic screens' adapters can
// answer it without seeing the screen.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// What the screen reads of the traffic manager. The traffic component names
// it with SetRouteStatusTraffic; while none is named (this build has no
// traffic receiver) the screen behaves as with traffic off: no closed-road
// question, no traffic on the route, the route choice without delays.
class MRouteStatusTraffic {
public:
    virtual ~MRouteStatusTraffic() = default;
    virtual int32_t IsActive() = 0;
    virtual int32_t IsReceiving() = 0;
    virtual int32_t CountIncidentsOnRoute() = 0;
    // Traffic lies on the route now planned.
    virtual int32_t IsTrafficOnRoute() = 0;
    // The route's delay test of the information band.
    virtual int32_t IsRouteDelayed() = 0;
    // Traffic avoidances into the environment's avoid list (all of them, or
    // those of the current route).
    virtual void ApplyAvoidances(int32_t aAll) = 0;
    // The departure handed to the traffic provider when a plan starts.
    virtual void NotifyDeparture(const TPoint& aPoint) = 0;
};
void SetRouteStatusTraffic(MRouteStatusTraffic* aTraffic);
MRouteStatusTraffic* RouteStatusTraffic();
