// Road selections of the map browser: a list of selected lines (TRoadID)
// and, parallel to it, the node at each line's other end; and the search
// nodes of the gap search that keeps a selection connected.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"

class CData;
class CRoadNodes;
template <class T> class CSimpleArray;

// One entry of the gap search.
struct TSearchNode {
    int32_t iNode = -1;
    int32_t iPrevious = -1;   // node it was reached from
    uint32_t iLength = 0;     // metres from the start of the search
    int32_t iBudget = 0;      // metres the path may reach
    int32_t iParent = -1;     // index in the closed list of the entry it was expanded from, -1 for a start
    int32_t iSector = 0;      // direction sector (0..7) of the line it was reached on
};

// The entry naming the same line as aRef, in either orientation; -1 when none.
int32_t FindRoadInList(const TRoadID* aRef, CData& aData, const CRoadNodes& aLines);
// The entry naming the line between nodes aA and aB, either way round; -1 when none.
int32_t FindLineInList(int32_t aA, CData& aData, int32_t aB, const CRoadNodes& aLines);
// The first entry whose reference node or end node is aA or aB; -1 when none.
int32_t FindRoadTouchingNodes(const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds, int32_t aA, int32_t aB);
// Ascending order of node numbers as unsigned numbers (qsort form).
int CompareNodeIds(const void* aA, const void* aB);
