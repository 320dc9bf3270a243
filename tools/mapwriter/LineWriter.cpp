#include "tools/mapwriter/LineWriter.h"

#include <cstdlib>
#include <stdexcept>

namespace mapwriter {

namespace {

constexpr uint32_t KEscape = 1023;

// Either writes codes or lists the symbols that the codes must hold.
struct TSink {
    TBitBuffer* iOut = nullptr;
    TLineSymbols* iSymbols = nullptr;

    void Code(const THuffmanCode* aCode, std::vector<uint32_t> TLineSymbols::*aList, uint32_t aSymbol) {
        if (iSymbols) {
            (iSymbols->*aList).push_back(aSymbol);
            return;
        }
        if (!aCode) throw std::invalid_argument("missing code table");
        aCode->Encode(aSymbol, *iOut);
    }
    void Bits(uint32_t aValue, int aCount) {
        if (iOut) iOut->Write(aValue, aCount);
    }
};

uint32_t AllOnes(int aBits) { return aBits >= 32 ? 0xFFFFFFFFu : (1u << aBits) - 1; }

void CheckFits(uint64_t aValue, int aBits) {
    if (aBits < 32 && (aValue >> aBits) != 0) throw std::invalid_argument("value too wide");
}

void Emit(int32_t aNodeId, const std::vector<TLineSpec>& aLines, const TLineCodes& aC, TSink& aSink) {
    aSink.Code(aC.iLineCount, &TLineSymbols::iCount, uint32_t(aLines.size()));
    for (const TLineSpec& l : aLines) {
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
    int32_t previousName = -1;
    int32_t previousRoad = -1;
    for (const TLineSpec& spec : aLines) {
        // Without a flags table only the bits of the class word exist.
        TLineSpec l = spec;
        if (!aC.iHasFlagsTable) l.iFlags &= 0x7F;
        uint32_t classWord = l.iClass | uint32_t(l.iLevel & 7) << 8;
        if (!aC.iHasFlagsTable) classWord |= (l.iFlags & 0x7F) << 11;
        aSink.Code(aC.iLineClass, &TLineSymbols::iClass, classWord);
        if (aC.iHasFlagsTable) aSink.Code(aC.iLineFlags, &TLineSymbols::iFlags, l.iFlags);
        const uint32_t roadClass = l.iClass & 0xF;
        if (aC.iVersion >= 300 && roadClass <= 8) aSink.Bits(l.iSector & 7, 3);
        if (l.iLength == 0 || l.iLength >= KEscape) {
            CheckFits(l.iLength, aC.iLengthEscapeBits);
            aSink.Code(aC.iLineLength, &TLineSymbols::iLength, 0);
            aSink.Bits(l.iLength, aC.iLengthEscapeBits);
        } else {
            aSink.Code(aC.iLineLength, &TLineSymbols::iLength, l.iLength);
        }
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
                const auto& codes = g < l.iTurnGroups.size() ? l.iTurnGroups[g] : KNone;
                aSink.Code(aC.iTurnCodeCount, &TLineSymbols::iTurn, uint32_t(codes.size()));
                for (const auto& code : codes) {
                    aSink.Code(aC.iTurnCodeCount, &TLineSymbols::iTurn, uint32_t(code.size()));
                    for (uint32_t e : code) {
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
            for (const TRestrictionSpec& r : l.iRestrictions) {
                aSink.Code(aC.iRestrictionKind, &TLineSymbols::iRestrictionKind, r.iKind);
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
        if (aNodeId < l.iTo) continue;
        // Names, at the higher end only.
        const uint32_t nameOnes = AllOnes(aC.iNameIdBits);
        const uint32_t name = l.iNameId < 0 ? nameOnes : uint32_t(l.iNameId);
        if (l.iNameId >= 0) CheckFits(name, aC.iNameIdBits);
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

void CollectSymbols(int32_t aNodeId, const std::vector<TLineSpec>& aLines, const TLineCodes& aCodes,
                    TLineSymbols& aOut) {
    TSink sink;
    sink.iSymbols = &aOut;
    Emit(aNodeId, aLines, aCodes, sink);
}

TBitBuffer WriteLineList(int32_t aNodeId, const std::vector<TLineSpec>& aLines, const TLineCodes& aCodes) {
    TBitBuffer out;
    TSink sink;
    sink.iOut = &out;
    Emit(aNodeId, aLines, aCodes, sink);
    return out;
}

} // namespace mapwriter
