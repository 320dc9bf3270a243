// Road lists in canonical form for map corrections: lines as pairs of end
// nodes, ordered by position.
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"

// One line by its two end nodes, the one with the smaller x first (on equal
// x the smaller y). A node-only entry has a second node with number -1 and
// zero coordinates.
struct TNodeLineRec {
    TNodeRec iFirst;
    TNodeRec iSecond;
};

// The two end nodes of a street segment, with its first line's index in the
// work list and its number of lines.
struct TCrossingLineRec {
    TNodeLineRec iEnds;
    int32_t iFirstIndex = 0;
    int32_t iCount = 0;
};

// A node of the parallel-road search with its distance in metres.
struct TParallelRoadNode {
    int32_t iNode = 0;
    int32_t iDistance = 0;
};

// First node x, y, second node x, y (signed, ascending), then the node
// numbers (unsigned, ascending); negative, 0 or positive.
int32_t CompareNodeLineRecs(const TNodeLineRec& aA, const TNodeLineRec& aB);
