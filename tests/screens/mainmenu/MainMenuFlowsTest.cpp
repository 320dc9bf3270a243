// The menu's multi-step flows through the real dispatcher: each step's
// screen (a stand-in, or the real map and country lists) is answered the way
// the real one answers, through the record the menu handed it, and closed;
// what the flow stores is read back from the settings, the files on disk and
// the map that ends up open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/OsPath.h"
#include "platform/Clock.h"
#include "screens/mainmenu/MapLists.h"
#include "services/identity/RuzevuManager.h"
#include "tracking/GpsTracker.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

const std::vector<std::string>& MainMenuFactoryResetTrace();

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_flows_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;

std::string S(const Tdes& aText) {
    Tbuf<512> text(aText);
    return text.PtrZ();
}

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The query stand-in's record: the menu's query record.
TParamsQueryGadget& OpenQuery(TMenu& aMenu) { return *static_cast<TParamsQueryGadget*>(aMenu.LastOpened().iRecord); }

// The current query answered yes or no and closed.
void Answer(TMenu& aMenu, bool aYes) {
    OpenQuery(aMenu).iAnswerAffirmative = aYes ? 1 : 0;
    aMenu.CloseCurrent(aYes ? 0 : 1);
}

// The current number or text entry answered (null: backed out) and closed.
void Enter(TMenu& aMenu, const char* aText) {
    auto& input = *static_cast<TParamsGenericInputGadget*>(aMenu.LastOpened().iRecord);
    input.iCancelled = aText ? 0 : 1;
    if (aText) input.iText.CopyZ(aText);
    aMenu.CloseCurrent(0);
}

// The current single choice answered with entry aEntry and closed.
void Choose(TMenu& aMenu, int32_t aEntry) {
    auto& choice = *static_cast<TParamsChoiceGadget*>(aMenu.LastOpened().iRecord);
    for (int32_t i = 0; i < choice.iCount; ++i) choice.iEntries[i].iSelected = i == aEntry;
    aMenu.CloseCurrent(0);
}

void ExpectOpened(TMenu& aMenu, int32_t aGadget, int32_t aCode) {
    EXPECT_EQ(aMenu.LastOpened().iGadget, aGadget);
    EXPECT_EQ(aMenu.LastOpened().iCode, aCode);
}

// ---- navigate to -----------------------------------------------------------------------------------------------

