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

// Exit codes (both tools): 0 found; 1 nothing matches (nothing near the
// point); 2 bad arguments or texts, or a map that does not open or read.
//
// aArgs: the folder, then the texts; the exit code, with a message on aErr
// for bad arguments and the map's failures.
int32_t AddrFind(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
int32_t ReverseLookup(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
