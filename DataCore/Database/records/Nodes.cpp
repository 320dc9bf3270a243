/*
 * Decodes node records (position, class, line offset) from bit-packed data, given the node's
 * number. Nodes are grouped in blocks of 1 << iBlockShift; from version 710 each block has its own
 * base position and field widths, while older maps use one layout throughout. Init checks the
 * layout and has to succeed before anything is read. ReadNode then finds the block's header, works
 * out the node's bit position and reads its fields, with two-entry caches for headers and nodes.
 * GetNodeLinesBitOffset turns such a record into the position of the node's lines.
 */
#include "DataCore/Database/records/Nodes.h"

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {


uint32_t Le32(const uint8_t* aP) {
    return uint32_t(aP[0]) | uint32_t(aP[1]) << 8 | uint32_t(aP[2]) << 16 | uint32_t(aP[3]) << 24;
}

// One byte is enough up to 254 regions because the value 255 is kept for "no region"; with two
// bytes that value is 0xFFFF.
int32_t RegionBytes(const TNodeFileInfo& aInfo) {
    if (!aInfo.iHasRegions) return 0;
    return aInfo.iRegionCount <= 254 ? 1 : 2;
}

void EmptyNode(TNodeRec& aNode) {
    aNode = TNodeRec();
    aNode.iId = -1;
}

} // namespace

CNodeReader::~CNodeReader() { SysFree(iCompact); }

// Frees the old headers and empties the caches first, so nothing from an earlier map can answer.
// Only the description is copied: the file, line starts, block records and class table it points
// at must outlive their use here.
int32_t CNodeReader::Init(CGameFileCache* aNodeFile, const TNodeFileInfo& aInfo) {
    SysFree(iCompact);
    iCompact = nullptr;
    iFile = aNodeFile;
    iInfo = aInfo;
    ResetCaches();
    if (!iFile || aInfo.iBlockShift < 0 || aInfo.iBlockShift > 24) return KErrMapRead;
    if (aInfo.iClassCount < 0 || (aInfo.iClassCount > 0 && !aInfo.iClassTable)) return KErrMapRead;
    if (aInfo.iNodeCount > 0x0FFFFFFFu) return KErrMapRead;  // node numbers have 28 bits
    // Rounds up to whole blocks: 1000 nodes with shift 8 give (999 >> 8) + 1 = 4.
    const int64_t blocksNeeded = aInfo.iNodeCount == 0 ? 0 : ((int64_t(aInfo.iNodeCount) - 1) >> aInfo.iBlockShift) + 1;
    if (aInfo.iBlockCount < blocksNeeded || !aInfo.iLineStarts) return KErrMapRead;
    // iLineStarts has one entry more than there are blocks, so the last block has an end too.
    // Ascending starts keep each block's line length from being negative.
    for (int32_t b = 0; b < aInfo.iBlockCount; ++b)
        if (aInfo.iLineStarts[b + 1] < aInfo.iLineStarts[b] || aInfo.iLineStarts[b] < 0) return KErrMapRead;
    if (aInfo.iVersion >= 710) {
        const int64_t recordBytes = KNodeBlockRecordBytes + RegionBytes(aInfo);
        if (!aInfo.iBlockRecords || int64_t(aInfo.iBlockRecordBytes) < recordBytes * aInfo.iBlockCount)
            return KErrMapRead;
        if (aInfo.iHeadersInMemory) return BuildCompactHeaders();
    } else {
        // Before version 710 the class takes 4 bits and there is no region mark.
        const int32_t widths[5] = {aInfo.iXBits, aInfo.iYBits, aInfo.iCorrectionBits, 4, 0};
        int32_t sum = 0;
        for (int32_t w : widths) {
            if (w < 0 || w > 32) return KErrMapRead;
            sum += w;
        }
        // A node may be wider than its fields together; the spare bits are stepped over, since
        // positions are computed from iBitsPerNode.
        if (aInfo.iBitsPerNode < sum || aInfo.iBitsPerNode > 1024) return KErrMapRead;
        iMapWide.iBitsPerNode = aInfo.iBitsPerNode;
        iMapWide.iPackedWidths = PackBitWidths(5, widths);
        for (int32_t k = 0; k < 5; ++k) iMapWide.iWidths[k] = uint8_t(widths[k]);
        iMapWide.iBaseX = aInfo.iBaseX;
        iMapWide.iBaseY = aInfo.iBaseY;
    }
    return 0;
}

