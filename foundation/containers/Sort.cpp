#include "foundation/containers/Sort.h"

#include <cstddef>
#include <cstring>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KFramePivotBytes = 20;
// One pending partition per halving: 31 suffice for any 32-bit count.
constexpr int32_t KStackDepth = 32;

void SwapItems(uint8_t* aA, uint8_t* aB, int32_t aSize) {
    if (aA == aB) return;
    uint8_t chunk[64];
    while (aSize > 0) {
        int32_t n = aSize < int32_t(sizeof(chunk)) ? aSize : int32_t(sizeof(chunk));
        std::memcpy(chunk, aA, size_t(n));
        std::memcpy(aA, aB, size_t(n));
        std::memcpy(aB, chunk, size_t(n));
        aA += n;
        aB += n;
        aSize -= n;
    }
}

struct TSorter {
    uint8_t* iBase;
    int32_t iCount;
    int32_t iSize;
    TSortCompareWithContext iCompare;
    void* iContext;
    uint8_t* iTemp;  // one item; null when no block could be had

    int32_t Compare(const uint8_t* aA, const uint8_t* aB) const { return iCompare(aA, aB, iContext); }
    uint8_t* Item(int32_t aIndex) const { return iBase + ptrdiff_t(aIndex) * iSize; }

    void Partitions();
    void FinalPass();
};

void TSorter::Partitions() {
    struct TRange { uint8_t* iLo; uint8_t* iHi; };
    TRange stack[KStackDepth];
    int32_t depth = 0;
    const ptrdiff_t size = iSize;
    const ptrdiff_t smallSpan = 4 * size;  // five items or fewer: the final pass sorts them
    uint8_t* lo = iBase;
    uint8_t* hi = Item(iCount - 1);
    for (;;) {
        uint8_t* mid = lo + ((hi - lo) / size / 2) * size;
        SwapItems(mid, lo, iSize);
        if (Compare(hi, mid) < 0) SwapItems(mid, hi, iSize);
        if (Compare(mid, lo) < 0) SwapItems(mid, lo, iSize);
        std::memcpy(iTemp, mid, size_t(iSize));

        uint8_t* i = lo + size;
        uint8_t* j = hi - size;
        do {
            while (i < hi && Compare(i, iTemp) < 0) i += size;
            while (j > lo && Compare(iTemp, j) < 0) j -= size;
            if (i < j) {
                SwapItems(i, j, iSize);
                i += size;
                j -= size;
            } else if (i == j) {
                i += size;
                j -= size;
                break;
            }
        } while (i <= j);

        bool leftBig = j - lo > smallSpan;
        bool rightBig = hi - i > smallSpan;
        if (leftBig && rightBig) {
            bool leftLarger = j - lo > hi - i;
            if (depth < KStackDepth) {
                stack[depth++] = leftLarger ? TRange{lo, j} : TRange{i, hi};
            }  // else: left unsorted for the final pass, which still sorts it
            if (leftLarger) lo = i; else hi = j;
        } else if (leftBig) {
            hi = j;
        } else if (rightBig) {
            lo = i;
        } else if (depth > 0) {
            --depth;
            lo = stack[depth].iLo;
            hi = stack[depth].iHi;
        } else {
            break;
        }
    }
}

// Straight insertion. The smallest of the first five items goes to the front
// first, so that after the partitioning (which leaves the smallest item in
// the first run) the backward scans stop there; the scans are bounded all the
// same, so that a comparison that is not a proper order cannot lead them out
// of the array.
void TSorter::FinalPass() {
    int32_t first = iCount < 5 ? iCount : 5;
    int32_t smallest = 0;
    for (int32_t k = 1; k < first; ++k)
        if (Compare(Item(k), Item(smallest)) < 0) smallest = k;
    SwapItems(Item(0), Item(smallest), iSize);

    for (int32_t k = 2; k < iCount; ++k) {
        int32_t j = k - 1;
        while (j >= 0 && Compare(Item(k), Item(j)) < 0) --j;
        int32_t to = j + 1;
        if (to == k) continue;
        if (iTemp) {
            std::memcpy(iTemp, Item(k), size_t(iSize));
            std::memmove(Item(to + 1), Item(to), size_t(k - to) * size_t(iSize));
            std::memcpy(Item(to), iTemp, size_t(iSize));
        } else {
            for (int32_t m = k; m > to; --m) SwapItems(Item(m - 1), Item(m), iSize);
        }
    }
}

struct TPlainCompare {
    TSortCompare iCompare;
};

int32_t CallPlain(const void* aA, const void* aB, void* aContext) {
    return static_cast<TPlainCompare*>(aContext)->iCompare(aA, aB);
}

} // namespace

void SortItemsWithContext(void* aBase, int32_t aCount, int32_t aItemSize,
                          TSortCompareWithContext aCompare, void* aContext) {
    if (aCount <= 1 || aItemSize <= 0 || !aBase) return;
    alignas(8) uint8_t framePivot[KFramePivotBytes];
    uint8_t* temp = framePivot;
    if (aItemSize > KFramePivotBytes) temp = static_cast<uint8_t*>(SysAlloc(size_t(aItemSize)));

    TSorter sorter{static_cast<uint8_t*>(aBase), aCount, aItemSize, aCompare, aContext, temp};
    // Without a pivot block the insertion pass alone still sorts, slowly.
    if (aCount > 4 && temp) sorter.Partitions();
    sorter.FinalPass();

    if (temp != framePivot) SysFree(temp);
}

void SortItems(void* aBase, int32_t aCount, int32_t aItemSize, TSortCompare aCompare) {
    TPlainCompare plain{aCompare};
    SortItemsWithContext(aBase, aCount, aItemSize, CallPlain, &plain);
}
