/*
 * Decodes the list of lines stored for a node from one Huffman-coded bit stream: neighbour ids,
 * line attributes and names, then node names, junction groups, region, shapes, junction lanes and
 * house numbers. Sections carry no lengths, so whatever precedes the wanted one has to be parsed
 * too. Decode drives the work and starts again with a larger window when the data run past the one
 * it read; a TTailRequest tells it which later sections to read and takes their results. Names and
 * shapes are stored at the line's end with the higher node id. Init must succeed first, and
 * records may point into the reader's code buffer or pools.
 */
#include "DataCore/Database/records/Lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/records/Nodes.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/HouseNumbers.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Geometry.h"

namespace {

// In the tables for neighbours, shape deltas and restriction values this code means that the real
// value follows as raw bits, with a width given by the file info.
constexpr uint32_t KEscape = 1023;
// The largest window, in bytes, that most entry points let Decode grow to. A list that still runs
// past it counts as unreadable.
constexpr int32_t KMaxWindow = 1 << 20;
// Counts of entries that are read past one by one. No real line reaches a
// byte of them, and a code that costs no bits (a one-entry table) would
// otherwise let a corrupt count run the loop billions of times.
constexpr uint32_t KMaxSkippedEntries = 255;

// Init tests the widths once, so that the bit reads later on can rely on 0 to 32. A width of 32
// still needs care wherever a mask is built by shifting.
bool BadWidth(int32_t aBits) { return aBits < 0 || aBits > 32; }

} // namespace

// One pass over a window of the line file.
struct TLineDecoder {
    TBitReader iReader;
    bool iBad = false;  // a table the data needs is missing

    uint32_t Bits(int32_t aCount) { return ReadBits(iReader, aCount); }
    // A missing table sets the overrun mark as well, so that loops testing either mark come to an
    // end. Decode looks at iBad before the overrun and so reports an error instead of trying a
    // larger window.
    uint32_t Code(const THuffmanTable* aTable) {
        if (!aTable) {
            iBad = true;
            iReader.iOverrun = 1;
            return 0;
        }
        return DecodeHuffman(iReader, aTable);
    }
    // Tells loops to stop for either reason. After a failure the values read are meaningless, so
    // checks on them have to wait until this is known to be false.
    bool Failed() const { return iBad || iReader.Overrun(); }
};

// What a decode reads after the attribute blocks, and what it keeps of the
// target line's shape.
struct TTailRequest {
    // Decides how far DecodeTail goes. With 0 and no iShapes it stops after the region, which is
    // enough for the node names.
    uint32_t iKeep = 0;        // read type 5-9: what the records keep; 0 none
    int32_t iRegion = -1;      // the node's region index, -1 none
    bool iShapes = false;
    int32_t iOtherNode = -1;   // the target is the last line to this node
    // Index in the decoded list, found by ShapeSections from iOtherNode; it stays -1 if no line
    // leads there.
    int32_t iTarget = -1;
    int32_t iName = -1;
    int32_t iName2 = -1;
    int32_t iStepCount = 0;
    // ShapeSections refuses more than 255 steps, so the array cannot overflow.
    TPoint iSteps[256];
    bool iHasAttrs = false;
    // One byte for each step and two more for the end points, so at most 257 are used.
    int8_t iAttrs[258] = {};
    // Read types 10 and 11: the wanted line and where its data go.
    int32_t iLaneTarget = -1;               // index in the node's list
    TJunctionLanes* iLanes = nullptr;
    int32_t iHouseLine = -1;                // among the lines stored at the node
    const THouseRangeCodes* iHouseCodes = nullptr;
    TLineHouseNumbers* iHouseOut = nullptr;
    int32_t iHouseResult = -1;              // ranges read, -1 not found, -4

    // Back to a fresh request's values, the steps and bytes aside: a decode
    // writes those before it reads them (up to iStepCount, and iHasAttrs).
    void Reset() {
        iKeep = 0;
        iRegion = -1;
        iShapes = false;
        iOtherNode = -1;
        iTarget = -1;
        iName = iName2 = -1;
        iStepCount = 0;
        iHasAttrs = false;
        iLaneTarget = -1;
        iLanes = nullptr;
        iHouseLine = -1;
        iHouseCodes = nullptr;
        iHouseOut = nullptr;
        iHouseResult = -1;
    }
};

// The scratch block was built in raw memory with placement new, so it is given back with SysFree
// and not with delete.
CLineReader::~CLineReader() { SysFree(iTailScratch); }

// A decode's tail request: the reader keeps one and reuses it, as a drawing
// pass or a map search decodes node list after node list (a fresh block for
// each was a good part of the decoding's time). A decode within a decode
// gets a block of its own.
TTailRequest* CLineReader::AcquireTail() {
    if (!iTailInUse) {
        if (!iTailScratch) {
            iTailScratch = static_cast<TTailRequest*>(SysAlloc(sizeof(TTailRequest)));
            if (iTailScratch) new (iTailScratch) TTailRequest();
        }
        if (iTailScratch) {
            // Clearing the 2.6 KB of steps and bytes at every decode was a
            // tenth of a map search's time.
            iTailScratch->Reset();
            iTailInUse = true;
            return iTailScratch;
        }
    }
    // Reached when the scratch block is in use or could not be allocated. A null result means no
    // memory, and callers turn it into KErrNoMemory.
    auto* tail = static_cast<TTailRequest*>(SysAlloc(sizeof(TTailRequest)));
    if (tail) new (tail) TTailRequest();
    return tail;
}

// The address tells the two kinds of block apart: the scratch block is only marked free for the
// next decode, while a block of a nested decode is freed. Every way out of a function that
// acquired a tail has to come through here, or later decodes would allocate a block each time.
void CLineReader::ReleaseTail(TTailRequest* aTail) {
    if (aTail && aTail == iTailScratch) iTailInUse = false;
    else SysFree(aTail);
}

int32_t CLineReader::Init(CGameFileCache* aLineFile, CNodeReader* aNodes, const TLineFileInfo& aInfo) {
    iFile = aLineFile;
    iNodes = aNodes;
    iInfo = aInfo;
    iCodeFill = 0;
    if (!iFile || !iNodes) return KErrMapRead;
    // Only the tables that each full decode uses are required here. Tables for optional sections
    // may be null; TLineDecoder::Code reports them when the data turn out to need them.
    if (!aInfo.iLineCountTable || !aInfo.iNeighbourDeltaTable || !aInfo.iLineClassTable || !aInfo.iLineLengthTable)
        return KErrMapRead;
    if (aInfo.iHasFlagsTable && !aInfo.iLineFlagsTable) return KErrMapRead;
    const int32_t widths[] = {aInfo.iNeighbourEscapeBits,    aInfo.iLengthEscapeBits,       aInfo.iTurnCodeEscapeBits,
                              aInfo.iRestrictionEscapeBitsA, aInfo.iRestrictionEscapeBitsB, aInfo.iNameIdBits,
                              aInfo.iRoadNumberIdBits,       aInfo.iNodeIdBits,             aInfo.iNodeNameExtraBits,
                              aInfo.iRegionBits,             aInfo.iShapeEscapeBits};
    for (int32_t w : widths)
        if (BadWidth(w)) return KErrMapRead;
    // iSpeedValues is the loop bound for the index into iSpeed and iSpeedBase, so it must not
    // exceed 2.
    if (aInfo.iSpeedCoding < 0 || aInfo.iSpeedCoding > 3 || aInfo.iSpeedValues < 0 || aInfo.iSpeedValues > 2)
        return KErrMapRead;
    return 0;
}

