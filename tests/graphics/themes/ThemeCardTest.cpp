// The theme and transition card program: it runs, and its pictures show what
// they claim (a theme without a night form looks the same both ways, the
// night form does not; every transition ends on the new screen); on the demo
// data's main pack every theme draws its own sprites, and a pack without the
// theme groups fails the card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

namespace {

struct TPicture {
    int32_t iWidth = 0, iHeight = 0;
    std::vector<uint8_t> iRgb;
    // The RGB bytes of a rectangle, row by row.
    std::vector<uint8_t> Area(int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight) const {
        std::vector<uint8_t> out;
        for (int32_t y = aY; y < aY + aHeight; ++y) {
            const size_t from = (size_t(y) * size_t(iWidth) + size_t(aX)) * 3;
            out.insert(out.end(), iRgb.begin() + long(from), iRgb.begin() + long(from + size_t(aWidth) * 3));
        }
        return out;
    }
};

bool Read(const std::string& aPath, TPicture& aOut) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, aPath.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    aOut.iWidth = int32_t(image.width);
    aOut.iHeight = int32_t(image.height);
    aOut.iRgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, aOut.iRgb.data(), 0, nullptr) != 0;
}

TEST(ThemeCard, DrawsEveryThemeByDayAndNightAndEveryTransition) {
    const std::string folder = "themecard_test";
    ASSERT_EQ(std::system((std::string(NAV_THEMECARD) + " --out " + folder + " > /dev/null").c_str()), 0);

    TPicture themes;
    ASSERT_TRUE(Read(folder + "/themes.png", themes));
    ASSERT_EQ(themes.iWidth, 964);
    ASSERT_EQ(themes.iHeight, 7 * 272 + 6 * 4);
    // Below the title: the panels of a number asked for by day and by night.
    auto panel = [&](int32_t aNumber, int32_t aNight) {
        return themes.Area(aNight * 484, (aNumber - 1) * 276 + 10, 480, 262);
    };
    for (int32_t number : {1, 2, 3, 4, 6, 7}) EXPECT_TRUE(panel(number, 0) == panel(number, 1)) << number;
    EXPECT_FALSE(panel(5, 0) == panel(5, 1));
    EXPECT_TRUE(panel(5, 1) == panel(6, 0));  // the night form is theme object 6
    EXPECT_FALSE(panel(5, 0) == panel(7, 0));  // Lorvit has slots of its own

    TPicture strip;
    ASSERT_TRUE(Read(folder + "/transitions.png", strip));
    const int32_t cellWidth = 244, cellHeight = 140, left = 48, top = 10;
    ASSERT_EQ(strip.iWidth, left + 5 * cellWidth);
    ASSERT_EQ(strip.iHeight, top + 25 * cellHeight);
    const std::vector<uint8_t> end = strip.Area(left + 4 * cellWidth, top, 240, 136);
    for (int32_t kind = 1; kind <= 25; ++kind) {
        const int32_t y = top + (kind - 1) * cellHeight;
        EXPECT_TRUE(strip.Area(left + 4 * cellWidth, y, 240, 136) == end) << "kind " << kind << " ends on the new screen";
        EXPECT_FALSE(strip.Area(left + 2 * cellWidth, y, 240, 136) == end) << "kind " << kind << " moves half-way";
    }
    // A slide and a fade both start from the old screen as it is.
    EXPECT_TRUE(strip.Area(left, top, 240, 136) == strip.Area(left, top + 5 * cellHeight, 240, 136));
}

TEST(ThemeCard, DrawsTheThemesWithARealPacksSprites) {
    const std::string folder = "themecard_pack_test";
    const std::string card = std::string(NAV_THEMECARD) + " --out " + folder + " --pack " + NAV_DEMO_DATA_DIR;
    ASSERT_EQ(std::system((card + "data.chk > /dev/null").c_str()), 0);
    TPicture themes;
    ASSERT_TRUE(Read(folder + "/themes.png", themes));
    const int32_t panelHeight = 760;
    ASSERT_EQ(themes.iWidth, 964);
    ASSERT_EQ(themes.iHeight, 7 * panelHeight + 6 * 4);
    // The sprite cells below the colours of a number by day or night.
    auto lists = [&](int32_t aNumber, int32_t aNight) {
        return themes.Area(aNight * 484, (aNumber - 1) * (panelHeight + 4) + 136, 480, panelHeight - 136);
    };
    for (int32_t a = 1; a <= 5; ++a) {
        for (int32_t b = a + 1; b <= 5; ++b) EXPECT_FALSE(lists(a, 0) == lists(b, 0)) << a << " and " << b;
    }
    EXPECT_FALSE(lists(5, 0) == lists(5, 1));  // the night band of the title
    EXPECT_TRUE(lists(3, 0) == lists(3, 1));

    // The language pack holds none of the theme groups.
    EXPECT_NE(std::system((card + "data_ra.chk > /dev/null 2>&1").c_str()), 0);
}

} // namespace
