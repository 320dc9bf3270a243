// Helpers of the map drawing tests: a draw source whose every answer the
// test sets, and a viewport in which one world unit is one pixel.
#pragma once
#include <cstdint>

#include "DataCore/Database/views/MapDrawSource.h"
#include "view/MapViewport.h"

namespace test {

struct TFakeDrawSource : MMapDrawSource {
    TRect MapBounds() const override { return iBounds; }
    int32_t IsNewerFormat() const override { return iNewer; }
    int32_t IsMapOfEurope() const override { return iEurope; }
    int32_t DefaultRoadDetail() const override { return iDefaultDetail; }
    int32_t MinimumNodeClass() const override { return iMinimumClass; }

    TRect iBounds = TRect(700000, 4300000, 800000, 4400000);
    int32_t iNewer = 1;
    int32_t iEurope = 1;
    int32_t iDefaultDetail = 5;
    int32_t iMinimumClass = 4;
};

// A 400 x 400 view centred on (0, 0) at the equator with zoom level 2 and
// scale 4: world (x, y) shows at screen (200 + x, 200 - y).
inline TMapViewport UnitViewport() {
    TMapViewport v;
    v.Setup(TRect(-1000000, -1000000, 1000000, 1000000), TRect(0, 0, 400, 400));
    const TPoint origin;
    v.SetScale(4, &origin);
    return v;
}

}  // namespace test
