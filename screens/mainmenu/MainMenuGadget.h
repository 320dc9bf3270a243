// CMainMenuGadget (gadget 29): the main menu and every preference and
// services menu. An icon menu of numbered pages: the page builder fills the
// shown page from the menu lists (pages 10 to 17 main, 20 to 28 preference,
// 38 and 30 services, 45 to 47 map corrections) or from its fixed pages,
// each item with its face; the screen adds the start with its safety-lock
// pages, the per-frame update (live titles, tips, the route watch), the
// title bar of the safety-camera page, the keys and close handling of its
// sub-menus, and the records it keeps for the screens it opens.
//
// Who opens the menu hands it a TParamsMenuGadget that it owns while the
// menu is open: word 0 the page (10 the main menu), word 10 the context,
// word 11 the open mode. The driving view opens it with page 10 and its
// result code (329000), e.g.
//     iMenuParams.Reset(); iMenuParams.iPage = 10;
//     OpenGadget(29, &iMenuParams, 329000);
// Opened without a record, the menu shows the main menu.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "screens/destination/places/InstructionBrowserRecord.h"
#include "screens/destination/places/ItineraryRecords.h"
#include "screens/destination/places/PlaceListRecords.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mainmenu/MainMenuPeripherals.h"
#include "screens/mainmenu/MainMenuRecords.h"
#include "screens/voices/SoundBrowserRecord.h"
#include "screens/voices/VoiceChooserRecord.h"
#include "screens/destination/places/BrowseFilesRecord.h"
#include "screens/html/ImageBrowserRecord.h"
#include "screens/html/documents/DocBrowserRecord.h"
#include "screens/drivingview/records/StatusParams.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

#include "screens/mainmenu/MainMenuFlows.h"
#include "screens/mainmenu/MainMenuServices.h"

class CMenuFactory;
class CMenuList;
class CMenuCameraClient;
class CMenuWeatherClient;
class MAddOnApplicationList;

// The families of commands the dispatcher hands on to their own flows (the
// single steps, pages and tutorial pages it runs itself).
enum TMenuCommandFamily : int32_t {
    EMenuFamilyNone,         // not a command: nothing happens
    EMenuFamilyOwn,          // a single step, page or tutorial page of the dispatcher
    EMenuFamilyNavigation,   // navigation, routes and planning preferences
    EMenuFamilyPlaces,       // places, points of interest, fuel prices, map corrections
    EMenuFamilySettings,     // voice, language, owner data, reset, pictures, advanced menus
    EMenuFamilyPhone,        // phone, Bluetooth, file exchange, friends
    EMenuFamilyCameras,      // safety cameras and safety warnings
    EMenuFamilyOnline,       // online services, traffic, weather, trip reporting, music
    EMenuFamilyAddOn,        // entries of add-on applications: run by the item activation
    EMenuFamilyPage          // page numbers and the link placeholders of the lists
};
TMenuCommandFamily MenuCommandFamily(int32_t aCommand);
// Every number of the command table, in the table's order.
void MenuCommandNumbers(std::vector<int32_t>& aOut);

// Catches the answers of the menu's questions: 0 clears the word, any
// other value is added to it.
class CMainMenuQueryGadgetEventHandler : public IQueryGadgetEventHandler {
public:
    int32_t OnQueryCommand(int32_t aCode) override { return aCode; }
    void OnQueryEvent(int32_t aValue) override {
        if (aValue == 0) iAnswer = 0;
        else iAnswer |= aValue;
    }
    int32_t Answer() const { return iAnswer; }

private:
    int32_t iAnswer = 0;
};

class CMainMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 29;
    // Page numbers the screen names itself.
    enum : int32_t {
        KFirstMainPage = 10, KLockedMainPage = 18, KLockedAlternativesPage = 19, KFirstPrefPage = 20,
        KServicesPage = 38, KSecondServicesPage = 30, KFirstCorrectionPage = 45, KCameraPage = 39,
        KDirectCommandPage = 98, KStatusPage = 710000, KServicesMenuPage = 44030
    };

    explicit CMainMenuGadget(CGameEnvironment* aEnvironment);
    ~CMainMenuGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    // The controller's child result: OnChildClosed.
    void ChildResult(int32_t aCode) override { OnChildClosed(aCode); }
    void Close() override;
    void DrawTitleBar(const TRect& aRect) override;
    void BuildPage() override { BuildPages(); }
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    // Runs a command (MainMenuDispatch.cpp): acts at once, or opens the
    // command's screen with one of the menu's records and a resume code.
    virtual int32_t Dispatch(int32_t aCommand);
    // A command of the command table without a step: reported on the
    // standard error stream and counted.
    int32_t NoStep(int32_t aCommand);
    int32_t NoStepCount() const { return iNoStepCount; }
    int32_t LastNoStep() const { return iLastNoStep; }
    // The privacy gate, then the command's online step.
    virtual void StartOnlineCommand(int32_t aCommand);
    // What follows when a screen a command opened closes (MainMenuResume.cpp).
    int32_t OnChildClosed(int32_t aCode);
    // Opens the map-correction task flow in a mode.
    void OpenMapCorrections(int32_t aMode);
    // The command of an item identifier of an add-on menu definition; -1
    // for an identifier it does not know.
    int32_t MapMenuFileId(int32_t aId);
    // The parts around the menu, as the menu asks them (not owned; null:
    // the environment's).
    void SetServices(MMainMenuServices* aServices) { iServicesOverride = aServices; }
    // The weather client the weather commands ask (not owned; null: the
    // online services' own).
    void SetWeather(MMenuWeather* aWeather) { iFlows.iWeather = aWeather; }
    // The client asked: the one set, else the online services' when the
    // device has one; null none.
    MMenuWeather* Weather();
    MMainMenuServices& Services();

    // ---- the page builder (MainMenuPages.cpp)
    void BuildPages();
    // Appends the item of a command with its face (MainMenuItems.cpp);
    // nothing for -1 and for commands without a face.
    void AddMenuItem(int32_t aCommand);
    void AddSixItems(const int32_t aCommands[6]);

    // ---- what the screen keeps
    int32_t QueryAnswer() const;
    void OfferNavigateTips();
    void AttachProgress();
    // The shared operations of the commands.
    int32_t RequireRoute();
    int32_t PrivacyGate(int32_t aResumeCode);
    int32_t CanUseWendil();
    int32_t ReturnFromCorrection();
    // After an error report: back to the correction list (1 when something was done).
    int32_t ReturnToCorrections();
    // The friends' message texts need the phone or message-box features.
    int32_t HasMessageTexts();
    // The file choosers of the file exchange (43001 to 43010) and their returns.
    int32_t ChooseFileToSend(int32_t aCommand);
    int32_t ResumeFileToSend(int32_t aCode);
    TParamsLocationSelector iFriendPlace;     // the place sent to a friend
    TParamsLocationSelector iCallPlace;       // the place whose phone number is called
    TParamsVoiceChooser iSendVoice;           // the voice sent
    TParamsBrowseFiles iSendBrowse;           // the scheme or itinerary sent
    destpoi::TParamsBrowsePoi iSendCategories;  // the category whose file is sent
    int32_t iFileChooser = 0;
    // The camera commands' parts (MainMenuPeripherals.cpp): the camera
    // update's online step, the warner's camera warnings and display.
    int32_t CameraUpdateStep(int32_t aCommand);
    void SetCameraWarnings(int32_t aOn);
    void SetCameraDisplay(int32_t aValue);
    // The safety-warning chain (MainMenuSafety.cpp).
    int32_t DispatchSafetyChain(int32_t aCommand);
    int32_t ResumeSafetyChain(int32_t aCode);
    void ContinueSafetyChain(int32_t aStep);
    void OpenWarningSound(int32_t aSoundWord, const char* aTitle, int32_t aCode);
    void StoreWarningSound(int32_t aSoundWord);
    // A category's warning on (with its distance, the sound, and the sound's
    // file when the text is a path) or off; the warner follows.
    void SetPoiWarning(int32_t aCategoryId, int32_t aOn, int32_t aSound, const Tdes& aSoundText);
    // The schematic (map switched off) mode: 19543, its end and its speed (19504).
    int32_t SchematicCommand();
    int32_t SchematicEnd();
    void AskSchematicSpeed();
    int32_t SchematicSpeedEntered();
    TParamsSoundBrowser iWarningSound;  // the warning sound the chain chooses
    void OpenMapErrorReport(int32_t aKind);

    int32_t LockedStart() const { return iLockedStart; }
    int32_t Page22Count() const { return iPage22Count; }
    int32_t ShortcutPageFlag() const { return iShortcutPageFlag; }
    int32_t CorrectionKind() const { return iCorrectionKind; }
    void SetCorrectionKind(int32_t aKind) { iCorrectionKind = aKind; }
    int32_t MapBrowseReturn() const { return iMapBrowseReturn; }
    void SetMapBrowseReturn(int32_t aCommand) { iMapBrowseReturn = aCommand; }
    int32_t CameraSideFlag() const { return iCameraSideFlag; }
    int32_t RoadBlockLength() const { return iRoadBlockLength; }
    int32_t NightSchemeFlag() const { return iNightSchemeFlag; }
    int32_t ColourSchemeSet() const { return iColourSchemeSet; }
    TParamsMenuGadget& StartRecord() { return *iStartRecord; }
    // Words of the start record the commands read: the menu closes when the
    // flow it was opened for ends (word 3, which a replayed selection sets:
    // a menu opened for one action goes with it); no tutorial pages (word 4).
    int32_t CloseWhenDone() const { return iStartRecord && iStartRecord->iReplayed; }
    int32_t NoTutorial() const { return iStartRecord && iStartRecord->iWord4; }
    // Opened for one service straight from outside the menu (word 5).
    int32_t DirectEntry() const { return iStartRecord && iStartRecord->iWord5; }
    // The page frame as the builder set it, and the caption as shown.
    int32_t BackTarget() const { return iBackTarget; }
    int32_t PreviousPage() const { return iPreviousPage; }
    int32_t NextPage() const { return iNextPage; }
    const char* CaptionText();

    // The records handed to the screens the commands open.
    TParamsQueryGadget iQuery;
    destpoi::TParamsPoiMenu iPoiMenu;           // Manage POI
    destpoi::TParamsBrowsePoi iPoiCategories;   // the categories shown on the map
    destpoi::TParamsPoiSearch iFuelSearch;      // the fuel-price menu's search and the station chosen
    int32_t iFuelSearchDirect = 0;              // the menu was opened for the fuel prices only
    int32_t iFuelSearchOnline = 0;              // the fuel menu may fetch prices online
    TLocation iFuelStation;                     // the station driven to or via
    TParamsQueryGadget iSecondQuery;
    TParamsPlanRoute iPlanRoute;
    TParamsMapShowPoint iShowPoint;
    TParamsMapShowPoint iCorrectionLocation;
    TParamsMapErrorReport iMapErrorReport;
    TParamsMapCorrectionTask iCorrectionTask;
    TParamsStatusGadget iStatus;  // the route status screen's record
    TParamsBTSendFile iSendFile;
    TParamsBTReceiveFile iReceiveFile;
    TParamsTrafficMenu iTrafficMenu;
    TParamsMusicMenu iMusicMenu;
    int32_t iIpodConnection = 0;  // the iPod connection screen's word: non-zero when abandoned
    TParamsMenuGadget iPhoneMenu;
    TParamsMenuGadget iHelpMenu;
    TParamsMenuGadget iTripMenu;
    TMenuSmallRecords iSmall;
    TParamsChoiceGadget iChoice;
    TParamsGenericInputGadget iInput;
    TParamsGenericInputGadget iSecondInput;
    // The navigate-to selector's record (command 700004).
    TParamsLocationSelector iNavigateTo;
    TParamsDocBrowser iDocument;  // the document browser's record
    TParamsImgBrowser iImageBrowser;  // the image browser's record
    Tbuf<512> iImageLibraryFolder;    // where the image library was left
    CSprite* iQueryPicture = nullptr;  // the picture the start-up question shows (owned)
    TParamsFrequentDestinations iFrequentStart;  // the frequent destinations offered at start
    TParamsBrowseItinerary iItineraryBrowse;
    // The places' records (MainMenuPlaces.cpp): the favourites list, the
    // favourite to maintain, the selector and the adder of a new favourite,
    // the instruction browser.
    TParamsBrowseFavs iFavourites;
    int32_t iFavouriteShown = 0;
    int32_t iMaintainedFavourite = 0;
    TParamsLocationSelector iAddFavourite;
    TParamsFavAdder iFavAdder;
    Tbuf<64> iSearchText;
    TParamsInstructionBrowser iInstructions;
    // What the multi-step flows keep between their steps.
    TMainMenuFlows iFlows;
    // The phone, friends and camera parts (not owned; null: the device has none).
    void SetCameraManager(MMenuCameraManager* aCameras) { iCameras = aCameras; }
    void SetBuddyManager(MMenuBuddyManager* aBuddies) { iBuddies = aBuddies; }
    MMenuCameraManager* iCameras = nullptr;
    MMenuBuddyManager* iBuddies = nullptr;
    // The camera part set on the menu, else the online services' camera
    // manager (null when the unit runs none).
    MMenuCameraManager* Cameras();
    // The camera report's records: the report, the map browser's, the
    // report-type screen's {mode, chosen index}, the speed spinner's
    // {title, value, maximum, minimum, step}, and whether the camera service
    // answered for this place.
    TMenuCameraReport iCameraReport;
    TParamsMapBrowseGadget iCameraBrowse;
    int32_t iReportType[2] = {1, -1};
    TParamsSpinControl iCameraSpin;  // the camera's speed
    int32_t iCameraServiceKnown = 1;
    // The friends flow: the chosen friend (-1 none), the position sent and the message.
    TParamsBrowseBuddies iFriendList;
    int32_t iFriendListCommand = 0;
    int32_t iLegalNotice[2] = {1, -1};
    TLocation iFriendPosition;
    int32_t iFriendPositionCancelled = 0;
    Tbuf<512> iFriendMessage;

