// The point-of-interest database of a map ("poi.dat",
// docs/formats/poi-database.md): its categories, the blocks of points with
// their rectangles, the points and their texts. The file is checked whole
// when it is opened and then read from memory.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

constexpr uint32_t KPoiCategorySharedWarning = 0x1;
constexpr uint32_t KPoiCategorySafetyCamera = 0x2;
constexpr uint32_t KPoiCategoryFuelPrices = 0x4;
constexpr uint32_t KPoiCategoryUniqueNames = 0x8;
constexpr int32_t KPoiMaxCategories = 338;
constexpr int32_t KPoiMaxBlockPoints = 64;
// The info word of a point.
constexpr uint32_t KPoiInfoFuelPrice = 0x80000000u;
constexpr uint32_t KPoiInfoNoRecord = 0x7FFFFFu;
inline uint32_t PoiInfoRecord(uint32_t aInfo) { return (aInfo >> 8) & KPoiInfoNoRecord; }

struct TPoiCategoryRecord {
    int32_t iId = 0;
    int32_t iParent = -1;  // id, -1 none
    uint32_t iFlags = 0;
    int32_t iNameText = 540;
    int32_t iFirstBlock = 0;
    int32_t iBlockCount = 0;
    int32_t iDisplayLevel = 0;
    uint32_t iName = 0xFFFFFFFFu;  // text offset
};

struct TPoiBlock {
    TRect iArea;
    int32_t iFirst = 0;
    int32_t iCount = 0;
};

struct TPoiPoint {
    int32_t iX = 0, iY = 0;
    uint32_t iText = 0xFFFFFFFFu;
    uint32_t iInfo = KPoiInfoNoRecord << 8;
};

class CPoiDatabase : public CBase {
public:
    static constexpr uint32_t KMagic = 0x494F504Eu;  // "NPOI"
    static constexpr uint32_t KVersion = 1;
    static constexpr int32_t KHeaderBytes = 40;

    // 0; -1 when the file cannot be opened; -20 for a file the format
    // refuses (aError, when given, says why); -4 when memory runs out.
    int32_t Open(const Tdes& aPath, Tdes* aError = nullptr);
    // The same for a file's bytes (copied).
    int32_t OpenBytes(const uint8_t* aBytes, int32_t aCount, Tdes* aError = nullptr);
    void Close();
    bool IsOpen() const { return !iBytes.empty(); }

    int32_t CategoryCount() const { return int32_t(iCategories.size()); }
    const TPoiCategoryRecord& Category(int32_t aIndex) const { return iCategories[size_t(aIndex)]; }
    int32_t BlockCount() const { return int32_t(iBlocks.size()); }
    const TPoiBlock& Block(int32_t aIndex) const { return iBlocks[size_t(aIndex)]; }
    int32_t PointCount() const { return iPointCount; }
    // Point aIndex (0 <= aIndex < PointCount).
    TPoiPoint Point(int32_t aIndex) const;
    const TRect& Area() const { return iArea; }
    // A text of the file (UTF-8, without its zero); empty for none or a bad offset.
    const char* Text(uint32_t aOffset, int32_t* aBytes = nullptr) const;

private:
    int32_t Parse(Tdes* aError);
    std::vector<uint8_t> iBytes;
    std::vector<TPoiCategoryRecord> iCategories;
    std::vector<TPoiBlock> iBlocks;
    int32_t iPointCount = 0;
    uint32_t iPointsAt = 0;
    uint32_t iTextsAt = 0;
    uint32_t iTextBytes = 0;
    TRect iArea;
};
