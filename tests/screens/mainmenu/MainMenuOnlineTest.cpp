// The menu's online commands on a started navigator whose online services
// talk to the local stand-in (tools/servicestub) on loopback, with a GPS
// fix standing in Monaco-Ville: the weather for a place chosen in the
// selector is asked of the stand-in while the real waiting screen watches
// the request, and the weather screen gets the stand-in's forecast; the
// fuel-price commands open the fuel-price menu around the position (or the
// home without one) and lead to the station chosen; the fuel-price download
// the point-of-interest screens ask for reaches the Monaco map's store, and
// the number rule answers for a point outside North America.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>

#include "app/environment/EnvironmentOnline.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "screens/destination/PlanRouteRecord.h"
#include "screens/destination/poi/PoiScreenServices.h"
#include "screens/info/InfoScreens.h"
#include "screens/info/WeatherScreens.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MenuOnlineClients.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/preferences/StartScreen.h"
#include "services/cameras/CameraManager.h"
#include "services/online/OnlineServices.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_online_test {

using namespace menutest;

namespace {

constexpr int32_t KWordPrivacyAnswered = 41917;
constexpr int32_t KWordHomeSet = 933;

// The navigator on Monaco with the stand-in, the weather client switched on
// and the fix standing in Monaco-Ville.
class TOnlineMenu {
public:
    explicit TOnlineMenu(std::set<int32_t> aReal = {})
        : iWeatherOn(iSettings, "[Features]\nRuzevuWeather=1\n"), iStub(onlinetest::StubArguments(iSettings)) {
        // The waiting screen and the other preference screens are the real ones when asked for.
        AddPreferenceScreenClasses();
        TMenuOptions options;
        options.iMonaco = true;
        options.iReal = aReal;
        options.iWords = {{KWordPrivacyAnswered, 1}};
        options.iBeforeStart = [this](const std::string& aFolder) {
            onlinetest::WriteOnlineFiles(aFolder, iStub);
            iTrace = aFolder + "/standing.nmea";
            std::ofstream(iTrace, std::ios::binary) << onlinetest::StandingFix();
            setenv("NAV_GPS_SOURCE", iTrace.c_str(), 1);
        };
        iMenu = std::make_unique<TMenu>(options);
        unsetenv("NAV_GPS_SOURCE");
        if (!iMenu->Started() || !Online().Services()) return;
        onlinetest::TellIdentity(iStub, *iMenu->Environment().GetServicesIdentity());
        iReady = true;
    }
    TMenu& Menu() { return *iMenu; }
    CEnvironmentOnline& Online() { return *iMenu->Environment().Online(); }
    // Frames (each 250 ms of virtual time) until aDone holds or 20 s of real time passed.
    template <class F> bool Until(F&& aDone) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!aDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            iMenu->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            iMenu->iUi.Advance(250);
        }
        return true;
    }
    // The stand-in's log lines of one command code.
    std::vector<std::string> Asked(const std::string& aCode) {
        std::vector<std::string> out;
        for (const std::string& line : iStub.Log())
            if (services_test::JsonField(line, "m") == aCode) out.push_back(line);
        return out;
    }

    test::TTempFolder iSettings;
    onlinetest::TFeatureOverride iWeatherOn;
    services_test::TServiceStub iStub;
    std::string iTrace;
    std::unique_ptr<TMenu> iMenu;
    bool iReady = false;
};

}  // namespace

