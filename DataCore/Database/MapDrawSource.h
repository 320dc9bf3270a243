// What map drawing reads of the open map. The renderer, its view options and
// its detail rules see the map only through this view, never through CData
// itself, so that they can be run on a compiled map or on a small fake alike.
// Later drawing work adds the queries it needs here.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class MMapDrawSource {
public:
    virtual ~MMapDrawSource() = default;
    // The map's rectangle in world units (x longitude, y latitude, 1/100,000
    // degree); top is the southern edge, right and bottom are exclusive.
    virtual TRect MapBounds() const = 0;
    // 1 for maps of the newer format, whose road levels reach further out.
    virtual int32_t IsNewerFormat() const = 0;
    // 1 when the map is a map of Europe (other maps halve the scale before
    // their detail thresholds).
    virtual int32_t IsMapOfEurope() const = 0;
    // The road detail used at the closest scales: the finest road level the
    // map carries, -1 when it has none.
    virtual int32_t DefaultRoadDetail() const = 0;
    // The lowest place class worth drawing on this map (a larger number is a
    // smaller place); the maximum node class of a view never goes below it.
    virtual int32_t MinimumNodeClass() const = 0;
};
