// Text layout and drawing on the canvas: single lines and their "..." cuts,
// word wrap (hyphens, soft hyphens, hanging indents, dots at the end, the
// height limit), vertical text, balanced measuring, the letter font, the
// 1,249-character text buffer and 256-character lines, and the drawing of
// accents, bold and missing glyphs.
//
// A font of known widths shows the layout exactly (every line drawn is seen
// through the text hook); the generated fonts show the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/FontTestSupport.h"

using namespace canvastest;
using namespace fonttest;

namespace {

// Widths: 6 for every character, space 3, "-" 4, "." 2 (so "..." is 6),
// "i" 2, the soft hyphen 0; line height 9 (lines 10 apart).
class TFixedFont : public CSpriteFont {
public:
    TFixedFont() {
        InitMetrics(6, 9);
        SetCharWidth(' ', 3);
        SetCharWidth('-', 4);
        SetCharWidth('.', 2);
        SetCharWidth('i', 2);
        SetCharWidth(177, 0);
    }
};

// Every line the canvas draws, as text ("<n>" for codes above 255).
struct TLineLog {
    static void Hook(void* aData, const Tdes& aText) {
        std::string line;
        for (int32_t i = 0; i < aText.Length(); ++i) {
            const uint32_t code = aText.CharAt(i);
            line += code < 256 ? std::string(1, char(code)) : "<" + std::to_string(code) + ">";
        }
        static_cast<TLineLog*>(aData)->iLines.push_back(line);
    }
    std::vector<std::string> iLines;
};

class TextLayoutTest : public testing::Test {
protected:
    TextLayoutTest() : iSurface(200, 100, 16, 0xFFFF) { iSurface->SetTextHook(&TLineLog::Hook, &iLog); }

    TTextExtent Draw(const std::string& aText, int32_t aFlags, const TRect& aRect, const CSpriteFont* aFont = nullptr) {
        iLog.iLines.clear();
        TTextExtent extent;
        iSurface->DrawText(extent, aFlags, aText.c_str(), aRect, aFont ? aFont : &iFont);
        return extent;
    }
    const std::vector<std::string>& Lines() const { return iLog.iLines; }

