// TParamsLocationSelector: the record through which every caller drives the
// navigate-to location selector (gadgets 27, 28 and 303) and receives the
// chosen location and the result flags; and the records the selector hands
// to the screens and task flows it opens for its entries.
//
// Callers that address the record by word (word n the n-th 32-bit field,
// counted from 0, as the main menu's commands do) reach the same fields
// through Word(n): words 0 to 50 are the fields from the title text id to
// *list shows frequent destinations*, word 587 *back on list cancel* again
// (the caller's context), 588 and 589 the two frequent-destination words,
// 590 *cancelled*, the location follows it, 853 *last page*, 854 *offer
// departure button*, 855 *departure requested*, 856 *address at once* and
// 857 *address picker done*. Words that hold pointers (the title text at
// word 1, the result text, the POI counter and the search marker at words
// 849 to 851) are the named pointer fields.
#pragma once
#include <climits>
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/generic/IconMenu.h"

// The prompt kinds of the selector's title.
enum ESelectorPrompt : int32_t {
    EPromptNone = 0,
    EPromptCurrentHome = 1,
    EPromptDestination = 2,
    EPromptCurrentPosition = 3,
    EPromptDeparture = 4,
};

// What the caller does with the last local-search result (page 23).
enum ESelectorAction : int32_t {
    EActionNone = 0,
    EActionShowOnMap = 1,
    EActionTravelVia = 2,
    EActionAddFavourite = 3,
    EActionNavigateTo = 4,
};

class TParamsLocationSelector {
public:
    TParamsLocationSelector() { Reset(); }
    // The values below in brackets; the location emptied. The page-23
    // action is not reset.
    void Reset();
    // The field of word n (see the head of the file); a word without an
    // integer field reads as a scratch word.
    int32_t& Word(int32_t aWord);

    int32_t iTitleTextId = -1;            // [-1] message text of the selector and title of what it opens
    const char* iTitleText = nullptr;     // [null] a literal message text in its place
    int32_t iBackTextId = 10;             // [StrBack] first bottom button of pages 0 and 1
    int32_t iPromptKind = EPromptNone;    // [0]
    int32_t iNoMyLocation = 0;            // [0]
    int32_t iNoFavourite = 0;             // [0]
    int32_t iNoHome = 0;                  // [0]
    int32_t iNoMapPoint = 0;              // [0]
    int32_t iNoPoi = 0;                   // [0]
    int32_t iNoLastStop = 0;              // [0]
    int32_t iPoiPhoneOption = 0;          // [0]
    int32_t iPoiCall = 0;                 // [0]
    int32_t iNeedMapLocation = 0;         // [0] a chosen point must lie on the road map
    int32_t iSubPageIsEntry = 0;          // [0] back on pages 2 and 3 closes the selector
    // Words 14 to 26: the icon-menu state, the record the selector's icon
    // menu reads and writes: the start page, the focused item, the pending
    // selection (an item, or -10 and -11 for the two title keys), the
    // replayed flag, a menu word, *sub-pages close* (back on pages 2, 3 and
    // 20 closes the selector), the last activated item, two menu words, the
    // POI category chosen (out) and three spare words.
    TParamsMenuGadget iMenu;
    int32_t& SubPagesClose() { return iMenu.iWord5; }
    int32_t& PoiCategory() { return iMenu.iWord9; }
    int32_t iCentreStreetCorrection = 1;  // [1]
    int32_t iUseEnteredPoint = 0;         // [0]
    int32_t iShowLastPoi = 1;             // [1]
    int32_t iOpenPoiList = 1;             // [1]
    int32_t iCityLabel = 0;               // [0] the city entry reads StrMenuCity
    int32_t iAction = EActionNone;        // (not reset) out, page 23
    int32_t iOfferSearchButton = 1;       // [1]
    int32_t iShowLastSearchResult = 1;    // [1]
    int32_t iResultOpensActionPage = 0;   // [0]
    int32_t iCityToLocalSearch = 0;       // [0]
    int32_t iAddressMode = -1;            // [-1] 2: street only
    int32_t iMapBrowserWord1 = -1;        // [-1]
    int32_t iAddressKindOverride = -1;    // [-1]
    int32_t iLeaveOnEmptyMapResult = 0;   // [0]
    int32_t iMapBrowserWord2 = -1;        // [-1]
    int32_t iMapBrowserResult = 0;        // [0] out
    int32_t iPoiCategoryFilter = 0;       // [0]
    int32_t iMapBrowserWord3 = -1;        // [-1]
    TPoint iMapBrowserPoint{INT_MAX, INT_MAX};  // [INT_MAX, INT_MAX] out
    int32_t iMapBrowserWord4 = 10;        // [10]
    int32_t iBackOnListCancel = 0;        // [0]
    int32_t iNoFrequentDestinations = 0;  // [0]
    int32_t iListShowsFrequent = 0;       // [0]
    int32_t iCancelled = 1;               // [1] out
    TLocation iLocation;                  // [empty] in and out
    int32_t iChosenPoi = -1;              // [-1] out
    int32_t iActionPageCloses = 0;        // [0]
    Tdes* iResultText = nullptr;          // [null] the caller's
    int32_t* iPoiCounter = nullptr;       // [null] the caller's
    int32_t* iSearchMarker = nullptr;     // [null] the caller's
    int32_t iMapBrowserKind = -1;         // [-1] out
    int32_t iLastPage = 1;                // [1] out
    int32_t iOfferDepartureButton = 0;    // [0]
    int32_t iDepartureRequested = 0;      // [0] out
    int32_t iAddressAtOnce = 0;           // [0]
    int32_t iAddressPickerDone = 0;       // [0] out

private:
    int32_t iScratch = 0;
};

