// mapdump's snap command on a drawn map: the location a point resolves to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/mapdump/MapDump.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_dump_snap_test {

namespace {

// 20 m a column: High Street a-b with two houses north of it; Church Road b-c.
const char* const KGrid = R"(
 p          q
a-----------b
            |
            |
            c
)";

const char* const KWays =
    "ab residential name=High Street\n"
    "bc residential name=Church Road\n"
    "pq housenumber=1;9 street=High Street\n";

std::string Snap(const std::string& aFolder, const std::string& aX, const std::string& aY, int32_t& aResult) {
    std::ostringstream out, err;
    aResult = MapDump({aFolder, "snap", aX, aY}, out, err);
    return out.str() + err.str();
}

// A road or ferry without a name is named by its kind, as the map display
// names it.
TEST(MapDumpSnap, UnnamedLinesByTheirKind) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    test::TFixtureMapData map(R"(
a-----------b

c-----------d
)", "ab service\ncd ferry\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const struct {
        char iFrom, iTo;
        const char* iName;
    } cases[] = {{'a', 'b', "  name \"Unnamed road\""}, {'c', 'd', "  name \"Ferry\""}};
    for (const auto& c : cases) {
        const TNodeRec p = map.Node(c.iFrom), q = map.Node(c.iTo);
        int32_t result = -1;
        const std::string text =
            Snap(map.OsPath(), std::to_string((p.iX + q.iX) / 2), std::to_string(p.iY + 2), result);
        EXPECT_EQ(result, 0) << text;
        EXPECT_NE(text.find(c.iName), std::string::npos) << text;
        EXPECT_EQ(text.find("undefined"), std::string::npos) << text;
    }
}

TEST(MapDumpSnap, PrintsTheResolvedLocation) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    test::TFixtureMapData map(KGrid, KWays, options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TNodeRec a = map.Node('a'), b = map.Node('b');
    int32_t result = -1;

    // Beside High Street, 3 units north of its middle: a point on the line.
    const int32_t x = (a.iX + b.iX) / 2, y = a.iY + 3;
    std::string text = Snap(map.OsPath(), std::to_string(x), std::to_string(y), result);
    EXPECT_EQ(result, 0) << text;
    EXPECT_NE(text.find("kind 3 (on a line)"), std::string::npos) << text;
    const int32_t high = std::max(map.NodeId('a'), map.NodeId('b')), low = std::min(map.NodeId('a'), map.NodeId('b'));
    EXPECT_NE(text.find("  node " + std::to_string(high) + " at "), std::string::npos) << text;
    EXPECT_NE(text.find("  second node " + std::to_string(low) + " at "), std::string::npos) << text;
    EXPECT_NE(text.find("  line " + std::to_string(high) + "-" + std::to_string(low)), std::string::npos) << text;
    EXPECT_NE(text.find("  name \"High Street\""), std::string::npos) << text;
    EXPECT_NE(text.find("  house number "), std::string::npos) << text;
    EXPECT_TRUE(text.find("(left)") != std::string::npos || text.find("(right)") != std::string::npos) << text;

    // At the junction, in degrees: the node.
    char degrees[2][32];
    std::snprintf(degrees[0], sizeof degrees[0], "%.5f", b.iX / 100000.0);
    std::snprintf(degrees[1], sizeof degrees[1], "%.5f", b.iY / 100000.0);
    text = Snap(map.OsPath(), degrees[0], degrees[1], result);
    EXPECT_EQ(result, 0) << text;
    EXPECT_NE(text.find("kind 1 (node)"), std::string::npos) << text;
    EXPECT_NE(text.find("  node " + std::to_string(map.NodeId('b')) + " at "), std::string::npos) << text;
    EXPECT_EQ(text.find("second node"), std::string::npos) << text;

    // Far from every road: nothing.
    text = Snap(map.OsPath(), std::to_string(a.iX), std::to_string(a.iY + 300000), result);
    EXPECT_EQ(result, 0) << text;
    EXPECT_NE(text.find("kind 0 (position)"), std::string::npos) << text;
    EXPECT_NE(text.find("no node or line near the point"), std::string::npos) << text;

    // Coordinates that are none, or off the globe, are refused.
    for (const auto& [px, py] : {std::pair<std::string, std::string>{"x", "1"}, {"1", ""}, {"18000001", "0"},
                                 {"0", "-90.5"}, {"1e400", "0"}, {"nan", "0"}}) {
        text = Snap(map.OsPath(), px, py, result);
        EXPECT_EQ(result, 2) << px << " " << py;
        EXPECT_NE(text.find("usage"), std::string::npos) << text;
    }
    std::ostringstream out, err;
    EXPECT_EQ(MapDump({map.OsPath(), "snap", "1"}, out, err), 2);
}

} // namespace

}  // namespace map_dump_snap_test
