// The command dispatcher: every action of the menus is a command number.
// Dispatch acts at once (shows a page, flips a flag, closes the menu) or
// opens the command's screen by its gadget number with one of the records
// the menu keeps and a resume code, which OnChildClosed continues from when
// the screen closes. A screen whose class the factory does not have is
// refused there ("request for gadget with id N failed") and the menu stays
// as it was. The commands of the multi-step families go to their flows.
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/time/DateTime.h"
#include "platform/Clock.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuValues.h"
#include "ui/framework/GadgetController.h"

namespace {

using menuvalues::Between;
using menuvalues::OneOf;

// Screens the single steps open.
enum : int32_t {
    KSetTempUnits = 5, KSetBatterySaving = 6, KSetBarometerUnits = 7, KSetClockType = 8, KTutorial = 10,
    KBrowseMaps = 12, KColourScheme = 17, KSoundVolume = 18, KBrightness = 19, KSetBacklight = 20,
    KCradlePrefs = 23, KSetDistanceUnits = 4, KGpsStatus = 41, KAboutBox = 42, KClockSetter = 45,
    KAdvancedPrefs1 = 46, KAdvancedPrefs2 = 47, KSearchProvider = 48, KShortAdvancedPrefs = 49,
    KNameDisplay = 50, KUnitSettings = 51, KKeyboardSize = 56, KKeyboardType = 57, KSpellingAid = 58,
    KTollPreference = 66, KFerryPreference = 67, KHovPreference = 68, KUnpavedPreference = 69,
    KPlanningPreference = 72, KSafetyLock = 74, KCompass = 79, KCompassText = 80, KPromptSettings = 81,
    KStatusbarSettings = 82, KBrowseItinerary = 85, KLegalWarning = 121, KDemoSpeed = 122, KRouteStepper = 127,
    KStartupPreference = 129, KStartupWizard = 134, KDocBrowser = 158, KVoiceRecording = 212,
    KQuickMenu = 226, KSafetyPreferences = 229, KLaneWarning = 237, KWembicService = 252, KMapCorrections = 269, KKeyboardTask = 281,
    KReplannerSettings = 318, KLowCoverage = 321, KPrivacyTask = 324, KMapBrowse = 26, KLocationSelector = 27
};
enum : int32_t {
    KFeatureRuzevuTraffic = 11, KFeatureRuzevuWeather = 13, KFeatureVoiceRecording = 34,
    KFeatureMultiKeyboards = 168, KFeatureDisableUpload = 179, KFeatureQuoretServices = 229,
    KFeatureAdvancedPrefs = 237, KFeatureMainMenuOnStart = 242
};
constexpr int32_t KWordPrivacyAnswered = 41917;
constexpr int32_t KPoiOrigin = 6;           // a place that is a point of interest
constexpr int32_t KCorrectionsPage = 26063;
constexpr int32_t KWordPrivacyDate = 41930;
constexpr int32_t KSchemeDaySet = 30;
constexpr int32_t KSchemeNightSet = 31;
constexpr int32_t KSchemeDayVariants = 6;
constexpr int32_t KSchemeNightVariants = 7;
constexpr int32_t KUnitsValue = 11;
constexpr int32_t KClockSetterMode = 241;

TGadgetRecord Value(int32_t aValue) { return TGadgetRecord::Value(aValue); }

// The second numbers under which the lists show an action again with
// another label: each runs its first number. (730510102 keeps its own
// number: it names its camera service with another text; so does
// 730510502, whose report skips the kind screen.)
int32_t FirstNumber(int32_t aCommand) {
    switch (aCommand) {
        case 196312: return 19631;
        case 173051072: return 17305107;
        case 730510302: return 7305103;
        case 730510802: return 7305108;
        default: return aCommand;
    }
}

// The tutorial page a tutorial command shows.
int32_t TutorialPage(int32_t aCommand) {
    switch (aCommand) {
        case 23554: return 1300;
        case 23711: return 1001;
        case 23712: return 1101;
        case 23715: return 1401;
        case 23716: return 1301;
        case 23717: return 2101;
        case 237130: return 1201;
        case 237131: return 99;
        case 7000062: return 2099;
        case 7304006: return 1801;
        default: return 0;
    }
}

} // namespace

