// One item sent with its companion files as a single package (".wrp",
// docs/formats/send-package.md): the item kind, then each file with the
// part of its path that is stored and its bytes. The files are read when
// the package is read, piece by piece, so that a large item never needs
// its whole size in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

class CSendPackage {
public:
    static constexpr uint32_t KMagic = 0x31505257;  // "WRP1", little-endian
    static constexpr int32_t KMaxFiles = 256;

    void Init(int32_t aKind, int32_t aFileCount);
    // aPath's bytes from aSkip on are the stored name. 0 when the file
    // cannot be read or the package is full.
    int32_t AddFile(const Tdes& aPath, int32_t aSkip);
    // Non-zero when the package can be read: every file added is there.
    int32_t Finish();
    int32_t TotalSize() const { return iTotal; }
    // The next bytes of the package: the count given, fewer at its end, or
    // a negative code when a file changed since it was added.
    int32_t Read(uint8_t* aBuffer, int32_t aCount);

    int32_t FileCount() const { return int32_t(iFiles.size()); }
    const std::string& StoredName(int32_t aIndex) const { return iFiles[size_t(aIndex)].iStored; }

private:
    struct TFile {
        std::string iPath;    // system form
        std::string iStored;
        int32_t iSize;
    };
    void NextSegment();

    int32_t iKind = 0;
    int32_t iExpected = 0;
    int32_t iTotal = 0;
    int32_t iFinished = 0;
    std::vector<TFile> iFiles;
    // Where reading stands: the bytes of a header still to give, or the
    // file whose data are read (iCurrent), or the end.
    std::vector<uint8_t> iPending;
    size_t iPendingAt = 0;
    size_t iCurrent = 0;
    int32_t iStage = 0;  // 0 package header, 1 a file's header, 2 its data, 3 the end
    int32_t iLeft = 0;   // data bytes of the current file still to read
    RGameFile iOpen;
    int32_t iIsOpen = 0;
};
