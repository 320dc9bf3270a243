// The palette: its default table, nearest colours, the recolouring tables
// and the HSL conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/canvas/Palette.h"

namespace {

TEST(Palette, DefaultTableEntries) {
    const CPalette palette;
    struct TCase {
        int32_t iIndex;
        uint32_t iRgb;
        uint16_t i565;
    };
    const TCase cases[] = {
        {0, 0xFFFFFF, 0xFFFF}, {5, 0xFF00FF, 0xF81F},   {125, 0xFF0000, 0xF800}, {215, 0x000000, 0x0000},
        {122, 0xFF9900, 0xFCC0}, {190, 0x333333, 0x3186}, {216, 0x222222, 0x2104}, {224, 0xEEEEEE, 0xEF7D},
        {225, 0xCCCCCC, 0xCE79}, {226, 0x880000, 0x8800}, {227, 0x880088, 0x8811}, {228, 0x008800, 0x0440},
        {229, 0x008888, 0x0451}, {230, 0x000000, 0x0000}, {255, 0x000000, 0x0000},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(palette.Colour(c.iIndex), c.iRgb) << c.iIndex;
        EXPECT_EQ(palette.Colour565(c.iIndex), c.i565) << c.iIndex;
        EXPECT_EQ(Rgb565OfIndex(c.iIndex), uint32_t(c.i565) * 0x10001u) << c.iIndex;
    }
    EXPECT_EQ(palette.Count(), 256);
    EXPECT_EQ(palette.Brightness(), 0);
    EXPECT_EQ(palette.Contrast(), 100);
    // The sum form averages; its key entry holds white.
    EXPECT_EQ(palette.SumForm(5), CPalette::MakeSumForm(255, 0, 255));
    EXPECT_EQ(palette.SumForm(KIndexKey), palette.SumForm(0));
}

TEST(Palette, NearestColour) {
    struct TCase {
        int32_t r, g, b, iIndex;
    };
    const TCase cases[] = {
        {255, 255, 255, 0}, {0, 0, 0, 215},      {255, 0, 0, 125},     {128, 128, 128, 220},
        {200, 100, 0, 141}, {17, 17, 17, 216},   {34, 34, 34, 216},    {51, 51, 51, 190},
        {0, 255, 0, 210},   {0x1FF, 0x100, 0x100, 125},  // only the low eight bits count
    };
    const CPalette palette;
    for (const TCase& c : cases) {
        EXPECT_EQ(palette.NearestColour(c.r, c.g, c.b), c.iIndex) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(palette.NearestColourRgb(0xC86400), 141);
    // Every cube colour finds itself.
    for (int32_t i = 0; i < 216; ++i) EXPECT_EQ(palette.NearestColourRgb(palette.Colour(i)), i);
}

TEST(Palette, GreyTintAndSwapTables) {
    CPalette palette;
    uint8_t table[256];
    palette.GetGreyTable(table, 0, 100);
    EXPECT_EQ(table[0], 0);      // white
    EXPECT_EQ(table[215], 215);  // black
    EXPECT_EQ(table[125], 218);  // red: level (255 + 24) / 51 = 5
    palette.GetGreyTable(table, 127, 100);
    EXPECT_EQ(table[215], 0);    // black brightened past white: clamped to 765
    palette.GetGreyTable(table, 0, 0);
    EXPECT_EQ(table[0], table[215]);  // no contrast: all one grey

    EXPECT_EQ(palette.TintIndex(0, 0, 0, 0), palette.NearestColour(128, 128, 128));
    EXPECT_EQ(palette.TintIndex(215, 255, 0, 0), palette.NearestColour(128, 0, 0));
    palette.GetTintTable(table, 255, 255, 255);
    EXPECT_EQ(table[0], 0);

    palette.GetChannelSwapTable(table, 0);
    EXPECT_EQ(table[125], palette.NearestColour(0, 0, 255));  // red and blue exchanged
    palette.GetChannelSwapTable(table, 1);
    EXPECT_EQ(table[125], 125);
    EXPECT_EQ(table[210], palette.NearestColour(0, 0, 255));  // green and blue exchanged
}

TEST(Palette, ColouriseTablesAreCachedRoundRobin) {
    CPalette palette;
    uint8_t table[256], again[256];
    palette.GetColouriseTable(table, 0, 215);  // white on black: the identity for greys
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[215], 215);
    EXPECT_EQ(palette.ColouriseComputations(), 1);
    palette.GetColouriseTable(again, 0, 215);
    EXPECT_EQ(palette.ColouriseComputations(), 1);
    EXPECT_EQ(0, std::memcmp(table, again, 256));

    palette.GetColouriseTable(table, 125, 215);  // bright colours take red
    EXPECT_EQ(table[0], 125);
    EXPECT_EQ(table[215], 215);
    EXPECT_EQ(palette.ColouriseComputations(), 2);

    // 32 slots: after 31 more pairs the first pair's slot is taken again.
    for (int32_t i = 1; i <= 31; ++i) palette.GetColouriseTable(table, i, 200);
    EXPECT_EQ(palette.ColouriseComputations(), 33);
    palette.GetColouriseTable(table, 125, 215);  // still cached in slot 2
    EXPECT_EQ(palette.ColouriseComputations(), 33);
    palette.GetColouriseTable(table, 0, 215);  // slot 1 was overwritten
    EXPECT_EQ(palette.ColouriseComputations(), 34);
}

TEST(Palette, HslConversions) {
    struct TCase {
        int32_t r, g, b;
        uint8_t h, s, l;
    };
    const TCase cases[] = {
        {255, 0, 0, 0, 255, 127},   {0, 255, 0, 85, 255, 127}, {0, 0, 255, 170, 255, 127},
        {128, 128, 128, 0, 0, 128}, {255, 255, 255, 0, 0, 255}, {0, 0, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        uint8_t h, s, l;
        RgbToHsl(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
        uint8_t r, g, b;
        HslToRgb(h, s, l, r, g, b);
        EXPECT_NEAR(r, c.r, 2);
        EXPECT_NEAR(g, c.g, 2);
        EXPECT_NEAR(b, c.b, 2);
    }
    // Hues below red wrap as bytes.
    uint8_t h, s, l;
    RgbToHsl(255, 0, 10, h, s, l);
    EXPECT_GT(h, 250);

    // Grey pixels stay grey under a neutral adjustment; lightness 0 makes black.
    for (uint16_t grey : {uint16_t(0x0000), uint16_t(0x8410), uint16_t(0xC618), uint16_t(0x4208)}) {
        uint16_t p = grey;
        AdjustPixelHsl(p, 0, 100, 100);
        EXPECT_EQ(p, grey);
        AdjustPixelHsl(p, 40, 100, 0);
        EXPECT_EQ(p, 0);
    }
    uint16_t red = 0xF800;
    AdjustPixelHsl(red, 85, 100, 100);  // a third of a turn: red becomes green
    EXPECT_EQ(red & 0xF81F, 0);
    EXPECT_GT(red & 0x07E0, 0x0600);
}

} // namespace
