// The main menu on the started navigator: the pages the builder makes from
// the lists and its fixed pages (items, caption, frame), the safety-lock
// start page, and the menu opened the way the driving view opens it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace {

struct TMenuUi {
    explicit TMenuUi(int32_t aModel, int32_t aWidth = 480, int32_t aHeight = 272) : iUi(aWidth, aHeight, aModel) {
        AddMainMenuScreenClasses();
        iStarted = iUi.Start();
    }
    CMainMenuGadget* Open(int32_t aPage, int32_t aCode = KResultRelayout) {
        iRecord.Reset();
        iRecord.iPage = aPage;
        iUi.Controller().PushGadget(CMainMenuGadget::KGadgetNumber, &iRecord, aCode, 0);
        iUi.Frames(2);
        return static_cast<CMainMenuGadget*>(iUi.Controller().GetGadget(CMainMenuGadget::KGadgetNumber));
    }
    uitest::TUiBridge iUi;
    TParamsMenuGadget iRecord;
    bool iStarted = false;
};

std::string Commands(const CMainMenuGadget& aMenu) {
    std::ostringstream out;
    for (int32_t i = 0; i < aMenu.ItemCount(); ++i) out << (i ? " " : "") << aMenu.Item(i).iCommand;
    return out.str();
}

TEST(MainMenuPagesTest, PagesOfTheListsAndFixedPages) {
    TMenuUi ui(29);
    ASSERT_TRUE(ui.iStarted);
    struct TPage {
        int32_t iPage;
        const char* iCaption;
        int32_t iBack, iPrevious, iNext;
        const char* iCommands;
    } pages[] = {
        {10, "Main menu (1 of 3)", -1, 12, 11, "700004 700021 19542 19662 20 11"},
        {11, "Main menu (2 of 3)", -1, 10, 12, "704413 700000 20200 23196 19780 12"},
        // Without map corrections the guided tours became traffic and traffic
        // help; with Bluetooth and without hands-free the phone item took
        // the favourite's place and the favourite the phone's.
        {12, "Main menu (3 of 3)", -1, 11, 10, "19542 700002 700031 23701 710000 10"},
        {17, "Main menu (1 of 3)", -1, 16, 10, "700004 700021 19542 19662 20 10"},
        {38, "Quoret services", -1, -2, -2, "20200 45000 43013 7305101 706655 19663"},
        {45, "Map corrections (1 of 2)", -1, 46, 46, "26064 26065 26066 26105 26110 46"},
        {46, "Map corrections (2 of 2)", -1, 45, 45, "26079 26090 26069 45"},
        {6, "Avoid roadblock", 5, -2, -2, "700101 700102 700103 700104"},  // not metric
        {39, "Safety alerts", -1, -2, -2, "7305105 17305107 7305103 7305108"},
        {43, "Send a file", 42000, 44, 44, "43001 43006 43003 43004 43005 44"},  // with the music player
        {44, "Send a file", 42000, 43, 43, "43002 43007 43008 43009 43010 43"},
        {710000, "Status and information", -1, -2, -2, "19538 19516 700012 33"},
    };
    CMainMenuGadget* menu = ui.Open(10);
    ASSERT_NE(menu, nullptr);
    for (const TPage& p : pages) {
        menu->SetPage(p.iPage);
        EXPECT_EQ(menu->CurrentPage(), p.iPage);
        EXPECT_STREQ(menu->CaptionText(), p.iCaption) << "page " << p.iPage;
        EXPECT_EQ(menu->BackTarget(), p.iBack) << "page " << p.iPage;
        EXPECT_EQ(menu->PreviousPage(), p.iPrevious) << "page " << p.iPage;
        EXPECT_EQ(menu->NextPage(), p.iNext) << "page " << p.iPage;
        EXPECT_EQ(Commands(*menu), p.iCommands) << "page " << p.iPage;
    }
}

TEST(MainMenuPagesTest, PageLinksTurnPagesWithTheKeys) {
    TMenuUi ui(29);
    ASSERT_TRUE(ui.iStarted);
    CMainMenuGadget* menu = ui.Open(10);
    ASSERT_NE(menu, nullptr);
    // The sixth item is the link to page 11; "6" activates it.
    ui.iUi.Key('6');
    ui.iUi.Frames(1);
    EXPECT_EQ(menu->CurrentPage(), 11);
    EXPECT_EQ(ui.iRecord.iPage, 11);
    // Back to page 10 and through the settings link to the preferences.
    menu->SetPage(10);
    ui.iUi.Key('5');
    ui.iUi.Frames(1);
    EXPECT_EQ(menu->CurrentPage(), 20);
    EXPECT_EQ(std::string(menu->CaptionText()).rfind("Preferences (1 of ", 0), 0u) << menu->CaptionText();
}

TEST(MainMenuPagesTest, SafetyLockShowsTheLockedMainPage) {
    // Model 20 judges the lock as switched on; the menu opened on page 10
    // shows page 18 and closes itself after 9.5 s.
    TMenuUi ui(20);
    ASSERT_TRUE(ui.iStarted);
    CMainMenuGadget* menu = ui.Open(10);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->LockedStart(), 1);
    EXPECT_EQ(menu->CurrentPage(), 18);
    EXPECT_EQ(ui.iRecord.iPage, 18);
    EXPECT_EQ(Commands(*menu), "760005 700010 700032 760010");
    ui.iUi.Advance(9600);
    ui.iUi.Frames(2);
    EXPECT_NE(ui.iUi.Controller().CurrentGadgetId(), CMainMenuGadget::KGadgetNumber);
    // Model 29 has no lock without the setting.
    TMenuUi free(29);
    ASSERT_TRUE(free.iStarted);
    EXPECT_EQ(free.Open(10)->CurrentPage(), 10);
}

TEST(MainMenuPagesTest, OpenedAsTheDrivingViewOpensIt) {
    TMenuUi ui(29);
    ASSERT_TRUE(ui.iStarted);
    CTestScreen& opener = ui.iUi.Screen(CTestScreen::KRoot);
    CMainMenuGadget* menu = ui.Open(10, 329000);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ui.iUi.Controller().CurrentGadgetId(), CMainMenuGadget::KGadgetNumber);
    // Back on page 10 closes the menu; the opener hears its result code.
    ui.iUi.Key(27);
    ui.iUi.Frames(2);
    EXPECT_EQ(ui.iUi.Controller().CurrentGadgetId(), CTestScreen::KRoot);
    EXPECT_EQ(opener.iLastCode, 329000);
}

} // namespace
