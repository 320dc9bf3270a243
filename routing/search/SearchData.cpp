/*
 * Holds the working storage of a route search: the tree of reached nodes, the ordered list of open
 * labels and the turn-restriction words waiting on labels. Labels refer to the other two by
 * number, a tree entry in iTreeLink and a chain head in iState. Nothing here follows those
 * numbers, so releasing the tree claim and the chain is left to whoever drops the label. Tree
 * entries and labels are recycled through linked free lists, restriction slots through a bitmap. A
 * failed allocation shows in the return value and leaves what was stored before readable.
 */
#include "routing/search/SearchData.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/active/UncheckedCopy.h"

namespace {
// The search's blocks are working memory the run cannot do without; they are
// never taken back for pressure while the run holds them.
constexpr int32_t KSearchPriority = 200;
constexpr int32_t KTableFirst = 64;
// A free entry's node: no node id (28 bits) and not the root's mark.
constexpr uint32_t KFreeNode = 0xFFFFFFFF;
}  // namespace

// ---------------------------------------------------------------- tree

CRouteNodeArray::CRouteNodeArray(CMemBlockPool* aPool)
    : CMemBlockProvider(aPool, KSearchPriority, KSearchPriority) {}

CRouteNodeArray::~CRouteNodeArray() {
    for (int32_t i = 0; i < iBlockCount; ++i) FreeBlock(iBlocks[i]);
    std::free(iBlocks);
}

// Entries name each other by index, so a block moves by copying its payload and swapping one table
// pointer. A reference taken from At before the move still points into the old block. 0 means the
// block is not in this table.
int32_t CRouteNodeArray::RelocateBlock(uint8_t* aOld, uint8_t* aNew) {
    for (int32_t i = 0; i < iBlockCount; ++i) {
        if (iBlocks[i] != aOld) continue;
        std::memcpy(aNew, aOld, KMemBlockPayload);
        iBlocks[i] = aNew;
        return 1;
    }
    return 0;
}

int32_t CRouteNodeArray::Add(const TRouteNode& aEntry) {
    if (iFreeHead >= 0) {
        const int32_t index = iFreeHead;
        TRouteNode& slot = At(static_cast<uint32_t>(index));
        // The free link is read before the new entry overwrites it. The end mark 0xFFFFFFFF turns
        // into -1 here, which empties the list.
        const int32_t next = static_cast<int32_t>(slot.iLink);
        iFreeHead = next;
        if (iFreeHead < 0) iFreeTail = -1;
        slot = aEntry;
        return index;
    }
    // Zero both at the start and when the newest block is full. iCount is then a multiple of
    // 8,192, so entry 8192 becomes block 1, offset 0, just where At looks for it.
    if (iLeftInBlock == 0) {
        if (iBlockCount == iTableCapacity) {
            const int32_t capacity = iTableCapacity ? iTableCapacity * 2 : KTableFirst;
            // The result goes to a local first: when realloc fails, the old table is still valid
            // and still owned.
            auto* table = static_cast<uint8_t**>(std::realloc(iBlocks, sizeof(uint8_t*) * capacity));
            if (!table) return KErrNoMemory;
            iBlocks = table;
            iTableCapacity = capacity;
        }
        uint8_t* block = AllocateBlock();
        if (!block) return KErrNoMemory;
        iBlocks[iBlockCount++] = block;
        iLeftInBlock = KPerBlock;
    }
    const int32_t index = iCount++;
    --iLeftInBlock;
    At(static_cast<uint32_t>(index)) = aEntry;
    return index;
}

void CRouteNodeArray::AddChildren(uint32_t aIndex, int32_t aCount) {
    if (aIndex == KNoTreeEntry) return;
    TRouteNode& entry = At(aIndex);
    if (entry.iLink == KNoTreeEntry) return;
    // The mask keeps the count in its four bits, range 0 to 15, and makes negative steps work: 2
    // plus 0xFFFFFFFF wraps to 1.
    const uint32_t children = (entry.Children() + static_cast<uint32_t>(aCount)) & 0xF;
    entry.iLink = entry.Parent() | (children << 28);
}

