// A map folder that holds a written road network (node and line files with
// their code tables in the map information), opened as a CData. Names are
// not written: street-name numbers are compared as numbers.
#pragma once
#include <algorithm>
#include <memory>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tools/mapwriter/MapAssembly.h"

namespace test {

// The map information that describes a written network: its record widths,
// node blocks and code tables (regions when given).
inline mapwriter::TMapInfoDesc NetworkMapInfo(const TRoadNetwork& aNet,
                                              const std::vector<mapwriter::TRegionDesc>& aRegions = {}) {
    const mapwriter::TLineCodes lineCodes;
    mapwriter::TMapInfoDesc desc = SmallMapDesc(780);
    desc.iFeatures |= aNet.iDesc.iFeatures;
    desc.iExtraFlags |= aNet.iDesc.iExtraFlags;
    desc.iWord[1] = lineCodes.iNameIdBits;
    desc.iWord[4] = lineCodes.iLengthEscapeBits;
    desc.iWord[5] = lineCodes.iTurnCodeEscapeBits;
    desc.iWord[6] = lineCodes.iShapeEscapeBits;
    desc.iWord[9] = aNet.iDesc.iLayout.iBlockShift;
    desc.iWord[10] = lineCodes.iNeighbourEscapeBits;
    desc.iWord[17] = lineCodes.iNodeIdBits;
    desc.iWord[21] = lineCodes.iNodeNameExtraBits;
    desc.iNodeClasses = aNet.iDesc.iClassTable;
    desc.iRegions = aRegions;
    desc.iNodeCount = int32_t(aNet.iDesc.iNodes.size());
    desc.iBlockWords.assign(size_t(aNet.iFiles.iBlockCount) + 1, 0);
    desc.iBlockRecords = mapwriter::NodeBlockRecords(aNet.iFiles);
    desc.iHuffmanTables = aNet.MapTableBytes();
    return desc;
}

inline void WriteNetworkMap(TMapFolder& aFolder, const TRoadNetwork& aNet,
                            const std::vector<mapwriter::TRegionDesc>& aRegions = {}) {
    aFolder.Write(NetworkMapInfo(aNet, aRegions));
    aFolder.Put("cnode.dat", aNet.iFiles.iNodeFile);
    aFolder.Put("cline.dat", aNet.iFiles.iLineFile);
}

// The network written and opened; iData answers the map queries.
class TOpenNetworkMap {
public:
    explicit TOpenNetworkMap(TNetworkDesc aDesc, const std::vector<mapwriter::TRegionDesc>& aRegions = {})
        : iNet(std::move(aDesc)) {
        EXPECT_EQ(iPool.Init(), 0);
        TMapFolder folder(iRoot, "map");
        WriteNetworkMap(folder, iNet, aRegions);
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        EXPECT_EQ(iData->Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    }
    TNodeRec Node(int32_t aId) {
        TNodeRec n;
        EXPECT_NE(iData->ReadNode(aId, &n), nullptr) << "node " << aId;
        return n;
    }
    // The record of the line a->b as read at a.
    TLineRec Line(int32_t aA, int32_t aB) {
        TLineRec line;
        EXPECT_GE(iData->ReadLineToNode(&line, Node(aA), aB, ELineReadPlain), 0) << aA << "->" << aB;
        return line;
    }

    ScopedFreeMemory iFree{64 << 20};
    TTempFolder iRoot;
    TRoadNetwork iNet;
    CMemBlockPool iPool;
    std::unique_ptr<CData> iData;
};

} // namespace test
