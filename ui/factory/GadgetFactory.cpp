/*
 * Turns screen numbers into screens and holds the application's gadget controller. KRows gives
 * each known number its name, and gClasses, indexed by that number, holds the constructors that
 * AddScreenClass puts there; CreateGadget combines the two when a screen is first asked for. A
 * class therefore has to be added before its screen is requested, and NewGameGadgetController sees
 * to that for the user interface's own classes. Start actions collect in a second table and run at
 * the end of ShowStartScreens. The remaining methods take screenshots and pass requests on to the
 * map, search and menu screens.
 */
#include "ui/factory/GadgetFactory.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/time/Random.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "foundation/active/Active.h"
#include "foundation/active/Base.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/Gadget.h"
#include "ui/generic/BluetoothDiscovery.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/MultiChoice.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/ScriptScreens.h"
#include "ui/generic/TextBrowser.h"

namespace {

// Rows must stay in ascending order of number, because FindGadgetRow halves the range and would
// miss rows that are out of order. Gaps are fine (62 is followed by 64), and so is a repeated name
// (27 and 28). Each number also indexes gClasses, so it has to be below KGadgetTableSize. Keep
// KGadgetRowCount equal to the number of rows: if it were larger, the tail would be filled with
// zero rows and break the order.
const TGadgetRow KRows[KGadgetRowCount] = {
    {0, "CMovingMapGadget"},
    {1, "CStatusGadget"},
    {2, "CPanelsStatusGadget"},
    {3, "CSetLanGadget"},
    {4, "CSetDistanceUnits"},
    {5, "CSetTempUnits"},
    {6, "CSetBatterySaving"},
    {7, "CSetBarometerUnits"},
    {8, "CSetClockType"},
    {9, "COffGadget"},
    {10, "CTutorialGadget"},
    {11, "CImgChoiceVoice"},
    {12, "CBrowseMaps"},
    {13, "CBrowseFiles"},
    {14, "CBrowseManualMatches"},
    {15, "CImgChoiceDayColours"},
    {16, "CImgChoiceNightColours"},
    {17, "CColorSchemeGadget"},
    {18, "CSoundVolumeGadget"},
    {19, "CBrightnessGadget"},
    {20, "CSetBacklight"},
    {21, "CMapDetailGadget"},
    {22, "CMapDetailAdvancedGadget"},
    {23, "CCradlePrefGadget"},
    {24, "CGenericQueryGadget"},
    {25, "CBrowseFavs"},
    {26, "CMapBrowseGadget"},
    {27, "CLocationSelectorGadget"},
    {28, "CLocationSelectorGadget"},
    {29, "CMainMenuGadget"},
    {30, "CMapMenuGadget"},
    {31, "CBrowsePoiCat"},
    {32, "CBrowsePoi"},
    {33, "CBrowseRecents"},
    {34, "CMaintainFavGadget"},
    {35, "CGenericInputGadget"},
    {36, "CAddressBrowseCities"},
    {37, "CAddressStreetBrowser"},
    {38, "CAddressHouseNumberInput"},
    {39, "CAddressCrossingBrowser"},
    {40, "CPoiHotlistGadget"},
    {41, "CGPSGadget"},
    {42, "CAboutBox"},
    {43, "CInstructionBrowser"},
    {44, "CSetInstructionsDetail"},
    {45, "CClockSetter"},
    {46, "CAdvancedPreferences1Gadget"},
    {47, "CAdvancedPreferences2Gadget"},
    {48, "CSetPreferredSearchProviderGadget"},
    {49, "CShortAdvancedPreferencesGadget"},
    {50, "CNameDisplayGadget"},
    {51, "CUnitSettingsGadget"},
    {52, "CLeftRightGadget"},
    {53, "CNederlandsVlaamsGadget"},
    {54, "CSchematicSettingsGadget"},
    {55, "CBrowseMapCountries"},
    {56, "CSetKeyboardSize"},
    {57, "CSetKeyboardType"},
    {58, "CSetKeyboardSpellingAid"},
    {59, "CSndBrowser"},
    {60, "CSndRecordingGadget"},
    {61, "CBrowseSounds"},
    {62, "CSetPoiwarnerFlags"},
    {64, "CWeatherGadget"},
    {65, "CWeatherRuzevuGadget"},
    {66, "CSetTollPreference"},
    {67, "CSetFerryPreference"},
    {68, "CSetHOVLanePreference"},
    {69, "CSetUnpavedRoadPreference"},
    {70, "CSetCurrentPlanning"},
    {71, "CClassicSetCurrentPlanning"},
    {72, "CSetPlanningPreference"},
    {73, "CSetNoGpsFixPlanPreference"},
    {74, "CSetSafetyLock"},
    {75, "CSetMapView"},
    {76, "CSet2DMapView"},
    {78, "CUserInfoGadget"},
    {79, "CSetCompass"},
    {80, "CSetCompassText"},
    {81, "CPromptSettings"},
    {82, "CStatusbarSettings"},
    {83, "CTrafficSettings"},
    {84, "CTrafficInfoGadget"},
    {85, "CBrowseItinerary"},
    {86, "CMenuItinerary"},
    {87, "CBrowseBuddies"},
    {90, "CBrowseMessages"},
    {91, "CBrowseContacts"},
    {92, "CMessageShower"},
    {93, "CComposeMessageGadget"},
    {94, "CPhoneControl"},
    {95, "CMenuPhones"},
    {96, "CPhoneDiscoveryGadget"},
    {97, "CBrowsePhones"},
    {98, "BluetoothDiscoveryGadget"},
    {99, "BluetoothPairingGadget"},
    {100, "CPhoneIncomingCallGadget"},
    {101, "CAPNWizard"},
    {102, "CBrowseAPN"},
    {103, "CSMSProgress"},
    {104, "CPhoneClassPreference"},
    {105, "CHeadSetDiscoveryGadget"},
    {106, "CTestHeadSetGadget"},
    {107, "CMicrophonePreference"},
    {108, "CBluetoothPrefs"},
    {109, "CBrowseCannedMessageTexts"},
    {110, "CTipBox"},
    {113, "CMenuPoiGadget"},
    {114, "CBrowsePoiIcons"},
    {118, "CUSBGadget"},
    {119, "CAccessoryUnsupportedGadget"},
    {121, "CLegalWarning"},
    {122, "CDemoSpeedGadget"},
    {123, "CBrowseCountryList"},
    {124, "COSALActiveViewer"},
    {125, "CRuzevuErrorGadget"},
    {126, "CBrowsePostcodes"},
    {127, "CRouteStepper"},
    {128, "CPoiStepper"},
    {129, "CSetStartupPreference"},
    {130, "CBrowseCameraReportType"},
    {131, "CTask_FavAdder"},
    {132, "CTask_AddressPicker"},
    {133, "CTask_PreviewRoute"},
    {134, "CTask_StartupWizard"},
    {136, "CTask_HandleRequest"},
    {140, "CTask_DownloadMap"},
    {141, "CTask_DownloadPoi"},
    {142, "CTask_DownloadVoice"},
    {143, "CTask_DownloadScheme"},
    {144, "CTask_DownloadVersionNumber"},
    {145, "CDriveAddedGadget"},
    {146, "CDriveRemovedGadget"},
    {147, "CMenuMP3"},
    {148, "CBrowseMP3"},
    {149, "CMp3Slider"},
    {150, "CMp3Options"},
    {151, "CAudioBookSpeeds"},
    {152, "CIPODConnectGadget"},
    {153, "CSetAutoAnswerPreference"},
    {154, "CSMSOptions"},
    {155, "CPhoneDeletions"},
    {156, "CImgBrowser"},
    {157, "CSlideShowSpeedGadget"},
    {158, "CDocBrowser"},
    {161, "CShowBmpGadget"},
    {162, "CTask_MicroBrowser"},
    {163, "CIconMenuGadget"},
    {164, "CListGadget"},
    {165, "CRadioListGadget"},
    {166, "CSdkGadget"},
    {167, "CDownloadGadget"},
    {169, "CCheckboxGadget"},
    {173, "CGenericTextBrowser"},
    {174, "CTask_SdkUi"},
    {177, "CTask_SelectVoice"},
    {178, "CHtmlBrowserGadget"},
    {211, "CGSMStatusGadget"},
    {212, "CTask_VoiceRecording"},
    {213, "CVoiceRecordingGadget"},
    {214, "CMapShowPoint"},
    {215, "CMapCorrectionPrefs"},
    {216, "CMapCorrectionShare"},
    {217, "CMapReportButton"},
    {218, "CFixPoiFields"},
    {219, "CWhereAmIGadget"},
    {220, "CMenuHelpme"},
    {221, "CBTSendFile"},
    {222, "CBTReceiveFile"},
    {223, "CTask_MapErrorReporting"},
    {224, "CGenericMultiChoiceGadget"},
    {225, "CGenericSingleChoiceGadget"},
    {226, "CTask_QuickMenu"},
    {227, "CQuickMenuGadget"},
    {228, "CFuelPricePoiMenuGadget"},
    {229, "CSafetyPreferences"},
    {230, "CFMSettingsGadget"},
    {231, "CMenuDrivingBreak"},
    {232, "CTrafficActiveViewer"},
    {233, "CSetMusicSpeaker"},
    {234, "CSetVoiceSpeaker"},
    {235, "CSpinControlGadget"},
    {237, "CSetDrivingLaneWarning"},
    {238, "CPowerPreferences"},
    {239, "CAutoSuspendGadget"},
    {240, "CSafetyReminder"},
    {241, "CSetFlightMode"},
    {244, "CUSBEbbrinGadget"},
    {245, "CUSBEbbrinIncorrectMapGadget"},
    {246, "CTrafficDeviceQueryGadget"},
    {247, "CAutoMapSwitchGadget"},
    {251, "CModemManagerGadget"},
    {252, "CTask_WembicServiceCall"},
    {253, "CTask_PlimseyServiceCall"},
    {256, "CBrowseVoice"},
    {257, "CFocusGadget"},
    {266, "CTripComputerGadget"},
    {267, "CTask_JoinQuillnote"},
    {269, "CTask_MapCorrections"},
    {270, "CTrustSliderGadget"},
    {271, "CVehicleSelectorGadget"},
    {272, "CTripTypeSelectionGadget"},
    {273, "COdometerSetter"},
    {274, "CMileageCorrectionGadget"},
    {275, "CResumeTripQueryGadget"},
    {276, "CTripReportingPreferenceGadget"},
    {277, "CSearchResultGadget"},
    {278, "CPlimseySearchGadget"},
    {279, "CPlimseySearchHistoryGadget"},
    {280, "CDepartureAdvisorGadget"},
    {281, "CTask_Keyboard"},
    {282, "CSetKeyboardMode"},
    {283, "CSearchResultStepper"},
    {284, "CTask_PlimseyDetails"},
    {285, "CFavouriteStepper"},
    {286, "CSetDepartureTimeChoice"},
    {287, "CDateSetter"},
    {288, "CSetCurrentSpeed"},
    {289, "CMapUpdateReminderGadget"},
    {290, "CMapRemovalWarningGadget"},
    {291, "CTask_MapTimeDependant"},
    {292, "CAskApplyNewRouteGadget"},
    {295, "CTemporaryCorrectionSelector"},
    {296, "CTemporaryCorrectionTimeSelector"},
    {297, "CAutoZoomPrefs"},
    {298, "CSetMapViewTarrowin"},
    {299, "CShowPoi2D3D"},
    {300, "CTask_FrequentDestinations"},
    {301, "CDestinationIconBrowser"},
    {302, "CFrequentDestinationsGadget"},
    {303, "CLocationSelectorGadget_freqdest"},
    {311, "CTask_ServiceConnection"},
    {312, "CConnectionQueryGadget"},
    {314, "CCalculatorGadget"},
    {315, "CTask_PlanRoute"},
    {316, "CHomeWorkTrafficGadget"},
    {317, "CTrafficMenuGadget"},
    {318, "CTask_RouteReplannerSettings"},
    {319, "CTask_MapCorrectionsVehicleConditional"},
    {321, "CSetLowCoveragePreferences"},
    {323, "CMenuLanguageHotlist"},
    {324, "CTask_PrivacyMenus"},
    {325, "CTask_DisplayErrors"},
};

// How to build one screen. A null iConstructor means that no class has been added for the number;
// a null iPanelsConstructor means that the screen has no separate variant for the panel layout,
// and iConstructor then serves both layouts.
struct TScreenClass {
    TScreenConstructor iConstructor;
    TScreenConstructor iPanelsConstructor;
};

// Indexed by the screen number itself, not by the row's place in KRows, so entries for numbers
// without a row stay empty.
TScreenClass gClasses[KGadgetTableSize] = {};
// Set once the user interface's classes are in the table, so that a second controller does not add
// them again over later replacements.
bool gUiClassesAdded = false;

// Gives each screen class a plain function of one signature, which is what the table can hold; the
// environment reference becomes the pointer the screen constructors take.
template <class T>
CGadget* New(CGameEnvironment& aEnvironment) {
    return new T(&aEnvironment);
}

// The query screens take the default hotspot count as their second argument.
CGadget* NewQuery(CGameEnvironment& aEnvironment) { return new CGenericQueryGadget(&aEnvironment, -1); }

} // namespace

