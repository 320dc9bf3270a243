/*
 * Implements a small message protocol over TCP: named, typed fields are collected in a buffer,
 * packed into a frame with a checksum, and exchanged over a connection that starts with a
 * greeting. Sending and receiving each have their own state and their own partly done chunk in the
 * connection, so a call that times out can be repeated and goes on where it stopped. A connection
 * must be created, then connected, before it can send or receive. Most functions return a KPxmp
 * code, and buffers and connections are checked by a magic word before use.
 */
#include "traffic/receiver/Pxmp.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Net.h"

namespace {

// In microseconds, like all time-outs here: 10 ms, used when a connection is created with -2.
constexpr int64_t KDefaultTimeoutUs = 10000;
// The common CRC-32 starts from 0xFFFFFFFF; here the top four bits are clear, so a stock CRC-32
// routine can't replace PxmpCrc without breaking the frames' checksums.
constexpr uint32_t KCrcInit = 0x0FFFFFFF;
// Magic, total length and field count, four bytes each.
constexpr uint32_t KHeaderBytes = 12;
constexpr uint32_t KGreetingBytes = 12;
// No frame of the receiver comes near this (a full traffic message is
// below 100 KB); a larger announced length is taken as a broken frame
// rather than an allocation the peer chooses.
constexpr uint32_t KMaxFrameBytes = 4u << 20;

// Builds the byte table of the reflected CRC-32 polynomial on the first call and hands out the
// same table afterwards.
const uint32_t* CrcTable() {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    return table;
}

void PutLe32(uint8_t* aOut, uint32_t aValue) {
    for (int k = 0; k < 4; ++k) aOut[k] = uint8_t(aValue >> (8 * k));
}

// Reads byte by byte, so the frame position needs no alignment; names of odd length put the values
// after them at any address.
uint32_t GetLe32(const uint8_t* aIn) {
    return uint32_t(aIn[0]) | uint32_t(aIn[1]) << 8 | uint32_t(aIn[2]) << 16 | uint32_t(aIn[3]) << 24;
}

int32_t CheckBuffer(const PXMPBuffer* aBuffer) {
    if (!aBuffer) return KPxmpErrNullBuffer;
    return aBuffer->iMagic == KPxmpBufferMagic ? KPxmpOk : KPxmpErrBufferMagic;
}

int32_t CheckConnection(const PXMPConnection* aConnection) {
    if (!aConnection) return KPxmpErrNullHandle;
    return aConnection->iMagic == KPxmpConnectionMagic ? KPxmpOk : KPxmpErrHandleMagic;
}

bool ValidName(const char* aName) { return aName && *aName && std::strlen(aName) <= size_t(KPxmpMaxName); }

// Only for chunks whose bytes came from new[]; the greeting's chunks in pxmp_connect borrow stack
// arrays and must not come here.
void FreeChunk(PXMPChunk& aChunk) {
    delete[] aChunk.iBytes;
    aChunk = PXMPChunk();
}

// Microseconds to the milliseconds poll() takes, rounded up.
int32_t PollMs(int64_t aTimeoutUs) {
    // Any negative time-out becomes -1, poll()'s value for waiting without a limit.
    if (aTimeoutUs < 0) return -1;
    // Rounding up keeps a short wait from turning into no wait: 1 becomes 1 ms and 1001 becomes 2
    // ms, while 0 stays 0 and only looks at the socket.
    const int64_t ms = (aTimeoutUs + 999) / 1000;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(ms);
}

int32_t WaitReadable(int32_t aSocket, int64_t aTimeoutUs) {
    uint8_t ready = 0;
    const int32_t n = platform::NetPollReadable(&aSocket, 1, &ready, PollMs(aTimeoutUs));
    if (n < 0) return KPxmpErrSocket;
    if (n == 0 || !ready) return KPxmpErrTimeout;
    return KPxmpOk;
}

// Sends what is left of the chunk; each step waits for the socket.
int32_t SendAll(int32_t aSocket, PXMPChunk& aChunk, int64_t aTimeoutUs) {
    // The time-out applies to each wait and not to the whole chunk, so a slow peer can make the
    // call last longer than aTimeoutUs. iDone records what went out, which lets a later call
    // continue after a time-out.
    while (aChunk.iDone < aChunk.iLength) {
        const int32_t w = platform::NetPollWritable(aSocket, PollMs(aTimeoutUs));
        if (w < 0) return KPxmpErrSocket;
        if (w == 0) return KPxmpErrTimeout;
        const int32_t sent = platform::NetSend(aSocket, aChunk.iBytes + aChunk.iDone, int32_t(aChunk.iLength - aChunk.iDone));
        if (sent < 0) return KPxmpErrSocket;
        if (sent == 0) return KPxmpErrPeerClosed;
        aChunk.iDone += uint32_t(sent);
    }
    return KPxmpOk;
}

// Reads until the chunk holds aUpTo bytes.
int32_t ReceiveAll(int32_t aSocket, PXMPChunk& aChunk, uint32_t aUpTo, int64_t aTimeoutUs) {
    // Never reads past aUpTo, so bytes of the next frame stay in the socket. The caller must have
    // allocated at least aUpTo bytes in the chunk.
    while (aChunk.iDone < aUpTo) {
        if (int32_t r = WaitReadable(aSocket, aTimeoutUs); r != KPxmpOk) return r;
        const int32_t got = platform::NetReceive(aSocket, aChunk.iBytes + aChunk.iDone, int32_t(aUpTo - aChunk.iDone));
        if (got < 0) return KPxmpErrSocket;
        if (got == 0) return KPxmpErrPeerClosed;  // readable and nothing: the peer closed
        aChunk.iDone += uint32_t(got);
    }
    return KPxmpOk;
}

// Only pxmp_connection_create maps -2 to the default; a time-out handed to a single call goes to
// PollMs as it is.
int64_t EffectiveTimeout(int64_t aTimeout) { return aTimeout == -2 ? KDefaultTimeoutUs : aTimeout; }

}  // namespace

