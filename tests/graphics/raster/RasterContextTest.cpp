// The raster context's binding, clip, pen, colour modes, spans and
// anti-aliased pixels, on surfaces sized exactly (AddressSanitizer sees any
// write beyond them).
#include <gtest/gtest.h>

#include <vector>

#include "foundation/active/Memory.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/support/Harness.h"
#include "view/TiltedProjection.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace raster_context_test {

namespace {

using canvastest::TSurface;

TEST(RasterContext, BindingFollowsTheCanvas) {
    TSurface a(320, 200, 8), b(100, 700, 16);
    CRasterContext rc;
    EXPECT_EQ(rc.Begin(nullptr), 0);
    ASSERT_EQ(rc.Begin(&a.Canvas()), 1);
    EXPECT_EQ(rc.Width(), 320);
    EXPECT_EQ(rc.Height(), 200);
    EXPECT_EQ(rc.Depth(), 8);
    EXPECT_EQ(rc.SpanCapacity(), 640);
    EXPECT_FALSE(rc.AntiAliased());
    // A second Begin keeps the binding and only resets the clip.
    rc.SetClipX(10, 20);
    ASSERT_EQ(rc.Begin(&a.Canvas()), 1);
    EXPECT_EQ(rc.ClipRect(), TRect(0, 0, 319, 199));
    // A smaller area is kept, a larger one is cut to the canvas.
    ASSERT_EQ(rc.Begin(&a.Canvas(), 100, 5000), 1);
    EXPECT_EQ(rc.ClipRect(), TRect(0, 0, 99, 199));
    // Another canvas rebinds, and the span buffers grow to its height.
    ASSERT_EQ(rc.Begin(&b.Canvas()), 1);
    EXPECT_EQ(rc.Depth(), 16);
    EXPECT_EQ(rc.SpanCapacity(), 700);
    EXPECT_TRUE(rc.AntiAliased());
    rc.End();
    EXPECT_FALSE(rc.IsBound());
    // Unbound, nothing draws.
    rc.SetColour(215);
    EXPECT_EQ(rc.DrawLine(TPoint(0, 0), TPoint(10, 10)), 0);
    const TPoint square[] = {TPoint(0, 0), TPoint(9, 0), TPoint(9, 9), TPoint(0, 9)};
    EXPECT_EQ(rc.FillPolygon(square, 4), 0);
    EXPECT_EQ(b.ChangedOutside(TRect(), 0), 0);
}

TEST(RasterContext, SpanBuffersThatCannotGrowRefuseTheBinding) {
    TSurface tall(8, 1000, 8);
    CRasterContext rc;
    {
        test::ScopedAllocFailure failure(1, true);
        EXPECT_EQ(rc.Begin(&tall.Canvas()), 0);
        rc.SetColour(215);
        rc.SetPenWidth(6);
        EXPECT_EQ(rc.DrawLine(TPoint(0, 0), TPoint(7, 999)), 0);
        const TPoint square[] = {TPoint(0, 0), TPoint(7, 0), TPoint(7, 999), TPoint(0, 999)};
        EXPECT_EQ(rc.FillPolygon(square, 4), 0);
    }
    EXPECT_EQ(tall.ChangedOutside(TRect(), 0), 0);
    // Once memory is there again, the next binding has its buffers.
    EXPECT_EQ(rc.Begin(&tall.Canvas()), 1);
    EXPECT_EQ(rc.SpanCapacity(), 1000);
}

TEST(RasterContext, ClipIsClampedAndGuarded) {
    TSurface s(320, 200, 8);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetClipX(-5, 10000);
    EXPECT_EQ(rc.ClipRect(), TRect(0, 0, 319, 199));
    rc.SetClipY(-1, 150);
    rc.SetClipX(10, 300);
    EXPECT_EQ(rc.ClipRect(), TRect(10, 0, 300, 150));
    EXPECT_EQ(rc.GuardRect(), TRect(10 - 99, -99, 300 + 100, 150 + 100));
    EXPECT_EQ(rc.InnerRect(), TRect(10 + 50, 50, 300 - 50, 150 - 50));
    EXPECT_EQ(rc.PlaneWindow(), rc.ClipRect());
    rc.SetClipRect(TRect(-20, 30, 500, 250));
    EXPECT_EQ(rc.ClipRect(), TRect(0, 30, 319, 199));
    int32_t x = -7, y = 1000;
    rc.ClampPointToClip(x, y);
    EXPECT_EQ(TPoint(x, y), TPoint(0, 199));
}

TEST(RasterContext, PenWidthByModeAndLevel) {
    struct TCase {
        int32_t iLevel;  // -1 flat
        int32_t iWidth, iHalfWidth, iMaximum;
    };
    const TCase cases[] = {
        {-1, 5, 2, 24},   {-1, 9999, 24, 24}, {-1, -3, 0, 24}, {-1, 1, 0, 24},  {0, 5, 2, 24},
        {1, 5, 3, 36},    {2, 5, 7, 72},      {3, 5, 15, 144}, {4, 5, 30, 288}, {4, 100, 288, 288},
        {5, 5, 5, 48},
    };
    TSurface s(320, 200, 8);
    for (const TCase& c : cases) {
        CPerspective perspective;
        CRasterContext rc;
        if (c.iLevel < 0) {
            ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        } else {
            ASSERT_EQ(perspective.Init(c.iLevel), 1);
            ASSERT_EQ(rc.BeginPerspective(&s.Canvas(), &perspective), 1) << c.iLevel;
        }
        rc.SetPenWidth(c.iWidth);
        EXPECT_EQ(rc.PenHalfWidth(), c.iHalfWidth) << c.iLevel << " " << c.iWidth;
        EXPECT_EQ(rc.MaxPenHalfWidth(), c.iMaximum) << c.iLevel;
        // The pen of a perspective binding shrinks to the flat maximum.
        rc.Begin(&s.Canvas());
        EXPECT_LE(rc.PenHalfWidth(), 24);
    }
}

TEST(RasterContext, ColoursAndBlending) {
    TSurface s16(8, 4, 16, 0x0000), s8(8, 4, 8, 215);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s16.Canvas()), 1);
    rc.SetColour(0);
    EXPECT_EQ(rc.ColourValue(), Rgb565(0));
    rc.SetColour16(0x1234);
    EXPECT_EQ(rc.ColourValue(), 0x1234u);
    // 100 % is the plain colour; 0 % keeps the colour and blends nothing.
    rc.SetBlend(0, 100);
    EXPECT_EQ(rc.BlendWeight(), 0);
    EXPECT_EQ(rc.ColourValue(), Rgb565(0));
    rc.SetColour16(0x1234);
    rc.SetBlend(0, 0);
    EXPECT_EQ(rc.BlendWeight(), 0);
    EXPECT_EQ(rc.ColourValue(), 0x1234u);
    // 50 %: weight 64 of 128, each field halfway, rounded down.
    rc.SetBlend(0, 50);
    EXPECT_EQ(rc.BlendWeight(), 64);
    rc.FillSpan(0, 0, 7);
    const uint16_t white = Rgb565(0);
    const uint16_t half = uint16_t(((white >> 11) / 2) << 11 | (((white >> 5) & 63) / 2) << 5 | (white & 31) / 2);
    EXPECT_EQ(s16.At(3, 0), half);
    EXPECT_EQ(rc.GetBlendedColour(215), half);
    // Blending a second time moves on from the first blend.
    rc.FillSpan(0, 0, 3);
    EXPECT_NE(s16.At(0, 0), half);
    EXPECT_EQ(s16.At(4, 0), half);
    EXPECT_EQ(rc.BlendColours(215, 0, 100), white);
    EXPECT_EQ(rc.BlendColours(215, 0, 0), Rgb565(215));

    // Indexed targets blend through a table of nearest colours.
    ASSERT_EQ(rc.Begin(&s8.Canvas()), 1);
    rc.SetBlend(0, 50);
    EXPECT_EQ(rc.BlendWeight(), 64);
    const uint32_t grey = uint32_t(NearestColourIndex(127, 127, 127));
    EXPECT_EQ(rc.GetBlendedColour(215), grey);
    EXPECT_EQ(rc.BlendColours(215, 0, 50), grey);
    rc.FillSpan(1, 2, 5);
    EXPECT_EQ(s8.At(2, 1), grey);
    EXPECT_EQ(s8.At(1, 1), 215);
    EXPECT_EQ(s8.At(6, 1), 215);
    // Without memory for the table, blending stays off.
    {
        test::ScopedAllocFailure failure(1);
        rc.SetBlend(0, 30);
    }
    EXPECT_EQ(rc.BlendWeight(), 0);
    rc.SetColour16(0xFFFF);
    EXPECT_EQ(rc.ColourValue(), uint32_t(NearestColourIndex(248, 252, 248)));
}

