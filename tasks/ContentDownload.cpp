/*
 * Runs a download from first byte to installed file. Prepare resets the state and opens the part
 * file, Write appends to it while counting bytes and carrying a running CRC, and Finish closes it,
 * asks IsComplete and swaps the files by renaming. A failure in Write or in closing sticks in
 * iFailed until the next Prepare, so a broken transfer cannot be judged complete. Finish acts once
 * for each Prepare.
 */
#include "tasks/ContentDownload.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "platform/FileSystem.h"
#include "services/files/FileWrapper.h"

namespace {

constexpr int32_t KDownloadFolderKind = 15;
constexpr int32_t KMaxNameLength = 63;

void AppendZ(Tdes& aOut, const char* aText) { aOut.Append(Tptr(aText)); }

}  // namespace

void CDownloadManager::MakeFolders(const Tdes& aFolder) {
    // Every folder on the way, from the top (those that exist stay).
    const int32_t n = aFolder.ByteLength();
    // Each prefix that ends before a separator is made in turn, then the whole path: "ab/cd/"
    // gives "ab", "ab/cd" and "ab/cd/". Starting at 1 skips the empty prefix in front of a leading
    // separator.
    for (int32_t i = 1; i <= n; ++i) {
        if (i < n && aFolder.Ptr()[i] != '/' && aFolder.Ptr()[i] != '\\') continue;
        TOsPath path(Tptr(aFolder.Ptr(), i));
        if (!path.IsEmpty() && !platform::IsFolder(path.Get())) platform::CreateFolder(path.Get());
    }
}

void CDownloadManager::DownloadFolder(Tdes& aOut) {
    CFileManager::GetDirectoryPath(KDownloadFolderKind, &aOut);
    MakeFolders(aOut);
}

// Finish installs for KStatusSucceeded alone, so the 0 passed here can only delete the part file.
CDownloadManager::~CDownloadManager() {
    // A download that never finished leaves nothing behind.
    if (!iFinished && iPart.ByteLength()) Finish(0);
}

bool CDownloadManager::IsPlainName(const Tdes& aName) {
    const int32_t n = aName.ByteLength();
    if (n < 1 || n > KMaxNameLength) return false;
    const uint8_t* p = aName.Ptr();
    if (p[0] == '.') return false;
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] < 32 || p[i] == '/' || p[i] == '\\' || p[i] == ':' || p[i] == '*' || p[i] == '?') return false;
        // Two dots in a row are refused anywhere, so "a..b" fails while "a.b.c" passes.
        if (p[i] == '.' && i + 1 < n && p[i + 1] == '.') return false;
    }
    return true;
}

bool CDownloadManager::ParseCheckValue(const Tdes& aText, uint32_t& aValue) {
    // Eight digits of 4 bits fill the 32-bit value exactly, so the shift below loses nothing;
    // aValue is written only on success.
    if (aText.ByteLength() != 8) return false;
    uint32_t value = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t c = aText.Ptr()[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return false;
        value = value << 4 | digit;
    }
    aValue = value;
    return true;
}

bool CDownloadManager::HasStorageSpace(int64_t aBytes) {
    if (aBytes < 0) return false;
    Tbuf<512> folder;
    // This also creates the folder, so the free space is asked of a path that should exist.
    DownloadFolder(folder);
    TOsPath path(folder);
    if (path.IsEmpty()) return false;
    const int64_t free = platform::FreeBytesAvailable(path.Get());
    return free >= 0 && free >= aBytes;
}

bool CDownloadManager::Prepare(const Tdes& aName, const Tdes& aFolder, int64_t aSize, const Tdes& aCheckValue) {
    // Must come before iFailed is cleared, as closing an earlier stream can set it.
    CloseFile();
    iPart.SetLength(0);
    iTarget.SetLength(0);
    iReceived = 0;
    iFailed = 0;
    iFinished = 0;
    iRegister = 0;
    iSize = aSize;
    iExactSize = 1;
    if (iProgress) *iProgress = 0;
    iHasCheck = ParseCheckValue(aCheckValue, iCheck) ? 1 : 0;
    if (aSize < 0 || !IsPlainName(aName) || aFolder.ByteLength() == 0) return false;
    Tbuf<512> download;
    DownloadFolder(download);
    if (download.ByteLength() + aName.ByteLength() + 8 > iPart.MaxLength() ||
        aFolder.ByteLength() + aName.ByteLength() > iTarget.MaxLength())
        return false;
    iPart.Copy(download);
    iPart.Append(aName);
    AppendZ(iPart, ".part");
    iTarget.Copy(aFolder);
    iTarget.Append(aName);
    TOsPath part(iPart);
    if (part.IsEmpty()) return false;
    iFile = platform::OpenFileStream(part.Get(), "wb");
    if (!iFile) {
        // With no path kept, Finish and the destructor have nothing to delete.
        iPart.SetLength(0);
        return false;
    }
    return true;
}

