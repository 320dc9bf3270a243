// Resuming after a command's screen closes: the command's screen (a
// stand-in) is answered the way the real one would answer (its record, its
// result value) and closed; the menu goes on to the next screen, page,
// message, save or close. The start record's result word, the codes the
// controller keeps for itself and a code no table names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "platform/Clock.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_resume_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;
using menutest::TOpened;
using menutest::TServices;

// One row of the table: a command, how its screen is answered, and what the menu must do next. The
// page and closed fields count only when no next screen is expected, that is when iGadget is -1;
// the save delay is compared in both situations. The three lists at the end prepare the features,
// settings words and service answers the row depends on, and stay empty where it needs none.
struct TResumeCase {
    const char* iName;
    int32_t iCommand;  // dispatched first; its screen is answered and closed
    std::function<void(TMenu&)> iAnswer;  // fills the record; may be empty
    int32_t iResult;                      // the value the screen closes with
    int32_t iGadget;                      // the next screen opened, -1 none
    int32_t iCode;                        // its resume code
    int32_t iPage;                        // the page after (-1 unchanged)
    bool iClosed;
    int32_t iSaveMinutes;                 // -1 none asked
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    std::vector<std::pair<int32_t, int32_t>> iWords;
    std::vector<std::pair<TServices::TAnswer, int32_t>> iAnswers;
};

// Plays one row from start to finish on a menu of its own, so settings and pages changed by one
// row do not carry over to the next. The menu is opened on page 20, which is the page an unchanged
// iPage refers to.
void RunCase(const TResumeCase& c) {
    SCOPED_TRACE(c.iName);
    TMenuOptions options;
    options.iFeatures = c.iFeatures;
    options.iWords = c.iWords;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // The service answers must be in place before the command is dispatched, so that both the
    // command and the return from its screen meet them.
    for (const auto& a : c.iAnswers) menu.iServices->Set(a.first, a.second);
    m.Dispatch(c.iCommand);
    ASSERT_NE(menu.LastOpened().iGadget, -1) << "the command opened nothing";
    ASSERT_NE(menu.Current(), CMainMenuGadget::KGadgetNumber);
    // LastOpened still reports the command's own screen if the return opens nothing, so the length
    // of the list is what tells the two apart. It has to be taken after the dispatch and before
    // the close.
    const size_t opened = menutest::gOpened.size();
    // The answer is written while the screen is still open, because closing it is what makes the
    // menu resume and act on it.
    if (c.iAnswer) c.iAnswer(menu);
    menu.Environment().SaveMapSettingsNow(0);  // only the return's save counts
    menu.CloseCurrent(c.iResult);
    if (c.iGadget >= 0) {
        ASSERT_GT(menutest::gOpened.size(), opened) << "nothing opened on return";
        EXPECT_EQ(menu.LastOpened().iGadget, c.iGadget);
        EXPECT_EQ(menu.LastOpened().iCode, c.iCode);
    } else {
        EXPECT_EQ(menutest::gOpened.size(), opened) << "opened " << menu.LastOpened().iGadget;
        EXPECT_EQ(menu.IsMenuOpen(), !c.iClosed);
        // An iPage of -1 stands for page 20, where the menu was opened. The legal warning row with
        // feature 242 set gives 10 instead, so there the return itself must have changed the page.
        if (!c.iClosed) EXPECT_EQ(m.CurrentPage(), c.iPage < 0 ? 20 : c.iPage);
    }
    // The deadline is in seconds on the tick clock, and 0 means no save is pending, which is
    // matched with -1. Otherwise the remaining time is turned into whole minutes: a deadline 900
    // seconds ahead gives 15, one 2700 seconds ahead gives 45.
    const int64_t deadline = menu.Environment().SettingsSaveDeadline();
    EXPECT_EQ(deadline == 0 ? -1 : (deadline - TickCountMs() / 1000) / 60, c.iSaveMinutes);
}

