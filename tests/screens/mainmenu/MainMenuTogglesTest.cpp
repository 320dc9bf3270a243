// The in-place toggles on the running menu: the switches flip their settings
// and the page shows the other face; the rotation cycle and the screen
// canvas; the avoid lengths; the compass; the add-on entries; the
// left-handed switch under the alternative controller; clearing the route
// (on Monaco) under the safety lock; the questions and their answers; the
// exit with a settings file that cannot be written; and the timed save: the
// clock switch asks for a save within 15 minutes, and the file on disk
// holds the new value on the first frame after that.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Bridge.h"
#include "device/language/StringNames.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "platform/Clock.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_toggles_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;
using menutest::TServices;

TMenuOptions WithWords(std::vector<std::pair<int32_t, int32_t>> aWords = {}) {
    TMenuOptions options;
    options.iWords = std::move(aWords);
    return options;
}

TEST(MainMenuTogglesTest, TheClockSwitchTwiceShowsBothFacesAndRestoresTheWord) {
    TMenu menu(WithWords({{804, 1}}));
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    const std::string show = menutest::Text(m, "StrShowClock");
    const std::string hide = menutest::Text(m, "StrHideClock");
    const auto face = [&m] {
        m.BeginItems(-1, -2, -2);
        m.AddMenuItem(19540);
        return m.GetText(m.Item(0).iTexts[0]);
    };
    EXPECT_EQ(face(), hide);
    m.OnItemActivated(19540);
    EXPECT_EQ(menu.Settings()[804], 0);
    EXPECT_EQ(face(), show);
    m.OnItemActivated(19540);
    EXPECT_EQ(menu.Settings()[804], 1);
    EXPECT_EQ(face(), hide);
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, TheClockSwitchIsWrittenOnTheFirstFrameAfterItsDeadline) {
    TMenu menu(WithWords({{804, 1}}));
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    const std::string folder = menu.iUi.iBridge.iFolder.Os();
    menu.Environment().SaveSettingsNow(0);
    menu.Environment().SaveMapSettingsNow(0);
    ASSERT_EQ(menutest::SavedWord(folder, 804), 1);
    m.OnItemActivated(19540);
    // A save within 15 minutes: not yet written.
    const int64_t now = TickCountMs() / 1000;
    EXPECT_EQ(menu.Environment().SettingsSaveDeadline(), now + 15 * 60);
    menu.Frames(3);
    EXPECT_EQ(menutest::SavedWord(folder, 804), 1);
    menu.iUi.Advance(15 * 60 * 1000 - 5000);
    menu.Frames(1);
    EXPECT_EQ(menutest::SavedWord(folder, 804), 1);
    // The deadline passes while the menu is shown: the next frame writes it.
    menu.iUi.Advance(6000);
    menu.Frames(1);
    EXPECT_EQ(menutest::SavedWord(folder, 804), 0);
    EXPECT_EQ(menu.Environment().SettingsSaveDeadline(), 0);
}

