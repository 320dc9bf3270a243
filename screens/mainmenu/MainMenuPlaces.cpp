// The menu's commands for the user's favourites and the route's
// instructions: maintain the favourites (the favourites list, then the
// maintenance screen of the one chosen, again while favourites remain),
// add a favourite (the location selector, then the favourite adder with the
// place chosen), the instruction browser of the planned route, the POI
// maintenance menu and the categories of points shown on the map; the
// fuel prices: the fuel-price menu around the current position (or the
// first stored place there is), then driving to, or via, the station chosen.
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "poi/PoiCategories.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"

namespace {

// KViaFuelStation and KToFuelStation are the resume codes of the two yes/no questions;
// ResumePlaces passes them on to DispatchPlaces, which reads the answer.
enum : int32_t {
    KMaintainFavourites = 19492, KMaintainOne = 19493, KAddFavourite = 700002, KStoreFavourite = 700023,
    KInstructionBrowser = 19512, KInstructionBrowserOfPage = 19518, KPoiOnMap = 19507, KMaintainPoi = 19782,
    KFuelPrices = 43013, KFuelPriceMenu = 43014, KViaFuelStation = 43016, KToFuelStation = 43017
};
enum : int32_t { KGadgetFavourites = 25, KGadgetLocationSelector = 27, KGadgetMaintainFavourite = 34,
                 KGadgetInstructionBrowser = 43, KGadgetFavouriteAdder = 131, KGadgetPoiCategories = 31,
                 KGadgetPoiMenu = 113, KGadgetFuelPriceMenu = 228, KGadgetPlanRoute = 315 };
constexpr int32_t KFeatureRuzevuOffline = 28;
constexpr int32_t KWordHomeSet = 933, KWordHome = 934;
constexpr int32_t KWordRouteType = 786, KWordPreferredRouteType = 788;
constexpr int32_t KFuelListKind = 6;
constexpr int32_t KFeatureFavouriteStepper = 211;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KFeatureExitButtonsRedesigned = 246;
constexpr int32_t KMaxFavourites = 48;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

}  // namespace

