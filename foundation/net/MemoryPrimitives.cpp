/*
 * Forwards to the system allocator; blocks from MemAlloc go back through MemFree.
 */
#include "foundation/net/MemoryPrimitives.h"

#include "foundation/active/Memory.h"

void* MemAlloc(size_t aSize) { return SysAlloc(aSize); }
void MemFree(void* aPtr) { SysFree(aPtr); }
