// Arena pools for the short-lived side buffers of decoded lines: shape
// points, per-point attribute bytes and 32-bit list entries.
//
// A pool holds 1024 items inline and a table of 48 runs that describe the
// taken and free stretches of the storage in address order. Buffers are
// mostly released in the reverse order of taking them, which appends at and
// releases from the end in constant time; what the pool cannot serve comes
// from the heap, and release tells the two apart by looking the pointer up.
// Items are not cleared.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/active/Base.h"

struct TExtraRun {
    void* iStart;     // null: a free run (its start follows from the runs before)
    int32_t iCount;   // items
};

struct TExtraInfoCounters {
    int32_t iTailFree = 1024;  // items after the last run
    int32_t iFirst = 12;       // first used table entry
    int32_t iEnd = 12;         // one past the last used table entry
    int32_t iFreeAfter = 36;   // empty table entries after iEnd
    int32_t iRuns = 0;         // entries from iFirst to iEnd - 1
};

namespace extrainfo {

constexpr int32_t KItems = 1024;
constexpr int32_t KTableEntries = 48;

void* Allocate(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, int32_t aCount);
void* Reallocate(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, void* aPtr,
                 int32_t aCount);
void Release(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, void* aPtr);

} // namespace extrainfo

// T is TPoint (8 bytes), signed char (1 byte) or uint32_t (4 bytes).
template <class T> class TExtraInfoStorage : public CBase {
public:
    TExtraInfoStorage() = default;

    // A buffer of aCount items (at least 1), from the pool or the heap; null
    // only when the heap is exhausted.
    T* Allocate(int32_t aCount) {
        return static_cast<T*>(extrainfo::Allocate(iTable, Storage(), sizeof(T), iCounters, aCount));
    }
    // Null acts as Allocate; a pool buffer of at least aCount items comes
    // back unchanged; a smaller one is replaced (items copied) or null when
    // none can be had (the old buffer stays valid); a heap buffer is resized.
    T* Reallocate(T* aPtr, int32_t aCount) {
        return static_cast<T*>(extrainfo::Reallocate(iTable, Storage(), sizeof(T), iCounters, aPtr, aCount));
    }
    void Release(T* aPtr) { extrainfo::Release(iTable, Storage(), sizeof(T), iCounters, aPtr); }

    const TExtraInfoCounters& Counters() const { return iCounters; }
    const TExtraRun& Run(int32_t aIndex) const { return iTable[aIndex]; }
    bool InPool(const T* aPtr) const { return aPtr >= iStorage && aPtr < iStorage + extrainfo::KItems; }

private:
    uint8_t* Storage() { return reinterpret_cast<uint8_t*>(iStorage); }

    TExtraRun iTable[extrainfo::KTableEntries] = {};
    T iStorage[extrainfo::KItems];
    TExtraInfoCounters iCounters;
};
