// The system's allocator. It never throws: a failed allocation returns null
// and the caller returns -4 or leaves with -4. Every heap block of the system
// goes through here, which is also where tests inject allocation failures.
#pragma once
#include <cstddef>
#include <cstdint>

void* SysAlloc(size_t aSize);            // uninitialised; null when out of memory
void* SysAllocZ(size_t aSize);           // zero-filled; null when out of memory
void* SysRealloc(void* aPtr, size_t aSize);  // null on failure, aPtr then untouched
void SysFree(void* aPtr);                // accepts null

// Test seam: make the aNth allocation from now fail (1 = the next one).
// With aAndAfter set, every allocation from that one on fails too.
// 0 switches injection off.
void SetAllocFailure(int32_t aNth, bool aAndAfter = false);
// Allocations attempted since the process started (failed ones included).
int64_t AllocationCount();
