// Map information reading. A valid map folder is written once by the map
// writer; each input damages it (triples of a file choice, a 16-bit
// position and a byte to XOR in, or a cut when the choice byte says so) and
// the folder is opened and closed.
// fuzz-runs: 3000
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/FreeMemory.h"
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

const TBase& Base() {
    static const TBase base = [] {
        TBase b;
        std::random_device seed;
        b.iFolder = std::filesystem::temp_directory_path() / ("fuzz-mapinfo-" + std::to_string(seed()));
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
        desc.iMapTexts[0] = "Rue";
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
        return b;
    }();
    return base;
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
    Put(base.iFolder / "mapinfo.dat", files[0]);
    Put(base.iFolder / "map.meta", files[1]);
    Put(base.iFolder / "tables.dat", files[2]);
    Put(base.iFolder / "profiles.dat", files[3]);

    SetFreeMemorySource([]() -> int64_t { return 16 << 20; });
    CMemBlockPool pool;
    if (pool.Init() != 0) return 0;
    CData data(nullptr, &pool, nullptr, 0);
    Tbuf<MaxPathLength> path;
    path.CopyZ((base.iFolder.string() + "/").c_str());
    if (data.Open(path, 300, 0, 0, Tbuf<8>("")) == 0) {
        data.ShrinkCaches();
        data.ReleaseCaches();
    }
    data.CloseMap();
    return 0;
}
