// Sprite blits: transparency, colour maps, dimming, run-length sprites,
// scaling rules, tiles, parts, alpha sprites and adjusted drawing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/graphics/CanvasTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using canvastest::Plain16;
using canvastest::Plain8;
using canvastest::RunLength;
using canvastest::Rows;
using canvastest::Solid16;
using canvastest::TSpriteBlock;
using canvastest::TSurface;

constexpr uint16_t KWhite = 0xFFFF;
constexpr uint16_t KBlack = 0x0000;
constexpr uint16_t KBack = 0x1234;

// 16-bit runs over a 4 x 2 box: two literals, five repeats across the row
// end, one opaque blend.
TSpriteBlock OpsSprite() { return RunLength(true, 5, 2, {4, 2, 0, 0, 0x02, 1, 0, 2, 0, 0x85, 3, 0, 0xC0, 4, 0}); }
// 8-bit runs over a 3 x 2 box at (1, 0): a full row, then a pixel, a skip
// and a pixel.
TSpriteBlock RowsSprite() { return RunLength(false, 5, 2, {3, 2, 1, 0, 3, 1, 2, 3, 0, 1, 4, 0x81, 1, 5, 0}); }

// 10 x 10, even columns black, odd columns white.
TSpriteBlock Stripes() {
    std::vector<uint16_t> pixels;
    for (int32_t i = 0; i < 100; ++i) pixels.push_back((i % 10) % 2 ? KWhite : KBlack);
    return Plain16(10, 10, pixels);
}

TEST(CanvasBlits, TransparencyDimmingAndColourMap) {
    TSurface s(4, 2, 16, KBack);
    const TSpriteBlock sprite = Plain16(2, 1, {0xF800, 0xF801});
    s->DrawSprite(TPoint(0, 0), sprite, 1);
    EXPECT_EQ(s.At(0, 0), KBack);
    EXPECT_EQ(s.At(1, 0), 0xF801);
    s->DrawSprite(TPoint(2, 0), sprite, 0);
    EXPECT_EQ(s.At(2, 0), 0xF800);

    s->DrawSpriteDimmed(TPoint(0, 1), Solid16(1, 1, KWhite), 1);
    EXPECT_EQ(s.At(0, 1), 0x7BEF);

    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    map[0] = 215;  // white becomes black
    s->SetColourMap(map);
    s->DrawSprite(TPoint(1, 1), Solid16(1, 1, KWhite), 0);
    EXPECT_EQ(s.At(1, 1), KBlack);
    s->DrawSpriteDimmed(TPoint(2, 1), Solid16(1, 1, KWhite), 0);  // the dimmed pixel is mapped
    EXPECT_EQ(s.At(2, 1), Rgb565(NearestIndexOf565(0x7BEF)));
}

TEST(CanvasBlits, EightBitSprites) {
    const TSpriteBlock sprite = Plain8(3, 1, {125, 0, 215});
    TSurface s(3, 2, 8, 200);
    s->DrawSprite(TPoint(0, 0), sprite, 1);
    EXPECT_EQ(s.At(0, 0), 200);  // the key
    EXPECT_EQ(s.At(1, 0), 0);
    s->SetTextDrawing(1);  // during text white is the key, always
    s->DrawSprite(TPoint(0, 1), sprite, 0);
    EXPECT_EQ(s.At(0, 1), 125);
    EXPECT_EQ(s.At(1, 1), 200);
    EXPECT_EQ(s.At(2, 1), 215);

    TSurface t(3, 2, 16, KBack);
    t->DrawSprite(TPoint(0, 0), sprite, 0);
    EXPECT_EQ(t.At(0, 0), 0xF800);
    EXPECT_EQ(t.At(1, 0), KWhite);
    // Keyed with a colour map: coverage in the ink colour (the map's black).
    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    map[215] = 125;
    t->SetColourMap(map);
    t->DrawSprite(TPoint(0, 1), Plain8(3, 1, {125, 215, 220}), 1);
    EXPECT_EQ(t.At(0, 1), KBack);
    EXPECT_EQ(t.At(1, 1), 0xF800);  // green level 0 of the mapped index: all ink
    const uint16_t partial = t.At(2, 1);
    EXPECT_NE(partial, 0xF800);
    EXPECT_NE(partial, KBack);
}