TEST(MainMenuFlowsTest, NavigateToOffersTheLastDestinationUnlessThePitstopFileSaysTooLongAgo) {
    TMenuOptions options;
    options.iMonaco = true;
    options.iFeatures = {{240, 1}, {241, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(10);
    TLocation place;
    ASSERT_TRUE(menu.Environment().ResolveLocation(place, TPoint(742300, 4374000), 0, 8, nullptr, 0, 0));
    place.iTitle.CopyZ("Place du Casino");
    menu.Settings().iRecentDestinations.Add(place);
    ASSERT_EQ(menu.Settings().iRecentDestinations.Count(), 1);
    // Cleared on suspend three hours ago.
    menu.Environment().SetClearedRoute(TickCountMs() / 1000 - 3 * 3600);

    m.Dispatch(700004);
    ExpectOpened(menu, 24, 700116);
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text("StrQueryUseAsDest"));
    EXPECT_EQ(std::string(OpenQuery(menu).iText[0]), "Place du Casino");
    // Declined: the offer is not made again and the selector opens.
    Answer(menu, false);
    ExpectOpened(menu, 27, 700004);
    EXPECT_EQ(menu.Environment().ClearedRouteState(), 2);
    menu.CloseCurrent(0);

    // "pitstop.dat" stands in for the time since the route went: 20000 s is
    // more than four hours, so the selector opens at once.
    menu.Environment().SetClearedRoute(TickCountMs() / 1000 - 3 * 3600);
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(36, &folder);
    const std::string path = TOsPath(folder).Get();
    std::ofstream(path + "pitstop.dat") << "20000\n";
    menu.ClearOpened();
    CMainMenuGadget& again = *menu.Open(10);
    again.Dispatch(700004);
    ExpectOpened(menu, 27, 700004);
    menu.CloseCurrent(0);
    // Below four hours the offer comes back.
    std::ofstream(path + "pitstop.dat") << "600\n";
    menu.ClearOpened();
    menu.Open(10)->Dispatch(700004);
    ExpectOpened(menu, 24, 700116);
    std::filesystem::remove(path + "pitstop.dat");
}

// ---- owner data and PIN ----------------------------------------------------------------------------------------

TEST(MainMenuFlowsTest, ThePinIsAskedTwiceAndStoredWithTheSettings) {
    TMenuOptions options;
    options.iMonaco = true;  // the PIN is kept with the map's settings
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    // What the map's settings file gives word 688 when read back.
    const auto stored = [&menu] {
        menu.Settings()[688] = -12345;
        menu.Environment().LoadMapSettings(0);
        return menu.Settings()[688];
    };
    menu.Settings()[688] = -1;
    CGameSettings::PinChanged() = 0;

    // Owner information first: four lines, then the protection question.
    m.Dispatch(19801);
    ExpectOpened(menu, 24, 19801);
    Answer(menu, true);
    for (int32_t line = 0; line < 4; ++line) {
        ExpectOpened(menu, 35, 19802 + line);
        Enter(menu, ("Line " + std::to_string(line + 1)).c_str());
    }
    EXPECT_EQ(S(menu.Settings().iOwnerTexts[0]), "Line 1");
    EXPECT_EQ(S(menu.Settings().iOwnerTexts[3]), "Line 4");
    ExpectOpened(menu, 24, 19806);
    Answer(menu, true);
    // Three digits are refused and asked again.
    ExpectOpened(menu, 35, 19809);
    Enter(menu, "999");
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrDownloadInvalidPassword"));
    ExpectOpened(menu, 35, 19809);
    // A different second number removes the PIN and asks for a new one.
    Enter(menu, "1234");
    ExpectOpened(menu, 35, 19810);
    Enter(menu, "4321");
    EXPECT_EQ(menu.Settings()[688], -1);
    ExpectOpened(menu, 35, 19809);
    Enter(menu, "1234");
    Enter(menu, "1234");
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrProtected"));
    // Without the online services the flow ends with the menu.
    EXPECT_FALSE(menu.IsMenuOpen());
    EXPECT_EQ(menu.Settings()[688], 1234);
    EXPECT_EQ(menu.Settings().IsOwnerPin(1234), 1);
    // Saved at once: the file holds the placeholder of a set PIN, the PIN
    // itself only as its digest, which still unlocks after the read.
    EXPECT_EQ(stored(), CGameSettings::KPinPlaceholder);
    EXPECT_EQ(menu.Settings().IsOwnerPin(1234), 1);
    EXPECT_EQ(menu.Settings().IsOwnerPin(1000), 0);

    // Set again: the notice of a PIN already set, nothing else.
    CMainMenuGadget& again = *menu.Open(20);
    again.Dispatch(19811);
    ExpectOpened(menu, 24, KResultRelayout);
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text("StrAlreadyPINned"));
    menu.CloseCurrent(0);
    // The old code, wrong then right, leads to the protection question.
    menu.Open(20)->Dispatch(19808);
    Enter(menu, "1111");
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrDownloadInvalidPassword"));
    menu.ClearOpened();
    menu.Open(20)->Dispatch(19808);
    Enter(menu, "1234");
    ExpectOpened(menu, 24, 19806);
    // No protection: the PIN goes.
    Answer(menu, false);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrUnprotected"));
    EXPECT_EQ(menu.Settings()[688], -1);
    EXPECT_EQ(HasFourDigitPin(stored()), 0);
    EXPECT_EQ(menu.Settings().IsOwnerPin(1234), 0);
}

TEST(MainMenuFlowsTest, APinSetWithTheOnlineServicesLeadsToThePrivacyQuestions) {
    TMenuOptions options;
    options.iFeatures = {{229, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    menu.Settings()[688] = -1;
    menu.Open(20)->Dispatch(19806);
    Answer(menu, true);
    Enter(menu, "1234");
    Enter(menu, "1234");
    ExpectOpened(menu, 324, KResultRelayout);
}

// ---- language --------------------------------------------------------------------------------------------------

TEST(MainMenuFlowsTest, ANewLanguageGoesOnToAVoiceOfThatLanguage) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    menu.Settings()[2] = 0;
    menu.Settings()[686] = 0;
    m.Dispatch(19498);
    ExpectOpened(menu, 3, 19498);
    // The same language: the menu closes, nothing reloaded, no voice asked.
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());
    EXPECT_EQ(menu.LastOpened().iGadget, 3);

    menu.Open(20)->Dispatch(19498);
    menu.Settings()[2] = 1;  // the language screen chose German
    menu.Environment().SaveMapSettingsNow(0);
    menu.CloseCurrent(0);
    // 19541 runs at once and opens the voice chooser.
    EXPECT_TRUE(menu.LastOpened().iGadget == 11 || menu.LastOpened().iGadget == 256) << menu.LastOpened().iGadget;
    EXPECT_EQ(menu.LastOpened().iCode, 19495);
    EXPECT_EQ(m.iFlows.iLanguageChanged, 1);
    EXPECT_NE(menu.Environment().SettingsSaveDeadline(), 0);
}

