#include <gtest/gtest.h>

#include <cstdint>

#include "render/overlays/MapCallouts.h"

namespace {

TEST(MapCallouts, DistanceTexts) {
    const struct {
        int32_t iMetres;
        bool iImperial;
        const char* iText;  // nullptr: hidden
    } cases[] = {
        {50, false, "0.1"},      {0, false, "0.1"},       {1234, false, "1.2"},   {9949, false, "9.9"},
        {9950, false, "10"},     {999000, false, "999"},  {999001, false, nullptr}, {1609, true, "1.0"},
        {16090, true, "10"},     {1607000, true, "999"},  {1609000, true, nullptr}, {2147483000, true, nullptr},
    };
    for (const auto& c : cases) {
        char text[16];
        const bool shown = FormatDistance(text, c.iMetres, c.iImperial);
        EXPECT_EQ(shown, c.iText != nullptr) << c.iMetres;
        EXPECT_STREQ(text, c.iText ? c.iText : "") << c.iMetres;
    }
}

TEST(MapCallouts, PointerAimsAtThePlace) {
    TPoint polygon[5];
    EXPECT_FALSE(CalloutPointer({100, 50}, 0, 0, polygon));
    // Straight right: u = (1.4, 0); the tip 12 pixels out, barbs 19.6 back
    // and 7.84 to either side, the notch 14.7 back.
    ASSERT_TRUE(CalloutPointer({100, 50}, 3, 0, polygon));
    const TPoint right[5] = {{112, 50}, {93, 57}, {98, 50}, {93, 43}, {112, 50}};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(polygon[i], right[i]) << i;
    // Straight up the screen: the same shape turned.
    ASSERT_TRUE(CalloutPointer({100, 50}, 0, -1, polygon));
    const TPoint up[5] = {{100, 38}, {107, 57}, {100, 52}, {93, 57}, {100, 38}};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(polygon[i], up[i]) << i;
}

}  // namespace
