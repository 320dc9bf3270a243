// Fog and sky shading of perspective map images: the tables' first and last
// levels by day and night, the sky gradient, and both copies of a map image
// checked against per-channel arithmetic done here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/canvas/Palette.h"
#include "graphics/horizon/HorizonShader.h"
#include "tests/graphics/CanvasTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace horizon_shader_test {

using canvastest::TSurface;

namespace {

struct TRgb {
    int32_t r, g, b;
};

TRgb RgbOf(const CPalette& aPalette, int32_t aIndex) {
    TRgb c{};
    aPalette.GetRgb(aIndex, c.r, c.g, c.b);
    return c;
}

// The 16-bit display format written out: RGB565 without the lowest green bit.
uint32_t Display(const TRgb& aC) { return uint32_t((aC.r >> 3) << 11 | ((aC.g >> 2) & 0x3E) << 5 | aC.b >> 3); }

TEST(HorizonShader, PixelTableAndLevelZero) {
    CPalette palette;
    CHorizonShader shader(palette);
    EXPECT_EQ(shader.Pixel(0), 0xFFDFu);  // white without the lowest green bit
    EXPECT_EQ(shader.FogLevel(0), nullptr);
    shader.BuildFogTable(palette, 0);
    ASSERT_NE(shader.FogLevel(0), nullptr);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(shader.FogLevel(0)[i], shader.Pixel(i)) << i;
        EXPECT_EQ(shader.Pixel(i), Display(RgbOf(palette, i))) << i;
    }
}

TEST(HorizonShader, FirstAndLastFogLevelsByDayAndNight) {
    CPalette palette;
    CHorizonShader shader(palette);
    // Day: the fog is the palette colour nearest to (221, 221, 255).
    shader.BuildFogTable(palette, 0);
    const TRgb fog = RgbOf(palette, shader.FogIndex());
    EXPECT_EQ(shader.FogIndex(), NearestColourIndex(221, 221, 255));
    EXPECT_EQ(fog.r, 204);
    EXPECT_EQ(fog.b, 255);
    const int32_t black = NearestColourIndex(0, 0, 0);
    const int32_t white = NearestColourIndex(255, 255, 255);
    EXPECT_EQ(shader.FogLevel(31)[black], Display({158, 158, 197}));  // 31/40 of the fog
    EXPECT_EQ(shader.FogLevel(31)[white], Display({222, 222, 255}));  // 31/48 of the way
    EXPECT_EQ(shader.FogLevel(0)[white], Display({255, 255, 255}));
    EXPECT_EQ(shader.SkyIndex(), NearestColourIndex(203, 203, 249));

    // Night: a dark blue fog and a darker sky.
    shader.BuildFogTable(palette, 1);
    EXPECT_EQ(shader.FogIndex(), NearestColourIndex(0, 0, 48));
    EXPECT_EQ(shader.SkyIndex(), NearestColourIndex(16, 16, 32));
    const TRgb night = RgbOf(palette, shader.FogIndex());
    EXPECT_EQ(shader.FogLevel(31)[black], Display({31 * night.r / 40, 31 * night.g / 40, 31 * night.b / 40}));
    EXPECT_EQ(shader.FogLevel(31)[white],
              Display({(48 * 255 + 31 * (night.r - 255)) / 48, (48 * 255 + 31 * (night.g - 255)) / 48,
                       (48 * 255 + 31 * (night.b - 255)) / 48}));
}

TEST(HorizonShader, SkyGradientFirstAndLastSteps) {
    CPalette palette;
    CHorizonShader shader(palette);
    shader.BuildFogTable(palette, 0);
    const TRgb sky = RgbOf(palette, shader.SkyIndex());
    const uint32_t* gradient = shader.SkyGradient();
    EXPECT_EQ(gradient[0], PackRgb565(sky.r, sky.g, sky.b));
    // The last step: brightness 66 - sqrt(915) rounded = 36.
    EXPECT_EQ(gradient[99], PackRgb565(sky.r * 36 / 100, sky.g * 36 / 100, 136 * sky.b / 200));
    EXPECT_EQ(gradient[40], PackRgb565(sky.r * 60 / 100, sky.g * 60 / 100, 160 * sky.b / 200));
    EXPECT_EQ(gradient[41], PackRgb565(sky.r * 59 / 100, sky.g * 59 / 100, 159 * sky.b / 200));
}

// Per channel: c + floor(a (f - c) / 32).
uint16_t Moved(uint16_t aPixel, uint16_t aFog, int32_t aAmount) {
    auto channel = [&](int32_t aC, int32_t aF) {
        return aC + int32_t(std::floor(aAmount * (aF - aC) / 32.0));
    };
    return uint16_t(channel(aPixel >> 11, aFog >> 11) << 11 | channel((aPixel >> 5) & 63, (aFog >> 5) & 63) << 5 |
                    channel(aPixel & 31, aFog & 31));
}

