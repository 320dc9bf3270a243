// What the point-of-interest tests share: a scratch folder of their own, a
// drawn database written there, and loaded sets and categories over it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "tools/mapwriter/PoiWriter.h"

namespace poitest {

// A folder made for the test and removed with everything in it.
class TScratch {
public:
    TScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "poi-test-XXXXXX").string();
        iPath = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TScratch() {
        std::error_code ec;
        if (!iPath.empty()) std::filesystem::remove_all(iPath, ec);
    }
    // The folder with a trailing "/" (and aSub below it, made).
    std::string Folder(const std::string& aSub = "") const {
        const std::string path = iPath + "/" + aSub + (aSub.empty() ? "" : "/");
        std::filesystem::create_directories(path);
        return path;
    }
    void Write(const std::string& aFile, const std::string& aBytes) const {
        std::ofstream out(iPath + "/" + aFile, std::ios::binary);
        out << aBytes;
    }
    std::string Read(const std::string& aFile) const {
        std::ifstream in(iPath + "/" + aFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string iPath;
};

inline void WriteBytes(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream out(aPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

// The sets and the categories of a map folder and a user folder.
struct TLoaded {
    TLoaded(const std::string& aMapFolder, const std::string& aUserFolder)
        : iSets(Tbuf<512>(aMapFolder.c_str()), Tbuf<512>(aUserFolder.c_str())) {
        iLoad = iSets.Load();
        iCategories.LoadForArea(iSets, Tbuf<512>(aMapFolder.c_str()));
    }
    int32_t Index(int32_t aId) const { return iCategories.FindById(aId); }
    CPoiSets iSets;
    CPoiCategories iCategories;
    int32_t iLoad = 0;
};

inline std::string Name(const Tdes& aText) {
    Tbuf<256> name;
    name.Copy(aText);
    CutPoiTextAtSeparator(name);
    return PoiUtf8(name);
}

} // namespace poitest
