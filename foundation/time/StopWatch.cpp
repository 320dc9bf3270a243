/*
 * Measures milliseconds between ticks, frozen while paused and shifted by a starting offset.
 */
#include "foundation/time/StopWatch.h"

#include "foundation/active/Active.h"

void TStopWatch::StartWithOffset(int64_t aOffsetMs) {
    iState = ERunning;
    iOffset = aOffsetMs;
    iStartTick = TickCountMs();
}

void TStopWatch::Pause() {
    iState = EPaused;
    iPauseTick = TickCountMs();
}

uint32_t TStopWatch::ElapsedMs() const {
    if (iState == EStopped) return 0;
    const int64_t end = iState == EPaused ? iPauseTick : TickCountMs();
    // A tick behind the start counts as one full day, 24 hours in milliseconds.
    const int64_t elapsed = end < iStartTick ? 86400000 : end - iStartTick;
    // A negative offset adds time already spent: -5000 after 2000 ms gives 7000. A positive one is
    // a delay, reading 0 until it has passed.
    if (iOffset <= 0 || iOffset <= elapsed) return uint32_t(elapsed - iOffset);
    return 0;
}