TEST(CanvasBlits, RunLengthSprites16) {
    TSurface s(6, 3, 16, KBack);
    s->DrawSprite(TPoint(1, 1), OpsSprite(), 0);
    // Op 2 with n = 5 paints five pixels across the row end; op 3 with n = 0
    // paints its pixel unchanged.
    const uint16_t expected[2][4] = {{1, 2, 3, 3}, {3, 3, 3, 4}};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(s.At(1 + x, 1 + y), expected[y][x]) << x << "," << y;
    }
    EXPECT_EQ(s.At(5, 1), KBack);  // outside the box
    EXPECT_EQ(s.ChangedOutside(TRect(1, 1, 5, 3), KBack), 0);

    // Half transparent over the key blends against white; dimmed halves.
    TSurface t(2, 1, 16, 0xF800);
    const TSpriteBlock blend = RunLength(true, 2, 1, {2, 1, 0, 0, 0xD0, 0x00, 0x00, 0xC0, 0xFF, 0xFF});
    t->DrawRle(TPoint(0, 0), blend);
    EXPECT_EQ(t.At(0, 0), 0x7BEF);  // black halfway to white
    t->SetDimmed(1);
    t->DrawRle(TPoint(0, 0), blend);
    EXPECT_EQ(t.At(1, 0), 0x7BEF);

    // An 8-bit surface cannot show them: an orange stand-in with corner style 2.
    TSurface e(10, 8, 8, 0);
    e->DrawRle(TPoint(1, 1), RunLength(true, 8, 6, {0, 0, 0, 0}));
    EXPECT_EQ(e.Mask(122), Rows({
                               "..........",
                               "...####...",
                               "..######..",
                               ".########.",
                               ".########.",
                               "..######..",
                               "...####...",
                               "..........",
                           }));
}

TEST(CanvasBlits, RunLengthSprites8) {
    TSurface s(6, 3, 8, 200);
    s->DrawRle(TPoint(0, 1), RowsSprite());
    EXPECT_EQ(s.At(1, 1), 1);
    EXPECT_EQ(s.At(3, 1), 3);
    EXPECT_EQ(s.At(1, 2), 4);  // the next row starts at the box's left edge
    EXPECT_EQ(s.At(2, 2), 200);  // skipped
    EXPECT_EQ(s.At(3, 2), 5);
    EXPECT_EQ(s.ChangedOutside(TRect(1, 1, 4, 3), 200), 0);

    // Partly clipped: only what lies inside.
    s.Fill(200);
    s->SetClip(TRect(2, 0, 6, 3));
    s->DrawRle(TPoint(0, 1), RowsSprite());
    EXPECT_EQ(s.At(1, 1), 200);
    EXPECT_EQ(s.At(2, 1), 2);
    EXPECT_EQ(s.At(3, 2), 5);

    // Glyphs on 16-bit surfaces: coverage in the ink colour from the green
    // level of each index, sheared right by (box height - row) / 3 in italics.
    TSurface g(8, 4, 16, KWhite);
    const TSpriteBlock glyph = RunLength(false, 2, 4, {1, 4, 0, 0, 1, 215, 0, 1, 215, 0, 1, 220, 0, 1, 215, 0});
    g->SetGlyphFlag(1);
    g->DrawRle(TPoint(1, 0), glyph);
    EXPECT_EQ(g.At(1, 0), KBlack);  // the ink: black without a colour map
    EXPECT_NE(g.At(1, 2), KBlack);
    EXPECT_NE(g.At(1, 2), KWhite);
    g.Fill(KWhite);
    g->SetItalic(1);
    g->DrawRle(TPoint(1, 0), glyph);
    EXPECT_EQ(g.At(2, 0), KBlack);  // row 0 moved by 4 / 3 = 1
    EXPECT_EQ(g.At(1, 3), KBlack);  // row 3 by 1 / 3 = 0
    g.Fill(KWhite);
    g->SetGlyphMix(1, 125, 255, 0, 0);
    g->SetItalic(0);
    g->DrawRle(TPoint(1, 0), glyph);
    EXPECT_EQ(g.At(1, 0), 0xF800);  // green 0: the mix index
    EXPECT_EQ((g.At(1, 2) >> 11), 31);  // mixed towards red
    g.Fill(KWhite);
    g->DrawRle(TPoint(-1, 0), glyph);  // partly clipped in glyph-mix mode: nothing
    EXPECT_EQ(g.ChangedOutside(TRect(), KWhite), 0);
}

