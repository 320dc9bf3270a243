// poifind: the points of interest of a compiled map nearest a point, with
// their distances, as the device's search finds them.
//
//   poifind MAP --near X,Y [--category NAME] [--along-route FROM TO]
//               [--radius M] [--count N] [--sort nearest|price|nearest-price]
//               [--user-folder DIR] [--name TEXT]
//
// X,Y: longitude and latitude in degrees with a decimal point, or in
// 1/100,000 degree. NAME: a category's name ("Restaurant", any case) or id.
// --along-route plans a route from FROM to TO and lists the points beside
// it ahead of its point nearest X,Y, by distance along it (the corridor is
// --radius when given, else what the road class allows). --user-folder:
// the user's point files (*.csv) as further categories.
// Exit codes: 0 points found; 1 none; 2 bad arguments, a map that does not
// open or cannot be read (the damaged file is named), or no route.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CData;
class CMemBlockPool;
class CRoute;
struct TPoint;

namespace poifind {

// Plans a route from aFrom to aTo as the device does and builds it into
// aRoute (made with its settings and attached to aMap): 0, or the route
// finder's failure (-1 for a point with no road within 500 m, -9000 for a
// map that cannot be read).
int32_t PlanRoute(CData& aMap, CMemBlockPool& aPool, const TPoint& aFrom, const TPoint& aTo, CRoute& aRoute,
                  std::vector<uint32_t>* aRoads = nullptr);

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

}  // namespace poifind
