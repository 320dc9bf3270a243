// Writes the city table and the country sections of "tables.dat" as
// docs/formats/city-table.md describes them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

struct TCityEntry {
    int32_t iName = 0;       // name number in "cname.dat"
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t iSize = 0;       // search radius = isqrt(size) x 125 m
    int32_t iParent = -1;    // city number of the city a district belongs to
    int32_t iFlags = 1;      // 0x1: a city in its own right
    int32_t iNode = -1;      // the city's centre node, -1 none
    int32_t iType = 0;       // place type 4 to 11 (the map's city list), 0 none
};

struct TCountryEntry {
    std::string iCode;       // two or three letters ("GBR", "NY")
    int32_t iLanguage = -1;  // map language index, -1 none
    int32_t iName = -1;      // name number, -1 none
    std::vector<TCityEntry> iCities;
};

struct TCityTableBlobs {
    TBytes iSections;          // word L2 and the country sections (write at position P)
    TBytes iCities;            // word L3 and the city table
    uint32_t iBitsA = 0;       // w22: first city number
    uint32_t iBitsB = 0;       // w23: city count
    uint32_t iBitsC = 0;       // w18: map language + 1
    uint32_t iBitsD = 0;       // w19: name number + 1
    TBytes iCountryCodeTable;  // the map's CountryCodeTable (Huffman table layout)
};

// Cities are numbered in the order given, country by country; each city's
// section value is its country's index. Throws std::invalid_argument for a
// code that is not two or three ASCII characters, or more than 4096
// countries.
TCityTableBlobs WriteCityTable(const std::vector<TCountryEntry>& aCountries);

// The country sections of a map's places. A place goes to the first of
// aCountries whose area holds it, else to aDefault; countries of one code
// share a section (the first one's name and language). Sections: aDefault
// first (left out when it has no city and another country exists), then the
// others in order; cities in input order within their section. A district's
// parent is the place of its own section that is not a district and is
// nearest in units of its search radius (-1 when there is none). aNodeOfPlace: the node of each place;
// aNameNumber: the name number of a text (-1 for an empty one).
// aPlaceMunicipality, when given, names the municipality each place lies in
// (-1 none): a district then belongs to the nearest such place of its own
// municipality when it has one.
std::vector<TCountryEntry> CountrySections(const TCountryDesc& aDefault, const std::vector<TCountryDesc>& aCountries,
                                           const std::vector<TPlaceDesc>& aPlaces,
                                           const std::vector<int32_t>& aNodeOfPlace,
                                           const std::function<int32_t(const TNameText&)>& aNameNumber,
                                           const std::vector<int32_t>* aPlaceMunicipality = nullptr);

// Whether a ring (its closing point implied) surrounds the point; a point on
// the ring itself may go either way.
bool RingHolds(const std::vector<std::pair<int32_t, int32_t>>& aRing, double aX, double aY);
// Whether the point lies inside the area (an odd number of its rings
// surround it).
bool AreaHolds(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& aArea, double aX, double aY);

// Areas by number, and which one holds a point: the first (in the order
// given) whose area holds it, -1 none. Bounding boxes spare the ring walk
// for areas far from the point.
class TAreaIndex {
public:
    void Add(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& aArea);
    int32_t Find(double aX, double aY) const;
    int32_t Count() const { return int32_t(iAreas.size()); }

private:
    struct TArea {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> iRings;
        int32_t iBox[4];
    };
    std::vector<TArea> iAreas;
};

} // namespace mapwriter