TEST(RasterContext, ColourMapsCheckerboardAndLowDepths) {
    TSurface s8(8, 2, 8, 0), s16(4, 1, 16, 0x0841);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s8.Canvas()), 1);
    s8.Set(1, 0, 7);
    std::vector<uint8_t> map(256, 0);
    map[0] = 9;  // 7 maps to 0: left as it is
    rc.SetColourMap(map.data());
    rc.FillSpan(0, 0, 3);
    EXPECT_EQ(s8.At(0, 0), 9);
    EXPECT_EQ(s8.At(1, 0), 7);
    std::vector<uint16_t> map16(65536, 0);
    map16[0x0841] = 0xF81F;
    ASSERT_EQ(rc.Begin(&s16.Canvas()), 1);
    rc.SetColourMap(map16.data());
    rc.FillSpan(0, 0, 1);
    EXPECT_EQ(s16.At(0, 0), 0xF81F);
    EXPECT_EQ(s16.At(2, 0), 0x0841);

    // Pen style 5: every second pixel on 8-bit targets, solid on 4-bit ones.
    ASSERT_EQ(rc.Begin(&s8.Canvas()), 1);
    rc.SetColour(215);
    rc.SetPenStyle(5);
    s8.Fill(0);
    rc.FillSpan(1, 0, 7);
    rc.DrawLine(TPoint(0, 0), TPoint(7, 0));
    EXPECT_EQ(s8.Mask(215), canvastest::Rows({"#.#.#.#.", ".#.#.#.#"}));
    std::vector<uint8_t> nibbles(4, 0);
    ASSERT_EQ(rc.BeginSurface(nibbles.data(), 8, 1, 4), 1);
    rc.SetColour(0xA);
    rc.DrawLine(TPoint(1, 0), TPoint(6, 0));
    EXPECT_EQ(nibbles, (std::vector<uint8_t>{0x0A, 0xAA, 0xAA, 0xA0}));

    // Clear fills every byte as the depth packs the index.
    struct TCase {
        int32_t iDepth, iIndex;
        uint8_t iByte;
    };
    const TCase cases[] = {{1, 1, 0xFF}, {1, 0, 0x00}, {2, 2, 0xAA}, {4, 3, 0x33}, {8, 77, 77}};
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes(size_t(3 * c.iDepth), 0x5C);  // 24 x 1 pixels
        ASSERT_EQ(rc.BeginSurface(bytes.data(), 24, 1, c.iDepth), 1);
        rc.Clear(c.iIndex);
        EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), c.iByte)) << c.iDepth;
    }
    // The same line at every depth lands on the same pixels.
    for (int32_t depth : {1, 2, 4}) {
        std::vector<uint8_t> bytes(size_t(20 * 20 * depth / 8 + 20), 0);
        ASSERT_EQ(rc.BeginSurface(bytes.data(), 20, 20, depth), 1);
        TSurface reference(20, 20, 8, 0);
        CRasterContext other;
        ASSERT_EQ(other.Begin(&reference.Canvas()), 1);
        rc.SetColour(1);
        other.SetColour(1);
        rc.DrawLine(TPoint(-3, 2), TPoint(25, 17));
        other.DrawLine(TPoint(-3, 2), TPoint(25, 17));
        const int32_t stride = (20 * depth + 7) / 8;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t shift = 8 - depth - (x * depth) % 8;
                const int32_t value = (bytes[size_t(y * stride + x * depth / 8)] >> shift) & ((1 << depth) - 1);
                EXPECT_EQ(value, reference.At(x, y)) << depth << " " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(rc.BeginSurface(nullptr, 8, 8, 8), 0);
    EXPECT_EQ(rc.BeginSurface(nibbles.data(), 8, 8, 3), 0);
}

