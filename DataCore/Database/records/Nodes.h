// Node records of "cnode.dat": the per-block headers, the bit layout of one
// node, and where a node's line list lies in "cline.dat".
//
// The reader holds what it needs of the open map: the node file's cache, the
// map version and the node values of the map information, including the
// node-block header records (kept in memory) and the line-data starts S(b)
// of the blocks (B + 1 values, so that L(b) = S(b + 1) - S(b)).
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"

class CGameFileCache;

// Size of a node-block header record without the region index.
constexpr int32_t KNodeBlockRecordBytes = 21;

struct TNodeFileInfo {
    int32_t iVersion = 0;
    uint32_t iNodeCount = 0;
    int32_t iBlockShift = 0;          // 2^shift nodes a block (0 to 24)
    bool iHasRegions = false;         // feature bit 0x20000000
    int32_t iRegionCount = 0;
    bool iExtraBytes = false;         // extra flag 0x08000000
    // Before version 710: the map-wide widths and bases.
    int32_t iXBits = 0, iYBits = 0, iCorrectionBits = 0, iBitsPerNode = 0;
    int32_t iBaseX = 0, iBaseY = 0;
    // The node-class table (raw class -> class); none = the raw class.
    const uint16_t* iClassTable = nullptr;
    int32_t iClassCount = 0;
    // From version 710: the header records, iBlockCount of them back to back.
    const uint8_t* iBlockRecords = nullptr;
    int32_t iBlockRecordBytes = 0;    // bytes held at iBlockRecords
    int32_t iBlockCount = 0;
    const int64_t* iLineStarts = nullptr;  // iBlockCount + 1 values
    // The map keeps every block header in memory: the reader decodes them
    // all at Init into a compact table instead of decoding on demand.
    bool iHeadersInMemory = false;
};

// A block header decoded once and kept (24 bytes a block).
struct TCompactBlockHeader {
    uint32_t iNodeBitOffset;
    int32_t iBaseX;
    int32_t iBaseY;
    uint32_t iPackedWidths;  // five 6-bit widths; bit 30: the block's lines carry an extra byte
    int32_t iBias;
    int16_t iRegion;         // -1 none or mixed
    uint8_t iBitsPerNode;
    uint8_t iReserved;
};

struct TNodeBlockHeader {
    int32_t iBlock = -1;          // -1: empty entry
    int64_t iLineStart = 0;       // S(b), bits
    int64_t iLineLength = 0;      // L(b), bits
    uint32_t iNodeBitOffset = 0;
    uint32_t iPackedWidths = 0;   // five 6-bit widths, first field lowest
    int32_t iBitsPerNode = 0;
    int32_t iBaseX = 0;
    int32_t iBaseY = 0;
    uint8_t iWidths[5] = {};
    int32_t iBias = 0;            // -B
    int32_t iRegion = -1;         // 16 bits, -1 none or mixed
    bool iExtraByte = false;
};

class CNodeReader {
public:
    CNodeReader() = default;
    ~CNodeReader();
    CNodeReader(const CNodeReader&) = delete;
    CNodeReader& operator=(const CNodeReader&) = delete;

    // aNodeFile: the attached cache of "cnode.dat". Returns 0, -9000 when
    // the values do not describe a readable node file, -4 when the compact
    // header table cannot be had.
    int32_t Init(CGameFileCache* aNodeFile, const TNodeFileInfo& aInfo);

    // aOut, or null when the id is not below the node count or the record
    // cannot be read. The last two nodes read are answered without decoding.
    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut);
    // The decoded header of a block (two-entry cache); null for a block that
    // does not exist or whose record is corrupt.
    const TNodeBlockHeader* GetNodeBlockHeader(int32_t aBlock);
    // Bit offset of the node's line list in "cline.dat"; -1 when the node's
    // block has no header.
    int64_t GetNodeLinesBitOffset(const TNodeRec& aNode);

    uint32_t NodeFieldWidths(int32_t aBlock);
    int32_t NodeBlockBaseX(int32_t aBlock);
    int32_t NodeBlockBaseY(int32_t aBlock);
    int32_t NodeBitsPerNode(int32_t aBlock);
    int64_t NodeBlockBitOffset(int32_t aBlock);
    uint32_t NodeBlockRegion(int32_t aBlock);  // 0xFFFF without regions
    bool NodeBlockHasExtraByte(int32_t aBlock);

    uint32_t NodeCount() const { return iInfo.iNodeCount; }
    int32_t Version() const { return iInfo.iVersion; }
    const TNodeFileInfo& Info() const { return iInfo; }
    int32_t Decodes() const { return iDecodes; }  // node records decoded (for tests)
    void ResetCaches();

private:
    bool DecodeHeader(int32_t aBlock, TNodeBlockHeader& aOut) const;
    bool DecodeRecord(int32_t aBlock, TNodeBlockHeader& aOut) const;
    int32_t BuildCompactHeaders();

    TCompactBlockHeader* iCompact = nullptr;  // with iHeadersInMemory: one a block

    CGameFileCache* iFile = nullptr;
    TNodeFileInfo iInfo;
    TNodeRec iRecent[2];
    int32_t iRecentNext = 0;
    TNodeBlockHeader iHeaders[2];
    int32_t iHeaderNext = 0;
    TNodeBlockHeader iMapWide;
    int32_t iDecodes = 0;
};
