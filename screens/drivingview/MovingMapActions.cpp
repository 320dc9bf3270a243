// What the driving view opens: an action code (a touched button, a key, a
// command) becomes a screen opened with a result code, a question or a
// flash message; a touched shortcut icon does what its main-menu item
// does; and when a screen the view opened closes, its result code decides
// how the dialogue goes on. The traffic notice after a traffic re-plan
// lives here too.
#include <cstdio>

#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/text/TextUtil.h"
#include "graphics/transitions/TransitionManager.h"
#include "poi/corrections/MapCorrections.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

// Screens the view opens.
constexpr int32_t KStatusScreen = 1;
constexpr int32_t KTutorial = 10;
constexpr int32_t KQueryScreen = 24;
constexpr int32_t KMapBrowser = 26;
constexpr int32_t KMainMenu = 29;
constexpr int32_t KPhoneMenu = 95;
constexpr int32_t KWhereAmI = 219;
constexpr int32_t KBreakMenu = 231;
constexpr int32_t KTripReport = 272;
constexpr int32_t KOdometer = 273;
constexpr int32_t KTrafficMenu = 317;

// Result codes.
constexpr int32_t KCodeDemoStop = 350100;
// A code given to OpenGadget comes back to ChildResult when that screen closes, so each code needs
// its case there if something has to follow.
constexpr int32_t KCodeShortcutMenu = 350310;
constexpr int32_t KCodeTutorial = 350330;
constexpr int32_t KCodeFrequentMenu = 350610;
constexpr int32_t KCodeTripReport = 390990;
constexpr int32_t KCodeOdometer = 390991;

// Features.
constexpr int32_t KFeatureFullVolumeRange = 53;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureTripReporting = 143;
constexpr int32_t KFeatureWritingProgress = 223;
constexpr int32_t KFeatureSimpleTrafficBar = 245;
constexpr int32_t KFeatureCameraSign = 262;
constexpr int32_t KFeatureDangerZonesOnly = 263;

// Texts.
constexpr int32_t KTextPoorGps = 160;
constexpr int32_t KTextNoLocation = 100;
constexpr int32_t KTextNoRoute = 103;
constexpr int32_t KTextUnnamedRoad = 538;
constexpr int32_t KTextFeatureUnavailable = 1602;
constexpr int32_t KTextSafetyEnabled = 3010;
constexpr int32_t KTextTripUndocked = 4359;

constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashLong = 1502;
constexpr int32_t KFileWhatsNew = 131;

constexpr int32_t KWordTutorialShown = 14;
constexpr int32_t KWordQuickReportNotice = 38938;
constexpr int32_t KWordQuickReportOn = 38937;
constexpr int32_t KWordBreakMenu = 38153;
constexpr int32_t KWordFrequentPending = 39623;
constexpr int32_t KWordFrequentOn = 39622;
constexpr int32_t KWordFrequentPlace = 39624;

bool IsPhoneBoxModel(int32_t aModel) {
    switch (aModel) {
        case 12: case 13: case 16: case 17: case 22: case 29: case 30: case 42: return true;
        default: return false;
    }
}

// The items a driver may use while the safety lock holds: the ones that
// need no reading (mute, the reports, the break menu, the music).
bool AllowedWhileDriving(int32_t aItem) {
    // The numbers are the cases of ExecuteShortcut and have to stay in step with them: 20 and 30
    // report, 120 switches the sound, 180 opens the break menu.
    return aItem == 10 || aItem == 20 || aItem == 30 || aItem == 120 || aItem == 180;
}

}  // namespace

// A full list refuses with -1 and stays as it was. The same place may be added more than once.
int32_t CQuickReportList::Add(const TLocation& aLocation) {
    if (Count() >= KMaxReports) return -1;
    iReports.push_back(aLocation);
    return 0;
}

// ---- actions ---------------------------------------------------------------------------------------

