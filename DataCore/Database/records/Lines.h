// Line lists of "cline.dat": the line count, the neighbour deltas and one
// attribute block per line (class word, flags, sector, length, speeds,
// turn-restriction codes, restriction list, extra byte, names), and the
// lookups built on them.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/ExtraInfoStorage.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CGameFileCache;
class CMapPatchIndex;
class CNodeReader;
class TLineHouseNumbers;
struct TBitReader;
struct THouseRangeCodes;
struct THuffmanTable;

#include "DataCore/Database/records/RoadId.h"
inline TRoadID MakeRoadID(int32_t aNode, int32_t aIndex) {
    return (uint32_t(aIndex) << 28) | (uint32_t(aNode) & 0x0FFFFFFFu);
}

// Lines a node may have: index 15 of a reference is reserved, so a list of
// more lines cannot be addressed and is taken as corrupt.
constexpr int32_t KMaxNodeLines = 14;
constexpr int32_t KRestrictionCodeSlots = 32;

// Flag word bits.
constexpr uint32_t KLineSecondColumn = 0x01;
constexpr uint32_t KLineClosedOld = 0x02;
constexpr uint32_t KLineNoTowardsFrom = 0x08;
constexpr uint32_t KLineNoAwayFrom = 0x10;
constexpr uint32_t KLineHasTurnCodes = 0x20;
constexpr uint32_t KLineHasShape = 0x40;
constexpr uint32_t KLineUnpaved = 0x80;
// Open only to traffic with business on the line (private and
// destination-only roads): the route search drives it only near a target.
constexpr uint32_t KLineAccessOnly = 0x4000;
constexpr uint32_t KLineHasProfileSpeed = 0x800;
constexpr uint32_t KLineHasRestrictions = 0x1000;
constexpr uint32_t KLineNoPatchApplied = 0x20000000;
constexpr uint32_t KLinePatchChecked = 0x40000000;
constexpr uint32_t KLineNamesComplete = 0x80000000;

// The values of the map information that line decoding needs.
struct TLineFileInfo {
    int32_t iVersion = 0;
    uint32_t iFeatures = 0;
    uint32_t iExtraFlags = 0;
    bool iHasFlagsTable = false;        // the flag word has its own Huffman table
    const THuffmanTable* iLineCountTable = nullptr;
    const THuffmanTable* iNeighbourDeltaTable = nullptr;
    const THuffmanTable* iLineClassTable = nullptr;
    const THuffmanTable* iLineFlagsTable = nullptr;
    const THuffmanTable* iLineLengthTable = nullptr;
    const THuffmanTable* iSpeedTable = nullptr;
    const THuffmanTable* iSpeedProfileTable = nullptr;
    const THuffmanTable* iTimeSpeedBaseTable = nullptr;
    const THuffmanTable* iTimeSpeedTable = nullptr;
    const THuffmanTable* iTurnCodeCountTable = nullptr;
    const THuffmanTable* iRestrictionCountTable = nullptr;
    const THuffmanTable* iRestrictionKindTable = nullptr;
    const THuffmanTable* iRestrictionSubTable = nullptr;
    const THuffmanTable* iRestrictionValueATable = nullptr;
    const THuffmanTable* iRestrictionValueBTable = nullptr;
    const THuffmanTable* iLineExtraTable = nullptr;
    int32_t iNeighbourEscapeBits = 0;
    int32_t iLengthEscapeBits = 0;
    int32_t iTurnCodeEscapeBits = 0;
    int32_t iRestrictionEscapeBitsA = 0;
    int32_t iRestrictionEscapeBitsB = 0;
    int32_t iNameIdBits = 0;
    int32_t iRoadNumberIdBits = 0;
    int32_t iNodeIdBits = 0;
    // Speed matrix: coding 0-3, values a line (0-2), and the base tables
    // [value position][road class][form of way][flag bit 0x01] (null: base 128).
    int32_t iSpeedCoding = 0;
    int32_t iSpeedValues = 1;
    const uint8_t (*iSpeedBase)[16][16][2] = nullptr;
    bool iHasTimeSpeeds = false;
    const uint8_t (*iTimeSpeedBase)[16][2] = nullptr;
    // The node tail and the shapes after the attribute blocks.
    int32_t iNodeNameExtraBits = 0;
    int32_t iRegionBits = 0;               // bits of a region index (maps with regions)
    const THuffmanTable* iJunctionCountTable = nullptr;
    const THuffmanTable* iJunctionKindTable = nullptr;
    const THuffmanTable* iJunctionValueCountTable = nullptr;
    const THuffmanTable* iJunctionValueTable = nullptr;
    const THuffmanTable* iJunctionNameCountTable = nullptr;
    const THuffmanTable* iJunctionNameKindTable = nullptr;
    const THuffmanTable* iShapeCountTable = nullptr;
    const THuffmanTable* iShapeDeltaTable = nullptr;
    int32_t iShapeEscapeBits = 0;
    const THuffmanTable* iPointAttrPresenceTable = nullptr;
    const THuffmanTable* iPointAttrValueTable = nullptr;
    const THuffmanTable* iPointAttrRunTable = nullptr;
    // Junction-lane sections (lines with flag 0x2000, after the shapes) and,
    // below version 790, the house-number sections after them.
    const THuffmanTable* iJunctionLaneCountTable = nullptr;
    const THuffmanTable* iJunctionLaneFromTable = nullptr;
    const THuffmanTable* iJunctionLaneToTable = nullptr;
    const THuffmanTable* iJunctionLaneValueTable = nullptr;
    const THuffmanTable* iJunctionLaneExtraTable = nullptr;
    const THuffmanTable* iHouseNumberCountTable = nullptr;
    const THuffmanTable* iHouseNumberFlagsTable = nullptr;
    const THuffmanTable* iHouseNumberStartTable = nullptr;
    const THuffmanTable* iHouseNumberEndTable = nullptr;
};

