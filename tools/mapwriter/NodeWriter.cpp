/*
 * Places the line lists first, then works out how far each one lies from a straight-line estimate
 * within its block, and last packs the nodes with that distance. The order matters: the estimate
 * needs the start and end of the whole block, and the field widths need the largest distance.
 * Before version 710 one set of widths serves the whole map and the lists sit in equal slots; from
 * 710 each block gets its own widths and a bias in a header record.
 */
#include "tools/mapwriter/NodeWriter.h"

#include <algorithm>
#include <stdexcept>

namespace mapwriter {

namespace {

int32_t RegionOf(const TNodeLayout& aLayout, int32_t aBlock) {
    return aBlock < int32_t(aLayout.iBlockRegions.size()) ? aLayout.iBlockRegions[size_t(aBlock)] : -1;
}

bool ExtraOf(const TNodeLayout& aLayout, int32_t aBlock) {
    return aBlock < int32_t(aLayout.iBlockExtraBytes.size()) && aLayout.iBlockExtraBytes[size_t(aBlock)];
}

} // namespace

TNodeFiles WriteNodeFiles(const std::vector<TNodeDesc>& aNodes, const TNodeLayout& aLayout) {
    return WriteNodeFiles(
        aNodes.size(),
        [&](size_t aNode) {
            const TNodeDesc& s = aNodes[aNode];
            // The line list is left out of the copy because nodes are fetched several times, while
            // lists are read through the second function.
            TNodeDesc node;
            node.iX = s.iX;
            node.iY = s.iY;
            node.iRawClass = s.iRawClass;
            node.iRegionMark = s.iRegionMark;
            return node;
        },
        [&](size_t aNode) {
            const TBitBuffer& list = aNodes[aNode].iLineList;
            return TLineListBits{list.Bytes().data(), list.BitCount()};
        },
        aLayout);
}

// Both functions can be called more than once for a node and must answer the same each time: one
// pass measures the widths and a later one writes values into them.
TNodeFiles WriteNodeFiles(size_t aCount, const std::function<TNodeDesc(size_t)>& aNode,
                          const std::function<TLineListBits(size_t)>& aList, const TNodeLayout& aLayout) {
    TNodeFiles out;
    const int32_t perBlock = 1 << aLayout.iBlockShift;
    if (aCount > size_t(INT32_MAX)) throw std::invalid_argument("too many nodes");
    const int32_t count = int32_t(aCount);
    // Rounds up without overflowing: 5 nodes in blocks of 4 give 2 blocks. No nodes is a case of
    // its own, as the formula would then give 1 for such blocks.
    out.iBlockCount = count == 0 ? 0 : (count - 1) / perBlock + 1;

    // The line file: lists back to back, each after the requested gap.
    // Without block biases (before version 710) every list gets a slot of
    // the same size, so that the interpolation hits each list exactly.
    TBitBuffer lines;
    out.iListOffsets.resize(aCount);
    // The extra entry holds the end of the last block, so a block's length is the next start less
    // its own.
    std::vector<int64_t> blockStart(size_t(out.iBlockCount) + 1, 0);
    uint64_t stride = 0;
    if (aLayout.iVersion < 710)
        for (size_t n = 0; n < aCount; ++n) stride = std::max(stride, aList(n).iBits);
    for (int32_t n = 0; n < count; ++n) {
        // Taken before the gap, so the first list of a block lies iLinePadBits after the block's
        // start.
        if (n % perBlock == 0) blockStart[size_t(n / perBlock)] = int64_t(lines.BitCount());
        for (uint32_t k = 0; k < aLayout.iLinePadBits; ++k) lines.WriteBit(false);
        out.iListOffsets[size_t(n)] = lines.BitCount();
        const TLineListBits list = aList(size_t(n));
        lines.Append(list.iBytes, list.iBits);
        if (aLayout.iVersion < 710)
            while (lines.BitCount() < out.iListOffsets[size_t(n)] + stride) lines.WriteBit(false);
    }
    // Fills the last block up to its full number of slots, because the interpolation divides its
    // length by perBlock. With only 2 of 4 slots present, the second node would be estimated at
    // half a slot instead of one.
    if (aLayout.iVersion < 710)
        while (lines.BitCount() < uint64_t(out.iBlockCount) * uint64_t(perBlock) * (stride + aLayout.iLinePadBits))
            lines.WriteBit(false);
    // Read before the word padding and the slack, which would otherwise stretch the last block and
    // shift its estimates.
    blockStart[size_t(out.iBlockCount)] = int64_t(lines.BitCount());
    lines.PadToWord();
    for (int k = 0; k < 8; ++k) lines.Write(0, 32);  // slack after the last list
    out.iLineFile = lines.TakeBytes();
    out.iLineStarts = blockStart;

    // Corrections relative to each block's interpolation; the bias makes
    // them all non-negative.
    std::vector<uint32_t> corrections(aCount);
    std::vector<int64_t> bias(size_t(out.iBlockCount), 0);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t b = n / perBlock;
        const int64_t i = n % perBlock;
        const int64_t length = blockStart[size_t(b) + 1] - blockStart[size_t(b)];
        const int64_t interp = blockStart[size_t(b)] + ((i * length) >> aLayout.iBlockShift);
        // The bias is the furthest any list of the block starts before its estimate. In a block of
        // 4 nodes that starts at 0 and is 100 bits long, node 3 is estimated at 75; if its list
        // starts at 60, the bias must be at least 15.
        bias[size_t(b)] = std::max(bias[size_t(b)], interp - int64_t(out.iListOffsets[size_t(n)]));
    }
    uint32_t maxCorrection = 0;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t b = n / perBlock;
        // These versions have no block record to keep a bias in. With equal slots, the correction
        // is simply the gap before the list.
        if (aLayout.iVersion < 710) bias[size_t(b)] = 0;
        const int64_t i = n % perBlock;
        const int64_t length = blockStart[size_t(b) + 1] - blockStart[size_t(b)];
        const int64_t interp = blockStart[size_t(b)] + ((i * length) >> aLayout.iBlockShift);
        // The extra bias raises the correction and the stored bias alike, so it cancels out when
        // the position is worked out again.
        const int64_t c = int64_t(out.iListOffsets[size_t(n)]) - interp + bias[size_t(b)] +
                          (aLayout.iVersion >= 710 ? aLayout.iExtraBias : 0);
        if (c < 0) {
            // Before 710 there is no bias: push the list start instead.
            throw std::invalid_argument("line list before its interpolated position");
        }
        corrections[size_t(n)] = uint32_t(c);
        maxCorrection = std::max(maxCorrection, uint32_t(c));
    }

    TBitBuffer nodes;
    if (aLayout.iVersion < 710) {
        int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int32_t n = 0; n < count; ++n) {
            const TNodeDesc s = aNode(size_t(n));
            // The first node sets the box; starting from 0 would stretch it to the origin and
            // widen the fields of a map that lies far from there.
            minX = n == 0 ? s.iX : std::min(minX, s.iX);
            minY = n == 0 ? s.iY : std::min(minY, s.iY);
            maxX = n == 0 ? s.iX : std::max(maxX, s.iX);
            maxY = n == 0 ? s.iY : std::max(maxY, s.iY);
        }
        out.iBaseX = minX;
        out.iBaseY = minY;
        // Widened to 64 bits first, since the distance between two 32-bit coordinates can exceed
        // 32 signed bits.
        out.iXBits = BitsFor(uint64_t(int64_t(maxX) - minX));
        out.iYBits = BitsFor(uint64_t(int64_t(maxY) - minY));
        out.iCorrectionBits = BitsFor(maxCorrection);
        // The 4 is the fixed class width, which limits classes to 15 in these versions.
        out.iBitsPerNode = out.iXBits + out.iYBits + out.iCorrectionBits + 4;
        for (int32_t n = 0; n < count; ++n) {
            const TNodeDesc s = aNode(size_t(n));
            if (s.iRawClass > 15) throw std::invalid_argument("class");
            nodes.Write(uint32_t(s.iX - minX), out.iXBits);
            nodes.Write(uint32_t(s.iY - minY), out.iYBits);
            nodes.Write(corrections[size_t(n)], out.iCorrectionBits);
            nodes.Write(s.iRawClass, 4);
        }
        // Whole blocks: the reader places block b at b * 2^shift nodes.
    } else {
        for (int32_t b = 0; b < out.iBlockCount; ++b) {
            const int32_t first = b * perBlock;
            const int32_t last = std::min(count, first + perBlock);
            const TNodeDesc firstNode = aNode(size_t(first));
            int32_t minX = firstNode.iX, minY = firstNode.iY;
            int32_t maxX = minX, maxY = minY;
            uint32_t maxC = 0;
            for (int32_t n = first; n < last; ++n) {
                const TNodeDesc node = aNode(size_t(n));
                minX = std::min(minX, node.iX);
                minY = std::min(minY, node.iY);
                maxX = std::max(maxX, node.iX);
                maxY = std::max(maxY, node.iY);
                maxC = std::max(maxC, corrections[size_t(n)]);
            }
            const int32_t xw = BitsFor(uint64_t(int64_t(maxX) - minX));
            const int32_t yw = BitsFor(uint64_t(int64_t(maxY) - minY));
            const int32_t cw = BitsFor(maxC);
            const int32_t region = RegionOf(aLayout, b);
            // Only a block without a single region spends a bit on each node's own mark; elsewhere
            // the field is 0 bits wide.
            const int32_t mark = aLayout.iHasRegions && region == -1 ? 1 : 0;
            const uint64_t biasValue = uint64_t(bias[size_t(b)]) + aLayout.iExtraBias;
            // The limits come from the packed word below: 19 bits of bias, 5 for each coordinate
            // width and 3 for the class width fill its 32 bits. The correction width shares a byte
            // with the 0x40 flag.
            if (xw > 31 || yw > 31 || cw > 31 || aLayout.iClassBits > 7 || biasValue > 0x7FFFF)
                throw std::invalid_argument("block field too wide");
            if (nodes.BitCount() > 0xFFFFFFFFull) throw std::invalid_argument("node file too large");
            // The first word is left 0 here; the line starts go back to the caller in iLineStarts.
            PutLe32(out.iBlockRecords, 0);
            // Must be read before the block's nodes are written, as it is the bit position of the
            // first of them.
            PutLe32(out.iBlockRecords, uint32_t(nodes.BitCount()));
            PutLe32(out.iBlockRecords, uint32_t(minX));
            PutLe32(out.iBlockRecords, uint32_t(minY));
            PutLe32(out.iBlockRecords, uint32_t(biasValue) | uint32_t(xw) << 19 | uint32_t(yw) << 24 |
                                           uint32_t(aLayout.iClassBits) << 29);
            out.iBlockRecords.push_back(uint8_t(cw | (ExtraOf(aLayout, b) ? 0x40 : 0)));
            if (aLayout.iHasRegions) {
                // Up to 254 regions are numbered 0 to 253, so one byte is enough and 255 is free
                // to mean no single region. Larger counts take two bytes, with 0xFFFF for the same
                // purpose.
                if (aLayout.iRegionCount <= 254) {
                    out.iBlockRecords.push_back(uint8_t(region < 0 ? 255 : region));
                } else {
                    PutLe16(out.iBlockRecords, region < 0 ? 0xFFFF : uint32_t(region));
                }
            }
            for (int32_t n = first; n < last; ++n) {
                const TNodeDesc s = aNode(size_t(n));
                // Any bit left after the shift means the class does not fit: with 3 class bits, 7
                // passes and 8 throws.
                if (aLayout.iClassBits < 32 && s.iRawClass >> aLayout.iClassBits)
                    throw std::invalid_argument("class");
                nodes.Write(uint32_t(s.iX - minX), xw);
                nodes.Write(uint32_t(s.iY - minY), yw);
                nodes.Write(corrections[size_t(n)], cw);
                nodes.Write(s.iRawClass, aLayout.iClassBits);
                nodes.Write(uint32_t(s.iRegionMark), mark);
            }
        }
    }
    nodes.PadToWord();
    out.iNodeFile = nodes.TakeBytes();
    return out;
}

} // namespace mapwriter