void CNodeReader::ResetCaches() {
    for (TNodeRec& n : iRecent) EmptyNode(n);
    for (TNodeBlockHeader& h : iHeaders) h = TNodeBlockHeader();
    iRecentNext = 0;
    iHeaderNext = 0;
}

// Decodes each record once, so later lookups need only unpack. It calls DecodeRecord directly
// because DecodeHeader would read the array still being filled.
int32_t CNodeReader::BuildCompactHeaders() {
    const int32_t blocks = iInfo.iBlockCount;
    iCompact = static_cast<TCompactBlockHeader*>(SysAlloc(sizeof(TCompactBlockHeader) * size_t(blocks)));
    if (!iCompact) return KErrNoMemory;
    for (int32_t b = 0; b < blocks; ++b) {
        TNodeBlockHeader h;
        DecodeRecord(b, h);
        TCompactBlockHeader& c = iCompact[b];
        c.iNodeBitOffset = h.iNodeBitOffset;
        c.iBaseX = h.iBaseX;
        c.iBaseY = h.iBaseY;
        // Five widths of 6 bits fill bits 0 to 29, which leaves bit 30 for the extra-byte flag.
        c.iPackedWidths = h.iPackedWidths | (h.iExtraByte ? 1u << 30 : 0);
        c.iBias = h.iBias;
        c.iRegion = int16_t(h.iRegion);
        c.iBitsPerNode = uint8_t(h.iBitsPerNode);
        c.iReserved = 0;
    }
    return 0;
}

// Gives the same header from either source. Line start and length are not in the compact form;
// they come from iLineStarts both ways.
bool CNodeReader::DecodeHeader(int32_t aBlock, TNodeBlockHeader& aOut) const {
    if (aBlock < 0 || aBlock >= iInfo.iBlockCount) return false;
    if (iCompact) {
        const TCompactBlockHeader& c = iCompact[aBlock];
        TNodeBlockHeader h;
        h.iBlock = aBlock;
        h.iLineStart = iInfo.iLineStarts[aBlock];
        h.iLineLength = iInfo.iLineStarts[aBlock + 1] - iInfo.iLineStarts[aBlock];
        h.iNodeBitOffset = c.iNodeBitOffset;
        h.iPackedWidths = c.iPackedWidths & 0x3FFFFFFFu;
        h.iBitsPerNode = c.iBitsPerNode;
        h.iBaseX = c.iBaseX;
        h.iBaseY = c.iBaseY;
        for (int32_t k = 0; k < 5; ++k) h.iWidths[k] = uint8_t((c.iPackedWidths >> (6 * k)) & 63);
        h.iBias = c.iBias;
        h.iRegion = c.iRegion;
        h.iExtraByte = (c.iPackedWidths >> 30) & 1;
        aOut = h;
        return true;
    }
    return DecodeRecord(aBlock, aOut);
}