// Walks towards the root. If C hangs from B, B from A, and A has two children, releasing C frees C
// and B, then lowers A's count to 1 and stops. The root is never freed, because its link is
// KNoTreeEntry.
void CRouteNodeArray::Release(uint32_t aIndex) {
    while (aIndex != KNoTreeEntry) {
        TRouteNode& entry = At(aIndex);
        if (entry.Children() >= 2) {
            AddChildren(aIndex, -1);
            return;
        }
        if (entry.iLink == KNoTreeEntry) return;
        // The parent must be read now, since the same field becomes the free-list link on the next
        // line.
        const uint32_t parent = entry.Parent();
        entry.iLink = 0xFFFFFFFF;  // -1: the end of the free list
        entry.iNode = KFreeNode;
        // Joining at the tail makes Add reuse the entry that has been free the longest.
        if (iFreeTail >= 0)
            At(static_cast<uint32_t>(iFreeTail)).iLink = aIndex;
        else
            iFreeHead = static_cast<int32_t>(aIndex);
        iFreeTail = static_cast<int32_t>(aIndex);
        aIndex = parent;
    }
}

// Released entries stay in the scanned range but carry KFreeNode, so no 28-bit node id matches
// them.
int32_t CRouteNodeArray::Find(uint32_t aNode) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (At(static_cast<uint32_t>(i)).iNode == aNode) return i;
    return -1;
}

int64_t CRouteNodeArray::MemoryInUse() const {
    return static_cast<int64_t>(iBlockCount) * KMemBlockSize + static_cast<int64_t>(iTableCapacity) * sizeof(void*);
}

// ---------------------------------------------------------------- open list

struct CEstimateArray::TChunk {
    TChunk* iNext;
    int32_t iSize;
    // Allocated longer than declared: the struct holds the first label and iSize - 1 more follow
    // it in the same allocation.
    TRouteLabel iLabels[1];
};

CEstimateArray::CEstimateArray(CMemBlockPool* aPool, bool aBlocks)
    : CMemBlockProvider(aPool, KSearchPriority, KSearchPriority), iBlocks(aBlocks) {}

CEstimateArray::~CEstimateArray() { Reset(); }

// Every label pointer handed out becomes invalid. The free list runs through the released memory,
// so its ends must be cleared too; the list can then be filled again.
void CEstimateArray::Reset() {
    for (int32_t i = 0; i < iPoolBlockCount; ++i) FreeBlock(iPoolBlocks[i]);
    iPoolBlockCount = 0;
    while (iChunks) {
        TChunk* next = iChunks->iNext;
        std::free(iChunks);
        iChunks = next;
    }
    iChunkBytes = 0;
    std::free(iPointers);
    iPointers = nullptr;
    iCount = iCapacity = 0;
    iNext = nullptr;
    iLeft = 0;
    iFreeHead = iFreeTail = nullptr;
}

// Called only when iLeft is 0, so no unused slot is lost. Block mode ends at 32 blocks of 2,048
// labels, 65,536 in all; heap mode takes 256 labels first, then 64 at a time. Existing labels
// never move.
bool CEstimateArray::NewChunk() {
    if (iBlocks) {
        if (iPoolBlockCount == KMaxBlocks) return false;
        uint8_t* block = AllocateBlock();
        if (!block) return false;
        iPoolBlocks[iPoolBlockCount++] = block;
        iNext = reinterpret_cast<TRouteLabel*>(block);
        iLeft = KLabelsPerBlock;
        return true;
    }
    const int32_t size = iChunks ? KHeapStep : KHeapFirst;
    const size_t bytes = sizeof(TChunk) + sizeof(TRouteLabel) * (size - 1);
    auto* chunk = static_cast<TChunk*>(std::malloc(bytes));
    if (!chunk) return false;
    chunk->iNext = iChunks;
    chunk->iSize = size;
    iChunks = chunk;
    iChunkBytes += static_cast<int64_t>(bytes);
    iNext = chunk->iLabels;
    iLeft = size;
    return true;
}

TRouteLabel* CEstimateArray::NewSlot() {
    if (iFreeHead) {
        TRouteLabel* slot = iFreeHead;
        TRouteLabel* next;
        // The link lies in the first bytes of the freed label. It is copied with memcpy because a
        // label is another type and may be aligned less strictly than a pointer.
        std::memcpy(&next, slot, sizeof(next));
        iFreeHead = next;
        if (!iFreeHead) iFreeTail = nullptr;
        return slot;
    }
    if (iLeft == 0 && !NewChunk()) return nullptr;
    --iLeft;
    return iNext++;
}

