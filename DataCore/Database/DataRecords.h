// The record readers an open map owns, with the buffers they read from and
// the optional files of spoken names and house numbers. Private to CData.
#pragma once
#include <cstdint>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/Phonemes.h"
#include "DataCore/Database/names/RoadNumbers.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/Nodes.h"
#include "DataCore/Database/streets/HouseNumbers.h"
#include "foundation/active/Memory.h"

class CMapRecordReaders : public CBase {
public:
    explicit CMapRecordReaders(CMemBlockPool* aPool)
        : iPhonemeCache(218, 10000, aPool), iHouseNumberCache(220, 16000, aPool) {}
    ~CMapRecordReaders() override {
        iPhonemes.Close();
        iPhonemeCache.Release();
        iHouseNumbers.Close();
        iHouseNumberCache.Release();
        SysFree(iBlockRecords);
        SysFree(iBlockLineStarts);
        SysFree(iSpeedBase);
        SysFree(iTimeSpeedBase);
    }

    CNodeReader iNodes;
    CLineReader iLines;
    CNameReader iNames;
    CRoadNumberReader iRoadNumbers;
    bool iNamesReady = false;
    bool iRoadNumbersReady = false;
    RGameFile iPhonemeFile;
    CGameFileCache iPhonemeCache;
    CPhonemeFile iPhonemes;
    RGameFile iHouseNumberFile;
    CGameFileCache iHouseNumberCache;
    CHouseNumberFile iHouseNumbers;
    uint8_t* iBlockRecords = nullptr;        // node-block records read from the map information
    int64_t* iBlockLineStarts = nullptr;     // S(0) .. S(B), bits
    uint8_t (*iSpeedBase)[16][16][2] = nullptr;  // two value positions, full class and form range
    uint8_t (*iTimeSpeedBase)[16][2] = nullptr;
};
