#include "services/files/FileWrapper.h"

#include <cstring>
#include <new>

#include "device/files/FileManager.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"

namespace {

struct TCrcTable {
    uint32_t iValue[256];
    constexpr TCrcTable() : iValue() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int32_t b = 0; b < 8; ++b) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            iValue[i] = r;
        }
    }
};
constexpr TCrcTable KCrcTable;

void PutLittle(uint8_t* aOut, uint32_t aValue, int32_t aBytes) {
    for (int32_t i = 0; i < aBytes; ++i) aOut[i] = uint8_t(aValue >> (8 * i));
}

uint32_t GetLittle(const uint8_t* aIn, int32_t aBytes) {
    uint32_t value = 0;
    for (int32_t i = aBytes - 1; i >= 0; --i) value = (value << 8) | aIn[i];
    return value;
}

// The code point a character of a name stands for as the path reads it;
// 0 for a pair that is not the one way of writing its character (a second
// spelling of "." or "/" that the path would read as one).
uint32_t NameCodePoint(const Tdes& aName, int32_t aPos) {
    const uint32_t code = aName.CharAt(aPos);
    const uint32_t point = DecodeWideChar(code);
    if (code > 0xFF && EncodeWideChar(point) != code) return 0;
    return point;
}

// A name a peer sent is stored below the target folder only: every folder
// name must be a real one, and nothing may switch drives or separators.
// The name is checked character by character as the path will read it,
// 8-bit or two-byte text alike; two-byte text must hold whole characters.
bool IsSafeName(const Tdes& aName) {
    if (aName.IsWide() && (aName.ByteLength() - 2) % 2 != 0) return false;
    const int32_t length = aName.Length();
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        const uint32_t c = i < length ? NameCodePoint(aName, i) : 0;
        if (i < length && c != '/') {
            if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
            continue;
        }
        const int32_t part = i - start;
        const bool last = i == length;
        // A final "/" marks a folder entry; an empty name anywhere else is not allowed.
        if (part == 0 && !(last && i > 0 && NameCodePoint(aName, i - 1) == '/')) return false;
        const bool dot = part >= 1 && NameCodePoint(aName, start) == '.';
        if ((part == 1 && dot) || (part == 2 && dot && NameCodePoint(aName, start + 1) == '.')) return false;
        start = i + 1;
    }
    return length > 0;
}

} // namespace

uint32_t Crc32PosixUpdate(uint32_t aRegister, const uint8_t* aBytes, int32_t aLength) {
    for (int32_t i = 0; i < aLength; ++i) aRegister = (aRegister << 8) ^ KCrcTable.iValue[(aRegister >> 24) ^ aBytes[i]];
    return aRegister;
}

CFileWrapperInfo::CFileWrapperInfo(uint32_t aFlags, int32_t aEntryCount) : iFlags(aFlags) {
    if (!MakeEntries(aEntryCount)) iFlags = 0;
}

CFileWrapperInfo::~CFileWrapperInfo() { Clear(); }

int32_t CFileWrapperInfo::MakeEntries(int32_t aCount) {
    if (aCount < 0 || aCount > 0xFFFF) return 0;
    if (aCount == 0) return 1;
    auto* entries = static_cast<TFileWrapperEntry*>(SysAlloc(sizeof(TFileWrapperEntry) * size_t(aCount)));
    if (!entries) return 0;
    for (int32_t i = 0; i < aCount; ++i) ::new (entries + i) TFileWrapperEntry();
    iEntries = entries;
    iEntryCount = uint16_t(aCount);
    return 1;
}

void CFileWrapperInfo::Clear() {
    for (int32_t i = 0; i < iEntryCount; ++i) iEntries[i].~TFileWrapperEntry();
    SysFree(iEntries);
    iEntries = nullptr;
    iEntryCount = 0;
    iTotalSize = 0;
    iHeaderSize = 0;
    iFlags = 0;
    iChecksum = 0;
    iFileType = 0;
}

int32_t CFileWrapperInfo::AddEntry(const Tdes& aPath, int32_t aDirectoryKind, int32_t aNameStart) {
    for (int32_t i = 0; i < iEntryCount; ++i) {
        TFileWrapperEntry& entry = iEntries[i];
        if (entry.iPath.ByteLength()) continue;
        entry.iPath.Copy(aPath);
        entry.iDirectoryKind = aDirectoryKind;
        entry.iNameStart = aNameStart;
        return 1;
    }
    return 0;
}

