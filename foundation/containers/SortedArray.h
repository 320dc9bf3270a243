// Arrays kept in order by a comparator.
//
// CSortedArray<T, C>               every item, in the comparator's order
// CBufferedSortedArray<T, C, S>    a short best-first list: a main part of a
//                                  fixed size and a few alternatives that stay
//                                  only while they are similar to the last
//                                  main entry (similarity S within a window)
//
// A comparator is a default-constructible type with
//     int32_t operator()(const T& a, const T& b) const  // < 0: a sorts first
// and a similator one with
//     D operator()(const T& a, const T& b) const        // signed distance
// Items are copied bit by bit, as in every array of the system.
#pragma once
#include <cstdint>
#include <utility>

#include "foundation/containers/Array.h"

// Orders by T's own operator<.
template <class T> struct CFullComparator {
    int32_t operator()(const T& aA, const T& aB) const { return aA < aB ? -1 : (aB < aA ? 1 : 0); }
};

// The distance of two items is their difference (T's operator-) as a D.
template <class T, class D> struct CSubstractionSimilator {
    D operator()(const T& aA, const T& aB) const { return D(aA - aB); }
};

template <class T, class C> class CSortedArray : public CSimpleArray<T> {
public:
    explicit CSortedArray(int32_t aGranularity = 16) : CSimpleArray<T>(aGranularity) {}

    // Where aItem would be inserted: before every item that does not sort
    // before it (so before equal items).
    int32_t InsertPosition(const T& aItem) const {
        int32_t lo = 0, hi = this->Count();
        while (lo < hi) {
            int32_t mid = (lo + hi) / 2;
            if (iCompare(this->At(mid), aItem) < 0) lo = mid + 1; else hi = mid;
        }
        return lo;
    }
    // 0 or -4; the item goes to its place in order.
    int32_t Insert(const T& aItem) { return this->InsertAt(InsertPosition(aItem), aItem); }
    // Index of an item that compares equal to aItem, or -1.
    int32_t FindIndex(const T& aItem) const {
        int32_t pos = InsertPosition(aItem);
        return pos < this->Count() && iCompare(this->At(pos), aItem) == 0 ? pos : -1;
    }
    void RemoveAt(int32_t aIndex) { this->DeleteRange(aIndex, 1); }

protected:
    C iCompare;
};

template <class T, class C, class S> class CBufferedSortedArray : public CSortedArray<T, C> {
public:
    using TDistance = decltype(std::declval<const S&>()(std::declval<const T&>(), std::declval<const T&>()));

    CBufferedSortedArray(int32_t aMainCapacity, int32_t aAlternativeCapacity, int32_t aGranularity,
                         TDistance aWindow)
        : CSortedArray<T, C>(aGranularity), iMainCapacity(aMainCapacity),
          iAlternativeCapacity(aAlternativeCapacity), iWindow(aWindow) {}

    int32_t MainCount() const { return iMainCount; }
    int32_t AlternativeCount() const { return iAlternativeCount; }

    // 1 when the item was taken, 0 when it was not wanted, -4 when the list
    // could not grow (it is then unchanged).
    int32_t Offer(const T& aItem) {
        int32_t pos = this->InsertPosition(aItem);
        if (pos < iMainCapacity) {
            if (iMainCount < iMainCapacity) {
                if (this->InsertAt(pos, aItem) != KErrNone) return KErrNoMemory;
                ++iMainCount;
                return 1;
            }
            bool full = iAlternativeCount >= iAlternativeCapacity;
            if (this->InsertAt(pos, aItem) != KErrNone) return KErrNoMemory;
            if (full) this->DeleteRange(this->Count() - 1, 1); else ++iAlternativeCount;
            DropDissimilarAlternatives();
            return 1;
        }
        if (iAlternativeCapacity <= 0 || iMainCount == 0 || pos >= iMainCapacity + iAlternativeCapacity ||
            !Similar(this->At(iMainCount - 1), aItem))
            return 0;
        bool full = iAlternativeCount >= iAlternativeCapacity;
        if (this->InsertAt(pos, aItem) != KErrNone) return KErrNoMemory;
        if (full) this->DeleteRange(this->Count() - 1, 1); else ++iAlternativeCount;
        return 1;
    }

    void Reset() {
        CSimpleArray<T>::Reset();
        iMainCount = iAlternativeCount = 0;
    }

private:
    bool Similar(const T& aA, const T& aB) const {
        TDistance d = iSimilarity(aA, aB);
        if (d < TDistance(0)) d = -d;
        return !(iWindow < d);
    }
    void DropDissimilarAlternatives() {
        for (int32_t k = iMainCount; k < this->Count(); ++k)
            if (!Similar(this->At(iMainCount - 1), this->At(k))) {
                this->DeleteRange(k, this->Count() - k);
                break;
            }
        iAlternativeCount = this->Count() - iMainCount;
    }

    int32_t iMainCapacity;
    int32_t iAlternativeCapacity;
    TDistance iWindow;
    int32_t iMainCount = 0;
    int32_t iAlternativeCount = 0;
    S iSimilarity;
};
