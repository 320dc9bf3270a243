// CMapMenuGadget (gadget 30): the pop-up icon menu the map browser opens on
// the location under its cursor. Navigate there (with the road warnings),
// points of interest nearby, centre on the map, a favourite, a point of
// interest, travel via, information, a marker, a call, a map correction.
// Planning and the lists are run here; the other actions go back to the map
// browser as the record's result, which the browser acts on when the menu
// closes. The menu closes with its result as the value (-1 when it did
// nothing), so that the browser stays open.
#pragma once
#include <cstdint>
#include <vector>

#include "screens/drivingview/records/StatusParams.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

class CGameEnvironment;

// The call name and number in a point's title "name (number)": the "(" is
// looked for from the end (aFromEnd, maps of Taiwan and China) or from the
// start; none or one in the first place gives no number. The name is the
// text before it (at most 47 bytes); the number takes "#", "+" and digits,
// skips blanks, "-" and ".", stops at ")" or the end and is empty at any
// other character. The number's length (0 none).
int32_t ParseTitlePhone(const Tdes& aTitle, int32_t aFromEnd, Tdes& aName, Tdes& aNumber);

// The road warnings before a route is planned: per road kind (0 toll, 1
// car-pool lane, 2 ferry, 3 unpaved), whether the settings ask about it and
// whether the departure, the destination or the way point lies on such a
// road.
struct TRoadWarningFacts {
    bool iAsked[4] = {};
    bool iDeparture[4] = {};
    bool iDestination[4] = {};
    bool iWaypoint[4] = {};
};
// The first kind that warns (0 to 3, -1 none) and the text of its message
// (the destination's, the departure's, then the way point's).
int32_t ChooseRoadWarning(const TRoadWarningFacts& aFacts, int32_t& aText);

class CMapMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 30;
    static constexpr int32_t KPageSize = 6;
    static constexpr int32_t KFirstPageButton = 1001;
    // The entries other applications registered for the map browser: items
    // 500 + entry, at most 50, and the list holds at most 54 items.
    static constexpr int32_t KFirstAddOnItem = 500;
    static constexpr int32_t KMaxAddOnItems = 50;
    static constexpr int32_t KMaxListItems = 54;

    explicit CMapMenuGadget(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CMapMenuGadget(&aEnvironment); }

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMapMenuGadget); }
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    // Runs a command (the items' and the chained steps').
    void Dispatch(int32_t aCommand);

    // ---- what the tests read
    TParamsMapMenuGadget& Record() { return *iParams; }
    // The whole item list (menu items, before paging) and the page count.
    const std::vector<int32_t>& ItemList() const { return iList; }
    int32_t PageCount() const;
    // The items of a page: 5 menu items and a page button on each page when
    // the list has more than 6.
    std::vector<int32_t> PageItems(int32_t aPage) const;
    const Tdes& CallNumber() const { return iCallNumber; }
    const Tdes& CallName() const { return iCallName; }
    int32_t LastWarningText() const { return iLastWarningText; }
    // The facts of the road warnings for the menu's location (aVia: travel via).
    TRoadWarningFacts GatherRoadWarnings(int32_t aVia);
    static int32_t ItemCommand(int32_t aItem);

private:
    void BuildItemList();
    void CloseWith(int32_t aResult);
    // The road warnings, then planning: 1 when a warning question opened.
    int32_t WarnBeforePlanning(int32_t aVia);
    void PlanToLocation();
    void PlanVia();
    void ParseCallNumber();
    void AddAddOnItem(int32_t aItem);
    // The add-on menu file's page for this menu in place of the built-in
    // list: false when the file defines none for the current page.
    bool BuildMenuFilePage(int32_t aPage);
    void SendToAddOn(int32_t aItem);

    TParamsMapMenuGadget* iParams;
    TParamsMapMenuGadget iOwnRecord;
    int32_t iPhoneList = 0;
    std::vector<int32_t> iList;
    TParamsQueryGadget iQuery;
    TParamsStatusGadget iStatusParams;  // the route summary's (gadget 1), planning in progress
    TParamsFavAdder iFavourite;         // the favourite adder's (gadget 131): a copy of the place
    Tbuf<48> iCallName;
    Tbuf<20> iCallNumber;
    int32_t iLastWarningText = -1;
    int32_t iRouteOpened = 0;
    // The add-on application of each registered entry, and its label (the
    // items point at it while the page lives).
    int32_t iAddOnApplications[KMaxAddOnItems] = {};
    int32_t iAddOnCount = 0;
    Tbuf<64> iAddOnLabels[KMaxAddOnItems];
    Tbuf<64> iPageLabels[6];  // the literal labels of a menu file's items
};
