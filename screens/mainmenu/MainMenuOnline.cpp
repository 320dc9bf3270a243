// The menu's online service commands (downloads, updates, the connection
// status), the traffic menu, the product information question and the music
// player's entries. A service command passes the privacy gate first; its
// online step then opens the service task, which closes the menu when it
// ends unless the command has a return of its own.
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "music/MusicServer.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

// Four of these are no cases of DispatchOnline: 1962101, 708004, 20201 and 19784 are handed to
// OpenGadget as the code of an opened screen, and ResumeOnline has a case for each. A screen that
// needs an ending of its own gets such a number here.
enum : int32_t {
    KDownloadMap = 19611, KDownloadPoi = 19621, KPoiTypesReread = 1962101, KDownloadVoice = 19631,
    KDownloadScheme = 19641, KCheckUpdate = 19651, KQuickLocate = 19652, KDownloadMore = 708001,
    KDownloadMoreDone = 708004, KDeviceDenied = 19601, KConnectionStatus = 44021, KMusicPrefs = 19550,
    KQuickMenuHint = 19552, KServicesCommand = 19600, KTraffic = 20200, KTrafficDone = 20201, KMapBrowseReturn = 20202,
    KTrafficFirst = 6000002, KTrafficLast = 6000012, KTrafficJams = 23714, KProductInfo = 860001, KRouteSummary = 700006,
    KWeather = 706655, KWeatherRequest = 706656, KWeatherShow = 706657, KWeatherPlace = 706658,
    KJukebox = 19777, KMultimedia = 19780, KIpod = 19781, KIpodMusic = 19784
};
enum : int32_t {
    KGadgetQuery = 24, KGadgetMicroBrowser = 162, KGadgetDownloadScheme = 143, KGadgetTrafficDevice = 246,
    KGadgetWorkTensol = 194, KGadgetWork = 193, KGadgetGsmStatus = 211, KGadgetMusicOptions = 150,
    KGadgetTrafficMenu = 317, KGadgetSelector = 27, KGadgetActiveViewer = 124, KGadgetServiceError = 125,
    KGadgetWeather = 64, KGadgetWeatherExtended = 65, KGadgetMusicMenu = 147, KGadgetIpodConnect = 152
};
enum : int32_t {
    KFeatureOffline = 28, KFeatureGprs = 33, KFeatureMp3 = 42, KFeatureIpod = 43, KFeatureRdsTmc = 182,
    KFeatureWork = 198, KFeatureWorkTensol = 202
};
constexpr int32_t KWordMusic = 683;
constexpr int32_t KOpenForHere = 2;  // the menu opened for the weather at the current position
constexpr int32_t KTextOk = 3;
// Page 50 lists the music and iPod items; BuildFixedPage in MainMenuPages.cpp builds it.
constexpr int32_t KMediaPage = 50;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

}  // namespace