    TSurface iSurface;
    TFixedFont iFont;
    TLineLog iLog;
};

using TLines = std::vector<std::string>;

TEST_F(TextLayoutTest, ABarBreaksTheLineUnlessTheTextIsUsedInPlace) {
    TTextExtent e = Draw("ab|cd", KTextWrap, TRect(0, 0, 200, 100));
    EXPECT_EQ(Lines(), (TLines{"ab", "cd"}));
    EXPECT_EQ(e.iLineCount, 2);
    EXPECT_EQ(e.iHeight, 20);
    EXPECT_EQ(e.iTop, 10);
    e = Draw("ab|cd", KTextWrap | KTextInPlace, TRect(0, 0, 200, 100));
    EXPECT_EQ(Lines(), (TLines{"ab|cd"}));
    EXPECT_EQ(e.iLineCount, 1);
}

TEST_F(TextLayoutTest, ASingleLineTooWideIsCutBeforeDots) {
    struct TCase {
        const char* iText;
        int32_t iWidth;
        int32_t iFlags;
        TLines iLines;
        int32_t iWidest;
    } cases[] = {
        // 60 pixels in 50: "...", then characters come off until it fits.
        {"abcdefghjk", 50, 0, {"abcdefg", "..."}, 48},
        // A cut that would end in a space loses the space too.
        {"abcd efgh", 36, 0, {"abcd", "..."}, 30},
        // Without dots the whole line is drawn.
        {"abcdefghjk", 50, KTextNoDots, {"abcdefghjk"}, 60},
        // One pixel less of width: 60 no longer fits 60.
        {"abcdefghjk", 60, KTextNarrower, {"abcdefgh", "..."}, 54},
        {"abcdefghjk", 60, 0, {"abcdefghjk"}, 60},
    };
    for (const TCase& c : cases) {
        const TTextExtent e = Draw(c.iText, c.iFlags, TRect(10, 0, 10 + c.iWidth, 20));
        EXPECT_EQ(Lines(), c.iLines) << c.iText << " in " << c.iWidth;
        EXPECT_EQ(e.iWidest, c.iWidest) << c.iText;
        EXPECT_EQ(e.iRight, 10 + c.iWidest) << c.iText;
        EXPECT_EQ(e.iTruncated, c.iWidest != 60 || c.iFlags == KTextNoDots ? 1 : 0) << c.iText;
        EXPECT_EQ(e.iLineCount, 1);
        EXPECT_EQ(e.iHeight, 10);
    }
}

TEST_F(TextLayoutTest, SingleLineAlignment) {
    const TRect box(10, 20, 110, 60);  // 100 x 40; "abcd" is 24 wide, the font 9 high
    struct TCase {
        int32_t iFlags;
        int32_t iRight;
        int32_t iTop;
    } cases[] = {
        {0, 34, 20},
        {KTextAlignRight, 110, 20},
        {KTextCentre, 10 + 38 + 24, 20},
        {KTextAlignBottom, 34, 60 - 9},
        {KTextMiddle, 34, 20 + (40 - 9) / 2},
    };
    for (const TCase& c : cases) {
        const TTextExtent e = Draw("abcd", c.iFlags, box);
        EXPECT_EQ(e.iRight, c.iRight) << c.iFlags;
        EXPECT_EQ(e.iTop, c.iTop) << c.iFlags;
    }
}

TEST_F(TextLayoutTest, WordWrapBreaksAtSpacesAfterHyphensAndInsideWordsOnlyWhenItMust) {
    struct TCase {
        const char* iText;
        int32_t iWidth;
        TLines iLines;
        int32_t iOverflow;
    } cases[] = {
        {"aaaa bbbb cccc", 55, {"aaaa bbbb", "cccc"}, 0},
        {"well-known", 46, {"well-", "known"}, 0},          // "well-kno" fits, "w" does not
        {"either/or&so", 40, {"either/", "or&so"}, 0},
        {"-abcdefgh", 30, {"-abcd", "efgh"}, 1},            // a leading hyphen is no break
        {"abcdefgh", 30, {"abcde", "fgh"}, 1},              // no break at all: cut inside the word
        {"ab\xB1" "cd", 16, {"ab-", "cd"}, 0},               // the soft hyphen shows where it breaks
        {"ab\xB1" "cd", 100, {"ab\xB1" "cd"}, 0},            // and stays invisible elsewhere
        {"a||b", 100, {"a", "", "b"}, 1},                   // an empty paragraph counts as overflow
        {"ab", 5, {"", ""}, 1},                             // wider than the box: dropped
    };
    for (const TCase& c : cases) {
        const TTextExtent e = Draw(c.iText, KTextWrap, TRect(0, 0, c.iWidth, 100));
        EXPECT_EQ(Lines(), c.iLines) << c.iText;
        EXPECT_EQ(e.iLineCount, c.iLines.size()) << c.iText;
        EXPECT_EQ(e.iOverflow, c.iOverflow) << c.iText;
    }
    // In place the caller's text is not changed: the soft hyphen stays one.
    std::string text = "ab\xB1" "cd";
    Draw(text, KTextWrap | KTextInPlace, TRect(0, 0, 16, 100));
    EXPECT_EQ(Lines(), (TLines{"ab\xB1", "cd"}));
    EXPECT_EQ(text, "ab\xB1" "cd");
}

TEST_F(TextLayoutTest, HangingIndentAndTheCaretThatSuppressesIt) {
    // "1. " is 11 pixels: the paragraph's further lines have 29 of the 40.
    TTextExtent e = Draw("1. aaaa bbbbbb", KTextWrap | KTextHangingIndent, TRect(0, 0, 40, 100));
    EXPECT_EQ(Lines(), (TLines{"1. aaaa", "bbbb", "bb"}));
    EXPECT_EQ(e.iRight, 11 + 12);  // the last line starts at the indent
    e = Draw("1. aaaa bbbbbb", KTextWrap, TRect(0, 0, 40, 100));
    EXPECT_EQ(Lines(), (TLines{"1. aaaa", "bbbbbb"}));
    e = Draw("^1. aaaa bbbbbb|2. cc dd", KTextWrap | KTextHangingIndent, TRect(0, 0, 40, 100));
    EXPECT_EQ(Lines(), (TLines{"1. aaaa", "bbbbbb", "2. cc dd"}));
}

TEST_F(TextLayoutTest, DotsEndTheLastLineThatFitsAndTheHeightLimitStopsLayout) {
    TTextExtent e = Draw("aaaa bbbb cccc dddd", KTextWrap | KTextDotsAtEnd, TRect(0, 0, 40, 20));
    EXPECT_EQ(Lines(), (TLines{"aaaa", "bbbb..."}));
    EXPECT_EQ(e.iLineCount, 2);
    EXPECT_EQ(e.iWidest, 30);
    e = Draw("aa|bb|cc", KTextWrap | KTextStopAtHeight, TRect(0, 0, 40, 25));
    EXPECT_EQ(Lines(), (TLines{"aa", "bb"}));
    EXPECT_EQ(e.iLineCount, 2);
    EXPECT_EQ(e.iOverflow, 1);
    // Measuring draws nothing and reports the left edge as the right.
    e = Draw("aa|bb|cc", KTextWrap | KTextMeasureOnly, TRect(5, 0, 40, 25));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(e.iLineCount, 3);
    EXPECT_EQ(e.iRight, 5);
    EXPECT_EQ(e.iHeight, 30);
}

TEST_F(TextLayoutTest, VerticalTextIsOneCharacterPerLine) {
    const TTextExtent e = Draw("abc", KTextVertical, TRect(4, 0, 24, 100));
    EXPECT_EQ(Lines(), (TLines{"a", "b", "c"}));
    EXPECT_EQ(e.iHeight, 10);
    EXPECT_EQ(e.iRight, 4 + 6);
    EXPECT_EQ(e.iLineCount, 0);
    EXPECT_EQ(e.iWidest, 0);
}

TEST_F(TextLayoutTest, BalancedMeasuringNarrowsWhileTheHeightHolds) {
    TTextExtent e;
    iSurface->MeasureTextBalanced(e, "ab cd", 100, &iFont);
    EXPECT_EQ(e.iLineCount, 1);
    EXPECT_EQ(e.iWidest, 27);  // one line: not narrowed
    iSurface->MeasureTextBalanced(e, "aaa bbb ccc ddd", 60, &iFont);
    EXPECT_EQ(e.iLineCount, 2);
    EXPECT_EQ(e.iHeight, 20);
    EXPECT_EQ(e.iWidest, 39);  // "aaa bbb" over "ccc ddd" instead of 60 over 18
    iSurface->MeasureTextInBox(e, "aaa bbb ccc ddd", 60, 15, &iFont);
    EXPECT_EQ(e.iOverflow, 1);
    iSurface->MeasureTextInBox(e, "aaa bbb ccc ddd", 60, 20, &iFont);
    EXPECT_EQ(e.iOverflow, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TextLayoutTest, TheTextBufferAndTheLinesHoldTheirLimits) {
    // 2,000 characters: 1,249 are laid out, the buffer ends with its zero.
    const std::string longText(2000, 'a');
    TTextExtent e = Draw(longText, KTextWrap, TRect(0, 0, 100000, 100));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].size(), 1249u);  // one line: drawn whole
    EXPECT_EQ(iSurface->TextBuffer()[1249], 0);
    EXPECT_EQ(e.iWidest, 1249 * 6);
    // The same through a descriptor.
    Tbuf<2100> text;
    text.CopyZ(longText.c_str());
    iSurface->DrawTextInRect(e, KTextWrap | KTextMeasureOnly, text, TRect(0, 0, 100000, 100), &iFont);
    EXPECT_EQ(e.iWidest, 1249 * 6);
    // Two-byte text is cut at a whole character: 623 of them.
    std::string wide = ">>";
    for (int32_t i = 0; i < 1000; ++i) wide += TwoByte("中").substr(2);
    e = Draw(wide, 0, TRect(0, 0, 100000, 100));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(std::count(Lines()[0].begin(), Lines()[0].end(), '<'), 623);
    // A wrapped line of 300 characters is drawn from its first 256; its
    // width still counts whole.
    e = Draw(std::string(300, 'b') + "|c", KTextWrap, TRect(0, 0, 100000, 100));
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], std::string(256, 'b'));
    EXPECT_EQ(Lines()[1], "c");
    EXPECT_EQ(e.iWidest, 300 * 6);
}