int32_t CMovingMapGadget::ExecuteAction(int32_t aAction) {
    // Whatever the action, the next frames show the map while it is drawn again.
    StopMapPass();
    // Answers 1 when the action was carried out and 0 when it was refused or is unknown.
    // Parameters are members, not locals, because the opened screen leaves its answer in them and
    // ChildResult reads it after this function has long returned.
    CGpsTracker* tracker = Tracker();
    CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    MDrivingViewCameras* cameras = DrivingViewServices().iCameras;
    auto mainMenu = [&](int32_t aPage, int32_t aCode) {
        // The same record serves every menu the view opens, so it is reset first, or a selection
        // from the last one would carry over.
        iMenuParams.Reset();
        iMenuParams.iPage = aPage;
        OpenGadget(KMainMenu, &iMenuParams, aCode);
    };
    auto query = [&](TParamsQueryGadget& aQuery, int32_t aCode) { OpenGadget(KQueryScreen, &aQuery, aCode); };
    auto cameraQuery = [&](int32_t aMessage, int32_t aTitle, int32_t aFrame, int32_t aCode) {
        iQuery2.Set(0, -1, -1, GetText(aMessage), GetText(aTitle));
        // A setting that is not positive gives -1 instead of a time.
        iQuery2.iTimeOut = SettingsWord(10) > 0 ? SettingsWord(10) : -1;
        // The picture by set and frame: the query looks it up when it draws
        // (a sprite taken now would not outlive the caches the opening frees).
        iQuery2.iSprite = nullptr;
        iQuery2.SetAnimation(CWarningPanelValues::KImageSet, aFrame, 1, 0);
        query(iQuery2, aCode);
    };
    switch (aAction) {
        case 19663:
            iMenuParams.Reset();
            iMenuParams.iPage = 32;
            iMenuParams.iPendingSelection = 0;
            OpenGadget(KPhoneMenu, &iMenuParams, aAction);
            return 1;
        case 329000: mainMenu(10, aAction); return 1;
        case 329001:
            if (IsComplexJunctionShown()) {
                // The junction view goes; the lane controller brings the map back.
                SuspendWideLayoutForCommand(0);
                return 1;
            }
            // A running replay is not left without asking. The question goes through iQuery; when
            // it closes, ChildResult stops the replay on a yes and opens the main menu after
            // either answer.
            if (tracker && tracker->IsReplayActive()) {
                iQuery.Set(1, 1354, 1353, nullptr, nullptr);
                query(iQuery, KCodeDemoStop);
                return 1;
            }
            // The file works as a one-time flag: it is deleted as soon as the news was shown, so
            // the next touch opens the main menu.
            if (WellKnownFileExists(KFileWhatsNew)) {
                ShowWhatsNew();
                DeleteWellKnownFile(KFileWhatsNew);
                return 1;
            }
            return ExecuteAction(329000);
        case 329003: mainMenu(20, aAction); return 1;
        case 329004: {
            // With the simple traffic bar the menu starts at a command: 6000003 needs both a route
            // with instructions and traffic being received, and anything less gives 6000007.
            iTrafficMenuParams.Reset(0, -1);
            iTrafficMenuParams.iMenu.iWord5 = 1;
            if (IsFeatureEnabled(KFeatureSimpleTrafficBar)) {
                MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
                const bool receiving = traffic && traffic->IsReceiving();
                iTrafficMenuParams.iCommand =
                    iEnvironment && iEnvironment->HasRouteWithInstructions() && receiving ? 6000003 : 6000007;
            }
            OpenGadget(KTrafficMenu, &iTrafficMenuParams, aAction);
            return 1;
        }
        case 329007: {
            iMenuParams.Reset();
            iMenuParams.iPage = 33;
            // No phone manager names devices in this build: one device at most.
            const int32_t devices = 0;
            // With the device count fixed at 0 the model alone decides: the first entry is
            // preselected except on the models listed in IsPhoneBoxModel.
            if (!(devices > 1 || IsPhoneBoxModel(CPDDevice::Instance().ModelId()))) iMenuParams.iPendingSelection = 0;
            OpenGadget(KPhoneMenu, &iMenuParams, aAction);
            return 1;
        }
        case 329008:
            if (IsFeatureEnabled(KFeatureDangerZonesOnly)) return 0;
            // Tells ChildResult that the question is about a camera already known, so that a no
            // removes it instead of sending a report.
            iReportingKnownCamera = 1;
            cameraQuery(3226, 3224, 27, aAction);
            return 1;
        case 329009:
            // With a receiving service the question is skipped and the report made at once.
            // Otherwise ChildResult goes on from the answer: yes removes the known camera, no
            // leads to 329010 after all.
            if (cameras && cameras->IsReceiving()) return ExecuteAction(329010);
            if (IsFeatureEnabled(KFeatureDangerZonesOnly)) return 0;
            iReportingKnownCamera = 1;
            iQuery2.Set(0, 2680, 2678, nullptr, nullptr);
            iQuery2.iAffirmativeText = 2682;
            iQuery2.iNegativeText = 2683;
            query(iQuery2, aAction);
            return 1;
        case 329010: {
            // A missing service gives the point (0, 0) too, so the refusal below covers both cases
            // and the service can be used unchecked after it.
            const TPoint state = cameras ? cameras->StatePoint() : TPoint();
            if (state == TPoint()) {
                FlashTextById(KTextPoorGps, KFlashLong);
                return 0;
            }
            iReportingKnownCamera = 0;
            // The place is kept now because the vehicle drives on while the question is open.
            iReportPoint = tracker ? tracker->GetDisplayPosition() : TPoint();
            iCameraReport = TDrivingViewCameraReport();
            cameras->FillReport(iCameraReport);
            // Two of the ways ask a question; without either feature the kind of report is chosen
            // on a menu page. ChildResult handles a yes to the questions under this same code.
            if (IsFeatureEnabled(KFeatureDangerZonesOnly)) {
                cameraQuery(3221, 2659, 5, aAction);
            } else if (IsFeatureEnabled(KFeatureCameraSign)) {
                cameraQuery(3220, 3218, 25, aAction);
            } else {
                iMenuParams.Reset();
                iMenuParams.iPage = 55;
                iMenuParams.iWord5 = 1;
                OpenGadget(KMainMenu, &iMenuParams, aAction);
            }
            return 1;
        }
        case 329011:
            // Also the closing word after a danger zone was added, when ChildResult runs this
            // action itself. There is a single button, and the time-out comes from word 5 if that
            // is positive.
            iQuery2.Set(TParamsQueryGadget::KSingleContinue, 4618, 3574, nullptr, nullptr);
            iQuery2.iTimeOut = SettingsWord(5) > 0 ? SettingsWord(5) : -1;
            iQuery2.iAffirmativeText = 3;
            iQuery2.iNegativeText = -1;
            query(iQuery2, aAction);
            return 1;
        case 329013: case 329014: case 329015: case 329016: case 329017: case 329018:
            iMenuParams.Reset();
            iMenuParams.iPage = 10;
            // The six codes follow each other without a gap, so the difference is the entry to
            // select: 329015 selects 2.
            iMenuParams.iPendingSelection = aAction - 329013;
            OpenGadget(KMainMenu, &iMenuParams, aAction);
            return 1;
        case 329099: {
            // Dead reckoning is good enough for a report; only without it and without a fix is
            // there no place to store.
            if (!tracker || (!tracker->HasValidFix() && !tracker->IsDeadReckoning())) {
                FlashTextById(KTextPoorGps, KFlashLong);
                return 0;
            }
            // The location the tracker has already matched is used first; looking one up from the
            // bare position is the fallback, and its failure ends the action with nothing stored.
            if (tracker->HasMatchedLocation()) {
                tracker->GetCachedLocation(iReportLocation);
            } else {
                iReportLocation.Reset();
                if (!iEnvironment->ResolveLocation(iReportLocation, tracker->GetDisplayPosition(), 7, 12, nullptr, 0, 0)) {
                    FlashTextById(KTextNoLocation, KFlashShort);
                    return 0;
                }
            }
            // Checked before adding, so that a full list is explained to the driver instead of the
            // report being dropped by Add. iReportLocation has been filled by now and keeps the
            // new place either way.
            if (iQuickReports.Count() >= CQuickReportList::KMaxReports) {
                iQuery2.Set(TParamsQueryGadget::KSingleContinue, 3367, 3366, nullptr, nullptr);
                query(iQuery2, aAction);
                return 1;
            }
            iQuickReports.Add(iReportLocation);
            // The place waits in the open map's correction store as a marked
            // location: the map corrections offer it for a correction or an
            // error report later.
            if (CMapCorrections* store = iEnvironment->MapCorrections()) store->AddMarkedLocation(iReportLocation);
            // The report's name: the location's title, else its street.
            Tbuf<256> name(iReportLocation.iTitle);
            if (name.Length() == 0) name.Copy(iReportLocation.iName);
            if (name.Length() == 0) name.CopyZ(GetText(KTextUnnamedRoad));
            // The first report gets a full question screen. Its setting is cleared before the
            // screen opens, so later reports take the short flash message.
            if (SettingsWord(KWordQuickReportNotice)) {
                if (CGameSettings* settings = GetSettings()) (*settings)[KWordQuickReportNotice] = 0;
                iQuery2.SetWithText(TParamsQueryGadget::KSingleContinue, 3359, -1, name);
                query(iQuery2, aAction);
            } else {
                // The notice, and the name on a line of its own unless the
                // notice has a place for it.
                Tptr notice(GetText(3365));
                Tbuf<320> text;
                // A notice without a place for the name becomes two lines: the text, the bar, then
                // the name.
                if (notice.Find(Tptr("%s")) >= 0) {
                    FillText(notice, name, text);
                } else {
                    text.Copy(notice);
                    text.AppendChar('|');
                    text.Append(name);
                }
                ShowFlashMessage(text.PtrZ(), KFlashLong);
            }
            return 1;
        }
        case 330000:
            iQuery2.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, 2129, -1, nullptr, nullptr);
            query(iQuery2, aAction);
            return 1;
        case 350200:
            iWhereAmIParams = TParamsWhereAmI();
            OpenGadget(KWhereAmI, &iWhereAmIParams, KResultRelayout);
            return 1;
        case 350400: OpenGadget(KBreakMenu, nullptr, KResultRelayout); return 1;
        case 700006: {
            // The transition is to start from the touched bar, so its centre is set before the
            // screen opens.
            if (IsHotspotPresent(KBarTouch)) {
                if (CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr) {
                    const TPoint c = GetHotspot(KBarTouch).Centre();
                    manager->SetAnchorPoint(18, c.x, c.y);
                }
            }
            if (!iStatusParams) return 0;
            iStatusParams->Reset();
            const int32_t userRoute = planner && planner->IsPlanningUserRoute() ? 1 : 0;
            // With the feature an existing route makes the kind 0 whatever is being planned;
            // without it only the planning of a user route counts.
            if (IsFeatureEnabled(KFeatureWritingProgress))
                iStatusParams->iKind = iEnvironment && iEnvironment->HasRoute() ? 0 : userRoute;
            else
                iStatusParams->iKind = userRoute;
            iStatusParams->iCancelRunningPlanning = 0;
            iStatusParams->iTollEndpoints = 0;
            OpenGadget(KStatusScreen, iStatusParams, aAction);
            return 1;
        }
        default: return 0;
    }
}

