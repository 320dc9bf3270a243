// The lane panel drawn with the demo data's lane pictures (main pack group
// 204): its cells (one picture a lane, or arrow parts over a base), the
// dividers, the distance text, its size and its scaling into the target;
// and the panel as a sprite for the status bar. The panel's picture is
// left as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "guidance/lanes/LaneInfoController.h"
#include "guidance/lanes/LaneInfoRenderer.h"
#include "tests/guidance/LaneTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace lane_panel_test {

namespace {

using test::TLaneTestHost;

struct TLane {
    uint32_t iArrows, iRecommended;
    int32_t iDivider;
};

std::vector<TLaneInfo> Table(const std::vector<TLane>& aLanes) {
    std::vector<TLaneInfo> table(aLanes.size());
    for (size_t i = 0; i < aLanes.size(); ++i) {
        CLaneInfoController::ClearLane(table[i]);
        table[i].iDirection = 0;
        table[i].iArrows = aLanes[i].iArrows;
        table[i].iRecommended = aLanes[i].iRecommended;
        table[i].iDivider = i + 1 < aLanes.size() ? aLanes[i].iDivider : -1;
    }
    return table;
}

const CSprite* Picture(TLaneTestHost& aHost, int32_t aItem) { return aHost.MainImage(KLaneImageGroup, aItem); }

TEST(LanePanel, SingleArrowsCompositeCellsAndUTurns) {
    TLaneTestHost host;
    CLaneInfoRenderer panel(host);
    const int32_t straight = Picture(host, 39)->Width(), base = Picture(host, 18)->Width();
    // Single-arrow lanes: each its own picture.
    std::vector<TLaneInfo> t = Table({{1, 0, 0}, {4, 4, 0}, {64, 0, 0}});
    TPoint size = panel.SetUp(t.data(), 3, 10, 0);
    EXPECT_EQ(panel.CellCount(), 3);
    for (int32_t c = 0; c < 3; ++c) EXPECT_FALSE(panel.Cell(c).iComposite) << c;
    // Three cells without divider pictures: their widths and 5 pixels
    // after each but the last; no text below 15 m.
    EXPECT_FALSE(panel.HasText());
    EXPECT_EQ(size.x, (panel.Cell(0).iWidth + panel.Cell(1).iWidth + panel.Cell(2).iWidth + 10 + 7) / 8 * 8);
    // One lane of two arrows: every lane but a U-turn becomes composite.
    t = Table({{1, 0, 0}, {1 | 4, 4, 0}, {256, 0, 0}});
    panel.SetUp(t.data(), 3, 10, 0);
    EXPECT_TRUE(panel.Cell(0).iComposite);
    EXPECT_TRUE(panel.Cell(0).iArrows & CLaneRenderer::KConvertedToComposite);
    EXPECT_TRUE(panel.Cell(1).iComposite);
    EXPECT_FALSE(panel.Cell(2).iComposite) << "a U-turn keeps its picture";
    // Margins: straight and right reach 22 left and 7 right of the cell.
    EXPECT_EQ(panel.Cell(1).iLeftMargin, 22);
    EXPECT_EQ(panel.Cell(1).iRightMargin, 7);
    EXPECT_EQ(panel.Cell(1).iWidth, base - 29);
    // A U-turn beside straight on: alone when it is the way, else dropped.
    t = Table({{256 | 1, 1, 0}});
    panel.SetUp(t.data(), 1, 10, 0);
    EXPECT_EQ(panel.Cell(0).iArrows, 1u);
    EXPECT_EQ(panel.Cell(0).iWidth, straight);
    t = Table({{256 | 1, 256, 0}});
    panel.SetUp(t.data(), 1, 10, 0);
    EXPECT_EQ(panel.Cell(0).iArrows, 256u);
    EXPECT_EQ(panel.Cell(0).iRecommended, 256u);
}

TEST(LanePanel, DividersTextAndWidth) {
    TLaneTestHost host;
    CLaneInfoRenderer panel(host);
    // Dividers of kind 2 are picture 5: its width and 13.
    std::vector<TLaneInfo> t = Table({{1, 1, 2}, {1, 1, 2}, {1, 1, 0}});
    TPoint size = panel.SetUp(t.data(), 3, 14, 0);
    EXPECT_EQ(panel.Cell(0).iDividerWidth, Picture(host, 5)->Width() + 13);
    EXPECT_EQ(size.y, std::max(Picture(host, 38)->Height(), CLaneInfoRenderer::KDividerHeight));
    EXPECT_FALSE(panel.HasText()) << "14 m: no text";
    TPoint withText = panel.SetUp(t.data(), 3, 15, 0);
    EXPECT_TRUE(panel.HasText()) << "from 15 m on";
    EXPECT_GT(withText.x, size.x);
    EXPECT_EQ(withText.x % 8, 0);
    EXPECT_TRUE(panel.ValueText().Length() > 0);
    Tbuf<16> value, unit;
    value.Copy(panel.ValueText());
    unit.Copy(panel.UnitText());
    EXPECT_STREQ(value.PtrZ(), "15");
    EXPECT_STREQ(unit.PtrZ(), "m");
    // Near the manoeuvre the text goes, and its room.
    host.iNear = 1;
    EXPECT_EQ(panel.SetUp(t.data(), 3, 300, 0).x, size.x);
}

TEST(LanePanel, ScaledIntoTheTarget) {
    struct TCase {
        int32_t iTargetHeight, iTargetWidth, iPanelWidth, iPanelHeight, iWidth, iHeight;
    } cases[] = {
        {100, 800, 120, 60, 200, 100},  // 100/60
        {70, 800, 120, 60, 120, 60},    // 10 more pixels: kept
        {74, 800, 120, 60, 120, 60},    // 14 more: kept
        {75, 800, 120, 60, 150, 75},    // 15 more: grown
        {100, 150, 120, 60, 100, 50},   // narrowed: the growth less the width's excess
        {40, 800, 120, 60, 80, 40},     // a lower target shrinks it
    };
    for (const TCase& c : cases) {
        const TPoint scaled = CLaneInfoRenderer::ScaledSize(TPoint(c.iPanelWidth, c.iPanelHeight),
                                                            TRect(0, 0, c.iTargetWidth, c.iTargetHeight));
        EXPECT_EQ(scaled.x, c.iWidth) << c.iTargetHeight << "x" << c.iTargetWidth;
        EXPECT_EQ(scaled.y, c.iHeight) << c.iTargetHeight << "x" << c.iTargetWidth;
    }
}

// The dark background of the driving view's panel: a palette index.
constexpr uint8_t KBackground = 215;

TEST(LanePanel, DrawnIntoTheDrivingView) {
    TLaneTestHost host;
    host.iScreen = TPoint(480, 272);
    CLaneInfoRenderer panel(host);
    // Four lanes: left, straight, straight or right (the way: right), right;
    // lane lines (1) and a solid line (2) before the last.
    const std::vector<TLaneInfo> t = Table({{64, 0, 1}, {1, 0, 1}, {1 | 4, 4, 2}, {4, 4, 0}});
    const TPoint size = panel.SetUp(t.data(), 4, 300, 0);
    EXPECT_EQ(size.x % 8, 0);
    CCanvas canvas(&host.iPalette);
    ASSERT_TRUE(canvas.Create(TPoint(480, 272), 16));
    canvas.FillRectRgb(TRect(0, 0, 480, 272), 0x6688AA, 0);
    uint8_t background = KBackground;
    // Preferred rectangle 120 pixels high: the panel grows by 120/60.
    const TRect preferred(0, 0, 480, 120), second(0, 0, 240, 120), third(0, 0, 480, 120);
    panel.DrawLanePanel(t.data(), 4, canvas, preferred, second, third, &background, 300, 0);
    // Under it, filled into the second rectangle (the panel is wider than
    // the preferred one of 100 pixels), at the height of the third.
    panel.DrawLanePanel(t.data(), 4, canvas, TRect(0, 140, 100, 200), TRect(0, 140, 400, 200), TRect(0, 140, 480, 200),
                        &background, 300, 0);
    const std::string path = test::WritePicture(canvas, "lane-panel.png", 2);
    RecordProperty("picture", path);
    // The recommended arrows are green, the others grey; the panel's
    // background under the second drawing is the index's colour.
    int32_t green = 0, grey = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 480; ++x) {
            const uint16_t p = reinterpret_cast<const uint16_t*>(canvas.Pixels())[y * 480 + x];
            const int32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            if (g > 180 && r < 100 && b < 100) ++green;
            if (r > 120 && r < 160 && g > 120 && g < 160 && b > 120 && b < 160) ++grey;
        }
    EXPECT_GT(green, 200);
    EXPECT_GT(grey, 200);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(canvas.Pixels())[150 * 480 + 2], Rgb565(KBackground));
}

