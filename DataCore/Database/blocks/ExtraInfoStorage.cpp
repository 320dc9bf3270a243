/*
 * Hands out runs of items from a fixed storage block and falls back to the heap when nothing fits.
 * The table lists the runs in storage order from iFirst up to iEnd, with a null iStart marking a
 * free run, and iTailFree counts the items behind the last one. Allocate and Release keep two
 * rules that the address arithmetic relies on: free runs are never neighbours, and the last run is
 * in use. The counters must be passed on unchanged between calls.
 */
#include "DataCore/Database/blocks/ExtraInfoStorage.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace extrainfo {

namespace {

// Where run aIndex starts: free runs do not store their start, but two free
// runs are never neighbours, so a stored start is at most two entries back.
uint8_t* RunStart(const TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, const TExtraInfoCounters& aCounters,
                  int32_t aIndex) {
    int64_t items = 0;
    for (int32_t j = aIndex - 1; j >= aCounters.iFirst; --j) {
        if (aTable[j].iStart) return static_cast<uint8_t*>(aTable[j].iStart) + size_t(aTable[j].iCount + items) * aItemSize;
        items += aTable[j].iCount;
    }
    // With no stored start before it, the run is placed from the beginning of the storage, where
    // the run at iFirst begins.
    return aStorage + size_t(items) * aItemSize;
}

// aPtr must not be null: free runs hold a null start, so null would match one of them.
int32_t FindRun(const TExtraRun* aTable, const TExtraInfoCounters& aCounters, const void* aPtr) {
    for (int32_t i = aCounters.iFirst; i < aCounters.iEnd; ++i)
        if (aTable[i].iStart == aPtr) return i;
    return -1;
}

bool InStorage(const uint8_t* aStorage, size_t aItemSize, const void* aPtr) {
    const uint8_t* p = static_cast<const uint8_t*>(aPtr);
    return p >= aStorage && p < aStorage + KItems * aItemSize;
}

} // namespace

// Tries the tail behind the last run first, then a free run between others, then the heap. A count
// below 1 is treated as 1.
void* Allocate(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, int32_t aCount) {
    TExtraInfoCounters& c = aCounters;
    const int32_t n = aCount < 1 ? 1 : aCount;
    if (n < c.iTailFree && (c.iFreeAfter > 0 || c.iFirst > 0)) {
        if (c.iFreeAfter == 0) {
            // Move the runs down to make room after them.
            const int32_t first = c.iFirst / 2;
            // Only table entries move, never the items, so pointers already handed out stay valid.
            // With iFirst 5 the runs shift to entry 2, which leaves 3 empty entries after them.
            std::memmove(aTable + first, aTable + c.iFirst, sizeof(TExtraRun) * size_t(c.iRuns));
            c.iFreeAfter += c.iFirst - first;
            c.iFirst = first;
            c.iEnd = first + c.iRuns;
        }
        // The last run is in use and so has a stored start, from which the new run's address
        // follows directly.
        uint8_t* start = c.iRuns == 0 ? aStorage
                                      : static_cast<uint8_t*>(aTable[c.iEnd - 1].iStart) +
                                            size_t(aTable[c.iEnd - 1].iCount) * aItemSize;
        aTable[c.iEnd] = TExtraRun{start, n};
        c.iTailFree -= n;
        --c.iFreeAfter;
        ++c.iEnd;
        ++c.iRuns;
        return start;
    }
    // First fit among the free runs.
    int32_t i = c.iFirst;
    while (i < c.iEnd && (aTable[i].iStart || aTable[i].iCount < n)) ++i;
    if (i == c.iEnd) return SysAlloc(size_t(n) * aItemSize);
    int32_t taken = i;
    const int32_t count = aTable[i].iCount;
    // A free run of 10 asked for 4 is split into 4 and 6. A run of 5 asked for 4 is handed out
    // whole, as is any run when the table is full; iCount then keeps the larger size.
    if (count > n + 1 && c.iRuns < KTableEntries) {
        // Split: the taken part goes in front of the free remainder, in a new
        // entry made on the side that has more empty entries.
        if (c.iFreeAfter > c.iFirst) {
            std::memmove(aTable + i + 1, aTable + i, sizeof(TExtraRun) * size_t(c.iEnd - i));
            --c.iFreeAfter;
            ++c.iEnd;
            taken = i;
            aTable[i + 1] = TExtraRun{nullptr, count - n};
        } else {
            // The runs before entry i move down by one. The taken part fills the gap at i - 1, and
            // entry i becomes the remainder.
            std::memmove(aTable + c.iFirst - 1, aTable + c.iFirst, sizeof(TExtraRun) * size_t(i - c.iFirst));
            --c.iFirst;
            taken = i - 1;
            aTable[i] = TExtraRun{nullptr, count - n};
        }
        ++c.iRuns;
        aTable[taken].iCount = n;
    }
    // Computed after the shift, since it depends on the entries now in front of the taken one.
    uint8_t* start = RunStart(aTable, aStorage, aItemSize, c, taken);
    aTable[taken].iStart = start;
    return start;
}

