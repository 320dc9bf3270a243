// The bit order of all bit-packed map data: bit n of a stream is bit n mod 32
// of the little-endian 32-bit word n / 32 (the same as bit n mod 8 of byte
// n / 8); a field of w bits starting at bit n holds bit n as its least
// significant bit.
//
// The reader is bounded: it knows how many bytes of data it may read and
// never touches a byte beyond them. Bits past the end read as 0 and set
// iOverrun, which decoders check to report corrupt data.
#pragma once
#include <cstdint>

struct TBitReader {
    uint32_t iBitPos = 0;              // next bit, counted from iWords
    // The data that holds bit 0, read as little-endian 32-bit words; a byte
    // pointer so that data need not be word-aligned.
    const uint8_t* iWords = nullptr;
    uint32_t iSpare = 0;               // the caller's own bookkeeping
    uint32_t iByteCount = 0;           // bytes that may be read from iWords
    uint32_t iOverrun = 0;             // set when a read went past iByteCount

    TBitReader() = default;
    TBitReader(const void* aData, uint32_t aByteCount, uint32_t aBitPos = 0) { Set(aData, aByteCount, aBitPos); }
    void Set(const void* aData, uint32_t aByteCount, uint32_t aBitPos = 0);
    uint64_t BitLimit() const { return uint64_t(iByteCount) * 8; }
    bool Overrun() const { return iOverrun != 0; }
};

// The next aCount bits (1 to 32); 0 bits read nothing. A count above 32 reads
// nothing, returns 0 and sets the overrun flag.
uint32_t ReadBits(TBitReader& aReader, int32_t aCount);

// Up to five field widths of 6 bits each, widths[0] in the lowest bits.
uint32_t PackBitWidths(int32_t aCount, const int32_t* aWidths);
// Reads aCount fields with the packed widths into aValues (width 0: value 0,
// nothing read).
void ReadBitFields(int32_t aCount, TBitReader& aReader, uint32_t* aValues, uint32_t aPackedWidths);

// Writes bits into a caller's byte buffer in the order above. Bits that do
// not fit in the buffer are dropped and set iOverflow.
struct TBitWriter {
    uint8_t* iStart = nullptr;
    uint8_t* iCurrent = nullptr;
    uint8_t* iEnd = nullptr;
    uint32_t iMask = 1;      // the next bit of *iCurrent
    uint32_t iOverflow = 0;

    void Init(uint8_t* aBuffer, int32_t aCapacity);
    // The aCount (0 to 32) lowest bits of aValue, lowest first.
    void WriteBits(uint32_t aValue, int32_t aCount);
    uint32_t BitPosition() const;
};

namespace bitstream {

// The little-endian word at byte offset aByte; bytes at and past aCount read
// as 0.
inline uint32_t LoadWord(const uint8_t* aData, uint32_t aCount, uint64_t aByte) {
    if (aByte + 4 <= aCount) {
        return uint32_t(aData[aByte]) | uint32_t(aData[aByte + 1]) << 8 | uint32_t(aData[aByte + 2]) << 16 |
               uint32_t(aData[aByte + 3]) << 24;
    }
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (aByte + i < aCount) word |= uint32_t(aData[aByte + i]) << (8 * i);
    return word;
}

} // namespace bitstream
