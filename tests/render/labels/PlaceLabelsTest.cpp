#include <gtest/gtest.h>

#include <cstdint>

#include "render/renderer/PlaceLabels.h"

namespace {

TEST(PlaceLabels, SizesFollowTheClassScaleAndFont) {
    const struct {
        int32_t iType, iHalvings, iFont, iScale;
        bool iChinese;
        int32_t iDot, iFontOut, iSecond;
        bool iRing;
        int32_t iFlags;
    } cases[] = {
        {8, 3, 5, 20, false, 5, 7, 4, false, 0x20},    // a town at three halvings
        {4, 0, 5, 20, false, 12, 14, 11, true, 0x21},  // font clamped to the table's 15
        {4, 0, 5, 200, false, 8, 14, 11, true, 0x21},  // far out: dot at most 8
        {5, 0, 5, 300, false, 4, 13, 10, true, 0x21},  // farther: at most 4
        {6, 0, 5, 2000, false, 4, 12, 9, false, 0x20}, // no ring beyond 1023
        {4, 11, 1, 20, false, 1, 0, 0, true, 0x21},    // d = -1: the smallest font ...
        {4, 11, 1, 20, true, 1, 3, 0, true, 0x21},     // ... unless Chinese rules lift it to 3
        {11, 2, 5, 20, false, 3, 5, 2, false, 0x20},
        {12, 1, 5, 20, false, 1, 4, 1, false, 0x22},   // secondary place: two-line flag
        {14, 0, 5, 20, false, 1, 5, 2, false, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.iType << " h " << c.iHalvings << " s " << c.iScale);
        const TPlaceLabelStyle s = PlaceLabelStyle(c.iType, c.iHalvings, c.iFont, c.iScale, 15, c.iChinese);
        EXPECT_EQ(s.iDotSize, c.iDot);
        EXPECT_EQ(s.iFont, c.iFontOut);
        EXPECT_EQ(s.iSecondFont, c.iSecond);
        EXPECT_EQ(s.iRing, c.iRing);
        EXPECT_EQ(s.iTextFlags, c.iFlags);
    }
}

TEST(PlaceLabels, SortedTableKeepsTheLargestPlaces) {
    TSortedPlaceTable table;
    TNodeRec out;
    const auto node = [](int32_t aId, int32_t aClass) {
        TNodeRec n;
        n.iId = aId;
        n.iClass = aClass;
        return n;
    };
    // 64 villages fill the table in arrival order.
    for (int32_t i = 0; i < 64; ++i) EXPECT_FALSE(table.Insert(node(i, 10), out));
    EXPECT_TRUE(table.Full());
    // A hamlet lands behind all 64 and comes straight back.
    ASSERT_TRUE(table.Insert(node(100, 11), out));
    EXPECT_EQ(out.iId, 100);
    // An equal village as well: it goes behind its equals.
    ASSERT_TRUE(table.Insert(node(101, 10), out));
    EXPECT_EQ(out.iId, 101);
    // A city goes first and pushes out the last village.
    ASSERT_TRUE(table.Insert(node(200, 5), out));
    EXPECT_EQ(out.iId, 63);
    ASSERT_TRUE(table.Insert(node(201, 5), out));
    EXPECT_EQ(out.iId, 62);
    EXPECT_EQ(table.At(0).iId, 200);
    EXPECT_EQ(table.At(1).iId, 201);  // behind its equal
    EXPECT_EQ(table.At(2).iId, 0);
    EXPECT_EQ(table.Count(), 64);
}

}  // namespace
