/*
 * Holds one heap block through SysRealloc and SysFree, with iLength counting the bytes written and
 * iCapacity the bytes allocated. Both append methods go through Reserve before they write and
 * raise iLength last, so a failed growth changes nothing. Moving or releasing empties the source,
 * which leaves the block one owner to free it.
 */
#include "services/common/ByteBuffer.h"

#include <cstring>

#include "foundation/active/Memory.h"

TByteBuffer::~TByteBuffer() { SysFree(iData); }

TByteBuffer::TByteBuffer(TByteBuffer&& aOther) noexcept
    : iData(aOther.iData), iLength(aOther.iLength), iCapacity(aOther.iCapacity) {
    aOther.iData = nullptr;
    aOther.iLength = aOther.iCapacity = 0;
}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& aOther) noexcept {
    if (this != &aOther) {
        SysFree(iData);
        iData = aOther.iData;
        iLength = aOther.iLength;
        iCapacity = aOther.iCapacity;
        aOther.iData = nullptr;
        aOther.iLength = aOther.iCapacity = 0;
    }
    return *this;
}

int32_t TByteBuffer::Reserve(int32_t aBytes) {
    if (aBytes <= iCapacity) return 1;
    if (aBytes < 0) return 0;
    // Computed in 64 bits so that doubling cannot overflow. A first request for 200 goes 64, 128,
    // 256; a request just above 2^30 would double to 2^31, past INT32_MAX, and gets its exact size
    // instead.
    int64_t capacity = iCapacity ? iCapacity : 64;
    while (capacity < aBytes) capacity *= 2;
    if (capacity > INT32_MAX) capacity = aBytes;
    void* grown = SysRealloc(iData, size_t(capacity));
    if (!grown) return 0;
    iData = static_cast<uint8_t*>(grown);
    iCapacity = int32_t(capacity);
    return 1;
}

int32_t TByteBuffer::Append(const void* aData, int32_t aCount) {
    if (aCount <= 0) return 1;
    // Subtracting keeps the length check itself from overflowing. Reserve may move the block, so
    // aData must not point into this buffer.
    if (aCount > INT32_MAX - iLength || !Reserve(iLength + aCount)) return 0;
    std::memcpy(iData + iLength, aData, size_t(aCount));
    iLength += aCount;
    return 1;
}

int32_t TByteBuffer::AppendFill(uint8_t aValue, int32_t aCount) {
    if (aCount <= 0) return 1;
    if (aCount > INT32_MAX - iLength || !Reserve(iLength + aCount)) return 0;
    std::memset(iData + iLength, aValue, size_t(aCount));
    iLength += aCount;
    return 1;
}

void TByteBuffer::Overwrite(int32_t aOffset, const void* aData, int32_t aCount) {
    if (aOffset < 0 || aCount <= 0 || aOffset + aCount > iLength) return;
    std::memcpy(iData + aOffset, aData, size_t(aCount));
}

void TByteBuffer::Truncate(int32_t aLength) {
    if (aLength >= 0 && aLength < iLength) iLength = aLength;
}

void TByteBuffer::Clear() {
    SysFree(iData);
    iData = nullptr;
    iLength = iCapacity = 0;
}

uint8_t* TByteBuffer::Release() {
    uint8_t* data = iData;
    iData = nullptr;
    iLength = iCapacity = 0;
    return data;
}