TEST(MainMenuOnline, TheWeatherOfAChosenPlaceComesFromTheStandInThroughTheWaitingScreen) {
    TOnlineMenu online({COSALActiveViewer::KGadgetNumber});
    ASSERT_TRUE(online.iReady);
    TMenu& menu = online.Menu();
    // The environment asks for the weather of the position by itself first.
    ASSERT_TRUE(online.Until([&] { return online.Online().CurrentWeather() != nullptr; }));
    ASSERT_EQ(online.Asked("gwl").size(), 1u);

    // Nice, far enough from the position that the kept answer does not serve.
    CMainMenuGadget& m = *menu.Open(30);
    ASSERT_NE(m.Weather(), nullptr) << "the online services' weather client";
    m.Dispatch(706655);
    ASSERT_EQ(menu.LastOpened().iGadget, 27);
    auto& selector = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
    selector.iLocation.Reset();
    selector.iLocation.iKind = ELocationPosition;
    selector.iLocation.iPoint = TPoint(726200, 4370300);
    selector.iLocation.iTitle.CopyZ("Nice");
    selector.iCancelled = 0;
    menu.CloseCurrent(0);
    // The real waiting screen watches the request and closes when it ends.
    ASSERT_EQ(menu.Current(), COSALActiveViewer::KGadgetNumber);
    auto* wait = menu.Controller().GetGadget(COSALActiveViewer::KGadgetNumber);
    ASSERT_NE(static_cast<COSALActiveViewer*>(wait)->Record()->iActive, nullptr);
    EXPECT_TRUE(static_cast<COSALActiveViewer*>(wait)->Record()->iActive->IsActive());
    ASSERT_TRUE(online.Until([&] { return menu.LastOpened().iGadget == 64; }));
    EXPECT_EQ(menu.LastOpened().iCode, 706657);
    const auto& shown = *static_cast<TWeatherResult*>(menu.LastOpened().iRecord);
    EXPECT_EQ(shown.iDayCount, 5);
    EXPECT_NE(test::Bytes(shown.iPlace).find("Nice"), std::string::npos) << test::Bytes(shown.iPlace);
    // Asked of the stand-in at the place's point, signed as it expects.
    const std::vector<std::string> asked = online.Asked("gwl");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(services_test::JsonField(asked[1], "summary"), "w2/gwl 726200x4370300");
    EXPECT_TRUE(services_test::JsonFlag(asked[1], "signature_ok"));
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());

    // Asked again for the same place within half an hour: the kept answer,
    // no waiting screen and nothing more sent.
    menu.ClearOpened();
    menu.Open(30)->Dispatch(706655);
    auto& again = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
    again.iLocation.Reset();
    again.iLocation.iKind = ELocationPosition;
    again.iLocation.iPoint = TPoint(726300, 4370400);
    again.iLocation.iTitle.CopyZ("Nice");
    again.iCancelled = 0;
    menu.CloseCurrent(0);
    EXPECT_EQ(menu.LastOpened().iGadget, 64);
    EXPECT_EQ(online.Asked("gwl").size(), 2u);
    menu.CloseCurrent(0);
}

namespace {

std::string WriteScreen(TMenu& aMenu, const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    CCanvas* screen = aMenu.Environment().Screen();
    WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(screen->Pixels()), screen->Stride() / 2, screen->Width(),
                   screen->Height(), 1);
    return path;
}

}  // namespace

