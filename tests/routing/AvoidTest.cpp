/*
 * Checks which roads an avoid list holds as entries and areas are added, looked up and removed,
 * first on a four-node graph kept in memory, then on a list that an opening map sets up. A road id
 * packs a node and the index of a line at it, and the graph turns one into the far node and back,
 * so a road's opposite direction can be found. Entries go by two numbers: an id that stays with
 * the entry, and an index that moves down when an earlier entry is removed. Allocation failures
 * are forced both on the list alone and during a map's opening.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/active/Errors.h"
#include "routing/Avoid.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"

namespace {

// A road graph drawn as node positions and lines; the index of a line at a
// node is its place in that node's list. It is no open map, so the list
// collects no roads for its areas.
//
//   0 --- 1 --- 2
//         |
//         3
class TGraph : public MRoadGraph {
public:
    TGraph() {
        // The order of these calls fixes the line indices: node 1 ends up with the list 0, 2, 3,
        // so Road(1, 1) leads to 2 and Road(1, 2) to 3. Reordering them changes which roads the
        // tests below name.
        Link(0, 1);
        Link(1, 2);
        Link(1, 3);
        iPositions = {{0, {0, 0}}, {1, {100, 0}}, {2, {200, 0}}, {3, {100, 100}}};
    }
    // The low 28 bits give the node and the top four the index in its list: 0x20000001 is index 2
    // at node 1, which leads to node 3.
    int32_t GetRoadEndNode(const TRoadID* aRoad) override {
        const int32_t node = int32_t(*aRoad & 0x0FFFFFFF);
        const int32_t index = int32_t(*aRoad >> 28);
        auto it = iLines.find(node);
        // Roads of undrawn nodes or past the end of a list answer -1 here.
        // BufferGrowsAndShrinksInSteps depends on that for its 300 made-up roads.
        if (it == iLines.end() || index >= int32_t(it->second.size())) return -1;
        return it->second[size_t(index)];
    }
    // The inverse of GetRoadEndNode: from node 1 to node 3 it gives 2. With -1 for nodes that no
    // line joins, a path such as 0, 3 can be refused.
    int32_t FindLineIndexAtNode(int32_t aNode, int32_t aFar) override {
        auto it = iLines.find(aNode);
        if (it == iLines.end()) return -1;
        for (size_t i = 0; i < it->second.size(); ++i)
            if (it->second[i] == aFar) return int32_t(i);
        return -1;
    }
    // Fills in just the id and the position; the record's other fields keep what the caller had in
    // them. An unknown node leaves the record untouched.
    TNodeRec* ReadNode(int32_t aNode, TNodeRec* aOut) override {
        auto it = iPositions.find(aNode);
        if (it == iPositions.end()) return nullptr;
        aOut->iId = aNode;
        aOut->iX = it->second.x;
        aOut->iY = it->second.y;
        return aOut;
    }
    // Nothing is masked, so the node has to stay below 2^28 and the index below 16, or the two
    // parts run into each other.
    static TRoadID Road(int32_t aNode, int32_t aIndex) { return TRoadID(uint32_t(aNode) | uint32_t(aIndex) << 28); }

    // What the list does not ask of a graph without a map.
    bool IsOpen() const override { return false; }
    uint32_t NodeCount() const override { return uint32_t(iPositions.size()); }
    int32_t MaxNodeLevel() const override { return -1; }
    int32_t MapKind() const override { return 1; }
    int32_t IsEuropeMap() const override { return 1; }
    int32_t IsNorthAmericanMap() const override { return 0; }
    int32_t IsTaiwanMap() const override { return 0; }
    int32_t MapVersion() const override { return 780; }
    TRect MapBounds() const override { return TRect(); }
    int32_t IsLeftHandTraffic(const TPoint&) const override { return 0; }
    // Reading lines fails with an error instead of giving an empty list, so a caller cannot take
    // this graph for a map without lines.
    int32_t ReadNodeLines(const TNodeRec&, uint32_t, TLineRec*, int32_t) override { return KErrMapRead; }
    uint32_t GetLineFlags(TLineRec& aLine) override { return aLine.iFlags; }
    void ReleaseLineBuffers(TLineRec&) override {}
    int32_t AlongLineDistance(const TPoint&, int32_t, int32_t, int32_t) override { return -1; }
    uint8_t GetLineSpeed(TLineRec&, const MRouteSpeedSettings*, int32_t, int32_t) override { return 50; }
    int32_t GetLineTravelTime(int32_t, const MRouteSpeedSettings*, TLineRec&) override { return 0; }
    CLineSpeedSettings& LineSpeedSettings() override { return iSpeeds; }
    CAreaResolver* NewAreaResolver() override { return nullptr; }
    int32_t BeginAreaScan(const TRect&, int32_t, int32_t, CAreaResolver&) override { return KErrMapRead; }
    int32_t BeginNodeScan(const TRect&, int32_t, int32_t, CAreaResolver&) override { return KErrMapRead; }
    TNodeRec* NextNodeInArea(CAreaResolver&) override { return nullptr; }
    TLineRec* NextLineInArea(int32_t*, CAreaResolver&, int32_t) override { return nullptr; }
    CMemBlockPool* BlockPool() const override { return nullptr; }
    void ShrinkCaches() override {}
    int32_t IsConnectorLine(const TLineRec&) override { return 0; }

private:
    void Link(int32_t a, int32_t b) {
        iLines[a].push_back(b);
        iLines[b].push_back(a);
    }
    std::map<int32_t, std::vector<int32_t>> iLines;
    std::map<int32_t, TPoint> iPositions;
    CLineSpeedSettings iSpeeds;
};

class Avoid : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(iAvoid.Init(nullptr), 0);
        iAvoid.SetRoadGraph(&iGraph);
    }
    // Declared before the list that points to it, so the graph is destroyed after the list.
    TGraph iGraph;
    CAvoid iAvoid;
};

TEST_F(Avoid, RoadsAreStoredInBothDirectionsOnce) {
    // The same road twice: Road(0, 0) is 0 and its opposite, Road(1, 0), is 1, so the entry holds
    // 1, 0 and not four roads.
    const TRoadID roads[] = {TGraph::Road(0, 0), TGraph::Road(0, 0)};
    const uint16_t id = iAvoid.AddRoads(roads, 2, 0, 2);
    EXPECT_EQ(id, 0);
    uint16_t count = 0;
    uint8_t kind = 0;
    const TRoadID* stored = iAvoid.GetEntry(0, nullptr, nullptr, &kind, &count);
    ASSERT_EQ(count, 2);  // 0 -> 1 and 1 -> 0, once each
    EXPECT_EQ(kind, 2);
    EXPECT_GT(uint32_t(stored[0]), uint32_t(stored[1]));  // descending
    EXPECT_TRUE(iAvoid.IsAvoided(0, 1, 0));
    EXPECT_TRUE(iAvoid.IsAvoided(1, 0, 0));
    EXPECT_FALSE(iAvoid.IsAvoided(1, 2, 0));
}

TEST_F(Avoid, SpecialIdsAddNothingButUseAnId) {
    const TRoadID roads[] = {TRoadID(0xF0000001u), TRoadID(0xFFFFFFFFu)};
    EXPECT_EQ(iAvoid.AddRoads(roads, 2, 0, 2), 0xFFFF);
    EXPECT_EQ(iAvoid.EntryCount(), 0);
    // The refused call still used up id 0.
    EXPECT_EQ(iAvoid.NextEntryId(), 1);
}

TEST_F(Avoid, OneWayNodePath) {
    const int32_t path[] = {0, 1, 2};
    const int32_t id = iAvoid.AddNodePath(path, 3, 0, 1, 1);
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(iAvoid.IsAvoided(0, 1, 0));
    EXPECT_TRUE(iAvoid.IsAvoided(1, 2, 0));
    EXPECT_FALSE(iAvoid.IsAvoided(1, 0, 0));
    EXPECT_FALSE(iAvoid.IsAvoided(2, 1, 0));
    const int32_t both[] = {1, 3};
    EXPECT_EQ(iAvoid.AddNodePath(both, 2, 0, 2, 0), 1);
    EXPECT_TRUE(iAvoid.IsAvoided(3, 1, 0));
    // The graph answers -1 for this pair, and the whole path is refused.
    const int32_t none[] = {0, 3};  // no line between them
    EXPECT_EQ(iAvoid.AddNodePath(none, 2, 0, 2, 0), -1);
}

TEST_F(Avoid, RemovingKeepsTheOtherRunsReachable) {
    const TRoadID a[] = {TGraph::Road(0, 0)};
    const TRoadID b[] = {TGraph::Road(1, 1)};
    const TRoadID c[] = {TGraph::Road(1, 2)};
    const uint16_t first = iAvoid.AddRoads(a, 1, 0, 1);
    const uint16_t middle = iAvoid.AddRoads(b, 1, 0, 2);
    const uint16_t last = iAvoid.AddRoads(c, 1, 1, 4);
    ASSERT_EQ(iAvoid.RoadCount(), 6);
    EXPECT_EQ(iAvoid.Remove(middle), 1);
    EXPECT_EQ(iAvoid.Remove(middle), 0);
    EXPECT_EQ(iAvoid.RoadCount(), 4);
    int32_t position = -1;
    // Entries are named by index here, and the removal moved the last entry from index 2 to 1. The
    // position counts through the buffer shared by all entries: the first entry holds 0 and 1, so
    // this one starts at 2.
    EXPECT_EQ(iAvoid.FindRoadInEntry(TGraph::Road(1, 2), 1, &position), 1);
    EXPECT_EQ(position, 2);  // the higher id comes first
    EXPECT_EQ(iAvoid.FindRoadInEntry(TGraph::Road(0, 0), 0, &position), 1);
    EXPECT_EQ(iAvoid.FindRoadInEntry(-1, 0, &position), 0);
    EXPECT_FALSE(iAvoid.IsAvoided(1, 2, 0));
    EXPECT_TRUE(iAvoid.IsAvoided(3, 1, 0));

    // Kind 1 with flag 0 from the first entry on: only the first goes.
    EXPECT_EQ(iAvoid.RemoveFrom(first), 1);
    EXPECT_EQ(iAvoid.EntryCount(), 1);
    EXPECT_TRUE(iAvoid.IsAvoided(1, 3, 0));
    EXPECT_FALSE(iAvoid.IsAvoided(0, 1, 0));
    EXPECT_EQ(iAvoid.RemoveFrom(first), 0);

    // Gets id 3 although just one entry is left: ids of removed entries are not handed out again
    // here.
    iAvoid.AddRoads(a, 1, 0, 2);
    // The first argument matches the third one of AddRoads, and -1 matches anything, so the entry
    // added with 1 goes and the new one moves to index 0.
    EXPECT_EQ(iAvoid.RemoveByKind(1, -1), 1);  // the traffic entry
    EXPECT_EQ(iAvoid.EntryCount(), 1);
    uint16_t count = 0, id = 0;
    const TRoadID* roads = iAvoid.GetEntry(0, &id, nullptr, nullptr, &count);
    EXPECT_EQ(id, last + 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(roads, iAvoid.GetEntry(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(iAvoid.IsAvoided(0, 1, 0));
    EXPECT_EQ(iAvoid.RemoveByKind(-1, -1), 1);
    EXPECT_EQ(iAvoid.RoadCount(), 0);
}

TEST_F(Avoid, BufferGrowsAndShrinksInSteps) {
    std::vector<TRoadID> roads;
    // None of these nodes is in the graph, so no opposite directions are found and 300 roads are
    // stored, not 600. That is past 256 and within 512.
    for (int32_t node = 10; node < 310; ++node) roads.push_back(TGraph::Road(node, 0));
    const uint16_t id = iAvoid.AddRoads(roads.data(), int32_t(roads.size()), 0, 2);
    EXPECT_EQ(iAvoid.RoadCount(), 300);
    EXPECT_EQ(iAvoid.RoadCapacity(), 512);
    iAvoid.Remove(id);
    EXPECT_EQ(iAvoid.RoadCapacity(), 256);
}

TEST_F(Avoid, AreasByRectangleAndPolygon) {
    EXPECT_EQ(iAvoid.AddRectangle(TRect(190, -10, 210, 10)), 1);
    EXPECT_TRUE(iAvoid.IsAvoided(2, 1, 0));   // node 2 lies in the rectangle
    // One end inside is enough: node 1 at (100, 0) lies outside the rectangle.
    EXPECT_TRUE(iAvoid.IsAvoided(1, 2, 0));
    EXPECT_FALSE(iAvoid.IsAvoided(0, 1, 0));
    EXPECT_EQ(iAvoid.AddRectangle(TRect(0, 0, 100, 0)), 1);  // empty: south equals north
    EXPECT_FALSE(iAvoid.IsAvoided(0, 1, 0));
    iAvoid.RemoveArea(TRect(190, -10, 210, 10));
    // The empty rectangle is still counted as an area, though it avoids nothing.
    EXPECT_EQ(iAvoid.AreaCount(), 1);
    EXPECT_FALSE(iAvoid.IsAvoided(2, 1, 0));
    // Null removes every area, the empty one included, so the octagon below gets index 0 and all
    // 32 places are free.
    iAvoid.RemoveAreas(nullptr);

    // The octagon's rectangle holds node 3's corner region, the octagon does not.
    const TPoint octagon[8] = {{80, -20}, {120, -20}, {140, 0}, {140, 20}, {120, 40}, {80, 40}, {60, 20}, {60, 0}};
    EXPECT_EQ(iAvoid.AddArea(octagon), 1);
    EXPECT_TRUE(iAvoid.IsAvoided(0, 1, 0));   // node 1 lies inside
    EXPECT_FALSE(iAvoid.IsAvoided(2, 2, 0));  // no such line
    TRect rect;
    int32_t points = 0;
    ASSERT_NE(iAvoid.GetArea(0, &rect, &points), nullptr);
    EXPECT_EQ(points, 8);
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.bottom, 40);
    // Equal areas are not merged; each copy takes a place until 32 are used.
    for (int32_t i = 1; i < 32; ++i) EXPECT_EQ(iAvoid.AddArea(octagon), 1);
    EXPECT_EQ(iAvoid.AddArea(octagon), 0);  // the 33rd
    // Overlaps the octagon's bounding rectangle from (60, 30) to (70, 40), but meets the octagon
    // itself only on its slanted edge, at (70, 30). The bounding rectangle therefore decides, and
    // the answer is 1 although 32 areas go.
    const TRect near(50, 30, 70, 50);
    EXPECT_EQ(iAvoid.RemoveAreas(&near), 1);
    EXPECT_EQ(iAvoid.AreaCount(), 0);
    EXPECT_FALSE(iAvoid.IsAvoided(0, 1, 0));
}

TEST(AvoidInit, OutOfMemoryFreesBoth) {
    CAvoid avoid;
    {
        // The failure ends with this block, so AddRoads below is refused for want of buffers and
        // not by another failed allocation.
        test::ScopedAllocFailure failure(2);
        EXPECT_EQ(avoid.Init(nullptr), -4);
    }
    EXPECT_EQ(avoid.EntryCapacity(), 0);
    EXPECT_EQ(avoid.RoadCapacity(), 0);
    const TRoadID road = 5;
    EXPECT_EQ(avoid.AddRoads(&road, 1, 0, 2), 0xFFFF);
}

class AvoidOnOpen : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    // Declared ahead of the pool, so the 64 MiB set here are in force from the pool's construction
    // until after its destruction.
    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
};

TEST_F(AvoidOnOpen, AvoidListSetUpOnOpen) {
    CAvoid avoid;
    CData data(&avoid, &iPool, nullptr, 0);
    test::TMapFolder folder(iRoot, "avoid");
    folder.Write(test::SmallMapDesc(780));
    // Handing the list to the map's constructor allocates nothing in it; the buffers come with
    // Open.
    EXPECT_EQ(avoid.EntryCapacity(), 0);
    ASSERT_EQ(data.Open(folder.Path(), 300, 0, 0, Tbuf<8>("")), 0);
    EXPECT_EQ(avoid.Map(), &data);
    EXPECT_EQ(avoid.EntryCapacity(), 128);
    EXPECT_EQ(avoid.RoadCapacity(), 256);
    EXPECT_EQ(avoid.NextEntryId(), 0);
}

TEST_F(AvoidOnOpen, OutOfMemoryWhileOpening) {
    test::TMapFolder folder(iRoot, "memory");
    folder.Write(test::SmallMapDesc(780));
    const int32_t failures = test::ForEachAllocationFailure([&] {
        // A new list and map for each attempt, so nothing left by one failed opening reaches the
        // next. The folder is written once, outside the attempts.
        CAvoid avoid;
        CData data(&avoid, &iPool, nullptr, 0);
        const int32_t result = data.Open(folder.Path(), 300, 0, 0, Tbuf<8>(""));
        EXPECT_TRUE(result == 0 || result == KErrNoMemory || result == KErrMapRead) << ErrorName(result);
        if (result != 0) {
            EXPECT_EQ(data.OpenFileCount(), 0);
        }
        return result != 0;
    }, 400);
    // Without this the test would also pass if no forced failure ever reached the opening.
    EXPECT_GT(failures, 0);
}

} // namespace
