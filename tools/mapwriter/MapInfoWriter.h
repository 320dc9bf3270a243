// The map information of a map folder: "mapinfo.dat" (magic, version,
// feature word, extra block) and, from version 700, the ".meta" file (the
// information part) next to "tables.dat" (TablesWriter.h). Before version
// 700 all of it goes into "mapinfo.dat", parts in reading order.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"
#include "tools/mapwriter/TablesWriter.h"

namespace mapwriter {

struct TRegionDesc {
    std::string iCode3;  // three characters
    std::string iCode2;  // two characters
    std::string iName;   // at most 38 characters
};

struct TSpeedBaseDesc {
    uint8_t iClasses = 1;
    uint8_t iForms = 1;
    TBytes iBytes;  // layers x classes x forms x 2
};

struct TMapInfoDesc {
    int32_t iVersion = 780;
    uint32_t iFeatures = 0x80000001u;  // map kind 1 with the extra block
    uint32_t iExtraFlags = 0;
    int32_t iWord[24] = {0, 20, 16, 0, 8, 4, 6, 0, 12, 4, 8, 0, 24, 0, 24, 16, 4, 20, 4, 8, 8, 0, 12, 12};
    std::vector<TRegionDesc> iRegions;
    int32_t iNodeCount = 1;
    // First words of the B + 1 node-block records (the step from the previous
    // block's line-data start); before version 710 the B (start, length) pairs.
    std::vector<uint32_t> iBlockWords = {0, 64};
    // Version 710 and above: the B + 1 whole records instead (iBlockWords
    // then gives only the block count, its size less one).
    TBytes iBlockRecords;
    std::vector<std::pair<int32_t, int32_t>> iNameGroups = {{0, 0}};
    int32_t iRoadNumberWord[7] = {1, 1, 0, 8, 8, 0, 4};
    int32_t iMaxSpeedFast = 130, iMaxSpeed = 120, iAverageSpeed = 50;
    int32_t iExtraClassSpeed = 100;
    uint8_t iSpeedValueCount = 1;
    int32_t iSpeedCoding = 0;
    TSpeedBaseDesc iSpeedBase;
    TSpeedBaseDesc iTimeBase;
    uint16_t iProfileCount = 0;
    int32_t iRestrictionEscapeBits[2] = {4, 4};
    // Map texts 1 to 31 as stored bytes after the length byte (8-bit text, or
    // ">>" text, or UTF-16LE when iWideTexts says so for the entry).
    std::vector<std::string> iMapTexts = std::vector<std::string>(31);
    std::vector<bool> iWideTexts = std::vector<bool>(31, false);
    std::vector<uint16_t> iNodeClasses = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    int32_t iNameDataStart = 0;
    int32_t iPlainNameCount = 1;
    // Tables by their position in the stored order; absent ones are written
    // as a small two-leaf table (the country codes come from the city table).
    std::map<int32_t, TBytes> iHuffmanTables;
    TTablesDesc iTables;
    // Before version 760: the outline tables and their data at the end of the
    // tables part (OutlineWriter.h); empty writes three empty levels.
    TBytes iOutlineTables;
};

struct TMapInfoFiles {
    TBytes iMapInfo;  // "mapinfo.dat"
    TBytes iMeta;     // the ".meta" file (version 700 and above)
    TBytes iTables;   // "tables.dat" (version 700 and above)
};

// The code of the two-leaf table (symbols 0 and 1) written for a table the
// description does not give.
THuffmanCode FillerTableCode();

// The number of Huffman tables a map with these values stores.
int32_t MapHuffmanTableCount(const TMapInfoDesc& aDesc);
TMapInfoFiles WriteMapInfo(const TMapInfoDesc& aDesc);

} // namespace mapwriter
