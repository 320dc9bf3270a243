/*
 * Opens the route status screen and hands a plan to the coordinator, for a caller or, at start-up,
 * for points from the debug settings. The start action reads the points, puts them on roads and
 * then uses the same entry as other planners. A point that cannot be read or placed ends it before
 * a screen opens.
 */
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "DataCore/Database/Data.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/geometry/CoordinateText.h"
#include "foundation/text/Tdes.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "screens/drivingview/StatusParams.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KSnapRadius = 500;

// The record of the start-up plan: it must outlive the screen it opens.
TParamsStatusGadget gStartRecord;

// Returns 1 only for a readable point; aGiven separates a missing key from a malformed one, which
// both return 0.
int32_t ReadPoint(const char* aKey, TPoint& aOut, int32_t& aGiven) {
    Tbuf<96> text;
    aGiven = CDebugSettings::GetString("RouteStatus", aKey, text) ? 1 : 0;
    if (!aGiven) return 0;
    if (ParseMapPoint(text.PtrZ(), aOut)) return 1;
    std::fprintf(stderr, "route status: the %s \"%s\" is no point X,Y\n", aKey, text.PtrZ());
    return 0;
}

int32_t PlaceNear(CGameEnvironment& aEnvironment, const TPoint& aPoint, const char* aWhat, TRoutePlace& aOut) {
    CData* map = aEnvironment.GetMapData();
    // PlaceOnNearestRoad reports success with 0, which is turned into 1 here.
    if (map && PlaceOnNearestRoad(*map, aPoint, KSnapRadius, aOut) == 0) return 1;
    std::fprintf(stderr, "route status: no road within %d m of the %s %d,%d\n", int(KSnapRadius), aWhat,
                 int(aPoint.x), int(aPoint.y));
    return 0;
}

void PlanFromDebugSettings(CGameGadgetController& aController, CGameEnvironment& aEnvironment) {
    TPoint to, from;
    int32_t toGiven = 0, fromGiven = 0;
    const int32_t haveTo = ReadPoint("Destination", to, toGiven);
    const int32_t haveFrom = ReadPoint("Departure", from, fromGiven);
    if (!toGiven) return;
    // A departure that was given but cannot be read stops the plan, instead of letting it start
    // from the vehicle.
    if (!haveTo || (fromGiven && !haveFrom)) return;
    TRoutePlace destination, departure;
    if (!PlaceNear(aEnvironment, to, "destination", destination)) return;
    if (fromGiven && !PlaceNear(aEnvironment, from, "departure", departure)) return;
    if (!StartPlanWithStatusScreen(aEnvironment, aController, gStartRecord, fromGiven ? &departure : nullptr,
                                   destination))
        std::fprintf(stderr, "route status: no planner to hand the plan to\n");
}

}  // namespace

int32_t StartPlanWithStatusScreen(CGameEnvironment& aEnvironment, CGadgetController& aController,
                                  TParamsStatusGadget& aRecord, const TRoutePlace* aDeparture,
                                  const TRoutePlace& aDestination) {
    CPlanningHandler* planner = aEnvironment.GetPlanningHandler();
    if (!planner) return 0;
    // Reset puts the kind back to 0, so the 1 must follow it. The screen is pushed before the
    // request because its Start cancels a running plan and takes over the progress events.
    aRecord.Reset();
    aRecord.iKind = 1;
    aController.PushGadget(CStatusGadget::KGadgetNumber, &aRecord, KResultRelayout, 0);
    if (aDeparture) planner->PlanRoute(*aDeparture, aDestination, 0, 0, 1);
    else planner->PlanToDestinationNow(aDestination);
    return 1;
}

void AddRouteStatusStartAction() { AddStartAction(&PlanFromDebugSettings); }
