// The avoid list's operations that read the map: the roads an area crosses,
// and the tests of lines and nodes against areas and entries, on the
// generated grid map.
#include <gtest/gtest.h>

#include "DataCore/Database/records/Lines.h"
#include "routing/Avoid.h"
#include "tests/DataCore/Database/GridMapFixture.h"

namespace {

class AvoidAreas : public testing::Test {
protected:
    // The list reads the map's road graph once the map has opened.
    void SetUp() override { ASSERT_EQ(iMap.Write(), 0); }
    // The grid line between grid positions (i, j) and its right neighbour.
    const test::TGridLine& LineRightOf(int32_t aI, int32_t aJ) const {
        const TPoint a(iMap.iGeo.iOrigin.x + aI * 60, iMap.iGeo.iOrigin.y + aJ * 60);
        for (const test::TGridLine& line : iMap.iGeo.iLines)
            if (iMap.iGeo.iNodes[size_t(line.iA)] == a && iMap.iGeo.iNodes[size_t(line.iB)].y == a.y) return line;
        return iMap.iGeo.iLines.front();
    }
    TLineRec Record(int32_t aFrom, int32_t aTo) {
        TNodeRec node;
        TLineRec line;
        EXPECT_NE(iMap.iData.ReadNode(aFrom, &node), nullptr);
        EXPECT_GE(iMap.iData.ReadLineToNode(&line, node, aTo, ELineReadPlain), 0);
        return line;
    }

    CAvoid iAvoid;
    test::TGridMap iMap{5, 12, &iAvoid};
};

TEST_F(AvoidAreas, AnAreaCollectsTheRoadsThatCrossIt) {
    // A small octagon across the middle of a straight horizontal line, with
    // no node inside.
    const test::TGridLine* straight = nullptr;
    for (int32_t i = 2; i < 9 && !straight; ++i)
        for (int32_t j = 2; j < 9 && !straight; ++j) {
            const test::TGridLine& line = LineRightOf(i, j);
            if (line.iPolyline.size() == 2 && line.iClass != 12) straight = &line;
        }
    ASSERT_NE(straight, nullptr);
    const TPoint mid((straight->iPolyline[0].x + straight->iPolyline[1].x) / 2, straight->iPolyline[0].y);
    const TPoint octagon[8] = {{mid.x - 5, mid.y - 10}, {mid.x + 5, mid.y - 10}, {mid.x + 10, mid.y - 5},
                               {mid.x + 10, mid.y + 5}, {mid.x + 5, mid.y + 10},  {mid.x - 5, mid.y + 10},
                               {mid.x - 10, mid.y + 5}, {mid.x - 10, mid.y - 5}};
    ASSERT_EQ(iAvoid.AddArea(octagon), 1);
    EXPECT_EQ(iAvoid.RoadCount(), 2);  // the line in both directions

    const TLineRec line = Record(straight->iA, straight->iB);
    EXPECT_EQ(iAvoid.IsLineInArea(line, 0), 1);
    EXPECT_EQ(iAvoid.IsAvoided(straight->iA, straight->iB, 0), 1);
    EXPECT_EQ(iAvoid.IsAvoided(straight->iB, straight->iA, 0), 1);
    for (int32_t direction : {-1, 0, 1}) EXPECT_EQ(iAvoid.IsLineAvoided(direction, line, 0), 1) << direction;
    TNodeRec a;
    ASSERT_NE(iMap.iData.ReadNode(straight->iA, &a), nullptr);
    EXPECT_EQ(iAvoid.IsNodeInArea(0, a), 1);  // a node of one of its roads
    EXPECT_EQ(iAvoid.IsNodeInArea(5, a), 0);  // no such area

    // A line elsewhere is neither in the area nor avoided.
    const test::TGridLine& other = LineRightOf(0, 0);
    const TLineRec elsewhere = Record(other.iA, other.iB);
    EXPECT_EQ(iAvoid.IsLineInArea(elsewhere, 0), 0);
    EXPECT_EQ(iAvoid.IsLineAvoided(0, elsewhere, 0), 0);
    TNodeRec far;
    ASSERT_NE(iMap.iData.ReadNode(other.iA, &far), nullptr);
    EXPECT_EQ(iAvoid.IsNodeInArea(0, far), 0);

    // A plain rectangle holding the other line's start.
    const TPoint start = iMap.iGeo.iNodes[size_t(other.iA)];
    ASSERT_EQ(iAvoid.AddRectangle(TRect(start.x - 1, start.y - 1, start.x + 2, start.y + 2)), 1);
    EXPECT_EQ(iAvoid.IsNodeInArea(1, far), 1);
    EXPECT_EQ(iAvoid.IsLineInArea(elsewhere, 1), 1);
}

TEST_F(AvoidAreas, DirectedEntriesAndTheLinesOfANode) {
    // A one-way entry: a -> b avoided, b -> a not.
    const test::TGridLine& line = LineRightOf(3, 3);
    const int32_t path[2] = {line.iA, line.iB};
    ASSERT_GE(iAvoid.AddNodePath(path, 2, 0, 2, 1), 0);
    const TLineRec forward = Record(line.iA, line.iB);
    EXPECT_EQ(iAvoid.IsLineAvoided(1, forward, 0), 1);
    EXPECT_EQ(iAvoid.IsLineAvoided(-1, forward, 0), 0);
    EXPECT_EQ(iAvoid.IsLineAvoided(0, forward, 0), 1);

    // A node whose lines include class bytes above 11 (the lines the test
    // looks at): an entry of all its roads holds them arriving and leaving.
    for (int32_t id = 0; id < int32_t(iMap.iGeo.iNodes.size()); ++id) {
        TNodeRec node;
        ASSERT_NE(iMap.iData.ReadNode(id, &node), nullptr);
        TLineRec lines[KMaxNodeLines];
        const int32_t n = iMap.iData.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        bool high = false;
        for (int32_t k = 0; k < n; ++k) high |= lines[k].iClass > 11;
        if (!high) continue;
        TRoadID roads[KMaxNodeLines];
        for (int32_t k = 0; k < n; ++k) roads[k] = MakeRoadID(id, k);
        const uint16_t entryId = iAvoid.AddRoads(roads, n, 0, 2);
        ASSERT_NE(entryId, 0xFFFF);
        const int32_t entry = iAvoid.EntryCount() - 1;
        EXPECT_EQ(iAvoid.AreNodeLinesInEntry(node, entry, 1, 1), 1);
        EXPECT_EQ(iAvoid.AreNodeLinesInEntry(node, entry, 2, 0), 1);
        EXPECT_EQ(iAvoid.AreNodeLinesInEntry(node, 0, 1, 0), 0);  // the one-way entry holds none of them
        EXPECT_EQ(iAvoid.AreNodeLinesInEntry(node, entry, 0, 0), 0);
        return;
    }
    FAIL() << "no node with such lines";
}

} // namespace
