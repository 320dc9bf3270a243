// The keyboard preference task: the screens it chains by the handedness
// feature, the keyboard-type switch and the language, each with its step
// code, whatever way each screen is left; and the same flow over the real
// option screens, whose choices reach the settings.
#include <gtest/gtest.h>

#include "screens/preferences/OptionScreen.h"
#include "screens/preferences/SliderPages.h"
#include "tasks/KeyboardTask.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace keyboard_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordTypes = 876;

TEST(KeyboardTaskTest, TheScreensFollowOneAnother) {
    const struct {
        int32_t iHandedness;  // feature 175
        int32_t iTypes;       // word 876
        int32_t iLanguage;
        std::vector<int32_t> iScreens;
    } cases[] = {
        {0, 0, 0, {282, 56}},
        {1, 0, 0, {52, 282, 56}},
        {0, 1, 0, {282, 56, 57}},
        {0, 1, 1, {282, 56, 57, 58}},   // German
        {0, 0, 8, {282, 56, 58}},       // Danish: the spelling aid after the size
        {1, 3, 9, {52, 282, 56, 57, 58}},
        {0, 2, 12, {282, 56, 58}},      // bit 0 clear: no type screen
        {0, 1, 7, {282, 56, 57}},       // Flemish has no spelling aid
    };
    THarnessOptions options;
    options.iStandIns = {52, 282, 56, 57, 58};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    const std::map<int32_t, int32_t> codes = {{52, 88014}, {282, 88010}, {56, 88012}, {57, 88011}, {58, 88013}};
    int32_t record = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iHandedness << " " << c.iTypes << " " << c.iLanguage);
        h.Feature(CTask_Keyboard::KFeatureHandedness, c.iHandedness);
        h.Word(KWordTypes) = c.iTypes;
        h.Word(KWordLanguage) = c.iLanguage;
        h.Open(CTask_Keyboard::KGadgetNumber, &record, KResultReattachKeyboard);
        std::vector<int32_t> screens;
        for (int32_t i = 0; i < 8 && h.Current() != COpener::KNumber; ++i) {
            const TOpened opened = h.LastOpened();
            screens.push_back(opened.iGadget);
            EXPECT_EQ(opened.iCode, codes.at(opened.iGadget));
            if (opened.iGadget == 282) EXPECT_EQ(opened.iRecord, &record);  // the opener's record, unchanged
            if (opened.iGadget == 52) {
                const auto* handedness = static_cast<const TParamsLeftRight*>(opened.iRecord);
                ASSERT_NE(handedness, nullptr);
                EXPECT_EQ(handedness->iButton, 11);   // StrNext
                EXPECT_EQ(handedness->iPrompt, 325);  // StrHandednessSelectionTitle
                EXPECT_EQ(handedness->iExplanation, -1);
            }
            // However a screen is left, the task goes on.
            h.Answer(nullptr, i % 2);
        }
        EXPECT_EQ(screens, c.iScreens);
        // The list screen that opened it shows its keyboard again.
        EXPECT_EQ(h.Events(), "keyboard");
    }
}

TEST(KeyboardTaskTest, TheRealScreensStoreTheirChoices) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Feature(CTask_Keyboard::KFeatureHandedness, 1);
    h.Word(KWordTypes) = 1;
    h.Word(KWordLanguage) = 1;  // German: the spelling aid is asked
    h.Word(675) = 0;
    h.Word(874) = 1;
    h.Word(875) = 0;
    h.Word(882) = 0;
    testing::internal::CaptureStderr();
    h.Open(CTask_Keyboard::KGadgetNumber, nullptr, 91);
    // Left or right hand: the left hand, confirmed.
    ASSERT_EQ(h.Current(), CLeftRightGadget::KGadgetNumber);
    h.Key(KKeyDown);
    EXPECT_EQ(h.Word(675), 1);  // the screen mirrors at once
    h.Key(KKeySelect);
    // The keyboards that may be chosen: Latin stays, confirmed.
    ASSERT_EQ(h.Current(), CSetKeyboardMode::KGadgetNumber);
    h.Key(6);
    EXPECT_EQ(h.Word(KWordTypes) & 1, 1);
    ASSERT_EQ(h.Current(), CSetKeyboardSize::KGadgetNumber);
    h.Key(KKeyDown);  // small
    h.Key(KKeySelect);
    ASSERT_EQ(h.Current(), CSetKeyboardType::KGadgetNumber);
    h.Key('4');  // QWERTZ
    h.Key(KKeySelect);
    ASSERT_EQ(h.Current(), CSetKeyboardSpellingAid::KGadgetNumber);
    h.Key(KKeyBack);  // left without a choice: the aid stays off
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 91");
    EXPECT_EQ(h.Word(675), 1);
    EXPECT_EQ(h.Word(874), 0);
    EXPECT_EQ(h.Word(875), 3);
    EXPECT_EQ(h.Word(882), 0);
}

}  // namespace

}  // namespace keyboard_task_test
