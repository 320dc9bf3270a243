// A generated grid map for the area scans and nearest searches: N x N nodes
// 60 units apart, two detail levels (every sixth row and column on level 1),
// a line to the right and a line down from every node, some of them shaped,
// named, of class byte 12 or 0x1C, or not drivable (class 11), and some
// nodes cities. The cell index writer numbers the nodes; the writer's own
// geometry (positions and polylines) is kept for brute-force comparisons.
// Shaped lines bulge up to aBulge units to the side. With aReach the index
// carries each cell's reach (how far its nodes' lines reach,
// CellIndexWriter.h), as the map builder writes it; without, it is the
// index of a map built before the reach.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/CellIndexWriter.h"
#include "tools/mapwriter/MapAssembly.h"

namespace test {

struct TGridLine {
    int32_t iA = 0, iB = 0;         // node numbers
    std::vector<TPoint> iPolyline;  // from a to b, both ends included
    uint8_t iClass = 2;
    uint8_t iLevel = 0;
    int32_t iNameId = -1;
    uint32_t iFlags = 0;
};

struct TGridGeometry {
    int32_t iSize = 30;
    int32_t iSpacing = 60;
    TPoint iOrigin{741000, 4373000};
    std::vector<TPoint> iNodes;        // by node number
    std::vector<int32_t> iNodeLevel;   // by node number
    std::vector<int32_t> iNodeClass;   // by node number, after the class table
    std::vector<TGridLine> iLines;
};

// The geometry and the network description of the grid.
inline TNetworkDesc GridNetwork(TGridGeometry& aGeo, uint32_t aSeed, mapwriter::TCellIndex& aIndex,
                               int32_t aMaxLeaf = 100, bool aReach = false, int32_t aBulge = 20) {
    std::mt19937 rng(aSeed);
    const int32_t n = aGeo.iSize;
    std::vector<mapwriter::TIndexItem> items;
    std::vector<uint32_t> rawClass;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) {
            mapwriter::TIndexItem item;
            item.iX = aGeo.iOrigin.x + i * aGeo.iSpacing;
            item.iY = aGeo.iOrigin.y + j * aGeo.iSpacing;
            item.iLevel = (i % 6 == 0 && j % 6 == 0) ? 1 : 0;
            if (aReach) {
                // The lines to the four neighbours, with their bulges.
                const int32_t by = aGeo.iSpacing + aBulge;
                item.iExtent[0] = item.iX - (i > 0 ? by : aBulge);
                item.iExtent[1] = item.iY - (j > 0 ? by : aBulge);
                item.iExtent[2] = item.iX + (i + 1 < n ? by : aBulge);
                item.iExtent[3] = item.iY + (j + 1 < n ? by : aBulge);
            }
            items.push_back(item);
            // Level-0 nodes are cities now and then (raw classes 4 to 7).
            rawClass.push_back(item.iLevel == 0 && rng() % 9 == 0 ? 4 + rng() % 4 : rng() % 4);
        }
    const int32_t rect[4] = {740000, 4372000, 744000, 4376000};
    aIndex = mapwriter::WriteCellIndex(items, rect, 0, aMaxLeaf);
    const int32_t count = int32_t(items.size());
    std::vector<int32_t> numberOf(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) numberOf[size_t(aIndex.iOrder[size_t(k)])] = k;