// The frequent-destinations task's record.
class TParamsFrequentDestinations {
public:
    TParamsFrequentDestinations() { Reset(0); }
    // No result, the location emptied, both identifiers -1; unless
    // aKeepKind the kind and the title -1 too.
    void Reset(int32_t aKeepKind);

    int32_t iKind = -1;
    int32_t iTitle = -1;
    int32_t iNoResult = 1;
    TLocation iLocation;
    int32_t iIds[2] = {-1, -1};
};

// The record of the postcode browser.
class TParamsBrowsePostcodes {
public:
    static constexpr int32_t KIrelandText = 2890;  // StrIreland selects the Irish codes

    TParamsBrowsePostcodes() { Reset(); }
    void Reset();

    int32_t iTitle = 217;          // [StrMainMenu1]
    int32_t iBackText = 9;         // [StrFinished]
    int32_t iEmptyText = 80;       // [StrNoMatchesFound]
    int32_t iRequirePlace = 1;     // [1]
    TPoint iChosen;                // [0, 0] out
    int32_t iCountryChanged = 0;   // [0] out
    Tbuf<520> iPath;               // the postcode file (empty for Ireland)
    int32_t iCountryText = -1;     // [-1]
    int32_t iBrowseMode = 10;

    bool IsIreland() const { return iCountryText == KIrelandText; }
};

// The record of local search as the selector opens it.
class TParamsPlimseySearch {
public:
    TParamsPlimseySearch() { Reset(0); }
    void Reset(int32_t aKind);

    int32_t iKind = 1;
    int32_t iTitle = -1;
    int32_t iInputFlags = 0;
    Tbuf<256> iText;
    TPoint iCentre;
    int32_t iNavigateTo = 0;
    int32_t iResultChosen = 0;     // out
    int32_t iOtherLocation = 0;    // out
    int32_t iSearchAgain = 0;      // out
    int32_t iEntryCancelled = 0;   // out
    int32_t iSpare = 0;
    TParamsLocationSelector* iSelector = nullptr;
};

// The record of the favourite adder.
class TParamsFavAdder {
public:
    void ClearResult() { iStored = iMadeHome = iQueryKind = iEditExisting = 0; }

    TLocation iLocation;
    int32_t iStored = 0;
    int32_t iMadeHome = 0;
    int32_t iQueryKind = 0;
    int32_t iEditExisting = 0;
};

// The frequent destinations held in the settings (nine named entries with
// an id each): how many are in use, one of them, and the one of a name.
class CGameSettings;
int32_t CountFrequentDestinations(CGameSettings& aSettings);
// The entry's name (the spare entry after the nine for an index above 8).
const Tdes& FrequentDestinationAt(CGameSettings& aSettings, int32_t aIndex);
// The first entry (0 to 8) whose name equals aName ignoring case, -1 none.
int32_t FindFrequentDestination(CGameSettings& aSettings, const Tdes& aName);