// Reads the attributes of one line in stream order. A field that the read type does not want is
// still read and then dropped, because the next field starts where this one ends. Returns false
// once the data have failed; the record is then only partly filled.
bool CLineReader::DecodeAttributes(TLineDecoder& aD, TLineRec& aLine, uint32_t aReadType, bool aBlockExtra) {
    const uint32_t type = aReadType & 0xF;
    const bool keepSpeeds = (aReadType & ELineReadSkipSpeeds) == 0;
    // Class word.
    const uint32_t classWord = aD.Code(iInfo.iLineClassTable);
    // The word holds the class byte in bits 0 to 7, the level in bits 8 to 10 and, without a flags
    // table, the flags from bit 11. For example 0x1A23 gives class byte 0x23 (class 3, form 2),
    // level 2 and flags 3.
    aLine.iClass = uint8_t(classWord & 0xFF);
    aLine.iLevel = uint8_t((classWord >> 8) & 7);
    aLine.iFlags = iInfo.iHasFlagsTable ? aD.Code(iInfo.iLineFlagsTable) : (classWord >> 11) & 0x7F;
    // Maps before version 705 mark a closed line with one flag. It is replaced by the two
    // direction flags, so that users of the record need to test only those.
    if (iInfo.iVersion < 705 && (aLine.iFlags & KLineClosedOld)) {
        aLine.iFlags &= ~KLineClosedOld;
        aLine.iFlags |= KLineNoTowardsFrom | KLineNoAwayFrom;
    }
    const uint32_t roadClass = aLine.iClass & 0xF;
    const uint32_t formOfWay = aLine.iClass >> 4;
    // The lowest flag bit picks the column of the speed base tables below.
    const uint32_t column = aLine.iFlags & 1;
    aLine.iSector = 0;
    if (iInfo.iVersion >= 300 && roadClass <= 8) aLine.iSector = uint8_t(aD.Bits(3));
    uint32_t length = aD.Code(iInfo.iLineLengthTable);
    // A length code of 0 is the escape here, not KEscape: the real length follows as raw bits.
    if (length == 0) length = aD.Bits(iInfo.iLengthEscapeBits);
    aLine.iLength = uint16_t(length);

    // Speed data.
    const uint32_t features = iInfo.iFeatures;
    // The highest road class that has speed data: class 0 alone with feature 0x400, otherwise up
    // to class 10.
    const uint32_t speedLimit = (features & 0x400) ? 0 : 10;
    if ((features & 0x300) && roadClass <= speedLimit) {
        const bool matrix = (features & 0x2000000) != 0;
        if (features & 0x100) {
            if (!matrix) {
                const uint32_t v = aD.Code(iInfo.iSpeedTable);
                if (keepSpeeds) aLine.iSpeed[0] = uint8_t(v);
            } else if (iInfo.iSpeedCoding != 2 && iInfo.iSpeedValues > 0) {
                bool timeAllowed = true;
                uint32_t first = aD.Code(iInfo.iSpeedTable);
                // With coding 3 a first code of 256 announces time-dependent speeds and the real
                // first value comes after it. With another code there, that code is itself the
                // first value and no time data follow, so reading them would put the stream out of
                // step.
                if (iInfo.iSpeedCoding == 3) {
                    if (first == 256) {
                        first = aD.Code(iInfo.iSpeedTable);
                    } else {
                        timeAllowed = false;
                    }
                }
                for (int32_t k = 0; k < iInfo.iSpeedValues; ++k) {
                    const uint32_t v = k == 0 ? first : aD.Code(iInfo.iSpeedTable);
                    if (!keepSpeeds) continue;
                    // Values are stored relative to a base that depends on class, form of way and
                    // column, with 128 as zero difference: code 120 on base 90 gives 82. Without a
                    // base table 128 leaves the code unchanged. Code 0 stays 0 whatever the base
                    // is.
                    const uint32_t base = iInfo.iSpeedBase ? iInfo.iSpeedBase[k][roadClass][formOfWay][column] : 128;
                    aLine.iSpeed[k] = uint8_t(v == 0 ? 0 : v + base - 128);
                }
                if (iInfo.iHasTimeSpeeds && timeAllowed) {
                    const uint32_t b = aD.Code(iInfo.iTimeSpeedBaseTable);
                    const uint32_t tb = iInfo.iTimeSpeedBase ? iInfo.iTimeSpeedBase[roadClass][formOfWay][column] : 128;
                    uint16_t days[7];
                    // The seven day codes are read even if speeds are not kept, since the turn
                    // codes follow them in the stream.
                    for (uint16_t& d : days) d = uint16_t(aD.Code(iInfo.iTimeSpeedTable));
                    if (keepSpeeds) {
                        aLine.iTimeSpeedBase = uint8_t(b == 0 ? 0 : b + tb - 128);
                        std::copy(days, days + 7, aLine.iDayProfiles);
                    }
                }
            }
        }
        // Without the matrix feature each line that gets this far has a profile code; with it,
        // only lines that carry the flag do.
        if ((features & 0x200) && (!matrix || (aLine.iFlags & KLineHasProfileSpeed))) {
            const uint32_t v = aD.Code(iInfo.iSpeedProfileTable);
            if (keepSpeeds) aLine.iProfileSpeed = uint8_t(v);
        }
    }

    // Turn-restriction codes: one group, or two with extra flag 0x80000000.
    if (aLine.iFlags & KLineHasTurnCodes) {
        const int32_t groups = (iInfo.iExtraFlags & 0x80000000u) ? 2 : 1;
        for (int32_t g = 0; g < groups && !aD.Failed(); ++g) {
            const uint32_t m = aD.Code(iInfo.iTurnCodeCountTable);
            // Two read types want the first group, one wants the second. The other group, and both
            // for other read types, are read past.
            const bool keep = ((type == ELineReadTurnCodes || type == ELineReadStoredTurnCodes) && g == 0) ||
                              (type == ELineReadSecondTurnCodes && g == 1);
            // The sum is 64-bit because a corrupt count could overflow 32 bits. Codes that do not
            // fit into what is left of the shared buffer are read past, and the line is left
            // without them.
            const bool store = keep && int64_t(m) + iCodeFill < KRestrictionCodeSlots;
            if (store) {
                // The record points into the reader's own buffer, so its codes last only until the
                // next decode that collects turn codes starts filling the buffer from the front
                // again.
                aLine.iData = &iCodes[iCodeFill];
                aLine.iCount = uint8_t(m);
            }
            for (uint32_t c = 0; c < m && !aD.Failed(); ++c) {
                const uint32_t k = aD.Code(iInfo.iTurnCodeCountTable);
                uint32_t word = 0;
                for (uint32_t j = 0; j < k && !aD.Failed(); ++j) {
                    // An entry takes two bits, and 3 means that more bits are to be added. Entries
                    // are stored plus 1, so that an empty place in the word reads 0: entries 0 and
                    // 2 make the word 0x31.
                    uint32_t entry = aD.Bits(2);
                    if (entry == 3) entry = 3 + aD.Bits(iInfo.iTurnCodeEscapeBits);
                    // Only eight 4-bit entries fit a code word; the rest is read past.
                    if (j < 8) word |= ((entry + 1) & 0xF) << (4 * j);
                }
                if (store) iCodes[iCodeFill + int32_t(c)] = word;
            }
            if (store) iCodeFill += int32_t(m);
        }
    }

    // Restriction list: read past.
    if ((features & 0x4000000) && (aLine.iFlags & KLineHasRestrictions)) {
        const uint32_t m = aD.Code(iInfo.iRestrictionCountTable);
        if (m > KMaxSkippedEntries) {
            aD.iBad = true;
            return false;
        }
        for (uint32_t k = 0; k < m && !aD.Failed(); ++k) {
            const uint32_t kind = aD.Code(iInfo.iRestrictionKindTable);
            // Kinds 6 to 8 have one more code than the others. Leaving it unread would shift the
            // rest of the list.
            if (kind >= 6 && kind <= 8) aD.Code(iInfo.iRestrictionSubTable);
            if (aD.Code(iInfo.iRestrictionValueATable) == KEscape) aD.Bits(iInfo.iRestrictionEscapeBitsA);
            if (aD.Code(iInfo.iRestrictionValueBTable) == KEscape) aD.Bits(iInfo.iRestrictionEscapeBitsB);
        }
    }

    // The byte is present only for nodes in blocks that announce it, which Decode looks up once
    // for the whole list.
    if ((iInfo.iExtraFlags & 0x08000000u) && aBlockExtra) aLine.iExtra = uint8_t(aD.Code(iInfo.iLineExtraTable));

    // The corrections of a corrected node rebuild the codes, the user's own included.
    CMapPatchIndex* index = iPatchIndex ? *iPatchIndex : nullptr;
    // ELineReadStoredTurnCodes is left out on purpose of this condition: that type delivers the
    // codes as they stand in the file, even at a corrected node.
    if ((type == ELineReadTurnCodes || type == ELineReadSecondTurnCodes) && index && !index->IsActive() &&
        aLine.iFrom >= 0 && index->IsPatched(uint32_t(aLine.iFrom)))
        index->GetLineRestrictionCodes(aLine, 0, type == ELineReadSecondTurnCodes ? 1 : 0);
    return !aD.Failed();
}

