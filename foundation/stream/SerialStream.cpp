/*
 * Moves typed fields between the caller's variables and one contiguous buffer, in the direction
 * fixed when the stream is opened. Opening points iStart and iCursor at the inline, heap or
 * caller's buffer and runs Header, whose version then decides how integers, flags and texts are
 * encoded. Field methods end in Bytes or Block, which ask Fits for room before they touch the data
 * and advance the cursor. The first failure stops later fields through Usable. Close writes the
 * file in file mode or reports the used size in memory mode. The record routines at the end are
 * built on these same fields.
 */
#include "foundation/stream/SerialStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/time/DateTime.h"
#include "foundation/files/OsPath.h"
#include "platform/FileSystem.h"

// Values are copied to and from the stream in the host's byte order, which
// must therefore be the stream's little-endian order.
static_assert(std::endian::native == std::endian::little);


CSerialStream::CSerialStream() {
    // Bytes skipped over when writing (Seek) read back as 0, not as stale memory.
    std::memset(iBuffer, 0, sizeof iBuffer);
    iStart = iCursor = iBuffer;
}

CSerialStream::~CSerialStream() { Release(); }

// In memory mode the buffer belongs to the caller, so the pointers are left alone and only the
// stream's own heap buffer is released.
void CSerialStream::Release() {
    SysFree(iHeap);
    iHeap = nullptr;
    if (!iMemoryMode) iStart = iCursor = iBuffer;
}

// Replaces whatever code was there. The first error survives because the field methods check
// Usable before they work, so code that calls this directly should check Error() first.
int32_t CSerialStream::SetError(int32_t aCode) {
    iError = aCode;
    return aCode;
}

int32_t CSerialStream::Position() const { return iOpen ? int32_t(iCursor - iStart) : 0; }

int32_t CSerialStream::BytesLeft() const { return (iOpen && !iWriting) ? iSize - Position() : 0; }

// True means aCount bytes at iCursor may be used. Growing moves the buffer, so iCursor must be
// read after this call, not before. The sums are 64-bit so that a large count cannot wrap past the
// check.
bool CSerialStream::Fits(int64_t aCount) {
    const int64_t used = iCursor - iStart;
    if (used + aCount <= iSize) return true;
    if (iWriting && !iMemoryMode) {
        // File mode grows instead of failing: a record that outgrows the
        // inline buffer must still be saved whole.
        const int64_t wanted = std::max(used + aCount, int64_t(iSize) * 2);
        const int64_t capacity = std::min<int64_t>(wanted, INT32_MAX);
        if (used + aCount <= capacity) {
            auto* grown = static_cast<uint8_t*>(SysAllocZ(size_t(capacity)));
            if (grown) {
                // The whole old capacity is copied, not just the part before the cursor, because a
                // Seek back may have left data behind it. The old heap buffer can be freed only
                // afterwards, as iStart may point into it.
                std::memcpy(grown, iStart, size_t(iSize));
                SysFree(iHeap);
                iHeap = grown;
                iStart = grown;
                iCursor = grown + used;
                iSize = int32_t(capacity);
                return true;
            }
        }
    }
    SetError(KErrOverrun);
    return false;
}

// ---- opening and closing

int32_t CSerialStream::Open(bool aWrite, const Tdes& aPath) {
    if (iOpen) return 0;
    iWriting = aWrite ? 1 : 0;
    iOpen = 1;
    iMemoryMode = 0;
    iError = 0;
    iSize = KBufferSize;
    iStart = iCursor = iBuffer;
    iWriterBuild = iWriterVersion = 0;
    if (aPath.ByteLength() > iPath.Capacity()) {
        // A path cut short would name another file.
        iPath.SetLength(0);
        SetError(aWrite ? KErrCannotCreate : KErrCannotRead);
    } else {
        iPath.Copy(aPath);
    }
    if (!iError && !aWrite) {
        const int32_t loaded = LoadFile();
        // The distinct codes of LoadFile all become KErrCannotRead here. On success iSize changes
        // meaning from capacity to the number of bytes available.
        if (loaded < 0) SetError(KErrCannotRead);
        else iSize = loaded;
    }
    if (!iError) {
        // A writer stores this value; a reader has it replaced by the version found in the data.
        iVersion = KVersion;
        Header();
    }
    // With an error set, Close skips WriteFile, so a failed open leaves the file alone and just
    // releases the buffer.
    if (iError) Close();
    return iError;
}

