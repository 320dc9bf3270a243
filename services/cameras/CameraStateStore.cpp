#include "services/cameras/CameraStateStore.h"

#include <initializer_list>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"
#include "services/cameras/CameraInformation.h"
#include "services/common/ByteBuffer.h"

namespace {

constexpr int32_t KHead = 3;
constexpr int32_t KRecord = 16;
constexpr int32_t KReserveKb = 100;

void PutBig(TByteBuffer& aOut, int32_t aValue) {
    const uint32_t v = uint32_t(aValue);
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    aOut.Append(bytes, 4);
}

int32_t GetBig(const uint8_t* aIn) {
    return int32_t((uint32_t(aIn[0]) << 24) | (uint32_t(aIn[1]) << 16) | (uint32_t(aIn[2]) << 8) | aIn[3]);
}

bool StartImage(TByteBuffer& aOut, int32_t aLength) {
    if (!aOut.Reserve(aLength)) return false;
    const uint8_t head[KHead] = {CCameraStateStore::KSignature, uint8_t(CCameraStateStore::KVersion >> 8),
                                 uint8_t(CCameraStateStore::KVersion & 0xFF)};
    aOut.Append(head, KHead);
    return true;
}

// The whole file: 1 read, 0 missing or empty, -1 unreadable.
int32_t ReadWhole(int32_t aFile, TByteBuffer& aOut) {
    const Tdes& path = CFileManager::GetFilePath(aFile);
    Tbuf<520> copy(path);
    RGameFile file;
    if (file.Open(copy) != 0) return 0;
    const int32_t size = file.Size();
    if (size <= 0) return size == 0 ? 0 : -1;
    if (!aOut.Reserve(size)) return -1;
    aOut.AppendFill(0, size);
    const int32_t got = file.Read(aOut.Data(), size);
    return got == size ? 1 : -1;
}

bool Signed(const TByteBuffer& aImage) {
    return aImage.Length() >= KHead && aImage[0] == CCameraStateStore::KSignature;
}

bool Versioned(const TByteBuffer& aImage) {
    return aImage.Length() >= KHead && ((aImage[1] << 8) | aImage[2]) == CCameraStateStore::KVersion;
}

// Deleting a file that is not there is harmless; asking first would trust
// an answer the existence cache may have kept from before the file came.
void DeleteIfPresent(int32_t aFile) { DeleteWellKnownFile(aFile); }

} // namespace

bool CCameraStateStore::HasNoRoom(int32_t aBytes) {
    Tbuf<520> folder;
    if (CFileManager::CreateDirectoryOfKind(KFolderKind, folder) != 0) return true;
    const uint32_t freeKb = iFreeSpace ? iFreeSpace(folder) : DiskFreeKb(folder);
    const int64_t left = int64_t(freeKb) - (int64_t(aBytes) + 1023) / 1024 - KReserveKb;
    return left <= 0;
}

bool CCameraStateStore::WriteImage(int32_t aFile, const uint8_t* aImage, int32_t aLength) {
    if (HasNoRoom(aLength)) return false;
    Tbuf<520> path(CFileManager::GetFilePath(aFile));
    // The old file stays until the new one is written whole.
    CSafeFile safe(path);
    RGameFile file;
    bool failed = file.OpenWrite(path) != 0;
    if (!failed) {
        failed = file.Write(aImage, aLength) != 0 || file.Flush() != 1;
        failed = file.Close() != 0 || failed;
    }
    safe.Finish(failed);
    return !failed;
}

bool CCameraStateStore::SaveCells() {
    const int32_t count = iManager.CellCount();
    if (count == 0) {
        DeleteIfPresent(KCellsFile);
        return true;
    }
    TByteBuffer image;
    if (!StartImage(image, KHead + 28 + count * KRecord)) return false;
    const TCameraGrid& grid = iManager.Grid();
    for (int32_t member : {0, 2, 1, 3, 4, 5}) PutBig(image, grid.iMember[member]);
    PutBig(image, count);
    for (int32_t i = 0; i < count; ++i) {
        const TCameraCell& cell = iManager.Cell(i);
        for (int32_t value : {cell.iCornerY, cell.iCornerX, cell.iFirst, cell.iSecond}) PutBig(image, value);
    }
    if (!WriteImage(KCellsFile, image.Data(), image.Length())) return false;
    iManager.iCellsChanged = 0;
    return true;
}

bool CCameraStateStore::WriteCameras(int32_t aFile, int32_t aCount,
                                     const TSafetyCamera& (CCameraInformationManager::*aCamera)(int32_t) const) {
    TByteBuffer image;
    if (!StartImage(image, KHead + 4 + aCount * KRecord)) return false;
    PutBig(image, aCount);
    for (int32_t i = 0; i < aCount; ++i) {
        const TSafetyCamera& camera = (iManager.*aCamera)(i);
        for (int32_t value : {camera.iY, camera.iX, camera.iFirst, camera.iSecond}) PutBig(image, value);
    }
    return WriteImage(aFile, image.Data(), image.Length());
}

