// The HTML parser: pages and plain texts turned into the block document,
// read back as a token listing ("|" a block header, "S" a style record,
// 'text' a run with "_" for its word break, numbers the records), on tables
// of cases; the table column widths, the image source sharing, the cut of
// overlong values, the entity tables and the anchor chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "screens/html/engine/HtmlParser.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace html_parser_test {

using namespace html;

namespace {

struct TParsed {
    CHtmlParser iParser;
    std::vector<uint8_t> iText;
    int32_t iSize = 0;
};

// Parses a copy of aText (the parser writes into its text).
void Parse(TParsed& aOut, const std::string& aText, int32_t aPlain = 0, int32_t aCharset = 0) {
    static CPalette palette;
    aOut.iText.assign(aText.begin(), aText.end());
    aOut.iText.push_back(0);
    aOut.iSize = aOut.iParser.Parse(aOut.iText.data(), int32_t(aOut.iText.size()), aPlain, &palette, aCharset, nullptr);
}

// The document as tokens; records show their number only.
std::string Tokens(const CHtmlParser& aParser) {
    std::string out;
    const uint8_t* start = aParser.Start();
    const uint8_t* end = aParser.End();
    int32_t block = 0;
    while (start + block + KBlockHeader <= end) {
        const uint32_t word = Get24(start + block);
        const int32_t length = int32_t(word & KLengthMask);
        out += "|";
        if (length == 0) break;
        const uint8_t* p = start + block + KBlockHeader;
        if (word & KStyleFollows) {
            TStyle style;
            p += ReadStyle(p, style);
            out += "S";
        }
        const uint8_t* blockEnd = start + block + length;
        while (p < blockEnd) {
            const int32_t n = ItemLength(p, blockEnd);
            if (n == 0) {
                out += " ?";
                break;
            }
            if (*p < 128) {
                if ((*p & 0x3F) > 0) {
                    out += " " + std::string(reinterpret_cast<const char*>(p + 1), size_t(*p & 0x3F));
                    if (*p & KRunSpace) out += "_";
                }
            } else {
                out += " " + std::to_string(*p);
            }
            p += n;
        }
        block += length;
    }
    return out;
}

}  // namespace

TEST(HtmlParser, PagesAsTokens) {
    struct TCase {
        const char* iText;
        int32_t iPlain;
        const char* iTokens;
    };
    const TCase cases[] = {
        // Nested bold ends once, after the last word.
        {"<b><b>a</b> b</b>", 0, "| 130 a_ b 131|"},
        // A heading inside bold keeps the bold after it.
        {"<b><h1>T</h1>x</b>", 0, "| 130 142 140 140 T 143 140 140 x 131|"},
        // Two no-break spaces stand in one run; two blanks are one break.
        {"a&nbsp;&nbsp;b", 0, "| a  b|"},
        {"a  b", 0, "| a_ b|"},
        {"a  b", 1, "| a _ b|"},
        // An entity of several characters, a break, a number.
        {"&copy; 2024", 0, "| (c)_ 2024|"},
        {"&trade;&amp;&lt;x&gt;&unknown;", 0, "| (TM)&<x>&unknown;|"},
        {"&#65;&#x42;&#20; &#8364;", 0, "| AB _ \xE2\x82\xAC|"},
        // A list item outside any list is a bullet.
        {"<li>x", 0, "| 147 x|"},
        // A cell outside any table is ignored: its text flows.
        {"<td>x</td>", 0, "| x|"},
        // Plain text: line ends are line breaks.
        {"one\ntwo\r\nthree", 1, "| one 140 two 140 three|"},
        {"<b>x</b>", 1, "| <b>x</b>|"},
        // Comments, skipped elements and unknown tags leave nothing.
        {"a<!-- <b> -->b<script>c</script><blink>d</blink><title>t</title>e", 0, "| ab d e|"},
        {"x < 1<2", 0, "| x_ <_ 1<2|"},
        {"x<y 1<2", 0, "| x|"},  // a tag to the end of the text
        // Paragraphs and line breaks.
        {"<p align=center>c</p><br><hr>", 0, "| 155 c 157 140 145|"},
        {"<hr width=50% size=3 align=right>", 0, "| 146|"},
        // A font inside a span, a span inside a font.
        {"<font color=red>a<span style=\"color:blue\">b</span>c</font>", 0, "| 142 a 158 b 159 c 143|"},
        // Ordered lists number their items; closing tags without opening
        // ones change nothing.
        {"</b></i></ul><ol type=a start=3><li>x<li>y</ol>", 0, "| 172 168 x 148 168 y 148 173|"},
        {"<dl><dt>t<dd>d</dl>", 0, "| 177 181 t 182 179 d 180 178|"},
        {"<blockquote>q</blockquote>z", 0, "| 132 q 133| z|"},
        // ABORT ends the page.
        {"a<abort>b", 0, "| a|"},
        // Self-closed breaks and bare attributes.
        {"a<br/>b<img src=x.gif border>", 0, "| a 140 b 141|"},
    };
    for (const TCase& c : cases) {
        TParsed parsed;
        Parse(parsed, c.iText, c.iPlain);
        ASSERT_GT(parsed.iSize, 0) << c.iText;
        EXPECT_EQ(Tokens(parsed.iParser), c.iTokens) << c.iText;
    }
}

