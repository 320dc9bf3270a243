// The command dispatcher: every command of the single-step, page and
// tutorial tables dispatched on the running menu, with the screen it opens
// (a stand-in that records the record and the resume code), the page it
// shows, the message it flashes, the save it schedules or the close; the
// screens the factory cannot build refused with its message, those it has
// opened; the Focus entries; the families; the back operation; the privacy
// gate's cases on the settings and on a map of China.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/html/HtmlBrowserGadget.h"
#include "ui/factory/GadgetFactory.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/time/DateTime.h"
#include "platform/Clock.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_dispatch_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;
using menutest::TOpened;
using menutest::TServices;

// What a command's record is to be.
enum TRecordKind { ENoRecord, EValue, EPointsTo, EMember };

// Rows are filled by position, so a new field means touching the tables. iCommand, iFeatures,
// iWords and iNoTutorial set the case up; the other fields say what RunCase expects afterwards.
struct TDispatchCase {
    int32_t iCommand;
    int32_t iGadget;          // -1: none opened
    // Usually the command's own number, but 19501 resumes with 19499. Compared only when iGadget
    // is 0 or more; rows that open nothing put 0 here.
    int32_t iCode;            // the resume code
    TRecordKind iRecordKind;
    // Ignored for ENoRecord and EMember, whose rows put 0.
    int32_t iRecordValue;     // EValue: the value; EPointsTo: the word pointed to
    int32_t iSaveMinutes;     // -1: no save asked
    // Looked at only when no screen opens and the menu stays open. In a row that opens a screen or
    // closes the menu it has no effect.
    int32_t iPage;            // the page shown after; -1: the page it was opened on
    bool iClosed;
    const char* iFlash;       // a language string name, or null
    // Feature number and value, handed to TMenuOptions before the menu is built. A command that
    // depends on a feature has one row for each setting, such as 19532 with {168, 1} and {168, 0}.
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    std::vector<std::pair<int32_t, int32_t>> iWords;
    // Goes into iWord4 of the menu's record. With 1, the tutorial commands 19496 and 7000062 close
    // the menu instead of opening gadget 10.
    int32_t iNoTutorial;
};

// The record a command opened its screen with, as the case names it.
void* MemberRecord(CMainMenuGadget& aMenu, int32_t aCommand) {
    // The addresses belong to aMenu, so it has to be the same menu object the command was
    // dispatched on. A command not listed here gives null, which is also what ENoRecord expects; a
    // new EMember row therefore needs its own case here, or it would no longer tell a member
    // record from none.
    switch (aCommand) {
        case 19511: return &aMenu.iSmall.iClockSetter;
        case 197782: return &aMenu.iDocument;
        case 23701: return &aMenu.iItineraryBrowse;
        case 19497:
        case 706613: return &aMenu.iSmall.iSetter;
        case 19508: return &aMenu.iFlows.iMaps;  // the switch-map flow's map list record
        default: return nullptr;
    }
}

// The deadline is in seconds and the tick count in milliseconds. With a deadline of 1900 and a
// tick count of 1000000, 900 seconds remain and the answer is 15. The division drops the
// remainder, so 899 seconds would give 14. A deadline of 0 stands for no save and becomes -1,
// which keeps it apart from a save due within the minute, which gives 0.
int64_t SaveMinutesAsked(TMenu& aMenu) {
    const int64_t deadline = aMenu.Environment().SettingsSaveDeadline();
    return deadline == 0 ? -1 : (deadline - TickCountMs() / 1000) / 60;
}