// A full list does not make this 0, because action 329099 answers that case with a notice of its
// own.
int32_t CMovingMapGadget::CanQuickReport() {
    // The environment is ready when a map is open and the tracker knows
    // where the vehicle is; the list takes reports until it is full.
    return iEnvironment && iEnvironment->HasMap() && PositionKnown() ? 1 : 0;
}

// ---- results of the screens the view opened -----------------------------------------------------

void CMovingMapGadget::ChildResult(int32_t aCode) {
    // Runs in three parts: the clean-up that follows any closed screen, the case for the code, and
    // the return of the view to its normal state. A case may open the next screen by itself, so
    // the last part also runs with a new screen already requested.
    if (!iEnvironment) return;
    if (CGameEnvironment::CDebugDashboardParams* dashboard = iEnvironment->Dashboard()) {
        dashboard->iGoodCount = dashboard->iBadCount = -1;
    }
    if (aCode == 330000) {
        // The restart question was confirmed: the settings are kept first.
        if (MSettingsService* settings = iEnvironment->SettingsService()) settings->SaveSettings(1);
        std::fprintf(stderr, "CMovingMapGadget: restart requested\n");
    }
    // The speed rule of map hiding starts again.
    iEnvironment->ClearMapHidingLatch();
    // Any screen closing over the view closes the volume slider.
    iSliderShown = iSliderDragging = 0;
    iKnobHeld = 0;
    iVoiceNoticeArmed = 1;
    CGpsTracker* tracker = Tracker();
    if (tracker && tracker->GetRouteState() == 1) tracker->SetRouteState(2);
    // Comes before the hotspots are read below, so that the transition is anchored where things
    // are in the new layout.
    Layout();
    if (CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr) {
        // Without a bar to shrink back to, the middle of the canvas serves as the anchor.
        if (iController->TransitionFlag() == 1 || iController->TransitionFlag() == 2) {
            const TPoint c = IsHotspotPresent(KBarTouch) ? GetHotspot(KBarTouch).Centre()
                                                         : TPoint(iCanvas->Width() / 2, iCanvas->Height() / 2);
            manager->SetAnchorPoint(manager->Kind(), c.x, c.y);
        }
    }
    MDrivingViewCameras* cameras = DrivingViewServices().iCameras;
    MDrivingViewWarner* warner = DrivingViewServices().iWarner;
    // Copied before the switch because a case may run an action that sets iQuery2 up again for its
    // own question.
    const int32_t yes = iQuery2.iAnswerAffirmative;
    // Takes the camera out of the store and, if the warner is running, out of its memory as well,
    // so that both agree. With danger zones only, nothing is removed.
    auto removeKnownCamera = [&]() {
        if (IsFeatureEnabled(KFeatureDangerZonesOnly)) return;
        if (cameras) cameras->RemoveFromStore(iReportPoint);
        if (warner && warner->IsOn()) warner->ForgetPoint(iReportPoint);
    };
    switch (aCode) {
        case 329004:
            if (iTrafficMenuParams.iAnswer == 2) {
                iMenuParams.Reset();
                iMenuParams.iWord11 = 7;
                OpenGadget(KMainMenu, &iMenuParams, KResultRelayout);
            }
            break;
        case 329007: {
            CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr;
            if (manager) {
                // When the phone button is not on the screen, the place it would have is used
                // instead, so the transition still ends there.
                const TRect button = GetButtonRect(GetHotspot(KMap).Rect(), 39);
                const TPoint c = IsHotspotPresent(KPhoneButton)
                                     ? GetHotspot(KPhoneButton).Centre()
                                     : TPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2);
                manager->SetAnchorPoint(manager->Kind(), c.x, c.y);
            }
            break;
        }
        case 329008:
            iWarningValues.iStyle = yes ? CWarningPanelValues::KStyleConfirmed : CWarningPanelValues::KStyleDenied;
            iReportFeedbackTimer.Start();
            // Only a no to a known camera leads to removal; the other answers count as a
            // confirmation, which is sent when the camera-sign feature is on.
            if (!iReportingKnownCamera || yes) {
                if (IsFeatureEnabled(KFeatureCameraSign) && cameras) {
                    cameras->FillReport(iCameraReport);
                    cameras->SubmitReport(iCameraReport);
                }
            } else {
                removeKnownCamera();
            }
            break;
        case 329009:
            // The flag is still set when the question itself was shown. A no means that the driver
            // wants to report a new camera, so the report starts from here.
            if (iReportingKnownCamera) {
                if (yes) removeKnownCamera();
                else ExecuteAction(329010);
            }
            break;
        case 329010:
            // A no leaves the store untouched. With neither feature the menu page was opened
            // instead of a question, and nothing is added here.
            if (yes) {
                if (IsFeatureEnabled(KFeatureCameraSign)) {
                    if (cameras) cameras->AddToStore(iCameraReport);
                    iReportFeedbackTimer.Start();
                    iWarningValues.iStyle = CWarningPanelValues::KStyleReported;
                } else if (IsFeatureEnabled(KFeatureDangerZonesOnly)) {
                    if (cameras) cameras->AddToStore(iCameraReport);
                    ExecuteAction(329011);
                }
            }
            break;
        case KCodeDemoStop:
            // This question was asked through iQuery, so the answer is read from there and not
            // from the copy made above. The main menu the driver first asked for opens after a no
            // as well.
            if (iQuery.iAnswerAffirmative) {
                iWarningValues.iShown = 0;
                if (tracker) tracker->DemoCommand(4);
            }
            ExecuteAction(329000);
            break;
        case 350300:
            // The menu leaves the chosen item in the pending selection, and -1 means that none was
            // chosen. The second -1 says that no icon on the map was touched.
            if (iMenuParams.iPendingSelection != -1) ExecuteShortcut(iMenuParams.iPendingSelection, -1);
            break;
        // The tutorial was put in front of a camera report, which goes on now.
        case KCodeTutorial: ExecuteAction(329009); break;
        case 350600:
            // No destination record of the view's own is pending in this build.
            if (iReportLocation.iKind != ELocationEmpty) {
                iMenuParams.Reset();
                iMenuParams.iPage = 88;
                iMenuParams.iPendingSelection = 0;
                iMenuParams.iWord5 = 1;
                // The place is stored before the menu opens, so that it is already in the settings
                // while the menu is up. KCodeFrequentMenu brings the dialogue back to the next
                // case.
                if (CGameSettings* settings = GetSettings())
                    if (TLocation* stored = settings->Location(KWordFrequentPlace)) *stored = iReportLocation;
                OpenGadget(KMainMenu, &iMenuParams, KCodeFrequentMenu);
            }
            break;
        case KCodeFrequentMenu:
            if (SettingsWord(KWordFrequentPending)) {
                // Cleared before the command runs, so that one visit to the menu triggers it at
                // most once.
                if (CGameSettings* settings = GetSettings()) (*settings)[KWordFrequentPending] = 0;
                if (SettingsWord(KWordFrequentOn) && GetSettings() && GetSettings()->GetFrequentDestinationId(0) >= 0)
                    HandleCommand(-1002);
            }
            break;
        case 350700: ExecuteAction(329000); break;
        default: break;
    }
    iPlanningShown = 0;
    // The view takes the planning progress back, since another screen may have been receiving it.
    if (CPlanningHandler* planner = iEnvironment->GetPlanningHandler()) planner->SetScreenDelegate(&iProgressDelegate);
    HighlightHotspot(KMap);
}

