// The built-in bitmap fonts as the demo main pack and the program's width
// tables make them: the fixed sample widths, the width rules, the "|" rules
// of string widths, glyphs that agree with the widths, and packs that lack
// the fonts' groups.
#include <gtest/gtest.h>

#include "foundation/text/Tdes.h"
#include "graphics/fonts/FontWidths.h"
#include "tests/graphics/FontTestSupport.h"
#include "tests/graphics/PackTestSupport.h"

using namespace fonttest;
using namespace fontlists;

namespace {

struct TWidthCase {
    int32_t iSlot;
    uint32_t iCode;
    int32_t iWidth;
};

TEST(BitmapFontTest, SampleWidthsOfTheLatinAndTitleFonts) {
    CResourcebasedFont* fonts = BuiltInFonts();
    const char* codes = "iaeMW0.-\x80";
    const struct {
        int32_t iSlot;
        int32_t iWidths[9];
    } rows[] = {
        {0, {2, 5, 5, 8, 8, 5, 3, 3, 5}},
        {1, {3, 7, 7, 10, 14, 7, 3, 4, 8}},
        {5, {5, 11, 10, 17, 18, 11, 5, 6, 10}},
        {9, {10, 21, 21, 31, 35, 21, 10, 12, 21}},
        {10, {7, 14, 14, 21, 25, 15, 8, 10, 9}},  // the title font has no euro: its default width
    };
    for (const auto& row : rows) {
        for (int32_t i = 0; i < 9; ++i) {
            EXPECT_EQ(fonts[row.iSlot].CharWidth(uint8_t(codes[i])), row.iWidths[i])
                << "slot " << row.iSlot << " code " << int(uint8_t(codes[i]));
        }
    }
    // The five accents have no width in any Latin font.
    for (int32_t slot = 0; slot < KLatinSlotCount; ++slot) {
        for (uint32_t accent = 171; accent <= 175; ++accent) EXPECT_EQ(fonts[slot].CharWidth(accent), 0);
    }
}

TEST(BitmapFontTest, DigitAndCompassFontsHaveTheirWholeTables) {
    CResourcebasedFont* fonts = BuiltInFonts();
    // Slot, digit width, then ":" "." "," "'" "/" and the degree sign.
    const int32_t digits[5][7] = {
        {16, 7, 7, 9, 6, 12, 12}, {19, 10, 8, 10, 8, 14, 15}, {23, 10, 14, 20, 11, 10, 18},
        {24, 13, 11, 14, 11, 19, 21}, {35, 18, 18, 18, 18, 23, 23},
    };
    for (int32_t s = 0; s < 5; ++s) {
        const CSpriteFont& font = fonts[11 + s];
        for (uint32_t d = '0'; d <= '9'; ++d) EXPECT_EQ(font.CharWidth(d), digits[s][0]) << "slot " << 11 + s;
        const char* marks = ":.,'/\xBA";
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(font.CharWidth(uint8_t(marks[i])), digits[s][i + 1]) << "slot " << 11 + s;
    }
    const CSpriteFont& compass = fonts[16];
    for (uint32_t code : {'0', '5', '9', 'N', 'E', 'S', 'W'}) EXPECT_EQ(compass.CharWidth(code), 13);
    const TWidthCase rest[] = {{16, 0xBA, 9}, {16, '.', 6}, {16, '\'', 5}, {16, 'm', 23},
                               {16, 'k', 23}, {16, ':', 8}, {16, '@', 23}, {16, '-', 13}};
    for (const TWidthCase& c : rest) EXPECT_EQ(fonts[c.iSlot].CharWidth(c.iCode), c.iWidth) << c.iCode;
}

TEST(BitmapFontTest, DefaultWidthsAndLineHeightsOfEverySlot) {
    CResourcebasedFont* fonts = BuiltInFonts();
    const int32_t widths[17] = {4, 3, 4, 5, 6, 6, 7, 6, 7, 12, 9, 8, 9, 18, 11, 18, 13};
    const int32_t heights[17] = {9, 11, 14, 15, 15, 19, 20, 22, 25, 38, 24, 22, 25, 30, 33, 48, 24};
    for (int32_t slot = 0; slot < 17; ++slot) {
        EXPECT_EQ(fonts[slot].CharWidth(' '), widths[slot]) << slot;
        EXPECT_EQ(fonts[slot].GetGlyph(' '), nullptr) << slot;
        EXPECT_EQ(fonts[slot].Height(), heights[slot]) << slot;
    }
    for (int32_t slot : {17, 18}) {
        EXPECT_EQ(fonts[slot].Height(), 0);
        for (uint32_t code : {uint32_t('A'), uint32_t(' '), uint32_t(0x416), uint32_t(0x160)}) {
            EXPECT_EQ(fonts[slot].CharWidth(code), 0);
            EXPECT_EQ(fonts[slot].GetGlyph(code), nullptr);
        }
    }
}

TEST(BitmapFontTest, WidthRulesForCodesWithoutAGlyphOfTheirOwn) {
    const CSpriteFont& font = BuiltInFonts()[5];
    const int32_t star = font.CharWidth('*');
    const uint32_t chinese = EncodeWideChar(0x4E2D);
    const uint32_t zhe = EncodeWideChar(0x416);
    EXPECT_EQ(font.CharWidth(31), 0);
    EXPECT_EQ(font.CharWidth(255), star);
    // S with caron: S and the zero-width caron; the ligature IJ: both letters.
    EXPECT_EQ(font.CharWidth(0x160), font.CharWidth('S'));
    EXPECT_EQ(font.CharWidth(0x132), font.CharWidth('I') + font.CharWidth('J'));
    // A stored two-byte code is decoded: a Chinese character has no width
    // of its own; a Cyrillic one has its table width.
    EXPECT_GT(chinese, 1279u);
    EXPECT_EQ(font.CharWidth(chinese), star);
    EXPECT_EQ(font.GetGlyph(chinese), nullptr);
    EXPECT_EQ(font.CharWidth(zhe), font.CharWidth(0x416));
    EXPECT_NE(font.GetGlyph(0x416), nullptr);
    EXPECT_EQ(font.GetGlyph(zhe), nullptr);  // glyphs are looked up undecoded
    // A code above 1279 is a stored code, never a code point: 0x20AC is the
    // stored form of byte 0xAC, which has no glyph here.
    EXPECT_EQ(font.CharWidth(0x20AC), star);
    // The soft hyphen: the apostrophe's glyph (item 0) and no width.
    EXPECT_EQ(font.GetGlyph(177), font.GetGlyph('\''));
    EXPECT_EQ(font.CharWidth(177), 0);
    // The digit font knows no letters.
    EXPECT_EQ(BuiltInFonts()[11].CharWidth('A'), 8);
    EXPECT_EQ(BuiltInFonts()[11].GetGlyph('A'), nullptr);
}

TEST(BitmapFontTest, StringWidthMeasuresOnePartOfATextWithABar) {
    const CSpriteFont& font = BuiltInFonts()[5];
    auto w = [&](const char* aText) { return font.TextWidth(aText); };
    const int32_t a = font.CharWidth('a'), b = font.CharWidth('b'), c = font.CharWidth('c'), d = font.CharWidth('d');
    EXPECT_EQ(w("ab|c"), c);             // more characters after the bar: the second part
    EXPECT_EQ(w("abc|d"), a + b + c);    // more before it: the first part
    EXPECT_EQ(w("ab|cd"), c + d);
    EXPECT_EQ(w("|"), font.CharWidth('|'));  // a single character is measured whole
    EXPECT_EQ(w("abc"), a + b + c);
    EXPECT_EQ(font.StringWidth(Tptr(TwoByte("ab|c").c_str())), c);
}

// Every glyph of the pack is as wide as the program's width table says (an
// accent as wide as the letter it is centred by) and as tall as its line.
TEST(BitmapFontTest, GlyphsOfThePackAgreeWithTheWidthTables) {
    CResourcebasedFont* fonts = BuiltInFonts();
    auto check = [&](int32_t aSlot, uint32_t aCode) {
        const CSpriteFont& font = fonts[aSlot];
        const CSprite* glyph = font.GetGlyph(aCode);
        ASSERT_NE(glyph, nullptr) << "slot " << aSlot << " code " << aCode;
        EXPECT_EQ(glyph->Height(), font.Height()) << "slot " << aSlot << " code " << aCode;
        uint32_t by = aCode;
        if (aCode >= 171 && aCode <= 175) by = aCode == 174 ? 'a' : aCode == 172 ? '`' : '*';
        EXPECT_EQ(glyph->Width(), font.CharWidth(by)) << "slot " << aSlot << " code " << aCode;
    };
    for (int32_t slot = 0; slot < KBuiltInFontCount; ++slot) {
        const TFontSlot& row = KFontSlots[slot];
        const uint16_t* list = row.iList == ELatinList ? KLatinList : row.iList == ETitleList ? KTitleList
                               : row.iList == EDigitList ? KDigitList : KCompassList;
        const int32_t count = row.iList == ELatinList ? KLatinCount : row.iList == ETitleList ? KTitleCount
                              : row.iList == EDigitList ? KDigitCount : KCompassCount;
        for (int32_t i = 0; i < count; ++i) check(slot, list[i]);
        if (row.iCyrillicGroup < 0 || slot == KTitleSlot) continue;
        for (int32_t i = 0; i < KCyrillicCount; ++i) check(slot, KCyrillicBase + KCyrillicBytes[i]);
        for (int32_t i = 0; i < KGreekCount; ++i) check(slot, KGreekBase + KGreekBytes[i]);
    }
    // The title font shows slot 7's Cyrillic and Greek glyphs.
    EXPECT_EQ(fonts[10].GetGlyph(0x416), fonts[7].GetGlyph(0x416));
    EXPECT_EQ(fonts[10].CharWidth(0x3A9), fonts[7].CharWidth(0x3A9));
}

// A pack whose font groups are missing or hold the wrong items: the codes
// keep the default width and get no glyph; nothing leaves.
TEST(BitmapFontTest, GroupsThatCannotServeLeaveDefaultWidths) {
    packwriter::TPackBuilder builder;
    for (int32_t group = 0; group < 20; ++group) {
        builder.AddGroup();
        if (group == 12) {  // slot 0: a raw item where the apostrophe belongs, then "i"
            builder.AddRaw("not a glyph", 11);
            builder.AddSprite(0x02, 2, 9, packtest::TBytes(18, 215));
        }
    }
    CResourceHandler* pack = packtest::Open(packtest::WritePack(builder.Build()));
    ASSERT_NE(pack, nullptr);
    CResourcebasedFont fonts[KFontSlotCount];
    LoadResourceFonts(*pack, fonts, KFontSlotCount);

    EXPECT_EQ(fonts[0].GetGlyph('\''), nullptr);
    EXPECT_EQ(fonts[0].CharWidth('\''), 4);
    EXPECT_EQ(fonts[0].GetGlyph(177), nullptr);
    EXPECT_NE(fonts[0].GetGlyph('i'), nullptr);
    EXPECT_EQ(fonts[0].CharWidth('i'), KLatinWidths[0][1]);
    EXPECT_EQ(fonts[0].CharWidth('a'), 4);
    // Groups 21 and up do not exist: no Cyrillic, default widths.
    EXPECT_EQ(fonts[0].GetGlyph(0x416), nullptr);
    EXPECT_EQ(fonts[0].CharWidth(0x416), 4);
    EXPECT_EQ(fonts[9].CharWidth('W'), 12);
    EXPECT_EQ(fonts[9].Height(), 38);
    delete pack;
}

} // namespace