TEST(RasterContext, TexturedSpans) {
    TSurface s(20, 2, 16, 0x1111);
    std::vector<uint8_t> block(4 + 16 * 2 * 2);
    CSprite* texture = CSprite::FromBytes(block.data());
    texture->Init(TPoint(16, 2), 1, 16);
    for (int32_t x = 0; x < 16; ++x) {
        texture->SetPixel16(x, 0, uint16_t(x + 1));
        texture->SetPixel16(x, 1, x == 5 ? KKey565 : uint16_t(0x100 + x));
    }
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetTexture(texture);
    rc.SetTextureOrigin(TPoint(-3, -1));
    EXPECT_EQ(rc.TextureOrigin(), TPoint(13, 1));
    rc.FillTexturedSpan(0, 0, 19);
    rc.FillTexturedSpan(1, 2, 19);
    for (int32_t x = 0; x < 20; ++x) {
        // Row 0 shows texture row 1 from column 13 on, wrapping at 16.
        const int32_t column = (x + 13) % 16;
        EXPECT_EQ(s.At(x, 0), column == 5 ? 0x1111 : 0x100 + column) << x;
        if (x >= 2) {
            EXPECT_EQ(s.At(x, 1), column + 1) << x;
        }
    }
    EXPECT_EQ(s.At(1, 1), 0x1111);
    // A run-length or 8-bit sprite is no texture; 8-bit targets draw none.
    rc.SetTexture(nullptr);
    s.Fill(0x1111);
    rc.FillTexturedSpan(0, 0, 19);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0x1111), 0);
    TSurface s8(4, 1, 8, 3);
    ASSERT_EQ(rc.Begin(&s8.Canvas()), 1);
    rc.SetTexture(texture);
    rc.FillTexturedSpan(0, 0, 3);
    EXPECT_EQ(s8.ChangedOutside(TRect(), 3), 0);
}

