// Crossings spread over several nodes: a small roundabout is one crossing of
// the four streets that meet at it.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

mapwriter::TFixtureOptions TenMetreGrid() {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    return options;
}

// Ring lines of 10-20 m; the streets run 100 m and more away from it.
const char* const KGrid = R"(
             n
             |
             |
             |
             |
             |
             |
             |
             |
             |
             a
            / \
 w----------b   c----------e
            \ /
             d
             |
             |
             |
             |
             |
             |
             |
             |
             |
             s
)";

const char* const KWays =
    "na residential name=North Street\n"
    "wb residential name=West Street\n"
    "ce residential name=East Street\n"
    "ds residential name=South Street\n"
    "abdca residential roundabout\n";

TEST(Crossings, ARoundaboutIsOneCrossingOfItsStreets) {
    test::TFixtureMapData map(KGrid, KWays, TenMetreGrid());
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();

    // A ring line's chain stops at the next street; a street is no connector.
    TLineRec ring = map.Line('a', 'b');
    ASSERT_GE(ring.iFrom, 0);
    EXPECT_EQ(data.GetConnectorChainLength(ring), ring.iLength);
    EXPECT_EQ(data.IsConnectorLine(map.Line('a', 'n'), 1), 0);

    TRect bounds;
    CRoadNodes lines;
    ASSERT_EQ(data.CollectCrossingLines(map.NodeId('a'), bounds, lines), 0);
    // Four ring lines (each once) and four streets.
    EXPECT_EQ(lines.Count(), 8);
    for (char c : std::string("abcd")) {
        const TNodeRec node = map.Node(c);
        EXPECT_TRUE(node.iX >= bounds.left && node.iX <= bounds.right && node.iY >= bounds.top &&
                    node.iY <= bounds.bottom)
            << c;
    }
    for (char c : std::string("nwes")) {
        const TNodeRec node = map.Node(c);
        EXPECT_FALSE(node.iX >= bounds.left && node.iX <= bounds.right && node.iY >= bounds.top &&
                     node.iY <= bounds.bottom)
            << c;
    }

    // Every street of the roundabout, from any of its nodes, in order.
    for (char c : std::string("abcd")) {
        Tbuf<256> names;
        ASSERT_EQ(data.GetNodeStreetNames(map.NodeId(c), names), 0);
        EXPECT_EQ(test::Utf8(names), "East Street - North Street - South Street - West Street") << c;
    }
    // At a plain street end only that street.
    Tbuf<256> names;
    ASSERT_EQ(data.GetNodeStreetNames(map.NodeId('n'), names), 0);
    EXPECT_EQ(test::Utf8(names), "North Street");
}

TEST(Crossings, AnUnreadableNodeIsAnError) {
    test::TFixtureMapData map(KGrid, KWays, TenMetreGrid());
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRect bounds;
    CRoadNodes lines;
    EXPECT_EQ(map.Data().CollectCrossingLines(1 << 20, bounds, lines), -9000);
    Tbuf<64> names;
    EXPECT_EQ(map.Data().GetNodeStreetNames(1 << 20, names), -9000);
}

} // namespace
