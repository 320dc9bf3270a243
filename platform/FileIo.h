// Whole-file reads and writes on the operating system's files.
//
// Paths are UTF-8; "\" (the system's own separator) is taken as "/". These
// are the few calls the serial stream needs; the file layer can share them.
#pragma once
#include <cstdint>

namespace platform {

constexpr int32_t KFileCannotOpen = -1;     // missing, unreadable or not creatable
constexpr int32_t KFileWriteFailed = -2;    // writing or replacing the file failed

bool FileExists(const char* aPath);           // a regular file is there
int64_t FileSize(const char* aPath);          // bytes, or KFileCannotOpen
// Reads at most aMax bytes from the start of the file: the number read, or
// KFileCannotOpen.
int32_t ReadFileBytes(const char* aPath, void* aBuffer, int32_t aMax);
// Replaces the file's contents with aLength bytes. The new contents go to a
// temporary file beside it that then replaces the old one, so a failed write
// leaves the old file as it was. 0, KFileCannotOpen or KFileWriteFailed.
int32_t WriteFileBytes(const char* aPath, const void* aData, int32_t aLength);

} // namespace platform
