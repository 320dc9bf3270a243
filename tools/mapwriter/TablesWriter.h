// The tables part of the map information ("tables.dat" from version 700):
// the node index header and cell data, the country sections and the city
// table, and the two string lists of maps with restriction lists. Before
// version 700 the same parts are written into "mapinfo.dat" between the
// information parts (MapInfoWriter.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/CityTableWriter.h"

namespace mapwriter {

struct TTablesDesc {
    // Node index header words 0 to 24 (word 0, the cell data length, is set
    // from iCellData) and the map rectangle x1, y1, x2, y2 (words 25 to 28).
    int32_t iIndexHeader[25] = {};
    int32_t iMapRect[4] = {};
    TBytes iCellData;
    std::vector<TCountryEntry> iCountries;
    std::vector<std::string> iStringLists[2];  // written only with restriction lists
};

struct TTablesParts {
    TBytes iNodeIndex;  // steps 1 and 2
    TBytes iCities;     // steps 16 (version 650 and above) and 17
    int32_t iSectionsOffset = -1;  // of the country sections within iCities
    TBytes iStringLists;  // step 21
    TCityTableBlobs iBlobs;
};

TTablesParts WriteTablesParts(const TTablesDesc& aDesc, int32_t aVersion, bool aRestrictionLists);

} // namespace mapwriter
