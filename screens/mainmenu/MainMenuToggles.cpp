// The commands the menu handles in place: switches that flip a setting or a
// device function and lay the page out again so that the item shows its
// other face, and the few actions that need only a question, a message or a
// page change. Every other command goes to the dispatcher unchanged.
#include <initializer_list>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "device/HostValues.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuValues.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

using menuvalues::OneOf;

enum : int32_t {
    KFeatureZeroVolume = 53, KFeatureWorkFeldrin = 203, KFeaturePhone = 67, KFeatureSimpleMainMenu = 231,
    KFeatureAltStatusBar = 158, KFeatureTarrowin1 = 163, KFeatureSwitchDayNightNoQuery = 132,
    KFeatureSimplePlanRoute = 233, KFeatureInternalModem = 181, KFeatureVoiceRecording = 34,
    KFeatureClearRouteOnSuspend = 240
};
enum : int32_t {
    KWordTipFlags = 351, KWordTips = 354, KWordVolumeLevel = 377, KWordHeadlightLink = 378,
    KWordDarknessLink = 379, KWordSchemeChosen = 380, KWordOrientation = 384, KWordSwapped = 385,
    KWordSensorAid = 387, KWordBluetoothOn = 388, KWordFlightMode = 390, KWordMapView2d = 659,
    KWordMapView3d = 661, KWordPoisShown = 665, KWordLeftHanded = 675, KWordSchematic = 799, KWordVolume = 800,
    KWordClock = 804, KWordCompass = 835, KWordLaneImages = 853, KWordWendil = 867, KWordWendilState = 870,
    KWordWendilMode = 871, KWordCustomVoice = 38147, KWordVoiceGuidance = 39006, KWordAutoMapView = 39007,
    KWordDrivingViewSet = 39882, KWordMapViewCopy = 39883, KWordMapViewCopySet = 39884
};
// Screens the toggles open.
enum : int32_t {
    KTutorial = 10, KQuery = 24, KSetMapView = 75, KBluetoothPrefs = 108, KTipBox = 110,
    KSingleChoice = 225, KSetFlightMode = 241, KAutoZoomPrefs = 297, KSetMapViewTarrowin = 298
};
constexpr int32_t KOkButton = 6;
constexpr int32_t KDurationShort = 1500;
constexpr int32_t KDurationHeadlights = 1501;


int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The road-block lengths of the avoid items, in metres.
int32_t AvoidLength(int32_t aCommand) {
    switch (aCommand) {
        case 700014: return 100;
        case 700015: return 500;
        case 700016: return 2000;
        case 700017: return 5000;
        case 700101: return 91;
        case 700102: return 402;
        case 700103: return 1609;
        case 700104: return 4830;
        default: return 0;
    }
}

} // namespace

void CMainMenuGadget::KeepFocusAndRelayout() {
    RestoreFocus();
    Layout();
}

