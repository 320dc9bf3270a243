// Keeping the tail of the current route across a background re-plan: when
// a new search runs from the vehicle towards a point on the current route,
// the part of the old route beyond the join keeps its nodes, instructions
// and road information, so that only the new beginning needs building.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"
#include "guidance/Instruction.h"

class CInstructions;
struct TRouteNodeInfo;

// What a re-plan keeps of the old route (held by the route builder).
struct TKeptRouteTail {
    TKeptRouteTail() = default;
    ~TKeptRouteTail() { Free(); }
    TKeptRouteTail(const TKeptRouteTail&) = delete;
    TKeptRouteTail& operator=(const TKeptRouteTail&) = delete;
    // Frees the nodes with their texts, the instructions and the records.
    void Free();

    // The number of nodes of the new route before the kept tail.
    int32_t iOffset = 0;
    // The old route's nodes from the join on, with their own copies of the
    // texts (two consecutive nodes that shared a name share its copy), and
    // distance, time, slow-road delay and profile delay as the differences
    // to the next node. The texts are the tail's (system heap, freed by
    // Free): a route that takes the nodes over copies them into texts of
    // its own.
    TRouteNodeInfo* iNodes = nullptr;
    int32_t iNodeCount = 0;
    // Their indexes already moved to the new route's nodes.
    CInstructionArray iInstructions{16};
    CRoadInfoArray iRoadInfos{16};
};

// Takes over the tail of aCurrent's route that the new route's line list
// (aLines, aLineCount; the new route ends on the current one) shares with
// it, when the route type is the current route's. 0 (with nothing kept
// when no tail qualifies), -4 when memory runs out, -9000 when the map
// cannot be read; after a failure nothing is kept.
int32_t KeepRouteTail(int32_t aRouteType, const TRoadID* aLines, int32_t aLineCount, CInstructions& aCurrent,
                      TKeptRouteTail& aOut);
