/*
 * Stores items as raw bytes in one block and takes the item size on each call, so one array needs
 * the same size every time. Appending and ordered insertion both end in the insert-at routine,
 * which secures room before it shifts anything. Deleting closes the gap but keeps the capacity; a
 * reset frees the block.
 */
#include "foundation/containers/Array.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace {
uint8_t* At(void* aItems, int32_t aIndex, size_t aItemSize) {
    return static_cast<uint8_t*>(aItems) + size_t(aIndex) * aItemSize;
}

int32_t KeyAt(const void* aItem, size_t aKeyOffset) {
    int32_t key;
    std::memcpy(&key, static_cast<const uint8_t*>(aItem) + aKeyOffset, sizeof(key));
    return key;
}
} // namespace

CArrayCore::CArrayCore(int32_t aGranularity)
    : iItems(nullptr), iCount(0), iCapacity(0), iGranularity(aGranularity > 0 ? aGranularity : 1) {}

CArrayCore::~CArrayCore() { DoReset(); }

void CArrayCore::DoReset() {
    SysFree(iItems);
    iItems = nullptr;
    iCount = 0;
    iCapacity = 0;
}

int32_t CArrayCore::GrowIfFull(size_t aItemSize) {
    if (iCount < iCapacity) return KErrNone;
    int32_t capacity = iCapacity + iGranularity;
    void* block = SysRealloc(iItems, size_t(capacity) * aItemSize);
    // The fields change only after success, so a failed call leaves the old block in use.
    if (!block) return KErrNoMemory;
    iItems = block;
    iCapacity = capacity;
    return KErrNone;
}

int32_t CArrayCore::DoAppend(const void* aItem, size_t aItemSize) {
    return DoInsertAt(iCount, aItem, aItemSize);
}

int32_t CArrayCore::DoInsertAt(int32_t aPos, const void* aItem, size_t aItemSize) {
    // The item may live inside this array; find it again after the block moves.
    const uint8_t* item = static_cast<const uint8_t*>(aItem);
    const uint8_t* first = static_cast<const uint8_t*>(iItems);
    bool inside = first && item >= first && item < first + size_t(iCount) * aItemSize;
    size_t offset = inside ? size_t(item - first) : 0;
    if (GrowIfFull(aItemSize) != KErrNone) return KErrNoMemory;
    // With items A B C D, inserting C at 1 turns its offset from two items into three, because the
    // move below carries it there; inserting A at 1 keeps offset 0.
    if (inside) {
        offset += offset >= size_t(aPos) * aItemSize ? aItemSize : 0;  // shifted up below
        item = static_cast<const uint8_t*>(iItems) + offset;
    }
    std::memmove(At(iItems, aPos + 1, aItemSize), At(iItems, aPos, aItemSize),
                 size_t(iCount - aPos) * aItemSize);
    std::memcpy(At(iItems, aPos, aItemSize), item, aItemSize);
    ++iCount;
    return KErrNone;
}

int32_t CArrayCore::DoInsertInOrder(const void* aItem, size_t aItemSize, size_t aKeyOffset) {
    int32_t key = KeyAt(aItem, aKeyOffset);
    int32_t lo = 0, hi = iCount;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        // Finds the first index whose key is not above the new one: for keys 9 7 7 3 and a new 7,
        // hi drops to 2, then 1, then lo rises to 1.
        if (key < KeyAt(At(iItems, mid, aItemSize), aKeyOffset))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < iCount ? DoInsertAt(lo, aItem, aItemSize) : DoAppend(aItem, aItemSize);
}

int32_t CArrayCore::DoReserve(int32_t aCount, size_t aItemSize) {
    int32_t capacity;
    // A positive count is rounded up to whole granules: 17 with granularity 16 gives 32.
    if (aCount > 0)
        capacity = int32_t((int64_t(aCount) + iGranularity - 1) / iGranularity * iGranularity);
    else
        capacity = iCapacity + iGranularity;
    void* block = SysRealloc(iItems, size_t(capacity) * aItemSize);
    if (!block) return KErrNoMemory;
    iItems = block;
    iCapacity = capacity;
    return KErrNone;
}

void CArrayCore::DoDeleteRange(int32_t aPos, int32_t aCount, size_t aItemSize) {
    if (aCount <= 0) return;
    std::memmove(At(iItems, aPos, aItemSize), At(iItems, aPos + aCount, aItemSize),
                 size_t(iCount - aPos - aCount) * aItemSize);
    iCount -= aCount;
}
