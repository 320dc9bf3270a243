#include "foundation/files/SafeFile.h"

#include "foundation/files/FileHelpers.h"

CSafeFile::CSafeFile(const Tdes& aPath) : iPath(&aPath) {
    iBackupPath.Copy(aPath);
    Tbuf<8> suffix(".bak");
    iBackupPath.Append(suffix);
    // A path too long for the suffix would give a backup name that is not
    // path + ".bak" (and might name another file): no backup then.
    if (iBackupPath.Length() != aPath.Length() + 4) {
        iBackupPath.SetLength(0);
        return;
    }
    FileDelete(iBackupPath);
    iBackupMade = FileMove(aPath, iBackupPath) == 0 ? 1 : 0;
}

CSafeFile::~CSafeFile() = default;

int32_t CSafeFile::Finish(bool aFailed) {
    if (aFailed) {
        if (!iBackupMade) return 1;
        FileDelete(*iPath);
        return FileMove(iBackupPath, *iPath) == 0 ? 1 : 0;
    }
    // Without a backup there is nothing to delete: the rewrite succeeded.
    if (!iBackupMade) return 1;
    return FileDelete(iBackupPath) == 0 ? 1 : 0;
}
