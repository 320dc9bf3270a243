// Navigate to (command 700004): the menu fills its selector record as the
// navigate-to request asks (the destination prompt, no current position as
// destination, a place on the road map), opens the location selector with
// it, and when the selector returns a named place the route is planned
// there by the route-planning task (gadget 315), which checks the place,
// plans and follows the planning on the route summary; the menu closes
// when the task is done (home, the last destination and the changes of the
// current route go through the same task).
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "routing/PlanningHandler.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"
#include "traffic/store/TrafficManager.h"

namespace {

constexpr int32_t KLocationSelector = 27;
constexpr int32_t KResumeNavigateTo = 700004;
constexpr int32_t KFeatureLocalSearch = 24;
constexpr int32_t KFeatureSimplePlanRoute = 233;
constexpr int32_t KFeatureDepartureButton = 235;
constexpr int32_t KTextBack = 10;
constexpr int32_t KFeatureDepartureAdvice = 61;
constexpr int32_t KPlanRouteTask = 315;
constexpr int32_t KPreviewRouteTask = 133;
constexpr int32_t KWordPreviewState = 811;
// Return code for tasks after which the menu is to close. It is negative and so stays apart from
// the commands that double as return codes.
constexpr int32_t KCloseWithTask = -916275;
constexpr int32_t KWordRouteType = 786;
constexpr int32_t KWordPreferredRouteType = 788;
constexpr int32_t KWordHomeSet = 933;

// Many of these numbers serve twice: DispatchRoutes starts the command, and the same number given
// to OpenGadget comes back to ResumeRoutes when the screen ends.
enum : int32_t {
    KPrepareRoute = 704413, KPreview = 700013, KTravelVia = 700108, KRouteTypeQuestion = 23553, KSearch = 45000,
    KSearchSelector = 45003, KSearchChosen = 45001, KSearchAction = 45002, KFrequentRoute = 850025,
    KPlanFromSelector = 777771, KRouteSummary = 700006, KBrowseRoute = 700005, KRoadBlock = 700105,
    KTravelViaContact = 700114, KAvoidContactRoad = 20219, KNearestEmergency = 760008
};
enum : int32_t { KStatusScreen = 1 };
enum : int32_t { KFeaturePhone = 67, KFeatureMessageBoxes = 115, KFeatureRdsTmc = 182, KFeatureOnlineTraffic = 21 };
constexpr int32_t KWordTrafficOnMap = 815;
constexpr int32_t KPoiEmergency = 7311;
enum : int32_t { KMapBrowse = 26, KCurrentPlanning = 70, KClassicPlanning = 71 };
enum : int32_t { KWordDemo = 383, KWordPlanningTutorial = 7, KWordAskPlanningType = 789, KWordFlightMode = 390 };
enum : int32_t { KFeatureInternalModem = 181, KFeatureFrequentDestinations = 164 };
constexpr int32_t KPlanningTutorialPage = 1300;
constexpr int32_t KFoundPlaceScale = 6;
constexpr int32_t KAvoidRadius = 100;  // metres around the place whose road is avoided

}  // namespace

// Other commands fill the same member record for their own selectors, so it is reset before the
// fields are set. The record is passed by pointer and read again in ReturnFromNavigateTo, which is
// why it is a member and not a local.
void CMainMenuGadget::OpenNavigateTo() {
    TParamsLocationSelector& r = iNavigateTo;
    r.Reset();
    r.iTitleTextId = StringNumberOfName("StrMenuNavigateTo");
    r.iPromptKind = EPromptDestination;
    r.iNoMyLocation = 1;
    r.iNeedMapLocation = 1;
    // The button reads as cancel with simple route planning or while a route is present, and as
    // back otherwise.
    r.iBackTextId = IsFeatureEnabled(KFeatureSimplePlanRoute) || IsRoutePresent() ? KTextCancel : KTextBack;
    const int32_t localSearch = IsFeatureEnabled(KFeatureLocalSearch) ? 1 : 0;
    r.iOfferSearchButton = localSearch;
    r.iShowLastSearchResult = localSearch;
    r.iOfferDepartureButton =
        IsFeatureEnabled(KFeatureSimplePlanRoute) && IsFeatureEnabled(KFeatureDepartureButton) ? 1 : 0;
    OpenGadget(KLocationSelector, &r, KResumeNavigateTo);
    OfferNavigateTips();
}

