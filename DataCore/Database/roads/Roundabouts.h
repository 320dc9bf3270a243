// Roundabout candidates: whether a crossing picked on the map may be marked
// as a roundabout, and the circle it would occupy.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

struct TRoundaboutCandidate {
    TPoint iCentre;
    uint8_t iSmallestClass = 8;  // of the roads leaving the junction (8 when none is smaller)
    uint8_t iRadius = 5;         // metres, 5 to 100
};

// Reasons FindRoundaboutCandidate refuses a crossing.
enum TRoundaboutRefusal : int32_t {
    ERoundaboutAccepted = 0,
    ERoundaboutAlready = 1,       // a roundabout line touches the junction
    ERoundaboutFewRoadsRamp = 2,  // fewer than 3 roads, with class-0 or link lines
    ERoundaboutFewRoads = 3,
    ERoundaboutOneWay = 4,        // roads or junction lines not usable both ways
    ERoundaboutTooLarge = 5,      // radius above 100 metres
    ERoundaboutCrossed = 6,       // another road passes through the circle
};