// Answers 1 as soon as the command belongs here, even when a feature test makes it do nothing, so
// a command without its feature ends quietly instead of being offered to DispatchCorrections. The
// number passed last to OpenGadget decides which ResumeOnline case goes on afterwards.
int32_t CMainMenuGadget::DispatchOnline(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case KDownloadMap:
            if (IsFeatureEnabled(KFeatureOffline)) {
                // This medium takes no downloads: the user is told where to get maps.
                iSecondQuery.Set(2, Text("StrWrongMediumUseTarvish"), -1, nullptr, nullptr);
                // The refusal is opened under the command's own number, and ResumeOnline closes
                // the menu for it. The real download takes another path: OnlineStep opens the
                // browser with KResultCloseToo.
                OpenGadget(KGadgetQuery, &iSecondQuery, aCommand);
                return 1;
            }
            StartOnlineCommand(aCommand);
            return 1;
        case KDownloadPoi:
        case KDownloadVoice:
        case KDownloadScheme:
        case KCheckUpdate:
        case KDownloadMore: StartOnlineCommand(aCommand); return 1;
        case KQuickLocate:
            // Without an ephemeris component there is nothing to bring up to date.
            AskQuery(0, Text("StrQuickLocateUpToDate"), Text("StrQuickLocate"), aCommand);
            // One answer is left: the affirmative text is OK and the other two are switched to -1.
            // This has to follow AskQuery, which prepares the question first.
            iQuery.iAffirmativeText = KTextOk;
            iQuery.iNegativeText = iQuery.iThirdText = -1;
            return 1;
        case KDeviceDenied: {
            // A fresh record drops whatever an earlier question left in iQuery, such as its
            // answers or animation.
            iQuery = TParamsQueryGadget();
            iQuery.Set(2, -1, -1, nullptr, nullptr);
            iQuery.iHeadingText = Text("StrPLEASENOTE");
            // Two texts are joined with a space into one line. The joined text is built in a
            // member because the question gets it through PtrZ and is still open after this method
            // has returned; a local buffer would be gone by then.
            iSmall.iText.CopyZ(GetText(Text("StrHDDeviceFeatureDenied")));
            iSmall.iText.Append(Tptr(" "));
            iSmall.iText.Append(Tptr(GetText(Text("StrHDDeviceDisconnect"))));
            iQuery.iText[0] = iSmall.iText.PtrZ();
            OpenGadget(KGadgetTrafficDevice, &iQuery, aCommand);
            return 1;
        }
        case KConnectionStatus:
            // The first match wins: work with Tensol, then work, then the GSM status, which also
            // needs GPRS to be available at this moment. If none applies, no screen opens and the
            // command still counts as handled.
            if (IsFeatureEnabled(KFeatureWorkTensol)) OpenGadget(KGadgetWorkTensol, nullptr, aCommand);
            else if (IsFeatureEnabled(KFeatureWork)) OpenGadget(KGadgetWork, nullptr, aCommand);
            else if (IsFeatureEnabled(KFeatureGprs) && Services().IsGprsAvailable())
                OpenGadget(KGadgetGsmStatus, nullptr, aCommand);
            return 1;
        case KMusicPrefs:
            if (!IsFeatureEnabled(KFeatureMp3) && !IsFeatureEnabled(KFeatureIpod)) return 1;
            // Remembers that word 683 was 0 before the options opened. ResumeOnline compares: if
            // the word has become non-zero meanwhile, the quick menu hint may follow. If it was
            // already 1, the offer is 0 and no hint comes. Without settings the offer is 0 too.
            iFlows.iQuickMenuOffer = settings && (*settings)[KWordMusic] == 0 ? 1 : 0;
            OpenGadget(KGadgetMusicOptions, nullptr, aCommand);
            return 1;
        case KTraffic:
            // With the RDS-TMC feature the gate is not asked at all, because the left side of the
            // test already fails. A non-zero answer from the gate ends the command here.
            if (!IsFeatureEnabled(KFeatureRdsTmc) && PrivacyGate(KResultRelayout)) return 1;
            // The -1 opens the traffic menu without a preset command; the range case at the end of
            // this method passes its command in this place. Both return as KTrafficDone, where the
            // menu's answer is read.
            iTrafficMenu.Reset(StartRecord().iWord10, -1);
            OpenGadget(KGadgetTrafficMenu, &iTrafficMenu, KTrafficDone);
            return 1;
        case KTrafficJams:
            // Presets the last traffic command, 6000012, but returns under its own number.
            // ResumeOnline has no case for 23714, so its end is handled by ResumeCorrections, not
            // by the KTrafficDone answers.
            iTrafficMenu.Reset(StartRecord().iWord10, KTrafficLast);
            OpenGadget(KGadgetTrafficMenu, &iTrafficMenu, aCommand);
            return 1;
        // ---- weather
        case KWeather: {
            if (!Weather()) return 1;
            // The code given to the gate depends on how the menu was entered: a direct entry has
            // no menu page to fall back on, so it closes, while otherwise the page is laid out
            // again.
            if (PrivacyGate(DirectEntry() ? KResultCloseToo : KResultRelayout)) return 1;
            // A menu opened for the current position (iWord11 is 2) skips the place selector and
            // requests at once; any other start asks for a place first.
            Dispatch(StartRecord().iWord11 == KOpenForHere ? KWeatherRequest : KWeatherPlace);
            return 1;
        }
        case KWeatherPlace:
            iAddFavourite.Reset();
            iAddFavourite.iTitleTextId = Text("StrTitleShowWheatherFor");
            iAddFavourite.iPromptKind = EPromptNone;
            iAddFavourite.iNeedMapLocation = 0;
            OpenGadget(KGadgetSelector, &iAddFavourite, aCommand);
            return 1;
        case KWeatherRequest: {
            MMenuWeather* weather = Weather();
            if (!weather) return 1;
            // For here: the current position's place.
            if (StartRecord().iWord11 == KOpenForHere) {
                // The record is reset in this branch alone. On the other way in, iAddFavourite
                // holds the place chosen in the selector that KWeatherPlace opened, and a reset
                // would lose it. Without a tracker the location stays as Reset leaves it.
                iAddFavourite.Reset();
                CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
                if (tracker) tracker->GetCachedLocation(iAddFavourite.iLocation);
            }
            // There are four outcomes. A request that was sent opens the waiting screen, and
            // ResumeOnline fetches the result later; a result already at hand is shown without
            // waiting; a failed request opens the error screen; anything else closes the menu.
            const int32_t answer = weather->RequestWeather(iAddFavourite.iLocation);
            if (answer == MMenuWeather::ERequestSent) {
                // The waiting screen reads its own record (the question and
                // the request it watches).
                TParamsOSALActiveViewer& wait = iFlows.iWeatherWait;
                wait = TParamsOSALActiveViewer();
                wait.Set(8, Text("StrBusyConnecting"), Text("StrShowWheather"), nullptr, nullptr);
                wait.iBusyTitleText = Text("StrPelmarWeather");
                wait.iActive = weather->ActiveRequest();
                OpenGadget(KGadgetActiveViewer, &wait, aCommand);
            } else if (answer == MMenuWeather::EResultValid) {
                if (weather->GetResult(iFlows.iWeatherResult) == MMenuWeather::EResultValid) Dispatch(KWeatherShow);
            } else if (weather->RequestState() == MMenuWeather::ERequestFailed) {
                OpenGadget(KGadgetServiceError, nullptr, aCommand);
            } else {
                Close();
            }
            return 1;
        }
        case KWeatherShow: {
            TMenuWeatherResult& result = iFlows.iWeatherResult;
            // The extended screen comes first, then the plain one, which needs both a place name
            // and iAfterTexts. With neither, no screen opens and the end step runs directly: it
            // flashes the no-information text if both are empty, and closes the menu in either
            // case.
            if (result.iExtended) {
                // The screen gets a pointer into iFlows.iWeatherResult, so that record must not be
                // refilled while the weather screen is open.
                iFlows.iWeatherScreen = {&result.iFull, StartRecord().iWord10};
                OpenGadget(KGadgetWeatherExtended, &iFlows.iWeatherScreen, aCommand);
            } else if (result.iPlace.Length() > 0 && result.iAfterTexts) {
                OpenGadget(KGadgetWeather, &result.iFull, aCommand);
            } else {
                ResumeOnline(aCommand);
            }
            return 1;
        }
        // ---- the music player and the media page
        case KMultimedia: {
            // The music player only while a source has music to show (a song
            // playing or paused); otherwise the media page, which leads to
            // the iPod, the documents and the pictures as well.
            CMusicServer* music = Environment() ? Environment()->MusicServer() : nullptr;
            const int32_t source = music ? music->SelectSource() : CMusicServer::KSourceNone;
            // The order of these tests matters. A null music server yields KSourceNone, so the
            // second test stops the chain before music is used in IsEngineBlocked.
            if ((!IsFeatureEnabled(KFeatureMp3) && !IsFeatureEnabled(KFeatureIpod)) || source == CMusicServer::KSourceNone ||
                music->IsEngineBlocked(source) || !HasScreenClass(KGadgetMusicMenu)) {
                SetPage(KMediaPage);
                return 1;
            }
            iMusicMenu.Reset();
            // Unlike KJukebox, which opens the music menu just as Reset leaves it, this entry asks
            // for page 1.
            iMusicMenu.iMenu.iPage = 1;
            iMusicMenu.iMenu.iPendingSelection = 0;  // the variant
            OpenGadget(KGadgetMusicMenu, &iMusicMenu, aCommand);
            return 1;
        }
        case KJukebox:
            if (!IsFeatureEnabled(KFeatureMp3)) {
                Close();
                return 1;
            }
            iMusicMenu.Reset();
            OpenGadget(KGadgetMusicMenu, &iMusicMenu, aCommand);
            return 1;
        case KIpod:
            if (!IsFeatureEnabled(KFeatureIpod)) return 1;
            // Cleared before the connecting screen gets its address. ResumeOnline goes on to the
            // iPod's music only if the value is 0 when the screen ends.
            iIpodConnection = 0;
            OpenGadget(KGadgetIpodConnect, &iIpodConnection, aCommand);
            return 1;
        case KProductInfo: {
            Tbuf<128> product;
            product.Copy(CPDDevice::Instance().ProductName());
            iQuery = TParamsQueryGadget();
            iQuery.SetWithText(2, Text("StrTarvishOffersFun"), -1, product);
            OpenGadget(KGadgetQuery, &iQuery, aCommand);
            return 1;
        }
        default:
            // The range covers 6000002 to 6000012. The item 6000005 of the route alternatives
            // page, for example, lands here and opens the traffic menu with that command preset.
            if (aCommand >= KTrafficFirst && aCommand <= KTrafficLast) {
                if (!IsFeatureEnabled(KFeatureRdsTmc) && PrivacyGate(KResultCloseToo)) return 1;
                iTrafficMenu.Reset(StartRecord().iWord10, aCommand);
                OpenGadget(KGadgetTrafficMenu, &iTrafficMenu, KTrafficDone);
                return 1;
            }
            return DispatchCorrections(aCommand);
    }
}