int32_t CSerialStream::OpenMemory(bool aWrite, void* aBuffer, int32_t aSize) {
    if (iOpen) return 0;
    iPath.SetLength(0);
    iWriting = aWrite ? 1 : 0;
    iOpen = 1;
    iMemoryMode = 1;
    iStart = iCursor = static_cast<uint8_t*>(aBuffer);
    // A null buffer or a size below 1 counts as no room at all, so Header fails with KErrOverrun
    // instead of touching the pointer.
    iSize = (aBuffer && aSize > 0) ? aSize : 0;
    iError = 0;
    iVersion = KVersion;
    iWriterBuild = iWriterVersion = 0;
    Header();
    if (iError) Close();
    return iError;
}

int32_t CSerialStream::Close() {
    if (!iOpen) return iError;
    if (iMemoryMode) {
        // Error codes and byte counts are both positive. Error() still holds its value after
        // closing and tells them apart.
        const int32_t result = iError ? iError : int32_t(iCursor - iStart);
        iStart = iCursor = iBuffer;
        iMemoryMode = 0;
        iOpen = 0;
        return result;
    }
    // The file must be written before Release, because the data may lie in the heap buffer that
    // Release frees.
    if (iWriting && !iError) WriteFile();
    Release();
    iOpen = 0;
    return iError;
}

// The whole file into the buffer (the inline one, or a heap one when the file
// is larger): the number of bytes, or a negative code.
int32_t CSerialStream::LoadFile() {
    if (iPath.Length() == 0) return KErrNotFound;
    const TOsPath osPath(iPath);
    const char* path = osPath.Get();
    const int64_t size = platform::FileSizeAt(path);
    if (size <= 0 || size > INT32_MAX) return KErrNotFound;  // an empty file is no stream either
    uint8_t* buffer = iBuffer;
    if (size > KBufferSize) {
        iHeap = static_cast<uint8_t*>(SysAlloc(size_t(size)));
        if (!iHeap) return KErrNoMemory;
        buffer = iHeap;
    }
    const int32_t read = platform::ReadFileBytes(path, buffer, int32_t(size));
    if (read < 0) return KErrNotFound;
    // A short read fails here with the heap buffer still held; Open then calls Close, which frees
    // it.
    if (read < size) return KErrGeneral;
    iStart = iCursor = buffer;
    return read;
}

// Writes the data unless the file already holds exactly these bytes.
void CSerialStream::WriteFile() {
    const TOsPath osPath(iPath);
    if (iPath.Length() == 0 || osPath.IsEmpty()) {
        SetError(KErrCannotCreate);
        return;
    }
    const char* path = osPath.Get();
    // The file ends where the cursor stands, so a writer that has moved back with Seek must return
    // to the end before Close.
    const int32_t used = int32_t(iCursor - iStart);
    if (platform::FileSizeAt(path) == used) {
        auto* existing = static_cast<uint8_t*>(SysAlloc(size_t(used) + 1));
        if (existing) {
            // Asking for one byte more than expected exposes a file that is longer than the data:
            // the count read then differs from used.
            const int32_t read = platform::ReadFileBytes(path, existing, used + 1);
            const bool same = read == used && std::memcmp(existing, iStart, size_t(used)) == 0;
            SysFree(existing);
            if (same) return;
        }
    }
    const int32_t result = platform::WriteFileBytes(path, iStart, used);
    if (result == platform::KFileCannotOpen) SetError(KErrCannotCreate);
    else if (result < 0) SetError(KErrWriteFailed);
}

// Bytes 4 and 0, the version, the marker, then the writer's build and version.
void CSerialStream::Header() {
    uint8_t first = 4, second = 0;
    Byte(first);
    Byte(second);
    if (!iWriting && !iError && (first != 4 || second != 0)) SetError(KErrBadHeader);
    // The version is stored raw because Int needs iVersion to choose its own encoding.
    Bytes(&iVersion, 4);
    if (Marker(KHeaderMarker)) {
        if (iWriting) {
            iWriterBuild = KWriterBuild;
            iWriterVersion = KWriterVersion;
        }
        Int(iWriterBuild);
        Int(iWriterVersion);
    } else {
        // Data without the marker continue directly with the first record. Marker has put the
        // cursor back, and zeros stand for an unknown writer.
        iWriterBuild = iWriterVersion = 0;
    }
}

// ---- positions

