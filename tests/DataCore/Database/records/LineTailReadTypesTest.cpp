// The read types that keep parts of the node tail and the shape sections:
// junction groups (5), the region index (6), shape steps (7), steps and
// attribute bytes (8), attribute presence (9); and the road references made
// from line records.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/active/Memory.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"

namespace {

using mapwriter::TJunctionGroupDesc;
using mapwriter::TLineDesc;
using test::AddLine;
using test::TNetworkDesc;
using test::TRoadNetwork;

constexpr uint32_t KJunctions = 0x20000;
constexpr uint32_t KPointAttrs = 0x800;
constexpr uint32_t KRegions = 0x20000000;

// The shape network (ten nodes in blocks of four; 7-2 with the steps (3, 3)
// three times from node 7 and the bytes 5 0 0 0 -3; 8-5 with the steps
// (2, 0), (0, 0) and the bytes 1 2 3 4; 4-3 without shape), plus a plain
// line 7-6, three junction groups on 7-2 at node 7, and node 7's region 11.
TNetworkDesc TailNetwork(uint32_t aFeatures) {
    TNetworkDesc desc = test::ShapeNetwork(aFeatures);
    desc.iNodes[7].iRegionMark = 1;
    if (aFeatures & KRegions) {
        desc.iLayout.iHasRegions = true;
        desc.iLayout.iRegionCount = 12;
        desc.iLayout.iBlockRegions = {3, -1, -1};
    }
    desc.iTails[7].iRegion = 11;
    desc.iLines[7].back().iJunctionGroups = {TJunctionGroupDesc{1, {4, 9}, {}},
                                             TJunctionGroupDesc{8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, 77}, {3, 78}}},
                                             TJunctionGroupDesc{2, {}, {}}};
    TLineDesc plain;
    plain.iClass = 2;
    plain.iLength = 30;
    AddLine(desc, 7, 6, plain);
    return desc;
}

std::vector<TPoint> Steps(const TLineRec& aLine) {
    const auto* p = static_cast<const TPoint*>(aLine.iData);
    return p ? std::vector<TPoint>(p, p + aLine.iCount) : std::vector<TPoint>();
}

std::vector<int8_t> Attrs(const TLineRec& aLine, int32_t aCount) {
    return aLine.iPointAttrs ? std::vector<int8_t>(aLine.iPointAttrs, aLine.iPointAttrs + aCount)
                             : std::vector<int8_t>();
}

bool PoolsEmpty(CLineReader& aReader) {
    return aReader.PointPool().Counters().iRuns == 0 && aReader.AttrPool().Counters().iRuns == 0 &&
           aReader.JunctionPool().Counters().iRuns == 0;
}

TEST(LineTailReadTypes, ShapeStepsAndAttributeBytes) {
    struct TCase {
        uint32_t iFeatures;
        uint32_t iType;
        std::vector<TPoint> iSteps7, iSteps8;
        std::vector<int8_t> iAttrs7, iAttrs8;
        uint8_t iCount8;
    };
    const std::vector<TPoint> three = {{3, 3}, {3, 3}, {3, 3}};
    const std::vector<TCase> cases = {
        // Type 7 drops the zero step of 8-5.
        {0, ELineReadShapes, three, {{2, 0}}, {}, {}, 1},
        {KPointAttrs, ELineReadShapes, three, {{2, 0}}, {}, {}, 1},
        // Type 8 keeps every step where the map has attribute bytes.
        {KPointAttrs, ELineReadShapesAndAttrs, three, {{2, 0}, {0, 0}}, {5, 0, 0, 0, -3}, {1, 2, 3, 4}, 2},
        {0, ELineReadShapesAndAttrs, three, {{2, 0}}, {}, {}, 1},
        // Second-order deltas give the same steps.
        {0x1000000 | KPointAttrs, ELineReadShapesAndAttrs, three, {{2, 0}, {0, 0}}, {5, 0, 0, 0, -3}, {1, 2, 3, 4}, 2},
        // Junction blocks before the shapes are read past.
        {KJunctions | KPointAttrs, ELineReadShapesAndAttrs, three, {{2, 0}, {0, 0}}, {5, 0, 0, 0, -3}, {1, 2, 3, 4}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.iFeatures << " type " << c.iType);
        TRoadNetwork net(TailNetwork(c.iFeatures));
        CLineReader& r = net.iLinesReader;
        TLineRec lines[KMaxNodeLines];
        int32_t name = 0, name2 = 0;
        ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), &name, &name2, c.iType, lines, KMaxNodeLines), 2);
        EXPECT_EQ(name, 99);
        EXPECT_EQ(lines[0].iTo, 2);
        EXPECT_EQ(Steps(lines[0]), c.iSteps7);
        EXPECT_EQ(Attrs(lines[0], 5), c.iAttrs7);
        // 7-6 is stored here but has no shape.
        EXPECT_EQ(lines[1].iData, nullptr);
        EXPECT_EQ(lines[1].iCount, 0);
        TLineRec at8[KMaxNodeLines];
        ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(8), nullptr, nullptr, c.iType, at8, KMaxNodeLines), 1);
        EXPECT_EQ(at8[0].iCount, c.iCount8);
        EXPECT_EQ(Steps(at8[0]), c.iSteps8);
        EXPECT_EQ(Attrs(at8[0], 4), c.iAttrs8);
        // The lower end of 7-2 keeps nothing: the shape lives at node 7.
        TLineRec at2[KMaxNodeLines];
        ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(2), nullptr, nullptr, c.iType, at2, KMaxNodeLines), 1);
        EXPECT_EQ(at2[0].iData, nullptr);
        EXPECT_EQ(at2[0].iPointAttrs, nullptr);

        r.ReleaseLineBuffers(at8[0]);
        for (int32_t k = 1; k >= 0; --k) r.ReleaseLineBuffers(lines[k]);
        EXPECT_EQ(lines[0].iData, nullptr);
        EXPECT_TRUE(PoolsEmpty(r));
    }
}

