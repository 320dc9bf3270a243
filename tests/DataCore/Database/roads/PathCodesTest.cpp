// Path codes on a drawn map: runs of lines named by 4-bit line indexes,
// expanded, reversed, turned into node lists and matched against a route.
#include <gtest/gtest.h>

#include <string>

#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace path_codes_test {

namespace {

using test::TFixtureMapData;

// A chain p-q-r-s-t with side roads at q, r and s.
constexpr const char* KGrid = R"(
    a   b   c
    |   |   |
p---q---r---s---t
)";
constexpr const char* KWays =
    "pq residential name=Long Street\n"
    "qr residential name=Long Street\n"
    "rs residential name=Long Street\n"
    "st residential name=Long Street\n"
    "aq residential\n"
    "br residential\n"
    "cs residential\n";

// The value that takes the line from aAt to aTo.
uint32_t Value(TFixtureMapData& aMap, char aAt, char aTo) {
    return uint32_t(aMap.Data().FindLineIndexAtNode(aMap.NodeId(aAt), aMap.NodeId(aTo)) + 1);
}

std::string Letters(TFixtureMapData& aMap, const CRoadNodes& aRefs) {
    std::string out;
    for (TRoadID ref : aRefs) out += test::RefLetters(aMap, ref) + " ";
    return out;
}

TEST(PathCodes, ExpandReverseAndNodes) {
    TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const TRoadID pq = test::RefOf(map, 'p', 'q');
    // From the far node of p-q: on to r, s and then up to c.
    const uint32_t code = Value(map, 'q', 'r') | Value(map, 'r', 's') << 4 | Value(map, 's', 'c') << 8;
    CRoadNodes out;
    ASSERT_EQ(data.ExpandPathCode(code, pq, out), 0);
    EXPECT_EQ(Letters(map, out), "qr rs sc ");
    // A first value of 14 names no line.
    out.Reset();
    ASSERT_EQ(data.ExpandPathCode(code << 4 | 14, pq, out), 0);
    EXPECT_EQ(out.Count(), 0);
    // An index beyond the node's lines cannot be read.
    EXPECT_EQ(data.ExpandPathCode(13, pq, out), -9000);

    // Reversed: read back from c-s, the same run ends with q-p.
    uint32_t reversed = 0;
    TRoadID last = KNoRoad;
    ASSERT_EQ(data.ReversePathCode(reversed, code, pq, last), 0);
    EXPECT_EQ(test::RefLetters(map, last), "cs");
    EXPECT_EQ(reversed, Value(map, 's', 'r') | Value(map, 'r', 'q') << 4 | Value(map, 'q', 'p') << 8);
    out.Reset();
    ASSERT_EQ(data.ExpandPathCode(reversed, last, out), 0);
    EXPECT_EQ(Letters(map, out), "sr rq qp ");

    CSimpleArray<int32_t> nodes;
    const int32_t start[2] = {map.NodeId('p'), map.NodeId('q')};
    ASSERT_EQ(data.GetPathCodeNodes(start, code, nodes), 0);
    ASSERT_EQ(nodes.Count(), 5);
    const char expected[] = "pqrsc";
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(nodes[i], map.NodeId(expected[i])) << i;
}

TEST(PathCodes, RouteFollowsTheCodeBackwards) {
    TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    // A route p-q-r-s-c: each entry the line counted from the node it leaves.
    CRoadNodes route;
    for (const char* pair : {"pq", "qr", "rs", "sc"}) route.Append(test::RefOf(map, pair[0], pair[1]));
    // Read back from the entry at s: over r, then q.
    const uint32_t back = Value(map, 's', 'r') | Value(map, 'r', 'q') << 4;
    const struct {
        int32_t iPosition;
        uint32_t iCode;
        int32_t iExpected;
    } rows[] = {
        {3, back, 1},
        {3, Value(map, 's', 'r'), 1},                // one value: a single step
        {3, Value(map, 's', 'r') | 14u << 4, 1},     // an end mark after a matched step
        {3, Value(map, 's', 't'), 0},                // the wrong line
        {1, back, 0},                                // the start of the route comes first
        {3, back | Value(map, 'q', 'p') << 8, 1},
        {3, back | Value(map, 'q', 'a') << 8, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iCode);
        EXPECT_EQ(data.RouteFollowsPathCode(row.iPosition, row.iCode, route), row.iExpected);
    }
}

TEST(PathCodes, RestrictionWordsAsStored) {
    // The words of a drawn restriction, read with the codes as stored.
    TFixtureMapData map(KGrid, std::string(KWays) + "pqrsc restriction=no_left_turn\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(map.Map().iStats.iRestrictionsKept, 1);
    CData& data = map.Data();
    TNodeRec c = map.Node('c');
    TLineRec lines[KMaxNodeLines];
    const int32_t n = data.ReadNodeLines(c, ELineReadStoredTurnCodes, lines, KMaxNodeLines);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(lines[0].iCount, 1);
    EXPECT_TRUE(lines[0].iFlags & KLineHasTurnCodes);
    const uint32_t word = static_cast<const uint32_t*>(lines[0].iData)[0];
    // Walking back from c-s: s to r, r to q, q to p.
    EXPECT_EQ(word, Value(map, 's', 'r') | Value(map, 'r', 'q') << 4 | Value(map, 'q', 'p') << 8);
    // A plain read keeps no codes; no other line carries any.
    EXPECT_EQ(data.ReadNodeLines(c, ELineReadPlain, lines, KMaxNodeLines), 1);
    EXPECT_EQ(lines[0].iCount, 0);
    for (char at : std::string("pqrst")) {
        TNodeRec node = map.Node(at);
        const int32_t count = data.ReadNodeLines(node, ELineReadStoredTurnCodes, lines, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(lines[i].iCount, 0) << at << i;
    }
}

} // namespace

}  // namespace path_codes_test