int32_t CSerialStream::PeekLength() const {
    if (!iOpen || iSize - (iCursor - iStart) < 2) return -1;
    return int32_t(iCursor[0]) | int32_t(iCursor[1]) << 8;
}

// An offset outside the range is ignored without an error, and an offset equal to iSize counts as
// outside.
void CSerialStream::Seek(int32_t aOffset) {
    if (iOpen && aOffset >= 0 && aOffset < iSize) iCursor = iStart + aOffset;
}

int32_t CSerialStream::Remaining(void* aBuffer, int32_t aMax) {
    if (!iOpen || iWriting || iError) return 0;
    const int32_t left = BytesLeft();
    if (left <= 0 || left > aMax) return 0;
    std::memcpy(aBuffer, iCursor, size_t(left));
    iCursor += left;
    return left;
}

// ---- fields

void CSerialStream::Bytes(void* aData, int32_t aLength, int32_t aSkip) {
    // A total of zero or less is a silent no-op. A negative part hidden in a positive total, such
    // as 10 and -2, is an error in the check that follows.
    if (int64_t(aLength) + aSkip <= 0 || !Usable()) return;
    if (aLength < 0 || aSkip < 0) {
        SetError(KErrOverrun);
        return;
    }
    if (!Fits(int64_t(aLength) + aSkip)) return;
    if (iWriting) {
        if (aLength) std::memcpy(iCursor, aData, size_t(aLength));
        std::memset(iCursor + aLength, 0, size_t(aSkip));
    } else if (aLength) {
        std::memcpy(aData, iCursor, size_t(aLength));
    }
    iCursor += aLength + aSkip;
}

void CSerialStream::Byte(uint8_t& aValue) { Bytes(&aValue, 1); }

void CSerialStream::Short(uint16_t& aValue) { Bytes(&aValue, 2); }

void CSerialStream::Shorts(uint16_t* aValues, int32_t aCount) {
    if (aCount > 0 && aCount <= INT32_MAX / 2) Bytes(aValues, aCount * 2);
}

// Stores a 16-bit length followed by the data. When reading, aExtra is the number of trailing
// bytes to skip and the stored length must equal aLength + aExtra; when writing, it only enlarges
// the room asked for. Any other stored length apart from the two conversions below sets KErrLength
// and leaves the cursor in place.
void CSerialStream::Block(void* aData, int32_t aLength, int32_t aExtra) {
    const int64_t total = int64_t(aLength) + aExtra;
    if (total <= 0 || !Usable()) return;
    if (aLength < 0 || aExtra < 0) {
        SetError(KErrOverrun);
        return;
    }
    if (iWriting) {
        if (aLength > 0xFFFF) {  // the length prefix has 16 bits
            SetError(KErrOverrun);
            return;
        }
        if (!Fits(total + 2)) return;
        iCursor[0] = uint8_t(aLength);
        iCursor[1] = uint8_t(aLength >> 8);
        if (aLength) std::memcpy(iCursor + 2, aData, size_t(aLength));
        iCursor += aLength + 2;
        return;
    }
    if (!Fits(total + 2)) return;
    const int32_t stored = int32_t(iCursor[0]) | int32_t(iCursor[1]) << 8;
    if (stored == total) {
        if (aLength) std::memcpy(aData, iCursor + 2, size_t(aLength));
        iCursor += 2 + stored;
    } else if (stored == 1 && aLength == 4) {
        // An old one-byte form of a 32-bit value: zero-extended.
        const uint32_t value = iCursor[2];
        std::memcpy(aData, &value, 4);
        iCursor += 3;
    } else if (stored == 4 && aLength == 1) {
        // A 32-bit form of a byte: its first byte. The check above only
        // covered three bytes.
        if (BytesLeft() < 6) {
            SetError(KErrOverrun);
            return;
        }
        *static_cast<uint8_t*>(aData) = iCursor[2];
        iCursor += 6;
    } else {
        SetError(KErrLength);
    }
}

