// The TMC location tables a map compiler writes beside the map
// (docs/formats/tmc-locations.md): "traffic.dat", whose third line lists
// the table codes, and "tmccodes.dat", the sorted little-endian entries of
// the locations. The locations come from a location table the project
// keeps as text: stretches of named roads, each numbered junction by
// junction along the road.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"

class CData;

namespace mapc {

// One entry of "tmccodes.dat": a key with its chain-end bits, the nodes of
// the positive and negative direction (-1 the negative one stands in, -2
// none) and, in the five-word form, the keys of the neighbours.
struct TTmcEntry {
    uint32_t iKey = 0;
    int32_t iPositive = -2;
    int32_t iNegative = -2;
    uint32_t iNextNegative = 0;
    uint32_t iNextPositive = 0;
};

// Sorted by key (chain-end bits left out of the order), three or five
// words an entry: true, or false with the reason.
bool WriteTmcCodes(const std::string& aPath, std::vector<TTmcEntry> aEntries, bool aChainKeys, std::string& aError);
bool WriteTrafficDat(const std::string& aPath, const std::string& aTitle, const std::string& aDetails,
                     const std::vector<std::string>& aTableCodes, std::string& aError);

struct TTmcStretch {
    int32_t iTable = 0;     // index into the table codes
    int32_t iFirst = 0;     // the number of its first location
    TPoint iFrom, iTo;      // map units
    std::string iName;      // the road's name
    int32_t iLine = 0;      // in the table file
};

struct TTmcTable {
    std::vector<std::string> iCodes;
    std::vector<TTmcStretch> iStretches;
};

// Reads the project's location table: true, or false naming the line.
bool ReadTmcTable(const std::string& aPath, TTmcTable& aOut, std::string& aError);
bool ParseTmcTable(const std::string& aText, TTmcTable& aOut, std::string& aError);

struct TTmcReport {
    int32_t iStretches = 0;
    int32_t iLocations = 0;
    std::vector<std::string> iLeftOut;  // stretches that could not be followed, with the reason
};

// The locations of every stretch on an opened map: its junctions along the
// road from the node nearest the first point to the node nearest the last.
void AssignTmcLocations(CData& aMap, const TTmcTable& aTable, std::vector<TTmcEntry>& aOut, TTmcReport& aReport);

// Opens the map just written in aFolder and writes both files beside it.
bool WriteTrafficTables(const std::string& aFolder, const std::string& aMapName, const std::string& aTablePath,
                        TTmcReport& aReport, std::string& aError);

}  // namespace mapc
