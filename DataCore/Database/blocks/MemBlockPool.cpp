/*
 * Hands out memory blocks to providers from a shared list and asks for them back when memory gets
 * short. Providers use AllocateBlock and FreeBlock, which keep their count of held blocks; the
 * pool calls their ReduceMemory and RelocateBlock in turn. A provider giving up blocks comes back
 * into Release, which may shift the list, so an entry index found before such a call may no longer
 * fit.
 */
#include "DataCore/Database/blocks/MemBlockPool.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "foundation/active/Memory.h"

// ---- CMemBlockProvider -------------------------------------------------------

CMemBlockProvider::CMemBlockProvider(CMemBlockPool* aPool, int32_t aFirstPriority, int32_t aFurtherPriority)
    : iFirstPriority(aFirstPriority), iFurtherPriority(aFurtherPriority), iPool(aPool) {}

CMemBlockProvider::~CMemBlockProvider() = default;

// The 0 refuses the move, so Compact leaves the block where it is.
int32_t CMemBlockProvider::RelocateBlock(uint8_t*, uint8_t*) { return 0; }

uint8_t* CMemBlockProvider::AllocateBlock() {
    uint8_t* block;
    if (iPool) {
        // With a further priority of 200 and 3 blocks held, the new block gets 203; values up to
        // 100 are passed on unchanged.
        int32_t priority = iBlocksHeld == 0 ? iFirstPriority : iFurtherPriority;
        // Later blocks of one owner rank higher, so that an owner loses its
        // newest blocks first.
        if (priority > 100) priority += iBlocksHeld;
        block = iPool->Allocate(this, uint32_t(priority));
    } else {
        block = static_cast<uint8_t*>(SysAllocZ(KMemBlockSize));
    }
    if (block) ++iBlocksHeld;
    return block;
}

void CMemBlockProvider::FreeBlock(uint8_t* aBlock) {
    if (!aBlock) return;
    if (iPool) iPool->Release(aBlock);
    else SysFree(aBlock);
    --iBlocksHeld;
}

// ---- CMemBlockPool -----------------------------------------------------------

CMemBlockPool::~CMemBlockPool() {
    // Blocks that still have an owner are freed too, so no provider may use or release one after
    // this.
    for (int32_t i = 0; i < iCount; ++i) SysFree(iList[i].iBlock);
    SysFree(iList);
}

int32_t CMemBlockPool::Init() {
    if (iList) return KErrNone;
    iList = static_cast<TMemBlockInfo*>(SysAllocZ(sizeof(TMemBlockInfo) * KGrowth));
    if (!iList) return KErrNoMemory;
    iCapacity = KGrowth;
    iCount = iUsed = 0;
    return KErrNone;
}

bool CMemBlockPool::IsMemoryShort(bool aListCannotGrow) const {
    if (iUsed < 4) return false;
    return DeviceFreeMemory() < KLowMemoryLimit || iUsed >= KManyBlocks || aListCannotGrow;
}

// Here a higher number means a block goes sooner. An entry must rank strictly above both the
// threshold and the request, so equal requests do not displace each other; -1 means nobody has to
// give way.
int32_t CMemBlockPool::FindVictim(const CMemBlockProvider* aRequester, uint32_t aPriority) const {
    int32_t victim = -1;
    for (int32_t i = 0; i < iCount; ++i) {
        const TMemBlockInfo& e = iList[i];
        if (!e.iOwner || e.iOwner == aRequester) continue;
        if (e.iPriority <= KPriorityThreshold || e.iPriority <= aPriority) continue;
        // ">=" so that of equal priorities the one nearest the end wins.
        if (victim < 0 || e.iPriority >= iList[victim].iPriority) victim = i;
    }
    return victim;
}

