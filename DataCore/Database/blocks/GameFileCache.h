// CGameFileCache: a least-recently-used cache of fixed-size units of one
// file, through which all map reading goes. Unit memory comes one 64 KB block
// at a time from the block pool (or the heap without a pool); the cache grows
// up to its capacity and gives blocks back when trimmed or when the pool asks.
//
// The read position (iPosition) and the file size (iFileSize) are plain
// members that callers set directly for an absolute seek. Reads never pass
// the file size.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/MemBlockPool.h"

#include "foundation/files/GameFile.h"

class COpenFileRegistry;
class Tdes;

class CGameFileCache : public CMemBlockProvider {
public:
    // One unit held by the cache.
    struct TSlot {
        int32_t iOffset;   // file offset of the unit held, -1 when empty
        uint32_t iStamp;   // last use
        uint8_t* iData;
    };

    CGameFileCache(int32_t aFirstPriority, int32_t aFurtherPriority, CMemBlockPool* aPool);
    ~CGameFileCache() override;

    // 1, or 0 when memory runs out. A unit count above 0 is raised to one
    // block's worth; 0 gives a cache without slots that reads straight from
    // the file. Attaching an attached cache releases it first.
    int32_t Attach(RGameFile& aFile, int32_t aLog2Unit, int32_t aUnitCount, bool aScratch, bool aWritable);
    RGameFile* Release();  // the file it was attached to (null when none)
    int64_t Clear();       // bytes released; the slot table stays

    // Bytes copied into aDest, which must hold max(aCount, aCapacity) bytes;
    // with a larger aCapacity the copy may run on to the end of a unit.
    int32_t Read(int32_t aCount, void* aDest, int32_t aCapacity);
    // Bytes available at aPtr (0 at the end of the file, aPtr then null);
    // aAccessible is how many bytes from aPtr may be read (at least the
    // result plus the 4 bytes of slack).
    int32_t GetData(int32_t aCount, const uint8_t*& aPtr, int32_t& aAccessible);
    int32_t Write(const void* aSource, int32_t aCount);  // 0 or an error
    int32_t Seek(int32_t aDelta);  // the position afterwards

    int32_t Resize(int32_t aReserve, int32_t aUnitCount);  // 1, or 0
    int64_t Trim(int32_t aUnitsToKeep);                      // bytes released
    // Back to the configured unit count: grown when smaller, trimmed when
    // larger (only with aTrim). Nothing while no file is attached.
    void FitToConfigured(bool aTrim);
    int32_t ReduceMemory(int32_t aLevel) override;            // 1
    int32_t RelocateBlock(uint8_t* aOld, uint8_t* aNew) override;
    int64_t MemoryUsed() const;
    // Fills the cache from *aPosition on; 1 when the time limit (ms, negative
    // for none) interrupted it, with *aPosition and *aUnitsDone saying where
    // to resume; 0 when done.
    int32_t Prefetch(int32_t* aPosition, int32_t* aUnitsDone, int32_t aTimeLimitMs);

    bool IsAttached() const { return iFile != nullptr; }
    RGameFile* File() const { return iFile; }
    int32_t UnitSize() const { return iUnitSize; }
    int32_t UnitsInUse() const { return iUnitsInUse; }   // units that have memory
    int32_t FilledUnits() const { return iFilled; }
    int32_t ConfiguredCount() const { return iConfiguredCount; }
    int32_t Capacity() const { return iCapacity; }
    int32_t Reserve() const { return iReserve; }
    bool HasSlotTable() const { return iSlots != nullptr; }
    int32_t Hits() const { return iHits; }
    int32_t FileReads() const { return iFileReads; }
    // The file offset held by the unit of index entry i (-1 empty): for tests.
    int32_t IndexOffset(int32_t aIndex) const { return iSlots[iIndex[aIndex]].iOffset; }

    int32_t iPosition = 0;
    int32_t iFileSize = 0;

private:
    enum TFetch { EFetchOk, EFetchFailed, EFetchNoSlot };
    TFetch Fetch();
    void AddSlots();
    int32_t FindInIndex(int32_t aOffset, bool& aFound);
    void MoveInIndex(int32_t aFrom, int32_t aTo);
    int32_t ReadDirect(int32_t aCount, uint8_t* aDest);
    int32_t LookupUnit(int32_t aOffset);  // slot holding the unit, or -1
    int32_t GrowSlotTable(int32_t aEntries);
    int64_t DoTrim(int32_t aUnitsToKeep, bool aShrinkTable);
    int32_t UnitsPerBlock() const { return KMemBlockPayload >> iUnitShift; }
    int32_t BlockEnd(int32_t aSlot) const;  // bytes of memory from the slot's group start
    uint8_t* Scratch(int32_t aCount, int32_t& aSize);
    int32_t CopyUnits(int32_t aCount, uint8_t* aDest, int32_t aLimit);
    void FreeUnits();

    int32_t iUnitShift = 10;
    int32_t iUnitSize = 1024;
    int32_t iUnitMask = 1023;
    int32_t iUnitsInUse = 0;
    int32_t iFilled = 0;
    int32_t iConfiguredCount = 0;
    int32_t iCapacity = 0;
    int32_t iReserve = 0;
    RGameFile* iFile = nullptr;
    TSlot* iSlots = nullptr;       // the slot table, iTableSize entries
    int32_t* iIndex = nullptr;     // slot numbers by offset, highest first, empty last
    int32_t iTableSize = 0;
    int32_t iCurrent = -1;
    uint32_t iNextStamp = 1;
    bool iWritable = false;
    int32_t iBackOff = 0;
    int32_t iHint = 0;
    int32_t iHits = 0;
    int32_t iFileReads = 0;
    uint8_t* iSmallScratch = nullptr;
    int32_t iSmallScratchSize = 0;
    uint8_t* iLargeScratch = nullptr;
    int32_t iLargeScratchSize = 0;
};

struct TCachedFile;
void CloseCachedFile(TCachedFile& aRecord);

// A file and its cache held together (the point-of-interest files).
struct TCachedFile {
    TCachedFile(int32_t aFirstPriority, int32_t aFurtherPriority, CMemBlockPool* aPool)
        : iCache(aFirstPriority, aFurtherPriority, aPool) {}
    ~TCachedFile() { CloseCachedFile(*this); }
    RGameFile iFile;
    CGameFileCache iCache;
};

// Closes the record's previous file, opens aPath for reading (listed in
// aRegistry when given) and attaches the cache without scratch buffer,
// read-only: 1 on success, 0 on failure.
int32_t OpenCachedFile(TCachedFile& aRecord, const Tdes& aPath, COpenFileRegistry* aRegistry, int32_t aLog2Unit,
                       int32_t aUnitCount);
// Bytes read through the record's cache at its position.
int32_t ReadRecordBytes(void* aDest, TCachedFile& aRecord, int32_t aCount);
// 4 when a little-endian 32-bit word was read.
int32_t ReadRecordWord(uint32_t& aOut, TCachedFile& aRecord);

struct TBitReader;
// Points aReader at bit aBitOffset of the file with up to aBytes bytes
// behind it; false past the end of the file or when nothing can be read.
bool ReadBitWindow(CGameFileCache& aFile, int64_t aBitOffset, int32_t aBytes, TBitReader& aReader);
