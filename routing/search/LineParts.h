// The parts of a line's class byte and a node's position, as the route
// search reads them.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Geometry.h"

inline int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
// The form of way: 0 ordinary, 1 dual carriageway, 2 pedestrian priority,
// 3 and above ramps, links and service roads.
inline int32_t RoadForm(const TLineRec& aLine) { return aLine.iClass >> 4; }
inline TPoint NodePoint(const TNodeRec& aNode) { return TPoint(aNode.iX, aNode.iY); }