namespace {

// The command table: every number the dispatcher has a step for, by family.
// A number listed under more than one family is the first family's (the
// single steps before their families).
struct TCommandRange {
    int32_t iFirst;
    int32_t iLast;
    TMenuCommandFamily iFamily;
};

constexpr TCommandRange KCommandTable[] = {
    // The single steps, pages and tutorial pages the dispatcher runs itself.
    {19496, 19497, EMenuFamilyOwn}, {194962, 194962, EMenuFamilyOwn}, {708003, 708003, EMenuFamilyOwn},
    {19499, 19501, EMenuFamilyOwn}, {19508, 19511, EMenuFamilyOwn}, {19513, 19516, EMenuFamilyOwn},
    {19539, 19539, EMenuFamilyOwn}, {195097, 195098, EMenuFamilyOwn}, {19520, 19520, EMenuFamilyOwn},
    {19522, 19524, EMenuFamilyOwn}, {195202, 195202, EMenuFamilyOwn}, {195211, 195211, EMenuFamilyOwn},
    {19526, 19526, EMenuFamilyOwn}, {19532, 19535, EMenuFamilyOwn}, {19537, 19538, EMenuFamilyOwn},
    {19545, 19546, EMenuFamilyOwn}, {195360, 195363, EMenuFamilyOwn}, {197791, 197791, EMenuFamilyOwn},
    {197782, 197782, EMenuFamilyOwn}, {23554, 23557, EMenuFamilyOwn}, {23751, 23751, EMenuFamilyOwn},
    {23760, 23762, EMenuFamilyOwn}, {700012, 700012, EMenuFamilyOwn}, {706613, 706613, EMenuFamilyOwn},
    {43012, 43012, EMenuFamilyOwn}, {19653, 19653, EMenuFamilyOwn}, {20105, 20105, EMenuFamilyOwn},
    {23701, 23701, EMenuFamilyOwn}, {7425521, 7425521, EMenuFamilyOwn}, {7425524, 7425524, EMenuFamilyOwn},
    {7425535, 7425536, EMenuFamilyOwn}, {25000, 25000, EMenuFamilyOwn}, {19600, 19600, EMenuFamilyOwn},
    {19662, 19662, EMenuFamilyOwn}, {19666, 19666, EMenuFamilyOwn}, {194951, 194951, EMenuFamilyOwn},
    {26063, 26063, EMenuFamilyOwn}, {26120, 26120, EMenuFamilyOwn}, {23718, 23718, EMenuFamilyOwn},
    {760005, 760005, EMenuFamilyOwn}, {44030, 44030, EMenuFamilyOwn}, {23711, 23712, EMenuFamilyOwn},
    {23715, 23717, EMenuFamilyOwn}, {237130, 237131, EMenuFamilyOwn}, {7000062, 7000062, EMenuFamilyOwn},
    {7304006, 7304006, EMenuFamilyOwn},
    // Navigation, routes and planning preferences.
    {19512, 19512, EMenuFamilyNavigation}, {19518, 19518, EMenuFamilyNavigation},
    {20219, 20219, EMenuFamilyNavigation}, {23552, 23553, EMenuFamilyNavigation},
    {45000, 45000, EMenuFamilyNavigation}, {45002, 45003, EMenuFamilyNavigation},
    {235520, 235520, EMenuFamilyNavigation}, {700000, 700000, EMenuFamilyNavigation},
    {700004, 700006, EMenuFamilyNavigation}, {700013, 700013, EMenuFamilyNavigation},
    {700018, 700019, EMenuFamilyNavigation}, {700105, 700106, EMenuFamilyNavigation},
    {700108, 700108, EMenuFamilyNavigation}, {700114, 700116, EMenuFamilyNavigation},
    {704413, 704413, EMenuFamilyNavigation}, {705513, 705513, EMenuFamilyNavigation},
    {760006, 760010, EMenuFamilyNavigation}, {777771, 777771, EMenuFamilyNavigation},
    {850025, 850025, EMenuFamilyNavigation},
    // Places, points of interest, fuel prices, map corrections.
    {19492, 19493, EMenuFamilyPlaces}, {19505, 19505, EMenuFamilyPlaces}, {19507, 19507, EMenuFamilyPlaces},
    {19782, 19783, EMenuFamilyPlaces}, {23205, 23206, EMenuFamilyPlaces}, {26000, 26000, EMenuFamilyPlaces},
    {26060, 26060, EMenuFamilyPlaces}, {26064, 26067, EMenuFamilyPlaces}, {26069, 26076, EMenuFamilyPlaces},
    {26079, 26079, EMenuFamilyPlaces}, {26090, 26090, EMenuFamilyPlaces}, {26095, 26095, EMenuFamilyPlaces},
    {26100, 26100, EMenuFamilyPlaces}, {26105, 26105, EMenuFamilyPlaces}, {26110, 26110, EMenuFamilyPlaces},
    {26125, 26125, EMenuFamilyPlaces}, {26130, 26130, EMenuFamilyPlaces}, {43013, 43014, EMenuFamilyPlaces},
    {43016, 43017, EMenuFamilyPlaces}, {700002, 700002, EMenuFamilyPlaces}, {700023, 700023, EMenuFamilyPlaces},
    // Voice, language, schematic mode, owner data and PIN, reset, pictures,
    // image library, car symbol, advanced menus.
    {19495, 19495, EMenuFamilySettings}, {19498, 19498, EMenuFamilySettings}, {19504, 19504, EMenuFamilySettings},
    {19517, 19517, EMenuFamilySettings}, {19521, 19521, EMenuFamilySettings}, {19541, 19544, EMenuFamilySettings},
    {19547, 19547, EMenuFamilySettings}, {19711, 19712, EMenuFamilySettings}, {19778, 19778, EMenuFamilySettings},
    {19801, 19811, EMenuFamilySettings}, {44000, 44000, EMenuFamilySettings}, {194952, 194952, EMenuFamilySettings},
    {195171, 195171, EMenuFamilySettings}, {196611, 196611, EMenuFamilySettings},
    {197791, 197794, EMenuFamilySettings}, {700112, 700112, EMenuFamilySettings},
    // Phone, Bluetooth, file exchange, friends.
    {19663, 19664, EMenuFamilyPhone}, {23196, 23196, EMenuFamilyPhone}, {23199, 23201, EMenuFamilyPhone},
    {23204, 23204, EMenuFamilyPhone}, {23207, 23207, EMenuFamilyPhone}, {42000, 42002, EMenuFamilyPhone},
    {42011, 42013, EMenuFamilyPhone}, {43001, 43010, EMenuFamilyPhone}, {706614, 706618, EMenuFamilyPhone},
    {7304000, 7304001, EMenuFamilyPhone}, {7304003, 7304004, EMenuFamilyPhone},
    {7304011, 7304016, EMenuFamilyPhone}, {7304211, 7304217, EMenuFamilyPhone},
    {7304222, 7304223, EMenuFamilyPhone}, {7304300, 7304300, EMenuFamilyPhone},
    // Safety cameras and safety warnings.
    {195204, 195204, EMenuFamilyCameras}, {7305101, 7305106, EMenuFamilyCameras},
    {7305108, 7305108, EMenuFamilyCameras}, {7305110, 7305126, EMenuFamilyCameras},
    {7305130, 7305140, EMenuFamilyCameras}, {7425521, 7425537, EMenuFamilyCameras},
    {17305107, 17305107, EMenuFamilyCameras}, {173051072, 173051072, EMenuFamilyCameras},
    {730510102, 730510102, EMenuFamilyCameras}, {730510302, 730510302, EMenuFamilyCameras},
    {730510502, 730510502, EMenuFamilyCameras}, {730510802, 730510802, EMenuFamilyCameras},
    // Online services, traffic menu, weather, trip reporting, product information, music.
    {19550, 19550, EMenuFamilyOnline}, {19601, 19601, EMenuFamilyOnline}, {19611, 19611, EMenuFamilyOnline},
    {19621, 19621, EMenuFamilyOnline}, {19631, 19631, EMenuFamilyOnline}, {19641, 19641, EMenuFamilyOnline},
    {19651, 19652, EMenuFamilyOnline}, {19777, 19777, EMenuFamilyOnline}, {19780, 19781, EMenuFamilyOnline},
    {20200, 20200, EMenuFamilyOnline}, {23714, 23714, EMenuFamilyOnline}, {44021, 44021, EMenuFamilyOnline},
    {196312, 196312, EMenuFamilyOnline}, {706655, 706658, EMenuFamilyOnline}, {708001, 708001, EMenuFamilyOnline},
    {840000, 840002, EMenuFamilyOnline}, {840010, 840011, EMenuFamilyOnline}, {840020, 840020, EMenuFamilyOnline},
    {840030, 840031, EMenuFamilyOnline}, {840040, 840040, EMenuFamilyOnline}, {840050, 840050, EMenuFamilyOnline},
    {840060, 840061, EMenuFamilyOnline}, {840070, 840070, EMenuFamilyOnline}, {840080, 840080, EMenuFamilyOnline},
    {860001, 860001, EMenuFamilyOnline}, {6000002, 6000012, EMenuFamilyOnline},
};

} // namespace

