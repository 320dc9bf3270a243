// The canvas object: surfaces, the clip, colour maps, drawing into sprites,
// spans and pixel operations.
#include <gtest/gtest.h>

#include "foundation/active/Memory.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace canvas_test {

namespace {

using canvastest::Rows;
using canvastest::TSurface;

TEST(Canvas, SurfacesAndBuffers) {
    CPalette palette;
    CCanvas canvas(&palette);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_EQ(canvas.BitsPerPixel(), 8);
    EXPECT_TRUE(canvas.DrawableRect().IsEmpty());
    canvas.DrawHLine(0, 0, 10, 0);  // no pixels: nothing happens

    ASSERT_EQ(canvas.Create(TPoint(16, 12), 0), 1);  // 0 means 16 bits
    EXPECT_EQ(canvas.BitsPerPixel(), 16);
    EXPECT_EQ(canvas.Stride(), 32);
    EXPECT_EQ(canvas.SurfaceRect(), TRect(0, 0, 16, 12));
    EXPECT_EQ(canvas.Clip(), TRect(0, 0, 16, 12));

    uint16_t external[4 * 3] = {};
    ASSERT_EQ(canvas.CreateWithBuffer(TPoint(4, 3), external, 16), 1);  // the own buffer is freed
    canvas.PutPixel(3, 2, 215);
    canvas.PutPixel(4, 2, 0);  // outside: dropped
    EXPECT_EQ(external[11], 0x0000);
    canvas.PutPixel(0, 0, 122);
    EXPECT_EQ(external[0], 0xFCC0);
    canvas.ReleaseBuffer();  // external pixels stay attached
    canvas.PutPixel(1, 0, 122);
    EXPECT_EQ(external[1], 0xFCC0);

    EXPECT_EQ(canvas.CreateWithBuffer(TPoint(4, 3), external, 24), 0);
    EXPECT_TRUE(canvas.DrawableRect().IsEmpty());
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(canvas.Create(TPoint(8, 8), 8), 0);
    }
    EXPECT_EQ(canvas.Width(), 8);  // a size but no pixels
    canvas.FillRect(TRect(0, 0, 8, 8), 5, 0);
    EXPECT_EQ(canvas.Create(TPoint(3000, 8), 8), 0);
}

TEST(Canvas, ClipSlotAndRanges) {
    TSurface s(16, 12, 8);
    CCanvas& canvas = s.Canvas();
    canvas.SetClip(TRect(2, 3, 10, 9));
    canvas.PushClip();
    canvas.SetClip(TRect(4, 4, 6, 6));
    canvas.PushClip();  // overwrites the first
    canvas.SetClip(TRect(0, 0, 1, 1));
    canvas.PopClip();
    EXPECT_EQ(canvas.Clip(), TRect(4, 4, 6, 6));
    canvas.PopClip();  // nothing saved any more
    EXPECT_EQ(canvas.Clip(), TRect(4, 4, 6, 6));

    canvas.SetClip(TRect(2, 3, 10, 9));
    TRect rect(-5, 5, 40, 7);
    canvas.ClampRectToClip(rect);
    EXPECT_EQ(rect, TRect(2, 5, 10, 7));
    int32_t y = 1, height = 5, cut = -1;
    EXPECT_EQ(canvas.ClipVerticalRange(y, height, cut), 0);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(cut, 2);
    y = 9;
    height = 4;
    EXPECT_EQ(canvas.ClipVerticalRange(y, height, cut), 1);
    canvas.SetClipX(-100, 100);
    EXPECT_EQ(canvas.DrawableRect(), TRect(0, 3, 16, 9));  // cut to the surface
}

TEST(Canvas, SpansAreClipped) {
    TSurface s(16, 12, 16, 0xFFFF);
    CCanvas& canvas = s.Canvas();
    canvas.SetClip(TRect(3, 2, 12, 10));
    canvas.DrawHLine(0, 1, 16, 215);   // above the clip
    canvas.DrawHLine(1, 2, 5, 215);    // starts left of the clip: shortened
    canvas.DrawHLine(10, 3, 100, 215); // cut at the clip's right
    canvas.DrawHLine(5, 4, -3, 215);   // negative width
    canvas.DrawVLine(4, 0, 100, 215);
    canvas.DrawVLine(1, 0, 100, 215);  // left of the clip
    canvas.DrawHLine(-2147483000, 5, 2147483647, 215);  // ends at 647: no wrap
    canvas.DrawHLine(2147483600, 6, 2147483647, 215);
    EXPECT_EQ(s.Mask(0x0000), Rows({
                                  "................",
                                  "................",
                                  "...###..........",
                                  "....#.....##....",
                                  "....#...........",
                                  "...#########....",
                                  "....#...........",
                                  "....#...........",
                                  "....#...........",
                                  "....#...........",
                                  "................",
                                  "................",
                              }));
}

