// The arrows at the route's manoeuvres and the small leg from the route's
// end on the road to the destination itself.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// Metres of route shaft before and after a manoeuvre on a road of aClass;
// with the route style set every shaft is 20 m.
int32_t ManoeuvreShaftLength(int32_t aClass, int32_t aRouteStyle);

// The base point of the destination leg: two thirds of the way from the
// route's end on the road (aEnd) towards the destination (aDestination),
// looking no more than 20 m ahead.
TPoint DestinationLegPoint(const TPoint& aEnd, const TPoint& aDestination);