TEST(CanvasBlits, ScalingRules) {
    const TSpriteBlock stripes = Stripes();
    struct TCase {
        int32_t iSize;
        uint16_t iColumn1;  // the pixel at (1, 0)
        bool iOnlyBlackAndWhite;
    };
    const TCase cases[] = {
        {20, 0x8410, false},  // double: the average of neighbours
        {15, 0x8410, false},  // one and a half
        {6, 0x7BEF, false},   // shrink below 63 %: the average of 2 x 2
        {7, KWhite, true},    // nearest neighbour
        {10, KWhite, true},   // same size
    };
    for (const TCase& c : cases) {
        TSurface s(20, 20, 16, KBack);
        s->DrawSpriteStretched(TRect(0, 0, c.iSize, c.iSize), stripes, 0, 1);
        EXPECT_EQ(s.At(1, 0), c.iColumn1) << c.iSize;
        EXPECT_EQ(s.At(0, c.iSize - 1), c.iSize == 6 ? 0x7BEF : KBlack) << c.iSize;
        bool onlyBlackAndWhite = true;
        for (int32_t y = 0; y < c.iSize; ++y) {
            for (int32_t x = 0; x < c.iSize; ++x) onlyBlackAndWhite &= s.At(x, y) == KBlack || s.At(x, y) == KWhite;
        }
        EXPECT_EQ(onlyBlackAndWhite, c.iOnlyBlackAndWhite) << c.iSize;
        EXPECT_EQ(s.ChangedOutside(TRect(0, 0, c.iSize, c.iSize), KBack), 0);
    }
    // 8-bit sprites go through the palette's sum form.
    TSurface e(10, 10, 8, 200);
    std::vector<uint8_t> indexes;
    for (int32_t i = 0; i < 100; ++i) indexes.push_back((i % 10) % 2 ? 0 : 215);
    e->DrawSpriteStretched(TRect(0, 0, 6, 6), Plain8(10, 10, indexes), 0, 0);
    EXPECT_EQ(e.At(0, 0), NearestColourIndex(128, 128, 128));
}

TEST(CanvasBlits, BilinearScaling) {
    TSurface s(16, 12, 16, KBack);
    s->DrawSprite16Stretched(TRect(0, 0, 4, 1), Plain16(2, 1, {KBlack, KWhite}), 0);
    EXPECT_EQ(s.At(0, 0), KBlack);
    EXPECT_EQ(s.At(1, 0), 7 << 11 | 15 << 5 | 7);
    EXPECT_EQ(s.At(2, 0), 23 << 11 | 47 << 5 | 23);
    EXPECT_EQ(s.At(3, 0), KWhite);
    // Keyed samples take the destination when transparent.
    s->DrawSprite16Stretched(TRect(0, 1, 4, 2), Plain16(2, 1, {0xF800, 0xF800}), 1);
    EXPECT_EQ(s.At(2, 1), KBack);

    // Far too large: a gradient in the colour of the centre pixel.
    s->DrawSprite16Stretched(TRect(0, 0, 300, 300), Plain16(2, 2, {KBlack, KBlack, KBlack, KWhite}), 0);
    EXPECT_EQ(s.At(0, 0), 0xF7BE);  // (248, 252, 248) scaled by 248 / 255
    EXPECT_NE(s.At(15, 11), 0xF7BE);
}