void CMainMenuGadget::OnItemActivated(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    if (!settings) {
        Dispatch(aCommand);
        return;
    }
    CGameSettings& s = *settings;
    MMainMenuServices& services = Services();
    const auto flip = [&s](int32_t aWord) { s[aWord] = s[aWord] ? 0 : 1; };
    const int32_t model = DeviceModel();

    if (aCommand >= 23365 && aCommand <= 23414) {
        // The entry of an add-on application: its message goes to the
        // application, and the menu closes whether or not one was sent.
        TMenuAddOnApplication application;
        if (services.AddOnApplication(aCommand, application) && application.iMessage.Length() > 0)
            services.SendAddOnMessage(application);
        Close();
        return;
    }
    if (const int32_t length = AvoidLength(aCommand)) {
        if (IsRoutePresent()) {
            iRoadBlockLength = length;
            Dispatch(700105);
        } else {
            FlashTextById(Text("StrNoRoute"), KDurationShort);
        }
        return;
    }
    switch (aCommand) {
        case 19502:
            if (LockMode() == 1) {
                // An alternative controller drives the screens: no left-handed layout.
                FlashTextById(Text("StrUseAlternativeController"), KDurationShort);
            } else {
                flip(KWordLeftHanded);
            }
            SaveWithin(15);
            KeepFocusAndRelayout();
            return;
        case 19503:
            flip(KWordOrientation);
            KeepFocusAndRelayout();
            return;
        case 19519: {
            if (!IsFeatureEnabled(KFeaturePhone)) {
                Layout();
                return;
            }
            if (s[KWordFlightMode]) {
                Tbuf<256> text;
                Tbuf<64> bluetooth;
                bluetooth.CopyZ(GetText(Text("StrBluetooth")));
                FillText(Tptr(GetText(Text("StrFlightModeFeatureDisabled"))), bluetooth, text);
                ShowFlashMessage(text.PtrZ(), KDurationShort);
                Layout();
                return;
            }
            const bool ownScreen =
                IsFeatureEnabled(KFeatureWorkFeldrin) ||
                (services.IsAudioModel() && model != 16 && model != 17 &&
                 OneOf(model, {22, 30, 29, 42, 12, 13, 3, 2, 9, 20}));
            if (ownScreen) {
                OpenGadget(KBluetoothPrefs, nullptr, 19519);
                return;
            }
            RestoreFocus();
            if (iEnvironment) iEnvironment->SoundHooks().SetBluetoothState(s[KWordBluetoothOn] ? 2 : 1, 1, 1);
            Layout();
            return;
        }
        case 19525:
            s[KWordCompass] = (s[KWordCompass] & 0xFFFF) ? 0 : 2;
            SaveWithin(15);
            Close();
            return;
        case 19540:
            flip(KWordClock);
            SaveWithin(15);
            Layout();
            return;
        case 19548:
            if (IsFeatureEnabled(KFeatureTarrowin1)) {
                OpenGadget(KAutoZoomPrefs, nullptr, 19548);
                return;
            }
            iChoice.Reset();
            iChoice.iMessageText = Text("StrTitleAutoZoom");
            iChoice.iSecondText = Text("StrPromptAutoZoom");
            AddChoiceItem(iChoice, Text("StrAutoZoomEnable"), -1);
            AddChoiceItem(iChoice, Text("StrAutoZoomDisable"), -1);
            iChoice.iEntries[s[850] ? 0 : 1].iSelected = 1;
            OpenGadget(KSingleChoice, &iChoice, 19548);
            return;
        case 19660:
            flip(KWordTips);
            SaveWithin(45);
            if (s[KWordTips]) s[KWordTipFlags] = 1;
            KeepFocusAndRelayout();
            return;
        case 19703:
            RotateScreen();
            return;
        case 20300:
            iQuery.Set(0, Text("StrDownloadMapMessagePindrel"), -1, nullptr, nullptr);
            iQuery.iAffirmativeText = KOkButton;
            iQuery.iNegativeText = -1;
            iQuery.iThirdText = -1;
            OpenGadget(KQuery, &iQuery, 20300);
            return;
        case 194953:
        case 194954:
            if (!IsFeatureEnabled(KFeatureVoiceRecording)) return;
            s[KWordCustomVoice] = aCommand == 194953 ? 1 : 0;
            Layout();
            return;
        case 195201:
            if (IsFeatureEnabled(KFeatureInternalModem)) {
                OpenGadget(KSetFlightMode, nullptr, 195201);
                Layout();
                return;
            }
            s.ToggleMobileData();
            Layout();
            return;
        case 700003:
            ExitApplication();
            return;
        case 700007:
            if (IsFeatureEnabled(KFeatureSimpleMainMenu)) {
                flip(KWordMapView2d);
                SaveWithin(15);
                Close();
            } else if (IsFeatureEnabled(KFeatureAltStatusBar)) {
                OpenTutorial(5099, 700007);
            } else if (IsFeatureEnabled(KFeatureTarrowin1)) {
                OpenGadget(KSetMapViewTarrowin, nullptr, 850015);
            } else {
                OpenGadget(KSetMapView, nullptr, 7000071);
            }
            return;
        case 700008:
            s[KWordSchematic] = s[KWordSchematic] == 2 ? 0 : 2;
            OnChildClosed(19543);
            return;
        case 700009:
            flip(KWordPoisShown);
            SaveWithin(15);
            if (services.PoiCategoryCount() == 0) FlashTextById(Text("StrNoPoiFound"), KDurationShort);
            Close();
            return;
        case 700010:
            if (iEnvironment) iEnvironment->SoundHooks().ToggleSound();
            if (IsFeatureEnabled(KFeatureZeroVolume)) {
                if (s[KWordVolume] != 0) {
                    s[KWordVolume] = 0;
                    Close();
                    return;
                }
                s[KWordVolume] = s[KWordVolumeLevel];
                SaveWithin(0);
                if (iEnvironment) iEnvironment->SoundHooks().SetVolume(s[KWordVolume]);
                Tbuf<128> text;
                FillText(Tptr("%s %d%%"), {Tptr(GetText(Text("StrSliderSoundVolume"))), s[KWordVolume]}, text);
                ShowFlashMessage(text.PtrZ(), KDurationShort);
            }
            Close();
            return;
        case 700011:
            SwitchNightColours();
            return;
        case 700019:
            Dispatch(700019);
            return;
        case 700021:
            if (IsFeatureEnabled(KFeatureSimplePlanRoute) || model == 49) SetPage(52);
            else SetPage(iLockedStart ? KLockedAlternativesPage : 5);
            if (services.IsPositionOnMap() && iEnvironment && iEnvironment->Services().CanShowTip(27, 1))
                OpenGadget(KTipBox, TGadgetRecord::Value(27), KResultRelayout);
            return;
        case 700031:
            if (RequireRoute()) return;
            iQuery.Set(0, Text("StrReallyClearRoute"), -1, nullptr, nullptr);
            OpenGadget(KQuery, &iQuery, 700031);
            return;
        case 700032:
            ClearRoute();
            return;
        case 700113:
            if (services.HasSensorsPart()) {
                flip(KWordSensorAid);
                SaveWithin(5);
            } else {
                s[KWordSensorAid] = 0;
                FlashTextById(Text("StrNoASNforMap"), KDurationShort);
            }
            KeepFocusAndRelayout();
            return;
        case 708002:
            flip(KWordWendil);
            s[KWordWendilMode] &= 1;
            s[KWordWendilState] = 0;
            Layout();
            return;
        case 710000:
            SetPage(KStatusPage);
            return;
        case 832010:
            if (!services.IsComplexJunctionViewAvailable() && !services.IsLanePictureOverlayEnabled()) {
                iQuery.Set(0, Text("StrLaneGuidanceMapIncompatible"), Text("StrShowLaneImages"), nullptr, nullptr);
                iQuery.iAffirmativeText = KOkButton;
                iQuery.iNegativeText = -1;
                iQuery.iThirdText = -1;
                OpenGadget(KQuery, &iQuery, 832010);
                return;
            }
            flip(KWordLaneImages);
            SaveWithin(15);
            Close();
            return;
        case 850010: {
            // Voice guidance the other way: on also switches the sound on,
            // off stops what is being said.
            const int32_t on = s[KWordVoiceGuidance] ? 0 : 1;
            s[KWordVoiceGuidance] = on;
            if (on && s[371] == 0 && iEnvironment) iEnvironment->SoundHooks().ToggleSound();
            if (!on) StopSounds();
            Close();
            return;
        }
        case 7000072:
            flip(KWordMapView3d);
            SaveWithin(15);
            Close();
            return;
        case 7000112: {
            Tbuf<256> question;
            question.CopyZ(GetText(Text("StrLinkSchemeToDarkness")));
            question.AppendChar('?');
            iQuery.SetWithText(0, Text("StrFmt"), -1, question);
            OpenGadget(KQuery, &iQuery, 7000112);
            return;
        }
        default: break;
    }
    Dispatch(aCommand);
}

