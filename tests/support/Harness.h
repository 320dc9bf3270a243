// Seams every test uses: virtual time and injected allocation failure.
#pragma once
#include <cstdint>

#include "foundation/active/Memory.h"
#include "platform/Clock.h"

namespace test {

// Installs a virtual clock for the lifetime of the object: time only moves
// when a test advances it or when something sleeps (the idle wait).
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(int64_t aStartMs = 1000) : iClock(aStartMs) { platform::SetClock(&iClock); }
    ~ScopedVirtualClock() { platform::SetClock(nullptr); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    platform::TVirtualClock* operator->() { return &iClock; }
    platform::TVirtualClock& Get() { return iClock; }
private:
    platform::TVirtualClock iClock;
};

// Makes the aNth allocation from now fail (and, with aAndAfter, all later
// ones) until the object goes out of scope.
class ScopedAllocFailure {
public:
    explicit ScopedAllocFailure(int32_t aNth, bool aAndAfter = false) { SetAllocFailure(aNth, aAndAfter); }
    ~ScopedAllocFailure() { SetAllocFailure(0); }
    ScopedAllocFailure(const ScopedAllocFailure&) = delete;
    ScopedAllocFailure& operator=(const ScopedAllocFailure&) = delete;
};

// Calls aStep with every allocation failing in turn (the 1st, the 2nd, ...)
// until a run completes without hitting the injected failure; returns the
// number of runs. aStep returns true when it saw the failure (-4).
template <class F> int32_t ForEachAllocationFailure(F&& aStep, int32_t aLimit = 10000) {
    int32_t n = 1;
    for (; n <= aLimit; ++n) {
        SetAllocFailure(n);
        bool failed = aStep();
        SetAllocFailure(0);
        if (!failed) break;
    }
    return n;
}

// The folder of the real reference data (maps, NMEA logs), read in place.
const char* SharedDataDir();

} // namespace test
