// A discovery script (the test and trial back-end's file) read, searched
// through and service-searched for every device it names.
#include <cstdint>
#include <memory>

#include "phone/bluetooth/ScriptedDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::unique_ptr<bluetooth_interface::CScriptedDeviceDiscovery> search(
        bluetooth_interface::CScriptedDeviceDiscovery::NewFromText(reinterpret_cast<const char*>(aData), int32_t(aSize)));
    if (!search) return 0;
    search->SetAllDevicesSearch(1);
    if (search->StartSearch() != 0) return 0;
    // The script's times are milliseconds of the process clock: a few
    // hundred polls see every device, whatever the search time.
    for (int i = 0; i < 200 && search->PollSearch(1) > 0; ++i) {
    }
    for (int32_t i = 0; i < search->ResultCount(); ++i) {
        bluetooth_interface::CDeviceInfo info;
        if (search->StartServiceSearch(search->Result(i), &info) == 0) (void)search->PollServiceSearch(1);
    }
    (void)search->SortResultsByName();
    if (search->ResultCount() > 0) (void)search->RemoveResultsNamed(search->Result(0).iName);
    return 0;
}
