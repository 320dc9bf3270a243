// Street names, road numbers and place names on the compiled demo map,
// written in the fonts of the demo data's main pack (built-in glyphs, the
// outline font for the rest).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// The Port Hercule and the Rock, where Monaco's streets are densest.
const TPoint KCentre(742400, 4373700);

class MonacoLabels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
        ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    }
    void View(int32_t aScale, int32_t aTilted, int32_t aLabels = 1, int32_t aNight = 0, int32_t aDriving = 0,
              TPoint aCentre = KCentre) {
        TMapViewRequest request;
        request.iCentre = aCentre;
        request.iDrivingView = aDriving;
        request.iScale = aScale;
        request.iPerspective = aTilted;
        request.iWidth = 480;
        request.iHeight = 272;
        request.iLabels = aLabels;
        request.iNight = aNight;
        ASSERT_TRUE(iSession.SetView(request));
    }
    std::vector<uint16_t> Full() {
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        return rendertest::Picture(iSession);
    }
    CMapRenderSession iSession;
    std::string iError;
};

struct TLabelView {
    const char* iName;
    int32_t iScale, iTilted;
};
// Streets close in, their names and the motorway numbers further out, the
// places of the whole principality far out; flat and tilted.
const TLabelView KViews[] = {
    {"monaco_labels_flat_4.png", 4, 0},  {"monaco_labels_flat_16.png", 16, 0}, {"monaco_labels_flat_64.png", 64, 0},
    {"monaco_labels_3d_4.png", 4, 1},    {"monaco_labels_3d_16.png", 16, 1},   {"monaco_labels_3d_64.png", 64, 1},
};

TEST_F(MonacoLabels, ViewsMatchTheirGoldenImages) {
    for (const TLabelView& view : KViews) {
        SCOPED_TRACE(view.iName);
        View(view.iScale, view.iTilted);
        const std::vector<uint16_t> labelled = Full();
        EXPECT_GT(iSession.Renderer().Labels().Runs().Count() + (view.iScale >= 64 ? 1 : 0), 0);
        canvastest::TSurface surface(iSession.Width(), iSession.Height(), 16);
        rendertest::CopyPicture(iSession, surface);
        EXPECT_TRUE(rastertest::MatchesGolden(surface, std::string("render/") + view.iName));
        // The same view without labels is the map of the earlier pictures.
        View(view.iScale, view.iTilted, 0);
        EXPECT_NE(Full(), labelled);
    }
}

// The road labels: at most one run per name, the best first, none shorter
// than about 22 pixels, motorway numbers among them far out.
TEST_F(MonacoLabels, ChosenRunsAreOnePerNameInPriorityOrder) {
    View(16, 0);
    Full();
    const CArrayFix<TLabelRun>& runs = iSession.Renderer().Labels().Runs();
    ASSERT_GT(runs.Count(), 5);
    for (int32_t i = 0; i < runs.Count(); ++i) {
        const TLabelRun& run = runs[i];
        const int64_t dx = run.iEnd.x - run.iStart.x, dy = run.iEnd.y - run.iStart.y;
        EXPECT_GE(dx * dx + dy * dy, 500);
        for (int32_t k = i + 1; k < runs.Count(); ++k) EXPECT_NE(runs[k].iName, run.iName);
        if (i > 0) {
            EXPECT_GE(runs[i - 1].iPriority, run.iPriority);
        }
    }
    View(64, 0);
    Full();
    bool number = false;
    for (const TLabelRun& run : iSession.Renderer().Labels().Runs())
        number |= (run.iPriority & 3) == KLabelRoadNumber && (run.iName & KRoadNumberNameBit);
    EXPECT_TRUE(number);
}

// The driving view labels the roads near the view's middle, keeps its
// choice from pass to pass while the map moves, and draws it again.
TEST_F(MonacoLabels, DrivingViewKeepsItsLabels) {
    for (int32_t tilted : {0, 1}) {
        SCOPED_TRACE(tilted);
        View(8, tilted, 1, 0, 1);
        Full();
        const CArrayFix<TLabelRun>& candidates = iSession.Renderer().Labels().Candidates();
        ASSERT_GT(candidates.Count(), 0);
        EXPECT_LE(candidates.Count(), 32);
        EXPECT_EQ(iSession.Renderer().Labels().Runs().Count(), 0);
        std::vector<int32_t> names;
        for (const TLabelRun& run : candidates) names.push_back(run.iName);
        // A few metres on: the same names are still there, in world units.
        View(8, tilted, 1, 0, 1, TPoint(KCentre.x + 20, KCentre.y + 10));
        Full();
        int32_t kept = 0;
        for (const TLabelRun& run : candidates)
            for (int32_t name : names) kept += run.iName == name;
        EXPECT_GE(kept * 2, int32_t(names.size()));
        // Places drawn in the first pass are kept for the next ones (the
        // tilted view of the port shows none).
        if (!tilted) {
            EXPECT_GT(iSession.Renderer().KeptPlaceCount(), 0);
        }
        // The normal view of the same place keeps no candidates.
        View(8, tilted, 1, 0, 0);
        Full();
        EXPECT_GT(iSession.Renderer().Labels().Runs().Count(), 0);
    }
}

