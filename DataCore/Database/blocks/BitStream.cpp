/*
 * Reads and writes fields of up to 32 bits at any bit position. Both sides keep a running position
 * and a flag that stays set once a limit is passed, so callers can handle many fields and check
 * once at the end.
 */
#include "DataCore/Database/blocks/BitStream.h"

void TBitReader::Set(const void* aData, uint32_t aByteCount, uint32_t aBitPos) {
    iWords = static_cast<const uint8_t*>(aData);
    iByteCount = aData ? aByteCount : 0;
    iBitPos = aBitPos;
    iOverrun = 0;
}

uint32_t ReadBits(TBitReader& aReader, int32_t aCount) {
    if (aCount <= 0) return 0;
    if (aCount > 32) {
        aReader.iOverrun = 1;
        return 0;
    }
    const uint32_t pos = aReader.iBitPos;
    if (uint64_t(pos) + uint32_t(aCount) > aReader.BitLimit()) aReader.iOverrun = 1;
    const uint64_t byte = uint64_t(pos >> 5) * 4;
    const uint32_t s = pos & 31;
    uint32_t window = bitstream::LoadWord(aReader.iWords, aReader.iByteCount, byte) >> s;
    // The second word is needed only when the field crosses a word boundary. Reading 5 bits at
    // position 30 takes 2 from the first word and 3 from the next. With s at 0 the test fails,
    // which avoids an undefined shift by 32.
    if (32 - aCount < int32_t(s)) window |= bitstream::LoadWord(aReader.iWords, aReader.iByteCount, byte + 4) << (32 - s);
    aReader.iBitPos = pos + uint32_t(aCount);
    // A full 32-bit field skips the mask because 1u << 32 is undefined.
    return aCount == 32 ? window : window & ((1u << aCount) - 1);
}

uint32_t PackBitWidths(int32_t aCount, const int32_t* aWidths) {
    uint32_t packed = 0;
    // Widths {3, 10} pack to 3 + 10 * 64 = 643. Entries past the fifth are ignored.
    for (int32_t i = 0; i < aCount && i < 5; ++i) packed |= (uint32_t(aWidths[i]) & 63) << (6 * i);
    return packed;
}

void ReadBitFields(int32_t aCount, TBitReader& aReader, uint32_t* aValues, uint32_t aPackedWidths) {
    for (int32_t i = 0; i < aCount && i < 5; ++i) {
        const int32_t width = int32_t((aPackedWidths >> (6 * i)) & 63);
        aValues[i] = width == 0 ? 0 : ReadBits(aReader, width);
    }
}

void TBitWriter::Init(uint8_t* aBuffer, int32_t aCapacity) {
    iStart = iCurrent = aBuffer;
    // A null buffer or a capacity of 0 or less makes the end equal the start, so the first bit
    // written sets iOverflow.
    iEnd = aBuffer && aCapacity > 0 ? aBuffer + aCapacity : aBuffer;
    iMask = 1;
    iOverflow = 0;
}

void TBitWriter::WriteBits(uint32_t aValue, int32_t aCount) {
    for (int32_t i = 0; i < aCount && i < 32; ++i) {
        if (iCurrent >= iEnd) {
            iOverflow = 1;
            return;
        }
        // Zero bits are cleared explicitly, so the buffer need not be zeroed beforehand; bits
        // beyond the last one written keep their old values.
        if ((aValue >> i) & 1) *iCurrent = uint8_t(*iCurrent | iMask);
        else *iCurrent = uint8_t(*iCurrent & ~iMask);
        iMask <<= 1;
        if (iMask == 0x100) {
            iMask = 1;
            ++iCurrent;
        }
    }
}

uint32_t TBitWriter::BitPosition() const {
    uint32_t bit = 0;
    while (bit < 8 && !(iMask & (1u << bit))) ++bit;
    return uint32_t(iCurrent - iStart) * 8 + bit;
}
