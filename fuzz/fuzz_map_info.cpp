// Map information reading. A valid map folder is written once by the map
// writer, with degenerate decoding tables among its own (one entry that
// costs no bits, 256 codes of equal length, codes up to 32 bits long) and
// every form of map text, and must open; each input damages it (triples of a
// file choice, a 16-bit position and a byte to XOR in, or a cut when the
// choice byte says so) and the folder is opened and closed.
// fuzz-runs: 3000
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/records/MapTables.h"
#include "fuzz/FuzzFiles.h"
#include "search/NameFinder.h"
#include "tools/mapwriter/HuffmanWriter.h"
#include "tools/mapwriter/MapInfoWriter.h"
#include "tools/mapwriter/ProfilesWriter.h"

namespace {

using TBytes = std::vector<uint8_t>;

void Put(const std::filesystem::path& aPath, const TBytes& aBytes) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

struct TBase {
    std::filesystem::path iFolder;
    TBytes iFiles[4];  // mapinfo.dat, map.meta, tables.dat, profiles.dat
};

int32_t Open(const TBase& aBase, const TBytes (&aFiles)[4]);

const TBase& Base() {
    static const TBase base = [] {
        TBase b;
        b.iFolder = fuzz::ScratchPath("map");
        std::filesystem::create_directories(b.iFolder);
        for (const char* name : {"cnode.dat", "cline.dat", "cname.dat"}) Put(b.iFolder / name, TBytes(64, 0));
        mapwriter::TMapInfoDesc desc;
        desc.iFeatures = 0xA6100101u;  // speeds with profiles, regions, restrictions, wide texts
        desc.iRegions = {{"MCO", "MC", "Monaco"}, {"FRA", "FR", "France"}};
        desc.iSpeedValueCount = 1;
        desc.iSpeedCoding = 3;
        desc.iSpeedBase = {2, 2, TBytes(8, 9)};
        desc.iTimeBase = {1, 1, {1, 2}};
        desc.iProfileCount = 1;
        // Under two-byte texts a text is UTF-16 ("Rue", "ə") or already in
        // the two-byte form (">>" and "A!").
        desc.iMapTexts[0] = std::string("R\0u\0e\0", 6);
        desc.iWideTexts[0] = true;
        desc.iMapTexts[1] = std::string("\x59\x02", 2);
        desc.iWideTexts[1] = true;
        desc.iMapTexts[2] = ">>A!";
        using mapwriter::THuffmanCode;
        std::vector<std::pair<uint32_t, int>> equal, longest;
        for (uint32_t s = 0; s < 256; ++s) equal.emplace_back(s, 8);
        for (int length = 1; length <= 32; ++length) longest.emplace_back(uint32_t(length - 1), length);
        longest.emplace_back(1023, 32);
        desc.iHuffmanTables[ELineCountTable] = THuffmanCode::FromLengths({{0, 0}}).TableBytes();
        desc.iHuffmanTables[ESpeedTable] = THuffmanCode::FromLengths({{0xFFFFFFF0u, 0}}).TableBytes();
        desc.iHuffmanTables[EAddressTableA] = THuffmanCode::FromLengths(equal).TableBytes();
        desc.iHuffmanTables[ERoadNumberTextTable] = THuffmanCode::FromLengths(longest).TableBytes();
        desc.iHuffmanTables[ETimeSpeedTable] = THuffmanCode::FromLengths(longest).TableBytes();
        desc.iTables.iMapRect[2] = desc.iTables.iMapRect[3] = 100;
        desc.iTables.iCellData = TBytes(8, 1);
        mapwriter::TCountryEntry country{"MCO", 18, 1, {}};
        country.iCities.push_back(mapwriter::TCityEntry{1, 10, 10, 100, -1, 1});
        desc.iTables.iCountries = {country};
        const mapwriter::TMapInfoFiles files = mapwriter::WriteMapInfo(desc);
        b.iFiles[0] = files.iMapInfo;
        b.iFiles[1] = files.iMeta;
        b.iFiles[2] = files.iTables;
        b.iFiles[3] = mapwriter::WriteProfiles({TBytes(24, 40)}, 3600);
        // The undamaged folder opens, or the steps after the failing one
        // would never be reached.
        fuzz::ExpectBase(Open(b, b.iFiles) == 0, "map folder");
        return b;
    }();
    return base;
}

// Writes the four files into the base folder and opens it: the result of the
// open.
int32_t Open(const TBase& aBase, const TBytes (&aFiles)[4]) {
    const TBytes* files = aFiles;
    Put(aBase.iFolder / "mapinfo.dat", files[0]);
    Put(aBase.iFolder / "map.meta", files[1]);
    Put(aBase.iFolder / "tables.dat", files[2]);
    Put(aBase.iFolder / "profiles.dat", files[3]);
    fuzz::MakeFolderFresh(aBase.iFolder.string());

    SetFreeMemorySource([]() -> int64_t { return 16 << 20; });
    CMemBlockPool pool;
    if (pool.Init() != 0) return KErrNoMemory;
    InstallNameSearchPlaces();
    CData data(nullptr, &pool, nullptr, 0);
    Tbuf<MaxPathLength> path;
    path.CopyZ((aBase.iFolder.string() + "/").c_str());
    const int32_t result = data.Open(path, 300, 0, 0, Tbuf<8>(""));
    if (result == 0) {
        data.ShrinkCaches();
        data.ReleaseCaches();
    }
    data.CloseMap();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const TBase& base = Base();
    TBytes files[4] = {base.iFiles[0], base.iFiles[1], base.iFiles[2], base.iFiles[3]};
    for (size_t i = 0; i + 4 <= aSize; i += 4) {
        TBytes& file = files[aData[i] & 3];
        if (file.empty()) continue;
        const size_t position = size_t(aData[i + 1] | aData[i + 2] << 8) % file.size();
        if (aData[i] & 0x80) file.resize(position);
        else file[position] ^= aData[i + 3];
    }
    Open(base, files);
    return 0;
}
