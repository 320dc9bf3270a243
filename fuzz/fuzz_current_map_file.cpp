// The current-map marker "CurrentMap.dat" in the base folder: a count and
// a device path, damaged by the input (or the input itself), read back as a
// folder below the base or the second path.
// fuzz-runs: 3000
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/CurrentMapFile.h"
#include "app/HostPaths.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"

namespace {

std::vector<uint8_t> Marker(const std::string& aText) {
    const uint32_t n = uint32_t(aText.size()) + 1;
    std::vector<uint8_t> bytes{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    bytes.insert(bytes.end(), aText.begin(), aText.end());
    bytes.push_back(0);
    return bytes;
}

// The folder read back, or "" when refused.
std::string Read() {
    char* folder = ReadCurrentMapFile();
    if (!folder) return "";
    std::string text(folder, strnlen(folder, 261));
    SysFree(folder);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string base = fuzz::ScratchFolder() + "/";
    static const std::string second = fuzz::ScratchFolder() + "/card/";
    static const std::string marker = base + "CurrentMap.dat";
    static const std::vector<uint8_t> valid = Marker("/mnt/movinand/maps/Monaco/");
    static const bool based = [] {
        SetBasePath(Tptr(base.c_str()));
        SetSecondPath(Tptr(second.c_str()));
        fuzz::WriteFile(marker, valid);
        fuzz::ExpectBase(Read().size() == second.size() + 12, "current-map marker");
        return true;
    }();
    (void)based;
    if (aSize > 0 && (aData[0] & 1)) fuzz::WriteFile(marker, aData + 1, aSize - 1);
    else fuzz::WriteFile(marker, fuzz::Damaged(valid, aData, aSize));
    // Half the runs without a second path, so that both roots lead somewhere.
    SetSecondPath(Tptr(aSize > 1 && (aData[1] & 1) ? "" : second.c_str()));
    Read();
    // What was read is written back and read again.
    if (char* folder = ReadCurrentMapFile()) {
        WriteCurrentMapFile(Tptr(folder));
        SysFree(folder);
        Read();
    }
    return 0;
}