TMenuCommandFamily MenuCommandFamily(int32_t aCommand) {
    const int32_t c = aCommand;
    if (Between(c, 0, 99) || OneOf(c, {-6, -19, -20, -33})) return EMenuFamilyPage;
    if (Between(c, 23365, 23414)) return EMenuFamilyAddOn;
    for (const TCommandRange& range : KCommandTable)
        if (Between(c, range.iFirst, range.iLast)) return range.iFamily;
    return EMenuFamilyNone;
}

void MenuCommandNumbers(std::vector<int32_t>& aOut) {
    aOut.clear();
    for (const TCommandRange& range : KCommandTable)
        for (int32_t c = range.iFirst; c <= range.iLast; ++c)
            if (MenuCommandFamily(c) == range.iFamily) aOut.push_back(c);
}

// ---- the steps ---------------------------------------------------------------------------------------------

void CMainMenuGadget::SaveWithin(int32_t aMinutes) {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(aMinutes);
}

void CMainMenuGadget::OpenWithSave(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode, int32_t aMinutes) {
    OpenGadget(aGadget, aRecord, aCode);
    SaveWithin(aMinutes);
}

void CMainMenuGadget::OpenTutorial(int32_t aPage, int32_t aCode) { OpenGadget(KTutorial, Value(aPage), aCode); }

