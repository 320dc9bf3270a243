/*
 * Keeps a dense array of open files, their paths and sizes, and closes them together on
 * suspension. Entries 0 to iCount - 1 are in use, and a file's iRegistryIndex has to follow its
 * entry when Remove moves it. A nonzero iSuspendCount freezes the array against Add and Remove.
 */
#include "foundation/files/OpenFileRegistry.h"

#include <cstdio>
#include <cstring>

#include "foundation/files/GameFile.h"

COpenFileRegistry::~COpenFileRegistry() = default;

int32_t COpenFileRegistry::Add(RGameFile* aFile, const Tdes& aPath, bool aWrite) {
    if (iSuspendCount != 0 || iCount >= KMaxEntries) return -1;
    TEntry& entry = iEntries[iCount];
    entry.iFile = aFile;
    entry.iWriteFlag = aWrite ? 1 : 0;
    entry.iPosition = -1;
    entry.iSize = aWrite ? -1 : aFile->Size();
    entry.iPath.Copy(aPath);
    return iCount++;
}

void COpenFileRegistry::Remove(RGameFile* aFile) {
    if (iSuspendCount != 0) return;
    int32_t index = IndexOf(aFile);
    if (index < 0) return;
    int32_t last = iCount - 1;
    // Moving the last entry into the gap keeps the array dense: with three entries, removing index
    // 0 puts entry 2 there and leaves a count of 2.
    if (index != last) {
        TEntry& entry = iEntries[index];
        const TEntry& moved = iEntries[last];
        entry.iFile = moved.iFile;
        entry.iWriteFlag = moved.iWriteFlag;
        entry.iPosition = moved.iPosition;
        entry.iSize = moved.iSize;
        entry.iPath.Copy(moved.iPath);
        entry.iFile->iRegistryIndex = index;  // the moved file's entry has a new index
    }
    iEntries[last].iFile = nullptr;
    iEntries[last].iPath.SetLength(0);
    iCount = last;
}

int32_t COpenFileRegistry::IndexOf(const RGameFile* aFile) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (iEntries[i].iFile == aFile) return i;
    return -1;
}

const Tdes& COpenFileRegistry::PathOf(const RGameFile* aFile) const {
    static Tbuf<4> empty;
    int32_t index = IndexOf(aFile);
    // The reference points into the array, so a later Remove can change the path behind it.
    return index < 0 ? static_cast<const Tdes&>(empty) : iEntries[index].iPath;
}

void COpenFileRegistry::SuspendAll() {
    // The count is raised before any file is closed, so that Remove already refuses during the
    // loop.
    if (iSuspendCount++ != 0) return;
    for (int32_t i = 0; i < iCount; ++i) {
        TEntry& entry = iEntries[i];
        if (entry.iFile && entry.iFile->IsOpen()) {
            // The position has to be taken before Close.
            if (entry.iPosition == -1) entry.iPosition = entry.iFile->Tell();
            entry.iFile->Close();  // the entry stays: removal is refused while suspended
        } else {
            char path[513];
            int32_t n = entry.iPath.ByteLength();
            std::memcpy(path, entry.iPath.Ptr(), size_t(n));
            path[n] = 0;
            std::printf("Skipping close of not open file %s.\n", path);
        }
    }
}