// The weather the stand-in gives for Nice reaches the real weather screen
// through the menu: the first day's values as the stand-in wrote them, the
// wind arrow turned to where the wind blows, drawn; the forecast screen on
// the same result steps through its five days round the ends.
TEST(MainMenuOnline, TheWeatherScreensShowTheStandInsForecast) {
    AddInformationScreenClasses();
    TOnlineMenu online({COSALActiveViewer::KGadgetNumber, CWeatherGadget::KGadgetNumber,
                        CWeatherRuzevuGadget::KGadgetNumber});
    ASSERT_TRUE(online.iReady);
    TMenu& menu = online.Menu();
    ASSERT_TRUE(online.Until([&] { return online.Online().CurrentWeather() != nullptr; }));
    CMainMenuGadget& m = *menu.Open(30);
    m.Dispatch(706655);
    ASSERT_EQ(menu.LastOpened().iGadget, 27);
    auto& selector = *static_cast<TParamsLocationSelector*>(menu.LastOpened().iRecord);
    selector.iLocation.Reset();
    selector.iLocation.iKind = ELocationPosition;
    selector.iLocation.iPoint = TPoint(726200, 4370300);
    selector.iLocation.iTitle.CopyZ("Nice");
    selector.iCancelled = 0;
    menu.CloseCurrent(0);
    ASSERT_TRUE(online.Until([&] { return menu.Current() == CWeatherGadget::KGadgetNumber; }));
    auto& screen = *static_cast<CWeatherGadget*>(menu.Controller().GetGadget(CWeatherGadget::KGadgetNumber));
    ASSERT_NE(screen.Result(), nullptr);
    const TWeatherDay& day = screen.Result()->iDays[0];
    // The stand-in's first row: 18 and 9 degrees, sun, 12 km/h from 270.
    EXPECT_EQ(day.iTemperature, 18);
    EXPECT_EQ(day.iSecondTemperature, 9);
    EXPECT_EQ(day.iWindSpeed, 12);
    EXPECT_EQ(screen.ArrowAngle(), 270 + 180);
    EXPECT_NE(test::Bytes(screen.Result()->iPlace).find("Nice"), std::string::npos);
    menu.Frames(2);
    const std::string path = WriteScreen(menu, "info-weather-day-nice");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 8u);
    // Any key but 0, 4 and 5 closes it.
    screen.HandleCommand(4);
    EXPECT_EQ(menu.Current(), CWeatherGadget::KGadgetNumber);
    screen.HandleCommand(27);
    menu.Frames(1);
    EXPECT_NE(menu.Current(), CWeatherGadget::KGadgetNumber);

    // The forecast of the same result.
    TParamsWeatherForecast forecast{screen.Result(), 0};
    menu.Controller().PushGadget(CWeatherRuzevuGadget::KGadgetNumber, &forecast, 706657, 0);
    menu.Frames(2);
    auto& five = *static_cast<CWeatherRuzevuGadget*>(menu.Controller().GetGadget(CWeatherRuzevuGadget::KGadgetNumber));
    ASSERT_EQ(menu.Current(), CWeatherRuzevuGadget::KGadgetNumber);
    EXPECT_EQ(five.SelectedDay(), 0);
    const std::string line = test::Bytes(five.MessageLine());
    EXPECT_NE(line.find("Pelmar weather - "), std::string::npos) << line;
    // 1700000000 s is Tuesday 14 November 2023.
    EXPECT_NE(line.find(", 14-11-2023"), std::string::npos) << line;
    WriteScreen(menu, "info-weather-forecast-nice");
    five.HandleCommand(KKeyUp);
    EXPECT_EQ(five.SelectedDay(), 4) << "the day before the first is the fifth";
    five.HandleCommand(KKeyRight);
    EXPECT_EQ(five.SelectedDay(), 0);
    five.HandleCommand(KKeyDown);
    EXPECT_EQ(five.SelectedDay(), 1);
    // The details shown on the whole screen where they have no room of their own.
    five.HandleCommand(KKeySelect);
    EXPECT_EQ(five.FullScreenDetail(), five.HasDetailPanel() ? 0 : 1);
    menu.Frames(2);
    WriteScreen(menu, "info-weather-forecast-detail");
    five.HandleCommand(27);
    EXPECT_EQ(five.FullScreenDetail(), 0);
    if (!five.HasDetailPanel()) {
        EXPECT_EQ(menu.Current(), CWeatherRuzevuGadget::KGadgetNumber) << "back closes the full-screen detail first";
        five.HandleCommand(27);
    }
    menu.Frames(1);
    EXPECT_NE(menu.Current(), CWeatherRuzevuGadget::KGadgetNumber);
}

