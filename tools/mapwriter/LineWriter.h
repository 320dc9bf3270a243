// Writes the line list of one node in the bit layout the line reader
// decodes: count, neighbour deltas, and one attribute block per line.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HouseNumberWriter.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

// The codes and widths of a map (a code may be null when the map's features
// never use it).
struct TLineCodes {
    int32_t iVersion = 780;
    uint32_t iFeatures = 0;
    uint32_t iExtraFlags = 0;
    bool iHasFlagsTable = false;
    const THuffmanCode* iLineCount = nullptr;
    const THuffmanCode* iNeighbourDelta = nullptr;
    const THuffmanCode* iLineClass = nullptr;
    const THuffmanCode* iLineFlags = nullptr;
    const THuffmanCode* iLineLength = nullptr;
    const THuffmanCode* iSpeed = nullptr;
    const THuffmanCode* iSpeedProfile = nullptr;
    const THuffmanCode* iTurnCodeCount = nullptr;
    const THuffmanCode* iRestrictionCount = nullptr;
    const THuffmanCode* iRestrictionKind = nullptr;
    const THuffmanCode* iRestrictionSub = nullptr;
    const THuffmanCode* iRestrictionValueA = nullptr;
    const THuffmanCode* iRestrictionValueB = nullptr;
    const THuffmanCode* iLineExtra = nullptr;
    int32_t iNeighbourEscapeBits = 16;
    int32_t iLengthEscapeBits = 16;
    int32_t iTurnCodeEscapeBits = 4;
    int32_t iRestrictionEscapeBitsA = 16;
    int32_t iRestrictionEscapeBitsB = 16;
    int32_t iNameIdBits = 16;
    int32_t iRoadNumberIdBits = 8;
    int32_t iNodeIdBits = 16;
    // Node tail and shapes.
    const THuffmanCode* iJunctionCount = nullptr;
    const THuffmanCode* iJunctionKind = nullptr;
    const THuffmanCode* iJunctionValueCount = nullptr;
    const THuffmanCode* iJunctionValue = nullptr;
    const THuffmanCode* iJunctionNameCount = nullptr;
    const THuffmanCode* iJunctionNameKind = nullptr;
    const THuffmanCode* iShapeCount = nullptr;
    const THuffmanCode* iShapeDelta = nullptr;
    const THuffmanCode* iPointAttrPresence = nullptr;
    const THuffmanCode* iPointAttrValue = nullptr;
    const THuffmanCode* iPointAttrRun = nullptr;
    int32_t iShapeEscapeBits = 16;
    // House-number sections (maps below version 790, after the shapes). A
    // null count code stands for the two-leaf table the map information
    // writes when it is given none (it carries the count 0 only).
    const THuffmanCode* iHouseNumberCount = nullptr;
    const THuffmanCode* iHouseNumberFlags = nullptr;
    const THuffmanCode* iHouseNumberStart = nullptr;
    const THuffmanCode* iHouseNumberEnd = nullptr;
    // Junction-lane sections (lines whose flag word has 0x2000).
    const THuffmanCode* iJunctionLaneCount = nullptr;
    const THuffmanCode* iJunctionLaneFrom = nullptr;
    const THuffmanCode* iJunctionLaneTo = nullptr;
    const THuffmanCode* iJunctionLaneValue = nullptr;
    const THuffmanCode* iJunctionLaneExtra = nullptr;
    int32_t iNodeNameExtraBits = 8;
    int32_t iRegionBits = 4;
};

// The node's own values after the attribute blocks.
struct TNodeTail {
    bool iWrite = false;        // write the tail and the shape sections
    int32_t iName = -1;
    int32_t iName2 = -1;
    int32_t iRegion = -1;       // written when 0 or above
};

struct TRestrictionDesc {
    uint32_t iKind = 0;
    uint32_t iSub = 0;
    uint32_t iValueA = 0;
    uint32_t iValueB = 0;
};

// The junction-lane section of a line: two header values (-1 and above; the
// second is written on maps with extra flag 0x40000000) and its entries.
struct TJunctionLaneItemDesc {
    uint32_t iValue = 0;
    bool iBit = false;
    std::vector<uint32_t> iLanes;  // 0 and above (3 and above are escaped)
};
struct TJunctionLaneEntryDesc {
    int32_t iFrom = -1;
    int32_t iTo = -1;               // not written for the last entry
    std::vector<TJunctionLaneItemDesc> iItems;
};
struct TJunctionLanesDesc {
    int32_t iExtra[2] = {-1, -1};
    std::vector<TJunctionLaneEntryDesc> iEntries;
};

// One junction group of a line: its kind, its 4-bit values and, for kind 8
// only, pairs of (coded value, street-name number).
struct TJunctionGroupDesc {
    uint32_t iKind = 0;
    std::vector<uint32_t> iValues;
    std::vector<std::pair<uint32_t, int32_t>> iPairs;
};

