// Places (city nodes) ahead of the driver within a sector, and the share of
// a rectangle that each kind of area covers.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

struct TAreaCityInfo {
    TNodeRec iNode;
    int32_t iDistance = 0;  // metres from the reference point
    int32_t iOffset = 0;    // bearing to the place minus the heading, -179..180
};

struct TAreaFaceInfo {
    int32_t iKind = 0;   // face kind; kinds 1 to 6 are merged into 1
    int32_t iShare = 0;  // per cent of the rectangle once the query ends
    TRect iExtent;       // union of the bounding rectangles of the faces that count
};

// Descending share (qsort form).
int CompareAreaShares(const void* aA, const void* aB);
