// The fuel-price menu (CFuelPricePoiMenuGadget, gadget 228), which the
// category list opens for the fuel stations when prices are loaded: three
// items show, live in their icons, the cheapest price on the route, nearby
// and in the area, found in the background step by step; two more open the
// result list nearest first or by price; the last chooses the fuel type and
// asks the fuel-price service for new prices. The chosen station is
// returned in the criteria (TParamsPoiSearch) the menu was opened with.
#pragma once
#include <cstdint>

#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiRecords.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

namespace destpoi {

class CFuelPricePoiMenuGadget;

// A price drawn over an item's icon ("%d.%02d", "$" in front on a North
// American map), outlined so that it reads on any icon; nothing for 0.
class FuelPriceIconRenderer : public MIconMenuItemRenderer {
public:
    void DrawItem(CGenericIconMenuGadget& aMenu, const TRect& aRect, int32_t aItem, int32_t aFocused) override;
    int32_t DrawsWholeItem() override { return 0; }
    // The text drawn, empty for no price.
    void Text(CGameEnvironment* aEnvironment, Tdes& aOut) const;
    int32_t iPrice = 0;  // hundredths, 0 none
    CGameEnvironment* iEnvironment = nullptr;
};

class CFuelPricePoiMenuGadgetCheapestFuelFinder : public CCheapestFuelFinder {
public:
    CFuelPricePoiMenuGadgetCheapestFuelFinder(CEngine_POI& aEngine, CGameEnvironment* aEnvironment,
                                              CFuelPricePoiMenuGadget& aMenu)
        : CCheapestFuelFinder(aEngine, aEnvironment), iMenu(aMenu) {}
    Tptr Name() const override { return Tptr("CFuelPricePoiMenuGadgetCheapestFuelFinder"); }
    void OnCheapestFound(const TCheapestFuelRecord& aRecord, const CPOIDataSource::TPOIData* aPoi) override;

private:
    CFuelPricePoiMenuGadget& iMenu;
};

class CFuelPricePoiMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 228;
    enum : int32_t {
        KByProximity = 2000, KByPrice = 2001, KChangeFuelType = 2002, KCheapestOnRoute = 2003,
        KCheapestNearby = 2004, KCheapestInArea = 2005, KFuelTypeChoice = 2010, KDieselChoice = 2011,
        KDownloadChoice = 2012, KDecideDownload = 2013, KDownload = 2014, KQuestionDone = 2015, KRebuild = 2016,
        KOfflineUpdate = 2017, KWaiting = 12060100, KServiceError = 12060101, KPrivacy = -916273,
    };
    static constexpr int32_t KNearbyRadius = 5000;
    static constexpr int32_t KAreaRadius = 50000;
    static constexpr int32_t KRouteRadius = 10000000;
    static constexpr int32_t KWordFuelTypeChosen = 45477;
    // Download kinds.
    enum : int32_t { EDownloadLocation = 0, EDownloadRoute = 1, EDownloadMap = 2 };

    explicit CFuelPricePoiMenuGadget(CGameEnvironment* aEnvironment);
    ~CFuelPricePoiMenuGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPoiSearch); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void DrawTitleBar(const TRect& aRect) override;
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void Dispatch(int32_t aCommand);

    // One cheapest-price step (0 to 3) started; the finder's answer.
    void SearchStep(int32_t aStep);
    void OnCheapestPrice(int32_t aPrice);

    int32_t Step() const { return iStep; }
    int32_t Price(int32_t aCommand) const;
    int32_t FuelType() const { return iFuelType; }
    int32_t DownloadKind() const { return iDownloadKind; }
    TParamsPoiSearch* Criteria() const { return iCriteria; }
    // The fuel type of the loaded prices, 0 without them.
    int32_t DataFuelType();
    // Whether the whole-map download is possible: a data connection of the
    // fuel-price service that is not of kinds 7 to 10.
    int32_t MapDownloadPossible() const;
    // The age text of the prices that apply (the title's text).
    void PriceAgeText(Tdes& aOut);

private:
    void ClearPrices();
    void SaveCriteria();
    void RestoreCriteria();
    void AskQuestion(int32_t aText, int32_t aKind);
    void ChooseFuelType();
    void HandleDownloadResult(int32_t aCode);
    void Restart();

    TParamsPoiSearch* iCriteria = nullptr;
    TParamsPoiSearch iOwnCriteria;
    int32_t iSaved[4] = {};
    int32_t iSavedValid = 0;
    FuelPriceIconRenderer iRenderers[3];  // route, nearby, area
    CEngine_POI iEngine;
    CFuelPricePoiMenuGadgetCheapestFuelFinder* iFinder = nullptr;
    int32_t iStep = 0;
    int32_t iAsked = 0;
    int32_t iRoutePlanned = 0;
    TParamsChoiceGadget iChoice;
    int32_t iChoiceTypes[TParamsChoiceGadget::KMaxEntries] = {};
    int32_t iFuelType = 0;
    int32_t iDownloadKind = EDownloadLocation;
    int32_t iKeptFuelType = 0;
    int32_t iKeptDownloadKind = -1;
    TPoint iKeptRoutePoint;
    TParamsQueryGadget iQuery;
    int64_t iNextTitle = 0;
    int32_t iWaiting = 0;  // a download runs: its end is looked for at each update
    TParamsMenuGadget iState;
};

}  // namespace destpoi
