// Streets of a drawn map: the street walker and its cache, the crossings of a
// street with their names, crossing locations and the road-property tests of
// locations; and walks over damaged line lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "DataCore/Database/streets/Streets.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace streets_test {

namespace {

// 100 m a column. High Street a-d with side streets at b, c and d (the one
// at d spelled with an accent); a second High Street x-y far away; an
// unnamed chain p-r; three unnamed arms at s; a toll road and a one-way road
// into u; two closed roads at k; a name written two ways (N-O-P); a ring;
// two ferries meeting at G.
const char* const KGrid = R"(
 a-------b-------c-------d       x---y
         |       |       |
         e       f---g   i

 p---q---r   1   t---u---v
             |
         2---s---3

 k---l   N---O---P   R---S
 |                   |   |
 m                   U---T

 F---G---H
)";

const char* const KWays =
    "abcd residential name=High Street\n"
    "be residential name=Church Road\n"
    "cf residential name=Mill Lane\n"
    "fg residential name=Mill Lane\n"
    "di residential name=Ch\xC3\xBCrch Road\n"
    "xy residential name=High Street\n"
    "pq residential\n"
    "qr residential\n"
    "tu residential toll\n"
    "vu residential oneway\n"
    "kl residential closed\n"
    "km residential closed\n"
    "1s residential\n"
    "2s residential\n"
    "3s residential\n"
    "NO residential name=North Main Street\n"
    "OP residential name=N Main Street\n"
    "RS residential name=Ring Road\n"
    "ST residential name=Ring Road\n"
    "TU residential name=Ring Road\n"
    "UR residential name=Ring Road\n"
    "FG ferry name=North Ferry\n"
    "GH ferry name=South Ferry\n";

class Streets : public testing::Test {
protected:
    static void SetUpTestSuite() { iMap = new test::TFixtureMapData(KGrid, KWays); }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(iMap->IsOpen()) << iMap->Error(); }

    CData& Data() { return iMap->Data(); }
    char Letter(int32_t aNode) const {
        for (const auto& [letter, node] : iMap->Map().iNodes)
            if (node == aNode) return letter;
        return '?';
    }
    // The lines of a road list as letter pairs, lower letter first; node
    // entries (index 15) as the letter alone.
    std::set<std::string> Lines(const CRoadNodes& aRoads) {
        std::set<std::string> out;
        for (int32_t i = 0; i < aRoads.Count(); ++i) {
            const int32_t node = int32_t(aRoads[i] & 0x0FFFFFFF), index = int32_t(aRoads[i] >> 28);
            if (index == 15) {
                out.insert(std::string(1, Letter(node)));
                continue;
            }
            TLineRec line;
            EXPECT_GE(Data().ReadNodeLineAt(iMap->Node(Letter(node)), index, &line, ELineReadPlain), 0);
            std::string pair{Letter(line.iFrom), Letter(line.iTo)};
            if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
            out.insert(pair);
        }
        return out;
    }
    // Only the line pairs.
    std::set<std::string> LinePairs(const CRoadNodes& aRoads) {
        std::set<std::string> out;
        for (const std::string& s : Lines(aRoads))
            if (s.size() == 2) out.insert(s);
        return out;
    }
    // A street location on the line aFrom-aTo, as the address search gives it.
    TLocation Street(char aFrom, char aTo, const char* aName) {
        TLocation location;
        location.iKind = ELocationStreet;
        TLineRec line = iMap->Line(aFrom, aTo);
        const char high = line.iFrom > line.iTo ? aFrom : aTo, low = high == aFrom ? aTo : aFrom;
        location.iNode = iMap->Node(high);
        location.iSecondNode = iMap->Node(low);
        location.iLine = iMap->Line(high, low);
        location.iPoint = TPoint(location.iNode.iX, location.iNode.iY);
        location.iName.CopyZ(aName);
        return location;
    }
    TLocation AtNode(char aLetter) {
        TLocation location;
        location.iKind = ELocationNode;
        location.iNode = iMap->Node(aLetter);
        location.iPoint = TPoint(location.iNode.iX, location.iNode.iY);
        return location;
    }

    static test::TFixtureMapData* iMap;
};