// Returns the number of lines written to aOut, or a negative error. Each pass starts over from the
// first bit of the list, so that no state has to survive a change of window. aFirstWindow is only
// a guess at the size needed; too small a value costs another read, not a wrong result.
int32_t CLineReader::Decode(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity,
                            bool aDeltasOnly, int32_t aFirstWindow, int32_t aMaxWindow, TTailRequest* aTail) {
    if (!iFile || !iNodes) return KErrMapRead;
    const int64_t bitOffset = iNodes->GetNodeLinesBitOffset(aNode);
    if (bitOffset < 0 || (bitOffset >> 3) >= iFile->iFileSize) return KErrMapRead;
    // Lists start at any bit: offset 1003 is byte 125, bit 3.
    const int32_t bytePos = int32_t(bitOffset >> 3);
    const uint32_t firstBit = uint32_t(bitOffset & 7);
    const uint32_t type = aReadType & 0xF;
    const bool blockExtra = (iInfo.iExtraFlags & 0x08000000u) &&
                            iNodes->NodeBlockHasExtraByte(aNode.iId >> iNodes->Info().iBlockShift);
    int32_t window = aFirstWindow;
    // Bytes obtained by the pass before. If a larger request brings no more than that, the file
    // has ended and another pass could not succeed either.
    int32_t previous = 0;
    // Records whose pool buffers a pass may have taken: given back before the
    // next pass and on failure.
    int32_t taken = 0;
    auto fail = [&](int32_t aError) {
        ReleaseKept(aOut, taken, aReadType);
        return aError;
    };
    for (;;) {
        ReleaseKept(aOut, taken, aReadType);
        taken = 0;
        iFile->iPosition = bytePos;
        const uint8_t* data = nullptr;
        int32_t accessible = 0;
        const int32_t got = iFile->GetData(window, data, accessible);
        ++iWindowReads;
        if (got <= previous || !data) return fail(KErrMapRead);
        previous = got;
        TLineDecoder d;
        d.iReader.Set(data, uint32_t(std::min(got, std::max(accessible, got))), firstBit);
        d.iReader.iByteCount = uint32_t(got);

        const uint32_t count = d.Code(iInfo.iLineCountTable);
        // If the count itself ran past the window its value means nothing. It is then neither
        // checked nor used, and the pass goes on to the larger window with no lines.
        bool shortWindow = d.iReader.Overrun();
        // A list that does not fit the caller's array is an error; it is not cut short.
        if (!shortWindow && (count > uint32_t(KMaxNodeLines) || int32_t(count) > aCapacity)) return KErrMapRead;
        const int32_t n = shortWindow ? 0 : int32_t(count);
        for (int32_t k = 0; k < n; ++k) {
            aOut[k] = TLineRec();
            aOut[k].iFrom = aNode.iId;
        }
        // Set before the records are filled, so that a pass failing halfway gives back the buffers
        // it has taken so far.
        taken = n;
        for (int32_t k = 0; k < n && !d.Failed(); ++k) {
            const bool minus = d.Bits(1) != 0;
            uint32_t magnitude = d.Code(iInfo.iNeighbourDeltaTable);
            if (magnitude == KEscape) magnitude = d.Bits(iInfo.iNeighbourEscapeBits);
            // Neighbours are stored as a sign and a distance from the node's own id: for node
            // 1000, minus and 7 mean node 993. The 64-bit sum keeps an escaped distance from
            // wrapping into the valid range.
            const int64_t to = minus ? int64_t(aNode.iId) - magnitude : int64_t(aNode.iId) + magnitude;
            // Tested only while the reader is within its window. After an overrun the id may be
            // garbage that a larger window will put right, so it must not end the decode.
            if (!d.Failed() && (to < 0 || to >= int64_t(iNodes->NodeCount()))) return KErrMapRead;
            aOut[k].iTo = int32_t(to);
        }
        if (!aDeltasOnly && !d.Failed()) {
            // Each pass refills the code buffer from the front; otherwise repeated passes over one
            // list would use it up.
            if (type >= ELineReadTurnCodes && type <= ELineReadStoredTurnCodes) iCodeFill = 0;
            int32_t previousName = -1;
            int32_t previousRoad = -1;
            // All bits set stands for no name. Shifting a 32-bit value by 32 is undefined, hence
            // the separate case.
            const uint32_t allOnes = iInfo.iNameIdBits >= 32 ? 0xFFFFFFFFu : (1u << iInfo.iNameIdBits) - 1;
            for (int32_t k = 0; k < n && !d.Failed(); ++k) {
                TLineRec& line = aOut[k];
                if (!DecodeAttributes(d, line, aReadType, blockExtra)) break;
                if (line.iFrom < line.iTo) continue;  // names live at the higher end
                uint32_t name;
                // From version 720 a 0 bit means the same name as the last line that had its names
                // stored here, or none if there was no such line. Older maps have no such bit, and
                // the version test keeps it from being read.
                if (iInfo.iVersion >= 720 && d.Bits(1) == 0) {
                    name = uint32_t(previousName);
                } else {
                    name = d.Bits(iInfo.iNameIdBits);
                    if (name == allOnes) name = 0xFFFFFFFFu;
                }
                line.iNameId = int32_t(name);
                previousName = line.iNameId;
                int32_t road = -1;
                if (d.Bits(1) != 0) {
                    // The bit for repeating a road number exists only if the preceding stored line
                    // had one. A line without a number sets previousRoad back to -1, so the next
                    // number is written out in full.
                    if (iInfo.iVersion >= 720 && previousRoad != -1 && d.Bits(1) == 0) {
                        road = previousRoad;
                    } else {
                        road = int32_t(d.Bits(iInfo.iRoadNumberIdBits));
                    }
                }
                line.iRoadNumberId = road;
                previousRoad = road;
                // Lets CompleteLineFromReverse return at once. Lines towards a higher node id skip
                // this part and have to fetch their names from the other end.
                line.iFlags |= KLineNamesComplete;
                if (line.iNameId != -1 && d.Bits(1) != 0) {
                    const uint32_t link = d.Bits(iInfo.iNodeIdBits);
                    // For this read type iData holds a node number and not an address. Such a
                    // record must not be passed to ReleaseLineBuffers.
                    if (type == ELineReadLinkNodes) line.iData = reinterpret_cast<void*>(uintptr_t(link));
                }
            }
        }
        if (aTail && !aDeltasOnly && !d.Failed()) DecodeTail(d, aNode, aOut, n, *aTail);
        // Must come before the overrun test, since a missing table sets both marks and a larger
        // window would not help.
        if (d.iBad) return fail(KErrMapRead);
        if (!d.iReader.Overrun()) return n;
        shortWindow = true;
        // The list runs past the window: read a larger one.
        const int64_t consumedBytes = (int64_t(d.iReader.iBitPos) + 7) / 8 + 1;
        const int32_t unit = aFirstWindow;
        // At least twice the old window, past what was obtained and past the point the reader got
        // to. With a first window of 64 and 64 bytes obtained, that is at least 128.
        int64_t next = std::max<int64_t>({int64_t(window) * 2, (int64_t(got) / unit + 1) * unit, consumedBytes});
        // The maximum is tried once before the decode gives up.
        if (next > aMaxWindow) {
            if (window >= aMaxWindow) return fail(KErrMapRead);
            next = aMaxWindow;
        }
        window = int32_t(next);
    }
}