void CMainMenuGadget::SwitchNightColours() {
    CGameSettings& s = *GetSettings();
    const int32_t model = DeviceModel();
    // A dock that switches the scheme itself, and reports no car dock, asks no questions.
    const bool dockSwitches =
        OneOf(model, {2, 3, 5, 7, 9, 12, 13, 20, 29, 42}) && Services().DockState() == 0;
    if (!IsFeatureEnabled(KFeatureSwitchDayNightNoQuery) && !dockSwitches) {
        if (s[KWordDarknessLink]) {
            OnItemActivated(7000112);
            return;
        }
        if (s[KWordHeadlightLink]) {
            FlashTextById(Text("StrLinkSchemeToHeadlights"), KDurationHeadlights);
            if (CloseWhenDone()) Close();
            return;
        }
    }
    s[KWordSchemeChosen] = 1;
    s.ToggleNightMode(1);
    SaveWithin(15);
    Close();
}

void CMainMenuGadget::ClearRoute() {
    CGameSettings& s = *GetSettings();
    if (iEnvironment) {
        iEnvironment->ResetForMapChange(1);
        if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->SetRouteState(0);
        iEnvironment->TellRouteCleared();
    }
    FlashTextById(Text("StrRouteCleared"), KDurationShort);
    SaveWithin(0);
    if (IsFeatureEnabled(KFeatureTarrowin1)) {
        s[KWordDrivingViewSet] = 0;
        if (s[KWordAutoMapView] && !s[KWordMapView2d] && s[KWordMapViewCopy] && !s[KWordMapViewCopySet])
            s[KWordMapView2d] = s[KWordMapView2d] ? 0 : 1;
        s[KWordMapViewCopy] = s[KWordMapView2d];
        s[KWordMapViewCopySet] = 0;
    }
    if (IsFeatureEnabled(KFeatureClearRouteOnSuspend) && iEnvironment) iEnvironment->SetStandbyRouteState(2);
    if (IsSafetyLocked()) Layout();
    else Close();
}

