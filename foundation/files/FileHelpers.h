// File-system helpers for paths given as texts, and the process-wide cache of
// file existence.
//
// The cache never expires answers by itself. The file layer (platform) tells
// it every path that the system creates, writes, renames or deletes, through
// whichever helper, file or stream, so its answers stay true for all the
// system does itself; a change made by another program is seen once its
// answer is dropped (Forget, Clear).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/RBTree.h"

class Tdes;

int32_t MakeDirectory(const Tdes& aPath);    // one folder (its parent must exist): 0 or -1
int32_t RemoveDirectory(const Tdes& aPath);  // an empty folder: 0 or -1
// 1 when aPath names a folder, else 0. Never changes the working folder.
int32_t DirectoryExists(const Tdes& aPath);
// 1 when something exists at aPath ("*" and "?" in the last component match).
int32_t PathExists(const Tdes& aPath);
int32_t FileDelete(const Tdes& aPath);  // 0 when deleted, else -1
// Moves or renames a file; aTo must not exist. 0, or the operating system's
// positive error code.
int32_t FileMove(const Tdes& aFrom, const Tdes& aTo);
int32_t FileCopy(const Tdes& aFrom, const Tdes& aTo);  // replaces aTo: 0 or -1
// Size in bytes; -1 when it cannot be had or the file is 4 GiB or larger
// (files from 2 GiB up come back negative).
int32_t FileSize(const Tdes& aPath);
// 0 and the last-write time in seconds since 1970 (UTC), or 1.
int32_t FileModifiedTime(const Tdes& aPath, int32_t* aSeconds);
// Free space for the caller on the volume of aPath in units of 1,024 bytes;
// 0xFFFFFFFF when it cannot be had or is 4 TiB or more.
uint32_t DiskFreeKb(const Tdes& aPath);
// Creates an empty file named "TMP..." in the temporary folder and stores
// its path in aOut: 1, or 0 (also when aOut holds fewer than 260 bytes).
int32_t CreateTempFile(Tdes& aOut);

class CFileExistsCache : public CBase {
public:
    static CFileExistsCache& Instance();

    // 1 when aPath exists, else 0; asked of the file system once per path.
    // Answers are kept per path as the file system sees it ("\" and "/"
    // alike, the 8-bit and the two-byte form of a text alike, ASCII letter
    // case ignored as the file lookups ignore it); a path with wildcards is
    // asked afresh every time, since any new file might match it.
    int32_t FileExists(const Tdes& aPath);
    // Drops the answer for aPath: 1 and the answer in *aWasExisting when there
    // was one, else 0 (*aWasExisting unchanged; 0 for an empty path).
    int32_t Forget(const Tdes& aPath, int32_t* aWasExisting = nullptr);
    // Drops every answer: the next question of each path asks the file system.
    void Clear();

    CFileExistsCache() = default;
    ~CFileExistsCache() override;

private:
    // What the file layer reports: the answer for the path, or every answer
    // when what lies below it changed.
    static void PathChanged(const char* aOsPath, bool aBelow);
    int32_t ForgetKey(uint64_t aKey, int32_t* aWasExisting);
    void ClearAnswers();

    CRBTree<uint64_t, uint32_t> iAnswers;  // path key -> 1 existed, 0 missing
};
