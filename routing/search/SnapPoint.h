// Route points from map positions: the nearest road within a radius.
#pragma once
#include <cstdint>

#include "routing/search/RouteFinder.h"

class MRoadGraph;

// The point on the nearest line (by its straight chord between its nodes)
// within aRadius metres of aPoint, as a route point on that line: 0, -1 when
// no line lies so near, or a negative map code.
int32_t SnapToLine(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TSearchPoint& aOut);
