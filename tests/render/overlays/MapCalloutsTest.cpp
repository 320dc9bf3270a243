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

}  // namespace