constexpr uint32_t KLineHasJunctionLanes = 0x2000;
constexpr int32_t KMaxJunctionLaneEntries = 64;
constexpr int32_t KMaxJunctionLaneItems = 16;
constexpr int32_t KMaxJunctionLaneValues = 16;

// One item of a junction-lane entry: its value, the bit after its count and
// its lane values (escaped values decoded).
struct TJunctionLaneItem {
    uint32_t iValue;
    uint8_t iBit;
    uint8_t iLaneCount;
    uint32_t iLanes[KMaxJunctionLaneValues];
};
struct TJunctionLaneEntry {
    int32_t iFrom;       // -1 when stored as 0
    int32_t iTo;         // -1 for the last entry
    int32_t iItemCount;  // items kept (at most KMaxJunctionLaneItems)
    TJunctionLaneItem iItems[KMaxJunctionLaneItems];
};
// The junction-lane record of one line (read type 10): the two header values
// (-1 when absent) and at most 64 entries.
struct TJunctionLanes {
    int32_t iExtra[2];
    int32_t iCount;
    TJunctionLaneEntry iEntries[KMaxJunctionLaneEntries];
};

// Read types (low 4 bits) and the flag that skips speed data.
enum TLineReadType : uint32_t {
    ELineReadPlain = 0,
    ELineReadTurnCodes = 1,
    ELineReadSecondTurnCodes = 2,
    ELineReadStoredTurnCodes = 3,
    ELineReadLinkNodes = 4,
    // The node tail and the shape sections (ReadNodeLinesWithShape).
    ELineReadJunctions = 5,       // iCount groups in the junction block at iData
    ELineReadRegion = 6,          // the node's region index in iData of the first record
    ELineReadShapes = 7,          // iCount relative steps at iData (TPoint pool)
    ELineReadShapesAndAttrs = 8,  // as 7, plus c + 2 attribute bytes at iPointAttrs
    ELineReadAttrPresence = 9,    // iCount = presence code of lines with attribute bytes
    ELineReadJunctionLanes = 10,  // the junction-lane record of one line (ReadJunctionLanes)
    ELineReadHouseNumbers = 11,   // the house-number ranges of one line (ReadHouseNumberSection)
    ELineReadSkipSpeeds = 0x20,
};

// The junction block of a line read with type 5: iCount group headers of 12
// bytes, then the value words of the groups with more than two values (eight
// 4-bit values a word, first lowest), then the name pairs of kind-8 groups.
// The two 32-bit slots of a header hold the item index, within the block, of
// the group's value words and pairs (an index, not an address, so that the
// header keeps its size with 64-bit pointers).
struct TJunctionGroup {
    uint8_t iKind;
    uint8_t iValueCount;
    uint8_t iPairCount;
    uint8_t iInlineValues;  // two or fewer values: the values, first in the low nibble
    uint32_t iValuesAt;
    uint32_t iPairsAt;
};
static_assert(sizeof(TJunctionGroup) == 12, "a junction group header is 12 bytes");
struct TJunctionPair {
    uint32_t iCoded;
    uint32_t iNameId;  // street-name number
};
// Room of the scratch area that collects one line's groups.
constexpr int32_t KJunctionMaxGroups = 32;
constexpr int32_t KJunctionMaxWords = 64;
constexpr int32_t KJunctionMaxPairs = 1024;

