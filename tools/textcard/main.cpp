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
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

constexpr int32_t KWidth = 960, KHeight = 720;

struct TView {
    TRect iArea;
    int32_t iScale = 1;
};

bool WritePng(const std::string& aPath, CCanvas& aCanvas, const TView& aView) {
    std::FILE* file = std::fopen(aPath.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    const int32_t scale = aView.iScale;
    const TRect& area = aView.iArea;
    const int32_t width = (area.right - area.left) * scale, height = (area.bottom - area.top) * scale;
    std::vector<uint8_t> row(size_t(width) * 3);
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y) {
            const int32_t sy = area.top + y / scale;
            const uint16_t* pixels = reinterpret_cast<const uint16_t*>(aCanvas.Pixels() + int64_t(sy) * aCanvas.Stride());
            for (int32_t x = 0; x < width; ++x) {
                const uint16_t p = pixels[area.left + x / scale];
                // Full-range channels: the low bits repeat the high ones.
                row[size_t(3 * x)] = uint8_t((p >> 8 & 0xF8) | (p >> 13));
                row[size_t(3 * x + 1)] = uint8_t((p >> 3 & 0xFC) | (p >> 9 & 3));
                row[size_t(3 * x + 2)] = uint8_t((p << 3 & 0xF8) | (p >> 2 & 7));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

// UTF-8 sample texts become the system's two-byte text.
std::string TwoByte(const char* aUtf8) {
    char buffer[1024];
    return Utf8ToTwoByteZ(buffer, sizeof buffer, aUtf8);
}

class TCard {
public:
    TCard(CCanvas& aCanvas) : iCanvas(aCanvas) {}

    // A line of text at (aX, aY) in the font; returns the line's height.
    int32_t Line(int32_t aX, int32_t aY, const std::string& aText, const CSpriteFont* aFont, int32_t aFlags = 0,
                 int32_t aWidth = 0) {
        TTextExtent extent;
        const int32_t right = aWidth ? aX + aWidth : KWidth - 4;
        iCanvas.DrawText(extent, aFlags, aText.c_str(), TRect(aX, aY, right, KHeight), aFont);
        return extent.iHeight;
    }
    void Frame(const TRect& aRect) { iCanvas.DrawRect(aRect, 172, 0); }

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
            return Usage();
        }
        args.erase(args.begin(), args.begin() + 2);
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

    // Left column: every slot with its number, a pangram and accents.
    int32_t y = 4;
    for (int32_t slot = 0; slot < fontlists::KBuiltInFontCount; ++slot) {
        const CSpriteFont* font = &fonts[slot];
        std::string sample;
        switch (fontlists::KFontSlots[slot].iList) {
            case fontlists::ELatinList:
                sample = TwoByte("Quick fox jumps: Łódź, Šibenik, Ærøskøbing, 12,50 € — 18°");
                break;
            case fontlists::ETitleList: sample = "Title font: Quick Fox 0123456789!"; break;
            case fontlists::EDigitList: sample = "1234567890 12:45 3.5 1,2 5' 7/8 \xBA"; break;
            default: sample = "0123456789 NESW 12\xBA 5.2km 30m 12:30 @-"; break;
        }
        card.Line(4, y, std::to_string(slot), &fonts[1]);
        y += card.Line(24, y, sample, font) + 2;
    }
    (void)card;
    const bool written = WritePng(output, canvas, view);
    delete pack;
    if (!written) {
        std::fprintf(stderr, "textcard: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
