// How a planner shows its run on the route status screen: it resets the
// record it owns, sets the kind to 1 and opens screen 1 (which becomes the
// coordinator's progress delegate) just before it hands its request to the
// planning coordinator. StartPlanWithStatusScreen does the three steps for
// a plan to a destination, from a departure or from the vehicle.
//
// The desktop host asks for such a plan at start-up through the debug
// settings of the working folder:
//     [RouteStatus]
//     Destination="743400,4374500"   (map units, or degrees with a point)
//     Departure="741600,4373000"     (optional: without it, from the vehicle)
// Each point is put on the nearest road within 500 m.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CGameEnvironment;
class CGadgetController;
struct TParamsStatusGadget;
struct TRoutePlace;

// 1 when the run was handed to the coordinator (the status screen is open
// on it), 0 without a coordinator or controller. aDeparture null: from the
// vehicle's position (the run waits for one).
int32_t StartPlanWithStatusScreen(CGameEnvironment& aEnvironment, CGadgetController& aController,
                                  TParamsStatusGadget& aRecord, const TRoutePlace* aDeparture,
                                  const TRoutePlace& aDestination);

// Registers the start-up plan of the debug settings with the factory.
void AddRouteStatusStartAction();
