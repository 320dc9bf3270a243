// A route built in one go: the road list of a chain of map nodes (each node's
// line towards the next), built slice by slice into a CRouteInfoBuilder and
// assigned to the route. The route finder hands its road list to the same
// steps; tests and the routeinfo tool start from nodes.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"

class MRouteMap;
class CRouteSettings;
class CRoute;
class CRouteRoads;
struct TRoutePlace;

// The road list of a node chain: node ids with the index of the line towards
// the next node (15 where the two are not joined, which building refuses).
// Null without memory.
CRouteRoads* RoadsFromNodes(MRouteMap& aMap, const int32_t* aNodes, int32_t aCount);

// 0 when the route was built and assigned; else the builder's code: -1 fewer
// than two roads, -4 out of memory, -9000 a node or line the map cannot give
// (nodes not joined by a line included). aDestinationName (or null) picks
// the signpost entries that name the destination.
// The ends are the first and last road nodes unless points on the first and
// last lines are given.
int32_t BuildRouteFromRoads(MRouteMap& aMap, CRouteSettings& aSettings, CRouteRoads* aRoads, CRoute& aOut,
                            const char* aDestinationName = nullptr, const TRoutePlace* aDeparture = nullptr,
                            const TRoutePlace* aDestination = nullptr);
int32_t BuildRouteFromNodes(MRouteMap& aMap, CRouteSettings& aSettings, const int32_t* aNodes, int32_t aCount,
                            CRoute& aOut, const char* aDestinationName = nullptr);
// A sentence for a build code.
const char* RouteBuildError(int32_t aCode);
