// Addresses to the house-number ranges of lines: each house goes to the
// nearest line that carries its street's name, on the side of the line it
// lies on, at its position along the line; the houses of one line and side
// become one range.
//
// Conventions (those of the house-number data): a line runs from its start,
// the end where its record is stored (the higher-numbered node), to its other
// end; side 1 is the left of that direction, side 0 the right; a range's
// first number is the one nearest the start.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapwriter/HouseNumberWriter.h"
#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

// Houses further than this from every line of their street are dropped: an
// address point is usually a building's centre or entrance, rarely more than
// a building's depth and a front garden away from its street.
constexpr int32_t KHouseMaxDistance = 150;  // metres

// A line as the assignment sees it.
struct THouseLine {
    std::vector<std::pair<int32_t, int32_t>> iPoints;  // map units, from the line's start to its end
    std::vector<std::string> iNames;                   // its street names as compared (MapNameKey)
};

// What became of the houses; every house is counted in exactly one of the
// last five.
struct THouseStats {
    int32_t iHouses = 0;
    int32_t iPlaced = 0;      // carried by a range of a line
    int32_t iNoStreet = 0;    // no line carries the street's name (or the house has no street)
    int32_t iTooFar = 0;      // every line of the street lies further than KHouseMaxDistance
    int32_t iNoNumber = 0;    // no usable number: no digit, a value above 999,999, more than 16
                              // characters, or characters the map cannot store (beyond U+FFFF, "%", controls)
    int32_t iNotCarried = 0;  // lettered or unordered numbers where only counted ranges can be stored
    int32_t iRanges = 0;      // ranges made
};

// The value of a house-number text and the place of its digits, as
// THouseNumber::ParseNumber reads it (false when it holds no digit).
bool HouseNumberValue(const std::string& aText, int32_t& aValue, size_t& aDigitsStart, size_t& aDigitsEnd);

// The ranges of every line (by the index in aLines). aLists: the map can
// store explicit lists with patterns (version 790 and above); without them a
// side that does not make a counted range keeps only its plain, ordered
// numbers, or is dropped.
std::vector<TLineHouseRanges> AssignHouses(const std::vector<THouseLine>& aLines,
                                           const std::vector<THouseNumberDesc>& aHouses, bool aLists,
                                           THouseStats& aStats);

// Where the houses that AssignHouses would place on each line meet it:
// their distances along the line from its start (metres), in order.
std::vector<std::vector<double>> HouseAnchors(const std::vector<THouseLine>& aLines,
                                              const std::vector<THouseNumberDesc>& aHouses);

} // namespace mapwriter
