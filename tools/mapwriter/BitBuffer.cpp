#include "tools/mapwriter/BitBuffer.h"

#include <stdexcept>

namespace mapwriter {

void TBitBuffer::Write(uint32_t aValue, int aCount) {
    if (aCount < 0 || aCount > 32) throw std::invalid_argument("bit count outside 0..32");
    for (int i = 0; i < aCount; ++i) {
        if (iBits % 8 == 0) iBytes.push_back(0);
        if ((aValue >> i) & 1) iBytes.back() = uint8_t(iBytes.back() | (1u << (iBits % 8)));
        ++iBits;
    }
}

void TBitBuffer::PadToByte() {
    while (iBits % 8) Write(0, 1);
}

void TBitBuffer::PadToWord() {
    while (iBits % 32) Write(0, 1);
}

void TBitBuffer::Append(const TBitBuffer& aOther) {
    for (uint64_t i = 0; i < aOther.iBits; ++i) WriteBit((aOther.iBytes[i / 8] >> (i % 8)) & 1);
}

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
