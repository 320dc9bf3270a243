// routefind: plans a route on a compiled map the way the device does (the
// search in slices of bounded work) and prints what it found.
//
//   routefind MAP --from X,Y --to X,Y [--via X,Y]... [--type N] [--switch NAME=V]...
//
// X,Y: longitude and latitude, in degrees with a decimal point or in
// 1/100,000 degree. Switches: turn-costs, uturn-links, ramp, restrictions,
// final-restrictions, pruning, hierarchy, relaxation, plain-cost (0 or 1),
// forward (-1 as the map's speeds say, 0 backward, 1 forward), slice
// (expansions per step).
// Exit codes: 0 a route; 1 no route or a point off the roads; 2 bad
// arguments, or a map that does not open or cannot be read (the damaged
// file is named).
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "DataCore/Database/records/RoadId.h"

class CData;
struct TSearchPoint;

namespace routefind {

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

// The metres a road list drives: its lines, less the parts of the first and
// last line beyond the route's points (points at nodes take none off).
int64_t RouteLength(CData& aData, const std::vector<TRoadID>& aRoads, const TSearchPoint& aFrom,
                    const TSearchPoint& aTo);

}  // namespace routefind
