/*
 * Supplies the measures for two route marks: the shaft length by road class, and the base point of
 * the leg to the destination.
 */
#include "render/renderer/ManoeuvreArrows.h"

#include "foundation/geometry/MapDistance.h"

namespace {
constexpr int32_t KLegReach = 20;  // metres
}

int32_t ManoeuvreShaftLength(int32_t aClass, int32_t aRouteStyle) {
    if (aRouteStyle) return 20;
    switch (aClass) {
    case 0:
        return 40;
    case 1:
    case 2:
        return 30;
    case 3:
    case 4:
        return 20;
    case 5:
    case 6:
        return 18;
    case 7:
    case 8:
        return 15;
    case 9:
    case 10:
        return 50;
    default:
        return 25;
    }
}

TPoint DestinationLegPoint(const TPoint& aEnd, const TPoint& aDestination) {
    TPoint reach = aDestination;
    const int32_t distance = MapDistance(aEnd, aDestination);
    // Only distances over 20 m are cut, so the divisor is never zero. A destination 300 units and
    // 100 m away is cut to 60 units, and the returned point lies 40 units along.
    if (distance > KLegReach) {
        // Along the straight line in map units: the metres scale alike.
        reach = TPoint(aEnd.x + int32_t(int64_t(aDestination.x - aEnd.x) * KLegReach / distance),
                       aEnd.y + int32_t(int64_t(aDestination.y - aEnd.y) * KLegReach / distance));
    }
    return TPoint(int32_t((int64_t(aEnd.x) + 2 * int64_t(reach.x)) / 3),
                  int32_t((int64_t(aEnd.y) + 2 * int64_t(reach.y)) / 3));
}
