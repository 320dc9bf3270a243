// What the system's Bluetooth service says on the bus, as the client reads
// it: messages in the bus's wire form one after the other (the service's
// list of its objects, devices and adapters added and removed, properties
// changed), read into the client's adapter and device records. The kept
// inputs are messages the service's stand-in marshals.
#include <cstdint>
#include <memory>

#include "platform/Bluez.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    std::unique_ptr<platform::CBluezClient> client(platform::CBluezClient::NewUnconnected());
    if (!client) return 0;
    (void)client->ReadServiceMessages(aData, int32_t(aSize));
    // What was read is what the discovery back-end then looks at.
    for (const platform::TBluezDevice& device : client->Devices()) {
        (void)client->FindDevice(device.iAddress.c_str());
        for (uint16_t service : device.iServices) (void)service;
    }
    return 0;
}
