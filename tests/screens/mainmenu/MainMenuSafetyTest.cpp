// The safety-camera switches and the safety-warning chain through the real
// dispatcher on Monaco: the camera update page and its Bluetooth question,
// the camera icons with the quick menu, the camera warnings in a choice and
// in the warner's camera categories, the cameras shown on the map while a
// camera's place is chosen, the POI menu on its camera warnings; the chain
// from the safety lock and the safety preferences through the warning
// sounds and the speed limit to the lane warning and the schematic
// settings; the schematic mode and its speed.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "poi/PoiCategories.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/voices/SoundBrowser.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_safety_test {

using namespace menutest;

namespace {

constexpr int32_t KWordPrivacyAnswered = 41917;

class TCameras final : public MMenuCameraManager {
public:
    // A camera known in Monaco.
    void CurrentCamera(TCurrentCamera& aOut) override {
        aOut = TCurrentCamera();
        aOut.iLocation.iKind = ELocationPosition;
        aOut.iLocation.iPoint = TPoint(742100, 4373600);
    }
    int32_t RegionCheck(Tdes& aReason) override {
        aReason.SetLength(0);
        return 1;
    }
    void Submit(const TMenuCameraReport&) override {}
    int32_t ConnectionType() override { return iType; }
    void RequestUpdate() override { ++iUpdates; }
    int32_t iType = -1;
    int32_t iUpdates = 0;
};

TMenuOptions OnMonaco() {
    TMenuOptions options;
    options.iMonaco = true;
    options.iWords = {{KWordPrivacyAnswered, 1}, {10, 1}, {14, 1}};
    return options;
}

TParamsQueryGadget& Query(TMenu& aMenu) { return *static_cast<TParamsQueryGadget*>(aMenu.LastOpened().iRecord); }

void Expect(TMenu& aMenu, int32_t aGadget, int32_t aCode) {
    EXPECT_EQ(aMenu.LastOpened().iGadget, aGadget);
    EXPECT_EQ(aMenu.LastOpened().iCode, aCode);
}

// The road-bound (camera) categories of the open map: whether every one warns / shows.
int32_t AllCameraCategories(CPoiCategories& aCategories, int32_t (*aTest)(const TPoiCategory&)) {
    int32_t count = 0;
    for (int32_t i = 0; i < aCategories.Count(); ++i) {
        if (!aCategories.SharesWarning(i)) continue;
        if (!aTest(aCategories.Entry(i))) return 0;
        ++count;
    }
    return count;
}

}  // namespace

