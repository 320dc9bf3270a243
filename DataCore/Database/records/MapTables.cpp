/*
 * Decides from a map's version, feature bits and block flags which Huffman tables it stores, and
 * frees the tables held for one map.
 */
#include "DataCore/Database/records/MapTables.h"

// Tables listed in one case are present or absent together.
int32_t MapTablePresent(const TMapTableConditions& c, int32_t aTable) {
    const uint32_t f = c.iFeatures;
    const int32_t v = c.iVersion;
    switch (aTable) {
    case ELineFlagsTable:
        return c.iHasLineFlagsTable;
    case EJunctionCountTable: case EJunctionKindTable: case EJunctionValueCountTable: case EJunctionValueTable:
        return c.iHasJunctionBlock;
    case EJunctionNameCountTable: case EJunctionNameKindTable:
        return c.iHasJunctionBlock && (f & 0x40000);
    case ENameReferenceTable: case ENameDistanceTable:
        // Absent only in versions 400 to 499: both 399 and 500 have them.
        return v < 400 || v >= 500;
    case ELanguageTable: case ENameGroupCountTable:
        return v >= 600;
    case ECountryCodeTable:
        return v >= 650;
    case EHouseNumberCountTable: case EHouseNumberFlagsTable: case EHouseNumberStartTable: case EHouseNumberEndTable:
        // Both ends count: 789 still has them, 790 does not.
        return v >= 200 && v <= 789;
    case ESpeedTable:
        return (f & 0x100) != 0;
    case ESpeedProfileTable:
        return (f & 0x200) != 0;
    case EPointAttrPresenceTable: case EPointAttrValueTable: case EPointAttrRunTable:
        return (f & 0x800) != 0;
    case ERestrictionCountTable: case ERestrictionKindTable: case ERestrictionValueATable:
    case ERestrictionValueBTable: case ERestrictionSubTable:
        return (f & 0x4000000) != 0;
    case EJunctionLaneCountTable: case EJunctionLaneFromTable: case EJunctionLaneToTable:
    case EJunctionLaneValueTable: case EJunctionLaneExtraTable:
        return (f & 0x10000000) != 0;
    case ETimeSpeedBaseTable: case ETimeSpeedTable:
        return c.iHasTimeProfiles;
    case ELineExtraTable:
        return (c.iExtraFlags & 0x08000000) != 0;
    default:
        // A table without a condition above is present in every map; a number outside the
        // enumeration gives 0.
        return aTable >= 0 && aTable < EMapTableCount;
    }
}

// Takes the entries by reference so that the stored pointers themselves become null and no freed
// table can be reached through operator[].
void TMapTables::FreeAll() {
    for (THuffmanTable*& table : iTable) {
        FreeHuffmanTable(table);
        table = nullptr;
    }
}
