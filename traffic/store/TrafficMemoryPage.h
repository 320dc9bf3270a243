// CTrafficMemoryPage: a block allocator of fixed-size items that is emptied
// as a whole. Traffic rebuilds its events, incidents and their arrays at
// every update, so nothing is freed item by item: Reset gives back every
// block but the first and makes its items new again. Blocks form a chain
// from the newest back to the oldest, and walks (First, Next) run the same
// way, from the item handed out last to the first.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class ITrafficMemoryPage {
public:
    virtual ~ITrafficMemoryPage() = default;
    virtual void Reset() = 0;
    virtual void* Allocate() = 0;
    virtual void* First() = 0;
    virtual void* Next(void* aItem) = 0;
    virtual void* AllocateArray(int32_t aCount) = 0;
    virtual void FreeLast() = 0;
};

class CTrafficMemoryPage : public CBase, public ITrafficMemoryPage {
public:
    // Items of aItemSize bytes, aItemsPerBlock to a block. Every new item is
    // a copy of the aItemSize bytes of aPrototype (the page owns them and
    // frees them with itself), or zeros when there is none.
    CTrafficMemoryPage(int32_t aItemsPerBlock, void* aPrototype, int32_t aItemSize, int32_t aFlag = 0);
    ~CTrafficMemoryPage() override;
    CTrafficMemoryPage(const CTrafficMemoryPage&) = delete;
    CTrafficMemoryPage& operator=(const CTrafficMemoryPage&) = delete;

    void Reset() override;
    // One item; null when no memory can be had.
    void* Allocate() override;
    // The item handed out last; null when none.
    void* First() override;
    // The item handed out before aItem; null after the first.
    void* Next(void* aItem) override;
    // aCount contiguous items: null for 0 or without memory. An array longer
    // than a block gets a block of its own.
    void* AllocateArray(int32_t aCount) override;
    // Makes the item handed out last new again and takes it back.
    void FreeLast() override;

    int32_t ItemSize() const { return iItemSize; }
    int32_t ItemsPerBlock() const { return iItemsPerBlock; }
    int32_t BlockCount() const;
    int32_t Flag() const { return iFlag; }
    template <class T> T* AllocateAs() { return static_cast<T*>(Allocate()); }
    template <class T> T* AllocateArrayOf(int32_t aCount) { return static_cast<T*>(AllocateArray(aCount)); }

private:
    struct TBlock {
        TBlock* iPrevious;
        int32_t iCapacity;  // items
        int32_t iUsed;      // items handed out
        // the items follow
        uint8_t* Items() { return reinterpret_cast<uint8_t*>(this + 1); }
    };
    TBlock* NewBlock(int32_t aCapacity);
    void Initialise(uint8_t* aItems, int32_t aCount);
    uint8_t* ItemAt(TBlock* aBlock, int32_t aIndex) { return aBlock->Items() + int64_t(aIndex) * iItemSize; }

    TBlock* iCurrent = nullptr;
    uint8_t* iPrototype = nullptr;
    int32_t iItemsPerBlock;
    int32_t iItemSize;
    int32_t iFlag;  // the creator's own mark
    TBlock* iWalkBlock = nullptr;
};
