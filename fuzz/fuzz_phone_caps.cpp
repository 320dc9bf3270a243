// The phone capability file as a damaged disk or a hand-edited copy hands
// it over: loaded (the built-in list stands in when it cannot be used),
// then asked for the phones its rows name and for others. Every load gives
// a table (empty for a header without rows), every answer is allowed or
// denied.
// fuzz-runs: 3000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "phone/caps/PhoneCaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("phncps.dat");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(aData, 1, aSize, f);
    std::fclose(f);
    bluetooth_interface::CPhoneCaps caps;
    Tbuf<512> name;
    name.CopyZ(path.c_str());
    // A file that cannot be used gives the built-in list; a header without
    // rows an empty table.
    (void)caps.Load(name);
    bluetooth_interface::TPhoneMakerModel phone = {};
    for (int32_t i = 0; i < caps.RowCount() && i < 64; ++i) {
        std::memcpy(phone.iMaker, caps.Row(i).iMaker, 64);
        std::memcpy(phone.iModel, caps.Row(i).iModel, 64);
        if (phone.iMaker[63] || phone.iModel[63]) std::abort();  // texts stay terminated
        for (int32_t mask : {1, 2, 4, 0x20, 0x80, -1}) {
            const int32_t answer = caps.IsCapable(phone, mask);
            if (answer != 0 && answer != 1) std::abort();
        }
    }
    std::snprintf(phone.iMaker, 64, "%s", "Unknown maker");
    std::snprintf(phone.iModel, 64, "%s", "Unknown model");
    (void)caps.IsCapable(phone, 2);
    return 0;
}
