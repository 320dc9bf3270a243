// Road numbers on shields: Monaco's motorway numbers drawn where the region
// asks for shields, and shield words inside map texts. The map is the
// compiled demo map; the region of every point is set through a forwarding
// source, since Monaco itself writes its numbers boxed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RoadShields.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// The A 8 and the A 500 north of the port.
const TPoint KCentre(742400, 4374200);
constexpr int32_t KRegionEurope = 0, KRegionUsa = 2;
// The motorway shields' navy (sprites 22 to 25).
constexpr uint16_t KNavy = (0x00 >> 3) << 11 | (0x33 >> 2) << 5 | (0x99 >> 3);

class RoadShieldLabels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
        ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
        iSource = std::make_unique<rendertest::TForwardingSource>(iSession.MapSource());
    }
    // Every point in aRegion, on shields or not.
    void Region(int32_t aRegion, int32_t aShields) {
        iSource->iPointRegion = aRegion;
        iSource->iPointShields = aShields;
        ASSERT_TRUE(iSession.UseSource(iSource.get(), iError)) << iError;
    }
    std::vector<uint16_t> View(int32_t aScale, int32_t aTilted, int32_t aLabels = 1) {
        TMapViewRequest request;
        request.iCentre = KCentre;
        request.iScale = aScale;
        request.iPerspective = aTilted;
        request.iWidth = 480;
        request.iHeight = 272;
        request.iLabels = aLabels;
        EXPECT_TRUE(iSession.SetView(request));
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        // The shields' own colours: far ones fade in the shaded picture.
        return rendertest::DrawnPicture(iSession);
    }
    static int32_t Count(const std::vector<uint16_t>& aPicture, uint16_t aColour) {
        int32_t n = 0;
        for (uint16_t p : aPicture) n += p == aColour;
        return n;
    }
    CMapRenderSession iSession;
    std::unique_ptr<rendertest::TForwardingSource> iSource;
    std::string iError;
};

// Where the region draws shields, the motorway numbers stand on navy
// shields far out, flat and tilted (close in, the view has other roads'
// numbers on white shields, or none); where it does not, the same numbers
// are boxed text and no shield appears.
TEST_F(RoadShieldLabels, MotorwayNumbersStandOnShields) {
    for (int32_t scale : {4, 16, 64}) {
        for (int32_t tilted : {0, 1}) {
            SCOPED_TRACE(std::to_string(scale) + (tilted ? " tilted" : " flat"));
            Region(KRegionEurope, 0);
            const std::vector<uint16_t> boxed = View(scale, tilted);
            Region(KRegionEurope, 1);
            const std::vector<uint16_t> plain = View(scale, tilted, 0);
            const std::vector<uint16_t> shields = View(scale, tilted);
            EXPECT_EQ(Count(boxed, KNavy), Count(plain, KNavy));
            const int32_t navy = Count(shields, KNavy) - Count(plain, KNavy);
            EXPECT_GE(navy, 0);
            if (scale == 64) {
                EXPECT_GT(navy, 100);
            }
            canvastest::TSurface surface(iSession.Width(), iSession.Height(), 16);
            rendertest::CopyPicture(iSession, surface);
            rastertest::WritePng("monaco_shields_" + std::string(tilted ? "3d_" : "flat_") + std::to_string(scale) +
                                     ".png",
                                 surface);
        }
    }
}

// A map text with a road number holds a shield word: measured wider than
// the plain text by the sprite less the number's own width, and drawn with
// the sprite's colours.
TEST_F(RoadShieldLabels, MapTextsCarryShieldWords) {
    Region(KRegionUsa, 1);
    const std::vector<uint16_t> plain = View(16, 0, 0);
    CMapRenderer& renderer = iSession.Renderer();
    const CSpriteFont& font = *iSession.Font(5);
    Tbuf<64> text("I-95 N, Miami");
    const TTextLayoutSize size = renderer.LayoutWords(text, TRect(0, 0, 400, 40), font, false, 0, 0);
    const int32_t sprite = ShieldSprite(1, Tbuf<8>("95"), Tbuf<8>("N"), 0);
    const CSprite* image = renderer.ShieldSpriteImage(sprite);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(sprite, 2);
    // The shield, half a space, "N", then ", " and "Miami" as words.
    const int32_t expected = image->Width() + font.CharWidth(' ') / 2 + font.StringWidth(Tbuf<4>("N")) +
                             font.StringWidth(Tbuf<8>(", ")) + font.StringWidth(Tbuf<8>("Miami"));
    EXPECT_EQ(size.iWidth, expected + (expected & 1));
    EXPECT_GE(size.iHeight, image->Height());
    renderer.LayoutWords(text, TRect(100, 100, 400, 140), font, true, KIndexBlack, KIndexWhite);
    const std::vector<uint16_t> drawn = rendertest::Picture(iSession);
    EXPECT_GT(Count(drawn, KNavy) - Count(plain, KNavy), image->Width() * image->Height() / 4);
    canvastest::TSurface surface(iSession.Width(), iSession.Height(), 16);
    rendertest::CopyPicture(iSession, surface);
    rastertest::WritePng("monaco_shield_words.png", surface);
    // In a region without the prefix the same text is plain words only.
    Region(KRegionEurope, 0);
    View(16, 0, 0);
    const TTextLayoutSize words = iSession.Renderer().LayoutWords(text, TRect(0, 0, 400, 40), font, false, 0, 0);
    EXPECT_EQ(words.iHeight, (font.Height() + 1 + 1) / 2 * 2);
}

}  // namespace
