/*
 * Redraws one status line in place from a background thread while the compile runs. The working
 * side only stores the pass and its share; the ticker thread sleeps on a condition variable and at
 * each tick formats that state over the last line. End sets a flag, wakes the ticker and joins it,
 * so that a pending wait stops at once.
 */
#include "tools/mapc/Progress.h"

#include <unistd.h>

#include <chrono>

#include "foundation/active/Active.h"

namespace mapc {

CProgressLine::CProgressLine(std::FILE* aOut, bool aDraw, int64_t aDelayMs, int64_t aEveryMs)
    : iOut(aOut), iDraw(aDraw && aOut), iDelayMs(aDelayMs), iEveryMs(aEveryMs > 0 ? aEveryMs : 1),
      iStartMs(TickCountMs()) {
    if (iDraw) iTicker = std::thread([this] { Run(); });
}

CProgressLine::~CProgressLine() { End(); }

bool CProgressLine::IsTerminal(std::FILE* aStream) { return aStream && isatty(fileno(aStream)) == 1; }

void CProgressLine::Pass(const char* aName) {
    std::lock_guard<std::mutex> lock(iMutex);
    iPass = aName;
    iPerMille = -1;
}

void CProgressLine::Share(double aDone) {
    const double clamped = aDone < 0 ? 0 : aDone > 1 ? 1 : aDone;
    // Thousandths in an atomic, so that giving the share takes no lock: 0.4275 is stored as 427
    // and drawn as 42%.
    iPerMille = int32_t(clamped * 1000);
}

std::string CProgressLine::Text() const {
    std::string pass;
    {
        std::lock_guard<std::mutex> lock(iMutex);
        pass = iPass;
    }
    char text[160];
    const double seconds = double(TickCountMs() - iStartMs) / 1000.0;
    const int32_t perMille = iPerMille;
    if (perMille >= 0)
        std::snprintf(text, sizeof text, "mapc: %s: %d%% (%.1f s)", pass.c_str(), int(perMille / 10), seconds);
    else
        std::snprintf(text, sizeof text, "mapc: %s (%.1f s)", pass.c_str(), seconds);
    return text;
}

void CProgressLine::Draw() {
    // Called with iMutex not held: Text takes it.
    std::string line = Text();
    std::lock_guard<std::mutex> lock(iMutex);
    // End may have set the flag since Run last looked; such a late tick must not draw.
    if (iEnded) return;
    const size_t width = line.size();
    if (width < iLastWidth) line.append(iLastWidth - width, ' ');  // clear what the last line left
    iLastWidth = width;
    std::fprintf(iOut, "\r%s", line.c_str());
    std::fflush(iOut);
    iDrawn = true;
}

void CProgressLine::Run() {
    std::unique_lock<std::mutex> lock(iMutex);
    const auto start = std::chrono::steady_clock::now();
    if (iWake.wait_until(lock, start + std::chrono::milliseconds(iDelayMs), [this] { return iEnded; })) return;
    for (;;) {
        // Draw takes the mutex itself, twice, and it is not recursive: holding it here would
        // deadlock.
        lock.unlock();
        Draw();
        lock.lock();
        if (iWake.wait_for(lock, std::chrono::milliseconds(iEveryMs), [this] { return iEnded; })) return;
    }
}

void CProgressLine::End() {
    {
        std::lock_guard<std::mutex> lock(iMutex);
        if (iEnded) return;
        iEnded = true;
    }
    iWake.notify_all();
    // Joined with the mutex released, since the ticker needs it to wake and return. After the join
    // iDrawn can be read without it.
    if (iTicker.joinable()) iTicker.join();
    if (iDrawn) {
        std::fputc('\n', iOut);
        std::fflush(iOut);
    }
}

} // namespace mapc
