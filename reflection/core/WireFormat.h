// What travels between the navigator and a peer process: byte streams cut
// into SLIP frames, one message per frame (16-bit interface number, 8-bit
// method number, then the arguments, all little-endian), the buffer every
// sender builds and every receiver reads a message with, the identity of one
// interface end, and the framework's own message, the interface publication
// of interface 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "reflection/core/Diagnostics.h"

namespace reflection {

constexpr uint8_t KSlipEnd = 0xC0;
constexpr uint8_t KSlipEsc = 0xDB;
constexpr uint8_t KSlipEscEnd = 0xDC;
constexpr uint8_t KSlipEscEsc = 0xDD;

// The longest frame a decoder collects. It is above the largest message of
// any method table; the bytes of a longer frame are dropped up to its end,
// so that a peer that never ends a frame cannot make the decoder grow.
constexpr uint32_t KMaxFrameLength = 1u << 20;

class MSlipEncodeHandler {
public:
    virtual ~MSlipEncodeHandler() = default;
    virtual void OnEncoded(const uint8_t* aBytes, uint32_t aLength, int32_t aLast) = 0;
};

class MSlipDecodeHandler {
public:
    virtual ~MSlipDecodeHandler() = default;
    virtual void OnDecoded(const uint8_t* aBytes, uint32_t aLength) = 0;
};

class CSlipEncoder : public CBase {
public:
    explicit CSlipEncoder(MSlipEncodeHandler* aHandler) : iHandler(aHandler) {}
    // 1 after handing the frame (END, the escaped bytes, END when aFinish)
    // to the handler in one call; 0 for no bytes, no data or no handler, or
    // when the storage cannot grow.
    int32_t Encode(const uint8_t* aData, uint32_t aLength, int32_t aFinish);

private:
    MSlipEncodeHandler* iHandler;
    std::vector<uint8_t> iStorage;
};

class CSlipDecoder : public CBase {
public:
    explicit CSlipDecoder(MSlipDecodeHandler* aHandler) : iHandler(aHandler) {}
    // 1 after processing every byte, the handler called once per completed
    // frame (an empty frame gives nothing); 0 when data, length or handler
    // is missing or the storage cannot grow (nothing processed then), and 0
    // also when a frame ran past KMaxFrameLength in these bytes: the bytes
    // are processed, that frame's are dropped up to its END.
    int32_t Decode(const uint8_t* aData, uint32_t aLength);
    // The bytes collected of a frame not yet ended (tests and benchmarks).
    uint32_t Pending() const { return uint32_t(iCollected.size()); }
    uint32_t Capacity() const { return uint32_t(iCollected.capacity()); }

private:
    MSlipDecodeHandler* iHandler;
    std::vector<uint8_t> iCollected;
    bool iEscape = false;
    bool iOverlong = false;  // dropping the rest of a frame that was too long
};

// One message: a writer bounded by the method's worst-case size, or a reader
// over received bytes. Every write and read answers KBufferOk or
// KBufferFailed; senders and receivers OR the answers and act only when none
// failed.
class TMessageBuffer {
public:
    explicit TMessageBuffer(uint32_t aLimit);                  // a writer
    TMessageBuffer(const uint8_t* aBytes, uint32_t aLength);    // a reader (copies)
    ~TMessageBuffer();
    TMessageBuffer(const TMessageBuffer&) = delete;
    TMessageBuffer& operator=(const TMessageBuffer&) = delete;

    int32_t WriteInt8(int8_t aValue) { return WriteUint8(uint8_t(aValue)); }
    int32_t WriteUint8(uint8_t aValue) { return WriteLittleEndian(aValue, 1); }
    int32_t WriteInt16(int16_t aValue) { return WriteUint16(uint16_t(aValue)); }
    int32_t WriteUint16(uint16_t aValue) { return WriteLittleEndian(aValue, 2); }
    int32_t WriteInt32(int32_t aValue) { return WriteUint32(uint32_t(aValue)); }
    int32_t WriteUint32(uint32_t aValue) { return WriteLittleEndian(aValue, 4); }
    int32_t WriteUint64(uint64_t aValue) { return WriteLittleEndian(aValue, 8); }
    int32_t WriteBool(bool aValue) { return WriteUint8(aValue ? 1 : 0); }
    int32_t WriteBytes(const uint8_t* aBytes, uint32_t aLength);

