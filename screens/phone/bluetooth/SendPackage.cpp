#include "screens/phone/bluetooth/SendPackage.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"

namespace {
void Put32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}
}  // namespace

void CSendPackage::Init(int32_t aKind, int32_t aFileCount) {
    if (iIsOpen) iOpen.Close();
    iIsOpen = 0;
    iKind = aKind;
    iExpected = aFileCount;
    iFiles.clear();
    iTotal = 12;
    iFinished = 0;
}

int32_t CSendPackage::AddFile(const Tdes& aPath, int32_t aSkip) {
    if (int32_t(iFiles.size()) >= KMaxFiles || aSkip < 0 || aSkip >= aPath.ByteLength()) return 0;
    const int32_t size = FileSize(aPath);
    if (size < 0) return 0;
    TFile file;
    file.iPath.assign(reinterpret_cast<const char*>(aPath.Ptr()), size_t(aPath.ByteLength()));
    file.iStored = file.iPath.substr(size_t(aSkip));
    if (file.iStored.size() > 0xFFFF) return 0;
    file.iSize = size;
    const int64_t total = int64_t(iTotal) + 2 + int64_t(file.iStored.size()) + 4 + size;
    if (total > 0x7FFFFFFF) return 0;
    iTotal = int32_t(total);
    iFiles.push_back(file);
    return 1;
}

int32_t CSendPackage::Finish() {
    iFinished = !iFiles.empty() && int32_t(iFiles.size()) == iExpected ? 1 : 0;
    iPending.clear();
    Put32(iPending, KMagic);
    Put32(iPending, uint32_t(iKind));
    Put32(iPending, uint32_t(iFiles.size()));
    iPendingAt = 0;
    iStage = 0;
    iCurrent = 0;
    return iFinished;
}

void CSendPackage::NextSegment() {
    if (iIsOpen) {
        iOpen.Close();
        iIsOpen = 0;
    }
    if (iStage == 0 || iStage == 2) {
        if (iStage == 2) ++iCurrent;
        if (iCurrent >= iFiles.size()) {
            iStage = 3;
            return;
        }
        const TFile& file = iFiles[iCurrent];
        iPending.clear();
        iPending.push_back(uint8_t(file.iStored.size()));
        iPending.push_back(uint8_t(file.iStored.size() >> 8));
        iPending.insert(iPending.end(), file.iStored.begin(), file.iStored.end());
        Put32(iPending, uint32_t(file.iSize));
        iPendingAt = 0;
        iStage = 1;
        return;
    }
    // After a file's header: its data.
    iStage = 2;
    iLeft = iFiles[iCurrent].iSize;
    Tbuf<512> path;
    path.CopyBytes(iFiles[iCurrent].iPath.data(), int32_t(iFiles[iCurrent].iPath.size()));
    iIsOpen = iOpen.Open(path) == 0 ? 1 : 0;
}

int32_t CSendPackage::Read(uint8_t* aBuffer, int32_t aCount) {
    if (!iFinished) return KErrTransferState;
    int32_t done = 0;
    while (done < aCount && iStage != 3) {
        if (iStage == 0 || iStage == 1) {
            const size_t left = iPending.size() - iPendingAt;
            const size_t take = std::min(left, size_t(aCount - done));
            std::memcpy(aBuffer + done, iPending.data() + iPendingAt, take);
            iPendingAt += take;
            done += int32_t(take);
            if (iPendingAt == iPending.size()) NextSegment();
            continue;
        }
        if (iLeft == 0) {
            NextSegment();
            continue;
        }
        if (!iIsOpen) return KErrTransferFile;
        const int32_t want = std::min(iLeft, aCount - done);
        const int32_t got = iOpen.Read(aBuffer + done, want);
        // A file that shrank since it was added would leave the package short.
        if (got <= 0) return KErrTransferFile;
        done += got;
        iLeft -= got;
    }
    return done;
}
