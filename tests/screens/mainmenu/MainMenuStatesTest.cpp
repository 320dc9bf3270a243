// The item states: a table of commands over the settings, features, device
// models and the answers of the parts around the menu, each case set on the
// running menu and taken back after; the states that need a route on the
// compiled Monaco map with a route planned across it; the file a state
// looks for written into the device's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "screens/html/HtmlBrowserGadget.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "poi/corrections/MapCorrections.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_states_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;
using menutest::TServices;

struct TCase {
    int32_t iCommand;
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    std::vector<std::pair<int32_t, int32_t>> iWords;
    std::vector<std::pair<TServices::TAnswer, int32_t>> iAnswers;
    int32_t iState;
};

// Sets each case on the menu, asks the state and takes the case back.
void Check(TMenu& aMenu, const std::vector<TCase>& aCases, const char* aWhere) {
    CMainMenuGadget& menu = aMenu.Menu();
    CPNDFeatures& features = aMenu.Environment().Features();
    CGameSettings& settings = aMenu.Settings();
    for (const TCase& c : aCases) {
        std::vector<std::pair<int32_t, int32_t>> features0, words0;
        for (const auto& f : c.iFeatures) {
            features0.push_back({f.first, features.IsEnabled(f.first)});
            features.SetFeature(f.first, f.second);
        }
        for (const auto& w : c.iWords) {
            words0.push_back({w.first, settings[w.first]});
            settings[w.first] = w.second;
        }
        for (const auto& a : c.iAnswers) aMenu.iServices->Set(a.first, a.second);
        EXPECT_EQ(menu.ItemState(c.iCommand), c.iState) << aWhere << ": command " << c.iCommand;
        aMenu.iServices->Clear();
        for (const auto& f : features0) features.SetFeature(f.first, f.second);
        for (const auto& w : words0) settings[w.first] = w.second;
    }
}

using A = TServices;

// The phone menu, the Bluetooth file send and receive screens and the
// music, picture and document choosers belong to
// subsystems of their own; their rules are read as if those screens were
// there (a class that is never opened here), and taken away again after.
class TOtherSubsystemScreens {
public:
    TOtherSubsystemScreens() {
        for (int32_t n : KScreens) AddScreenClass(n, &None);
    }
    ~TOtherSubsystemScreens() {
        for (int32_t n : KScreens) AddScreenClass(n, nullptr);
    }

private:
    static CGadget* None(CGameEnvironment&) { return nullptr; }
    static constexpr int32_t KScreens[] = {42, 95, 147, 152, 156, 158, 221, 222};
};

