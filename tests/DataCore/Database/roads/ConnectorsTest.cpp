// Connector lines of a dual carriageway and its link roads against ordinary
// roads, and the graph accessors of the open map.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/Connectors.h"
#include "foundation/active/Errors.h"
#include "tests/DataCore/Database/LineGeometryNetwork.h"
#include "tests/support/Harness.h"

namespace {

using test::TGeometryMap;

class Connectors : public testing::Test {
protected:
    TGeometryMap iMap;
    CData& iData = iMap.Data();
};

TEST_F(Connectors, LinkRoadsAgainstOrdinaryRoads) {
    const struct {
        const char* iA;
        const char* iB;
        int32_t iExpected;
    } rows[] = {
        // A 10 m link meeting both one-way carriageways of the street at right angles.
        {"S1", "N1", 1},
        {"N1", "S1", 1},
        // A 29 m link meeting them at 20 degrees.
        {"S2", "N2", 0},
        {"N2", "S2", 0},
        // A side road ending at one carriageway, and the carriageways themselves.
        {"S3", "R1", 0},
        {"S1", "S2", 0},
        {"N2", "N1", 0},
        // Form of way 6 whose far node has two other drivable lines.
        {"R2", "F1", 1},
        // A triangle of 18 m sides closes a small loop; one of 25 m sides does not.
        {"T0", "T1", 1},
        {"U0", "U1", 0},
        {"Q0", "H", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iA) + "->" + row.iB);
        EXPECT_EQ(iData.IsConnectorLine(iMap.Line(row.iA, row.iB), 0), row.iExpected);
    }
    // The carriageways run across the link's own heading (north), not along it.
    const TNodeRec s1 = iMap.Node("S1"), n1 = iMap.Node("N1");
    EXPECT_EQ(iData.IsCarriagewayConnector(s1, iMap.Line("S1", "N1"), n1, 0), 1);
    EXPECT_EQ(iData.IsCarriagewayConnector(s1, iMap.Line("S1", "N1"), n1, 90), 0);
    TNodeRec missing = n1;
    missing.iId = 100000;
    EXPECT_EQ(iData.IsCarriagewayConnector(s1, iMap.Line("S1", "N1"), missing, 0), -4);
    EXPECT_EQ(iData.IsLoopConnector(iMap.Line("T0", "T1")), 1);
    EXPECT_EQ(iData.IsLoopConnector(iMap.Line("U0", "U1")), 0);
    EXPECT_EQ(iData.IsLoopConnector(iMap.Line("S1", "N1")), 0);  // the loop over the next link is too long
}

TEST_F(Connectors, MemoryRunningOutGivesACode) {
    // Every allocation of the test failing in turn: the answer or a code,
    // and nothing left behind (the sanitizer build checks for leaks).
    for (const auto& [a, b] : {std::pair{"S1", "N1"}, std::pair{"T0", "T1"}}) {
        const TLineRec line = iMap.Line(a, b);
        for (int32_t n = 1; n <= 60; ++n) {
            test::ScopedAllocFailure failure(n);
            const int32_t result = iData.IsConnectorLine(line, 0);
            EXPECT_TRUE(result == 1 || result == KErrNoMemory || result == KErrMapRead)
                << a << "->" << b << " " << n << ": " << ErrorName(result);
        }
    }
}

TEST_F(Connectors, DecidedByTheRecordAlone) {
    // Nodes that do not exist: whatever is decided before any read is still answered.
    TLineRec line;
    line.iFrom = 100000;
    line.iTo = 100001;
    const struct {
        uint8_t iClass;
        uint16_t iLength;
        int32_t iExpected;
    } rows[] = {
        {0x33, 5000, 1},  // a roundabout, whatever its length
        {0x03, 70, 0},    // 70 m is never a connector
        {0x09, 10, 0},    // nor a line of class 9
        {0x03, 69, -9000},  // 69 m of class 3 may be: the nodes are read
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int32_t(row.iClass) * 1000 + row.iLength);
        line.iClass = row.iClass;
        line.iLength = row.iLength;
        EXPECT_EQ(iData.IsConnectorLine(line, 0), row.iExpected);
    }
}

