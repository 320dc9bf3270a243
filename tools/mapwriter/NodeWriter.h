// Writes "cnode.dat" and "cline.dat" of a small road network: the node
// records in blocks with their header records, and the line lists placed so
// that each node's list position is the block's interpolation plus the
// node's stored correction.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

struct TNodeDesc {
    int32_t iX = 0;
    int32_t iY = 0;
    uint32_t iRawClass = 0;    // index into the node-class table
    int32_t iRegionMark = 0;   // written only where the block's region is -1
    TBitBuffer iLineList;      // the node's line list (LineWriter)
};

struct TNodeLayout {
    int32_t iVersion = 780;
    int32_t iBlockShift = 2;
    bool iHasRegions = false;
    int32_t iRegionCount = 0;
    std::vector<int32_t> iBlockRegions;     // per block; -1 mixed (default -1)
    std::vector<bool> iBlockExtraBytes;     // per block (default false)
    int32_t iClassBits = 3;                 // raw class width (0 to 7), versions >= 710
    uint32_t iLinePadBits = 0;              // gap written before every line list
    uint32_t iExtraBias = 0;                // added to every block's bias
};

struct TNodeFiles {
    TBytes iNodeFile;                   // "cnode.dat"
    TBytes iLineFile;                   // "cline.dat"
    TBytes iBlockRecords;               // header records, versions >= 710
    std::vector<int64_t> iLineStarts;   // S(b), blocks + 1 values
    int32_t iBlockCount = 0;
    // Map-wide values of versions before 710.
    int32_t iXBits = 0, iYBits = 0, iCorrectionBits = 0, iBitsPerNode = 0;
    int32_t iBaseX = 0, iBaseY = 0;
    std::vector<uint64_t> iListOffsets;  // bit offset of each node's line list
};

// Throws std::invalid_argument for values the format cannot hold.
TNodeFiles WriteNodeFiles(const std::vector<TNodeDesc>& aNodes, const TNodeLayout& aLayout);

// The same for a large map, whose line lists are kept apart from the
// nodes: aNode(n) gives node n (its list not read), aList(n) its line list
// as bytes and a count of bits.
struct TLineListBits {
    const uint8_t* iBytes = nullptr;
    uint64_t iBits = 0;
};
TNodeFiles WriteNodeFiles(size_t aCount, const std::function<TNodeDesc(size_t)>& aNode,
                          const std::function<TLineListBits(size_t)>& aList, const TNodeLayout& aLayout);

} // namespace mapwriter