TEST(MainMenuTogglesTest, TheRotationCycleReturnsToTheDeviceScreen) {
    TMenuOptions options;
    options.iFeatures = {{128, 1}};  // the screen may be turned
    options.iWords = {{384, 0}, {385, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    CCanvas& screen = *menu.Environment().Screen();
    const int32_t expected[4][4] = {{0, 1, 272, 480}, {1, 0, 480, 272}, {1, 1, 272, 480}, {0, 0, 480, 272}};
    for (const auto& step : expected) {
        m.OnItemActivated(19703);
        EXPECT_EQ(menu.Settings()[384], step[0]);
        EXPECT_EQ(menu.Settings()[385], step[1]);
        EXPECT_EQ(screen.Width(), step[2]);
        EXPECT_EQ(screen.Height(), step[3]);
    }
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, SwitchesOnTheirSettings) {
    struct TCase {
        int32_t iCommand;
        int32_t iWord, iBefore, iAfter;
        bool iCloses;
        int32_t iSaveMinutes;  // -1 none
    } cases[] = {
        {19503, 384, 0, 1, false, -1},      {19660, 354, 0, 1, false, 45},  {19660, 354, 1, 0, false, 45},
        {700009, 665, 0, 1, true, 15},      {7000072, 661, 1, 0, true, 15}, {708002, 867, 0, 1, false, -1},
        {850010, 39006, 1, 0, true, -1},    {19525, 835, 0x10002, 0, true, 15},
        {19525, 835, 0x10000, 2, true, 15}, {19502, 675, 0, 1, false, 15},
    };
    for (const TCase& c : cases) {
        TMenu menu(WithWords({{c.iWord, c.iBefore}}));
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(20);
        menu.Environment().SaveMapSettingsNow(0);
        m.OnItemActivated(c.iCommand);
        EXPECT_EQ(menu.Settings()[c.iWord], c.iAfter) << c.iCommand;
        EXPECT_EQ(menu.IsMenuOpen(), !c.iCloses) << c.iCommand;
        const int64_t deadline = menu.Environment().SettingsSaveDeadline();
        EXPECT_EQ(deadline == 0 ? -1 : (deadline - TickCountMs() / 1000) / 60, c.iSaveMinutes) << c.iCommand;
    }
    // Tips on also mark the tips as wanted; Wendil keeps its mode's low bit.
    TMenu menu(WithWords({{354, 0}, {351, 6}, {867, 1}, {871, 7}, {870, 3}}));
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    m.OnItemActivated(19660);
    EXPECT_EQ(menu.Settings()[351], 1);
    m.OnItemActivated(708002);
    EXPECT_EQ(menu.Settings()[867], 0);
    EXPECT_EQ(menu.Settings()[871], 1);
    EXPECT_EQ(menu.Settings()[870], 0);
}

TEST(MainMenuTogglesTest, TheLeftHandedSwitchWaitsWhileAnAlternativeControllerDrives) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    menu.Environment().SetLockMode(1);
    menu.Settings()[675] = 1;
    menu.TakeFlash();
    m.OnItemActivated(19502);
    EXPECT_EQ(menu.Settings()[675], 1);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrUseAlternativeController"));
    menu.Environment().SetLockMode(0);
    m.OnItemActivated(19502);
    EXPECT_EQ(menu.Settings()[675], 0);
}

TEST(MainMenuTogglesTest, AvoidLengthsNeedARoute) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(6);
    menu.TakeFlash();
    m.OnItemActivated(700016);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoRoute"));
    EXPECT_EQ(m.RoadBlockLength(), 0);
    ASSERT_TRUE(menu.PlanRoute());
    const int32_t lengths[][2] = {{700014, 100}, {700015, 500}, {700016, 2000}, {700017, 5000},
                                  {700101, 91},  {700102, 402}, {700103, 1609}, {700104, 4830}};
    for (const auto& l : lengths) {
        m.OnItemActivated(l[0]);
        EXPECT_EQ(m.RoadBlockLength(), l[1]) << l[0];
    }
    EXPECT_EQ(menu.TakeFlash(), "");
}

