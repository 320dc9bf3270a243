// The settings files: the global settings file and the per-map settings
// file with its places and its saved-route record (empty here, as the
// settings host writes it without an environment; fuzz_route_stream reads
// saved routes), each written by the system itself from settings with its
// lists in use, then damaged by the input
// (or replaced by it) and loaded. A load must end with a code, never read
// past its file, and leave settings that save again.
// fuzz-runs: 600
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "app/settings/SettingsPersistence.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

TLocation Place(int32_t aX, int32_t aY, const char* aName) {
    TLocation place;
    place.iKind = ELocationNode;
    place.iPoint = TPoint(aX, aY);
    place.iName.CopyZ(aName);
    return place;
}

std::string GlobalPath() { return fuzz::ScratchPath("newsettings.dat"); }
std::string MapFolder() { return fuzz::ScratchFolder() + "/map/"; }
std::string MapFile() { return MapFolder() + "mapsettings.cfg"; }

std::vector<uint8_t> Bytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t LoadGlobal(CGameSettings& aSettings) {
    auto stream = std::make_unique<CSerialStream>();
    int32_t error = stream->Open(false, Tptr(GlobalPath().c_str()));
    if (error) return error;
    error = aSettings.LoadOrSaveGlobal(*stream);
    stream->Close();
    return error;
}

int32_t SaveGlobal(CGameSettings& aSettings, const std::string& aPath) {
    auto stream = std::make_unique<CSerialStream>();
    if (int32_t error = stream->Open(true, Tptr(aPath.c_str()))) return error;
    aSettings.LoadOrSaveGlobal(*stream);
    return stream->Close();
}

struct TBase {
    std::vector<uint8_t> iGlobal, iMap;
};

// The settings tests' host, with its folders in the scratch folder and
// three point-of-interest categories.
test::TFakeSettingsHost& Host() {
    static test::TFakeSettingsHost host = [] {
        test::TFakeSettingsHost h(fuzz::ScratchFolder());
        h.iFeatures = {51, 52, 53};
        h.iCategories = {7311, 7314, 7315};
        h.iShown = {1, 0, 1};
        return h;
    }();
    return host;
}

// Places east of the map's edge do not fit the map.
using TLocations = test::TFakeLocations;
constexpr int32_t KMapEdge = 900000;

const TBase& Base() {
    static const TBase base = [] {
        std::filesystem::create_directories(MapFolder());
        auto settings = std::make_unique<CGameSettings>(Host());
        settings->SetHome(Place(742400, 4373700, "Home"));
        settings->iFavourites.iItems[0] = Place(742000, 4373000, "Port");
        settings->iFavourites.iItems[1] = Place(950000, 4373000, "Beyond the map");
        settings->iFavourites.iCount = 2;
        settings->iRecentAddresses.iItems[0] = Place(742100, 4373100, "Address");
        settings->iRecentAddresses.iCount = 1;
        TLocations locations(KMapEdge);
        fuzz::ExpectBase(SaveGlobal(*settings, GlobalPath()) == 0, "global settings save");
        fuzz::ExpectBase(SaveMapSettings(*settings, Tptr(MapFolder().c_str()), &locations, 0) == 0, "map settings save");
        TBase b{Bytes(GlobalPath()), Bytes(MapFile())};
        fuzz::ExpectBase(!b.iGlobal.empty() && !b.iMap.empty(), "settings files written");
        // The undamaged files load back whole (the favourite east of the
        // map's edge is dropped as it does not fit).
        auto again = std::make_unique<CGameSettings>(Host());
        fuzz::ExpectBase(LoadGlobal(*again) == 0, "global settings file");
        fuzz::ExpectBase(LoadMapSettings(*again, Tptr(MapFolder().c_str()), Tptr(""), 0, &locations) == 0 &&
                             again->iFavourites.iCount == 1,
                         "map settings file");
        return b;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const TBase& base = Base();
    const bool raw = aSize > 0 && (aData[0] & 1);
    const bool map = aSize > 0 && (aData[0] & 2);
    const std::vector<uint8_t>& file = map ? base.iMap : base.iGlobal;
    const std::vector<uint8_t> bytes = raw ? std::vector<uint8_t>(aData + 1, aData + aSize) : fuzz::Damaged(file, aData, aSize);
    auto settings = std::make_unique<CGameSettings>(Host());
    if (map) {
        fuzz::WriteFile(MapFile(), bytes);
        TLocations locations(KMapEdge);
        LoadMapSettings(*settings, Tptr(MapFolder().c_str()), Tptr(""), 0, aSize > 1 && (aData[1] & 1) ? nullptr : &locations);
        SaveMapSettings(*settings, Tptr(MapFolder().c_str()), &locations, 0);
    } else {
        fuzz::WriteFile(GlobalPath(), bytes);
        LoadGlobal(*settings);
        SaveGlobal(*settings, fuzz::ScratchPath("again.dat"));
    }
    return 0;
}
