// Writes "housenrs.dat": the 40-byte header, the text table and six code
// tables (the lines' house-number data are written by their own writer).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct THouseNumberHeader {
    uint32_t iIndexStart = 0;
    uint32_t iBase = 0;
    uint32_t iIndexBits = 12;
    uint32_t iBlockShift = 6;
    uint32_t iBlockSlope = 0;
    uint32_t iBias = 0;
};

// aTexts as code points; aTwoByte writes 16-bit characters. aTables: six codes.
TBytes WriteHouseNumberFile(const std::vector<std::u32string>& aTexts, bool aTwoByte,
                            const std::vector<const THuffmanCode*>& aTables, const THouseNumberHeader& aHeader);

} // namespace mapwriter
