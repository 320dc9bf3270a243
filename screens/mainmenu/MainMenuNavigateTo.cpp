// Navigate to (command 700004): the menu fills its selector record as the
// navigate-to request asks (the destination prompt, no current position as
// destination, a place on the road map), opens the location selector with
// it, and when the selector returns a named place the route is planned
// there from the vehicle's position, the place becomes the most recent
// destination and the menu closes on the driving view.
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "routing/PlanningHandler.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "search/LocationLists.h"

namespace {

constexpr int32_t KLocationSelector = 27;
constexpr int32_t KResumeNavigateTo = 700004;
constexpr int32_t KFeatureLocalSearch = 24;
constexpr int32_t KFeatureSimplePlanRoute = 233;
constexpr int32_t KFeatureDepartureButton = 235;
constexpr int32_t KTextCancel = 8;
constexpr int32_t KTextBack = 10;
// The settings are saved within this many minutes of a new destination.
constexpr int32_t KSaveWithinMinutes = 1;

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
    CPlanningHandler* handler = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    if (!r.iCancelled && r.iLocation.iTitle.Length() > 0 && handler) {
        const TLocation destination = r.iLocation;
        handler->PlanToDestinationNow(PlaceOfLocation(destination));
        if (CGameSettings* settings = GetSettings()) {
            settings->iRecentDestinations.Add(destination);
            iEnvironment->ScheduleSettingsSave(KSaveWithinMinutes);
        }
        // Planning has started: the driving view follows it.
        Close();
        return;
    }
    // Left without a place: the menu goes when it was opened for this or a
    // route is active.
    if (CloseWhenDone() || IsRoutePresent()) Close();
}