void CSerialStream::CompactInt(int32_t& aValue) {
    if (iWriting) {
        const uint32_t v = uint32_t(aValue);
        uint8_t bytes[5];
        int32_t count;
        // Values from -11 to 100 become one byte from 16 to 127, which cannot collide with the
        // tags 8 to 12.
        if (aValue >= -11 && aValue <= 100) {
            bytes[0] = uint8_t(aValue + 27);
            count = 1;
        } else {
            int32_t payload;
            // The shortest payload is tried first. Tags 8 to 10 drop leading zero bytes, 11 and 12
            // leading FF bytes: 300 becomes 08 2C 01 and -300 becomes 0B D4 FE.
            if ((v >> 16) == 0) {
                bytes[0] = 8;
                payload = 2;
            } else if ((v >> 24) == 0) {
                bytes[0] = 9;
                payload = 3;
            } else if ((v >> 16) == 0xFFFF) {
                bytes[0] = 11;
                payload = 2;
            } else if ((v >> 24) == 0xFF) {
                bytes[0] = 12;
                payload = 3;
            } else {
                bytes[0] = 10;
                payload = 4;
            }
            for (int32_t i = 0; i < payload; ++i) bytes[1 + i] = uint8_t(v >> (8 * i));
            count = 1 + payload;
        }
        Bytes(bytes, count);
        return;
    }
    uint8_t tag = 0;
    Bytes(&tag, 1);
    if (iError) return;
    if (tag >= 16 && tag <= 127) {
        aValue = int32_t(tag) - 27;
        return;
    }
    uint32_t value;
    int32_t payload;
    switch (tag) {
    case 8: value = 0; payload = 2; break;
    case 9: value = 0; payload = 3; break;
    // Starting from all ones restores the dropped FF bytes, so a short negative number comes back
    // with its sign.
    case 10: value = 0; payload = 4; break;
    case 11: value = 0xFFFFFFFFu; payload = 2; break;
    case 12: value = 0xFFFFFFFFu; payload = 3; break;
    default:
        SetError(KErrTag);
        return;
    }
    uint8_t bytes[4];
    Bytes(bytes, payload);
    if (iError) return;
    for (int32_t i = 0; i < payload; ++i) {
        value = (value & ~(0xFFu << (8 * i))) | uint32_t(bytes[i]) << (8 * i);
    }
    aValue = int32_t(value);
}

// A 32-bit value takes 6 bytes in the old form, prefix included, and 1 to 5 in the compact one.
void CSerialStream::Int(int32_t& aValue) {
    if (!Usable()) return;
    if (iVersion < KCompactVersion) Block(&aValue, 4);
    else CompactInt(aValue);
}

void CSerialStream::Int(uint32_t& aValue) {
    // The bits pass through the signed form unchanged, so 0xFFFFFFFF travels as -1 and takes a
    // single byte in compact streams.
    int32_t value = int32_t(aValue);
    Int(value);
    aValue = uint32_t(value);
}

bool CSerialStream::Bool(bool& aValue) {
    int32_t value = aValue ? 1 : 0;
    Bool(value);
    aValue = value != 0;
    return aValue;
}

int32_t CSerialStream::Bool(int32_t& aValue) {
    if (!Usable()) return aValue;
    if (iVersion < KCompactVersion) {
        int32_t stored = aValue ? 1 : 0;
        Block(&stored, 4);
        if (!iWriting && !iError) aValue = stored ? 1 : 0;
    } else {
        // The compact form stores 2 for true and 1 for false; a reader takes any byte other than 2
        // as false.
        uint8_t stored = aValue ? 2 : 1;
        Bytes(&stored, 1);
        if (!iWriting && !iError) aValue = stored == 2 ? 1 : 0;
    }
    return aValue;
}

void CSerialStream::IntInRange(int32_t& aValue, int32_t aMin, int32_t aMax) {
    if (!Usable()) return;
    if (iWriting) {
        // The caller's variable is clamped too. The inner max keeps the bounds in order, which
        // std::clamp requires, when aMax is below aMin.
        aValue = std::clamp(aValue, aMin, std::max(aMin, aMax));
        Int(aValue);
        return;
    }
    int32_t value = aValue;
    Int(value);
    if (iError) return;
    if (value < aMin) {
        aValue = aMin;
        SetError(KErrRange);
    } else if (value > aMax) {
        aValue = aMax;
        SetError(KErrRange);
    } else {
        aValue = value;
    }
}

void CSerialStream::DateTime(uint32_t& aSecondsSince1970) { Int(aSecondsSince1970); }

void CSerialStream::DateTime(TCalDateTime& aTime) {
    if (!Usable()) return;
    uint32_t seconds = aTime.Seconds();
    Int(seconds);
    if (!iWriting && !iError) aTime.SetSeconds(seconds);
}