void CMainMenuGadget::SimpleMenuEnd() {
    if (IsFeatureEnabled(231)) Dispatch(860001);
}

void CMainMenuGadget::CloseUnlessSimpleMenu() {
    if (!IsFeatureEnabled(231)) Close();
}

void CMainMenuGadget::StartScreenEnd() {
    if (!IsFeatureEnabled(KFeatureMainMenuOnStart) || IsRoutePresent()) Close();
    else SetPage(KFirstMainPage);
}

// ---- the shared operations ------------------------------------------------------------------------------------

int32_t CMainMenuGadget::RequireRoute() {
    if (IsRoutePresent()) return 0;
    FlashTextById(StringNumberOfName("StrNoRoute"), 1500);
    return 1;
}

int32_t CMainMenuGadget::PrivacyGate(int32_t aResumeCode) {
    const int32_t quoret = IsFeatureEnabled(KFeatureQuoretServices);
    if (Services().IsMapInChina()) {
        FlashTextById(StringNumberOfName(quoret ? "StrPrivacyNoQuoretServicesThisMap"
                                                : "StrPrivacyNoRuzevuServicesThisMap"),
                      1500);
        return 1;
    }
    if ((!quoret && !IsFeatureEnabled(KFeatureRuzevuTraffic)) || SettingsWord(KWordPrivacyAnswered)) return 0;
    ClearPrivacyDate();
    OpenGadget(KPrivacyTask, nullptr, aResumeCode);
    return 1;
}

