// HTML pages and text files as the HTML browser reads them: the input (and a
// page with every element and entity, damaged by the input) parsed as HTML
// and as plain text in each charset, then every block of the document laid
// out and walked, the page moved to its end and back, its anchors shown and
// a text searched, with fonts of fixed metrics and pictures of the size the
// name gives. The document must stay inside its buffer and every walk end.
// fuzz-runs: 4000
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/html/engine/HtmlLayout.h"
#include "screens/html/engine/HtmlParser.h"

namespace {

class THost : public MHtmlLayoutHost {
public:
    THost() {
        for (int32_t i = 0; i < 10; ++i) iFonts[i].InitMetrics(4 + i, 8 + i);
    }
    const CSpriteFont* LayoutFont(int32_t aNumber) override { return &iFonts[aNumber < 0 || aNumber > 9 ? 0 : aNumber]; }
    const CSprite* BuiltInImage(int32_t, int32_t) override { return nullptr; }
    int32_t LayoutThemeColour(int32_t aNumber) override { return aNumber & 255; }
    // "p<width>x<height>" names a picture of that size.
    CSprite* LoadPicture(const Tdes& aPath, TPoint* aSize) override {
        if (!aSize) return nullptr;
        Tbuf<600> path(aPath);
        const char* name = path.CStr();
        *aSize = TPoint();
        if (name[0] == 'p') aSize->x = std::atoi(name + 1) % 5000, aSize->y = 40;
        return nullptr;
    }
    void SetLayoutTextColours(int32_t, int32_t) override {}
    CSpriteFont iFonts[10];
};

const char KPage[] =
    "<html><head><meta http-equiv=x content='text/html; charset=utf-8'><title>t</title></head>"
    "<body bgcolor=#fff link=red text=black><h1>Head</h1><b>b<i>i<u>u<s>s</s></u></i></b> <big>big</big>"
    "<small>small</small><font size=+2 color=#123>f<span style='x:y; color: blue'>span</span></font>"
    "<sup>sup</sup> &copy; &euro; &#8364; &#x41; &amp;<br clear=all><hr size=3 width=50% align=left>"
    "<p align=justify>words words words words</p><center>c</center><div align=right>d</div>"
    "<ul><li>one<li value=3>two<ol type=I start=12><li>three</ol></ul><dl><dt>t<dd>d</dl>"
    "<blockquote>q</blockquote><a name=top>anchor</a><a href='x.html#top'>link</a>"
    "<img src=p200 width=50 align=left hspace=3 border=2><img src=p200><img src=data.chk/1/2 align=right>"
    "<table border=2 cellpadding=3 cellspacing=2 width=80% frame=hsides rules=cols bgcolor=green>"
    "<tr bgcolor=red><th>a<td width=30%>b<br>c<tr><td>d<td>e</table>"
    "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82 \xC3\xA9 end.<abort>after";

void Walk(CHtmlParser& aParser, int32_t aWidth, const std::vector<uint8_t>& aNeedle) {
    THost host;
    CHtmlLayout layout(host);
    CHtmlLayout::TPage page;
    page.iStart = aParser.Start();
    page.iEnd = aParser.End();
    page.iLastContent = aParser.LastContentBlock();
    page.iFirstAnchor = aParser.FirstAnchor();
    layout.SetPage(page);
    layout.SetArea(TRect(0, 0, aWidth, 120), aWidth > 300);
    layout.SetZoomLevel(aWidth % 10);
    int32_t block = 0;
    for (int32_t guard = 0; guard < 5000; ++guard) {
        layout.LayoutBlock(block, 0, 0);
        if (layout.BlockHeight() == 0 || layout.NextBlock() <= block) break;
        block = layout.NextBlock();
    }
    layout.DrawPage(nullptr);
    layout.ScrollDown(300, 1);
    layout.DrawPage(nullptr);
    layout.MoveToEnd();
    layout.ScrollUp(500, 1);
    layout.ShowAnchor(reinterpret_cast<const uint8_t*>("top"), 3);
    if (!aNeedle.empty()) {
        Tbuf<130> needle;
        needle.AppendBytes(aNeedle.data(), int32_t(aNeedle.size() > 60 ? 60 : aNeedle.size()));
        layout.FindText(needle, 0, -1);
    }
    layout.ChangeZoom((aWidth + 3) % 10);
}

void Parse(const std::vector<uint8_t>& aText, int32_t aPlain, int32_t aCharset, int32_t aWidth,
           const std::vector<uint8_t>& aNeedle) {
    static CPalette palette;
    std::vector<uint8_t> text(aText);
    text.push_back(0);
    text.push_back(0);
    CHtmlParser parser;
    if (parser.Parse(text.data(), int32_t(text.size()), aPlain, &palette, aCharset, nullptr) < 0) return;
    if (parser.Size() < 12 || parser.LastContentBlock() < 0 || parser.LastContentBlock() >= parser.Size()) std::abort();
    Walk(parser, aWidth, aNeedle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > 20000) return 0;
    const std::vector<uint8_t> input(aData, aData + aSize);
    const std::vector<uint8_t> needle(aData, aData + (aSize < 8 ? aSize : 8));
    const int32_t width = aSize ? 40 + aData[0] * 2 : 200;
    Parse(input, 0, aSize % 3 == 0 ? 0 : 1, width, needle);
    Parse(input, 1, aSize % 2 ? 12 : 0, width, needle);
    // The page with the input written over part of it.
    std::vector<uint8_t> page(KPage, KPage + sizeof(KPage) - 1);
    if (aSize > 2) {
        const size_t at = (size_t(aData[0]) << 8 | aData[1]) % page.size();
        for (size_t i = 2; i < aSize && at + i - 2 < page.size(); ++i) page[at + i - 2] = aData[i];
    }
    Parse(page, 0, 1, width, needle);
    return 0;
}
