// MRoadMatcher: what positioning and tracking see of the open map. The
// positioning pipeline needs only the map's place (whether its centre lies in
// China, where the receiver's coordinates may need an offset) and the
// refresh of the time-dependent road speeds; the map matcher will add its
// own reads here. Implemented by CData (RoadMatcher.cpp).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class MRoadMatcher {
public:
    virtual ~MRoadMatcher() = default;
    // The centre of the map's bounding rectangle (1/100,000 degree).
    virtual TPoint MapCentre() const = 0;
    // 1 when the point lies in China on a map of China.
    virtual int32_t IsInChina(const TPoint& aPoint) const = 0;
    // The line-speed settings re-read their time-dependent inputs.
    virtual void RefreshTimeDependentSpeeds() = 0;
};