TEST(MainMenuTogglesTest, ClearingTheRouteAsksFirstAndKeepsTheMenuUnderTheSafetyLock) {
    TMenuOptions options;
    options.iMonaco = true;
    options.iModel = 20;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    menu.TakeFlash();
    // No route: nothing to clear.
    m.OnItemActivated(700031);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoRoute"));
    EXPECT_TRUE(menu.IsMenuOpen());
    ASSERT_TRUE(menu.PlanRoute());
    m.OnItemActivated(700031);
    EXPECT_EQ(menu.LastOpened().iGadget, 24);
    EXPECT_EQ(menu.LastOpened().iCode, 700031);
    EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrReallyClearRoute"));
    // "No": the route stays.
    m.iQuery.iAnswerAffirmative = 0;
    menu.CloseCurrent();
    EXPECT_TRUE(menu.Environment().HasRoute());
    // "Yes" under the safety lock: cleared, and the menu stays.
    menu.Settings()[658] = 1;
    m.OnItemActivated(700031);
    m.iQuery.iAnswerAffirmative = 1;
    menu.CloseCurrent();
    EXPECT_FALSE(menu.Environment().HasRoute());
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrRouteCleared"));
    EXPECT_TRUE(menu.IsMenuOpen());
    // Without the lock the menu closes after clearing.
    menu.Settings()[658] = 0;
    m.OnItemActivated(700032);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, AddOnEntriesSendTheirMessageAndClose) {
    {
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        m.OnItemActivated(23400);  // no application registered for it
        EXPECT_TRUE(menu.iServices->iSent.empty());
        EXPECT_FALSE(menu.IsMenuOpen());
    }
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.iServices->iAddOns[23400] = {"Fleet log", "start-trip"};
    menu.iServices->iAddOns[23401] = {"Quiet", ""};
    m.OnItemActivated(23400);
    EXPECT_EQ(menu.iServices->iSent, std::vector<std::string>{"start-trip"});
    EXPECT_FALSE(menu.IsMenuOpen());
    menu.Open(10);
    m.OnItemActivated(23401);
    EXPECT_EQ(menu.iServices->iSent.size(), 1u);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, QuestionsAndChoicesOfTheToggles) {
    TMenuOptions options;
    options.iFeatures = {{163, 0}, {132, 0}};
    options.iWords = {{850, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // Auto zoom: the choice with the current value selected; the answer stored.
    m.OnItemActivated(19548);
    EXPECT_EQ(menu.LastOpened().iGadget, 225);
    EXPECT_EQ(menu.LastOpened().iRecord, &m.iChoice);
    EXPECT_EQ(m.iChoice.iCount, 2);
    EXPECT_EQ(m.iChoice.iEntries[0].iSelected, 1);
    m.iChoice.iEntries[0].iSelected = 0;
    m.iChoice.iEntries[1].iSelected = 1;
    menu.CloseCurrent();
    EXPECT_EQ(menu.Settings()[850], 0);
    // Lane images on a map that has none: the notice, then the menu closes.
    m.OnItemActivated(832010);
    EXPECT_EQ(menu.LastOpened().iCode, 832010);
    EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrLaneGuidanceMapIncompatible"));
    EXPECT_EQ(m.iQuery.iAffirmativeText, 6);
    EXPECT_EQ(m.iQuery.iNegativeText, -1);
    menu.CloseCurrent();
    EXPECT_FALSE(menu.IsMenuOpen());
    // With lane pictures the switch flips.
    menu.Open(20);
    menu.iServices->Set(TServices::ELanePictures, 1);
    menu.Settings()[853] = 0;
    m.OnItemActivated(832010);
    EXPECT_EQ(menu.Settings()[853], 1);
    // The night colours linked to darkness: asked; "yes" keeps the link.
    // (A dock that switches the colours itself would ask nothing: the
    // device is taken as docked in the car.)
    menu.Open(20);
    menu.iServices->Set(TServices::EDock, 1);
    menu.Settings()[379] = 1;
    menu.Settings()[380] = 0;
    const int32_t night = menu.Settings()[386];
    m.OnItemActivated(700011);
    EXPECT_EQ(menu.LastOpened().iCode, 7000112);
    m.iQuery.iAnswerAffirmative = 1;
    menu.CloseCurrent();
    EXPECT_EQ(menu.Settings()[380], 1);
    EXPECT_EQ(menu.Settings()[386], night);
    EXPECT_FALSE(menu.IsMenuOpen());
    // "No" unlinks them and switches the colours.
    menu.Open(20);
    m.OnItemActivated(700011);
    m.iQuery.iAnswerAffirmative = 0;
    menu.CloseCurrent();
    EXPECT_EQ(menu.Settings()[379], 0);
    EXPECT_EQ(menu.Settings()[386], night ? 0 : 1);
    // Linked to the headlights: the notice, and the menu stays.
    menu.Open(20);
    menu.Settings()[378] = 1;
    menu.TakeFlash();
    m.OnItemActivated(700011);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrLinkSchemeToHeadlights"));
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(menu.Settings()[386], night ? 0 : 1);
    // The map download notice of the map item.
    m.OnItemActivated(20300);
    EXPECT_EQ(menu.LastOpened().iCode, 20300);
    EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrDownloadMapMessagePindrel"));
}

TEST(MainMenuTogglesTest, ADockThatSwitchesTheColoursAsksNothing) {
    // Model 29's dock switches the colours itself; out of the car dock (its
    // type 0) the switch goes the plain way even with the darkness link.
    TMenuOptions options;
    options.iFeatures = {{132, 0}};
    options.iWords = {{379, 1}, {386, 0}, {380, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    ASSERT_EQ(menu.iServices->DockState(), 0);
    m.OnItemActivated(700011);
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
    EXPECT_EQ(menu.Settings()[386], 1);
    EXPECT_EQ(menu.Settings()[380], 1);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, SensorsFlightModeAndVoiceSwitches) {
    TMenuOptions options;
    options.iFeatures = {{67, 1}, {181, 0}, {34, 1}, {203, 0}};
    options.iWords = {{387, 1}, {390, 1}, {389, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // No sensors part: the switch goes off and says why.
    menu.iServices->Set(TServices::ESensors, 0);
    menu.TakeFlash();
    m.OnItemActivated(700113);
    EXPECT_EQ(menu.Settings()[387], 0);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoASNforMap"));
    menu.iServices->Set(TServices::ESensors, 1);
    m.OnItemActivated(700113);
    EXPECT_EQ(menu.Settings()[387], 1);
    // Bluetooth in flight mode: refused with the formatted notice.
    m.OnItemActivated(19519);
    const std::string flash = menu.TakeFlash();
    EXPECT_NE(flash.find(menutest::Text(m, "StrBluetooth")), std::string::npos) << flash;
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
    // The own voice recordings.
    m.OnItemActivated(194954);
    EXPECT_EQ(menu.Settings()[38147], 0);
    m.OnItemActivated(194953);
    EXPECT_EQ(menu.Settings()[38147], 1);
    // Mobile data without an internal modem switches in place.
    m.OnItemActivated(195201);
    EXPECT_EQ(menu.Settings()[389], 1);
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
}

TEST(MainMenuTogglesTest, PlanAlternativeAndStatusPages) {
    {
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        m.OnItemActivated(700021);
        EXPECT_EQ(m.CurrentPage(), 5);
        m.OnItemActivated(710000);
        EXPECT_EQ(m.CurrentPage(), 710000);
    }
    TMenuOptions simple;
    simple.iFeatures = {{233, 1}};
    TMenu menu(simple);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    m.OnItemActivated(700021);
    EXPECT_EQ(m.CurrentPage(), 52);
}

TEST(MainMenuTogglesTest, TheMapViewItemOpensItsScreens) {
    struct TCase {
        std::vector<std::pair<int32_t, int32_t>> iFeatures;
        int32_t iGadget, iCode;
    } cases[] = {
        {{{231, 0}, {158, 0}, {163, 0}}, 75, 7000071},
        {{{231, 0}, {158, 0}, {163, 1}}, 298, 850015},
        {{{231, 0}, {158, 1}, {163, 0}}, 10, 700007},
    };
    for (const TCase& c : cases) {
        TMenuOptions options;
        options.iFeatures = c.iFeatures;
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(20);
        m.OnItemActivated(700007);
        EXPECT_EQ(menu.LastOpened().iGadget, c.iGadget);
        EXPECT_EQ(menu.LastOpened().iCode, c.iCode);
        if (c.iGadget == 10) {
            // The tutorial page, then the map view, then the auto zoom, then the menu closes.
            EXPECT_EQ(menu.LastOpened().iRecord, reinterpret_cast<void*>(intptr_t(5099)));
            menu.CloseCurrent();
            EXPECT_EQ(menu.LastOpened().iGadget, 75);
            menu.CloseCurrent();
            EXPECT_EQ(menu.LastOpened().iGadget, 297);
            EXPECT_EQ(menu.LastOpened().iCode, 850015);
            menu.CloseCurrent();
            EXPECT_FALSE(menu.IsMenuOpen());
        }
    }
    // The simple menu flips the view in place.
    TMenuOptions options;
    options.iFeatures = {{231, 1}};
    options.iWords = {{659, 0}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    menu.Open(20)->OnItemActivated(700007);
    EXPECT_EQ(menu.Settings()[659], 1);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MainMenuTogglesTest, ExitSavesAndEndsTheFramesOrAsksWhenTheSettingsCannotBeWritten) {
    {
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(20);
        m.OnItemActivated(700003);
        EXPECT_TRUE(menu.Environment().IsExitRequested());
        EXPECT_FALSE(menu.iUi.iBridge->RunFrame());  // the host is told to stop
        EXPECT_EQ(menu.LastOpened().iGadget, -1);
    }
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // The settings file's place is taken by a folder: it cannot be written.
    const std::string file = menu.iUi.iBridge.iFolder.Os("newsettings.dat");
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    m.OnItemActivated(700003);
    EXPECT_FALSE(menu.Environment().IsExitRequested());
    EXPECT_EQ(menu.LastOpened().iGadget, 24);
    EXPECT_EQ(menu.LastOpened().iCode, 700003);
    EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrQuerySaveSettings"));
    EXPECT_EQ(m.iQuery.iHeadingText, StringNumberOfName("StrCONFIRM"));
    ASSERT_NE(m.iQuery.iText[0], nullptr);
    EXPECT_STREQ(m.iQuery.iText[0], menutest::Text(m, "StrFileError").c_str());
    // "Yes": saved again (still failing), and the program ends.
    m.iQuery.iAnswerAffirmative = 1;
    menu.CloseCurrent();
    EXPECT_TRUE(menu.Environment().IsExitRequested());
    std::filesystem::remove(file);
}

}  // namespace

}  // namespace main_menu_toggles_test
