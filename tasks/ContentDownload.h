// CDownloadManager: the download client of the content downloads. It takes
// the bytes of one streamed download into a part file in the download
// folder, counts them and keeps their check value, and when the download
// ends decides: a complete file (the size the catalogue announced and, when
// the catalogue gave one, the same check value) replaces the installed one
// in its folder in one move; anything else is removed, so that what was
// installed before stays as it was.
//
// The names and folders a server hands over are outside input: a name is a
// single file name (no folder part, no "..", nothing hidden), a folder a
// single folder name below the data folder; anything else is refused
// before a byte is written.
#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/text/Tdes.h"
#include "services/request/Request.h"

class CDownloadManager : public CDownloadTarget {
public:
    static constexpr int32_t KStatusSucceeded = 1;
    static constexpr int32_t KStatusIncomplete = 15;

    CDownloadManager() = default;
    ~CDownloadManager() override;

    // Where the file goes once it is complete: aName in the folder
    // aFolder (a full device path ending with a separator); the size and
    // check value (the CRC-32 of the file wrappers, 8 hex digits;
    // empty for none) it must have. False, with nothing created, for a
    // name or size that cannot be taken.
    bool Prepare(const Tdes& aName, const Tdes& aFolder, int64_t aSize, const Tdes& aCheckValue);
    // As Prepare for a download whose exact size is not known, only that it
    // is at most aMostBytes: complete is then a transfer that ended well
    // with at least one byte.
    bool PrepareUpTo(const Tdes& aName, const Tdes& aFolder, int64_t aMostBytes);
    // The value (0 to 100) that follows the bytes received against the
    // size; null none.
    void SetProgress(int32_t* aValue);

    // MRequestStream: the bytes as they arrive; false refuses more than the
    // announced size (the transfer then ends) or a write that failed.
    bool Write(const uint8_t* aBytes, int32_t aLength) override;
    int32_t ExtraBufferSize() override { return 0; }

    // The whole file arrived: the announced size, and the check value when
    // one was given.
    bool IsComplete() const;
    // The download ended with aStatus (1 success): a complete file is moved
    // into place; otherwise the part file goes. 1 when the file was
    // installed.
    int32_t Finish(int32_t aStatus);

    int64_t Received() const { return iReceived; }
    const Tdes& InstalledPath() const { return iTarget; }
    const Tdes& PartPath() const { return iPart; }

    // A plain file name (1 to 63 bytes, no separator, no "..", not
    // starting with "."); the same rule for a folder name.
    static bool IsPlainName(const Tdes& aName);
    // "1a2b3c4d" (either case) to its value: false for anything else.
    static bool ParseCheckValue(const Tdes& aText, uint32_t& aValue);
    // Whether the download folder has room for aBytes.
    static bool HasStorageSpace(int64_t aBytes);
    // The download folder (a device path ending with a separator), made
    // when missing; any folder with the folders above it.
    static void DownloadFolder(Tdes& aOut);
    static void MakeFolders(const Tdes& aFolder);

private:
    void CloseFile();

    Tbuf<512> iPart;
    Tbuf<512> iTarget;
    std::FILE* iFile = nullptr;
    int64_t iSize = 0;
    int64_t iReceived = 0;
    uint32_t iCheck = 0;
    uint32_t iRegister = 0;
    int32_t iHasCheck = 0;
    int32_t iExactSize = 1;
    int32_t* iProgress = nullptr;
    int32_t iFailed = 0;
    int32_t iFinished = 0;
};