TEST(LineTailReadTypes, KeptBuffersSurviveWindowGrowth) {
    // 7-6 gets 255 long steps: node 7's list outgrows the first window after
    // the steps of 7-2 were taken, so they are given back and taken again.
    TNetworkDesc desc = TailNetwork(0);
    TLineDesc& far = desc.iLines[7].back();
    far.iFlags = 0x40;
    far.iSteps.assign(255, {2000, -1500});
    TRoadNetwork net(desc);
    CLineReader& r = net.iLinesReader;
    const int32_t readsBefore = r.WindowReads();
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadShapes, lines, KMaxNodeLines), 2);
    EXPECT_GT(r.WindowReads() - readsBefore, 1);
    EXPECT_EQ(Steps(lines[0]).size(), 3u);
    ASSERT_EQ(lines[1].iCount, 255);
    EXPECT_EQ(Steps(lines[1]).back(), TPoint(2000, -1500));
    EXPECT_EQ(r.PointPool().Counters().iRuns, 2);
    EXPECT_EQ(r.PointPool().Counters().iTailFree, 1024 - 258);
    r.ReleaseLineBuffers(lines[1]);
    r.ReleaseLineBuffers(lines[0]);
    EXPECT_TRUE(PoolsEmpty(r));
}

TEST(LineTailReadTypes, PresenceCodesAndReadLineToNode) {
    TRoadNetwork net(TailNetwork(KPointAttrs));
    CLineReader& r = net.iLinesReader;
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadAttrPresence, lines, KMaxNodeLines), 2);
    EXPECT_EQ(lines[0].iCount, 1);  // the writer's presence code
    EXPECT_EQ(lines[0].iData, nullptr);
    EXPECT_EQ(lines[1].iCount, 0);  // no attribute bytes

    // Only the record handed out keeps its buffers.
    TLineRec line;
    ASSERT_EQ(r.ReadLineToNode(&line, net.Node(7), 2, ELineReadShapesAndAttrs), 0);
    EXPECT_EQ(Steps(line).size(), 3u);
    EXPECT_EQ(r.PointPool().Counters().iRuns, 1);
    r.ReleaseLineBuffers(line);
    EXPECT_TRUE(PoolsEmpty(r));
    ASSERT_EQ(r.ReadLineToNode(&line, net.Node(7), 9, ELineReadShapes), -1);
    EXPECT_TRUE(PoolsEmpty(r));

    // The plain reader with a type above 4 reads the tail too.
    int32_t count = 0;
    TLineRec* array = r.ReadNodeLines(net.Node(8), &count, ELineReadShapes);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Steps(array[0]), (std::vector<TPoint>{{2, 0}}));
    r.ReleaseLineBuffers(array[0]);
    CLineReader::FreeLineArray(array);
    EXPECT_TRUE(PoolsEmpty(r));
}