// ---- factory reset -----------------------------------------------------------------------------------------------

TEST(MainMenuFlowsTest, TheFactoryResetRunsItsStepsInOrderAfterTwoQuestions) {
    TMenuOptions options;
    options.iFeatures = {{67, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    menu.Settings()[686] = 1;
    menu.Settings()[2] = 1;
    // The question's text follows the itinerary and work features.
    const int32_t itinerary = m.IsFeatureEnabled(56), work = m.IsFeatureEnabled(198);
    const char* text = itinerary ? (work ? "StrWorkAskLoseAllSettings" : "StrAskLoseAllSettings")
                                 : (work ? "StrWorkAskLoseAllSettings2" : "StrAskLoseAllSettings2");
    // What the reset undoes besides the settings: the online identity's
    // account and the tracker's route state.
    CPXRuzevuManager& identity = *menu.Environment().GetServicesIdentity();
    identity.SetAccountName(Tbuf<16>("driver"));
    ASSERT_EQ(S(identity.AccountName()), "DRIVER");
    menu.Environment().GetGpsTracker()->SetRouteState(2);
    m.Dispatch(19544);
    ExpectOpened(menu, 24, 19544);
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text(text)) << text;
    EXPECT_EQ(OpenQuery(menu).iHeadingText, Text("StrResetSettings"));
    Answer(menu, true);
    ExpectOpened(menu, 24, 19547);
    EXPECT_EQ(OpenQuery(menu).iHeadingText, Text("StrCONFIRM"));
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text(text));
    EXPECT_EQ(menu.Settings()[686], 1);
    Answer(menu, true);
    // Then the start-up wizard, on the factory settings.
    ExpectOpened(menu, 134, 19545);
    EXPECT_EQ(menu.Settings()[2], 0);
    std::vector<std::string> expected = {"connections", "phone pairing", "itinerary and location lists",
                                         "kept screens", "language", "default settings", "default voice"};
    if (m.IsFeatureEnabled(184)) expected.push_back("bluetooth");
    for (const char* step : {"point-of-interest categories", "cached state", "route state", "save", "camera categories",
                             "trip, warnings and online records", "application lists"})
        expected.push_back(step);
    EXPECT_EQ(MainMenuFactoryResetTrace(), expected);
    EXPECT_EQ(S(identity.AccountName()), "");
    EXPECT_EQ(menu.Environment().GetGpsTracker()->GetRouteState(), 0);
}

TEST(MainMenuFlowsTest, NoToTheFirstResetQuestionKeepsTheSettings) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    menu.Settings()[686] = 1;
    menu.Open(20)->Dispatch(19544);
    Answer(menu, false);
    EXPECT_EQ(menu.Settings()[686], 1);
    EXPECT_EQ(menu.LastOpened().iCode, 19544);
}

// ---- trip reporting -------------------------------------------------------------------------------------------------