TEST(HtmlParser, EmptyTextAndBlockRules) {
    TParsed empty;
    Parse(empty, "");
    EXPECT_EQ(empty.iSize, 12);
    EXPECT_EQ(empty.iParser.LastContentBlock(), 0);
    EXPECT_EQ(Get24(empty.iParser.Start()), 6u);
    EXPECT_EQ(Get24(empty.iParser.Start() + 6), 0u);
    EXPECT_EQ(Get24(empty.iParser.Start() + 9), 6u);
    EXPECT_EQ(empty.iParser.FirstAnchor(), -1);

    // Plain text: a block ends at the first line end with 200 items or more.
    std::string text;
    for (int32_t i = 0; i < 150; ++i) text += "w\n";
    TParsed plain;
    Parse(plain, text, 1);
    const std::string tokens = Tokens(plain.iParser);
    int32_t blocks = 0;
    for (char c : tokens) blocks += c == '|';
    EXPECT_EQ(blocks, 3) << "two content blocks and the empty last one";
    const uint8_t* start = plain.iParser.Start();
    const int32_t last = plain.iParser.LastContentBlock();
    EXPECT_GT(last, 0);
    EXPECT_EQ(last + int32_t(Get24(start + last) & KLengthMask) + KBlockHeader, plain.iSize);
    // The second block's back length leads to the first.
    EXPECT_EQ(last - int32_t(Get24(start + last + 3)), 0);

    // A long paragraph without breaks closes its block at 800 items, or at a
    // sentence end after 700.
    std::string words;
    for (int32_t i = 0; i < 1000; ++i) words += "ab ";
    TParsed loose;
    Parse(loose, words);
    EXPECT_EQ(Get24(loose.iParser.Start()) & KLengthMask, uint32_t(KBlockHeader + 800 * 3));
    std::string sentences;
    for (int32_t i = 0; i < 720; ++i) sentences += i == 710 ? "end. " : "ab ";
    TParsed sentence;
    Parse(sentence, sentences);
    EXPECT_EQ(Get24(sentence.iParser.Start()) & KLengthMask, uint32_t(KBlockHeader + 710 * 3 + 5));
}

TEST(HtmlParser, StyleRecordsRestoreTheStyleAtABlockStart) {
    TParsed parsed;
    Parse(parsed, "<b><i><font size=5>a<ul><li>b</ul>");
    const uint8_t* start = parsed.iParser.Start();
    // The list's hard break starts the second block with the style in force.
    const int32_t second = int32_t(Get24(start) & KLengthMask);
    ASSERT_TRUE(Get24(start + second) & KStyleFollows);
    TStyle style;
    ReadStyle(start + second + KBlockHeader, style);
    EXPECT_EQ(style.iBold, 1);
    EXPECT_EQ(style.iItalic, 1);
    EXPECT_EQ(style.iSize, 5);
    EXPECT_EQ(style.iIndent, 0);
    // Writing and reading agree on every field.
    TStyle full;
    full.iAlign = 4;
    full.iUnderline = full.iBold = full.iItalic = full.iCentring = full.iStrike = 1;
    full.iIndent = 3;
    full.iSize = 7;
    full.iFontColour = 12;
    full.iSuper = 2;
    full.iSpanColour = 40;
    full.iLink = 0x123456;
    uint8_t bytes[16];
    EXPECT_EQ(WriteStyle(full, bytes), 10);
    TStyle back;
    EXPECT_EQ(ReadStyle(bytes, back), 10);
    EXPECT_EQ(back.iAlign, 4);
    EXPECT_EQ(back.iLink, 0x123456u);
    EXPECT_EQ(back.iSpanColour, 40);
    EXPECT_EQ(back.iSuper, 2);
}

