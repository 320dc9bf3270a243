// Sparse bit sets over node and line numbers.
//
// Bit b lives in bit (b mod 32) of word ((b >> 5) mod 64) of page b >> 11; a
// page of 2048 bits (256 bytes) exists only once a bit in it is set. A page
// table entry is null (no bit set), a page of its own, or the set's shared
// page whose bits are all set, so that ranges over whole pages cost nothing.
// Pages come from 64 KB blocks (256 pages each), from another set that acts
// as the page store, or one by one from the heap ("own pages").
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/MemBlockPool.h"

class CFastFlags : public CMemBlockProvider {
public:
    static constexpr int32_t KPageBits = 2048;
    static constexpr int32_t KPageWords = 64;
    static constexpr int32_t KPagesPerBlock = KMemBlockPayload / (KPageWords * 4);

    CFastFlags();
    ~CFastFlags() override;

    // 0, or -4. Pages = aMaxBit / 2048 + 1. A table of enough pages is
    // cleared and kept (pool, store and block list unchanged); a smaller one
    // is replaced. aBlocksPerPageRange > 0 without a store gives an own block
    // list of aBlocksPerPageRange x (pages / 256 + 1) blocks; otherwise pages
    // come from the store, or one by one from the heap.
    int32_t Init(uint32_t aMaxBit, CMemBlockPool* aPool, CFastFlags* aPageStore, int32_t aBlocksPerPageRange);
    int32_t IsSet(uint32_t aBit) const;
    // 1, or 0 when no page could be had: that page then reads as all set.
    int32_t Set(uint32_t aBit);
    // 1, or 0 when a page could not be had (or the range passes the table).
    int32_t SetRange(uint32_t aFirst, uint32_t aCount);
    // Every bit of the page set, at no cost in memory.
    void SetWholePage(uint32_t aPage);
    // Clears every bit and gives the pages back.
    void ClearAll();

    int32_t ReduceMemory(int32_t aLevel) override;  // 0: nothing to give back
    int32_t RelocateBlock(uint8_t* aOld, uint8_t* aNew) override;  // 0: blocks never move

    uint32_t PageCount() const { return iPageCount; }
    int32_t BlockCount() const { return iLastBlock + 1; }
    // For tests: whether a page is missing, shared or a page of its own.
    bool PageIsShared(uint32_t aPage) const { return aPage < iPageCount && iPages[aPage] == iSharedPage; }
    bool PageExists(uint32_t aPage) const { return aPage < iPageCount && iPages[aPage] != nullptr; }

private:
    bool HasOwnPages() const { return !iBlocks && !iPageStore; }
    uint32_t* AllocPage();
    void UseSharedPage(uint32_t aPage);
    bool SetPageRange(uint32_t aPage, uint32_t aFrom, uint32_t aTo);
    static void SetBits(uint32_t* aPage, uint32_t aFrom, uint32_t aTo);

    CFastFlags* iPageStore = nullptr;
    uint32_t** iPages = nullptr;
    uint8_t** iBlocks = nullptr;
    int32_t iLastBlock = -1;
    int32_t iBlockCapacity = 0;
    int32_t iWordsFree = 0;  // in the newest block, handed out from its end
    uint32_t iPageCount = 0;
    uint32_t iSharedPage[KPageWords];
};

// The variant of the map-correction index: a page entry is 0 for a page not
// loaded yet, all ones for a page loaded without bits, else the loaded page.
class CCachedFlags : public CMemBlockProvider {
public:
    CCachedFlags(CMemBlockPool* aPool, int32_t aFirstPriority, int32_t aFurtherPriority);
    ~CCachedFlags() override;

    int32_t Init(uint32_t aPageCount);  // 0, or -4; every page not loaded
    // Records page aPage as loaded with the 64 words at aWords (null: loaded
    // without bits): 0, -1 beyond the table, -4 when memory runs out.
    int32_t StorePage(uint32_t aPage, const uint32_t* aWords);
    // 1 or 0 for the id's bit; 0 without table, beyond it or for a page
    // loaded without bits; -1 when the id's page is not loaded yet.
    int32_t Test(uint32_t aId) const;
    void Reset();  // frees the pages and the table

    int32_t ReduceMemory(int32_t aLevel) override;

private:
    uintptr_t* iPages = nullptr;
    uint32_t iPageCount = 0;
    uint8_t** iBlocks = nullptr;
    int32_t iBlockCount = 0;
    int32_t iWordsFree = 0;
};
