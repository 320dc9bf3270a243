// What the renderer draws for a location shown or edited on the map: the
// avoided roads, the highlight with its title, and the speed-limit sign.
#pragma once
#include <cstdint>

class Tdes;

// The number on the speed-limit sign for a line's limit aKmh: in km/h, or
// in mph rounded to fives (aMiles); "?" when the limit is below 1.
void SpeedSignText(int32_t aKmh, int32_t aMiles, Tdes& aOut);
