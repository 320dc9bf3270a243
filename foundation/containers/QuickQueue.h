// A ring of N items: head (the oldest entry), tail (the next free slot) and a
// count. Items are copied in and out by assignment.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

template <class T, int32_t N> class QuickQueue : public CBase {
    static_assert(N > 0, "a queue needs room");
public:
    QuickQueue() = default;

    int32_t Count() const { return iCount; }
    bool IsFull() const { return iCount == N; }
    static constexpr int32_t Size() { return N; }

    // False (nothing stored) when N items wait already.
    bool Push(const T& aItem) {
        if (iCount == N) return false;
        iItems[iTail] = aItem;
        iTail = (iTail + 1) % N;
        ++iCount;
        return true;
    }
    // Takes the oldest item; false when empty.
    bool Pop(T& aItem) {
        if (iCount == 0) return false;
        aItem = iItems[iHead];
        iHead = (iHead + 1) % N;
        --iCount;
        return true;
    }
    // The aIndex-th waiting item, 0 being the oldest (caller keeps it below Count).
    T& At(int32_t aIndex) { return iItems[(iHead + aIndex) % N]; }
    const T& At(int32_t aIndex) const { return iItems[(iHead + aIndex) % N]; }
    void Clear() { iHead = iTail = iCount = 0; }

protected:
    T iItems[N] = {};
    int32_t iHead = 0;
    int32_t iTail = 0;
    int32_t iCount = 0;
};