namespace {

// The place the fuel prices are looked for around when the position is not
// known: home, else the first favourite, the first recent destination, the
// first recent city; false when there is none.
bool StoredFuelSearchPlace(CGameSettings* aSettings, TLocation& aOut) {
    if (!aSettings) return false;
    // Home needs both the set flag and a stored location. If either is missing the search goes on
    // to the favourites, and aOut is written only when a place is found.
    if ((*aSettings)[KWordHomeSet])
        if (const TLocation* home = aSettings->Location(KWordHome)) {
            aOut = *home;
            return true;
        }
    if (const TLocation* favourite = aSettings->iFavourites.Get(0)) {
        aOut = *favourite;
        return true;
    }
    if (const TLocation* last = aSettings->iRecentDestinations.Get(0)) {
        aOut = *last;
        return true;
    }
    // The list can hold entries of other kinds, so it is searched for the first ELocationNode
    // instead of taking entry 0.
    for (int32_t i = 0; i < aSettings->iRecentAddresses.Count(); ++i) {
        const TLocation* place = aSettings->iRecentAddresses.Get(i);
        if (place && place->iKind == ELocationNode) {
            aOut = *place;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t CMainMenuGadget::FuelSearchCategory() {
    // The category the environment keeps prices for, else the open map's
    // first category with prices.
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    // With an online part its answer is final, even a negative one; the two sources below are
    // asked only without it.
    if (online) return online->FuelCategoryId();
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    if (iEnvironment && iEnvironment->FuelPriceCategory() >= 0) return iEnvironment->FuelPriceCategory();
    // The test of categories in the loop condition makes a missing list skip the loop. The result
    // is the category's id, not its index i, and -1 when no category has prices.
    for (int32_t i = 0; categories && i < categories->Count(); ++i)
        if (categories->HasFuelPrices(i)) return categories->GetId(i);
    return -1;
}

// Each screen gets a record that is a member of the menu, together with a resume code. For most
// commands that code is aCommand, so ResumePlaces finds the answer in the same record under the
// same number.
int32_t CMainMenuGadget::DispatchPlaces(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case KFuelPrices: {
            // A nonzero result ends the command here, before the fuel record is touched.
            if (PrivacyGate(DirectEntry() ? KResultCloseToo : KResultRelayout)) return 1;
            destpoi::TParamsPoiSearch& fuel = iFuelSearch;
            fuel.Reset();
            fuel.iCategoryId = FuelSearchCategory();
            fuel.iTitle = Text("StrSelectPoi");
            fuel.iPrompt = Text("StrPromptPoi");
            fuel.iListFlags = KFuelListKind;
            // Emptied so that its kind can tell below whether the tracker filled it in.
            fuel.iReference.Reset();
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            TPoint position;
            // The position only decides whether the lookup is made; the search uses the cached
            // location, which can still be empty when a position is known.
            if (tracker && tracker->GetPosition(position)) tracker->GetCachedLocation(fuel.iReference);
            if (fuel.iReference.iKind == ELocationEmpty) {
                // The message tells a missing fix from a fix for which no place was found. It is
                // shown before the stored places are tried, so the user sees it even when one of
                // them then serves as the centre.
                if (!tracker || !tracker->HasValidFix()) FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                else FlashTextById(Text("StrErrNoLocFound"), 1500);
                if (!StoredFuelSearchPlace(settings, fuel.iReference)) {
                    if (CloseWhenDone()) Close();
                    return 1;
                }
            }
            // KFuelPriceMenu does not reset iFuelSearch, so the category, titles and reference set
            // above have to be complete by now.
            Dispatch(KFuelPriceMenu);
            return 1;
        }
        case KFuelPriceMenu:
            if (PrivacyGate(KResultRelayout)) return 1;
            iFuelSearchDirect = DirectEntry();
            // With the feature on, the value is 0 and the service check is left out; with it off,
            // both this word and iCheckFuelService become 1.
            iFuelSearchOnline = IsFeatureEnabled(KFeatureRuzevuOffline) ? 0 : 1;
            // The fuel menu asks the fuel-price service before its first
            // search when the device may go online.
            iFuelSearch.iCheckFuelService = iFuelSearchOnline;
            OpenGadget(KGadgetFuelPriceMenu, &iFuelSearch, aCommand);
            return 1;
        case KViaFuelStation:
            // The comma closes the menu first and then returns 1, so a no still counts as handled.
            if (!iQuery.iAnswerAffirmative) return Close(), 1;
            // The planner gets the address of the member iFuelStation, not of a local, so the
            // place outlives this call.
            iPlanRoute.PlanTo(0, &iFuelStation);
            OpenGadget(KGadgetPlanRoute, &iPlanRoute, KResultCloseToo);
            return 1;
        case KToFuelStation:
            if (!iQuery.iAnswerAffirmative) return Close(), 1;
            // The record is reset before it is filled, so the location that ResumePlaces put there
            // is assigned again from iFuelStation.
            iNavigateTo.Reset();
            iNavigateTo.iLocation = iFuelStation;
            iNavigateTo.iCancelled = 0;
            // The preferred route type becomes the current one before planning is dispatched, so
            // an earlier one-off choice does not carry over.
            if (settings) (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
            Dispatch(KPlanToChosenPlace);
            return 1;
        case KMaintainFavourites:
            iFavourites.Reset();
            iFavourites.iTitle = Text("StrSelectFav");
            // Models 3000 to 3999, both ends included, get mode 8; 2999 and 4000 get 9.
            iFavourites.iBrowseMode = DeviceModel() >= 3000 && DeviceModel() <= 3999 ? 8 : 9;
            // Opens the list at the row where it was last left, which ResumePlaces saved.
            iFavourites.iFirstShown = iFavouriteShown;
            iFavourites.iOpenStepper = 1;
            iFavourites.iFlags |= 1;
            OpenGadget(KGadgetFavourites, &iFavourites, aCommand);
            return 1;
        case KMaintainOne:
            // The index is copied into a member because the maintenance screen is given its
            // address. ResumePlaces comes here only with an index of 0 or more.
            iMaintainedFavourite = iFavourites.iChosenIndex;
            OpenGadget(KGadgetMaintainFavourite, &iMaintainedFavourite, aCommand);
            return 1;
        case KAddFavourite:
            iAddFavourite.Reset();
            iAddFavourite.iTitleTextId = Text("StrMenuAddFavourite");
            iAddFavourite.iPromptKind = EPromptNone;
            iAddFavourite.iNoFavourite = 1;
            iAddFavourite.iBackTextId = Text("StrBack");
            iAddFavourite.iNeedMapLocation = 1;
            // The selector's record points at this buffer, so text from an earlier search is
            // removed before the screen opens.
            iSearchText.SetLength(0);
            iAddFavourite.iResultText = &iSearchText;
            // With 47 favourites the selector opens; with 48 it is skipped. Clearing iCancelled
            // makes ResumePlaces act as if a place had been chosen, which leads on to
            // KStoreFavourite and the adder.
            if (settings && settings->iFavourites.Count() >= KMaxFavourites) {
                // The adder tells that the list is full.
                iAddFavourite.iCancelled = 0;
                ResumePlaces(KAddFavourite);
                return 1;
            }
            OpenGadget(KGadgetLocationSelector, &iAddFavourite, aCommand);
            return 1;
        case KStoreFavourite:
            // The adder's record is used again each time, so the old place and result are cleared
            // before the new place goes in.
            iFavAdder.iLocation.Reset();
            iFavAdder.ClearResult();
            iFavAdder.iLocation = iAddFavourite.iLocation;
            OpenGadget(KGadgetFavouriteAdder, &iFavAdder, aCommand);
            return 1;
        case KInstructionBrowser:
        case KInstructionBrowserOfPage:
            if (RequireRoute()) return 1;
            // Clears the choice of an earlier visit, so a stale index is not taken for a new one.
            iInstructions.iChosen = -1;
            iInstructions.iAvoidMode = 0;
            OpenGadget(KGadgetInstructionBrowser, &iInstructions, aCommand);
            return 1;
        case KMaintainPoi:
            iPoiMenu.Reset();
            OpenGadget(KGadgetPoiMenu, &iPoiMenu, aCommand);
            return 1;
        case KPoiOnMap:
            iPoiCategories.Reset();
            iPoiCategories.iToggleMode = 1;
            iPoiCategories.iTitle = Text("StrPoicatMark");
            iPoiCategories.iPrompt = Text("StrPromptPoiCategoryOnMap");
            iPoiCategories.iBottomText = Text("StrFinished");
            OpenGadget(KGadgetPoiCategories, &iPoiCategories, aCommand);
            return 1;
        default: return NoStep(aCommand);
    }
}

// Returns 1 for a code it handles and 0 for others. It only reads what the closed screen left in
// its record, so those records must not be reset before this runs.
int32_t CMainMenuGadget::ResumePlaces(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KFuelPriceMenu:
            // A negative row means that the fuel menu closed without a station.
            if (iFuelSearch.iChosenRow < 0) {
                Close();
                return 1;
            }
            // The station becomes the selector's chosen place.
            iFuelStation = iFuelSearch.iResult;
            iNavigateTo.iLocation = iFuelStation;
            // The route decides which question is asked, and its resume code carries that decision
            // on: via the station when a route exists, straight to it otherwise.
            if (IsRoutePresent()) AskQuery(0, Text("StrAskRouteViaFuelStation"), -1, KViaFuelStation);
            else AskQuery(0, Text("StrAskNavigateToFuelStation"), -1, KToFuelStation);
            return 1;
        case KViaFuelStation:
        case KToFuelStation: return DispatchPlaces(aCode);
        case KFuelPrices:
            if (CloseWhenDone() || StartRecord().iWord11 == 3) Close();
            return 1;
        case KMaintainFavourites:
            // Saved before the branches below, so the list position is kept even when nothing was
            // chosen.
            iFavouriteShown = iFavourites.iFirstShown;
            // With the stepper feature the chosen index is not looked at and no maintenance screen
            // follows; the menu closes unless the exit buttons were redesigned.
            if (IsFeatureEnabled(KFeatureFavouriteStepper)) {
                if (!IsFeatureEnabled(KFeatureExitButtonsRedesigned)) Close();
                return 1;
            }
            if (iFavourites.iChosenIndex < 0) Close();
            else Dispatch(KMaintainOne);
            return 1;
        case KMaintainOne:
            Layout();
            // List and maintenance screen alternate until the last favourite is gone, which ends
            // the loop here, or until the list closes with a negative index, which ends it above.
            if (settings && settings->iFavourites.Count() > 0) Dispatch(KMaintainFavourites);
            return 1;
        case KAddFavourite:
            // A cancelled selector stores nothing and leaves the menu open.
            if (!iAddFavourite.iCancelled) Dispatch(KStoreFavourite);
            return 1;
        case KStoreFavourite:
            if (!IsFeatureEnabled(KFeatureSimpleMainMenu)) Close();
            return 1;
        case KInstructionBrowser:
        case KInstructionBrowserOfPage: Close(); return 1;
        case KMaintainPoi:
        case KPoiOnMap: Layout(); return 1;
        default: return 0;
    }
}
