// Crossing paths on drawn junctions: the ways through a crossing from one
// approach, their flags and turn angles, and the turn restrictions of the
// map and of map corrections that cover them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/roads/CrossingPaths.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

namespace {

using test::TFixtureMapData;

// A path as the letters of the nodes it passes ("wcn").
std::string PathLetters(TFixtureMapData& aMap, const TCrossingPath& aPath) {
    std::string out = test::RefLetters(aMap, aPath.iForward[0]);
    for (int32_t k = 1; k < aPath.iLineCount; ++k) out += test::RefLetters(aMap, aPath.iForward[k]).substr(1);
    return out;
}

struct TPathRow {
    std::string iLetters;
    uint32_t iFlags;
    int32_t iAngle;
    int32_t iLength;
};

// The paths from aFrom at aAt, by their letters.
std::map<std::string, TPathRow> ListPaths(TFixtureMapData& aMap, char aFrom, char aAt, std::set<std::string>* aLines = nullptr,
                                          CSimpleArray<TCrossingPath>* aKeep = nullptr) {
    CSimpleArray<TCrossingPath> paths(16);
    CRoadNodes lines;
    EXPECT_EQ(aMap.Data().ListCrossingPaths(test::CrossingApproach(aMap, aFrom, aAt), lines, paths), 0);
    std::map<std::string, TPathRow> out;
    for (const TCrossingPath& path : paths) {
        const std::string letters = PathLetters(aMap, path);
        EXPECT_TRUE(out.emplace(letters, TPathRow{letters, path.iFlags, path.iAngle, path.iLength}).second) << letters;
        if (aKeep) aKeep->Append(path);
    }
    if (aLines)
        for (TRoadID ref : lines) aLines->insert(test::RefLetters(aMap, ref));
    return out;
}

void ExpectPaths(const std::map<std::string, TPathRow>& aActual, const std::vector<TPathRow>& aExpected) {
    EXPECT_EQ(aActual.size(), aExpected.size());
    for (const TPathRow& row : aExpected) {
        SCOPED_TRACE(row.iLetters);
        auto it = aActual.find(row.iLetters);
        ASSERT_NE(it, aActual.end());
        EXPECT_EQ(it->second.iFlags, row.iFlags);
        EXPECT_EQ(it->second.iAngle, row.iAngle);
        EXPECT_EQ(it->second.iLength, row.iLength);
    }
}

TEST(CrossingPaths, PlainCrossingsAndOneWayExits) {
    TFixtureMapData four(test::KFourWayGrid, test::KFourWayWays);
    ASSERT_TRUE(four.IsOpen()) << four.Error();
    std::set<std::string> lines;
    // Left, straight on and right; never back to the approach node.
    ExpectPaths(ListPaths(four, 'w', 'c', &lines), {{"wcn", 0, -90, 0}, {"wce", 0, 0, 0}, {"wcs", 0, 90, 0}});
    EXPECT_EQ(lines, (std::set<std::string>{"wc", "cn", "ce", "cs"}));
    ExpectPaths(ListPaths(four, 't', 'j'), {{"tju", 0, 0, 0}, {"tjv", 0, 90, 0}});
    ExpectPaths(ListPaths(four, 'v', 'j'), {{"vjt", 0, -90, 0}, {"vju", 0, 90, 0}});

    TFixtureMapData oneWay(test::KOneWayGrid, test::KOneWayWays);
    ASSERT_TRUE(oneWay.IsOpen()) << oneWay.Error();
    lines.clear();
    // Out of the crossing: open; into it: blocked at the exit.
    ExpectPaths(ListPaths(oneWay, 'w', 'c', &lines), {{"wco", 0, -90, 0}, {"wci", 0x84, 0, 0}});
    EXPECT_EQ(lines, (std::set<std::string>{"wc", "co"}));
}

TEST(CrossingPaths, ComplexCrossingThroughItsLink) {
    TFixtureMapData map(test::KComplexGrid, test::KComplexWays, test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // The 30 m of Cross Road between the carriageways is a short connector.
    EXPECT_EQ(map.Data().IsConnectorLine(map.Line('a', 'b'), 1), 1);
    // From the north: every exit of both nodes; the wrong ways up the
    // carriageways are blocked, and another path runs beside each of them.
    ExpectPaths(ListPaths(map, 'n', 'a'), {{"naw", 0, 90, 0},
                                           {"nae", 0xC4, -90, 0},
                                           {"nabx", 0xC4, 90, 30},
                                           {"naby", 0, -90, 30},
                                           {"nabs", 0, 0, 30}});
    // From the westbound carriageway: onto the eastbound one is a turn back.
    ExpectPaths(ListPaths(map, 'e', 'a'), {{"eaw", 0, 0, 0},
                                           {"ean", 0, 90, 0},
                                           {"eabx", 0xC4, 0, 30},
                                           {"eaby", 0x20, -179, 30},
                                           {"eabs", 0, -90, 30}});

    // A closed link blocks every path through it.
    std::string ways = test::KComplexWays;
    ways.replace(ways.find("ab residential"), 14, "ab residential closed");
    TFixtureMapData closed(test::KComplexGrid, ways, test::GridOf(10));
    ASSERT_TRUE(closed.IsOpen()) << closed.Error();
    for (const auto& [letters, row] : ListPaths(closed, 'n', 'a'))
        if (letters.size() == 4) EXPECT_EQ(row.iFlags & 0x82, 0x82u) << letters;
}

// The index at aAt of the line to aTo, from the rule the map's line lists
// follow (ordered by the far node's number), not from the reader.
uint32_t IndexByRule(TFixtureMapData& aMap, char aAt, char aTo, const std::string& aNeighbours) {
    std::vector<int32_t> ids;
    for (char c : aNeighbours) ids.push_back(aMap.NodeId(c));
    std::sort(ids.begin(), ids.end());
    return uint32_t(std::find(ids.begin(), ids.end(), aMap.NodeId(aTo)) - ids.begin());
}

TEST(CrossingPaths, TurnRestrictionsOfTheMap) {
    TFixtureMapData map(test::KFourWayGrid, std::string(test::KFourWayWays) +
                                                "wcn restriction=no_left_turn\n"
                                                "scw restriction=only_straight_on\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(map.Map().iStats.iRestrictionsKept, 2);

    CSimpleArray<TCrossingPath> paths(16);
    ExpectPaths(ListPaths(map, 'w', 'c', nullptr, &paths), {{"wcn", 0x90, -90, 0}, {"wce", 0, 0, 0}, {"wcs", 0, 90, 0}});
    // The entry: carried by the exit line at its far end, its code the
    // approach line's index at the crossing plus one.
    for (const TCrossingPath& path : paths) {
        if (PathLetters(map, path) != "wcn") continue;
        ASSERT_EQ(path.iRestrictionCount, 1);
        const TCrossingRestriction& r = path.iRestrictions[0];
        EXPECT_EQ(test::RefLetters(map, r.iLine), "nc");
        EXPECT_EQ(r.iCode, IndexByRule(map, 'c', 'w', "nwes") + 1);
        EXPECT_EQ(r.iState, 0x01);
        EXPECT_EQ(r.iChanges, 0x0C);
        EXPECT_EQ(r.iPosition, 1);
        EXPECT_EQ(r.iSpan, 2);
    }
    // Only straight on from the south: left and right are barred.
    ExpectPaths(ListPaths(map, 's', 'c'), {{"scw", 0, -90, 0}, {"scn", 0x90, 0, 0}, {"sce", 0x90, 90, 0}});
    // Nothing from the other approaches.
    for (const auto& [letters, row] : ListPaths(map, 'e', 'c')) EXPECT_EQ(row.iFlags, 0u) << letters;
}

TEST(CrossingPaths, RestrictionOverALink) {
    TFixtureMapData map(test::KComplexGrid, std::string(test::KComplexWays) + "eaby restriction=no_u_turn\n",
                        test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(map.Map().iStats.iRestrictionsKept, 1);
    CSimpleArray<TCrossingPath> paths(16);
    const auto rows = ListPaths(map, 'e', 'a', nullptr, &paths);
    EXPECT_EQ(rows.at("eaby").iFlags, 0xB0u);
    EXPECT_EQ(rows.at("eabs").iFlags, 0u);
    for (const TCrossingPath& path : paths) {
        if (PathLetters(map, path) != "eaby") continue;
        ASSERT_EQ(path.iRestrictionCount, 1);
        const TCrossingRestriction& r = path.iRestrictions[0];
        EXPECT_EQ(test::RefLetters(map, r.iLine), "yb");
        EXPECT_EQ(r.iCode, (IndexByRule(map, 'a', 'e', "nwbe") + 1) << 4 | (IndexByRule(map, 'b', 'a', "axys") + 1));
        EXPECT_EQ(r.iPosition, 2);
        EXPECT_EQ(r.iSpan, 3);
    }
}

// A roundabout whose ring runs both ways: two ways round to each exit.
constexpr const char* KRingGrid = R"(
             n
             |
             a
            / \
 w----------b   c----------e
            \ /
             d
)";

TEST(CrossingPaths, AnOpenAlternativeLiftsTheRestriction) {
    TFixtureMapData map(KRingGrid,
                        "na residential name=North Street\n"
                        "wb residential name=West Street\n"
                        "ce residential name=East Street\n"
                        "ab residential roundabout oneway=no\n"
                        "bd residential roundabout oneway=no\n"
                        "dc residential roundabout oneway=no\n"
                        "ca residential roundabout oneway=no\n"
                        "nace restriction=no_straight_on\n",
                        test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CSimpleArray<TCrossingPath> paths(16);
    const auto rows = ListPaths(map, 'n', 'a', nullptr, &paths);
    // Round by b and d the way is open, so the path straight over is not barred.
    EXPECT_EQ(rows.at("nace").iFlags, 0u);
    for (const TCrossingPath& path : paths) {
        if (PathLetters(map, path) != "nace") continue;
        EXPECT_EQ(path.iRestrictionCount, 1);
        CSimpleArray<TCrossingPath> alternatives(16);
        ASSERT_EQ(map.Data().ListAlternativePaths(path, alternatives), 0);
        ASSERT_EQ(alternatives.Count(), 1);
        EXPECT_EQ(PathLetters(map, alternatives[0]), "nabdce");
        EXPECT_EQ(alternatives[0].iFlags, 0u);
    }
}

// A correction index that serves the codes of one line from a table: the
// shared corrections' codes and those with the user's own as well.
class TFakePatchIndex : public CMapPatchIndex {
public:
    TFakePatchIndex() : CMapPatchIndex(nullptr, 4) {}
    int32_t GetLineRestrictionCodes(TLineRec& aLine, int32_t aSharedOnly, int32_t /*aGroup*/) override {
        if (aLine.iFrom != iFrom || aLine.iTo != iTo) return 0;
        const std::vector<uint32_t>& codes = aSharedOnly ? iShared : iAll;
        const std::vector<uint32_t> before(static_cast<uint32_t*>(aLine.iData),
                                           static_cast<uint32_t*>(aLine.iData) + aLine.iCount);
        iWords = codes;
        aLine.iData = iWords.data();
        aLine.iCount = uint8_t(iWords.size());
        return before != codes;
    }
    int32_t GetRestrictionValue(const TRestrictionCodeKey& /*aKey*/, const uint32_t& /*aLine*/) override { return iValue; }

    int32_t iFrom = -1, iTo = -1;
    std::vector<uint32_t> iShared, iAll, iWords;
    int32_t iValue = 255;
};

TEST(CrossingPaths, RestrictionsAgainstCorrections) {
    const struct {
        const char* iCase;
        bool iInMap;
        bool iShared, iUser;
        int32_t iValue;
        uint8_t iState, iChanges;
        uint32_t iFlags;
    } rows[] = {
        {"kept by all", true, true, true, 255, 0x01, 0x0C, 0x90},
        {"lifted by a shared correction", true, false, false, 255, 0x09, 0x14, 0},
        {"lifted by the user's own", true, true, false, 255, 0x11, 0x1C, 0},
        {"lifted by a shared one, kept by the user", true, false, true, 255, 0x0D, 0x14, 0x90},
        {"added by a shared correction", false, true, true, 255, 0x02, 0x08, 0x90},
        {"added by a shared one, lifted by the user", false, true, false, 255, 0x12, 0x28, 0},
        {"added by the user", false, false, true, 255, 0x04, 0x01, 0x90},
        {"added by the user, stored as 1", false, false, true, 1, 0x04, 0x02, 0x90},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iCase);
        TFixtureMapData map(test::KFourWayGrid,
                            std::string(test::KFourWayWays) + (row.iInMap ? "wcn restriction=no_left_turn\n" : ""));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        auto* index = new TFakePatchIndex;
        index->iFrom = map.NodeId('n');
        index->iTo = map.NodeId('c');
        const uint32_t code = IndexByRule(map, 'c', 'w', "nwes") + 1;
        if (row.iShared) index->iShared = {code};
        if (row.iUser) index->iAll = {code};
        index->iValue = row.iValue;
        map.Data().iPatchIndex = index;  // the map owns it
        CSimpleArray<TCrossingPath> paths(16);
        const auto listed = ListPaths(map, 'w', 'c', nullptr, &paths);
        EXPECT_EQ(listed.at("wcn").iFlags, row.iFlags);
        for (const TCrossingPath& path : paths) {
            if (PathLetters(map, path) != "wcn") continue;
            ASSERT_EQ(path.iRestrictionCount, 1);
            EXPECT_EQ(path.iRestrictions[0].iState, row.iState);
            EXPECT_EQ(path.iRestrictions[0].iChanges, row.iChanges);
        }
    }
}

TEST(CrossingPaths, EditingAndMirroring) {
    TFixtureMapData map(test::KFourWayGrid, std::string(test::KFourWayWays) + "wcn restriction=no_left_turn\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CSimpleArray<TCrossingPath> paths(16);
    ListPaths(map, 'w', 'c', nullptr, &paths);
    int32_t left = -1;
    for (int32_t i = 0; i < paths.Count(); ++i)
        if (PathLetters(map, paths[i]) == "wcn") left = i;
    ASSERT_GE(left, 0);
    // The user lifts the map's restriction: the entry records it.
    paths[left].iFlags &= ~KPathRestricted;
    ASSERT_EQ(map.Data().PropagatePathRestrictions(paths), 0);
    ASSERT_EQ(paths[left].iRestrictionCount, 1);
    EXPECT_EQ(paths[left].iRestrictions[0].iState, 0x05);
    EXPECT_EQ(paths[left].iRestrictions[0].iChanges, 0x0D);
    // Its mirror names the same turn from the other end: into w from n.
    ASSERT_EQ(map.Data().AddMirrorRestrictions(paths), 0);
    ASSERT_EQ(paths[left].iRestrictionCount, 2);
    const TCrossingRestriction& mirror = paths[left].iRestrictions[1];
    EXPECT_EQ(test::RefLetters(map, mirror.iLine), "wc");
    EXPECT_EQ(mirror.iCode, IndexByRule(map, 'c', 'n', "nwes") + 1);
    EXPECT_EQ(mirror.iState, 0x05);
    EXPECT_EQ(mirror.iChanges, 0x8D);
    EXPECT_EQ(mirror.iPosition, 0);
    EXPECT_EQ(mirror.iSpan, 2);
    // Mirrors are not mirrored again.
    ASSERT_EQ(map.Data().AddMirrorRestrictions(paths), 0);
    EXPECT_EQ(paths[left].iRestrictionCount, 2);

    // An entry set on a path without one is added with its place in the path.
    TCrossingPath target = paths[left];
    target.iRestrictionCount = 0;
    SetPathRestrictionEntry(paths[left], target, 2);
    ASSERT_EQ(target.iRestrictionCount, 1);
    EXPECT_EQ(target.iRestrictions[0].iState, 0x04);
    EXPECT_EQ(target.iRestrictions[0].iChanges, 2);
    EXPECT_EQ(target.iRestrictions[0].iPosition, 1);
    EXPECT_EQ(target.iRestrictions[0].iSpan, 2);
}

TEST(CrossingPaths, PathsIntoATail) {
    TFixtureMapData map(test::KComplexGrid, test::KComplexWays, test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CSimpleArray<TCrossingPath> paths(16);
    ListPaths(map, 'n', 'a', nullptr, &paths);
    for (const TCrossingPath& path : paths) {
        if (PathLetters(map, path) != "nabs") continue;
        // The ways through the crossing that end with a-b-s: from n and from e.
        CSimpleArray<TCrossingPath> tails(16);
        ASSERT_EQ(map.Data().ListPathsIntoTail(path, 1, tails), 0);
        std::set<std::string> found;
        for (const TCrossingPath& tail : tails) found.insert(PathLetters(map, tail));
        EXPECT_EQ(found, (std::set<std::string>{"eabs"}));
        // Its alternatives: none, the link is the only way.
        CSimpleArray<TCrossingPath> alternatives(16);
        ASSERT_EQ(map.Data().ListAlternativePaths(path, alternatives), 0);
        EXPECT_EQ(alternatives.Count(), 0);
    }
}

TEST(CrossingPaths, AnUnreadableCrossingIsAnError) {
    TFixtureMapData map(test::KFourWayGrid, test::KFourWayWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TLocation location = test::CrossingApproach(map, 'w', 'c');
    location.iSecondNode.iId = 1 << 20;
    CSimpleArray<TCrossingPath> paths(16);
    CRoadNodes lines;
    EXPECT_EQ(map.Data().ListCrossingPaths(location, lines, paths), -9000);
}

} // namespace
