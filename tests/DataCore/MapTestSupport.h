// Helpers of the map database tests: decoding tables from the map writer's
// bytes, files in a temporary folder and a fake free-memory figure.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "foundation/files/GameFile.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace test {

// Metres on the sphere between two points in degrees (haversine): lengths
// measured without the map's own distance model.
inline double HaversineMetres(double aLonA, double aLatA, double aLonB, double aLatB) {
    constexpr double KEarthRadius = 6371008.8;
    const double rad = M_PI / 180.0;
    const double dLat = (aLatB - aLatA) * rad, dLon = (aLonB - aLonA) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(aLatA * rad) * std::cos(aLatB * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * KEarthRadius * std::asin(std::sqrt(h));
}
// The same between two map points (1/100,000 degree).
inline double HaversineMetres(const TPoint& aA, const TPoint& aB) {
    return HaversineMetres(aA.x / 1e5, aA.y / 1e5, aB.x / 1e5, aB.y / 1e5);
}

// Stored text as UTF-8, whichever width it is kept in.
inline std::string Utf8(const Tdes& aText) {
    char buffer[2048];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string();
}

// The writer's table bytes compiled into a decoding table (null on failure).
inline THuffmanTable* CompileWritten(const mapwriter::THuffmanCode& aCode) {
    std::vector<uint8_t> bytes = aCode.TableBytes();
    bytes.resize(bytes.size() + 4);  // the padding the memory loader asks for
    TBitReader scratch;
    int32_t consumed = 0;
    return CompileAndFreeHuffmanTree(
        LoadHuffmanTableFromMemory(bytes.data(), int32_t(bytes.size()), &consumed, scratch));
}

// Owns a compiled table.
struct TTable {
    explicit TTable(THuffmanTable* aTable) : iTable(aTable) {}
    ~TTable() { FreeHuffmanTable(iTable); }
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;
    THuffmanTable* iTable;
};

// A file in a temporary folder, opened for reading (or update).
class TDataFile {
public:
    explicit TDataFile(const std::vector<uint8_t>& aBytes, bool aUpdate = false) {
        WriteBytes(iFolder.Os("data.bin"), std::string(aBytes.begin(), aBytes.end()));
        Tbuf<512> path(iFolder.Sys("data.bin").c_str());
        EXPECT_EQ(aUpdate ? iFile.OpenWrite(path, nullptr, true) : iFile.Open(path), 0);
    }
    RGameFile& File() { return iFile; }
    std::string Contents() {
        iFile.Flush();
        return ReadBytes(iFolder.Os("data.bin"));
    }
    std::string SysPath() const { return iFolder.Sys("data.bin"); }

private:
    TTempFolder iFolder;
    RGameFile iFile;
};

// Installs a free-memory figure for the lifetime of the object.
class ScopedFreeMemory {
public:
    explicit ScopedFreeMemory(int64_t aBytes) {
        Value() = aBytes;
        SetFreeMemorySource([] { return Value(); });
    }
    ~ScopedFreeMemory() { SetFreeMemorySource(nullptr); }
    ScopedFreeMemory(const ScopedFreeMemory&) = delete;
    ScopedFreeMemory& operator=(const ScopedFreeMemory&) = delete;
    void Set(int64_t aBytes) { Value() = aBytes; }

private:
    static int64_t& Value() {
        static int64_t value = 0;
        return value;
    }
};

} // namespace test
