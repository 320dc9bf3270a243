// File wrappers: the header that turns one or several files into a single
// byte stream (downloads, packages sent to or received from another device).
// All numbers little-endian:
//
//   0   4   total size: the header and every file
//   4   2   header size, the checksum byte included
//   6   4   flags (0x40000001 for a wrapper made for one announced file)
//   10  2   entry count n
//   12      n entries: size (4), CRC-32/POSIX (4), name length L (1, at
//           least 1), the name (L bytes, "/" between folders)
//   -1  1   checksum: the XOR of every header byte before it
//
// The files' contents follow in entry order. A received header names the
// files a peer wants written: names that would leave the target folder
// ("..", ".", empty folder names, "\", ":", control bytes) are refused.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

// CRC-32/POSIX (polynomial 0x04C11DB7, not reflected, register starting at
// 0, the result complemented): the running register and its final value.
uint32_t Crc32PosixUpdate(uint32_t aRegister, const uint8_t* aBytes, int32_t aLength);
inline uint32_t Crc32PosixFinal(uint32_t aRegister) { return ~aRegister; }
inline uint32_t Crc32Posix(const uint8_t* aBytes, int32_t aLength) {
    return Crc32PosixFinal(Crc32PosixUpdate(0, aBytes, aLength));
}

struct TFileWrapperEntry {
    uint32_t iSize = 0;
    uint32_t iCrc = 0;
    int32_t iDirectoryKind = 0;  // 0: the path is a full path
    int32_t iNameStart = -1;     // -1: after the last path separator
    Tbuf<513> iPath;
};

class CFileWrapperInfo : public CBase {
public:
    static constexpr uint32_t KSingleFileFlags = 0x40000001;
    static constexpr int32_t KHeadSize = 12;

    CFileWrapperInfo() = default;
    // The caller's flags and that many empty entries (an empty wrapper when
    // they cannot be had).
    CFileWrapperInfo(uint32_t aFlags, int32_t aEntryCount);
    ~CFileWrapperInfo() override;

    // Fills the first entry whose path is empty: 1, or 0 when none is left.
    int32_t AddEntry(const Tdes& aPath, int32_t aDirectoryKind, int32_t aNameStart);
    // Every entry's size and CRC from its file, then the header size, total
    // size and checksum; false when a file cannot be opened or read whole.
    bool Finalize();
    int32_t HeaderSize() const;
    uint8_t Checksum() const;
    // The header into aBuffer: its size, or -1 when it does not fit.
    int32_t WriteHeader(uint8_t* aBuffer, int32_t aCapacity) const;
    // Reads a received header; each entry gets directory kind aDirectoryKind
    // and its path prepared for storing (the base path in front, "\" between
    // folders). False with an empty wrapper unless a complete, valid header
    // was read.
    bool ParseHeader(int32_t aDirectoryKind, const uint8_t* aData, int32_t aLength);
    // A wrapper for one announced file whose type (by its extension) has a
    // folder of its own; false with an empty wrapper otherwise.
    bool SetSingleFile(const Tdes& aName, uint32_t aSize);
    // The entry's name as written in the header.
    void EntryName(Tdes& aOut, int32_t aIndex) const;
    void Clear();

    void SetBasePath(const Tdes& aPath) { iBasePath.Copy(aPath); }
    uint32_t TotalSize() const { return iTotalSize; }
    uint32_t Flags() const { return iFlags; }
    int32_t EntryCount() const { return iEntryCount; }
    int32_t StoredHeaderSize() const { return iHeaderSize; }
    int32_t FileType() const { return iFileType; }
    TFileWrapperEntry* Entry(int32_t aIndex) { return aIndex >= 0 && aIndex < iEntryCount ? iEntries + aIndex : nullptr; }
    const TFileWrapperEntry* Entry(int32_t aIndex) const {
        return aIndex >= 0 && aIndex < iEntryCount ? iEntries + aIndex : nullptr;
    }
    // The file an entry names on this device (resolved by its directory kind).
    void EntryFilePath(Tdes& aOut, int32_t aIndex) const;

private:
    int32_t MakeEntries(int32_t aCount);

    uint32_t iTotalSize = 0;
    uint16_t iHeaderSize = 0;
    uint32_t iFlags = 0;
    uint16_t iEntryCount = 0;
    uint8_t iChecksum = 0;
    Tbuf<513> iBasePath;
    int32_t iFileType = 0;
    TFileWrapperEntry* iEntries = nullptr;
};
