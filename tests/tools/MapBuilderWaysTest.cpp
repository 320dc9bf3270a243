// The map builder's ways as it keeps them until the map is written: the
// values it checks are refused however far out of range they are, and a
// second line between the same two points is found among many lines,
// however far after the first it comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

TEST(MapBuilderWays, ValuesOutOfRangeAreRefusedHoweverFarOut) {
    struct TCase {
        const char* iName;
        void (*iSet)(mapwriter::TWayDesc&);
        const char* iMessage;
    };
    // Far beyond a byte as well as just beyond the range: a value kept in
    // fewer bits must not come back as one in range.
    const TCase cases[] = {
        {"class 16", [](mapwriter::TWayDesc& w) { w.iClass = 16; }, "road class out of 0-15"},
        {"class 256", [](mapwriter::TWayDesc& w) { w.iClass = 256; }, "road class out of 0-15"},
        {"class 261", [](mapwriter::TWayDesc& w) { w.iClass = 261; }, "road class out of 0-15"},
        {"class -250", [](mapwriter::TWayDesc& w) { w.iClass = -250; }, "road class out of 0-15"},
        {"form 16", [](mapwriter::TWayDesc& w) { w.iForm = 16; }, "form of way out of 0-15"},
        {"form 259", [](mapwriter::TWayDesc& w) { w.iForm = 259; }, "form of way out of 0-15"},
        {"level 17", [](mapwriter::TWayDesc& w) { w.iVerticalLevel = 17; }, "level out of -1-16"},
        {"level 257", [](mapwriter::TWayDesc& w) { w.iVerticalLevel = 257; }, "level out of -1-16"},
        {"level -2", [](mapwriter::TWayDesc& w) { w.iVerticalLevel = -2; }, "level out of -1-16"},
        {"level -255", [](mapwriter::TWayDesc& w) { w.iVerticalLevel = -255; }, "level out of -1-16"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        test::TTempFolder folder;
        mapwriter::CMapBuilder builder;
        mapwriter::TWayDesc way;
        way.iPoints = {builder.AddPoint(739000, 4373000), builder.AddPoint(739100, 4373000)};
        way.iSourceId = 77;
        c.iSet(way);
        builder.AddWay(way);
        std::string error;
        EXPECT_FALSE(builder.Write(folder.Os("map"), "Test", error));
        EXPECT_EQ(error, std::string("way 77: ") + c.iMessage);
        EXPECT_FALSE(std::filesystem::exists(folder.Os("map")));
    }
}

TEST(MapBuilderWays, EverySecondLineBetweenTwoPointsIsSplitAmongThousands) {
    // Pairs of ways drawn twice between the same two points, in either
    // direction, far more than the pair table first holds: each second way
    // gets a point in its middle, each first way stays one line.
    constexpr int32_t KPairs = 5000;
    test::TTempFolder folder;
    mapwriter::CMapBuilder builder;
    for (int32_t i = 0; i < KPairs; ++i) {
        const int32_t x = 739000 + (i % 100) * 50, y = 4373000 + (i / 100) * 50;
        const int32_t a = builder.AddPoint(x, y), b = builder.AddPoint(x + 20, y + 20);
        mapwriter::TWayDesc way;
        way.iPoints = {a, b};
        builder.AddWay(way);
        way.iPoints = i % 2 ? std::vector<int32_t>{b, a} : std::vector<int32_t>{a, b};
        builder.AddWay(way);
    }
    std::string error;
    ASSERT_TRUE(builder.Write(folder.Os("map"), "Test", error)) << error;
    EXPECT_EQ(builder.Stats().iSplits, KPairs);
    EXPECT_EQ(builder.Stats().iLines, 3 * KPairs);
    EXPECT_EQ(builder.Stats().iNodes, 3 * KPairs);
}

TEST(MapBuilderWays, SecondLinesAreFoundFarApartAtABusyPointAndBetweenNewPoints) {
    // A point with seven neighbours, each joined to it twice: the second
    // ways come long after the first ones, against their direction, with a
    // thousand other lines between; each gets a point in its middle (the
    // point then has fourteen lines, as many as a node may).
    test::TTempFolder folder;
    mapwriter::TMapBuildOptions options;
    options.iMaxLineLength = 1000;
    mapwriter::CMapBuilder builder(options);
    const int32_t hub = builder.AddPoint(739000, 4373000);
    std::vector<int32_t> around;
    for (int32_t k = 0; k < 7; ++k) {
        around.push_back(builder.AddPoint(739000 + 100 * (k % 3 - 1), 4373000 + 100 * (k / 3 + 1)));
        mapwriter::TWayDesc way;
        way.iPoints = {hub, around.back()};
        builder.AddWay(way);
    }
    for (int32_t i = 0; i < 1000; ++i) {
        mapwriter::TWayDesc way;
        way.iPoints = {builder.AddPoint(740000 + i * 10, 4372000), builder.AddPoint(740000 + i * 10, 4372005)};
        builder.AddWay(way);
    }
    for (int32_t k = 6; k >= 0; --k) {
        mapwriter::TWayDesc way;
        way.iPoints = {around[size_t(k)], hub};
        builder.AddWay(way);
    }
    // A straight road of 7 km, split in halves until each is at most 1 km:
    // 875 m pieces, most of them between points the splits made.
    mapwriter::TWayDesc road;
    road.iPoints = {builder.AddPoint(745000, 4360000), builder.AddPoint(745000, 4366300)};
    builder.AddWay(road);
    std::string error;
    ASSERT_TRUE(builder.Write(folder.Os("map"), "Test", error)) << error;
    EXPECT_EQ(builder.Stats().iSplits, 7 + 7);
    EXPECT_EQ(builder.Stats().iLines, 7 * 3 + 1000 + 8);
    EXPECT_EQ(builder.Stats().iNodes, 1 + 7 * 2 + 2000 + 9);
}

} // namespace
