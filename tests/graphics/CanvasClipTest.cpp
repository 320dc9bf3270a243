// Every drawing operation writes only inside the clip rectangle and the
// surface, whatever its coordinates: random shapes and blits, many partly or
// wholly outside, with negative sizes and coordinates near the 32-bit
// limits, on exactly sized buffers (AddressSanitizer catches writes past
// them) with a sentinel colour outside the clip.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "tests/graphics/CanvasTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace canvas_clip_test {

namespace {

using canvastest::TSpriteBlock;
using canvastest::TSurface;

// Draws each operation of a shared table many times with random coordinates and checks that
// nothing outside the clip rectangle changed. TRandomScene supplies the numbers, TestSprites the
// sprites and Operations the named calls, which all take the canvas, the scene and a sprite so
// that one loop can run them. The first test fills the surface with a sentinel, sets a random
// clip, runs one operation and counts changed pixels outside the clip, at both depths. The second
// runs the same table on a canvas that has a size but no pixels. The scene's seed is fixed, and
// its generator carries on from call to call.
class TRandomScene {
public:
    explicit TRandomScene(uint32_t aSeed) : iRng(aSeed) {}

    // Mostly near the surface, sometimes anywhere in 32 bits.
    int32_t Coordinate() {
        // One draw in eight takes any 32-bit value and one in eight lies within 39 of either
        // limit. The other six give -20 to 39, so shapes often straddle the edges of the 16 x 12
        // surface.
        switch (iRng() % 8) {
            case 0: return int32_t(iRng());
            case 1: return (iRng() & 1) ? 2147483647 - int32_t(iRng() % 40) : -2147483647 + int32_t(iRng() % 40);
            default: return int32_t(iRng() % 60) - 20;
        }
    }
    // Zero and negative sizes come up on purpose, down to -29, and sizes up to 399 are far larger
    // than the surface.
    int32_t Size() {
        switch (iRng() % 6) {
            case 0: return -int32_t(iRng() % 30);
            case 1: return int32_t(iRng() % 400);
            default: return int32_t(iRng() % 30);
        }
    }
    TRect Rect() {
        const int32_t x = Coordinate(), y = Coordinate();
        // The sum is made in 64 bits because a signed 32-bit overflow would be undefined.
        // Narrowing then wraps: x = 2147483647 with size 10 gives a right edge of -2147483639, so
        // operations also meet rectangles turned inside out.
        return TRect(x, y, int32_t(int64_t(x) + Size()), int32_t(int64_t(y) + Size()));
    }
    TPoint Point() { return TPoint(Coordinate(), Coordinate()); }
    // Gives 0 to aRange - 1; aRange must be above zero, as it is the divisor.
    int32_t Small(int32_t aRange) { return int32_t(iRng() % uint32_t(aRange)); }

private:
    std::mt19937 iRng;
};

std::vector<TSpriteBlock> TestSprites() {
    std::vector<TSpriteBlock> sprites;
    std::vector<uint16_t> pixels16;
    std::vector<uint8_t> pixels8;
    for (int32_t i = 0; i < 7 * 5; ++i) {
        // Every fourth pixel is the transparent key, 0xF800 here and index 125 below. The other
        // values never hit it: i * 1777 ends at 60418 and i * 7 at 238, both without wrapping.
        pixels16.push_back(i % 4 == 0 ? 0xF800 : uint16_t(i * 1777));
        pixels8.push_back(i % 4 == 0 ? 125 : uint8_t(i * 7));
    }
    sprites.push_back(canvastest::Plain16(7, 5, pixels16));
    sprites.push_back(canvastest::Plain8(7, 5, pixels8));
    sprites.push_back(canvastest::RunLength(true, 5, 2, {4, 2, 1, 0, 0x02, 1, 0, 2, 0, 0x85, 3, 0, 0xD0, 4, 0}));
    sprites.push_back(canvastest::RunLength(false, 5, 2, {3, 2, 1, 0, 3, 1, 2, 220, 0, 1, 4, 0x81, 1, 5, 0}));
    sprites.push_back(canvastest::Plain16(1, 1, {0x1234}));
    return sprites;
}

using TOperation = std::function<void(CCanvas&, TRandomScene&, const CSprite*)>;

const std::vector<std::pair<const char*, TOperation>>& Operations() {
    // Built on the first call and then shared, so the returned reference stays valid. The name
    // goes into the failure message; an operation that needs no sprite leaves that parameter
    // unnamed.
    static const std::vector<std::pair<const char*, TOperation>> operations = {
        {"PutPixel", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.PutPixel(r.Coordinate(), r.Coordinate(), 5); }},
        {"DrawHLine", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.DrawHLine(r.Coordinate(), r.Coordinate(), r.Size(), 5); }},
        {"DrawVLine", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.DrawVLine(r.Coordinate(), r.Coordinate(), r.Size(), 5); }},
        {"BlendPixel", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.BlendPixel(r.Coordinate(), r.Coordinate(), 9, 9, 9, 100); }},
        {"FillRect", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.FillRect(r.Rect(), 5, r.Small(6) | (r.Small(2) ? KFlatFill : 0)); }},
        {"FillRectRgb", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.FillRectRgb(r.Rect(), 0x123456, r.Small(5)); }},
        {"FillRectGradient", [](CCanvas& c, TRandomScene& r, const CSprite*) {
             // Small(6) below picks an entry, so its argument has to follow the length of this
             // list.
             static const int32_t KFlags[] = {0, 4, KGradientHorizontal | 2, KGradientRadial, KGradientMirrored | 3, KGradientSwap};
             // -1 asks for a second colour derived from the first; otherwise one is given.
             c.FillRectGradient(r.Rect(), 0x80FF40, KFlags[r.Small(6)], r.Small(2) ? -1 : 0x102030);
         }},
        {"DrawRect", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.DrawRect(r.Rect(), 5, r.Small(6)); }},
        {"FillRectStippled", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.FillRectStippled(r.Rect(), 5); }},
        {"GreyRect", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.GreyRect(r.Rect(), 10, 90); }},
        {"TintRect", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.TintRect(r.Rect(), 255, 0, 0, r.Small(5)); }},
        {"MapSpan", [](CCanvas& c, TRandomScene& r, const CSprite*) {
             // All entries are 0, so on the 8-bit surface a mapped sentinel 77 turns into 0 and
             // shows up in the count.
             uint8_t table[256] = {};
             c.MapSpan(r.Coordinate(), r.Coordinate(), r.Size(), table);
         }},
        {"DrawLine", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.DrawLine(r.Point(), r.Point(), 5, r.Small(5)); }},
        {"FillCircle", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.FillCircle(r.Point(), r.Size(), 5); }},
        {"DrawCircle", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.DrawCircle(r.Point(), r.Size(), 5); }},
        {"FillCircleSmooth", [](CCanvas& c, TRandomScene& r, const CSprite*) { c.FillCircleSmooth(r.Point(), r.Size(), 5); }},
        {"DrawSprite", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSprite(r.Point(), s, r.Small(2)); }},
        {"DrawSpriteDimmed", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteDimmed(r.Point(), s, r.Small(2)); }},
        {"DrawSpriteStretched", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteStretched(r.Rect(), s, r.Small(2), r.Small(2)); }},
        {"DrawSprite16Stretched", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSprite16Stretched(r.Rect(), s, r.Small(2)); }},
        {"DrawSpriteInRect", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteInRect(r.Rect(), s, 9, r.Small(2)); }},
        {"DrawSpriteCentred", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteCentred(r.Rect(), s); }},
        {"DrawSpriteAdjusted", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteAdjusted(r.Rect(), s); }},
        {"DrawSpriteTiled", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteTiled(r.Rect(), s, r.Small(2), r.Small(4)); }},
        {"DrawSpritePart", [](CCanvas& c, TRandomScene& r, const CSprite* s) {
             // The part starts at x from -3 to 8 and y from -3 to 4, so on the 7 x 5 sprites it
             // can begin before the sprite, inside it or past its right edge.
             c.DrawSpritePart(r.Point(), s, TPoint(r.Small(12) - 3, r.Small(8) - 3), r.Size(), r.Size());
         }},
        {"DrawSpriteTranslucent", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawSpriteTranslucent(r.Point(), s, r.Small(120)); }},
        {"DrawRleFaded", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.DrawRleFaded(r.Point(), s, r.Small(120)); }},
        {"StretchRle16", [](CCanvas& c, TRandomScene& r, const CSprite* s) { c.StretchRle16(r.Rect(), s, r.Small(2)); }},
    };
    return operations;
}