// The second half of an online command, after the privacy gate. It answers 1 if the command has an
// online step here and 0 if not, so a new download command needs a case both here and in
// DispatchOnline.
int32_t CMainMenuGadget::OnlineStep(int32_t aCommand) {
    const auto browse = [this, aCommand](int32_t aKind, int32_t aCode) {
        // The request record is shared by the browser commands, so it is reset before the entry
        // kind is set; ResumeOnline later reads iPointer and iResult from the same record.
        iSmall.ResetMicroBrowserRequest();
        iSmall.iMicroBrowser.iEntryKind = aKind;
        OpenGadget(KGadgetMicroBrowser, &iSmall.iMicroBrowser, aCode);
        (void)aCommand;
    };
    switch (aCommand) {
        case KDownloadMap: browse(1, KResultCloseToo); return 1;
        // The other downloads close the menu through KResultCloseToo. This one returns under a
        // code of its own, because the observers of the category list must be told before the menu
        // closes.
        case KDownloadPoi: browse(4, KPoiTypesReread); return 1;
        case KDownloadVoice: browse(3, KResultCloseToo); return 1;
        case KDownloadScheme: OpenGadget(KGadgetDownloadScheme, nullptr, KResultCloseToo); return 1;
        case KCheckUpdate: browse(2, KResultCloseToo); return 1;
        case KDownloadMore: browse(0, KDownloadMoreDone); return 1;
        // The online search goes on in the location selector.
        case 45000: Dispatch(45003); return 1;
        case 7305110:
        case 7305111: return CameraUpdateStep(aCommand);
        default: return 0;
    }
}

