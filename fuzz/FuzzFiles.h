// What the file-reading fuzz targets share: writing an input to a file and
// damaging a valid file by the input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

inline bool WriteFile(const std::string& aPath, const uint8_t* aData, size_t aSize) {
    std::FILE* f = std::fopen(aPath.c_str(), "wb");
    if (!f) return false;
    if (aSize) std::fwrite(aData, 1, aSize, f);
    std::fclose(f);
    return true;
}

inline bool WriteFile(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    return WriteFile(aPath, aBytes.data(), aBytes.size());
}

// (position low, position high, value) triples of the input after its
// first byte are XORed into the file; the first byte cuts the file when its
// top bit is set.
inline std::vector<uint8_t> Damaged(std::vector<uint8_t> aFile, const uint8_t* aData, size_t aSize) {
    if (aFile.empty()) return aFile;
    for (size_t i = 1; i + 2 < aSize; i += 3) {
        const size_t at = (size_t(aData[i]) | size_t(aData[i + 1]) << 8) % aFile.size();
        aFile[at] ^= aData[i + 2];
    }
    if (aSize > 0 && (aData[0] & 0x80)) aFile.resize(aFile.size() * (aData[0] & 0x7F) / 128);
    return aFile;
}

} // namespace fuzz
