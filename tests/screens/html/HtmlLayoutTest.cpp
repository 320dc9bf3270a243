// The HTML layout engine on pages parsed by the real parser, with fonts of
// fixed metrics (6 pixels a character, 10 high) so that every position can
// be worked out by hand: long words, justified lines, list markers, empty
// lines, picture sizes and floats, table cells, paging, anchors and search.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/html/engine/HtmlLayout.h"
#include "screens/html/engine/HtmlParser.h"

namespace {

constexpr int32_t KChar = 6, KFont = 10, KLine = KFont + 1;
constexpr const char* KFolder = "pages/";

class TFixedHost : public MHtmlLayoutHost {
public:
    TFixedHost() {
        for (auto& font : iFonts) font.InitMetrics(KChar, KFont);
    }
    const CSpriteFont* LayoutFont(int32_t aNumber) override { return &iFonts[aNumber < 0 || aNumber > 9 ? 0 : aNumber]; }
    const CSprite* BuiltInImage(int32_t aGroup, int32_t aIndex) override {
        iBuiltIn.emplace_back(aGroup, aIndex);
        return nullptr;
    }
    int32_t LayoutThemeColour(int32_t aNumber) override { return aNumber; }
    CSprite* LoadPicture(const Tdes& aPath, TPoint* aSize) override {
        Tbuf<520> path(aPath);
        ++iLoads;
        // Pictures are named as the page names them, inside its folder.
        std::string name = path.CStr();
        if (name.rfind(KFolder, 0) == 0) name.erase(0, std::strlen(KFolder));
        auto found = iPictures.find(name);
        if (aSize) *aSize = found == iPictures.end() ? TPoint() : found->second;
        return nullptr;
    }
    void SetLayoutTextColours(int32_t, int32_t) override {}

    CSpriteFont iFonts[10];
    std::map<std::string, TPoint> iPictures;
    int32_t iLoads = 0;
    std::vector<std::pair<int32_t, int32_t>> iBuiltIn;  // the images of the main pack asked for
};

struct TPage {
    explicit TPage(const std::string& aHtml, int32_t aWidth = 200, int32_t aHeight = 100, int32_t aPlain = 0)
        : iLayout(iHost) {
        iText.assign(aHtml.begin(), aHtml.end());
        iText.push_back(0);
        static CPalette palette;
        iParser.Parse(iText.data(), int32_t(iText.size()), aPlain, &palette, 0, nullptr);
        CHtmlLayout::TPage page;
        page.iStart = iParser.Start();
        page.iEnd = iParser.End();
        page.iLastContent = iParser.LastContentBlock();
        page.iFirstAnchor = iParser.FirstAnchor();
        iLayout.SetPage(page);
        iLayout.SetArea(TRect(0, 0, aWidth, aHeight), 0);
        iLayout.SetZoomLevel(4);
        iLayout.SetBaseFolder(Tptr(KFolder));
    }
    // The items of a block after measuring.
    std::vector<CHtmlLayout::TItem> Items(int32_t aBlock = 0) {
        iLayout.ForgetMeasuredBlock();
        iLayout.LayoutBlock(aBlock, 0, 0);
        std::vector<CHtmlLayout::TItem> out;
        for (int32_t k = 0; k < iLayout.ItemCount(); ++k) out.push_back(iLayout.Item(k));
        return out;
    }
    // The offset of the n-th block.
    int32_t Block(int32_t aIndex) {
        int32_t block = 0;
        for (int32_t k = 0; k < aIndex; ++k) {
            iLayout.LayoutBlock(block, 0, 0);
            block = iLayout.NextBlock();
        }
        return block;
    }
    std::vector<CHtmlLayout::TItem> Texts(int32_t aBlock = 0) {
        std::vector<CHtmlLayout::TItem> out;
        for (const auto& item : Items(aBlock))
            if (item.iKind == CHtmlLayout::EItemText) out.push_back(item);
        return out;
    }