TEST(CanvasBlits, TilesPartsAndTranslucency) {
    std::vector<uint16_t> pixels(256, 0x07E0);
    pixels[0] = 0x001F;  // marks the top-left of each tile
    const TSpriteBlock tile = Plain16(16, 16, pixels);
    TSurface s(48, 24, 16, KBlack);
    s->DrawSpriteTiled(TRect(0, 0, 40, 20), tile, 0, 3);
    int32_t markers = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            const uint16_t p = s.At(x, y);
            if (p == 0x001F) {
                ++markers;
                EXPECT_TRUE(x % 16 == 0 && y % 16 == 0) << x << "," << y;
            }
            EXPECT_EQ(p != KBlack, x < 40 && y < 20) << x << "," << y;  // 2.5 tiles across, 1.25 down
        }
    }
    EXPECT_EQ(markers, 6);
    s.Fill(KBlack);
    s->DrawSpriteTiled(TRect(0, 0, 40, 20), tile, 0, 0);
    EXPECT_EQ(s.ChangedOutside(TRect(0, 0, 16, 16), KBlack), 0);
    s.Fill(KBlack);
    s->DrawSpriteTiled(TRect(-5, 0, 20, 16), tile, 0, 1);  // starts inside the tile
    EXPECT_EQ(s.At(11, 0), 0x001F);
    EXPECT_EQ(s.At(20, 0), KBlack);

    // A part of a sprite, cut to the sprite and the surface.
    TSurface p(4, 4, 16, KBack);
    const TSpriteBlock numbers = Plain16(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(p->DrawSpritePart(TPoint(0, 0), numbers, TPoint(1, 1), 5, 5), nullptr);
    EXPECT_EQ(p.At(0, 0), 5);
    EXPECT_EQ(p.At(1, 1), 9);
    EXPECT_EQ(p.At(2, 0), KBack);
    const TSpriteBlock indexes = Plain8(1, 1, {3});
    EXPECT_EQ(p->DrawSpritePart(TPoint(0, 0), indexes, TPoint(0, 0), 1, 1), static_cast<const CSprite*>(indexes));

    // Translucent: destination x p + source x (256 - p), keyed pixels skipped.
    TSurface t(3, 1, 16, KBlack);
    t->DrawSpriteTranslucent(TPoint(0, 0), Plain16(3, 1, {KWhite, 0xF800, KWhite}), 50);
    EXPECT_EQ(t.At(0, 0), 15 << 11 | 31 << 5 | 15);
    EXPECT_EQ(t.At(1, 0), KBlack);
    t->DrawSpriteTranslucent(TPoint(2, 0), Plain16(3, 1, {KWhite, KWhite, KWhite}), 0);  // reaches past the edge
    EXPECT_EQ(t.At(2, 0), KWhite);
}

TEST(CanvasBlits, AlphaSpritesAndStretchedRuns) {
    CSprite *colour = nullptr, *alpha = nullptr;
    ASSERT_EQ(CCanvas::ExpandRle16(OpsSprite(), colour, alpha), 0);
    EXPECT_EQ(colour->Size(), TPoint(5, 2));
    EXPECT_EQ(colour->Pixel16(0, 0), 1);
    EXPECT_EQ(colour->Pixel16(4, 0), 0xF800);  // outside the box: the key
    EXPECT_EQ(alpha->Pixel16(0, 0), 0);
    EXPECT_EQ(alpha->Pixel16(4, 0), 0x07E0);   // level 63: not drawn
    EXPECT_EQ(alpha->Pixel16(3, 1), 0);        // op 3, level 0
    CSprite::Free(colour);
    CSprite::Free(alpha);
    EXPECT_EQ(CCanvas::ExpandRle16(Solid16(2, 2, 0), colour, alpha), KErrBadInput);

    // Levels: 63 skips, 0 draws the colour, 16 halves towards the destination.
    TSurface s(3, 1, 16, KBlack);
    const TSpriteBlock colours = Solid16(3, 1, KWhite);
    const TSpriteBlock levels = Plain16(3, 1, {63 << 5, 0, 16 << 5});
    s->DrawWithAlphaSprite(TRect(0, 0, 3, 1), colours, levels, 0);
    EXPECT_EQ(s.At(0, 0), KBlack);
    EXPECT_EQ(s.At(1, 0), KWhite);
    EXPECT_EQ(s.At(2, 0), PackRgb565(124, 126, 124));

    // Stretched to twice the size: the box's colours, nothing outside it.
    TSurface t(12, 6, 16, KBack);
    t->StretchRle16(TRect(0, 0, 10, 4), OpsSprite(), 0);
    EXPECT_EQ(t.At(9, 0), KBack);  // where the sprite has no runs
    EXPECT_EQ(t.At(9, 3), KBack);
    EXPECT_EQ(t.ChangedOutside(TRect(0, 0, 10, 4), KBack), 0);
    EXPECT_LT(t.At(4, 1), 8);  // the repeated pixel 3, near enough
    // At the same size too the colours go through the colour map.
    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    map[215] = 125;
    TSurface m(5, 2, 16, KBack);
    m->SetColourMap(map);
    m->StretchRle16(TRect(0, 0, 5, 2), OpsSprite(), 0);
    EXPECT_EQ(m.At(0, 0), 0xF800);  // pixel 1 is nearest to black
    EXPECT_EQ(m.At(4, 0), KBack);
    CSprite *scaledColour = nullptr, *scaledAlpha = nullptr;
    ASSERT_EQ(t->ExpandRleScaled(TRect(0, 0, 10, 4), OpsSprite(), scaledColour, scaledAlpha), 0);
    EXPECT_EQ(scaledColour->Size(), TPoint(10, 4));
    EXPECT_EQ(scaledAlpha->Size(), TPoint(10, 4));
    CSprite::Free(scaledColour);
    CSprite::Free(scaledAlpha);
}

