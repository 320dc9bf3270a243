// The progress line of a long compile: the pass, the share of it done and
// the time so far, drawn again in place on a terminal ("\r"), for users who
// wait on a large extract. Nothing is drawn when the stream is no terminal
// (logs and tests stay as they were), nor before the work has taken a few
// seconds.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace mapc {

class CProgressLine {
public:
    // Draws on aOut when aDraw holds, once aDelayMs have gone by, and again
    // every aEveryMs while the work lasts.
    CProgressLine(std::FILE* aOut, bool aDraw, int64_t aDelayMs = 3000, int64_t aEveryMs = 250);
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // Whether the stream is a terminal.
    static bool IsTerminal(std::FILE* aStream);

    // A new pass, its share unknown until Share gives it.
    void Pass(const char* aName);
    // The share of the pass done, 0 to 1; any thread may give it.
    void Share(double aDone);
    // Ends the line (a line end after what was drawn); nothing is drawn after.
    void End();

    // The line as it would be drawn now ("mapc: reading: 42% (3.1 s)").
    std::string Text() const;

private:
    void Run();
    void Draw();

    std::FILE* iOut;
    const bool iDraw;
    const int64_t iDelayMs, iEveryMs;
    const int64_t iStartMs;
    mutable std::mutex iMutex;
    std::condition_variable iWake;
    std::string iPass;
    std::atomic<int32_t> iPerMille{-1};  // -1 not known
    bool iEnded = false;
    bool iDrawn = false;
    size_t iLastWidth = 0;
    std::thread iTicker;
};

} // namespace mapc