// Writes aOut only on success, so a caller never gets a half-filled header.
bool CNodeReader::DecodeRecord(int32_t aBlock, TNodeBlockHeader& aOut) const {
    if (aBlock < 0 || aBlock >= iInfo.iBlockCount) return false;
    TNodeBlockHeader h;
    h.iLineStart = iInfo.iLineStarts[aBlock];
    h.iLineLength = iInfo.iLineStarts[aBlock + 1] - iInfo.iLineStarts[aBlock];
    if (iInfo.iVersion < 710) {
        h.iNodeBitOffset = 0;  // unused: see NodeBlockBitOffset
        h.iPackedWidths = iMapWide.iPackedWidths;
        h.iBitsPerNode = iMapWide.iBitsPerNode;
        h.iBaseX = iMapWide.iBaseX;
        h.iBaseY = iMapWide.iBaseY;
        for (int32_t k = 0; k < 5; ++k) h.iWidths[k] = iMapWide.iWidths[k];
        h.iBlock = aBlock;
        aOut = h;
        return true;
    }
    const int32_t regionBytes = RegionBytes(iInfo);
    const uint8_t* r = iInfo.iBlockRecords + int64_t(aBlock) * (KNodeBlockRecordBytes + regionBytes);
    h.iNodeBitOffset = Le32(r + 4);
    h.iBaseX = int32_t(Le32(r + 8));
    h.iBaseY = int32_t(Le32(r + 12));
    // Bits 0-18 hold the bias, 19-23 the X width, 24-28 the Y width and 29-31 the class width. The
    // bias is stored as a positive number and negated: 100 becomes -100.
    const uint32_t packed = Le32(r + 16);
    h.iBias = -int32_t(packed & 0x7FFFF);
    h.iWidths[0] = uint8_t((packed >> 19) & 31);
    h.iWidths[1] = uint8_t((packed >> 24) & 31);
    h.iWidths[3] = uint8_t(packed >> 29);
    h.iWidths[2] = uint8_t(r[20] & 31);
    h.iExtraByte = iInfo.iExtraBytes && (r[20] & 0x40) != 0;
    if (regionBytes == 1) {
        h.iRegion = r[21] == 255 ? -1 : r[21];
    } else if (regionBytes == 2) {
        const uint32_t v = uint32_t(r[21]) | uint32_t(r[22]) << 8;
        h.iRegion = v == 0xFFFF ? -1 : int32_t(v);
    }
    // In a map with regions, a block that names none gives each of its nodes one more bit, which
    // ReadNode puts in iRegionMark.
    h.iWidths[4] = uint8_t(iInfo.iHasRegions && h.iRegion == -1 ? 1 : 0);
    int32_t widths[5];
    h.iBitsPerNode = 0;
    for (int32_t k = 0; k < 5; ++k) {
        widths[k] = h.iWidths[k];
        h.iBitsPerNode += widths[k];
    }
    h.iPackedWidths = PackBitWidths(5, widths);
    h.iBlock = aBlock;
    aOut = h;
    return true;
}

// Keeps the last two headers used; a miss overwrites the one used longer ago. The pointer is
// therefore good only until later calls replace that entry.
const TNodeBlockHeader* CNodeReader::GetNodeBlockHeader(int32_t aBlock) {
    if (aBlock < 0) return nullptr;
    for (int32_t e = 0; e < 2; ++e) {
        if (iHeaders[e].iBlock == aBlock) {
            iHeaderNext = 1 - e;
            return &iHeaders[e];
        }
    }
    TNodeBlockHeader decoded;
    if (!DecodeHeader(aBlock, decoded)) return nullptr;  // never keep a partial entry
    const int32_t e = iHeaderNext;
    iHeaders[e] = decoded;
    iHeaderNext = 1 - e;
    return &iHeaders[e];
}

// This and the next three return 0 when the block has no header, which can also be a real value.
uint32_t CNodeReader::NodeFieldWidths(int32_t aBlock) {
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h ? h->iPackedWidths : 0;
}
int32_t CNodeReader::NodeBlockBaseX(int32_t aBlock) {
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h ? h->iBaseX : 0;
}
int32_t CNodeReader::NodeBlockBaseY(int32_t aBlock) {
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h ? h->iBaseY : 0;
}
int32_t CNodeReader::NodeBitsPerNode(int32_t aBlock) {
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h ? h->iBitsPerNode : 0;
}
int64_t CNodeReader::NodeBlockBitOffset(int32_t aBlock) {
    if (iInfo.iVersion < 710) {
        if (aBlock < 0 || aBlock >= iInfo.iBlockCount) return -1;
        // Old maps pack nodes without gaps from bit 0: block 3 with shift 8 and 40 bits per node
        // starts at 3 * 256 * 40 = 30720.
        return (int64_t(aBlock) << iInfo.iBlockShift) * iInfo.iBitsPerNode;
    }
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h ? int64_t(h->iNodeBitOffset) : -1;
}
uint32_t CNodeReader::NodeBlockRegion(int32_t aBlock) {
    if (!iInfo.iHasRegions) return 0xFFFF;
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    // A region of -1 becomes 0xFFFF through the mask, the same value as for a map without regions.
    return h ? uint32_t(h->iRegion) & 0xFFFF : 0xFFFF;
}
bool CNodeReader::NodeBlockHasExtraByte(int32_t aBlock) {
    const TNodeBlockHeader* h = GetNodeBlockHeader(aBlock);
    return h && h->iExtraByte;
}

