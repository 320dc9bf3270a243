/*
 * Keeps one replaceable clock pointer for the process, which starts at the real monotonic clock
 * and is never null.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

class TRealClock : public IClock {
public:
    int64_t NowMs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void SleepMs(int32_t aMs) override {
        if (aMs <= 0) return;
        timespec req{aMs / 1000, long(aMs % 1000) * 1000000L};
        // nanosleep writes the unslept rest back into req, so a signal continues the wait instead
        // of restarting it.
        while (nanosleep(&req, &req) != 0 && errno == EINTR) {}
    }
};

TRealClock gRealClock;
IClock* gClock = &gRealClock;

} // namespace

IClock& Clock() { return *gClock; }
void SetClock(IClock* aClock) { gClock = aClock ? aClock : &gRealClock; }

} // namespace platform