void CMainMenuGadget::ExitApplication() {
    if (!iEnvironment) return;
    // A running replay stops and the tracking starts afresh.
    iEnvironment->TrackReplay().Stop();
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->ResetTracking();
    const int32_t mapError = iEnvironment->SaveMapSettingsNow(0);
    const int32_t error = iEnvironment->SaveSettingsNow(0);
    iEnvironment->WriteDeviceInfo();
    if (mapError == KErrNone && error == KErrNone) {
        iEnvironment->RequestExit();
        return;
    }
    // The settings could not be written: the user decides.
    const int32_t first = mapError != KErrNone ? mapError : error;
    iQuery.Set(TParamsQueryGadget::KError, Text("StrQuerySaveSettings"), Text("StrCONFIRM"),
               iEnvironment->Units().GetFileErrorText(first), nullptr);
    OpenGadget(KQuery, &iQuery, 700003);
}

void CMainMenuGadget::RotateScreen() {
    CGameSettings& s = *GetSettings();
    // (0, 0) -> (0, 1) -> (1, 0) -> (1, 1) -> (0, 0)
    const int32_t step = (s[KWordOrientation] ? 2 : 0) + (s[KWordSwapped] ? 1 : 0);
    const int32_t next = (step + 1) % 4;
    s[KWordOrientation] = next >> 1;
    s[KWordSwapped] = next & 1;
    int32_t width = 0, height = 0;
    HostValues().ScreenSize(width, height);
    CCanvas* screen = iEnvironment ? iEnvironment->Screen() : nullptr;
    if (screen && width > 0 && height > 0) {
        if (s[KWordSwapped]) CreateScreenCanvas(*screen, height, width);
        else CreateScreenCanvas(*screen, width, height);
        iEnvironment->RefreshLayout();
    }
    KeepFocusAndRelayout();
}
