// Connector lines (the short links between the carriageways of a divided
// road, small loops, roundabouts) and the road-class limits they use; the
// tests themselves are CData operations (Connectors.cpp).
#pragma once
#include <cstdint>

class CData;

// The corrected nodes of the map corrections, as the connector test asks
// for them: 1 with the node's 16-byte corrected record (position in the
// first two words), 0 when the node has no correction.
class MCorrectedNodes {
public:
    virtual ~MCorrectedNodes() = default;
    virtual int32_t GetPatchedNode(int32_t aNode, uint32_t aRecord[4]) = 0;
};

// Length below which a line of the road class may be a connector: shorter on
// European maps. 0 for classes 9 and above.
int32_t ClassLengthLimit(const CData& aData, int32_t aRoadClass);
// The gap two carriageways of the class may lie apart inside the connector test.
int32_t ClassGap(int32_t aRoadClass);
// As ClassGap, with 50 for classes 9 and above.
int32_t RoadClassLimit(int32_t aRoadClass);
