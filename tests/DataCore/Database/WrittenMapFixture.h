// Small road networks inside the map of SmallMapDesc, and tests that write
// them with their names into a map folder (NamedMapFixture.h) and open it.
#pragma once
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NamedMapFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/DataCore/MapTestSupport.h"

namespace test {

// aCount nodes at (741000 + 100 n, 4373000 + 50 n), inside the map of
// SmallMapDesc, with their node tails written and no lines yet.
inline TNetworkDesc NodesInARow(int32_t aCount) {
    TNetworkDesc desc;
    desc.iFeatures = 0x100;
    desc.iExtraFlags = 0;
    for (int32_t n = 0; n < aCount; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000 + 50 * n;
        desc.iNodes.push_back(node);
    }
    desc.iLines.resize(size_t(aCount));
    desc.iTails.resize(size_t(aCount));
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    return desc;
}

// Three nodes in a row joined by two lines of class 3 (50 m); node 2 is a
// city centre whose own name is name 3.
inline TNetworkDesc CityCentreRow() {
    TNetworkDesc desc = NodesInARow(3);
    mapwriter::TLineDesc line;
    line.iClass = 3;
    line.iLength = 50;
    AddLine(desc, 1, 0, line);
    AddLine(desc, 2, 1, line);
    desc.iTails[2].iName = 3;
    return desc;
}

inline std::vector<mapwriter::TNameDesc> PlainNames(const std::vector<std::string>& aTexts) {
    std::vector<mapwriter::TNameDesc> names(aTexts.size());
    for (size_t i = 0; i < aTexts.size(); ++i) names[i].iText = aTexts[i];
    return names;
}

// A test whose map folder is written and opened first (OpenMap).
class TWrittenMapTest : public testing::Test {
protected:
    explicit TWrittenMapTest(TNetworkDesc aNetwork) : iNet(std::move(aNetwork)) {}
    void OpenMap(const TNamedMapDesc& aMap) {
        ASSERT_EQ(iPool.Init(), 0);
        TMapFolder folder(iRoot, "map");
        WriteNamedMap(folder, iNet, aMap);
        ASSERT_EQ(iData.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    }
    TNodeRec Node(int32_t aId) {
        TNodeRec node;
        EXPECT_NE(iData.ReadNode(aId, &node), nullptr) << aId;
        return node;
    }

    ScopedFreeMemory iFree{64 << 20};
    TTempFolder iRoot;
    TRoadNetwork iNet;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

} // namespace test
