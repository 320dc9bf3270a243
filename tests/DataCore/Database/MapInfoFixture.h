// A small map folder written by the map writer into a temporary folder: the
// map information ("mapinfo.dat", and from version 700 "<name>.meta" and
// "tables.dat"), placeholder record files, optional "profiles.dat" and the
// companion file.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/MapInfoWriter.h"
#include "tools/mapwriter/ProfilesWriter.h"

namespace test {

// A map around Monaco with one country and two cities.
inline mapwriter::TMapInfoDesc SmallMapDesc(int32_t aVersion = 780) {
    mapwriter::TMapInfoDesc desc;
    desc.iVersion = aVersion;
    if (aVersion < 700) desc.iFeatures = 0x00000001;
    if (aVersion < 500) desc.iFeatures = 0;
    if (aVersion < 710) desc.iBlockWords = {0, 64};  // one (start, length) pair
    const int32_t rect[4] = {740000, 4372000, 744000, 4376000};
    for (int32_t i = 0; i < 4; ++i) {
        desc.iTables.iMapRect[i] = rect[i];
        desc.iTables.iIndexHeader[14 + i] = rect[i];
    }
    for (int32_t level = 0; level < 7; ++level) desc.iTables.iIndexHeader[7 + level] = level < 2 ? 3 : -1;
    desc.iTables.iCellData = std::vector<uint8_t>(12, 0x5A);
    mapwriter::TCountryEntry mco{"MCO", 18, 1, {}};
    mco.iCities.push_back(mapwriter::TCityEntry{1, 742000, 4374000, 400, -1, 1});
    mco.iCities.push_back(mapwriter::TCityEntry{2, 742500, 4374500, 16, 0, 0});
    desc.iTables.iCountries = {mco};
    return desc;
}

// The small map with line speeds (two values a line) and two time profiles.
inline mapwriter::TMapInfoDesc TimeProfileMapDesc() {
    mapwriter::TMapInfoDesc desc = SmallMapDesc(780);
    desc.iFeatures |= 0x100 | 0x2000000;
    desc.iSpeedValueCount = 2;
    desc.iSpeedCoding = 3;
    desc.iSpeedBase = {1, 1, {128, 128, 128, 128}};
    desc.iTimeBase = {1, 1, {128, 128}};
    desc.iProfileCount = 2;
    return desc;
}

class TMapFolder {
public:
    TMapFolder(const TTempFolder& aRoot, const std::string& aName)
        : iFolder(aRoot.Os(aName)), iSys(aRoot.Sys(aName) + "\\") {
        std::filesystem::create_directories(iFolder);
    }
    // Writes the map information, the record files and the companion file.
    void Write(const mapwriter::TMapInfoDesc& aDesc, const std::string& aName = "Monaco") {
        const mapwriter::TMapInfoFiles files = mapwriter::WriteMapInfo(aDesc);
        Put("mapinfo.dat", files.iMapInfo);
        if (aDesc.iVersion >= 700) {
            Put(aName + ".meta", files.iMeta);
            Put("tables.dat", files.iTables);
        }
        for (const char* name : {"cnode.dat", "cline.dat", "cname.dat"}) Put(name, std::vector<uint8_t>(64, 0));
        PutText(aName + ".pna", "ID=" + aName + "\n7\n300\nbuild=1234\n");
    }
    void Put(const std::string& aName, const std::vector<uint8_t>& aBytes) {
        WriteBytes((iFolder / aName).string(), std::string(aBytes.begin(), aBytes.end()));
    }
    void PutText(const std::string& aName, const std::string& aText) { WriteBytes((iFolder / aName).string(), aText); }
    void Remove(const std::string& aName) {
        std::filesystem::remove(iFolder / aName);
        CFileExistsCache::Instance().Forget(Tbuf<512>((iSys + aName).c_str()));
    }
    // The folder in the system's form, ending with its separator.
    const std::string& Sys() const { return iSys; }
    Tbuf<512> Path() const { return Tbuf<512>(iSys.c_str()); }

private:
    std::filesystem::path iFolder;
    std::string iSys;
};

} // namespace test
