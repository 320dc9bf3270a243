/*
 * RoadNumberSymbols lists the bytes of each text and a closing 0, the symbols a Huffman code for
 * these texts must hold; WriteRoadNumbers then encodes the same sequence with such a code.
 */
#include "tools/mapwriter/RoadNumberWriter.h"

#include <algorithm>

namespace mapwriter {

std::vector<uint32_t> RoadNumberSymbols(const std::vector<std::string>& aTexts) {
    std::vector<uint32_t> out;
    for (const std::string& t : aTexts) {
        for (unsigned char c : t) out.push_back(c);
        out.push_back(0);
    }
    return out;
}

TRoadNumberTable WriteRoadNumbers(const std::vector<std::string>& aTexts, const THuffmanCode& aCode) {
    TRoadNumberTable out;
    TBitBuffer texts;
    std::vector<uint64_t> offsets;
    for (const std::string& t : aTexts) {
        // Counted in bits, as a text may begin in the middle of a byte.
        offsets.push_back(texts.BitCount());
        for (unsigned char c : t) aCode.Encode(c, texts);
        aCode.Encode(0, texts);
    }
    uint64_t highest = 0;
    for (uint64_t o : offsets) highest = std::max(highest, o);
    // Keeps the index at least one bit wide when the only offset is 0.
    out.iIndexBits = std::max(1, BitsFor(highest));
    TBitBuffer index;
    for (uint64_t o : offsets) index.Write(uint32_t(o), out.iIndexBits);
    index.PadToWord();
    index.Write(0, 32);
    // Read after the padding, so the bit count divides evenly into bytes.
    out.iDataOffset = uint32_t(index.BitCount() / 8);
    texts.PadToWord();
    texts.Write(0, 32);
    index.Append(texts);
    out.iBytes = index.Bytes();
    return out;
}

} // namespace mapwriter