void CMainMenuGadget::ClearPrivacyDate() {
    // The privacy questions are asked again: the date of the last answer goes.
    if (CGameSettings* settings = GetSettings()) {
        if (TCalDateTime* date = settings->Date(KWordPrivacyDate)) *date = TCalDateTime();
    }
}

void CMainMenuGadget::StartOnlineCommand(int32_t aCommand) {
    if (PrivacyGate(KResultRelayout) != 0) return;
    // The command's online step belongs to its family's flow.
    if (OnlineStep(aCommand)) return;
    DispatchFamily(MenuCommandFamily(aCommand), aCommand);
}

void CMainMenuGadget::OpenMapCorrections(int32_t aMode) {
    iCorrectionTask.Reset();
    iCorrectionTask.iMode = aMode;
    iCorrectionTask.iLocation.Copy(iCorrectionLocation);
    iCorrectionTask.iCorrectionIndex = iCorrectionKind;
    iCorrectionTask.iMapBrowseReturn = iMapBrowseReturn;
    OpenGadget(KMapCorrections, &iCorrectionTask, 26025);
}

// ---- dispatch ---------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::Dispatch(int32_t aCommand) {
    // A command a Focus client placed in the menu is the client's.
    if (FindOverride(aCommand)) {
        Services().RaiseFocusEvent(aCommand);
        return 0;
    }
    const int32_t command = FirstNumber(aCommand);
    const TMenuCommandFamily family = MenuCommandFamily(command);
    switch (family) {
        case EMenuFamilyOwn: return DispatchOwn(command);
        // Page numbers and placeholders are the icon menu's; the add-on
        // entries are run by the item activation.
        case EMenuFamilyNone:
        case EMenuFamilyPage:
        case EMenuFamilyAddOn: return 0;
        default: return DispatchFamily(family, command);
    }
}

