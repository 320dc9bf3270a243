// The menu's point-of-interest commands: Manage POI opens the maintenance
// menu with the menu's own record, POI the category list in its
// shown-on-map mode (titled "Marked", finished with "Done"); the menu
// stays when they close.
#include <gtest/gtest.h>

#include "device/language/StringNames.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_poi_test {

using menutest::TMenu;
using menutest::TMenuOptions;

TEST(MainMenuPoiTest, ManagePoiAndTheCategoriesOnTheMap) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.ClearOpened();
    m.Dispatch(19782);
    menutest::TOpened opened = menu.LastOpened();
    EXPECT_EQ(opened.iGadget, 113);
    EXPECT_EQ(opened.iRecord, &m.iPoiMenu);
    EXPECT_EQ(opened.iCode, 19782);
    EXPECT_EQ(m.iPoiMenu.iLocationGiven, 0);
    m.Dispatch(19507);
    opened = menu.LastOpened();
    EXPECT_EQ(opened.iGadget, 31);
    EXPECT_EQ(opened.iRecord, &m.iPoiCategories);
    EXPECT_EQ(m.iPoiCategories.iToggleMode, 1);
    EXPECT_EQ(m.iPoiCategories.iTitle, StringNumberOfName("StrPoicatMark"));
    EXPECT_EQ(m.iPoiCategories.iPrompt, StringNumberOfName("StrPromptPoiCategoryOnMap"));
    EXPECT_EQ(m.iPoiCategories.iBottomText, StringNumberOfName("StrFinished"));
}

}  // namespace main_menu_poi_test
