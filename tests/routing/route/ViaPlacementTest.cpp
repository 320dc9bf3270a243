// Where a via lies on a route of a drawn map (1 km grid): a via on a line of
// a street the route takes moves to the middle of the stretch driven along
// that street; a city beside the route counts as reached once the route comes
// within the city's radius (bounded by twice the nearest node's distance,
// never below 2.5 km).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace via_placement_test {

namespace {

const char* const KGrid = R"(
    i   h
    |   |
    |   |
a---b---c---d---e---f
            |
            g
)";
const char* const KWays =
    "ab primary name=West Road\n"
    "bcde residential name=Long Street\n"
    "dg residential name=Long Street\n"
    "ef primary name=East Road\n"
    "bi residential name=North Lane\n"
    "ch residential name=Hill Lane\n";

mapwriter::TFixtureOptions KmGrid() {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 1000;
    return options;
}

class ViaPlacement : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    TPoint At(char aLetter) {
        const TNodeRec node = iMap.Node(aLetter);
        return TPoint(node.iX, node.iY);
    }
    // The one via as the builder placed it on the route a..f.
    TDriveBy Placed(const TRoutePlace& aVia) {
        std::vector<int32_t> nodes;
        for (char c : std::string("abcdef")) nodes.push_back(iMap.NodeId(c));
        CRouteRoads* roads = RoadsFromNodes(iMap.Data(), nodes.data(), int32_t(nodes.size()));
        EXPECT_NE(roads, nullptr);
        CRouteInfoBuilder builder(&iSettings);
        builder.Begin(&iMap.Data());
        TRoutePlace departure, destination;
        departure.iKind = destination.iKind = TRoutePlace::ENode;
        EXPECT_EQ(builder.InitFromRoads(departure, &aVia, 1, destination, roads, 0, 0, nullptr, 0), 0);
        roads->Release();
        EXPECT_EQ(builder.ViaCount(), 1);
        return builder.ViaCount() == 1 ? builder.Via(0) : TDriveBy();
    }

    test::TFixtureMapData iMap{KGrid, KWays, KmGrid()};
    CRouteSettings iSettings{&iMap.Data()};
};

TEST_F(ViaPlacement, OnAStreetTheViaMovesToTheMiddleOfTheStretchDriven) {
    struct TCase {
        char iA, iB;        // the via's line
        int32_t iIndex;     // node index and reached-from index
        char iOnA, iOnB;    // the line it ends on
    } const cases[] = {
        // Off the route on Long Street: the stretch b..e is 12 km, its middle
        // 2 km past c.
        {'d', 'g', 1, 'c', 'd'},
        {'b', 'c', 1, 'c', 'd'},
        // A street the route does not take: the nearest route node, in place.
        {'c', 'h', 2, 'c', 'h'},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(1, t.iA) + t.iB);
        TRoutePlace via;
        via.iKind = TRoutePlace::EAddressOnLine;
        via.iNode = iMap.NodeId(t.iA);
        via.iSecondNode = iMap.NodeId(t.iB);
        via.iPoint = via.iEntered = At(t.iB);
        const TDriveBy placed = Placed(via);
        EXPECT_EQ(placed.iNodeIndex, t.iIndex);
        EXPECT_EQ(placed.iReachedFrom, t.iIndex);
        EXPECT_EQ(placed.iPoint.iNode, iMap.NodeId(t.iOnA));
        EXPECT_EQ(placed.iPoint.iSecondNode, iMap.NodeId(t.iOnB));
        if (t.iOnB == 'd') {
            const TPoint c = At('c'), d = At('d');
            EXPECT_NEAR(placed.iPoint.iPoint.x, (c.x + d.x) / 2, 2);
            EXPECT_NEAR(placed.iPoint.iPoint.y, (c.y + d.y) / 2, 2);
        }
    }
}

TEST_F(ViaPlacement, ACityBesideTheRouteIsReachedWithinItsRadius) {
    // h lies 3 km north of c, i 3 km north of b; b is 5 km from h, a 8.5 km.
    struct TCase {
        char iCity;
        int32_t iRadius;
        int32_t iIndex, iReachedFrom;
    } const cases[] = {
        {'h', 0, 2, 2},      // 2.5 km does not reach c's 3 km
        {'h', 5500, 2, 0},   // b within: reached from the node before it
        {'h', 9000, 2, 0},   // bounded by 6 km: a stays out
        {'i', 5500, 1, -1},  // a within: reached from the start
        {'i', 4000, 1, 1},   // a at 5 km is beyond
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(1, t.iCity) + " " + std::to_string(t.iRadius));
        TRoutePlace via;
        via.iKind = TRoutePlace::ENode;
        via.iNode = iMap.NodeId(t.iCity);
        via.iPoint = via.iEntered = At(t.iCity);
        via.iCityRadius = t.iRadius;
        const TDriveBy placed = Placed(via);
        EXPECT_EQ(placed.iNodeIndex, t.iIndex);
        EXPECT_EQ(placed.iReachedFrom, t.iReachedFrom);
    }
}

} // namespace

}  // namespace via_placement_test
