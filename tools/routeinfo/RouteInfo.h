// routeinfo: a route built on a map and printed as its node table.
//   routeinfo MAP --nodes N1,N2,...      the route through these map nodes
//   routeinfo MAP --from X,Y --to X,Y    the route the route finder plans
// The table gives per node its map node, position, cumulative length (m) and
// time (1/100 s), speed, class byte, flags, headings in and out, crossing
// delay, street name, road number and signpost text; then the block
// rectangles and the totals.
// Exit codes: 0 the table; 1 no road near a point, no route or a build that
// failed; 2 bad arguments, a node the map lacks, or a map that does not open
// or cannot be read (the damaged file is named).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class CData;
class CRouteBase;
class CMemBlockPool;
class CRoute;
class CRouteSettings;
struct TPoint;

// Plans from aFrom to aTo (world) with the route finder and builds aRoute
// from the roads it found, its ends on the lines nearest the two points:
// 0, a build code, or after a message on aErr (begun with aTool's name) 1
// for no road near a point or no route, 2 for a map that cannot be read.
int32_t PlanAndBuild(CData& aMap, CMemBlockPool& aPool, CRouteSettings& aSettings, const TPoint& aFrom,
                     const TPoint& aTo, CRoute& aRoute, std::ostream& aErr, const char* aTool = "routeinfo");

// Comma-separated integers ("12,-3,40"); false on anything else.
bool ParseIntegerList(const std::string& aText, std::vector<int64_t>& aOut);

// Returns the exit code, with a message on aErr for 1 and 2.
int32_t RouteInfo(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
// The node table of a built route.
void PrintRoute(const CRouteBase& aRoute, std::ostream& aOut);