// Overwrites the start of the label, its key among it, so the label must be off the order and its
// fields no longer needed.
void CEstimateArray::Free(TRouteLabel* aLabel) {
    TRouteLabel* none = nullptr;
    std::memcpy(aLabel, &none, sizeof(none));
    if (iFreeTail)
        std::memcpy(iFreeTail, &aLabel, sizeof(aLabel));
    else
        iFreeHead = aLabel;
    iFreeTail = aLabel;
}

// The pointer array grows before a slot is taken, so either failure leaves the list as it was.
// Only pointers shift, so the returned address holds until Free or Reset.
TRouteLabel* CEstimateArray::Insert(const TRouteLabel& aLabel) {
    if (iCount == iCapacity) {
        const int32_t capacity = iCapacity ? iCapacity + KPointerStep : KPointerFirst;
        auto* pointers = static_cast<TRouteLabel**>(std::realloc(iPointers, sizeof(TRouteLabel*) * capacity));
        if (!pointers) return nullptr;
        iPointers = pointers;
        iCapacity = capacity;
    }
    TRouteLabel* slot = NewSlot();
    if (!slot) return nullptr;
    *slot = aLabel;
    // Descending (key, cost); the new label goes in front of every equal one,
    // so that of equal labels the older is taken first.
    int32_t low = 0;
    int32_t high = iCount;
    // Labels before low are greater than the new one, those from high on are not. With keys 90,
    // 70, 50 and equal costs, a new 70 lands at position 1, in front of the older 70.
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        const TRouteLabel& m = *iPointers[mid];
        const bool greater = m.iKey > aLabel.iKey || (m.iKey == aLabel.iKey && m.iCost > aLabel.iCost);
        if (greater)
            low = mid + 1;
        else
            high = mid;
    }
    // An insertion shifts hundreds of pointers on average, and under the
    // sanitizers memmove copies a byte at a time: the run moves unchecked.
    // The last pointer moves up in checked code, so that the run shifted
    // unchecked lies inside the array at both ends.
    if (low < iCount) {
        iPointers[iCount] = iPointers[iCount - 1];
        ShiftUpUnchecked(iPointers + low, iCount - 1 - low);
    }
    iPointers[low] = slot;
    ++iCount;
    return slot;
}

// Only the count drops. The caller must hand the label to Free afterwards, or its slot stays taken
// until Reset.
TRouteLabel* CEstimateArray::RemoveLast() { return iCount ? iPointers[--iCount] : nullptr; }

TRouteLabel* CEstimateArray::RemoveAt(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return nullptr;
    TRouteLabel* label = iPointers[aIndex];
    std::memmove(iPointers + aIndex, iPointers + aIndex + 1, sizeof(TRouteLabel*) * (iCount - aIndex - 1));
    --iCount;
    return label;
}

// Compacts the pointers in place, so the order needs no new sort. Distances 100, 900, 300 with a
// cutoff of 300 keep the first and last and return 1. aDrop must not insert or remove labels, as
// the loop is working on the array.
int32_t CEstimateArray::RemoveFarther(uint32_t aCutoff, void (*aDrop)(TRouteLabel&, void*), void* aContext) {
    int32_t kept = 0;
    for (int32_t i = 0; i < iCount; ++i) {
        TRouteLabel* label = iPointers[i];
        if (label->iDistance > aCutoff) {
            if (aDrop) aDrop(*label, aContext);
            Free(label);
        } else {
            iPointers[kept++] = label;
        }
    }
    const int32_t removed = iCount - kept;
    iCount = kept;
    return removed;
}

void CEstimateArray::Rekey(uint32_t (*aKey)(const TRouteLabel&, const void*), const void* aContext) {
    for (int32_t i = 0; i < iCount; ++i) iPointers[i]->iKey = aKey(*iPointers[i], aContext);
    // Uses the same order as Insert, whose binary search depends on it. The stable sort keeps the
    // older of equal labels nearer the end.
    std::stable_sort(iPointers, iPointers + iCount, [](const TRouteLabel* aA, const TRouteLabel* aB) {
        return aA->iKey > aB->iKey || (aA->iKey == aB->iKey && aA->iCost > aB->iCost);
    });
}

int64_t CEstimateArray::MemoryInUse() const {
    return static_cast<int64_t>(iPoolBlockCount) * KMemBlockSize + iChunkBytes +
           static_cast<int64_t>(iCapacity) * sizeof(TRouteLabel*);
}

// ---------------------------------------------------------------- restrictions

CRestrictionPool::~CRestrictionPool() { Clear(); }