// The result has three meanings the callers rely on: a positive size for a fixed value, -1 for one
// that carries its own length in the frame, and 0 for an unknown type.
int32_t PxmpFixedSize(int32_t aType) {
    switch (aType) {
    case 1: case 2: case 11: return 1;
    case 3: case 4: case 12: return 2;
    case 5: case 6: case 10: case 7: return 4;
    case 8: case 9: case 13: return 8;
    case 14: case 15: case 16: return -1;
    default: return 0;
    }
}

uint32_t PxmpCrc(const uint8_t* aBytes, size_t aLength) {
    const uint32_t* table = CrcTable();
    uint32_t c = KCrcInit;
    for (size_t k = 0; k < aLength; ++k) c = table[(c ^ aBytes[k]) & 0xFF] ^ (c >> 8);
    // The same constant is used at the start and at the end, so zero bytes give a checksum of 0.
    return c ^ KCrcInit;
}

// ---- the buffer -----------------------------------------------------------------------------

int32_t pxmp_buffer_create(PXMPBuffer** aOut) {
    // On success the caller owns the buffer and returns it with pxmp_buffer_free; when memory runs
    // out *aOut is null.
    if (!aOut) return KPxmpErrArgument;
    *aOut = new (std::nothrow) PXMPBuffer;
    if (!*aOut) return KPxmpErrNoMemory;
    (*aOut)->iMagic = KPxmpBufferMagic;
    return KPxmpOk;
}

int32_t pxmp_buffer_free(PXMPBuffer* aBuffer) {
    if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
    // Data of variable-length fields is a separate allocation for each field, so it has to go
    // before the array that points to it.
    for (int32_t i = 0; i < aBuffer->iCount; ++i) delete[] aBuffer->iFields[i].iData;
    delete[] aBuffer->iFields;
    aBuffer->iMagic = 0;
    delete aBuffer;
    return KPxmpOk;
}

int32_t pxmp_buffer_find(const PXMPBuffer* aBuffer, const char* aName, int32_t* aIndex) {
    if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
    if (!aName || !aIndex) return KPxmpErrArgument;
    for (int32_t i = 0; i < aBuffer->iCount; ++i) {
        if (std::strncmp(aBuffer->iFields[i].iName, aName, KPxmpMaxName) == 0) {
            *aIndex = i;
            return KPxmpOk;
        }
    }
    return KPxmpErrNoField;
}