void CSerialStream::Des(Tdes& aText) {
    if (!Usable()) return;
    if (iWriting) {
        int32_t length = aText.ByteLength();
        Int(length);
        if (iVersion < KCompactVersion) Block(aText.Ptr(), length);
        else Bytes(aText.Ptr(), length);
        return;
    }
    int32_t length = 0;
    IntInRange(length, 0, KMaxTextLength);
    if (iError) {
        // Whatever stopped the length from being read, including the end of the data, is reported
        // as KErrRange, and aText keeps its old content.
        SetError(KErrRange);
        return;
    }
    // A text longer than the receiving buffer is cut, and the rest skipped so
    // that the next field stays aligned.
    const int32_t capacity = aText.Capacity();
    int32_t take = length;
    int32_t skip = 0;
    // One place of the capacity stays free: with capacity 10, a text of 25 bytes gives take 9 and
    // skip 16.
    if (length >= capacity) {
        take = std::max(capacity - 1, 0);
        skip = length - take;
    }
    // Zero the first byte so that the length is taken as bytes of 8-bit text
    // even when the old content was two-byte text.
    if (capacity > 0) aText.Ptr()[0] = 0;
    aText.SetLength(take);
    // An empty text has no data field after its length, because Bytes and Block write nothing for
    // a length of 0.
    if (length == 0) return;
    if (iVersion < KCompactVersion) Block(aText.Ptr(), take, skip);
    else Bytes(aText.Ptr(), take, skip);
}

void CSerialStream::IntArray(void* aItems, int32_t aCount, int32_t aItemSize) {
    if (!Usable() || aCount <= 0 || aItemSize <= 0) return;
    // Only 4-byte items use the compact form. Other sizes travel as a single Block, so a writer
    // can store at most 65,535 bytes of them.
    if (iVersion >= KCompactVersion && aItemSize == 4) {
        auto* items = static_cast<int32_t*>(aItems);
        for (int32_t i = 0; i < aCount && !iError; ++i) Int(items[i]);
        return;
    }
    const int64_t bytes = int64_t(aCount) * aItemSize;
    if (bytes > INT32_MAX) {
        SetError(KErrOverrun);
        return;
    }
    Block(aItems, int32_t(bytes));
}

int32_t CSerialStream::Marker(uint32_t aValue) {
    if (!Usable()) return 0;
    if (iWriting) {
        Bytes(&aValue, 4);
        return iError ? 0 : 1;
    }
    uint8_t* const at = iCursor;
    uint32_t stored = 0;
    Bytes(&stored, 4);
    if (iError || stored != aValue) {
        // Makes the marker optional: a mismatch or too little data puts the cursor back. Clearing
        // the error hides nothing older, since Usable has just shown that none was set.
        iCursor = at;
        iError = 0;
        return 0;
    }
    return 1;
}

// ---- node and line records

namespace {

void Put32(uint8_t* aBytes, uint32_t aValue) { std::memcpy(aBytes, &aValue, 4); }
uint32_t Get32(const uint8_t* aBytes) {
    uint32_t value;
    std::memcpy(&value, aBytes, 4);
    return value;
}
uint16_t Get16(const uint8_t* aBytes) { return uint16_t(aBytes[0] | aBytes[1] << 8); }

} // namespace

// Writes a 24-byte Block in every stream version, so a reader can tell the layout from PeekLength.
// A 20-byte record lacks the last word, which becomes 0; a 28-byte one has an extra word that is
// skipped. The node changes only after a successful read.
void SerializeNodeRec(TNodeRec& aNode, CSerialStream& aStream) {
    uint32_t* const words[6] = {reinterpret_cast<uint32_t*>(&aNode.iId), reinterpret_cast<uint32_t*>(&aNode.iX),
                                reinterpret_cast<uint32_t*>(&aNode.iY), &aNode.iLineOffset,
                                reinterpret_cast<uint32_t*>(&aNode.iClass),
                                reinterpret_cast<uint32_t*>(&aNode.iRegionMark)};
    uint8_t bytes[24];
    if (aStream.IsWriting()) {
        for (int32_t i = 0; i < 6; ++i) Put32(bytes + 4 * i, *words[i]);
        aStream.Block(bytes, 24);
        return;
    }
    // PeekLength ignores errors, and the default case below would overwrite an earlier code.
    if (aStream.Error()) return;
    int32_t kept;
    switch (aStream.PeekLength()) {
    case 24: aStream.Block(bytes, 24); kept = 6; break;
    case 20: aStream.Block(bytes, 20); kept = 5; break;
    case 28: aStream.Block(bytes, 24, 4); kept = 6; break;
    case -1: aStream.Block(bytes, 24); return;  // the end of the data: error 1
    default: aStream.SetError(CSerialStream::KErrLength); return;
    }
    if (aStream.Error()) return;
    for (int32_t i = 0; i < 6; ++i) *words[i] = i < kept ? Get32(bytes + 4 * i) : 0;
}

