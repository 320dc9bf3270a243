// A growable byte array for the online layer's writers and readers: grows by
// doubling through the system's allocator and reports a failed growth
// instead of leaving, so that a writer can answer -4 and keep what it had.
#pragma once
#include <cstdint>

class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;
    TByteBuffer(TByteBuffer&& aOther) noexcept;
    TByteBuffer& operator=(TByteBuffer&& aOther) noexcept;

    // 1 when room for aBytes in all is had, 0 when memory ran out (the
    // contents stay).
    int32_t Reserve(int32_t aBytes);
    // 1, or 0 when memory ran out (nothing appended).
    int32_t Append(const void* aData, int32_t aCount);
    int32_t AppendByte(uint8_t aByte) { return Append(&aByte, 1); }
    // Appends aCount bytes of aValue.
    int32_t AppendFill(uint8_t aValue, int32_t aCount);
    // Overwrites aCount bytes at aOffset (which must lie inside the contents).
    void Overwrite(int32_t aOffset, const void* aData, int32_t aCount);
    void Truncate(int32_t aLength);  // shortens only
    void Clear();                    // frees the storage
    // Hands the storage to the caller (to be freed with SysFree); the buffer
    // is empty afterwards.
    uint8_t* Release();

    uint8_t* Data() { return iData; }
    const uint8_t* Data() const { return iData; }
    int32_t Length() const { return iLength; }
    uint8_t operator[](int32_t aIndex) const { return iData[aIndex]; }

private:
    uint8_t* iData = nullptr;
    int32_t iLength = 0;
    int32_t iCapacity = 0;
};
