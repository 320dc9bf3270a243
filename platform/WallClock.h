// The operating system's calendar clock: UTC seconds since 1970-01-01. Like
// the millisecond clock it can be replaced, so that tests can set the date the
// system believes the operating system reports.
#pragma once
#include <cstdint>

namespace platform {

class IWallClock {
public:
    virtual ~IWallClock() = default;
    // UTC seconds since 1970-01-01 00:00:00 (no leap seconds).
    virtual int64_t UtcSeconds() = 0;
};

// The wall clock in force: the C library's time() unless SetWallClock
// installed another.
IWallClock& WallClock();
// Installs aClock (not owned); null puts the real one back.
void SetWallClock(IWallClock* aClock);

// A wall clock that reads whatever the test set.
class TFixedWallClock : public IWallClock {
public:
    explicit TFixedWallClock(int64_t aSeconds = 0) : iSeconds(aSeconds) {}
    int64_t UtcSeconds() override { return iSeconds; }
    int64_t iSeconds;
};

} // namespace platform