TEST(MainMenuStatesTest, StatesOverSettingsFeaturesAndTheDevice) {
    TOtherSubsystemScreens screens;
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    menu.Open(10);
    const std::vector<TCase> cases = {
        // No rule: 0.
        {19495, {}, {}, {}, 0},
        {12345, {}, {}, {}, 0},
        // Always greyed.
        {19497, {}, {}, {}, 2}, {19703, {}, {}, {}, 2}, {195201, {}, {}, {}, 2}, {700111, {}, {}, {}, 2},
        // The phone's own entries open the phone menu once its screen is
        // there, the file exchange its send and receive screens.
        {42000, {}, {}, {}, 0},
        {23199, {}, {}, {}, 0}, {23196, {}, {}, {}, 0},
        // Switches on their settings.
        {19540, {}, {{804, 0}}, {}, 0}, {19540, {}, {{804, 1}}, {}, 1},
        {19525, {}, {{835, 0x10002}}, {}, 1}, {19525, {}, {{835, 0x10000}}, {}, 0},
        {19543, {}, {{657, 1}}, {}, 1}, {19660, {}, {{354, 1}}, {}, 1}, {19660, {}, {{354, 0}}, {}, 0},
        {700010, {}, {{371, 0}}, {}, 0}, {700011, {}, {{386, 1}}, {}, 1}, {700112, {}, {{686, 1}}, {}, 1},
        {708002, {}, {{867, 1}}, {}, 1}, {7000072, {}, {{661, 1}}, {}, 1}, {760006, {}, {{933, 0}}, {}, 2},
        {760006, {}, {{933, 1}}, {}, 0}, {700008, {}, {{799, 2}}, {}, 1}, {700008, {}, {{799, 1}}, {}, 0},
        {700007, {}, {{657, 0}}, {}, 0}, {700007, {}, {{657, 1}, {799, 0}}, {}, 2},
        {700007, {}, {{657, 1}, {799, 1}}, {}, 0},
        {17305107, {}, {{332, 0}}, {}, 2}, {173051072, {}, {{332, 1}}, {}, 0},
        // Touch screen switches.
        {19502, {}, {{675, 1}}, {{A::ETouch, 0}}, 2}, {19502, {}, {{675, 1}}, {{A::ETouch, 1}}, 1},
        {19502, {}, {{675, 0}}, {{A::ETouch, 1}}, 0},
        {19533, {}, {{867, 1}}, {{A::ETouch, 1}}, 1}, {19533, {}, {{867, 1}}, {{A::ETouch, 0}}, 2},
        // The clock item only on the phone builds with a touch screen.
        {19510, {}, {{804, 1}}, {{A::ETouch, 1}}, 2},
        // Upload items (greyed without label while uploads are disabled: on a China map, below).
        {19600, {{179, 0}}, {}, {{A::EDataModem, 0}}, 2},
        {19600, {{179, 0}}, {}, {{A::EDataModem, 1}}, 0}, {19652, {{179, 0}}, {}, {{A::EDataModem, 1}}, 0},
        {19611, {{179, 0}, {197, 1}}, {}, {}, 0},
        {19611, {{179, 0}, {197, 0}}, {}, {}, 2},
        {26070, {{179, 0}}, {}, {}, 0}, {43013, {{179, 0}}, {}, {}, 0},
        {708001, {{179, 0}}, {}, {{A::EDataModem, 1}}, 0},
        {708001, {{179, 0}}, {}, {{A::EDataModem, 0}}, 2},
        {7305104, {{179, 0}}, {}, {}, 2},
        {26067, {{179, 0}}, {}, {{A::EPositionOnMap, 1}, {A::EPoiCategories, 3}}, 0},
        {26067, {{179, 0}}, {}, {{A::EPositionOnMap, 1}, {A::EPoiCategories, 0}}, 2},
        {26100, {{179, 0}}, {}, {{A::EPositionOnMap, 0}, {A::EPoiCategories, 3}}, 2},
        // Points of interest.
        {19507, {}, {}, {{A::EPoiCategories, 0}}, 2}, {19507, {}, {}, {{A::EPoiCategories, 2}}, 0},
        {700009, {}, {{665, 1}}, {{A::EPoiCategories, 0}}, 2},
        {700009, {}, {{665, 1}}, {{A::EPoiCategories, 1}}, 1},
        {700009, {}, {{665, 0}}, {{A::EPoiCategories, 1}}, 0},
        {760008, {}, {}, {{A::EPoiCategories, 1}, {A::EPoiCategory, 7311}}, 0},
        {760008, {}, {}, {{A::EPoiCategories, 1}, {A::EPoiCategory, 7300}}, 2},
        {26079, {}, {}, {{A::EPoiCategories, 0}}, 2},
        // Voice.
        {19521, {{122, 1}}, {}, {{A::EVoice, 0}}, 0}, {19521, {{122, 0}}, {}, {{A::EVoice, 0}}, 2},
        {19521, {{122, 0}}, {}, {{A::EVoice, 1}}, 0},
        {44000, {}, {}, {{A::EVoice, 1}}, 1}, {44000, {}, {}, {{A::EVoice, 0}}, 0},
        {850010, {}, {{39006, 1}}, {{A::EVoice, 0}}, 2}, {850010, {}, {{39006, 1}}, {{A::EVoice, 1}}, 1},
        {25000, {{34, 0}}, {}, {}, 0},
        {25000, {{34, 1}}, {{38147, 1}}, {{A::EVoice, 1}, {A::ERecord, 1}}, 0},
        {25000, {{34, 1}}, {{38147, 1}}, {{A::EVoice, 1}, {A::ERecord, 0}}, 2},
        {194953, {{34, 0}}, {}, {}, 0},
        {194953, {{34, 1}}, {{38148, 1}}, {{A::ERecordingHandler, 0}, {A::EVoice, 1}}, 2},
        {194954, {{34, 1}}, {{38148, 0}}, {{A::EVoice, 1}}, 0},
        {194954, {{34, 1}}, {{38148, 0}}, {{A::EVoice, 0}}, 2},
        // Messages and friends.
        {19663, {{67, 0}, {115, 0}}, {{32362, 1}}, {}, 2}, {19663, {{67, 1}}, {{32362, 0}}, {}, 2},
        {19663, {{67, 1}}, {{32362, 1}}, {}, 0}, {19664, {{67, 0}, {115, 1}}, {{32376, 1}}, {}, 0},
        {19666, {{67, 1}}, {{32362, 1}, {32376, 0}}, {}, 0}, {19666, {{67, 1}}, {{32362, 0}, {32376, 1}}, {}, 0},
        {19666, {{67, 1}}, {{32362, 0}, {32376, 0}}, {}, 2}, {19666, {{67, 0}, {115, 1}}, {}, {}, 0},
        {19666, {{67, 0}, {115, 0}}, {}, {}, 2},
        {19665, {}, {}, {{A::EBuddies, 0}}, 2}, {7304016, {}, {}, {{A::EBuddies, 2}}, 0},
        {7304001, {}, {{15, 1}}, {{A::EBuddies, 0}}, 2}, {7304001, {}, {{15, 1}}, {{A::EBuddies, 1}}, 1},
        {7304211, {}, {}, {{A::EBuddyStatus, 3}}, 2}, {7304300, {}, {}, {{A::EBuddyStatus, 1}}, 2},
        {7304213, {}, {}, {{A::EBuddyStatus, 2}}, 0},
        // Safety cameras.
        {7305101, {{28, 1}}, {}, {{A::EDataModem, 0}}, 0}, {7305101, {{28, 0}}, {}, {{A::EDataModem, 1}}, 0},
        {7305101, {{28, 0}}, {}, {{A::EDataModem, 0}}, 2},
        {7305105, {{179, 0}}, {{332, 0}}, {{A::ECameraInfo, 4}}, 2},
        {7305105, {{179, 0}}, {{332, 1}}, {{A::ECameraInfo, 0}}, 2},
        {730510502, {{179, 0}}, {{332, 1}}, {{A::ECameraInfo, 4}}, 0},
        {7305108, {{179, 0}}, {{332, 1}, {333, 1}}, {{A::ECameraInfo, 1}}, 1},
        {7305108, {{179, 0}}, {{332, 1}, {333, 0}}, {{A::ECameraInfo, 1}}, 0},
        {730510802, {{179, 0}}, {{332, 1}, {333, 1}}, {{A::ECameraInfo, 0}}, 2},
        // Sensors: on or greyed-on, never 0.
        {700113, {}, {}, {{A::ESensors, 0}, {A::ESensorAid, 0}}, 3},
        {700113, {}, {}, {{A::ESensors, 1}, {A::ESensorAid, 1}}, 1},
        {700113, {}, {}, {{A::ESensors, 1}, {A::ESensorAid, 0}}, 3},
        // Lane pictures.
        {832010, {}, {{853, 1}}, {{A::EJunctionView, 1}}, 1}, {832010, {}, {{853, 0}}, {{A::ELanePictures, 1}}, 0},
        {832010, {}, {{853, 1}}, {{A::EJunctionView, 0}, {A::ELanePictures, 0}}, 2},
        // Map kinds and other parts.
        {26074, {}, {}, {{A::ETaiwanMap, 1}}, 2}, {26074, {}, {}, {{A::EChinaMap, 1}}, 2}, {26074, {}, {}, {}, 0},
        // The change of service account has no step: greyed whatever the modem.
        {19661, {}, {}, {{A::EDataModem, 1}}, 2}, {19661, {}, {}, {{A::EDataModem, 0}}, 2},
        {44021, {}, {}, {{A::EGprs, 1}}, 0}, {44021, {}, {}, {{A::EGprs, 0}}, 2},
        {840000, {{143, 1}}, {}, {}, 4}, {840000, {{143, 0}}, {}, {}, 0},
        {706616, {{103, 1}}, {}, {}, 0}, {706616, {{103, 0}}, {}, {}, 2},
        {43003, {{42, 1}}, {}, {}, 0}, {43003, {{42, 0}}, {}, {}, 2},
        {43008, {{116, 1}}, {}, {}, 0}, {43008, {{116, 0}}, {}, {}, 2},
        {43010, {{67, 0}}, {}, {}, 2},
        {23555, {}, {}, {{A::EStereo, 0}}, 2}, {23555, {}, {}, {{A::EStereo, 1}}, 0},
        {19780, {{42, 0}}, {}, {}, 0}, {19778, {}, {}, {}, 0}, {20200, {}, {}, {}, 0},
        // Feature 13 (weather) is on only while its service can be used.
        {706655, {{13, 1}}, {}, {}, 2},
        // Route items without a route.
        {19512, {}, {}, {}, 2}, {19516, {}, {}, {}, 2}, {700014, {}, {}, {}, 2}, {700031, {}, {}, {}, 2},
        {705513, {}, {}, {}, 2}, {6, {}, {}, {{A::EOnRoute, 1}}, 2},
        // The stored places.
        {19492, {}, {}, {}, 2}, {760007, {}, {}, {}, 2}, {760009, {}, {}, {}, 2},
    };
    Check(menu, cases, "model 29");
}

