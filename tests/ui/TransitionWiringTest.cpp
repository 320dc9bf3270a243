// Screen transitions through the controller's frames: a change of the
// current screen animates from the old screen's picture to the new one's,
// the frames in between are the transition's own (neither screen's), keys
// wait for its end; the dialog's closing kind and the keyboard's slide are
// the kinds the screens ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "ui/generic/QueryDialog.h"

namespace {

std::vector<uint16_t> Screen(CGameEnvironment& aEnvironment) {
    CCanvas& canvas = *aEnvironment.Screen();
    std::vector<uint16_t> pixels(size_t(canvas.Width()) * size_t(canvas.Height()));
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        std::memcpy(&pixels[size_t(y) * size_t(canvas.Width())], canvas.Pixels() + y * canvas.Stride(),
                    size_t(canvas.Width()) * 2);
    }
    return pixels;
}

// Frames until the transition ends (the virtual clock moves on the frames
// that idle): how many it took, or -1 past aLimit.
int32_t FramesToTheEnd(uitest::TUiBridge& aUi, CTransitionManager& aManager, int32_t aLimit = 40) {
    for (int32_t n = 1; n <= aLimit; ++n) {
        aUi.Frames(1);
        if (!aManager.IsRunning()) return n;
    }
    return -1;
}

std::vector<uint16_t> Snapshot(const CSprite* aSprite) {
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(aSprite->Pixels());
    return std::vector<uint16_t>(pixels, pixels + aSprite->Width() * aSprite->Height());
}

TEST(TransitionWiring, AScreenChangeAnimatesThroughTheControllersFrames) {
    uitest::TUiBridge ui;
    ASSERT_TRUE(ui.Start());
    ui.WithTransitions();
    CGadgetController& controller = ui.Controller();
    CTransitionManager2D* manager = controller.TransitionManager();
    ASSERT_NE(manager, nullptr);  // the desktop model animates its screen changes
    controller.PushGadget(CTestScreen::KFirst, nullptr, 1, 0);
    ui.Frames(2);  // the change from the off screen has none
    ASSERT_FALSE(manager->IsRunning());
    const std::vector<uint16_t> before = Screen(ui.Environment());

    // To another screen: a cross-fade (kind 8, 125 ms), the old picture its
    // first frame.
    controller.PushGadget(CTestScreen::KFirst + 1, nullptr, 2, 0);
    ui.Frames(1);
    ASSERT_TRUE(manager->IsRunning());
    EXPECT_EQ(manager->Kind(), 8);
    EXPECT_EQ(controller.TransitionFlag(), 1);
    ASSERT_NE(manager->OldScreen(), nullptr);
    ASSERT_NE(manager->NewScreen(), nullptr);  // taken after the new screen's first drawing
    EXPECT_EQ(Snapshot(manager->OldScreen()), before);
    const std::vector<uint16_t> after = Snapshot(manager->NewScreen());
    ASSERT_NE(after, before);
    ui.Frames(1);
    EXPECT_EQ(Screen(ui.Environment()), before);  // progress 0: all old
    // Meanwhile the frames are the transition's: a key waits.
    ui.Key(65);  // 'a'
    ui.Frames(1);
    ui.Frames(1);
    const std::vector<uint16_t> middle = Screen(ui.Environment());
    EXPECT_NE(middle, before);
    EXPECT_NE(middle, after);
    EXPECT_EQ(ui.Screen(CTestScreen::KFirst + 1).iKeys, 0);
    const int64_t start = manager->StartTime();
    EXPECT_GT(FramesToTheEnd(ui, *manager), 0);
    EXPECT_GT(ui.Now() - start, 125);  // the cross-fade's length, on the clock
    EXPECT_EQ(controller.TransitionFlag(), 0);
    EXPECT_EQ(Screen(ui.Environment()), after);
    EXPECT_EQ(manager->OldScreen(), nullptr);  // snapshots freed at the end
    ui.Frames(2);
    EXPECT_EQ(ui.Screen(CTestScreen::KFirst + 1).iKeys, 1);  // then the key reaches the screen
}

TEST(TransitionWiring, TheScreensAskForTheirKinds) {
    // The question dialog opens with a zoom (11) and, answered, closes with
    // the fade through black (9) that its own Close picks.
    generictest::TGenericUi ui;
    ASSERT_TRUE(ui.iStarted);
    ui.iUi.WithTransitions();
    CGadgetController& controller = ui.iUi.Controller();
    CTransitionManager2D* manager = controller.TransitionManager();
    ASSERT_NE(manager, nullptr);
    ui.iUi.Frames(2);  // the opener shown (from the off screen: no transition)
    TParamsQueryGadget question;
    question.Set(0, -1, -1, "Question", nullptr);
    controller.PushGadget(CGenericQueryGadget::KGadgetNumber, &question, 55, 0);
    ui.iUi.Frames(1);
    EXPECT_EQ(manager->Kind(), 11);
    ASSERT_GT(FramesToTheEnd(ui.iUi, *manager), 0);
    controller.CurrentGadget()->HandleCommand('Y');
    EXPECT_EQ(manager->Kind(), 9);
    ui.iUi.Frames(1);
    EXPECT_EQ(manager->Kind(), 9);  // the change back to the opener keeps the dialog's kind
    EXPECT_GT(FramesToTheEnd(ui.iUi, *manager), 0);
    EXPECT_EQ(question.iAnswerAffirmative, 1);

    // The input screen's keyboard slides away (14) from its own height.
    kbtest::TInputScreen input;
    input.iUi.WithTransitions();
    input.Open();
    CTransitionManager2D* slide = input.iUi.Controller().TransitionManager();
    input.iUi.Frames(1);
    ASSERT_GT(FramesToTheEnd(input.iUi, *slide), 0);
    const int32_t height = input.Screen().GetHotspot(KKeyboardHotspot).Rect().Size().y;
    input.Screen().HandleCommand(KKeyDown);
    EXPECT_EQ(slide->Kind(), 14);
    EXPECT_EQ(slide->Anchor(14).iPoint.x, height);
    EXPECT_GT(FramesToTheEnd(input.iUi, *slide), 0);
    EXPECT_EQ(input.Screen().BrowserFlags() & KBrowseKeyboard, 0);
}

TEST(TransitionWiring, OnlyTheDevicesWithAnimatedTransitionsHaveAManager) {
    for (const auto& [model, animated] : {std::pair{29, true}, std::pair{22, false}}) {
        SCOPED_TRACE(model);
        uitest::TUiBridge ui(480, 272, model);
        ASSERT_TRUE(ui.Start());
        ui.WithTransitions();
        EXPECT_EQ(ui.Controller().TransitionManager() != nullptr, animated);
    }
}

} // namespace