// The array has no end marker: callers have to stop after KGadgetRowCount rows.
const TGadgetRow* GadgetRows() { return KRows; }

// Binary search for the first row whose number is not below aNumber, followed by a test for
// equality. Asking for 63 ends on the row of 64 and gives null. A number above the last row leaves
// low at KGadgetRowCount, which is why the bound is tested before the row is read.
const TGadgetRow* FindGadgetRow(TGadgetId aNumber) {
    int32_t low = 0, high = KGadgetRowCount;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if (KRows[mid].iNumber < aNumber) low = mid + 1;
        else high = mid;
    }
    return low < KGadgetRowCount && KRows[low].iNumber == aNumber ? &KRows[low] : nullptr;
}

int32_t AddScreenClass(TGadgetId aNumber, TScreenConstructor aConstructor, TScreenConstructor aPanelsConstructor) {
    // This check also guards the array index below, since a number with a row is within the table.
    // Adding a number again replaces both of its constructors.
    if (!FindGadgetRow(aNumber)) return 0;
    gClasses[aNumber] = {aConstructor, aPanelsConstructor};
    return 1;
}

// The row is looked up first so that an unknown number is not used as an index. Only classes in
// this table count, not constructors a controller holds in its own iConstructors.
int32_t HasScreenClass(TGadgetId aNumber) {
    return FindGadgetRow(aNumber) && gClasses[aNumber].iConstructor ? 1 : 0;
}

