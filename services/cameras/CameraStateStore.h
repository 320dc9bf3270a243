// The safety-camera state files: the cell grid ("cells.cam", file 22), the
// fixed cameras ("fixed.cam", 23) and the special cameras (file 24),
// kept between runs. Big-endian; every file starts with 0xAF and the
// version 1004. Cells: the six grid members (in the order 1, 3, 2, 4, 5, 6),
// a count and 16-byte cells (corner y, corner x, first and second value).
// Cameras: a count of at most 1,000 and 16-byte cameras (y, x, first and
// second value).
//
// A file is written beside its old self and put in its place only when
// complete, so that a full disk or a failed write keeps the previous file.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CCameraInformationManager;
struct TSafetyCamera;

class CCameraStateStore {
public:
    static constexpr uint8_t KSignature = 0xAF;
    static constexpr uint16_t KVersion = 1004;
    static constexpr int32_t KCellsFile = 22;
    static constexpr int32_t KFixedFile = 23;
    static constexpr int32_t KSpecialFile = 24;
    static constexpr int32_t KFolderKind = 45;

    // Free space of a folder in KB; the disk's unless a test puts its own.
    using TFreeSpaceQuery = uint32_t (*)(const Tdes& aFolder);

    explicit CCameraStateStore(CCameraInformationManager& aManager) : iManager(aManager) {}

    // True only when all three saves succeed (each is attempted).
    bool SaveAll();
    // True unless a file turned out to be unusable.
    bool LoadAll();
    void DeleteAll();
    // True when the folder of the files cannot be made, or its free space
    // less aBytes (rounded up to KB) less 100 KB is not positive.
    bool HasNoRoom(int32_t aBytes);
    void SetFreeSpaceQuery(TFreeSpaceQuery aQuery) { iFreeSpace = aQuery; }

private:
    bool SaveCells();
    bool SaveFixed();
    bool SaveSpecial();
    bool WriteImage(int32_t aFile, const uint8_t* aImage, int32_t aLength);
    bool WriteCameras(int32_t aFile, int32_t aCount,
                      const TSafetyCamera& (CCameraInformationManager::*aCamera)(int32_t) const);
    // 1 loaded, 0 missing or empty, -1 unusable (and deleted when aDelete)
    int32_t LoadCells();
    int32_t LoadCameras(int32_t aFile, bool aDeleteOnWrongVersion);

    CCameraInformationManager& iManager;
    TFreeSpaceQuery iFreeSpace = nullptr;
};