// Corrected nodes that the corrections put at one place with the same kind.
class TCorrections : public MCorrectedNodes {
public:
    int32_t GetPatchedNode(int32_t aNode, uint32_t aRecord[4]) override {
        const auto it = iNodes.find(aNode);
        if (it == iNodes.end()) return 0;
        std::copy(it->second.begin(), it->second.end(), aRecord);
        return 1;
    }
    std::map<int32_t, std::array<uint32_t, 4>> iNodes;
};

TEST_F(Connectors, CorrectedNodesAtOnePlace) {
    TCorrections corrections;
    iData.SetCorrectedNodes(&corrections);
    const TLineRec side = iMap.Line("S3", "R1");
    const int32_t s3 = iMap.Id("S3"), r1 = iMap.Id("R1");
    EXPECT_EQ(iData.IsConnectorLine(side, 0), 0);
    corrections.iNodes[s3] = {5, 6, 0, 0x1200};
    EXPECT_EQ(iData.IsConnectorLine(side, 0), 0);  // one end only
    corrections.iNodes[r1] = {5, 6, 7, 0x7712FF};
    EXPECT_EQ(iData.IsConnectorLine(side, 0), 1);
    corrections.iNodes[r1] = {5, 6, 7, 0x1300};  // another kind
    EXPECT_EQ(iData.IsConnectorLine(side, 0), 0);
    corrections.iNodes[r1] = {5, 7, 0, 0x1200};  // another place
    EXPECT_EQ(iData.IsConnectorLine(side, 0), 0);
    iData.SetCorrectedNodes(nullptr);
}

// On maps with feature bit 0x10000 the length rule asks the line's flag 0x200.
TEST(ConnectorFlags, MarkedLinesOnMapsThatMarkThem) {
    test::TNetworkDesc desc;
    desc.iFeatures = 0x100 | 0x10000;
    desc.iExtraFlags = 0;
    desc.iNodes.resize(2);
    desc.iLines.resize(2);
    test::TOpenNetworkMap map(desc);
    TLineRec line;
    line.iFrom = 100000;  // decided before any read
    line.iTo = 100001;
    const struct {
        uint32_t iFlags;
        uint16_t iLength;
        uint8_t iClass;
        int32_t iExpected;
    } rows[] = {
        {0x200, 20, 0x03, 1},
        {0, 20, 0x03, 0},
        {0x200, 70, 0x03, 0},  // first open number 300, at most 715: long marked lines are not connectors...
        {0x200, 70, 0x43, 1},  // ... unless of form 4 or 6
        {0x200, 70, 0x63, 1},
        {0x200, 69, 0x03, 1},
    };
    for (const auto& row : rows) {
        line.iFlags = row.iFlags;
        line.iLength = row.iLength;
        line.iClass = row.iClass;
        EXPECT_EQ(map.iData->IsConnectorLine(line, 1), row.iExpected) << row.iFlags << " " << row.iLength;
    }
    line.iFlags = 0x200;
    line.iLength = 20;
    EXPECT_EQ(map.iData->IsConnectorLine(line, 0), -9000);  // without the rule the nodes are read
}

TEST_F(Connectors, ShortBranches) {
    TLineRec line = iMap.Line("Q0", "H");
    line.iLength = 150;
    EXPECT_EQ(iData.IsShortBranch(line), 1);  // ends at a node of four lines
    line.iLength = 250;
    EXPECT_EQ(iData.IsShortBranch(line), 0);
    EXPECT_EQ(iData.IsShortBranch(iMap.Line("H", "H1")), 0);  // goes on for 250 m
    EXPECT_EQ(iData.IsShortBranch(iMap.Line("H", "H2")), 1);  // a dead end
    TLineRec ramp = iMap.Line("H", "H1");
    ramp.iClass = 0x15;
    EXPECT_EQ(iData.IsShortBranch(ramp), 1);
}