// Builds a new menu for the case, so settings, page and opened screens do not carry over from one
// row to the next. A failed ASSERT returns from this function only: the calling loop goes on with
// the next row.
void RunCase(const TDispatchCase& c) {
    TMenuOptions options;
    options.iFeatures = c.iFeatures;
    options.iWords = c.iWords;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    // Filled in before Open(10), so that the menu already has the value when it opens.
    menu.iRecord.iWord4 = c.iNoTutorial;
    CMainMenuGadget& m = *menu.Open(10);
    menu.Environment().SaveMapSettingsNow(0);  // no save due before the command
    // Messages and screens left from the start are dropped here, so that what is read below comes
    // from the command alone. After ClearOpened the last opened gadget reads -1, the same value
    // the rows use for none.
    menu.TakeFlash();
    menu.ClearOpened();
    m.Dispatch(c.iCommand);
    menu.Frames(1);
    const TOpened opened = menu.LastOpened();
    EXPECT_EQ(opened.iGadget, c.iGadget);
    if (c.iGadget >= 0) {
        EXPECT_EQ(opened.iCode, c.iCode);
        // Three ways to compare a record: by the number held in the pointer, by the word behind
        // the pointer, or by the address itself.
        switch (c.iRecordKind) {
            case ENoRecord: EXPECT_EQ(opened.iRecord, nullptr); break;
            // The number travels in the pointer itself, as 3099 does for command 19496, so it must
            // not be dereferenced. The step through intptr_t widens the 32-bit value to the size
            // of a pointer before the cast.
            case EValue: EXPECT_EQ(opened.iRecord, reinterpret_cast<void*>(intptr_t(c.iRecordValue))); break;
            case EPointsTo:
                // ASSERT and not EXPECT, because the next line reads through the pointer and a
                // null one would crash the whole run.
                ASSERT_NE(opened.iRecord, nullptr);
                EXPECT_EQ(*static_cast<int32_t*>(opened.iRecord), c.iRecordValue);
                break;
            case EMember: EXPECT_EQ(opened.iRecord, MemberRecord(m, c.iCommand)); break;
        }
    }
    // Checked for all rows, also those that close the menu or open nothing; -1 there proves that
    // the command did not schedule a save.
    EXPECT_EQ(SaveMinutesAsked(menu), c.iSaveMinutes);
    // Three outcomes: the menu closed; it stayed open without a new screen, and its page is
    // checked; or a screen opened, and neither the menu nor its page is looked at.
    if (c.iClosed) {
        EXPECT_FALSE(menu.IsMenuOpen());
    } else if (c.iGadget < 0) {
        EXPECT_TRUE(menu.IsMenuOpen());
        // RunCase opens the menu on page 10, so -1 in a row means page 10 here. Changing the page
        // passed to Open means changing this 10 too.
        EXPECT_EQ(m.CurrentPage(), c.iPage < 0 ? 10 : c.iPage);
    }
    // A null iFlash expects the empty string, so a row without a message also fails when an
    // unexpected one is flashed.
    EXPECT_EQ(menu.TakeFlash(), c.iFlash ? menutest::Text(m, c.iFlash) : "");
}