// Carries on from the place in iNavigateTo, whether the selector put it there or KFrequentRoute
// copied it in. A place without a title is treated like a cancelled selection.
void CMainMenuGadget::ReturnFromNavigateTo() {
    TParamsLocationSelector& r = iNavigateTo;
    if (!r.iCancelled && r.iLocation.iTitle.Length() > 0) {
        // Asked each time: the route type screen first, whose return plans.
        if (SettingsWord(KWordAskPlanningType)) {
            // The place has to stay untouched in iNavigateTo while the route type screen is open;
            // its return goes through ResumeRoutes, which dispatches KPlanFromSelector.
            Dispatch(KRouteTypeQuestion);
            return;
        }
        // The next plan takes the preferred route type; the route-planning
        // task checks the place, asks what the device asks and plans.
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
        // The route type is stored before the task opens, so that the task finds the preferred
        // type in the settings.
        PlanFromMenu(KPlanToChosenPlace);
        return;
    }
    // Left without a place: the menu goes when it was opened for this or a
    // route is active.
    if (CloseWhenDone() || IsRoutePresent()) Close();
}

// Fills iPlanRoute for the command and opens the route-planning task with it. Cases that plan to a
// destination return with KPlanToChosenPlace as the code; the changes of the current route break
// out to the shared call at the end. An unknown command opens nothing.
void CMainMenuGadget::PlanFromMenu(int32_t aCommand) {
    TParamsPlanRoute& p = iPlanRoute;
    const int32_t context = 0;  // the menu hands no context word of its own to the task's questions
    switch (aCommand) {
        case KPlanToChosenPlace:
            // The request is given the address of the location inside iNavigateTo, a member that
            // outlives this call.
            p.PlannedFromSelector(context, IsFeatureEnabled(KFeatureDepartureAdvice) ? 1 : 0, &iNavigateTo.iLocation, 0);
            OpenGadget(KPlanRouteTask, &p, KPlanToChosenPlace);
            return;
        case 760009: {
            CGameSettings* settings = GetSettings();
            // A next stop needs an itinerary with at least one stop not yet visited; without
            // settings, with an empty list or with all stops visited, the driver gets a message
            // and the menu closes.
            if (!settings || settings->iItinerary.Count() == 0 || settings->iItinerary.AllVisited()) {
                FlashTextById(StringNumberOfName("StrErrNoStopoversLeft"), 1500);
                return Close();
            }
            p.Plain(TParamsPlanRoute::KNextStop, context);
            OpenGadget(KPlanRouteTask, &p, KPlanToChosenPlace);
            return;
        }
        case 700106: p.Plain(TParamsPlanRoute::KAvoidPart, context); break;
        case 700018: p.Plain(TParamsPlanRoute::KAlternative, context); break;
        case 700019: p.Plain(TParamsPlanRoute::KRecalculate, context); break;
        case 760006:
            // With no home set the menu closes without a message, and the empty list of recent
            // destinations below is handled likewise.
            if (!SettingsWord(KWordHomeSet)) return Close();
            p.Plain(TParamsPlanRoute::KHome, context);
            OpenGadget(KPlanRouteTask, &p, KPlanToChosenPlace);
            return;
        case 760007: {
            CGameSettings* settings = GetSettings();
            if (!settings || settings->iRecentDestinations.Count() == 0) return Close();
            p.Plain(TParamsPlanRoute::KLastDestination, context);
            OpenGadget(KPlanRouteTask, &p, KPlanToChosenPlace);
            return;
        }
        default: return;
    }
    // Changes of the current route: the menu closes with the task.
    OpenGadget(KPlanRouteTask, &p, KCloseWithTask);
}

// ---- the other route commands ----------------------------------------------------------------------------------


