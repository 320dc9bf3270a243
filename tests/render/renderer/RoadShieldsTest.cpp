/*
 * Follows a road number from its text to its shield: roadnumbers::Split gives a kind, a number and
 * a following text, these choose a sprite, and the sprite's index then decides where the number
 * sits and in which colours. The first test runs the path from text to offset; the others feed the
 * sprite, offset and colour functions from tables, so a wrong parser result cannot hide a wrong
 * table entry. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/RoadShields.h"
#include "search/RoadNumbers.h"

namespace {

// Real road-number texts through the road-number parser into the shield
// tables: the kind and texts it gives choose the sprite and the offset.
TEST(RoadShields, ParsedRoadNumbersChooseTheirShields) {
    const struct {
        int32_t iRegion;
        const char* iText;
        int32_t iKind, iNormal, iLarge;
        int32_t iDx, iDy;
    } cases[] = {
        {2, "I-5", 1, 2, 33, -1, 2},         // interstate, one digit
        {2, "I-12 Bus", 1, 4, 35, -1, 2},    // a business loop: the green shield
        {2, "I-123 BUS", 1, 5, 36, -1, 2},
        {2, "US 1", 3, 6, 37, -2, 1},        // "1" on 6: two pixels left, one down
        {2, "US 101", 3, 7, 38, -1, 1},
        {2, "CA 1", 8, 9, 40, -2, -1},
        {0, "E 80", 6, 14, 45, 0, -2},       // "E80": three with a letter first is wide3
        {0, "A 8", 13, 22, 52, 0, 1},
        {6, "A1", 7, 13, 44, 0, -2},
        {3, "Hwy 401", 11, 10, 41, 0, -1},  // three digits: wide2 only
        {2, "CR 5", 15, 26, 56, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iText);
        Tbuf<32> text(c.iText), number, following;
        int32_t kind = 0;
        // All three results matter further on: in "I-12 Bus" the text after the number turns what
        // would be sprite 2 into 4, and the number "12" then moves the offset one pixel left.
        roadnumbers::Split(text, kind, number, following, c.iRegion, 0);
        EXPECT_EQ(kind, c.iKind);
        const int32_t sprite = ShieldSprite(kind, number, following, 0);
        EXPECT_EQ(sprite, c.iNormal);
        EXPECT_EQ(ShieldSprite(kind, number, following, 1), c.iLarge);
        // No case expects 99, so an offset left unset, or only shifted, fails.
        TPoint offset(99, 99);
        ShieldTextOffset(sprite, number, offset);
        EXPECT_EQ(offset, TPoint(c.iDx, c.iDy));
    }
    // Kind 10 with a one-character number: Taiwan's provincial road 1.
    Tbuf<32> number, following;
    Tbuf<32> text;
    // The wide characters go through EncodeWideChar first, the digit as it is; the parser must
    // find the number between them.
    for (uint32_t c : {0x53F0u, uint32_t('1'), 0x7DDAu}) text.AppendChar(c < 128 ? c : EncodeWideChar(c));
    int32_t kind = 0;
    roadnumbers::Split(text, kind, number, following, 9, 0);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(ShieldSprite(kind, number, following, 0), 19);
    EXPECT_EQ(ShieldSprite(kind, number, following, 1), 50);
}

// The large sprite is the normal one plus 31 up to sprite 19 (2 gives 33) and plus 30 from 20 on
// (22 gives 52), because 19 and 20 share the large sprite 50.
TEST(RoadShields, TheSpriteFollowsKindWidthAndSize) {
    // Width is more than a character count: for kind 1 "12" takes sprite 2 but "A1" takes 3, and
    // for kind 6 "1A2" takes 13 but "12A" takes 14. A second text counts for kind 1 when it starts
    // with B or b; "A7" changes nothing. Kinds outside 1 to 16 fall back to sprite 0.
    const struct {
        int32_t iKind;
        const char* iNumber;
        const char* iSecond;
        int32_t iNormal, iLarge;
    } cases[] = {
        {1, "7", "", 2, 33},      {1, "A1", "", 3, 34},      {1, "12", "B7", 4, 35},   {1, "123", "B7", 5, 36},
        {1, "12", "b", 4, 35},    {1, "12", "A7", 2, 33},    {2, "12", "", 0, 31},     {2, "1A", "", 1, 32},
        {2, "123", "", 1, 32},    {3, "12", "", 6, 37},      {3, "1A", "", 7, 38},     {3, "123", "", 7, 38},
        {4, "1A2", "", 8, 39},    {12, "1234", "", 8, 39},   {5, "12", "", 17, 48},    {5, "123", "", 18, 49},
        {6, "12", "", 12, 43},    {7, "A12", "", 14, 45},    {6, "1A2", "", 13, 44},   {6, "12A", "", 14, 45},
        {8, "12", "", 9, 40},     {11, "A1", "", 10, 41},    {8, "1234", "", 11, 42},  {9, "12", "", 15, 46},
        {9, "123", "", 16, 47},   {10, "7", "", 19, 50},     {10, "12", "", 20, 50},   {10, "123", "", 21, 51},
        {13, "12", "", 22, 52},   {13, "123", "", 23, 53},   {14, "1", "", 24, 54},    {14, "100", "", 25, 55},
        {15, "12", "", 26, 56},   {15, "123", "", 27, 57},   {16, "12", "", 28, 58},   {16, "123", "", 29, 59},
        {0, "12", "", 0, 31},     {17, "12", "", 0, 31},     {-3, "12", "", 0, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iKind << " " << c.iNumber << " " << c.iSecond);
        const Tptr number(c.iNumber), second(c.iSecond);
        EXPECT_EQ(ShieldSprite(c.iKind, number, second, 0), c.iNormal);
        const int32_t large = ShieldSprite(c.iKind, number, second, 1);
        EXPECT_EQ(large, c.iLarge);
    }
}

// "22" causes no shift, so its rows show the index rule alone; on sprite 6 the digits "7" and "12"
// then take one pixel off x.
TEST(RoadShields, TextOffsetsByIndexThenNarrowDigits) {
    const struct {
        int32_t iSprite;
        const char* iNumber;
        TPoint iOffset;
    } cases[] = {
        {0, "22", {0, 0}},   {32, "22", {0, 0}},  {6, "22", {0, 1}},   {6, "1", {-2, 1}},  {6, "7", {-1, 1}},
        {6, "12", {-1, 1}},  {25, "22", {0, 1}},  {53, "22", {0, 1}},  {10, "22", {0, -1}}, {41, "22", {0, -1}},
        {14, "22", {0, -2}}, {47, "22", {0, -2}}, {17, "22", {1, 0}},  {49, "22", {1, 0}},  {19, "22", {1, 3}},
        {21, "22", {1, 3}},  {20, "22", {0, 3}},  {27, "22", {0, 4}},  {56, "22", {0, 4}},  {50, "22", {0, 8}},
        {2, "22", {0, 2}},   {33, "22", {0, 2}},  {60, "22", {0, 2}},  {-1, "22", {0, 2}},
        {61, "22", {5, 5}},  {61, "1", {3, 5}},  // above 60 only the digit rule moves it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iSprite << " " << c.iNumber);
        // Starting at (5, 5) tells setting from shifting: sprite 6 replaces it, while 61 with "1"
        // gives 5 - 2 = 3 and keeps y.
        TPoint offset(5, 5);
        ShieldTextOffset(c.iSprite, Tptr(c.iNumber), offset);
        EXPECT_EQ(offset, c.iOffset);
    }
}

// The function hands back palette indexes, so the expected RGB values are turned into indexes
// before comparing.
TEST(RoadShields, ColoursByIndexAreNearestPaletteEntries) {
    const CPalette palette;
    const struct {
        int32_t iSprite;
        uint8_t iText[3], iBackground[3];
    } cases[] = {
        {2, {255, 255, 255}, {48, 48, 248}},  {47, {255, 255, 255}, {48, 48, 248}}, {5, {255, 255, 255}, {96, 152, 48}},
        {36, {255, 255, 255}, {96, 152, 48}}, {13, {248, 248, 0}, {48, 96, 0}},     {44, {248, 248, 0}, {48, 96, 0}},
        {18, {48, 48, 248}, {255, 255, 255}}, {48, {48, 48, 248}, {255, 255, 255}}, {20, {0, 102, 0}, {255, 255, 255}},
        {51, {0, 102, 0}, {255, 255, 255}},   {23, {250, 250, 250}, {10, 12, 161}}, {55, {250, 250, 250}, {10, 12, 161}},
        {0, {0, 0, 0}, {255, 255, 255}},      {60, {0, 0, 0}, {255, 255, 255}},     {9, {0, 0, 0}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iSprite);
        int32_t text = -1, background = -1;
        ShieldColours(c.iSprite, palette, text, background);
        EXPECT_EQ(text, NearestColourIndex(c.iText[0], c.iText[1], c.iText[2]));
        EXPECT_EQ(background, NearestColourIndex(c.iBackground[0], c.iBackground[1], c.iBackground[2]));
    }
    // Sprite 60 still gets black on white; 61 is out of range and must leave both of the caller's
    // values as they were.
    int32_t text = 77, background = 88;
    ShieldColours(61, palette, text, background);
    EXPECT_EQ(text, 77);
    EXPECT_EQ(background, 88);
}

}  // namespace
