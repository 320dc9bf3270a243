// The route search's own data: the search label, the search tree, the open
// list and the pool of pending turn-restriction words. The large arrays take
// their memory in 64 KB blocks from the map's block pool, so that the map
// caches and the search share one memory budget.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/MemBlockPool.h"

constexpr uint32_t KNoTreeEntry = 0xFFFFFFF;  // 28 bits: no entry / no node
constexpr uint32_t KNoLineIndex = 15;

// One label of the search; the open list stores copies (eight words).
struct TRouteLabel {
    uint32_t iKey;       // cost + weighted distance estimate
    uint32_t iTreeLink;  // bits 0-27 tree entry reached from, 28-31 line index there
    uint32_t iNode;      // bits 0-27 node id, 28-31 junction-link repeat count
    uint32_t iLinesRef;  // the node's lines reference
    uint32_t iState;     // see the accessors below
    uint32_t iCost;      // from the origin side
    uint32_t iDistance;  // straight metres to the target point
    int32_t iTime;       // hundredths of a second since departure

    uint32_t TreeEntry() const { return iTreeLink & KNoTreeEntry; }
    uint32_t LineIndex() const { return iTreeLink >> 28; }
    void SetTreeLink(uint32_t aEntry, uint32_t aLine) { iTreeLink = (aEntry & KNoTreeEntry) | (aLine << 28); }
    uint32_t NodeId() const { return iNode & KNoTreeEntry; }
    uint32_t LinkRepeats() const { return iNode >> 28; }
    void SetNode(uint32_t aNode, uint32_t aRepeats) { iNode = (aNode & KNoTreeEntry) | (aRepeats << 28); }

    // State bits.
    static constexpr uint32_t KLevelMask = 0x7;
    static constexpr uint32_t KRestrictedZone = 1u << 3;
    static constexpr uint32_t KNearGoal = 1u << 4;
    static constexpr uint32_t KUnpavedZone = 1u << 5;
    static constexpr uint32_t KRampShift = 6;
    static constexpr uint32_t KSpeedShift = 8;
    static constexpr uint32_t KFerry = 1u << 15;
    static constexpr uint32_t KAccessOnlyZone = 1u << 16;
    static constexpr uint32_t KLevelCountShift = 17;
    static constexpr uint32_t KChainShift = 20;

    uint32_t Level() const { return iState & KLevelMask; }
    uint32_t RampState() const { return (iState >> KRampShift) & 3; }
    uint32_t SpeedRecord() const { return ((iState >> KSpeedShift) & 0x3F) * 2; }
    uint32_t LevelCount() const { return (iState >> KLevelCountShift) & 7; }
    uint32_t RestrictionChain() const { return iState >> KChainShift; }
    void SetRestrictionChain(uint32_t aHead) { iState = (iState & 0xFFFFF) | (aHead << KChainShift); }
};
static_assert(sizeof(TRouteLabel) == 32);

// One entry of the search tree.
struct TRouteNode {
    uint32_t iNode;  // KNoTreeEntry for the root entry
    uint32_t iLink;  // bits 0-27 parent entry, 28-31 live children; free: next free entry

    uint32_t Parent() const { return iLink & KNoTreeEntry; }
    uint32_t Children() const { return iLink >> 28; }
};

// Entries in 64 KB blocks of 8,192, with a free list of released entries.
class CRouteNodeArray : public CMemBlockProvider {
public:
    static constexpr int32_t KBlockShift = 13;
    static constexpr int32_t KPerBlock = 1 << KBlockShift;

    // aPool null: blocks from the heap.
    explicit CRouteNodeArray(CMemBlockPool* aPool);
    ~CRouteNodeArray() override;

    int32_t ReduceMemory(int32_t) override { return 0; }
    int32_t RelocateBlock(uint8_t* aOld, uint8_t* aNew) override;

    // The new entry's index, or KErrNoMemory.
    int32_t Add(const TRouteNode& aEntry);
    // Adds aCount (may be negative) to the entry's child count; entries
    // whose link is KNoTreeEntry are left alone.
    void AddChildren(uint32_t aIndex, int32_t aCount);
    // Drops one claim on entry aIndex: the entry and every ancestor that had
    // no other child go back to the free list.
    void Release(uint32_t aIndex);
    // The first entry with the node id, by a linear scan, or -1.
    int32_t Find(uint32_t aNode) const;

    TRouteNode& At(uint32_t aIndex) { return Block(aIndex)[aIndex & (KPerBlock - 1)]; }
    const TRouteNode& At(uint32_t aIndex) const {
        return Block(aIndex)[aIndex & (KPerBlock - 1)];
    }
    int32_t Count() const { return iCount; }  // entries ever placed (free ones included)
    int32_t BlockCount() const { return iBlockCount; }
    int64_t MemoryInUse() const;

private:
    TRouteNode* Block(uint32_t aIndex) const {
        return reinterpret_cast<TRouteNode*>(iBlocks[aIndex >> KBlockShift]);
    }