void CFileWrapperInfo::EntryName(Tdes& aOut, int32_t aIndex) const {
    aOut.SetLength(0);
    const TFileWrapperEntry* entry = Entry(aIndex);
    if (!entry) return;
    const Tdes& path = entry->iPath;
    int32_t start = 0;
    if (!entry->iDirectoryKind) {
        start = entry->iNameStart;
        if (start < 0) start = path.LocateReverse('\\') + 1;
        if (start > path.ByteLength()) start = path.ByteLength();
    }
    // Positions in characters: the path may be two-byte text.
    path.CopyFrom(aOut, start);
    aOut.ReplaceChar('\\', '/');
}

void CFileWrapperInfo::EntryFilePath(Tdes& aOut, int32_t aIndex) const {
    aOut.SetLength(0);
    const TFileWrapperEntry* entry = Entry(aIndex);
    if (!entry) return;
    if (entry->iDirectoryKind) {
        CFileManager::ResolveFile(entry->iDirectoryKind, entry->iPath, &aOut);
    } else {
        aOut.Copy(entry->iPath);
    }
}

int32_t CFileWrapperInfo::HeaderSize() const {
    int32_t size = KHeadSize + 1;
    Tbuf<513> name;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        EntryName(name, i);
        size += 9 + name.ByteLength();
    }
    return size;
}

bool CFileWrapperInfo::Finalize() {
    Tbuf<520> path;
    uint8_t* block = static_cast<uint8_t*>(SysAlloc(65536));
    if (!block) return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < iEntryCount; ++i) {
        TFileWrapperEntry& entry = iEntries[i];
        if (!entry.iPath.ByteLength()) continue;
        if (entry.iPath.Ptr()[entry.iPath.ByteLength() - 1] == '\\') {
            entry.iSize = entry.iCrc = 0;  // a folder
            continue;
        }
        EntryFilePath(path, i);
        RGameFile file;
        if (file.Open(path) != 0) {
            ok = false;
            break;
        }
        const int32_t size = file.Size();
        uint32_t crc = 0;
        int64_t total = 0;
        for (int32_t got; (got = file.Read(block, 65536)) > 0;) {
            crc = Crc32PosixUpdate(crc, block, got);
            total += got;
        }
        file.Close();
        if (size < 0 || total != size) {
            ok = false;
            break;
        }
        entry.iSize = uint32_t(size);
        entry.iCrc = Crc32PosixFinal(crc);
    }
    SysFree(block);
    if (!ok) return false;
    const int32_t header = HeaderSize();
    if (header > 0xFFFF) return false;
    iHeaderSize = uint16_t(header);
    uint64_t total = uint64_t(header);
    for (int32_t i = 0; i < iEntryCount; ++i) total += iEntries[i].iSize;
    if (total > 0xFFFFFFFFu) return false;
    iTotalSize = uint32_t(total);
    iChecksum = Checksum();
    return true;
}

int32_t CFileWrapperInfo::WriteHeader(uint8_t* aBuffer, int32_t aCapacity) const {
    const int32_t size = HeaderSize();
    if (!aBuffer || aCapacity < size || size > 0xFFFF) return -1;
    Tbuf<513> name;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        EntryName(name, i);
        if (name.ByteLength() < 1 || name.ByteLength() > 255) return -1;
    }
    PutLittle(aBuffer, iTotalSize, 4);
    PutLittle(aBuffer + 4, uint32_t(size), 2);
    PutLittle(aBuffer + 6, iFlags, 4);
    PutLittle(aBuffer + 10, iEntryCount, 2);
    int32_t at = KHeadSize;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        EntryName(name, i);
        PutLittle(aBuffer + at, iEntries[i].iSize, 4);
        PutLittle(aBuffer + at + 4, iEntries[i].iCrc, 4);
        aBuffer[at + 8] = uint8_t(name.ByteLength());
        std::memcpy(aBuffer + at + 9, name.Ptr(), size_t(name.ByteLength()));
        at += 9 + name.ByteLength();
    }
    uint8_t checksum = 0;
    for (int32_t i = 0; i < at; ++i) checksum ^= aBuffer[i];
    aBuffer[at] = checksum;
    return size;
}