namespace {
constexpr int32_t KMaxStartActions = 8;
// Filled from the front without gaps, so the first null slot ends the used part. ShowStartScreens
// runs the actions in the order they were added.
TStartAction gStartActions[KMaxStartActions] = {};
}  // namespace

// Adding the same action twice keeps one entry and still returns 1; 0 means that all eight slots
// hold other actions.
int32_t AddStartAction(TStartAction aAction) {
    for (TStartAction& slot : gStartActions) {
        // The duplicate test comes before the empty-slot test. A null action matches the first
        // empty slot here and changes nothing.
        if (slot == aAction) return 1;
        if (!slot) {
            slot = aAction;
            return 1;
        }
    }
    return 0;
}

// Writes over whatever the table holds for these numbers. A replacement for one of these screens
// therefore has to be added after this has run; one added earlier would be lost.
void AddUserInterfaceScreenClasses() {
    gUiClassesAdded = true;
    AddScreenClass(CGenericQueryGadget::KGadgetNumber, &NewQuery);
    AddScreenClass(CAutoMapSwitchGadget::KGadgetNumber, &New<CAutoMapSwitchGadget>);
    AddScreenClass(CGenericMultiChoiceGadget::KGadgetNumber, &New<CGenericMultiChoiceGadget>);
    AddScreenClass(CGenericSingleChoiceCore::KGadgetNumber, &New<CGenericSingleChoiceGadget<SUIPolicyVoid>>);
    // This class brings its own creating function, so the New template is not used for it.
    AddScreenClass(CGenericInputGadget::KNumber, &CGenericInputGadget::New);
    AddScreenClass(CGenericTextBrowser::KGadgetNumber, &New<CGenericTextBrowser>);
    AddScreenClass(CIconMenuGadget::KGadgetNumber, &New<CIconMenuGadget>);
    AddScreenClass(CListGadget::KGadgetNumber, &New<CListGadget>);
    AddScreenClass(CRadioListGadget::KGadgetNumber, &New<CRadioListGadget>);
    AddScreenClass(CCheckboxGadget::KGadgetNumber, &New<CCheckboxGadget>);
    AddScreenClass(CBrowseCameraReportType::KGadgetNumber, &New<CBrowseCameraReportType>);
    AddScreenClass(CBluetoothDiscoveryGadget::KGadgetNumber, &New<CBluetoothDiscoveryGadget>);
}