int32_t pxmp_buffer_add(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint32_t aSize, int32_t* aIndex) {
    if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
    if (!ValidName(aName) || !aIndex) return KPxmpErrArgument;
    int32_t index = -1;
    // A name occurs once in a buffer: adding it again drops the old data but keeps the position,
    // and type and size are set anew below.
    if (pxmp_buffer_find(aBuffer, aName, &index) == KPxmpOk) {
        PXMPField& f = aBuffer->iFields[index];
        delete[] f.iData;
        f.iData = nullptr;
    } else {
        if (aBuffer->iCount == aBuffer->iCapacity) {
            // Capacity grows 4, 8, 16 and so on. The new array is obtained before anything is
            // changed, so a failed allocation leaves the buffer as it was.
            const int32_t capacity = aBuffer->iCapacity ? aBuffer->iCapacity * 2 : 4;
            PXMPField* fields = new (std::nothrow) PXMPField[capacity];
            if (!fields) return KPxmpErrNoMemory;
            // The copy takes over each iData pointer, so only the old array is deleted and not the
            // data.
            for (int32_t i = 0; i < aBuffer->iCount; ++i) fields[i] = aBuffer->iFields[i];
            delete[] aBuffer->iFields;
            aBuffer->iFields = fields;
            aBuffer->iCapacity = capacity;
        }
        index = aBuffer->iCount++;
        PXMPField& f = aBuffer->iFields[index];
        f = PXMPField();
        std::strncpy(f.iName, aName, KPxmpMaxName);
    }
    PXMPField& f = aBuffer->iFields[index];
    f.iType = uint8_t(aType);
    f.iSize = aSize;
    // Only the type, size and index are settled here. The value is the caller's next step:
    // PutFixed fills iFixed and pxmp_buffer_put_data sets iData.
    std::memset(f.iFixed, 0, sizeof f.iFixed);
    *aIndex = index;
    return KPxmpOk;
}

namespace {

int32_t PutFixed(PXMPBuffer* aBuffer, const char* aName, int32_t aType, const void* aValue, uint32_t aSize) {
    // Ties the width of the put function to the type: type 5 needs four bytes, so passing it to
    // pxmp_buffer_put_16 is refused. Variable-length types give -1 and never match.
    if (PxmpFixedSize(aType) != int32_t(aSize)) return KPxmpErrArgument;
    int32_t index = 0;
    if (int32_t r = pxmp_buffer_add(aBuffer, aName, aType, aSize, &index); r != KPxmpOk) return r;
    std::memcpy(aBuffer->iFields[index].iFixed, aValue, aSize);
    return KPxmpOk;
}

}  // namespace

int32_t pxmp_buffer_put_8(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint8_t aValue) {
    return PutFixed(aBuffer, aName, aType, &aValue, 1);
}

int32_t pxmp_buffer_put_16(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint16_t aValue) {
    // The bytes are laid out low first, whatever the order of the host, because iFixed is copied
    // into the frame unchanged.
    const uint8_t b[2] = {uint8_t(aValue), uint8_t(aValue >> 8)};
    return PutFixed(aBuffer, aName, aType, b, 2);
}

int32_t pxmp_buffer_put_32(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint32_t aValue) {
    uint8_t b[4];
    PutLe32(b, aValue);
    return PutFixed(aBuffer, aName, aType, b, 4);
}

int32_t pxmp_buffer_put_64(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint64_t aValue) {
    uint8_t b[8];
    PutLe32(b, uint32_t(aValue));
    PutLe32(b + 4, uint32_t(aValue >> 32));
    return PutFixed(aBuffer, aName, aType, b, 8);
}

int32_t pxmp_buffer_put_data(PXMPBuffer* aBuffer, int32_t aType, const void* aData, uint32_t aLength,
                             const char* aName) {
    if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
    if (aType < 14 || aType > 16 || (!aData && aLength)) return KPxmpErrArgument;
    // The copy is made before pxmp_buffer_add, which frees the old data of a field with the same
    // name; aData may therefore point into that very field, and running out of memory here leaves
    // it untouched. A length of 0 still allocates one byte, so the field has a valid pointer.
    uint8_t* copy = new (std::nothrow) uint8_t[aLength ? aLength : 1];
    if (!copy) return KPxmpErrNoMemory;
    if (aLength) std::memcpy(copy, aData, aLength);
    int32_t index = 0;
    if (int32_t r = pxmp_buffer_add(aBuffer, aName, aType, aLength, &index); r != KPxmpOk) {
        // The field did not take the copy, so it is released here.
        delete[] copy;
        return r;
    }
    aBuffer->iFields[index].iData = copy;
    return KPxmpOk;
}