test::TFixtureMapData* Streets::iMap = nullptr;

TEST_F(Streets, AStreetIsWalkedEndToEnd) {
    struct TCase {
        const char* iWhat;
        char iFrom, iTo;
        int32_t iFlags;
        std::set<std::string> iLines;
        const char* iLeads;  // the line the cache slot was filled from
    };
    const TCase cases[] = {
        {"by name, not the other street of that name", 'a', 'b', 6, {"ab", "bc", "cd"}, "ab"},
        {"from another of its lines: the slot answers", 'c', 'd', 6, {"ab", "bc", "cd"}, "ab"},
        {"an unnamed road", 'p', 'q', 6, {"pq", "qr"}, "pq"},
        {"unnamed roads stop where three continue", '1', 's', 6, {"1s"}, "1s"},
        {"a name written another way, without comparing texts", 'N', 'O', 6, {"NO"}, "NO"},
        {"... and comparing them", 'N', 'O', 7, {"NO", "OP"}, "NO"},
        {"a ring ends", 'R', 'S', 6, {"RS", "ST", "TU", "RU"}, "RS"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        CRoadNodes roads;
        TRect bounds;
        TLineRec line = iMap->Line(c.iFrom, c.iTo);
        ASSERT_EQ(Data().CollectStreet(line, nullptr, &roads, &bounds, c.iFlags), 0);
        EXPECT_EQ(LinePairs(roads), c.iLines);
        // The line the street was collected from leads the list.
        const TLineRec leads = iMap->Line(c.iLeads[0], c.iLeads[1]);
        TLineRec first;
        ASSERT_GE(Data().ReadNodeLineAt(iMap->Node(Letter(int32_t(roads[0] & 0x0FFFFFFF))), int32_t(roads[0] >> 28),
                                        &first, ELineReadPlain),
                  0);
        EXPECT_TRUE((first.iFrom == leads.iFrom && first.iTo == leads.iTo) ||
                    (first.iFrom == leads.iTo && first.iTo == leads.iFrom));
        // The bounds hold every node of the street.
        for (const std::string& pair : c.iLines)
            for (char letter : pair) {
                const TNodeRec node = iMap->Node(letter);
                EXPECT_TRUE(node.iX >= bounds.left && node.iX <= bounds.right && node.iY >= bounds.top &&
                            node.iY <= bounds.bottom)
                    << letter;
            }
    }
    // The walk goes on through a node of exactly two ferries of other names:
    // it reaches H (G-H is listed where it is kept, at its higher end, as a
    // line of the street; from H, where nothing else joins it, as the node).
    CRoadNodes ferries;
    TLineRec fg = iMap->Line('F', 'G');
    ASSERT_EQ(Data().CollectStreet(fg, nullptr, &ferries, nullptr, 6), 0);
    const std::set<std::string> reached = Lines(ferries);
    EXPECT_TRUE(reached.count("GH") || reached.count("H"));
    CRoadNodes north;
    TLineRec no = iMap->Line('N', 'O');
    ASSERT_EQ(Data().CollectStreet(no, nullptr, &north, nullptr, 6), 0);
    EXPECT_FALSE(Lines(north).count("P"));  // no such rule for roads

    // A street of one line: its reference from the higher end, the node
    // itself at the other.
    CRoadNodes church;
    TLineRec be = iMap->Line('b', 'e');
    ASSERT_EQ(Data().CollectStreet(be, nullptr, &church, nullptr, 6), 0);
    const char low = iMap->NodeId('b') < iMap->NodeId('e') ? 'b' : 'e';
    EXPECT_EQ(Lines(church), (std::set<std::string>{"be", std::string(1, low)}));
    EXPECT_EQ(church.Count(), 2);
}

TEST_F(Streets, TheCacheWalksAStreetOnce) {
    CRoadNodes roads;
    TLineRec ab = iMap->Line('a', 'b'), cd = iMap->Line('c', 'd'), pq = iMap->Line('p', 'q');
    const int32_t before = Data().StreetWalkCount();
    ASSERT_EQ(Data().CollectStreet(ab, nullptr, &roads, nullptr, 6), 0);
    EXPECT_EQ(Data().StreetWalkCount(), before + 1);
    ASSERT_EQ(Data().CollectStreet(ab, nullptr, &roads, nullptr, 6), 0);
    ASSERT_EQ(Data().CollectStreet(cd, nullptr, &roads, nullptr, 6), 0);  // another line of it
    EXPECT_EQ(Data().StreetWalkCount(), before + 1);
    EXPECT_EQ(roads.Count(), 3 * (roads.Count() / 3));  // appended three times
    ASSERT_EQ(Data().CollectStreet(ab, nullptr, nullptr, nullptr, 7), 0);  // the other slot
    EXPECT_EQ(Data().StreetWalkCount(), before + 2);
    ASSERT_EQ(Data().CollectStreet(ab, nullptr, nullptr, nullptr, 6), 0);  // slot 0 still holds it
    EXPECT_EQ(Data().StreetWalkCount(), before + 2);
    ASSERT_EQ(Data().CollectStreet(pq, nullptr, nullptr, nullptr, 6), 0);  // another street replaces it
    ASSERT_EQ(Data().CollectStreet(ab, nullptr, nullptr, nullptr, 6), 0);
    EXPECT_EQ(Data().StreetWalkCount(), before + 4);
}

TEST_F(Streets, CrossingsOfAStreetByName) {
    TLocation high = Street('a', 'b', "High Street");
    CCrossings crossings;
    ASSERT_EQ(Data().GetStreetCrossings(high, crossings), 3);
    EXPECT_EQ(crossings[0].iNode, -1);  // the header
    // The accented spelling at d folds to the one at b: one entry.
    EXPECT_EQ(test::Utf8(*crossings[1].iText), "Church Road");
    EXPECT_EQ(test::Utf8(*crossings[2].iText), "Mill Lane");
    EXPECT_TRUE(crossings[1].iNode == iMap->NodeId('b') || crossings[1].iNode == iMap->NodeId('d'));
    EXPECT_EQ(crossings[2].iNode, iMap->NodeId('c'));
    EXPECT_EQ(crossings[1].iKind, 0);
    // The location takes the street's bounds; slot 0 answers the next
    // collection of the street without a walk.
    const TNodeRec a = iMap->Node('a'), d = iMap->Node('d');
    EXPECT_EQ(high.iBounds.left, std::min(a.iX, d.iX));
    EXPECT_EQ(high.iBounds.right, std::max(a.iX, d.iX));
    const int32_t walks = Data().StreetWalkCount();
    TLineRec line = high.iLine;
    ASSERT_EQ(Data().CollectStreet(line, &high.iName, nullptr, nullptr, 6), 0);
    EXPECT_EQ(Data().StreetWalkCount(), walks);
    crossings.Clear();
    EXPECT_EQ(crossings.Count(), 0);
}

TEST_F(Streets, ACrossingBecomesALocation) {
    // The name takes the crossing street while both fit 255 characters.
    struct TCase {
        int32_t iStreet, iCrossing;
        bool iJoined;
    };
    for (const TCase& c : {TCase{100, 152, true}, TCase{100, 153, false}, TCase{11, 10, true}}) {
        SCOPED_TRACE(c.iStreet + c.iCrossing);
        TLocation location = Street('a', 'b', std::string(size_t(c.iStreet), 's').c_str());
        location.iName.Append(Tptr(" - old"));  // a street location's crossing is replaced
        const Tbuf<256> crossing(std::string(size_t(c.iCrossing), 'c').c_str());
        ASSERT_EQ(Data().SetLocationToCrossing(location, iMap->NodeId('b'), &crossing), 0);
        EXPECT_EQ(location.iName.Length(), c.iJoined ? c.iStreet + 3 + c.iCrossing : c.iStreet);
        EXPECT_EQ(location.iKind, ELocationStreet);
        EXPECT_EQ(location.iPoint, TPoint(iMap->Node('b').iX, iMap->Node('b').iY));
    }
    TLocation nowhere;
    EXPECT_EQ(Data().SetLocationToCrossing(nowhere, 1 << 20, nullptr), -9000);

    // The nodes of the crossing: the location's node and the street's nodes
    // near it where the crossing street meets it.
    TLocation crossing = Street('a', 'b', "High Street");
    const Tbuf<32> mill("Mill Lane");
    ASSERT_EQ(Data().SetLocationToCrossing(crossing, iMap->NodeId('c'), &mill), 0);
    EXPECT_EQ(test::Utf8(crossing.iName), "High Street - Mill Lane");
    CSimpleArray<TNodeRec> nodes;
    ASSERT_EQ(Data().GetCrossingNodes(crossing, nodes), 0);
    ASSERT_EQ(nodes.Count(), 1);
    EXPECT_EQ(nodes[0].iId, iMap->NodeId('c'));
    TLocation plain = Street('a', 'b', "High Street");
    EXPECT_EQ(Data().GetCrossingNodes(plain, nodes), -9000);  // no crossing street named

    // A node location called after the street becomes the crossing on it.
    TLocation city = AtNode('b');
    city.iName.CopyZ("Centre of High Street");
    TLocation named = Street('a', 'b', "High Street - Church Road");
    ASSERT_EQ(Data().AttachCrossingToCityNode(city, named), 0);
    EXPECT_EQ(city.iKind, ELocationStreet);
    EXPECT_EQ(test::Utf8(city.iName), "High Street - Church Road");
    EXPECT_GT(city.iNode.iId, city.iSecondNode.iId);
    TLocation other = AtNode('b');
    other.iName.CopyZ("Elsewhere");
    EXPECT_EQ(Data().AttachCrossingToCityNode(other, named), -1);
}

TEST_F(Streets, RoadPropertiesOfLocations) {
    // u: a toll road and a one-way road into u.
    const TLocation u = AtNode('u');
    EXPECT_EQ(Data().LocationHasLineFlag4(u, 0, 0), 1);  // leaving u only by the toll road
    EXPECT_EQ(Data().LocationHasLineFlag4(u, 0, 1), 0);  // arriving by the one-way road too
    EXPECT_EQ(Data().LocationHasLineFlag4(u, 0, 2), 1);
    EXPECT_EQ(Data().LocationHasLineFlag128(u, 0, 0), 0);
    const TLocation t = AtNode('t');
    EXPECT_EQ(Data().LocationHasLineFlag4(t, 0, 1), 1);  // its only road
    EXPECT_EQ(Data().LocationHasLineFlag1024(t, 0, 1), 0);
    TLocation onToll = Street('t', 'u', "");
    onToll.iKind = ELocationOnLine;
    EXPECT_EQ(Data().LocationHasLineFlag4(onToll, 0, 0), 1);
    EXPECT_EQ(Data().LocationHasLineFlag4(onToll, ELocationPosition, 0), 1);  // 0: its own kind
    EXPECT_EQ(Data().LocationHasLineFlag4(onToll, ELocationEmpty, 0), 0);

    // Open roads: k has only closed lines.
    TLocation k = AtNode('k');
    EXPECT_EQ(Data().LocationHasOpenRoad(k, 0), 0);
    TLocation b = AtNode('b');
    EXPECT_EQ(Data().LocationHasOpenRoad(b, 0), 1);
    TLocation closedLine = Street('k', 'l', "");
    closedLine.iKind = ELocationOnLine;
    EXPECT_EQ(Data().LocationHasOpenRoad(closedLine, 0), 0);
    TLocation crossing = Street('a', 'b', "High Street - Church Road");
    EXPECT_EQ(Data().LocationHasOpenRoad(crossing, 0), 1);
}

TEST_F(Streets, TheNearestCrossStreet) {
    // 100 m west of b on High Street: Church Road at b.
    const TNodeRec a = iMap->Node('a'), b = iMap->Node('b');
    const TPoint p(b.iX - (b.iX - a.iX) / 8, b.iY);
    TLocation location;
    Tbuf<256> name;
    int32_t distance = -1;
    EXPECT_EQ(Data().FindNearestCrossStreet(location, p, &name, &distance, 0, 0), 0);
    EXPECT_EQ(test::Utf8(name), "Church Road");
    EXPECT_NEAR(distance, 100, 3);
    // On the unnamed chain nothing crosses.
    const TNodeRec q = iMap->Node('q');
    EXPECT_EQ(Data().FindNearestCrossStreet(location, TPoint(q.iX, q.iY), &name, &distance, 0, 0), -1);
}

// Walks over a map whose line file is damaged, or from a node it does not
// have, end with an answer.
TEST(StreetWalks, DamagedLineListsEndTheWalk) {
    test::ScopedFreeMemory free(64 << 20);
    test::TTempFolder root;
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(KGrid, KWays, root.Os("map"), drawn, error)) << error;
    const std::string lines = root.Os("map") + "/cline.dat";
    ASSERT_TRUE(std::filesystem::exists(lines));
    const std::string original = test::ReadBytes(lines);
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    int32_t opened = 0;
    // Each pass damages one stretch of the line file and walks every street.
    for (size_t at = 0; at < original.size(); at += std::max<size_t>(original.size() / 24, 1)) {
        std::string damaged = original;
        for (size_t k = at; k < std::min(at + 16, damaged.size()); ++k) damaged[k] = char(damaged[k] ^ 0x5A);
        test::WriteBytes(lines, damaged);
        CData data(nullptr, &pool, nullptr, 0);
        if (data.Open(Tbuf<512>((root.Sys("map") + "\\").c_str()), 300, 1, 1, Tbuf<8>("")) != 0) continue;
        ++opened;
        for (const auto& [letter, node] : drawn.iNodes) {
            if (node < 0) continue;
            TNodeRec rec;
            if (!data.ReadNode(node, &rec)) continue;
            TLineRec records[KMaxNodeLines];
            const int32_t n = data.ReadNodeLines(rec, ELineReadPlain, records, KMaxNodeLines);
            for (int32_t i = 0; i < n; ++i) {
                CRoadNodes roads;
                const int32_t walked = data.CollectStreet(records[i], nullptr, &roads, nullptr, 7);
                EXPECT_TRUE(walked == 0 || walked == -9000) << walked;
                TLocation street;
                street.iKind = ELocationStreet;
                street.iLine = records[i];
                CCrossings crossings;
                const int32_t listed = data.GetStreetCrossings(street, crossings);
                EXPECT_TRUE(listed >= 1 || listed == -9000) << listed;
            }
        }
        data.CloseMap();
    }
    EXPECT_GT(opened, 0);

    // From a node the map does not have.
    test::WriteBytes(lines, original);
    CData data(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(data.Open(Tbuf<512>((root.Sys("map") + "\\").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    TLineRec missing;
    missing.iFrom = 1 << 20;
    missing.iTo = 0;
    EXPECT_EQ(data.CollectStreet(missing, nullptr, nullptr, nullptr, 6), -9000);
    CRoadNodes roads;
    TRect bounds;
    CRoadFinder finder;
    ASSERT_EQ(finder.Init(&data, &bounds, &roads), 0);
    EXPECT_EQ(finder.CollectByName(1 << 20, 0, 6), -9000);
    data.CloseMap();
}

} // namespace

}  // namespace streets_test
