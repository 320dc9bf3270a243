// The map information of an open map: the header (version, kind, feature and
// extra flags), the record widths, the node-block table, the name index
// tables, the road-number words, the map texts, the regions, the speed tables
// and the time-slot profiles. CData reads it when a map opens and every
// record decoder reads its widths from here.
//
// From version 700 "mapinfo.dat" holds only the header; the body is split
// between "tables.dat" (node index, city table, string lists) and the
// folder's ".meta" file (everything else), each read from its start.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

constexpr int32_t KMinMapVersion = 200;
constexpr int32_t KMaxMapVersion = 810;
constexpr uint32_t KForbiddenExtraFlags = 0x367FFFFFu;
constexpr int32_t KNodeIndexHeaderWords = 29;  // 116 bytes
constexpr int32_t KMapTextCount = 31;

// Feature word bits that the reader itself acts on.
enum : uint32_t {
    KFeatureLineSpeeds = 0x100,
    KFeatureSpeedProfileByte = 0x200,
    KFeatureClassZeroSpeedsOnly = 0x400,
    KFeaturePointAttributes = 0x800,
    KFeatureHouseNumberSide = 0x1000,
    KFeatureHouseNumbersAlongLines = 0x2000,  // read by the map drawing only
    // The TMC code table beside the map ("tmccodes.dat") holds the keys of
    // each location's neighbours along its chain: five words an entry.
    KFeatureTmcChainKeys = 0x4000,
    KFeatureJunctionBlock = 0x20000,
    KFeatureJunctionNames = 0x40000,
    KFeatureWideMapTexts = 0x100000,
    KFeatureSpeedMatrix = 0x2000000,
    KFeatureRestrictions = 0x4000000,
    KFeatureJunctionLanes = 0x10000000,
    KFeatureRegions = 0x20000000,
    KFeatureExtraBlock = 0x80000000u,
};
enum : uint32_t {
    KExtraSecondRestrictions = 0x80000000u,
    KExtraSecondJunctionValue = 0x40000000,
    KExtraLineExtraByte = 0x08000000,
    KExtraOutlineLayers = 0x01000000,
    KExtraBlockHeadersInMemory = 0x00800000,
};

// One region of the region table.
struct TMapRegion {
    char iCode3[4];
    char iCode2[3];
    char iName[39];
};

// A speed base table: for each layer, road class c < C and form of way f < F
// two bytes (flag bit 0x01 clear, set) at ((layer * C + c) * F + f) * 2.
struct TSpeedBaseTable {
    uint8_t* iBytes = nullptr;
    int32_t iLayers = 0;
    int32_t iClasses = 0;
    int32_t iForms = 0;
};

struct TMapInfo {
    int32_t iMapVersion = 0;
    int32_t iMapKind = 0;
    uint32_t iFeatures = 0;
    uint32_t iExtraFlags = 0;
    bool iHasLineFlagsTable = false;
    bool iHasJunctionBlock = false;
    bool iVersion200 = false, iVersion300 = false, iNativeDirection = false, iVersion790 = false;

    int32_t iNodeIndexHeader[KNodeIndexHeaderWords] = {};
    int32_t iNodeIndexCellPos = 0;  // T position of the node index cell data
    TRect iMapRect;                 // words 25 to 28, x2 and y2 exclusive

    int32_t iWord[24] = {};  // w1 to w23 at their own numbers; [0] unused

    // Node-block table.
    int32_t iBlockCount = 0;
    int32_t iNodeCount = 0;
    int64_t iAverageBlockLength = 0;
    int32_t iBlockTableStart = 0;   // S position of the block header records
    int32_t iBlockRecordBytes = 21;
    int32_t iNodeIndexMask = 0;
    int32_t* iBlockDeviation = nullptr;  // dev(b), iBlockEntries entries
    uint32_t* iBlockLength = nullptr;    // before version 710: stored lengths
    int32_t iBlockEntries = 0;
    uint8_t* iCompactBlockHeaders = nullptr;  // raw records kept in memory
    int32_t iCompactBlockBytes = 0;
    int32_t iPackedNodeWidths[5] = {};  // before version 710

    // Name index tables.
    int32_t iNameGroupCount = 0;
    int32_t* iNameGroupBase = nullptr;   // iNameGroupCount entries
    int32_t* iNameGroupSlope = nullptr;
    int32_t iRoadNumberWord[7] = {};     // Num, Den, Base, IdBits, IndexBits, DataOffset, IndexStart

    // Speeds.
    int32_t iMaxSpeedFast = 0, iMaxSpeed = 0, iAverageSpeed = 0;
    int32_t iExtraClassSpeed = 255;
    int32_t iSpeedValueCount = 0;
    int32_t iSpeedCoding = 0;
    TSpeedBaseTable iSpeedBase;
    TSpeedBaseTable iTimeBase;
    int32_t iProfileCount = 0;
    int32_t iSlotSeconds = 0;
    int32_t iSlotsPerDay = 0;
    uint8_t* iProfileData = nullptr;  // iSlotsPerDay * iProfileCount bytes
    bool iHasTimeProfiles = false;

    int32_t iRestrictionEscapeBitsA = 0, iRestrictionEscapeBitsB = 0;

    uint8_t* iMapText[KMapTextCount + 1] = {};  // [1] to [31], NUL-terminated bytes
    int32_t iMapTextLength[KMapTextCount + 1] = {};

    TMapRegion* iRegions = nullptr;
    int32_t iRegionCount = 0;
    int32_t iRegionIndexBits = 0;
    uint16_t* iNodeClasses = nullptr;
    int32_t iNodeClassCount = 0;

    int32_t iNameDataStart = 0;
    int32_t iPlainNameCount = 0;  // 0 until known
    int32_t iCitySectionsPos = -1;  // position P of the country sections
    bool iHasSmartIndex = false;

    // Named record widths.
    int32_t NameIdBits() const { return iWord[1]; }
    int32_t NodeCorrectionBits() const { return iWord[8]; }
    int32_t NodeBlockShift() const { return iWord[9]; }
    int32_t NodeXBits() const { return iWord[12]; }
    int32_t NodeYBits() const { return iWord[14]; }
    int32_t NameIndexBits() const { return iWord[15]; }
    int32_t RoadNumberIndexStart() const { return iRoadNumberWord[6]; }
    // The bounding rectangle of the node index (words 14 to 17) and its centre.
    TRect NodeIndexBounds() const;
    TPoint MapCentre() const;
    // Line-data start (bit position) of block b; its length from version 710.
    uint32_t BlockLineDataStart(int32_t aBlock) const;
    uint32_t BlockLineDataLength(int32_t aBlock) const;

    // Frees every table and returns to the empty state.
    void Reset();
};