    uint8_t** iBlocks = nullptr;
    int32_t iTableCapacity = 0;
    int32_t iBlockCount = 0;
    int32_t iCount = 0;
    int32_t iLeftInBlock = 0;
    int32_t iFreeHead = -1;
    int32_t iFreeTail = -1;
};

// The open list: labels in a pool, reached through an array of pointers in
// descending key order, so that the label to take next is the last one.
class CEstimateArray : public CMemBlockProvider {
public:
    static constexpr int32_t KLabelsPerBlock = 2048;
    static constexpr int32_t KMaxBlocks = 32;
    static constexpr int32_t KHeapFirst = 256;
    static constexpr int32_t KHeapStep = 64;
    static constexpr int32_t KPointerFirst = 4096;
    static constexpr int32_t KPointerStep = 512;

    // aBlocks: labels in pool blocks (from aPool, or the heap when aPool is
    // null); otherwise in small heap chunks (the goal-side list).
    CEstimateArray(CMemBlockPool* aPool, bool aBlocks);
    ~CEstimateArray() override;

    int32_t ReduceMemory(int32_t) override { return 0; }
    int32_t RelocateBlock(uint8_t*, uint8_t*) override { return 0; }

    // Stores a copy of the label in key order: the stored label, or null
    // when the pool or the pointer array cannot grow.
    TRouteLabel* Insert(const TRouteLabel& aLabel);
    // The label with the smallest key (of equal keys the smallest cost),
    // null when empty; it stays stored until Free.
    TRouteLabel* Last() const { return iCount ? iPointers[iCount - 1] : nullptr; }
    // Takes the last label off the order (its slot stays valid until Free).
    TRouteLabel* RemoveLast();
    // Takes the label at position aIndex (0 = largest key) off the order.
    TRouteLabel* RemoveAt(int32_t aIndex);
    TRouteLabel* At(int32_t aIndex) const { return iPointers[aIndex]; }
    // Removes every label farther from the target than aCutoff metres, the
    // rest keeping their order; aDrop sees each before its slot is freed.
    // The number removed.
    int32_t RemoveFarther(uint32_t aCutoff, void (*aDrop)(TRouteLabel& aLabel, void* aContext), void* aContext);
    // Gives every label a new key and restores the order (labels that
    // were in order stay so).
    void Rekey(uint32_t (*aKey)(const TRouteLabel& aLabel, const void* aContext), const void* aContext);
    // Gives a label slot back to the pool.
    void Free(TRouteLabel* aLabel);
    // Empties the list and gives every block back.
    void Reset();

    int32_t Count() const { return iCount; }
    int64_t MemoryInUse() const;

private:
    TRouteLabel* NewSlot();
    bool NewChunk();

    struct TChunk;
    TRouteLabel** iPointers = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
    bool iBlocks;
    uint8_t* iPoolBlocks[KMaxBlocks] = {};
    int32_t iPoolBlockCount = 0;
    TChunk* iChunks = nullptr;  // heap mode
    int64_t iChunkBytes = 0;
    TRouteLabel* iNext = nullptr;
    int32_t iLeft = 0;
    TRouteLabel* iFreeHead = nullptr;
    TRouteLabel* iFreeTail = nullptr;
};

// Pending turn-restriction words of labels: chains of words in a pool of at
// most 2,048 slots; slot 0 ends a chain and is never handed out.
class CRestrictionPool {
public:
    static constexpr int32_t KFirstCapacity = 1024;
    static constexpr int32_t KGrowth = 256;
    static constexpr int32_t KMaxSlots = 2048;
    static constexpr int32_t KMaxWords = 32;

    CRestrictionPool() = default;
    ~CRestrictionPool();
    CRestrictionPool(const CRestrictionPool&) = delete;
    CRestrictionPool& operator=(const CRestrictionPool&) = delete;

    // Stores the words as a chain: its head, or 0 when aCount is 0 or the
    // pool is full (the words are then dropped).
    uint32_t Store(const int32_t* aWords, int32_t aCount);
    // Copies the chain's words (at most KMaxWords): their number.
    int32_t Read(uint32_t aHead, int32_t* aOut) const;
    void FreeChain(uint32_t aHead);
    void Clear();
    // Frees every slot but keeps the words where they are, so that chains
    // still held elsewhere can be taken back with MarkInUse.
    void Empty();
    void MarkInUse(uint32_t aHead);

    int32_t InUse() const { return iInUse; }
    int32_t Capacity() const { return iCapacity; }

private:
    int32_t NextFreeSlot();
    bool Grow();

    int32_t* iValues = nullptr;
    uint16_t* iNext = nullptr;
    uint32_t iUsed[KMaxSlots / 32] = {};
    int32_t iCapacity = 0;
    int32_t iCursor = 1;
    int32_t iInUse = 0;
};