int32_t CMainMenuGadget::DispatchOwn(int32_t aCommand) {
    if (const int32_t page = TutorialPage(aCommand)) {
        if (aCommand == 7000062 && NoTutorial()) Close();
        else OpenTutorial(page, aCommand);
        return 0;
    }
    switch (aCommand) {
        // ---- single steps
        case 19496:
            if (!NoTutorial()) OpenTutorial(3099, 19496);
            else Close();
            break;
        case 194962: OpenWithSave(KSoundVolume, nullptr, aCommand, 15); break;
        case 19497:
            iSmall.iSetter = 0;
            OpenWithSave(KBrightness, &iSmall.iSetter, aCommand, 15);
            break;
        case 708003: OpenWithSave(KSetBatterySaving, nullptr, aCommand, 15); break;
        case 19499:
            iNightSchemeFlag = 0;
            iColourSchemeSet = KSchemeDaySet;
            OpenWithSave(KColourScheme, &iColourSchemeSet, aCommand, 15);
            break;
        case 19500:
            iColourSchemeSet = iNightSchemeFlag ? KSchemeNightVariants : KSchemeNightSet;
            OpenWithSave(KColourScheme, &iColourSchemeSet, aCommand, 15);
            break;
        case 19501:
            iNightSchemeFlag = 1;
            iColourSchemeSet = KSchemeDayVariants;
            OpenWithSave(KColourScheme, &iColourSchemeSet, 19499, 15);
            break;
        case 19508:
            // The map list of the switch-map flow opens on the current maps folder.
            DispatchFlows(aCommand);
            break;
        case 19509: OpenWithSave(KSetDistanceUnits, Value(KUnitsValue), aCommand, 15); break;
        case 19510:
        case 19513: OpenGadget(KSetClockType, Value(KUnitsValue), aCommand); break;
        case 19511:
            iSmall.ResetClockSetter();
            // The device's own clock, under "Set the clock".
            iSmall.iClockSetter.iMessageText = KClockSetterMode;
            iSmall.iClockSetter.iLiveClock = 1;
            OpenGadget(KClockSetter, &iSmall.iClockSetter, aCommand);
            break;
        case 19539:
            OpenGadget(KUnitSettings, IsFeatureEnabled(KFeatureRuzevuWeather) ? Value(KUnitsValue) : nullptr,
                       aCommand);
            break;
        case 195097: OpenGadget(KSetTempUnits, nullptr, aCommand); break;
        case 195098: OpenGadget(KSetBarometerUnits, nullptr, aCommand); break;
        case 19520: OpenWithSave(KSetBacklight, nullptr, aCommand, 15); break;
        case 19522: OpenGadget(KCompass, nullptr, aCommand); break;
        case 19523: OpenGadget(KCompassText, nullptr, aCommand); break;
        case 19524:
        case 195202: OpenGadget(KStatusbarSettings, nullptr, aCommand); break;
        case 195211: OpenGadget(KPromptSettings, nullptr, aCommand); break;
        case 19532:
            if (IsFeatureEnabled(KFeatureMultiKeyboards)) OpenGadget(KKeyboardTask, nullptr, aCommand);
            break;
        case 19533: OpenGadget(KKeyboardSize, nullptr, aCommand); break;
        case 19534: OpenGadget(KKeyboardType, nullptr, aCommand); break;
        case 19535: OpenGadget(KSpellingAid, nullptr, aCommand); break;
        case 19537: OpenGadget(KNameDisplay, nullptr, aCommand); break;
        case 19538: OpenGadget(KAboutBox, nullptr, aCommand); break;
        case 19545: OpenGadget(KStartupWizard, nullptr, aCommand); break;
        case 19546: OpenGadget(KLegalWarning, nullptr, aCommand); break;
        case 195360: OpenGadget(KAdvancedPrefs1, nullptr, aCommand); break;
        case 195361: OpenGadget(KAdvancedPrefs2, nullptr, aCommand); break;
        case 195362: OpenGadget(KSearchProvider, nullptr, aCommand); break;
        case 195363: OpenGadget(KShortAdvancedPrefs, nullptr, aCommand); break;
        case 197791: OpenGadget(KStartupPreference, nullptr, aCommand); break;
        case 197782:
            iDocument.Reset();
            OpenGadget(KDocBrowser, &iDocument, aCommand);
            break;
        case 23555: OpenWithSave(KCradlePrefs, nullptr, aCommand, 15); break;
        case 23556: OpenGadget(KReplannerSettings, nullptr, aCommand); break;
        case 23557: OpenGadget(KLowCoverage, nullptr, aCommand); break;
        case 23751: OpenGadget(KTollPreference, nullptr, aCommand); break;
        case 23760: OpenGadget(KFerryPreference, nullptr, aCommand); break;
        case 23761: OpenGadget(KHovPreference, nullptr, aCommand); break;
        case 23762: OpenGadget(KUnpavedPreference, nullptr, aCommand); break;
        case 700012: OpenGadget(KGpsStatus, nullptr, aCommand); break;
        case 706613:
            iSmall.iSetter = 0;
            OpenGadget(KDemoSpeed, &iSmall.iSetter, aCommand);
            break;
        case 43012: OpenGadget(KQuickMenu, nullptr, aCommand); break;
        case 19653: OpenGadget(KWembicService, nullptr, aCommand); break;
        case 20105: OpenGadget(KRouteStepper, nullptr, 20105); break;
        case 23701:
            iItineraryBrowse = TParamsBrowseItinerary();
            OpenGadget(KBrowseItinerary, &iItineraryBrowse, aCommand);
            break;
        case 7425521:
            iOneValue = 1;
            OpenGadget(KSafetyLock, &iOneValue, aCommand);
            break;
        case 7425524:
            // What the chain compares when the preferences close.
            iFlows.iSavedSafetyLock = SettingsWord(658);
            iFlows.iQuickMenuOffer = SettingsWord(38153) == 0 ? 1 : 0;
            iFlows.iSavedSchoolWarnings = SettingsWord(38152);
            OpenGadget(KSafetyPreferences, nullptr, aCommand);
            break;
        case 7425535:
            iOneValue = 1;
            OpenGadget(KLaneWarning, &iOneValue, aCommand);
            break;
        case 7425536: OpenGadget(KLaneWarning, nullptr, aCommand); break;
        case 25000:
            if (IsFeatureEnabled(KFeatureVoiceRecording)) OpenGadget(KVoiceRecording, nullptr, aCommand);
            break;
        // ---- pages
        case 19514:
            if (!RequireRoute()) SetPage(9);
            break;
        case 19515: SetPage(71); break;
        case 19516:
            if (!RequireRoute()) SetPage(7);
            break;
        case 19526: SetPage(70); break;
        case 19600: SetPage(3); break;
        case 19662: SetPage(KServicesPage); break;
        case 19666: SetPage(31); break;
        case 194951: SetPage(32); break;
        case 26063: SetPage(KFirstCorrectionPage); break;
        case 26120: SetPage(80); break;
        case 23718:
            iShortcutPageFlag = !iShortcutPageFlag;
            SetPage(33);
            break;
        case 760005:
            iPlanningStart = TickCountMs();
            SetPage(KLockedAlternativesPage);
            break;
        case 44030: SetPage(KServicesMenuPage); break;
        default: return NoStep(aCommand);
    }
    return 0;
}