TEST(MainMenuStatesTest, ItemsWhoseScreenIsNotOnTheUnitAreGreyed) {
    // Without the about box, the image and document browsers and the music
    // player's screens their items cannot be chosen; with them (the rules
    // read as above) the items follow their own rules. The browsers are on
    // the unit: they are taken away for the first half and put back after.
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    menu.Open(10);
    EXPECT_EQ(menu.Menu().ItemState(19778), 0) << "the image library's screen is on the unit";
    EXPECT_EQ(menu.Menu().ItemState(197782), 0) << "the document browser is on the unit";
    for (int32_t n : {42, 156, 158}) AddScreenClass(n, nullptr);
    const std::vector<TCase> absent = {
        {19538, {}, {}, {}, 2}, {19712, {}, {}, {}, 2}, {19711, {}, {}, {}, 2}, {19778, {}, {}, {}, 2},
        {19517, {}, {}, {}, 2}, {195171, {}, {}, {}, 2}, {197782, {}, {}, {}, 2},
    };
    Check(menu, absent, "screens absent");
    {
        TOtherSubsystemScreens screens;
        const std::vector<TCase> present = {
            {19538, {}, {}, {}, 0}, {19712, {}, {}, {}, 0}, {19711, {}, {}, {}, 0}, {19778, {}, {}, {}, 0},
            {19517, {}, {}, {}, 0}, {195171, {}, {}, {}, 0}, {197782, {}, {}, {}, 0},
            // The music player's items follow the unit's music features.
            {19777, {{42, 1}}, {}, {}, 0}, {19777, {{42, 0}}, {}, {}, 2}, {19781, {{43, 0}}, {}, {}, 2},
        };
        Check(menu, present, "screens present");
    }
    AddHtmlScreenClasses();
}

