#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/renderer/RoutePolylines.h"

namespace {

TEST(RoutePolylines, MarksEveryHundredUnitsAlongTheRoute) {
    const struct {
        int32_t iLength, iCovered;
        std::vector<int32_t> iMarks;
    } cases[] = {
        {250, 30, {70, 170}},  {69, 30, {}},           {70, 30, {70}},          {100, 0, {100}},
        {99, 0, {}},           {350, 99, {1, 101, 201, 301}}, {0, 100, {0}},     {30, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iLength << " " << c.iCovered);
        int32_t marks[8] = {};
        const int32_t count = RouteMarkDistances(c.iLength, c.iCovered, marks, 8);
        EXPECT_EQ(std::vector<int32_t>(marks, marks + count), c.iMarks);
    }
    // A long segment counts every mark though only the room is written.
    int32_t room[2] = {};
    EXPECT_EQ(RouteMarkDistances(1000, 0, room, 2), 10);
    EXPECT_EQ(room[1], 200);
    EXPECT_EQ(RouteMarkPoint(TPoint(0, 0), TPoint(250, -500), 250, 70), TPoint(70, -140));
    EXPECT_EQ(RouteMarkPoint(TPoint(5, 5), TPoint(5, 5), 0, 70), TPoint(5, 5));
}

TEST(RoutePolylines, PointsOutsideTheClipSplitSections) {
    CSimpleArray<TRoutePoint> points;
    const TRect clip(0, 0, 100, 100);
    uint16_t section = 3;
    int32_t counter = 0;
    const struct {
        TPoint iFrom, iTo;
        int32_t iLevel, iFlag;
        int32_t iAppended;
    } steps[] = {
        {{-50, 50}, {10, 50}, 0, 0, 1},     // enters the view
        {{10, 50}, {150, 50}, 20, 1, 1},    // leaves it; level clamped to 16
        {{150, 50}, {300, 50}, 0, 0, 0},    // outside: the section ends
        {{300, 50}, {400, 50}, 0, 0, 0},    // still outside: nothing more
        {{400, 50}, {100, 100}, -5, 0, 1},  // back, touching the corner; level -1
    };
    for (const auto& s : steps) {
        int32_t level = s.iLevel;
        EXPECT_EQ(AppendRoutePoint(points, s.iFrom, s.iTo, clip, 2, s.iTo, &level, s.iFlag, &section, counter),
                  s.iAppended);
        EXPECT_GE(level, -1);
        EXPECT_LE(level, 16);
    }
    ASSERT_EQ(points.Count(), 3);
    EXPECT_EQ(points[0].iSection, 3);
    EXPECT_EQ(points[0].iLevel, 1);
    EXPECT_EQ(points[1].iSection, 3);
    EXPECT_EQ(points[1].iLevel, 17 | 0x40);
    EXPECT_EQ(points[2].iSection, 4);
    EXPECT_EQ(points[2].iLevel, 0);
    EXPECT_EQ(points[2].iKind, 2);
    EXPECT_EQ(points[2].x, 100);
    // Without a level variable the level is the ground.
    AppendRoutePoint(points, TPoint(1, 1), TPoint(2, 2), clip, 255, TPoint(2, 2), nullptr, 0, &section, counter);
    EXPECT_EQ(points[3].iLevel, 1);
}

TEST(RoutePolylines, TrafficClassesAndChevrons) {
    const struct {
        int32_t iClass;
        uint32_t iColour;
        int32_t iStyle;
    } classes[] = {{1, 0xF8E300, 60}, {2, 0xFF8A00, 58}, {3, 0xE90000, 57},
                   {4, 0x8A8A8A, 59}, {5, 0x8A8A8A, 59}, {0, 0x8A8A8A, 57}};
    for (const auto& c : classes) {
        EXPECT_EQ(TrafficClassColour(c.iClass), c.iColour) << c.iClass;
        EXPECT_EQ(TrafficClassStyle(c.iClass), c.iStyle) << c.iClass;
    }
    const struct {
        int32_t iWidth, iPerspective, iSize, iSpacing;
    } sizes[] = {{0, 0, 1, 9}, {5, 0, 2, 18}, {9, 0, 3, 27}, {1, 1, 2, 24}, {13, 1, 4, 48}};
    for (const auto& s : sizes) {
        const TChevronSize size = ChevronSize(s.iWidth, s.iPerspective);
        EXPECT_EQ(size.iSize, s.iSize) << s.iWidth;
        EXPECT_EQ(size.iSpacing, s.iSpacing) << s.iWidth;
    }
    // Width 9 flat: spacing 27. Class 1 moves one spacing per 3 s, class 2
    // per 6 s; classes 4 and 5 stand.
    const struct {
        int32_t iClass;
        uint64_t iClock;
        int32_t iPhase;
    } phases[] = {{1, 0, 0},    {1, 1500, 13}, {1, 2999, 26}, {1, 3000, 0},  {1, 301500, 13},
                  {2, 3000, 13}, {3, 5999, 26}, {4, 1500, 0},  {5, 4321, 0}};
    for (const auto& p : phases) EXPECT_EQ(ChevronPhase(p.iClass, p.iClock, 9, 0), p.iPhase) << p.iClass << " " << p.iClock;
}

}  // namespace
