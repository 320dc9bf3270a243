// The Huffman tables of a map, in the order in which the map information
// stores them, and which of them a map's header says are present.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/Huffman.h"

enum EMapTable : int32_t {
    ELineCountTable, ELineClassTable,
    ELineFlagsTable,
    ELineLengthTable, ETurnCodeCountTable,
    EJunctionCountTable, EJunctionKindTable, EJunctionValueCountTable, EJunctionValueTable,
    EJunctionNameCountTable, EJunctionNameKindTable,
    EShapeCountTable, EShapeDeltaTable, ENameTextTable, ERoadNumberTextTable,
    ENameReferenceTable, ENameDistanceTable,
    ELanguageTable, ENameGroupCountTable,
    ENeighbourDeltaTable, EAddressTableA, EAddressTableB, EAddressTableC, EAddressTableD, EAddressTableE,
    ECountryCodeTable,
    EHouseNumberCountTable, EHouseNumberFlagsTable, EHouseNumberStartTable, EHouseNumberEndTable,
    ESpeedTable,
    ESpeedProfileTable,
    EPointAttrPresenceTable, EPointAttrValueTable, EPointAttrRunTable,
    ERestrictionCountTable, ERestrictionKindTable, ERestrictionValueATable, ERestrictionValueBTable,
    ERestrictionSubTable,
    EJunctionLaneCountTable, EJunctionLaneFromTable, EJunctionLaneToTable, EJunctionLaneValueTable,
    EJunctionLaneExtraTable,
    ETimeSpeedBaseTable, ETimeSpeedTable,
    ELineExtraTable,
    EMapTableCount
};

// What decides which tables a map carries.
struct TMapTableConditions {
    int32_t iVersion = 0;
    uint32_t iFeatures = 0;
    uint32_t iExtraFlags = 0;
    bool iHasLineFlagsTable = false;
    bool iHasJunctionBlock = false;
    bool iHasTimeProfiles = false;  // "profiles.dat" was read
};

// 1 when the map with these conditions stores table aTable.
int32_t MapTablePresent(const TMapTableConditions& aConditions, int32_t aTable);

// The decoded tables of one map; absent ones stay null.
struct TMapTables {
    THuffmanTable* iTable[EMapTableCount] = {};
    const THuffmanTable* operator[](int32_t aTable) const { return iTable[aTable]; }
    void FreeAll();
};