TEST(MainMenuResumeTest, ReturnsOfTheSingleSteps) {
    // Makes an answer that stores a value in the menu's small record. The value is captured by
    // copy because the answer runs later, inside RunCase, when this call has long returned.
    const auto setter = [](int32_t aValue) {
        return [aValue](TMenu& aMenu) { aMenu.Menu().iSmall.iSetter = aValue; };
    };
    // Longer sequences are checked link by link: the distances row expects screen 8 with code
    // 19513, and the clock type row then dispatches 19513 itself and expects screen 51 with 19539.
    // Changing a resume code therefore touches the row that expects it and the row that starts
    // from it. Neighbouring rows often differ in one condition, such as word 686, which decides
    // whether the menu stays after the clock setter.
    const std::vector<TResumeCase> cases = {
        {"volume tutorial, then the volume", 19496, {}, 0, 18, 194962, -1, false, 15, {}, {}, {}},
        {"volume with a voice: closes", 194962, {}, 0, -1, 0, -1, true, -1, {}, {{836, 0}}, {{TServices::EVoice, 1}}},
        {"volume without a voice: closes", 194962, {}, 0, -1, 0, -1, true, -1, {}, {}, {{TServices::EVoice, 0}}},
        {"brightness, then battery saving", 19497, setter(0), 0, 6, 708003, -1, false, 15, {{82, 1}}, {}, {}},
        {"brightness backed out", 19497, setter(1), 0, -1, 0, -1, false, -1, {{82, 1}}, {}, {}},
        {"brightness without the battery step", 19497, setter(0), 0, -1, 0, -1, false, -1, {{82, 0}}, {}, {}},
        {"day scheme, then night scheme", 19499, {}, 0, 17, 19500, -1, false, 15, {}, {}, {}},
        {"day scheme left", 19499, {}, 3, -1, 0, -1, true, -1, {{231, 0}}, {}, {}},
        {"day variants, then night variants", 19501, {}, 0, 17, 19500, -1, false, 15, {}, {}, {}},
        {"night scheme chosen", 19500, {}, 0, -1, 0, -1, true, -1, {{231, 0}}, {}, {}},
        {"distances, then clock type", 19509, {}, 0, 8, 19513, -1, false, -1, {}, {}, {}},
        {"clock, then clock setter", 19510, {}, 0, 45, 19511, -1, false, -1, {}, {}, {}},
        {"clock type, then units", 19513, {}, 0, 51, 19539, -1, false, -1, {}, {}, {}},
        {"clock setter: the menu closes", 19511, {}, 0, -1, 0, -1, true, -1, {}, {{686, 0}}, {}},
        {"clock setter with advanced menus: stays", 19511, {}, 0, -1, 0, -1, false, -1, {}, {{686, 1}}, {}},
        {"units without weather: done", 19539, {}, 0, -1, 0, -1, false, -1, {}, {}, {}},
        {"temperature, then pressure", 195097, {}, 0, 7, 195098, -1, false, -1, {}, {}, {}},
        {"compass with text", 19522, {}, 0, 80, 19523, -1, false, -1, {}, {{835, 1}}, {}},
        {"compass off", 19522, {}, 0, -1, 0, -1, false, 25, {}, {{835, 0}}, {}},
        {"compass text", 19523, {}, 0, -1, 0, -1, false, 25, {}, {}, {}},
        {"status bar", 19524, {}, 0, -1, 0, -1, true, 25, {}, {}, {}},
        {"driving view preferences", 195202, {}, 0, -1, 0, -1, true, 25, {}, {}, {}},
        {"prompts", 195211, {}, 0, -1, 0, -1, true, 25, {}, {}, {}},
        {"keyboard size, then type", 19533, {}, 0, 57, 19534, -1, false, -1, {}, {}, {}},
        {"keyboard type, spelling aid", 19534, {}, 0, 58, 19535, -1, false, -1, {}, {{2, 1}}, {}},
        {"keyboard type, no spelling aid", 19534, {}, 0, -1, 0, -1, false, 15, {}, {{2, 0}}, {}},
        {"spelling aid", 19535, {}, 0, -1, 0, -1, false, 15, {}, {}, {}},
        {"street names", 19537, {}, 0, -1, 0, -1, false, 45, {}, {}, {}},
        {"version information", 19538, {}, 0, -1, 0, -1, true, -1, {}, {}, {}},
        {"wizard, then legal warning", 19545, {}, 0, 121, 19546, -1, false, -1, {}, {}, {}},
        {"legal warning: closes", 19546, {}, 0, -1, 0, -1, true, -1, {{242, 0}}, {}, {}},
        {"legal warning, menu on start: page 10", 19546, {}, 0, -1, 0, 10, false, -1, {{242, 1}}, {}, {}},
        {"advanced 1, then 2", 195360, {}, 0, 47, 195361, -1, false, -1, {}, {}, {}},
        {"advanced 2", 195361, {}, 0, -1, 0, -1, false, 45, {}, {}, {}},
        {"search provider", 195362, {}, 0, -1, 0, -1, false, 45, {}, {}, {}},
        {"document browser", 197782, {}, 0, -1, 0, -1, true, -1, {}, {}, {}},
        {"GPS status", 700012, {}, 0, -1, 0, -1, true, -1, {}, {}, {}},
        {"service call", 19653, {}, 0, -1, 0, -1, true, -1, {}, {}, {}},
        {"voice recording", 25000, {}, 0, -1, 0, -1, true, -1, {{34, 1}}, {}, {}},
        {"planning tutorial, then preferences", 23554, {}, 0, 72, 23552, -1, false, -1, {}, {}, {}},
        {"product tour", 23711, {}, 0, -1, 0, -1, false, -1, {}, {}, {}},
        {"battery saving", 708003, {}, 0, -1, 0, -1, false, -1, {}, {}, {}},
    };
    // A failed ASSERT leaves only RunCase, so the remaining rows still run, and the trace names
    // the row that failed.
    for (const TResumeCase& c : cases) RunCase(c);
}

