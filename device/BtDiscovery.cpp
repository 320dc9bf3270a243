#include "device/BtDiscovery.h"

namespace {
CNullBtDeviceDiscovery gNullDiscovery;
MBtDeviceDiscovery* gDiscovery = nullptr;
} // namespace

void CNullBtDeviceDiscovery::Start(int32_t) {
    if (!iCallback) return;
    iCallback->OnDevicesFound(nullptr, 0);
    iCallback->OnDiscoveryFinished();
}

MBtDeviceDiscovery& BtDeviceDiscovery() { return gDiscovery ? *gDiscovery : gNullDiscovery; }

void SetBtDeviceDiscovery(MBtDeviceDiscovery* aDiscovery) { gDiscovery = aDiscovery; }
