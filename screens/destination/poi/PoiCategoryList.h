// The category list (CBrowsePoiCat, gadget 31): the point-of-interest
// categories sorted by name, from which the user picks one to search
// (opening the result list, or the fuel-price menu for fuel prices),
// switches categories on and off for the map, sees which ones warn, or
// picks safety-camera types. It reads its rows through a small adapter:
// the category table (CEnginePoiCategories) or the fixed list of camera
// types (CEngineSafetyCameraTypes). CBrowsePoiIcons (gadget 114) is the
// list of icons a new personal category may take.
#pragma once
#include <cstdint>

#include "screens/destination/poi/PoiRecords.h"
#include "ui/generic/ListBrowser.h"

class CPoiCategories;
class CSprite;

namespace destpoi {

class CEnginePoiCategoriesBase : public CBase {
public:
    virtual void Name(int32_t aRow, Tdes& aOut) = 0;
    virtual int32_t CategoryId(int32_t aRow) = 0;
    virtual int32_t IsUserCategory(int32_t aRow) = 0;
    virtual int32_t IsLinked(int32_t aRow) = 0;
    virtual int32_t Warns(int32_t aRow) = 0;
    virtual int32_t IsExcluded(int32_t aRow) = 0;
    virtual int32_t IsCameraCategory(int32_t aRow) = 0;
    virtual int32_t IsShownOnMap(int32_t aRow) = 0;
    virtual const CSprite* Icon(int32_t aRow) = 0;
    // The new state, or -1 (nothing to toggle, or both car parks switched).
    virtual int32_t ToggleShownOnMap(int32_t aRow) = 0;
    virtual int32_t RowCount() = 0;
    // The category's index in the table (-1 for camera types).
    virtual int32_t CategoryIndex(int32_t) { return -1; }
};

class CEnginePoiCategories : public CEnginePoiCategoriesBase {
public:
    static constexpr int32_t KMaxRows = 338;
    // The table's categories, sorted by name; with aCarParkGrouping the
    // open-area car park is named as both car parks.
    CEnginePoiCategories(CGameEnvironment* aEnvironment, int32_t aCarParkGrouping);

    void Name(int32_t aRow, Tdes& aOut) override;
    int32_t CategoryId(int32_t aRow) override;
    int32_t IsUserCategory(int32_t aRow) override;
    int32_t IsLinked(int32_t aRow) override;
    int32_t Warns(int32_t aRow) override;
    int32_t IsExcluded(int32_t aRow) override;
    int32_t IsCameraCategory(int32_t aRow) override;
    int32_t IsShownOnMap(int32_t aRow) override;
    const CSprite* Icon(int32_t aRow) override;
    int32_t ToggleShownOnMap(int32_t aRow) override;
    int32_t RowCount() override { return iCount; }
    int32_t CategoryIndex(int32_t aRow) override { return aRow >= 0 && aRow < iCount ? iPairs[aRow].iIndex : -1; }

private:
    CPoiCategories* Table() const;
    struct TPair {
        int32_t iIndex;
        Tbuf<128> iName;
    };
    CGameEnvironment* iEnvironment;
    int32_t iCarParkGrouping;
    int32_t iCount = 0;
    TPair iPairs[KMaxRows];
};

// The safety-camera types: row 0 every type, row r type r - 1. A type warns
// when its warning record in the settings is switched to always or to only
// when speeding.
class CEngineSafetyCameraTypes : public CEnginePoiCategoriesBase {
public:
    static constexpr int32_t KRows = 14;
    explicit CEngineSafetyCameraTypes(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    // The name text of a camera type (2747 for a type not listed).
    static int32_t TypeText(int32_t aType);
    void Name(int32_t aRow, Tdes& aOut) override;
    int32_t CategoryId(int32_t) override { return 0; }
    int32_t IsUserCategory(int32_t) override { return 1; }
    int32_t IsLinked(int32_t) override { return 1; }
    int32_t Warns(int32_t aRow) override;
    int32_t IsExcluded(int32_t) override { return 0; }
    int32_t IsCameraCategory(int32_t) override { return 1; }
    int32_t IsShownOnMap(int32_t) override { return 0; }
    const CSprite* Icon(int32_t aRow) override;
    int32_t ToggleShownOnMap(int32_t) override { return -1; }
    int32_t RowCount() override { return KRows; }

private:
    CGameEnvironment* iEnvironment;
};

class CBrowsePoiCat : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 31;
    static constexpr int32_t KResultList = 32;
    static constexpr int32_t KFuelPriceMenu = 228;
    static constexpr int32_t KResultsCode = 230015;
    static constexpr int32_t KMaxRows = 338;
    static constexpr int32_t KNoMatchesFlash = 500;

    explicit CBrowsePoiCat(CGameEnvironment* aEnvironment);
    ~CBrowsePoiCat() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowsePoi); }
    void Layout() override;
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t OnTextChanged() override { return ApplySearch(); }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    int32_t ApplySearch();
    int32_t IsHidden(int32_t aRow);
    // Opens the result list (or the fuel-price menu) of the chosen category.
    void OpenResults();

    int32_t RowCount() const { return iRowCount; }
    // The adapter row of a list row, -1 beyond the list.
    int32_t RowAt(int32_t aListRow) const { return aListRow >= 0 && aListRow < iRowCount ? iRows[aListRow] : -1; }
    CEnginePoiCategoriesBase* Adapter() const { return iAdapter; }
    TParamsBrowsePoi* Params() const { return iParams; }

private:
    int32_t CarParkGrouping() const;
    TParamsBrowsePoi* iParams = nullptr;
    TParamsBrowsePoi iOwnRecord;
    int32_t iRows[KMaxRows] = {};
    int32_t iRowCount = 0;
    CEnginePoiCategoriesBase* iAdapter = nullptr;
    int32_t iLastChosen = -1;
    int32_t iLanguage = -1;
};

// The icons a personal category may take (image set 186), under five
// headings; the result is the icon index (-1 after Back).
class CBrowsePoiIcons : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 114;
    static constexpr int32_t KRows = 118;
    static constexpr int32_t KIconSet = 186;
    static const int32_t KIconTable[KRows];

    explicit CBrowsePoiIcons(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
        iClassName = "CBrowsePoiIcons";
    }
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

private:
    int32_t* iResult = nullptr;
    int32_t iOwnResult = -1;
};

}  // namespace destpoi