TEST_F(TextLayoutTest, TheLetterFontTakesOverAfterTheLeadingDigits) {
    // The digits' font and the letters' font each with a one-pixel glyph
    // for the characters drawn, so that every glyph shows where it went.
    TSpriteBlock dot = Plain8(1, 1, {KIndexBlack});
    TFixedFont digits, letters;
    for (uint32_t c : {'1', '2'}) digits.SetGlyph(c, dot);
    for (uint32_t c : {'k', 'm'}) letters.SetGlyph(c, dot), letters.SetCharWidth(c, 8);
    iSurface->SetLetterFont(&letters);
    EXPECT_EQ(iSurface->MeasureText("12 km", &digits), 6 + 6 + 3 + 8 + 8);
    iSurface.Fill(0xFFFF);
    iSurface->DrawTextLine(Tptr("12 km"), 0, 0, &digits, 0);
    iSurface->SetLetterFont(nullptr);
    std::vector<std::pair<int32_t, int32_t>> ink;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            if (iSurface.At(x, y) != 0xFFFF) ink.push_back({x, y});
        }
    }
    // The space is skipped, the word moves by 3 and 3.
    EXPECT_EQ(ink, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {6, 0}, {15, 3}, {23, 3}}));
}

// ---- drawing with the generated fonts --------------------------------------------

