// Every enabled item of every page the desktop's model 29 reaches, chosen
// through the running menu (its digit key, as a driver's finger or the
// keypad chooses it) on the application's own screens with the Monaco map
// open, once without a route and once with one: each must do something the
// driver notices: open a screen, show another page, flash a message, change
// its own face or a setting, or close the menu. The pages are found by
// following the menu itself from the main and preference menus. The table
// of what each item did is compared with the expected one, so that a change
// shows as a readable difference; and every number of the command table is
// dispatched once, none of them without a step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_items_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;

constexpr int32_t KMenu = CMainMenuGadget::KGadgetNumber;
constexpr int32_t KFramesWatched = 12;

std::vector<int32_t> Words(CGameSettings& aSettings) {
    std::vector<int32_t> words(CGameSettings::KWordCount);
    for (int32_t i = 0; i < CGameSettings::KWordCount; ++i) words[i] = aSettings[i];
    return words;
}

// The screen under everything (the unit's first screen).
int32_t gRoot = -1;

// Back to the root and the menu opened again on a page.
CMainMenuGadget& OpenAt(TMenu& aMenu, int32_t aPage) {
    aMenu.Controller().CloseAll();
    aMenu.Frames(2);
    gRoot = aMenu.Current();
    aMenu.TakeFlash();
    aMenu.iRecord.Reset();
    return *aMenu.Open(aPage);
}

struct TItemRow {
    int32_t iPage;
    int32_t iCommand;
    std::string iLabel;
    std::string iEffect;  // empty: nothing happened
};

std::string Label(CMainMenuGadget& aMenu, int32_t aIndex) {
    const CGenericIconMenuGadget::TItem& item = aMenu.Item(aIndex);
    if (item.iLiteral) return item.iLiteral;
    const char* text = item.iTexts[0] >= 0 ? aMenu.GetText(item.iTexts[0]) : nullptr;
    return text ? text : "";
}

// Chooses item aIndex of page aPage and says what followed; aPages receives
// a page the menu showed.
std::string Commands(CMainMenuGadget& aMenu) {
    std::string out;
    for (int32_t i = 0; i < aMenu.ItemCount(); ++i) out += std::to_string(aMenu.Item(i).iCommand) + " ";
    return out;
}

std::string Choose(TMenu& aMenu, int32_t aPage, int32_t aIndex, std::deque<int32_t>& aPages) {
    CMainMenuGadget& m = OpenAt(aMenu, aPage);
    const int32_t command = m.Item(aIndex).iCommand;
    const std::string items = Commands(m);
    // The words that change by themselves over the frames watched are no effect.
    const std::vector<int32_t> idleBefore = Words(aMenu.Settings());
    aMenu.Frames(KFramesWatched);
    const std::vector<int32_t> before = Words(aMenu.Settings());
    std::set<int32_t> restless;
    for (int32_t i = 0; i < CGameSettings::KWordCount; ++i)
        if (idleBefore[i] != before[i]) restless.insert(i);
    const std::string label = Label(m, aIndex);
    const int32_t state = m.ItemState(command);
    const int32_t steps = m.NoStepCount();
    aMenu.TakeFlash();

    testing::internal::CaptureStderr();
    aMenu.iUi.Key('1' + aIndex);
    std::set<int32_t> shown;
    std::string flash;
    for (int32_t f = 0; f < KFramesWatched; ++f) {
        aMenu.Frames(1);
        const int32_t current = aMenu.Current();
        if (current != KMenu) shown.insert(current);
        const std::string text = aMenu.TakeFlash();
        if (flash.empty() && !text.empty()) flash = text;
    }
    const std::string errors = testing::internal::GetCapturedStderr();

    std::ostringstream effect;
    const auto add = [&effect](const std::string& aWhat) { effect << (effect.tellp() > 0 ? ", " : "") << aWhat; };
    for (int32_t g : shown) add(g == gRoot ? std::string("menu closed") : "screen " + std::to_string(g));
    if (aMenu.Current() == KMenu && m.CurrentPage() != aPage) {
        add("page " + std::to_string(m.CurrentPage()));
        aPages.push_back(m.CurrentPage());
    }
    if (!flash.empty()) add("message \"" + flash + "\"");
    if (aMenu.Current() == KMenu && m.CurrentPage() == aPage) {
        for (int32_t i = 0; i < m.ItemCount(); ++i) {
            if (m.Item(i).iCommand != command) continue;
            if (Label(m, i) != label || m.ItemState(command) != state) add("face \"" + Label(m, i) + "\"");
            break;
        }
        if (Commands(m) != items) add("items " + Commands(m));
    }
    const std::vector<int32_t> after = Words(aMenu.Settings());
    for (int32_t i = 0; i < CGameSettings::KWordCount; ++i)
        if (after[i] != before[i] && !restless.count(i)) add("word " + std::to_string(i));
    if (m.NoStepCount() != steps) add("NO STEP");
    if (errors.find("request for gadget with id") != std::string::npos) add("REFUSED");
    return effect.str();
}