// A sprite drawn stretched through kept planes is the picture the canvas
// draws of it, frame after frame, and again after each change the planes
// depend on: the sprite's bytes changed in place (the same pointer), another
// size, a colour map, dimming; sprites it does not keep are the canvas's own.
TEST(CanvasBlits, AKeptStretchDrawsWhatTheCanvasDrawsAfterEveryChange) {
    TSpriteBlock sprite = OpsSprite();
    const TSpriteBlock rows = RowsSprite(), plain = Stripes();
    CKeptStretch kept;
    struct TStep {
        const char* iName;
        std::function<void(CCanvas&)> iModes;
        TRect iRect;
        const CSprite* iSprite;
        int32_t iBuilds;  // the planes made so far
    };
    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(255 - i);
    const auto none = [](CCanvas&) {};
    const TStep steps[] = {
        {"first", none, TRect(1, 1, 11, 5), sprite, 1},
        {"again", none, TRect(1, 1, 11, 5), sprite, 1},
        {"moved", none, TRect(3, 2, 13, 6), sprite, 1},
        {"bytes changed", none, TRect(3, 2, 13, 6), sprite, 2},
        {"larger", none, TRect(0, 0, 14, 8), sprite, 3},
        {"colour map", [&](CCanvas& c) { c.SetColourMap(map); }, TRect(0, 0, 14, 8), sprite, 4},
        {"colourised", [](CCanvas& c) { c.SetColourise(0xF800, 0x001F); }, TRect(0, 0, 14, 8), sprite, 5},
        {"dimmed", [](CCanvas& c) { c.SetDimmed(1); }, TRect(0, 0, 14, 8), sprite, 6},
        {"plain again", none, TRect(0, 0, 14, 8), sprite, 7},
        {"8-bit runs", none, TRect(0, 0, 10, 4), rows, 7},
        {"plain sprite", none, TRect(0, 0, 5, 5), plain, 7},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.iName);
        if (std::string(step.iName) == "bytes changed") {
            sprite.iBytes[9] = 0x00;  // the first literal pixel becomes red
            sprite.iBytes[10] = 0xF8;
        }
        TSurface drawn(16, 10, 16, KBack), wanted(16, 10, 16, KBack);
        step.iModes(drawn.Canvas());
        step.iModes(wanted.Canvas());
        kept.Draw(drawn.Canvas(), step.iRect, step.iSprite);
        wanted->DrawSpriteStretched(step.iRect, step.iSprite, 1, 0);
        EXPECT_EQ(kept.Builds(), step.iBuilds);
        int32_t changed = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                EXPECT_EQ(drawn.At(x, y), wanted.At(x, y)) << x << "," << y;
                changed += drawn.At(x, y) != KBack;
            }
        EXPECT_GT(changed, 0);
    }

    // Short of memory, a sprite is drawn whole or not at all, and what is
    // kept afterwards is right.
    CKeptStretch failing;
    TSurface wanted(16, 10, 16, KBack);
    wanted->DrawSpriteStretched(TRect(1, 1, 11, 5), sprite, 1, 0);
    const auto same = [&](TSurface& aDrawn) {
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 16; ++x)
                if (aDrawn.At(x, y) != wanted.At(x, y)) return false;
        return true;
    };
    TSurface drawn(16, 10, 16, KBack);
    test::ForEachAllocationFailure([&] {
        drawn.Fill(KBack);
        failing.Draw(drawn.Canvas(), TRect(1, 1, 11, 5), sprite);
        if (same(drawn)) return false;
        EXPECT_EQ(drawn.ChangedOutside(TRect(0, 0, 0, 0), KBack), 0);
        return true;
    });
    TSurface after(16, 10, 16, KBack);
    failing.Draw(after.Canvas(), TRect(1, 1, 11, 5), sprite);
    EXPECT_TRUE(same(after));
}

