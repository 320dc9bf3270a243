#include "tests/screens/mainmenu/MainMenuTestSupport.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/FlashMessages.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/stream/SerialStream.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "screens/destination/DestinationScreens.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/traffic/paneltraffic/PanelsTrafficInfoGadget.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/info/InfoScreens.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "screens/mappoint/MapShowPointGadget.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/traffic/TrafficScreens.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "screens/voices/VoiceScreens.h"
#include "tasks/TaskScreens.h"
#include "app/environment/EnvironmentTraffic.h"
#include "ui/factory/GadgetFactory.h"

namespace menutest {

std::vector<TOpened> gOpened;

namespace {

// The registration lambda in TMenu's constructor captures nothing, so it finds the screen numbers
// to leave alone here.
std::set<int32_t> gRealScreens;

CGadget* NewStandIn(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment); }

}  // namespace

// The resume code comes from the top entry of the controller's stack, or is 0 when the stack is
// empty. After the clear route command the log gains gadget 24 with code 700031. The record is
// kept as a bare pointer, so a test sees the opener's live record and not a snapshot.
void CStandIn::Start(void* aParameters) {
    CGadgetController* controller = Controller();
    const int32_t depth = controller ? controller->StackDepth() : 0;
    const int32_t code = depth > 0 ? controller->StackEntry(depth - 1).iResultCode : 0;
    gOpened.push_back({controller ? controller->CurrentGadgetId() : -1, aParameters, code});
}

// ---- the services --------------------------------------------------------------------------------------------

TServices::TServices(CGameEnvironment& aEnvironment) : iReal(NewEnvironmentMenuServices(aEnvironment)) {}

TServices::~TServices() { delete iReal; }

// The question is logged even for a command the test did not list; in that case aState is left
// untouched.
int32_t TServices::TrafficItemState(int32_t aCommand, int32_t& aState) {
    iTrafficAsked.push_back(aCommand);
    auto it = iTraffic.find(aCommand);
    if (it == iTraffic.end()) return 0;
    aState = it->second.iState;
    return 1;
}

int32_t TServices::TrafficItemFace(int32_t aCommand, int32_t aFace[4]) {
    auto it = iTraffic.find(aCommand);
    if (it == iTraffic.end()) return 0;
    for (int32_t i = 0; i < 4; ++i) aFace[i] = it->second.iFace[i];
    return 1;
}

// An application registered with an empty message still counts as found and returns 1; only an
// unregistered command returns 0, with aOut unchanged.
int32_t TServices::AddOnApplication(int32_t aCommand, TMenuAddOnApplication& aOut) {
    auto it = iAddOns.find(aCommand);
    if (it == iAddOns.end()) return 0;
    aOut.iName.CopyZ(it->second.first.c_str());
    aOut.iMessage.CopyZ(it->second.second.c_str());
    return 1;
}

void TServices::SendAddOnMessage(const TMenuAddOnApplication& aApplication) {
    Tbuf<256> text(aApplication.iMessage);
    iSent.push_back(std::string(text.PtrZ()));
}

// ---- the menu --------------------------------------------------------------------------------------------------

void AddApplicationScreenClasses() {
    AddDrivingViewScreenClasses();
    AddRouteStatusScreenClasses();
    AddPanelsTrafficScreenClasses();
    AddTrafficScreenClasses();
    AddMainMenuScreenClasses();
    AddMapBrowseScreenClasses();
    AddMapShowPointScreenClasses();
    AddHtmlScreenClasses();
    AddDestinationScreenClasses();
    AddVoiceScreenClasses();
    AddPreferenceScreenClasses();
    AddInformationScreenClasses();
    AddTaskScreenClasses();
    SetTrafficManagerHook(&InstallTrafficScreens);
}