int32_t pxmp_buffer_put_text(PXMPBuffer* aBuffer, const char* aName, const char* aText) {
    if (!aText) return KPxmpErrArgument;
    // The terminating zero is part of the value: "abc" is stored with a size of 4.
    return pxmp_buffer_put_data(aBuffer, EPxmpText, aText, uint32_t(std::strlen(aText) + 1), aName);
}

int32_t pxmp_buffer_put_bytes(PXMPBuffer* aBuffer, const char* aName, const void* aData, uint32_t aLength) {
    // Unlike pxmp_buffer_put_data, which accepts an empty value, this one insists on at least one
    // byte.
    if (!aData || aLength == 0) return KPxmpErrArgument;
    return pxmp_buffer_put_data(aBuffer, EPxmpBytes, aData, aLength, aName);
}

namespace {

int32_t GetFirst(const PXMPBuffer* aBuffer, const char* aName, void* aOut, uint32_t aBytes) {
    int32_t index = 0;
    if (int32_t r = pxmp_buffer_find(aBuffer, aName, &index); r != KPxmpOk) return r;
    if (!aOut) return KPxmpErrArgument;
    const PXMPField& f = aBuffer->iFields[index];
    uint8_t value[8] = {};
    // The field's type isn't checked. A shorter value is filled up with zeros, so a one-byte 0xFF
    // reads as 255 through pxmp_buffer_get_32, also if it was meant as -1; a longer one is cut to
    // its low bytes, so 0x12345 reads as 0x2345 through pxmp_buffer_get_16.
    std::memcpy(value, f.Value(), f.iSize < aBytes ? f.iSize : aBytes);
    std::memcpy(aOut, value, aBytes);  // the host is little-endian, as the wire
    return KPxmpOk;
}

}  // namespace

int32_t pxmp_buffer_get_8(const PXMPBuffer* aBuffer, const char* aName, uint8_t* aOut) {
    return GetFirst(aBuffer, aName, aOut, 1);
}
int32_t pxmp_buffer_get_16(const PXMPBuffer* aBuffer, const char* aName, uint16_t* aOut) {
    return GetFirst(aBuffer, aName, aOut, 2);
}
int32_t pxmp_buffer_get_32(const PXMPBuffer* aBuffer, const char* aName, uint32_t* aOut) {
    return GetFirst(aBuffer, aName, aOut, 4);
}

int32_t pxmp_buffer_get_bytes(const PXMPBuffer* aBuffer, const char* aName, void* aOut, uint32_t aCapacity,
                              uint32_t* aSize) {
    int32_t index = 0;
    if (int32_t r = pxmp_buffer_find(aBuffer, aName, &index); r != KPxmpOk) return r;
    const PXMPField& f = aBuffer->iFields[index];
    // Set before the capacity is tested, so a first call with capacity 0 can ask for the size and
    // a second one can fetch the bytes.
    if (aSize) *aSize = f.iSize;
    if (aCapacity < f.iSize) return KPxmpErrTooSmall;
    if (!aOut && f.iSize) return KPxmpErrArgument;
    if (f.iSize) std::memcpy(aOut, f.Value(), f.iSize);
    return KPxmpOk;
}

// ---- frames ---------------------------------------------------------------------------------

