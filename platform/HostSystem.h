// What the operating system tells about the machine and the running library.
#pragma once
#include <cstdint>

namespace platform {

// Physical memory available to new allocations, in bytes; -1 when unknown.
int64_t AvailablePhysicalMemory();
// The full path of the file this code was loaded from (the shared library,
// or the program it is linked into): its length, or 0 when it cannot be had
// or does not fit (aOut is then untouched).
int32_t OwnModulePath(char* aOut, int32_t aSize);
// The number of this process.
uint32_t CurrentProcessId();

} // namespace platform
