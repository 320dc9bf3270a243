/*
 * Packs values into bytes, lowest bit first, with iBits counting the bits written; the appends and
 * padding keep that count in step with iBytes.
 */
#include "tools/mapwriter/BitBuffer.h"

#include <algorithm>
#include <stdexcept>

namespace mapwriter {

void TBitBuffer::Write(uint32_t aValue, int aCount) {
    if (aCount < 0 || aCount > 32) throw std::invalid_argument("bit count outside 0..32");
    // A byte's worth at a time: the bits above aCount are not written.
    uint64_t value = aValue & ((uint64_t(1) << aCount) - 1);
    while (aCount > 0) {
        const int used = int(iBits % 8);
        if (used == 0) iBytes.push_back(0);
        const int take = std::min(8 - used, aCount);
        // Fills the last byte upwards from its first free bit: 5 in three bits, then 1 in two,
        // gives 5 + 8 = 13.
        iBytes.back() = uint8_t(iBytes.back() | ((value & ((1u << take) - 1)) << used));
        value >>= take;
        aCount -= take;
        iBits += uint64_t(take);
    }
}

void TBitBuffer::PadToByte() {
    if (iBits % 8) Write(0, int(8 - iBits % 8));
}

void TBitBuffer::PadToWord() {
    while (iBits % 32) Write(0, int(std::min<uint64_t>(32 - iBits % 32, 8)));
}

void TBitBuffer::Append(const TBitBuffer& aOther) {
    if (&aOther == this) {
        // Inserting a vector's own range into itself is not allowed, hence the copy.
        const TBitBuffer copy = aOther;
        Append(copy);
        return;
    }
    Append(aOther.iBytes.data(), aOther.iBits);
}

void TBitBuffer::Append(const uint8_t* aBytes, uint64_t aBits) {
    // The bits past the end of the last byte are always clear.
    if (iBits % 8 == 0) {
        // For 12 bits two bytes are copied; the four spare bits must be zero, as the next Write
        // ORs into them.
        iBytes.insert(iBytes.end(), aBytes, aBytes + (aBits + 7) / 8);
        iBits += aBits;
        return;
    }
    for (uint64_t i = 0; i < aBits; i += 8) Write(aBytes[size_t(i / 8)], int(std::min<uint64_t>(8, aBits - i)));
}

// Bits needed to hold the value: 0 for 0, 3 for 7, 4 for 8.
int BitsFor(uint64_t aValue) {
    int bits = 0;
    while (aValue) {
        ++bits;
        aValue >>= 1;
    }
    return bits;
}

void PutLe16(TBytes& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue));
    aOut.push_back(uint8_t(aValue >> 8));
}

void PutLe32(TBytes& aOut, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}

} // namespace mapwriter