// Accessors of a type-5 record's block: null / 0 out of range.
const TJunctionGroup* JunctionGroupAt(const TLineRec& aLine, int32_t aGroup);
uint32_t JunctionGroupValue(const TLineRec& aLine, int32_t aGroup, int32_t aIndex);
const TJunctionPair* JunctionGroupPair(const TLineRec& aLine, int32_t aGroup, int32_t aIndex);

class CLineReader {
public:
    CLineReader() = default;
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // aLineFile: the attached cache of "cline.dat"; aNodes: the node reader.
    // 0, or -9000 when a table the map needs is missing or a width is bad.
    int32_t Init(CGameFileCache* aLineFile, CNodeReader* aNodes, const TLineFileInfo& aInfo);

    // Decodes the node's lines into aOut (room for aCapacity records).
    // The number of lines, or -9000 when the list cannot be read or is
    // corrupt (more lines than fit or than can be addressed).
    int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity);
    // The same into a new array (count in *aOutCount; FreeLineArray), or null.
    TLineRec* ReadNodeLines(const TNodeRec& aNode, int32_t* aOutCount, uint32_t aReadType);
    static void FreeLineArray(TLineRec* aLines);

    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode);
    int32_t ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType);
    int32_t FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB);
    // Line count, with the far node of each line in aOutIds (room for
    // KMaxNodeLines) when given; -1 when the list cannot be decoded.
    int32_t ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds);
    int32_t GetRoadEndNode(const TRoadID* aRoad);
    TNodeRec* ReadRoadEndNode(TNodeRec* aOut, const TRoadID* aRoad);

    // The lines with the node tail and what the read type (5-9, plus the
    // speed-skip bit) keeps; the node's name numbers when aOutNodeName is
    // given (the first as stored, the second -1 when all ones). The number of
    // lines or -9000. Kept buffers come from the pools and are given back with
    // ReleaseLineBuffers; types 0-4 read as ReadNodeLines does.
    int32_t ReadNodeLinesWithShape(const TNodeRec& aNode, int32_t* aOutNodeName, int32_t* aOutNodeName2,
                                   uint32_t aReadType, TLineRec* aOut, int32_t aCapacity);
    // The house-number ranges of the aStoredIndex-th line stored at aNode (in
    // list order, lines with iFrom >= iTo) from the section of maps below
    // version 790: the count of ranges, -9000 for unreadable data, -4.
    int32_t ReadHouseNumberSection(const TNodeRec& aNode, int32_t aStoredIndex, const THouseRangeCodes& aCodes,
                                   TLineHouseNumbers& aOut);
    // The junction-lane record of the line from aNode to aOtherNode (stored
    // at aNode) into aLanes, its line record into aOut: the number of
    // entries (0 when the line has no lanes), -1 when there is no such line
    // stored at aNode, -9000 for unreadable data.
    int32_t ReadJunctionLanes(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TJunctionLanes& aLanes);
    // The region index in the node tail, 0xFFFF when the node has none or the
    // list cannot be read.
    uint32_t GetNodeRegionIndex(const TNodeRec& aNode);
    // The junction groups of aLineCount lines from the reader into pool blocks
    // (iCount, iData), or read past them: 0, or -9000 for corrupt data (more
    // than the scratch area holds, or a field too wide).
    int32_t DecodeJunctionGroups(int32_t aLineCount, TLineRec* aLines, TBitReader& aReader);
    int32_t SkipJunctionGroups(int32_t aLineCount, TBitReader& aReader);

    // Give back a record's pool buffers (shape steps or junction block at
    // iData, attribute bytes) and clear both pointers. Only for records read
    // with types 5, 7 and 8.
    void ReleaseLineBuffers(TLineRec& aLine);
    void ReleaseShapePoints(TPoint* aPoints) { iPointPool.Release(aPoints); }
    void ReleaseAttributeBuffer(int8_t* aBytes) { iAttrPool.Release(aBytes); }
    TExtraInfoStorage<TPoint>& PointPool() { return iPointPool; }
    TExtraInfoStorage<int8_t>& AttrPool() { return iAttrPool; }
    // How many shape or attribute blocks the decodes could not have from the
    // pools (each such line was read without them): a decode that changed it
    // is no copy to keep.
    int32_t PoolFailures() const { return iPoolFailures; }
    TExtraInfoStorage<uint32_t>& JunctionPool() { return iJunctionPool; }

    // The reference of the line from its start node (or its end node) with
    // the line's index at that node; KNoRoad when the node has no such line.
    void MakeRoadIdFromLine(TRoadID* aOut, const TLineRec& aLine);
    void MakeRoadIdFromLineEnd(TRoadID* aOut, const TLineRec& aLine);

    // The node's own name numbers from the node tail (-1 none): 0 or -9000.
    int32_t GetNodeNameIds(const TNodeRec& aNode, int32_t* aOutName, int32_t* aOutName2);
    // The shape of the line between two nodes as absolute points from a to b
    // (SysAlloc'ed, SysFree), with its reference at the higher-numbered end.
    // aOutAttrs (optional) gets the point attribute bytes, null when none.
    // The number of points, or -1 when the nodes are not joined, -4 when
    // memory runs out, -9000 when the data cannot be read: on each of them
    // *aOutRef is -1 and nothing is handed out.
    int32_t ReadLineShape(TRoadID* aOutRef, const TNodeRec& aA, const TNodeRec& aB, TPoint** aOutPoints,
                          int32_t* aOutCount, int8_t** aOutAttrs);

    // Without a correction index the correction check leaves the record alone.
    uint32_t GetLineFlags(TLineRec& aLine) { return aLine.iFlags; }
    uint8_t GetLineProfileSpeed(TLineRec& aLine) { return aLine.iProfileSpeed; }
    int32_t GetLineNameId(TLineRec& aLine);
    int32_t GetLineRoadNumberId(TLineRec& aLine);
    int32_t GetCurrentLineNameId(const TLineRec& aLine);
    int32_t CompleteLineFromReverse(TLineRec& aLine);

    // The turn-restriction codes of the last read of types 1-3.
    const uint32_t* RestrictionCodes() const { return iCodes; }
    // Where the map keeps its correction index (the pointer may be null),
    // which rebuilds the codes of read types 1 and 2.
    void SetPatchIndex(CMapPatchIndex* const* aIndex) { iPatchIndex = aIndex; }
    int32_t WindowReads() const { return iWindowReads; }  // for tests
    const TLineFileInfo& Info() const { return iInfo; }

