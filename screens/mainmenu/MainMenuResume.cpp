// What follows when a screen that a command opened closes: the controller
// hands the menu the resume code the command gave; the menu reads the
// answer from the record the screen filled and continues: nothing, another
// page, the next command, another screen, or closing. The resume codes the
// controller handles itself (-916273 lay out again, -916274 back, -916275
// close too, 444444) never reach it.
#include <initializer_list>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "routing/PlanningHandler.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuValues.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

using menuvalues::OneOf;

enum : int32_t {
    KFeatureRuzevuWeather = 13, KFeatureBatteryAfterBrightness = 82, KFeatureAltStatusBar = 158,
    KFeatureTarrowin1 = 163, KFeatureSunPosPrediction = 126, KFeatureInternalModem = 181,
    KFeatureMainMenuOnStart = 242
};
enum : int32_t {
    KWordTipFlags = 351, KWordTipsClock = 352, KWordTipsShown = 353, KWordDarknessLink = 379,
    KWordSchemeChosen = 380, KWordShowAll = 686, KWordVolume = 800, KWordCompass = 835, KWordVoiceCheck = 836,
    KWordStreetNames = 844, KWordAutoZoom = 850, KWordLanguage = 2, KWordPrivacyAnswered = 41917
};
enum : int32_t { KSetMapView = 75, KCompassText = 80, KPlanningPreference = 72, KAutoZoomPrefs = 297,
                 KSetMapViewTarrowin = 298 };


// The languages whose keyboards offer a spelling aid (German, the two
// Nordic languages of the keyboards and Danish).
bool LanguageHasSpellingAid(int32_t aLanguage) { return OneOf(aLanguage, {1, 8, 9, 12}); }

// Resume codes that exist only as steps of a family's flow.
TMenuCommandFamily StepFamily(int32_t aCode) {
    // 20202: the traffic menu's return to the map browser, a return of the map browse.
    if (OneOf(aCode, {45001, 777773, 20202})) return EMenuFamilyNavigation;
    if (OneOf(aCode, {26025, 26077, 43016, 43017, 850020})) return EMenuFamilyPlaces;
    if (OneOf(aCode, {19525, 195203})) return EMenuFamilySettings;
    if (OneOf(aCode, {23197, 23198, 42014, 7304007, 7304020, 7304220})) return EMenuFamilyPhone;
    if (OneOf(aCode, {7305109, 7305127, 7305141, 7305210, 730510101}) || (aCode >= 7425521 && aCode <= 7425537))
        return EMenuFamilyCameras;
    if (OneOf(aCode, {19552, 19784, 20201, 708004, 1962101, 840003})) return EMenuFamilyOnline;
    return EMenuFamilyNone;
}

} // namespace

int32_t CMainMenuGadget::OnChildClosed(int32_t aCode) {
    // The item activated last is focused at the next layout.
    if (iStartRecord && iStartRecord->iLastActivated > 0) iStartRecord->iFocusedItem = iStartRecord->iLastActivated;
    Layout();
    if (ResumeToggle(aCode) || ResumeOwn(aCode)) return 0;
    // The codes whose screens end the menu.
    if (OneOf(aCode, {19512, 19519, 19525, 19538, 19552, 19653, 20200, 20219, 23201, 25000, 45002, 45003, 194952,
                      700006, 700012, 700105, 700112, 700114, 700115, 760008, 832010, 840000, 850015, 850020,
                      7305111, 197782, 23196, 19783, 706617, 706618})) {
        Close();
        return 0;
    }
    TMenuCommandFamily family = MenuCommandFamily(aCode);
    if (family == EMenuFamilyOwn || family == EMenuFamilyNone || family == EMenuFamilyPage ||
        family == EMenuFamilyAddOn)
        family = StepFamily(aCode);
    if (family != EMenuFamilyNone && family != EMenuFamilyPage && family != EMenuFamilyAddOn)
        ResumeFamily(family, aCode);
    return 0;
}

// The returns of the screens and questions the in-place toggles open.
int32_t CMainMenuGadget::ResumeToggle(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case 19548:
            if (!IsFeatureEnabled(KFeatureTarrowin1) && settings && !iChoice.iClosedWithSecond)
                (*settings)[KWordAutoZoom] = iChoice.iEntries[0].iSelected ? 1 : 0;
            return 1;
        case 195201:
            if (IsFeatureEnabled(KFeatureInternalModem)) Close();
            return 1;
        case 700003:
            // The settings could not be written on exit: yes tries again,
            // no leaves them as they were; the program ends either way.
            if (iEnvironment) {
                if (iQuery.iAnswerAffirmative) {
                    iEnvironment->SaveMapSettingsNow(1);
                    iEnvironment->SaveSettingsNow(1);
                }
                iEnvironment->RequestExit();
            }
            return 1;
        case 700007:
            if (!IsFeatureEnabled(KFeatureAltStatusBar)) {
                Close();
            } else if (IsFeatureEnabled(KFeatureTarrowin1)) {
                OpenGadget(KSetMapViewTarrowin, nullptr, 850015);
            } else {
                OpenGadget(KSetMapView, nullptr, 7000071);
            }
            return 1;
        case 7000071: OpenGadget(KAutoZoomPrefs, nullptr, 850015); return 1;
        case 700031:
            if (iQuery.iAnswerAffirmative) OnItemActivated(700032);
            return 1;
        case 7000112:
            if (!settings) return 1;
            if (iQuery.iAnswerAffirmative) {
                (*settings)[KWordSchemeChosen] = 1;
                if (iEnvironment) iEnvironment->SaveSettingsNow(0);
                SaveWithin(15);
                Close();
            } else {
                // The colours are no longer linked to darkness; the switch
                // then goes the plain way.
                (*settings)[KWordDarknessLink] = 0;
                OnItemActivated(700011);
            }
            return 1;
        default: return 0;
    }
}

