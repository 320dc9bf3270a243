#include "DataCore/Database/blocks/FastFlags.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KBlockWords = KMemBlockPayload / 4;
constexpr int32_t KPageBytes = CFastFlags::KPageWords * 4;
constexpr int32_t KMaxStoreChain = 64;
constexpr uintptr_t KLoadedEmpty = ~uintptr_t(0);

} // namespace

// ---- CFastFlags --------------------------------------------------------------

CFastFlags::CFastFlags() : CMemBlockProvider(nullptr, 100, 100) {
    std::memset(iSharedPage, 0xFF, sizeof iSharedPage);
}

CFastFlags::~CFastFlags() {
    ClearAll();
    SysFree(iBlocks);
    SysFree(iPages);
}

int32_t CFastFlags::Init(uint32_t aMaxBit, CMemBlockPool* aPool, CFastFlags* aPageStore, int32_t aBlocksPerPageRange) {
    const uint32_t pages = aMaxBit / KPageBits + 1;
    if (iPages) {
        if (iPageCount >= pages) {
            ClearAll();
            return KErrNone;
        }
        ClearAll();
        SysFree(iPages);
        SysFree(iBlocks);
        iPages = nullptr;
        iBlocks = nullptr;
        iBlockCapacity = 0;
        iPageCount = 0;
    }
    if (!Pool()) SetPool(aPool);
    iPageStore = aPageStore == this ? nullptr : aPageStore;
    iPages = static_cast<uint32_t**>(SysAllocZ(sizeof(uint32_t*) * size_t(pages)));
    if (!iPages) return KErrNoMemory;
    iPageCount = pages;
    iLastBlock = -1;
    iWordsFree = 0;
    if (!iPageStore && aBlocksPerPageRange > 0) {
        const int64_t capacity = int64_t(aBlocksPerPageRange) * (pages / KPagesPerBlock + 1);
        iBlocks = capacity <= 0x7FFFFFF ? static_cast<uint8_t**>(SysAllocZ(sizeof(uint8_t*) * size_t(capacity)))
                                        : nullptr;
        if (!iBlocks) {
            SysFree(iPages);
            iPages = nullptr;
            iPageCount = 0;
            return KErrNoMemory;
        }
        iBlockCapacity = int32_t(capacity);
    }
    return KErrNone;
}

uint32_t* CFastFlags::AllocPage() {
    CFastFlags* store = this;
    for (int32_t depth = 0; store->iPageStore && depth < KMaxStoreChain; ++depth) store = store->iPageStore;
    if (store->iLastBlock >= 0 && store->iWordsFree >= KPageWords) {
        store->iWordsFree -= KPageWords;
        return reinterpret_cast<uint32_t*>(store->iBlocks[store->iLastBlock]) + store->iWordsFree;
    }
    if (!store->iBlocks) {
        // Only a set without store allocates pages one by one; a store that
        // has no block list cannot supply pages.
        return store == this ? static_cast<uint32_t*>(SysAllocZ(KPageBytes)) : nullptr;
    }
    if (store->iLastBlock + 1 >= store->iBlockCapacity) return nullptr;
    uint8_t* block = store->AllocateBlock();
    if (!block) return nullptr;
    std::memset(block, 0, KMemBlockPayload);
    store->iBlocks[++store->iLastBlock] = block;
    store->iWordsFree = KBlockWords - KPageWords;
    return reinterpret_cast<uint32_t*>(block) + store->iWordsFree;
}

int32_t CFastFlags::IsSet(uint32_t aBit) const {
    const uint32_t page = aBit >> 11;
    if (page >= iPageCount) return 0;
    const uint32_t* words = iPages[page];
    if (!words) return 0;
    return (words[(aBit >> 5) & 63] >> (aBit & 31)) & 1;
}

int32_t CFastFlags::Set(uint32_t aBit) {
    const uint32_t page = aBit >> 11;
    if (page >= iPageCount) return 0;
    uint32_t* words = iPages[page];
    if (!words) {
        words = AllocPage();
        if (!words) {
            iPages[page] = iSharedPage;
            return 0;
        }
        iPages[page] = words;
    }
    if (words != iSharedPage) words[(aBit >> 5) & 63] |= 1u << (aBit & 31);
    return 1;
}

void CFastFlags::UseSharedPage(uint32_t aPage) {
    uint32_t*& entry = iPages[aPage];
    if (entry == iSharedPage) return;
    if (entry && HasOwnPages()) SysFree(entry);
    entry = iSharedPage;
}

void CFastFlags::SetWholePage(uint32_t aPage) {
    if (aPage < iPageCount) UseSharedPage(aPage);
}

void CFastFlags::SetBits(uint32_t* aPage, uint32_t aFrom, uint32_t aTo) {
    const uint32_t first = aFrom >> 5, last = aTo >> 5;
    const uint32_t head = ~0u << (aFrom & 31);
    const uint32_t tail = (aTo & 31) == 31 ? ~0u : (1u << ((aTo & 31) + 1)) - 1;
    if (first == last) {
        aPage[first] |= head & tail;
        return;
    }
    aPage[first] |= head;
    for (uint32_t w = first + 1; w < last; ++w) aPage[w] = 0xFFFFFFFFu;
    aPage[last] |= tail;
}

bool CFastFlags::SetPageRange(uint32_t aPage, uint32_t aFrom, uint32_t aTo) {
    uint32_t*& entry = iPages[aPage];
    if (entry == iSharedPage) return true;
    if (aFrom == 0 && aTo == KPageBits - 1) {
        UseSharedPage(aPage);
        return true;
    }
    if (!entry) {
        entry = AllocPage();
        if (!entry) {
            entry = iSharedPage;
            return false;
        }
    }
    SetBits(entry, aFrom, aTo);
    if (HasOwnPages() && std::memcmp(entry, iSharedPage, KPageBytes) == 0) UseSharedPage(aPage);
    return true;
}

