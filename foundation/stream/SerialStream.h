// CSerialStream: the versioned byte stream through which settings, saved
// routes, locations and other state are saved and restored.
//
// One object either writes or reads, so a record is one routine that calls
// the same field operations in the same order in both modes: writing copies
// the caller's value into the stream, reading copies the stream's value into
// the caller's variable. Errors are sticky numbers (never leaves): after the
// first one every field operation does nothing, and a routine checks the
// error once at the end. The stream always writes version 4061; from version
// 4010 integers are type-tagged compact numbers and texts carry their length
// once, before that every field is length-prefixed. All multi-byte values are
// little-endian.
//
// File mode works on a buffer inside the object (40,000 bytes) that grows on
// the heap for larger contents; the file is read whole at Open and written
// whole at Close, and only when its contents change. Memory mode works on
// the caller's buffer, which never grows.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

class COpenFileRegistry;
class TCalDateTime;

class CSerialStream : public CBase {
public:
    static constexpr int32_t KVersion = 4061;
    static constexpr int32_t KCompactVersion = 4010;  // compact integers from here on
    static constexpr int32_t KWriterBuild = 1234792;
    static constexpr int32_t KWriterVersion = 9510;
    static constexpr uint32_t KHeaderMarker = 0xA0FAB5BF;
    static constexpr int32_t KBufferSize = 40000;
    static constexpr int32_t KMaxTextLength = 8192;

    // The stream's own error numbers (callers add their own through SetError).
    enum : int32_t {
        KErrOverrun = 1,       // a field does not fit (writing) or runs past the data (reading)
        KErrBadHeader = 2,     // the data does not start with the bytes 4 and 0
        KErrLength = 3,        // a length-prefixed field has another length than expected
        KErrTag = 4,           // a compact integer starts with an unknown tag
        KErrRange = 5,         // a value read lies outside its allowed range (it is clamped)
        KErrCannotCreate = 6,  // the file cannot be opened for writing
        KErrWriteFailed = 7,   // writing the file failed
        KErrCannotRead = 8,    // the file cannot be read when opening for reading
        KErrVersion = 9,       // the data were written in a version the reader does not take
    };

    CSerialStream();
    ~CSerialStream() override;  // releases a grown buffer; never writes a file

    // 0 or the error code (the stream is then closed again). No-ops
    // returning 0 when the stream is already open.
    int32_t Open(bool aWrite, const Tdes& aPath);
    int32_t OpenMemory(bool aWrite, void* aBuffer, int32_t aSize);
    // File mode: 0 or the error code. Memory mode: the error code when one is
    // set, else the number of bytes used.
    int32_t Close();
    int32_t SetError(int32_t aCode);  // stores the code and returns it

    int32_t Error() const { return iError; }
    int32_t Version() const { return iVersion; }
    int32_t WriterBuild() const { return iWriterBuild; }
    int32_t WriterVersion() const { return iWriterVersion; }
    bool IsWriting() const { return iWriting != 0; }
    bool IsOpen() const { return iOpen != 0; }
    int32_t Position() const;   // bytes from the start of the data
    int32_t BytesLeft() const;  // reading: bytes not yet read

    int32_t PeekLength() const;  // the 16-bit value at the cursor; -1 when fewer than 2 bytes are left
    void Seek(int32_t aOffset);  // only within the data
    // Reading: when at most aMax bytes are left, they are read into aBuffer
    // and their number returned; else (and when writing) 0.
    int32_t Remaining(void* aBuffer, int32_t aMax);

    // ---- fields
    void Bytes(void* aData, int32_t aLength, int32_t aSkip = 0);
    void Byte(uint8_t& aValue);
    void Short(uint16_t& aValue);
    void Shorts(uint16_t* aValues, int32_t aCount);
    void Block(void* aData, int32_t aLength, int32_t aExtra = 0);
    void Int(int32_t& aValue);
    void Int(uint32_t& aValue);
    bool Bool(bool& aValue);
    int32_t Bool(int32_t& aValue);  // 0 or 1
    void IntInRange(int32_t& aValue, int32_t aMin, int32_t aMax);
    void DateTime(uint32_t& aSecondsSince1970);
    void DateTime(TCalDateTime& aTime);  // stored as its seconds since 1970
    void Des(Tdes& aText);
    void IntArray(void* aItems, int32_t aCount, int32_t aItemSize);
    // 1 when the value was written or found (reading skips it); 0 when absent,
    // with the cursor and the error left as they were.
    int32_t Marker(uint32_t aValue);

    // For record routines; the stream itself never touches them.
    int32_t iContextA = -1;
    int32_t iContextB = -1;
    // Set by the owner while it reads an old per-map file: line records are
    // then read in the 28-byte layout.
    int32_t iLegacyLineRecords = 0;
    // Handed to the file operations when the owner sets one.
    COpenFileRegistry* iFileRegistry = nullptr;

private:
    void Header();
    bool Usable() const { return iOpen && iError == 0; }
    // Room for aCount more bytes: 0 when there is room, else the error set.
    bool Fits(int64_t aCount);
    void CompactInt(int32_t& aValue);
    void Release();
    int32_t LoadFile();
    void WriteFile();

    int32_t iVersion = KVersion;
    int32_t iWriterBuild = 0;
    int32_t iWriterVersion = 0;
    int32_t iWriting = 0;
    int32_t iError = 0;
    int32_t iOpen = 0;
    int32_t iMemoryMode = 0;
    Tbuf<512> iPath;
    int32_t iSize = 0;          // capacity when writing; bytes of data when reading
    uint8_t* iStart = nullptr;
    uint8_t* iHeap = nullptr;   // the grown buffer of file mode, when in use
    uint8_t* iCursor = nullptr;
    uint8_t iBuffer[KBufferSize];
};

// The record routines of a saved location's node and line.
void SerializeNodeRec(TNodeRec& aNode, CSerialStream& aStream);
void SerializeLineRec(TLineRec& aLine, CSerialStream& aStream);