// ---- shortcut icons --------------------------------------------------------------------------------

void CMovingMapGadget::ExecuteShortcut(int32_t aItem, int32_t aHotspot) {
    // aHotspot is the touched icon, or -1 when the item was chosen elsewhere. While a junction
    // picture covers the map no shortcut works, and the safety lock lets only a few through, with
    // a message for the rest.
    if (IsComplexJunctionShown()) return;
    if (IsSafetyLocked() && !AllowedWhileDriving(aItem)) {
        FlashTextById(KTextSafetyEnabled, KFlashShort);
        return;
    }
    if (CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr) {
        const TPoint c = aHotspot >= 0 ? GetHotspot(aHotspot).Centre() : TPoint();
        // Both transition kinds get the icon's centre; without an icon they get the point (0, 0).
        manager->SetAnchorPoint(18, c.x, c.y);
        manager->SetAnchorPoint(19, c.x, c.y);
    }
    // Passes on only what a shortcut sets; the rest stays as Reset left it. The parameter names do
    // not match the fields they fill: aWord8 goes to iWord7, aWord9 to iWord8 and aWord6 to
    // iWord5. Item 70 therefore sets iWord7 to 38, iWord8 to 3 and iWord5 to 1.
    auto menu = [&](int32_t aPage, int32_t aSelection, int32_t aWord8, int32_t aWord9, int32_t aWord6) {
        iMenuParams.Reset();
        iMenuParams.iPage = aPage;
        iMenuParams.iPendingSelection = aSelection;
        if (aWord8 != INT32_MIN) iMenuParams.iWord7 = aWord8;
        if (aWord9 != INT32_MIN) iMenuParams.iWord8 = aWord9;
        if (aWord6) iMenuParams.iWord5 = aWord6;
        OpenGadget(KMainMenu, &iMenuParams, KCodeShortcutMenu);
    };
    // Means that the field is left alone. An ordinary -1 or other small negative would be risky
    // here, as item 260 passes -11 as a real value.
    constexpr int32_t none = INT32_MIN;
    const CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    MScreenMap* screenMap = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    // False without a map or a screen map, and then items 270 to 300 do nothing.
    const bool chinaOrTaiwan = map && screenMap && (screenMap->IsChinaMap() || screenMap->IsTaiwanMap());
    const int32_t model = CPDDevice::Instance().ModelId();
    switch (aItem) {
        case 10:
        case 50: FlashTextById(KTextFeatureUnavailable, KFlashShort); break;
        case 20:
            // On these two models the first camera report is preceded by a tutorial. The word is
            // set before it opens, so it comes once, and KCodeTutorial continues with the report.
            if ((model == 39 || model == 40) && SettingsWord(KWordTutorialShown) == 0 &&
                !IsFeatureEnabled(KFeatureDangerZonesOnly)) {
                if (CGameSettings* settings = GetSettings()) (*settings)[KWordTutorialShown] = 1;
                OpenGadget(KTutorial, TGadgetRecord::Value(2100), KCodeTutorial);
            } else {
                ExecuteAction(329009);
            }
            break;
        case 30:
            // Does nothing, without a message, when quick reports are switched off or the position
            // is unknown.
            if (SettingsWord(KWordQuickReportOn) && CanQuickReport()) ExecuteAction(329099);
            break;
        case 60: menu(66, 0, 2, 2, 1); break;
        case 70:
            // No phone is available in this build: the phone page of the menu.
            (void)KFeaturePhone;
            menu(66, 1, 38, 3, 1);
            break;
        case 75: menu(67, 4, none, none, 0); break;
        case 80: menu(66, 2, none, none, 0); break;
        case 90: menu(66, 3, none, none, 0); break;
        case 100: {
            iMenuParams.Reset();
            iMenuParams.iPage = 66;
            iMenuParams.iPendingSelection = 4;
            CGameSettings* settings = GetSettings();
            if (settings && (*settings)[379]) (*settings)[380] = 1;
            if (MSettingsService* service = iEnvironment ? iEnvironment->SettingsService() : nullptr)
                service->SaveSettings(0);
            break;
        }
        case 110: menu(67, 0, none, none, 1); break;
        case 120: iEnvironment->SoundHooks().ToggleSound(); break;
        case 130:
            iMapBrowseParams.Reset();
            iMapBrowseParams.iMode = EMapBrowseFriends;
            OpenGadget(KMapBrowser, &iMapBrowseParams, 130);
            break;
        case 140: menu(67, 2, none, none, 0); break;
        case 150: menu(67, 3, none, none, 1); break;
        case 170: menu(66, 5, none, none, 0); break;
        case 180:
            if (SettingsWord(KWordBreakMenu)) ExecuteAction(350400);
            break;
        case 250:
            if (!IsFeatureEnabled(KFeatureTripReporting)) break;
            // A dock type of 0 means that the device is not docked, and then only a message
            // appears.
            if (CPDDevice::Instance().Dock().Type() != 0) {
                // The trip log of this build keeps no odometer readings.
                const bool needsOdometer = false;
                // The constant above is false, so a docked device goes to the trip report.
                if (needsOdometer) {
                    iTripParams = TParamsOdometerSetter();
                    iTripParams.iTripType = 3;       // ending a trip
                    iTripParams.iTitleText = 4303;
                    OpenGadget(KOdometer, &iTripParams, KCodeOdometer);
                } else {
                    iMenuParams.Reset();
                    OpenGadget(KTripReport, &iMenuParams, KCodeTripReport);
                }
            } else {
                iEnvironment->ShowFlashMessage(Tptr(GetText(KTextTripUndocked)), KFlashLong, 496, 25);
            }
            break;
        case 260: menu(66, 0, 2, -11, 1); break;
        case 270:
            if (chinaOrTaiwan) menu(66, 0, 2, 1, 0);
            break;
        case 280:
            if (chinaOrTaiwan) menu(66, 0, 4, 1, 0);
            break;
        case 290:
            if (chinaOrTaiwan) menu(66, 0, 4, 0, 0);
            break;
        case 300:
            if (chinaOrTaiwan) menu(66, 0, 4, 4, 0);
            break;
        default: break;
    }
    (void)KFeatureFullVolumeRange;
}