// Follows the menu from the main and preference menus: every page shown,
// every enabled item on it chosen once.
std::vector<TItemRow> Tour(TMenu& aMenu) {
    std::vector<TItemRow> rows;
    std::set<int32_t> visited;
    std::deque<int32_t> pages = {10, 20};
    while (!pages.empty()) {
        const int32_t page = pages.front();
        pages.pop_front();
        if (!visited.insert(page).second) continue;
        CMainMenuGadget& m = OpenAt(aMenu, page);
        if (m.CurrentPage() != page) continue;  // a page this device does not show
        std::vector<int32_t> commands;
        for (int32_t i = 0; i < m.ItemCount(); ++i) commands.push_back(m.Item(i).iCommand);
        for (int32_t command : commands) {
            // An item chosen before may have changed the page (a switch
            // that shows or hides its neighbours): the command is looked for.
            CMainMenuGadget& again = OpenAt(aMenu, page);
            int32_t index = -1;
            for (int32_t i = 0; i < again.ItemCount(); ++i)
                if (again.Item(i).iCommand == command) index = i;
            if (index < 0 || (again.ItemState(command) & CGenericIconMenuGadget::KItemDisabled)) continue;
            const std::string label = Label(again, index);
            rows.push_back({page, command, label, Choose(aMenu, page, index, pages)});
        }
    }
    return rows;
}

std::string Table(const std::vector<TItemRow>& aRows) {
    std::ostringstream out;
    for (const TItemRow& r : aRows)
        out << "page " << r.iPage << " " << r.iCommand << " \"" << r.iLabel << "\": "
            << (r.iEffect.empty() ? "NOTHING" : r.iEffect) << "\n";
    return out.str();
}

void CompareWithExpected(const std::string& aName, const std::string& aTable) {
    const std::string expected = std::string(NAV_SOURCE_DIR) + "/tests/golden/screens/mainmenu/" + aName;
    const std::string actual = std::string(NAV_SCREEN_PICTURES) + "/" + aName;
    std::ofstream(actual) << aTable;
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    if (accept && std::string(accept) == "1") {
        std::ofstream(expected) << aTable;
        return;
    }
    std::ifstream in(expected);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(want.str(), aTable) << "the effects differ from " << expected << " (now in " << actual << ")";
}

void ExpectEveryItemDoesSomething(const std::vector<TItemRow>& aRows) {
    for (const TItemRow& r : aRows) {
        EXPECT_FALSE(r.iEffect.empty()) << "page " << r.iPage << " item " << r.iCommand << " \"" << r.iLabel
                                        << "\" did nothing";
        EXPECT_EQ(r.iEffect.find("NO STEP"), std::string::npos) << r.iCommand;
        EXPECT_EQ(r.iEffect.find("REFUSED"), std::string::npos)
            << "page " << r.iPage << " item " << r.iCommand << " opened a screen the unit does not have";
    }
}

TEST(MainMenuItemsTest, EveryEnabledItemOfEveryPageDoesSomething) {
    TMenuOptions options;
    options.iMonaco = true;
    options.iStandIns = false;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    const std::vector<TItemRow> rows = Tour(menu);
    EXPECT_GT(rows.size(), 40u);
    ExpectEveryItemDoesSomething(rows);
    CompareWithExpected("item-effects.txt", Table(rows));
}

TEST(MainMenuItemsTest, EveryEnabledItemDoesSomethingWithARoute) {
    // With a route, and the privacy questions answered: the online
    // services' own steps follow.
    TMenuOptions options;
    options.iMonaco = true;
    options.iStandIns = false;
    options.iWords = {{41917, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    ASSERT_TRUE(menu.PlanRoute());
    const std::vector<TItemRow> rows = Tour(menu);
    ExpectEveryItemDoesSomething(rows);
    // The route's own pages are reached with it.
    std::set<int32_t> pages;
    for (const TItemRow& r : rows) pages.insert(r.iPage);
    EXPECT_TRUE(pages.count(5));
    EXPECT_TRUE(pages.count(7));
    CompareWithExpected("item-effects-route.txt", Table(rows));
}

TEST(MainMenuItemsTest, NoCommandOfTheTableIsWithoutAStep) {
    std::vector<int32_t> commands;
    MenuCommandNumbers(commands);
    ASSERT_GT(commands.size(), 300u);
    std::vector<int32_t> without;
    TMenu menu;  // stand-ins for the screens: nothing a step opens runs
    ASSERT_TRUE(menu.Started());
    for (int32_t command : commands) {
        CMainMenuGadget& m = OpenAt(menu, 10);
        const int32_t before = m.NoStepCount();
        testing::internal::CaptureStderr();
        m.Dispatch(command);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (m.NoStepCount() != before) {
            without.push_back(m.LastNoStep());
            EXPECT_NE(errors.find("main menu: no step for command " + std::to_string(command)), std::string::npos);
        }
    }
    EXPECT_EQ(without, std::vector<int32_t>{});
}

TEST(MainMenuItemsTest, ACommandWithoutAStepIsReported) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    // A number no table lists does nothing and is no missing step.
    testing::internal::CaptureStderr();
    m.Dispatch(123456);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.NoStepCount(), 0);
    testing::internal::CaptureStderr();
    m.NoStep(19999);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "main menu: no step for command 19999\n");
    EXPECT_EQ(m.NoStepCount(), 1);
    EXPECT_EQ(m.LastNoStep(), 19999);
}

}  // namespace

}  // namespace main_menu_items_test