// ---- the application's controller ------------------------------------------------------------------

CGameGadgetController::CGameGadgetController(CGameEnvironment* aEnvironment)
    : CGadgetController(aEnvironment, KGadgetTableSize, 29, 24) {}

// Builds the screen unless the controller already has it. A constructor in the controller's own
// iConstructors table takes precedence and goes through the base class; otherwise the shared
// gClasses entry is used. Numbers outside the controller's table skip the first path and still
// need a row for the second.
void CGameGadgetController::CreateGadget(int32_t aNumber) {
    if (GetGadget(aNumber)) return;
    if (aNumber >= 0 && aNumber < iTableSize && iConstructors && iConstructors[aNumber]) {
        CGadgetController::CreateGadget(aNumber);
        return;
    }
    // Taken before the attempt, so that the unchanged count at the end reveals a request that
    // added nothing, such as one for a number without a row or without a class.
    const int32_t count = GadgetCount();
    const TGadgetRow* row = FindGadgetRow(aNumber);
    // The row test has to come before gClasses[aNumber], because it is what keeps the index in
    // range on this path.
    if (row && iEnvironment && gClasses[aNumber].iConstructor) {
        const TScreenClass& entry = gClasses[aNumber];
        TScreenConstructor make = entry.iConstructor;
        // The feature is asked each time a screen is built, so a change of layout affects screens
        // built afterwards, not those that already exist.
        if (entry.iPanelsConstructor && iEnvironment->Features().IsEnabled(KFeaturePanelLayout))
            make = entry.iPanelsConstructor;
        CGadget* gadget = make(*iEnvironment);
        if (!gadget) LeaveNoMemory();
        AddGadget(gadget, row->iName, aNumber);
    }
    if (GadgetCount() == count) std::fprintf(stderr, "request for gadget with id %d failed\n", int(aNumber));
}