// ---- the traffic notice after a traffic re-plan --------------------------------------------------

void CMovingMapGadget::ShowRouteTrafficNotice(int32_t aEvent) {
    // The environment's regular-route check (home and work) is not kept in
    // this build: only the no-route notice of event 14 can come.
    const int32_t regularRouteCheck = 0;
    // The check is fixed at 0, so event 9 shows nothing and the block below does not run.
    if (aEvent == 9 && regularRouteCheck) {
        MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
        if (iEnvironment->HasRouteWithInstructions() && Tracker() && traffic && traffic->HasData()) {
            const int32_t n = traffic->CountIncidentsAhead();
            int32_t first = 0, second = 0;
            Tbuf<128> text;
            const int32_t home = 0;
            // The two parts of the delay are added up. With 2 incidents ahead and delays of 3 and
            // 4 the text gets 2 and 7, in that order; with no incident it gets the delay alone. If
            // no delay can be told, a fixed text without numbers is used.
            if (traffic->GetRouteDelay(first, second)) {
                const int32_t d = first + second;
                if (n < 1) FillText(Tptr(GetText(home ? 837 : 836)), {d}, text);
                else FillText(Tptr(GetText(home ? 835 : 834)), {n, d}, text);
            } else {
                text.CopyZ(GetText(822));
            }
            iEnvironment->QueueFlashMessage(text, 3002, 496, 23, 0);
        }
    } else if (aEvent == 14) {
        const CRoute* route = iEnvironment->GetRoute();
        // A route object may exist without being valid, so both count as having no route.
        if (!route || !route->IsValid()) FlashTextById(KTextNoRoute, KFlashLong);
    }
}