TEST(MainMenuStatesTest, UploadItemsLoseTheirLabelOnAChinaMap) {
    // Uploads are disabled while the open map is a map of China.
    TMenuOptions options;
    options.iChinaMap = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    menu.Open(10);
    ASSERT_TRUE(menu.Environment().Features().IsEnabled(179));
    const std::vector<TCase> cases = {
        {19600, {}, {}, {{A::EDataModem, 1}}, 34}, {19652, {}, {}, {}, 34}, {19611, {{197, 1}}, {}, {}, 34},
        {26070, {}, {}, {}, 34}, {26067, {}, {}, {{A::EPositionOnMap, 1}, {A::EPoiCategories, 1}}, 34},
        {708001, {}, {}, {{A::EDataModem, 1}}, 34}, {7305104, {}, {}, {}, 34}, {7305105, {}, {{332, 1}}, {}, 34},
        {7305108, {}, {{332, 1}}, {}, 34}, {43013, {}, {}, {}, 34},
        // The postcode correction is greyed on a China map; its label stays.
        {26074, {}, {}, {}, 2},
    };
    Check(menu, cases, "China map");
}

TEST(MainMenuStatesTest, StatesByDeviceModel) {
    TOtherSubsystemScreens screens;
    struct TModelCase {
        int32_t iModel;
        std::vector<TCase> iCases;
    } models[] = {
        {2500,
         {{19510, {}, {{804, 0}}, {{A::ETouch, 1}}, 2}, {19510, {}, {{804, 1}}, {{A::ETouch, 1}}, 0},
          {19510, {}, {{804, 1}}, {{A::ETouch, 0}}, 2}, {706614, {}, {}, {{A::EPoiCategories, 1}}, 0},
          {706614, {}, {}, {{A::EPoiCategories, 0}}, 2}}},
        {10,
         {{19510, {}, {{804, 1}}, {{A::ETouch, 1}}, 2}, {19778, {}, {}, {}, 2}, {19780, {{42, 0}}, {}, {}, 2},
          {19780, {{42, 1}}, {}, {}, 0}, {23555, {}, {}, {}, 2}}},
        {40, {{23555, {}, {}, {}, 0}, {706614, {}, {}, {{A::EPoiCategories, 1}}, 2}}},
        {15, {{23555, {}, {}, {{A::EStereo, 1}}, 2}}},
        {3, {{706617, {}, {}, {}, 0}}},
        {29, {{706617, {}, {}, {}, 2}}},
        {3500, {{20200, {}, {}, {{A::EIdentity, 0}}, 2}, {20200, {}, {}, {{A::EIdentity, 1}}, 0}}},
    };
    for (const TModelCase& m : models) {
        TMenuOptions options;
        options.iModel = m.iModel;
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        menu.Open(20);
        Check(menu, m.iCases, ("model " + std::to_string(m.iModel)).c_str());
    }
}

