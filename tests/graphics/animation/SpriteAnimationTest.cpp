// Sprite animation on the injected clock: frame timing, the hold at the end
// of a slide, the scheduler's idle period, and slides drawn column by column.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/active/Active.h"
#include "graphics/animation/SpriteAnimation.h"
#include "graphics/canvas/Sprite.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace sprite_animation_test {

using canvastest::TSurface;

namespace {

constexpr int32_t KWidth = 40, KHeight = 6;

// A page of KWidth x KHeight whose every column holds aBase + its number.
CSprite* Page(uint16_t aBase) {
    CSprite* page = CSprite::New(TPoint(KWidth, KHeight), 1, 16);
    for (int32_t y = 0; y < KHeight; ++y)
        for (int32_t x = 0; x < KWidth; ++x) page->SetPixel16(x, y, uint16_t(aBase + x));
    return page;
}

// Records each drawing and moves the clock on, as the time a drawing takes.
class TDisplay : public MAnimationEnvironment {
public:
    TDisplay(TSurface& aScreen, platform::TVirtualClock& aClock, int32_t aStepMs)
        : iScreen(aScreen), iClock(aClock), iStepMs(aStepMs) {}
    void UpdateDisplay() override {
        std::vector<uint16_t> row;
        for (int32_t x = 0; x < KWidth; ++x) row.push_back(iScreen.At(10 + x, 3));
        iDrawings.push_back(row);
        iClock.Advance(iStepMs);
    }
    TSurface& iScreen;
    platform::TVirtualClock& iClock;
    int32_t iStepMs;
    std::vector<std::vector<uint16_t>> iDrawings;
};

class SpriteAnimationTest : public testing::Test {
protected:
    void SetUp() override { CreateActiveScheduler()->SetSystemIdler(new CWindowsSystemIdler); }
    void TearDown() override { DestroyActiveScheduler(); }
    int32_t IdlePeriod() { return ActiveScheduler()->SystemIdler()->GetDuration(); }
    void InitOn(MAnimationEnvironment* aEnvironment) {
        iAnimation.Init(aEnvironment, &iScreen.Canvas(), TRect(10, 2, 10 + KWidth, 2 + KHeight), TPoint(KWidth, KHeight));
    }

