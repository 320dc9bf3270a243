// Block memory: the map caches, the sparse bit sets, the route-search arrays
// and the render cache take their large memory in blocks of 64 KB from one
// shared pool. Every block has an owner (a CMemBlockProvider) and a priority;
// under memory pressure the pool asks the owner of the highest priority above
// KPriorityThreshold to give memory back. Requests of priority 300 or below
// are never refused for pressure.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

// 64 KB of payload and 4 bytes of slack, so that a bit reader may fetch one
// word beyond the last one it uses.
constexpr int32_t KMemBlockPayload = 65536;
constexpr int32_t KMemBlockSize = KMemBlockPayload + 4;

class CMemBlockPool;

// Base of every owner of pool blocks.
class CMemBlockProvider : public CBase {
public:
    // aPool may be null: blocks then come straight from the heap.
    CMemBlockProvider(CMemBlockPool* aPool, int32_t aFirstPriority, int32_t aFurtherPriority);
    ~CMemBlockProvider() override;

    // Gives memory back; aLevel 0 is the strongest request. The result is the
    // owner's own (caches: 1).
    virtual int32_t ReduceMemory(int32_t aLevel) = 0;
    // Moves the owner's block that starts at aOld to aNew: 1 when done, 0 when
    // the owner holds no such block or cannot move it.
    virtual int32_t RelocateBlock(uint8_t* aOld, uint8_t* aNew);

    // A zeroed block of KMemBlockSize bytes, or null.
    uint8_t* AllocateBlock();
    void FreeBlock(uint8_t* aBlock);

    int32_t BlocksHeld() const { return iBlocksHeld; }
    CMemBlockPool* Pool() const { return iPool; }
    int32_t FirstPriority() const { return iFirstPriority; }
    int32_t FurtherPriority() const { return iFurtherPriority; }

protected:
    void SetPool(CMemBlockPool* aPool) { iPool = aPool; }

    int32_t iFirstPriority;
    int32_t iFurtherPriority;
    int32_t iBlocksHeld = 0;
    CMemBlockPool* iPool;
};

struct TMemBlockInfo {
    uint8_t* iBlock;              // null once the memory went back to the heap
    CMemBlockProvider* iOwner;    // null: the entry is free
    uint32_t iPriority;
};

// Not a CBase: owned by the application core for the lifetime of a map.
class CMemBlockPool {
public:
    static constexpr uint32_t KPriorityThreshold = 300;
    static constexpr int64_t KLowMemoryLimit = 0x200000;
    static constexpr int32_t KGrowth = 256;
    static constexpr int32_t KManyBlocks = 1024;

    CMemBlockPool() = default;
    ~CMemBlockPool();  // frees every block and the list
    CMemBlockPool(const CMemBlockPool&) = delete;
    CMemBlockPool& operator=(const CMemBlockPool&) = delete;

    int32_t Init();  // 0, or -4
    // A block whose first KMemBlockPayload bytes are zero, or null.
    uint8_t* Allocate(CMemBlockProvider* aOwner, uint32_t aPriority);
    void Release(uint8_t* aBlock);
    // Moves owned blocks into free entries nearer the front and returns the
    // memory of every free entry to the heap: the bytes returned.
    int64_t Compact();
    // Compacts, then asks owners of priority above 100, lowest first, to give
    // memory back until aBytesWanted were returned: the bytes returned.
    int64_t ReduceMemory(int64_t aBytesWanted);

    // The spare blocks the pool keeps for its next requests (memory that no
    // owner holds); a release beyond it gives the spares back to the heap.
    // The route search lowers it while it runs.
    void SetReserveSetting(int32_t aBlocks) { iReserveSetting = aBlocks; }
    int32_t ReserveSetting() const { return iReserveSetting; }
    int32_t SpareCount() const { return iCount - iUsed; }
    // Owned blocks whose owners may be asked to give them back under
    // pressure (priority above KPriorityThreshold).
    int32_t ReleasableCount() const;

    int32_t EntryCount() const { return iCount; }     // entries that hold memory
    int32_t UsedCount() const { return iUsed; }       // entries that are owned
    int32_t ListCapacity() const { return iCapacity; }
    const TMemBlockInfo& Entry(int32_t aIndex) const { return iList[aIndex]; }

private:
    bool IsMemoryShort(bool aListCannotGrow) const;
    int32_t FindVictim(const CMemBlockProvider* aRequester, uint32_t aPriority) const;
    void FreeUnownedEntries();

    TMemBlockInfo* iList = nullptr;
    int32_t iCapacity = 0;
    int32_t iCount = 0;
    int32_t iUsed = 0;
    int32_t iReserveSetting = 300;
};