TEST(MainMenuSafety, TheCameraSwitchesReachTheWarnerTheQuickMenuAndTheCameraService) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    TCameras cameras;
    CMainMenuGadget& m = *menu.Open(39);
    m.SetCameraManager(&cameras);
    CGameSettings& s = menu.Settings();
    CPoiCategories& categories = *menu.Environment().GetPoiCategories();

    // The camera update page, then over a phone's link a question first.
    m.Dispatch(7305102);
    EXPECT_EQ(m.CurrentPage(), 53);
    m.Dispatch(7305110);
    EXPECT_EQ(cameras.iUpdates, 1);
    EXPECT_FALSE(menu.IsMenuOpen());
    cameras.iType = 6;
    menu.ClearOpened();
    menu.Controller().CloseAll();
    menu.Open(53)->Dispatch(7305110);
    Expect(menu, 24, 7305210);
    EXPECT_EQ(Query(menu).iMessageText, StringNumberOfName("StrQueryCamUpdate"));
    Query(menu).iAnswerAffirmative = 1;
    menu.CloseCurrent(0);
    EXPECT_EQ(cameras.iUpdates, 2);
    // Kept offline: where updates come from instead, with the product's name.
    menu.Environment().Features().SetFeature(28, 1);
    menu.ClearOpened();
    menu.Controller().CloseAll();
    menu.Open(39)->Dispatch(7305102);
    EXPECT_EQ(Query(menu).iMessageText, StringNumberOfName("StrCamUpdateMessageOffline"));
    menu.CloseCurrent(0);
    menu.Environment().Features().SetFeature(28, 0);

    // Camera warnings by the choice: every camera category warns, then none.
    menu.ClearOpened();
    menu.Controller().CloseAll();
    s[332] = 0;
    menu.Open(39)->Dispatch(195204);
    ASSERT_EQ(menu.LastOpened().iGadget, 225);
    auto& choice = *static_cast<TParamsChoiceGadget*>(menu.LastOpened().iRecord);
    EXPECT_EQ(choice.iEntries[1].iSelected, 1);
    choice.iEntries[0].iSelected = 1;
    choice.iEntries[1].iSelected = 0;
    choice.iClosedWithSecond = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(s[332], 1);
    EXPECT_GT(AllCameraCategories(categories, [](const TPoiCategory& c) { return c.iWarnOn ? 1 : 0; }), 0);
    EXPECT_FALSE(menu.IsMenuOpen());

    // The icons: off takes item 20 off the quick menu; on again, with more
    // than one item there, the hint.
    s.ResetQuickMenuList(38991);
    s.FindOrRemoveQuickMenuItem(20, 1);
    s.FindOrRemoveQuickMenuItem(180, 1);
    ASSERT_TRUE(s.HasQuickMenuItem(20));
    s[333] = 1;
    menu.ClearOpened();
    menu.Controller().CloseAll();
    CMainMenuGadget& again = *menu.Open(39);
    again.Dispatch(7305108);
    EXPECT_EQ(s[333], 0);
    EXPECT_FALSE(s.HasQuickMenuItem(20));
    EXPECT_EQ(menu.LastOpened().iGadget, -1);
    s.FindOrRemoveQuickMenuItem(7, 1);
    again.Dispatch(7305108);
    EXPECT_EQ(s[333], 1);
    Expect(menu, 24, KResultRelayout);
    EXPECT_EQ(Query(menu).iMessageText, StringNumberOfName("StrQuickMenuInfo"));
    menu.CloseCurrent(0);

    // The POI menu on its camera warnings.
    menu.ClearOpened();
    menu.Controller().CloseAll();
    menu.Open(39)->Dispatch(17305107);
    ASSERT_EQ(menu.LastOpened().iGadget, 113);
    EXPECT_EQ(static_cast<destpoi::TParamsPoiMenu*>(menu.LastOpened().iRecord)->iCameraWarnings, 1);
    menu.CloseCurrent(0);

}

TEST(MainMenuSafety, TheWarningChainRunsFromThePreferencesToTheSchematicSettings) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    CGameSettings& s = menu.Settings();
    s[812] = 0;  // miles
    s[38150] = 0;
    s[658] = 0;
    s[38152] = 1;   // school-zone warnings
    s[38288] = 0;   // no speeding warning
    s[38420] = 1;   // the speed-limit warning
    CMainMenuGadget& m = *menu.Open(20);
    m.Dispatch(7425524);
    Expect(menu, 229, 7425524);
    menu.CloseCurrent(0);
    // First visit: the legal notice (the lock is off), then the school sound.
    Expect(menu, 121, 7425526);
    EXPECT_EQ(s[38150], 1);
    menu.CloseCurrent(0);
    Expect(menu, 59, 7425528);
    auto& browser = *static_cast<TParamsSoundBrowser*>(menu.LastOpened().iRecord);
    EXPECT_EQ(browser.iMessage, StringNumberOfName("StrTitleChurchSchoolSound"));
    browser.iSound = -1;
    browser.iFile.CopyZ("sounds/bell.wav");
    browser.iChosenText.CopyZ("bell");
    browser.iCancelled = 0;
    menu.CloseCurrent(0);
    Expect(menu, 24, 7425529);
    EXPECT_EQ(std::string(Query(menu).iText[0]), "bell");
    Query(menu).iAnswerAffirmative = 1;
    menu.CloseCurrent(0);
    EXPECT_EQ(s[38157], -1);
    EXPECT_EQ(test::Bytes(*s.Text(38158)), "sounds/bell.wav");
    // No speeding warning: the speed limit, 50 mph stored as 80 km/h.
    Expect(menu, 35, 7425532);
    auto& input = *static_cast<TParamsGenericInputGadget*>(menu.LastOpened().iRecord);
    EXPECT_EQ(input.iMinValue, 20);
    EXPECT_EQ(input.iMaxValue, 100);
    input.iText.CopyZ("50");
    input.iCancelled = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(s[38421], 80);
    Expect(menu, 59, 7425533);
    // Backed out of its sound: the lane warning, then the schematic settings.
    static_cast<TParamsSoundBrowser*>(menu.LastOpened().iRecord)->iCancelled = 1;
    menu.CloseCurrent(0);
    Expect(menu, 237, 7425535);
    menu.CloseCurrent(0);
    Expect(menu, 54, 7425537);
    s[799] = 2;
    menu.CloseCurrent(0);
    EXPECT_EQ(s[657], 1) << "schematic always: the map is switched off";

    // Backing out of the school-zone sound goes on with the speeding warning.
    s[38288] = 1;
    menu.ClearOpened();
    menu.Controller().CloseAll();
    CMainMenuGadget& again = *menu.Open(20);
    again.Dispatch(7425524);
    menu.CloseCurrent(0);  // visited before, the lock unchanged: step A, then B
    Expect(menu, 59, 7425528);
    static_cast<TParamsSoundBrowser*>(menu.LastOpened().iRecord)->iCancelled = 1;
    menu.CloseCurrent(0);
    Expect(menu, 59, 7425530);
    menu.CloseCurrent(0);
}

