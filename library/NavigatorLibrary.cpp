// The shared library's exported entry point. Referencing the bridge here
// makes the linker take it, and with it the whole application core, from
// the static libraries into libnavigator.so.
#include "app/Bridge.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/traffic/paneltraffic/PanelsTrafficInfoGadget.h"
#include "screens/destination/DestinationScreens.h"
#include "screens/destination/places/ItineraryScreens.h"
#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/focus/FocusScreens.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "screens/mappoint/MapShowPointGadget.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/about/AboutScreens.h"
#include "screens/music/MusicScreens.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "screens/phone/menu/MenuPhones.h"
#include "screens/phone/data/PhoneDataScreens.h"
#include "screens/phone/call/ContactLists.h"
#include "screens/voices/VoiceScreens.h"
#include "screens/info/InfoScreens.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/traffic/TrafficScreens.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTraffic.h"
#include "app/environment/EnvironmentLinks.h"
#include "reflection/services/component/ReflectionComponent.h"
#include "sdk/commands/AddOnApplications.h"
#include "sdk/commands/MicroBrowserSdk.h"
#include "sdk/commands/SdkIdler.h"
#include "sdk/testscripts/TestScriptEngine.h"
#include "screens/preferences/StartScreen.h"
#include "tasks/TaskScreens.h"
#include "ui/factory/GadgetFactory.h"

namespace {

void DeleteMicroBrowserController(CMicroBrowserSDKController* aController) { delete aController; }

// The route summary that shows the planning of an itinerary leg.
TParamsStatusGadget gLegSummary;

int32_t OpenLegSummary(CAnyGadget& aOpener, int32_t, int32_t, int32_t aCode) {
    gLegSummary.Reset();
    gLegSummary.iKind = 1;
    return destination::OpenScreen(aOpener, 1, &gLegSummary, aCode);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) NavigatorBridgeInterface* GetNavigatorBridgeInterface() {
    AddDrivingViewScreenClasses();
    AddRouteStatusScreenClasses();
    AddPanelsTrafficScreenClasses();
    AddTrafficScreenClasses();
    AddMainMenuScreenClasses();
    AddMapBrowseScreenClasses();
    AddMapShowPointScreenClasses();
    AddHtmlScreenClasses();
    AddAboutScreenClasses();
    AddDestinationScreenClasses();
    AddVoiceScreenClasses();
    AddMusicScreenClasses();
    AddBluetoothScreenClasses();
    AddPhoneMenuScreenClasses();
    AddPhoneCallScreenClasses();
    AddPreferenceScreenClasses();
    AddInformationScreenClasses();
    AddTaskScreenClasses();
    AddPhoneDataScreenClasses();
    focus_screens::AddFocusScreenClasses();
    SetRouteSummaryOpener(&OpenLegSummary);
    // The screens read the environment's traffic manager through their adapters.
    SetTrafficManagerHook(&InstallTrafficScreens);
    // The driving view and the panels read the warner and the online services.
    InstallDrivingViewServices();
    InstallPanelStatusServices();
    SetGadgetControllerFactory(&NewGameGadgetController);
    // The external command interface: the message files and the host's
    // commands, and the local runner of the test scripts' commands.
    SetCommandIdlerFactory(&NewSdkIdler);
    SetAddOnListFactory(&NewAddOnApplicationList);
    SetReflectionComponentFactory(&reflection::NewReflectionComponent);
    SetMicroBrowserControllerFactory(&NewMicroBrowserController, &DeleteMicroBrowserController);
    // The start screen's test runs ("master.script" beside "autostart.txt").
    SetTestScriptFactory(&NewTestScriptEngine);
    return NewNavigatorBridge();
}
