// Text on the 480x272 16-bit screen: ten lines laid out and drawn in the
// built-in font of size index 5 (what that screen uses for messages and
// lists), as single lines and as one wrapped paragraph, the layout alone,
// and ten lines of Chinese from the outline font (glyphs cached after the
// first pass).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/fonts/TrueTypeFont.h"

namespace {

// Times canvas text output by repeating DrawText over fixed strings. The benchmarks share one
// scene, made on first use, which owns the palette, canvas, resource pack and fonts, so loading
// stays outside the timed loops. Separate lines go through DrawTenLines, which takes its strings
// and font from the caller; the paragraph goes through a single wrapping DrawText call, drawn or
// only measured. Rates count lines rather than passes, so the benchmarks can be compared with one
// another.
constexpr int32_t KWidth = 480, KHeight = 272;

const char* const KLines[10] = {
    "Recent destinations",          "Rue Grimaldi 12, Monaco",         "Boulevard Albert 1er",
    "Avenue de la Costa, Monte Carlo", "Turn right in 300 m onto Avenue Princesse Grace",
    "Fuel prices near you: 1,89 \x80", "Arrival 14:35, 12.4 km to go", "Traffic: 3 min delay on the A8",
    "Settings - Voice - Language",  "Plan a route to a point of interest near the destination",
};

// The wording and the box width together decide how many lines this wraps to, and the wrapped
// benchmark reports an error unless there are ten. The space after \x80 also ends the escape: a
// hex digit directly behind it would be read as part of the character code.
const char* KParagraph =
    "In 300 metres turn right onto the Boulevard du Larvotto, then keep left at the roundabout and take "
    "the second exit towards the harbour. Traffic is light on the rest of the route; the estimated time "
    "of arrival is 14:35. A fuel station with prices from 1,89 \x80 lies 2 km ahead on the right-hand side. "
    "Speed cameras are reported on the Avenue Princesse Grace and in the tunnel below the casino gardens; "
    "the tunnel is closed to lorries between 22:00 and 06:00, so a diversion applies at night.";

// The demo data's main pack with the built-in fonts, and a canvas.
class TTextScene {
public:
    // iPalette is declared before iCanvas, so it is already constructed when its address is passed
    // on here, and it is destroyed after the canvas.
    TTextScene() : iCanvas(&iPalette) {
        Tbuf<512> path;
        path.CopyZ(NAV_DEMO_DATA_DIR "data.chk");
        // A failure inside NewL comes back from Trap as a nonzero code, and a null pack counts as
        // a failure too. The process then ends, since the fonts are loaded from this pack.
        if (Trap([&] { iPack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) != 0 || !iPack) {
            std::fprintf(stderr, "graphics_bench: cannot open %s\n", NAV_DEMO_DATA_DIR "data.chk");
            std::exit(1);
        }
        LoadResourceFonts(*iPack, iFonts, fontlists::KFontSlotCount);
        iCanvas.Create(TPoint(KWidth, KHeight), 16);
        path.CopyZ(NAV_DEMO_DATA_DIR "chinese3.ttf");
        iChinese = CSpriteTrueTypeFont::New(path, 40);
        // A null outline font is tolerated: the Latin benchmarks still run and the Chinese one
        // skips itself.
        if (iChinese) {
            iChinese->SetFallback(&iFonts[5]);
            iChinese->SetHeight(19);
        }
    }
    ~TTextScene() {
        // The outline font was given the address of iFonts[5]. Members are destroyed only after
        // this body, so the array still exists at this point.
        delete iChinese;
        delete iPack;
    }
    CCanvas& Canvas() { return iCanvas; }
    const CSpriteFont* Font() const { return &iFonts[5]; }
    const CSpriteFont* Chinese() const { return iChinese; }

private:
    CPalette iPalette;
    CCanvas iCanvas;
    CResourceHandler* iPack = nullptr;
    CResourcebasedFont iFonts[fontlists::KFontSlotCount];
    CSpriteTrueTypeFont* iChinese = nullptr;
};

TTextScene& Scene() {
    // Constructed on the first call, which each benchmark makes before its timed loop starts.
    static TTextScene scene;
    return scene;
}

// aLines must hold at least ten strings. Nothing clears the canvas between passes, so each pass
// draws over the last and no clearing time is counted.
void DrawTenLines(benchmark::State& aState, const char* const* aLines, const CSpriteFont* aFont) {
    CCanvas& canvas = Scene().Canvas();
    TTextExtent extent;
    for (auto _ : aState) {
        for (int32_t i = 0; i < 10; ++i) {
            // Rows are 26 pixels apart and 24 high, leaving a gap of 2. The last one (i = 9) spans
            // 240 to 264, inside the height of 272.
            const TRect box(8, 6 + i * 26, KWidth - 8, 6 + i * 26 + 24);
            canvas.DrawText(extent, KTextMiddle, aLines[i], box, aFont);
        }
        benchmark::DoNotOptimize(extent);
    }
    aState.SetItemsProcessed(aState.iterations() * 10);
}

void BM_TextTenSingleLines(benchmark::State& aState) { DrawTenLines(aState, KLines, Scene().Font()); }

void BM_TextWrappedParagraphOfTenLines(benchmark::State& aState) {
    CCanvas& canvas = Scene().Canvas();
    TTextExtent extent;
    for (auto _ : aState) {
        canvas.DrawText(extent, KTextWrap, KParagraph, TRect(8, 8, KWidth - 8, KHeight - 8), Scene().Font());
        benchmark::DoNotOptimize(extent);
    }
    // The extent is the one left by the last pass. The check keeps the benchmark's name true if
    // the text, font or box changes.
    if (extent.iLineCount != 10) aState.SkipWithError("the paragraph is not ten lines");
    aState.SetItemsProcessed(aState.iterations() * extent.iLineCount);
}

void BM_TextLayoutOfTenLinesOnly(benchmark::State& aState) {
    CCanvas& canvas = Scene().Canvas();
    TTextExtent extent;
    for (auto _ : aState) {
        // Same text, flags, box and font as the wrapped benchmark apart from the measuring flag,
        // so the difference between the two times is roughly the cost of drawing the glyphs.
        canvas.DrawText(extent, KTextWrap | KTextMeasureOnly, KParagraph, TRect(8, 8, KWidth - 8, KHeight - 8),
                        Scene().Font());
        benchmark::DoNotOptimize(extent);
    }
    aState.SetItemsProcessed(aState.iterations() * extent.iLineCount);
}

void BM_TextTenLinesOfChinese(benchmark::State& aState) {
    if (!Scene().Chinese()) {
        aState.SkipWithError("no outline font chinese3.ttf in the demo data");
        return;
    }
    static std::string lines[10];
    static const char* pointers[10];
    const char* utf8[10] = {"前方五百米右转", "进入长安街",     "目的地：天安门广场", "剩余距离十二公里", "预计到达时间十四点",
                            "交通：轻度拥堵",   "加油站：一点八九元", "请保持左侧车道",   "设置 语音 语言",     "附近的兴趣点"};
    for (int32_t i = 0; i < 10; ++i) {
        char buffer[256];
        lines[i] = Utf8ToTwoByteZ(buffer, sizeof buffer, utf8[i]);
        // Taken only after the assignment above, because assigning to a string may move its
        // characters. The library can call this function several times, and each call refreshes
        // both arrays.
        pointers[i] = lines[i].c_str();
    }
    DrawTenLines(aState, pointers, Scene().Chinese());
}

BENCHMARK(BM_TextTenSingleLines);
BENCHMARK(BM_TextWrappedParagraphOfTenLines);
BENCHMARK(BM_TextLayoutOfTenLinesOnly);
BENCHMARK(BM_TextTenLinesOfChinese);

} // namespace
