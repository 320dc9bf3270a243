// The local search's country file ("pxplaces_countries.dat" in the data
// folder, which a deployment puts there): ISO codes split at line ends,
// commas and blanks, read from the file as the service reads it and from
// the same bytes directly. Every country taken is one of the table's, at
// most the service's limit, and both ways give the same list.
// fuzz-runs: 2000
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "fuzz/FuzzFiles.h"
#include "screens/destination/localsearch/LocalSearchService.h"

namespace {

constexpr int32_t KCountryFile = 57;

std::vector<int32_t> Countries(const localsearch::CLocalSearchService& aService) {
    std::vector<int32_t> out;
    if (aService.CountryCount() < 0 || aService.CountryCount() > localsearch::CLocalSearchService::KMaxCountries)
        __builtin_trap();
    for (int32_t i = 0; i < aService.CountryCount(); ++i) {
        if (aService.CountryAt(i) <= 0) __builtin_trap();
        out.push_back(aService.CountryAt(i));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using localsearch::CLocalSearchService;
    if (aSize > 64 * 1024) return 0;
    static TFolderHostValues host = [] {
        const std::string folder = fuzz::ScratchPath("data") + "/";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return TFolderHostValues(folder.c_str());
    }();
    SetHostValues(&host);
    static const std::string path = TOsPath(CFileManager::GetFilePath(KCountryFile)).Get();
    static const bool based = [] {
        const std::string text = "NLD,BEL\r\nmco gbr\tXXX\n";
        fuzz::WriteFile(path, text);
        CFileExistsCache::Instance().Clear();
        CLocalSearchService service(nullptr);
        service.LoadCountryFile();
        fuzz::ExpectBase(Countries(service) == std::vector<int32_t>({528, 56, 492, 826}), "country file");
        return true;
    }();
    (void)based;
    fuzz::WriteFile(path, aData, aSize);
    CFileExistsCache::Instance().Clear();
    CLocalSearchService fromFile(nullptr);
    fromFile.LoadCountryFile();
    CLocalSearchService fromText(nullptr);
    fromText.LoadCountries(aSize ? reinterpret_cast<const char*>(aData) : "", int32_t(aSize));
    if (Countries(fromFile) != Countries(fromText)) __builtin_trap();
    SetHostValues(nullptr);
    return 0;
}
