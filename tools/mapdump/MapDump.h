// What the map database reads from a map folder, as text:
//   info          header, counts, map rectangle, attribution
//   node N        a node with its lines, their names, road numbers and shapes
//   name N        a name record (a group lists its members)
//   city N        a record of the city table
//   snap X Y      the location a point resolves to: kind, nodes, line, street
//                 name and the line's nearest house numbers
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"

// aArgs: the folder, then the command and its number (default "info").
// Returns 0, or 1 with a message on aErr.
int32_t MapDump(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

// A map coordinate: degrees when the text has a decimal point, else
// 1/100,000 degree; false when it is no number or beyond +-aLimit units.
bool ParseCoordinate(const std::string& aText, int32_t aLimit, int32_t& aOut);

// "X,Y": two map coordinates as ParseCoordinate reads them.
bool ParsePoint(const std::string& aText, TPoint& aOut);

// A whole decimal number from aMin to aMax, nothing after it.
bool ParseInt(const std::string& aText, int32_t aMin, int32_t aMax, int32_t& aOut);
