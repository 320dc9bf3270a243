// The ends of a route on a drawn map (100 m grid): an address found on a
// line stands 100 m into a long last line and half way along a short one
// (the departure 100 m before a long first line's end); the destination's
// side is its own side byte (turned when its line runs against the route)
// or, without one, the side of the last line where it was entered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_ends_test {

namespace {

const char* const KGrid = R"(
      n-m
a---b---c-d
      s-t
)";
const char* const KWays =
    "ab residential name=Long Street\n"
    "bc residential name=Long Street\n"
    "cd residential name=Long Street\n"
    "nm residential\n"
    "st residential\n";

class RouteEnds : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    TPoint At(char aLetter) {
        const TNodeRec node = iMap.Node(aLetter);
        return TPoint(node.iX, node.iY);
    }
    // A builder set up on the route through aLetters with the given ends.
    std::unique_ptr<CRouteInfoBuilder> Prepared(const std::string& aLetters, const TRoutePlace& aDeparture,
                                                const TRoutePlace& aDestination) {
        std::vector<int32_t> nodes;
        for (char c : aLetters) nodes.push_back(iMap.NodeId(c));
        CRouteRoads* roads = RoadsFromNodes(iMap.Data(), nodes.data(), int32_t(nodes.size()));
        EXPECT_NE(roads, nullptr);
        auto builder = std::make_unique<CRouteInfoBuilder>(&iSettings);
        builder->Begin(&iMap.Data());
        EXPECT_EQ(builder->InitFromRoads(aDeparture, nullptr, 0, aDestination, roads, 0, 0, nullptr, 0), 0);
        roads->Release();
        return builder;
    }
    TRoutePlace OnLine(TRoutePlace::EKind aKind, char aA, char aB, const TPoint& aPoint) {
        TRoutePlace p;
        p.iKind = aKind;
        p.iNode = iMap.NodeId(aA);
        p.iSecondNode = iMap.NodeId(aB);
        p.iPoint = p.iEntered = aPoint;
        p.iShapeIndex = 0;
        return p;
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    CRouteSettings iSettings{&iMap.Data()};
};

TEST_F(RouteEnds, AnAddressOnALineStandsWellInsideIt) {
    TRoutePlace node;
    node.iKind = TRoutePlace::ENode;
    struct TCase {
        const char* iRoute;
        bool iAtDestination;
        char iFrom;            // the point lies this far from this node
        int32_t iMetres;
    } const cases[] = {
        {"abc", true, 'b', 100},   // 400 m last line
        {"abcd", true, 'c', 100},  // 200 m last line: half way
        {"bcd", false, 'c', 100},  // 400 m first line: 100 m before its end
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.iRoute);
        const std::string r = t.iRoute;
        const char a = t.iAtDestination ? r[r.size() - 2] : r[0], b = t.iAtDestination ? r.back() : r[1];
        const TRoutePlace address = OnLine(TRoutePlace::EAddressOnLine, a, b, At(b));
        auto builder = t.iAtDestination ? Prepared(r, node, address) : Prepared(r, address, node);
        const TPoint got = t.iAtDestination ? builder->DestinationPointOnRoad() : builder->DeparturePointOnRoad();
        EXPECT_NEAR(MapDistance(got, At(t.iFrom)), t.iMetres, 2);
    }
}

TEST_F(RouteEnds, TheDestinationSide) {
    TRoutePlace node;
    node.iKind = TRoutePlace::ENode;
    struct TCase {
        char iA, iB;        // the destination's line as given
        char iEntered;      // where it was entered (0: on the line)
        int32_t iNumber;
        uint8_t iSide;
        int32_t iExpected;
    } const cases[] = {
        {'b', 'c', 'n', -1, 0x80, 1},  // north of the eastbound line: left
        {'b', 'c', 's', -1, 0x80, 0},
        {'b', 'c', 0, -1, 0x80, -1},   // on the line: no side
        {'b', 'c', 's', 12, 1, 1},     // the side byte holds over the entered point
        {'c', 'b', 's', 12, 1, 0},     // its line runs against the route
        {'b', 'c', 'n', 12, 0x81, 1},  // a side not known: where it was entered
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(1, t.iA) + t.iB + " " + (t.iEntered ? t.iEntered : '-') + " " +
                     std::to_string(t.iSide));
        const TPoint point = t.iEntered ? At(t.iEntered) : At('c');
        TRoutePlace destination = OnLine(TRoutePlace::EOnLine, t.iA, t.iB, point);
        destination.iHouseNumber = t.iNumber;
        destination.iSide = t.iSide;
        auto builder = Prepared("abc", node, destination);
        EXPECT_EQ(builder->DestinationSide(), t.iExpected);
        EXPECT_EQ(builder->ApproachPoint(), t.iExpected < 0 ? builder->DestinationPointOnRoad() : point);
    }
}

// An entered point that differs from the map point: no side, approach on the road.
TEST_F(RouteEnds, EnteredAwayFromTheRoad) {
    TRoutePlace node;
    node.iKind = TRoutePlace::ENode;
    TRoutePlace destination = OnLine(TRoutePlace::EOnLine, 'b', 'c', At('c'));
    destination.iEntered = At('n');
    destination.iHouseNumber = 12;
    destination.iSide = 1;
    auto builder = Prepared("abc", node, destination);
    EXPECT_EQ(builder->DestinationSide(), -1);
    EXPECT_EQ(builder->ApproachPoint(), At('c'));
}

} // namespace

}  // namespace route_ends_test
