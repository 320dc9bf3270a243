// The first screen of a search for a point of interest near a place
// (CPoiHotlistGadget, gadget 40): an item for any POI by name, the user's
// four most used categories (kept in the settings with their use counts)
// and an item for more categories; a second page searches by name within
// a distance. CPoiStepper (gadget 128) shows the POIs of a result list one
// at a time beside a small map, with the distance from the reference, the
// price of a fuel station and the phone number, and lets the user page
// through them and choose one.
#pragma once
#include <cstdint>
#include <string>

#include "screens/destination/address/AddressPicker.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/steppers/Steppers.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CGameSettings;

namespace destpoi {

class CBrowsePoi;

// The most used categories: ids in settings words 919 to 922, their use
// counts in 924 to 927, highest count first.
constexpr int32_t KWordMostUsedIds = 919;
constexpr int32_t KWordMostUsedCounts = 924;
constexpr int32_t KMostUsedSlots = 4;
// One use of a category: 5555 is not counted; a known id counts once more,
// a new one takes the first empty slot (or the fourth), then the slots are
// sorted by count.
void CountPoiCategoryUse(CGameSettings& aSettings, int32_t aCategoryId);

class CPoiHotlistGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 40;
    static constexpr int32_t KCategoryList = 31;
    enum : int32_t {
        KAnyPoi = 330001, KAnyWithin5 = 330002, KAnyWithin250 = 330006, KInCity = 330007, KAnyByIndex = 330008,
        KAnyWithin30 = 330009, KGreyed = 330010, KMoreCategories = 330014, KMostUsed = 330015,
    };

    explicit CPoiHotlistGadget(CGameEnvironment* aEnvironment);
    ~CPoiHotlistGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowsePoi); }
    void ChildResult(int32_t aCode) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void Dispatch(int32_t aCommand);

    // The radius of a by-name search started with aCommand.
    int32_t RadiusFor(int32_t aCommand) const;
    int32_t DefaultRadius() const;
    TParamsBrowsePoi* Params() const { return iParams; }

private:
    TParamsBrowsePoi* iParams = nullptr;
    TParamsBrowsePoi iOwnRecord;
    TParamsGenericInputGadget iInput;
    Tbuf<256> iName;
    TParamsAddressPicker iAddress;
};

class CPoiStepper : public CGenericItemStepper {
public:
    static constexpr int32_t KGadgetNumber = 128;
    static constexpr int32_t KDetailsResult = 7800128;
    static constexpr int32_t KLayoutKind = 0;

    explicit CPoiStepper(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override;
    void Prepare() override;
    void ChildResult(int32_t aCode) override;
    void ShowDetails() override;
    void GetPlaceText(Tdes& aOut) override;
    void GetContactText(Tdes& aOut) override;
    void GetItemPoint(TPoint& aOut) override;
    void ChooseItem() override;
    void Back() override;
    int32_t GetBaseScale() override;
    void GetItemPosition(TPoint& aOut) override;
    void GetPreviewHints(int32_t& aHeading, const TPoint& aItem, TPoint& aSecond, int32_t& aDistance) override;
    void LoadItems() override;
    int32_t HasBadge() override;
    void DrawBadge(const TRect& aRect) override;
    void DrawInfoArea(const TRect& aRect) override;
    void ShowItem(int32_t aIndex) override;
    int32_t GetItemDistance(int32_t aIndex) override;
    void GetItemName(int32_t aIndex, Tdes& aOut) override;
    void GetItemPhone(int32_t aIndex, Tdes& aOut) override;
    int32_t IsItemRouteRelated(int32_t aIndex) override;
    int32_t GetItemKind(int32_t aIndex) override;
    int32_t HasDetails(int32_t aIndex) override;
    int32_t GetChooseAction() override;
    int32_t GetChooseButtonText() override;
    void GetTitleText(Tdes& aOut) override;
    void DrawPreviewOverlay() override;

    void OnOtherHotspotTap(int32_t aHotspot) override;
    ~CPoiStepper() override;

    // "Distance from ...: 1.2 km" by the reference kind.
    void ReferenceText(Tdes& aOut);
    // The panel form's panel and what it shows (panel layout only); its
    // hotspots: the panel, the information and the call buttons.
    enum : int32_t { KPanelHotspot = 37, KInfoButton = 39, KCallButton = 40 };
    CGenericStepperPanel* Panel() const { return iPanel; }
    const CGenericStepperPanelValues& PanelValues() const { return iPanelValues; }

protected:
    void LayoutPanel(const TRect& aBody, TRect& aMap) override;
    void DrawPanel() override;
    // Whether the current POI is a station with a fuel price.
    int32_t IsFuelPricePoi() const { return iFuelPricePoi; }
    CBrowsePoi* List() const { return iList; }

private:
    void FillPanelValues();
    int32_t HasPhone();

    CGenericStepperPanel* iPanel = nullptr;  // owned; in the panel form only
    CGenericStepperPanelSettings iPanelSettings;
    CGenericStepperPanelValues iPanelValues;
    CBrowsePoi* iList = nullptr;
    TParamsHtmlBrowserGadget iDetails;
    std::string iDetailsPage;  // the page iDetails shows
    Tbuf<256> iDetailsTitle;
    int32_t iFuelPricePoi = 0;
    int32_t iCategory = -1;
};

}  // namespace destpoi
