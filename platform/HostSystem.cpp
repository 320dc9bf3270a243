#include "platform/HostSystem.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

int64_t AvailablePhysicalMemory() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return -1;
    char line[128];
    long long kb = -1;
    while (std::fgets(line, sizeof(line), file))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    std::fclose(file);
    return kb < 0 ? -1 : int64_t(kb) * 1024;
}

int32_t OwnModulePath(char* aOut, int32_t aSize) {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) || !info.dli_fname) return 0;
    const size_t length = std::strlen(info.dli_fname);
    if (length == 0 || int64_t(length) >= aSize) return 0;
    std::memcpy(aOut, info.dli_fname, length + 1);
    return int32_t(length);
}

uint32_t CurrentProcessId() { return uint32_t(getpid()); }

} // namespace platform
