// The lowest layer of the receiver protocol between the navigator and the
// RDS-TMC receiver process on the same device: a message buffer of named,
// typed fields (PXMPBuffer), its byte-exact frame with a CRC, and a
// connection handle (PXMPConnection) that connects over TCP, greets the
// peer and moves whole frames over a non-blocking socket with time-outs.
// Every operation returns 0 or a negative code (the table below) and checks
// the magic word of each handle it is given.
//
// Frame (all words little-endian): magic EA 68 4D 25, the total length
// (header and CRC included), the field count, the fields (name length
// 1..32, the name, the type code, the value), and a CRC-32 of everything
// before it: the reflected IEEE polynomial with 0x0FFFFFFF as initial value
// and final XOR (a frame with the standard CRC-32 is refused).
#pragma once
#include <cstddef>
#include <cstdint>

enum TPxmpCode : int32_t {
    KPxmpOk = 0,
    KPxmpErrState = -1001,       // wrong state; type code outside 1-16 when serializing
    KPxmpErrNullHandle = -1004,
    KPxmpErrHandleMagic = -1005,
    KPxmpErrNullBuffer = -1006,
    KPxmpErrBufferMagic = -1007,
    KPxmpErrArgument = -1008,    // null pointer, bad name, time-out below -2, bad address, no socket
    KPxmpErrNoMemory = -1009,
    KPxmpErrTimeout = -1010,
    KPxmpErrIdentity = -1011,    // the greeting came back with other identity words
    KPxmpErrNoField = -1015,
    KPxmpErrTooSmall = -1016,
    KPxmpErrSocket = -1018,
    KPxmpErrNotConnected = -1020,
    KPxmpErrFrame = -1021,       // magic, length, name length or CRC
    KPxmpErrVersion = -1022,     // the peer speaks a later version
    KPxmpErrAlreadyConnected = -1023,
    KPxmpErrPeerClosed = -1024,
};

constexpr uint32_t KPxmpBufferMagic = 0x254D68EA;
constexpr uint32_t KPxmpConnectionMagic = 0xC45D101;
constexpr uint32_t KPxmpVersion = 0x00010001;
constexpr int32_t KPxmpMaxName = 32;
constexpr int32_t KPxmpDefaultPort = 21588;
constexpr int32_t KPxmpMaxAddress = 107;

enum TPxmpType : uint8_t {
    EPxmpInt8 = 1, EPxmpUInt8 = 2, EPxmpInt16 = 3, EPxmpUInt16 = 4, EPxmpInt32 = 5, EPxmpUInt32 = 6,
    EPxmpFloat = 7, EPxmpDouble = 8, EPxmpDouble2 = 9, EPxmpInt32b = 10, EPxmpBool = 11, EPxmpInt16b = 12,
    EPxmpPair = 13, EPxmpText = 14, EPxmpOpaque = 15, EPxmpBytes = 16
};

struct PXMPField {
    char iName[KPxmpMaxName + 1] = {};
    uint8_t iType = 0;
    uint32_t iSize = 0;
    uint8_t iFixed[8] = {};
    uint8_t* iData = nullptr;  // codes 14-16: an owned copy
    const uint8_t* Value() const { return iData ? iData : iFixed; }
};

struct PXMPBuffer {
    uint32_t iMagic = 0;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
    PXMPField* iFields = nullptr;
};

// The value bytes a code carries on the wire: fixed sizes, or -1 for the
// codes with a length (14-16), 0 for a code outside 1-16.
int32_t PxmpFixedSize(int32_t aType);
// The frame's CRC over aLength bytes.
uint32_t PxmpCrc(const uint8_t* aBytes, size_t aLength);