// Returns aOut, or null on failure with *aOut untouched.
TNodeRec* CNodeReader::ReadNode(int32_t aId, TNodeRec* aOut) {
    if (!aOut) return nullptr;
    for (int32_t e = 0; e < 2; ++e) {
        // Empty entries carry id -1, so a request for -1 must not match them.
        if (iRecent[e].iId != -1 && iRecent[e].iId == aId) {
            *aOut = iRecent[e];
            iRecentNext = 1 - e;
            return aOut;
        }
    }
    // As an unsigned number a negative id is huge, so one comparison refuses both ends.
    if (!iFile || uint32_t(aId) >= iInfo.iNodeCount) return nullptr;
    const int32_t block = aId >> iInfo.iBlockShift;
    const uint32_t index = uint32_t(aId) & ((1u << iInfo.iBlockShift) - 1);
    const TNodeBlockHeader* h = GetNodeBlockHeader(block);
    if (!h) return nullptr;
    // A copy, so the values hold whatever later calls do to the header cache.
    const TNodeBlockHeader header = *h;
    const int64_t start = NodeBlockBitOffset(block);
    if (start < 0) return nullptr;
    const int64_t bitPos = start + int64_t(index) * header.iBitsPerNode;
    const int64_t byte = bitPos >> 3;
    if (byte >= iFile->iFileSize) return nullptr;
    iFile->iPosition = int32_t(byte);
    // Counts the bytes touched, including the bits before the node in its first byte: 35 bits
    // starting at bit 5 need (5 + 35 + 7) / 8 = 5.
    const int32_t want = int32_t(((bitPos & 7) + header.iBitsPerNode + 7) / 8);
    const uint8_t* data = nullptr;
    int32_t accessible = 0;
    int32_t got = want > 0 ? iFile->GetData(want, data, accessible) : 0;
    if (want > 0 && (got < want || !data)) return nullptr;
    ++iDecodes;
    TBitReader reader(data, uint32_t(want), uint32_t(bitPos & 7));
    uint32_t fields[5] = {};
    ReadBitFields(5, reader, fields, header.iPackedWidths);
    if (reader.Overrun()) return nullptr;
    TNodeRec node;
    node.iId = aId;
    // Fields are distances from the block's base; adding them unsigned avoids signed overflow.
    node.iX = int32_t(uint32_t(header.iBaseX) + fields[0]);
    node.iY = int32_t(uint32_t(header.iBaseY) + fields[1]);
    node.iLineOffset = fields[2];
    if (iInfo.iClassCount > 0) {
        if (fields[3] >= uint32_t(iInfo.iClassCount)) return nullptr;
        node.iClass = iInfo.iClassTable[fields[3]];
    } else {
        node.iClass = int32_t(fields[3]);
    }
    node.iRegionMark = int32_t(fields[4]);
    *aOut = node;
    // Only a fully decoded node reaches the cache, in place of the entry used longer ago.
    iRecent[iRecentNext] = node;
    iRecentNext = 1 - iRecentNext;
    return aOut;
}

// Assumes the block's lines are spread evenly over its nodes, then corrects that estimate. With
// start 1000, length 2560, shift 8, index 10, bias -50 and line offset 60 the result is 1000 + 100
// - 50 + 60 = 1110. The negative bias lets the unsigned line offset correct in both directions.
int64_t CNodeReader::GetNodeLinesBitOffset(const TNodeRec& aNode) {
    if (uint32_t(aNode.iId) >= iInfo.iNodeCount) return -1;
    const int32_t block = aNode.iId >> iInfo.iBlockShift;
    const int64_t index = int64_t(aNode.iId) & ((int64_t(1) << iInfo.iBlockShift) - 1);
    const TNodeBlockHeader* h = GetNodeBlockHeader(block);
    if (!h) return -1;
    const int64_t offset =
        h->iLineStart + ((index * h->iLineLength) >> iInfo.iBlockShift) + h->iBias + int64_t(aNode.iLineOffset);
    return offset < 0 ? -1 : offset;
}
