// The weather screens' unit rules and colour bands, the forecast's day
// steps, and the owner's lines joined for the owner screen.
#include <gtest/gtest.h>

#include <string>

#include "screens/info/InfoTexts.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace info_texts_test {

using namespace weathertext;

TEST(WeatherTexts, UnitsBandsAndDirections) {
    EXPECT_EQ(Beaufort(50), 7);
    EXPECT_EQ(MetresPerSecond(50), 13);
    const std::pair<int32_t, int32_t> beaufort[] = {{0, 0},  {1, 1},   {5, 1},    {6, 2},   {49, 6},
                                                    {61, 7}, {62, 8},  {117, 11}, {118, 12}, {400, 12}};
    for (const auto& [kmh, force] : beaufort) EXPECT_EQ(Beaufort(kmh), force) << kmh;
    EXPECT_EQ(ShownPressure(1013, KMercury), 760);
    EXPECT_EQ(ShownPressure(1013, KHectopascal), 1013);
    EXPECT_EQ(ShownPressure(1013, KMillibar), 1013);
    EXPECT_EQ(Fahrenheit(-5), 23);
    EXPECT_EQ(Fahrenheit(0), 32);
    EXPECT_EQ(Fahrenheit(30), 86);
    const std::pair<int32_t, uint32_t> bands[] = {
        {-999, 0xCC99FF}, {-30, 0xCC99FF}, {-29, 0x99CCFF}, {-10, 0x33FFFF}, {-9, 0x99FFCC}, {0, 0x99FFCC},
        {1, 0xCCFF99},    {20, 0xFFFF99},  {21, 0xFFCC66},  {30, 0xFFCC66},  {40, 0xFF9966}, {41, 0xFF99CC},
        {999, 0xFF99CC},
    };
    for (const auto& [celsius, rgb] : bands) EXPECT_EQ(TemperatureBandColour(celsius), rgb) << celsius;
    const std::pair<int32_t, int32_t> directions[] = {{0, 4},   {22, 4},  {23, 3},  {90, 2},  {135, 1}, {180, 0},
                                                      {225, 7}, {270, 6}, {315, 5}, {338, 4}, {-1, 4},  {720, 4}};
    for (const auto& [degrees, image] : directions) EXPECT_EQ(WindDirectionImage(degrees), image) << degrees;
    EXPECT_EQ(PreviousDay(0), 4);
    EXPECT_EQ(PreviousDay(3), 2);
    EXPECT_EQ(NextDay(4), 0);
}

TEST(OwnerText, LinesJoinedWithBreaks) {
    struct TCase {
        const char* iLines[4];
        const char* iText;
    };
    const TCase cases[] = {
        {{"A", "", "C", ""}, "A||C|"},
        {{"", "B", "", ""}, "B||"},
        {{"", "", "", ""}, ""},
        {{"A", "B", "C", "D"}, "A|B|C|D"},
        {{"", "", "", "D"}, "D"},
    };
    for (const TCase& c : cases) {
        Tbuf<64> lines[4];
        const Tdes* pointers[4];
        for (int32_t i = 0; i < 4; ++i) {
            lines[i].CopyZ(c.iLines[i]);
            pointers[i] = &lines[i];
        }
        Tbuf<256> text;
        ComposeOwnerText(pointers, text);
        EXPECT_EQ(std::string(text.CStr()), c.iText);
    }
}

}  // namespace info_texts_test
