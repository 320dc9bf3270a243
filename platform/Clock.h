// The platform's time source: a monotonic millisecond clock and a way to give
// the thread back to the operating system for a while. Both can be replaced,
// so that tests and the headless host run on virtual time.
#pragma once
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds since an arbitrary start; never goes back.
    virtual int64_t NowMs() = 0;
    // Blocks (or, for a virtual clock, advances time) for aMs milliseconds.
    virtual void SleepMs(int32_t aMs) = 0;
};

// The clock in force: the real one unless SetClock installed another.
IClock& Clock();
// Installs aClock (not owned); null puts the real clock back.
void SetClock(IClock* aClock);

// A clock that only moves when told to: SleepMs advances it by the wait,
// Advance by any amount. Starts at aStartMs.
class TVirtualClock : public IClock {
public:
    explicit TVirtualClock(int64_t aStartMs = 1000) : iNow(aStartMs) {}
    int64_t NowMs() override { return iNow; }
    void SleepMs(int32_t aMs) override {
        ++iSleeps;
        if (aMs > 0) { iSlept += aMs; iNow += aMs; }
    }
    void Advance(int64_t aMs) { iNow += aMs; }
    void Set(int64_t aMs) { iNow = aMs; }
    int64_t iNow;
    int64_t iSlept = 0;   // total milliseconds asked for by SleepMs
    int32_t iSleeps = 0;  // number of SleepMs calls
};

} // namespace platform
