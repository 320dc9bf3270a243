// The open list of the tests' reference searches: a binary heap written out,
// smallest first by the given order. The standard priority queue's layers of
// small calls cost more than a search's own steps in the unoptimised test
// code; with a total order the entries come out as the standard queue gave
// them.
#pragma once
#include <cstddef>
#include <vector>

namespace test {

template <class T, class TLess> class TOpenHeap {
public:
    bool Empty() const { return iEntries.empty(); }
    void Push(const T& aEntry) {
        iEntries.push_back(aEntry);
        T* e = iEntries.data();
        size_t i = iEntries.size() - 1;
        while (i > 0 && iLess(aEntry, e[(i - 1) / 2])) {
            e[i] = e[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        e[i] = aEntry;
    }
    T Pop() {
        T* e = iEntries.data();
        const T top = e[0];
        const T last = e[iEntries.size() - 1];
        iEntries.pop_back();
        const size_t n = iEntries.size();
        if (n == 0) return top;
        size_t i = 0;
        for (size_t child = 1; child < n; child = 2 * i + 1) {
            if (child + 1 < n && iLess(e[child + 1], e[child])) ++child;
            if (!iLess(e[child], last)) break;
            e[i] = e[child];
            i = child;
        }
        e[i] = last;
        return top;
    }

private:
    std::vector<T> iEntries;
    TLess iLess;
};

}  // namespace test
