// A millisecond stop-watch on the process tick, used for time-outs.
#pragma once
#include <cstdint>

class TStopWatch {
public:
    enum EState : int32_t { EStopped = 0, ERunning = 1, EPaused = 2 };

    void Start() { StartWithOffset(0); }
    // A positive offset holds the reading at 0 for that long; a negative one
    // adds to it.
    void StartWithOffset(int64_t aOffsetMs);
    void Pause();
    void Stop() { iState = EStopped; }
    int32_t IsRunning() const { return iState != EStopped; }  // paused counts as running
    // 0 when stopped; a tick earlier than the start reads as a whole day.
    uint32_t ElapsedMs() const;
    uint32_t ElapsedSeconds() const { return ElapsedMs() / 1000; }

    int64_t iStartTick = 0;
    int64_t iPauseTick = 0;
    int64_t iOffset = 0;
    int32_t iState = EStopped;
};
