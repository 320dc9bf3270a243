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

namespace {

constexpr int32_t KLocationSelector = 27;
constexpr int32_t KResumeNavigateTo = 700004;
constexpr int32_t KFeatureLocalSearch = 24;
constexpr int32_t KFeatureSimplePlanRoute = 233;
constexpr int32_t KFeatureDepartureButton = 235;
constexpr int32_t KTextCancel = 8;
constexpr int32_t KTextBack = 10;
constexpr int32_t KFeatureDepartureAdvice = 61;
constexpr int32_t KPlanRouteTask = 315;
constexpr int32_t KPreviewRouteTask = 133;
constexpr int32_t KWordPreviewState = 811;
constexpr int32_t KCloseWithTask = -916275;
constexpr int32_t KWordRouteType = 786;
constexpr int32_t KWordPreferredRouteType = 788;
constexpr int32_t KWordHomeSet = 933;

}  // namespace

void CMainMenuGadget::OpenNavigateTo() {
    TParamsLocationSelector& r = iNavigateTo;
    r.Reset();
    r.iTitleTextId = StringNumberOfName("StrMenuNavigateTo");
    r.iPromptKind = EPromptDestination;
    r.iNoMyLocation = 1;
    r.iNeedMapLocation = 1;
    r.iBackTextId = IsFeatureEnabled(KFeatureSimplePlanRoute) || IsRoutePresent() ? KTextCancel : KTextBack;
    const int32_t localSearch = IsFeatureEnabled(KFeatureLocalSearch) ? 1 : 0;
    r.iOfferSearchButton = localSearch;
    r.iShowLastSearchResult = localSearch;
    r.iOfferDepartureButton =
        IsFeatureEnabled(KFeatureSimplePlanRoute) && IsFeatureEnabled(KFeatureDepartureButton) ? 1 : 0;
    OpenGadget(KLocationSelector, &r, KResumeNavigateTo);
    OfferNavigateTips();
}

void CMainMenuGadget::ReturnFromNavigateTo() {
    TParamsLocationSelector& r = iNavigateTo;
    if (!r.iCancelled && r.iLocation.iTitle.Length() > 0) {
        // The next plan takes the preferred route type; the route-planning
        // task checks the place, asks what the device asks and plans.
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
        PlanFromMenu(KPlanToChosenPlace);
        return;
    }
    // Left without a place: the menu goes when it was opened for this or a
    // route is active.
    if (CloseWhenDone() || IsRoutePresent()) Close();
}

void CMainMenuGadget::PlanFromMenu(int32_t aCommand) {
    TParamsPlanRoute& p = iPlanRoute;
    const int32_t context = 0;  // the menu hands no context word of its own to the task's questions
    switch (aCommand) {
        case KPlanToChosenPlace:
            p.PlannedFromSelector(context, IsFeatureEnabled(KFeatureDepartureAdvice) ? 1 : 0, &iNavigateTo.iLocation, 0);
            OpenGadget(KPlanRouteTask, &p, KPlanToChosenPlace);
            return;
        case 700013:
            // Planning between two places the user picks: the preview task's word.
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordPreviewState] = 2;
            iSmall.iPreview = 0;
            OpenGadget(KPreviewRouteTask, &iSmall.iPreview, KPlanToChosenPlace);
            return;
        case 760009: {
            CGameSettings* settings = GetSettings();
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
