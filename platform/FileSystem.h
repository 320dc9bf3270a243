// The operating system's files and folders, as the system expects them.
//
// Paths here are UTF-8 with "/" separators (the system's own "\" paths are
// converted before they reach this layer). The system was written for a file
// system that ignores letter case: every lookup of an existing file or folder
// falls back, component by component, to a name that differs only in the case
// of ASCII letters when the exact name is missing. A name that is created
// keeps the case it was given.
#pragma once
#include <cstdint>
#include <cstdio>

namespace platform {

// Every operation below that creates, writes, renames or deletes a file or
// folder tells one listener each path it may have changed (as the caller
// gave it): what remembers answers about the file system (the file-existence
// cache) drops them in this one place. aBelow: what lies below the path may
// have changed as well (a folder was renamed). The listener may be called
// from any thread that writes files.
using TPathChanged = void (*)(const char* aPath, bool aBelow);
void SetPathChangeListener(TPathChanged aListener);  // null: nobody listens

// Opens a C stream with a fopen mode; null on failure. Modes that write
// ("w", "a", "+") count as a change of the path.
std::FILE* OpenFileStream(const char* aPath, const char* aMode);

constexpr int32_t KFileCannotOpen = -1;   // missing, unreadable or not creatable
constexpr int32_t KFileWriteFailed = -2;  // writing or replacing the file failed
// Reads at most aMax bytes from the start of the file: the number read, or
// KFileCannotOpen.
int32_t ReadFileBytes(const char* aPath, void* aBuffer, int32_t aMax);
// Replaces the file's contents with aLength bytes. The new contents go to a
// temporary file beside it (the path + ".tmp") that then replaces the old
// one, so a failed write leaves the old file as it was. 0, KFileCannotOpen or
// KFileWriteFailed.
int32_t WriteFileBytes(const char* aPath, const void* aData, int32_t aLength);

int32_t CreateFolder(const char* aPath);   // 0, or -1 (the parent must exist)
int32_t RemoveFolder(const char* aPath);   // 0, or -1 (the folder must be empty)
bool IsFolder(const char* aPath);          // stat; never changes the working folder
// Something exists at aPath; "*" and "?" in the last component match any
// run of characters and any one character ("*.*" matches every name).
bool PathMatches(const char* aPath);
int32_t DeleteFileAt(const char* aPath);   // 0, or -1 (folders are not deleted)
// Renames a file or folder; fails when aTo exists. 0, or the positive error
// number of the operating system.
int32_t MoveNoReplace(const char* aFrom, const char* aTo);
int32_t CopyFileReplacing(const char* aFrom, const char* aTo);  // 0 or -1
int64_t FileSizeAt(const char* aPath);     // bytes, or -1
// Cuts (or extends with zeros) a file to aSize bytes: 0, or -1.
int32_t TruncateFileAt(const char* aPath, int64_t aSize);
// Last-write time in seconds since 1970 (UTC): 0, or 1 when it cannot be had.
int32_t FileModifiedSeconds(const char* aPath, int64_t* aSeconds);
// Sets the last-write time (tests, and tools that copy files): 0 or -1.
int32_t SetFileModifiedSeconds(const char* aPath, int64_t aSeconds);
int64_t FreeBytesAvailable(const char* aPath);  // bytes the caller may use, or -1
// A volume of a chosen size for trying the low-space rules: paths in
// aFolder (and below it) report aBytes free; a null or empty folder ends it.
void SetReportedFreeSpace(const char* aFolder, int64_t aBytes);
// Creates an empty file named "TMP" + a unique suffix in the temporary folder
// ($TMPDIR, else /tmp) and writes its path: the path length, or -1.
int32_t CreateUniqueTempFile(char* aOut, int32_t aSize);
// The working folder (tests): the length written, or -1.
int32_t CurrentFolder(char* aOut, int32_t aSize);

// Folder listings: every entry but "." and "..".
struct TFolderListing;
TFolderListing* OpenFolderListing(const char* aPath);  // null when it cannot be listed
// Next entry: false at the end. Names longer than aSize - 1 bytes are skipped.
bool NextFolderEntry(TFolderListing* aListing, char* aName, int32_t aSize, bool* aIsFolder);
void CloseFolderListing(TFolderListing* aListing);  // accepts null

} // namespace platform
