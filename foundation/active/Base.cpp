#include "foundation/active/Base.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/active/Memory.h"

// ---- CBase ---------------------------------------------------------------

CBase::~CBase() = default;

void* CBase::operator new(size_t aSize) noexcept { return SysAllocZ(aSize); }

void CBase::operator delete(void* aPtr) noexcept { SysFree(aPtr); }

// ---- The cleanup stack ----------------------------------------------------

namespace {

constexpr int32_t KItemsPerBlock = 32;

// An item whose operation is null is a trap marker; its argument then counts
// the further traps that share it.
struct TCleanupItem {
    TCleanupOperation iOperation;
    void* iArgument;
};

struct TCleanupBlock {
    TCleanupBlock* iPrevious;
    int32_t iCount;
    TCleanupItem iItems[KItemsPerBlock];
};

TCleanupBlock* gBlock = nullptr;
// While gReserveCount is above zero the reserve is the top of the stack:
// reserve item n (1 or 2) is gReserve[n - 1].
TCleanupItem gReserve[2];
int32_t gReserveCount = 0;
TTrapFrame* gTrapChain = nullptr;

TCleanupItem* TopItem() {
    if (gReserveCount > 0) return &gReserve[gReserveCount - 1];
    if (!gBlock) return nullptr;
    if (gBlock->iCount == 0 && gBlock->iPrevious) {
        TCleanupBlock* previous = gBlock->iPrevious;
        SysFree(gBlock);
        gBlock = previous;
    }
    if (gBlock->iCount == 0) return nullptr;
    return &gBlock->iItems[gBlock->iCount - 1];
}

// Removes the item TopItem last returned.
void RemoveTop() {
    if (gReserveCount > 0)
        --gReserveCount;
    else if (gBlock && gBlock->iCount > 0)
        --gBlock->iCount;
}

// Finds room for one more item; *aCounter is what the caller raises once the
// item is stored. When no block can be had the item goes into the reserve.
TCleanupItem* TakeRoom(int32_t*& aCounter) {
    if (gReserveCount > 0) {
        aCounter = &gReserveCount;
        return &gReserve[1];
    }
    if (!gBlock || gBlock->iCount == KItemsPerBlock) {
        auto* block = static_cast<TCleanupBlock*>(SysAlloc(sizeof(TCleanupBlock)));
        if (!block) {
            aCounter = &gReserveCount;
            return &gReserve[0];
        }
        block->iPrevious = gBlock;
        block->iCount = 0;
        gBlock = block;
    }
    aCounter = &gBlock->iCount;
    return &gBlock->iItems[gBlock->iCount];
}

void PushItem(TCleanupOperation aOperation, void* aArgument) {
    if (gReserveCount >= 2) {
        // Both reserve items are taken: nowhere to keep this one. Destroy it
        // now rather than lose it; the leave empties the reserve.
        aOperation(aArgument);
        Leave(KErrNoMemory);
    }
    int32_t* counter = nullptr;
    TCleanupItem* item = TakeRoom(counter);
    item->iOperation = aOperation;
    item->iArgument = aArgument;
    ++*counter;
    // Stored in the reserve: the leave's unwinding destroys the object.
    if (gReserveCount > 0) Leave(KErrNoMemory);
}

void FreeOperation(void* aPtr) { SysFree(aPtr); }
void DeleteCBaseOperation(void* aPtr) { delete static_cast<CBase*>(aPtr); }

} // namespace

void CleanupPush(void* aSysAllocBlock) { PushItem(FreeOperation, aSysAllocBlock); }

void CleanupPushCBase(CBase* aObject) { PushItem(DeleteCBaseOperation, aObject); }

void CleanupPushItem(TCleanupOperation aOperation, void* aArgument) {
    PushItem(aOperation, aArgument);
}

void CleanupPop() {
    if (TopItem()) RemoveTop();
}

void CleanupPop(int32_t aCount) {
    while (aCount-- > 0) CleanupPop();
}

void CleanupPopAndDestroy() {
    TCleanupItem* top = TopItem();
    if (!top) return;
    TCleanupItem item = *top;
    RemoveTop();
    if (item.iOperation) item.iOperation(item.iArgument);
}

void CleanupPopAndDestroy(int32_t aCount) {
    while (aCount-- > 0) CleanupPopAndDestroy();
}

void CleanupUnwindToTrap() {
    for (;;) {
        TCleanupItem* top = TopItem();
        if (!top || !top->iOperation) return;
        TCleanupItem item = *top;
        // Removed before it runs, so that the stack is consistent whatever
        // the operation does.
        RemoveTop();
        item.iOperation(item.iArgument);
    }
}

void FreeCleanupBlocks() {
    while (gBlock) {
        TCleanupBlock* previous = gBlock->iPrevious;
        SysFree(gBlock);
        gBlock = previous;
    }
    gReserveCount = 0;
}

int32_t CleanupStackDepth() {
    int32_t depth = gReserveCount;
    for (TCleanupBlock* b = gBlock; b; b = b->iPrevious) depth += b->iCount;
    return depth;
}

// ---- Leaves and traps -----------------------------------------------------

void Leave(int32_t aCode) {
    CleanupUnwindToTrap();
    throw static_cast<int32_t>(aCode);
}

void LeaveNoMemory() { Leave(KErrNoMemory); }

int32_t LeaveIfError(int32_t aCode) {
    if (aCode < 0) Leave(aCode);
    return aCode;
}

void TTrapFrame::Begin() {
    iPrevious = gTrapChain;
    gTrapChain = this;
    TCleanupItem* top = TopItem();
    if (top && !top->iOperation) {
        top->iArgument = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(top->iArgument) + 1);
        return;
    }
    if (gReserveCount >= 2) {
        // Cannot happen by design: a push into the reserve leaves at once.
        std::fprintf(stderr, "TTrapFrame: no room for a trap marker\n");
        std::abort();
    }
    int32_t* counter = nullptr;
    TCleanupItem* item = TakeRoom(counter);
    item->iOperation = nullptr;
    item->iArgument = nullptr;
    ++*counter;
}

void TTrapFrame::End() {
    gTrapChain = iPrevious;
    TCleanupItem* top = TopItem();
    if (!top || top->iOperation) return;  // not our marker: nothing to undo
    auto shared = reinterpret_cast<uintptr_t>(top->iArgument);
    if (shared > 0)
        top->iArgument = reinterpret_cast<void*>(shared - 1);
    else
        RemoveTop();
}
