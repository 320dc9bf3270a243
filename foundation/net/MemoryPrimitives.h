// The global allocation primitives. Allocation never throws: it returns null
// when memory runs out, and the caller returns -4 or leaves with -4. Heap
// classes get the same from CBase's operator new; both go through the one
// system allocator (foundation/active/Memory.h), where tests inject failures.
// The random-number wrappers (Random, SeedRandom) are in
// foundation/time/Random.h.
#pragma once
#include <cstddef>

void* MemAlloc(size_t aSize);  // uninitialised; null when out of memory
void MemFree(void* aPtr);      // null allowed
