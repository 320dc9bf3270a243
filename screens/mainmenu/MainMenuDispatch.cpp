// The command dispatcher: every action of the menus is a command number.
// Dispatch acts at once (shows a page, flips a flag, closes the menu) or
// opens the command's screen by its gadget number with one of the records
// the menu keeps and a resume code, which OnChildClosed continues from when
// the screen closes. A screen whose class the factory does not have is
// refused there ("request for gadget with id N failed") and the menu stays
// as it was. The commands of the multi-step families go to their flows.
#include <initializer_list>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/time/DateTime.h"
#include "platform/Clock.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuValues.h"
#include "traffic/store/TrafficManager.h"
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
constexpr int32_t KFeatureOnlineTraffic = 21;
constexpr int32_t KFeatureTmcTraffic = 182;
constexpr int32_t KWordTrafficOnMap = 815;
constexpr int32_t KWordPrivacyAnswered = 41917;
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

TMenuCommandFamily MenuCommandFamily(int32_t aCommand) {
    const int32_t c = aCommand;
    if (Between(c, 0, 99) || OneOf(c, {-6, -19, -20, -33})) return EMenuFamilyPage;
    if (Between(c, 23365, 23414)) return EMenuFamilyAddOn;
    // The single steps, pages and tutorial pages the dispatcher runs itself.
    if (OneOf(c, {19496, 194962, 19497, 708003, 19499, 19500, 19501, 19508, 19509, 19510, 19513, 19511, 19539,
                  195097, 195098, 19520, 19522, 19523, 19524, 195202, 195211, 19532, 19533, 19534, 19535, 19537,
                  19538, 19545, 19546, 195360, 195361, 195362, 195363, 197791, 197782, 23555, 23556, 23557, 23751,
                  23760, 23761, 23762, 700012, 706613, 43012, 19653, 20105, 23701, 7425521, 7425524, 7425535, 7425536,
                  25000, 19514, 19515, 19516, 19526, 19600, 19662, 19666, 194951, 26063, 26120, 23718, 760005,
                  44030}) ||
        TutorialPage(c) != 0)
        return EMenuFamilyOwn;
    if (OneOf(c, {19512, 19514, 19516, 19518, 20105, 20219, 23751, 45000, 45002, 45003, 235520, 700000, 700013,
                  700018, 700019, 700105, 700106, 700108, 704413, 705513, 706613, 777771, 850025}) ||
        Between(c, 23552, 23557) || Between(c, 23760, 23762) || Between(c, 700004, 700006) ||
        Between(c, 700114, 700116) || Between(c, 760006, 760010))
        return EMenuFamilyNavigation;
    if (OneOf(c, {19492, 19493, 19505, 19507, 19782, 19783, 23205, 23206, 26000, 26060, 26079, 26090, 26095, 26100,
                  26105, 26110, 26120, 26125, 26130, 43013, 43014, 43016, 43017, 700002, 700023}) ||
        Between(c, 26063, 26067) || Between(c, 26069, 26076))
        return EMenuFamilyPlaces;
    if (OneOf(c, {19495, 19498, 19504, 19517, 19521, 19547, 19711, 19712, 19778, 44000, 194952, 195171, 196611,
                  700112}) ||
        Between(c, 19541, 19544) || Between(c, 19801, 19811) || Between(c, 197791, 197794))
        return EMenuFamilySettings;
    if (OneOf(c, {19663, 19664, 23196, 23204, 23207, 7304000, 7304001, 7304003, 7304004, 7304006, 7304222,
                  7304223, 7304300}) ||
        Between(c, 23199, 23201) || Between(c, 42000, 42002) || Between(c, 42011, 42013) ||
        Between(c, 43001, 43010) || Between(c, 706614, 706618) || Between(c, 7304011, 7304016) ||
        Between(c, 7304211, 7304217))
        return EMenuFamilyPhone;
    if (OneOf(c, {195204, 7305108, 730510102, 730510302, 730510502, 730510802, 17305107, 173051072}) ||
        Between(c, 7305101, 7305106) || Between(c, 7305110, 7305126) || Between(c, 7305130, 7305140) ||
        Between(c, 7425521, 7425537))
        return EMenuFamilyCameras;
    if (OneOf(c, {19550, 19600, 19601, 19611, 19621, 19631, 19641, 19651, 19652, 19777, 19780, 19781, 20200, 23714,
                  44021, 196312, 708001, 840010, 840011, 840020, 840030, 840031, 840040, 840050, 840060, 840061,
                  840070, 840080, 860001}) ||
        Between(c, 706655, 706658) || Between(c, 840000, 840002) || Between(c, 6000002, 6000012))
        return EMenuFamilyOnline;
    return EMenuFamilyNone;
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
            iDocument.SetLength(0);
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
        default: break;
    }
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
    if (aFamily != EMenuFamilyNavigation) return 0;
    switch (aCommand) {
        case 700004:
            if (NavigateToShortcut()) return 0;
            iFlows.iDepartureAsked = 0;
            OpenNavigateTo();
            return 0;
        case 700115: return Dispatch(700004);
        case 700000: {
            iBrowseRecord.Reset();
            if (IsFeatureEnabled(KFeatureTmcTraffic) || IsFeatureEnabled(KFeatureOnlineTraffic)) {
                CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
                iBrowseRecord.iTrafficRequested = 1;
                iBrowseRecord.iShowTraffic = traffic && traffic->IsStarted() && SettingsWord(KWordTrafficOnMap) ? 1 : 0;
            }
            OpenGadget(KMapBrowse, &iBrowseRecord, 700000);
            return 0;
        }
        case 700013:
        case 700018:
        case 700019:
        case 700106:
        case 760006:
        case 760007:
        case 760009:
        case KPlanToChosenPlace: PlanFromMenu(aCommand); return 0;
        default: return 0;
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
            if (iCurrentPage == 80) SetPage(46);
            if (!IsFeatureEnabled(KFeatureMainMenuOnStart) || IsRoutePresent() || IsPlanning()) Close();
            return 1;
        default: return 0;
    }
}
