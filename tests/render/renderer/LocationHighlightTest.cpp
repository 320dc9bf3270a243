/*
 * Runs a table of km/h speeds through SpeedSignText and compares the sign text, in either unit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"
#include "render/renderer/LocationHighlight.h"

namespace {

TEST(LocationHighlight, SpeedSignNumberAndUnits) {
    // Miles round to the nearest 5: 4 km/h is 2.49 mph, giving 0, while 5 km/h is 3.11, giving 5.
    const struct {
        int32_t iKmh, iMiles;
        const char* iText;
    } cases[] = {
        {0, 0, "?"},   {0, 1, "?"},   {-5, 1, "?"},  {50, 0, "50"},  {50, 1, "30"},   {100, 1, "60"},
        {130, 0, "130"}, {130, 1, "80"}, {1, 1, "0"}, {4, 1, "0"}, {5, 1, "5"},    {113, 1, "70"},  {255, 1, "160"},
    };
    for (const auto& c : cases) {
        Tbuf<16> text;
        SpeedSignText(c.iKmh, c.iMiles, text);
        // The explicit length means no terminator is needed.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Ptr()), text.ByteLength()), c.iText)
            << c.iKmh << (c.iMiles ? " mph" : " km/h");
    }
}

}  // namespace