    TFixedHost iHost;
    std::vector<uint8_t> iText;
    CHtmlParser iParser;
    CHtmlLayout iLayout;
};

std::string Marker(uint8_t aType, int32_t aNumber) {
    Tbuf<32> text;
    CHtmlLayout::MarkerText(aType, aNumber, text);
    return text.CStr();
}

}  // namespace

TEST(HtmlLayout, ListMarkers) {
    const std::tuple<char, int32_t, const char*> cases[] = {
        {'a', 1, "a. "},   {'a', 26, "z. "},    {'a', 27, "aa. "},      {'a', 30, "ad. "},   {'A', 702, "ZZ. "},
        {'A', 703, "AAA. "}, {'A', 18278, "ZZZ. "}, {'A', 18279, "18279. "}, {'I', 14, "XIV. "}, {'i', 1994, "mcmxciv. "},
        {'I', 3999, "MMMCMXCIX. "}, {'I', 4000, "4000. "}, {'1', 7, "7. "}, {'x', 12, "12. "},
    };
    for (const auto& [type, number, text] : cases) EXPECT_EQ(Marker(uint8_t(type), number), text) << type << number;
    // Items 1 to 30 of an ordered list of letters: a to z, then aa to ad.
    std::string html = "<ol type=a>";
    for (int32_t i = 0; i < 30; ++i) html += "<li>x";
    TPage page(html + "</ol>", 200, 1000);
    int32_t markers = 0;
    for (const auto& item : page.Items())
        if (item.iKind == CHtmlLayout::EItemMarker) {
            ++markers;
            // Right-aligned inside one indentation step (20 pixels): "ad. " is 24 wide.
            if (markers == 30) EXPECT_EQ(item.iX, 20 + 20 - 4 * KChar - 4);
        }
    EXPECT_EQ(markers, 30);
}

TEST(HtmlLayout, LinesWordsAndJustifiedText) {
    // A word wider than the area is shortened with "..." at the line start.
    TPage wide("abcdefghijklmnopqrstuvwxyz", 60);
    auto texts = wide.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].iX, 0);
    EXPECT_LE(texts[0].iWidth, 59);
    EXPECT_EQ(texts[0].iWidth, 9 * KChar);  // six letters and "..."

    // Three line breaks give two empty lines of the font's height.
    TPage breaks("a<br><br><br>b");
    texts = breaks.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].iY - texts[0].iY, 3 * KLine);

    // Justified: lines broken by overflow reach the right edge, the last
    // line is not stretched. Width 121: full right 120, lines of 3 words.
    TPage justified("<p align=justify>aaaa bbbb cccc dddd eeee ffff gg hh</p>", 121);
    texts = justified.Texts();
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0].iX, 0);
    EXPECT_EQ(texts[3].iX + texts[3].iWidth, 120) << "a full line ends at the right edge";
    EXPECT_EQ(texts[3].iY, texts[0].iY);
    EXPECT_EQ(texts[4].iY, texts[7].iY);
    EXPECT_EQ(texts[7].iX, 78) << "the last line keeps its spaces";

    // Right and centre alignment; CENTER centres.
    TPage right("<p align=right>ab</p>", 121);
    EXPECT_EQ(right.Texts()[0].iX, 120 - 2 * KChar);
    TPage centre("<center>ab</center>", 121);
    EXPECT_EQ(centre.Texts()[0].iX, (120 - 2 * KChar) / 2);

    // Indentation: a list item's text starts one step in, a nested one two.
    TPage lists("<ul><li>a<ul><li>b</ul></ul>");
    texts = lists.Texts(0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].iX, 2 * 20);  // list depth 1 and the item's own step
}

