#include "screens/destination/poi/PoiRecords.h"

namespace destpoi {

TParamsPoiSearch::TParamsPoiSearch() { Reset(); }

void TParamsPoiSearch::Reset() {
    // The reference, the category, the list flags, the prompt, the
    // name-index option, the reference kind, the route permission and the
    // chosen row are the opener's and stay.
    iAction = EActionSelect;
    iTitle = -1;
    iChooseText = 34;
    iWords[0] = 0;
    iWords[1] = 1;
    iListWord = 0;
    iPhoneMode = 0;
    iStepper = 1;
    iStrictResolve = 1;
    iAlongRouteMode = 0;
    iOptionWords[0] = iOptionWords[1] = 0;
    iCarParkGrouping = KGroupingByFeature;
    iExtraBits = 0;
    iSortMode = ESortNearest;
    iCheckFuelService = 0;
    iPhoneOutput = nullptr;
    iInitialText = nullptr;
    iRadius = 0;
    iResult.Reset();
    iChosenDescription = -1;
    iChosenPlace = 0;
    iChosenPoint = TPoint();
    iChosenCategoryIndex = -1;
}

TParamsBrowsePoi::TParamsBrowsePoi() { Reset(); }

void TParamsBrowsePoi::Reset() {
    iTitle = -1;
    iPrompt = 589;
    iBottomText = 8;
    iSelectText = 34;
    iToggleMode = 1;
    iWarnedFirst = 0;
    iPresetCategory = -1;
    iFilterBits = 0;
    iOptionWords[0] = 1;
    iOptionWords[1] = 0;
    iOptionWords[2] = 1;
    iOptionWords[3] = 0;
    iPhoneOutput = nullptr;
    iMenu.Reset();
    iInitialText = nullptr;
    iRadius = 0;
    iPreselectedCategory = -1;
    iChosenCategory = -1;
    iChosenRow = -1;
    iSearch.Reset();
    iTitleAsPrompt = 0;
    iListFlagsOverride = 0;
    iCameraTypes = 0;
    iOptionBits = 0;
}

}  // namespace destpoi