int32_t CMainMenuGadget::NoStep(int32_t aCommand) {
    // A number of the command table whose step is missing would otherwise
    // do nothing without a word.
    std::fprintf(stderr, "main menu: no step for command %d\n", int(aCommand));
    ++iNoStepCount;
    iLastNoStep = aCommand;
    return 0;
}

// ---- back -------------------------------------------------------------------------------------------------------

void CMainMenuGadget::OnBack() {
    const int32_t page = iCurrentPage;
    // A correction under review with corrections still to send goes back
    // to the map-correction flow.
    if (iCorrectionKind != -1 && Services().UnsentCorrectionCount() > 0) {
        iCorrectionKind = -1;
        OpenMapCorrections(3);
        return;
    }
    if (IsFeatureEnabled(KFeatureMainMenuOnStart)) {
        if (Between(page, 20, 28)) {
            if (page > 20 && IsFeatureEnabled(KFeatureAdvancedPrefs)) SetPage(KFirstPrefPage);
            else if (IsRoutePresent() || IsPlanning()) Close();
            else SetPage(KFirstMainPage);
        } else if (page == 41 || page == 70 || page == 71) {
            const int32_t m = DeviceModel();
            SetPage(page == 41 && OneOf(m, {45, 49, 50, 51, 69, 70}) ? 21 : KFirstPrefPage);
        } else if (page == 45 || page == 46 || page == 48 || page == 49) {
            SetPage(IsFeatureEnabled(KFeatureDisableUpload) ? KFirstPrefPage : 41);
        } else {
            Close();
        }
        return;
    }
    if (page == 80) {
        FlashTextById(StringNumberOfName("StrMsgStreetNoChanges"), 1500);
        SetPage(46);
        return;
    }
    Close();
    // Back from the alternatives shows the route summary.
    if (page == 5) Dispatch(700006);
}