// Reads the sections after the line attributes and stops after the last one the request needs.
// Returns false on corrupt data as well as on an overrun; Decode tells the two apart by the
// reader's marks.
bool CLineReader::DecodeTail(TLineDecoder& aD, const TNodeRec& aNode, TLineRec* aLines, int32_t aCount,
                             TTailRequest& aTail) {
    const uint32_t features = iInfo.iFeatures;
    // Results of an earlier pass with too small a window are wiped, or they could be taken for
    // results of this one.
    aTail.iName = aTail.iName2 = -1;
    aTail.iRegion = -1;
    aTail.iTarget = -1;
    aTail.iStepCount = 0;
    aTail.iHasAttrs = false;
    if (aD.Bits(1)) {
        aTail.iName = int32_t(aD.Bits(iInfo.iNameIdBits));
        if (iInfo.iVersion >= 650) {
            const uint32_t v = aD.Bits(iInfo.iNodeNameExtraBits);
            const uint32_t ones = iInfo.iNodeNameExtraBits >= 32 ? 0xFFFFFFFFu : (1u << iInfo.iNodeNameExtraBits) - 1;
            aTail.iName2 = v == ones ? -1 : int32_t(v);
        }
    }
    // The groups have no length in front, so they are decoded even when nobody wants them; only
    // the read type for junctions keeps them.
    if ((features & 0x60000) && !JunctionGroups(aD, aCount, aLines, aTail.iKeep == ELineReadJunctions)) return false;
    if ((features & 0x20000000) && aNode.iRegionMark == 1) {
        const uint32_t region = aD.Bits(iInfo.iRegionBits);
        // Indexes from 0xFFFF up mean no region. The -1 becomes 0xFFFF again where the value is
        // cut to 16 bits for the caller.
        aTail.iRegion = region >= 0xFFFF ? -1 : int32_t(region);
    }
    if (aD.Failed()) return false;
    if (aTail.iKeep == ELineReadRegion) {
        // Kept as a 16-bit value; nothing after it is read.
        if (aCount > 0) aLines[0].iData = reinterpret_cast<void*>(uintptr_t(uint16_t(aTail.iRegion)));
        return true;
    }
    if (!aTail.iShapes && aTail.iKeep < ELineReadShapes) return true;
    if (!ShapeSections(aD, aLines, aCount, aTail)) return false;
    if (aTail.iKeep != ELineReadJunctionLanes && aTail.iKeep != ELineReadHouseNumbers) return true;
    if (!LaneSections(aD, aLines, aCount, aTail)) return false;
    // House numbers come last, so the lane sections before them are read past even when only the
    // numbers are wanted.
    return aTail.iKeep != ELineReadHouseNumbers || HouseSections(aD, aLines, aCount, aTail);
}

// Only lines stored at this node and flagged for lanes have a section. The line at iLaneTarget is
// copied to iLanes; the others are parsed with keep at null, which advances the reader and stores
// nothing.
bool CLineReader::LaneSections(TLineDecoder& aD, TLineRec* aLines, int32_t aCount, TTailRequest& aTail) {
    // Counts no real junction reaches; beyond them the data are corrupt.
    constexpr uint32_t KMaxCount = 255;
    for (int32_t k = 0; k < aCount && !aD.Failed(); ++k) {
        const TLineRec& line = aLines[k];
        if (line.iFrom < line.iTo || !(line.iFlags & KLineHasJunctionLanes)) continue;
        TJunctionLanes* keep = k == aTail.iLaneTarget ? aTail.iLanes : nullptr;
        // These codes are stored plus 1, so code 0 comes out as -1.
        const int32_t extra0 = int32_t(aD.Code(iInfo.iJunctionLaneExtraTable)) - 1;
        const int32_t extra1 = (iInfo.iExtraFlags & 0x40000000u) ? int32_t(aD.Code(iInfo.iJunctionLaneExtraTable)) - 1 : -1;
        const uint32_t entries = aD.Code(iInfo.iJunctionLaneCountTable);
        if (entries > KMaxCount) {
            // An absurd count is proof of corrupt data only if the reader is still within its
            // window. After an overrun iBad stays false, so that Decode tries a larger window.
            aD.iBad = !aD.iReader.Overrun();
            return false;
        }
        if (keep) {
            keep->iExtra[0] = extra0;
            keep->iExtra[1] = extra1;
            keep->iCount = 0;
        }
        for (uint32_t e = 0; e < entries && !aD.Failed(); ++e) {
            const int32_t from = int32_t(aD.Code(iInfo.iJunctionLaneFromTable)) - 1;
            // The last entry has no code of its own here and gets -1. Reading one would put the
            // stream out of step.
            const int32_t to = e + 1 < entries ? int32_t(aD.Code(iInfo.iJunctionLaneToTable)) - 1 : -1;
            const uint32_t items = aD.Code(iInfo.iJunctionLaneCountTable);
            if (items > KMaxCount) {
                aD.iBad = !aD.iReader.Overrun();
                return false;
            }
            // Entries, items and lane values beyond the fixed arrays are read but not kept, so the
            // result may hold fewer than the file has.
            TJunctionLaneEntry* entry = keep && keep->iCount < KMaxJunctionLaneEntries ? &keep->iEntries[keep->iCount++] : nullptr;
            if (entry) {
                entry->iFrom = from;
                entry->iTo = to;
                entry->iItemCount = 0;
            }
            for (uint32_t j = 0; j < items && !aD.Failed(); ++j) {
                const uint32_t value = aD.Code(iInfo.iJunctionLaneValueTable);
                const uint32_t lanes = aD.Code(iInfo.iJunctionLaneCountTable);
                if (lanes > KMaxCount) {
                    aD.iBad = !aD.iReader.Overrun();
                    return false;
                }
                const uint32_t bit = aD.Bits(1);
                TJunctionLaneItem* item =
                    entry && entry->iItemCount < KMaxJunctionLaneItems ? &entry->iItems[entry->iItemCount++] : nullptr;
                if (item) {
                    item->iValue = value;
                    item->iBit = uint8_t(bit);
                    item->iLaneCount = 0;
                }
                for (uint32_t l = 0; l < lanes && !aD.Failed(); ++l) {
                    // The same coding as for turn-code entries, with the same escape width: 0 to 2
                    // directly, 3 with more bits to add.
                    uint32_t c = aD.Bits(2);
                    if (c == 3) c = 3 + aD.Bits(iInfo.iTurnCodeEscapeBits);
                    if (item && item->iLaneCount < KMaxJunctionLaneValues) item->iLanes[item->iLaneCount++] = c;
                }
            }
        }
    }
    return !aD.Failed();
}

bool CLineReader::HouseSections(TLineDecoder& aD, TLineRec* aLines, int32_t aCount, TTailRequest& aTail) {
    // Nothing is read for versions outside 200 to 789 or without codes. iHouseResult then stays
    // -1, which ReadHouseNumberSection reports as an error.
    if (iInfo.iVersion < 200 || iInfo.iVersion >= 790 || !aTail.iHouseCodes) return true;
    int32_t stored = 0;
    for (int32_t k = 0; k < aCount && !aD.Failed(); ++k) {
        if (aLines[k].iFrom < aLines[k].iTo) continue;
        const bool wanted = stored++ == aTail.iHouseLine;
        // A retry with a larger window decodes the line again, so ranges from the pass before have
        // to go first.
        if (wanted && aTail.iHouseOut) aTail.iHouseOut->Reset();
        const int32_t r = DecodeHouseNumberRanges(aD.iReader, *aTail.iHouseCodes, wanted ? aTail.iHouseOut : nullptr);
        if (r == KErrMapRead) {
            // Past the window: the caller reads a larger one. Otherwise corrupt.
            if (!aD.iReader.Overrun()) aD.iBad = true;
            return false;
        }
        if (wanted) {
            // A negative result other than KErrMapRead is passed on as it is and does not fail the
            // decode. Nothing behind the wanted line is needed, so reading stops here.
            aTail.iHouseResult = r < 0 ? r : aTail.iHouseOut ? aTail.iHouseOut->RangeCount() : 0;
            return true;
        }
    }
    return !aD.Failed();
}

