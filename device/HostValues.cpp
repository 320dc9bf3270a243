#include "device/HostValues.h"

namespace {

TFolderHostValues gNothingGiven;
MHostValues* gValues = nullptr;

} // namespace

MHostValues& HostValues() { return gValues ? *gValues : gNothingGiven; }
void SetHostValues(MHostValues* aValues) { gValues = aValues; }