TEST(LineTailReadTypes, JunctionGroupsInTheirBlock) {
    TRoadNetwork net(TailNetwork(KJunctions));
    CLineReader& r = net.iLinesReader;
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadJunctions, lines, KMaxNodeLines), 2);
    const TLineRec& l = lines[0];
    ASSERT_EQ(l.iCount, 3);
    ASSERT_NE(l.iData, nullptr);
    EXPECT_EQ(lines[1].iCount, 0);
    EXPECT_EQ(lines[1].iData, nullptr);

    // Two values stay inline; nine take two words; pairs follow the words.
    const TJunctionGroup* g0 = JunctionGroupAt(l, 0);
    const TJunctionGroup* g1 = JunctionGroupAt(l, 1);
    const TJunctionGroup* g2 = JunctionGroupAt(l, 2);
    ASSERT_TRUE(g0 && g1 && g2);
    EXPECT_EQ(JunctionGroupAt(l, 3), nullptr);
    EXPECT_EQ(g0->iKind, 1);
    EXPECT_EQ(g0->iValueCount, 2);
    EXPECT_EQ(g0->iInlineValues, 0x94);
    EXPECT_EQ(g0->iPairCount, 0);
    EXPECT_EQ(g1->iKind, 8);
    EXPECT_EQ(g1->iValueCount, 9);
    EXPECT_EQ(g1->iValuesAt, 9u);   // after the three 3-word headers
    EXPECT_EQ(g1->iPairsAt, 11u);   // after the two value words
    EXPECT_EQ(g2->iKind, 2);
    EXPECT_EQ(g2->iValueCount, 0);
    const uint32_t* items = static_cast<const uint32_t*>(l.iData);
    EXPECT_EQ(items[9], 0x87654321u);
    EXPECT_EQ(items[10], 0x9u);
    for (int32_t v = 0; v < 9; ++v) EXPECT_EQ(JunctionGroupValue(l, 1, v), uint32_t(v + 1)) << v;
    EXPECT_EQ(JunctionGroupValue(l, 0, 0), 4u);
    EXPECT_EQ(JunctionGroupValue(l, 0, 1), 9u);
    EXPECT_EQ(JunctionGroupValue(l, 0, 2), 0u);
    ASSERT_EQ(g1->iPairCount, 2);
    EXPECT_EQ(JunctionGroupPair(l, 1, 0)->iCoded, 2u);
    EXPECT_EQ(JunctionGroupPair(l, 1, 0)->iNameId, 77u);
    EXPECT_EQ(JunctionGroupPair(l, 1, 1)->iNameId, 78u);
    EXPECT_EQ(JunctionGroupPair(l, 1, 2), nullptr);
    EXPECT_EQ(JunctionGroupPair(l, 0, 0), nullptr);
    // 12 n + 4 words + 8 pairs bytes: 15 items.
    EXPECT_EQ(r.JunctionPool().Counters().iTailFree, 1024 - 15);

    r.ReleaseLineBuffers(lines[1]);
    r.ReleaseLineBuffers(lines[0]);
    EXPECT_TRUE(PoolsEmpty(r));

    // The other read types read past the blocks to the node tail's end.
    int32_t name = 0;
    EXPECT_EQ(r.GetNodeNameIds(net.Node(7), &name, nullptr), 0);
    EXPECT_EQ(name, 99);
    TRoadID ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    r.ReadLineShape(&ref, net.Node(7), net.Node(2), &points, &count, nullptr);
    EXPECT_EQ(count, 5);
    SysFree(points);
}