int32_t pxmp_buffer_create(PXMPBuffer** aOut);
int32_t pxmp_buffer_free(PXMPBuffer* aBuffer);
int32_t pxmp_buffer_find(const PXMPBuffer* aBuffer, const char* aName, int32_t* aIndex);
int32_t pxmp_buffer_add(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint32_t aSize, int32_t* aIndex);
// The fixed-size setters (codes 1-13).
int32_t pxmp_buffer_put_8(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint8_t aValue);
int32_t pxmp_buffer_put_16(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint16_t aValue);
int32_t pxmp_buffer_put_32(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint32_t aValue);
int32_t pxmp_buffer_put_64(PXMPBuffer* aBuffer, const char* aName, int32_t aType, uint64_t aValue);
int32_t pxmp_buffer_put_data(PXMPBuffer* aBuffer, int32_t aType, const void* aData, uint32_t aLength,
                             const char* aName);
int32_t pxmp_buffer_put_text(PXMPBuffer* aBuffer, const char* aName, const char* aText);
int32_t pxmp_buffer_put_bytes(PXMPBuffer* aBuffer, const char* aName, const void* aData, uint32_t aLength);
// The first 1, 2 or 4 bytes of the stored value, whatever its code.
int32_t pxmp_buffer_get_8(const PXMPBuffer* aBuffer, const char* aName, uint8_t* aOut);
int32_t pxmp_buffer_get_16(const PXMPBuffer* aBuffer, const char* aName, uint16_t* aOut);
int32_t pxmp_buffer_get_32(const PXMPBuffer* aBuffer, const char* aName, uint32_t* aOut);
// The whole stored value when aCapacity holds it (its size in aSize).
int32_t pxmp_buffer_get_bytes(const PXMPBuffer* aBuffer, const char* aName, void* aOut, uint32_t aCapacity,
                              uint32_t* aSize = nullptr);
// A new frame (free it with delete[]).
int32_t pxmp_serialize(const PXMPBuffer* aBuffer, uint8_t** aFrame, uint32_t* aLength);
int32_t pxmp_deserialize(const uint8_t* aFrame, uint32_t aLength, PXMPBuffer** aOut);

struct PXMPChunk {
    uint8_t* iBytes = nullptr;
    uint32_t iLength = 0;
    uint32_t iDone = 0;
};

enum TPxmpState : int32_t { EPxmpClosed = 0, EPxmpConnecting = 1, EPxmpReady = 2, EPxmpInProgress = 3,
                            EPxmpBodyPending = 4 };

struct PXMPConnection {
    uint32_t iMagic = 0;
    int64_t iTimeout = -1;  // microseconds; -1 without limit
    uint32_t iIdentity1 = 0, iIdentity2 = 0;
    int32_t iSendState = EPxmpClosed;
    int32_t iReceiveState = EPxmpClosed;
    int32_t iSocket = -1;
    PXMPChunk iOutgoing;
    PXMPChunk iIncoming;
};

// aTimeout: -1 without limit, -2 the default of 10,000 microseconds.
int32_t pxmp_connection_create(PXMPConnection** aOut, int64_t aTimeout, uint32_t aIdentity1, uint32_t aIdentity2);
int32_t pxmp_connection_free(PXMPConnection* aConnection);
// "a.b.c.d[:port]" (no host names; port 21588 without one).
int32_t pxmp_parse_address(const char* aText, uint32_t* aAddress, int32_t* aPort);
int32_t pxmp_connect(PXMPConnection* aConnection, const char* aAddress, int64_t aTimeout);
int32_t pxmp_disconnect(PXMPConnection* aConnection);
int32_t pxmp_send(PXMPConnection* aConnection, const PXMPBuffer* aBuffer);
int32_t pxmp_send_timeout(PXMPConnection* aConnection, const PXMPBuffer* aBuffer, int64_t aTimeout);
int32_t pxmp_receive(PXMPConnection* aConnection, PXMPBuffer** aOut);
int32_t pxmp_receive_timeout(PXMPConnection* aConnection, PXMPBuffer** aOut, int64_t aTimeout);
// Readability within aTimeout microseconds: 0 readable, -1010 not yet, -1018.
int32_t pxmp_wait_readable(PXMPConnection* aConnection, int64_t aTimeout);
