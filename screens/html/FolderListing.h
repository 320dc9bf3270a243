// What the picture and document browsers share about folders: a path's
// trailing separator, whether a path is a file, one listing of a folder's
// entries, and the freeing of a list of folder paths.
#pragma once
#include <cstdint>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Tdes.h"

namespace folders {

inline bool IsSeparator(uint8_t aChar) { return aChar == '\\' || aChar == '/'; }

inline bool EndsWithSeparator(const Tdes& aPath) {
    return aPath.ByteLength() > 0 && IsSeparator(aPath.Ptr()[aPath.ByteLength() - 1]);
}

// aPath with a separator at its end (an empty path stays empty).
inline void WithSeparator(Tdes& aPath) {
    if (aPath.ByteLength() > 0 && !EndsWithSeparator(aPath)) aPath.AppendChar('\\');
}

// 1 when aPath is a file (not a folder).
inline int32_t FileThere(const Tdes& aPath) { return PathExists(aPath) && !DirectoryExists(aPath) ? 1 : 0; }

// One listing of a folder's entries: each entry's name (folders with a
// trailing separator), whether it is a folder and its full path handed to
// aVisit.
template <class F> void ListFolder(const Tdes& aFolder, F aVisit) {
    if (aFolder.ByteLength() == 0 || !DirectoryExists(aFolder)) return;
    CFileScanner scanner(aFolder, CFileScanner::KFilesAndFolders);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        Tptr name;
        entry->iPath->Mid(name, entry->iNameStart);
        aVisit(name, entry->iIsFolder != 0, *entry->iPath);
    }
}

// Frees the aCount owned texts of a folder list and the list itself; the
// list is null afterwards (a null list is nothing to free).
inline void FreeFolderList(Tdes**& aList, int32_t aCount) {
    if (aList) {
        for (int32_t i = 0; i < aCount; ++i) DeleteHeapDes(aList[i]);
        delete[] aList;
    }
    aList = nullptr;
}

}  // namespace folders
