// The help pages' markup: normalising (entities, unknown tags, one link a
// line), styles and sizes, line breaking by width, anchors and images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/canvas/Sprite.h"
#include "ui/generic/RichText.h"

namespace {

// Characters 6 pixels wide (no fonts), a line of 120 pixels, rows of 12;
// the nearest colour of red is 7, of anything else 99.
class CFakeResources : public ITextResourceManager {
public:
    int32_t DefaultFontSize() override { return 4; }
    int32_t FontIndex(int32_t aSize) override { return aSize; }
    const CSpriteFont* Font(int32_t) override { return nullptr; }
    int32_t LineWidth() override { return iWidth; }
    int32_t ScreenHeight() override { return 240; }
    int32_t RowHeight() override { return 12; }
    void SetLineCount(int32_t aCount) override { iLineCounts.push_back(aCount); }
    int32_t NearestColour(int32_t aRed, int32_t aGreen, int32_t aBlue) override {
        return aRed == 255 && aGreen == 0 && aBlue == 0 ? 7 : 99;
    }
    CSprite* LoadImage(const char*) override { return nullptr; }
    int32_t ResolveImagePath(std::string&) override { return 0; }
    int32_t IsTwoByteText() override { return 0; }
    int32_t iWidth = 120;
    std::vector<int32_t> iLineCounts;
};

struct TRun {
    std::string iText;
    int32_t iFlags;
    int32_t iSize;
    int32_t iColour;
};

// The runs of a line, text only.
std::vector<TRun> Runs(const CRichTextLayout& aLayout, int32_t aLine) {
    std::vector<TRun> runs;
    TRichTextLine record = aLayout.LineAt(aLine);
    char buffer[256];
    bool more = true;
    while (more) {
        more = aLayout.NextRun(buffer, sizeof buffer, record);
        if (buffer[0]) runs.push_back({buffer, record.iFlags, record.iFontSize, record.iColour});
    }
    return runs;
}

std::string LineText(const CRichTextLayout& aLayout, int32_t aLine) {
    std::string text;
    for (const TRun& run : Runs(aLayout, aLine)) text += run.iText;
    return text;
}

class RichTextTest : public testing::Test {
protected:
    CRichTextLayout& Lay(const char* aPage, int32_t aPlain = 0) {
        EXPECT_TRUE(iLayout.Load(aPage, 4, aPlain)) << aPage;
        EXPECT_TRUE(iLayout.Layout(10)) << aPage;
        return iLayout;
    }
    CFakeResources iResources;
    CRichTextLayout iLayout{&iResources, 4, KRichBaseColour};
};

TEST_F(RichTextTest, EntitiesTagsAndBreaksNormalise) {
    const struct {
        const char* iPage;
        const char* iFirstLine;
        int32_t iLines;
    } cases[] = {
        {"say &quot;hi&quot;", "say 'hi'", 1},       // an apostrophe, not a double quote
        {"a &amp; b &lt;c&gt;&nbsp;d", "a & b <c> d", 1},
        {"x &bogs; y", "x ? y", 1},                  // unknown, ";" within six characters
        {"x &bogus; y", "x &bogus; y", 1},           // ";" too far: plain text
        {"fish & chips", "fish & chips", 1},
        {"one<BLINK>two</blink> three", "onetwo three", 1},  // unknown tags go, their text stays
        {"<font face=x>kept</font>", "kept", 1},     // an unknown attribute removes the tag
        {"one<br>two", "one", 2},
        {"one\ntwo", "onetwo", 1},                   // markup drops the newline
        {"many    blanks", "many blanks", 1},
    };
    for (const auto& c : cases) {
        Lay(c.iPage);
        EXPECT_EQ(LineText(iLayout, 0), c.iFirstLine) << c.iPage;
        EXPECT_EQ(iLayout.LineCount(), c.iLines) << c.iPage;
    }
    Lay("one\ntwo", 1);  // plain text: the newline breaks
    ASSERT_EQ(iLayout.LineCount(), 2);
    EXPECT_EQ(LineText(iLayout, 1), "two");
    EXPECT_FALSE(iLayout.Load("", 4, 0));
    EXPECT_FALSE(iLayout.Layout(10));
}

TEST_F(RichTextTest, StylesSizesAndColours) {
    Lay("<b>bold</b><i>word</i> <b><u>both</b>after");
    const std::vector<TRun> runs = Runs(iLayout, 0);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].iFlags, KRichBold);
    EXPECT_EQ(runs[1].iFlags, KRichItalic);  // closing bold ended bold
    EXPECT_EQ(runs[3].iFlags, KRichBold | KRichUnderline);
    EXPECT_EQ(runs[4].iText, "after");
    EXPECT_EQ(runs[4].iFlags, 0);  // closing bold ends underline too

    Lay("<font size=+9>big</font><font size=-9>small</font><font size=2>two"
        "</font><font color=#FF0000>red</font><font color=red>word</font>base");
    const std::vector<TRun> sized = Runs(iLayout, 0);
    ASSERT_EQ(sized.size(), 6u);
    EXPECT_EQ(sized[0].iSize, 7);  // +9 on 4 kept within 0..7
    EXPECT_EQ(sized[1].iSize, 0);
    EXPECT_EQ(sized[2].iSize, 2);
    EXPECT_EQ(sized[3].iColour, 7);
    EXPECT_EQ(sized[4].iColour, KRichBaseColour);
    EXPECT_EQ(sized[5].iSize, 4);
    EXPECT_EQ(iLayout.LargestFontSize(), 7);
}

