// CFavouriteStepper (gadget 285): pages through the favourites the
// favourites list shows (its shown-entry table, from the row chosen), each
// with a map preview, and offers Rename (through the favourite adder, the
// frequent-destination slot carried to the new name) and Delete (after a
// question, with the slot). While paging it writes the list's result
// fields, so that the list knows which favourite was shown last.
#pragma once
#include <cstdint>

#include "screens/destination/places/PlaceListRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/destination/steppers/Steppers.h"
#include "ui/generic/QueryDialog.h"

class CFavouriteStepper : public CGenericItemStepper {
public:
    static constexpr int32_t KGadgetNumber = 285;
    static constexpr int32_t KRename = 800023;
    static constexpr int32_t KDeleteQuestion = 0;
    static constexpr int32_t KBaseScale = 8;
    static constexpr int32_t KLayoutKind = 0;

    explicit CFavouriteStepper(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseFavs); }
    void Prepare() override;
    void ChildResult(int32_t aCode) override;

    void UpdateTitleButtons() override;
    void BeforeDraw() override;
    void AdjustPreviewOptions(TMapViewOptions& aOptions) override;
    void GetTitleText(Tdes& aOut) override;
    void GetPlaceText(Tdes& aOut) override;
    void GetContactText(Tdes& aOut) override { aOut.SetLength(0); }
    void GetItemPhone(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t GetItemDistance(int32_t) override { return 0; }
    int32_t IsItemRouteRelated(int32_t) override { return 0; }
    int32_t GetItemKind(int32_t) override { return 4; }
    int32_t HasDetails(int32_t) override { return 0; }
    int32_t GetChooseAction() override { return 0; }
    void GetItemPoint(TPoint& aOut) override;
    void GetItemPosition(TPoint& aOut) override;
    int32_t GetBaseScale() override { return KBaseScale; }
    void GetItemName(int32_t aIndex, Tdes& aOut) override;
    void ShowItem(int32_t aIndex) override;
    void LoadItems() override;
    void ChooseItem() override;
    void Back() override { Close(); }
    void OnInfo() override;
    void ShowDetails() override {}
    void OnOtherHotspotTap(int32_t aHotspot) override;
    ~CFavouriteStepper() override;

    TParamsBrowseFavs* List() const { return iList; }
    const TParamsFavAdder& Adder() const { return iAdder; }
    // The panel form's panel and what it shows (panel layout only).
    CGenericStepperPanel* Panel() const { return iPanel; }
    const CGenericStepperPanelSettings& PanelSettings() const { return iPanelSettings; }
    const CGenericStepperPanelValues& PanelValues() const { return iPanelValues; }
    // The panel's hotspots: the panel, rename and delete.
    enum : int32_t { KPanelHotspot = 37, KRenameButton = 38, KDeleteButton = 39 };

protected:
    void LayoutPanel(const TRect& aBody, TRect& aMap) override;
    void DrawPanel() override;

private:
    void FillPanelValues();
    const TLocation& Chosen() const;

    TParamsBrowseFavs* iList = nullptr;  // the favourites list's record
    TParamsQueryGadget iQuery;
    TLocation iScratch;
    TParamsFavAdder iAdder;
    CGenericStepperPanel* iPanel = nullptr;  // owned; in the panel form only
    CGenericStepperPanelSettings iPanelSettings;
    CGenericStepperPanelValues iPanelValues;
};
