/*
 * Supplies raster tests with a geometric oracle, PNG comparison against golden pictures, and
 * ready-made drawing input. MismatchesAwayFromOutline walks a surface and, away from the edges,
 * compares what was drawn with InsideEvenOdd, an answer worked out in doubles without the
 * rasteriser. MatchesGolden writes the surface as a PNG, then reads the golden and reports
 * differing pixels with a difference picture. PatternTexture and DrawScene provide a small texture
 * and a fixed scene, whose calls run in a set order because later drawing covers earlier drawing
 * and pen, dash and blend settings carry over.
 */
#include "tests/graphics/raster/RasterTestSupport.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "tools/pngwriter/PngWriter.h"

namespace rastertest {

// Counts the edges crossed by a ray running right from the point; an odd count means inside. With
// no points the loop never runs, so the wrapped n - 1 is never used and the result is false.
bool InsideEvenOdd(const std::vector<TPoint>& aPolygon, double aX, double aY) {
    bool inside = false;
    const size_t n = aPolygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = aPolygon[i].x, yi = aPolygon[i].y, xj = aPolygon[j].x, yj = aPolygon[j].y;
        // The one-sided test on y counts a shared corner once: for corners at y 0, 10 and 20 and a
        // ray at 10, only the edge from 10 to 20 crosses. A horizontal edge fails it too, so the
        // division never sees yj equal to yi.
        if ((yi > aY) != (yj > aY) && aX < (xj - xi) * (aY - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double DistanceToSegment(const TPoint& aA, const TPoint& aB, double aX, double aY) {
    // Widening before subtracting keeps corners near the 32-bit limits from overflowing.
    const double dx = double(aB.x) - aA.x, dy = double(aB.y) - aA.y;
    const double length = dx * dx + dy * dy;
    // t is the projection onto the line, 0 at aA and 1 at aB; clamping makes points beyond an end
    // measure to that end. A segment of zero length measures to aA.
    double t = length > 0 ? ((aX - aA.x) * dx + (aY - aA.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(aA.x + t * dx - aX, aA.y + t * dy - aY);
}

// The modulo closes the outline from the last point to the first. An empty polygon gives 1e300, so
// no pixel counts as near it.
double DistanceToOutline(const std::vector<TPoint>& aPolygon, double aX, double aY) {
    double best = 1e300;
    for (size_t i = 0; i < aPolygon.size(); ++i) {
        best = std::min(best, DistanceToSegment(aPolygon[i], aPolygon[(i + 1) % aPolygon.size()], aX, aY));
    }
    return best;
}

int32_t MismatchesAwayFromOutline(const canvastest::TSurface& aSurface, const std::vector<TPoint>& aPolygon,
                                  uint16_t aBackground, double aMargin) {
    int32_t mismatches = 0;
    for (int32_t y = 0; y < aSurface.iHeight; ++y) {
        for (int32_t x = 0; x < aSurface.iWidth; ++x) {
            // Pixels within the margin may go either way, since rounding and anti-aliasing decide
            // them there. Pixel centres lie at whole coordinates.
            if (DistanceToOutline(aPolygon, x, y) <= aMargin) continue;
            const bool filled = aSurface.At(x, y) != aBackground;
            if (filled != InsideEvenOdd(aPolygon, x, y)) ++mismatches;
        }
    }
    return mismatches;
}

bool WritePng(const std::string& aPath, const canvastest::TSurface& aSurface) {
    FILE* file = std::fopen(aPath.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp, so a libpng error jumping back does not skip its destructor.
    std::vector<png_byte> row(size_t(aSurface.iWidth) * 3);
    bool ok = png && info;
    // libpng reports errors by jumping back here with a nonzero value; ok turns false and control
    // falls through to the shared cleanup. A partly written file stays on disk.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(aSurface.iWidth), png_uint_32(aSurface.iHeight), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < aSurface.iHeight; ++y) {
            for (int32_t x = 0; x < aSurface.iWidth; ++x) {
                const uint16_t p = aSurface.iBits == 16 ? aSurface.At(x, y) : Rgb565(aSurface.At(x, y));
                const int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
                // Repeating the top bits in the low ones stretches 5 bits over the full byte: 31
                // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Green does the same from 6
                // bits.
                row[size_t(x) * 3] = png_byte(r << 3 | r >> 2);
                row[size_t(x) * 3 + 1] = png_byte(g << 2 | g >> 4);
                row[size_t(x) * 3 + 2] = png_byte(b << 3 | b >> 2);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

bool ReadPng(const std::string& aPath, std::vector<uint16_t>& aPixels, int32_t& aWidth, int32_t& aHeight) {
    return ReadRgb565Png(aPath, aPixels, aWidth, aHeight);
}

::testing::AssertionResult MatchesGolden(const canvastest::TSurface& aSurface, const std::string& aName) {
    // A name with a folder names the golden below tests/golden/ itself; the
    // pictures beside the tests take its last part.
    const size_t slash = aName.rfind('/');
    const std::string golden = std::string(NAV_GOLDEN_DIR) + (slash == std::string::npos ? "graphics/" + aName : aName);
    const std::string local = slash == std::string::npos ? aName : aName.substr(slash + 1);
    // Written before any comparison, so the picture is there to look at even when the golden is
    // absent or differs in size.
    WritePng(local, aSurface);
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    // Only the exact value 1 replaces the golden, and the test then passes without comparing.
    if (accept && std::string(accept) == "1") {
        if (!WritePng(golden, aSurface)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    std::vector<uint16_t> expected;
    int32_t w = 0, h = 0;
    if (!ReadPng(golden, expected, w, h)) return ::testing::AssertionFailure() << "no golden image " << golden;
    if (w != aSurface.iWidth || h != aSurface.iHeight) return ::testing::AssertionFailure() << "size differs";
    int32_t differing = 0;
    // The difference: white where equal, the new pixel where not.
    canvastest::TSurface difference(w, h, 16, 0xFFFF);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (expected[size_t(y) * w + x] == aSurface.At(x, y)) continue;
            ++differing;
            difference.Set(x, y, aSurface.At(x, y));
        }
    }
    if (differing) {
        // Turns "a.png" into "a.diff.png"; a name without a dot is kept whole.
        const std::string diff = local.substr(0, local.rfind('.')) + ".diff.png";
        WritePng(diff, difference);
        return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << "; the picture is in "
                                             << local << " beside the tests, the difference in " << diff;
    }
    return ::testing::AssertionSuccess();
}

// The sprite is a view of the block's bytes, so callers must keep the returned vector alive while
// they use a sprite made from it.
std::vector<uint8_t> PatternTexture() {
    std::vector<uint8_t> block(4 + 16 * 16 * 2);
    CSprite* sprite = CSprite::FromBytes(block.data());
    sprite->Init(TPoint(16, 16), 1, 16);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // Diagonal bands four pixels wide: (6, 15) gives 21 / 4 = 5, band 1. Moving 16 pixels
            // adds 4, which the mask drops, so repeated tiles join without a seam. Band 3 holds
            // the key colour.
            const int32_t band = ((x + y) / 4) & 3;
            sprite->SetPixel16(x, y, band == 3 ? KKey565 : band == 1 ? 0x6B4D : 0xB5B6);
        }
    }
    return block;
}

void DrawScene(CRasterContext& aContext, const TSceneFrame& aFrame, const CSprite* aTexture) {
    CRasterContext& rc = aContext;
    const TSceneFrame& f = aFrame;
    // Scales scene units with truncating division, adds the frame's corner, then shifts: 40 at 1/2
    // with corner 0 and shift 4 gives 320. iDen must not be zero. Pen widths bypass this and stay
    // the same at every scale.
    auto p = [&](int32_t aX, int32_t aY) {
        return TPoint((f.iLeft + aX * f.iNum / f.iDen) << f.iShift, (f.iTop + aY * f.iNum / f.iDen) << f.iShift);
    };
    auto length = [&](int32_t aLength) { return (aLength * f.iNum / f.iDen) << f.iShift; };
    // Areas, clockwise on the screen.
    rc.SetColour16(0xA7F0);
    const TPoint park[] = {p(40, 40), p(300, 60), p(260, 200), p(60, 180)};
    rc.FillPolygon(park, 4);
    rc.SetColour16(0x9DDF);
    const TPoint lake[] = {p(500, 50), p(700, 80), p(760, 200), p(690, 170), p(620, 260), p(520, 180)};
    rc.FillPolygon(lake, 6);
    rc.SetColour16(0x9CD3);  // the texture's middle tone for pixels drawn at once
    rc.SetTexture(aTexture);
    rc.SetTextureOrigin(TPoint(0, 0));
    const TPoint block[] = {p(80, 300), p(250, 280), p(280, 430), p(100, 450)};
    rc.FillTexturedPolygon(block, 4);
    rc.SetColour16(0xF800);
    TPoint star[5];
    for (int32_t i = 0; i < 5; ++i) {
        // Steps of 144 degrees join every second corner, so the edges cross and the even-odd rule
        // leaves the centre empty.
        const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star[i] = p(400 + int32_t(std::lround(90 * std::cos(a))), 340 + int32_t(std::lround(90 * std::sin(a))));
    }
    rc.FillPolygon(star, 5);
    // Roads: a dark casing under a lighter core, widths 2 to 14.
    const int32_t widths[] = {2, 5, 9, 14};
    for (int32_t i = 0; i < 4; ++i) {
        const TPoint a = p(20, 230 + i * 15), b = p(780, 210 + i * 40);
        rc.SetColour16(0x0000);
        rc.SetPenWidth(widths[i]);
        rc.DrawLine(a, b);
        rc.SetColour16(0xFFE0);
        // The core is 2 narrower than its casing, 12 on 14 for the widest road, so a dark rim
        // shows on both sides.
        rc.SetPenWidth(widths[i] - 2);
        rc.DrawLine(a, b);
    }
    const TPoint route[] = {p(100, 460), p(300, 380), p(450, 420), p(700, 300), p(760, 120)};
    // Subtracting two mapped points cancels the frame's corner and leaves a pure offset, 40 scene
    // units upwards.
    const TPoint up = p(0, 0) - p(0, 40);
    rc.SetColour16(0x001F);
    rc.SetPenWidth(6);
    for (int32_t i = 0; i < 4; ++i) rc.DrawLine(route[i], route[i + 1]);
    // Dashes continuing across the joints of the outline and of the route.
    rc.SetColour16(0x7800);
    rc.SetPenWidth(0);
    rc.SetPenStyle(1);
    rc.ResetDash();
    const TPoint border[] = {p(10, 10), p(790, 20), p(780, 470), p(20, 460)};
    rc.DrawPolygonOutline(border, 4);
    rc.SetColour16(0x8010);
    rc.SetPenWidth(4);
    rc.SetPenStyle(3);
    // Starts this pattern afresh instead of where the border's dashes ended; there is no reset
    // inside the loop, so the dashes run on across the joints.
    rc.ResetDash();
    for (int32_t i = 0; i < 3; ++i) rc.DrawStyledLine(route[i] + up, route[i + 1] + up);
    // A road outline without ends (thick-line mode 2), then circles.
    rc.SetPenStyle(0);
    rc.SetThickLineMode(2);
    rc.SetColour16(0x4208);
    rc.SetPenWidth(10);
    rc.DrawLine(p(520, 20), p(560, 260));
    rc.SetThickLineMode(0);
    rc.SetColour16(0x0000);
    for (int32_t k = 0; k < 3; ++k) rc.DrawCircle(p(650 + k * 40, 400), length(10 + k * 8));
    // A blended veil and the marker on top.
    rc.SetBlend(50, 50);
    const TPoint veil[] = {p(550, 300), p(790, 300), p(790, 470), p(550, 470)};
    rc.FillPolygon(veil, 4);
    rc.SetColour(0);
    rc.DrawLocationMarker(p(400, 200), 4500, 2, 1, 14, 0x2060FF, 0x80C0FF);
}

} // namespace rastertest
