/*
 * Answers the environment's road, clock and route queries from the map, system time and current
 * route.
 */
#include "routing/PlanningServices.h"

#include <ctime>

#include "DataCore/Database/views/RouteMap.h"
#include "routing/search/SnapPoint.h"

int32_t MPlanningEnvironment::HasRoadNear(const TPoint& aPoint) {
    MRouteMap* map = Map();
    if (!map) return 0;
    TSearchPoint snapped;
    // SnapToLine reports a hit as 0, so the result is turned round into 1.
    return SnapToLine(map->Graph(), aPoint, KLineReach, snapped) == 0 ? 1 : 0;
}

int32_t MPlanningEnvironment::ClockSeconds() { return int32_t(std::time(nullptr)); }

int32_t MPlanningEnvironment::HasRoute() {
    CRoute* route = Route();
    // A single node spans no line, so one node counts as no route and two suffice.
    return route && route->NodeCount() >= 2 ? 1 : 0;
}