TEST(MainMenuOnline, TheFuelPriceCommandsLeadFromTheMenuAroundThePositionToTheStation) {
    TOnlineMenu online;
    ASSERT_TRUE(online.iReady);
    TMenu& menu = online.Menu();
    ASSERT_TRUE(online.Until([&] { return online.Online().CurrentWeather() != nullptr; }));
    const int32_t category = online.Online().FuelCategoryId();
    ASSERT_GE(category, 0);

    CMainMenuGadget& m = *menu.Open(30);
    m.Dispatch(43013);
    ASSERT_EQ(menu.LastOpened().iGadget, 228);
    EXPECT_EQ(menu.LastOpened().iCode, 43014);
    auto& fuel = *static_cast<destpoi::TParamsPoiSearch*>(menu.LastOpened().iRecord);
    EXPECT_EQ(fuel.iCategoryId, category);
    EXPECT_EQ(fuel.iListFlags, 6u);
    EXPECT_EQ(fuel.iTitle, StringNumberOfName("StrSelectPoi"));
    EXPECT_EQ(fuel.iPrompt, StringNumberOfName("StrPromptPoi"));
    // Around the fix: 43.73840 N, 7.42460 E.
    EXPECT_NEAR(fuel.iReference.iPoint.x, 742460, 300);
    EXPECT_NEAR(fuel.iReference.iPoint.y, 4373840, 300);
    EXPECT_EQ(fuel.iCheckFuelService, 1);
    // A station chosen, no route: drive there?  Yes plans to it.
    fuel.iChosenRow = 0;
    fuel.iResult.Reset();
    fuel.iResult.iKind = ELocationPosition;
    fuel.iResult.iPoint = TPoint(742000, 4373400);
    fuel.iResult.iTitle.CopyZ("Station du Port");
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iCode, 43017);
    auto& query = *static_cast<TParamsQueryGadget*>(menu.LastOpened().iRecord);
    EXPECT_EQ(query.iMessageText, StringNumberOfName("StrAskNavigateToFuelStation"));
    query.iAnswerAffirmative = 1;
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, 315);
    auto& plan = *static_cast<TParamsPlanRoute*>(menu.LastOpened().iRecord);
    EXPECT_EQ(plan.iKind, TParamsPlanRoute::KFromSelector);
    ASSERT_NE(plan.iLocation, nullptr);
    EXPECT_EQ(test::Bytes(plan.iLocation->iTitle), "Station du Port");
    menu.CloseCurrent(0);

    // Nothing chosen: the menu closes.
    menu.ClearOpened();
    menu.Open(30)->Dispatch(43013);
    ASSERT_EQ(menu.LastOpened().iGadget, 228);
    static_cast<destpoi::TParamsPoiSearch*>(menu.LastOpened().iRecord)->iChosenRow = -1;
    menu.CloseCurrent(0);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST(MainMenuOnline, ThePoiScreensDownloadFuelPricesFromTheStandInAndKnowTheNumberRule) {
    TOnlineMenu online;
    ASSERT_TRUE(online.iReady);
    TMenu& menu = online.Menu();
    menu.Open(30);
    ASSERT_TRUE(online.Until([&] { return online.Online().CurrentWeather() != nullptr; }));
    destpoi::IFuelPriceService* service = destpoi::FuelPriceService();
    ASSERT_NE(service, nullptr) << "installed with the menu";
    EXPECT_EQ(service->ServiceStatus(), 4);
    EXPECT_GE(service->ConnectionType(), 0);
    EXPECT_EQ(service->Request(), nullptr);

    const TPoint here(742460, 4373840);
    ASSERT_EQ(service->RequestUpdate(here, 1, 0), destpoi::IFuelPriceService::EStarted);
    EXPECT_EQ(service->RequestUpdate(here, 1, 0), destpoi::IFuelPriceService::EAlreadyRunning);
    ASSERT_NE(service->Request(), nullptr);
    ASSERT_TRUE(online.Until([&] { return service->RequestState() != 0; }));
    int32_t state = 0, error = -1, success = 0;
    service->Result(state, error, success);
    EXPECT_EQ(state, destpoi::IFuelPriceService::EStateDone);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(success, 1);
    CPoiCategories& categories = *menu.Environment().GetPoiCategories();
    CPoiFuelPrices* prices = categories.GetFuelPrices(categories.FindById(online.Online().FuelCategoryId()));
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->RecordCount(), 3);
    EXPECT_EQ(online.Asked("gfld").size() + online.Asked("gfl2").size(), 1u);

    // Outside North America a number is dialled in international form.
    EXPECT_EQ(destpoi::NeedsInternationalNumber(here), 1);
}

