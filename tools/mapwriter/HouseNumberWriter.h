// House numbers of lines. "housenrs.dat" (maps of version 790 and above):
// the 40-byte header, the text table, six code tables, the block index and
// one record per line stored at a node; and the counted ranges that older
// maps carry in "cline.dat" (LineWriter.h). docs/formats/house-numbers.md
// describes the layout.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct THouseRangeDesc {
    int32_t iFirst = 0;     // number at the line's start: the end where the line is stored (its higher-numbered node)
    int32_t iLast = 0;      // number at the other end
    int32_t iParity = 2;    // 0 even, 1 odd, 2 every number, 3 unordered
    int32_t iSide = -1;     // 1 left, 0 right of the direction start -> end (from the higher-numbered node); -1 none
                            // (with iBothSides: the side of the odd numbers, the even ones lie on the other)
    bool iBothSides = false;
    std::vector<int32_t> iNumbers;      // non-empty: an explicit list, every number in order, first and last included
    std::vector<std::string> iPatterns; // UTF-8 patterns ("%a" for 12a, "%" or empty = the plain number):
                                        // one per entry of iNumbers, or for a counted range {first, last} or {one}; empty = plain
};
using TLineHouseRanges = std::vector<THouseRangeDesc>;   // at most four per line (readers keep the first four)

// "housenrs.dat" (maps of version 790 and above): aNodes[n] = the ranges of each line stored at node n
// (iFrom >= iTo), in the order of the node's line list. aTwoByte: 16-bit texts (feature bit 0x100000).
// Throws std::invalid_argument for a range the format cannot carry.
TBytes WriteHouseNumberData(const std::vector<std::vector<TLineHouseRanges>>& aNodes, bool aTwoByte, int32_t aBlockShift = 6);
// The same for aNodeCount nodes whose lines' ranges aLinesAt gives node by
// node (each pointer valid until the next call), so that a large map's
// ranges need not be gathered by node first.
using THouseRangesAtNode = std::function<void(size_t aNode, std::vector<const TLineHouseRanges*>& aOut)>;
TBytes WriteHouseNumberData(size_t aNodeCount, const THouseRangesAtNode& aLinesAt, bool aTwoByte, int32_t aBlockShift = 6);

// A counted range as stored: the flag bits (descending, scheme, side, other
// side) and the start and length values before their codes. aFileForm: the
// "housenrs.dat" form (a descending range counts down from its start) or the
// "cline.dat" form (it covers start to start + length, swapped). Throws
// std::invalid_argument for an explicit list, texts in the "cline.dat" form,
// negative numbers or ends that do not fit the parity.
struct TCountedRange {
    uint32_t iFlags = 0;
    uint32_t iStart = 0;
    uint32_t iLength = 0;
};
TCountedRange EncodeCountedRange(const THouseRangeDesc& aRange, bool aFileForm);

// A start or length value v as its code symbol k (v below 2: v itself, else
// the bit length of v) and the k - 1 raw bits that follow it.
inline uint32_t HouseValueSymbol(uint32_t aValue) { return aValue < 2 ? aValue : uint32_t(BitsFor(aValue)); }
inline void PutHouseValueBits(TBitBuffer& aOut, uint32_t aValue) {
    if (aValue >= 2) {
        const int k = BitsFor(aValue);
        aOut.Write(aValue - (1u << (k - 1)), k - 1);
    }
}

// The header, texts and tables alone (aTexts as code points, aTables: six
// codes in the order count, flags, start, length, text index, list count).
struct THouseNumberHeader {
    uint32_t iIndexStart = 0;
    uint32_t iBase = 0;
    uint32_t iIndexBits = 12;
    uint32_t iBlockShift = 6;
    uint32_t iBlockSlope = 0;
    uint32_t iBias = 0;
};
TBytes WriteHouseNumberFile(const std::vector<std::u32string>& aTexts, bool aTwoByte,
                            const std::vector<const THuffmanCode*>& aTables, const THouseNumberHeader& aHeader);

} // namespace mapwriter