// Reads the shape steps and attribute bytes of the lines stored at this node. One scratch area
// serves them all: a kept line is copied out before the next one overwrites it, while for a single
// target the loop ends right after that line.
bool CLineReader::ShapeSections(TLineDecoder& aD, TLineRec* aLines, int32_t aCount, TTailRequest& aTail) {
    const uint32_t features = iInfo.iFeatures;
    if (aTail.iShapes)
        for (int32_t k = 0; k < aCount; ++k)
            if (aLines[k].iTo == aTail.iOtherNode) aTail.iTarget = k;
    // Lines whose shape the read type keeps go through the scratch steps.
    const bool keeping = aTail.iKeep >= ELineReadShapes && aTail.iKeep <= ELineReadAttrPresence;
    for (int32_t k = 0; k < aCount && !aD.Failed(); ++k) {
        TLineRec& line = aLines[k];
        if (line.iFrom < line.iTo) continue;
        const bool scratch = k == aTail.iTarget || keeping;
        uint32_t c = 0;
        if (line.iFlags & KLineHasShape) {
            c = aD.Code(iInfo.iShapeCountTable);
            // Keeps the count within iSteps and within the 8-bit count of the record.
            if (c > 255) {
                aD.iBad = true;
                return false;
            }
            int32_t sum[2] = {0, 0};
            for (uint32_t j = 0; j < c && !aD.Failed(); ++j) {
                int32_t v[2];
                for (int32_t& value : v) {
                    const bool minus = aD.Bits(1) != 0;
                    uint32_t magnitude = aD.Code(iInfo.iShapeDeltaTable);
                    if (magnitude == KEscape) magnitude = aD.Bits(iInfo.iShapeEscapeBits);
                    value = minus ? -int32_t(magnitude) : int32_t(magnitude);
                }
                // With this feature the file holds the change from one step to the next, and the
                // running sum restores the steps: (3, 1) and (2, -1) become (3, 1) and (5, 0).
                if (features & 0x1000000) {
                    sum[0] += v[0];
                    sum[1] += v[1];
                    v[0] = sum[0];
                    v[1] = sum[1];
                }
                if (scratch) aTail.iSteps[j] = TPoint(v[0], v[1]);
            }
            if (scratch) aTail.iStepCount = int32_t(c);
        }
        bool hasAttrs = false;
        uint32_t presence = 0;
        if ((features & 0x800) && (line.iClass & 0xF) != 12) {
            presence = aD.Code(iInfo.iPointAttrPresenceTable);
            if (presence != 0) {
                // The bytes cover the inner points and both ends of the line, so a line without
                // steps still has two.
                const uint32_t total = c + 2;
                uint32_t filled = 0;
                while (filled < total && !aD.Failed()) {
                    const uint32_t v = aD.Code(iInfo.iPointAttrValueTable);
                    // Code 256 introduces a run of zero bytes; other codes are shifted by 128, so
                    // 130 stands for 2.
                    if (v == 256) {
                        const uint32_t run = aD.Code(iInfo.iPointAttrRunTable);
                        if (run == 0) {  // a run that fills nothing would never end
                            aD.iBad = true;
                            return false;
                        }
                        // A run longer than the bytes still missing fills only those.
                        for (uint32_t r = 0; r < run && filled < total; ++r) aTail.iAttrs[filled++] = 0;
                    } else {
                        aTail.iAttrs[filled++] = int8_t(int32_t(v) - 128);
                    }
                }
                hasAttrs = true;
                // Stays false for a target without bytes, so ReadLineShape does not hand out what
                // an earlier line left in iAttrs.
                if (k == aTail.iTarget) aTail.iHasAttrs = true;
            }
        }
        if (keeping && !aD.Failed()) KeepShape(line, aTail, int32_t(c), hasAttrs, presence);
        // The target's steps and bytes must survive the lines after it.
        if (k == aTail.iTarget) break;
    }
    return !aD.Failed();
}

// Copies one line's shape from the scratch area into the pools and hangs it on the record. When a
// pool is exhausted, iPoolFailures is raised and the line simply goes without; the decode itself
// still succeeds, so a caller that must know has to look at the counter.
void CLineReader::KeepShape(TLineRec& aLine, const TTailRequest& aTail, int32_t aSteps, bool aHasAttrs,
                            uint32_t aPresence) {
    const uint32_t type = aTail.iKeep;
    if (type == ELineReadAttrPresence) {
        // This type keeps no buffers: iCount carries the presence code instead of a number of
        // points.
        if (aHasAttrs) aLine.iCount = uint8_t(aPresence);
        return;
    }
    // Zero steps carry nothing, unless attribute bytes are kept beside the
    // steps: then every step stays so that steps and bytes line up.
    const bool alignWithAttrs = type == ELineReadShapesAndAttrs && (iInfo.iFeatures & 0x800);
    // Counted first, so that the pool is asked for exactly what the copy below writes.
    int32_t kept = 0;
    for (int32_t j = 0; j < aSteps; ++j)
        if (alignWithAttrs || aTail.iSteps[j] != TPoint(0, 0)) ++kept;
    if (kept > 0) {
        TPoint* steps = iPointPool.Allocate(kept);
        if (!steps) ++iPoolFailures;
        if (steps) {
            int32_t at = 0;
            for (int32_t j = 0; j < aSteps; ++j)
                if (alignWithAttrs || aTail.iSteps[j] != TPoint(0, 0)) steps[at++] = aTail.iSteps[j];
            aLine.iData = steps;
            aLine.iCount = uint8_t(kept);
        }
    }
    if (type == ELineReadShapesAndAttrs && aHasAttrs) {
        // Two more than the steps, for the end points. iCount does not include them.
        int8_t* bytes = iAttrPool.Allocate(aSteps + 2);
        if (!bytes) ++iPoolFailures;
        if (bytes) {
            for (int32_t i = 0; i < aSteps + 2; ++i) bytes[i] = aTail.iAttrs[i];
            aLine.iPointAttrs = bytes;
        }
    }
}

// Decodes the junction groups of every line in the list. The size of a line's data is known only
// at its end, so with aKeep they are gathered in the reader's fixed arrays first and then copied
// into one pool block. Without aKeep nothing is stored and aLines may be null.
bool CLineReader::JunctionGroups(TLineDecoder& aD, int32_t aCount, TLineRec* aLines, bool aKeep) {
    for (int32_t k = 0; k < aCount && !aD.Failed(); ++k) {
        const uint32_t groups = aD.Code(iInfo.iJunctionCountTable);
        // The tighter limit applies only when keeping, as it protects the reader's arrays. A
        // skipped line needs just the general cap on the loop.
        if (groups > KMaxSkippedEntries || (aKeep && groups > uint32_t(KJunctionMaxGroups))) {
            aD.iBad = true;
            return false;
        }
        int32_t words = 0, pairs = 0;
        for (uint32_t g = 0; g < groups && !aD.Failed(); ++g) {
            const uint32_t kind = aD.Code(iInfo.iJunctionKindTable);
            const uint32_t m = aD.Code(iInfo.iJunctionValueCountTable);
            // Kind and counts are bytes of the group header.
            if (kind > 255 || m > 255) {
                aD.iBad = true;
                return false;
            }
            TJunctionGroup header = {uint8_t(kind), uint8_t(m), 0, 0, 0, 0};
            // Eight 4-bit values fit a word, so 9 values take 2 words. Up to two values need none,
            // as they go into the header's inline byte.
            const int32_t groupWords = m > 2 ? int32_t(m + 7) / 8 : 0;
            if (aKeep && words + groupWords > KJunctionMaxWords) {
                aD.iBad = true;
                return false;
            }
            // For now an index into iJunctionWords; it is turned into an index within the block
            // once the block's layout is known.
            header.iValuesAt = uint32_t(words);
            uint32_t packed = 0;
            for (uint32_t v = 0; v < m && !aD.Failed(); ++v) {
                const uint32_t value = aD.Code(iInfo.iJunctionValueTable);
                // A larger value would spill into its neighbour's four bits.
                if (value > 15) {
                    aD.iBad = true;
                    return false;
                }
                packed |= value << (4 * (v % 8));
                // A word is complete after every eighth value and after the last.
                if (v % 8 == 7 || v + 1 == m) {
                    if (m <= 2) header.iInlineValues = uint8_t(packed);
                    else if (aKeep) iJunctionWords[words++] = packed;
                    packed = 0;
                }
            }
            // Only groups of kind 8 are followed by name pairs.
            if (kind == 8) {
                const uint32_t k8 = aD.Code(iInfo.iJunctionNameCountTable);
                if (k8 > 255 || (aKeep && pairs + int64_t(k8) > KJunctionMaxPairs)) {
                    aD.iBad = true;
                    return false;
                }
                header.iPairCount = uint8_t(k8);
                header.iPairsAt = uint32_t(pairs);
                for (uint32_t q = 0; q < k8 && !aD.Failed(); ++q) {
                    const uint32_t coded = aD.Code(iInfo.iJunctionNameKindTable);
                    const uint32_t name = aD.Bits(iInfo.iNameIdBits);
                    if (aKeep) iJunctionPairs[pairs++] = TJunctionPair{coded, name};
                }
            }
            if (aKeep) iJunctionHeaders[g] = header;
        }
        // The fixed arrays are copied only when the line was decoded whole.
        if (!aKeep || aD.Failed()) continue;
        TLineRec& line = aLines[k];
        // A line without groups, or one for which the pool has no room, ends up with a count of 0
        // and no data.
        line.iCount = 0;
        line.iData = nullptr;
        if (groups == 0) continue;
        const int32_t n = int32_t(groups);
        // Three words for each group header, then the value words, then two words for each pair.
        // Two groups with 3 value words and 1 pair take 6 + 3 + 2 = 11 items.
        const int32_t items = 3 * n + words + 2 * pairs;
        uint32_t* block = iJunctionPool.Allocate(items);
        if (!block) continue;  // no memory: the line keeps no groups
        // Item indexes within the block, so the block can be copied whole.
        for (int32_t g = 0; g < n; ++g) {
            TJunctionGroup h = iJunctionHeaders[g];
            // In that example the values start at item 6 and the pairs at item 9. Groups without
            // outside values or pairs get 0.
            h.iValuesAt = h.iValueCount > 2 ? uint32_t(3 * n) + h.iValuesAt : 0;
            h.iPairsAt = h.iPairCount > 0 ? uint32_t(3 * n + words) + 2 * h.iPairsAt : 0;
            std::memcpy(block + 3 * g, &h, sizeof(h));
        }
        std::memcpy(block + 3 * n, iJunctionWords, size_t(words) * 4);
        std::memcpy(block + 3 * n + words, iJunctionPairs, size_t(pairs) * 8);
        line.iCount = uint8_t(n);
        line.iData = block;
    }
    return !aD.Failed();
}

