// textcard: draws every font slot of the system with Latin, Greek, Cyrillic
// and CJK samples, and the layouts of the canvas (wrap, hanging indent,
// "..." cuts, vertical text, accents, bold), onto one 16-bit card written as
// PNG for a person to look at.
//
//   textcard [--scale N] [--crop X,Y,W,H] <data folder> <output.png>
//
// --scale enlarges every pixel N times (small fonts), --crop writes only a
// part of the card.
// The data folder holds the main pack "data.chk" and the outline font
// "chinese3.ttf" (the demo data folder of the build has both).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/HostValues.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/fonts/TrueTypeFont.h"
#include "tools/pngwriter/PngWriter.h"

namespace {

constexpr int32_t KWidth = 960, KHeight = 720;

struct TView {
    TRect iArea;
    int32_t iScale = 1;
};

bool WritePng(const std::string& aPath, CCanvas& aCanvas, const TView& aView) {
    const int32_t stride = aCanvas.Stride() / 2;
    const auto* pixels = reinterpret_cast<const uint16_t*>(aCanvas.Pixels()) + aView.iArea.top * stride + aView.iArea.left;
    return WriteRgb565Png(aPath, pixels, stride, aView.iArea.right - aView.iArea.left,
                          aView.iArea.bottom - aView.iArea.top, aView.iScale);
}

// UTF-8 sample texts become the system's two-byte text.
std::string TwoByte(const char* aUtf8) {
    char buffer[1024];
    return Utf8ToTwoByteZ(buffer, sizeof buffer, aUtf8);
}

class TCard {
public:
    explicit TCard(CCanvas& aCanvas) : iCanvas(aCanvas) {}

    // Text laid out in a box (drawn as a grey frame around it); returns the
    // height the text took.
    int32_t Box(const TRect& aBox, const std::string& aText, const CSpriteFont* aFont, int32_t aFlags) {
        iCanvas.DrawRect(TRect(aBox.left - 1, aBox.top - 1, aBox.right + 1, aBox.bottom + 1), 220, 0);
        TTextExtent extent;
        iCanvas.DrawText(extent, aFlags, aText.c_str(), aBox, aFont);
        return extent.iHeight;
    }
    // A caption above a box.
    void Caption(int32_t aX, int32_t aY, const char* aText, const CSpriteFont* aFont) {
        TTextExtent extent;
        iCanvas.DrawText(extent, 0, aText, TRect(aX, aY, aX + 300, aY + 20), aFont);
    }
    int32_t Line(int32_t aX, int32_t aY, const std::string& aText, const CSpriteFont* aFont) {
        TTextExtent extent;
        iCanvas.DrawText(extent, 0, aText.c_str(), TRect(aX, aY, KWidth - 4, KHeight), aFont);
        return extent.iHeight;
    }

private:
    CCanvas& iCanvas;
};

int Usage() {
    std::fprintf(stderr, "usage: textcard [--scale N] [--crop X,Y,W,H] <data folder> <output.png>\n");
    return 2;
}

} // namespace