int32_t pxmp_serialize(const PXMPBuffer* aBuffer, uint8_t** aFrame, uint32_t* aLength) {
    if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
    if (!aFrame || !aLength) return KPxmpErrArgument;
    // The extra 4 is the checksum at the end. A field costs one byte for the name's length, the
    // name, one for the type and the value, so a single field "id" of type 5 gives 12 + 2 + 2 + 4
    // + 4 = 24 bytes. The sum is kept in 64 bits so that the limit below can be tested before it
    // is cut to 32.
    uint64_t length = KHeaderBytes + 4;
    for (int32_t i = 0; i < aBuffer->iCount; ++i) {
        const PXMPField& f = aBuffer->iFields[i];
        const int32_t fixed = PxmpFixedSize(f.iType);
        // pxmp_buffer_add takes any type, so an unknown one is found here, before memory is
        // allocated for the frame.
        if (fixed == 0) return KPxmpErrState;
        length += 2 + std::strlen(f.iName) + (fixed < 0 ? 4 + uint64_t(f.iSize) : uint64_t(fixed));
    }
    if (length > 0xFFFFFFFFu) return KPxmpErrNoMemory;
    uint8_t* frame = new (std::nothrow) uint8_t[length];
    if (!frame) return KPxmpErrNoMemory;
    PutLe32(frame, KPxmpBufferMagic);
    PutLe32(frame + 4, uint32_t(length));
    PutLe32(frame + 8, uint32_t(aBuffer->iCount));
    uint8_t* at = frame + KHeaderBytes;
    for (int32_t i = 0; i < aBuffer->iCount; ++i) {
        const PXMPField& f = aBuffer->iFields[i];
        const size_t n = std::strlen(f.iName);
        *at++ = uint8_t(n);
        std::memcpy(at, f.iName, n);
        at += n;
        *at++ = f.iType;
        const int32_t fixed = PxmpFixedSize(f.iType);
        if (fixed < 0) {
            PutLe32(at, f.iSize);
            at += 4;
            // Sizes were summed in the loop above from the same fields; both loops must agree on
            // the layout, or this one writes past the frame.
            if (f.iSize) std::memcpy(at, f.Value(), f.iSize);
            at += f.iSize;
        } else {
            std::memcpy(at, f.Value(), size_t(fixed));
            at += fixed;
        }
    }
    // Covers the header and all fields, that is everything before the checksum itself. The frame
    // then belongs to the caller and is released with delete[].
    PutLe32(at, PxmpCrc(frame, size_t(length - 4)));
    *aFrame = frame;
    *aLength = uint32_t(length);
    return KPxmpOk;
}

int32_t pxmp_deserialize(const uint8_t* aFrame, uint32_t aLength, PXMPBuffer** aOut) {
    if (!aFrame || !aOut) return KPxmpErrArgument;
    // The announced length must be exactly the given one, so a frame can be neither cut short nor
    // followed by other bytes.
    if (aLength < KHeaderBytes + 4 || GetLe32(aFrame) != KPxmpBufferMagic || GetLe32(aFrame + 4) != aLength)
        return KPxmpErrFrame;
    // The CRC first: a damaged frame builds nothing.
    if (PxmpCrc(aFrame, aLength - 4) != GetLe32(aFrame + aLength - 4)) return KPxmpErrFrame;
    PXMPBuffer* buffer = nullptr;
    if (int32_t r = pxmp_buffer_create(&buffer); r != KPxmpOk) return r;
    const uint32_t count = GetLe32(aFrame + 8);
    const uint32_t end = aLength - 4;
    uint32_t at = KHeaderBytes;
    // The buffer is already allocated, so each way out with an error has to free it together with
    // the fields read so far.
    auto fail = [&](int32_t aCode) {
        pxmp_buffer_free(buffer);
        return aCode;
    };
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= end) return fail(KPxmpErrFrame);
        const uint32_t n = aFrame[at++];
        // The extra 1 is the type byte after the name. Comparing with end - at, where at never
        // exceeds end, avoids the wrap-around that adding a received size to at could cause.
        if (n == 0 || n > uint32_t(KPxmpMaxName) || end - at < n + 1) return fail(KPxmpErrFrame);
        char name[KPxmpMaxName + 1] = {};
        std::memcpy(name, aFrame + at, n);
        at += n;
        const int32_t type = aFrame[at++];
        const int32_t fixed = PxmpFixedSize(type);
        if (fixed == 0) continue;  // an unknown code: no field, no value bytes
        int32_t r = KPxmpOk;
        if (fixed < 0) {
            if (end - at < 4) return fail(KPxmpErrFrame);
            const uint32_t size = GetLe32(aFrame + at);
            at += 4;
            if (end - at < size) return fail(KPxmpErrFrame);
            // The value is copied, so the frame may be freed as soon as this function returns. If
            // a name comes twice, the later field replaces the earlier one.
            r = pxmp_buffer_put_data(buffer, type, aFrame + at, size, name);
            at += size;
        } else {
            if (end - at < uint32_t(fixed)) return fail(KPxmpErrFrame);
            r = PutFixed(buffer, name, type, aFrame + at, uint32_t(fixed));
            at += uint32_t(fixed);
        }
        // A refused argument means here that the frame held something not allowed, such as a name
        // starting with a zero byte, and is reported as a broken frame; running out of memory
        // keeps its own code.
        if (r != KPxmpOk) return fail(r == KPxmpErrArgument ? KPxmpErrFrame : r);
    }
    *aOut = buffer;
    return KPxmpOk;
}

