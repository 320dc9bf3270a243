// The local-search results one at a time beside a small map (gadget 283):
// opened from the results list on a chosen row, it pages through the
// results the list holds (at most 60), shows each one's name, address,
// phone, distance and stars, marks every result on the map (numbered, the
// current one on top), opens the details page and hands the chosen result
// back to the list.
#pragma once
#include <cstdint>
#include <cstdio>

#include "screens/destination/steppers/Steppers.h"
#include "screens/panels/StepperPanels.h"

namespace localsearch {

class CSearchResultGadget;

class CSearchResultStepper : public CGenericItemStepper {
public:
    static constexpr int32_t KGadgetNumber = 283;
    static constexpr int32_t KLayoutKind = 0;
    static constexpr int32_t KMostShown = 60;
    static constexpr int32_t KDetailsResult = 7800128;

    static constexpr int32_t KFeaturePanels = 212;
    enum : int32_t { KPanelHotspot = 37, KInfoButton = 39, KCallButton = 40 };

    explicit CSearchResultStepper(CGameEnvironment* aEnvironment);
    ~CSearchResultStepper() override;

    // aParameters: the results list.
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
    int32_t GetBaseScale() override { return 8; }
    void GetItemPosition(TPoint& aOut) override { GetItemPoint(aOut); }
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
    int32_t HasDetails(int32_t) override { return 1; }
    int32_t GetChooseAction() override { return 0; }
    int32_t GetNoPhoneText() override;
    void DrawPreviewOverlay() override;
    void OnOtherHotspotTap(int32_t aHotspot) override;
    void LayoutExtraHotspots(const TRect& aArea) override;

    // The rating of a result (0 to 100, negative none), whether the result
    // set has a caption and that caption, and a result's content provider.
    int32_t GetItemRating(int32_t aIndex);
    int32_t HasCaption();
    void GetCaption(Tdes& aOut);
    int32_t GetItemContentProvider(int32_t aIndex);

    CSearchResultGadget* List() const { return iList; }
    // The panel form's panel and what it shows of the current result.
    CSearchResultsStepperPanel* Panel() const { return iPanel; }
    const CSearchResultsStepperPanelSettings& PanelSettings() const { return iPanelSettings; }
    const CSearchResultsStepperPanelValues& PanelValues() const { return iPanelValues; }

protected:
    void LayoutPanel(const TRect& aBody, TRect& aMap) override;
    void DrawPanel() override;

private:
    void FillPanelValues();
    bool HasPhone();
    bool Valid(int32_t aIndex) const;
    void DrawMarker(const TPoint& aAt, int32_t aNumber, int32_t aCurrent);

    CSearchResultGadget* iList = nullptr;
    CSearchResultsStepperPanel* iPanel = nullptr;  // owned; in the panel form only
    CSearchResultsStepperPanelSettings iPanelSettings;
    CSearchResultsStepperPanelValues iPanelValues;
};

}  // namespace localsearch
