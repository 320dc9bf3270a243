#include "reflection/core/WireFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace reflection {

namespace {
constexpr uint32_t KInitialStorage = 1024;
}

// ---- SLIP -----------------------------------------------------------------------

int32_t CSlipEncoder::Encode(const uint8_t* aData, uint32_t aLength, int32_t aFinish) {
    if (aLength == 0 || !aData || !iHandler) return 0;
    const size_t needed = size_t(aLength) * 2 + 2;
    try {
        if (iStorage.capacity() < KInitialStorage) iStorage.reserve(KInitialStorage);
        // Room for the worst case, so that a frame goes to the handler in
        // one call.
        if (iStorage.capacity() < needed) iStorage.reserve(iStorage.capacity() + needed);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    iStorage.clear();
    iStorage.push_back(KSlipEnd);
    for (uint32_t i = 0; i < aLength; ++i) {
        const uint8_t byte = aData[i];
        if (byte == KSlipEnd) {
            iStorage.push_back(KSlipEsc);
            iStorage.push_back(KSlipEscEnd);
        } else if (byte == KSlipEsc) {
            iStorage.push_back(KSlipEsc);
            iStorage.push_back(KSlipEscEsc);
        } else {
            iStorage.push_back(byte);
        }
    }
    if (aFinish) iStorage.push_back(KSlipEnd);
    iHandler->OnEncoded(iStorage.data(), uint32_t(iStorage.size()), aFinish ? 1 : 0);
    return 1;
}

int32_t CSlipDecoder::Decode(const uint8_t* aData, uint32_t aLength) {
    if (!aData || aLength == 0 || !iHandler) return 0;
    try {
        if (iCollected.capacity() < KInitialStorage) iCollected.reserve(KInitialStorage);
        const size_t room = iCollected.capacity() - iCollected.size();
        const size_t wanted = std::min<size_t>(iCollected.capacity() + aLength, KMaxFrameLength);
        if (room < aLength && iCollected.capacity() < wanted) iCollected.reserve(wanted);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int32_t answer = 1;
    for (uint32_t i = 0; i < aLength; ++i) {
        const uint8_t byte = aData[i];
        if (byte == KSlipEnd) {
            if (!iCollected.empty() && !iOverlong) {
                // The handler may decode further bytes of its own; hand it a
                // frame that stays put while it runs.
                iHandler->OnDecoded(iCollected.data(), uint32_t(iCollected.size()));
            }
            iCollected.clear();
            iOverlong = false;
            continue;
        }
        if (byte == KSlipEsc) {
            iEscape = true;
            continue;
        }
        uint8_t value = byte;
        if (iEscape) {
            iEscape = false;
            if (byte == KSlipEscEnd) value = KSlipEnd;
            else if (byte == KSlipEscEsc) value = KSlipEsc;
            else continue;
        }
        if (iOverlong) continue;
        if (iCollected.size() >= KMaxFrameLength) {
            iOverlong = true;
            iCollected.clear();
            answer = 0;
            continue;
        }
        iCollected.push_back(value);
    }
    return answer;
}

// ---- message buffers ---------------------------------------------------------------

TMessageBuffer::TMessageBuffer(uint32_t aLimit) : iLimit(aLimit), iWriting(true) {
    const uint32_t start = aLimit < KInitialStorage ? aLimit : KInitialStorage;
    if (start > 0) {
        iData = static_cast<uint8_t*>(std::malloc(start));
        if (iData) iCapacity = start;
    }
}

TMessageBuffer::TMessageBuffer(const uint8_t* aBytes, uint32_t aLength) {
    if (aBytes && aLength > 0) {
        iData = static_cast<uint8_t*>(std::malloc(aLength));
        if (iData) {
            std::memcpy(iData, aBytes, aLength);
            iLimit = aLength;
        }
    }
}

TMessageBuffer::~TMessageBuffer() { std::free(iData); }

bool TMessageBuffer::Reserve(uint32_t aMore) {
    if (uint64_t(iPosition) + aMore <= iCapacity) return true;
    const uint64_t grown = uint64_t(iCapacity) + aMore + KInitialStorage;
    if (grown > UINT32_MAX) return false;
    void* data = std::realloc(iData, size_t(grown));
    if (!data) return false;
    iData = static_cast<uint8_t*>(data);
    iCapacity = uint32_t(grown);
    return true;
}

int32_t TMessageBuffer::WriteLittleEndian(uint64_t aValue, uint32_t aBytes) {
    if (!iWriting || uint64_t(iPosition) + aBytes > iLimit || !Reserve(aBytes)) return KBufferFailed;
    for (uint32_t i = 0; i < aBytes; ++i) iData[iPosition + i] = uint8_t(aValue >> (8 * i));
    iPosition += aBytes;
    return KBufferOk;
}

int32_t TMessageBuffer::WriteBytes(const uint8_t* aBytes, uint32_t aLength) {
    if (!iWriting || uint64_t(iPosition) + aLength > iLimit || (aLength && !aBytes) || !Reserve(aLength))
        return KBufferFailed;
    if (aLength) std::memcpy(iData + iPosition, aBytes, aLength);
    iPosition += aLength;
    return KBufferOk;
}

int32_t TMessageBuffer::ReadLittleEndian(uint64_t& aValue, uint32_t aBytes) {
    if (iWriting || uint64_t(iPosition) + aBytes > iLimit) return KBufferFailed;
    uint64_t value = 0;
    for (uint32_t i = 0; i < aBytes; ++i) value |= uint64_t(iData[iPosition + i]) << (8 * i);
    iPosition += aBytes;
    aValue = value;
    return KBufferOk;
}

int32_t TMessageBuffer::ReadUint8(uint8_t& aValue) { return ReadField(aValue); }
int32_t TMessageBuffer::ReadUint16(uint16_t& aValue) { return ReadField(aValue); }
int32_t TMessageBuffer::ReadUint32(uint32_t& aValue) { return ReadField(aValue); }
int32_t TMessageBuffer::ReadUint64(uint64_t& aValue) { return ReadLittleEndian(aValue, 8); }

int32_t TMessageBuffer::ReadBool(bool& aValue) {
    uint8_t byte = 0;
    if (ReadUint8(byte) != KBufferOk || byte > 1) return KBufferFailed;
    aValue = byte == 1;
    return KBufferOk;
}

int32_t TMessageBuffer::ReadBytes(uint8_t* aBytes, uint32_t aLength) {
    if (iWriting || uint64_t(iPosition) + aLength > iLimit || (aLength && !aBytes)) return KBufferFailed;
    if (aLength) std::memcpy(aBytes, iData + iPosition, aLength);
    iPosition += aLength;
    return KBufferOk;
}

int32_t ReadInterfaceNumber(const uint8_t* aBytes, uint32_t aLength, uint16_t& aNumber) {
    if (!aBytes || aLength < 2) return 0;
    aNumber = uint16_t(aBytes[0] | (aBytes[1] << 8));
    return 1;
}

// ---- interface keys ------------------------------------------------------------------

CInterfaceKey::CInterfaceKey(uint16_t aInterface, int32_t aRole, uint16_t aInstance)
    : iInterface(aInterface), iRole(aRole), iInstance(aInstance) {
    BuildText();
}

CInterfaceKey::CInterfaceKey(const CInterfaceKey& aOther)
    : CBase(), iInterface(aOther.iInterface), iRole(aOther.iRole), iInstance(aOther.iInstance) {
    std::memcpy(iKeyText, aOther.iKeyText, sizeof iKeyText);
}

void CInterfaceKey::FlipRole() {
    iRole = iRole == EFemale ? EMale : EFemale;
    BuildText();
}

void CInterfaceKey::BuildText() {
    std::snprintf(iKeyText, sizeof iKeyText, "Iid: %d, InstanceId: %d, Role: %s", int(iInterface), int(iInstance),
                  iRole == EFemale ? "EFemale\n" : "EMale\n");
}

// ---- the interface publication ----------------------------------------------------------

bool TInterfaceNumberList::Add(uint16_t aNumber) {
    if (iCount >= KMaxListEntries) return false;
    iNumbers[iCount++] = aNumber;
    return true;
}

namespace {

int32_t WriteList(TMessageBuffer& aBuffer, const TInterfaceNumberList& aList) {
    int32_t answer = aBuffer.WriteUint8(aList.iCount);
    for (uint32_t i = 0; i < aList.iCount; ++i) answer |= aBuffer.WriteUint16(aList.iNumbers[i]);
    return answer;
}

int32_t ReadList(TMessageBuffer& aBuffer, TInterfaceNumberList& aList) {
    uint8_t count = 0;
    int32_t answer = aBuffer.ReadUint8(count);
    if (answer != KBufferOk) return answer;
    aList.iCount = count;
    for (uint32_t i = 0; i < count && answer == KBufferOk; ++i) answer |= aBuffer.ReadUint16(aList.iNumbers[i]);
    return answer;
}

} // namespace

int32_t WritePublication(TMessageBuffer& aBuffer, const TInterfaceNumberList& aMales,
                         const TInterfaceNumberList& aFemales) {
    int32_t answer = aBuffer.WriteUint16(KPublicationInterface);
    answer |= aBuffer.WriteUint8(KPublicationMethod);
    answer |= WriteList(aBuffer, aMales);
    answer |= WriteList(aBuffer, aFemales);
    return answer;
}

int32_t ReadPublicationLists(TMessageBuffer& aBuffer, TInterfaceNumberList& aMales, TInterfaceNumberList& aFemales) {
    const int32_t answer = ReadList(aBuffer, aMales);
    if (answer != KBufferOk) return answer;
    return answer | ReadList(aBuffer, aFemales);
}

} // namespace reflection