private:
    int32_t Decode(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity, bool aDeltasOnly,
                   int32_t aFirstWindow, int32_t aMaxWindow, struct TTailRequest* aTail = nullptr);
    bool DecodeTail(struct TLineDecoder& aDecoder, const TNodeRec& aNode, TLineRec* aLines, int32_t aCount,
                    struct TTailRequest& aTail);
    bool JunctionGroups(struct TLineDecoder& aDecoder, int32_t aCount, TLineRec* aLines, bool aKeep);
    bool ShapeSections(struct TLineDecoder& aDecoder, TLineRec* aLines, int32_t aCount, struct TTailRequest& aTail);
    bool LaneSections(struct TLineDecoder& aDecoder, TLineRec* aLines, int32_t aCount, struct TTailRequest& aTail);
    bool HouseSections(struct TLineDecoder& aDecoder, TLineRec* aLines, int32_t aCount, struct TTailRequest& aTail);
    void KeepShape(TLineRec& aLine, const struct TTailRequest& aTail, int32_t aSteps, bool aHasAttrs, uint32_t aPresence);
    void ReleaseKept(TLineRec* aLines, int32_t aCount, uint32_t aReadType);
    bool DecodeAttributes(struct TLineDecoder& aDecoder, TLineRec& aLine, uint32_t aReadType, bool aBlockExtra);

    struct TTailRequest* AcquireTail();
    void ReleaseTail(struct TTailRequest* aTail);

    CGameFileCache* iFile = nullptr;
    CNodeReader* iNodes = nullptr;
    struct TTailRequest* iTailScratch = nullptr;
    bool iTailInUse = false;
    TLineFileInfo iInfo;
    uint32_t iCodes[KRestrictionCodeSlots] = {};
    CMapPatchIndex* const* iPatchIndex = nullptr;
    int32_t iCodeFill = 0;
    int32_t iWindowReads = 0;
    TExtraInfoStorage<TPoint> iPointPool;
    TExtraInfoStorage<int8_t> iAttrPool;
    int32_t iPoolFailures = 0;
    TExtraInfoStorage<uint32_t> iJunctionPool;
    // Scratch area of one line's junction groups.
    TJunctionGroup iJunctionHeaders[KJunctionMaxGroups];
    uint32_t iJunctionWords[KJunctionMaxWords];
    TJunctionPair iJunctionPairs[KJunctionMaxPairs];
};