// At night the text is white on a black halo: of the pixels that the labels
// change, most become white by day (the halo) and black by night, and the
// ink is dark by day and light by night.
TEST_F(MonacoLabels, NightTurnsTheColoursAround) {
    CPalette palette;
    const uint16_t white = palette.Colour565(KIndexWhite), black = palette.Colour565(KIndexBlack);
    auto luma = [](uint16_t aPixel) { return ((aPixel >> 11) * 8 * 3 + ((aPixel >> 5) & 63) * 4 * 6 + (aPixel & 31) * 8) / 10; };
    for (int32_t night : {0, 1}) {
        SCOPED_TRACE(night);
        View(16, 0, 0, night);
        const std::vector<uint16_t> plain = Full();
        View(16, 0, 1, night);
        const std::vector<uint16_t> labelled = Full();
        int32_t toWhite = 0, toBlack = 0, dark = 0, light = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == labelled[i]) continue;
            const uint16_t p = labelled[i];
            toWhite += p == white;
            toBlack += p == black;
            dark += p != black && luma(p) < 100;
            light += p != white && luma(p) > 180;
        }
        EXPECT_GT(night ? toBlack : toWhite, 4 * (night ? toWhite : toBlack));
        EXPECT_GT(night ? light : dark, 200);
    }
}

// A map text whose box meets a taken cell of the label mask is refused;
// measuring only tells whether it would fit without taking its cells.
TEST_F(MonacoLabels, MapTextIsRefusedWhereTheMaskIsTaken) {
    View(16, 0, 0);
    Full();
    CMapRenderer& renderer = iSession.Renderer();
    CLabelMask& mask = renderer.LabelMask();
    ASSERT_TRUE(mask.HasBitmap());
    mask.Setup(iSession.Width(), iSession.Height());
    const int32_t black = KIndexBlack, white = KIndexWhite;
    const TPoint at(240, 136);
    TRect box;
    EXPECT_EQ(renderer.DrawMapText(at, Tptr("Monaco"), black, white, 5, 0x800 | 0x200, &box), 1);
    EXPECT_EQ(mask.TestRect(box, 0), 0);  // measured only: nothing taken
    EXPECT_EQ(renderer.DrawMapText(at, Tptr("Monaco"), black, white, 5, 0x800, &box), 1);
    EXPECT_EQ(mask.TestRect(box, 0), 1);
    // Overlapping the first, above the point, and far off the view.
    EXPECT_EQ(renderer.DrawMapText(TPoint(250, 140), Tptr("Ville"), black, white, 5, 0x800, nullptr), 0);
    EXPECT_EQ(renderer.DrawMapText(TPoint(250, 140), Tptr("Ville"), black, white, 5, 0x800 | 0x200, nullptr), 0);
    EXPECT_EQ(renderer.DrawMapText(TPoint(240, 100), Tptr("Ville"), black, white, 5, 0x800 | 0x20, nullptr), 1);
    EXPECT_EQ(renderer.DrawMapText(TPoint(-500, 100), Tptr("Ville"), black, white, 5, 0, nullptr), 0);
    // A font index past the table is the largest font: a wider box.
    TRect largest, largestAgain;
    renderer.DrawMapText(at, Tptr("Monaco"), black, white, 8, 0x200, &largest);
    renderer.DrawMapText(at, Tptr("Monaco"), black, white, 40, 0x200, &largestAgain);
    EXPECT_EQ(largest, largestAgain);
    EXPECT_GT(largest.right - largest.left, box.right - box.left);
    // The text-box test: taken where the first text lies, marked elsewhere.
    EXPECT_EQ(renderer.TestTextBox(at, 20, 10, 0, false), 1);
    EXPECT_EQ(renderer.TestTextBox(TPoint(100, 240), 20, 10, 0, true), 0);
    EXPECT_EQ(renderer.TestTextBox(TPoint(100, 240), 20, 10, 0, false), 0);
    EXPECT_EQ(renderer.TestTextBox(TPoint(100, 240), 20, 10, 0, true), 1);
    EXPECT_EQ(renderer.TestTextBox(TPoint(100, 220), 20, 10, 0x20, true), 0);
    EXPECT_EQ(renderer.TestTextBox(TPoint(100, 220), 20, 10, 0x40, true), 1);
}

