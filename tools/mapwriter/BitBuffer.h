// A growable bit stream in the bit order of all map data: bit n is bit
// n mod 8 of byte n / 8 (equally bit n mod 32 of little-endian word n / 32),
// and a field's first bit is its least significant bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mapwriter {

using TBytes = std::vector<uint8_t>;

class TBitBuffer {
public:
    // The aCount (0 to 32) lowest bits of aValue, lowest first.
    void Write(uint32_t aValue, int aCount);
    void WriteBit(bool aBit) { Write(aBit ? 1 : 0, 1); }
    void PadToByte();
    void PadToWord();  // zero bits up to the next 32-bit boundary
    void Append(const TBitBuffer& aOther);
    // aBits bits of aBytes (the bits past them in the last byte clear).
    void Append(const uint8_t* aBytes, uint64_t aBits);
    // Takes the bytes out, leaving the buffer empty.
    TBytes TakeBytes() {
        iBits = 0;
        return std::move(iBytes);
    }

    uint64_t BitCount() const { return iBits; }
    const TBytes& Bytes() const { return iBytes; }

private:
    TBytes iBytes;
    uint64_t iBits = 0;
};

// Bits needed to hold aValue (0 for 0).
int BitsFor(uint64_t aValue);

// Little-endian numbers appended to a byte vector.
void PutLe16(TBytes& aOut, uint32_t aValue);
void PutLe32(TBytes& aOut, uint32_t aValue);

} // namespace mapwriter
