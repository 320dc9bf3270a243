// The start position of the desktop build from the main menu: without one
// the user is told why the device asks, then picks a place; with one the
// picker opens at once; the host's own main menu (its start page with the
// start-position item chosen by itself) asks only while there is none.
#include <gtest/gtest.h>

#include "app/HostPaths.h"
#include "device/language/StringNames.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_start_position_test {

using namespace menutest;

namespace {

constexpr int32_t KQuery = 24, KSelector = 27;

TParamsLocationSelector& Selector(TMenu& aMenu) {
    return *static_cast<TParamsLocationSelector*>(aMenu.LastOpened().iRecord);
}

// The host's start page: page 8 with its second item (the start position) to be chosen.
CMainMenuGadget* OpenAsHost(TMenu& aMenu) {
    aMenu.iRecord.Reset();
    aMenu.iRecord.iPage = 8;
    aMenu.iRecord.iPendingSelection = 1;
    aMenu.Controller().PushGadget(CMainMenuGadget::KGadgetNumber, &aMenu.iRecord, KResultRelayout, 0);
    aMenu.Frames(2);
    return aMenu.IsMenuOpen() ? &aMenu.Menu() : nullptr;
}

}  // namespace

TEST(MainMenuStartPosition, WithoutOneTheUserIsToldThenPicksAPlaceThatTheHostKeeps) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    StoreStartPosition(0, 0);
    CMainMenuGadget& m = *menu.Open(8);
    m.Dispatch(23205);
    ASSERT_EQ(menu.LastOpened().iGadget, KQuery);
    EXPECT_EQ(menu.LastOpened().iCode, 23205);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(menu.LastOpened().iRecord)->iMessageText,
              StringNumberOfName("StrExplainPCLocation"));
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, KSelector);
    EXPECT_EQ(menu.LastOpened().iCode, 23206);
    TParamsLocationSelector& selector = Selector(menu);
    EXPECT_EQ(selector.iTitleTextId, StringNumberOfName("StrPickPcLocation"));
    EXPECT_EQ(selector.Word(2), 8);
    EXPECT_EQ(selector.Word(12), 0);
    selector.iLocation.iKind = ELocationPosition;
    selector.iLocation.iPoint = TPoint(742100, 4373600);
    selector.iCancelled = 0;
    menu.CloseCurrent(0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(HasStartPosition());
    GetStartPosition(x, y);
    EXPECT_EQ(x, 742100);
    EXPECT_EQ(y, 4373600);
    EXPECT_FALSE(menu.IsMenuOpen());

    // With one: the picker at once; given up, the position stays.
    menu.ClearOpened();
    menu.Open(8)->Dispatch(23205);
    ASSERT_EQ(menu.LastOpened().iGadget, KSelector);
    Selector(menu).iCancelled = 1;
    menu.CloseCurrent(0);
    GetStartPosition(x, y);
    EXPECT_EQ(x, 742100);
    EXPECT_FALSE(menu.IsMenuOpen());
    StoreStartPosition(0, 0);
}

TEST(MainMenuStartPosition, TheHostsStartPageAsksOnlyWhileThereIsNoStartPosition) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    // Given one: the page shows, and its items work as the user taps them.
    StoreStartPosition(742000, 4373500);
    ASSERT_NE(OpenAsHost(menu), nullptr);
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
    EXPECT_EQ(menu.Commands(), "23204 23205 700004 19777 19711 700111");
    menu.Menu().Dispatch(23205);
    EXPECT_EQ(menu.LastOpened().iGadget, KSelector);
    menu.CloseCurrent(0);

    // None: the explanation, as if the user had chosen the item.
    menu.ClearOpened();
    StoreStartPosition(0, 0);
    OpenAsHost(menu);
    ASSERT_EQ(menu.LastOpened().iGadget, KQuery);
    EXPECT_EQ(menu.LastOpened().iCode, 23205);
    menu.CloseCurrent(0);
}

}  // namespace main_menu_start_position_test