    TNetworkDesc desc;
    desc.iFeatures = 0x100;
    desc.iExtraFlags = 0;
    desc.iLayout.iBlockShift = 4;
    aGeo.iNodes.resize(size_t(count));
    aGeo.iNodeLevel.resize(size_t(count));
    aGeo.iNodeClass.resize(size_t(count));
    desc.iNodes.resize(size_t(count));
    for (int32_t g = 0; g < count; ++g) {
        const int32_t k = numberOf[size_t(g)];
        desc.iNodes[size_t(k)].iX = items[size_t(g)].iX;
        desc.iNodes[size_t(k)].iY = items[size_t(g)].iY;
        desc.iNodes[size_t(k)].iRawClass = rawClass[size_t(g)];
        aGeo.iNodes[size_t(k)] = TPoint(items[size_t(g)].iX, items[size_t(g)].iY);
        aGeo.iNodeLevel[size_t(k)] = items[size_t(g)].iLevel;
        aGeo.iNodeClass[size_t(k)] = int32_t(desc.iClassTable[rawClass[size_t(g)]]);
    }
    desc.iLines.resize(size_t(count));
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            for (int32_t dir = 0; dir < 2; ++dir) {
                const int32_t i2 = i + (dir == 0), j2 = j + (dir == 1);
                if (i2 >= n || j2 >= n) continue;
                TGridLine line;
                line.iA = numberOf[size_t(j * n + i)];
                line.iB = numberOf[size_t(j2 * n + i2)];
                const TPoint a = aGeo.iNodes[size_t(line.iA)], b = aGeo.iNodes[size_t(line.iB)];
                line.iPolyline = {a};
                const uint32_t r = rng() % 100;
                line.iClass = r < 4 ? 12 : r < 8 ? 0x1C : r < 14 ? 11 : uint8_t(1 + rng() % 8);
                line.iLevel = uint8_t(rng() % 2);
                line.iNameId = rng() % 3 == 0 ? int32_t(rng() % 2) : -1;
                if (rng() % 4 == 0) {
                    // Two shape points bulging to the side.
                    const int32_t side = int32_t(rng() % uint32_t(2 * aBulge + 1)) - aBulge;
                    const TPoint d = b - a;
                    const TPoint normal(d.y == 0 ? 0 : side, d.x == 0 ? 0 : side);
                    line.iPolyline.push_back(TPoint(a.x + d.x / 3 + normal.x, a.y + d.y / 3 + normal.y));
                    line.iPolyline.push_back(TPoint(a.x + 2 * d.x / 3 - normal.x / 2, a.y + 2 * d.y / 3 + normal.y));
                    line.iFlags = 0x40;
                }
                line.iPolyline.push_back(b);
                int32_t length = 0;
                for (size_t p = 1; p < line.iPolyline.size(); ++p)
                    length += MapDistance(line.iPolyline[p - 1], line.iPolyline[p]);
                mapwriter::TLineDesc d;
                d.iClass = line.iClass;
                d.iLevel = line.iLevel;
                d.iFlags = line.iFlags;
                d.iLength = uint32_t(length);
                d.iNameId = line.iNameId;
                // Steps from the higher-numbered end towards the other.
                if (line.iFlags & 0x40) {
                    std::vector<TPoint> path = line.iPolyline;
                    if (line.iA < line.iB) std::reverse(path.begin(), path.end());
                    for (size_t p = 1; p + 1 < path.size(); ++p)
                        d.iSteps.emplace_back(path[p].x - path[p - 1].x, path[p].y - path[p - 1].y);
                }
                AddLine(desc, line.iA, line.iB, d);
                aGeo.iLines.push_back(line);
            }
    desc.iTails.resize(size_t(count));
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    return desc;
}

// The grid written as a map folder and opened.
class TGridMap {
public:
    explicit TGridMap(uint32_t aSeed = 1, int32_t aSize = 30, MMapAvoidList* aAvoidList = nullptr,
                      int32_t aMaxLeaf = 100, int32_t aSpacing = 60, bool aReach = false, int32_t aBulge = 20)
        : iData(aAvoidList, &iPool, nullptr, 0) {
        iGeo.iSize = aSize;
        iGeo.iSpacing = aSpacing;
        iNet = std::make_unique<TRoadNetwork>(GridNetwork(iGeo, aSeed, iIndex, aMaxLeaf, aReach, aBulge));
        EXPECT_EQ(iPool.Init(), 0);
    }

    // aEdit may change the description (a corrupt index) before it is written.
    template <class F> int32_t Write(F&& aEdit) {
        const mapwriter::TLineCodes lineCodes;
        mapwriter::TMapInfoDesc desc = NetworkMapInfo(*iNet);
        std::copy(iIndex.iHeader, iIndex.iHeader + 25, desc.iTables.iIndexHeader);
        desc.iTables.iCellData = iIndex.iCellData;

        std::vector<mapwriter::TNameDesc> names(2);
        names[0].iText = "high street";
        names[1].iText = "station road";
        mapwriter::TNameCodes nameCodes;
        nameCodes.iNameIdBits = lineCodes.iNameIdBits;
        const mapwriter::TBytes cname = mapwriter::WriteNameData(desc, names, int32_t(names.size()), {"A1", "M25"},
                                                                 nameCodes, lineCodes.iRoadNumberIdBits);
        aEdit(desc);

        iFolder = std::make_unique<TMapFolder>(iRoot, "grid");
        iFolder->Write(desc);
        iFolder->Put("cnode.dat", iNet->iFiles.iNodeFile);
        iFolder->Put("cline.dat", iNet->iFiles.iLineFile);
        iFolder->Put("cname.dat", cname);
        return iData.Open(iFolder->Path(), 300, 1, 1, Tbuf<8>(""));
    }
    int32_t Write() {
        return Write([](mapwriter::TMapInfoDesc&) {});
    }

    ScopedFreeMemory iFree{64 << 20};
    TTempFolder iRoot;
    TGridGeometry iGeo;
    mapwriter::TCellIndex iIndex;
    std::unique_ptr<TRoadNetwork> iNet;
    std::unique_ptr<TMapFolder> iFolder;
    CMemBlockPool iPool;
    CData iData;
};

} // namespace test
