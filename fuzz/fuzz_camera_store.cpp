// The safety-camera state files kept between runs ("cells.cam",
// "fixed.cam" and the special cameras' file), which a damaged disk or a
// crash during a save hands back: loaded into the camera manager, then
// saved again and loaded once more, which must give the same cameras. The
// input damages the files the store itself wrote (its first byte chooses
// which, and may cut it), or, with bit 6 of the first byte, is one file.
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
#include "services/cameras/CameraInformation.h"
#include "services/cameras/CameraStateStore.h"

namespace {

const int32_t KFiles[3] = {CCameraStateStore::KCellsFile, CCameraStateStore::KFixedFile,
                           CCameraStateStore::KSpecialFile};

uint32_t PlentyOfRoom(const Tdes&) { return 1u << 30; }

std::string PathOf(int32_t aFile) { return TOsPath(CFileManager::GetFilePath(aFile)).Get(); }

std::vector<uint8_t> ReadBytes(const std::string& aPath) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(aPath.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// What the manager holds, in one list of numbers. The grid counts only with
// cells: saving no cells deletes the cells' file, grid and all, so a damaged
// file's grid without cells is not there to load back.
std::vector<int32_t> Contents(const CCameraInformationManager& aManager) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < 6 && aManager.CellCount() > 0; ++i) out.push_back(aManager.Grid().iMember[i]);
    for (int32_t i = 0; i < aManager.CellCount(); ++i) {
        const auto& c = aManager.Cell(i);
        out.insert(out.end(), {c.iCornerX, c.iCornerY, c.iWidth, c.iHeight, c.iFirst, c.iSecond});
    }
    out.push_back(-1);
    for (int32_t i = 0; i < aManager.FixedCount(); ++i) {
        const auto& c = aManager.Fixed(i);
        out.insert(out.end(), {c.iX, c.iY, c.iFirst, c.iSecond});
    }
    out.push_back(-1);
    for (int32_t i = 0; i < aManager.SpecialCount(); ++i) {
        const auto& c = aManager.Special(i);
        out.insert(out.end(), {c.iX, c.iY, c.iFirst, c.iSecond});
    }
    return out;
}

// The three files of a store with a grid, two cells and cameras of both kinds.
const std::vector<std::vector<uint8_t>>& BaseFiles() {
    static const std::vector<std::vector<uint8_t>> files = [] {
        CCameraInformationManager manager;
        TCameraGrid grid;
        for (int32_t i = 0; i < 6; ++i) grid.iMember[i] = 1000 * (i + 1);
        manager.SetGrid(grid);
        manager.SetCellSecond(manager.AddCell(742000, 4373000, 7), -2);
        manager.AddCell(743000, 4374000, 3);
        manager.AddFixedCamera(50, 742393, 4373252, 90);
        manager.AddFixedCamera(30, 742500, 4373300, 50);
        manager.AddSpecialCamera(30, 741901, 4375313, -1);
        CCameraStateStore store(manager);
        store.SetFreeSpaceQuery(PlentyOfRoom);
        fuzz::ExpectBase(store.SaveAll(), "saving the cameras");
        std::vector<std::vector<uint8_t>> out;
        for (int32_t file : KFiles) out.push_back(ReadBytes(PathOf(file)));
        CCameraInformationManager loaded;
        CCameraStateStore reader(loaded);
        fuzz::ExpectBase(reader.LoadAll() && Contents(loaded) == Contents(manager), "loading the cameras back");
        return out;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TFolderHostValues host = [] {
        const std::string folder = fuzz::ScratchPath("data") + "/";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return TFolderHostValues(folder.c_str());
    }();
    SetHostValues(&host);
    const std::vector<std::vector<uint8_t>>& base = BaseFiles();
    const int32_t chosen = aSize > 0 ? aData[0] % 3 : 0;
    for (int32_t k = 0; k < 3; ++k) {
        const std::string path = PathOf(KFiles[k]);
        if (k != chosen) fuzz::WriteFile(path, base[size_t(k)]);
        else if (aSize > 0 && (aData[0] & 0x40)) fuzz::WriteFile(path, aData + 1, aSize - 1);
        else fuzz::WriteFile(path, fuzz::Damaged(base[size_t(k)], aData, aSize));
    }
    CFileExistsCache::Instance().Clear();
    CCameraInformationManager loaded;
    CCameraStateStore reader(loaded);
    reader.SetFreeSpaceQuery(PlentyOfRoom);
    (void)reader.LoadAll();
    // What was taken saves and loads back the same (a file refused and
    // left as it was is refused again).
    const std::vector<int32_t> first = Contents(loaded);
    if (reader.SaveAll()) {
        CFileExistsCache::Instance().Clear();
        CCameraInformationManager again;
        CCameraStateStore second(again);
        (void)second.LoadAll();
        if (Contents(again) != first) __builtin_trap();
    }
    reader.DeleteAll();
    CFileExistsCache::Instance().Clear();
    SetHostValues(nullptr);
    return 0;
}
