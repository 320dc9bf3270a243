// The clock traffic measures its ages and gaps by (the last update, the
// gap between route-traffic messages, the re-plan checks): the process
// clock, unless a test sets a clock of its own to run them on virtual time.
// The 100 ms budgets of the update steps keep to the process clock.
#pragma once
#include <cstdint>

using TTrafficClock = int64_t (*)();
// Milliseconds.
int64_t TrafficTickMs();
// Null gives the process clock back.
void SetTrafficClock(TTrafficClock aClock);
