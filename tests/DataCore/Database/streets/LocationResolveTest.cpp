// Locations filled from a drawn map: taps snapped to nodes and lines, road
// references, line and street middles, street locations, the street name at a
// point, the place of a location in a list of roads, and the checks of
// stored locations against the open map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace location_resolve_test {

namespace {

// 100 m a column: High Street a-b 400 m, b-c 800 m, Church Road b-d 200 m;
// the unnamed dead end e-f.
const char* const KGrid = R"(
 a---b-------c
     |
     |
     d

 e---f
)";

const char* const KWays =
    "abc residential name=High Street\n"
    "bd residential name=Church Road\n"
    "ef residential\n";

// A point aEast and aNorth metres from a node (north is up the grid).
TPoint Offset(const TNodeRec& aNode, int32_t aEast, int32_t aNorth) {
    const int32_t dx = MetresToLongitude(aEast, aNode.iY);
    const int32_t dy = int32_t(std::lround(aNorth * 100000.0 / 111195.0));
    return TPoint(aNode.iX + dx, aNode.iY + dy);
}

TPoint At(const TNodeRec& aNode) { return TPoint(aNode.iX, aNode.iY); }

class ResolvingLocations : public testing::Test {
protected:
    static void SetUpTestSuite() { iMap = new test::TFixtureMapData(KGrid, KWays); }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(iMap->IsOpen()) << iMap->Error(); }
    CData& Data() { return iMap->Data(); }
    TNodeRec Node(char aLetter) { return iMap->Node(aLetter); }
    int32_t Id(char aLetter) { return iMap->NodeId(aLetter); }
    // The pair of letters of a location's line, higher node first.
    bool OnLine(const TLocation& aLocation, char aA, char aB) {
        const int32_t high = std::max(Id(aA), Id(aB)), low = std::min(Id(aA), Id(aB));
        return aLocation.iNode.iId == high && aLocation.iSecondNode.iId == low && aLocation.iLine.iFrom == high &&
               aLocation.iLine.iTo == low;
    }

    static test::TFixtureMapData* iMap;
};

test::TFixtureMapData* ResolvingLocations::iMap = nullptr;