TEST(MainMenuSafety, TheSafetyLockLeadsToItsExplanationAndTheSchematicSpeedIsAsked) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    CGameSettings& s = menu.Settings();
    CMainMenuGadget& m = *menu.Open(20);
    m.Dispatch(7425521);
    Expect(menu, 74, 7425521);
    s[658] = 1;
    menu.CloseCurrent(0);
    Expect(menu, 24, 7425522);
    EXPECT_EQ(Query(menu).iHeadingText, StringNumberOfName("StrSafetyEnabled"));
    menu.CloseCurrent(0);
    Expect(menu, 54, 7425537);

    // Schematic by speed: the speed is asked; an empty entry keeps it inactive.
    s[812] = 1;
    s[798] = 50;
    s[799] = 1;
    menu.CloseCurrent(0);
    Expect(menu, 35, 19504);
    auto& input = *static_cast<TParamsGenericInputGadget*>(menu.LastOpened().iRecord);
    input.iText.CopyZ("");
    input.iCancelled = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(s[798], -50);
    EXPECT_EQ(s[799], 0) << "back to the setting before";
    EXPECT_EQ(menu.TakeFlash(), Text(m, "StrMsgNoSchematicSpeed"));

    // 19543 with the map off always: both off again and the menu closes.
    s[657] = 1;
    s[799] = 2;
    menu.ClearOpened();
    menu.Controller().CloseAll();
    menu.Open(20)->Dispatch(19543);
    EXPECT_EQ(s[657], 0);
    EXPECT_EQ(s[799], 0);
    EXPECT_FALSE(menu.IsMenuOpen());
    // Otherwise the schematic settings, and a speed entered: 60 km/h.
    menu.Open(20)->Dispatch(19543);
    Expect(menu, 54, 19543);
    s[799] = 1;
    menu.CloseCurrent(0);
    Expect(menu, 35, 19504);
    static_cast<TParamsGenericInputGadget*>(menu.LastOpened().iRecord)->iText.CopyZ("60");
    menu.CloseCurrent(0);
    EXPECT_EQ(s[798], 60);
    EXPECT_EQ(s[657], 0);
}

TEST(MainMenuSafety, TheCameraCategoriesShowWhileACamerasPlaceIsChosen) {
    TMenu menu(OnMonaco());
    ASSERT_TRUE(menu.Started());
    TCameras cameras;
    CPoiCategories& categories = *menu.Environment().GetPoiCategories();
    // While a camera's place is chosen on the map the camera categories show,
    // then they are as they were.
    for (int32_t i = 0; i < categories.Count(); ++i)
        if (categories.SharesWarning(i)) categories.SetEnabled(i, 0);
    CMainMenuGadget& report = *menu.Open(39);
    report.SetCameraManager(&cameras);
    report.Dispatch(7305105);
    ASSERT_EQ(menu.LastOpened().iGadget, 130);
    report.iReportType[1] = 1;
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, 26);
    EXPECT_GT(AllCameraCategories(categories, [](const TPoiCategory& c) { return c.iEnabled ? 1 : 0; }), 0);
    menu.CloseCurrent(0);
    EXPECT_GT(AllCameraCategories(categories, [](const TPoiCategory& c) { return c.iEnabled ? 0 : 1; }), 0);
}

}  // namespace main_menu_safety_test
