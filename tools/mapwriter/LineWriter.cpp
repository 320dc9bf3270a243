/*
 * Turns the lines that meet at a node into the bit stream of a map's line list. Emit writes the
 * neighbours and line records, and EmitTail adds the node's own data, shapes, lane tables and
 * house numbers. Both send each field to a sink, so the same walk serves two passes:
 * CollectSymbols gathers the symbols from which Huffman tables can be built, and WriteLineList
 * writes the bits. CSymbolCounts condenses the gathered symbols into counts per list. The version,
 * feature bits and widths in TLineCodes decide which fields exist, so both passes need the same
 * ones.
 */
#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapInfoWriter.h"
#include "tools/mapwriter/SymbolSink.h"

#include <cstdlib>
#include <stdexcept>

namespace mapwriter {

namespace {

// Marks a value too large for its table: 1022 is still a symbol of its own, while 1023 and above
// are sent as symbol 1023 followed by the whole value in raw bits. Line lengths use symbol 0 for
// this instead.
constexpr uint32_t KEscape = 1023;

using TSink = TSymbolSink<TLineSymbols>;

// The width 32 is handled apart because shifting a 32-bit value by 32 is undefined. The result
// stands for "no name" in the name fields, for example 31 in a field of 5 bits.
uint32_t AllOnes(int aBits) { return aBits >= 32 ? 0xFFFFFFFFu : (1u << aBits) - 1; }

// Throws rather than let a value lose its high bits: with 5 bits 31 passes and 32 does not. Since
// it runs in the collecting pass too, the widths must be set before symbols are gathered.
void CheckFits(uint64_t aValue, int aBits) {
    if (aBits < 32 && (aValue >> aBits) != 0) throw std::invalid_argument("value too wide");
}

// Writes a count even for a line without groups, because the block has no other sign of being
// empty.
void EmitJunctionBlock(const TLineDesc& aLine, const TLineCodes& aC, TSink& aSink) {
    aSink.Code(aC.iJunctionCount, &TLineSymbols::iJunctionCount, uint32_t(aLine.iJunctionGroups.size()));
    for (const TJunctionGroupDesc& g : aLine.iJunctionGroups) {
        // The pair count is written for kind 8 alone, so pairs on another kind would be dropped
        // silently; the throw prevents that.
        if (g.iKind != 8 && !g.iPairs.empty()) throw std::invalid_argument("only kind 8 carries name pairs");
        aSink.Code(aC.iJunctionKind, &TLineSymbols::iJunctionKind, g.iKind);
        aSink.Code(aC.iJunctionValueCount, &TLineSymbols::iJunctionValueCount, uint32_t(g.iValues.size()));
        for (uint32_t v : g.iValues) {
            if (v > 15) throw std::invalid_argument("junction values have 4 bits");
            aSink.Code(aC.iJunctionValue, &TLineSymbols::iJunctionValue, v);
        }
        if (g.iKind != 8) continue;
        aSink.Code(aC.iJunctionNameCount, &TLineSymbols::iJunctionNameCount, uint32_t(g.iPairs.size()));
        for (const auto& [coded, name] : g.iPairs) {
            // A negative name id becomes a huge unsigned value here and is refused for widths
            // below 32.
            CheckFits(uint32_t(name), aC.iNameIdBits);
            aSink.Code(aC.iJunctionNameKind, &TLineSymbols::iJunctionNameKind, coded);
            aSink.Bits(uint32_t(name), aC.iNameIdBits);
        }
    }
}

void EmitHouseValue(const THuffmanCode* aCode, std::vector<uint32_t> TLineSymbols::*aList, uint32_t aValue, TSink& aSink) {
    aSink.Code(aCode, aList, HouseValueSymbol(aValue));
    // The extra bits go straight to the buffer, past the sink's own methods, and the collecting
    // pass has no buffer.
    if (aSink.iOut) PutHouseValueBits(*aSink.iOut, aValue);
}

// After the shapes: the junction-lane section of each line stored at the
// node whose flag word has 0x2000.
void EmitJunctionLanes(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aC, TSink& aSink) {
    for (const TLineDesc& desc : aLines) {
        // Without a flags table the mask removes 0x2000, so no lane section is written at all.
        const uint32_t flags = aC.iHasFlagsTable ? desc.iFlags : desc.iFlags & 0x7F;
        // The section is stored once per line, at its greater node; a line from a node to itself
        // passes this test.
        if (aNodeId < desc.iTo || !(flags & 0x2000)) continue;
        const TJunctionLanesDesc& lanes = desc.iJunctionLanes;
        // Shifts values by one so that -1, the "none" of these fields, becomes symbol 0 and 2
        // becomes symbol 3.
        auto plusOne = [](int32_t aValue) {
            if (aValue < -1) throw std::invalid_argument("junction-lane value below -1");
            return uint32_t(aValue + 1);
        };
        aSink.Code(aC.iJunctionLaneExtra, &TLineSymbols::iJunctionLaneExtra, plusOne(lanes.iExtra[0]));
        if (aC.iExtraFlags & 0x40000000u)
            aSink.Code(aC.iJunctionLaneExtra, &TLineSymbols::iJunctionLaneExtra, plusOne(lanes.iExtra[1]));
        aSink.Code(aC.iJunctionLaneCount, &TLineSymbols::iJunctionLaneCount, uint32_t(lanes.iEntries.size()));
        for (size_t e = 0; e < lanes.iEntries.size(); ++e) {
            const TJunctionLaneEntryDesc& entry = lanes.iEntries[e];
            aSink.Code(aC.iJunctionLaneFrom, &TLineSymbols::iJunctionLaneFrom, plusOne(entry.iFrom));
            // The last entry has no right-hand neighbour, so its iTo is left out; AddLaneTables
            // sets it to -1.
            if (e + 1 < lanes.iEntries.size())
                aSink.Code(aC.iJunctionLaneTo, &TLineSymbols::iJunctionLaneTo, plusOne(entry.iTo));
            // The same table codes three counts: entries of the line, items of an entry and lanes
            // of an item. Its code must cover the symbols of all three.
            aSink.Code(aC.iJunctionLaneCount, &TLineSymbols::iJunctionLaneCount, uint32_t(entry.iItems.size()));
            for (const TJunctionLaneItemDesc& item : entry.iItems) {
                aSink.Code(aC.iJunctionLaneValue, &TLineSymbols::iJunctionLaneValue, item.iValue);
                aSink.Code(aC.iJunctionLaneCount, &TLineSymbols::iJunctionLaneCount, uint32_t(item.iLanes.size()));
                aSink.Bits(item.iBit ? 1 : 0, 1);
                for (uint32_t lane : item.iLanes) {
                    // Lanes 0 to 2 take two bits; 3 in those bits announces a wider field holding
                    // the lane less 3. Lane 7 is written as 3, then 4.
                    if (lane < 3) {
                        aSink.Bits(lane, 2);
                    } else {
                        CheckFits(lane - 3, aC.iTurnCodeEscapeBits);
                        aSink.Bits(3, 2);
                        aSink.Bits(lane - 3, aC.iTurnCodeEscapeBits);
                    }
                }
            }
        }
    }
}

// After the junction-lane sections: the ranges of each line stored at the
// node.
void EmitHouseNumbers(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aC, TSink& aSink) {
    static const THuffmanCode KFiller = FillerTableCode();
    // Codes without a count table fall back to the filler, so the count below is coded with a
    // table in either case.
    const THuffmanCode* count = aC.iHouseNumberCount ? aC.iHouseNumberCount : &KFiller;
    for (const TLineDesc& desc : aLines) {
        if (aNodeId < desc.iTo) continue;
        // Lines without ranges still write their count of 0, which keeps the following lines in
        // step.
        aSink.Code(count, &TLineSymbols::iHouseNumberCount, uint32_t(desc.iHouseRanges.size()));
        for (const THouseRangeDesc& range : desc.iHouseRanges) {
            const TCountedRange c = EncodeCountedRange(range, false);
            aSink.Code(aC.iHouseNumberFlags, &TLineSymbols::iHouseNumberFlags, c.iFlags);
            EmitHouseValue(aC.iHouseNumberStart, &TLineSymbols::iHouseNumberStart, c.iStart, aSink);
            // Despite the list's name, this carries the length of the counted range, not its last
            // number.
            EmitHouseValue(aC.iHouseNumberEnd, &TLineSymbols::iHouseNumberEnd, c.iLength, aSink);
        }
    }
}

// The order of the sections is part of the format, since nothing in the stream marks where one
// begins. Junction blocks come for every line of the node; shapes, attributes, lanes and house
// numbers only for lines whose greater node this is.
void EmitTail(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aC, const TNodeTail& aTail,
              TSink& aSink) {
    aSink.Bits(aTail.iName >= 0 ? 1 : 0, 1);
    if (aTail.iName >= 0) {
        CheckFits(uint32_t(aTail.iName), aC.iNameIdBits);
        aSink.Bits(uint32_t(aTail.iName), aC.iNameIdBits);
        // A missing second name is written as all ones, as the field itself has no presence bit.
        if (aC.iVersion >= 650)
            aSink.Bits(aTail.iName2 < 0 ? AllOnes(aC.iNodeNameExtraBits) : uint32_t(aTail.iName2), aC.iNodeNameExtraBits);
    }
    if (aC.iFeatures & 0x60000)
        for (const TLineDesc& line : aLines) EmitJunctionBlock(line, aC, aSink);
    if ((aC.iFeatures & 0x20000000) && aTail.iRegion >= 0) aSink.Bits(uint32_t(aTail.iRegion), aC.iRegionBits);
    for (const TLineDesc& desc : aLines) {
        if (aNodeId < desc.iTo) continue;
        const uint32_t flags = aC.iHasFlagsTable ? desc.iFlags : desc.iFlags & 0x7F;
        // Stays 0 for a line without flag 0x40, whose steps are not written; the attribute check
        // below relies on it.
        size_t c = 0;
        if (flags & 0x40) {
            c = desc.iSteps.size();
            if (c > 255) throw std::invalid_argument("too many shape points");
            aSink.Code(aC.iShapeCount, &TLineSymbols::iShapeCount, uint32_t(c));
            int32_t previous[2] = {0, 0};
            for (const auto& step : desc.iSteps) {
                int32_t v[2] = {step.first, step.second};
                // Steps (10,4), (12,4), (12,5) become (10,4), (2,0), (0,1), so an even course
                // gives small, frequent symbols. The previous step starts at zero for each line,
                // which leaves its first step unchanged.
                if (aC.iFeatures & 0x1000000) {
                    // Second-order: the differences of the steps are stored.
                    const int32_t d0 = v[0] - previous[0], d1 = v[1] - previous[1];
                    previous[0] = v[0];
                    previous[1] = v[1];
                    v[0] = d0;
                    v[1] = d1;
                }
                for (int32_t value : v) {
                    // Widened before negation because the lowest 32-bit value has no positive
                    // counterpart in 32 bits.
                    const uint32_t magnitude = uint32_t(value < 0 ? -int64_t(value) : value);
                    aSink.Bits(value < 0 ? 1 : 0, 1);
                    // The escape carries the full magnitude, not the excess over 1023. The sign
                    // bit has already gone out, even for a value of 0.
                    if (magnitude >= KEscape) {
                        CheckFits(magnitude, aC.iShapeEscapeBits);
                        aSink.Code(aC.iShapeDelta, &TLineSymbols::iShapeDelta, KEscape);
                        aSink.Bits(magnitude, aC.iShapeEscapeBits);
                    } else {
                        aSink.Code(aC.iShapeDelta, &TLineSymbols::iShapeDelta, magnitude);
                    }
                }
            }
        }
        if ((aC.iFeatures & 0x800) && (desc.iClass & 0xF) != 12) {
            aSink.Code(aC.iPointAttrPresence, &TLineSymbols::iAttrPresence, desc.iAttrs.empty() ? 0 : 1);
            if (!desc.iAttrs.empty()) {
                // One attribute for each written step plus two: a line with 3 steps needs 5, one
                // without a shape needs 2.
                if (desc.iAttrs.size() != c + 2) throw std::invalid_argument("attribute count");
                // Attributes are shifted by 128, which leaves 256 free as the run marker as long
                // as they stay within -128 to 127. Two or more zeros in a row become the marker
                // and a run length, a single zero stays a plain 128: 0, 0, 0, 5, 0 gives 256, run
                // 3, 133, 128.
                for (size_t i = 0; i < desc.iAttrs.size();) {
                    size_t run = 0;
                    while (i + run < desc.iAttrs.size() && desc.iAttrs[i + run] == 0) ++run;
                    if (run >= 2) {
                        aSink.Code(aC.iPointAttrValue, &TLineSymbols::iAttrValue, 256);
                        aSink.Code(aC.iPointAttrRun, &TLineSymbols::iAttrRun, uint32_t(run));
                        i += run;
                    } else {
                        aSink.Code(aC.iPointAttrValue, &TLineSymbols::iAttrValue, uint32_t(desc.iAttrs[i] + 128));
                        ++i;
                    }
                }
            }
        }
    }
    EmitJunctionLanes(aNodeId, aLines, aC, aSink);
    if (aC.iVersion >= 200 && aC.iVersion < 790) EmitHouseNumbers(aNodeId, aLines, aC, aSink);
}

// All neighbours come first, then one record per line in the same order, so the order of aLines
// ties the two parts together. At node 500 a line to 480 starts with sign bit 1 and magnitude 20.
void Emit(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aC, TSink& aSink) {
    aSink.Code(aC.iLineCount, &TLineSymbols::iCount, uint32_t(aLines.size()));
    for (const TLineDesc& l : aLines) {
        // Taken in 64 bits, as the difference of two 32-bit ids can overflow 32.
        const int64_t delta = int64_t(l.iTo) - aNodeId;
        const uint64_t magnitude = uint64_t(std::llabs(delta));
        aSink.Bits(delta < 0 ? 1 : 0, 1);
        if (magnitude >= KEscape) {
            CheckFits(magnitude, aC.iNeighbourEscapeBits);
            aSink.Code(aC.iNeighbourDelta, &TLineSymbols::iDelta, KEscape);
            aSink.Bits(uint32_t(magnitude), aC.iNeighbourEscapeBits);
        } else {
            aSink.Code(aC.iNeighbourDelta, &TLineSymbols::iDelta, uint32_t(magnitude));
        }
    }
    // Both carry over from the last line stored at this node; lines that leave the loop before the
    // names do not touch them.
    int32_t previousName = -1;
    int32_t previousRoad = -1;
    for (const TLineDesc& desc : aLines) {
        // Without a flags table only the bits of the class word exist.
        TLineDesc l = desc;
        // Masking the copy makes the tests of flag bits below agree with what the stream holds:
        // restrictions, under 0x1000, are never written without a flags table.
        if (!aC.iHasFlagsTable) l.iFlags &= 0x7F;
        // The level sits in bits 8 to 10 and, without a flags table, the flags in bits 11 to 17.
        // Class 3, level 2 and flags 0x41 give 3 + 512 + 133120 = 133635.
        uint32_t classWord = l.iClass | uint32_t(l.iLevel & 7) << 8;
        if (!aC.iHasFlagsTable) classWord |= (l.iFlags & 0x7F) << 11;
        aSink.Code(aC.iLineClass, &TLineSymbols::iClass, classWord);
        if (aC.iHasFlagsTable) aSink.Code(aC.iLineFlags, &TLineSymbols::iFlags, l.iFlags);
        const uint32_t roadClass = l.iClass & 0xF;
        if (aC.iVersion >= 300 && roadClass <= 8) aSink.Bits(l.iSector & 7, 3);
        // Symbol 0 is the escape here, so a true length of 0 must take the raw path as well. A
        // length of 1500 is symbol 0 followed by 1500 in raw bits, 1022 is just symbol 1022.
        if (l.iLength == 0 || l.iLength >= KEscape) {
            CheckFits(l.iLength, aC.iLengthEscapeBits);
            aSink.Code(aC.iLineLength, &TLineSymbols::iLength, 0);
            aSink.Bits(l.iLength, aC.iLengthEscapeBits);
        } else {
            aSink.Code(aC.iLineLength, &TLineSymbols::iLength, l.iLength);
        }
        // With feature 0x400 only road class 0 carries speeds, otherwise classes 0 to 10.
        const uint32_t limit = (aC.iFeatures & 0x400) ? 0 : 10;
        if ((aC.iFeatures & 0x300) && roadClass <= limit) {
            if (aC.iFeatures & 0x2000000) throw std::invalid_argument("speed matrix not written");
            if (aC.iFeatures & 0x100) aSink.Code(aC.iSpeed, &TLineSymbols::iSpeed, l.iSpeed);
            if (aC.iFeatures & 0x200) aSink.Code(aC.iSpeedProfile, &TLineSymbols::iProfile, l.iProfileSpeed);
        }
        if (l.iFlags & 0x20) {
            const size_t groups = (aC.iExtraFlags & 0x80000000u) ? 2 : 1;
            for (size_t g = 0; g < groups; ++g) {
                static const std::vector<std::vector<uint32_t>> KNone;
                // A group the line does not have is written as an empty one, because the number of
                // groups is fixed by iExtraFlags and not stored per line.
                const auto& codes = g < l.iTurnGroups.size() ? l.iTurnGroups[g] : KNone;
                // One table codes both the number of codes in a group and the number of elements
                // in each code.
                aSink.Code(aC.iTurnCodeCount, &TLineSymbols::iTurn, uint32_t(codes.size()));
                for (const auto& code : codes) {
                    aSink.Code(aC.iTurnCodeCount, &TLineSymbols::iTurn, uint32_t(code.size()));
                    for (uint32_t e : code) {
                        // The scheme of the junction lanes: 2 is written as 2, 3 as 3 then 0, and
                        // 10 as 3 then 7.
                        if (e < 3) {
                            aSink.Bits(e, 2);
                        } else {
                            CheckFits(e - 3, aC.iTurnCodeEscapeBits);
                            aSink.Bits(3, 2);
                            aSink.Bits(e - 3, aC.iTurnCodeEscapeBits);
                        }
                    }
                }
            }
        }
        if ((aC.iFeatures & 0x4000000) && (l.iFlags & 0x1000)) {
            aSink.Code(aC.iRestrictionCount, &TLineSymbols::iRestrictionCount, uint32_t(l.iRestrictions.size()));
            for (const TRestrictionDesc& r : l.iRestrictions) {
                aSink.Code(aC.iRestrictionKind, &TLineSymbols::iRestrictionKind, r.iKind);
                // Only kinds 6 to 8 have a sub value, so the kind has to precede it in the stream.
                if (r.iKind >= 6 && r.iKind <= 8) aSink.Code(aC.iRestrictionSub, &TLineSymbols::iRestrictionSub, r.iSub);
                if (r.iValueA >= KEscape) {
                    aSink.Code(aC.iRestrictionValueA, &TLineSymbols::iRestrictionA, KEscape);
                    aSink.Bits(r.iValueA, aC.iRestrictionEscapeBitsA);
                } else {
                    aSink.Code(aC.iRestrictionValueA, &TLineSymbols::iRestrictionA, r.iValueA);
                }
                if (r.iValueB >= KEscape) {
                    aSink.Code(aC.iRestrictionValueB, &TLineSymbols::iRestrictionB, KEscape);
                    aSink.Bits(r.iValueB, aC.iRestrictionEscapeBitsB);
                } else {
                    aSink.Code(aC.iRestrictionValueB, &TLineSymbols::iRestrictionB, r.iValueB);
                }
            }
        }
        if ((aC.iExtraFlags & 0x08000000u) && l.iWriteExtra) aSink.Code(aC.iLineExtra, &TLineSymbols::iExtra, l.iExtra);
        // At the lower end the record stops here; names, road number and link node are stored once
        // per line, at the other end.
        if (aNodeId < l.iTo) continue;
        // Names, at the higher end only.
        const uint32_t nameOnes = AllOnes(aC.iNameIdBits);
        const uint32_t name = l.iNameId < 0 ? nameOnes : uint32_t(l.iNameId);
        if (l.iNameId >= 0) CheckFits(name, aC.iNameIdBits);
        // From version 720 a 0 bit repeats the last name. Names 7, 7, none, none give 1 and 7, 0,
        // 1 and all ones, 0; an unnamed first line costs just the 0 bit, as the previous name
        // starts at -1.
        if (aC.iVersion >= 720) {
            if (l.iNameId == previousName) {
                aSink.Bits(0, 1);
            } else {
                aSink.Bits(1, 1);
                aSink.Bits(name, aC.iNameIdBits);
            }
        } else {
            aSink.Bits(name, aC.iNameIdBits);
        }
        previousName = l.iNameId;
        if (l.iRoadNumberId < 0) {
            aSink.Bits(0, 1);
        } else {
            CheckFits(uint32_t(l.iRoadNumberId), aC.iRoadNumberIdBits);
            aSink.Bits(1, 1);
            // The same-or-new bit exists only when the line before had a road number. Numbers 9,
            // 9, none, 9 give 1 and 9, then 1 0, then 0, then 1 and 9 in full again.
            if (aC.iVersion >= 720 && previousRoad != -1) {
                if (l.iRoadNumberId == previousRoad) {
                    aSink.Bits(0, 1);
                } else {
                    aSink.Bits(1, 1);
                    aSink.Bits(uint32_t(l.iRoadNumberId), aC.iRoadNumberIdBits);
                }
            } else {
                aSink.Bits(uint32_t(l.iRoadNumberId), aC.iRoadNumberIdBits);
            }
        }
        previousRoad = l.iRoadNumberId;
        // An unnamed line has no link bit at all, not a 0 bit.
        if (l.iNameId != -1) {
            if (l.iLinkNode < 0) {
                aSink.Bits(0, 1);
            } else {
                CheckFits(uint32_t(l.iLinkNode), aC.iNodeIdBits);
                aSink.Bits(1, 1);
                aSink.Bits(uint32_t(l.iLinkNode), aC.iNodeIdBits);
            }
        }
    }
}

} // namespace

// Runs the same walk as WriteLineList without a buffer, including its checks, so lines that cannot
// be stored already throw here. aTail has to match the later write, or symbols of the tail will be
// lacking from the counts.
void CollectSymbols(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aCodes,
                    TLineSymbols& aOut, const TNodeTail& aTail) {
    TSink sink;
    sink.iSymbols = &aOut;
    Emit(aNodeId, aLines, aCodes, sink);
    if (aTail.iWrite) EmitTail(aNodeId, aLines, aCodes, aTail, sink);
}

namespace {

// The position in this array is also the index into CSymbolCounts::iLists, so both sides must walk
// it in the same order.
constexpr std::vector<uint32_t> TLineSymbols::*KSymbolLists[] = {
    &TLineSymbols::iCount, &TLineSymbols::iDelta, &TLineSymbols::iClass, &TLineSymbols::iFlags,
    &TLineSymbols::iLength, &TLineSymbols::iSpeed, &TLineSymbols::iProfile, &TLineSymbols::iTurn,
    &TLineSymbols::iRestrictionCount, &TLineSymbols::iRestrictionKind, &TLineSymbols::iRestrictionSub,
    &TLineSymbols::iRestrictionA, &TLineSymbols::iRestrictionB, &TLineSymbols::iExtra,
    &TLineSymbols::iJunctionCount, &TLineSymbols::iJunctionKind, &TLineSymbols::iJunctionValueCount,
    &TLineSymbols::iJunctionValue, &TLineSymbols::iJunctionNameCount, &TLineSymbols::iJunctionNameKind,
    &TLineSymbols::iShapeCount, &TLineSymbols::iShapeDelta, &TLineSymbols::iAttrPresence,
    &TLineSymbols::iAttrValue, &TLineSymbols::iAttrRun, &TLineSymbols::iHouseNumberCount,
    &TLineSymbols::iHouseNumberFlags, &TLineSymbols::iHouseNumberStart, &TLineSymbols::iHouseNumberEnd,
    &TLineSymbols::iJunctionLaneCount, &TLineSymbols::iJunctionLaneFrom, &TLineSymbols::iJunctionLaneTo,
    &TLineSymbols::iJunctionLaneValue, &TLineSymbols::iJunctionLaneExtra
};
constexpr size_t KSymbolListCount = sizeof(KSymbolLists) / sizeof(KSymbolLists[0]);
// Compares sizes, so a list added to TLineSymbols but not named above stops the build instead of
// going uncounted.
static_assert(KSymbolListCount * sizeof(std::vector<uint32_t>) == sizeof(TLineSymbols),
              "every list of the symbols is named");
// Symbols below this are counted by value.
constexpr uint32_t KSmallSymbols = 4096;

} // namespace

// aTo and aFrom must be different objects, since a vector may not insert a range of its own
// elements.
void AppendSymbols(TLineSymbols& aTo, const TLineSymbols& aFrom) {
    for (const auto list : KSymbolLists) (aTo.*list).insert((aTo.*list).end(), (aFrom.*list).begin(), (aFrom.*list).end());
}

CSymbolCounts::CSymbolCounts() : iLists(KSymbolListCount) {}

// Empties the lists after counting, so the same TLineSymbols can be filled again without counting
// anything twice.
void CSymbolCounts::Take(TLineSymbols& aSymbols) {
    for (size_t k = 0; k < KSymbolListCount; ++k) {
        std::vector<uint32_t>& symbols = aSymbols.*KSymbolLists[k];
        TCounts& counts = iLists[k];
        for (const uint32_t symbol : symbols) {
            // Symbols up to 4095 index a vector that grows to the largest one seen; 4096 and above
            // go to a map, so one huge symbol does not force a huge vector.
            if (symbol >= KSmallSymbols) {
                ++counts.iLarge[symbol];
                continue;
            }
            if (symbol >= counts.iSmall.size()) counts.iSmall.resize(symbol + 1, 0);
            ++counts.iSmall[symbol];
        }
        symbols.clear();
    }
}

// Sums counts gathered apart; the order in which they are added makes no difference to the totals.
void CSymbolCounts::Add(const CSymbolCounts& aOther) {
    for (size_t k = 0; k < KSymbolListCount; ++k) {
        TCounts& to = iLists[k];
        const TCounts& from = aOther.iLists[k];
        if (from.iSmall.size() > to.iSmall.size()) to.iSmall.resize(from.iSmall.size(), 0);
        for (size_t s = 0; s < from.iSmall.size(); ++s) to.iSmall[s] += from.iSmall[s];
        for (const auto& [symbol, count] : from.iLarge) to.iLarge[symbol] += count;
    }
}

// Gives the counts in the form THuffmanCode::FromCounts takes. A list that saw no symbols gives an
// empty map, for which FromCounts throws.
std::map<uint32_t, uint64_t> CSymbolCounts::Of(std::vector<uint32_t> TLineSymbols::*aList) const {
    std::map<uint32_t, uint64_t> out;
    for (size_t k = 0; k < KSymbolListCount; ++k) {
        if (KSymbolLists[k] != aList) continue;
        const TCounts& counts = iLists[k];
        // Zero entries are just gaps in the vector; passed on, they would count as 1 in FromCounts
        // and receive codes.
        for (size_t s = 0; s < counts.iSmall.size(); ++s)
            if (counts.iSmall[s]) out.emplace(uint32_t(s), counts.iSmall[s]);
        out.insert(counts.iLarge.begin(), counts.iLarge.end());
    }
    return out;
}

// Every symbol of the list needs a code in the tables of aCodes, as THuffmanCode::Encode throws
// for an unknown one. Tables built from the symbols collected for the same lines, tail and
// settings meet this.
TBitBuffer WriteLineList(int32_t aNodeId, const std::vector<TLineDesc>& aLines, const TLineCodes& aCodes,
                         const TNodeTail& aTail) {
    TBitBuffer out;
    TSink sink;
    sink.iOut = &out;
    Emit(aNodeId, aLines, aCodes, sink);
    if (aTail.iWrite) EmitTail(aNodeId, aLines, aCodes, aTail, sink);
    return out;
}

} // namespace mapwriter