void CRestrictionPool::Clear() {
    SysFree(iValues);
    SysFree(iNext);
    iValues = nullptr;
    iNext = nullptr;
    std::memset(iUsed, 0, sizeof(iUsed));
    iCapacity = 0;
    iCursor = 1;
    iInUse = 0;
}

// Capacity runs 1024, 1280, 1536, 1792, 2048. Each array is stored as soon as it has grown,
// because its old address is gone; iCapacity changes only when both have the room.
bool CRestrictionPool::Grow() {
    const int32_t capacity = iCapacity ? iCapacity + KGrowth : KFirstCapacity;
    if (capacity > KMaxSlots) return false;
    auto* values = static_cast<int32_t*>(SysRealloc(iValues, sizeof(int32_t) * capacity));
    if (!values) return false;
    iValues = values;
    auto* next = static_cast<uint16_t*>(SysRealloc(iNext, sizeof(uint16_t) * capacity));
    if (!next) return false;
    iNext = next;
    iCapacity = capacity;
    return true;
}

int32_t CRestrictionPool::NextFreeSlot() {
    // Guarantees a free slot from 1 up, without which the loop below would not end.
    if (iInUse + 1 >= iCapacity) return 0;  // slot 0 is never in use
    while (iUsed[iCursor >> 5] & (1u << (iCursor & 31))) {
        if (++iCursor >= iCapacity) iCursor = 1;
    }
    const int32_t slot = iCursor;
    iUsed[slot >> 5] |= 1u << (slot & 31);
    ++iInUse;
    return slot;
}

uint32_t CRestrictionPool::Store(const int32_t* aWords, int32_t aCount) {
    if (aCount <= 0) return 0;
    if (aCount > KMaxWords) aCount = KMaxWords;
    // Slot 0 is reserved, so at most 2,047 are usable: 2,040 in use plus 8 words is refused. One
    // growth step of 256 covers the 32 words a chain can have.
    if (iInUse + aCount >= KMaxSlots) return 0;
    // Without room to grow, the first word (the turn right after the line)
    // is the one worth keeping.
    if (iInUse + aCount >= iCapacity && !Grow()) aCount = 1;
    uint32_t head = 0;
    int32_t previous = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const int32_t slot = NextFreeSlot();
        if (slot == 0) {
            // Gives back the slots taken so far, so that no partial chain stays marked.
            FreeChain(head);
            return 0;
        }
        iValues[slot] = aWords[i];
        iNext[slot] = 0;
        if (previous)
            iNext[previous] = static_cast<uint16_t>(slot);
        else
            head = static_cast<uint32_t>(slot);
        previous = slot;
    }
    return head;
}

// Links and words survive only until a slot is handed out again, so held chains must be marked
// before the next Store.
void CRestrictionPool::Empty() {
    std::memset(iUsed, 0, sizeof(iUsed));
    iCursor = 1;
    iInUse = 0;
}

void CRestrictionPool::MarkInUse(uint32_t aHead) {
    int32_t guard = 0;
    for (uint32_t s = aHead; s != 0 && static_cast<int32_t>(s) < iCapacity && guard < KMaxWords; ++guard) {
        // Counting only newly set bits lets the same head be marked twice without raising iInUse
        // twice.
        if (!(iUsed[s >> 5] & (1u << (s & 31)))) {
            iUsed[s >> 5] |= 1u << (s & 31);
            ++iInUse;
        }
        s = iNext[s];
    }
}

// aOut needs room for KMaxWords words. The used bits are not consulted, so a chain should be read
// before it is freed.
int32_t CRestrictionPool::Read(uint32_t aHead, int32_t* aOut) const {
    int32_t n = 0;
    for (uint32_t s = aHead; s != 0 && n < KMaxWords && static_cast<int32_t>(s) < iCapacity; s = iNext[s])
        aOut[n++] = iValues[s];
    return n;
}

void CRestrictionPool::FreeChain(uint32_t aHead) {
    int32_t guard = 0;
    for (uint32_t s = aHead; s != 0 && static_cast<int32_t>(s) < iCapacity && guard < KMaxWords; ++guard) {
        const uint32_t next = iNext[s];
        // A slot already free is skipped, which keeps iInUse equal to the number of set bits.
        if (iUsed[s >> 5] & (1u << (s & 31))) {
            iUsed[s >> 5] &= ~(1u << (s & 31));
            --iInUse;
        }
        s = next;
    }
}