uint8_t* CMemBlockPool::Allocate(CMemBlockProvider* aOwner, uint32_t aPriority) {
    if (!iList && Init() != KErrNone) return nullptr;
    bool cannotGrow = false;
    if (iCount == iCapacity) {
        void* grown = SysRealloc(iList, sizeof(TMemBlockInfo) * size_t(iCapacity + KGrowth));
        if (grown) {
            iList = static_cast<TMemBlockInfo*>(grown);
            std::memset(iList + iCapacity, 0, sizeof(TMemBlockInfo) * KGrowth);
            iCapacity += KGrowth;
        } else {
            cannotGrow = true;
        }
    }
    // An owner is asked only when no spare block is left. Its answer is not used, because the
    // search below looks at the list afresh.
    if (iUsed == iCount && IsMemoryShort(cannotGrow)) {
        int32_t victim = FindVictim(aOwner, aPriority);
        if (victim >= 0) iList[victim].iOwner->ReduceMemory(1);
    }
    int32_t free = -1;
    for (int32_t i = 0; i < iCount; ++i) {
        if (!iList[i].iOwner) {
            free = i;
            break;
        }
    }
    if (free < 0) {
        if (iCount == iCapacity) return nullptr;
        // Memory is judged again, since the victim may have given nothing back. Requests at or
        // below the threshold are not refused here.
        if (aPriority > KPriorityThreshold && IsMemoryShort(cannotGrow)) return nullptr;
        uint8_t* block = static_cast<uint8_t*>(SysAllocZ(KMemBlockSize));
        if (!block) return nullptr;
        iList[iCount++] = TMemBlockInfo{block, aOwner, aPriority};
        ++iUsed;
        return block;
    }
    TMemBlockInfo& e = iList[free];
    e.iOwner = aOwner;
    e.iPriority = aPriority;
    ++iUsed;
    std::memset(e.iBlock, 0, KMemBlockPayload);
    return e.iBlock;
}

void CMemBlockPool::Release(uint8_t* aBlock) {
    if (!aBlock) return;
    for (int32_t i = iCount - 1; i >= 0; --i) {
        TMemBlockInfo& e = iList[i];
        if (e.iBlock != aBlock) continue;
        // An entry without an owner has already been counted out, so releasing its block again
        // leaves iUsed alone.
        if (e.iOwner) --iUsed;
        e.iOwner = nullptr;
        e.iPriority = 0;
        if (SpareCount() > iReserveSetting) FreeUnownedEntries();
        return;
    }
}

int32_t CMemBlockPool::ReleasableCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < iCount; ++i)
        if (iList[i].iOwner && iList[i].iPriority > KPriorityThreshold) ++count;
    return count;
}

void CMemBlockPool::FreeUnownedEntries() {
    int32_t kept = 0;
    for (int32_t i = 0; i < iCount; ++i) {
        if (iList[i].iOwner) {
            iList[kept++] = iList[i];
        } else {
            SysFree(iList[i].iBlock);
        }
    }
    // ReduceMemory may still hold an index past the new iCount; the null owner there ends its
    // inner loop.
    for (int32_t i = kept; i < iCount; ++i) iList[i] = TMemBlockInfo{nullptr, nullptr, 0};
    iCount = kept;
}

// Moves blocks from the back into gaps near the front: with A, spare, B, C, the block of C goes
// into the gap and its old one is freed. iUsed stays the same, as one entry gains the owner
// another loses.
int64_t CMemBlockPool::Compact() {
    for (int32_t i = 0; i < iCount; ++i) {
        if (iList[i].iOwner) continue;
        for (int32_t j = iCount - 1; j > i; --j) {
            TMemBlockInfo& back = iList[j];
            if (!back.iOwner || !back.iOwner->RelocateBlock(back.iBlock, iList[i].iBlock)) continue;
            iList[i].iOwner = back.iOwner;
            iList[i].iPriority = back.iPriority;
            back.iOwner = nullptr;
            back.iPriority = 0;
            break;
        }
    }
    int32_t before = iCount;
    FreeUnownedEntries();
    return int64_t(before - iCount) * KMemBlockPayload;
}

int64_t CMemBlockPool::ReduceMemory(int64_t aBytesWanted) {
    int64_t total = Compact();
    if (total >= aBytesWanted) return total;
    std::stable_sort(iList, iList + iCount, [](const TMemBlockInfo& aA, const TMemBlockInfo& aB) {
        return aA.iPriority > aB.iPriority;
    });
    for (int32_t k = iCount - 1; k >= 0 && total < aBytesWanted && iUsed > 4; --k) {
        // The same entry is asked again while it is still owned and the owner
        // keeps giving blocks back.
        while (iList[k].iOwner && iList[k].iPriority > 100 && total < aBytesWanted && iUsed > 4) {
            // The drop in iUsed shows what the owner gave back; without a drop the loop must end,
            // or it would keep asking the same owner.
            int32_t before = iUsed;
            iList[k].iOwner->ReduceMemory(0);
            if (iUsed >= before) break;
            total += int64_t(before - iUsed) * KMemBlockPayload;
        }
    }
    // Frees the spares the owners left. The result is not added, since these blocks were counted
    // when iUsed fell.
    Compact();
    return total;
}