TMenu::TMenu(const TMenuOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight, aOptions.iModel) {
    // Every test of the program sees the application's own factory.
    AddApplicationScreenClasses();
    gOpened.clear();
    gRealScreens = aOptions.iReal;
    if (aOptions.iStandIns) {
        uitest::gExtraScreens = [](CGadgetController& aController) {
            const TGadgetRow* rows = GadgetRows();
            for (int32_t i = 0; i < KGadgetRowCount; ++i) {
                const int32_t n = rows[i].iNumber;
                // The menu itself, the root and the test screens stay theirs.
                if (n == 0 || n == 9 || n == CMainMenuGadget::KGadgetNumber || (n >= 300 && n <= 305)) continue;
                if (gRealScreens.count(n)) continue;
                aController.RegisterGadgetClass(n, &NewStandIn, rows[i].iName);
            }
        };
    }
    const std::string folder = iUi.iBridge.iFolder.Os();
    if (aOptions.iMonaco) {
        std::filesystem::create_directories(folder + "/maps/Monaco");
        // Without overwrite_existing the copy would fail on a file that is already in the folder.
        std::filesystem::copy(NAV_DEMO_MAP_DIR, folder + "/maps/Monaco",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    // Runs after the Monaco files are copied, so the callback can also change or remove those.
    if (aOptions.iBeforeStart) aOptions.iBeforeStart(folder);
    iStarted = iUi.Start();
    // After a failed start iServices stays null and no option below is applied, so a test must
    // check Started() before it calls Open.
    if (!iStarted) return;
    CGameEnvironment& environment = iUi.Environment();
    for (const auto& f : aOptions.iFeatures) environment.Features().SetFeature(f.first, f.second);
    for (const auto& w : aOptions.iWords) Settings()[w.first] = w.second;
    if (aOptions.iMonaco) {
        // The file system calls take the Os form of the path, while LoadMap is given the Sys form
        // with a closing backslash.
        const std::string map = iUi.iBridge.iFolder.Sys("maps/Monaco") + "\\";
        iStarted = environment.LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
    }
    if (aOptions.iChinaMap) {
        mapwriter::TFixtureOptions fixture;
        // Coordinates are degrees times 100000, longitude as X and latitude as Y.
        fixture.iOriginX = 11639000;  // 116.39 E, 39.90 N
        fixture.iOriginY = 3990000;
        fixture.iCountry = "CHN";
        mapwriter::TFixtureMap drawn;
        std::string error;
        const std::string folder = iUi.iBridge.iFolder.Os("maps/Beijing");
        std::filesystem::create_directories(folder);
        // The drawing runs from a right to b and then down to c, with b, the bar and c in the same
        // column. The second text makes a, b and c one named road and x a city that no line
        // touches.
        iStarted = mapwriter::CompileFixtureMap("a---b   x\n    |\n    c\n", "abc primary name=Chang'an Avenue\n"
                                                "x place=city name=Beijing\n", folder, drawn, error, fixture);
        const std::string map = iUi.iBridge.iFolder.Sys("maps/Beijing") + "\\";
        iStarted = iStarted && environment.LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
    }
    // A map load reads the device's features again: the test's are set after it too.
    for (const auto& f : aOptions.iFeatures) environment.Features().SetFeature(f.first, f.second);
    iServices = new TServices(environment);
}

TMenu::~TMenu() {
    // The menu asks the stand-in services until it is gone.
    if (iStarted) {
        // The menu does not exist if Open was never called. When it does, it outlives this body,
        // because iUi is a member and is destroyed afterwards; the pointer must be cleared before
        // iServices is deleted.
        if (CGadget* menu = Controller().GetGadget(CMainMenuGadget::KGadgetNumber))
            static_cast<CMainMenuGadget*>(menu)->SetServices(nullptr);
    }
    delete iServices;
}

CGameSettings& TMenu::Settings() { return *iUi.Environment().GetSettings(); }

CMainMenuGadget* TMenu::Open(int32_t aPage, int32_t aCode) {
    // The controller receives the address of this record, which is why it is a member and not a
    // local of Open.
    iRecord.iPage = aPage;
    // Made first so that the stand-in services answer from the start.
    CGadgetController& controller = Controller();
    if (!controller.GetGadget(CMainMenuGadget::KGadgetNumber)) controller.CreateGadget(CMainMenuGadget::KGadgetNumber);
    Menu().SetServices(iServices);
    controller.PushGadget(CMainMenuGadget::KGadgetNumber, &iRecord, aCode, 0);
    iUi.Frames(2);
    return &Menu();
}

CMainMenuGadget& TMenu::Menu() {
    // The result is dereferenced unchecked, so the menu gadget must already have been created, as
    // Open does.
    return *static_cast<CMainMenuGadget*>(Controller().GetGadget(CMainMenuGadget::KGadgetNumber));
}

TOpened TMenu::LastOpened() const { return gOpened.empty() ? TOpened{-1, nullptr, 0} : gOpened.back(); }

void TMenu::CloseCurrent(int32_t aResult) {
    if (CGadget* screen = Controller().CurrentGadget()) screen->CloseWithResult(aResult);
}

std::string TMenu::TakeFlash() {
    TFlashMessage& flash = iUi.Environment().FlashMessage();
    // The text is copied out first because flash refers to the environment's own message, which is
    // cleared below. Tests also call this just to drop an older message before the step they
    // check.
    Tbuf<256> text(flash.iText);
    std::string result(text.PtrZ());
    iUi.Environment().ClearFlashMessage();
    return result;
}

bool TMenu::PlanRoute() {
    CGameEnvironment& environment = iUi.Environment();
    CPlanningHandler* handler = environment.GetPlanningHandler();
    if (!handler || !environment.GetMapData()) return false;
    TRoutePlace from, to;
    // In degrees this start is 7.416 E, 43.73 N. PlaceOnNearestRoad reports success as 0, whereas
    // PlanRoute below reports it as 1.
    if (PlaceOnNearestRoad(*environment.GetMapData(), TPoint(741600, 4373000), 500, from) != 0) return false;
    if (PlaceOnNearestRoad(*environment.GetMapData(), TPoint(743400, 4374500), 500, to) != 0) return false;
    if (handler->PlanRoute(from, to, 0, 0, 1) != 1) return false;
    CRouteBuilder* builder = environment.GetRouteBuilder();
    // The route is built over many frames, and it is finished only when the builder is inactive
    // and back at step 0. The cap of 2000 rounds, each moving the clock 50 ms, ends the wait after
    // 100 seconds of test time; the return value then depends on whether a route with instructions
    // exists.
    for (int32_t k = 0; k < 2000 && builder && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
        iUi.Frames(1);
        iUi.Advance(50);
    }
    return environment.HasRouteWithInstructions();
}

std::string TMenu::Commands() {
    std::ostringstream out;
    CMainMenuGadget& menu = Menu();
    // The blank goes before every item but the first, so commands 19540 and 19703 give "19540
    // 19703" and an empty page gives "".
    for (int32_t i = 0; i < menu.ItemCount(); ++i) out << (i ? " " : "") << menu.Item(i).iCommand;
    return out.str();
}

std::string Text(CMainMenuGadget& aMenu, const char* aName) { return aMenu.GetText(StringNumberOfName(aName)); }

// The word is preset to -12345 so that a missing file, or a load that never sets the word, shows
// up as that value and not as a plausible setting. In the clock test word 804 reads 1 until the
// save deadline has passed, then 0.
int32_t SavedWord(const std::string& aFolder, int32_t aWord) {
    test::TFakeSettingsHost host(aFolder);
    auto settings = std::make_unique<CGameSettings>(host);
    (*settings)[aWord] = -12345;
    std::unique_ptr<CSerialStream> stream(new CSerialStream);
    const std::string path = aFolder + "/newsettings.dat";
    if (stream->Open(false, Tptr(path.c_str())) != 0) return -12345;
    settings->LoadOrSaveGlobal(*stream);
    stream->Close();
    return (*settings)[aWord];
}

}  // namespace menutest