void SerializeLineRec(TLineRec& aLine, CSerialStream& aStream) {
    const bool writing = aStream.IsWriting();
    if (!writing) {
        if (aStream.Error()) return;
        // Fields that a layout does not carry thus keep their defaults. The two pointers become
        // null without being freed, so memory they refer to has to be owned elsewhere.
        aLine = TLineRec();
    }
    if (!writing) {
        uint8_t b[44] = {};
        // Fixed layouts are recognised by their prefix. The tagged form cannot be mistaken for
        // one: 9619 starts with the compact bytes 08 93, which peek as 37,640, or with the prefix
        // 4 in old streams.
        const int32_t peek = aStream.PeekLength();
        if (aStream.iLegacyLineRecords == 1 || peek == 36 || peek == 44) {
            const int32_t size = aStream.iLegacyLineRecords == 1 ? 28 : peek;
            aStream.Block(b, size);
            if (aStream.Error()) return;
            aLine.iFrom = int32_t(Get32(b));
            aLine.iTo = int32_t(Get32(b + 4));
            aLine.iNameId = int32_t(Get32(b + 8));
            aLine.iRoadNumberId = int32_t(Get32(b + 12));
            aLine.iLength = Get16(b + 16);
            if (size == 28) {
                aLine.iClass = b[20];
                // One byte holds two fields here: 0x53 gives level 3 and sector 5.
                aLine.iLevel = b[21] & 0x07;
                aLine.iSector = b[21] >> 4;
                aLine.iFlags = b[22];
            } else if (size == 36) {
                aLine.iSpeed[0] = aLine.iSpeed[1] = b[18];
                aLine.iProfileSpeed = b[19];
                aLine.iClass = b[20];
                aLine.iLevel = b[21];
                aLine.iSector = b[22];
                aLine.iCount = b[23];
                aLine.iFlags = Get32(b + 24);
            } else {
                // The second speed byte moves the following single-byte fields up by one compared
                // with the 36-byte layout, and the flags to offset 28.
                aLine.iSpeed[0] = b[18];
                aLine.iSpeed[1] = b[19];
                aLine.iProfileSpeed = b[20];
                aLine.iClass = b[21];
                aLine.iLevel = b[22];
                aLine.iSector = b[23];
                aLine.iCount = b[24];
                aLine.iFlags = Get32(b + 28);
                aLine.iSpeedFromProfile = Get32(b + 40);
            }
            return;
        }
    }
    // The tagged form, field by field.
    int32_t form = 9619;
    aStream.Int(form);
    if (aStream.Error()) return;
    if (form != 9618 && form != 9619) {
        aStream.SetError(9);
        return;
    }
    // From here on, reading and writing share the same calls, so their order and widths are the
    // format. After a failure the remaining calls do nothing, and the caller finds the code in
    // Error().
    aStream.Int(aLine.iFrom);
    aStream.Int(aLine.iTo);
    aStream.Int(aLine.iNameId);
    aStream.Int(aLine.iRoadNumberId);
    aStream.Short(aLine.iLength);
    aStream.Bytes(aLine.iSpeed, 2);
    aStream.Byte(aLine.iProfileSpeed);
    aStream.Byte(aLine.iClass);
    aStream.Byte(aLine.iLevel);
    aStream.Byte(aLine.iSector);
    aStream.Byte(aLine.iCount);
    aStream.Int(aLine.iFlags);
    if (form == 9619) aStream.Byte(aLine.iExtra);
    aStream.Byte(aLine.iTimeSpeedBase);
    aStream.Shorts(aLine.iDayProfiles, 7);
    // Reduced to 0 or 1 for storage; the result is also put back into the record when writing.
    int32_t final = aLine.iSpeedFromProfile ? 1 : 0;
    aStream.Bool(final);
    aLine.iSpeedFromProfile = uint32_t(final);
}