// Works on a copy of the caller's reader and hands the position back even on failure. Running past
// the data is an error here, since nothing reads a larger window. Buffers the records already hold
// are not given back, so they should come in empty.
int32_t CLineReader::DecodeJunctionGroups(int32_t aLineCount, TLineRec* aLines, TBitReader& aReader) {
    TLineDecoder d;
    d.iReader = aReader;
    const bool ok = aLines && JunctionGroups(d, aLineCount, aLines, true);
    aReader = d.iReader;
    return ok ? 0 : KErrMapRead;
}

// Moves the reader past the groups of aLineCount lines without taking pool memory.
int32_t CLineReader::SkipJunctionGroups(int32_t aLineCount, TBitReader& aReader) {
    TLineDecoder d;
    d.iReader = aReader;
    const bool ok = JunctionGroups(d, aLineCount, nullptr, false);
    aReader = d.iReader;
    return ok ? 0 : KErrMapRead;
}

// Finds the owner of iData by its address: the code buffers own restriction codes, and the rest
// belongs to the junction or the point pool. iData has to be a real pointer or null, so records
// from link-node or region reads must not come here. The pointers are cleared, which makes a
// second call harmless.
void CLineReader::ReleaseLineBuffers(TLineRec& aLine) {
    if (aLine.iPointAttrs) iAttrPool.Release(aLine.iPointAttrs);
    void* data = aLine.iData;
    // Restriction codes live in the reader's buffer or, rebuilt from the
    // corrections, in the correction index's: neither is the pools'.
    const CMapPatchIndex* index = iPatchIndex ? *iPatchIndex : nullptr;
    const bool codes = (data >= static_cast<void*>(iCodes) && data < static_cast<void*>(iCodes + KRestrictionCodeSlots)) ||
                       (index && index->OwnsCodeWords(data));
    if (data && !codes) {
        if (iJunctionPool.InPool(static_cast<uint32_t*>(data))) iJunctionPool.Release(static_cast<uint32_t*>(data));
        else iPointPool.Release(static_cast<TPoint*>(data));
    }
    aLine.iData = nullptr;
    aLine.iPointAttrs = nullptr;
}

void CLineReader::ReleaseKept(TLineRec* aLines, int32_t aCount, uint32_t aReadType) {
    const uint32_t type = aReadType & 0xF;
    // Only these three read types take pool memory. For others iData may be a plain number, which
    // must not reach the pools.
    if (type != ELineReadJunctions && type != ELineReadShapes && type != ELineReadShapesAndAttrs) return;
    // Latest first: the pools give back from their end cheaply.
    for (int32_t k = aCount - 1; k >= 0; --k) ReleaseLineBuffers(aLines[k]);
}

// On success the caller owns the pool buffers of the records and returns them with
// ReleaseLineBuffers. Names are -1 if the node has none or the read fails.
int32_t CLineReader::ReadNodeLinesWithShape(const TNodeRec& aNode, int32_t* aOutNodeName, int32_t* aOutNodeName2,
                                            uint32_t aReadType, TLineRec* aOut, int32_t aCapacity) {
    if (aOutNodeName) *aOutNodeName = -1;
    if (aOutNodeName2) *aOutNodeName2 = -1;
    if (!aOut || aCapacity < 0) return KErrMapRead;
    const uint32_t type = aReadType & 0xF;
    // Types after ELineReadAttrPresence need a target line and have methods of their own.
    if (type > ELineReadAttrPresence) return KErrMapRead;
    // No tail is needed here. ReadNodeLines sends back only types above ELineReadLinkNodes, so the
    // two methods cannot call each other endlessly.
    if (!aOutNodeName && type <= ELineReadLinkNodes) return ReadNodeLines(aNode, aReadType, aOut, aCapacity);
    auto* tail = AcquireTail();
    if (!tail) return KErrNoMemory;
    tail->iKeep = type > ELineReadLinkNodes ? type : 0;
    // Starts with a larger window than a plain read, as the tail adds to the data.
    const int32_t n = Decode(aNode, aReadType, aOut, aCapacity, false, 256, KMaxWindow, tail);
    if (n >= 0) {
        if (aOutNodeName) *aOutNodeName = tail->iName;
        if (aOutNodeName2) *aOutNodeName2 = tail->iName2;
    }
    ReleaseTail(tail);
    return n;
}

// aStoredIndex counts only the lines stored at aNode, those whose other end has no higher id.
// Returns the number of ranges or a negative error, and leaves aOut empty on error.
int32_t CLineReader::ReadHouseNumberSection(const TNodeRec& aNode, int32_t aStoredIndex, const THouseRangeCodes& aCodes,
                                            TLineHouseNumbers& aOut) {
    aOut.Reset();
    auto* tail = AcquireTail();
    if (!tail) return KErrNoMemory;
    tail->iKeep = ELineReadHouseNumbers;
    tail->iHouseLine = aStoredIndex;
    tail->iHouseCodes = &aCodes;
    tail->iHouseOut = &aOut;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = Decode(aNode, ELineReadHouseNumbers | ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 256,
                             KMaxWindow, tail);
    // The decode can succeed without meeting the wanted line, for instance when the index is too
    // high; that is reported as unreadable data.
    const int32_t result = n < 0 ? n : tail->iHouseResult == -1 ? KErrMapRead : tail->iHouseResult;
    ReleaseTail(tail);
    if (result < 0) aOut.Reset();
    return result;
}