bool CCameraStateStore::SaveFixed() {
    if (!iManager.iFixedChanged && !iManager.iCellsChanged) return true;
    const int32_t count = iManager.FixedCount();
    if (count == 0 || iManager.CellCount() == 0) {
        DeleteIfPresent(KFixedFile);
        return true;
    }
    if (!WriteCameras(KFixedFile, count, &CCameraInformationManager::Fixed)) return false;
    iManager.iFixedChanged = 0;
    return true;
}

bool CCameraStateStore::SaveSpecial() {
    if (!iManager.iSpecialChanged) return true;
    const int32_t count = iManager.SpecialCount();
    if (count == 0) {
        DeleteIfPresent(KSpecialFile);
        return true;
    }
    if (!WriteCameras(KSpecialFile, count, &CCameraInformationManager::Special)) return false;
    iManager.iSpecialChanged = 0;
    return true;
}

bool CCameraStateStore::SaveAll() {
    const bool cells = SaveCells();
    const bool fixed = SaveFixed();
    const bool special = SaveSpecial();
    return cells && fixed && special;
}

void CCameraStateStore::DeleteAll() {
    for (int32_t file : {KCellsFile, KFixedFile, KSpecialFile}) DeleteIfPresent(file);
}

int32_t CCameraStateStore::LoadCells() {
    TByteBuffer image;
    const int32_t read = ReadWhole(KCellsFile, image);
    if (read == 0) return 0;
    // A file that cannot be used goes, so that the next download replaces it.
    if (read < 0 || !Signed(image) || !Versioned(image) || image.Length() < KHead + 28) {
        DeleteWellKnownFile(KCellsFile);
        return -1;
    }
    const uint8_t* p = image.Data() + KHead;
    TCameraGrid grid;
    const int32_t order[6] = {0, 2, 1, 3, 4, 5};
    for (int32_t i = 0; i < 6; ++i) grid.iMember[order[i]] = GetBig(p + 4 * i);
    const int32_t count = GetBig(p + 24);
    if (count < 0 || int64_t(count) * KRecord > image.Length() - KHead - 28) {
        DeleteWellKnownFile(KCellsFile);
        return -1;
    }
    iManager.SetGrid(grid);
    p += 28;
    for (int32_t i = 0; i < count; ++i, p += KRecord) {
        const int32_t index = iManager.AddCell(GetBig(p + 4), GetBig(p), GetBig(p + 8));
        if (index < 0) return -1;
        iManager.SetCellSecond(index, GetBig(p + 12));
    }
    iManager.iCellsChanged = 0;
    return 1;
}

int32_t CCameraStateStore::LoadCameras(int32_t aFile, bool aDeleteOnWrongVersion) {
    TByteBuffer image;
    const int32_t read = ReadWhole(aFile, image);
    if (read == 0) return 0;
    if (read < 0 || !Signed(image) || (aDeleteOnWrongVersion && !Versioned(image)) || image.Length() < KHead + 4) {
        DeleteWellKnownFile(aFile);
        return -1;
    }
    if (!Versioned(image)) return -1;
    const int32_t count = GetBig(image.Data() + KHead);
    // Too many cameras: refused, and the file is left as it is.
    if (count < 0 || count > CCameraInformationManager::KMaxCameras) return -1;
    if (int64_t(count) * KRecord > image.Length() - KHead - 4) {
        DeleteWellKnownFile(aFile);
        return -1;
    }
    const uint8_t* p = image.Data() + KHead + 4;
    for (int32_t i = 0; i < count; ++i, p += KRecord) {
        const int32_t rc = aFile == KFixedFile
                               ? iManager.AddFixedCamera(GetBig(p + 8), GetBig(p + 4), GetBig(p), GetBig(p + 12))
                               : iManager.AddSpecialCamera(GetBig(p + 8), GetBig(p + 4), GetBig(p), GetBig(p + 12));
        if (rc != KErrNone) return -1;
    }
    if (aFile == KFixedFile) iManager.iFixedChanged = 0;
    else iManager.iSpecialChanged = 0;
    return 1;
}

bool CCameraStateStore::LoadAll() {
    if (LoadCells() < 0) {
        DeleteIfPresent(KFixedFile);
        DeleteIfPresent(KSpecialFile);
        return false;
    }
    const int32_t fixed = LoadCameras(KFixedFile, true);
    if (fixed < 0) return false;
    if (fixed == 0) return true;  // without fixed cameras the special ones are not read
    // A special-cameras file of another version is deleted like the other two:
    // kept, it would fail every start until a download replaced it.
    return LoadCameras(KSpecialFile, true) >= 0;
}
