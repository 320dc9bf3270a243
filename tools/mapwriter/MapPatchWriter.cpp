/*
 * Stores a sparse set of numbers as a bitmap: a 12-byte header, one offset for each page, then 256
 * bytes of bits for each page that has a mark. Words are stored low byte first.
 */
#include "tools/mapwriter/MapPatchWriter.h"

#include <stdexcept>

namespace mapwriter {

namespace {

void PutWord(TBytes& aOut, size_t aAt, uint32_t aWord) {
    for (int i = 0; i < 4; ++i) aOut[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
}

} // namespace

TBytes WriteMapPatchIndex(uint32_t aPageCount, const std::vector<uint32_t>& aMarked) {
    std::vector<std::vector<uint32_t>> pages(aPageCount);
    for (uint32_t id : aMarked) {
        const uint32_t page = id >> 11;
        if (page >= aPageCount) throw std::invalid_argument("marked number beyond the pages");
        std::vector<uint32_t>& words = pages[page];
        if (words.empty()) words.assign(64, 0);
        // Number 2085 sets bit 5 of word 1 in page 1: 2085 >> 11 is 1, and the 37 left over is 32
        // + 5.
        words[(id >> 5) & 63] |= 1u << (id & 31);
    }
    const size_t tableEnd = 12 + 4 * size_t(aPageCount);
    TBytes out(tableEnd, 0);
    PutWord(out, 0, 0x5849504Du);  // "MPIX"
    PutWord(out, 4, 1);
    PutWord(out, 8, aPageCount);
    for (uint32_t p = 0; p < aPageCount; ++p) {
        // The table entry stays 0, which no stored page can have as its offset because the header
        // comes first.
        if (pages[p].empty()) continue;
        const size_t at = out.size();
        PutWord(out, 12 + 4 * size_t(p), uint32_t(at));
        out.resize(at + 256);
        for (size_t w = 0; w < 64; ++w) PutWord(out, at + 4 * w, pages[p][w]);
    }
    return out;
}

} // namespace mapwriter
