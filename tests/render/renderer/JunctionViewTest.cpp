// The junction view: the schematic pictures of the simple junction kinds at
// full size and reduced, flat and in perspective, compared with reviewed
// golden images; the choice of the schematic type; the road widths; the
// real roads around a manoeuvre on the demo map, and the cache that only
// reduces again.
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/Data.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/JunctionView.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"
#include "tools/maprender/NodeChainRoute.h"

namespace {

// Reads the canvas as 16-bit pixels, so it must have been created with 16 bits. The stride is
// applied before the cast because rows may be longer than the width; the 64-bit product keeps the
// offset from overflowing. The surface needs at least the canvas's width and height.
void CopyCanvas(CCanvas& aCanvas, canvastest::TSurface& aOut) {
    for (int32_t y = 0; y < aCanvas.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(aCanvas.Pixels() + int64_t(y) * aCanvas.Stride());
        for (int32_t x = 0; x < aCanvas.Width(); ++x) aOut.Set(x, y, row[x]);
    }
}

// Writes only the visible width of each row and leaves any padding up to the stride alone. The
// callers run it before drawing, so that pixels the view leaves untouched keep a known colour.
void Fill(CCanvas& aCanvas, uint16_t aColour) {
    for (int32_t y = 0; y < aCanvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(aCanvas.Pixels() + int64_t(y) * aCanvas.Stride());
        std::fill(row, row + aCanvas.Width(), aColour);
    }
}

TEST(JunctionView, SchematicTypeOfAManoeuvre) {
    struct TCase {
        int32_t iKind, iSecond, iBranching, iForm, iForm5, iLeft;
        int32_t iType, iMirror;
    };
    // Each row gives the six inputs, then the expected type and mirror. Kind 7 shows the effect of
    // left-hand traffic: type 0 both times, but mirror 0 becomes 1. Form 5 moves kind 3 from type
    // 0 to type 2. Kind 15 continuing on form 5 takes its type from the second kind: 7 and 53 give
    // 4, 3 gives 5. Without branching, the kinds with a picture here give 6 or 7. Type -1 means
    // that there is no schematic picture.
    const TCase cases[] = {
        {3, 0, 1, 0, 0, 0, 0, 1},  {7, 0, 1, 0, 0, 0, 0, 0},  {7, 0, 1, 0, 0, 1, 0, 1},   {3, 0, 1, 5, 0, 0, 2, 1},
        {54, 0, 1, 5, 0, 1, 2, 1}, {14, 0, 1, 0, 0, 0, 1, 0}, {14, 0, 1, 0, 0, 1, 1, 1},  {15, 0, 1, 0, 0, 1, 1, 0},
        {16, 0, 1, 0, 0, 0, 1, 1}, {15, 7, 1, 0, 1, 0, 4, 0}, {15, 53, 1, 0, 1, 1, 4, 0}, {15, 3, 1, 0, 1, 0, 5, 0},
        {3, 0, 0, 0, 0, 0, 7, 0},  {54, 0, 0, 0, 0, 0, 6, 0}, {14, 0, 0, 0, 0, 1, 6, 0},  {17, 0, 0, 0, 0, 0, 7, 0},
        {50, 0, 1, 0, 0, 0, -1, 0}, {22, 0, 0, 0, 0, 0, -1, 0},
    };
    for (const TCase& c : cases) {
        // Kind and second kind in one number: 15 followed by 53 is traced as 15053. Rows differing
        // only in the other inputs share a number, as the two for kind 7 do.
        SCOPED_TRACE(c.iKind * 1000 + c.iSecond);
        TJunctionShape shape;
        shape.iKind = c.iKind;
        shape.iSecondKind = c.iSecond;
        shape.iBranching = c.iBranching;
        shape.iBranchForm = c.iForm;
        shape.iContinuesOnForm5 = c.iForm5;
        shape.iLeftHandTraffic = c.iLeft;
        // Starts at a value no row expects, so the function has to set the mirror even when it
        // returns type -1.
        int32_t mirror = -1;
        EXPECT_EQ(JunctionSchematicType(shape, mirror), c.iType);
        EXPECT_EQ(mirror, c.iMirror);
    }
}

TEST(JunctionView, RoadWidths) {
    const struct {
        // The width falls as the scale grows: class 0 goes from 34 at scale 4 to 22 at scale 20.
        // The last two rows both give 20, although their scales are 30 and 90.
        int32_t iClass, iScale, iWidth;
    } cases[] = {{0, 4, 34}, {3, 10, 30}, {5, 4, 28}, {7, 4, 26}, {0, 20, 22}, {7, 30, 20}, {3, 90, 20}};
    for (const auto& c : cases) EXPECT_EQ(CJunctionView::RoadWidth(c.iClass, c.iScale), c.iWidth) << c.iClass;
}

// Every schematic type at full size (a grid of 4 x 2) and reduced to half
// size over a coloured target, whose colour shows through the background.
TEST(JunctionView, SchematicPicturesMatchTheirGoldenImages) {
    CPalette palette;
    CJunctionView view;
    // The schematic pictures need no route, instructions or shapes; the palette alone is enough
    // for Init to succeed.
    ASSERT_EQ(view.Init(nullptr, nullptr, nullptr, &palette), 0);
    const int32_t background = palette.NearestColour(200, 230, 200);
    const int32_t w = CJunctionView::KWidth, h = CJunctionView::KHeight;
    for (int32_t perspective : {0, 1}) {
        CCanvas full(&palette), reduced(&palette);
        ASSERT_TRUE(full.Create(TPoint(4 * w, 2 * h), 16));
        ASSERT_TRUE(reduced.Create(TPoint(2 * w, h), 16));
        Fill(full, 0xE73C);
        Fill(reduced, 0x841F);
        for (int32_t type = 0; type < 8; ++type) {
            // Types 3 and 5 are drawn mirrored, so that the golden images cover both orientations.
            const int32_t mirror = type == 3 || type == 5 ? 1 : 0;
            // Column is type % 4 and row is type / 4: type 6 lands in column 2, row 1, from (2w,
            // h) to (3w, 2h).
            const TRect big(type % 4 * w, type / 4 * h, type % 4 * w + w, type / 4 * h + h);
            // The same cell at half size; type 6 runs from (w, h / 2) to (w + w / 2, h).
            const TRect small(type % 4 * w / 2, type / 4 * h / 2, type % 4 * w / 2 + w / 2, type / 4 * h / 2 + h / 2);
            ASSERT_EQ(view.DrawSchematicInto(big, full, type, mirror, background, perspective), 0);
            ASSERT_EQ(view.DrawSchematicInto(small, reduced, type, mirror, background, perspective), 0);
        }
        const std::string kind = perspective ? "3d" : "flat";
        canvastest::TSurface fullSurface(full.Width(), full.Height(), 16), smallSurface(reduced.Width(), reduced.Height(), 16);
        CopyCanvas(full, fullSurface);
        CopyCanvas(reduced, smallSurface);
        EXPECT_TRUE(rastertest::MatchesGolden(fullSurface, "render/junction_schematic_" + kind + ".png"));
        EXPECT_TRUE(rastertest::MatchesGolden(smallSurface, "render/junction_schematic_" + kind + "_reduced.png"));
        // The reduced picture: the target's colour where the work canvas had
        // its background, white inside the arrow.
        const auto* row = reinterpret_cast<const uint16_t*>(reduced.Pixels());
        // The third pixel of the top row lies in type 0's picture, near its corner, and must still
        // have the colour filled in before drawing.
        EXPECT_EQ(row[2], 0x841F);
    }
}

// The real roads around a manoeuvre on Monaco; the same request again only
// reduces, another background renders anew.
TEST(JunctionView, RealRoadsAroundAManoeuvre) {
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(NAV_DEMO_MAP_DIR, error)) << error;
    ASSERT_TRUE(session.PlanRoute(TPoint(741800, 4373300), TPoint(742900, 4374200), error)) << error;
    // Kind 0 has no schematic picture.
    struct TPlainInstructions : MMapInstructionSource {
        // Keeps only a reference, so the session that owns the route must outlive this wrapper.
        explicit TPlainInstructions(MMapInstructionSource& aList) : iList(aList) {}
        int32_t InstructionCount() const override { return iList.InstructionCount(); }
        bool Instruction(int32_t aIndex, TMapInstruction& aOut) const override {
            // The kind is overwritten only after a successful read; a failed index is passed on as
            // false.
            if (!iList.Instruction(aIndex, aOut)) return false;
            aOut.iKind = 0;
            return true;
        }
        MMapInstructionSource& iList;
    } plain(*session.Route());
    CPalette palette;
    CJunctionView view;
    ASSERT_EQ(view.Init(session.Route(), &plain, session.Shapes(), &palette), 0);
    CCanvas target(&palette);
    ASSERT_TRUE(target.Create(TPoint(CJunctionView::KWidth, CJunctionView::KHeight), 16));
    const int32_t background = palette.NearestColour(200, 230, 200);
    for (int32_t perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        Fill(target, 0xE73C);
        ASSERT_EQ(view.Draw(TRect(0, 0, 400, 300), target, 1, background, 1, perspective), 0);
        // Confirms that the real roads were drawn and no schematic type was chosen.
        EXPECT_EQ(view.LastSchematic(), -1);
        // Roads in light grey and the arrow in white and dark red.
        int32_t grey = 0, white = 0, red = 0;
        const uint16_t greyValue = palette.Colour565(view.Colour(CJunctionView::ELightGrey));
        const uint16_t whiteValue = palette.Colour565(view.Colour(CJunctionView::EWhite));
        const uint16_t redValue = palette.Colour565(view.Colour(CJunctionView::EDarkRed));
        for (int32_t y = 0; y < target.Height(); ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(target.Pixels() + int64_t(y) * target.Stride());
            for (int32_t x = 0; x < target.Width(); ++x) {
                // Only exact 565 values count; a pixel of any blended shade adds nothing. The
                // limits below are therefore minimums, not expected totals.
                grey += row[x] == greyValue;
                white += row[x] == whiteValue;
                red += row[x] == redValue;
            }
        }
        EXPECT_GT(grey, 500);
        EXPECT_GT(white, 200);
        EXPECT_GT(red, 200);
        canvastest::TSurface surface(target.Width(), target.Height(), 16);
        CopyCanvas(target, surface);
        EXPECT_TRUE(rastertest::MatchesGolden(surface, std::string("render/junction_roads_") +
                                                           (perspective ? "3d" : "flat") + ".png"));
    }
    // The loop ended with perspective 1, so that is the rendering the view holds now. The next
    // request must use the same instruction, background and perspective to reuse it.
    const int32_t renderings = view.Renderings();
    // Only the target rectangle differs from the last request, and the count must stay the same.
    ASSERT_EQ(view.Draw(TRect(0, 0, 176, 128), target, 1, background, 1, 1), 0);
    EXPECT_EQ(view.Renderings(), renderings);
    ASSERT_EQ(view.Draw(TRect(0, 0, 176, 128), target, 1, background + 1, 1, 1), 0);
    EXPECT_EQ(view.Renderings(), renderings + 1);
    // No work canvas: nothing drawn.
    CJunctionView bare;
    // Init was never called on this view, so Draw must report -4 rather than 0.
    EXPECT_EQ(bare.Draw(TRect(0, 0, 10, 10), target, 1, background, 1, 0), -4);
}

}  // namespace
