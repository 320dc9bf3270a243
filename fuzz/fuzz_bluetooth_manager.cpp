// The Bluetooth manager's device search and pairing on the devices a
// discovery script names (the back-end's records are what the radio
// reports): every device found is listed within the table's bounds, and
// the phone manager pairs the first ones, on a clock of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "phone/bluetooth/BluetoothManager.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "platform/Clock.h"
#include "tools/phonecli/PhoneCliHost.h"

namespace {

// One object takes both kinds of callback. The counters only grow, so a waiting loop compares them
// with an earlier value instead of resetting them.
struct TResults : bluetooth_interface::IBtDeviceDiscoveryCallback, bluetooth_interface::IBtPhoneManagerCallback {
    void OnDevicesFound(bluetooth_interface::IBtDiscoveredDevice** aDevices, int aCount) override {
        if (aCount < 0 || aCount > bluetooth_interface::CBtDeviceDiscovery::KMaxDevices) std::abort();
        for (int i = 0; i < aCount; ++i) {
            if (std::strlen(aDevices[i]->Name()) > 63) std::abort();
        }
    }
    void OnDiscoveryFinished() override { ++iFinished; }
    void OnConnectResult(int32_t) override { ++iResults; }
    int iFinished = 0, iResults = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using namespace bluetooth_interface;
    const std::string script(reinterpret_cast<const char*>(aData), aSize);
    platform::TVirtualClock clock;
    // The clock is set before the host and manager exist, and the inner block destroys both before
    // the clock is taken away again.
    platform::SetClock(&clock);
    {
        phonecli::TPhoneCliHost host;
        host.iFeatures.insert(CBluetoothManager::KFeaturePhoneManagement);
        // The script is captured by reference, which holds because it is declared outside the
        // block and outlives the manager.
        CBluetoothManager manager(&host, nullptr, [&script] {
            return static_cast<CDeviceDiscovery*>(CScriptedDeviceDiscovery::NewFromText(script.data(), int32_t(script.size())));
        });
        if (manager.Start() == 0 && manager.DeviceDiscovery()) {
            TResults results;
            CBtDeviceDiscovery& search = *manager.DeviceDiscovery();
            search.SetCallback(&results);
            search.StartDiscovery(IBtDeviceDiscovery::KAllDevices);
            // Time moves only here, 2500 per turn, so a search that never finishes is given up
            // after 300 turns, at 750000.
            for (int i = 0; i < 300 && results.iFinished == 0; ++i) {
                manager.RunL();
                clock.Advance(2500);
            }
            // The callbacks are removed before results goes out of scope, since the manager
            // outlives it.
            search.RemoveCallback(&results);
            CBtPhoneManager& phones = *manager.PhoneManager();
            phones.SetCallback(&results);
            for (int32_t d = 0; d < search.Count() && d < 4; ++d) {
                // Taken before Connect, so a result reported during that call already ends the
                // wait. The wait also ends when the state leaves discovering, or after 400 turns.
                const int before = results.iResults;
                phones.Connect(search.Device(d));
                for (int i = 0; i < 400 && results.iResults == before && phones.State() == CBtPhoneManager::KStateDiscovering; ++i) {
                    manager.RunL();
                    clock.Advance(500);
                }
                // Runs whatever ended the wait, so an attempt cut off by the turn limit is
                // cancelled before the next device is tried.
                phones.CancelConnect();
            }
            phones.RemoveCallback();
        }
    }
    platform::SetClock(nullptr);
    return 0;
}