std::string InkMask(TSurface& aSurface) {
    std::string mask;
    for (int32_t y = 0; y < aSurface.iHeight; ++y) {
        for (int32_t x = 0; x < aSurface.iWidth; ++x) mask += aSurface.At(x, y) != aSurface.At(0, 0) ? '#' : '.';
        mask += '\n';
    }
    return mask;
}

std::string DrawnLine(const std::string& aText, int32_t aFlags, int32_t aBits = 16, int32_t aSlot = 5) {
    TSurface surface(80, 30, aBits, aBits == 16 ? 0xFFFF : KIndexWhite);
    surface->DrawTextLine(Tptr(aText.c_str()), 2, 2, &BuiltInFonts()[aSlot], aFlags);
    return InkMask(surface);
}

TEST(TextDrawingTest, AccentsAreComposedOverTheirLetters) {
    // A letter without a glyph of its own is its base and the accent, drawn
    // exactly as the two codes one after the other.
    const struct {
        const char* iComposed;
        const char* iParts;
    } cases[] = {
        {"Š", "S\xAB"}, {"ł", "\xBE"}, {"ę", "e\xAD"}, {"ō", "o\xAE"}, {"ż", "z\xAF"}, {"Ĳ", "IJ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawnLine(TwoByte(c.iComposed), 0), DrawnLine(c.iParts, 0)) << c.iComposed;
    }
    // The caron sits above the capital.
    auto firstInkRow = [](const std::string& aMask) { return int32_t(aMask.find('#') / 81); };
    EXPECT_LT(firstInkRow(DrawnLine(TwoByte("Š"), 0)), firstInkRow(DrawnLine("S", 0)));
}

TEST(TextDrawingTest, BoldDrawsRunLengthGlyphsOnceMoreOnePixelRight) {
    for (int32_t bits : {8, 16}) {
        const std::string plain = DrawnLine("Hilfe", 0, bits);
        const std::string bold = DrawnLine("Hilfe", KTextBold, bits);
        std::string expected = plain;
        for (size_t i = 1; i < plain.size(); ++i) {
            if (plain[i - 1] == '#' && plain[i] == '.') expected[i] = '#';
        }
        EXPECT_EQ(bold, expected) << bits;
        EXPECT_NE(bold, plain) << bits;
    }
}

TEST(TextDrawingTest, APlainGlyphIsThickenedWhereBackgroundFollowsInk) {
    TFixedFont font;
    TSpriteBlock glyph = Plain8(6, 1, {KIndexBlack, 0, 0, KIndexBlack, 0, KIndexBlack});
    font.SetGlyph('x', glyph);
    TSurface surface(8, 1, 8, KIndexWhite);
    surface->DrawTextLine(Tptr("x"), 0, 0, &font, KTextBold);
    // Only a background pixel with background after it takes the ink.
    EXPECT_EQ(surface.Mask(KIndexBlack), "##.#.#..\n");
    // The font's glyph itself is left as it was.
    EXPECT_EQ(glyph->Pixels()[1], 0);
}

TEST(TextDrawingTest, SoftHyphensAndMissingGlyphsShowNothingButAdvance) {
    EXPECT_EQ(DrawnLine("ab\xB1" "cd", 0), DrawnLine("abcd", 0));
    // A code without glyph or decomposition leaves a gap of its width ("*").
    const CSpriteFont& font = BuiltInFonts()[5];
    TSurface gap(80, 30, 16, 0xFFFF), star(80, 30, 16, 0xFFFF);
    gap->DrawTextLine(Tptr(TwoByte("a中b").c_str()), 2, 2, &font, 0);
    star->DrawTextLine(Tptr("a*b"), 2, 2, &font, 0);
    TSurface a(80, 30, 16, 0xFFFF), b(80, 30, 16, 0xFFFF);
    a->DrawTextLine(Tptr("a"), 2, 2, &font, 0);
    b->DrawTextLine(Tptr("b"), 2 + font.CharWidth('a') + font.CharWidth('*'), 2, &font, 0);
    std::string both = InkMask(a), second = InkMask(b);
    for (size_t i = 0; i < both.size(); ++i) {
        if (second[i] == '#') both[i] = '#';
    }
    EXPECT_EQ(InkMask(gap), both);
    EXPECT_NE(InkMask(star), both);
}

TEST(TextDrawingTest, WrappedTextInARealFontStaysInsideItsBox) {
    const CSpriteFont& font = BuiltInFonts()[3];
    TSurface surface(160, 200, 16, 0xFFFF);
    TLineLog log;
    surface->SetTextHook(&TLineLog::Hook, &log);
    const char* text = "Turn right onto the motorway slip road, then keep left for the city-centre ring road.";
    TTextExtent e;
    surface->DrawText(e, KTextWrap, text, TRect(10, 10, 110, 200), &font);
    ASSERT_GT(log.iLines.size(), 2u);
    std::string rejoined;
    for (const std::string& line : log.iLines) {
        EXPECT_LE(font.TextWidth(line.c_str()), 100) << line;
        rejoined += line + (line.back() == '-' ? "" : " ");
    }
    rejoined.pop_back();
    EXPECT_EQ(rejoined, text);
    EXPECT_EQ(e.iLineCount, log.iLines.size());
    EXPECT_EQ(e.iHeight, int32_t(log.iLines.size()) * (font.Height() + 1));
    EXPECT_EQ(surface.ChangedOutside(TRect(10, 10, 110, 10 + e.iHeight), 0xFFFF), 0);
}

} // namespace
