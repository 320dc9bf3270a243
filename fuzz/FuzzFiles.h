// What the file-reading fuzz targets share: writing an input to a file,
// damaging a valid file by the input, and an input for the serial stream's
// reader.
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

// The input in a block of exactly its size (so that a read past the end
// is caught), with the serial stream's header in front of it when the
// first byte is odd: most random inputs would fail at the header.
struct TStreamInput {
    TStreamInput(const uint8_t* aData, size_t aSize) {
        static const uint8_t KHeader[] = {0x04, 0x00, 0xDD, 0x0F, 0x00, 0x00, 0xBF, 0xB5, 0xFA,
                                          0xA0, 0x09, 0x68, 0xD7, 0x12, 0x08, 0x26, 0x25};
        std::vector<uint8_t> bytes;
        if (aSize > 0 && (aData[0] & 1)) bytes.assign(KHeader, KHeader + sizeof KHeader);
        bytes.insert(bytes.end(), aData, aData + aSize);
        iSize = int32_t(bytes.size());
        iData = new uint8_t[bytes.empty() ? 1 : bytes.size()];
        for (size_t i = 0; i < bytes.size(); ++i) iData[i] = bytes[i];
    }
    ~TStreamInput() { delete[] iData; }
    TStreamInput(const TStreamInput&) = delete;
    TStreamInput& operator=(const TStreamInput&) = delete;
    uint8_t* iData;
    int32_t iSize;
};

} // namespace fuzz