// Commands that mostly open one screen. A row reads like this: {19499, 17, 19499, EPointsTo, 30,
// 15, -1, false, ...} says that command 19499 opens gadget 17 with resume code 19499 and a record
// whose first word is 30, asks for a save in 15 minutes and does not close the menu.
TEST(MainMenuDispatchTest, SingleStepCommands) {
    const std::vector<TDispatchCase> cases = {
        {19496, 10, 19496, EValue, 3099, -1, -1, false, nullptr, {}, {}, 0},
        {19496, -1, 0, ENoRecord, 0, -1, -1, true, nullptr, {}, {}, 1},  // no tutorials: the menu closes
        {194962, 18, 194962, ENoRecord, 0, 15, -1, false, nullptr, {}, {}, 0},
        {19497, 19, 19497, EMember, 0, 15, -1, false, nullptr, {}, {}, 0},
        {708003, 6, 708003, ENoRecord, 0, 15, -1, false, nullptr, {}, {}, 0},
        {19499, 17, 19499, EPointsTo, 30, 15, -1, false, nullptr, {}, {}, 0},
        {19500, 17, 19500, EPointsTo, 31, 15, -1, false, nullptr, {}, {}, 0},
        {19501, 17, 19499, EPointsTo, 6, 15, -1, false, nullptr, {}, {}, 0},
        {19508, 12, 19508, EMember, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19509, 4, 19509, EValue, 11, 15, -1, false, nullptr, {}, {}, 0},
        {19510, 8, 19510, EValue, 11, -1, -1, false, nullptr, {}, {}, 0},
        {19513, 8, 19513, EValue, 11, -1, -1, false, nullptr, {}, {}, 0},
        {19511, 45, 19511, EMember, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19539, 51, 19539, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195097, 5, 195097, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195098, 7, 195098, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19520, 20, 19520, ENoRecord, 0, 15, -1, false, nullptr, {}, {}, 0},
        {19522, 79, 19522, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19523, 80, 19523, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19524, 82, 19524, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195202, 82, 195202, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195211, 81, 195211, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19532, 281, 19532, ENoRecord, 0, -1, -1, false, nullptr, {{168, 1}}, {}, 0},
        {19532, -1, 0, ENoRecord, 0, -1, -1, false, nullptr, {{168, 0}}, {}, 0},
        {19533, 56, 19533, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19534, 57, 19534, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19535, 58, 19535, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19537, 50, 19537, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19538, 42, 19538, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19545, 134, 19545, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19546, 121, 19546, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195360, 46, 195360, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195361, 47, 195361, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195362, 48, 195362, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {195363, 49, 195363, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {197791, 129, 197791, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {197782, 158, 197782, EMember, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23555, 23, 23555, ENoRecord, 0, 15, -1, false, nullptr, {}, {}, 0},
        {23556, 318, 23556, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23557, 321, 23557, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23751, 66, 23751, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23760, 67, 23760, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23761, 68, 23761, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23762, 69, 23762, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {700012, 41, 700012, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {706613, 122, 706613, EMember, 0, -1, -1, false, nullptr, {}, {}, 0},
        {43012, 226, 43012, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {19653, 252, 19653, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {20105, 127, 20105, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {23701, 85, 23701, EMember, 0, -1, -1, false, nullptr, {}, {}, 0},
        {7425521, 74, 7425521, EPointsTo, 1, -1, -1, false, nullptr, {}, {}, 0},
        {7425535, 237, 7425535, EPointsTo, 1, -1, -1, false, nullptr, {}, {}, 0},
        {7425536, 237, 7425536, ENoRecord, 0, -1, -1, false, nullptr, {}, {}, 0},
        {25000, 212, 25000, ENoRecord, 0, -1, -1, false, nullptr, {{34, 1}}, {}, 0},
        {25000, -1, 0, ENoRecord, 0, -1, -1, false, nullptr, {{34, 0}}, {}, 0},
    };
    for (const TDispatchCase& c : cases) {
        // All rows fail on the same lines of RunCase, so the trace names the command. Commands
        // listed twice, such as 25000 with feature 34 on and off, share one trace text.
        SCOPED_TRACE("command " + std::to_string(c.iCommand));
        RunCase(c);
    }
}

// The page rows expect no screen and name the page in iPage: 19515 leads from page 10 to page 71.
// The tutorial rows open gadget 10 instead, with a number such as 1300 as the record. The last
// rows write page 10 out, which checks the same as -1 would.
TEST(MainMenuDispatchTest, PageAndTutorialCommands) {
    const std::vector<TDispatchCase> cases = {
        // Pages (no route: the route pages flash and stay).
        {19514, -1, 0, ENoRecord, 0, -1, 10, false, "StrNoRoute", {}, {}, 0},
        {19515, -1, 0, ENoRecord, 0, -1, 71, false, nullptr, {}, {}, 0},
        {19516, -1, 0, ENoRecord, 0, -1, 10, false, "StrNoRoute", {}, {}, 0},
        {19526, -1, 0, ENoRecord, 0, -1, 70, false, nullptr, {}, {}, 0},
        {19600, -1, 0, ENoRecord, 0, -1, 3, false, nullptr, {}, {}, 0},
        {19662, -1, 0, ENoRecord, 0, -1, 38, false, nullptr, {}, {}, 0},
        {19666, -1, 0, ENoRecord, 0, -1, 31, false, nullptr, {}, {}, 0},
        {194951, -1, 0, ENoRecord, 0, -1, 32, false, nullptr, {}, {}, 0},
        {26063, -1, 0, ENoRecord, 0, -1, 45, false, nullptr, {}, {}, 0},
        {26120, -1, 0, ENoRecord, 0, -1, 80, false, nullptr, {}, {}, 0},
        {23718, -1, 0, ENoRecord, 0, -1, 33, false, nullptr, {}, {}, 0},
        {760005, -1, 0, ENoRecord, 0, -1, 19, false, nullptr, {}, {}, 0},
        {44030, -1, 0, ENoRecord, 0, -1, 44030, false, nullptr, {}, {}, 0},
        // Tutorial pages.
        {23554, 10, 23554, EValue, 1300, -1, -1, false, nullptr, {}, {}, 0},
        {23711, 10, 23711, EValue, 1001, -1, -1, false, nullptr, {}, {}, 0},
        {23712, 10, 23712, EValue, 1101, -1, -1, false, nullptr, {}, {}, 0},
        {23715, 10, 23715, EValue, 1401, -1, -1, false, nullptr, {}, {}, 0},
        {23716, 10, 23716, EValue, 1301, -1, -1, false, nullptr, {}, {}, 0},
        {23717, 10, 23717, EValue, 2101, -1, -1, false, nullptr, {}, {}, 0},
        {237130, 10, 237130, EValue, 1201, -1, -1, false, nullptr, {}, {}, 0},
        {237131, 10, 237131, EValue, 99, -1, -1, false, nullptr, {}, {}, 0},
        {7000062, 10, 7000062, EValue, 2099, -1, -1, false, nullptr, {}, {}, 0},
        {7000062, -1, 0, ENoRecord, 0, -1, -1, true, nullptr, {}, {}, 1},
        {7304006, 10, 7304006, EValue, 1801, -1, -1, false, nullptr, {}, {}, 0},
        // Page numbers, placeholders, add-on entries and unknown numbers do nothing.
        {10, -1, 0, ENoRecord, 0, -1, 10, false, nullptr, {}, {}, 0},
        {-20, -1, 0, ENoRecord, 0, -1, 10, false, nullptr, {}, {}, 0},
        {23365, -1, 0, ENoRecord, 0, -1, 10, false, nullptr, {}, {}, 0},
        {123456, -1, 0, ENoRecord, 0, -1, 10, false, nullptr, {}, {}, 0},
    };
    for (const TDispatchCase& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.iCommand));
        RunCase(c);
    }
}

// Command 23718 flips the flag at each dispatch: 1 after opening, then 0, then 1 again. The second
// dispatch is made from page 33 itself, so the flag changes even when the page does not.
TEST(MainMenuDispatchTest, ShortcutFlagAndPlanningStart) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    EXPECT_EQ(m.ShortcutPageFlag(), 1);
    m.Dispatch(23718);
    EXPECT_EQ(m.ShortcutPageFlag(), 0);
    m.Dispatch(23718);
    EXPECT_EQ(m.ShortcutPageFlag(), 1);
    EXPECT_EQ(m.CurrentPage(), 33);
}

// The counterpart of the rows for 19514 and 19516 in the page table: there, without a route, both
// flash StrNoRoute and stay on page 10; with one they show pages 9 and 7 and flash nothing.
TEST(MainMenuDispatchTest, RoutePagesWithARoute) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    ASSERT_TRUE(menu.PlanRoute());
    CMainMenuGadget& m = *menu.Open(10);
    // Empties whatever message the start or the planning left, so that the empty flash at the end
    // speaks for the two commands only.
    menu.TakeFlash();
    m.Dispatch(19514);
    EXPECT_EQ(m.CurrentPage(), 9);
    m.Dispatch(19516);
    EXPECT_EQ(m.CurrentPage(), 7);
    EXPECT_EQ(menu.TakeFlash(), "");
}

// MenuCommandFamily needs only the number, so no menu is started. The cases include neighbours on
// both sides of a border: 99 is a page and 100 has no family, 6000012 is online and 6000013 has
// none. Negative numbers can be pages too, as -6 and -33 are, while -1 has no family.
TEST(MainMenuDispatchTest, CommandFamilies) {
    struct TCase {
        int32_t iCommand;
        TMenuCommandFamily iFamily;
    } cases[] = {
        {5, EMenuFamilyPage}, {99, EMenuFamilyPage}, {-6, EMenuFamilyPage}, {-33, EMenuFamilyPage},
        {23365, EMenuFamilyAddOn}, {23414, EMenuFamilyAddOn}, {19538, EMenuFamilyOwn}, {23554, EMenuFamilyOwn},
        {19514, EMenuFamilyOwn}, {7000062, EMenuFamilyOwn}, {700004, EMenuFamilyNavigation},
        {760010, EMenuFamilyNavigation}, {23553, EMenuFamilyNavigation}, {850025, EMenuFamilyNavigation},
        {26069, EMenuFamilyPlaces}, {43014, EMenuFamilyPlaces}, {19811, EMenuFamilySettings},
        {197794, EMenuFamilySettings}, {43007, EMenuFamilyPhone}, {7304217, EMenuFamilyPhone},
        {7305140, EMenuFamilyCameras}, {7425537, EMenuFamilyCameras}, {730510102, EMenuFamilyCameras},
        {6000012, EMenuFamilyOnline}, {840080, EMenuFamilyOnline}, {196312, EMenuFamilyOnline},
        {19495, EMenuFamilySettings}, {100, EMenuFamilyNone}, {6000013, EMenuFamilyNone}, {-1, EMenuFamilyNone},
    };
    for (const TCase& c : cases) EXPECT_EQ(MenuCommandFamily(c.iCommand), c.iFamily) << c.iCommand;
}

TEST(MainMenuDispatchTest, AFocusEntryGoesToTheFocusClientOnly) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    // An override text is what turns the item into a Focus entry. While it is set, the dispatch is
    // handed to the Focus client and the item's own screen stays shut.
    m.OverrideItemText(19538, "About");
    menu.ClearOpened();
    m.Dispatch(19538);
    // The whole list is compared, so the client must have been told exactly once and of this item
    // only.
    EXPECT_EQ(menu.iServices->iFocusEvents, std::vector<int32_t>{19538});
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
    // With the override gone the same number opens gadget 42 again, as in the single-step table.
    m.RemoveOverride(19538);
    m.Dispatch(19538);
    EXPECT_EQ(menu.LastOpened().iGadget, 42);
}

TEST(MainMenuDispatchTest, ScreensTheFactoryHasNotAreRefusedAndTheMenuStays) {
    // The application's own screens: without the about box, the document
    // and image browsers (taken away here, put back after) they are
    // refused with the factory's line (their items are greyed); the
    // questions, choices and inputs open.
    TMenuOptions options;
    // The factory builds the real screens here, which is what lets the refusals and the auto-zoom
    // choice below be tested.
    options.iStandIns = false;
    options.iFeatures = {{163, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    // The classes are registered with the factory and not with this menu, so they have to be put
    // back before the test ends. Up to AddHtmlScreenClasses() only EXPECT is used, which does not
    // return; an ASSERT in between could leave later tests without these screens.
    for (int32_t n : {42, 156, 158}) AddScreenClass(n, nullptr);
    struct TCase {
        int32_t iCommand;
        int32_t iGadget;
    } refused[] = {{19538, 42}, {197782, 158}, {19711, 156}, {19712, 156}};
    for (const TCase& c : refused) {
        // Google Test allows one stderr capture at a time, so each one is ended by
        // GetCapturedStderr() before the next round starts.
        testing::internal::CaptureStderr();
        m.Dispatch(c.iCommand);
        const std::string errors = testing::internal::GetCapturedStderr();
        // Looks for the factory's line within the output, so other messages on stderr do not
        // disturb the check. The gadget number in it shows which screen was refused: 19711 and
        // 19712 both ask for 156.
        EXPECT_NE(errors.find("request for gadget with id " + std::to_string(c.iGadget) + " failed"),
                  std::string::npos)
            << c.iCommand << ": " << errors;
        EXPECT_TRUE(menu.IsMenuOpen()) << c.iCommand;
        EXPECT_EQ(m.CurrentPage(), 10);
    }
    AddHtmlScreenClasses();
    // The auto-zoom choice is the factory's single choice: it opens, and
    // its answer comes back.
    menu.Settings()[850] = 0;
    // Goes in through OnItemActivated, as a chosen item would, and not straight through Dispatch.
    // With settings word 850 at 0 the entry at index 1 is the marked one, so the word is not the
    // index of the entry.
    m.OnItemActivated(19548);
    EXPECT_EQ(menu.Current(), 225);
    EXPECT_EQ(m.iChoice.iEntries[1].iSelected, 1);
    menu.Controller().CurrentGadget()->Close();
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(MainMenuDispatchTest, TheNavigateToSelectorAndTheMapBrowserOpenByTheirNumbers) {
    for (int32_t closeWhenDone : {0, 1}) {
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        // Set before Open. With 0 the menu is still there after the selector is left without a
        // route; with 1 it closes along with it.
        menu.iRecord.iReplayed = closeWhenDone;
        CMainMenuGadget& m = *menu.Open(10);
        m.OnItemActivated(700004);
        EXPECT_EQ(menu.LastOpened().iGadget, 27);
        EXPECT_EQ(menu.LastOpened().iCode, 700004);
        // Left without a route: the menu stays unless it was opened for this.
        menu.CloseCurrent();
        EXPECT_EQ(menu.IsMenuOpen(), closeWhenDone == 0);
    }
    // A menu with the record left as it comes, opened on page 11. Here 700115 leads to the same
    // selector, gadget 27, as 700004 does.
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(11);
    m.Dispatch(700115);
    EXPECT_EQ(menu.LastOpened().iGadget, 27);
    // The selector has to be closed before the next command, and the menu must outlive this close,
    // since 700000 is dispatched on the same m.
    menu.CloseCurrent();
    m.Dispatch(700000);
    EXPECT_EQ(menu.LastOpened().iGadget, 26);
    EXPECT_EQ(menu.LastOpened().iCode, 700000);
    menu.CloseCurrent();
    EXPECT_FALSE(menu.IsMenuOpen());  // back from the map: the menu is not the start screen
}

// ---- the back operation ------------------------------------------------------------------------------------

TEST(MainMenuDispatchTest, BackFromThePages) {
    {
        // Not the start screen: back on page 80 shows page 46; on page 5 the
        // menu closes (and asks for the route summary).
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        m.SetPage(80);
        // Drops earlier messages, so that StrMsgStreetNoChanges below can only come from going
        // back.
        menu.TakeFlash();
        m.OnBack();
        EXPECT_EQ(m.CurrentPage(), 46);
        EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrMsgStreetNoChanges"));
        m.SetPage(5);
        m.OnBack();
        EXPECT_FALSE(menu.IsMenuOpen());
    }
    // iAdvanced becomes feature 237. It matters on page 22, which goes back to page 20 with it and
    // straight to page 10 without. The model matters on page 41: model 45 goes back to page 21,
    // model 29 to page 20.
    struct TCase {
        int32_t iModel, iPage, iAdvanced, iNext;  // -1: closed
    } cases[] = {
        {29, 22, 1, 20}, {29, 22, 0, 10}, {29, 20, 1, 10}, {29, 41, 0, 20}, {45, 41, 0, 21}, {29, 70, 0, 20},
        {29, 71, 0, 20}, {29, 46, 0, 41}, {29, 45, 0, 41}, {29, 7, 0, -1}, {29, 10, 0, -1},
    };
    for (const TCase& c : cases) {
        TMenuOptions options;
        options.iModel = c.iModel;
        // Feature 242 is on for all rows, unlike in the block above, which leaves the features at
        // their defaults.
        options.iFeatures = {{242, 1}, {237, c.iAdvanced}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        m.SetPage(c.iPage);
        m.OnBack();
        if (c.iNext < 0) {
            EXPECT_FALSE(menu.IsMenuOpen()) << c.iPage;
        } else {
            // The page is read only from a menu that is still open. A failure here ends the whole
            // test, so the remaining rows are not run.
            ASSERT_TRUE(menu.IsMenuOpen()) << c.iPage;
            EXPECT_EQ(m.CurrentPage(), c.iNext) << "page " << c.iPage << " on model " << c.iModel;
        }
    }
    // A correction under review with corrections to send goes back to the
    // map-correction flow.
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    m.SetPage(46);
    // Both conditions are set before going back: a correction kind other than -1 and something
    // unsent in the services.
    m.SetCorrectionKind(2);
    menu.iServices->Set(TServices::EUnsent, 1);
    m.OnBack();
    EXPECT_EQ(menu.LastOpened().iGadget, 269);
    EXPECT_EQ(menu.LastOpened().iCode, 26025);
    // The task gets the address of the menu's own member, so the mode OnBack chose can be read
    // from that member on the next line.
    EXPECT_EQ(menu.LastOpened().iRecord, &m.iCorrectionTask);
    EXPECT_EQ(m.iCorrectionTask.iMode, 3);
    // Going back also ends the review: the kind has gone from 2 to -1.
    EXPECT_EQ(m.CorrectionKind(), -1);
}

// ---- the privacy gate ----------------------------------------------------------------------------------------

TEST(MainMenuDispatchTest, PrivacyGate) {
    // iQuoret becomes feature 229 and iAnswered settings word 41917. iStops is the gate's return
    // value: 1 means the caller must not go on with its command, 0 that it may. In the first row
    // the questions are unanswered, yet the gate lets the command pass because the feature is off.
    struct TCase {
        int32_t iQuoret;
        int32_t iAnswered;
        int32_t iStops;
        bool iOpensPrivacy;
    } cases[] = {
        {0, 0, 0, false},  // neither service feature: the command goes on
        {1, 1, 0, false},  // the questions were answered
        {1, 0, 1, true},   // asked again, with the date of the last answer cleared
    };
    for (const TCase& c : cases) {
        TMenuOptions options;
        options.iFeatures = {{229, c.iQuoret}};
        options.iWords = {{41917, c.iAnswered}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        TCalDateTime* date = menu.Settings().Date(41930);
        ASSERT_NE(date, nullptr);
        // Any date that is not null will do. Without it the check below could not tell a date the
        // gate cleared from one that was empty all along.
        date->SetSeconds(700000000);
        menu.ClearOpened();
        // The argument comes back as the resume code of the privacy screen, gadget 324, and
        // decides what happens to the menu when that screen closes.
        EXPECT_EQ(m.PrivacyGate(-916275), c.iStops);
        EXPECT_EQ(menu.LastOpened().iGadget, c.iOpensPrivacy ? 324 : -1);
        EXPECT_EQ(date->IsNull(), c.iOpensPrivacy ? 1 : 0);
        if (c.iOpensPrivacy) {
            EXPECT_EQ(menu.LastOpened().iCode, -916275);
            // With -916275 the menu closes with the privacy task.
            menu.CloseCurrent();
            EXPECT_FALSE(menu.IsMenuOpen());
        }
    }
    // The online commands pass the gate with -916273: the menu is laid out
    // again when the privacy task closes, and stays.
    TMenuOptions options;
    options.iFeatures = {{229, 1}};
    options.iWords = {{41917, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(38);
    m.StartOnlineCommand(706655);
    EXPECT_EQ(menu.LastOpened().iGadget, 324);
    EXPECT_EQ(menu.LastOpened().iCode, -916273);
    menu.CloseCurrent();
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(m.CurrentPage(), 38);
    // Key 14 on a preference page asks the privacy questions too.
    m.SetPage(21);
    // The gate cleared the date when 706655 was started, so it is set again; otherwise the last
    // check would pass without key 14 doing anything.
    menu.Settings().Date(41930)->SetSeconds(700000000);
    m.HandleCommand(14);
    EXPECT_EQ(menu.LastOpened().iCode, -916273);
    // The code on the line above could still be the one recorded for 706655, since the opened list
    // was not cleared. That gadget 324 is current now shows that key 14 opened it again.
    EXPECT_EQ(menu.Current(), 324);
    EXPECT_TRUE(menu.Settings().Date(41930)->IsNull());
}

TEST(MainMenuDispatchTest, PrivacyGateOnAMapOfChina) {
    // On this map the gate stops the command in both rounds and opens no screen; the feature only
    // picks the message. That differs from the first row of the test above, where the gate returns
    // 0 with the feature off.
    for (int32_t quoret : {1, 0}) {
        TMenuOptions options;
        options.iChinaMap = true;
        options.iFeatures = {{229, quoret}};
        options.iWords = {{41917, 0}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(38);
        menu.TakeFlash();
        menu.ClearOpened();
        EXPECT_EQ(m.PrivacyGate(-916273), 1);
        EXPECT_EQ(menu.LastOpened().iGadget, -1);
        EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, quoret ? "StrPrivacyNoQuoretServicesThisMap"
                                                              : "StrPrivacyNoRuzevuServicesThisMap"));
        // Key 14 on a preference page asks nothing on a China map.
        m.SetPage(21);
        m.HandleCommand(14);
        // Nothing has been opened since ClearOpened, so -1 covers the direct call of the gate as
        // well as key 14.
        EXPECT_EQ(menu.LastOpened().iGadget, -1);
    }
}

TEST(MainMenuDispatchTest, RequireRoute) {
    TMenuOptions options;
    // The map is there from the start, so the first refusal is due to the missing route and not to
    // a missing map.
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.TakeFlash();
    // Answers like the privacy gate: 1 stops the command, here with a message, and 0 lets it go on
    // silently.
    EXPECT_EQ(m.RequireRoute(), 1);
    // Reading the message also removes it, so the empty flash at the end belongs to the second
    // call.
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoRoute"));
    ASSERT_TRUE(menu.PlanRoute());
    EXPECT_EQ(m.RequireRoute(), 0);
    EXPECT_EQ(menu.TakeFlash(), "");
}

}  // namespace

}  // namespace main_menu_dispatch_test
