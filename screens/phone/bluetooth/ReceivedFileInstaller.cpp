#include "screens/phone/bluetooth/ReceivedFileInstaller.h"

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"

CReceivedFileInstaller::~CReceivedFileInstaller() {
    if (iOpen) Abort();
}

void CReceivedFileInstaller::SafeName(const Tdes& aName, Tdes& aOut) {
    const uint8_t* p = aName.Ptr();
    int32_t start = 0;
    for (int32_t i = 0; i < aName.ByteLength(); ++i)
        if (p[i] == '/' || p[i] == '\\') start = i + 1;
    aOut.SetLength(0);
    for (int32_t i = start; i < aName.ByteLength() && aOut.ByteLength() < aOut.Capacity() - 1; ++i) {
        uint8_t c = p[i];
        if (c < 32 || c == 127 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
            c == '$' || c == '`' || c == ';' || c == '&')
            c = '_';
        aOut.AppendBytes(&c, 1);
    }
    // A name of dots only would name a folder.
    bool dots = true;
    for (int32_t i = 0; i < aOut.ByteLength() && dots; ++i) dots = aOut.Ptr()[i] == '.';
    if (dots) aOut.SetLength(0);
}

int32_t CReceivedFileInstaller::AcceptedType(const Tdes& aName) {
    Tbuf<512> name;
    SafeName(aName, name);
    if (name.ByteLength() == 0) return 0;
    const int32_t type = CFileManager::TypeOfPath(name);
    return type > 0 && CFileManager::DirectoryKindOfType(type) > 0 ? type : 0;
}

int32_t CReceivedFileInstaller::Open(const Tdes& aName, int32_t aSize, int32_t* aProgress) {
    if (iOpen) Abort();
    Tbuf<512> name;
    SafeName(aName, name);
    iType = AcceptedType(name);
    if (!iType) return 0;
    const int32_t kind = CFileManager::DirectoryKindOfType(iType);
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(kind, folder);
    CFileManager::GetDirectoryPath(kind, &folder);
    if (folder.ByteLength() + name.ByteLength() + 5 > iPart.Capacity()) return 0;
    iTarget.Copy(folder);
    iTarget.Append(name);
    iPart.Copy(iTarget);
    iPart.Append(Tptr(".part"));
    if (iFile.OpenWrite(iPart) != 0) return 0;
    iOpen = 1;
    iSize = aSize;
    iWritten = 0;
    iProgress = aProgress;
    if (iProgress) *iProgress = 0;
    return 1;
}

int32_t CReceivedFileInstaller::Write(const uint8_t* aBytes, int32_t aCount) {
    if (!iOpen || aCount < 0) return 0;
    // More than announced is a peer that lies about the size: refused.
    if (iSize >= 0 && int64_t(iWritten) + aCount > iSize) return 0;
    if (iFile.Write(aBytes, aCount) != 0) return 0;
    iWritten += aCount;
    if (iProgress && iSize > 0) *iProgress = int32_t(int64_t(iWritten) * 100 / iSize);
    return 1;
}

int32_t CReceivedFileInstaller::Finish() {
    if (!iOpen) return 0;
    iOpen = 0;
    const int32_t closed = iFile.Close();
    if (closed != 0 || (iSize >= 0 && iWritten != iSize)) {
        DeleteFileUncached(iPart);
        return 0;
    }
    // A file of the same name is replaced by the new one.
    if (FileExistsCached(iTarget)) DeleteFileUncached(iTarget);
    if (MoveFileUncached(iPart, iTarget) != 0) {
        DeleteFileUncached(iPart);
        return 0;
    }
    if (iProgress) *iProgress = 100;
    return 1;
}

void CReceivedFileInstaller::Abort() {
    if (!iOpen) return;
    iFile.Close();
    iOpen = 0;
    DeleteFileUncached(iPart);
}