// ---- the connection -------------------------------------------------------------------------

int32_t pxmp_connection_create(PXMPConnection** aOut, int64_t aTimeout, uint32_t aIdentity1, uint32_t aIdentity2) {
    // The smallest value allowed is -2, the default; -1 waits without a limit.
    if (!aOut || aTimeout < -2) return KPxmpErrArgument;
    *aOut = new (std::nothrow) PXMPConnection;
    if (!*aOut) return KPxmpErrNoMemory;
    PXMPConnection& c = **aOut;
    c.iMagic = KPxmpConnectionMagic;
    c.iTimeout = EffectiveTimeout(aTimeout);
    c.iIdentity1 = aIdentity1;
    c.iIdentity2 = aIdentity2;
    return KPxmpOk;
}

int32_t pxmp_disconnect(PXMPConnection* aConnection) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    if (aConnection->iSocket >= 0) {
        // What the peer sent and nobody read is taken first: closing over
        // unread bytes resets the connection, and the peer would lose the
        // last frame sent to it (the kill).
        uint8_t drain[512];
        // Bounded to 256 reads of 512 bytes, 128 KB in all, so a peer that keeps sending can't
        // hold up the close.
        for (int32_t k = 0; k < 256 && platform::NetReceive(aConnection->iSocket, drain, sizeof drain) > 0; ++k) {
        }
        platform::NetClose(aConnection->iSocket);
    }
    // The handle stays valid and can be connected again, but a half-sent or half-received frame is
    // lost with its chunk.
    aConnection->iSocket = -1;
    aConnection->iSendState = aConnection->iReceiveState = EPxmpClosed;
    FreeChunk(aConnection->iOutgoing);
    FreeChunk(aConnection->iIncoming);
    return KPxmpOk;
}

int32_t pxmp_connection_free(PXMPConnection* aConnection) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    // Must run while the magic is still set, since pxmp_disconnect checks it and would otherwise
    // leave the socket open.
    pxmp_disconnect(aConnection);
    aConnection->iMagic = 0;
    delete aConnection;
    return KPxmpOk;
}

int32_t pxmp_parse_address(const char* aText, uint32_t* aAddress, int32_t* aPort) {
    if (!aText || !aAddress || !aPort || std::strlen(aText) > size_t(KPxmpMaxAddress)) return KPxmpErrArgument;
    uint32_t parts[4] = {};
    const char* p = aText;
    for (int k = 0; k < 4; ++k) {
        if (*p < '0' || *p > '9') return KPxmpErrArgument;
        uint32_t v = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + uint32_t(*p++ - '0');
            // Tested at every digit: a part has at most three digits and a value up to 255.
            // Leading zeros are read as decimal, so "010" is 10.
            if (++digits > 3 || v > 255) return KPxmpErrArgument;
        }
        parts[k] = v;
        // A dot is required after the first three parts only; what follows the fourth is the port
        // or the end.
        if (k < 3 && *p++ != '.') return KPxmpErrArgument;
    }
    int32_t port = KPxmpDefaultPort;
    if (*p == ':') {
        ++p;
        if (*p < '0' || *p > '9') return KPxmpErrArgument;
        int64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            // Testing inside the loop stops a long row of digits before the number can overflow.
            if (v > 65535) return KPxmpErrArgument;
        }
        if (v == 0) return KPxmpErrArgument;
        port = int32_t(v);
    }
    // Anything left over makes the whole text invalid, and neither output has been written by
    // then.
    if (*p) return KPxmpErrArgument;
    // Network byte order, as the socket layer takes it.
    const uint8_t b[4] = {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3])};
    std::memcpy(aAddress, b, 4);
    *aPort = port;
    return KPxmpOk;
}