TEST(HorizonShader, Apply16ShadesRowByRow) {
    CPalette palette;
    CHorizonShader shader(palette);
    shader.BuildFogTable(palette, 0);
    const uint16_t sky = Rgb565(shader.SkyIndex());
    const uint16_t fog = Rgb565(shader.FogIndex());
    const uint16_t road = 0x8410, grass = 0x2C45;
    // Rows 0 to 2 above the horizon (row 3), levels per row.
    const std::vector<uint8_t> levels = {31, 20, 10, 31, 0, 200, 7};  // above 31 counts as 31
    TSurface source(5, 7, 16);
    for (int32_t y = 0; y < 7; ++y) {
        source.Set(0, y, sky);
        source.Set(1, y, 0);
        source.Set(2, y, road);
        source.Set(3, y, road);
        source.Set(4, y, grass);
    }
    // The target is a pixel narrower and shorter than the image from (1, 1).
    TSurface target(5, 7, 16, 0x1111);
    shader.SetView(TPoint(1, 1), 3, 7, levels.data());
    shader.Apply16(source.Canvas(), target.Canvas());

    const uint32_t* gradient = shader.SkyGradient();
    for (int32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int32_t level = levels[row] > 31 ? 31 : levels[row];
        const int32_t amount = level * 43 >> 6;
        auto fogOnly = [&](int32_t aShift, int32_t aMask) {
            return ((fog >> aShift & aMask) * (level * 103 >> 7) >> 5) << aShift;
        };
        const uint16_t fogPixel = uint16_t(fogOnly(11, 31) | fogOnly(5, 63) | fogOnly(0, 31));
        const int32_t y = row + 1;
        if (row == 4) {  // below the horizon without fog: copied as it is
            EXPECT_EQ(target.At(1, y), sky);
            EXPECT_EQ(target.At(2, y), 0);
            EXPECT_EQ(target.At(3, y), road);
            continue;
        }
        EXPECT_EQ(target.At(1, y), row < 3 ? uint16_t(gradient[3 - row]) : Moved(sky, fog, amount));
        EXPECT_EQ(target.At(2, y), fogPixel);
        EXPECT_EQ(target.At(3, y), Moved(road, fog, amount));
        EXPECT_EQ(target.At(4, y), Moved(road, fog, amount));
    }
    EXPECT_EQ(target.ChangedOutside(TRect(1, 1, 5, 7), 0x1111), 0);
}

TEST(HorizonShader, Apply8LooksUpTheLevelsAndTheColourMap) {
    CPalette palette;
    CHorizonShader shader(palette);
    shader.BuildFogTable(palette, 1);
    const uint8_t skyIndex = uint8_t(shader.SkyIndex());
    const std::vector<uint8_t> levels = {5, 31, 0};
    TSurface source(3, 3, 8);
    for (int32_t y = 0; y < 3; ++y) {
        source.Set(0, y, skyIndex);
        source.Set(1, y, 44);
        source.Set(2, y, 0);
    }
    TSurface target(3, 3, 16);
    shader.SetView(TPoint(0, 0), 2, 3, levels.data());
    shader.Apply8(source.Canvas(), target.Canvas());
    EXPECT_EQ(target.At(0, 0), shader.SkyGradient()[2]);
    EXPECT_EQ(target.At(0, 1), shader.SkyGradient()[1]);
    EXPECT_EQ(target.At(0, 2), shader.FogLevel(0)[skyIndex]);  // the sky colour below the horizon
    EXPECT_EQ(target.At(1, 0), shader.FogLevel(5)[44]);
    EXPECT_EQ(target.At(1, 1), shader.FogLevel(31)[44]);
    EXPECT_EQ(target.At(2, 2), shader.Pixel(0));

    // A colour-mapped target maps every index first, the sky included.
    uint8_t map[256];
    for (int32_t i = 0; i < 256; ++i) map[i] = uint8_t(255 - i);
    target.Canvas().SetColourMap(map);
    shader.Apply8(source.Canvas(), target.Canvas());
    EXPECT_EQ(target.At(0, 0), shader.FogLevel(5)[255 - skyIndex]);
    EXPECT_EQ(target.At(1, 1), shader.FogLevel(31)[255 - 44]);
}

TEST(HorizonShader, GreyOnAColourMappedTarget) {
    CPalette palette;
    CHorizonShader shader(palette);
    shader.BuildFogTable(palette, 0);
    const std::vector<uint8_t> levels = {31};
    TSurface source(2, 1, 16);
    source.Set(0, 0, 0xF800);  // red 31: (0 + 31 + 0) / 3 = 10
    source.Set(1, 0, 0x07FF);  // green 63 (31 as five bits) and blue 31: 62 / 3 = 20
    TSurface target(2, 1, 16);
    uint8_t map[256] = {};
    target.Canvas().SetColourMap(map);
    shader.SetView(TPoint(), 1, 1, levels.data());
    shader.Apply16(source.Canvas(), target.Canvas());
    EXPECT_EQ(target.At(0, 0), 10 * 0x0841);
    EXPECT_EQ(target.At(1, 0), 20 * 0x0841);
}

TEST(HorizonShader, NothingHappensWithoutTablesOrLevels) {
    CPalette palette;
    CHorizonShader shader(palette);
    TSurface source(2, 2, 16, 0x1234);
    TSurface target(2, 2, 16, 0x4321);
    const uint8_t levels[2] = {3, 3};
    shader.SetView(TPoint(), 0, 2, levels);
    shader.Apply16(source.Canvas(), target.Canvas());  // no tables yet
    shader.BuildFogTable(palette, 0);
    shader.SetView(TPoint(), 0, 2, nullptr);
    shader.Apply16(source.Canvas(), target.Canvas());  // no levels
    shader.SetView(TPoint(-5, 9), 0, 2, levels);
    shader.Apply16(source.Canvas(), target.Canvas());  // entirely outside
    EXPECT_EQ(target.ChangedOutside(TRect(), 0x4321), 0);
}

} // namespace

}  // namespace horizon_shader_test
