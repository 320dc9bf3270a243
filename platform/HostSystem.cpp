/*
 * Reads three facts from the system: available memory from /proc/meminfo, the path of the loaded
 * file through dladdr, and the process number. Only the memory figure is kept between calls, in
 * two atomics that threads share without a lock. Threads that find it stale at the same moment may
 * each read the file again.
 */
#include "platform/HostSystem.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

int64_t ReadAvailablePhysicalMemory() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return -1;
    char line[128];
    long long kb = -1;
    while (std::fgets(line, sizeof(line), file))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    std::fclose(file);
    return kb < 0 ? -1 : int64_t(kb) * 1024;
}

}  // namespace

int64_t AvailablePhysicalMemory() {
    // The system's own figure takes the kernel tens of microseconds to make,
    // and callers ask several times per route search: a figure at most 20 ms
    // old serves them.
    static std::atomic<int64_t> figure{-1};
    // Stored after the figure and loaded before it, release to acquire, so a thread that sees the
    // time also sees the figure stored with it; 0 means no reading yet.
    static std::atomic<int64_t> takenAt{0};
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t at = takenAt.load(std::memory_order_acquire);
    if (at != 0 && now - at >= 0 && now - at < 20000) return figure.load(std::memory_order_relaxed);
    const int64_t bytes = ReadAvailablePhysicalMemory();
    figure.store(bytes, std::memory_order_relaxed);
    takenAt.store(now, std::memory_order_release);
    return bytes;
}

int32_t OwnModulePath(char* aOut, int32_t aSize) {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) || !info.dli_fname) return 0;
    const size_t length = std::strlen(info.dli_fname);
    // A path of 20 characters needs an aSize of 21, for its terminator.
    if (length == 0 || int64_t(length) >= aSize) return 0;
    std::memcpy(aOut, info.dli_fname, length + 1);
    return int32_t(length);
}

uint32_t CurrentProcessId() { return uint32_t(getpid()); }

} // namespace platform
