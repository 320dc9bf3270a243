// Drawn fixture maps compiled by the map builder and read back through the
// map database: junctions, shape points, directions, names, places, the
// splits the format needs, and drawings that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Memory.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

// Every line of every node: no line to its own node, no two lines to the
// same neighbour, both ends agree; returns the sum of the lengths (each line once).
int64_t CheckLines(CData& aData, int32_t aNodes) {
    int64_t total = 0;
    for (int32_t n = 0; n < aNodes; ++n) {
        TNodeRec node;
        EXPECT_NE(aData.ReadNode(n, &node), nullptr);
        TLineRec lines[KMaxNodeLines];
        const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        std::set<int32_t> seen;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_NE(lines[i].iTo, n);
            EXPECT_TRUE(seen.insert(lines[i].iTo).second) << "two lines " << n << "-" << lines[i].iTo;
            TNodeRec other;
            EXPECT_NE(aData.ReadNode(lines[i].iTo, &other), nullptr);
            TLineRec back;
            EXPECT_GE(aData.FindLineIndexToNode(&back, other, n), 0);
            EXPECT_EQ(back.iLength, lines[i].iLength);
            if (n < lines[i].iTo) total += lines[i].iLength;
        }
    }
    return total;
}

TEST(FixtureMap, JunctionsShapesDirectionsAndNames) {
    test::TFixtureMapData map(R"(
        a   b   c
            |
            d---e
    )",
                              "abc primary oneway name=High Street\n"
                              "# a comment\n"
                              "bde residential name=Station Road ref=B12\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    EXPECT_EQ(data.NodeCount(), 4u);
    EXPECT_EQ(map.NodeId('d'), -1);  // a shape point of one way
    for (char c : {'a', 'b', 'c', 'e'}) EXPECT_GE(map.NodeId(c), 0) << c;

    const TNodeRec a = map.Node('a');
    EXPECT_EQ(a.iX, map.Map().iPoints.at('a').first);
    EXPECT_EQ(a.iY, map.Map().iPoints.at('a').second);

    // One way from a towards c: seen from a the line may not be driven back.
    TLineRec ab = map.Line('a', 'b');
    TLineRec ba = map.Line('b', 'a');
    ASSERT_GE(ab.iFrom, 0);
    EXPECT_EQ(CData::IsLineOneWay08(data.GetLineFlags(ab)), 1);
    EXPECT_EQ(CData::IsLineOneWay10(data.GetLineFlags(ba)), 1);
    EXPECT_EQ(ab.iClass & 0xF, 2);
    EXPECT_EQ(map.LineName(ab), "High Street");
    EXPECT_EQ(map.LineName(ba), "High Street");
    const TPoint pa(a.iX, a.iY), pb(map.Node('b').iX, map.Node('b').iY);
    EXPECT_NEAR(ab.iLength, test::HaversineMetres(pa, pb), 1.0);

    // b-d-e: two ways, with a shape point and a road number.
    TLineRec be = map.Line('b', 'e');
    ASSERT_GE(be.iFrom, 0);
    EXPECT_TRUE(CData::IsLineTwoWay(be.iFlags));
    EXPECT_EQ(be.iClass & 0xF, 6);
    EXPECT_EQ(map.LineName(be), "Station Road");
    const int32_t road = data.GetLineRoadNumberId(be);
    ASSERT_GE(road, 0);
    Tbuf<64> number;
    EXPECT_EQ(data.AppendRoadNumber(road, number), 0);
    EXPECT_EQ(test::Utf8(number), "B12");
    const auto& pts = map.Map().iPoints;
    const TPoint b(pts.at('b').first, pts.at('b').second), d(pts.at('d').first, pts.at('d').second),
        e(pts.at('e').first, pts.at('e').second);
    EXPECT_NEAR(be.iLength, test::HaversineMetres(b, d) + test::HaversineMetres(d, e), 1.0);
    uint32_t ref = KNoRoad;
    TPoint* shape = nullptr;
    int32_t count = 0;
    data.ReadLineShape(&ref, map.Node('e'), map.Node('b'), &shape, &count, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(shape[0], e);
    EXPECT_EQ(shape[1], d);
    EXPECT_EQ(shape[2], b);
    SysFree(shape);
}

TEST(FixtureMap, SplitsWhatOneLineCannotCarry) {
    struct TCase {
        const char* iName;
        const char* iGrid;
        const char* iWays;
        int32_t iGridMetres;
        int32_t iMaxShape;
        uint32_t iNodes;
    };
    const TCase cases[] = {
        // A loop back to its own node, a second line between two nodes.
        {"loop", "a b\n  c", "abca residential", 100, 255, 3},
        {"twin", "a b", "ab primary\nab residential", 100, 255, 3},
        // 80 km in one segment: a node in the middle.
        {"long", "a b", "ab motorway", 40000, 255, 3},
        // Six shape points where a line may carry two.
        {"shape", "a bcdefg h", "abcdefgh tertiary", 100, 2, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        mapwriter::TFixtureOptions options;
        options.iGridMetres = c.iGridMetres;
        options.iBuild.iMaxShapePoints = c.iMaxShape;
        test::TFixtureMapData map(c.iGrid, c.iWays, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        EXPECT_EQ(map.Data().NodeCount(), c.iNodes);
        // The pieces add up to the drawn length.
        double drawn = 0;
        std::string ways = c.iWays;
        for (size_t start = 0; start < ways.size();) {
            const size_t end = ways.find(' ', start);
            for (size_t i = start + 1; i < end; ++i) {
                const auto p = map.Map().iPoints.at(ways[i - 1]), q = map.Map().iPoints.at(ways[i]);
                drawn += test::HaversineMetres(TPoint(p.first, p.second), TPoint(q.first, q.second));
            }
            start = ways.find('\n', end);
            start = start == std::string::npos ? ways.size() : start + 1;
        }
        EXPECT_NEAR(double(CheckLines(map.Data(), int32_t(c.iNodes))), drawn, 2.0 + drawn * 0.001);
    }
}

TEST(FixtureMap, TranslatedNamesMakeAGroup) {
    test::TFixtureMapData map("a b c", "ab residential name=High Street name:fr=Grande Rue\n"
                                       "bc residential name=Low Street name:en=Low Street\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    TLineRec ab = map.Line('a', 'b');
    const int32_t group = data.GetLineNameId(ab);
    ASSERT_TRUE(data.IsNameGroup(group));
    TNameID members[4];
    ASSERT_EQ(data.ListNameGroup(group, members, 4), 2);
    Tbuf<64> text;
    int32_t language = -1;
    ASSERT_EQ(data.ReadNameText(members[0].iName, text, &language), 0);
    EXPECT_STREQ(text.PtrZ(), "High Street");
    ASSERT_EQ(data.ReadNameText(members[1].iName, text, &language), 0);
    EXPECT_STREQ(text.PtrZ(), "Grande Rue");
    Tbuf<8> code;
    MapLanguageCode(language, code);
    EXPECT_STREQ(code.PtrZ(), "FRE");
    // A translation equal to the name adds nothing.
    TLineRec bc = map.Line('b', 'c');
    EXPECT_FALSE(data.IsNameGroup(data.GetLineNameId(bc)));
    EXPECT_EQ(map.LineName(bc), "Low Street");
}

TEST(FixtureMap, PlacesAreNamedCityNodes) {
    test::TFixtureMapData map("a  b\n x", "ab residential\nx place=town name=Northtown\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_GE(map.NodeId('x'), 0);
    const TNodeRec x = map.Node('x');
    EXPECT_EQ(x.iClass, 7);
    int32_t name = -1, name2 = -1;
    ASSERT_GE(map.Data().GetNodeNameIds(x, &name, &name2), 0);
    Tbuf<64> text;
    int32_t language = -1;
    ASSERT_EQ(map.Data().ReadNameText(name, text, &language), 0);
    EXPECT_STREQ(text.PtrZ(), "Northtown");
}

TEST(FixtureMap, AreasAreFaces) {
    test::TFixtureMapData map(R"(
        a       b
          w  x
          z  y
    )",
                              "ab residential\nwxyzw water\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(map.Map().iStats.iFaces, 1);
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&map.Data(), 0));
    map.Data().BeginFaceScan(map.Data().Info().iMapRect, 0, 8, 0, *resolver);
    TFaceRec face;
    ASSERT_GE(map.Data().NextFaceInArea(*resolver, face), 0);
    EXPECT_EQ(face.iKind, 1);
    ASSERT_EQ(face.iPointCount, 4);  // the closing point is implied
    const char ring[] = "wxyz";
    for (int32_t i = 0; i < 4; ++i) {
        const auto p = map.Map().iPoints.at(ring[i]);
        EXPECT_EQ(face.iPoints[i], TPoint(p.first, p.second)) << i;
    }
    map.Data().ReleaseFace(face);
    EXPECT_LT(map.Data().NextFaceInArea(*resolver, face), 0);
}

TEST(FixtureMap, RefusedDrawingsLeaveNoFolder) {
    struct TCase {
        const char* iGrid;
        const char* iWays;
        const char* iMessage;
    };
    const TCase cases[] = {
        {"a b", "az primary", "letter z is not in the grid"},
        {"a b", "ab primary fast", "unknown word"},
        {"a b", "ab footway", "not a road"},
        {"a b", "a primary", "two letters"},
        {"a b", "ab water", "three letters"},
        {"a a", "aa primary", "drawn twice"},
        {"a b", "b place=town", "not a place"},
        {"a b", "", "no roads"},
        {"a b c", "ab primary\nbc primary\nab restriction=no_u_turn", "three letters"},
        {"a b c", "ab primary\nbc primary\nabc restriction=give_way", "no_* or only_*"},
        {"a b c d", "ab primary\ncd primary\nabc restriction=no_straight_on", "no way drawn through b and c"},
        {"a b c", "abc primary\nab primary\nabc restriction=no_u_turn", "more than one way"},
        // Fifteen lines at one node.
        {"abcdefghijklmnop", "ab residential\nac residential\nad residential\nae residential\naf residential\n"
                             "ag residential\nah residential\nai residential\naj residential\nak residential\n"
                             "al residential\nam residential\nan residential\nao residential\nap residential\n",
         "at most 14"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWays);
        test::TTempFolder root;
        mapwriter::TFixtureMap out;
        std::string error;
        EXPECT_FALSE(mapwriter::CompileFixtureMap(c.iGrid, c.iWays, root.Os("map"), out, error));
        EXPECT_NE(error.find(c.iMessage), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_empty(root.Os())) << "something was left behind";
    }
}

// Each drawn restriction is kept or counted once under why it was left out.
TEST(FixtureMap, TurnRestrictionsKeptAndLeftOut) {
    constexpr const char* KGrid = "w c e\n\n  s\n\n  n";
    const struct {
        const char* iWays;
        int32_t iKept, iNotJoined;
    } rows[] = {
        {"wc primary\nce primary\ncsn primary\nwcs restriction=no_right_turn\nsce restriction=only_left_turn", 2, 0},
        // The from-way does not end at the via node: it passes through.
        {"wce primary\ncsn primary\nwcs restriction=no_right_turn", 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iWays);
        test::TTempFolder root;
        mapwriter::TFixtureMap out;
        std::string error;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(KGrid, row.iWays, root.Os("map"), out, error)) << error;
        EXPECT_EQ(out.iStats.iRestrictionsKept, row.iKept);
        EXPECT_EQ(out.iStats.iRestrictionsNotJoined, row.iNotJoined);
        EXPECT_EQ(out.iStats.iRestrictions, row.iKept + row.iNotJoined);
    }
    // A path of ten lines over via ways is longer than a code holds.
    std::string grid, ways;
    const std::string letters = "abcdefghijk";
    for (char c : letters) grid += std::string(1, c) + " ";
    for (size_t i = 0; i + 1 < letters.size(); ++i) ways += letters.substr(i, 2) + " primary\n";
    test::TTempFolder root;
    mapwriter::TFixtureMap out;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(grid, ways + letters + " restriction=no_straight_on\n" +
                                                       letters.substr(0, 10) + " restriction=no_straight_on\n",
                                             root.Os("map"), out, error))
        << error;
    EXPECT_EQ(out.iStats.iRestrictionsTooLong, 1);
    EXPECT_EQ(out.iStats.iRestrictionsKept, 1);  // nine lines: eight values, the most a code holds
}

TEST(FixtureMap, RewritingReplacesTheFolder) {
    test::TTempFolder root;
    mapwriter::TFixtureMap out;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a b c", "abc primary", root.Os("map"), out, error)) << error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a b", "ab primary", root.Os("map"), out, error)) << error;
    EXPECT_EQ(out.iStats.iNodes, 2);
    int32_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.Os())) {
        EXPECT_EQ(entry.path().filename(), "map");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// Access and surface tags become the line's direction bits and its
// access-only and unpaved marks: "no" closes a road, "private" and
// "destination" leave it to those with business there, a later key can
// open it again; loose surfaces, or a rough track without a surface, are
// unpaved.
TEST(FixtureMap, AccessAndSurfaceMarks) {
    struct TCase {
        const char* iTags;
        uint32_t iDirection, iMarks;  // at the way's first letter
    };
    const TCase cases[] = {
        {"residential", 0, 0},
        {"residential access=no", 0x18, 0},
        {"residential access=private", 0, KLineAccessOnly},
        {"service access=destination", 0, KLineAccessOnly},
        {"residential access=no motor_vehicle=destination", 0, KLineAccessOnly},
        {"residential access=no motor_vehicle=private", 0, KLineAccessOnly},
        {"residential access=private motor_vehicle=yes", 0, 0},
        {"residential access=private motor_vehicle=no", 0x18, 0},
        {"residential access=private vehicle=no", 0x18, 0},
        {"residential oneway access=destination", 0x08, KLineAccessOnly},
        {"unclassified surface=gravel", 0, KLineUnpaved},
        {"residential surface=fine_gravel", 0, KLineUnpaved},
        {"residential surface=paving_stones", 0, 0},
        {"track tracktype=grade3", 0, KLineUnpaved},
        {"track tracktype=grade1", 0, 0},
        {"track", 0, 0},
        {"residential tracktype=grade4", 0, 0},
        {"track tracktype=grade3 surface=asphalt", 0, 0},
        {"track surface=dirt access=private", 0, KLineUnpaved | KLineAccessOnly},
    };
    // One two-point way per case, side by side: "ab", "cd", ...
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string grid, ways;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char a = letters[2 * i], b = letters[2 * i + 1];
        grid += std::string("    ") + a + "   " + b + "\n\n";
        ways += std::string(1, a) + b + " " + cases[i].iTags + "\n";
    }
    test::TFixtureMapData map(grid, ways);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TLineRec line = map.Line(letters[2 * i], letters[2 * i + 1]);
        ASSERT_GE(line.iFrom, 0) << cases[i].iTags;
        EXPECT_EQ(line.iFlags & 0x18, cases[i].iDirection) << cases[i].iTags;
        EXPECT_EQ(line.iFlags & (KLineUnpaved | KLineAccessOnly), cases[i].iMarks) << cases[i].iTags;
    }
    // Without either mark the map keeps the flag word in the class word:
    // no bit beyond its seven.
    test::TFixtureMapData plain("    a   b\n", "ab residential access=no\n");
    ASSERT_TRUE(plain.IsOpen()) << plain.Error();
    EXPECT_FALSE(plain.Data().Info().iHasLineFlagsTable);
    EXPECT_TRUE(map.Data().Info().iHasLineFlagsTable);
}

} // namespace
