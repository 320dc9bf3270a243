// The device's free memory as the block pool and the file caches see it.
//
// The caches grow on the heap only while enough memory stays free, and the
// pool takes blocks back from their owners when free memory runs low. The
// figure is the device's (CPDDevice::FreeMemory); tests install a source of
// their own so that memory pressure can be produced on demand.
#pragma once
#include <cstdint>

using TFreeMemorySource = int64_t (*)();

// Free bytes as the installed source reports them.
int64_t DeviceFreeMemory();
// Installs aSource (null puts the device's figure back).
void SetFreeMemorySource(TFreeMemorySource aSource);
