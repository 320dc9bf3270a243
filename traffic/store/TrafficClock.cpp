#include "traffic/store/TrafficClock.h"

#include "foundation/active/Active.h"

namespace {
TTrafficClock gClock = nullptr;
}  // namespace

int64_t TrafficTickMs() { return gClock ? gClock() : TickCountMs(); }

void SetTrafficClock(TTrafficClock aClock) { gClock = aClock; }
