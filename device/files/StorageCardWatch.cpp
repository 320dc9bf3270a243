/*
 * Turns the existence of a watched folder into insertion and removal events, by comparing each due
 * poll with the state kept from the one before.
 */
#include "device/files/StorageCardWatch.h"

#include <sys/stat.h>

#include "foundation/files/OsPath.h"

int32_t CStorageCardWatch::FolderExists(const Tdes& aFolder) {
    const TOsPath os(aFolder);
    struct stat info;
    return !os.IsEmpty() && ::stat(os.Get(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

void CStorageCardWatch::Watch(const Tdes& aFolder, int64_t aNowMs) {
    iFolder.Copy(aFolder);
    iPresent = FolderExists(iFolder);
    iLastPoll = aNowMs;
}

CStorageCardWatch::TEvent CStorageCardWatch::Poll(int64_t aNowMs) {
    if (!IsWatching() || aNowMs - iLastPoll < KPollMs) return ENone;
    // Set even when nothing changed, so polls are spaced from the last look, not from the last
    // event.
    iLastPoll = aNowMs;
    const int32_t present = FolderExists(iFolder);
    if (present == iPresent) return ENone;
    iPresent = present;
    return present ? EInserted : ERemoved;
}
