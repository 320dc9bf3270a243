// The small key files of the data folder that a deployment writes: the
// keys shared with the servers, one a line ("servicekey.txt"), the trip
// logs' export key in hex ("tripexport.key"), and the traffic service's
// name and key beside the map ("traffic.dat", its first two lines). The
// input is each file in turn; every key read is at most one line's worth,
// without its line end.
// fuzz-runs: 1000
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/environment/KeyFiles.h"
#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "fuzz/FuzzFiles.h"
#include "services/identity/ServiceRecords.h"

namespace {

void ExpectKeyText(const Tdes& aKey, int32_t aLimit) {
    if (aKey.ByteLength() > aLimit) __builtin_trap();
    for (int32_t i = 0; i < aKey.ByteLength(); ++i)
        if (aKey.Ptr()[i] == '\n' || aKey.Ptr()[i] == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string folder = [] {
        const std::string f = fuzz::ScratchPath("data") + "/";
        std::error_code ignored;
        std::filesystem::create_directories(f, ignored);
        return f;
    }();
    static TFolderHostValues host(folder.c_str());
    SetHostValues(&host);
    static const Tbuf<520> keys((folder + "servicekey.txt").c_str());
    static const Tbuf<520> exportKey((folder + "tripexport.key").c_str());
    static const bool based = [] {
        fuzz::WriteFile(folder + "servicekey.txt", std::string("K3yOf8Ch\r\nT0kenK3y\nPr3L0gin\n"));
        Tbuf<128> key;
        ReadKeyFileLine(keys, 1, key);
        fuzz::ExpectBase(key.ByteLength() == 8 && std::memcmp(key.Ptr(), "T0kenK3y", 8) == 0, "service keys");
        fuzz::WriteFile(folder + "tripexport.key", std::string("5a17c308\n"));
        fuzz::WriteFile(folder + "mapinfo.dat", std::string());  // what makes a folder a map's
        uint8_t bytes[4];
        fuzz::ExpectBase(ReadExportKeyFile(exportKey, bytes) == 1 && bytes[0] == 0x5a, "export key");
        return true;
    }();
    (void)based;

    fuzz::WriteFile(folder + "servicekey.txt", aData, aSize);
    for (int32_t line = 0; line < 4; ++line) {
        Tbuf<128> key;
        ReadKeyFileLine(keys, line, key);
        ExpectKeyText(key, KMaxKeyLineBytes);
    }
    fuzz::WriteFile(folder + "tripexport.key", aData, aSize);
    uint8_t bytes[4] = {};
    (void)ReadExportKeyFile(exportKey, bytes);
    // traffic.dat lies in the open map's folder: the data folder stands in.
    fuzz::ExpectBase(CFileManager::SetMapFolder(Tbuf<520>(folder.c_str())) == 0, "the map folder");
    const Tdes& traffic = CFileManager::GetFilePath(CTrafficData::KFile);
    if (traffic.ByteLength()) {
        fuzz::WriteFile(TOsPath(traffic).Get(), aData, aSize);
        CFileExistsCache::Instance().Clear();
        CTrafficData names;
        names.Load();
        ExpectKeyText(names.Name(), names.Name().Capacity());
        ExpectKeyText(names.Key(), names.Key().Capacity());
        if (names.Name().ByteLength() && !names.Key().ByteLength()) __builtin_trap();
    }
    CFileManager::ClearMapFolder();
    SetHostValues(nullptr);
    return 0;
}
