#include "services/files/PackageFileStream.h"

int32_t CPackageFileStream::OpenNext() {
    if (iFile.IsOpen()) iFile.Close();
    for (++iIndex; iIndex < iPackage.EntryCount(); ++iIndex) {
        const TFileWrapperEntry* entry = iPackage.Entry(iIndex);
        if (!entry->iPath.ByteLength()) continue;
        // A folder entry has no contents.
        if (entry->iPath.Ptr()[entry->iPath.ByteLength() - 1] == '\\') continue;
        Tbuf<520> path;
        iPackage.EntryFilePath(path, iIndex);
        if (iFile.Open(path, iRegistry) != 0) return -1;
        // The header announced this size: a file that has changed since
        // would make a package that splits wrongly at the other end.
        if (iFile.Size() != int32_t(entry->iSize)) {
            iFile.Close();
            return -1;
        }
        iRemaining = entry->iSize;
        return 1;
    }
    return 0;
}

int32_t CPackageFileStream::ReadContents(uint8_t* aBuffer, int32_t aCount) {
    int32_t delivered = 0;
    while (delivered < aCount) {
        if (iRemaining == 0) {
            const int32_t next = OpenNext();
            if (next < 0) break;
            if (next == 0) {
                iStarted = 0;
                iEnded = 1;
                return delivered;
            }
            continue;
        }
        int32_t want = aCount - delivered;
        if (uint32_t(want) > iRemaining) want = int32_t(iRemaining);
        if (iFile.Read(aBuffer + delivered, want) != want) break;
        delivered += want;
        iRemaining -= uint32_t(want);
    }
    if (delivered == aCount) return delivered;
    if (iFile.IsOpen()) iFile.Close();
    iStarted = 0;
    return -1;
}

int32_t CPackageFileStream::Read(uint8_t* aBuffer, int32_t aCount) {
    if (iEnded) return 0;
    if (iStarted) return ReadContents(aBuffer, aCount);
    const int32_t header = iPackage.HeaderSize();
    if (!aBuffer || aCount < header || iFile.IsOpen() || iPackage.EntryCount() == 0) return -1;
    const int32_t written = iPackage.WriteHeader(aBuffer, aCount);
    if (written < 0) return -1;
    iIndex = -1;
    iRemaining = 0;
    if (OpenNext() < 0) return -1;
    iStarted = 1;
    if (written == aCount) return written;
    const int32_t contents = ReadContents(aBuffer + written, aCount - written);
    return contents < 0 ? -1 : written + contents;
}
