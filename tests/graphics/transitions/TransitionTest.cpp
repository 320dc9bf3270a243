// Screen transitions: the kind chosen for a change of screens, starting and
// ending on the injected clock, and frames checked pixel by pixel against
// snapshots whose every column carries its own number.
#include <gtest/gtest.h>

#include <memory>

#include "device/Features.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/transitions/TransitionManager.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace transition_test {

using canvastest::TSurface;

namespace {

constexpr uint16_t KGreyLine = 0x8C51;  // palette index 220, (136, 136, 136)

class TFakeHost : public MTransitionHost {
public:
    TFakeHost(int32_t aWidth, int32_t aHeight) : iScreen(aWidth, aHeight, 16) {}
    CCanvas* ScreenCanvas() override { return &iScreen.Canvas(); }
    int32_t IsTestScriptRunning() override { return iTestScript; }
    int32_t IsUIManagerActive() override { return iUIManagerActive; }
    void SetTransitionFlag(int32_t aOn) override { iFlag = aOn; }

    TSurface iScreen;
    int32_t iTestScript = 0, iUIManagerActive = 0, iFlag = 0;
};

// The old screen holds its column number, the new one its column number
// plus 0x4000, on every row (unless a row marker is asked for).
uint16_t OldPixel(int32_t aX, int32_t /*aY*/) { return uint16_t(aX); }
uint16_t NewPixel(int32_t aX, int32_t /*aY*/) { return uint16_t(0x4000 + aX); }

void Paint(TSurface& aScreen, uint16_t (*aPixel)(int32_t, int32_t)) {
    for (int32_t y = 0; y < aScreen.iHeight; ++y)
        for (int32_t x = 0; x < aScreen.iWidth; ++x) aScreen.Set(x, y, aPixel(x, y));
}

// A manager on a fake screen with a transition of aKind started from the
// old screen; the new screen drawn and captured; the first frame drawn at
// the start time.
struct TRunning {
    TRunning(int32_t aWidth, int32_t aHeight) : iHost(aWidth, aHeight), iManager(&iHost) {
        CreateActiveScheduler();
    }
    ~TRunning() { DestroyActiveScheduler(); }
    void Start(int32_t aKind, uint16_t (*aOld)(int32_t, int32_t) = OldPixel,
               uint16_t (*aNew)(int32_t, int32_t) = NewPixel) {
        Paint(iHost.iScreen, aOld);
        iManager.Start(aKind);
        Paint(iHost.iScreen, aNew);
        EXPECT_EQ(iManager.CaptureNewScreen(), 1);
        EXPECT_EQ(iManager.Step(), 1);  // the first frame: progress 0
    }
    // Steps at aElapsed milliseconds after the start.
    void StepAt(int64_t aElapsed) {
        iClock->Set(iManager.StartTime() + aElapsed);
        EXPECT_EQ(iManager.Step(), 1);
    }
    uint16_t At(int32_t aX, int32_t aY) { return iHost.iScreen.At(aX, aY); }

