// Node texts on a drawn map: street names and road numbers shared along a
// street, a nameless ramp named after the road it joins, and signposts from
// signpost items whose path the route follows (the best one chosen, entries
// that also sign another branch thinned, the destination's entry marked).
#include <gtest/gtest.h>

#include <string>

#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/route/SignText.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/route/RouteTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace node_texts_test {

namespace {

const char* const KGrid = R"(
        a
        |
b-------c-------d-------f
        |       |       |
        e       i       g-------h
)";
const char* const KWays =
    "bcdf primary name=High Street ref=B12\n"
    "ace residential name=Station Road\n"
    "fg motorway_link\n"
    "gh primary name=Harbour Road\n"
    "di residential\n";

class NodeTexts : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    int32_t Build(MRouteMap& aView, const std::string& aLetters, const char* aDestination = nullptr) {
        std::vector<int32_t> nodes;
        for (char c : aLetters) nodes.push_back(iMap.NodeId(c));
        iRoute.AttachMap(&aView);
        return BuildRouteFromNodes(aView, iSettings, nodes.data(), int32_t(nodes.size()), iRoute, aDestination);
    }
    uint32_t NameId(char aFrom, char aTo) {
        TLineRec line = iMap.Line(aFrom, aTo);
        return uint32_t(iMap.Data().GetLineNameId(line));
    }
    uint32_t Index(char aAt, char aTo) {
        return uint32_t(iMap.Data().FindLineIndexAtNode(iMap.NodeId(aAt), iMap.NodeId(aTo)));
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    CRouteSettings iSettings{&iMap.Data()};
    CRoute iRoute{&iSettings};
};

TEST_F(NodeTexts, NamesNumbersAndRamps) {
    ASSERT_EQ(Build(iMap.Data(), "bcdfgh"), 0);
    const CRoute& r = iRoute;
    EXPECT_STREQ(r.Node(0).iStreetName, "High Street");
    EXPECT_STREQ(r.Node(0).iRoadNumber, "B12");
    // One text for the whole street.
    EXPECT_EQ(r.Node(1).iStreetName, r.Node(0).iStreetName);
    EXPECT_EQ(r.Node(2).iRoadNumber, r.Node(0).iRoadNumber);
    EXPECT_FALSE(r.Node(1).iFlags & KRouteNodeNameChange);
    // The nameless ramp takes the name of the road it leads to.
    EXPECT_STREQ(r.Node(3).iStreetName, "Harbour Road");
    EXPECT_TRUE(r.Node(3).iFlags & KRouteNodeNameChange);
    EXPECT_STREQ(r.Node(4).iStreetName, "Harbour Road");
    EXPECT_EQ(r.Node(4).iSignpost, nullptr);
    EXPECT_EQ(r.SignEndNode(1), -1);
}

TEST_F(NodeTexts, SignpostOfTheWayTaken) {
    test::TAddedLineData view(iMap.Data());
    const int32_t c = iMap.NodeId('c'), d = iMap.NodeId('d');
    const uint32_t high = NameId('b', 'c'), station = NameId('a', 'c'), harbour = NameId('g', 'h');
    // On the line c -> d: a sign whose path (d -> f) is the route's, with a
    // road (kind 1), an exit text (kind 2) and a place (kind 0), and a sign
    // of another branch that also names the harbour road.
    view.AddItem(c, d, 8, {Index('d', 'f')}, {{1, high}, {2, station}, {0, harbour}});
    view.AddItem(c, d, 8, {Index('d', 'c')}, {{0, harbour}});
    view.AddItem(c, d, 3, {Index('d', 'f')}, {});
    ASSERT_EQ(Build(view, "bcdfgh", "Harbour Road"), 0);
    const CRoute& r = iRoute;
    const TRouteNodeInfo& node = r.Node(1);
    ASSERT_NE(node.iSignpost, nullptr);
    EXPECT_TRUE(node.iFlags & KRouteNodeSignpost);
    EXPECT_TRUE(node.iFlags & KRouteNodeLaneOnRoute);
    EXPECT_EQ(node.iSignSpan, 1);
    EXPECT_EQ(r.SignEndNode(1), 2);
    // The harbour entry went with the other branch's sign: two entries left.
    EXPECT_EQ(r.CountSignEntries(1), 3);  // position 0 plus two entries
    EXPECT_EQ(std::string(node.iSignpost + 1), std::string("\x02") + "High Street" + "\x03" + "Station Road");
    std::string all;
    EXPECT_EQ(r.CollectSignEntries(1, 0x01, all), 1);
    EXPECT_EQ(all, "High Street Station Road");
    std::string exitText, number, destination;
    EXPECT_EQ(r.GetNodeRoadTexts(exitText, number, destination, nullptr, 1), 1);
    EXPECT_EQ(exitText, "STATION ROAD");
    EXPECT_EQ(r.GetNodeRoadTexts(exitText, number, destination, nullptr, 0), 0);
    EXPECT_TRUE(exitText.empty());
}

TEST_F(NodeTexts, TheLastEntryIsKeptAndTheDestinationsEntryMarked) {
    test::TAddedLineData view(iMap.Data());
    const int32_t c = iMap.NodeId('c'), d = iMap.NodeId('d');
    const uint32_t high = NameId('b', 'c'), harbour = NameId('g', 'h');
    view.AddItem(c, d, 8, {Index('d', 'f')}, {{0, harbour}});
    view.AddItem(c, d, 8, {Index('d', 'c')}, {{0, harbour}});
    // A longer path is preferred: at d the sign for d -> f -> g.
    view.AddItem(d, iMap.NodeId('f'), 8, {Index('f', 'g')}, {{0, high}, {3, harbour}});
    view.AddItem(d, iMap.NodeId('f'), 8, {Index('f', 'g'), Index('g', 'h')}, {{3, high}, {0, harbour}});
    ASSERT_EQ(Build(view, "bcdfgh", "Harbour Road, Port"), 0);
    const CRoute& r = iRoute;
    EXPECT_EQ(r.CountSignEntries(1), 2);
    EXPECT_EQ(static_cast<unsigned char>(r.Node(1).iSignpost[0]), 1);
    EXPECT_EQ(r.Node(2).iSignSpan, 2);
    // The entry naming the destination is highlighted.
    EXPECT_EQ(static_cast<unsigned char>(r.Node(2).iSignpost[0]), 2);
    std::string highlighted;
    EXPECT_EQ(r.CollectSignEntries(2, 0x02, highlighted), 1);
    EXPECT_EQ(highlighted, "Harbour Road");
    // Reading entries one by one.
    int32_t position = 0, kind = -1;
    std::string entry;
    EXPECT_EQ(SignText::NextEntry(r.Node(2).iSignpost, position, entry, kind, false), 1);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(entry, "High Street");
    EXPECT_EQ(SignText::NextEntry(r.Node(2).iSignpost, position, entry, kind, true), 0);  // no number part
}

} // namespace

}  // namespace node_texts_test