struct TLineDesc {
    int32_t iTo = 0;
    uint8_t iClass = 0;
    uint8_t iLevel = 0;
    uint32_t iFlags = 0;        // as stored (bits 0x01-0x40 in the class word without a flags table)
    uint8_t iSector = 0;
    uint32_t iLength = 0;
    uint32_t iSpeed = 0;        // stored speed code (no speed matrix)
    uint32_t iProfileSpeed = 0;
    // Turn-restriction codes: groups of codes of entries.
    std::vector<std::vector<std::vector<uint32_t>>> iTurnGroups;
    std::vector<TRestrictionDesc> iRestrictions;
    uint32_t iExtra = 0;
    bool iWriteExtra = false;   // the block carries extra bytes
    int32_t iNameId = -1;
    int32_t iRoadNumberId = -1;
    int32_t iLinkNode = -1;
    // Shape steps from this node towards the other (flag 0x40 writes them)
    // and point attribute bytes (c + 2 of them, empty for none).
    std::vector<std::pair<int32_t, int32_t>> iSteps;
    std::vector<int8_t> iAttrs;
    // Junction groups, written in the node tail of maps with junction blocks.
    std::vector<TJunctionGroupDesc> iJunctionGroups;
    // House-number ranges of the line, read from the record at its higher
    // node (the lower record's are ignored). Below version 790 they go into
    // the node's house-number section (counted ranges without texts only);
    // from 790 the builder passes them to WriteHouseNumberData instead.
    TLineHouseRanges iHouseRanges;
    // Written for a line stored at this node whose flag word has 0x2000.
    TJunctionLanesDesc iJunctionLanes;
};

// Symbol values the codes must hold are listed by CollectSymbols so that a
// test can build tables from them.
struct TLineSymbols {
    std::vector<uint32_t> iCount, iDelta, iClass, iFlags, iLength, iSpeed, iProfile, iTurn, iRestrictionCount,
        iRestrictionKind, iRestrictionSub, iRestrictionA, iRestrictionB, iExtra, iJunctionCount, iJunctionKind,
        iJunctionValueCount, iJunctionValue, iJunctionNameCount, iJunctionNameKind, iShapeCount,
        iShapeDelta, iAttrPresence, iAttrValue, iAttrRun, iHouseNumberCount, iHouseNumberFlags, iHouseNumberStart,
        iHouseNumberEnd, iJunctionLaneCount, iJunctionLaneFrom, iJunctionLaneTo, iJunctionLaneValue, iJunctionLaneExtra;
};
void CollectSymbols(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aCodes,
                    TLineSymbols& aOut, const TNodeTail& aTail = TNodeTail());
// Appends the symbols listed by another pass (over later nodes) to aTo, list
// by list, so that lists collected in parts read as if collected at once.
void AppendSymbols(TLineSymbols& aTo, const TLineSymbols& aFrom);

// How often each symbol of each list occurs, all that a code is made from:
// a large map's symbols are counted as they are listed rather than kept.
class CSymbolCounts {
public:
    CSymbolCounts();
    // Counts the symbols of aSymbols and empties it.
    void Take(TLineSymbols& aSymbols);
    void Add(const CSymbolCounts& aOther);
    // The counts of one list by symbol (empty when it had none).
    std::map<uint32_t, uint64_t> Of(std::vector<uint32_t> TLineSymbols::*aList) const;

private:
    // Small symbols by value, the rest in a tree.
    struct TCounts {
        std::vector<uint64_t> iSmall;
        std::map<uint32_t, uint64_t> iLarge;
    };
    std::vector<TCounts> iLists;
};

// The list of node aNodeId. With the tail, a map below version 790 gets the
// house-number section: a count per line stored at the node (0 for a line
// without ranges). Throws std::invalid_argument for a value the format
// cannot carry.
TBitBuffer WriteLineList(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aCodes,
                         const TNodeTail& aTail = TNodeTail());

// The line lists of every node of a map, made on demand: a large map's
// records are kept in a compact form by their maker and a node's list is
// built from it when it is read, so that the full records of every node are
// never held at once. A list that is changed (a turn restriction's codes, a
// lane table, a signpost) is built once and kept, with its changes, until
// it is written.
class CLineLists {
public:
    using TMake = std::function<void(int32_t aNode, std::vector<TLineDesc>& aOut)>;
    CLineLists(size_t aNodeCount, TMake aMake) : iNodeCount(aNodeCount), iMake(std::move(aMake)) {}

    size_t size() const { return iNodeCount; }
    // The node's list, kept for changes: references stay valid while the
    // lists live.
    std::vector<TLineDesc>& operator[](size_t aNode) const {
        auto [it, added] = iKept.try_emplace(int32_t(aNode));
        if (added) iMake(int32_t(aNode), it->second);
        return it->second;
    }
    // The node's list to read: the kept one, or one made into aScratch.
    const std::vector<TLineDesc>& Read(size_t aNode, std::vector<TLineDesc>& aScratch) const {
        const auto it = iKept.find(int32_t(aNode));
        if (it != iKept.end()) return it->second;
        aScratch.clear();
        iMake(int32_t(aNode), aScratch);
        return aScratch;
    }

private:
    size_t iNodeCount;
    TMake iMake;
    mutable std::unordered_map<int32_t, std::vector<TLineDesc>> iKept;
};

} // namespace mapwriter