int32_t pxmp_connect(PXMPConnection* aConnection, const char* aAddress, int64_t aTimeout) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    PXMPConnection& c = *aConnection;
    // Connecting a connection that isn't closed closes it and returns an error; the caller has to
    // call once more to get a new one.
    if (c.iSendState != EPxmpClosed || c.iReceiveState != EPxmpClosed) {
        pxmp_disconnect(aConnection);
        return KPxmpErrAlreadyConnected;
    }
    // Every failure from here on goes through pxmp_disconnect, so the connection ends up closed
    // and can be tried again.
    auto fail = [&](int32_t aCode) {
        pxmp_disconnect(aConnection);
        return aCode;
    };
    uint32_t address = 0;
    int32_t port = 0;
    if (pxmp_parse_address(aAddress, &address, &port) != KPxmpOk) return fail(KPxmpErrArgument);
    if (c.iSocket < 0) c.iSocket = platform::NetOpenTcp(1);
    if (c.iSocket < 0) return fail(KPxmpErrSocket);
    const int32_t started = platform::NetConnect(c.iSocket, address, port);
    if (started < 0) return fail(KPxmpErrSocket);
    if (started == platform::KNetInProgress) {
        // A socket becomes writable when the attempt has ended, also if it failed, so
        // NetPollConnect must still tell the outcome. This wait, the greeting's sending and its
        // answer each get the full aTimeout.
        const int32_t w = platform::NetPollWritable(c.iSocket, PollMs(aTimeout));
        if (w == 0) return fail(KPxmpErrTimeout);
        if (w < 0 || platform::NetPollConnect(c.iSocket) != 1) return fail(KPxmpErrSocket);
    }
    c.iSendState = c.iReceiveState = EPxmpConnecting;
    // The greeting: version and the two identity words, answered alike.
    uint8_t hello[KGreetingBytes];
    PutLe32(hello, KPxmpVersion);
    PutLe32(hello + 4, c.iIdentity1);
    PutLe32(hello + 8, c.iIdentity2);
    // The chunk only borrows the array on the stack, which is why its pointer is cleared
    // afterwards instead of being freed.
    PXMPChunk out{hello, KGreetingBytes, 0};
    int32_t r = SendAll(c.iSocket, out, aTimeout);
    out.iBytes = nullptr;
    if (r != KPxmpOk) return fail(r);
    uint8_t answer[KGreetingBytes] = {};
    PXMPChunk in{answer, KGreetingBytes, 0};
    r = ReceiveAll(c.iSocket, in, KGreetingBytes, aTimeout);
    in.iBytes = nullptr;
    if (r != KPxmpOk) return fail(r);
    // A peer with the same or a lower version is accepted, a higher one refused; both identity
    // words must then match exactly.
    if (GetLe32(answer) > KPxmpVersion) return fail(KPxmpErrVersion);
    if (GetLe32(answer + 4) != c.iIdentity1 || GetLe32(answer + 8) != c.iIdentity2) return fail(KPxmpErrIdentity);
    c.iSendState = c.iReceiveState = EPxmpReady;
    return KPxmpOk;
}

int32_t pxmp_send(PXMPConnection* aConnection, const PXMPBuffer* aBuffer) {
    // A null connection is passed on with time-out 0, so the check in pxmp_send_timeout reports it
    // instead of this line reading through it.
    return pxmp_send_timeout(aConnection, aBuffer, aConnection ? aConnection->iTimeout : 0);
}