TEST(HtmlLayout, PictureSizesAndFloats) {
    struct TCase {
        const char* iAttributes;
        int32_t iWidth, iHeight;
    };
    const TCase cases[] = {
        {"width=100", 100, 75},
        {"height=100", 133, 100},
        {"width=100 height=100", 100, 100},
        {"", 199, 149},  // wider than the area: scaled to the width left
    };
    for (const TCase& c : cases) {
        TPage page(std::string("<img src=\"pic.jpg\" ") + c.iAttributes + ">", 200, 400);
        page.iHost.iPictures["pic.jpg"] = TPoint(400, 300);
        const auto items = page.Items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].iKind, CHtmlLayout::EItemImage) << c.iAttributes;
        EXPECT_EQ(items[0].iImageWidth, c.iWidth) << c.iAttributes;
        EXPECT_EQ(items[0].iImageHeight, c.iHeight) << c.iAttributes;
    }
    // The measured size is kept in the record: a second layout reads no file.
    TPage cached("<img src=\"pic.jpg\" width=100><img src=\"pic.jpg\">", 300, 400);
    cached.iHost.iPictures["pic.jpg"] = TPoint(400, 300);
    auto items = cached.Items();
    EXPECT_EQ(items[0].iImageWidth, 100);
    EXPECT_EQ(items[1].iImageWidth, 100) << "the second record reads the first one's size";
    const int32_t loads = cached.iHost.iLoads;
    cached.Items();
    EXPECT_EQ(cached.iHost.iLoads, loads);

    // A picture taller than the area is scaled down to its height.
    TPage tall("<img src=\"pic.jpg\">", 200, 100);
    tall.iHost.iPictures["pic.jpg"] = TPoint(50, 400);
    items = tall.Items();
    EXPECT_LE(items[0].iHeight, 100);
    EXPECT_EQ(items[0].iImageHeight, 100 - 1 - 3);  // less one pixel and the font's descent

    // ALIGN=LEFT: text beside the picture until below its bottom.
    TPage left("<img src=\"pic.jpg\" width=40 height=30 align=left>a b c d e f g h i j k l m n o p", 100, 400);
    left.iHost.iPictures["pic.jpg"] = TPoint(40, 30);
    const auto texts = left.Texts();
    ASSERT_GT(texts.size(), 4u);
    EXPECT_EQ(texts[0].iX, 44) << "right of the picture and its spaces";
    EXPECT_EQ(texts[0].iY, 0);
    bool back = false;
    for (const auto& t : texts)
        if (t.iY >= 31) {
            EXPECT_EQ(t.iX, 0);
            back = true;
            break;
        } else {
            EXPECT_GE(t.iX, 44);
        }
    EXPECT_TRUE(back);
}

// "data.chk/GROUP/INDEX" names an image of the main pack; a number longer
// than any group or index names none (it once overflowed while read).
TEST(HtmlLayout, ImagesOfTheMainPack) {
    struct TCase {
        const char* iSource;
        std::vector<std::pair<int32_t, int32_t>> iAsked;
    };
    const TCase cases[] = {
        {"data.chk/496/99", {{496, 99}}},
        {"data.chk\\12\\3", {{12, 3}}},
        {"data.chk/99999999/7", {{99999999, 7}}},
        {"data.chk/888888888888888888888/7", {}},
        {"data.chk/5/888888888888888888888", {{5, -1}}},
    };
    for (const TCase& c : cases) {
        TPage page(std::string("<img src=\"") + c.iSource + "\">x", 200, 100);
        const auto items = page.Items();
        ASSERT_FALSE(items.empty()) << c.iSource;
        EXPECT_EQ(page.iHost.iBuiltIn, c.iAsked) << c.iSource;
        EXPECT_EQ(page.iHost.iLoads, 0) << c.iSource << ": no file of the page's folder is read";
    }
}