    int32_t ReadUint8(uint8_t& aValue);
    int32_t ReadUint16(uint16_t& aValue);
    int32_t ReadUint32(uint32_t& aValue);
    int32_t ReadUint64(uint64_t& aValue);
    // Any byte but 0 and 1 fails the read (and with it the message).
    int32_t ReadBool(bool& aValue);
    int32_t ReadBytes(uint8_t* aBytes, uint32_t aLength);

    const uint8_t* Data() const { return iData; }
    uint32_t Position() const { return iPosition; }
    uint32_t Capacity() const { return iCapacity; }
    uint32_t Limit() const { return iLimit; }
    bool IsWriter() const { return iWriting; }

private:
    int32_t WriteLittleEndian(uint64_t aValue, uint32_t aBytes);
    int32_t ReadLittleEndian(uint64_t& aValue, uint32_t aBytes);
    // A field of the value's width; aValue is set only when the read worked.
    template <class T> int32_t ReadField(T& aValue) {
        uint64_t value = 0;
        const int32_t answer = ReadLittleEndian(value, uint32_t(sizeof(T)));
        if (answer == KBufferOk) aValue = T(value);
        return answer;
    }
    bool Reserve(uint32_t aMore);

    uint8_t* iData = nullptr;
    uint32_t iPosition = 0;
    uint32_t iCapacity = 0;
    uint32_t iLimit = 0;
    bool iWriting = false;
};

// 1 and the little-endian number of bytes 0 and 1; 0 (aNumber unchanged)
// when fewer than 2 bytes came.
int32_t ReadInterfaceNumber(const uint8_t* aBytes, uint32_t aLength, uint16_t& aNumber);

enum TInterfaceRole : int32_t { EMale = 0, EFemale = 1 };

// The identity of one interface end. Equal keys have the same interface,
// role and instance; the text is for diagnostics only.
class CInterfaceKey : public CBase {
public:
    static constexpr int32_t KTextSize = 64;

    CInterfaceKey(uint16_t aInterface, int32_t aRole, uint16_t aInstance = 0);
    CInterfaceKey(const CInterfaceKey& aOther);

    // "Iid: %d, InstanceId: %d, Role: %s" with "EFemale\n" or "EMale\n".
    const char* KeyText() const { return iKeyText; }
    void FlipRole();
    bool Equals(const CInterfaceKey& aOther) const {
        return iInterface == aOther.iInterface && iRole == aOther.iRole && iInstance == aOther.iInstance;
    }
    uint16_t Interface() const { return iInterface; }
    int32_t Role() const { return iRole; }
    uint16_t Instance() const { return iInstance; }
    // The text keeps the old instance until the role changes.
    void SetInstance(uint16_t aInstance) { iInstance = aInstance; }

private:
    void BuildText();

    char iKeyText[KTextSize] = {};
    uint16_t iInterface;
    int32_t iRole;
    uint16_t iInstance;
};

// The interface publication: interface 1, method 1, the sender's complete
// lists of the interfaces it offers as EMale and as EFemale.
constexpr uint16_t KPublicationInterface = 1;
constexpr uint8_t KPublicationMethod = 1;
constexpr uint32_t KPublicationLimit = 1029;
constexpr uint32_t KMaxListEntries = 255;

struct TInterfaceNumberList {
    uint8_t iCount = 0;
    uint16_t iNumbers[KMaxListEntries] = {};
    bool Add(uint16_t aNumber);  // false when the list is full
};

// Writes the whole message (header and both lists) into aBuffer; the OR of
// the writes' answers.
int32_t WritePublication(TMessageBuffer& aBuffer, const TInterfaceNumberList& aMales,
                         const TInterfaceNumberList& aFemales);
// Reads both lists after the header; the OR of the reads' answers.
int32_t ReadPublicationLists(TMessageBuffer& aBuffer, TInterfaceNumberList& aMales, TInterfaceNumberList& aFemales);

} // namespace reflection