namespace {
constexpr int32_t KFeaturePhotoViewer = 46;
constexpr int32_t KFeatureMapAgeWarning = 154;
constexpr int32_t KFeatureMainMenuOnStart = 242;
constexpr int32_t KOwnerInfoOverlayBit = 0x40000;
} // namespace

// Builds the screen stack for start-up, in an order that matters: the start mode may close
// everything, so it is dealt with before any notice is pushed. Without settings nothing is shown
// and the start actions do not run.
void CGameGadgetController::ShowStartScreens(int32_t aStartMode) {
    CGameSettings* settings = iEnvironment ? iEnvironment->GetSettings() : nullptr;
    if (!settings) return;
    CGameSettings& words = *settings;
    // Looks up the current screen at every call, because a command may have changed it. With no
    // current screen the command is dropped.
    auto command = [this](int32_t aCode) {
        if (CGadget* current = CurrentGadget()) current->HandleCommand(aCode);
    };
    // Each screen opened stacks on the one before, so they show in reverse order.
    auto open = [this](int32_t aNumber) {
        if (!IsInHistory(aNumber)) PushGadget(aNumber, nullptr, KResultRelayout, 0);
    };
    // Applies when bit 0 is the sole overlay bit set; with further bits set, no back key is sent.
    if (iOverlayMask == 1) command(KKeyBack);
    if (aStartMode != 0) {
        CloseAll();
        // The start mode is carried out on an empty stack; if CloseAll leaves a screen standing,
        // the mode is passed over.
        if (iStackDepth == 0) {
            switch (aStartMode) {
            case 1: command(KCommandMainMenu); break;
            case 2: command(KCommandNavigate); break;
            case 3:
                if (iEnvironment->Features().IsEnabled(KFeaturePhotoViewer)) {
                    // Word 9 is 1 just while the slide show command is handled. The user's own
                    // value is saved before and put back after, so the setting itself does not
                    // change.
                    const int32_t kept = words[9];
                    words[9] = 1;
                    command(KCommandSlideShow);
                    words[9] = kept;
                }
                break;
            case 4:
                command(KCommandMusic);
                // Goes to whichever screen is current after the first command, so the two commands
                // cannot be swapped.
                command(KCommandMusicMenu);
                break;
            default: break;
            }
        }
    } else if (words[4] == 2 && iEnvironment->Features().IsEnabled(KFeatureMainMenuOnStart)) {
        CloseAll();
        // The main menu only with a planner ready to plan.
        if (iEnvironment->GetPlanningHandler()) command(KCommandMainMenu);
    }
    // The point 0, 0 stands for no position, so a start position of exactly 0, 0 is treated as
    // missing too.
    int32_t x = 0, y = 0;
    if (HasStartPosition()) GetStartPosition(x, y);
    // Without a start position the desktop build asks where it is, unless a
    // GPS source tells it: then the map waits for the first fix.
    if (x == 0 && y == 0 && !iEnvironment->HasGpsSource()) command(KCommandAskStartPosition);
    // Owner details count as present with a four-digit number (1000 to 9999) in word 688, or with
    // at least one owner text that is not empty.
    bool owner = words[688] >= 1000 && words[688] <= 9999;
    for (const Tbuf<66>& text : words.iOwnerTexts) owner = owner || text.Length() > 0;
    if (owner) ShowOverlay(KOwnerInfoOverlayBit, 78, 0);
    if (words[38151] != 0) open(240);
    // The reminder waits for a standing vehicle; without a tracker the
    // vehicle counts as standing.
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    if (iEnvironment->Features().IsEnabled(KFeatureMapAgeWarning) && (!tracker || tracker->GetSpeed() == 0)) open(289);
    // Pushed after 240 and 289, so it lies above them: with all three open, 121 is met first, then
    // 289, then 240.
    if (words[4] == 2 && words[8] == 0) open(121);
    // Pushed without the history test that open makes, and after the other screens, so it lies on
    // top of them.
    PushGadget(325, nullptr, KResultRelayout, 0);
    // Runs last, when the stack is complete: a screen that an action pushes lands above all those
    // opened here. Unused slots are skipped.
    for (TStartAction action : gStartActions)
        if (action) action(*this, *iEnvironment);
}

