// The menu's commands for the user's favourites and the route's
// instructions: maintain the favourites (the favourites list, then the
// maintenance screen of the one chosen, again while favourites remain),
// add a favourite (the location selector, then the favourite adder with the
// place chosen), the instruction browser of the planned route, the POI
// maintenance menu and the categories of points shown on the map.
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "search/LocationLists.h"

namespace {

enum : int32_t {
    KMaintainFavourites = 19492, KMaintainOne = 19493, KAddFavourite = 700002, KStoreFavourite = 700023,
    KInstructionBrowser = 19512, KInstructionBrowserOfPage = 19518, KPoiOnMap = 19507, KMaintainPoi = 19782
};
enum : int32_t { KGadgetFavourites = 25, KGadgetLocationSelector = 27, KGadgetMaintainFavourite = 34,
                 KGadgetInstructionBrowser = 43, KGadgetFavouriteAdder = 131, KGadgetPoiCategories = 31,
                 KGadgetPoiMenu = 113 };
constexpr int32_t KFeatureFavouriteStepper = 211;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KFeatureExitButtonsRedesigned = 246;
constexpr int32_t KMaxFavourites = 48;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

}  // namespace

int32_t CMainMenuGadget::DispatchPlaces(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case KMaintainFavourites:
            iFavourites.Reset();
            iFavourites.iTitle = Text("StrSelectFav");
            iFavourites.iBrowseMode = DeviceModel() >= 3000 && DeviceModel() <= 3999 ? 8 : 9;
            iFavourites.iFirstShown = iFavouriteShown;
            iFavourites.iOpenStepper = 1;
            iFavourites.iFlags |= 1;
            OpenGadget(KGadgetFavourites, &iFavourites, aCommand);
            return 1;
        case KMaintainOne:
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
            iSearchText.SetLength(0);
            iAddFavourite.iResultText = &iSearchText;
            if (settings && settings->iFavourites.Count() >= KMaxFavourites) {
                // The adder tells that the list is full.
                iAddFavourite.iCancelled = 0;
                ResumePlaces(KAddFavourite);
                return 1;
            }
            OpenGadget(KGadgetLocationSelector, &iAddFavourite, aCommand);
            return 1;
        case KStoreFavourite:
            iFavAdder.iLocation.Reset();
            iFavAdder.ClearResult();
            iFavAdder.iLocation = iAddFavourite.iLocation;
            OpenGadget(KGadgetFavouriteAdder, &iFavAdder, aCommand);
            return 1;
        case KInstructionBrowser:
        case KInstructionBrowserOfPage:
            if (RequireRoute()) return 1;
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
        default: return 0;
    }
}

int32_t CMainMenuGadget::ResumePlaces(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KMaintainFavourites:
            iFavouriteShown = iFavourites.iFirstShown;
            if (IsFeatureEnabled(KFeatureFavouriteStepper)) {
                if (!IsFeatureEnabled(KFeatureExitButtonsRedesigned)) Close();
                return 1;
            }
            if (iFavourites.iChosenIndex < 0) Close();
            else Dispatch(KMaintainOne);
            return 1;
        case KMaintainOne:
            Layout();
            if (settings && settings->iFavourites.Count() > 0) Dispatch(KMaintainFavourites);
            return 1;
        case KAddFavourite:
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