TEST_F(ResolvingLocations, TapsSnapToNodesNearbyAndToLinesFartherOut) {
    struct TCase {
        const char* iWhat;
        char iNear;
        int32_t iEast, iNorth;
        int32_t iKind;  // 1 node, 3 line, 0 nothing
        char iNode;     // the node, or one end of the line with iOther
        char iOther;
    };
    const TCase cases[] = {
        {"2 m from the junction", 'b', 0, 2, ELocationNode, 'b', 0},
        {"2 m beyond a dead end", 'a', -2, 0, ELocationNode, 'a', 0},
        {"3 m from the junction, at the limit", 'b', 0, 3, ELocationNode, 'b', 0},
        {"10 m from the junction and 4 m from the line", 'b', 10, 4, ELocationOnLine, 'b', 'c'},
        {"on the line half way", 'b', 400, 0, ELocationOnLine, 'b', 'c'},
        {"beside the side street", 'd', 5, 60, ELocationOnLine, 'b', 'd'},
        {"3 km from every road", 'a', 0, 3000, ELocationPosition, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        const TPoint p = Offset(Node(c.iNear), c.iEast, c.iNorth);
        TLocation location;
        const Tbuf<16> title("tap");
        const int32_t snapped = Data().SnapLocationToRoad(location, p, 5, &title, 0, 0);
        EXPECT_EQ(snapped, c.iKind == ELocationPosition ? 0 : 1);
        EXPECT_EQ(location.iKind, c.iKind);
        EXPECT_EQ(location.iEntered, p);
        EXPECT_EQ(location.iOrigin, 5);
        if (c.iKind == ELocationNode) {
            EXPECT_EQ(location.iNode.iId, Id(c.iNode));
            EXPECT_EQ(location.iPoint, At(Node(c.iNode)));
            EXPECT_EQ(location.iSecondNode.iId, -1);
            EXPECT_EQ(location.iLine.iFrom, -1);
            EXPECT_EQ(location.iSegment, -1);
            EXPECT_EQ(test::Utf8(location.iTitle), "tap");
        } else if (c.iKind == ELocationOnLine) {
            EXPECT_TRUE(OnLine(location, c.iNode, c.iOther));
            // The map point is the point of the line nearest the tap.
            EXPECT_NEAR(MapDistance(p, location.iPoint), std::abs(c.iNode == 'b' && c.iOther == 'c' ? c.iNorth : c.iEast),
                        1);
            EXPECT_EQ(Data().IsLocationOnMap(location), 1);
            EXPECT_EQ(test::Utf8(location.iName), c.iOther == 'c' ? "High Street" : "Church Road");
            EXPECT_EQ(test::Utf8(location.iTitle), "tap");
        } else {
            EXPECT_EQ(location.iPoint, p);
        }
    }
}

TEST_F(ResolvingLocations, RoadReferencesAndLinesBetweenNodes) {
    const TNodeRec b = Node('b'), c = Node('c');
    const int32_t atB = Data().FindLineIndexAtNode(Id('b'), Id('c'));
    ASSERT_GE(atB, 0);
    const TPoint middle = Offset(b, 400, 5);
    TLocation location;
    // The line from either end comes out from its higher-numbered end.
    const TRoadID line = MakeRoadID(Id('b'), atB);
    EXPECT_EQ(Data().SetLocationOnRoad(location, middle, 3, &line, 1), 0);
    EXPECT_EQ(location.iKind, ELocationOnLine);
    EXPECT_TRUE(OnLine(location, 'b', 'c'));
    EXPECT_EQ(test::Utf8(location.iName), "High Street");
    EXPECT_EQ(Data().IsLocationOnMap(location), 1);
    // Within 3 m of an end it becomes that node.
    EXPECT_EQ(Data().SetLocationOnRoad(location, Offset(c, 0, 2), 3, &line, 1), 0);
    EXPECT_EQ(location.iKind, ELocationNode);
    EXPECT_EQ(location.iNode.iId, Id('c'));
    EXPECT_EQ(Data().SetLocationOnRoad(location, Offset(c, 0, 2), 3, &line, 0), 0);
    EXPECT_EQ(location.iKind, ELocationOnLine);
    // Index 15 names the node itself.
    const TRoadID node = MakeRoadID(Id('b'), 15);
    EXPECT_EQ(Data().SetLocationOnRoad(location, middle, 3, &node, 0), 0);
    EXPECT_EQ(location.iKind, ELocationNode);
    EXPECT_EQ(location.iPoint, At(b));
    EXPECT_EQ(Data().SetLocationOnRoad(location, middle, 3, &KNoRoad, 0), -1);
    const TRoadID missing = MakeRoadID(1 << 20, 0);
    EXPECT_EQ(Data().SetLocationOnRoad(location, middle, 3, &missing, 0), -9000);
    EXPECT_EQ(location.iKind, ELocationPosition);

    // Between two nodes: the distance to the line and the direction asked.
    EXPECT_NEAR(Data().SetLocationOnLineBetween(middle, Id('b'), Id('c'), location), 5, 1);
    EXPECT_EQ(location.iDirection, Id('b') < Id('c') ? -1 : 1);
    EXPECT_TRUE(OnLine(location, 'b', 'c'));
    EXPECT_EQ(location.iOrigin, 9);
    EXPECT_EQ(Data().SetLocationOnLineBetween(middle, Id('a'), Id('c'), location), -9000);  // not joined

    // Middles: of the line, and of the street a-c (600 m from a: 200 m into b-c).
    ASSERT_EQ(Data().SetLocationAtLineMiddle(location, Id('c'), Id('b')), 0);
    EXPECT_EQ(location.iKind, ELocationOnLineByAddress);
    EXPECT_NEAR(MapDistance(location.iPoint, At(b)), 400, 2);
    TLocation street;
    ASSERT_EQ(Data().SetLocationOnRoad(street, Offset(Node('a'), 100, 0), 3, &line, 0), 0);
    street.iHouseNumber.iText.CopyZ("7");
    ASSERT_EQ(Data().MoveLocationToLineMiddle(street), 0);
    EXPECT_FALSE(street.HasHouseNumber());
    EXPECT_NEAR(MapDistance(street.iPoint, At(b)), 400, 2);
    ASSERT_EQ(Data().MoveLocationToStreetMiddle(street), 0);
    EXPECT_EQ(street.iKind, ELocationOnLineByAddress);
    EXPECT_TRUE(OnLine(street, 'b', 'c'));
    EXPECT_NEAR(MapDistance(street.iPoint, At(b)), 200, 3);
    EXPECT_EQ(street.iBounds.left, std::min(Node('a').iX, c.iX));
    EXPECT_EQ(street.iBounds.right, std::max(Node('a').iX, c.iX));
}

TEST_F(ResolvingLocations, StreetLocationsAndNamesAtPoints) {
    // A dead end's node becomes a point on its only line, at the node.
    TLocation location;
    ASSERT_EQ(Data().SnapLocationToRoad(location, At(Node('a')), 0, nullptr, 0, 0), 1);
    ASSERT_EQ(location.iKind, ELocationNode);
    EXPECT_EQ(Data().ConvertLocationToStreet(location), 1);
    EXPECT_EQ(location.iKind, ELocationOnLine);
    EXPECT_TRUE(OnLine(location, 'a', 'b'));
    EXPECT_EQ(location.iPoint, At(Node('a')));
    EXPECT_EQ(test::Utf8(location.iName), "High Street");
    EXPECT_EQ(test::Utf8(location.iTitle), "High Street");
    EXPECT_EQ(Data().IsLocationOnMap(location), 1);
    // On a line, the crossing part of the name goes.
    location.iName.CopyZ("High Street - Church Road");
    EXPECT_EQ(Data().ConvertLocationToStreet(location), 1);
    EXPECT_EQ(test::Utf8(location.iName), "High Street");
    TLocation empty;
    EXPECT_EQ(Data().ConvertLocationToStreet(empty), 0);
    // A bare position goes to the nearest named line.
    TLocation position;
    position.SetPosition(Offset(Node('e'), 50, 2), 4, nullptr);
    EXPECT_EQ(Data().ConvertLocationToStreet(position), 1);
    EXPECT_EQ(test::Utf8(position.iName), "Church Road");

    Tbuf<256> name;
    const TPoint p = Offset(Node('b'), 100, 3);
    EXPECT_EQ(Data().StreetNameAtPoint(p, &name, 0, 0), 1);
    EXPECT_EQ(test::Utf8(name), "High Street");
    EXPECT_EQ(Data().StreetNameAtPoint(p, &name, 0, 0), 1);  // remembered
    EXPECT_EQ(test::Utf8(name), "High Street");
    EXPECT_EQ(Data().StreetNameAtPoint(Offset(Node('a'), 0, 3000), &name, 0, 0), 0);
    EXPECT_EQ(name.Length(), 0);
    EXPECT_EQ(Data().StreetNameAtPoint(Offset(Node('a'), 0, 3000), &name, 0, 0), 0);

    // Non-road lines.
    TLocation ferry = location;
    ferry.iLine.iClass = 9;
    EXPECT_EQ(Data().IsLocationOnNonRoadLine(ferry), 1);
    EXPECT_EQ(Data().IsLocationOnNonRoadLine(location), 0);
}

TEST_F(ResolvingLocations, WhereALocationLiesInAListOfRoads) {
    // Roads a, c, b, d as a route's road list (references of their nodes).
    CRoadNodes roads;
    for (char letter : std::string("acbd")) roads.Append(MakeRoadID(Id(letter), 15));
    TLocation onLine;
    const TRoadID line = MakeRoadID(Id('b'), Data().FindLineIndexAtNode(Id('b'), Id('c')));
    ASSERT_EQ(Data().SetLocationOnRoad(onLine, Offset(Node('b'), 300, 0), 0, &line, 0), 0);
    int32_t index = -1;
    EXPECT_EQ(Data().FindLocationInRoads(&index, roads, onLine, 0), 0);  // c, b: the pair reversed
    EXPECT_EQ(index, 1);
    TLocation atB;
    ASSERT_EQ(Data().SnapLocationToRoad(atB, At(Node('b')), 0, nullptr, 0, 0), 1);
    EXPECT_EQ(Data().FindLocationInRoads(&index, roads, atB, 0), 0);
    EXPECT_EQ(index, 2);
    // Not on the roads: the distance to the nearest of their nodes.
    TLocation atE;
    ASSERT_EQ(Data().SnapLocationToRoad(atE, At(Node('e')), 0, nullptr, 0, 0), 1);
    const int32_t toD = MapDistance(At(Node('e')), At(Node('d')));
    ASSERT_LT(toD, MapDistance(At(Node('e')), At(Node('a'))));
    EXPECT_EQ(Data().FindLocationInRoads(&index, roads, atE, 0), toD);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(Data().FindLocationInRoads(&index, roads, atE, 4), INT32_MAX);
}

TEST_F(ResolvingLocations, StoredLocationsStillOnTheMap) {
    // A whole street stays valid while its first node is one of its nodes.
    TLocation street;
    street.iKind = ELocationStreet;
    street.iName.CopyZ("High Street");
    const char high = Id('b') > Id('c') ? 'b' : 'c', low = high == 'b' ? 'c' : 'b';
    street.iNode = Node(high);
    street.iSecondNode = Node(low);
    street.iLine = iMap->Line(high, low);
    street.iPoint = At(street.iNode);
    EXPECT_EQ(Data().IsLocationOnMap(street), 1);
    TLocation elsewhere = street;
    elsewhere.iNode = Node('e');
    EXPECT_EQ(Data().IsLocationOnMap(elsewhere), 0);

    // On a line by the address search: the street's bounds must be the same.
    TLocation byAddress;
    ASSERT_EQ(Data().SetLocationAtLineMiddle(byAddress, Id('b'), Id('c')), 0);
    TLineRec line = byAddress.iLine;
    ASSERT_EQ(Data().CollectStreet(line, nullptr, nullptr, &byAddress.iBounds, KWalkConnectors | KWalkLineMode), 0);
    EXPECT_EQ(Data().IsLocationOnMap(byAddress), 1);
    byAddress.iBounds.left -= 1;
    EXPECT_EQ(Data().IsLocationOnMap(byAddress), 0);

    // A point on a line without its piece of the shape gets the piece of
    // the line's middle; the point itself is still tested.
    TLocation onLine;
    const TRoadID ref = MakeRoadID(Id('b'), Data().FindLineIndexAtNode(Id('b'), Id('c')));
    ASSERT_EQ(Data().SetLocationOnRoad(onLine, Offset(Node('b'), 100, 0), 0, &ref, 0), 0);
    const TPoint point = onLine.iPoint;
    onLine.iSegment = -1;
    EXPECT_EQ(Data().IsLocationOnMap(onLine), 1);
    EXPECT_EQ(onLine.iSegment, 0);
    EXPECT_EQ(onLine.iPoint, point);
    onLine.iSegment = -1;
    onLine.iPoint = Offset(Node('b'), 100, 20);
    EXPECT_EQ(Data().IsLocationOnMap(onLine), 0);

    // A stored street is completed from the place found at its point.
    TLocation stored = street;
    stored.iName.CopyZ("High Street - Church Road");
    TLocation found;
    ASSERT_EQ(Data().SnapLocationToRoad(found, At(Node('b')), 0, nullptr, 0, 0), 1);
    ASSERT_EQ(Data().CompleteStreetLocation(found, stored), 1);
    EXPECT_EQ(found.iKind, ELocationStreet);
    EXPECT_EQ(found.iNode.iId, Id('b'));
    EXPECT_EQ(test::Utf8(found.iName), "High Street - Church Road");
    EXPECT_EQ(Data().IsLocationOnMap(found), 1);
    stored.iName.CopyZ("Mill Lane");
    ASSERT_EQ(Data().SnapLocationToRoad(found, At(Node('b')), 0, nullptr, 0, 0), 1);
    EXPECT_EQ(Data().CompleteStreetLocation(found, stored), 0);
}

} // namespace

}  // namespace location_resolve_test