TEST(RasterContext, CoveragePixels) {
    TSurface s(4, 1, 16, 0x0000);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.PlotCoverage(0, 0, 0, 0xFFFF, 0);
    rc.PlotCoverage(1, 0, 256, 0xFFFF, 0);
    rc.PlotCoverage(2, 0, 128, 0xFFFF, 0);
    rc.PlotCoverage(-1, 0, 256, 0xFFFF, 0);  // outside: nothing
    rc.PlotCoverage(4, 0, 256, 0xFFFF, 0);
    EXPECT_EQ(s.At(0, 0), 0x0000);
    EXPECT_EQ(s.At(1, 0), 0xFFFF);
    EXPECT_EQ(s.At(2, 0) >> 11, 15);  // halfway, per field
    EXPECT_EQ((s.At(2, 0) >> 5) & 63, 31);
    EXPECT_EQ(s.At(2, 0) & 31, 15);
    rc.SetClipX(3, 3);
    rc.PlotCoverageClipped(2, 0, 256, 0x1234, 0);
    rc.PlotCoverageClipped(3, 0, 256, 0x1234, 0);
    EXPECT_EQ(s.At(3, 0), 0x1234);
    EXPECT_NE(s.At(2, 0), 0x1234);

    // 8-bit targets keep the background and the coverage per pixel.
    TSurface target(4, 2, 8, 17), coverage(4, 2, 16, 0x1100), small(2, 2, 16);
    EXPECT_EQ(rc.BeginWithCoverage(&target.Canvas(), &small.Canvas(), -1, -1), 0);
    ASSERT_EQ(rc.BeginWithCoverage(&target.Canvas(), &coverage.Canvas(), -1, -1), 1);
    EXPECT_TRUE(rc.AntiAliased());
    rc.SetColour(215);
    rc.FillSpan(1, 1, 2);
    EXPECT_EQ(coverage.At(1, 1), 0x00FF);
    EXPECT_EQ(coverage.At(0, 1), 0x1100);
    rc.PlotCoverage(0, 0, 0x80, 215, 1);
    EXPECT_EQ(target.At(0, 0), 215);
    EXPECT_EQ(coverage.At(0, 0), (17 << 8) | 0x80 | 1);  // background 17, coverage 128, edge flags 1
}

