// Small helpers around the map database's record arrays (the arrays
// themselves are the foundation's CSimpleArray<T>), and the string lists of
// the map information.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/Lines.h"
#include "foundation/containers/Array.h"
#include "foundation/stream/MapRecords.h"

class CGameFileCache;
class Tdes;
struct TBitReader;

// Same line data: ids, names, length, speeds, class, level, sector and the
// time-speed fields; count, flags and the data pointers are not compared.
bool LineRecordsEqual(const TLineRec& aA, const TLineRec& aB);
inline bool IsNodeItself(TRoadID aId) { return aId != KNoRoad && (aId >> 28) == 15; }
// The next bit of the reader as bit 31 of the result.
uint32_t ReadBitTop(TBitReader& aReader);
inline void MinInPlace(int32_t& aValue, int32_t aLimit) { if (aValue > aLimit) aValue = aLimit; }
inline void MaxInPlace(int32_t& aValue, int32_t aLimit) { if (aValue < aLimit) aValue = aLimit; }
// Removes every '\n' and '\r' at the end of the text.
void TrimLineEnds(Tdes& aText);

// A list of zero-ended texts read as one block.
class CMapTextList {
public:
    CMapTextList() : iTexts(1024) {}
    ~CMapTextList() { Clear(); }
    CMapTextList(const CMapTextList&) = delete;
    CMapTextList& operator=(const CMapTextList&) = delete;

    // At the cache's position: a 32-bit length L, then L bytes. The number
    // of texts (a last text without its 0 byte is not one), or -1 when the
    // length, the block or a pointer cannot be had.
    int32_t Read(CGameFileCache& aFile);
    void Clear();
    int32_t Count() const { return iTexts.Count(); }
    const char* Text(int32_t aIndex) const { return reinterpret_cast<const char*>(iTexts[aIndex]); }

private:
    uint8_t* iBlock = nullptr;
    CSimpleArray<uint8_t*> iTexts;
};