// ---- the family flows ----------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::DispatchFamily(TMenuCommandFamily aFamily, int32_t aCommand) {
    // The multi-step flows of navigation, places, settings, phone, safety
    // cameras and online services follow one another here as they are
    // built; a command of a flow not built yet does nothing. Navigate to
    // opens the location selector with the menu's record and plans to the
    // place chosen (MainMenuNavigateTo.cpp); the map browser opens by its
    // number, its record and answers come with its flow (until then it
    // starts with a record of its own).
    if (DispatchFlows(aCommand)) return 0;
    if (aFamily == EMenuFamilySettings) return DispatchVoice(aCommand);
    if (aFamily == EMenuFamilyPlaces || aCommand == 19512 || aCommand == 19518) return DispatchPlaces(aCommand);
    if (aFamily == EMenuFamilyPhone) return DispatchPhone(aCommand);
    if (aFamily == EMenuFamilyCameras) return DispatchCameras(aCommand);
    if (aFamily != EMenuFamilyNavigation) return NoStep(aCommand);
    switch (aCommand) {
        case 700004:
            if (NavigateToShortcut()) return 0;
            iFlows.iDepartureAsked = 0;
            OpenNavigateTo();
            return 0;
        case 700115: return Dispatch(700004);
        case 700000: {
            iBrowseRecord.Reset();
            ShowTrafficOnBrowser();
            OpenGadget(KMapBrowse, &iBrowseRecord, 700000);
            return 0;
        }
        case 700018:
        case 700019:
        case 700106:
        case 760006:
        case 760007:
        case 760009:
        case KPlanToChosenPlace: PlanFromMenu(aCommand); return 0;
        default: return DispatchRoutes(aCommand);
    }
}

int32_t CMainMenuGadget::ResumeFamily(TMenuCommandFamily aFamily, int32_t aCode) {
    if (ResumeFlows(aCode)) return 1;
    if (aFamily == EMenuFamilySettings) return ResumeVoice(aCode);
    if (aFamily == EMenuFamilyPlaces || aCode == 19518) return ResumePlaces(aCode);
    if (aFamily == EMenuFamilyPhone) return ResumePhone(aCode);
    if (aFamily == EMenuFamilyCameras) return ResumeCameras(aCode);
    if (aFamily != EMenuFamilyNavigation) return 0;
    switch (aCode) {
        case 700004: ReturnFromNavigateTo(); return 1;
        case KPlanToChosenPlace:
            // The plan is made (or left): the driving view follows it.
            Close();
            return 1;
        case 700000:
        case 700005:
        case 20202:
            // A place the user took for a map correction (the map menu's
            // correction location): the correction menu follows, for it.
            if (iBrowseRecord.iResultSet) {
                iBrowseRecord.iResultSet = 0;
                iMapBrowseReturn = aCode;
                iCorrectionLocation.iLocation = iBrowseRecord.iResult;
                iCorrectionLocation.iMarkedIndex = 0;
                if (iBrowseRecord.iResult.iOrigin == KPoiOrigin) {
                    iCorrectionLocation.iText1.Copy(iBrowseRecord.iPoiName);
                    iCorrectionLocation.iOpenerValue = iBrowseRecord.iPoiId;
                }
                Dispatch(KCorrectionsPage);
                return 1;
            }
            if (aCode != 700000) return 1;
            if (iCurrentPage == 80) SetPage(46);
            if (!IsFeatureEnabled(KFeatureMainMenuOnStart) || IsRoutePresent() || IsPlanning()) Close();
            return 1;
        default: return ResumeRoutes(aCode);
    }
}