// Frees a run and merges it with free neighbours on either side, so that two free runs never end
// up side by side. Pointers outside the storage go back to the heap.
void Release(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, void* aPtr) {
    if (!aPtr) return;
    TExtraInfoCounters& c = aCounters;
    const int32_t i = FindRun(aTable, c, aPtr);
    if (i < 0) {
        // A pointer into the storage that starts no run is a caller's mistake;
        // it must never reach the heap.
        if (!InStorage(aStorage, aItemSize, aPtr)) SysFree(aPtr);
        return;
    }
    // a is the first entry of the merged run, k the number of entries it covers and b its items.
    int32_t a = i, k = 1, b = aTable[i].iCount;
    if (i - 1 >= c.iFirst && !aTable[i - 1].iStart) {
        a = i - 1;
        b += aTable[i - 1].iCount;
        ++k;
    }
    if (i + 1 < c.iEnd && !aTable[i + 1].iStart) {
        b += aTable[i + 1].iCount;
        ++k;
    }
    // A run at the end returns to the tail instead of staying as a free entry. Releasing a last
    // run of 5 behind a free run of 3 adds 8 items to iTailFree and removes two entries.
    if (a + k == c.iEnd) {
        c.iTailFree += b;
        c.iRuns -= k;
        c.iFreeAfter += k;
        c.iEnd = a;
        for (int32_t j = a; j < a + k; ++j) aTable[j] = TExtraRun{nullptr, 0};
        if (c.iRuns == 0 && c.iFirst != 12) {
            c.iFirst = c.iEnd = 16;
            c.iFreeAfter = 32;
        }
        return;
    }
    // At the front the surplus entries are dropped by raising iFirst, so the runs behind them need
    // not move.
    if (k > 1 && a == c.iFirst) {
        c.iRuns -= k - 1;
        for (int32_t j = a; j < a + k - 1; ++j) aTable[j] = TExtraRun{nullptr, 0};
        c.iFirst = a + k - 1;
        aTable[c.iFirst] = TExtraRun{nullptr, b};
        return;
    }
    // Without a free neighbour the entry stays in place and only loses its start; its count is
    // still needed to locate the runs after it.
    aTable[a] = TExtraRun{nullptr, k > 1 ? b : aTable[a].iCount};
    if (k > 1) {
        std::memmove(aTable + a + 1, aTable + a + k, sizeof(TExtraRun) * size_t(c.iEnd - (a + k)));
        c.iEnd -= k - 1;
        c.iRuns -= k - 1;
        c.iFreeAfter += k - 1;
        for (int32_t j = c.iEnd; j < c.iEnd + k - 1; ++j) aTable[j] = TExtraRun{nullptr, 0};
    }
}

// Grows a run by copying it to a new place and never shrinks one. The copy is bytewise, so the
// items must be trivially copyable. On failure it returns null and the old run stays valid.
void* Reallocate(TExtraRun* aTable, uint8_t* aStorage, size_t aItemSize, TExtraInfoCounters& aCounters, void* aPtr,
                 int32_t aCount) {
    if (!aPtr) return Allocate(aTable, aStorage, aItemSize, aCounters, aCount);
    const int32_t n = aCount < 1 ? 1 : aCount;
    const int32_t i = FindRun(aTable, aCounters, aPtr);
    if (i < 0) {
        if (InStorage(aStorage, aItemSize, aPtr)) return nullptr;
        return SysRealloc(aPtr, size_t(n) * aItemSize);
    }
    const int32_t old = aTable[i].iCount;
    if (old >= n) return aPtr;
    // The new run is taken before the old one is released, so the two cannot overlap during the
    // copy. Allocate may shift table entries, so i is not used afterwards and Release searches by
    // pointer again.
    void* fresh = Allocate(aTable, aStorage, aItemSize, aCounters, n);
    if (!fresh) return nullptr;
    std::memcpy(fresh, aPtr, size_t(old) * aItemSize);
    Release(aTable, aStorage, aItemSize, aCounters, aPtr);
    return fresh;
}

} // namespace extrainfo