TEST(HtmlParser, TableColumnsAndRecords) {
    struct TCase {
        std::string iRow;
        std::vector<int32_t> iWidths;
    };
    std::string twelve;
    for (int32_t i = 0; i < 12; ++i) twelve += "<td>c";
    const TCase cases[] = {
        {twelve, {8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9}},
        {"<td width=50%>a<td width=50%>b<td width=50%>c", {33, 33, 34}},
        {"<td width=20%>a<td>b", {20, 80}},
        {"<td width=20%>a<td width=30%>b", {45, 55}},
        {"<td>a", {100}},
    };
    for (const TCase& c : cases) {
        TParsed parsed;
        Parse(parsed, "<table border=1><tr>" + c.iRow + "</table>after");
        const uint8_t* start = parsed.iParser.Start();
        // The table record follows the first header.
        const uint8_t* table = start + KBlockHeader;
        ASSERT_EQ(table[0], EHtmlTable) << c.iRow;
        for (size_t k = 0; k < c.iWidths.size(); ++k) EXPECT_EQ(table[KTableWidths + k], c.iWidths[k]) << c.iRow << " " << k;
        int32_t sum = 0;
        for (int32_t k = 0; k < KTableColumns; ++k) sum += table[KTableWidths + k];
        EXPECT_EQ(sum, 100) << c.iRow;
    }
    TParsed parsed;
    Parse(parsed, "<b><table><tr><th>h<td>d</tr><tr><td>e</table>x");
    EXPECT_EQ(Tokens(parsed.iParser),
              "| 130 162 176| 164 166 175 130 h 167 166 175 d 167 165 176| 164 166 175 e 167 165 176| 163 x|");
    // The last row marker says it ends the table; the table saved the bold.
    const uint8_t* start = parsed.iParser.Start();
    const uint8_t* table = nullptr;
    const uint8_t* lastRow = nullptr;
    for (const uint8_t* p = start; p + 5 < parsed.iParser.End(); ++p) {
        if (!table && *p == EHtmlTable) table = p;
        if (*p == EHtmlRowMarker && p[2] == uint8_t(table - start)) lastRow = p;
    }
    ASSERT_TRUE(table && lastRow);
    EXPECT_EQ(lastRow[1], 2);
    EXPECT_GT(table[KTableStyleLength], 0);
    // A table only framing text (416 pixels, no border, padding or spacing)
    // is no table.
    TParsed frame;
    Parse(frame, "<table width=416><tr><td>a</td><td>b</td></tr></table>c");
    EXPECT_EQ(Tokens(frame.iParser), "| a b c|");
    // Text between structure tags is dropped; a TABLE inside a table ends it.
    TParsed nested;
    Parse(nested, "<table><tr>junk<td>a<table><tr><td>b</table>");
    const std::string tokens = Tokens(nested.iParser);
    EXPECT_EQ(tokens.find("junk"), std::string::npos) << tokens;
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), '3') >= 2, true) << tokens;  // two 163 records
}

