// The device's free memory as the block pool and the file caches see it.
//
// The caches grow on the heap only while enough memory stays free, and the
// pool takes blocks back from their owners when free memory runs low. The
// device layer installs its measurement here; tests install a fake so that
// memory pressure can be produced on demand.
#pragma once
#include <cstdint>

using TFreeMemorySource = int64_t (*)();

// Free bytes as the installed source reports them.
int64_t DeviceFreeMemory();
// Installs aSource (null puts the default back). The default reports
// KAssumedFreeMemory: plenty, so that nothing is held back before a device
// layer says otherwise.
void SetFreeMemorySource(TFreeMemorySource aSource);

constexpr int64_t KAssumedFreeMemory = 256 * 1024 * 1024;