namespace {
constexpr int32_t KScreenFolderKind = 25;
constexpr int32_t KCaptureFile = 42;
constexpr int32_t KScreenshotSound = -129;
} // namespace

void CGameGadgetController::Init() {
    // A random start makes it unlikely that the file names of this run meet those of an earlier
    // one, which would be written to the same folder.
    iScreenshotCounter = RandomNumber();
    // Looked up once here, so a file that appears or goes away later has no effect on iCaptureMode
    // until Init runs again.
    iCaptureMode = CFileExistsCache::Instance().FileExists(CFileManager::GetFilePath(KCaptureFile));
}

// Saves the screen as a numbered bitmap and plays a sound. The result is the error of creating the
// folder, 0 when there is no sound player, or else what PlayPrompts returns; a failed write is
// reported by the flash message and not by the result.
int32_t CGameGadgetController::TakeScreenshot() {
    Tbuf<32> name;
    name.Format("dump%d.bmp", int(iScreenshotCounter));
    // Counted before anything can fail, so a failed attempt uses up its number and the next one
    // gets a new name.
    ++iScreenshotCounter;
    Tbuf<260> folder;
    CFileManager::GetDirectoryPath(KScreenFolderKind, &folder);
    if (!DirectoryExists(folder)) {
        const int32_t error = MakeDirectory(folder);
        if (error != 0) return error;
    }
    Tbuf<260> path;
    // Uses the same folder kind as the directory check above; the two have to stay alike, or the
    // folder created would not be the one written to.
    CFileManager::ResolveFile(KScreenFolderKind, name, &path);
    CCanvas* canvas = iEnvironment ? iEnvironment->Screen() : nullptr;
    // A missing canvas counts as a failed write; the test comes first so that its pixels are not
    // read through a null pointer.
    const bool written = canvas && SaveBmpFile(path, canvas->Pixels(), canvas->Width(), canvas->Height(),
                                               canvas->BitsPerPixel()) == 0;
    if (!written && iEnvironment) {
        Tbuf<32> text;
        text.CopyZ("Screenshot failed!");
        iEnvironment->ShowFlashMessage(text, 1500, 496, 25);
    }
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    if (!player) return 0;
    // Ends whatever prompt is playing before the screenshot sound is started.
    player->Stop();
    return player->PlayPrompts(KScreenshotSound, 0, 1, 0, 0);
}