    test::ScopedVirtualClock iClock{1000};
    TSurface iScreen{60, 10, 16, 0x1111};
    CSpriteAnimation iAnimation;
};

TEST_F(SpriteAnimationTest, FramesFollowTheClockAndHoldTheLastSlide) {
    InitOn(nullptr);
    iAnimation.AddSpriteFrame(Page(0x100), 0, TPoint(), 100, CSpriteAnimation::ESlideLeft);
    iAnimation.AddSpriteFrame(Page(0x200), 0, TPoint(), 50, CSpriteAnimation::ESlideRight);
    iAnimation.AddSpriteFrame(Page(0x300), 0, TPoint(), 200, CSpriteAnimation::ENone);
    iAnimation.Start();
    EXPECT_EQ(IdlePeriod(), 25);
    struct TStep {
        int32_t iAdvance;
        int32_t iFrame, iElapsed, iRunning, iHeld;
    };
    const TStep steps[] = {
        {0, 0, 0, 1, 0},    // the clock did not move: nothing
        {60, 0, 60, 1, 0},
        {40, 0, 100, 1, 0}, // exactly its duration: still this frame
        {20, 1, 20, 1, 0},
        {40, 1, 50, 1, 1},  // reached the last frame: back once, at the slide's end
        {1, 2, 1, 0, 1},    // then stopped
    };
    for (const TStep& s : steps) {
        iClock->Advance(s.iAdvance);
        iAnimation.Advance();
        EXPECT_EQ(iAnimation.CurrentFrame(), s.iFrame) << s.iAdvance;
        EXPECT_EQ(iAnimation.Elapsed(), s.iElapsed) << s.iAdvance;
        EXPECT_EQ(iAnimation.IsRunning(), s.iRunning) << s.iAdvance;
        EXPECT_EQ(iAnimation.IsHeld(), s.iHeld) << s.iAdvance;
    }
    EXPECT_EQ(IdlePeriod(), 50);
}

TEST_F(SpriteAnimationTest, OneFrameOrNoneStopsAtOnce) {
    for (int32_t frames : {0, 1}) {
        InitOn(nullptr);
        if (frames) iAnimation.AddSpriteFrame(Page(0x100), 0, TPoint(), 300, CSpriteAnimation::ESlideLeft);
        iAnimation.Start();
        iAnimation.Advance();
        EXPECT_EQ(iAnimation.IsRunning(), 1);  // the clock has not moved
        iClock->Advance(1);
        iAnimation.Advance();
        EXPECT_EQ(iAnimation.IsRunning(), 0) << frames;
        EXPECT_EQ(IdlePeriod(), 50);
    }
}

TEST_F(SpriteAnimationTest, PlaySlidesTheFirstPageOutToTheLeft) {
    TDisplay display(iScreen, iClock.Get(), 30);
    InitOn(&display);
    iAnimation.AddSpriteFrame(Page(0x100), 0, TPoint(), 300, CSpriteAnimation::ESlideLeft);
    iAnimation.AddSpriteFrame(Page(0x200), 0, TPoint(), 0, CSpriteAnimation::ENone);
    iAnimation.Start();
    iAnimation.Play();
    EXPECT_EQ(iAnimation.IsRunning(), 0);
    EXPECT_EQ(IdlePeriod(), 50);
    // A drawing every 30 ms: offsets 0, 4, 8, ... 40 (the end position).
    ASSERT_EQ(display.iDrawings.size(), 11u);
    for (size_t d = 0; d < display.iDrawings.size(); ++d) {
        const int32_t o = int32_t(d) * 4;
        int32_t wrong = 0;
        for (int32_t x = 0; x < KWidth; ++x) {
            const uint16_t expected = x < KWidth - o ? uint16_t(0x100 + x + o) : uint16_t(0x200 + x - (KWidth - o));
            if (display.iDrawings[d][size_t(x)] != expected) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "drawing " << d;
    }
    EXPECT_EQ(iScreen.ChangedOutside(TRect(10, 2, 10 + KWidth, 2 + KHeight), 0x1111), 0);
}

TEST_F(SpriteAnimationTest, PlaySlidesToTheRightAndAZeroDurationJumps) {
    TDisplay display(iScreen, iClock.Get(), 75);
    InitOn(&display);
    CSprite* pages[] = {Page(0x100), Page(0x200)};  // copied: they stay the test's
    iAnimation.AddSpriteFrame(pages[0], 1, TPoint(), 300, CSpriteAnimation::ESlideRight);
    iAnimation.AddSpriteFrame(pages[1], 1, TPoint(), 300, CSpriteAnimation::ENone);
    for (CSprite* page : pages) CSprite::Free(page);
    iAnimation.Start();
    iAnimation.Play();
    ASSERT_EQ(display.iDrawings.size(), 5u);  // offsets 0, 10, 20, 30, 40
    const std::vector<uint16_t>& half = display.iDrawings[2];
    EXPECT_EQ(half[0], 0x200 + 20);   // the new page's right half comes in from the left
    EXPECT_EQ(half[19], 0x200 + 39);
    EXPECT_EQ(half[20], 0x100 + 0);   // the old page moved right
    EXPECT_EQ(half[39], 0x100 + 19);

    TDisplay once(iScreen, iClock.Get(), 1);
    InitOn(&once);
    iAnimation.AddSpriteFrame(Page(0x300), 0, TPoint(), 0, CSpriteAnimation::ESlideLeft);
    iAnimation.AddSpriteFrame(Page(0x400), 0, TPoint(), 0, CSpriteAnimation::ENone);
    iAnimation.Start();
    iAnimation.Play();
    ASSERT_EQ(once.iDrawings.size(), 1u);  // the whole width at once
    EXPECT_EQ(once.iDrawings[0][0], 0x400);
    EXPECT_EQ(iAnimation.IsRunning(), 0);
}

TEST_F(SpriteAnimationTest, FramesFromPixelsAndCopies) {
    InitOn(nullptr);
    iAnimation.AddFrame(nullptr, 4, 4, 16, TPoint(), 10, 0);
    EXPECT_EQ(iAnimation.FrameCount(), 0);
    const std::vector<uint16_t> pixels(60 * 10, 0x7777);
    iAnimation.AddFrame(pixels.data(), 60, 10, 16, TPoint(10, 2), 10, 1);
    ASSERT_EQ(iAnimation.FrameCount(), 1);
    EXPECT_EQ(iAnimation.Frame(0).iSprite->Pixel16(59, 9), 0x7777);
    EXPECT_EQ(iAnimation.Frame(0).iSource, TPoint(10, 2));
    {
        test::ScopedAllocFailure failing(1);
        iAnimation.AddFrame(pixels.data(), 60, 10, 16, TPoint(), 10, 1);
    }
    EXPECT_EQ(iAnimation.FrameCount(), 1);

    // A run-length sprite is copied as plain pixels.
    canvastest::TSpriteBlock runs =
        canvastest::RunLength(true, 3, 1, {3, 1, 0, 0, 0x83, 0x34, 0x12});  // box 3x1, one pixel 3 times
    iAnimation.AddSpriteFrame(runs.Get(), 1, TPoint(), 10, 0);
    ASSERT_EQ(iAnimation.FrameCount(), 2);
    const CSprite* copy = iAnimation.Frame(1).iSprite;
    EXPECT_FALSE(copy->IsRunLength());
    EXPECT_EQ(copy->Pixel16(0, 0), 0x1234);
    EXPECT_EQ(copy->Pixel16(2, 0), 0x1234);
    iAnimation.AddSpriteFrame(nullptr, 1, TPoint(), 10, 0);
    EXPECT_EQ(iAnimation.FrameCount(), 2);
}

} // namespace

}  // namespace sprite_animation_test