TEST(HtmlParser, ImagesLinksAnchorsAndLimits) {
    TParsed parsed;
    Parse(parsed, "<a name=\"#top\">t</a><a href=\"dir/page.html#x\">l</a><img src=\"a/b.gif\" width=2048 height=600>"
                  "<img src=\"a/b.gif\"><a name=second></a>");
    const uint8_t* start = parsed.iParser.Start();
    const uint8_t* end = parsed.iParser.End();
    std::vector<const uint8_t*> images, links;
    for (const uint8_t* p = start + KBlockHeader; p < end;) {
        const int32_t n = ItemLength(p, end);
        if (!n) break;
        if (*p == EHtmlImage) images.push_back(p);
        if (*p == EHtmlLink) links.push_back(p);
        p += n;
    }
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(links[0] + 2), links[0][1]),
              std::string("dir") + PathSeparator + "page.html#x");
    // Halved together until neither exceeds 1024.
    EXPECT_EQ(Get16(images[0] + 2), 1024);
    EXPECT_EQ(Get16(images[0] + 4), 300);
    EXPECT_EQ(Get16(images[1] + 2), KImageSizeUnknown);
    // The second image points at the first one's link field.
    const uint8_t* firstField = images[0] + 6;
    EXPECT_EQ(images[1][9], 0);
    EXPECT_EQ(Get24(images[1] + 10), uint32_t(firstField - start));
    EXPECT_EQ(Get24(images[1] + 6), uint32_t(firstField - start));
    // The anchors form a chain from the first.
    ASSERT_GT(parsed.iParser.FirstAnchor(), 0);
    const uint8_t* anchor = start + parsed.iParser.FirstAnchor();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(anchor + 9), anchor[1]), "top");
    const uint8_t* next = start + Get24(anchor + 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(next + 9), next[1]), "second");
    EXPECT_EQ(Get24(next + 2), 0u);
    EXPECT_EQ(int32_t(next - start) - Get16(next + 5) + 9, 0) << "the anchor's block is the first";

    // Values longer than 255 bytes are cut to 255.
    TParsed longer;
    Parse(longer, "<a href=\"" + std::string(400, 'x') + "\">l</a>");
    const uint8_t* link = longer.iParser.Start() + KBlockHeader;
    ASSERT_EQ(link[0], EHtmlLink);
    EXPECT_EQ(link[1], 255);
}

TEST(HtmlParser, CharsetsAndMarks) {
    struct TCase {
        std::string iText;
        int32_t iPlain;
        int32_t iCharset;
        const char* iTokens;
    };
    const TCase cases[] = {
        // A byte-order mark says UTF-8; a META charset after it is ignored.
        {"\xEF\xBB\xBF<meta content=\"text/html; charset=cp1251\">\xC3\xA9", 0, 0, "| \xC3\xA9|"},
        // Charset 0 without code pages: bytes through the 8-bit mapping.
        {"\xC3\xA9\x95\xB7", 0, 0, "| \xC3??*|"},
        {"\xC3\xA9\x95", 0, 1, "| \xC3\xA9?|"},
        // Characters of three UTF-8 bytes start runs of their own, except
        // the CJK punctuation.
        {"\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82", 0, 1, "| \xE4\xB8\xAD \xE6\x96\x87\xE3\x80\x82|"},
        // UTF-16 plain text.
        {std::string("\xFF\xFE" "a\0b\0\n\0\xAC\x20", 10), 1, 0, "| ab 140 \xE2\x82\xAC|"},
    };
    for (const TCase& c : cases) {
        TParsed parsed;
        Parse(parsed, c.iText, c.iPlain, c.iCharset);
        EXPECT_EQ(Tokens(parsed.iParser), c.iTokens) << c.iText;
    }
    // The 8-bit mapping.
    const std::pair<uint8_t, uint8_t> bytes[] = {{160, ' '}, {127, '?'}, {164, '?'}, {183, '*'}, {215, 'x'},
                                                 {247, ':'}, {255, 'y'}, {233, 233}, {65, 65}};
    for (const auto& [in, out] : bytes) EXPECT_EQ(CHtmlParser::MapByte(in), out) << int(in);
}

TEST(HtmlParser, EntityTablesAndHtmlText) {
    // Every entry of both tables is well formed and the tables end with a zero.
    int32_t single = 0;
    for (const char* e = CHtmlParser::HtmlEntityTable(); *e;) {
        const int32_t n = *e - '0';
        ASSERT_TRUE(n >= 2 && n <= 9);
        ASSERT_EQ(e[1], '&');
        ASSERT_EQ(e[1 + n], '=');
        e += n + 3;
        ++single;
    }
    EXPECT_GT(single, 90);
    int32_t several = 0;
    for (const char* e = CHtmlParser::HtmlEntityTextTable(); *e;) {
        ASSERT_EQ(e[2], '&');
        e += 2 + (e[0] - '0') + (e[1] - '0');
        ++several;
    }
    EXPECT_EQ(several, 13);
    Tbuf<64> out;
    Tbuf<32> text;
    text.AppendChar('A');
    text.AppendChar(EncodeWideChar(0x20AC));
    text.AppendChar(0xE9);
    AppendHtmlText(out, text);
    EXPECT_EQ(std::string(out.CStr()), "A&#08364;\xE9");
}

}  // namespace html_parser_test