int32_t CFastFlags::SetRange(uint32_t aFirst, uint32_t aCount) {
    if (aCount == 0) return 1;
    const uint64_t limit = uint64_t(iPageCount) * KPageBits;  // bits in the table
    if (aFirst >= limit) return 0;
    uint64_t last = uint64_t(aFirst) + aCount - 1;
    bool ok = true;
    if (last >= limit) {
        last = limit - 1;
        ok = false;  // the part beyond the table is not set
    }
    const uint32_t firstPage = aFirst >> 11, lastPage = uint32_t(last >> 11);
    const uint32_t lastBit = uint32_t(last) & (KPageBits - 1);
    if (firstPage == lastPage) return SetPageRange(firstPage, aFirst & (KPageBits - 1), lastBit) && ok;

    uint32_t*& head = iPages[firstPage];
    if (head != iSharedPage) {
        if (aFirst & (KPageBits - 1)) {
            if (!head) {
                head = AllocPage();
                if (!head) {
                    head = iSharedPage;
                    ok = false;
                }
            }
            if (head != iSharedPage) {
                SetBits(head, aFirst & (KPageBits - 1), KPageBits - 1);
                if (HasOwnPages() && std::memcmp(head, iSharedPage, KPageBytes) == 0) UseSharedPage(firstPage);
            }
        } else {
            UseSharedPage(firstPage);
        }
    }
    for (uint32_t p = firstPage + 1; p < lastPage; ++p) UseSharedPage(p);
    if (lastBit == KPageBits - 1) UseSharedPage(lastPage);
    else if (!SetPageRange(lastPage, 0, lastBit)) ok = false;
    return ok ? 1 : 0;
}

void CFastFlags::ClearAll() {
    if (!iPages) return;
    if (iBlocks) {
        for (int32_t i = iLastBlock; i >= 0; --i) {
            FreeBlock(iBlocks[i]);
            iBlocks[i] = nullptr;
        }
        iLastBlock = -1;
        iWordsFree = 0;
        std::memset(iPages, 0, sizeof(uint32_t*) * iPageCount);
    } else if (iPageStore) {
        std::memset(iPages, 0, sizeof(uint32_t*) * iPageCount);  // the pages are the store's
    } else {
        // Shared-page entries are emptied too: a cleared set has no bit set.
        for (uint32_t p = 0; p < iPageCount; ++p) {
            if (iPages[p] && iPages[p] != iSharedPage) SysFree(iPages[p]);
            iPages[p] = nullptr;
        }
    }
}

int32_t CFastFlags::ReduceMemory(int32_t) { return 0; }

int32_t CFastFlags::RelocateBlock(uint8_t*, uint8_t*) { return 0; }

// ---- CCachedFlags --------------------------------------------------------------

CCachedFlags::CCachedFlags(CMemBlockPool* aPool, int32_t aFirstPriority, int32_t aFurtherPriority)
    : CMemBlockProvider(aPool, aFirstPriority, aFurtherPriority) {}

CCachedFlags::~CCachedFlags() { Reset(); }

void CCachedFlags::Reset() {
    for (int32_t i = iBlockCount - 1; i >= 0; --i) FreeBlock(iBlocks[i]);
    SysFree(iBlocks);
    SysFree(iPages);
    iBlocks = nullptr;
    iPages = nullptr;
    iBlockCount = iWordsFree = 0;
    iPageCount = 0;
}

int32_t CCachedFlags::Init(uint32_t aPageCount) {
    Reset();
    if (aPageCount == 0) return KErrNone;
    iPages = static_cast<uintptr_t*>(SysAllocZ(sizeof(uintptr_t) * size_t(aPageCount)));
    if (!iPages) return KErrNoMemory;
    iPageCount = aPageCount;
    return KErrNone;
}

int32_t CCachedFlags::StorePage(uint32_t aPage, const uint32_t* aWords) {
    if (aPage >= iPageCount) return KErrNotFound;
    if (!aWords) {
        iPages[aPage] = KLoadedEmpty;
        return KErrNone;
    }
    uint32_t* page = (iPages[aPage] && iPages[aPage] != KLoadedEmpty) ? reinterpret_cast<uint32_t*>(iPages[aPage])
                                                                      : nullptr;
    if (!page) {
        if (iWordsFree < CFastFlags::KPageWords) {
            void* grown = SysRealloc(iBlocks, sizeof(uint8_t*) * size_t(iBlockCount + 1));
            if (!grown) return KErrNoMemory;
            iBlocks = static_cast<uint8_t**>(grown);
            uint8_t* block = AllocateBlock();
            if (!block) return KErrNoMemory;
            iBlocks[iBlockCount++] = block;
            iWordsFree = KBlockWords;
        }
        iWordsFree -= CFastFlags::KPageWords;
        page = reinterpret_cast<uint32_t*>(iBlocks[iBlockCount - 1]) + iWordsFree;
    }
    std::memcpy(page, aWords, KPageBytes);
    iPages[aPage] = reinterpret_cast<uintptr_t>(page);
    return KErrNone;
}

int32_t CCachedFlags::Test(uint32_t aId) const {
    const uint32_t page = aId >> 11;
    if (!iPages || page >= iPageCount) return 0;
    const uintptr_t entry = iPages[page];
    if (entry == KLoadedEmpty) return 0;
    if (entry == 0) return -1;
    return int32_t((reinterpret_cast<const uint32_t*>(entry)[(aId >> 5) & 63] >> (aId & 31)) & 1);
}

int32_t CCachedFlags::ReduceMemory(int32_t) { return 0; }
