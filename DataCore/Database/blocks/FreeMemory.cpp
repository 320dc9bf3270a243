#include "DataCore/Database/blocks/FreeMemory.h"

#include "device/PDDevice.h"

namespace {

TFreeMemorySource gSource = nullptr;

} // namespace

int64_t DeviceFreeMemory() { return gSource ? gSource() : CPDDevice::Instance().FreeMemory(); }

void SetFreeMemorySource(TFreeMemorySource aSource) { gSource = aSource; }
