/*
 * Hands out fixed-size items from malloc blocks chained newest to oldest, each item starting as a
 * copy of the prototype's bytes or as zeros. Slots come only from the newest block, and a new
 * block opens when they run out, so items never move. Blocks are freed without running item
 * destructors. First and Next share one walk position, so only one walk can run at a time.
 */
#include "traffic/store/TrafficMemoryPage.h"

#include <cstdlib>
#include <cstring>
#include <new>

CTrafficMemoryPage::CTrafficMemoryPage(int32_t aItemsPerBlock, void* aPrototype, int32_t aItemSize, int32_t aFlag)
    : iItemsPerBlock(aItemsPerBlock > 0 ? aItemsPerBlock : 1), iItemSize(aItemSize > 0 ? aItemSize : 1),
      iFlag(aFlag) {
    // The bytes are copied, so the caller's prototype need not outlive this call; if the copy's
    // malloc fails, items start as zeros.
    if (aPrototype) {
        iPrototype = static_cast<uint8_t*>(std::malloc(size_t(iItemSize)));
        if (iPrototype) std::memcpy(iPrototype, aPrototype, size_t(iItemSize));
    }
}

CTrafficMemoryPage::~CTrafficMemoryPage() {
    while (iCurrent) {
        TBlock* previous = iCurrent->iPrevious;
        std::free(iCurrent);
        iCurrent = previous;
    }
    std::free(iPrototype);
}

void CTrafficMemoryPage::Initialise(uint8_t* aItems, int32_t aCount) {
    if (!iPrototype) {
        std::memset(aItems, 0, size_t(int64_t(aCount) * iItemSize));
        return;
    }
    for (int32_t i = 0; i < aCount; ++i) std::memcpy(aItems + int64_t(i) * iItemSize, iPrototype, size_t(iItemSize));
}

CTrafficMemoryPage::TBlock* CTrafficMemoryPage::NewBlock(int32_t aCapacity) {
    const size_t bytes = sizeof(TBlock) + size_t(int64_t(aCapacity) * iItemSize);
    auto* block = static_cast<TBlock*>(std::malloc(bytes));
    if (!block) return nullptr;
    block->iPrevious = iCurrent;
    block->iCapacity = aCapacity;
    block->iUsed = 0;
    // Filled up front, so allocation only has to advance iUsed.
    Initialise(block->Items(), aCapacity);
    iCurrent = block;
    return block;
}

int32_t CTrafficMemoryPage::BlockCount() const {
    int32_t n = 0;
    for (const TBlock* b = iCurrent; b; b = b->iPrevious) ++n;
    return n;
}

void CTrafficMemoryPage::Reset() {
    iWalkBlock = nullptr;
    if (!iCurrent) return;
    // Back to the first block.
    while (iCurrent->iPrevious) {
        TBlock* previous = iCurrent->iPrevious;
        std::free(iCurrent);
        iCurrent = previous;
    }
    // The first block may be an array block of its own size: keep it only
    // when it is a normal one.
    if (iCurrent->iCapacity != iItemsPerBlock) {
        std::free(iCurrent);
        iCurrent = nullptr;
        return;
    }
    // Slots past iUsed are still in their initial state, so only the used ones are refilled.
    if (iCurrent->iUsed > 0) Initialise(iCurrent->Items(), iCurrent->iUsed);
    iCurrent->iUsed = 0;
}

void* CTrafficMemoryPage::Allocate() {
    if (!iCurrent || iCurrent->iUsed >= iCurrent->iCapacity) {
        if (!NewBlock(iItemsPerBlock)) return nullptr;
    }
    return ItemAt(iCurrent, iCurrent->iUsed++);
}

void* CTrafficMemoryPage::AllocateArray(int32_t aCount) {
    if (aCount <= 0) return nullptr;
    if (aCount > iItemsPerBlock) {
        // With 10 items per block, a request for 25 gets its own full block.
        TBlock* block = NewBlock(aCount);
        if (!block) return nullptr;
        block->iUsed = aCount;
        return block->Items();
    }
    // An array must be contiguous: with 3 slots left, a request for 5 opens a new block and those
    // 3 stay unused.
    if (!iCurrent || iCurrent->iCapacity - iCurrent->iUsed < aCount) {
        if (!NewBlock(iItemsPerBlock)) return nullptr;
    }
    uint8_t* first = ItemAt(iCurrent, iCurrent->iUsed);
    iCurrent->iUsed += aCount;
    return first;
}

void* CTrafficMemoryPage::First() {
    // From the newest block that holds an item.
    iWalkBlock = iCurrent;
    while (iWalkBlock && iWalkBlock->iUsed == 0) iWalkBlock = iWalkBlock->iPrevious;
    return iWalkBlock ? ItemAt(iWalkBlock, iWalkBlock->iUsed - 1) : nullptr;
}

// Walks backwards, so aItem must lie in the current walk block. With 16-byte items, offset 32
// leads to 16, and offset 0 to the last item of the next older block in use.
void* CTrafficMemoryPage::Next(void* aItem) {
    if (!aItem || !iWalkBlock) return nullptr;
    auto* item = static_cast<uint8_t*>(aItem);
    uint8_t* start = iWalkBlock->Items();
    if (item > start) return item - iItemSize;
    do iWalkBlock = iWalkBlock->iPrevious;
    while (iWalkBlock && iWalkBlock->iUsed == 0);
    return iWalkBlock ? ItemAt(iWalkBlock, iWalkBlock->iUsed - 1) : nullptr;
}

// Once the newest block is empty this does nothing, even if older blocks hold items.
void CTrafficMemoryPage::FreeLast() {
    if (!iCurrent || iCurrent->iUsed == 0) return;
    --iCurrent->iUsed;
    Initialise(ItemAt(iCurrent, iCurrent->iUsed), 1);
}