    test::ScopedVirtualClock iClock{5000};
    TFakeHost iHost;
    CTransitionManager2D iManager;
};

TEST(TransitionKind, TableOfScreenChanges) {
    const int32_t cases[][3] = {
        {0, 29, 11},  {29, 0, 12},  {5, 24, 11},  {0, 24, 11},  {110, 3, 19}, {110, 0, 19},
        {96, 0, 0},   {3, 246, 0},  {251, 5, 0},  {5, 293, 0},  {312, 29, 0}, {9, 0, 0},
        {9, 96, 0},   {178, 35, 24}, {248, 29, 11}, {1, 248, 19}, {21, 26, 19}, {28, 26, 19},
        {26, 21, 18}, {26, 28, 18}, {26, 30, 18}, {30, 26, 19}, {1, 29, 8},   {2, 29, 8},
        {0, 1, 18},   {0, 2, 18},   {0, 95, 18},  {0, 227, 18}, {1, 0, 19},   {2, 0, 19},
        {29, 5, 8},   {95, 0, 19},  {95, 7, 8},   {227, 0, 19}, {227, 3, 8},  {5, 0, 12},
        {5, 6, 8},    {0, 5, 11},   {26, 29, 8},  {110, 96, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseTransitionKind(c[0], c[1]), c[2]) << c[0] << " -> " << c[1];
}

TEST(TransitionStart, KindsDurationsAndAnchors) {
    TRunning run(32, 16);
    CTransitionManager2D& manager = run.iManager;
    EXPECT_EQ(manager.OnScreenChange(-1, 29), 0);  // the first screen
    EXPECT_EQ(manager.OnScreenChange(96, 29), 0);
    EXPECT_FALSE(manager.IsRunning());

    const TRect wipe(4, 2, 20, 14);
    manager.SetAnchorRect(36, wipe);  // stored under the kind it stands for
    EXPECT_EQ(manager.Anchor(21).iRect, wipe);
    run.Start(36);
    EXPECT_EQ(manager.Kind(), 21);
    EXPECT_EQ(manager.Anchor(21).iDuration, 275);
    EXPECT_EQ(run.iHost.iFlag, 1);
    manager.Start(8);  // ignored while one runs
    EXPECT_EQ(manager.Kind(), 21);
    run.StepAt(276);  // past the duration: the end, the new screen as it is
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(run.iHost.iFlag, 0);
    EXPECT_EQ(manager.Anchor(21).iRect, TRect());  // used once
    EXPECT_EQ(manager.NewScreen(), nullptr);
    EXPECT_EQ(run.At(0, 0), NewPixel(0, 0));
    EXPECT_EQ(run.At(31, 15), NewPixel(31, 0));

    const int32_t durations[][2] = {{0, 0}, {1, 200}, {8, 125}, {18, 275}, {19, 350}, {21, 275}, {23, 300}, {37, 200}};
    for (const auto& d : durations) EXPECT_EQ(manager.Anchor(d[0]).iDuration, d[1]) << d[0];

    const int32_t remapped[][2] = {{27, 8}, {28, 8}, {29, 0}, {33, 0}, {34, 21}, {35, 23}, {37, 22}, {38, 0}, {-1, 0}};
    for (const auto& r : remapped) {
        manager.Start(r[0]);
        EXPECT_EQ(manager.Kind(), r[1]) << r[0];
        EXPECT_EQ(manager.IsRunning() ? 1 : 0, r[1] ? 1 : 0) << r[0];
        manager.End();
    }
    for (int32_t i = 0; i < 20; ++i) {
        manager.Start(26);
        EXPECT_GE(manager.Kind(), 1);
        EXPECT_LE(manager.Kind(), 25);
        manager.End();
    }
}

TEST(TransitionStart, TestScriptsUIManagerAndMemoryStopIt) {
    TRunning run(32, 16);
    run.iHost.iUIManagerActive = 1;
    run.iManager.Start(1);
    EXPECT_FALSE(run.iManager.IsRunning());
    run.iHost.iUIManagerActive = 0;

    run.Start(1);
    ASSERT_TRUE(run.iManager.IsRunning());
    run.iHost.iTestScript = 1;
    run.iManager.Start(2);  // a script ends the running one
    EXPECT_FALSE(run.iManager.IsRunning());
    EXPECT_EQ(run.At(5, 5), NewPixel(5, 5));
    run.iHost.iTestScript = 0;

    {
        test::ScopedAllocFailure failing(1);  // no room for the old screen
        run.iManager.Start(1);
    }
    EXPECT_FALSE(run.iManager.IsRunning());
    EXPECT_EQ(run.iManager.OldScreen(), nullptr);
}

TEST(TransitionStep, AClockThatWentBackwardsEndsIt) {
    TRunning run(32, 16);
    run.Start(3);
    run.StepAt(50);
    EXPECT_TRUE(run.iManager.IsRunning());
    run.StepAt(-1);
    EXPECT_FALSE(run.iManager.IsRunning());
    EXPECT_EQ(run.At(3, 3), NewPixel(3, 3));
    EXPECT_EQ(run.iManager.Step(), 0);  // nothing left to draw
}

TEST(TransitionFrame, HalfWaySlidesColumnByColumn) {
    const TPoint sizes[] = {{320, 240}, {480, 272}, {800, 480}};
    for (const TPoint& size : sizes) {
        for (int32_t kind : {1, 2}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " kind " << kind);
            TRunning run(size.x, size.y);
            run.Start(kind);
            run.StepAt(100);  // half of 200 ms: progress 0x8000
            const int32_t w = size.x, s = w / 2;
            int32_t wrong = 0;
            for (int32_t x = 0; x < w; ++x) {
                uint16_t expected = 0;
                if (kind == 1) {  // the old screen leaves to the left
                    expected = x == w - s ? KGreyLine : x < w - s ? OldPixel(x + s, 0) : NewPixel(x - (w - s), 0);
                } else {          // and to the right
                    expected = x == s ? KGreyLine : x > s ? OldPixel(x - s, 0) : NewPixel(x + w - s, 0);
                }
                for (int32_t y = 0; y < size.y; y += size.y / 8) {
                    if (run.At(x, y) != expected) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(TransitionFrame, TilesFollowTheScreenSize) {
    struct TCase {
        TPoint iSize;
        int32_t iTileWidth, iTileHeight;
    };
    const TCase cases[] = {{{480, 272}, 160, 136}, {{800, 480}, 266, 240}, {{320, 240}, 106, 120}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iSize.x);
        TRunning run(c.iSize.x, c.iSize.y);
        run.Start(20);
        run.StepAt(100);
        const int32_t dx = c.iTileWidth / 2, dy = c.iTileHeight / 2;
        // The top-left tile flew up and left, the middle column only up or
        // down, the bottom-right tile (with the rest of the width) down and right.
        EXPECT_EQ(run.At(0, 0), OldPixel(dx, 0));
        EXPECT_EQ(run.At(c.iTileWidth - dx - 1, 0), OldPixel(c.iTileWidth - 1, 0));
        EXPECT_EQ(run.At(c.iTileWidth - dx, 0), NewPixel(c.iTileWidth - dx, 0));  // between the columns
        EXPECT_EQ(run.At(c.iTileWidth, 0), OldPixel(c.iTileWidth, 0));  // the middle tile only rose
        EXPECT_EQ(run.At(2 * c.iTileWidth, 0), NewPixel(2 * c.iTileWidth, 0));
        EXPECT_EQ(run.At(2 * c.iTileWidth + dx, c.iTileHeight + dy), OldPixel(2 * c.iTileWidth, 0));
        EXPECT_EQ(run.At(c.iSize.x - 1, c.iTileHeight + dy), OldPixel(c.iSize.x - 1 - dx, 0));
        // Between the top row (lifted by dy) and the bottom row (lowered by dy).
        EXPECT_EQ(run.At(0, c.iTileHeight), NewPixel(0, 0));
    }
}

uint16_t Red(int32_t, int32_t) { return 0xF800; }      // red 31
uint16_t Blue(int32_t, int32_t) { return 0x001F; }     // blue 31
uint16_t Green(int32_t, int32_t) { return 0x07E0; }    // green 63

TEST(TransitionFrame, FadesPerChannel) {
    struct TCase {
        int32_t iKind;
        int64_t iElapsed;  // of 200 ms (125 for kind 8)
        uint16_t iExpected;
    };
    const TCase cases[] = {
        {6, 100, uint16_t((31 * 128 >> 8) << 11)},             // half dark
        {7, 50, uint16_t(31 * 64 >> 8)},                       // a quarter bright
        {8, 50, uint16_t((31 * 154 >> 8) << 11 | (31 * 102 >> 8))},  // 50 of 125 ms: q = 102
        {9, 50, uint16_t((31 * 128 >> 8) << 11)},              // f1 = 255 - 127
        {9, 150, uint16_t(31 * 127 >> 8)},                     // f2 = 382 - 255
    };
    for (const TCase& c : cases) {
        TRunning run(8, 4);
        run.Start(c.iKind, Red, Blue);
        run.StepAt(c.iElapsed);
        EXPECT_EQ(run.At(3, 2), c.iExpected) << c.iKind << " at " << c.iElapsed;
    }
}

TEST(TransitionFrame, BandOfTheFullHeightWhenTheAnchorIsTooSmall) {
    TRunning run(16, 40);
    run.iManager.SetAnchorPoint(14, 1, 0);
    run.Start(14, Red, Green);
    run.StepAt(100);
    EXPECT_EQ(run.At(5, 19), 0x07E0);  // the new screen above the old band
    EXPECT_EQ(run.At(5, 20), 0xF800);  // the band's top row at half the height
    EXPECT_EQ(run.At(5, 39), 0xF800);
}

TEST(TransitionFrame, ZoomFromTheCentreOfTheAnchorRectangle) {
    TRunning run(400, 200);
    const TRect menu(100, 50, 300, 150);
    run.iManager.SetAnchorRect(11, menu);
    run.Start(ChooseTransitionKind(0, 29));
    ASSERT_NE(run.iManager.AnchorCrop(), nullptr);  // the new screen under the rectangle
    EXPECT_EQ(run.iManager.AnchorCrop()->Pixel16(0, 0), NewPixel(100, 0));
    run.StepAt(100);
    // Half-way: half the rectangle's size round its centre, framed in grey,
    // over the old screen.
    EXPECT_EQ(run.At(150, 100), KGreyLine);
    EXPECT_EQ(run.At(249, 100), KGreyLine);
    EXPECT_EQ(run.At(200, 75), KGreyLine);
    EXPECT_EQ(run.At(149, 100), OldPixel(149, 0));
    EXPECT_EQ(run.At(151, 100), NewPixel(102, 0));  // the crop's column 2 of 200 scaled by a half
    EXPECT_EQ(run.At(10, 10), OldPixel(10, 0));
}

TEST(TransitionManager, MadeOnlyWithTheFeature) {
    TFakeHost host(8, 8);
    CPNDFeatures features;
    features.SetFeature(215, 0);
    EXPECT_EQ(CreateTransitionManager(features, &host), nullptr);
    features.SetFeature(215, 1);
    std::unique_ptr<CTransitionManager2D> manager(CreateTransitionManager(features, &host));
    EXPECT_NE(manager, nullptr);
}

} // namespace

}  // namespace transition_test
