// A plain Dijkstra over the turn-expanded road graph, for checking the
// route search: a state is a node with the node it came from and the turn
// restrictions still pending, and each step is priced with the finder's own
// line cost and turn charge, so that any difference is the search's.
#pragma once
#include <cstdint>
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

// The cheapest cost from node to node in the finder's search direction
// (KNone when there is no route). aSettled receives the states taken.
uint32_t ReferenceCost(CRouteFinder& aFinder, CData& aMap, int32_t aFrom, int32_t aTo, int64_t* aSettled = nullptr);
// A road list (travel order) priced again step by step; the cheapest line
// where two join the same nodes.
uint32_t Recost(CRouteFinder& aFinder, CData& aMap, const std::vector<TRoadID>& aRoads);

}  // namespace test