// Decodes the list twice, first to find the line and then to collect its lanes. aNode must be the
// end with the higher id, because the lanes are stored there; from the other end the result is -1.
// Otherwise it returns the number of entries kept, or KErrMapRead.
int32_t CLineReader::ReadJunctionLanes(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TJunctionLanes& aLanes) {
    aLanes.iExtra[0] = aLanes.iExtra[1] = -1;
    aLanes.iCount = 0;
    auto* tail = AcquireTail();
    if (!tail) return KErrNoMemory;
    tail->iKeep = ELineReadJunctionLanes;
    TLineRec lines[KMaxNodeLines];
    // The target is known only once the list is decoded: find it first.
    int32_t n = Decode(aNode, ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 64, KMaxWindow);
    int32_t target = -1;
    for (int32_t k = 0; k < n; ++k)
        if (lines[k].iTo == aOtherNode && lines[k].iFrom >= lines[k].iTo) target = k;
    if (n >= 0 && target >= 0) {
        tail->iLaneTarget = target;
        tail->iLanes = &aLanes;
        n = Decode(aNode, ELineReadJunctionLanes | ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 256, KMaxWindow, tail);
    }
    ReleaseTail(tail);
    if (n < 0) {
        aLanes.iCount = 0;
        return KErrMapRead;
    }
    if (target < 0) return -1;
    aOut = lines[target];
    return aLanes.iCount;
}

// Returns 0xFFFF both for a node without a region and for a failed read.
uint32_t CLineReader::GetNodeRegionIndex(const TNodeRec& aNode) {
    TTailRequest tail;
    tail.iKeep = ELineReadRegion;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = Decode(aNode, ELineReadRegion | ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 256, KMaxWindow, &tail);
    return n < 0 ? 0xFFFFu : uint32_t(tail.iRegion) & 0xFFFFu;
}

// The index is looked up by the neighbour's id, so if two lines join the same nodes the id names
// the first. A failed lookup gives KNoRoad.
void CLineReader::MakeRoadIdFromLine(TRoadID* aOut, const TLineRec& aLine) {
    if (!aOut) return;
    const int32_t index = FindLineIndexAtNode(aLine.iFrom, aLine.iTo);
    *aOut = index >= 0 ? MakeRoadID(aLine.iFrom, index) : KNoRoad;
}

// The same road named from its other end: the index is the line's place in the list of iTo.
void CLineReader::MakeRoadIdFromLineEnd(TRoadID* aOut, const TLineRec& aLine) {
    if (!aOut) return;
    const int32_t index = FindLineIndexAtNode(aLine.iTo, aLine.iFrom);
    *aOut = index >= 0 ? MakeRoadID(aLine.iTo, index) : KNoRoad;
}

// The block begins with the group headers, so iData can be indexed as an array of them. This holds
// only for records read with the junction read type.
const TJunctionGroup* JunctionGroupAt(const TLineRec& aLine, int32_t aGroup) {
    if (!aLine.iData || aGroup < 0 || aGroup >= aLine.iCount) return nullptr;
    return static_cast<const TJunctionGroup*>(aLine.iData) + aGroup;
}

// Index 9 is found in the second word, four bits up. An index out of range gives 0, which cannot
// be told from a stored 0.
uint32_t JunctionGroupValue(const TLineRec& aLine, int32_t aGroup, int32_t aIndex) {
    const TJunctionGroup* g = JunctionGroupAt(aLine, aGroup);
    if (!g || aIndex < 0 || aIndex >= g->iValueCount) return 0;
    if (g->iValueCount <= 2) return (uint32_t(g->iInlineValues) >> (4 * aIndex)) & 0xF;
    const uint32_t* words = static_cast<const uint32_t*>(aLine.iData) + g->iValuesAt;
    return (words[aIndex / 8] >> (4 * (aIndex % 8))) & 0xF;
}

const TJunctionPair* JunctionGroupPair(const TLineRec& aLine, int32_t aGroup, int32_t aIndex) {
    const TJunctionGroup* g = JunctionGroupAt(aLine, aGroup);
    if (!g || aIndex < 0 || aIndex >= g->iPairCount) return nullptr;
    // iPairsAt counts 32-bit items from the start of the block, not pairs.
    const uint32_t* items = static_cast<const uint32_t*>(aLine.iData) + g->iPairsAt;
    return reinterpret_cast<const TJunctionPair*>(items) + aIndex;
}

// The request's fresh values ask for no section to be kept, so the tail ends before the shapes.
int32_t CLineReader::GetNodeNameIds(const TNodeRec& aNode, int32_t* aOutName, int32_t* aOutName2) {
    TTailRequest tail;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = Decode(aNode, ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 64, KMaxWindow, &tail);
    if (aOutName) *aOutName = n < 0 ? -1 : tail.iName;
    if (aOutName2) *aOutName2 = n < 0 ? -1 : tail.iName2;
    return n < 0 ? KErrMapRead : 0;
}

// Returns the points from aA to aB, whichever end the shape is stored at, and their number.
// KErrNotFound means that no line joins the two. The caller frees points and attributes with
// SysFree; the attributes may stay null even when asked for.
int32_t CLineReader::ReadLineShape(TRoadID* aOutRef, const TNodeRec& aA, const TNodeRec& aB, TPoint** aOutPoints,
                                   int32_t* aOutCount, int8_t** aOutAttrs) {
    if (aOutRef) *aOutRef = KNoRoad;
    if (aOutPoints) *aOutPoints = nullptr;
    if (aOutCount) *aOutCount = 0;
    if (aOutAttrs) *aOutAttrs = nullptr;
    // Shapes are stored at the end with the higher id, so that node's list is read whatever order
    // the caller gave.
    const bool highIsA = aA.iId >= aB.iId;
    const TNodeRec& high = highIsA ? aA : aB;
    const TNodeRec& low = highIsA ? aB : aA;
    auto* tail = AcquireTail();
    if (!tail) return KErrNoMemory;
    tail->iShapes = true;
    tail->iOtherNode = low.iId;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = Decode(high, ELineReadSkipSpeeds, lines, KMaxNodeLines, false, 256, KMaxWindow, tail);
    if (n < 0 || tail->iTarget < 0) {
        ReleaseTail(tail);
        return n < 0 ? KErrMapRead : KErrNotFound;
    }
    const int32_t c = tail->iStepCount;
    const bool attrsWanted = aOutAttrs && (iInfo.iFeatures & 0x800);
    // A shape that cannot be held is no shape: the reference stays unset, so
    // that no caller takes the line for a straight one without its points.
    auto* points = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(c + 2)));
    int8_t* attrs = nullptr;
    if (points && attrsWanted && tail->iHasAttrs) {
        attrs = static_cast<int8_t*>(SysAlloc(size_t(c + 2)));
        if (!attrs) {
            SysFree(points);
            points = nullptr;
        }
    }
    if (!points) {
        ReleaseTail(tail);
        return KErrNoMemory;
    }
    points[0] = TPoint(aA.iX, aA.iY);
    points[c + 1] = TPoint(aB.iX, aB.iY);
    for (int32_t i = 1; i <= c; ++i) {
        if (highIsA) {
            points[i] = TPoint(points[i - 1].x + tail->iSteps[i - 1].x, points[i - 1].y + tail->iSteps[i - 1].y);
        } else {
            // The steps lead away from the higher node. If that is aB, the points are filled from
            // the back: with two steps, point 2 is point 3 plus the first step, and point 1 is
            // point 2 plus the second.
            const int32_t at = c + 1 - i;
            points[at] = TPoint(points[at + 1].x + tail->iSteps[i - 1].x, points[at + 1].y + tail->iSteps[i - 1].y);
        }
    }
    int32_t count = c + 2;
    // Without attributes, repeated points are dropped. When attributes are wanted all points stay,
    // since each byte belongs to the point at the same index.
    if (!attrsWanted) {
        int32_t kept = 1;
        for (int32_t i = 1; i < count; ++i)
            if (points[i] != points[kept - 1]) points[kept++] = points[i];
        // If all points coincide the line still gets two, so callers can count on a start and an
        // end.
        if (kept == 1) points[kept++] = points[0];
        count = kept;
    } else if (attrs) {
        // The bytes are stored from the higher node on and are turned round together with the
        // points.
        for (int32_t i = 0; i < c + 2; ++i) attrs[highIsA ? i : c + 1 - i] = tail->iAttrs[i];
        *aOutAttrs = attrs;
    }
    // The reference is built on the higher node, even if aA is the lower one.
    if (aOutRef) *aOutRef = MakeRoadID(high.iId, tail->iTarget);
    if (aOutPoints) *aOutPoints = points;
    else SysFree(points);
    if (aOutCount) *aOutCount = count;
    ReleaseTail(tail);
    return count;
}

