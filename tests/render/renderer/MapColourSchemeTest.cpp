#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/active/Errors.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapColourScheme.h"

namespace {

// A full table in which every triplet differs: triplet n is (n, 255 - n, 3n).
std::vector<uint8_t> DistinctTable() {
    std::vector<uint8_t> table(TMapColourScheme::KTableTriplets * 3);
    for (int32_t n = 0; n < TMapColourScheme::KTableTriplets; ++n) {
        table[size_t(3 * n)] = uint8_t(n);
        table[size_t(3 * n + 1)] = uint8_t(255 - n);
        table[size_t(3 * n + 2)] = uint8_t(3 * n);
    }
    return table;
}

uint16_t Triplet565(const std::vector<uint8_t>& aTable, int32_t aTriplet) {
    return PackRgb565(aTable[size_t(3 * aTriplet)], aTable[size_t(3 * aTriplet + 1)], aTable[size_t(3 * aTriplet + 2)]);
}

int32_t TripletIndex(const std::vector<uint8_t>& aTable, int32_t aTriplet) {
    return NearestColourIndex(aTable[size_t(3 * aTriplet)], aTable[size_t(3 * aTriplet + 1)],
                              aTable[size_t(3 * aTriplet + 2)]);
}

bool SameScheme(const TMapColourScheme& aA, const TMapColourScheme& aB) {
    return std::memcmp(aA.iNamed, aB.iNamed, sizeof aA.iNamed) == 0 &&
           std::memcmp(aA.iGreyRamp, aB.iGreyRamp, sizeof aA.iGreyRamp) == 0 &&
           std::memcmp(aA.iGreyRamp565, aB.iGreyRamp565, sizeof aA.iGreyRamp565) == 0 &&
           aA.iSkyDay == aB.iSkyDay && aA.iHorizonDay == aB.iHorizonDay && aA.iSkyNight == aB.iSkyNight &&
           aA.iHorizonNight == aB.iHorizonNight && std::memcmp(aA.iMarker, aB.iMarker, sizeof aA.iMarker) == 0 &&
           aA.iBackground == aB.iBackground && aA.iBackground565 == aB.iBackground565 &&
           std::memcmp(aA.iAreaColours, aB.iAreaColours, sizeof aA.iAreaColours) == 0 &&
           std::memcmp(aA.iLineColours, aB.iLineColours, sizeof aA.iLineColours) == 0;
}

TEST(MapColourScheme, DefaultSchemeSetsNamedColoursBackgroundAreasAndLines) {
    const CPalette palette;
    TMapColourScheme s;
    s.SetDefaultColourScheme(8, palette);
    EXPECT_EQ(s.iNamed[EColourWhite], NearestColourIndex(255, 255, 255));
    EXPECT_EQ(s.iNamed[EColourBlue], NearestColourIndex(0, 0, 192));
    EXPECT_EQ(s.iNamed[EColourTeal], NearestColourIndex(0, 128, 128));
    EXPECT_EQ(s.iGreyRamp[0], NearestColourIndex(0, 0, 0));
    EXPECT_EQ(s.iGreyRamp[5], NearestColourIndex(85, 85, 85));
    EXPECT_EQ(s.iGreyRamp565[0], 0x0000);
    EXPECT_EQ(s.iGreyRamp565[12], (24 << 11) | (50 << 5) | 24);
    EXPECT_EQ(s.iGreyRamp565[15], 0xFFFF);
    EXPECT_EQ(s.iSkyNight, NearestColourIndex(16, 16, 32));
    EXPECT_EQ(s.iMarker[2], NearestColourIndex(0, 102, 0));

    EXPECT_EQ(s.iBackground, NearestColourIndex(192, 255, 192));
    EXPECT_EQ(s.iBackground565, palette.Colour565(s.iBackground));
    const struct {
        int32_t iKind;
        uint16_t iColour;
    } areas[] = {{0, 0xFE73},   {3, 0xAD5F},   {6, 0xAD5F},   {11, s.iBackground565}, {30, s.iBackground565},
                 {106, 0x9CD9}, {163, 0xF4E8}, {166, 0xCFF3}, {185, 0xAD55}, {202, 0xCF13}, {228, 0xFE7F},
                 {233, 0xFE73}, {235, 0x6332}, {237, 0xCE79}, {245, 0xF4E8}, {246, s.iBackground565},
                 {255, s.iBackground565}};
    for (const auto& a : areas) EXPECT_EQ(s.iAreaColours[a.iKind], a.iColour) << a.iKind;
    const struct {
        int32_t iSlot, iIndex;
    } lines[] = {{0, s.iGreyRamp[12]},
                 {1, s.iNamed[EColourDarkRed]},
                 {2, NearestColourIndex(192, 92, 92)},
                 {6, s.iNamed[EColourDarkGreen]},
                 {19, s.iNamed[EColourBlack]},
                 {23, NearestColourIndex(255, 255, 85)},
                 {36, s.iNamed[EColourNavy]},
                 {40, NearestColourIndex(153, 153, 255)},
                 {47, NearestColourIndex(133, 227, 135)},
                 {48, 0}};  // not set by the default scheme
    for (const auto& l : lines) EXPECT_EQ(s.iLineColours[l.iSlot], l.iIndex) << l.iSlot;
}

TEST(MapColourScheme, AFullTableSetsEverySlotItNames) {
    const CPalette palette;
    TMapColourScheme s;
    s.SetDefaultColourScheme(8, palette);
    const TMapColourScheme before = s;
    std::vector<uint8_t> table = DistinctTable();
    table[0] = 200, table[1] = 10, table[2] = 10;  // between palette colours
    ASSERT_EQ(s.LoadColourScheme(table.data(), 160, 72, palette), KErrNone);

    EXPECT_EQ(s.iBackground, TripletIndex(table, 0));
    // The background's RGB565 is the palette's colour of its index, not the triplet.
    EXPECT_EQ(s.iBackground565, palette.Colour565(s.iBackground));
    EXPECT_NE(s.iBackground565, Triplet565(table, 0));
    EXPECT_EQ(s.iAreaColours[30], s.iBackground565);
    const struct {
        int32_t iKind, iTriplet;
    } areas[] = {{0, 1},    {1, 2},     {6, 2},     {10, 3},    {12, 3},    {20, 4},    {40, 5},
                 {70, 8},   {71, 9},    {100, 10},  {106, 11},  {152, 12},  {161, 71},  {195, 105},
                 {200, 106}, {211, 117}, {215, 118}, {238, 141}, {240, 142}, {244, 146}, {245, 147}};
    for (const auto& a : areas) EXPECT_EQ(s.iAreaColours[a.iKind], Triplet565(table, a.iTriplet)) << a.iKind;
    // Kinds the table does not name keep what they had.
    EXPECT_EQ(s.iAreaColours[7], before.iAreaColours[7]);
    EXPECT_EQ(s.iAreaColours[212], before.iAreaColours[212]);
    const struct {
        int32_t iSlot, iTriplet;
    } lines[] = {{0, 13}, {1, 14}, {2, 70}, {3, 15}, {5, 17}, {7, 18}, {46, 57}, {47, 58}, {48, 65}};
    for (const auto& l : lines) EXPECT_EQ(s.iLineColours[l.iSlot], TripletIndex(table, l.iTriplet)) << l.iSlot;
    // The named colours and line slot 6 are the default scheme's alone.
    EXPECT_EQ(s.iLineColours[6], before.iLineColours[6]);
    EXPECT_EQ(std::memcmp(s.iNamed, before.iNamed, sizeof s.iNamed), 0);
    EXPECT_EQ(std::memcmp(s.iGreyRamp, before.iGreyRamp, sizeof s.iGreyRamp), 0);
}

TEST(MapColourScheme, AShortCountDerivesTheUpperAreaKindsFromTheBaseColours) {
    const CPalette palette;
    TMapColourScheme s;
    s.SetDefaultColourScheme(8, palette);
    std::vector<uint8_t> table = DistinctTable();
    // Kind 0 pure red and kind 20 a grey, so that two derived colours can be
    // worked out by hand from the hue, saturation and lightness rules.
    table[3] = 255, table[4] = 0, table[5] = 0;
    table[12] = 100, table[13] = 100, table[14] = 100;
    ASSERT_EQ(s.LoadColourScheme(table.data(), 160, 71, palette), KErrNone);
    // Red (248, 0, 0): lightness 124, saturation 255; 93 % and 86 % give
    // saturation 237 and lightness 106, back to (204, 7, 7).
    EXPECT_EQ(s.iAreaColours[161], 0xC820);
    // Grey (96, 100, 96): lightness 98; saturation 0 and 135 % give grey 132.
    EXPECT_EQ(s.iAreaColours[185], 0x8430);
    const struct {
        int32_t iKind, iLike;
    } copies[] = {{162, 161}, {195, 161}, {245, 161}, {165, 10}, {193, 10}, {166, 12}, {184, 12}, {215, 0},
                  {216, 40},  {217, 71},  {218, 20},  {220, 10}, {221, 1},  {223, 1},  {222, 0},  {234, 0},
                  {224, 152}, {237, 152}, {228, 100}};
    for (const auto& c : copies) EXPECT_EQ(s.iAreaColours[c.iKind], s.iAreaColours[c.iLike]) << c.iKind;
    // Nothing was read from the upper triplets.
    EXPECT_NE(s.iAreaColours[200], Triplet565(table, 106));
    EXPECT_NE(s.iAreaColours[219], s.iAreaColours[10]);  // adjusted, not copied
}

TEST(MapColourScheme, AWrongTableIsRefusedAndTheSchemeKept) {
    const CPalette palette;
    TMapColourScheme s;
    s.SetDefaultColourScheme(8, palette);
    const TMapColourScheme before = s;
    const std::vector<uint8_t> table = DistinctTable();
    const struct {
        const char* iName;
        const uint8_t* iTable;
        int32_t iTriplets, iCount;
    } wrong[] = {
        {"short table", table.data(), 159, 72},
        {"long table", table.data(), 161, 72},
        {"count above the table", table.data(), 160, 161},
        {"negative count", table.data(), 160, -1},
        {"no table", nullptr, 160, 72},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.iName);
        EXPECT_EQ(s.LoadColourScheme(w.iTable, w.iTriplets, w.iCount, palette), KErrBadInput);
        EXPECT_TRUE(SameScheme(s, before));
    }
    // A custom file of no lines still loads the (built-in) table.
    EXPECT_EQ(s.LoadColourScheme(table.data(), 160, 0, palette), KErrNone);
    EXPECT_EQ(s.iAreaColours[0], Triplet565(table, 1));
}

}  // namespace