namespace {
constexpr int32_t KDrivingView = 0;
constexpr int32_t KMapBrowser = 26;
constexpr int32_t KSearchScreens[] = {36, 39, 37, 32};
} // namespace

// Marks both map screens, whichever one is current, so that the hidden one also redraws in full
// when it is next drawn. A screen that has not been built gives null, which dynamic_cast passes
// on, and is skipped.
void CGameGadgetController::InvalidateMapViews() {
    for (int32_t number : {KMapBrowser, KDrivingView})
        if (auto* view = dynamic_cast<MMapViewScreen*>(GetGadget(number))) view->SetFullRedraw();
}

// Asks the screens in KSearchScreens in turn and stops at the first active search. A screen that
// is not built, does not offer the search interface or has no search object counts as idle.
int32_t CGameGadgetController::IsBackgroundSearchRunning() {
    for (int32_t number : KSearchScreens) {
        auto* screen = dynamic_cast<MBackgroundSearchScreen*>(GetGadget(number));
        const COSALActive* search = screen ? screen->BackgroundSearch() : nullptr;
        if (search && search->IsActive()) return 1;
    }
    return 0;
}

// Does nothing unless the map browser is the current screen, so a browser lying under another
// screen does not take over the settings from this call.
void CGameGadgetController::RefreshMapBrowser() {
    if (iCurrentGadget != KMapBrowser) return;
    if (auto* view = dynamic_cast<MMapViewScreen*>(GetGadget(KMapBrowser))) view->TakeOverViewSettings();
}

// The same condition as in RefreshMapBrowser, but through the zoom interface; a step sent while
// another screen is current is dropped and not kept for later.
void CGameGadgetController::ZoomMapBrowser(int32_t aStep) {
    if (iCurrentGadget != KMapBrowser) return;
    if (auto* view = dynamic_cast<MZoomableMapScreen*>(GetGadget(KMapBrowser))) view->ZoomStep(aStep);
}

void CGameGadgetController::ShowMainMenu() {
    // iWord9 has to survive the reset, so it is read before Reset and written back after it; the
    // other fields start afresh.
    const int32_t kept = iMainMenuRecord.iWord9;
    iMainMenuRecord.Reset();
    iMainMenuRecord.iPage = 8;
    iMainMenuRecord.iPendingSelection = 1;
    iMainMenuRecord.iWord9 = kept;
    // Passes the address of a member, not of a local, so the record is still there after this
    // method returns.
    PushGadget(iMainMenuGadget, &iMainMenuRecord, KResultRelayout, 0);
}

// With no current screen the tap is dropped.
void CGameGadgetController::TapHotspotOnCurrent(int32_t aIndex) {
    if (CGadget* current = CurrentGadget()) current->TapHotspot(aIndex);
}

// The classes go into the table before the controller exists, so the first screen it is asked for
// can be built. Later controllers share the same table and find it already filled.
CGadgetControllerInterface* NewGameGadgetController(CGameEnvironment& aEnvironment) {
    if (!gUiClassesAdded) AddUserInterfaceScreenClasses();
    return ConstructGadgetController(new CGameGadgetController(&aEnvironment));
}
