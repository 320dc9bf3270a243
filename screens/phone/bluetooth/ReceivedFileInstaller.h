// Where a file another device pushes to the unit is stored: by its type, in
// the data folder that the type's downloads go to. The name comes from the
// peer, so only its last path part is used, made safe as a file name, and
// only the file types that have such a folder are taken. The data arrive
// in a ".part" file beside the target, which becomes the file when the
// transfer finishes and is deleted when it is aborted.
#pragma once
#include <cstdint>

#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

class CReceivedFileInstaller {
public:
    CReceivedFileInstaller() = default;
    ~CReceivedFileInstaller();

    // 0 when the type is not taken or the file cannot be made, else 1.
    // aProgress, when given, follows the bytes written against aSize.
    int32_t Open(const Tdes& aName, int32_t aSize, int32_t* aProgress = nullptr);
    // Non-zero when written (and within the announced size).
    int32_t Write(const uint8_t* aBytes, int32_t aCount);
    // Non-zero when the file is in place.
    int32_t Finish();
    // Closes and deletes what was written so far.
    void Abort();

    int32_t FileType() const { return iType; }
    const Tdes& TargetPath() const { return iTarget; }
    const Tdes& PartPath() const { return iPart; }

    // The stored name of a received name: the last path part (after "/" or
    // "\"), with control characters, ":" and the characters a path or a
    // shell gives a meaning to replaced by "_"; "." and ".." become empty.
    static void SafeName(const Tdes& aName, Tdes& aOut);
    // The type of a received name when it is one that is taken, else 0.
    static int32_t AcceptedType(const Tdes& aName);

private:
    RGameFile iFile;
    Tbuf<512> iTarget;
    Tbuf<520> iPart;
    int32_t iType = 0;
    int32_t iSize = -1;
    int32_t iWritten = 0;
    int32_t* iProgress = nullptr;
    int32_t iOpen = 0;
};
