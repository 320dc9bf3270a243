// The bytes of a package of several files, produced on the fly: first the
// file-wrapper header that lists them, then each file's contents in turn.
// The caller pulls the bytes in pieces of any size.
#pragma once
#include <cstdint>

#include "foundation/files/GameFile.h"
#include "services/files/FileWrapper.h"

class COpenFileRegistry;

class CPackageFileStream {
public:
    // aRegistry (may be null) lists the files the stream opens.
    CPackageFileStream(COpenFileRegistry* aRegistry, uint32_t aFlags, int32_t aEntryCount)
        : iRegistry(aRegistry), iPackage(aFlags, aEntryCount) {}
    CPackageFileStream(const CPackageFileStream&) = delete;
    CPackageFileStream& operator=(const CPackageFileStream&) = delete;

    // The first entry with an empty name takes the path (used unchanged) and
    // the directory kind it is resolved in (0: a full path).
    int32_t AddFile(const Tdes& aPath, int32_t aDirectoryKind) { return iPackage.AddEntry(aPath, aDirectoryKind, -1); }
    // Every file's size and CRC-32 and the header and total sizes: 1, or 0
    // when a file cannot be read.
    int32_t ComputeSizes() { return iPackage.Finalize() ? 1 : 0; }
    // Up to aCount bytes: the bytes delivered, 0 once the stream has ended,
    // -1 on an error (a buffer smaller than the header for the first call, a
    // file that cannot be read whole, or has changed its size since the
    // header was made).
    int32_t Read(uint8_t* aBuffer, int32_t aCount);

    const CFileWrapperInfo& Package() const { return iPackage; }

private:
    int32_t ReadContents(uint8_t* aBuffer, int32_t aCount);
    int32_t OpenNext();  // 1 opened, 0 past the last entry, -1 when it cannot be opened

    COpenFileRegistry* iRegistry;
    CFileWrapperInfo iPackage;
    RGameFile iFile;
    int32_t iIndex = -1;
    uint32_t iRemaining = 0;
    int32_t iStarted = 0;
    int32_t iEnded = 0;
};
