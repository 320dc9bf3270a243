// The help pages' markup: a page with every tag and entity, damaged by the
// input (or the input itself), loaded, laid out at two widths and read run
// by run, with its anchors looked up; images come from a small fake.
// fuzz-runs: 5000
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "graphics/canvas/Sprite.h"
#include "ui/generic/RichText.h"

namespace {

class TResources : public ITextResourceManager {
public:
    int32_t DefaultFontSize() override { return 4; }
    int32_t FontIndex(int32_t aSize) override { return aSize; }
    const CSpriteFont* Font(int32_t) override { return nullptr; }
    int32_t LineWidth() override { return iWidth; }
    int32_t ScreenHeight() override { return 240; }
    int32_t RowHeight() override { return 12; }
    void SetLineCount(int32_t) override {}
    int32_t NearestColour(int32_t aRed, int32_t aGreen, int32_t aBlue) override { return (aRed + aGreen + aBlue) % 256; }
    // Images of a height the path gives ("pic40" is 40 rows high).
    CSprite* LoadImage(const char* aPath) override {
        const std::string path(aPath);
        if (path.rfind("pic", 0) != 0) return nullptr;
        const int32_t height = std::atoi(path.c_str() + 3) % 200 + 1;
        return CSprite::New(TPoint(20, height), 1, 16);
    }
    int32_t ResolveImagePath(std::string&) override { return 0; }
    int32_t IsTwoByteText() override { return iTwoByte; }
    int32_t iWidth = 120;
    int32_t iTwoByte = 0;
};

const char KPage[] =
    "<A NAME=top>Help</A><BR><B>Bold</B> <I>italic</I> <U>under</U> &nbsp;&amp;&quot;&gt;&lt;<BR>"
    "<ALIGN CENTER>centred <FONT SIZE=+2>large</FONT> <FONT SIZE=2>small</FONT></ALIGN>"
    "<ALIGN RIGHT><FONT COLOR=#ff0000>red</FONT></ALIGN><BR>"
    "<UL><LI>first item that is long enough to wrap over the row's width</LI><LI>second</LI>"
    "<DIR><LI>inner</LI></DIR></UL>"
    "<IMG SRC=pic40> beside the picture <BR><A HREF=top>back to the top</A><A NAME=end></A>";

// Loads and lays out the page and reads every run: the rows laid out.
int32_t Read(const std::string& aPage, int32_t aWidth, bool aTwoByte, bool aPlain) {
    TResources resources;
    resources.iWidth = aWidth;
    resources.iTwoByte = aTwoByte;
    CRichTextLayout layout(&resources, 4, KRichBaseColour);
    if (!layout.Load(aPage.c_str(), 4, aPlain) || !layout.Layout(10)) return 0;
    char buffer[64];
    for (int32_t line = 0; line < layout.LineCount() && line < 400; ++line) {
        TRichTextLine record = layout.LineAt(line);
        for (int32_t guard = 0; guard < 200 && layout.NextRun(buffer, sizeof buffer, record); ++guard) {
        }
        TRichTextLine style;
        layout.StyleAtLine(line, style);
    }
    layout.FindAnchor("top");
    layout.FindAnchor("end");
    return layout.LineCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string page(KPage);
    static const bool based = (fuzz::ExpectBase(Read(page, 120, false, false) >= 8, "help page"), true);
    (void)based;
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    std::string text = choice & 1 ? std::string(reinterpret_cast<const char*>(aData) + (aSize ? 1 : 0), aSize ? aSize - 1 : 0)
                                  : fuzz::Damaged(page, aData, aSize);
    // The page is a C string: it ends at its first NUL.
    text = text.c_str();
    Read(text, choice & 2 ? 30 : 200, choice & 4, choice & 8);
    return 0;
}