uint8_t CFileWrapperInfo::Checksum() const {
    uint8_t head[KHeadSize];
    PutLittle(head, iTotalSize, 4);
    PutLittle(head + 4, uint32_t(HeaderSize()), 2);
    PutLittle(head + 6, iFlags, 4);
    PutLittle(head + 10, iEntryCount, 2);
    uint8_t checksum = 0;
    for (uint8_t b : head) checksum ^= b;
    Tbuf<513> name;
    for (int32_t i = 0; i < iEntryCount; ++i) {
        uint8_t numbers[9];
        EntryName(name, i);
        PutLittle(numbers, iEntries[i].iSize, 4);
        PutLittle(numbers + 4, iEntries[i].iCrc, 4);
        numbers[8] = uint8_t(name.ByteLength());
        for (uint8_t b : numbers) checksum ^= b;
        for (int32_t k = 0; k < name.ByteLength(); ++k) checksum ^= name.Ptr()[k];
    }
    return checksum;
}

bool CFileWrapperInfo::ParseHeader(int32_t aDirectoryKind, const uint8_t* aData, int32_t aLength) {
    Clear();
    if (!aData || aLength < 6) return false;
    const int32_t header = int32_t(GetLittle(aData + 4, 2));
    if (header < KHeadSize + 1 || aLength < header) return false;
    const int32_t count = int32_t(GetLittle(aData + 10, 2));
    // Each entry takes at least 10 bytes: a count the header cannot hold
    // fails before any entry is made.
    if (int64_t(count) * 10 > header - KHeadSize - 1 || !MakeEntries(count)) {
        Clear();
        return false;
    }
    iTotalSize = GetLittle(aData, 4);
    iFlags = GetLittle(aData + 6, 4);
    uint8_t checksum = 0;
    for (int32_t i = 0; i < KHeadSize; ++i) checksum ^= aData[i];
    int32_t at = KHeadSize;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        if (at + 9 > header - 1) {
            ok = false;
            break;
        }
        const int32_t length = aData[at + 8];
        if (length == 0 || at + 9 + length > header - 1) {
            ok = false;
            break;
        }
        TFileWrapperEntry& entry = iEntries[i];
        entry.iSize = GetLittle(aData + at, 4);
        entry.iCrc = GetLittle(aData + at + 4, 4);
        entry.iDirectoryKind = aDirectoryKind;
        entry.iNameStart = -1;
        for (int32_t k = 0; k < 9 + length; ++k) checksum ^= aData[at + k];
        // Stored as a path below the base path, with the system's separators.
        const uint8_t* name = aData + at + 9;
        int32_t nameLength = length;
        if (name[0] == '/') {
            ++name;
            --nameLength;
        }
        const Tptr stored(name, nameLength);
        if (nameLength == 0 || !IsSafeName(stored)) {
            ok = false;
            break;
        }
        entry.iPath.Copy(iBasePath);
        if (entry.iPath.Length() && entry.iPath.CharAt(entry.iPath.Length() - 1) != '\\') entry.iPath.AppendChar('\\');
        // Appended as text (a two-byte name makes the whole path two-byte
        // text); a path that would not hold all of it is refused, not cut.
        const int32_t below = entry.iPath.Length();
        entry.iPath.Append(stored);
        if (entry.iPath.Length() != below + stored.Length() || entry.iPath.ByteLength() >= entry.iPath.Capacity()) {
            ok = false;
            break;
        }
        entry.iPath.ReplaceChar('/', '\\');
        at += 9 + length;
    }
    // The checksum byte ends the header exactly.
    if (!ok || at != header - 1 || aData[at] != checksum) {
        Clear();
        return false;
    }
    iHeaderSize = uint16_t(header);
    iEntryCount = uint16_t(count);
    iChecksum = checksum;
    return true;
}

bool CFileWrapperInfo::SetSingleFile(const Tdes& aName, uint32_t aSize) {
    Clear();
    const int32_t type = CFileManager::TypeOfPath(aName);
    const int32_t kind = type ? CFileManager::DirectoryKindOfType(type) : 0;
    // An announced name is a plain file name: no folders, no way out of the
    // folder of its type.
    if (!kind || !aName.ByteLength() || aName.ByteLength() > 512 || aName.Locate('/') >= 0 || aName.Locate('\\') >= 0 ||
        !IsSafeName(aName) || !MakeEntries(1)) {
        Clear();
        return false;
    }
    iTotalSize = aSize;
    iHeaderSize = 0;
    iFlags = KSingleFileFlags;
    iFileType = type;
    TFileWrapperEntry& entry = iEntries[0];
    entry.iDirectoryKind = kind;
    entry.iNameStart = -1;
    entry.iPath.Copy(aName);
    entry.iSize = aSize;
    return true;
}