TEST_F(RichTextTest, OneLinkALineAndAnchors) {
    iResources.iWidth = 300;
    Lay("<a href=\"#end\">first</a> and <a href=other>second</a>|<a name=End>tail <a href=x>x</a>");
    const std::vector<TRun> runs = Runs(iLayout, 0);
    ASSERT_EQ(LineText(iLayout, 0), "first and **second**");
    EXPECT_EQ(runs[0].iFlags, KRichLink);
    TRichTextLine style;
    iLayout.StyleAtLine(0, style);
    EXPECT_STREQ(style.iLinkTarget, "#end");  // quotes dropped, case kept
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i].iFlags & KRichLink, 0) << runs[i].iText;
    // The next line may hold a link of its own.
    EXPECT_EQ(Runs(iLayout, 1).back().iFlags, KRichLink);
    EXPECT_EQ(iLayout.FindAnchor("END"), 1);
    EXPECT_EQ(iLayout.FindAnchor("nowhere"), -1);
}

TEST_F(RichTextTest, LinesBreakAfterBreakOpportunitiesWithinTheWidth) {
    // 120 pixels less 5: 19 characters of 6 pixels fit.
    Lay("alpha beta gamma delta epsilon");
    ASSERT_EQ(iLayout.LineCount(), 2);
    EXPECT_EQ(LineText(iLayout, 0), "alpha beta gamma ");
    EXPECT_EQ(LineText(iLayout, 1), "delta epsilon");
    EXPECT_EQ(iLayout.LineAt(1).iContinuation, 1);
    EXPECT_EQ(iLayout.LineAt(0).iContinuation, 0);
    // A word longer than the line is cut where it stops fitting.
    Lay("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(LineText(iLayout, 0), "abcdefghijklmnopqrs");
    // A bullet and an indent narrow the line; a break ends the bullet.
    Lay("<ul><li>alpha beta gamma delta<br>plain");
    EXPECT_EQ(iLayout.LineAt(0).iBullet + iLayout.LineAt(0).iIndent, 0);  // state at the start
    TRichTextLine style;
    iLayout.StyleAtLine(0, style);
    EXPECT_EQ(style.iBullet, 1);
    EXPECT_EQ(style.iIndent, 8);
    EXPECT_EQ(LineText(iLayout, 0), "alpha beta ");  // 120 - 9 - 15 - 5 = 91 pixels
    EXPECT_EQ(iLayout.LineAt(2).iBullet, 0);
    // The first pass tells the manager how many rows the first page needs.
    iResources.iLineCounts.clear();
    iLayout.Load("a|b|c|d|e|f", 4, 0);
    iLayout.Layout(3);
    EXPECT_EQ(iResources.iLineCounts, std::vector<int32_t>{3});
    EXPECT_EQ(iLayout.LineCount(), 6);
}

} // namespace
