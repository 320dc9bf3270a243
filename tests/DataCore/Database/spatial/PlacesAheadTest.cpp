// Places ahead of the driver within a sector, and the shares of a rectangle
// that the kinds of area cover, on drawn maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/spatial/PlacesAhead.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace places_ahead_test {

namespace {

using test::TFixtureMapData;

// Towns round the driver at o: n and m due north, r due east, l due west,
// b due south.
constexpr const char* KPlacesGrid = R"(
        n

        m

l       o       r

        b
)";
constexpr const char* KPlaces =
    "n place=town name=Northtown\n"
    "m place=town name=Midtown\n"
    "r place=town name=Easton\n"
    "l place=town name=Weston\n"
    "b place=town name=Southam\n";

TEST(PlacesAhead, WithinTheSectorByDistance) {
    TFixtureMapData map(KPlacesGrid, KPlaces);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto& points = map.Map().iPoints;
    const TPoint o(points.at('o').first, points.at('o').second);
    const TPoint n(points.at('n').first, points.at('n').second);
    const int32_t toN = MapDistance(o, n);
    const struct {
        int32_t iHeading, iMaxDistance, iHalfAngle;
        const char* iExpected;  // nearest first
        std::vector<int32_t> iOffsets;
    } rows[] = {
        {0, 12000, 80, "mn", {0, 0}},
        {10, 12000, 80, "mnr", {-10, -10, 80}},  // r at 80 degrees to the right: in
        {9, 12000, 80, "mn", {-9, -9}},          // at 81: out
        {0, toN, 80, "mn", {0, 0}},              // exactly at the maximum distance: in
        {0, toN - 1, 80, "m", {0}},
        {0, 12000, 179, "lmnr", {-90, 0, 0, 90}},  // behind never, even at 179 degrees
        {180, 12000, 10, "b", {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.iHeading) + "/" + std::to_string(row.iMaxDistance) + "/" +
                     std::to_string(row.iHalfAngle));
        CSimpleArray<TAreaCityInfo> out(16);
        ASSERT_EQ(map.Data().FindPlacesAhead(o, row.iHeading, row.iMaxDistance, row.iHalfAngle, out), 0);
        std::string letters;
        std::vector<int32_t> offsets;
        int32_t last = 0;
        for (const TAreaCityInfo& place : out) {
            for (const auto& [letter, node] : map.Map().iNodes)
                if (node == place.iNode.iId) letters += letter;
            EXPECT_EQ(place.iDistance, MapDistance(o, TPoint(place.iNode.iX, place.iNode.iY)));
            EXPECT_GE(place.iDistance, last);
            last = place.iDistance;
            offsets.push_back(place.iOffset);
        }
        // Places at one distance may come in either order; compare as sorted.
        std::string sorted = letters;
        std::sort(sorted.begin(), sorted.end());
        if (std::string(row.iExpected) == "lmnr") {
            EXPECT_EQ(sorted, row.iExpected);
            std::sort(offsets.begin(), offsets.end());
        } else {
            EXPECT_EQ(letters, row.iExpected);
        }
        EXPECT_EQ(offsets, row.iOffsets);
    }
}

TEST(PlacesAhead, AreaShares) {
    const auto point = [](TFixtureMapData& aMap, char aLetter) {
        const auto& p = aMap.Map().iPoints.at(aLetter);
        return TPoint(p.first, p.second);
    };
    // A lake (abed) in the top-left quarter of the rectangle a-i; a drawing
    // needs a road or a place, so a town stands beside it.
    TFixtureMapData lake(R"(
a---b---c
|   |
d---e   f
        x
g       i
)",
                         "abed water\nx place=town name=Lakeside\n");
    ASSERT_TRUE(lake.IsOpen()) << lake.Error();
    // a to i spans 8 by 4 grid steps; the lake 4 by 2: a quarter.
    const TPoint corners[2] = {point(lake, 'a'), point(lake, 'i')};
    CSimpleArray<TAreaFaceInfo> shares(16);
    ASSERT_EQ(lake.Data().GetAreaShares(corners, shares), 0);
    ASSERT_EQ(shares.Count(), 1);
    EXPECT_EQ(shares[0].iShare, 25);
    EXPECT_EQ(shares[0].iExtent.left, corners[0].x);
    EXPECT_EQ(shares[0].iExtent.right, point(lake, 'e').x);

    // A rectangle that cuts the lake in two: the lake's west half (2 by 2
    // steps) in a rectangle of 2 by 4.
    const TPoint west[2] = {corners[0], TPoint((corners[0].x + point(lake, 'b').x) / 2, corners[1].y)};
    shares.Reset();
    ASSERT_EQ(lake.Data().GetAreaShares(west, shares), 0);
    ASSERT_EQ(shares.Count(), 1);
    EXPECT_EQ(shares[0].iShare, 50);
    EXPECT_EQ(shares[0].iExtent.right, west[1].x);  // the clipped part's extent

    // Two ponds of one kind add up in one entry that spans both.
    TFixtureMapData ponds(R"(
a---b   c---d
|   |   |   |
e---f   g---h
            x
            i
)",
                          "abfe water\ncdhg water\nx place=town name=Pondside\n");
    ASSERT_TRUE(ponds.IsOpen()) << ponds.Error();
    const TPoint all[2] = {point(ponds, 'a'), point(ponds, 'i')};
    shares.Reset();
    ASSERT_EQ(ponds.Data().GetAreaShares(all, shares), 0);
    ASSERT_EQ(shares.Count(), 1);
    EXPECT_EQ(shares[0].iShare, 33);  // 2 x (4 by 2) of 12 by 4
    EXPECT_EQ(shares[0].iExtent.left, point(ponds, 'a').x);
    EXPECT_EQ(shares[0].iExtent.right, point(ponds, 'd').x);
}

} // namespace

}  // namespace places_ahead_test