int32_t CMainMenuGadget::DispatchRoutes(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    const int32_t context = StartRecord().iWord10;
    // Common start for the selectors of this method. It resets the record, so a case must set its
    // own fields after this call or lose them. The typed text is collected in iSearchText, a
    // member, because KSearchAction reads it after the selector has closed.
    const auto selector = [this, context](TParamsLocationSelector& r, const char* aTitle) {
        r.Reset();
        r.iTitleTextId = StringNumberOfName(aTitle);
        iSearchText.SetLength(0);
        r.iResultText = &iSearchText;
        r.iBackOnListCancel = context;
    };
    switch (aCommand) {
        case KPrepareRoute:
            // Planning between two places the user picks, after the
            // planning tutorial the first time.
            if (settings) (*settings)[KWordDemo] = 0;
            if (SettingsWord(KWordPlanningTutorial) == 0) {
                // The mark is set before the tutorial opens, so the next start goes straight to
                // the preview. The tutorial gets this command as its code, and ResumeRoutes then
                // dispatches KPreview, where both paths meet.
                if (settings) (*settings)[KWordPlanningTutorial] = 1;
                OpenTutorial(KPlanningTutorialPage, aCommand);
            } else {
                Dispatch(KPreview);
            }
            return 1;
        case KPreview:
            // The preview state and the preview word are set before the task opens, so that it
            // does not start from values left by an earlier run. Its return ends in
            // StartScreenEnd.
            if (settings) (*settings)[KWordPreviewState] = 2;
            iSmall.iPreview = 0;
            OpenGadget(KPreviewRouteTask, &iSmall.iPreview, aCommand);
            return 1;
        case KTravelVia: {
            // A non-zero answer means the command cannot go on, and it counts as handled. The
            // place chosen later is added to the route in ResumeRoutes.
            if (RequireRoute()) return 1;
            TParamsLocationSelector& r = iNavigateTo;
            selector(r, "StrTravelVia");
            r.iPromptKind = EPromptDestination;
            r.iBackTextId = KTextCancel;
            r.iNoMyLocation = 1;
            r.iNeedMapLocation = 1;
            r.Word(31) = 1;
            OpenGadget(KLocationSelector, &r, aCommand);
            return 1;
        }
        case KRouteTypeQuestion: {
            const int32_t model = DeviceModel();
            // Models 42 and 29 get screen 70, the others screen 71. Neither is given a record; the
            // place to plan to waits in iNavigateTo.
            OpenGadget(model == 42 || model == 29 ? KCurrentPlanning : KClassicPlanning, nullptr, aCommand);
            return 1;
        }
        case KSearch: StartOnlineCommand(aCommand); return 1;
        case KSearchSelector: {
            // The online search: the place found comes back with what to do with it.
            TParamsLocationSelector& r = iNavigateTo;
            selector(r, "StrSearch");
            r.iPromptKind = EPromptDestination;
            r.iBackTextId = KTextBack;
            r.iNeedMapLocation = 1;
            r.Word(34) = 1;
            r.iMenu.iPage = 20;
            r.iMenu.iPendingSelection = -1;
            r.iMenu.iWord5 = 1;
            // The action is cleared so that KSearchAction acts on what this selector reports.
            r.iAction = EActionNone;
            r.Word(35) = 1;
            // The code is KSearchChosen and not this command, so the return leads through
            // ResumeRoutes to KSearchAction instead of opening the selector again.
            OpenGadget(KLocationSelector, &r, KSearchChosen);
            return 1;
        }
        case KSearchChosen: Dispatch(KSearchAction); return 1;
        // Acts on the choice the search selector left in iNavigateTo. A cancelled search, no
        // action, or a wish to see the map with an empty search text all end in the last branch,
        // which closes the menu.
        case KSearchAction: {
            TParamsLocationSelector& r = iNavigateTo;
            if (!r.iCancelled && r.iAction == EActionShowOnMap && iSearchText.Length() > 0) {
                iBrowseRecord.Reset();
                iBrowseRecord.iMode = EMapBrowseShowPoint;
                iBrowseRecord.iCentre = r.iLocation.iPoint;
                iBrowseRecord.iScale = KFoundPlaceScale;
                OpenGadget(KMapBrowse, &iBrowseRecord, aCommand);
            } else if (!r.iCancelled && r.iAction == EActionNavigateTo) {
                // The same choice as in ReturnFromNavigateTo: either the preferred route type is
                // stored and planning starts, or the driver is asked for the type first.
                if (SettingsWord(KWordAskPlanningType) == 0) {
                    if (settings) (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
                    Dispatch(KPlanFromSelector);
                } else {
                    Dispatch(KRouteTypeQuestion);
                }
            } else if (!r.iCancelled && r.iAction == EActionTravelVia) {
                // Puts back the page that KSearchSelector had set to 20, before the place is used
                // as a via point.
                r.iMenu.iPage = 0;
                iPlanRoute.PlanTo(context, &r.iLocation);
                OpenGadget(KPlanRouteTask, &iPlanRoute, KCloseWithTask);
            } else {
                Close();
            }
            return 1;
        }
        case KFrequentRoute: {
            // With an internal modem in flight mode the route is not planned; a query tells the
            // driver why.
            if (IsFeatureEnabled(KFeatureInternalModem) && SettingsWord(KWordFlightMode)) {
                AskQuery(2, StringNumberOfName("StrFlightModeNavDisabled"), StringNumberOfName("StrFlightMode"),
                         KResumeNavigateTo);
                return 1;
            }
            // The reference points into iFrequentStart, a different record, so the reset of
            // iNavigateTo below does not wipe the place before it is copied.
            const TLocation& kept = iFrequentStart.iLocation;
            if (!IsFeatureEnabled(KFeatureFrequentDestinations) || kept.iKind == ELocationEmpty) {
                Close();
                return 1;
            }
            if (settings) (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
            iNavigateTo.Reset();
            // ReturnFromNavigateTo is reused as if a selector had just returned this place, so the
            // record must read as not cancelled. A kept place without a title would still take the
            // path for no place.
            iNavigateTo.iCancelled = 0;
            iNavigateTo.iLocation = kept;
            ReturnFromNavigateTo();
            return 1;
        }
        case KRouteSummary:
            iStatus.Reset();
            // The kind tells the status screen what it is opened for: 0 here, 1 for the avoided
            // road and 2 for the nearest emergency place.
            iStatus.iKind = 0;
            OpenGadget(KStatusScreen, &iStatus, aCommand);
            return 1;
        case KBrowseRoute:
            // The map of the planned route, framed whole; the menu's lock ends with it.
            iLockedStart = 0;
            // The reset comes before the mode and the traffic fields, since it would clear them.
            // With no route the mode keeps its reset value.
            iBrowseRecord.Reset();
            if (IsRoutePresent()) iBrowseRecord.iMode = EMapBrowseShowRoute;
            ShowTrafficOnBrowser();
            OpenGadget(KMapBrowse, &iBrowseRecord, aCommand);
            return 1;
        case KRoadBlock:
            // The length of the block comes from iRoadBlockLength, which must be set before this
            // command is dispatched.
            iPlanRoute.RoadBlock(context, iRoadBlockLength);
            OpenGadget(KPlanRouteTask, &iPlanRoute, aCommand);
            return 1;
        case KTravelViaContact: {
            // Via the place a message named: the phone menu's place.
            if (!IsFeatureEnabled(KFeaturePhone) && !IsFeatureEnabled(KFeatureMessageBoxes)) return 1;
            // A via point changes an existing route, so without one the command stops before
            // iNavigateTo is overwritten.
            if (RequireRoute()) return 1;
            if (const TLocation* place = PhoneMenuPlace()) iNavigateTo.iLocation = *place;
            iPlanRoute.PlanTo(context, &iNavigateTo.iLocation);
            OpenGadget(KPlanRouteTask, &iPlanRoute, aCommand);
            return 1;
        }
        case KAvoidContactRoad: {
            // The road at the place a message named is blocked, and the
            // route planned again around it.
            if (!IsFeatureEnabled(KFeaturePhone) && !IsFeatureEnabled(KFeatureMessageBoxes)) return 1;
            if (RequireRoute()) return 1;
            iStatus.Reset();
            iStatus.iKind = 1;
            // The status screen is opened before the planning handler is asked, so it is already
            // there when planning begins.
            OpenGadget(KStatusScreen, &iStatus, aCommand);
            const TLocation* place = PhoneMenuPlace();
            CPlanningHandler* planning = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
            // With a place known, a missing handler or a refusal to block a road within 100 metres
            // of it gives a message and closes the menu.
            if (place && (!planning || !planning->AvoidRoad(place->iPoint.x, place->iPoint.y, KAvoidRadius, 1))) {
                FlashTextById(StringNumberOfName("StrErrCantSetRoadblock"), 1500);
                Close();
            }
            return 1;
        }
        case KNearestEmergency: {
            // The nearest place of the emergency category from where the vehicle is.
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            CPlanningHandler* planning = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
            // Either a valid fix or dead reckoning will do, so the search also works where
            // satellites are lost but the position is still being estimated.
            if (!tracker || (!tracker->HasValidFix() && !tracker->IsDeadReckoning())) {
                FlashTextById(StringNumberOfName("StrErrPoorGpsLong"), 1502);
                Close();
                return 1;
            }
            TLocation here;
            // This checks that the position can be turned into a location before planning starts;
            // the planning call itself is given the category alone.
            if (!tracker->GetCurrentLocation(here)) {
                FlashTextById(StringNumberOfName("StrErrNoLocFound"), 1500);
                Close();
                return 1;
            }
            if (!planning || !Services().HasPoiCategory(KPoiEmergency)) {
                FlashTextById(StringNumberOfName("StrErrPoorGpsLong"), 1502);
                return 1;
            }
            iStatus.Reset();
            iStatus.iKind = 2;
            OpenGadget(KStatusScreen, &iStatus, aCommand);
            // Planning starts after the status screen has opened, as with the avoided road.
            planning->PlanToNearestPoi(KPoiEmergency);
            return 1;
        }
        default: return NoStep(aCommand);
    }
}

// Sets the two traffic fields of the browse record and must run after its reset. With neither
// traffic feature both fields keep their reset values.
void CMainMenuGadget::ShowTrafficOnBrowser() {
    if (!IsFeatureEnabled(KFeatureRdsTmc) && !IsFeatureEnabled(KFeatureOnlineTraffic)) return;
    CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
    iBrowseRecord.iTrafficRequested = 1;
    // The request flag above is set regardless, while traffic is shown if the manager exists and
    // has started and the driver's setting is on.
    iBrowseRecord.iShowTraffic = traffic && traffic->IsStarted() && SettingsWord(KWordTrafficOnMap) ? 1 : 0;
}

// The other half of DispatchRoutes: takes the code given to OpenGadget and does the next step. It
// returns 0 for codes it does not handle, so the caller can tell that nothing was done.
int32_t CMainMenuGadget::ResumeRoutes(int32_t aCode) {
    switch (aCode) {
        case KPrepareRoute: Dispatch(KPreview); return 1;
        case KPreview: StartScreenEnd(); return 1;
        case KTravelVia:
            // The cancel flag is checked first, because a cancelled selector gives no place to
            // travel through. Otherwise the route is planned by way of the chosen place, and the
            // closing code ends the menu with the task.
            if (iNavigateTo.iCancelled) {
                Close();
                return 1;
            }
            iPlanRoute.PlanTo(StartRecord().iWord10, &iNavigateTo.iLocation);
            OpenGadget(KPlanRouteTask, &iPlanRoute, KCloseWithTask);
            return 1;
        // The planning screen has returned, so the place that was kept in iNavigateTo can now be
        // planned to.
        case KRouteTypeQuestion: Dispatch(KPlanFromSelector); return 1;
        case KSearchChosen: Dispatch(KSearchAction); return 1;
        default: return 0;
    }
}
