// The address search and the reverse look-up of a map folder, as text:
//   addrfind MAP CITY [STREET [NUMBER | CROSSING]]
//       the cities whose names begin with CITY; with STREET the streets of
//       the first city found (CITY empty: of every city); with a third word
//       the houses of the first street whose numbers begin with it (a word
//       that starts with a digit) or its crossings with streets whose names
//       begin with it. Each line gives a result and its position.
//   reverse MAP X,Y
//       the street, house number and city of a point (degrees with a decimal
//       point, else 1/100,000 degree).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// aArgs: the folder, then the texts. 0, 1 with a message on aErr (bad
// input, a map that does not open), 2 when nothing matches.
int32_t AddrFind(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
int32_t ReverseLookup(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