TEST(CanvasClipping, NothingIsWrittenOutsideTheClip) {
    const std::vector<TSpriteBlock> sprites = TestSprites();
    // Each round uses up numbers from this one generator, so adding, removing or reordering
    // operations changes the coordinates of every later round.
    TRandomScene scene(20240607);
    uint8_t map[256];
    // The reversed map changes every index, since no i equals 255 - i.
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(255 - i);
    for (int32_t depth : {8, 16}) {
        TSurface s(16, 12, depth);
        const uint16_t sentinel = depth == 16 ? 0x5555 : 77;
        for (const auto& [name, operation] : Operations()) {
            for (int32_t round = 0; round < 300; ++round) {
                // Modes that change the paths taken.
                s->ClearColourMap();
                if (round % 5 == 1) s->SetColourMap(map);
                // These setters run in every round with either true or false, so no mode is left
                // over from the round before. Their periods share no factor with the five sprites,
                // so within 300 rounds each of these modes meets each sprite.
                s->SetDimmed(round % 7 == 2);
                s->SetGlyphMix(round % 11 == 3, 9, 200, 10, 10);
                s->SetGlyphFlag(round % 3 == 0);
                s->SetItalic(round % 4 == 0);
                s->SetTextDrawing(round % 13 == 5);
                // Left runs from -2 to 7 and right from 6 to 17, so the clip can reach past the
                // surface, and left can even exceed right.
                const TRect clip(scene.Small(10) - 2, scene.Small(8) - 2, 6 + scene.Small(12), 4 + scene.Small(10));
                // Filling afresh each round ties a changed pixel to the one operation that
                // follows.
                s.Fill(sentinel);
                s->SetClip(clip);
                operation(s.Canvas(), scene, sprites[size_t(round) % sprites.size()]);
                ASSERT_EQ(s.ChangedOutside(clip, sentinel), 0) << name << " round " << round << " depth " << depth;
            }
        }
    }
}

TEST(CanvasClipping, CanvasWithoutPixelsDrawsNothing) {
    CPalette palette;
    CCanvas canvas(&palette);
    // Size and depth are set but no pixel buffer is attached, so an operation that failed to
    // notice would write through no buffer.
    canvas.SetTarget(TPoint(16, 12), 16);
    canvas.SetClip(TRect(-100, -100, 100, 100));
    const std::vector<TSpriteBlock> sprites = TestSprites();
    TRandomScene scene(7);
    for (const auto& [name, operation] : Operations()) {
        for (int32_t round = 0; round < 20; ++round) operation(canvas, scene, sprites[size_t(round) % sprites.size()]);
    }
    // There is no picture to compare: the test passes by getting here without a crash.
    SUCCEED();
}

} // namespace

}  // namespace canvas_clip_test