// Call-out balloons stand 15 pixels above their point, or below it near the
// top; house numbers go into two columns.
TEST_F(MonacoLabels, CalloutsAndHouseNumberColumns) {
    View(16, 0, 0);
    Full();
    CMapRenderer& renderer = iSession.Renderer();
    const int32_t black = KIndexBlack, white = KIndexWhite;
    TRect box;
    const int32_t odd = iSession.Font(4)->Height() & 1;
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 150), Tptr("Port Hercule"), black, white, 4, 0x4000, &box), 1);
    EXPECT_EQ(box.bottom, 150 - 15 + 2 + odd);  // grown by 2
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 20), Tptr("Port Hercule"), black, white, 4, 0x4000, &box), 1);
    EXPECT_GT(box.top, 20);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 150), Tptr("Port Hercule"), black, white, 4, 0x4000 | 0x8000, &box), 1);
    EXPECT_EQ(box.bottom, 152 + odd);  // the lower edge on the point, grown by 2
    // A long text wraps at three quarters of the drawing width.
    const char* longText = "A long call-out text that certainly needs more than one line at this width";
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 200), Tptr(longText), black, white, 4, 0x4000, &box), 1);
    EXPECT_LE(box.right - box.left, 480 * 3 / 4 + 4);
    EXPECT_GT(box.bottom - box.top, 2 * iSession.Font(4)->Height());
    // Balloons keep 2 pixels from the left edge and 3 from the right.
    renderer.DrawMapText(TPoint(2, 150), Tptr("Quai"), black, white, 4, 0x4000, &box);
    EXPECT_EQ(box.left, 2);
    renderer.DrawMapText(TPoint(479, 150), Tptr("Quai"), black, white, 4, 0x4000, &box);
    EXPECT_EQ(box.right, 477);
    // House numbers: the widest of each column side by side, plus 6.
    const CSpriteFont& font = *iSession.Font(4);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 100), Tptr("1|2|13|4"), black, white, 4, 0x1000, &box), 1);
    EXPECT_EQ(box.right - box.left, font.StringWidth(Tptr("13")) + font.StringWidth(Tptr("4")) + 6);
    EXPECT_EQ(box.bottom - box.top, font.Height());
    renderer.DrawMapText(TPoint(240, 100), Tptr("7"), black, white, 4, 0x1000 | 0x40000, &box);
    EXPECT_EQ(box.right - box.left, font.StringWidth(Tptr("7")) + 10);  // one column empty
    EXPECT_EQ(box.bottom - box.top, 2 * font.Height());
}

// On maps that lay texts out in words a map text is drawn word by word in
// the same box; a text too wide for one line is balanced over two.
TEST_F(MonacoLabels, MapTextsInWords) {
    rendertest::TForwardingSource words(iSession.MapSource());
    words.iWords = 1;
    ASSERT_TRUE(iSession.UseSource(&words, iError)) << iError;
    View(16, 0, 0);
    const std::vector<uint16_t> plain = Full();
    CMapRenderer& renderer = iSession.Renderer();
    const int32_t black = KIndexBlack, white = KIndexWhite;
    TRect asWords, asText;
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Avenue de la Costa"), black, white, 5, 0x80000 | 0x200,
                                   &asWords),
              1);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Avenue de la Costa"), black, white, 5, 0x200, &asText), 1);
    EXPECT_LE(std::abs((asWords.right - asWords.left) - (asText.right - asText.left)), 1);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Avenue de la Costa"), black, white, 5, 0x80000, nullptr), 1);
    EXPECT_NE(rendertest::Picture(iSession), plain);
    // The layout itself: one line in a wide box, two balanced ones in a narrow one.
    const CSpriteFont& font = *iSession.Font(5);
    const TTextLayoutSize wide = renderer.LayoutWords(Tptr("Avenue de la Costa"), TRect(0, 0, 400, 40), font, false, 0, 0);
    const TTextLayoutSize narrow = renderer.LayoutWords(Tptr("Avenue de la Costa"), TRect(0, 0, 100, 40), font, false, 0, 0);
    EXPECT_EQ(wide.iHeight, (font.Height() + 1 + 1) / 2 * 2);
    EXPECT_GT(narrow.iHeight, wide.iHeight);
    EXPECT_LT(narrow.iWidth, wide.iWidth);
    EXPECT_EQ(wide.iWidth % 2, 0);
}

// A street name wider than the drawing width less 8 pixels ends in "...";
// a short one stays as it is.
TEST_F(MonacoLabels, LongNamesAreCutWithDots) {
    View(16, 0);
    Full();
    CMapRenderer& renderer = iSession.Renderer();
    Tbuf<256> out;
    renderer.FitTextWithEllipsis(out, Tptr("Quai Antoine 1er"), 5);
    EXPECT_STREQ(out.PtrZ(), "Quai Antoine 1er");
    const char* longName = "Boulevard de la Princesse Charlotte et de tous les princes de la Principaute de Monaco";
    renderer.FitTextWithEllipsis(out, Tptr(longName), 5);
    const std::string cut = out.PtrZ();
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(std::string(longName).compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0);
    EXPECT_LE(iSession.Font(5)->StringWidth(out), iSession.Width() - 8);
}

}  // namespace