TEST_F(Connectors, ClassLimits) {
    ASSERT_EQ(iData.IsEuropeMap(), 1);
    const int32_t rows[][3] = {
        // class, ClassLengthLimit on this map, ClassGap
        {0, 50, 50}, {2, 50, 50}, {3, 40, 40}, {4, 40, 40}, {5, 30, 30}, {6, 30, 30}, {7, 20, 20}, {8, 20, 20},
        {9, 0, 0}, {15, 0, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(ClassLengthLimit(iData, row[0]), row[1]) << row[0];
        EXPECT_EQ(ClassGap(row[0]), row[2]) << row[0];
        EXPECT_EQ(RoadClassLimit(row[0]), row[0] >= 9 ? 50 : row[2]) << row[0];
    }
}

TEST_F(Connectors, LinesByReference) {
    const int32_t s1 = iMap.Id("S1"), n1 = iMap.Id("N1");
    const TRoadID ref = iData.MakeLineRef(s1, n1);
    ASSERT_NE(ref, KNoRoad);
    EXPECT_EQ(ref & 0x0FFFFFFFu, uint32_t(s1));
    TLineRec line;
    EXPECT_EQ(iData.ReadLineByRef(&ref, &line, ELineReadPlain), 0);
    EXPECT_EQ(line.iFrom, s1);
    EXPECT_EQ(line.iTo, n1);
    const TRoadID reverse = iData.ReverseLineRef(&ref);
    EXPECT_EQ(reverse, iData.MakeLineRef(n1, s1));
    EXPECT_EQ(iData.MakeLineRefOrdered(s1, n1), iData.MakeLineRefOrdered(n1, s1));
    EXPECT_EQ(iData.MakeLineRefOrdered(s1, n1), std::max(s1, n1) == s1 ? ref : reverse);
    EXPECT_EQ(iData.MakeLineRef(s1, iMap.Id("H")), KNoRoad);

    EXPECT_EQ(iData.LineExistsBetween(s1, &line, n1), 1);
    EXPECT_EQ(line.iTo, n1);
    EXPECT_EQ(iData.LineExistsBetween(s1, &line, iMap.Id("H")), 0);

    // Index 15 (the node itself), none, and an index beyond the node's lines.
    const TRoadID self = MakeRoadID(s1, 15), none = KNoRoad, beyond = MakeRoadID(s1, 3);
    for (const TRoadID* bad : {&self, &none, &beyond}) EXPECT_EQ(iData.ReadLineByRef(bad, &line, ELineReadPlain), -9000);

    // With shapes: the record keeps its steps, the others are given back.
    const int32_t p0 = iMap.Id("P0"), p1 = iMap.Id("P1");
    const TRoadID shaped = iData.MakeLineRef(p1, p0);
    ASSERT_EQ(iData.ReadLineByRef(&shaped, &line, ELineReadShapes), 0);
    EXPECT_EQ(line.iCount, 1);
    ASSERT_NE(line.iData, nullptr);
    iData.ReleaseLineBuffers(line);
    EXPECT_EQ(line.iData, nullptr);
}

TEST_F(Connectors, OtherLinesOfANode) {
    // R1: S3, R2 and a path of class 11. Without S3 (kept behind the end) and the path.
    int32_t count = -1;
    TLineRec* lines = iData.GetOtherLines(iMap.Id("S3"), &count, iMap.Node("R1"));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lines[0].iTo, iMap.Id("R2"));
    EXPECT_EQ(lines[1].iTo, iMap.Id("S3"));
    CLineReader::FreeLineArray(lines);
    TNodeRec missing;
    missing.iId = 100000;
    EXPECT_EQ(iData.GetOtherLines(0, &count, missing), nullptr);
    EXPECT_EQ(count, 0);

    TLineRec extra;
    for (uint8_t bits : {0, 1, 2, 3, 4}) {
        extra.iExtra = bits;
        EXPECT_EQ(CData::LineHasExtraBit01(extra), (bits & 3) != 0 ? 1 : 0);
    }
}