protected:
    CMenuFactory* Factory();
    CMenuList* MainList();
    CMenuList* PrefList();
    // The page builder's parts.
    void BuildMainPage();
    void BuildSimpleMainPage();
    void BuildPrefPage();
    void BuildServicesPage();
    void BuildCorrectionPage();
    // The pages of an add-on menu file (71 to 90); aTree is the block whose
    // first page replaced page 10 or 20, else -1.
    void BuildAddOnPage(MAddOnApplicationList& aAddOns, int32_t aTree);
    int32_t BuildFixedPage();  // 0 for a number without a page
    // The frame of a safety-lock page: 1 for the reduced page of models 9 and 20.
    int32_t BeginLockedPage(int32_t aCaption);
    void BuildLockedMainPage();
    void BuildLockedAlternativesPage();
    void SetCaption(int32_t aText, int32_t aPart, int32_t aPages);  // aPart 0: the text alone
    void SetPositionTitle(int32_t aKind);  // the title kinds 24000 to 24004
    void SetPageTitle(int32_t aTitleText, int32_t aButtonText);
    void AddItems(std::initializer_list<int32_t> aCommands);
    void DescribePage();  // the debug description of a built page
    int32_t DeviceModel() const;
    int32_t IsMetric() const;
    int32_t IsRouteReady() const;
    int32_t IsRoutePresent() const;
    // Steps of the dispatcher.
    void OpenWithSave(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode, int32_t aMinutes);
    void OpenTutorial(int32_t aPage, int32_t aCode);
    void SaveWithin(int32_t aMinutes);
    void KeepFocusAndRelayout();
    int32_t DispatchOwn(int32_t aCommand);
    int32_t ResumeOwn(int32_t aCode);
    int32_t ResumeToggle(int32_t aCode);
    // The commands of the family flows (their own parts of the dispatcher).
    int32_t DispatchFamily(TMenuCommandFamily aFamily, int32_t aCommand);
    // Navigate to (MainMenuNavigateTo.cpp): the selector opened with the
    // menu's record, and what follows its return.
    void OpenNavigateTo();
    void ReturnFromNavigateTo();
    // Opens the route-planning task for a plan command of the menu (777771
    // the place chosen in navigate-to, home, the last destination, the
    // alternative and the recalculated route).
    void PlanFromMenu(int32_t aCommand);
    static constexpr int32_t KPlanToChosenPlace = 777771;
    // The other route commands (MainMenuNavigateTo.cpp): prepare a route,
    // its preview, travel via, the route type question, the online search
    // and the frequent destination's plan.
    int32_t DispatchRoutes(int32_t aCommand);
    // The map browser's traffic: asked for, and shown as the traffic switch says.
    void ShowTrafficOnBrowser();
    int32_t ResumeRoutes(int32_t aCode);
    int32_t ResumeFamily(TMenuCommandFamily aFamily, int32_t aCode);
    // The voice commands of the settings family (MainMenuVoice.cpp): the
    // voice chooser opened, and what follows its return.
    int32_t DispatchVoice(int32_t aCommand);
    int32_t ResumeVoice(int32_t aCode);
    // The favourites' commands and the instruction browser (MainMenuPlaces.cpp).
    int32_t DispatchPlaces(int32_t aCommand);
    int32_t ResumePlaces(int32_t aCode);
    int32_t FuelSearchCategory();
    // The picture commands (MainMenuPictures.cpp): the image library, the
    // vehicle symbol, the start-up and shut-down pictures.
    int32_t DispatchPictures(int32_t aCommand);
    int32_t ResumePictures(int32_t aCode);
    void OpenImageBrowser(int32_t aTitle, int32_t aCode);
    void ReleaseQueryPicture();
    // The voice switched off or on again (command 44000).
    void SwitchVoice();
    // The settings flows (MainMenuSettings.cpp): the language, the owner's
    // address and PIN, the factory reset, the advanced menus and help.
    int32_t DispatchSettings(int32_t aCommand);
    int32_t ResumeSettings(int32_t aCode);
    void FactoryReset(int32_t aTransportMode);
    void AskQuery(int32_t aFlags, int32_t aMessage, int32_t aTitle, int32_t aCode);
    void AskNumber(int32_t aTitle, int32_t aMinimum, int32_t aMaximum, int32_t aCode);
    void SavePinNow();
    void SaveNow();  // the settings written at once
    // The flows of navigate-to's checks, the trip-reporting set-up and the
    // map switch (MainMenuFlows.cpp): 1 when the command or code was theirs.
    int32_t DispatchFlows(int32_t aCommand);
    int32_t ResumeFlows(int32_t aCode);
    void LoadTripSetup(int32_t aCode);
    void TollStep();
    void PlanningLastStep();
    int32_t OneOfModels(std::initializer_list<int32_t> aModels) const;
    // The online service, traffic, product and music commands
    // (MainMenuOnline.cpp); OnlineStep is a service's step after the
    // privacy gate.
    int32_t DispatchOnline(int32_t aCommand);
    int32_t ResumeOnline(int32_t aCode);
    int32_t OnlineStep(int32_t aCommand);
    // Home, the warnings of the points of interest and the ways into the
    // map-correction and error-report tasks (MainMenuCorrections.cpp).
    int32_t DispatchCorrections(int32_t aCommand);
    int32_t ResumeCorrections(int32_t aCode);
    void OpenErrorReport(int32_t aKind);
    // Navigate-to's first step: 1 when it asked something else first.
    int32_t NavigateToShortcut();
    // The phone, file exchange and friends commands and the safety-camera
    // report (MainMenuPeripherals.cpp).
    int32_t DispatchPhone(int32_t aCommand);
    int32_t ResumePhone(int32_t aCode);
    int32_t CanPlaceCalls();
    int32_t DispatchCameras(int32_t aCommand);
    int32_t ResumeCameras(int32_t aCode);
    // Flight mode or Bluetooth off: the message shown, 1.
    int32_t BluetoothGate(int32_t aFeatureText);
    int32_t OpenFriendsList(int32_t aCommand, int32_t aTitle);
    // The phone menu (gadget 95) on a page with a variant.
    int32_t OpenPhoneMenu(int32_t aPage, int32_t aVariant, int32_t aCode);
    // The place of the position message the phone menu last showed, while
    // the run holds the phone menu (null otherwise).
    const TLocation* PhoneMenuPlace() const;
    // What the phone menu answered when it closed: the place outcomes act
    // on its message's place.
    void PhoneMenuAnswered();
    int32_t DispatchFriends(int32_t aCommand);
    int32_t ResumeFriends(int32_t aCode);
    void ChosenFriendName(Tdes& aOut);
    void SendFriendMessage();
    void CurrentCamera(TCurrentCamera& aOut);
    // The common ends of the flows.
    void CloseMenu() { Close(); }
    void SimpleMenuEnd();
    void CloseUnlessSimpleMenu();
    void StartScreenEnd();
    // The toggles' own steps (MainMenuToggles.cpp).
    void ClearRoute();
    void ExitApplication();
    void SwitchNightColours();
    void RotateScreen();
    void ResetTipsClock();
    void ClearPrivacyDate();
    int32_t IsPlanning() const;
    // The item-state rules' conditions.
    int32_t UploadOff() const;
    int32_t GreyedUnless(int32_t aCondition) const { return aCondition ? 0 : KItemDisabled; }

    TParamsMenuGadget* iStartRecord = nullptr;  // the opener's, not owned
    TParamsMenuGadget iOwnRecord;               // when opened without one
    int32_t iLockedStart = 0;
    // The start page was opened with its start-position item to be chosen at
    // once (the desktop host's main menu): until the first frame.
    int32_t iStartPageReplay = 0;
    int64_t iStartTime = 0;
    int32_t iRoutePresentSeen = 0;
    int32_t iRouteReadySeen = 0;
    int64_t iNextLiveRefresh = 0;
    int32_t iNavigateCount = 0;
    int32_t iTrafficTipCount = 0;
    int32_t iCameraTipCount = 0;
    int32_t iPage22Count = 0;
    int32_t iSelectorCount = 0;
    int32_t iSelectorFlag = 1;
    int32_t iRoadBlockLength = 0;
    int32_t iCorrectionKind = -1;
    int32_t iMapBrowseReturn = 0;
    // The record of "Browse map": with traffic the browser shows it as the
    // traffic display switch says.
    TParamsMapBrowseGadget iBrowseRecord;
    int32_t iProgressAttached = 0;
    CMainMenuQueryGadgetEventHandler* iQueryHandler = nullptr;
    int32_t iCameraSideFlag = 0;
    int32_t iShortcutPageFlag = 1;
    Tbuf<64> iAddOnLabels[6];  // the literal labels of an add-on page's items
    int32_t iFlowWord = 0;
    int32_t iNightSchemeFlag = 0;
    int64_t iPlanningStart = 0;      // when the plan-route page was asked for (ms)
    int32_t iColourSchemeSet = 30;   // the scheme set handed to the colour-scheme chooser
    int32_t iOneValue = 1;           // the value handed to the lock and lane-warning setters
    int32_t iNoStepCount = 0;
    int32_t iLastNoStep = 0;
    MMainMenuServices* iServices = nullptr;          // owned, made on first use
    MMainMenuServices* iServicesOverride = nullptr;  // not owned
    CMenuWeatherClient* iOwnWeather = nullptr;       // the online services' weather client, owned
    CMenuCameraClient* iOwnCameras = nullptr;        // the online services' camera manager, owned
    // The names of the add-on applications whose entries the page shows.
    static constexpr int32_t KAddOnNames = 13;
    TMenuAddOnApplication iAddOnNames[KAddOnNames];
    // Test aids of the debug settings (section [MainMenu]): DescribePages
    // writes the description of every page built on the standard error
    // stream; OpenAt=<page> opens the menu the host asks for at that page,
    // as the driving view opens it; Tour=<page>_<page>_... then shows those pages one
    // frame after another; TestPage=<command>_<command>... puts up to six
    // commands on page 98, so that a command no list of the device holds
    // can be chosen as from any page.
    int32_t iDescribePages = 0;
    int32_t iOpenAt = 0;
    int32_t iTour[64] = {};
    int32_t iTestPage[6] = {};
    int32_t iTestPageCount = 0;
    int32_t iTourCount = 0;
    int32_t iTourNext = 0;
    int32_t iTourFrames = 0;
    char iCaption[128] = {};
};

// Contributes the main menu's screen class to the factory.
void AddMainMenuScreenClasses();
