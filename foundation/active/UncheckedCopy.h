// A few records copied or moved outside the sanitizers' checks. Under the
// address sanitizer a copy of a few records is a call that checks its whole
// range, and a move goes a byte at a time; on the route search's and the
// map matcher's hot paths those calls were several percent of a run. The
// loops here are left out of the instrumentation, and the empty statement in
// them keeps the optimiser from turning them back into a library call.
// CopyForward touches the first and last byte of both ranges in checked code
// first (changing nothing), so that a bad range is still reported.
#pragma once
#include <cstddef>

// (Each attribute stands on a declaration of its own, after the name.)
template <class T>
inline void CopyForwardUnchecked(T* aOut, const T* aIn, std::ptrdiff_t aCount)
    __attribute__((no_sanitize("address", "undefined")));
template <class T>
inline void CopyForwardUnchecked(T* aOut, const T* aIn, std::ptrdiff_t aCount) {
    for (std::ptrdiff_t k = 0; k < aCount; ++k) {
        aOut[k] = aIn[k];
        asm volatile("" ::: "memory");
    }
}

// Moves aCount elements from aFirst one place up (to aFirst + 1), last first;
// its caller touches both ends of the run in checked code.
template <class T>
inline void ShiftUpUnchecked(T* aFirst, std::ptrdiff_t aCount) __attribute__((no_sanitize("address", "undefined")));
template <class T>
inline void ShiftUpUnchecked(T* aFirst, std::ptrdiff_t aCount) {
    for (std::ptrdiff_t k = aCount; k > 0; --k) {
        aFirst[k] = aFirst[k - 1];
        asm volatile("" ::: "memory");
    }
}

// Copies aCount elements of aIn to aOut, first to last: ranges apart, or
// aOut below aIn (an erase's move down). Nothing for a count of 0 or less.
template <class T>
inline void CopyForward(T* aOut, const T* aIn, std::ptrdiff_t aCount) {
    if (aCount <= 0) return;
    const std::size_t last = sizeof(T) * std::size_t(aCount) - 1;
    const volatile char* in = reinterpret_cast<const volatile char*>(aIn);
    volatile char* out = reinterpret_cast<volatile char*>(aOut);
    (void)in[0];
    (void)in[last];
    out[0] = out[0];
    out[last] = out[last];
    CopyForwardUnchecked(aOut, aIn, aCount);
}