// The returns of the dispatcher's own single steps, pages and tutorial pages.
int32_t CMainMenuGadget::ResumeOwn(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    const auto word = [this](int32_t aWord) { return SettingsWord(aWord); };
    const auto refreshNames = [this, &word] {
        CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
        if (tracker && word(KWordStreetNames)) tracker->StepLocationNameLookup();
    };
    // The keyboard preferences done: the page is built again.
    const auto keyboardsDone = [this] {
        SaveWithin(15);
        Layout();
    };
    switch (aCode) {
        case 19496: Dispatch(194962); return 1;
        case 194962:
            if (!(Services().IsVoiceOutputAvailable() && !word(KWordVoiceCheck))) {
                Tbuf<128> text;
                FillText(Tptr("%s %d%%"),
                         {Tptr(GetText(StringNumberOfName("StrSliderSoundVolume"))), word(KWordVolume)}, text);
                ShowFlashMessage(text.PtrZ(), 1500);
            }
            Close();
            return 1;
        case 19497:
            if (iSmall.iSetter == 0 && IsFeatureEnabled(KFeatureBatteryAfterBrightness)) Dispatch(708003);
            return 1;
        case 19499:
            // The day scheme chosen: the night scheme follows (the night
            // variants after the day variants).
            if (GetLastResult() == 0) Dispatch(19500);
            else CloseUnlessSimpleMenu();
            return 1;
        case 19500:
            if (GetLastResult() == 0) CloseUnlessSimpleMenu();
            return 1;
        case 19508: case 23556: case 23557: case 23751: case 23760: case 23761: case 23762: case 706613:
            ResumeFlows(aCode);
            return 1;
        case 19509: Dispatch(19513); return 1;
        case 19510: Dispatch(19511); return 1;
        case 19513:
            if (!Services().IsChinaMap()) Dispatch(19539);
            return 1;
        case 19511:
            if (word(KWordShowAll) == 0) Close();
            return 1;
        case 19539:
            if (IsFeatureEnabled(KFeatureRuzevuWeather)) Dispatch(195097);
            return 1;
        case 195097: Dispatch(195098); return 1;
        case 19522: {
            const int32_t compass = word(KWordCompass) & 0xFFFF;
            if (compass == 1 || compass == 2) OpenGadget(KCompassText, nullptr, 19523);
            else SaveWithin(25);
            return 1;
        }
        case 19523: SaveWithin(25); return 1;
        case 19524:
        case 195202:
        case 195211:
            SaveWithin(25);
            Close();
            return 1;
        case 19532:
        case 19535: keyboardsDone(); return 1;
        case 19533: Dispatch(19534); return 1;
        case 19534:
            if (LanguageHasSpellingAid(word(KWordLanguage))) Dispatch(19535);
            else keyboardsDone();
            return 1;
        case 19537:
            refreshNames();
            SaveWithin(45);
            return 1;
        case 19545: Dispatch(19546); return 1;
        case 19546:
            if (!IsFeatureEnabled(KFeatureMainMenuOnStart)) {
                Close();
                return 1;
            }
            if (settings && word(KWordTipsClock) == 0) ResetTipsClock();
            SetPage(KFirstMainPage);
            return 1;
        case 195360:
            refreshNames();
            Dispatch(195361);
            return 1;
        case 195361:
        case 195362:
        case 195363: SaveWithin(45); return 1;
        case 19662:
            if (word(KWordPrivacyAnswered)) SetPage(KServicesPage);
            return 1;
        case 23554:
            iSmall.iSetter = 0;
            OpenGadget(KPlanningPreference, &iSmall.iSetter, 23552);
            return 1;
        case 7000062: Dispatch(700006); return 1;
        case 197791: return ResumePictures(aCode);
        // Steps with nothing further.
        case 708003: case 195098: case 19520: case 23555: case 43012: case 20105: case 23701: case 23711:
        case 23712: case 23715: case 23716: case 23717: case 237130: case 237131: return 1;
        default: return 0;
    }
}

void CMainMenuGadget::ResetTipsClock() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    (*settings)[KWordTipsShown] = 0;
    (*settings)[KWordTipsClock] = int32_t(Now() / 1000);
    (*settings)[KWordTipFlags] &= ~1;
}

int32_t CMainMenuGadget::IsPlanning() const {
    CPlanningHandler* planning = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    return planning && planning->IsPlanning() ? 1 : 0;
}