TEST(MainMenuFlowsTest, TheTripReportingSetUpIsCommittedOnlyWhenConfirmed) {
    TMenuOptions options;
    options.iFeatures = {{143, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    Tbuf<512> file;
    TTripReportingSetup::Path(file);
    const std::string path = TOsPath(file).Get();
    std::filesystem::remove(path);
    const auto tripMenu = [&menu](int32_t aEntry) {
        static_cast<TParamsMenuGadget*>(menu.LastOpened().iRecord)->iLastActivated = aEntry;
        menu.CloseCurrent(0);
    };

    m.Dispatch(840000);
    ExpectOpened(menu, 276, 840001);
    tripMenu(0);
    ExpectOpened(menu, 121, 840002);
    menu.CloseCurrent(0);
    ExpectOpened(menu, 24, 840003);
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text("StrSetupTripReporting"));
    Answer(menu, true);
    ExpectOpened(menu, 24, 840010);
    menu.CloseCurrent(0);
    ExpectOpened(menu, 35, 840011);
    Enter(menu, "MC-4711");
    ExpectOpened(menu, 225, 840020);
    Choose(menu, 1);  // miles
    ExpectOpened(menu, 225, 840040);
    Choose(menu, 0);  // continuous
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrTripReportingContinuousEnabled"));
    ExpectOpened(menu, 24, 840050);
    const std::string summary = OpenQuery(menu).iText[0];
    EXPECT_NE(summary.find("MC-4711"), std::string::npos) << summary;
    EXPECT_NE(summary.find(menutest::Text(m, "StrMILES")), std::string::npos) << summary;
    EXPECT_FALSE(std::filesystem::exists(path));
    // Declined: back to the set-up question, nothing written.
    Answer(menu, false);
    ExpectOpened(menu, 24, 840003);
    EXPECT_FALSE(std::filesystem::exists(path));
    Answer(menu, true);
    menu.CloseCurrent(0);
    Enter(menu, "MC-4711");
    Choose(menu, 1);
    Choose(menu, 0);
    Answer(menu, true);
    ExpectOpened(menu, 276, 840001);
    std::ifstream in(path);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, "1 1 1 1 MC-4711\n");

    // Set up: the trip menu's first entry shows the stored set-up, from the file.
    m.iFlows.iTripLoaded = 0;
    m.iFlows.iTrip = TTripReportingSetup();
    tripMenu(0);
    ExpectOpened(menu, 24, 840060);
    EXPECT_NE(std::string(OpenQuery(menu).iText[0]).find("MC-4711"), std::string::npos);
    // Change, turn off, remove: the set-up is gone and the set-up starts again.
    Answer(menu, true);
    ExpectOpened(menu, 24, 840061);
    Answer(menu, true);
    ExpectOpened(menu, 24, 840070);
    Answer(menu, false);
    ExpectOpened(menu, 24, 840080);
    Answer(menu, true);
    ExpectOpened(menu, 121, 840002);
    std::ifstream again(path);
    std::string removed((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(removed, "0 0 0 0 -\n");
    // A cancelled plate returns to the trip menu.
    menu.CloseCurrent(0);
    Answer(menu, true);
    menu.CloseCurrent(0);
    Enter(menu, nullptr);
    ExpectOpened(menu, 276, 840001);
}

// The set-up dialogue's odometer reading: the odometer setter's own record
// with the trip type of its reset (3), the dialogue's title, the value
// handed back only and no cancel button. The menu once wrote the title over
// the trip type and the flags one word early.
TEST(MainMenuFlowsTest, TheSetUpOdometerIsOpenedWithTheSettersRecord) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    m.Dispatch(840031);
    ExpectOpened(menu, 273, 840031);
    const auto& record = *static_cast<TParamsOdometerSetter*>(menu.LastOpened().iRecord);
    EXPECT_EQ(&record, &m.iSmall.iOdometer);
    EXPECT_EQ(record.iTripType, 3);
    EXPECT_EQ(record.iTitleText, Text("StrTripReportingOdometerTitle"));
    EXPECT_EQ(record.iReturnValue, 1);
    EXPECT_EQ(record.iCancelButton, 0);
    EXPECT_EQ(record.iValue, 0);
}

TEST(MainMenuFlowsTest, ADamagedTripReportingFileGivesAnEmptySetUp) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    Tbuf<512> file;
    TTripReportingSetup::Path(file);
    const std::string path = TOsPath(file).Get();
    for (const char* text : {"7 1 1 1 X\n", "garbage", "1 1\n", ""}) {
        std::ofstream(path) << text;
        TTripReportingSetup setup;
        setup.iReady = 1;
        EXPECT_EQ(setup.Load(), -2) << text;
        EXPECT_EQ(setup.iReady, 0);
    }
    std::filesystem::remove(path);
    TTripReportingSetup none;
    EXPECT_EQ(none.Load(), -1);
}

// ---- the map and country lists ----------------------------------------------------------------------------------------

mapwriter::TMapInfoDesc MapWithCountries(int32_t aCount) {
    mapwriter::TMapInfoDesc desc = test::SmallMapDesc(780);
    desc.iTables.iCountries.clear();
    static const char* const KCodes[] = {"AUT", "BEL", "CHE", "DEU", "ESP", "FRA", "ITA", "LUX"};
    for (int32_t i = 0; i < aCount; ++i) {
        mapwriter::TCountryEntry entry{KCodes[i], -1, -1, {}};
        entry.iCities.push_back(mapwriter::TCityEntry{i + 1, 742000, 4374000, 400, -1, 1});
        desc.iTables.iCountries.push_back(entry);
    }
    return desc;
}

