// What the renderer draws for a location shown or edited on the map: the
// avoided roads, the highlight with its title, and the speed-limit sign.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class Tdes;
struct TLineRec;

// The number on the speed-limit sign for a line's limit aKmh: in km/h, or
// in mph rounded to fives (aMiles); "?" when the limit is below 1.
void SpeedSignText(int32_t aKmh, int32_t aMiles, Tdes& aOut);

// What the speed-limit sign reads of the location's line and place. The
// environment hands one over when the device shows speed-limit signs.
class MSpeedSignFacts {
public:
    virtual ~MSpeedSignFacts() = default;
    // The line's speed limit in km/h (0: none known).
    virtual int32_t SpeedLimit(const TLineRec& aLine) = 0;
    // Miles in the place (the United States, the British Isles).
    virtual int32_t UsesMiles(const TPoint& aPoint) = 0;
    // Rectangular signs (the United States, Canada); round ones elsewhere.
    virtual int32_t RectangularSigns(const TPoint& aPoint) = 0;
    virtual int32_t LeftHandTraffic(const TPoint& aPoint) = 0;
};