// Continues after a screen opened by DispatchOnline or OnlineStep has ended; aCode is the number
// that screen was opened with. Codes without a case here go on to ResumeCorrections.
int32_t CMainMenuGadget::ResumeOnline(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KDownloadMap:
        case KQuickLocate: Close(); return 1;
        case KPoiTypesReread:
            // New categories may have come with the download.
            if (iEnvironment && iEnvironment->HasMap()) iEnvironment->TellPoiTypeListObservers();
            Close();
            return 1;
        case KDownloadMoreDone:
            // Three endings: with iPointer set the services command runs, with just iResult set
            // the menu closes, and with neither the menu stays where it is.
            if (iSmall.iMicroBrowser.iPointer) Dispatch(KServicesCommand);
            else if (iSmall.iMicroBrowser.iResult) Close();
            return 1;
        case KMusicPrefs:
            // All conditions must hold: word 683 went from 0 to non-zero while the options were
            // open, and the quick menu has several items. Otherwise the menu simply closes.
            if (iFlows.iQuickMenuOffer && settings && (*settings)[KWordMusic] && settings->HasSeveralQuickMenuItems()) {
                AskQuery(2, Text("StrQuickMenuInfo"), Text("StrPLEASENOTE"), KQuickMenuHint);
                iQuery.SetAnimation(462, 2, 1, 0);
                return 1;
            }
            Close();
            return 1;
        case KMultimedia: SetPage(KMediaPage); return 1;
        // Once the iPod's link is up the music menu shows its library.
        case KIpod:
            if (iIpodConnection == 0 && Environment() && Environment()->MusicServer() && HasScreenClass(KGadgetMusicMenu)) {
                // The source is switched before the music menu opens, so that the menu starts on
                // the iPod and not on the source used before.
                Environment()->MusicServer()->SetSource(CMusicServer::KSourceIpod);
                iMusicMenu.Reset();
                OpenGadget(KGadgetMusicMenu, &iMusicMenu, KIpodMusic);
                return 1;
            }
            Close();
            return 1;
        case KJukebox:
        case KIpodMusic: Close(); return 1;
        case KWeatherPlace:
            if (iAddFavourite.iCancelled) Close();
            else Dispatch(KWeatherRequest);
            return 1;
        case KWeatherRequest:
            // Without a valid result the menu closes for a direct entry or a non-zero iWord10; in
            // other cases it stays open, so the user can choose again.
            if (Weather() && Weather()->GetResult(iFlows.iWeatherResult) == MMenuWeather::EResultValid)
                Dispatch(KWeatherShow);
            else if (DirectEntry() || StartRecord().iWord10)
                Close();
            return 1;
        case KWeatherShow:
            if (iFlows.iWeatherResult.iPlace.Length() == 0 && iFlows.iWeatherResult.iAfterTexts == 0)
                FlashTextById(Text("StrNoWeatherInformation"), 3000);
            Close();
            return 1;
        case KTrafficDone:
            // The traffic menu's answer picks the way on. Answer 1 returns to the first main page
            // unless the menu is to close when done, 2 continues in the navigation family, and 3
            // shows the route summary if the menu was started with iWord11 at 4. Other values
            // leave the menu as it is.
            switch (iTrafficMenu.iAnswer) {
                case 0: Close(); break;
                case 1:
                    if (CloseWhenDone()) Close();
                    else SetPage(KFirstMainPage);
                    break;
                case 2: ResumeFamily(EMenuFamilyNavigation, KMapBrowseReturn); break;
                case 3:
                    if (StartRecord().iWord11 == 4) Dispatch(KRouteSummary);
                    else Close();
                    break;
                default: break;
            }
            return 1;
        default: return ResumeCorrections(aCode);
    }
}