TEST(LineTailReadTypes, CorruptJunctionDataIsRefused) {
    // More groups than the scratch area holds.
    TNetworkDesc many = TailNetwork(KJunctions);
    many.iLines[7].back().iJunctionGroups.assign(KJunctionMaxGroups + 1, TJunctionGroupDesc{1, {1}, {}});
    TRoadNetwork net(many);
    CLineReader& r = net.iLinesReader;
    TLineRec lines[KMaxNodeLines];
    EXPECT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadJunctions, lines, KMaxNodeLines), -9000);
    EXPECT_TRUE(PoolsEmpty(r));
    // Reading past them needs no scratch room.
    int32_t name = 0;
    EXPECT_EQ(r.GetNodeNameIds(net.Node(7), &name, nullptr), 0);
    EXPECT_EQ(name, 99);

    // A group count beyond a byte is corrupt also for the readers that skip them.
    TNetworkDesc endless = TailNetwork(KJunctions);
    endless.iLines[7].back().iJunctionGroups.assign(256, TJunctionGroupDesc{1, {}, {}});
    TRoadNetwork endlessNet(endless);
    EXPECT_EQ(endlessNet.iLinesReader.GetNodeNameIds(endlessNet.Node(7), &name, nullptr), -9000);
    EXPECT_EQ(endlessNet.iLinesReader.ReadNodeLinesWithShape(endlessNet.Node(7), nullptr, nullptr, ELineReadShapes,
                                                             lines, KMaxNodeLines),
              -9000);

    // A kind that does not fit its header byte is corrupt for every reader.
    TNetworkDesc wide = TailNetwork(KJunctions);
    wide.iLines[7].back().iJunctionGroups = {TJunctionGroupDesc{300, {1}, {}}};
    TRoadNetwork wideNet(wide);
    EXPECT_EQ(wideNet.iLinesReader.ReadNodeLinesWithShape(wideNet.Node(7), nullptr, nullptr, ELineReadJunctions,
                                                          lines, KMaxNodeLines),
              -9000);
    EXPECT_EQ(wideNet.iLinesReader.GetNodeNameIds(wideNet.Node(7), &name, nullptr), -9000);

    // A line list cut inside the junction blocks: nothing is kept, nothing leaks.
    TRoadNetwork cutNet(TailNetwork(KJunctions));
    const uint64_t end = cutNet.iFiles.iListOffsets[8] / 8;
    std::vector<uint8_t> cut(cutNet.iFiles.iLineFile.begin(),
                             cutNet.iFiles.iLineFile.begin() + int64_t(cutNet.iFiles.iListOffsets[7] / 8 + 6));
    ASSERT_LT(cut.size(), end);
    cutNet.Open(cutNet.iFiles.iNodeFile, cut);
    EXPECT_EQ(cutNet.iLinesReader.ReadNodeLinesWithShape(cutNet.Node(7), nullptr, nullptr, ELineReadJunctions, lines,
                                                         KMaxNodeLines),
              -9000);
    EXPECT_TRUE(PoolsEmpty(cutNet.iLinesReader));

    // The public decoder on a reader with too little data.
    const uint8_t bytes[1] = {0xFF};
    TBitReader reader(bytes, 0);
    TLineRec one[1];
    EXPECT_EQ(net.iLinesReader.DecodeJunctionGroups(1, one, reader), -9000);
}

TEST(LineTailReadTypes, RegionIndexOfTheNodeTail) {
    TRoadNetwork net(TailNetwork(KRegions | KPointAttrs));
    CLineReader& r = net.iLinesReader;
    // Node 7 lies in a mixed block and carries its region in the tail.
    EXPECT_EQ(net.Node(7).iRegionMark, 1);
    EXPECT_EQ(r.GetNodeRegionIndex(net.Node(7)), 11u);
    EXPECT_EQ(r.GetNodeRegionIndex(net.Node(6)), 0xFFFFu);
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadRegion, lines, KMaxNodeLines), 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lines[0].iData), 11u);
    EXPECT_EQ(lines[1].iData, nullptr);
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(6), nullptr, nullptr, ELineReadRegion, lines, KMaxNodeLines), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lines[0].iData), 0xFFFFu);
    // The shapes after the region index still read.
    TLineRec shapes[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLinesWithShape(net.Node(7), nullptr, nullptr, ELineReadShapes, shapes, KMaxNodeLines), 2);
    EXPECT_EQ(shapes[0].iCount, 3);
    r.ReleaseLineBuffers(shapes[0]);

    // Without regions the map has no region index.
    TRoadNetwork plain(TailNetwork(0));
    EXPECT_EQ(plain.iLinesReader.GetNodeRegionIndex(plain.Node(7)), 0xFFFFu);
}

TEST(LineTailReadTypes, RoadReferencesFromLineRecords) {
    TRoadNetwork net(TailNetwork(0));
    CLineReader& r = net.iLinesReader;
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(r.ReadNodeLines(net.Node(7), ELineReadPlain, lines, KMaxNodeLines), 2);
    TRoadID id = 0;
    r.MakeRoadIdFromLine(&id, lines[1]);  // 7 -> 6, index 1 at node 7
    EXPECT_EQ(id, MakeRoadID(7, 1));
    r.MakeRoadIdFromLineEnd(&id, lines[1]);  // index 0 at node 6
    EXPECT_EQ(id, MakeRoadID(6, 0));
    TLineRec stray = lines[0];
    stray.iTo = 9;  // 7 and 9 are not joined
    r.MakeRoadIdFromLine(&id, stray);
    EXPECT_EQ(id, KNoRoad);
    r.MakeRoadIdFromLineEnd(&id, stray);
    EXPECT_EQ(id, KNoRoad);
    stray.iFrom = 10;  // not a node
    r.MakeRoadIdFromLine(&id, stray);
    EXPECT_EQ(id, KNoRoad);
}

} // namespace
