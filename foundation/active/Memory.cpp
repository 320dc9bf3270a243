/*
 * Wraps the C heap calls and lets a countdown shared by the three allocating functions turn a
 * chosen request into a null result.
 */
#include "foundation/active/Memory.h"

#include <cstdlib>
#include <cstring>

namespace {
int32_t gFailCountdown = 0;  // 0: off; n: the n-th next allocation fails
bool gFailAfter = false;
bool gFailing = false;       // set once the countdown hit with aAndAfter
int64_t gAllocations = 0;

bool ShouldFail() {
    ++gAllocations;
    if (gFailing) return true;
    // Armed with 3, the count goes 2, 1, 0 and the third request fails; later ones succeed unless
    // gFailing was set.
    if (gFailCountdown > 0 && --gFailCountdown == 0) {
        gFailing = gFailAfter;
        return true;
    }
    return false;
}
} // namespace

void* SysAlloc(size_t aSize) {
    if (ShouldFail()) return nullptr;
    // malloc(0) may return null, which callers would take for exhausted memory.
    return std::malloc(aSize ? aSize : 1);
}

void* SysAllocZ(size_t aSize) {
    if (ShouldFail()) return nullptr;
    return std::calloc(1, aSize ? aSize : 1);
}

void* SysRealloc(void* aPtr, size_t aSize) {
    if (ShouldFail()) return nullptr;
    return std::realloc(aPtr, aSize ? aSize : 1);
}

void SysFree(void* aPtr) { std::free(aPtr); }

void SetAllocFailure(int32_t aNth, bool aAndAfter) {
    gFailCountdown = aNth > 0 ? aNth : 0;
    gFailAfter = aAndAfter;
    gFailing = false;
}

int64_t AllocationCount() { return gAllocations; }
