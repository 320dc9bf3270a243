// CBrowsePoi (gadget 32): the points of interest found around a place or
// along the route, of one category, of every category (5555) or of the two
// car-park categories together, nearest first (or by fuel price), at most
// 48 rows (96 for the Taiwan name-index search of 300 km or more). Each
// row shows the distance, the name, a fuel price with its age, a phone mark
// and, for searches by name or of the grouped car parks, the category's
// icon. The search runs in the background (CBrowsePoiActive) and the list
// fills while it runs, refreshed at most every 500 ms. Choosing a row
// resolves the point into a map location for the opener, after the POI
// stepper (gadget 128) has shown it when the preview setting is on. The
// criteria (TParamsPoiSearch) belong to the opener and carry the result.
#pragma once
#include <cstdint>

#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiRecords.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

namespace destpoi {

class CBrowsePoi;

// The background search of the result list.
class CBrowsePoiActive : public COSALActive {
public:
    static constexpr int32_t KRefreshMs = 500;

    CBrowsePoiActive(CGameEnvironment* aEnvironment, CBrowsePoi& aList) : iEnvironment(aEnvironment), iList(aList) {}
    // Hands the list's text, limit, route context, sort mode, centre and
    // option words to the source and arms for the next pass.
    void StartSearch();
    Tptr Name() const override { return Tptr("CBrowsePoiActive"); }
    void RunL() override;
    void DoCancel() override;

private:
    CGameEnvironment* iEnvironment;
    CBrowsePoi& iList;
    int64_t iWatch = 0;  // the last refresh
};

class CBrowsePoi : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 32;
    static constexpr int32_t KStepperGadget = 128;
    static constexpr int32_t KStepperResult = 706616;
    static constexpr int32_t KCallQuestion = 706615;
    static constexpr int32_t KCallCommand = 333;
    static constexpr int32_t KMaxRows = 48;
    static constexpr int32_t KMaxRowsTaiwan = 96;
    static constexpr int32_t KTaiwanRadius = 300000;
    static constexpr int32_t KTipResults = 2;
    // The words of the settings read here.
    static constexpr int32_t KWordPreview = 661;

    explicit CBrowsePoi(CGameEnvironment* aEnvironment);
    ~CBrowsePoi() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPoiSearch); }
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t OnTextChanged() override { return ApplySearch(); }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void OnButton3() override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    int32_t ApplySearch();
    // The rows shown: the source's results, capped.
    int32_t ShownCount() const;
    static int32_t RowCap(CGameEnvironment* aEnvironment, const TParamsPoiSearch& aCriteria);
    // Resolves row aRow into the criteria's result: 1, or 0 (nothing chosen).
    int32_t SelectResult(int32_t aRow);
    // "%d.%02d", with "$" in front on a North American map.
    void FormatPrice(int32_t aPrice, Tdes& aOut) const;
    int32_t IsFuelPriceList() const;

    TParamsPoiSearch* Criteria() const { return iCriteria; }
    CEngine_POI& Engine() { return iEngine; }
    const CEngine_POI& Engine() const { return iEngine; }
    int32_t AlongRoute() const { return iAlongRoute; }
    int32_t CurrentRow() const { return iCurrentRow; }
    void SetStepperChosen(int32_t aChosen) { iStepperChosen = aChosen; }
    int32_t Searching() const { return iSearching; }
    int32_t CarParkGrouping() const;
    CBrowsePoiActive* Finder() const { return iActive; }

private:
    friend class CBrowsePoiActive;
    void CallFocused();
    int32_t FocusedRow() const;
    void EndSearch();
    void ApplyKeyboardFlags();

    TParamsPoiSearch* iCriteria = nullptr;  // the opener's
    TParamsPoiSearch iOwnCriteria;          // when opened without any
    CEngine_POI iEngine;
    CBrowsePoiActive* iActive = nullptr;
    CCarParkCategorySupplier* iCarParks = nullptr;
    int32_t iAlongRoute = 0;
    int32_t iCurrentRow = 0;
    int32_t iStepperChosen = 0;
    int32_t iSearching = 0;
    int32_t iCategoryIcons = 0;  // rows show their category's icon
    Tbuf<256> iName;
    Tbuf<64> iPhone;
    TParamsQueryGadget iQuery;
};

// The age of a price: "Today", "Yesterday", else the date (style C).
void FormatPriceAge(CAnyGadget& aScreen, uint32_t aDate, Tdes& aOut);
// The id of the category whose fuel prices are loaded, -1 none.
int32_t FuelPriceCategoryId(CGameEnvironment* aEnvironment);
// Whether the open map's centre lies in North America, in Taiwan.
int32_t IsNorthAmericanMap(CGameEnvironment* aEnvironment);
int32_t IsTaiwanMap(CGameEnvironment* aEnvironment);
int32_t IsChinaMap(CGameEnvironment* aEnvironment);

}  // namespace destpoi
