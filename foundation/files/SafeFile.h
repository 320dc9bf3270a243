// Rewrites a file so that its old contents survive a failed write: the old
// file is moved to the path with ".bak" appended, the caller writes the new
// file under the path, and Finish either deletes the backup (success) or puts
// it back (failure).
//
// Writers follow the order: construct, RGameFile::OpenWrite (no update),
// write, close, Finish with aFailed set when opening or any write failed.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class CSafeFile : public CBase {
public:
    // aPath must outlive the object.
    explicit CSafeFile(const Tdes& aPath);
    ~CSafeFile() override;

    // 1 when the backup was put back (failure) or deleted (success), also
    // when there was no backup; else 0.
    int32_t Finish(bool aFailed);

    int32_t BackupMade() const { return iBackupMade; }
    const Tdes& BackupPath() const { return iBackupPath; }

private:
    int32_t iBackupMade = 0;
    const Tdes* iPath;
    Tbuf<512> iBackupPath;
};