TEST(CanvasBlits, GreyPixelAndAdjustedDrawing) {
    struct TCase {
        uint16_t iPixel;
        int32_t iBrightness, iContrast;
        uint16_t iGrey;
    };
    const TCase cases[] = {
        {0xFFFF, 0, 100, 0xFFDF}, {0x0000, 0, 100, 0x0000}, {0xF800, 0, 100, 0x528A},
        {0xFFFF, 0, 200, 0x632C},  // 200 as a signed byte is -56: contrast inverted
        {0x0000, 127, 100, 0xFFFF},
    };
    for (const TCase& c : cases) {
        uint16_t grey = 1;
        CCanvas::GreyPixel(grey, c.iPixel, c.iBrightness, c.iContrast);
        EXPECT_EQ(grey, c.iGrey) << std::hex << c.iPixel << std::dec << " " << c.iBrightness << " " << c.iContrast;
    }

    TSurface s(4, 2, 16, KBack);
    EXPECT_EQ(s->DrawSpriteAdjusted(TRect(0, 0, 2, 1), Plain16(2, 1, {0xF800, 0xFFFF})), 1);
    EXPECT_EQ(s.At(0, 0), KBack);  // the key stays transparent
    EXPECT_EQ(s.At(1, 0), 0xFFDF);
    EXPECT_EQ(s->DrawSpriteAdjusted(TRect(0, 1, 5, 3), OpsSprite()), 1);
    uint16_t grey;
    CCanvas::GreyPixel(grey, 3, 0, 100);
    EXPECT_EQ(s.At(2, 1), grey);
}

TEST(CanvasBlits, FittingCentringAndFading) {
    TSurface s(8, 4, 16, KBack);
    s->DrawSpriteCentred(TRect(0, 0, 8, 4), Solid16(2, 2, KWhite));
    EXPECT_EQ(s.ChangedOutside(TRect(3, 1, 5, 3), KBack), 0);
    EXPECT_EQ(s.At(3, 1), KWhite);

    s.Fill(KBack);
    s->DrawSpriteInRect(TRect(0, 0, 4, 4), Solid16(2, 2, KWhite), 0, 0);  // stretched
    EXPECT_EQ(s.ChangedOutside(TRect(0, 0, 4, 4), KBack), 0);
    EXPECT_EQ(s.At(3, 3), KWhite);
    s.Fill(KBack);
    s->DrawSpriteInRect(TRect(0, 0, 10, 4), RowsSprite(), 7, 0);  // 8-bit runs through a keyed temporary
    EXPECT_EQ(s.At(0, 0), KBack);
    EXPECT_EQ(s.At(2, 0), Rgb565(1));
    EXPECT_EQ(s.ChangedOutside(TRect(0, 0, 10, 4), KBack), 0);

    TSurface f(4, 1, 16, KBlack);
    f->DrawRleFaded(TPoint(0, 0), RunLength(true, 2, 1, {2, 1, 0, 0, 0x82, 0xFF, 0xFF}), 100);
    EXPECT_EQ(f.At(0, 0), 1 << 11 | 2 << 5 | 1);  // almost all destination
    f->DrawRleFaded(TPoint(2, 0), RunLength(false, 2, 1, {2, 1, 0, 0, 2, 0, 0, 0}), 1);
    EXPECT_EQ(f.At(2, 0), 30 << 11 | 62 << 5 | 30);  // almost all source
}

} // namespace
