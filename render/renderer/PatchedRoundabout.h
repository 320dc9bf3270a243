// A roundabout that a map correction changed: drawn as a roundabout symbol
// at its world position, with two bytes from the correction.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

struct TPatchedRoundabout {
    TPoint iPosition;
    uint8_t iValue1 = 0;
    uint8_t iValue2 = 0;
};
