// Outline tables: the background outlines (coasts, borders) that the map
// renderer draws, in three detail levels. Each level is an array of 12-byte
// records and a base offset of the level's outline data; the data follow the
// tables in the same file.
//
// Stored layout, from the table's position: three times a word n and n bytes
// of records (levels 0, 1, 2; n / 12 records), then three words, the base
// offsets of the levels' data counted from the data start, which is the
// position right after them. The last 16-bit word of a record (bytes 10-11,
// little-endian) holds the byte length of the outline's data in bits 0-11
// and its outline kind in bits 12-15; the other fields are the renderer's.
//
// Also the small readers of little-endian words through a file cache that
// the auxiliary map files share.
#pragma once
#include <cstdint>

class CGameFileCache;

constexpr int32_t KOutlineLevels = 3;
constexpr int32_t KOutlineRecordBytes = 12;

// Bytes at the cache's position, which moves past them: false on a short read.
bool ReadCacheBytes(CGameFileCache& aCache, void* aDest, int32_t aCount);
bool ReadCacheWord(CGameFileCache& aCache, int32_t& aOut);
// Moves the position on by aCount bytes when they lie inside the file.
bool SkipCacheBytes(CGameFileCache& aCache, int64_t aCount);

struct TOutlineLevel {
    uint8_t* iRecords = nullptr;  // iCount records of 12 bytes
    int32_t iCount = 0;
    int32_t iBase = 0;
};

struct TOutlineTables {
    TOutlineLevel iLevel[KOutlineLevels];
    int32_t iDataStart = -1;  // file position of the outline data, -1 while not read

    bool IsRead() const { return iDataStart >= 0; }
    void Free();
    // The length and kind word of record aIndex of a level; 0 outside.
    uint16_t LengthKindWord(int32_t aLevel, int32_t aIndex) const;
};

inline int32_t OutlineLength(uint16_t aWord) { return aWord & 0x0FFF; }
inline int32_t OutlineKind(uint16_t aWord) { return aWord >> 12; }

// Reads the tables at the cache's position into aOut (freed first); with
// aCutLevel0 the level-0 array ends before its first record of outline kind
// 3 or above. 0, -4 when memory runs out, -9000 for a short or corrupt table
// (aOut is then left empty).
int32_t ReadOutlineTables(CGameFileCache& aCache, TOutlineTables& aOut, bool aCutLevel0);

// Reads aCount bytes of a level's outline data at its base offset plus
// aOffset into aDest: 0, -9000 when the bytes do not lie inside the file, or
// the position itself when it is negative.
int32_t ReadOutlineSection(CGameFileCache& aCache, const TOutlineTables& aTables, int32_t aLevel, int32_t aOffset,
                           void* aDest, int32_t aCount);