TEST(MainMenuStatesTest, TheTrafficItemsAskTheTrafficMenuOffItsOwnPage) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.iServices->iTraffic[6000005] = {3, {454 * 65536 + 10, 785, -1, -1}};
    EXPECT_EQ(m.ItemState(6000005), 3);
    EXPECT_EQ(m.ItemState(6000007), 0);  // a command the traffic menu does not know
    // On the traffic page the menu answers 0 without asking.
    m.SetPage(67);
    menu.iServices->iTrafficAsked.clear();
    EXPECT_EQ(m.ItemState(6000005), 0);
    EXPECT_TRUE(menu.iServices->iTrafficAsked.empty());
}

TEST(MainMenuStatesTest, MapCorrectionItemsWaitOnTheCorrectionPlace) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    menu.iServices->Set(A::EPoiCategories, 1);
    for (int32_t command : {26064, 26065, 26066, 26105, 26110, 26125, 26130, 26076, 26090}) {
        m.SetMapBrowseReturn(0);
        EXPECT_EQ(m.ItemState(command), 0) << command;
        m.SetMapBrowseReturn(700000);
        m.iCorrectionLocation.iLocation.Reset();
        EXPECT_EQ(m.ItemState(command), 2) << command;
        m.iCorrectionLocation.iLocation.SetPosition(TPoint(742000, 4373500), 0, nullptr);
        EXPECT_EQ(m.ItemState(command), 0) << command;
    }
    m.SetMapBrowseReturn(0);
}

TEST(MainMenuStatesTest, StoredPlacesAndFilesOfTheDevice) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    CGameSettings& settings = menu.Settings();
    TLocation place;
    place.SetPosition(TPoint(742000, 4373500), 0, nullptr);
    place.SetTitle(Tbuf<16>("Port"));
    ASSERT_GE(settings.iFavourites.Add(place, 0), 0);
    EXPECT_EQ(m.ItemState(19492), 0);
    settings.iRecentDestinations.Add(place);
    EXPECT_EQ(m.ItemState(760007), 0);
    ASSERT_GE(settings.iItinerary.AddStop(TPoint(742000, 4373500), Tbuf<16>("Port")), 0);
    EXPECT_EQ(m.ItemState(760009), 0);
    // The start-up picture to send: "splashw.bmp" on this 480-pixel screen,
    // in the folder of the device's own pictures (the data folder itself).
    std::ofstream(menu.iUi.iBridge.iFolder.Os("splashw.bmp")) << "BM";
    EXPECT_EQ(m.ItemState(43009), 0);
}