TEST(MainMenuFlowsTest, TheSwitchMapFlowListsBothFoldersAndLoadsTheOneChosen) {
    TMenuOptions options;
    options.iReal = {12, 55};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    // Two folders of the card's root: the compiled Monaco map and a written
    // map of seven countries whose folder name has an underscore.
    const auto& root = menu.iUi.iBridge.iFolder;
    std::filesystem::copy(NAV_DEMO_MAP_DIR, root.Os("Monaco"), std::filesystem::copy_options::recursive);
    test::TMapFolder drawn(root, "Seven_Countries");
    drawn.Write(MapWithCountries(7), "Seven_Countries");
    CGameEnvironment& env = menu.Environment();
    env.ReleaseMapLister();
    ASSERT_EQ(env.LoadMap(Tbuf<512>((root.Sys("Monaco") + "\\").c_str()), -1), 0);
    const std::string monaco = S(env.CurrentMapName());

    CMainMenuGadget& m = *menu.Open(20);
    m.Dispatch(19508);
    ASSERT_EQ(menu.Current(), CBrowseMaps::KGadgetNumber);
    auto& list = *static_cast<CBrowseMaps*>(menu.Controller().CurrentGadget());
    ASSERT_EQ(list.MapCount(), 2);
    std::vector<std::string> rows = {list.GetItemText(0), list.GetItemText(1)};
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Seven Countries"), rows.end()) << rows[0] << "|" << rows[1];
    // The map open stays open while the list is shown, and is the one marked.
    EXPECT_TRUE(env.HasMap());
    const int32_t current = m.iFlows.iMaps.iSelectedIndex;
    ASSERT_GE(current, 0);
    EXPECT_EQ(std::string(list.GetItemText(current)), monaco);
    // Back keeps the current map.
    list.OnCancel();
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(S(env.CurrentMapName()), monaco);

    m.Dispatch(19508);
    auto& again = *static_cast<CBrowseMaps*>(menu.Controller().CurrentGadget());
    again.SelectItem(1 - current);
    // The record has the folder's own name, with its underscores.
    EXPECT_NE(S(m.iFlows.iMaps.iMapName).find("Seven_Countries"), std::string::npos);
    EXPECT_EQ(S(env.CurrentMapName()), "Seven_Countries");
    EXPECT_EQ(env.CountryCount(), 7);

    // The country list of seven countries offers incremental search.
    m.OpenGadget(CBrowseMapCountries::KGadgetNumber, nullptr, KResultRelayout);
    ASSERT_EQ(menu.Current(), CBrowseMapCountries::KGadgetNumber);
    auto& countries = *static_cast<CBrowseMapCountries*>(menu.Controller().CurrentGadget());
    EXPECT_EQ(countries.IsIncremental(), 1);
    EXPECT_EQ(countries.ListedCount(), 7);
    // "Fz" matches nothing: one message, and the list of "F".
    countries.SetSearchText("Fz");
    countries.OnTextChanged();
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoMatchesFound"));
    ASSERT_EQ(countries.ListedCount(), 1);
    EXPECT_EQ(std::string(env.Country(countries.Listed(0)).iCode), "FRA");
    const int32_t france = env.Country(countries.Listed(0)).iRegionIndex;
    menu.Settings()[932] = 1;
    countries.SelectItem(0);
    EXPECT_EQ(menu.Settings()[931], france);
    EXPECT_EQ(menu.Settings()[932], 0);
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(MainMenuFlowsTest, SixCountriesArePlainListAndOneIsChosenWithoutShowing) {
    for (const int32_t count : {6, 1}) {
        TMenuOptions options;
        options.iReal = {55};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        test::TMapFolder folder(menu.iUi.iBridge.iFolder, "maps/Countries");
        folder.Write(MapWithCountries(count), "Countries");
        CGameEnvironment& env = menu.Environment();
        env.ReleaseMapLister();
        ASSERT_EQ(env.LoadMap(folder.Path(), -1), 0);
        CMainMenuGadget& m = *menu.Open(20);
        menu.Settings()[931] = -1;
        m.OpenGadget(CBrowseMapCountries::KGadgetNumber, nullptr, KResultRelayout);
        if (count == 1) {
            EXPECT_TRUE(menu.IsMenuOpen());
            EXPECT_EQ(menu.Settings()[931], env.Country(0).iRegionIndex);
            continue;
        }
        ASSERT_EQ(menu.Current(), CBrowseMapCountries::KGadgetNumber);
        auto& countries = *static_cast<CBrowseMapCountries*>(menu.Controller().CurrentGadget());
        EXPECT_EQ(countries.IsIncremental(), 0);
        EXPECT_EQ(countries.ListedCount(), 6);
        // With voice checking, a country without voice data stays unchosen.
        int32_t check = 1;
        menu.Controller().CurrentGadget()->CloseWithResult(0);
        m.OpenGadget(CBrowseMapCountries::KGadgetNumber, &check, KResultRelayout);
        auto& checked = *static_cast<CBrowseMapCountries*>(menu.Controller().CurrentGadget());
        checked.SelectItem(2);
        EXPECT_EQ(menu.TakeFlash(), "No voice data for this country");
        EXPECT_EQ(menu.Current(), CBrowseMapCountries::KGadgetNumber);
    }
}

}  // namespace