TEST(HtmlLayout, TableCells) {
    // Two one-line cells stand on one line, the second in the second column.
    TPage row("<table><tr><td>aa<td>bb</table>", 201);
    auto texts = row.Texts(row.Block(1));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].iY, texts[1].iY);
    EXPECT_EQ(texts[0].iX, 0);
    EXPECT_EQ(texts[1].iX, 100);
    // A first cell of two lines puts the second cell's text on its second line.
    TPage wrapped("<table><tr><td width=20%>aaaaa bbbbb<td>cc</table>", 201);
    texts = wrapped.Texts(wrapped.Block(1));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].iY, texts[0].iY + KLine);
    EXPECT_EQ(texts[2].iY, texts[1].iY);
    EXPECT_EQ(texts[2].iX, 40);
    // With a border, spacing and padding the cells move in.
    TPage framed("<table border=1 cellspacing=2 cellpadding=3><tr><td>aa<td>bb</table>", 201);
    texts = framed.Texts(framed.Block(1));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].iX, 2 + 1 + 3 + 1);
    // The table is followed by text at the left edge again.
    TPage after("<table><tr><td>aa<td>bb</table>cc", 201);
    int32_t block = 0;
    std::vector<CHtmlLayout::TItem> last;
    for (int32_t guard = 0; guard < 10; ++guard) {
        auto items = after.Items(block);
        if (after.iLayout.BlockHeight() == 0) break;
        last = after.Texts(block);
        block = after.iLayout.NextBlock();
    }
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().iX, 0);
}

TEST(HtmlLayout, PagingAnchorsAndSearch) {
    std::string html;
    for (int32_t i = 0; i < 60; ++i) html += "line " + std::to_string(i) + "<br>";
    html += "<a name=end>last</a> hello <b>world</b>";
    TPage page(html, 200, 100);
    CHtmlLayout& layout = page.iLayout;
    // Page down from the start moves by the area with snap; page up from
    // the second page returns to the very start.
    layout.ScrollDown(100, 1);
    EXPECT_TRUE(layout.TopBlock() != 0 || layout.TopOffset() < 0);
    layout.ScrollUp(100, 1);
    EXPECT_EQ(layout.TopBlock(), 0);
    EXPECT_EQ(layout.TopOffset(), 0);
    // The end: the last line at the bottom; page down there changes nothing.
    layout.MoveToEnd();
    const int32_t endBlock = layout.TopBlock(), endOffset = layout.TopOffset();
    EXPECT_EQ(endBlock, page.iParser.LastContentBlock());
    layout.ScrollDown(100, 1);
    layout.DrawPage(nullptr);
    EXPECT_EQ(layout.TopBlock(), endBlock);
    EXPECT_EQ(layout.TopOffset(), endOffset);
    // An anchor in the last block shows the end, not empty space.
    layout.MoveToStart();
    ASSERT_EQ(layout.ShowAnchor(reinterpret_cast<const uint8_t*>("END"), 3), 1);
    layout.DrawPage(nullptr);
    EXPECT_EQ(layout.TopBlock(), endBlock);
    EXPECT_EQ(layout.TopOffset(), endOffset);
    EXPECT_EQ(layout.ShowAnchor(reinterpret_cast<const uint8_t*>("nowhere"), 7), 0);
    // Two words in two runs are found as one text with a space.
    ASSERT_EQ(layout.FindText(Tptr("HELLO world"), 0, -1), 1);
    EXPECT_EQ(layout.HitBlock(), endBlock);
    EXPECT_LT(layout.HitFirst(), layout.HitLast());
    EXPECT_EQ(layout.FindText(Tptr("line 7"), 0, -1), 1);
    const int32_t hitBlock = layout.HitBlock(), hitItem = layout.HitFirst();
    // Found again after the hit: "line 7" stands once, "line 1" more often.
    EXPECT_EQ(layout.FindText(Tptr("line 7"), hitBlock, hitItem), 0);
    ASSERT_EQ(layout.FindText(Tptr("line 1"), 0, -1), 1);
    const int32_t first = layout.HitFirst();
    ASSERT_EQ(layout.FindText(Tptr("line 1"), layout.HitBlock(), first), 1);
    EXPECT_GT(layout.HitFirst(), first);
    EXPECT_EQ(layout.FindText(Tptr("absent"), 0, -1), 0);
    // A page that fits reaches nowhere below.
    TPage small("one<br>two");
    EXPECT_EQ(small.iLayout.DrawPage(nullptr) & 1, 0);
    EXPECT_EQ(page.iLayout.DrawPage(nullptr) & 1, 1);
}