// Word 800 holds the volume, so 70 must appear as "70%" after the slider's title when the voice
// service answers 0. When it answers 1 no message may appear. The menu closes in both situations.
TEST(MainMenuResumeTest, TheVolumeIsShownWhenNoVoiceSaysIt) {
    for (int32_t voice : {0, 1}) {
        TMenuOptions options;
        options.iWords = {{800, 70}, {836, 0}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(20);
        menu.iServices->Set(TServices::EVoice, voice);
        m.Dispatch(194962);
        // The result is dropped on purpose: a message from before the close must not be mistaken
        // for the one the return shows.
        menu.TakeFlash();
        menu.CloseCurrent();
        EXPECT_EQ(menu.TakeFlash(), voice ? "" : menutest::Text(m, "StrSliderSoundVolume") + " 70%");
        EXPECT_FALSE(menu.IsMenuOpen());
    }
}

// The return is called directly, without opening a screen, so nothing but the record and the code
// can influence the outcome.
TEST(MainMenuResumeTest, TheStartRecordsResultBecomesTheFocus) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // The two values differ at the start, so finding 7 in the focus proves it was copied.
    menu.iRecord.iLastActivated = 7;
    menu.iRecord.iFocusedItem = 0;
    m.OnChildClosed(424242);  // a code no table names: only laid out again
    EXPECT_EQ(menu.iRecord.iFocusedItem, 7);
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(m.CurrentPage(), 20);
    // A negative result is no item to focus, so the focus of 2 has to survive.
    menu.iRecord.iLastActivated = -4;
    menu.iRecord.iFocusedItem = 2;
    m.OnChildClosed(424242);
    EXPECT_EQ(menu.iRecord.iFocusedItem, 2);
}

// The screens are pushed through the controller rather than by a menu command, which lets the test
// choose the resume code. The code that keeps the menu has to come first, since the second one
// closes it.
TEST(MainMenuResumeTest, TheControllersOwnCodesNeverReachTheMenu) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(22);
    // -916273: laid out again; the menu stays on its page.
    menu.Controller().PushGadget(41, nullptr, -916273, 0);
    menu.CloseCurrent();
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(m.CurrentPage(), 22);
    // -916275: the menu closes with the screen.
    menu.Controller().PushGadget(41, nullptr, -916275, 0);
    menu.CloseCurrent();
    EXPECT_FALSE(menu.IsMenuOpen());
}

// Starting on page 20 makes the arrival on page 38 visible as a move. Word 41917 is set to 1
// before the menu starts, and the return is called directly with the code.
TEST(MainMenuResumeTest, PrivacyAnswerReturnsToTheServicesPage) {
    TMenuOptions options;
    options.iWords = {{41917, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    m.OnChildClosed(19662);
    EXPECT_EQ(m.CurrentPage(), 38);
}

}  // namespace

}  // namespace main_menu_resume_test
