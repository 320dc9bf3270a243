// Writes a road-number table: an index of corrections (base 0, no slope)
// followed by the Huffman-coded texts.
#pragma once
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct TRoadNumberTable {
    TBytes iBytes;          // index at byte 0, texts from iDataOffset
    int32_t iIndexBits = 0;
    uint32_t iDataOffset = 0;
};

std::vector<uint32_t> RoadNumberSymbols(const std::vector<std::string>& aTexts);
TRoadNumberTable WriteRoadNumbers(const std::vector<std::string>& aTexts, const THuffmanCode& aCode);

} // namespace mapwriter