int32_t pxmp_send_timeout(PXMPConnection* aConnection, const PXMPBuffer* aBuffer, int64_t aTimeout) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    PXMPConnection& c = *aConnection;
    if (c.iSendState == EPxmpClosed) return KPxmpErrNotConnected;
    // A frame is built only when none is pending. After a time-out the next call finishes the old
    // frame and ignores aBuffer, so the caller must repeat the call until it returns something
    // else before the next buffer can go out.
    if (c.iSendState == EPxmpReady) {
        if (int32_t r = CheckBuffer(aBuffer); r != KPxmpOk) return r;
        uint8_t* frame = nullptr;
        uint32_t length = 0;
        if (int32_t r = pxmp_serialize(aBuffer, &frame, &length); r != KPxmpOk) return r;
        c.iOutgoing = PXMPChunk{frame, length, 0};
        c.iSendState = EPxmpInProgress;
    } else if (c.iSendState != EPxmpInProgress) {
        return KPxmpErrState;
    }
    const int32_t r = SendAll(c.iSocket, c.iOutgoing, aTimeout);
    if (r == KPxmpErrTimeout) return r;  // the frame stays pending
    // Sent or failed, the frame is done with and its memory is released.
    FreeChunk(c.iOutgoing);
    c.iSendState = EPxmpReady;
    return r;
}

int32_t pxmp_receive(PXMPConnection* aConnection, PXMPBuffer** aOut) {
    return pxmp_receive_timeout(aConnection, aOut, aConnection ? aConnection->iTimeout : 0);
}

int32_t pxmp_receive_timeout(PXMPConnection* aConnection, PXMPBuffer** aOut, int64_t aTimeout) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    if (!aOut) return KPxmpErrArgument;
    PXMPConnection& c = *aConnection;
    if (c.iReceiveState == EPxmpClosed) return KPxmpErrNotConnected;
    if (c.iReceiveState == EPxmpConnecting) return KPxmpErrState;
    // Ends a receive in any state: a time-out keeps state and chunk for the next call, and every
    // other result, success included, frees the raw bytes and returns to EPxmpReady.
    auto done = [&](int32_t aCode) {
        if (aCode == KPxmpErrTimeout) return aCode;  // the partial frame stays
        FreeChunk(c.iIncoming);
        c.iReceiveState = EPxmpReady;
        return aCode;
    };
    if (c.iReceiveState == EPxmpReady) {
        // Only the magic and the length are read at first, because the size of the full chunk is
        // not known before.
        c.iIncoming = PXMPChunk{new (std::nothrow) uint8_t[8], 8, 0};
        if (!c.iIncoming.iBytes) return done(KPxmpErrNoMemory);
        c.iReceiveState = EPxmpInProgress;
    }
    if (c.iReceiveState == EPxmpInProgress) {
        if (int32_t r = ReceiveAll(c.iSocket, c.iIncoming, 8, aTimeout); r != KPxmpOk) return done(r);
        const uint32_t length = GetLe32(c.iIncoming.iBytes + 4);
        // Lengths from 12 to 15 pass here but are refused by pxmp_deserialize, which also counts
        // the checksum.
        if (GetLe32(c.iIncoming.iBytes) != KPxmpBufferMagic || length < KHeaderBytes || length > KMaxFrameBytes)
            return done(KPxmpErrFrame);
        uint8_t* grown = new (std::nothrow) uint8_t[length];
        if (!grown) return done(KPxmpErrNoMemory);
        // The eight bytes already read are kept at the front, since the checksum covers them too;
        // iDone starts at 8 so that reading goes on behind them.
        std::memcpy(grown, c.iIncoming.iBytes, 8);
        delete[] c.iIncoming.iBytes;
        c.iIncoming = PXMPChunk{grown, length, 8};
        c.iReceiveState = EPxmpBodyPending;
    }
    // The body within the connection's own time-out.
    if (int32_t r = ReceiveAll(c.iSocket, c.iIncoming, c.iIncoming.iLength, c.iTimeout); r != KPxmpOk) return done(r);
    PXMPBuffer* buffer = nullptr;
    const int32_t r = pxmp_deserialize(c.iIncoming.iBytes, c.iIncoming.iLength, &buffer);
    // *aOut is written only for a complete and valid frame; the caller then frees the buffer with
    // pxmp_buffer_free.
    if (r == KPxmpOk) *aOut = buffer;
    return done(r);
}

int32_t pxmp_wait_readable(PXMPConnection* aConnection, int64_t aTimeout) {
    if (int32_t r = CheckConnection(aConnection); r != KPxmpOk) return r;
    if (aConnection->iSocket < 0) return KPxmpErrNotConnected;
    // Takes nothing from the socket. A closed peer also counts as readable, so the receive that
    // follows may still return KPxmpErrPeerClosed.
    return WaitReadable(aConnection->iSocket, aTimeout);
}