int main(int aArgc, char** aArgv) {
    TView view{TRect(0, 0, KWidth, KHeight), 1};
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    while (args.size() > 2) {
        if (args[0] == "--scale" && args.size() > 3) {
            view.iScale = std::max(1, std::min(8, std::atoi(args[1].c_str())));
        } else if (args[0] == "--crop" && args.size() > 3) {
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(args[1].c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) return Usage();
            TRect crop(x, y, x + w, y + h);
            crop.Intersect(view.iArea);
            if (crop.IsEmpty()) return Usage();
            view.iArea = crop;
        } else {
            if (!args[0].empty() && args[0][0] == '-') std::fprintf(stderr, "textcard: unknown option %s\n", args[0].c_str());
            return Usage();
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    for (const std::string& word : args)
        if (!word.empty() && word[0] == '-') {
            std::fprintf(stderr, "textcard: unknown option %s\n", word.c_str());
            return Usage();
        }
    if (args.size() != 2) return Usage();
    const std::string folder = args[0], output = args[1];
    CResourceHandler* pack = nullptr;
    Tbuf<512> path;
    path.CopyZ((folder + "/data.chk").c_str());
    if (Trap([&] { pack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) != 0 || !pack) {
        std::fprintf(stderr, "textcard: cannot open %s/data.chk\n", folder.c_str());
        return 1;
    }
    static CResourcebasedFont fonts[fontlists::KFontSlotCount];
    LoadResourceFonts(*pack, fonts, fontlists::KFontSlotCount);

    CPalette palette;
    CCanvas canvas(&palette);
    if (!canvas.Create(TPoint(KWidth, KHeight), 16)) {
        std::fprintf(stderr, "textcard: no memory for the card\n");
        return 1;
    }
    canvas.FillRect(TRect(0, 0, KWidth, KHeight), KIndexWhite, KFlatFill);
    TCard card(canvas);
    uint8_t blueInk[KPaletteSize];
    for (int32_t i = 0; i < KPaletteSize; ++i) blueInk[i] = uint8_t(i);
    blueInk[KIndexBlack] = uint8_t(NearestColourIndex(0, 0, 204));

    // Every slot with its number, in its own glyphs.
    int32_t y = 4;
    for (int32_t slot = 0; slot < fontlists::KBuiltInFontCount; ++slot) {
        std::string sample;
        switch (fontlists::KFontSlots[slot].iList) {
            case fontlists::ELatinList:
                sample = TwoByte("Quick fox jumps: Łódź, Šibenik, Ærøskøbing, 12,50 € 18°C (½) ¿Qué?");
                break;
            case fontlists::ETitleList: sample = "Title font: Quick Fox 0123456789!"; break;
            case fontlists::EDigitList: sample = "1234567890 12:45 3.5 1,2 5' 7/8 \xBA"; break;
            default: sample = "0123456789 NESW 12\xBA 5.2km 30m 12:30 @-"; break;
        }
        card.Line(4, y, std::to_string(slot), &fonts[1]);
        y += card.Line(24, y, sample, &fonts[slot]) + 2;
    }

    // Greek, Cyrillic and CJK in the fonts screens get by size index: the
    // built-in glyphs, and the outline font for the rest.
    // The font manager finds the outline font in the host's base folder.
    TFolderHostValues host((folder + "/").c_str());
    SetHostValues(&host);
    CTrueTypeManager manager;
    auto font = [&](int32_t aIndex) { return manager.FontForSize(aIndex, &fonts[aIndex]); };
    y += 4;
    const int32_t scripts = y;
    y += card.Line(4, y, TwoByte("Ελληνικά: Καλημέρα κόσμε, Αθήνα 12 χλμ"), font(5)) + 1;
    y += card.Line(4, y, TwoByte("Русский: Съешь же ещё этих мягких булок"), font(5)) + 1;
    y += card.Line(4, y, TwoByte("中文：前方五百米右转，进入长安街。"), font(5)) + 6;
    card.Line(480, scripts, TwoByte("北京 上海 广州"), font(9));
    card.Line(480, scripts + 40, TwoByte("台北市 信義路"), font(6));
    canvas.SetColourMap(blueInk);
    y += card.Line(4, y, TwoByte("Blue ink: Čeština příliš žluťoučký kůň, Zażółć gęślą jaźń, Ģērbonis"), font(3)) + 1;
    canvas.ClearColourMap();

    // Layouts, each in its framed box.
    const CSpriteFont* small = &fonts[3];
    const CSpriteFont* caption = &fonts[1];
    int32_t top = y + 16;
    card.Caption(8, top - 13, "word wrap, soft hyphens", caption);
    card.Box(TRect(8, top, 188, top + 80),
             "A hyphen-separated compound-word wraps after hyphens/slashes&ampersands; "
             "Donau\xB1""dampf\xB1""schiff\xB1""fahrts\xB1""gesell\xB1""schaft\xB1""kapit\xE4n.",
             small, KTextWrap);
    card.Caption(200, top - 13, "hanging indent", caption);
    card.Box(TRect(200, top, 380, top + 80),
             "1. First item: a text that goes on over lines|2. Second item, also long enough|"
             "^No indent: this paragraph starts with a caret",
             small, KTextWrap | KTextHangingIndent);
    card.Caption(392, top - 13, "\"...\" cuts", caption);
    card.Box(TRect(392, top, 572, top + 16), "A single line that is too long for its box", small, 0);
    card.Box(TRect(392, top + 22, 572, top + 38), "No dots: drawn whole", small, KTextNoDots);
    card.Box(TRect(392, top + 44, 572, top + 80), "Wrapped text whose last line that fits ends with dots "
             "because more text follows", small, KTextWrap | KTextDotsAtEnd);
    card.Caption(582, top - 13, "vert.", caption);
    card.Box(TRect(584, top, 604, top + 120), "VERTICAL", small, KTextVertical);
    card.Caption(616, top - 13, "alignment", caption);
    card.Box(TRect(616, top, 796, top + 16), "right-aligned", small, KTextAlignRight);
    card.Box(TRect(616, top + 22, 796, top + 38), "centred", small, KTextCentre);
    card.Box(TRect(616, top + 44, 796, top + 80), "centred both ways", small, KTextCentre | KTextMiddle);
    canvas.DrawTextLine(Tptr("Bold text 1234"), 616, top + 86, &fonts[5], KTextBold);
    canvas.DrawTextLine(Tptr("Plain text 1234"), 616, top + 106, &fonts[5], 0);
    canvas.DrawTextLine(Tptr(TwoByte("粗体 bold").c_str()), 808, top, font(7), KTextBold);
    canvas.DrawTextLine(Tptr(TwoByte("细体 plain").c_str()), 808, top + 26, font(7), 0);
    // The letter font: digits in the title font, the word in slot 5.
    canvas.SetLetterFont(&fonts[5]);
    canvas.DrawTextLine(Tptr("12 km"), 808, top + 60, &fonts[12], 0);
    canvas.SetLetterFont(nullptr);
    SetHostValues(nullptr);

    const bool written = WritePng(output, canvas, view);
    delete pack;
    if (!written) {
        std::fprintf(stderr, "textcard: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
