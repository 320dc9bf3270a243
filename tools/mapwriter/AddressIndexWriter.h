// Writes the address index "addrindex.dat" (docs/formats/address-index.md):
// the search keys of the map's cities and streets, each street with its city,
// its lines and the houses of its name.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/CityTableWriter.h"
#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

// A city of the city table, by city number.
struct TIndexCity {
    int32_t iX = 0, iY = 0;
    int32_t iSize = 0;                // the city table's size word
    std::vector<TNameText> iNames;    // main name first
    int32_t iMunicipality = -1;       // the municipality it lies in (TAreaIndex number), -1 none
};

// A named line of the map.
struct TIndexLine {
    int32_t iNode = -1;               // the node that stores the line (the higher-numbered end)
    int32_t iOther = -1;
    int32_t iNameId = -1;             // name number in "cname.dat"
    std::vector<TNameText> iNames;    // main name first
    std::vector<std::pair<int32_t, int32_t>> iPoints;  // its shape, end to end
    bool iHouseNumbers = false;       // the line carries house-number ranges
};

struct TAddressIndexStats {
    int32_t iStreets = 0;
    int32_t iHouseOnlyStreets = 0;    // streets known from their houses alone
    int32_t iHouses = 0;              // houses kept
    int32_t iHousesDropped = 0;       // no street name or no number
};

// Houses further than this from every line of their name get a street of
// their own (a square or pedestrian street that the map carries no line of).
constexpr int32_t KIndexHouseStreetDistance = 1000;  // metres

// A street (the middle of each of its lines) and a house belong to the city
// that scores least, its distance over its search radius; with
// aMunicipalities, among the cities of the municipality the point lies in
// when any lies there, so that a street never goes to a large town beyond
// its own town's border. aSmartIndex, when given, gets the smart name index
// of the same cities and streets ("smart_address.dat",
// docs/formats/smart-index.md).
TBytes WriteAddressIndex(const std::vector<TIndexCity>& aCities, const std::vector<TIndexLine>& aLines,
                         const std::vector<THouseNumberDesc>& aHouses, TAddressIndexStats* aStats = nullptr,
                         TBytes* aSmartIndex = nullptr, const TAreaIndex* aMunicipalities = nullptr);

// The smart name index: layer 0 the cities' names, layer 1 the streets'
// (each with its city number), as keys in sorted order.
TBytes WriteSmartIndex(const std::vector<std::pair<std::string, int32_t>>& aCities,
                       const std::vector<std::pair<std::string, int32_t>>& aStreets);

} // namespace mapwriter
