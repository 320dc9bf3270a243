// What the Bluetooth screens take from outside: a pushed file's name (from
// the other device), the names of found devices (from the radio) and a
// headset PIN file (from the data folder).
// fuzz-runs: 4000
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "screens/phone/bluetooth/ReceivedFileInstaller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // The name: only a last path part without separators is kept.
    Tbuf<512> name;
    name.CopyBytes(aData, int32_t(aSize < 500 ? aSize : 500));
    Tbuf<512> safe;
    CReceivedFileInstaller::SafeName(name, safe);
    for (int32_t i = 0; i < safe.ByteLength(); ++i) {
        const uint8_t c = safe.Ptr()[i];
        if (c == '/' || c == '\\' || c < 32) __builtin_trap();
    }
    (void)CReceivedFileInstaller::AcceptedType(name);

    // The bytes as found devices' records, tidied: every name stays
    // terminated within its field.
    const size_t count = aSize / sizeof(bluetooth_interface::TPhoneDiscoveryRec);
    std::vector<bluetooth_interface::TPhoneDiscoveryRec> records(count < 40 ? count : 40);
    for (size_t i = 0; i < records.size(); ++i) {
        std::memcpy(&records[i], aData + i * sizeof records[i], sizeof records[i]);
        records[i].iName[sizeof records[i].iName - 1] = 0;
    }
    TidyResultNames(records.data(), int32_t(records.size()), "Unnamed");
    for (const auto& record : records)
        if (strnlen(record.iName, sizeof record.iName) >= sizeof record.iName) __builtin_trap();

    // The bytes as a PIN file.
    const std::string path = fuzz::ScratchPath("pxhsinfo.txt");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(aData, 1, aSize, file);
    std::fclose(file);
    char pin[32] = {}, model[128] = {};
    Tbuf<512> osPath(path.c_str());
    (void)ReadHeadsetPinFile(osPath, pin, int32_t(sizeof pin), model, int32_t(sizeof model));
    if (strnlen(pin, sizeof pin) >= sizeof pin || strnlen(model, sizeof model) >= sizeof model) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
