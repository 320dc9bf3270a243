/*
 * Routes free-memory queries through one replaceable function pointer shared by the whole process.
 */
#include "DataCore/Database/FreeMemory.h"

namespace {

TFreeMemorySource gSource = nullptr;

} // namespace

int64_t DeviceFreeMemory() { return gSource ? gSource() : KAssumedFreeMemory; }

void SetFreeMemorySource(TFreeMemorySource aSource) { gSource = aSource; }
