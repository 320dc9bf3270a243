// The routeinfo node table of a drawn map (100 m grid) as text, compared
// with tests/golden/routing/routeinfo-nodes.txt (NAV_ACCEPT_GOLDEN=1 makes
// this run's table the expected one). Two of its figures are also worked
// out here by hand: the length and the time of the route.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/support/GoldenText.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/routeinfo/RouteInfo.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_info_golden_test {

namespace {

const char* const KGrid = R"(
        e
        |
a---b---c-----d
)";
const char* const KWays =
    "ab primary name=High Street ref=B12\n"
    "bc primary name=High Street ref=B12\n"
    "cd residential name=Mill Lane\n"
    "ce residential name=Hill Road\n";

TEST(RouteInfoTable, NodesOfADrawnMap) {
    test::TFixtureMapData map{KGrid, KWays};
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    std::string list;
    for (char c : std::string("abcd")) list += (list.empty() ? "" : ",") + std::to_string(map.NodeId(c));
    std::ostringstream out, err;
    ASSERT_EQ(RouteInfo({map.OsPath(), "--nodes", list}, out, err), 0) << err.str();
    const std::string table = out.str();

    // Worked by hand: the drawn 1400 m within the map's rounding, and the
    // first line's time from its length and speed columns (398 m at 82 km/h
    // is 398 * 360 / 82 = 1747 hundredths of a second).
    std::istringstream rows(table);
    std::string header, columns, first, second;
    std::getline(rows, header);
    std::getline(rows, columns);
    std::getline(rows, first);
    std::getline(rows, second);
    int32_t total = 0;
    ASSERT_EQ(std::sscanf(header.c_str(), "nodes 4, length %d m", &total), 1) << header;
    EXPECT_NEAR(total, 1400, 14);
    int32_t index, node, x, y, length, time, speed;
    ASSERT_EQ(std::sscanf(second.c_str(), "%d %d %d %d %d %d %d", &index, &node, &x, &y, &length, &time, &speed), 7);
    ASSERT_GT(speed, 0);
    EXPECT_NEAR(length, 400, 4);
    EXPECT_EQ(time, length * 360 / speed);

    test::ExpectGoldenText(table, std::string(NAV_SOURCE_DIR) + "/tests/golden/routing/routeinfo-nodes.txt",
                           "routeinfo-nodes.txt");
}

} // namespace

}  // namespace route_info_golden_test