TEST(Canvas, ReadBlendMirrorAndMove) {
    TSurface s(6, 4, 16);
    CCanvas& canvas = s.Canvas();
    s.Set(0, 0, 0x8410);
    EXPECT_EQ(canvas.ReadPixelColour(TPoint(0, 0)), 220);
    EXPECT_EQ(canvas.ReadPixelColour(TPoint(6, 0)), -1);
    s.Set(1, 0, 0x0000);
    canvas.BlendPixel(1, 0, 255, 255, 255, 128);  // halfway to white
    EXPECT_EQ(s.At(1, 0), PackRgb565(127, 127, 127));
    canvas.BlendPixel(-1, 0, 255, 255, 255, 128);

    for (int32_t x = 0; x < 6; ++x) s.Set(x, 1, uint16_t(x + 1));
    canvas.MirrorHorizontal();
    EXPECT_EQ(s.At(0, 1), 6);
    EXPECT_EQ(s.At(5, 1), 1);

    // A downward move that overlaps its source copies the area whole.
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) s.Set(x, y, uint16_t(10 * y + x));
    }
    canvas.MoveArea(TRect(0, 0, 6, 3), TPoint(1, 1));
    EXPECT_EQ(s.At(1, 1), 0);
    EXPECT_EQ(s.At(1, 2), 10);
    EXPECT_EQ(s.At(1, 3), 20);
    EXPECT_EQ(s.At(5, 3), 24);
    EXPECT_EQ(s.At(0, 3), 30);  // not in the destination
    canvas.MoveArea(TRect(0, 0, 6, 4), TPoint(0, -1));  // upward
    EXPECT_EQ(s.At(1, 0), 0);
    EXPECT_EQ(s.At(1, 2), 20);
    canvas.MoveArea(TRect(-50, -50, 50, 50), TPoint(2147483647, 0));  // nothing left
}

TEST(Canvas, ColourMapsAndColourise) {
    TSurface s(4, 4, 16);
    CCanvas& canvas = s.Canvas();
    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    map[215] = 125;
    canvas.SetColourMap(map);
    EXPECT_EQ(canvas.ColourMapOn(), 1);
    EXPECT_EQ(canvas.InkColour(), 0xFF0000u);
    EXPECT_EQ(canvas.ExpandedColourMap(215), (31u << 23));
    EXPECT_EQ(canvas.ExpandedColourMap(0), (31u << 23) | (63u << 12) | (31u << 3));
    canvas.FillRect(TRect(0, 0, 4, 4), 215, KFlatFill);  // shapes do not apply the map
    EXPECT_EQ(s.At(0, 0), 0x0000);

    s.Palette().SetAdjust(30, 50);
    canvas.ClearColourMap();
    EXPECT_EQ(canvas.ColourMapOn(), 0);
    EXPECT_EQ(canvas.InkColour(), 0u);
    EXPECT_EQ(s.Palette().Brightness(), 0);
    EXPECT_EQ(s.Palette().Contrast(), 100);

    s.Palette().SetAdjust(30, 50);
    canvas.SetColourise(125, 215);
    EXPECT_EQ(canvas.ColourMap()[0], 125);
    EXPECT_EQ(canvas.ColourMap()[215], 215);
    EXPECT_EQ(s.Palette().Brightness(), 0);
    EXPECT_EQ(s.Palette().Contrast(), 100);
}

TEST(Canvas, DrawingIntoASprite) {
    TSurface s(16, 12, 16);
    CCanvas& canvas = s.Canvas();
    CSprite* sprite = CSprite::New(TPoint(4, 3), 1, 8);
    ASSERT_TRUE(sprite);
    sprite->Fill(0);
    canvas.SetClip(TRect(1, 1, 2, 2));
    ASSERT_EQ(canvas.BeginDrawToSprite(sprite), 1);
    EXPECT_EQ(canvas.BeginDrawToSprite(sprite), 0);  // one level only
    EXPECT_EQ(canvas.BitsPerPixel(), 8);
    EXPECT_EQ(canvas.Clip(), TRect(0, 0, 4, 3));
    canvas.DrawHLine(-5, 1, 100, 215);
    canvas.EndDrawToSprite();
    EXPECT_EQ(canvas.Clip(), TRect(0, 0, 16, 12));  // the earlier clip is not restored
    EXPECT_EQ(canvas.BitsPerPixel(), 16);
    EXPECT_EQ(sprite->Pixel8(0, 1), 215);
    EXPECT_EQ(sprite->Pixel8(3, 1), 215);
    EXPECT_EQ(sprite->Pixel8(3, 2), 0);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);  // the screen surface is untouched

    // Copying out of the surface: only the part inside it.
    s.Set(15, 11, 0xFCC0);
    s.Set(14, 11, 0x0000);
    canvas.CopyToSprite(sprite, TPoint(14, 10));
    EXPECT_EQ(sprite->Pixel8(1, 1), 122);  // converted to the nearest index
    EXPECT_EQ(sprite->Pixel8(2, 1), 215);  // outside the surface: unchanged
    CSprite::Free(sprite);

    const canvastest::TSpriteBlock runs = canvastest::RunLength(false, 4, 4, {0, 0, 0, 0});
    EXPECT_EQ(canvas.BeginDrawToSprite(const_cast<CSprite*>(static_cast<const CSprite*>(runs))), 0);
}

} // namespace

}  // namespace canvas_test
