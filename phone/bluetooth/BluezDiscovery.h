// The device-discovery back-end over the system's Bluetooth service on the
// message bus: a search runs the adapter's discovery for a search window
// and lists the devices the service knows; a service search pairs with the
// device (offering the PIN) and reads the services it offers. The service
// names services by class but gives no channel numbers: the records carry
// channel -1, and the link transport reaches such a device as its
// "<address>_any" entry names it.
#pragma once
#include <cstdint>

#include "phone/bluetooth/DeviceDiscovery.h"

namespace platform {
class CBluezClient;
}

namespace bluetooth_interface {

class CBluezDeviceDiscovery : public CDeviceDiscovery {
public:
    static constexpr int32_t KDefaultWindowMs = 10000;

    // Null when the bus has no Bluetooth service with an adapter.
    static CBluezDeviceDiscovery* New(const char* aBusAddress);
    ~CBluezDeviceDiscovery() override;

    int32_t StartSearch() override;
    int32_t PollSearch(int32_t aArgument) override;
    void StopSearch() override;
    int32_t PinServiceSearch(int32_t, int32_t) override { return 0; }
    int32_t StartServiceSearch(const TPhoneDiscoveryRec& aTarget, IDeviceInfo* aInfo) override;
    int32_t PollServiceSearch(int32_t aArgument) override;
    void CancelServiceSearch() override;

    // How long a search runs (milliseconds of the process clock).
    void SetSearchWindowMs(int32_t aMs) { iWindowMs = aMs; }
    platform::CBluezClient& Client() { return *iClient; }

private:
    CBluezDeviceDiscovery() = default;
    void ListDevices();

    platform::CBluezClient* iClient = nullptr;  // owned
    int32_t iWindowMs = KDefaultWindowMs;
    bool iSearching = false;
    int64_t iSearchStart = 0;
    bool iServiceRunning = false;
    TPhoneDiscoveryRec iServiceTarget{};
    IDeviceInfo* iServiceInfo = nullptr;
};

} // namespace bluetooth_interface
