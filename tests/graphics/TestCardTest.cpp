// The test card program: it runs, its PNG (read by libpng) and its BMP (read
// by the system's BMP reader) hold the same 480 x 272 picture, and a few
// pixels show that the primitives behind them still draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"

namespace {

struct TRgb {
    int32_t r, g, b;
};

TEST(TestCard, WritesTheSameCardAsPngAndBmp) {
    const std::string folder = "testcard_test";
    ASSERT_EQ(std::system((std::string(NAV_TESTCARD) + " --out " + folder + " > /dev/null").c_str()), 0);

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, (folder + "/testcard.png").c_str()), 0) << png.message;
    png.format = PNG_FORMAT_RGB;
    ASSERT_EQ(png.width, 480u);
    ASSERT_EQ(png.height, 272u);
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;
    auto at = [&](int32_t aX, int32_t aY) {
        const size_t i = (size_t(aY) * 480 + size_t(aX)) * 3;
        return TRgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    };

    CPalette palette;
    CSprite* bmp = LoadBmpFile(Tptr((folder + "/testcard.bmp").c_str()), TPoint(480, 272), &palette, 16, nullptr);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(bmp->Size(), TPoint(480, 272));
    int32_t differing = 0;
    for (int32_t y = 0; y < 272; ++y)
        for (int32_t x = 0; x < 480; ++x) {
            const TRgb p = at(x, y);
            if (PackRgb565(p.r, p.g, p.b) != bmp->Pixel16(x, y)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    CSprite::Free(bmp);

    auto expand = [](int32_t aIndex) {
        const uint16_t p = Rgb565(aIndex);
        return TRgb{Red8(p), Green8(p), Blue8(p)};
    };
    auto same = [](const TRgb& aA, const TRgb& aB) { return aA.r == aB.r && aA.g == aB.g && aA.b == aB.b; };
    const TRgb card = at(1, 1);  // the card's background
    const TRgb blue = expand(NearestColourIndex(0, 51, 204));
    const TRgb yellow = expand(NearestColourIndex(255, 204, 0));
    // FILL 0-4: the style-4 rectangle leaves its corner out and fills its middle.
    EXPECT_TRUE(same(at(46, 11), card));
    EXPECT_TRUE(same(at(50, 25), blue));
    EXPECT_TRUE(same(at(2, 11), blue));  // style 0 fills its corner
    // SMOOTH: the inner disc, the outer ring, and a blended edge pixel.
    EXPECT_TRUE(same(at(270, 116), yellow));
    EXPECT_TRUE(same(at(281, 116), blue));
    const TRgb edge = at(284, 116);  // a plain filled circle would be blue here
    EXPECT_FALSE(same(edge, blue) || same(edge, card));
    // RLE 16: the flat middle of the soft disc.
    EXPECT_TRUE(same(at(258, 161), TRgb{0xF0, 0x80, 0x20}));
    // JPEG: the sun; GIF: the sun's disc is transparent, the checkerboard shows.
    const TRgb sun = at(316, 244);
    EXPECT_TRUE(sun.r > 200 && sun.g > 180 && sun.b < 140) << sun.r << " " << sun.g << " " << sun.b;
    const TRgb hole = at(256, 244);  // white or grey, not the sun's yellow
    EXPECT_TRUE(hole.b >= 150 && hole.r == hole.b) << hole.r << " " << hole.g << " " << hole.b;
}

} // namespace
