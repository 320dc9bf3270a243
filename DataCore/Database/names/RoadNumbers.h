// Road-number texts of "cname.dat", by road-number id.
#pragma once
#include <cstdint>

class CGameFileCache;
class Tdes;
struct THuffmanTable;

struct TRoadNumberInfo {
    int64_t iNum = 0;               // RoadNumberNum
    int64_t iDen = 1;               // RoadNumberDen
    int64_t iBase = 0;              // RoadNumberBase
    int32_t iIndexBits = 0;         // RoadNumberIndexBits
    uint32_t iIndexStart = 0;       // RoadNumberIndexStart (byte)
    uint32_t iNameDataStart = 0;    // NameDataStart (byte)
    uint32_t iDataOffset = 0;       // RoadNumberDataOffset (bytes)
    int32_t iCount = 0;             // road numbers in the table
    bool iTwoByteTexts = false;
    const THuffmanTable* iTextTable = nullptr;
};

class CRoadNumberReader {
public:
    // 0, or -9000 for values that cannot describe a table (a divisor of 0).
    int32_t Init(CGameFileCache* aNameFile, const TRoadNumberInfo& aInfo);
    // 0 with the text, or -9000.
    int32_t ReadRoadNumber(int32_t aId, Tdes& aOut);

private:
    CGameFileCache* iFile = nullptr;
    TRoadNumberInfo iInfo;
};