TEST(MainMenuOnline, WithoutAPositionTheFuelPricesAreLookedForAroundHome) {
    TMenuOptions options;
    options.iMonaco = true;
    options.iWords = {{KWordPrivacyAnswered, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(30);
    // No home, favourite or recent place either: said, and nothing opens.
    m.Dispatch(43013);
    EXPECT_EQ(menu.TakeFlash(), Text(m, "StrErrPoorGpsLong"));
    EXPECT_EQ(menu.LastOpened().iGadget, -1);

    TLocation home;
    home.iKind = ELocationPosition;
    home.iPoint = TPoint(741900, 4373000);
    home.iTitle.CopyZ("Home");
    *menu.Settings().Location(934) = home;
    menu.Settings()[KWordHomeSet] = 1;
    m.Dispatch(43013);
    EXPECT_EQ(menu.TakeFlash(), Text(m, "StrErrPoorGpsLong"));
    ASSERT_EQ(menu.LastOpened().iGadget, 228);
    auto& fuel = *static_cast<destpoi::TParamsPoiSearch*>(menu.LastOpened().iRecord);
    EXPECT_EQ(test::Bytes(fuel.iReference.iTitle), "Home");
    menu.CloseCurrent(0);
}

// A safety camera reported through the menu on the started navigator: the
// report item is offered once the camera manager keeps cameras (from its
// state files), the vehicle's place and speed come from the GPS fix, and
// the report the camera manager stamped reaches the stand-in as the stored
// camera-report form, with the kind, place, speed in km/h (50 mph typed,
// 80 km/h sent) and no heading for a place of the user's own choosing.
TEST(MainMenuOnline, AReportedSafetyCameraReachesTheStandInAsTheCameraManagerSendsIt) {
    TOnlineMenu online;
    ASSERT_TRUE(online.iReady);
    TMenu& menu = online.Menu();
    CCameraManager* cameras = online.Online().Services()->Cameras();
    ASSERT_NE(cameras, nullptr);
    // The fix stands in Monaco-Ville.
    ASSERT_TRUE(online.Until([&] {
        TCameraCurrent current;
        cameras->Current(current);
        return current.iPoint != TPoint();
    }));
    TCameraCurrent current;
    cameras->Current(current);
    EXPECT_NEAR(current.iPoint.x, 742460, 30);
    EXPECT_NEAR(current.iPoint.y, 4373840, 30);
    EXPECT_EQ(current.iSpeed, 0);

    CMainMenuGadget& m = *menu.Open(39);
    menu.Settings().SetMetricUnits(0);
    menu.Settings()[332] = 1;  // camera warnings on
    const int32_t withoutCameras = m.ItemState(7305105);
    ASSERT_EQ(cameras->Information().AddFixedCamera(1, 742270, 4373490, 50), 0);
    const int32_t withCameras = m.ItemState(7305105);
    EXPECT_NE(withoutCameras, withCameras) << "greyed without kept cameras, offered with one";
    EXPECT_EQ(withCameras, 0);

    m.Dispatch(7305105);
    ASSERT_EQ(menu.LastOpened().iGadget, 130);
    m.iReportType[1] = 1;  // a fixed camera
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 26);
    const TPoint chosen(742380, 4373700);
    m.iCameraBrowse.iResult.SetPosition(chosen, 0, nullptr);
    m.iCameraBrowse.iResult.iTitle.Copy(Tptr("Avenue de la Porte Neuve"));
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 214);
    m.iShowPoint.iCancelled = 0;
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 235);
    m.iCameraSpin.iValue = 50;  // mph
    menu.CloseCurrent();

    // Stamped and queued, then sent and answered.
    ASSERT_TRUE(online.Until([&] { return cameras->SentCount() == 1; }));
    EXPECT_EQ(cameras->QueuedCount(), 0);
    const std::vector<std::string> sent = online.Asked("brc");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(services_test::JsonFlag(sent[0], "signature_ok"));
    EXPECT_EQ(services_test::JsonField(sent[0], "summary"), "sc/brc 1 report(s): 1 at 742380x4373700 80 km/h heading -1");
    EXPECT_NE(sent[0].find("\"title\": \"Avenue de la Porte Neuve\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\"expires\": 0"), std::string::npos) << "a fixed camera does not expire";
}

// What the camera manager does with reports the service does not take: a
// refused message keeps its reports queued and is sent again a minute
// later with the reports made meanwhile behind it; a mobile camera expires
// three hours after its report time.
TEST(MainMenuOnline, TheCameraManagerKeepsRefusedReportsAndSendsThemAgain) {
    TOnlineMenu online;
    ASSERT_TRUE(online.iReady);
    CCameraManager* cameras = online.Online().Services()->Cameras();
    ASSERT_NE(cameras, nullptr);
    online.iStub.Answers(R"([{"m": "brc", "xmsg": {"status": 500, "args": []}}])");
    TCameraReport mobile;
    mobile.iKind = 0;
    mobile.iPoint = TPoint(742270, 4373490);
    mobile.iSpeed = 50;
    mobile.iText.CopyZ("Quai\tAlbert\n1er");
    ASSERT_EQ(cameras->Submit(mobile), 1);
    ASSERT_EQ(cameras->QueuedCount(), 1);
    const TCameraReport& stamped = cameras->Queued(0);
    ASSERT_NE(stamped.iReportTime, 0u);
    EXPECT_EQ(stamped.iExpiryTime, stamped.iReportTime + 10800);
    ASSERT_TRUE(online.Until([&] { return online.Asked("brc").size() == 1 && cameras->SentCount() == 0; }));
    // Refused: still queued; a second report joins it.
    TCameraReport fixed = mobile;
    fixed.iKind = 1;
    fixed.iText.CopyZ("Boulevard Albert 1er");
    ASSERT_EQ(cameras->Submit(fixed), 1);
    ASSERT_TRUE(online.Until([&] { return cameras->SentCount() == 2; }));
    EXPECT_EQ(cameras->QueuedCount(), 0);
    const std::vector<std::string> sent = online.Asked("brc");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(services_test::JsonField(sent[1], "summary"),
              "sc/brc 2 report(s): 0 at 742270x4373490 50 km/h heading -1; 1 at 742270x4373490 50 km/h heading -1");
    EXPECT_NE(sent[1].find("\"title\": \"Quai Albert 1er\""), std::string::npos) << "tabs and line breaks kept out";
}

}  // namespace main_menu_online_test