int32_t CLineReader::ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity) {
    if (!aOut || aCapacity < 0) return KErrMapRead;
    if ((aReadType & 0xF) > ELineReadLinkNodes)
        return ReadNodeLinesWithShape(aNode, nullptr, nullptr, aReadType, aOut, aCapacity);
    return Decode(aNode, aReadType, aOut, aCapacity, false, 64, KMaxWindow);
}

// Returns a block to be freed with FreeLineArray, or null on failure. A node without lines gives a
// valid pointer and a count of 0. Pool buffers pass from the local records to the copies.
TLineRec* CLineReader::ReadNodeLines(const TNodeRec& aNode, int32_t* aOutCount, uint32_t aReadType) {
    if (aOutCount) *aOutCount = 0;
    TLineRec slots[KMaxNodeLines];
    const int32_t n = ReadNodeLines(aNode, aReadType, slots, KMaxNodeLines);
    if (n < 0) return nullptr;
    // The count is kept in front of the records.
    auto* block = static_cast<uint8_t*>(SysAlloc(sizeof(TLineRec) * size_t(n + 1)));
    if (!block) {
        ReleaseKept(slots, n, aReadType);
        return nullptr;
    }
    *reinterpret_cast<int32_t*>(block) = n;
    // A whole record's room is set aside for the count, which keeps the records behind it aligned.
    auto* lines = reinterpret_cast<TLineRec*>(block + sizeof(TLineRec));
    for (int32_t k = 0; k < n; ++k) new (&lines[k]) TLineRec(slots[k]);
    if (aOutCount) *aOutCount = n;
    return lines;
}

// Takes only pointers from the allocating ReadNodeLines, as it steps back to the true start of the
// block. Pool buffers of the records are not released, so that has to be done before.
void CLineReader::FreeLineArray(TLineRec* aLines) {
    if (aLines) SysFree(reinterpret_cast<uint8_t*>(aLines) - sizeof(TLineRec));
}

// Returns the index of the first line to aOtherNode, -1 if there is none, or KErrMapRead. The
// buffers of the line found go to the caller through aOut; if aOut is null they are released as
// well.
int32_t CLineReader::ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) {
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeLines(aNode, aReadType, lines, KMaxNodeLines);
    if (n < 0) return KErrMapRead;
    int32_t found = -1;
    for (int32_t k = 0; k < n && found < 0; ++k)
        if (lines[k].iTo == aOtherNode) found = k;
    // The buffers of the records not handed out go back to the pools.
    for (int32_t k = n - 1; k >= 0; --k)
        if (k != found || !aOut) ReleaseKept(&lines[k], 1, aReadType);
    if (found >= 0) {
        if (aOut) *aOut = lines[found];
        return found;
    }
    // Only these fields are reset when nothing is found; the rest of aOut keeps its old values.
    if (aOut) {
        aOut->iFrom = -1;
        aOut->iCount = 0;
        aOut->iData = nullptr;
    }
    return -1;
}

int32_t CLineReader::FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode) {
    return ReadLineToNode(aOut, aNode, aOtherNode, ELineReadPlain);
}

// The neighbour ids stand at the front of the list, so the decode stops after them and makes do
// with small windows. The order is that of the line indexes used in road ids. aOutIds needs room
// for KMaxNodeLines.
int32_t CLineReader::ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds) {
    TLineRec lines[KMaxNodeLines];
    const int32_t n = Decode(aNode, 0, lines, KMaxNodeLines, true, 32, 256);
    if (n < 0) return -1;
    if (aOutIds)
        for (int32_t k = 0; k < n; ++k) aOutIds[k] = lines[k].iTo;
    return n;
}

int32_t CLineReader::FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB) {
    TNodeRec node;
    if (!iNodes || !iNodes->ReadNode(aNodeA, &node)) return KErrMapRead;
    int32_t ids[KMaxNodeLines];
    const int32_t n = ReadNodeNeighbours(node, ids);
    // A failed read leaves n at -1, so the loop does not run and the result is -1.
    for (int32_t k = 0; k < n; ++k)
        if (ids[k] == aNodeB) return k;
    return -1;
}

int32_t CLineReader::GetRoadEndNode(const TRoadID* aRoad) {
    if (!aRoad || !iNodes) return -1;
    const int32_t nodeId = int32_t(*aRoad & 0x0FFFFFFFu);
    const int32_t index = int32_t(*aRoad >> 28);
    TNodeRec node;
    if (!iNodes->ReadNode(nodeId, &node)) return KErrMapRead;
    int32_t ids[KMaxNodeLines];
    const int32_t n = ReadNodeNeighbours(node, ids);
    // An index beyond the list comes from an id that does not match this map.
    if (n < 0 || index >= n) return -1;
    return ids[index];
}

TNodeRec* CLineReader::ReadRoadEndNode(TNodeRec* aOut, const TRoadID* aRoad) {
    const int32_t end = GetRoadEndNode(aRoad);
    if (end < 0 || !aOut) return nullptr;
    return iNodes->ReadNode(end, aOut);
}

// Fills in the names of a line read from its lower end, where they are not stored, by reading the
// list of iTo and taking the first line that leads back. Returns 0 when done, -1 if no line leads
// back, or KErrMapRead. On failure the record is unchanged.
int32_t CLineReader::CompleteLineFromReverse(TLineRec& aLine) {
    if (aLine.iFlags & KLineNamesComplete) return 0;
    // The whole byte is compared, so this is class 12 with form of way 0. Such a line counts as
    // nameless, which saves reading the other node.
    if (aLine.iClass == 12) {
        aLine.iFlags |= KLineNamesComplete;
        aLine.iNameId = -1;
        aLine.iRoadNumberId = -1;
        return 0;
    }
    TNodeRec other;
    if (!iNodes || !iNodes->ReadNode(aLine.iTo, &other)) return KErrMapRead;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeLines(other, ELineReadPlain, lines, KMaxNodeLines);
    if (n < 0) return KErrMapRead;
    const TLineRec* reverse = nullptr;
    for (int32_t k = 0; k < n && !reverse; ++k)
        if (lines[k].iTo == aLine.iFrom) reverse = &lines[k];
    if (!reverse) return -1;
    // The reverse record is taken over whole, and then whatever belongs to this end is put back:
    // the ends, level, sector, data pointers and flags. The flags must be the line's own, because
    // they include direction marks. Fields not put back, such as the length, come from the reverse
    // record.
    const TLineRec own = aLine;
    aLine = *reverse;
    aLine.iFrom = own.iFrom;
    aLine.iTo = own.iTo;
    aLine.iLevel = own.iLevel;
    aLine.iSector = own.iSector;
    aLine.iCount = own.iCount;
    aLine.iData = own.iData;
    aLine.iPointAttrs = own.iPointAttrs;
    aLine.iFlags = own.iFlags | KLineNamesComplete;
    return 0;
}

// Completes the caller's record as a side effect, so a second call needs no read. The result -1
// means either no name or a failed read.
int32_t CLineReader::GetLineNameId(TLineRec& aLine) {
    if (CompleteLineFromReverse(aLine) != 0) return -1;
    return aLine.iNameId;
}

int32_t CLineReader::GetLineRoadNumberId(TLineRec& aLine) {
    if (CompleteLineFromReverse(aLine) != 0) return -1;
    return aLine.iRoadNumberId;
}

// Works on a copy and leaves aLine alone. A record flagged KLineNoPatchApplied is first read again
// from its node, so that the name does not come from the old record.
int32_t CLineReader::GetCurrentLineNameId(const TLineRec& aLine) {
    TLineRec copy = aLine;
    if (aLine.iFlags & KLineNoPatchApplied) {
        TNodeRec from;
        if (!iNodes || !iNodes->ReadNode(aLine.iFrom, &from)) return -1;
        if (ReadLineToNode(&copy, from, aLine.iTo, ELineReadPlain) < 0) return -1;
    }
    if (CompleteLineFromReverse(copy) != 0) return -1;
    return copy.iNameId;
}
