// Bridges and tunnels in compiled maps: the tags that put a road on a level,
// and the level bytes the map keeps for the points of its lines (the road's
// own points on its level, a point where roads meet on the level farthest
// from the ground), read back through the map database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_levels_test {

namespace {

// a-b and c-d lead onto b-c; e and x are shape points.
const char* const KGrid = "a-e-b-x-c---d\n";

// The level bytes of the line from one letter to the other, in that order
// (empty when the line has none).
std::vector<int> Levels(test::TFixtureMapData& aMap, char aFrom, char aTo) {
    uint32_t ref = 0;
    TPoint* points = nullptr;
    int8_t* levels = nullptr;
    int32_t count = 0;
    aMap.Data().ReadLineShape(&ref, aMap.Node(aFrom), aMap.Node(aTo), &points, &count, &levels);
    std::vector<int> out;
    if (levels) out.assign(levels, levels + count);
    aMap.Data().ReleaseShapeBuffer(points);
    aMap.Data().ReleaseAttributeBuffer(levels);
    return out;
}

}  // namespace

TEST(MapLevels, TagsPutARoadOnItsLevelAndTheRoadsLeadingToItChangeLevelAtTheirEnd) {
    struct TCase {
        const char* iTags;
        int iLevel;
    };
    const TCase cases[] = {
        {"bridge", 1},
        {"bridge layer=2", 2},
        {"bridge=viaduct layer=-1", 1},  // a bridge is never below the ground
        {"bridge=yes layer=40", 16},     // the highest level the map draws
        {"tunnel", -1},
        {"tunnel=building_passage layer=-2", -1},  // one level below the ground
        {"layer=1", 0},                  // a layer alone says nothing of the ground
        {"bridge=no tunnel=no", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iTags);
        test::TFixtureMapData map(KGrid, std::string("aeb residential\nbxc residential ") + c.iTags +
                                             "\ncd residential\n");
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const int l = c.iLevel;
        if (l == 0) {
            // A map without bridges and tunnels carries no level bytes at all.
            EXPECT_TRUE(Levels(map, 'a', 'b').empty());
            EXPECT_TRUE(Levels(map, 'b', 'c').empty());
            continue;
        }
        EXPECT_EQ(Levels(map, 'a', 'b'), (std::vector<int>{0, 0, l}));
        EXPECT_EQ(Levels(map, 'b', 'a'), (std::vector<int>{l, 0, 0}));
        EXPECT_EQ(Levels(map, 'b', 'c'), (std::vector<int>{l, l, l}));
        EXPECT_EQ(Levels(map, 'c', 'd'), (std::vector<int>{l, 0}));
    }
}

TEST(MapLevels, WhereLevelsMeetThePointLiesFarthestFromTheGround) {
    // Two bridge levels meet at b, a bridge and a tunnel at c (the bridge
    // wins a tie), a tunnel and the ground at d.
    test::TFixtureMapData map(KGrid, "aeb residential bridge layer=2\n"
                                     "bxc residential bridge\n"
                                     "cd residential tunnel\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(Levels(map, 'a', 'b'), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(Levels(map, 'b', 'c'), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(Levels(map, 'c', 'd'), (std::vector<int>{1, -1}));
}

}  // namespace map_levels_test
