// A plain Dijkstra over the turn-expanded road graph, for checking the
// route search: a state is a node with the node it came from and the turn
// restrictions still pending, and each step is priced with the finder's own
// line cost and turn charge, so that any difference is the search's.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DataCore/Database/records/RoadId.h"
#include "routing/search/RouteFinder.h"

class CData;

namespace test {

constexpr uint32_t KNone = 0xFFFFFFFFu;

// A route point at a node.
TSearchPoint NodePoint(CData& aData, int32_t aNode);
// Runs a search to its end: the result.
int32_t RunSearch(CRouteFinder& aFinder, const TSearchPoint& aFrom, const TSearchPoint& aTo,
                  const std::vector<TSearchPoint>& aVias = {});

// The map's nodes as the reference reads them: each node's record, lines,
// line flags and driving side decoded once, kept by node and read mode. The
// map is only read, so one set serves every search of a test over it.
class TReferenceRoads {
public:
    explicit TReferenceRoads(CData& aMap);
    ~TReferenceRoads();
    CData& Map() { return iMap; }
    struct TNode;
    // The node read in aReadType, nullptr when it cannot be read.
    const TNode* Node(int32_t aNode, uint32_t aReadType);
    // The reference search's table of the first state at each node: every
    // entry empty (all bits set) between searches.
    std::vector<size_t>& FirstStates();

private:
    const TNode* Read(int32_t aNode, uint32_t aReadType, std::unique_ptr<TNode>& aKept);
    CData& iMap;
    struct TKept;
    std::unique_ptr<TKept> iKept;
};

// The cheapest cost from node to node in the finder's search direction
// (KNone when there is no route). aSettled receives the states taken.
uint32_t ReferenceCost(CRouteFinder& aFinder, CData& aMap, int32_t aFrom, int32_t aTo, int64_t* aSettled = nullptr);
// A road list (travel order) priced again step by step; the cheapest line
// where two join the same nodes.
uint32_t Recost(CRouteFinder& aFinder, CData& aMap, const std::vector<TRoadID>& aRoads);
// The same over nodes kept from earlier searches of the same map.
uint32_t ReferenceCost(CRouteFinder& aFinder, TReferenceRoads& aMap, int32_t aFrom, int32_t aTo,
                       int64_t* aSettled = nullptr);
uint32_t Recost(CRouteFinder& aFinder, TReferenceRoads& aMap, const std::vector<TRoadID>& aRoads);

}  // namespace test