TEST_F(Connectors, BuffersGoBackWhereTheyCameFrom) {
    TPoint* pooled = iData.AllocShapeBuffer(10);
    TPoint* big = iData.AllocShapeBuffer(2000);  // more than the pool holds: the heap
    ASSERT_NE(pooled, nullptr);
    ASSERT_NE(big, nullptr);
    iData.FreeBuffer(big);
    iData.FreeBuffer(pooled);
    iData.FreeBuffer(nullptr);
    // The pool is whole again: the next buffer starts where the first did.
    TPoint* again = iData.AllocShapeBuffer(10);
    EXPECT_EQ(again, pooled);
    iData.ReleaseShapeBuffer(again);
}

// Twelve nodes in three blocks of four: block 0 lies in region 3 ("MCO",
// the country section of the map), blocks 1 and 2 are mixed; node 5 carries
// region 11 in its line list, node 9 region 14, beyond the region table.
TEST(ConnectorRegions, RegionsOfNodes) {
    test::TNetworkDesc desc;
    desc.iFeatures = 0x100 | KFeatureRegions;
    desc.iExtraFlags = 0;
    desc.iLayout.iHasRegions = true;
    desc.iLayout.iRegionCount = 12;
    desc.iLayout.iBlockRegions = {3, -1, -1};
    for (int32_t n = 0; n < 12; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000;
        node.iRegionMark = n == 5 || n == 9 ? 1 : 0;
        desc.iNodes.push_back(node);
    }
    mapwriter::TLineDesc road;
    road.iClass = 5;
    road.iLength = 80;
    for (int32_t n = 0; n + 1 < 12; ++n) test::AddLine(desc, n, n + 1, road);
    desc.iTails.resize(12);
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    desc.iTails[5].iRegion = 11;
    desc.iTails[9].iRegion = 14;
    std::vector<mapwriter::TRegionDesc> regions;
    for (int32_t r = 0; r < 12; ++r) regions.push_back({r == 3 ? "MCO" : "R" + std::to_string(10 + r), "RR", "Region"});
    test::TOpenNetworkMap map(desc, regions);
    CData& data = *map.iData;

    const struct {
        int32_t iNode;
        uint16_t iRegion;
    } rows[] = {
        {0, 3}, {3, 3},            // the block's region
        {4, 0xFFFF},               // a mixed block with no marked node before it
        {5, 11}, {6, 11}, {7, 11}, // the nearest marked node before it decides
        {8, 0xFFFF},               // ... within its own block only
        {9, 0xFFFF}, {11, 0xFFFF}, // beyond the region table
        {12, 0xFFFF}, {-1, 0xFFFF},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(data.GetNodeRegion(row.iNode), row.iRegion) << row.iNode;
        const TMapRegion* record = data.GetNodeRegionRecord(row.iNode);
        EXPECT_EQ(record != nullptr, row.iRegion != 0xFFFF) << row.iNode;
    }
    EXPECT_STREQ(data.GetNodeRegionRecord(6)->iCode3, "R21");
    const TCountrySection* section = data.GetNodeRegionSection(map.Node(1));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section, data.CityTable().FindSectionByCode(Tbuf<8>("MCO")));
    EXPECT_EQ(data.GetNodeRegionSection(map.Node(6)), nullptr);

    // A map without regions has none.
    TGeometryMap plain;
    EXPECT_EQ(plain.Data().GetNodeRegion(0), 0xFFFF);
    EXPECT_EQ(plain.Data().GetNodeRegionRecord(0), nullptr);
}

} // namespace