// ---- online services and traffic ----------------------------------------------------------------------------------

namespace {

struct TOnlineCase {
    const char* iName;
    int32_t iCommand;
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    int32_t iGadget;  // opened first
    int32_t iCode;
    int32_t iWord2;   // the micro-browser's service kind (-1 not asked)
};

}  // namespace

TEST(MainMenuFlowsTest, TheServiceCommandsOpenTheirTasksAfterThePrivacyGate) {
    const std::vector<TOnlineCase> cases = {
        {"maps on a medium without downloads", 19611, {{28, 1}}, 24, 19611, -1},
        {"maps", 19611, {{28, 0}}, 162, KResultCloseToo, 1},
        {"points of interest", 19621, {}, 162, 1962101, 4},
        {"voices", 19631, {}, 162, KResultCloseToo, 3},
        {"second voices entry", 196312, {}, 162, KResultCloseToo, 3},
        {"colour schemes", 19641, {}, 143, KResultCloseToo, -1},
        {"application update", 19651, {}, 162, KResultCloseToo, 2},
        {"more", 708001, {}, 162, 708004, 0},
        {"the privacy questions first", 19621, {{229, 1}}, 324, KResultRelayout, -1},
        {"traffic", 20200, {{182, 1}}, 317, 20201, -1},
        {"the traffic jams", 23714, {{182, 1}}, 317, 23714, -1},
        {"a traffic command", 6000005, {{182, 1}}, 317, 20201, -1},
        {"traffic without a receiver asks the privacy questions", 20200, {{182, 0}, {11, 1}}, 324, KResultRelayout,
         -1},
    };
    for (const TOnlineCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TMenuOptions options;
        options.iFeatures = c.iFeatures;
        // The privacy questions answered, but in the cases that ask them.
        options.iWords = {{41917, c.iGadget == 324 ? 0 : 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        menu.Open(30)->Dispatch(c.iCommand);
        ExpectOpened(menu, c.iGadget, c.iCode);
        if (c.iWord2 >= 0) EXPECT_EQ(static_cast<int32_t*>(menu.LastOpened().iRecord)[2], c.iWord2);
        if (c.iCommand == 6000005)
            EXPECT_EQ(static_cast<TParamsTrafficMenu*>(menu.LastOpened().iRecord)->iCommand, 6000005);
    }
}

TEST(MainMenuFlowsTest, TheReturnsOfTheServiceAndTrafficScreens) {
    TMenuOptions options;
    options.iFeatures = {{182, 1}, {28, 1}};
    options.iWords = {{41917, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    // The medium notice closes the menu and never opens the download.
    menu.Open(30)->Dispatch(19611);
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());
    EXPECT_EQ(menu.LastOpened().iGadget, 24);
    // More services with the services page asked for: page 3.
    menu.Open(30)->Dispatch(708001);
    ExpectOpened(menu, 162, 708004);
    static_cast<int32_t*>(menu.LastOpened().iRecord)[1] = 1;
    menu.CloseCurrent(0);
    ASSERT_TRUE(menu.IsMenuOpen());
    const int32_t shown = menu.Menu().CurrentPage();
    menu.Menu().SetPage(30);
    menu.Menu().Dispatch(19600);
    EXPECT_EQ(shown, menu.Menu().CurrentPage());
    // The traffic menu's answers: 1 the main menu, 0 closes.
    menu.Menu().Dispatch(20200);
    static_cast<TParamsTrafficMenu*>(menu.LastOpened().iRecord)->iAnswer = 1;
    menu.CloseCurrent(0);
    ASSERT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(menu.Menu().CurrentPage(), 10);
    menu.ClearOpened();
    menu.Menu().Dispatch(20200);
    ExpectOpened(menu, 317, 20201);
    static_cast<TParamsTrafficMenu*>(menu.LastOpened().iRecord)->iAnswer = 0;
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());
    // The product question names the device.
    menu.Open(30)->Dispatch(860001);
    ExpectOpened(menu, 24, 860001);
    EXPECT_NE(std::string(OpenQuery(menu).iText[0] ? OpenQuery(menu).iText[0] : ""), "");
}

// ---- the route settings one after another ---------------------------------------------------------------------------

TEST(MainMenuFlowsTest, ThePlanningSettingsEndWithTheSummaryQuestion) {
    // Without the combined settings: the planning screen, then the question.
    {
        TMenuOptions options;
        options.iFeatures = {{151, 0}, {12, 0}};
        options.iWords = {{7, 1}, {792, 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        menu.Open(20)->Dispatch(23552);
        ExpectOpened(menu, 72, 23552);
        menu.CloseCurrent(0);
        ExpectOpened(menu, 225, 235520);
        auto& choice = *static_cast<TParamsChoiceGadget*>(menu.LastOpened().iRecord);
        EXPECT_EQ(choice.iEntries[0].iSelected, 1);  // word 792 set: yes first
        Choose(menu, 1);
        EXPECT_EQ(menu.Settings()[792], 0);
    }
    // With them: toll, ferry, car-pool and unpaved roads, then the question.
    {
        TMenuOptions options;
        options.iFeatures = {{151, 1}, {12, 0}, {80, 1}, {81, 1}};
        options.iWords = {{7, 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        menu.Open(20)->Dispatch(23552);
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < 8 && menu.LastOpened().iGadget != 225; ++i) {
            codes.push_back(menu.LastOpened().iCode);
            menu.CloseCurrent(0);
        }
        const std::vector<int32_t> expected = {23552, 23751, 23760, 23761, 23762};
        EXPECT_EQ(codes, expected);
        ExpectOpened(menu, 225, 235520);
    }
    // Backed out of the first screen: nothing follows.
    {
        TMenuOptions options;
        options.iWords = {{7, 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        menu.Open(20)->Dispatch(23552);
        menu.Menu().iSmall.iSetter = 1;
        menu.CloseCurrent(0);
        EXPECT_EQ(menu.LastOpened().iGadget, 72);
    }
}

// ---- home, the correction and error-report tasks ----------------------------------------------------------------

TEST(MainMenuFlowsTest, HomeIsTheChosenPlaceAndSaid) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(20);
    m.Dispatch(19505);
    ExpectOpened(menu, 27, 19505);
    auto& selector = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
    ASSERT_TRUE(menu.Environment().ResolveLocation(selector.iLocation, TPoint(742300, 4374000), 0, 8, nullptr, 0, 0));
    selector.iLocation.iTitle.CopyZ("Casino");
    selector.iCancelled = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(S(menu.Settings().iHome.iTitle), "Casino");
    EXPECT_NE(menu.TakeFlash().find("Casino"), std::string::npos);
    // Backed out: home stays.
    m.Dispatch(19505);
    static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord)->iCancelled = 1;
    menu.CloseCurrent(0);
    EXPECT_EQ(S(menu.Settings().iHome.iTitle), "Casino");
}

TEST(MainMenuFlowsTest, TheCorrectionCommandsOpenTheirTasksInTheirModesAndKinds) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(45);
    const std::vector<std::pair<int32_t, int32_t>> modes = {{26079, 0}, {26090, 1}, {26000, 2},  {26064, 4},
                                                            {26065, 5}, {26066, 6}, {26105, 7},  {26110, 8},
                                                            {26060, 9}, {26067, 10}, {26100, 10}, {26125, 11},
                                                            {26130, 12}};
    for (const auto& [command, mode] : modes) {
        menu.ClearOpened();
        m.SetPage(45);
        m.Dispatch(command);
        ExpectOpened(menu, 269, 26025);
        EXPECT_EQ(menu.Menu().iCorrectionTask.iMode, mode) << command;
        menu.Controller().CurrentGadget()->CloseWithResult(0);
    }
    const std::vector<std::pair<int32_t, int32_t>> kinds = {{26070, 0}, {26071, 1}, {26072, 2}, {26073, 3},
                                                            {26074, 6}, {26075, 7}, {26076, 8}, {26095, 9}};
    for (const auto& [command, kind] : kinds) {
        menu.ClearOpened();
        m.SetPage(45);
        m.Dispatch(command);
        ExpectOpened(menu, 223, 26077);
        EXPECT_EQ(menu.Menu().iMapErrorReport.iReportKind, kind) << command;
        // Nothing under review and nothing remembered: the menu stays.
        menu.CloseCurrent(0);
        EXPECT_TRUE(menu.IsMenuOpen()) << command;
    }
    // Another change without a point chosen on the map: the page of changes.
    m.Dispatch(26069);
    EXPECT_EQ(m.CurrentPage(), 48);
}

// ---- weather -------------------------------------------------------------------------------------------------------

namespace {

// Answers as a weather client would: a request sent, a result already
// there, or a failure; the result once it is asked for.
class TWeather final : public MMenuWeather {
public:
    int32_t RequestWeather(const TLocation& aPlace) override {
        iAsked.push_back(S(aPlace.iTitle));
        return iAnswer;
    }
    int32_t GetResult(TMenuWeatherResult& aOut) override {
        if (!iHasResult) return 0;
        aOut.iPlace.CopyZ(iPlace.c_str());
        aOut.iAfterTexts = iPlace.empty() ? 0 : 1;
        return EResultValid;
    }
    int32_t RequestState() override { return iState; }
    COSALActive* ActiveRequest() override { return nullptr; }

    int32_t iAnswer = ERequestSent;
    int32_t iHasResult = 0;
    int32_t iState = 0;
    std::string iPlace = "Monaco";
    std::vector<std::string> iAsked;
};

}  // namespace

TEST(MainMenuFlowsTest, TheWeatherIsAskedForThePlaceChosenAndShown) {
    TMenuOptions options;
    options.iWords = {{41917, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(30);
    // Without a weather client nothing happens.
    m.Dispatch(706655);
    EXPECT_EQ(menu.LastOpened().iGadget, -1);

    TWeather weather;
    m.SetWeather(&weather);
    // The place chosen in the selector.
    const auto choose = [&menu] {
        auto& record = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
        record.iLocation.iTitle.CopyZ("Fontvieille");
        record.iCancelled = 0;
        menu.CloseCurrent(0);
    };
    m.Dispatch(706655);
    ExpectOpened(menu, 27, 706658);
    auto& selector = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
    selector.iLocation.iTitle.CopyZ("Fontvieille");
    selector.iCancelled = 0;
    menu.CloseCurrent(0);
    // Sent: the waiting screen; when it closes with the result, the weather.
    ASSERT_EQ(weather.iAsked, std::vector<std::string>{"Fontvieille"});
    ExpectOpened(menu, 124, 706656);
    EXPECT_EQ(OpenQuery(menu).iMessageText, Text("StrBusyConnecting"));
    weather.iHasResult = 1;
    menu.CloseCurrent(0);
    ExpectOpened(menu, 64, 706657);
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());

    // A result still valid: the weather at once, no waiting screen.
    menu.ClearOpened();
    weather.iAnswer = MMenuWeather::EResultValid;
    CMainMenuGadget& again = *menu.Open(30);
    again.Dispatch(706655);
    choose();
    ExpectOpened(menu, 64, 706657);
    menu.CloseCurrent(0);

    // A failed request: the service error screen.
    menu.ClearOpened();
    weather.iAnswer = 0;
    weather.iState = MMenuWeather::ERequestFailed;
    menu.Open(30)->Dispatch(706655);
    choose();
    ExpectOpened(menu, 125, 706656);
    menu.CloseCurrent(0);

    // An empty result: said so, and the menu closes.
    menu.ClearOpened();
    weather.iAnswer = MMenuWeather::EResultValid;
    weather.iState = 0;
    weather.iPlace.clear();
    menu.Open(30)->Dispatch(706655);
    choose();
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrNoWeatherInformation"));
    EXPECT_FALSE(menu.IsMenuOpen());
    m.SetWeather(nullptr);
}

}  // namespace main_menu_flows_test