bool CDownloadManager::PrepareUpTo(const Tdes& aName, const Tdes& aFolder, int64_t aMostBytes) {
    const bool prepared = Prepare(aName, aFolder, aMostBytes, Tptr(""));
    // Set after Prepare, which puts it back to 1.
    iExactSize = 0;
    return prepared;
}

void CDownloadManager::SetProgress(int32_t* aValue) {
    // The pointer is kept and written by Prepare and Write, so the integer must outlive them or be
    // detached with null.
    iProgress = aValue;
    if (iProgress) *iProgress = 0;
}

void CDownloadManager::CloseFile() {
    if (!iFile) return;
    // Closing flushes buffered bytes and can fail, which is why Finish closes before it calls
    // IsComplete.
    if (std::fclose(iFile) != 0) iFailed = 1;
    iFile = nullptr;
}

bool CDownloadManager::Write(const uint8_t* aBytes, int32_t aLength) {
    if (!iFile || iFailed || aLength < 0) return false;
    if (iReceived + aLength > iSize) {
        // More than the catalogue announced: not the file that was offered.
        iFailed = 1;
        return false;
    }
    if (aLength && std::fwrite(aBytes, 1, size_t(aLength), iFile) != size_t(aLength)) {
        iFailed = 1;
        return false;
    }
    // Updated only after a full write, so the CRC and the count cover the same bytes.
    iRegister = Crc32PosixUpdate(iRegister, aBytes, aLength);
    iReceived += aLength;
    // 100 only once the whole file is in: a bound that is not the size
    // stops short of it.
    if (iProgress && iSize > 0) *iProgress = int32_t(iReceived * (iExactSize ? 100 : 99) / iSize);
    return true;
}

bool CDownloadManager::IsComplete() const {
    if (iFailed || iPart.ByteLength() == 0) return false;
    if (!iExactSize) return iReceived > 0 && iReceived <= iSize;
    if (iReceived != iSize) return false;
    if (!iHasCheck) return true;
    return Crc32PosixFinal(iRegister) == iCheck;
}

int32_t CDownloadManager::Finish(int32_t aStatus) {
    if (iFinished) return 0;
    iFinished = 1;
    CloseFile();
    if (iPart.ByteLength() == 0) return 0;
    int32_t installed = 0;
    if (aStatus == KStatusSucceeded && IsComplete()) {
        // The folder the file goes to may not exist yet; the old file is kept
        // aside until the new one is in place.
        Tbuf<512> parent(iTarget);
        // Cuts the name off and keeps the separator: "data/maps/x.bin" becomes "data/maps/".
        while (parent.ByteLength() && parent.Ptr()[parent.ByteLength() - 1] != '\\' &&
               parent.Ptr()[parent.ByteLength() - 1] != '/')
            parent.SetLength(parent.ByteLength() - 1);
        MakeFolders(parent);
        Tbuf<512> kept(iTarget);
        AppendZ(kept, ".old");
        const bool hadOld = FileExistsCached(iTarget) != 0;
        if (hadOld) {
            // A leftover ".old" could block the move that follows.
            DeleteFileUncached(kept);
            if (FileMove(iTarget, kept) != 0) {
                DeleteFileUncached(iPart);
                return 0;
            }
        }
        if (FileMove(iPart, iTarget) == 0) {
            installed = 1;
            if (hadOld) DeleteFileUncached(kept);
        } else if (hadOld) {
            FileMove(kept, iTarget);
        }
    }
    if (!installed) DeleteFileUncached(iPart);
    // The moves and deletions change which files exist, so remembered answers would be stale.
    CFileExistsCache::Instance().Clear();
    return installed;
}