namespace {

// The default scheme written as a table (the base of the packs' schemes)
// reads back as the default scheme itself: every area kind, the background
// and every line slot the table carries (slot 6 stays as the loader keeps
// it; slot 48, which the default leaves unset, reads black).
TEST(MapColourScheme, TheDefaultTableReadsBackAsTheDefaultScheme) {
    const CPalette palette;
    TMapColourScheme original, loaded;
    original.SetDefaultColourScheme(8, palette);
    loaded.SetDefaultColourScheme(8, palette);
    uint8_t table[TMapColourScheme::KTableTriplets * 3];
    TMapColourScheme::DefaultTable(table);
    ASSERT_EQ(loaded.LoadColourScheme(table, TMapColourScheme::KTableTriplets, TMapColourScheme::KTableTriplets, palette),
              KErrNone);
    EXPECT_EQ(loaded.iBackground, original.iBackground);
    for (int32_t kind = 0; kind < TMapColourScheme::KAreaKinds; ++kind) {
        EXPECT_EQ(loaded.iAreaColours[kind], original.iAreaColours[kind]) << kind;
    }
    for (int32_t slot = 0; slot < 48; ++slot) EXPECT_EQ(loaded.iLineColours[slot], original.iLineColours[slot]) << slot;
    EXPECT_EQ(loaded.iLineColours[48], NearestColourIndex(0, 0, 0));
    // By hand, from the table of defaults: the background and area kind 0.
    EXPECT_EQ(table[0], 192);
    EXPECT_EQ(table[1], 255);
    EXPECT_EQ(PackRgb565(table[3], table[4], table[5]), 0xFE73);
}

}  // namespace
