/*
 * Puts the selector's records into their starting state, maps word numbers to fields, and looks up
 * the frequent destinations kept in the settings. The constructors run the same Reset functions
 * that prepare a record for reuse, so a new and a reused record start alike except for what a
 * Reset keeps. Results start as "nothing chosen" (cancelled or no-result set, locations empty,
 * identifiers -1), so a flow that ends without writing its result reads as a cancellation. The
 * frequent-destination functions work directly on the settings object, and the count is also
 * stored there.
 */
#include "screens/destination/selector/LocationSelectorRecord.h"

#include "app/settings/GameSettings.h"
#include "foundation/text/Collation.h"

// The constructor runs this after the member initialisers, so reading iAction here is defined even
// for a new record. The pointers are just set to null; what they pointed to belongs to the caller.
void TParamsLocationSelector::Reset() {
    const int32_t action = iAction;
    iTitleTextId = -1;
    iTitleText = nullptr;
    iBackTextId = 10;
    iPromptKind = EPromptNone;
    iNoMyLocation = iNoFavourite = iNoHome = iNoMapPoint = iNoPoi = iNoLastStop = 0;
    iPoiPhoneOption = iPoiCall = iNeedMapLocation = iSubPageIsEntry = 0;
    iMenu.Reset();
    iMenu.iWord9 = 0;
    iCentreStreetCorrection = 1;
    iUseEnteredPoint = 0;
    iShowLastPoi = iOpenPoiList = 1;
    iCityLabel = 0;
    iAction = action;
    iOfferSearchButton = iShowLastSearchResult = 1;
    iResultOpensActionPage = iCityToLocalSearch = 0;
    iAddressMode = iMapBrowserWord1 = iAddressKindOverride = -1;
    iLeaveOnEmptyMapResult = 0;
    iMapBrowserWord2 = -1;
    iMapBrowserResult = iPoiCategoryFilter = 0;
    iMapBrowserWord3 = -1;
    iMapBrowserPoint = TPoint(INT_MAX, INT_MAX);
    iMapBrowserWord4 = 10;
    iBackOnListCancel = iNoFrequentDestinations = iListShowsFrequent = 0;
    iCancelled = 1;
    iLocation.Reset();
    iChosenPoi = -1;
    iActionPageCloses = 0;
    iResultText = nullptr;
    iPoiCounter = nullptr;
    iSearchMarker = nullptr;
    iMapBrowserKind = -1;
    iLastPage = 1;
    iOfferDepartureButton = iDepartureRequested = iAddressAtOnce = iAddressPickerDone = 0;
}

int32_t& TParamsLocationSelector::Word(int32_t aWord) {
    // The position in this table is the word number, so an entry inserted or dropped shifts the
    // words after it. Word 31, for example, is iCityLabel, and word 48 is the same field as word
    // 587. Word 1 holds a pointer and is therefore mapped to the scratch word.
    int32_t* const early[] = {&iTitleTextId, &iScratch, &iBackTextId, &iPromptKind, &iNoMyLocation, &iNoFavourite,
                              &iNoHome, &iNoMapPoint, &iNoPoi, &iNoLastStop, &iPoiPhoneOption, &iPoiCall,
                              &iNeedMapLocation, &iSubPageIsEntry, &iMenu.iPage, &iMenu.iFocusedItem,
                              &iMenu.iPendingSelection, &iMenu.iReplayed, &iMenu.iWord4, &iMenu.iWord5,
                              &iMenu.iLastActivated, &iMenu.iWord7, &iMenu.iWord8, &iMenu.iWord9, &iMenu.iWord10,
                              &iMenu.iWord11, &iMenu.iWord12,
                              &iCentreStreetCorrection, &iUseEnteredPoint, &iShowLastPoi, &iOpenPoiList,
                              &iCityLabel, &iAction, &iOfferSearchButton, &iShowLastSearchResult,
                              &iResultOpensActionPage, &iCityToLocalSearch, &iAddressMode, &iMapBrowserWord1,
                              &iAddressKindOverride, &iLeaveOnEmptyMapResult, &iMapBrowserWord2,
                              &iMapBrowserResult, &iPoiCategoryFilter, &iMapBrowserWord3, &iMapBrowserPoint.x,
                              &iMapBrowserPoint.y, &iMapBrowserWord4, &iBackOnListCancel,
                              &iNoFrequentDestinations, &iListShowsFrequent};
    constexpr int32_t KEarly = int32_t(sizeof early / sizeof early[0]);
    // Cleared on each call, so a word without a field reads as 0 and a value written to it is lost
    // at the next call.
    iScratch = 0;
    if (aWord >= 0 && aWord < KEarly) return *early[aWord];
    switch (aWord) {
        case 587: return iBackOnListCancel;
        case 588: return iNoFrequentDestinations;
        case 589: return iListShowsFrequent;
        case 590: return iCancelled;
        case 852: return iMapBrowserKind;
        case 853: return iLastPage;
        case 854: return iOfferDepartureButton;
        case 855: return iDepartureRequested;
        case 856: return iAddressAtOnce;
        case 857: return iAddressPickerDone;
        default: return iScratch;
    }
}

void TParamsFrequentDestinations::Reset(int32_t aKeepKind) {
    iNoResult = 1;
    iLocation.Reset();
    iIds[0] = iIds[1] = -1;
    // With aKeepKind set, a caller can clear an old result and reopen the same kind under the same
    // title.
    if (!aKeepKind) iKind = iTitle = -1;
}

void TParamsBrowsePostcodes::Reset() {
    iTitle = 217;
    iBackText = 9;
    iEmptyText = 80;
    iRequirePlace = 1;
    iChosen = TPoint();
    iCountryChanged = 0;
    iPath.SetLength(0);
    iCountryText = -1;
    iBrowseMode = 10;
}

void TParamsPlimseySearch::Reset(int32_t aKind) {
    iKind = aKind;
    iTitle = -1;
    iInputFlags = 0;
    iText.SetLength(0);
    iCentre = TPoint();
    iNavigateTo = iResultChosen = iOtherLocation = iSearchAgain = iEntryCancelled = iSpare = 0;
    iSelector = nullptr;
}

// ---- frequent destinations --------------------------------------------------------------------------

int32_t CountFrequentDestinations(CGameSettings& aSettings) {
    int32_t count = 0;
    // An entry counts when it has both a name and an id; a named entry with id -1 is skipped.
    for (int32_t i = 0; i < 9; ++i)
        if (aSettings.iFrequentNames[i].Length() > 0 && aSettings.GetFrequentDestinationId(i) != -1) ++count;
    aSettings.iFrequentCount = count;
    return count;
}

const Tdes& FrequentDestinationAt(CGameSettings& aSettings, int32_t aIndex) {
    // An index of -1, as the search by name gives for "none", also yields the spare entry, so the
    // array is not read out of bounds.
    return aIndex >= 0 && aIndex <= 8 ? static_cast<const Tdes&>(aSettings.iFrequentNames[aIndex])
                                      : static_cast<const Tdes&>(aSettings.iFrequentExtra);
}

int32_t FindFrequentDestination(CGameSettings& aSettings, const Tdes& aName) {
    for (int32_t i = 0; i < 9; ++i)
        if (CompareCaseless(aSettings.iFrequentNames[i], aName) == 0) return i;
    return -1;
}