// The coverage entries go to the buffer of the binding in force: another
// buffer bound over the same target (no End between), and a buffer whose
// pixels were made anew since it was last bound.
TEST(RasterContext, EachBindingWritesTheCoverageBufferBoundWithIt) {
    CRasterContext rc;
    TSurface target(4, 2, 8, 17), first(4, 2, 16, 0x1100), second(4, 2, 16, 0x2200);
    // Binds aCoverage, fills row aSpanY from aLeft to aRight and plots one
    // edge entry at (aX, 1 - aSpanY).
    const auto bindAndMark = [&](TSurface& aCoverage, int32_t aSpanY, int32_t aLeft, int32_t aRight, int32_t aX,
                                 int32_t aLevel, int32_t aFlags) {
        ASSERT_EQ(rc.BeginWithCoverage(&target.Canvas(), &aCoverage.Canvas(), -1, -1), 1);
        rc.SetColour(215);
        rc.FillSpan(aSpanY, aLeft, aRight);
        rc.PlotCoverage(aX, 1 - aSpanY, aLevel, 215, aFlags);
    };
    bindAndMark(first, 0, 0, 1, 3, 0x80, 1);
    EXPECT_EQ(first.At(1, 0), 0x00FF);
    EXPECT_EQ(first.At(3, 1), (17 << 8) | 0x80 | 1);

    bindAndMark(second, 1, 2, 3, 3, 0x40, 2);
    EXPECT_EQ(second.At(3, 1), 0x00FF);
    EXPECT_EQ(second.At(3, 0), (17 << 8) | 0x40 | 2);
    EXPECT_EQ(second.At(0, 1), 0x2200);
    EXPECT_EQ(first.At(2, 1), 0x1100) << "the first buffer is no longer bound";
    EXPECT_EQ(first.At(3, 0), 0x1100);

    // The same canvas made anew: its new pixels take the marks.
    CPalette palette;
    CCanvas made(&palette);
    ASSERT_NE(made.Create(TPoint(4, 2), 16), 0);
    ASSERT_EQ(rc.BeginWithCoverage(&target.Canvas(), &made, -1, -1), 1);
    ASSERT_NE(made.Create(TPoint(4, 2), 16), 0);
    const auto entry = [&made](int32_t aX, int32_t aY) {
        return reinterpret_cast<const uint16_t*>(made.Pixels() + int64_t(aY) * made.Stride())[aX];
    };
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) reinterpret_cast<uint16_t*>(made.Pixels() + int64_t(y) * made.Stride())[x] = 0x3300;
    ASSERT_EQ(rc.BeginWithCoverage(&target.Canvas(), &made, -1, -1), 1);
    rc.SetColour(215);
    rc.FillSpan(0, 2, 2);
    EXPECT_EQ(entry(2, 0), 0x00FF);
    EXPECT_EQ(entry(1, 0), 0x3300);
    rc.End();
}

} // namespace

}  // namespace raster_context_test
