// Whether a stored location still matches the open map, and the cache of that
// answer in the location.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "tests/DataCore/Database/WrittenMapFixture.h"
#include "tests/DataCore/MapTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace location_on_map_test {

namespace {

// Nodes 0-3 in a row; 2-1 has the steps (3, 3) twice from node 2; node 3 has
// no lines.
test::TNetworkDesc Network() {
    test::TNetworkDesc desc = test::NodesInARow(4);
    mapwriter::TLineDesc line;
    line.iClass = 3;
    line.iLength = 120;
    line.iNameId = 0;
    test::AddLine(desc, 1, 0, line);
    line.iFlags = 0x40;
    line.iSteps = {{3, 3}, {3, 3}};
    test::AddLine(desc, 2, 1, line);
    return desc;
}

class LocationOnMap : public test::TWrittenMapTest {
protected:
    LocationOnMap() : TWrittenMapTest(Network()) {}
    void SetUp() override {
        test::TNamedMapDesc map;
        map.iNames = test::PlainNames({"high street"});
        OpenMap(map);
    }

    // A point on the line 2-1, stored at its higher end.
    TLocation OnLine(const TPoint& aPoint) {
        TLocation loc;
        loc.iKind = ELocationOnLine;
        loc.iPoint = aPoint;
        loc.SetNode(Node(2));
        loc.SetSecondNode(Node(1));
        EXPECT_EQ(iData.ReadLineToNode(&loc.iLine, loc.iNode, 1, ELineReadPlain), 0);
        return loc;
    }
};

TEST_F(LocationOnMap, KindsNodesLinesAndShapes) {
    const TPoint n2(741200, 4373100);
    TLocation loc;
    loc.SetPosition(TPoint(741000, 4373000), 0, nullptr);
    EXPECT_EQ(iData.IsLocationOnMap(loc), 1);
    loc.SetPosition(TPoint(10, 10), 0, nullptr);  // outside the map
    EXPECT_EQ(iData.IsLocationOnMap(loc), 0);

    // A node: the stored record must be the node as it is read now.
    TLocation node;
    node.iKind = ELocationNode;
    node.iPoint = TPoint(741000, 4373000);
    node.SetNode(Node(0));
    EXPECT_EQ(iData.IsLocationOnMap(node), 1);
    node.iCityId = 2;  // the map has two cities
    EXPECT_EQ(iData.IsLocationOnMap(node), 0);
    node.iCityId = 1;
    node.iNode.iX += 1;
    EXPECT_EQ(iData.IsLocationOnMap(node), 0);
    node.SetNode(Node(0));
    node.iNode.iId = 4;  // not a node of the map
    EXPECT_EQ(iData.IsLocationOnMap(node), 0);
    node.SetNode(Node(3));
    node.iKind = ELocationAddressPoint;
    EXPECT_EQ(iData.IsLocationOnMap(node), 1);

    // A point on a line lies on the line's shape.
    TLocation on = OnLine(TPoint(n2.x + 3, n2.y + 3));
    EXPECT_EQ(iData.IsLocationOnMap(on), 1);
    on.iSegment = 1;
    EXPECT_EQ(iData.IsLocationOnMap(on), 1);
    on.iSegment = 4;  // the shape has four points
    EXPECT_EQ(iData.IsLocationOnMap(on), 0);
    TLocation off = OnLine(TPoint(n2.x + 3, n2.y - 20));
    EXPECT_EQ(iData.IsLocationOnMap(off), 0);
    TLocation near = OnLine(TPoint(n2.x + 6, n2.y + 3));  // 3 units beside the shape
    EXPECT_EQ(iData.IsLocationOnMap(near), 1);
    // Ends that are not joined, or in the wrong order.
    TLocation swapped = OnLine(TPoint(n2.x + 3, n2.y + 3));
    swapped.SetSecondNode(Node(3));
    swapped.iLine.iTo = 3;
    EXPECT_EQ(iData.IsLocationOnMap(swapped), 0);

    // A stored line that differs only in other fields is refreshed.
    TLocation stale = OnLine(TPoint(n2.x + 3, n2.y + 3));
    stale.iLine.iSpeed[0] = 99;
    EXPECT_EQ(iData.IsLocationOnMap(stale), 1);
    EXPECT_EQ(stale.iLine.iSpeed[0], on.iLine.iSpeed[0]);
    stale.iLine.iLength = 7;  // a different length: another line
    EXPECT_EQ(iData.IsLocationOnMap(stale), 0);

    // A whole street: its line from the stored from-node to the second node.
    TLocation street;
    street.iKind = ELocationStreet;
    street.iPoint = TPoint(741050, 4373025);
    street.SetNode(Node(1));
    street.SetSecondNode(Node(0));
    ASSERT_EQ(iData.ReadLineToNode(&street.iLine, street.iNode, 0, ELineReadPlain), 0);
    EXPECT_EQ(iData.IsLocationOnMap(street), 1);
    street.iLine.iTo = 2;
    EXPECT_EQ(iData.IsLocationOnMap(street), 0);
}

TEST_F(LocationOnMap, TheLocationKeepsItsAnswer) {
    TLocation loc;
    loc.SetPosition(TPoint(10, 10), 0, nullptr);
    EXPECT_EQ(loc.IsValidOnMap(iData), 0);
    EXPECT_EQ(loc.iOnMap, 0);  // not kept: asked again
    loc.iPoint = TPoint(741000, 4373000);
    EXPECT_EQ(loc.IsValidOnMap(iData), 1);
    EXPECT_EQ(loc.iOnMap, 1);
    loc.iPoint = TPoint(10, 10);
    EXPECT_EQ(loc.IsValidOnMap(iData), 1);  // kept until reset
    const TLocation copy = loc;
    EXPECT_EQ(copy.iOnMap, 1);
    loc.SetPosition(TPoint(10, 10), 0, nullptr);
    EXPECT_EQ(loc.IsValidOnMap(iData), 0);
}

} // namespace

}  // namespace location_on_map_test