TEST(MainMenuStatesTest, MonacosPointsOfInterestAndCorrections) {
    // Without a map there is no category: the point-of-interest items are greyed.
    {
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        menu.Open(10);
        Check(menu, {{19507, {}, {}, {}, 2}, {700009, {}, {{665, 1}}, {}, 2}}, "no map");
    }
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    CPoiCategories* categories = menu.Environment().GetPoiCategories();
    ASSERT_NE(categories, nullptr);
    ASSERT_GT(categories->Count(), 0);
    // The environment's own answers (nothing stood in for).
    std::unique_ptr<MMainMenuServices> services(NewEnvironmentMenuServices(menu.Environment()));
    EXPECT_EQ(services->PoiCategoryCount(), categories->Count());
    const int32_t first = categories->GetId(0);
    EXPECT_TRUE(services->HasPoiCategory(first));
    EXPECT_FALSE(services->HasPoiCategory(-5));
    Check(menu, {{19507, {}, {}, {}, 0}, {700009, {}, {{665, 1}}, {}, 1}, {700009, {}, {{665, 0}}, {}, 0},
                 {26079, {}, {}, {}, 0}},
          "Monaco");
    // A correction waiting to be sent: back from a correction under review
    // goes to the map-correction flow.
    CMapCorrections* corrections = menu.Environment().MapCorrections();
    ASSERT_NE(corrections, nullptr);
    EXPECT_EQ(services->UnsentCorrectionCount(), 0);
    ASSERT_GE(corrections->AddPoi(first, TPoint(742200, 4373600), Tbuf<16>("Kiosk"), Tbuf<8>(""), EShareToSend, 0), 0);
    EXPECT_EQ(services->UnsentCorrectionCount(), 1);
    m.SetServices(nullptr);
    m.SetPage(46);
    m.SetCorrectionKind(0);
    menu.ClearOpened();
    m.OnBack();
    EXPECT_EQ(menu.LastOpened().iGadget, 269);
    EXPECT_EQ(menu.LastOpened().iCode, 26025);
}

TEST(MainMenuStatesTest, RouteItemsOnAPlannedRoute) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    const std::vector<TCase> before = {{19512, {}, {}, {}, 2}, {19516, {}, {}, {}, 2}, {700018, {}, {}, {}, 2},
                                       {700104, {}, {}, {}, 2}, {705513, {}, {}, {}, 2}};
    Check(menu, before, "no route");
    ASSERT_TRUE(menu.PlanRoute());
    const std::vector<TCase> after = {
        {19512, {}, {}, {}, 0}, {19514, {}, {}, {}, 0}, {20105, {}, {}, {}, 0}, {19516, {}, {}, {}, 0},
        {700018, {}, {}, {}, 0}, {700031, {}, {}, {}, 0}, {700104, {}, {}, {}, 0}, {700106, {}, {}, {}, 0},
        {705513, {}, {}, {}, 0},
        // On the route only with the tracker matched to it.
        {6, {}, {}, {{A::EOnRoute, 0}}, 2}, {20219, {}, {}, {{A::EOnRoute, 1}}, 0},
        {700114, {}, {}, {{A::EOnRoute, 1}}, 0},
    };
    Check(menu, after, "route");
    // The menu's route watch lays the page out again: on page 7 the
    // items that need a route are no longer greyed.
    m.SetPage(7);
    for (int32_t i = 0; i < m.ItemCount(); ++i)
        if (m.Item(i).iCommand == 19518)
            EXPECT_FALSE(m.Item(i).iFlags & CGenericIconMenuGadget::KItemDisabled);
}

}  // namespace

}  // namespace main_menu_states_test