TEST(LanePanel, AsTheStatusBarsSprite) {
    TLaneTestHost host;
    CLaneInfoRenderer panel(host);
    const std::vector<TLaneInfo> t = Table({{64, 64, 1}, {1, 0, 1}, {4, 0, 0}});
    CCanvas canvas(&host.iPalette);
    ASSERT_TRUE(canvas.Create(TPoint(320, 240), 16));
    const TPoint natural = panel.SetUp(t.data(), 3, 120, 0);
    CSprite* sprite = panel.CreateLanePanelSprite(t.data(), 3, canvas, TPoint(1000, 1000), 0x203040, 120, 0);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Width(), natural.x);
    EXPECT_EQ(sprite->Pixel16(0, 0), uint16_t(((0x20 >> 3) << 11) | ((0x30 >> 2) << 5) | (0x40 >> 3)))
        << "the background exactly as asked";
    CSprite::Free(sprite);
    // Too high for the bar: scaled down to its height, proportions kept.
    sprite = panel.CreateLanePanelSprite(t.data(), 3, canvas, TPoint(1000, 30), 0x203040, 120, 0);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Height(), 30);
    EXPECT_NEAR(sprite->Width(), natural.x * 30 / natural.y, 8);
    CSprite::Free(sprite);
}

} // namespace

}  // namespace lane_panel_test
