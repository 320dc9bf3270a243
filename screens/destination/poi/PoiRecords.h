// The records through which the point-of-interest screens are driven and
// answer: TParamsPoiSearch, the criteria of one search (what the result
// list and the fuel-price menu search and what they hand back),
// TParamsBrowsePoi, the record of the category list and the quick menu
// (with the criteria embedded), and TParamsPoiMenu, the record of the POI
// maintenance menu. Every field has its reset value beside it; fields marked
// "kept" survive a Reset, so that an opener may fill them once.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "ui/generic/IconMenu.h"

namespace destpoi {

// The pseudo-category of a search over every category.
constexpr int32_t KPoiAllCategories = 5555;

class TParamsPoiSearch {
public:
    // What choosing does in the stepper.
    enum : int32_t { EActionSelect = 0, EActionCall, EActionNavigate, EActionWalk, EActionEdit, EActionDelete };
    // Sort modes (the source's): nearest first, by price once the search
    // ends, by price while it runs.
    enum : int32_t { ESortNearest = 0, ESortPriceAfter = 1, ESortPrice = 2 };
    // The along-route mode that searches along the planned route.
    static constexpr int32_t KAlongRoute = 2;
    // Car-park grouping as device feature 212 says.
    static constexpr int32_t KGroupingByFeature = -1;

    TParamsPoiSearch();
    void Reset();

    int32_t iAction = EActionSelect;        // 0
    TLocation iReference;                   // kept: its entered point is the search centre
    int32_t iCategoryId = KPoiAllCategories; // kept
    uint32_t iListFlags = 6;                // kept: the result list's browser flags
    int32_t iTitle = -1;                    // -1
    int32_t iPrompt = -1;                   // kept
    int32_t iChooseText = 34;               // 34 StrSelect
    int32_t iWords[2] = {0, 1};             // 0, 1 (handed on only)
    int32_t iListWord = 0;                  // 0
    int32_t iPhoneMode = 0;                 // 0: only POIs with a phone number can be chosen
    int32_t iStepper = 1;                   // 1: the stepper after choosing (preview setting on)
    int32_t iNameIndexOption = 0;           // kept
    int32_t iReferenceKind = 0;             // kept (CEngine_POI's kinds)
    int32_t iStrictResolve = 1;             // 1
    int32_t iAlongRouteMode = 0;            // 0
    int32_t iOptionWords[2] = {};           // 0, 0: to the source; the first also hides prices
    int32_t iCarParkGrouping = KGroupingByFeature;
    int32_t iExtraBits = 0;                 // 0: bit 0 the list's option flag 2
    int32_t iSortMode = ESortNearest;       // 0
    int32_t iCheckFuelService = 0;          // 0
    Tdes* iPhoneOutput = nullptr;           // null: receives the chosen POI's phone number
    const Tdes* iInitialText = nullptr;     // null: the search text at start
    int32_t iRadius = 0;                    // 0: metres, the source's default
    int32_t iAllowRoute = 0;                // kept: along-route search allowed
    // ---- the result
    int32_t iChosenRow = -1;                // kept: -1 after Back
    TLocation iResult;
    int32_t iChosenDescription = -1;
    // The chosen point as the sets know it: its place, its position and its
    // category index (what the maintenance menu renames and deletes).
    uint32_t iChosenPlace = 0;
    TPoint iChosenPoint;
    int32_t iChosenCategoryIndex = -1;
};

class TParamsBrowsePoi {
public:
    TParamsBrowsePoi();
    void Reset();

    int32_t iTitle = -1;                    // -1
    int32_t iPrompt = 589;                  // 589 StrPromptPoiCategory
    int32_t iBottomText = 8;                // 8 StrCancel
    int32_t iSelectText = 34;               // 34 StrSelect
    int32_t iToggleMode = 1;                // 1: choosing switches the map display
    int32_t iWarnedFirst = 0;               // 0
    int32_t iOpenResults = 0;               // kept: choosing opens the result list
    int32_t iPresetCategory = -1;           // -1
    int32_t iFilterBits = 0;                // 0: bit 0 own only, bit 1 no own-file kind, bit 2 no own
    int32_t iOptionWords[4] = {1, 0, 1, 0}; // option words 1 to 4
    Tdes* iPhoneOutput = nullptr;           // option word 5
    TParamsMenuGadget iMenu;                // the quick menu's icon-menu state
    const Tdes* iInitialText = nullptr;     // null
    int32_t iRadius = 0;                    // 0
    int32_t iPreselectedCategory = -1;      // -1: focused in the category list
    int32_t iChosenCategory = -1;           // -1
    int32_t iChosenRow = -1;                // -1: in camera-types mode
    TParamsPoiSearch iSearch;
    int32_t iTitleAsPrompt = 0;             // 0
    uint32_t iListFlagsOverride = 0;        // 0
    int32_t iCameraTypes = 0;               // 0
    int32_t iOptionBits = 0;                // 0
};

// The record of the POI maintenance menu (gadget 113).
class TParamsPoiMenu {
public:
    void Reset() { *this = TParamsPoiMenu(); }

    int32_t iLocationGiven = 0;   // opened to add iLocation as a personal POI
    Tbuf<256> iName;              // its name, with it
    Tbuf<64> iPhone;              // its phone number, with it
    int32_t iPoiWarnings = 0;     // opened for the warning set-up of a category
    int32_t iCameraWarnings = 0;  // opened for the camera warning set-up
    TLocation iLocation;
    int32_t iReturnStep = 0;      // the warning step to go back to (19787, 19792 or 19800)
};

}  // namespace destpoi
