// The steppers: screens that show one place of a list at a time with its
// address, a small map around it and the commands to page to the next or
// previous place, to choose it, to call it, to see its details or to go
// back. CGenericStepper is the common screen (layout, keys, the address and
// contact lines, the preview fitting, calling); CGenericItemStepper adds the
// items behind it (a count and a current index, paging with wrap-around,
// the title with the item counter, the focus order). A concrete stepper
// supplies its items through the operations marked "supplied" below.
//
// On a device with the panel layout (device feature 212) a stepper shows
// its item in a stepper panel down the side of the map, with the panel's
// buttons as touch areas, and a bar of four buttons below.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "screens/destination/steppers/LocationPreview.h"
#include "screens/panels/StepperPanels.h"

// The phone number laid out for the call area: the characters above the
// blank, '-' dropped outside the USA and Canada; seven or eight characters
// break before the last four (a '-' before the break); longer numbers
// break, in the USA and Canada, after the second-last '-' (not at all with
// fewer than two), elsewhere before the last six characters. "|" is the
// line break.
void FormatPhoneNumber(const Tdes& aNumber, Tdes& aOut, int32_t aUsaOrCanada);
// Degrees x 10^6 + minutes x 10^4 (four decimals) in 1/100,000 degree:
// degrees x 100,000 + (minutes part + 3) / 6, a minutes part of 600,000 or
// more counting as 600,002; truncated towards zero.
int32_t ConvertDegreesMinutes(int32_t aValue);
void ConvertDegreesMinutes(TPoint& aPoint);

class CGenericStepper : public CLocationPreviewBaseGadget {
public:
    enum : int32_t {
        KRight = 24, KRightImage = 25, KLeft = 26, KLeftImage = 27, KInfo = 28, KCallArea = 29, KBelowCall = 30,
        KBody = 31, KPanelBar = 32,
    };
    static constexpr TPagingArrows KArrows{KLeftImage, KRightImage, KLeft, KRight};
    static constexpr int32_t KTransitionNext = 36;
    static constexpr int32_t KTransitionPrevious = 37;
    static constexpr int32_t KMaxPhone = 48;

    CGenericStepper(CGameEnvironment* aEnvironment, int32_t aLayoutKind);

    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void MoveTitleFocus(int32_t aDirection, int32_t aMirrored) override;
    int32_t StartPreviewDraw() override;

    // ---- added, in order
    virtual void AdjustPreviewOptions(TMapViewOptions&) {}
    virtual void LayoutPanelButtons(TRect& aBody);
    virtual void ShowDetails() = 0;
    virtual void GetPlaceText(Tdes& aOut) = 0;                    // supplied
    virtual void GetContactText(Tdes& aOut) = 0;                  // supplied
    virtual void GetItemPoint(TPoint& aOut) = 0;                  // supplied
    virtual int32_t HasItems();
    virtual void ShowFirstItem();
    virtual void ShowLastItem();
    virtual void ShowNextItem();
    virtual void ShowPreviousItem();
    virtual void CallItem();
    virtual void ChooseItem() = 0;                                // supplied
    virtual void Back() = 0;                                      // supplied
    virtual void OnInfo() { ShowDetails(); }
    virtual int32_t GetBaseScale() = 0;                           // supplied
    virtual void GetItemPosition(TPoint& aOut) = 0;               // supplied
    virtual void GetPreviewHints(int32_t&, const TPoint&, TPoint&, int32_t&) {}
    virtual void LayoutExtraHotspots(const TRect&) {}
    virtual void OnOtherHotspotTap(int32_t) {}
    virtual void BeforeDraw() {}
    virtual void LoadItems() = 0;                                 // supplied
    virtual int32_t HasBadge() { return 0; }
    virtual void DrawBadge(const TRect&) {}
    virtual void DrawInfoArea(const TRect& aRect);
    virtual void ShowItem(int32_t aIndex) = 0;                    // supplied
    virtual int32_t GetItemDistance(int32_t aIndex) = 0;          // supplied
    virtual void GetItemName(int32_t aIndex, Tdes& aOut) = 0;     // supplied
    virtual void GetItemPhone(int32_t aIndex, Tdes& aOut) = 0;    // supplied
    virtual int32_t IsItemRouteRelated(int32_t aIndex) = 0;       // supplied
    virtual int32_t GetItemKind(int32_t aIndex) = 0;              // supplied
    virtual int32_t HasDetails(int32_t aIndex) = 0;               // supplied
    virtual int32_t GetChooseAction() = 0;                        // supplied
    virtual int32_t GetChooseButtonText();
    virtual int32_t GetNoPhoneText();
    virtual void GetTitleText(Tdes& aOut);
    virtual void UpdateTitleButtons();

    // ---- what the stepper shows
    const TLocation& Location() const { return iLocation; }
    const Tdes& AddressText() const { return iAddress; }
    int32_t Count() const { return iCount; }
    int32_t Index() const { return iIndex; }
    int32_t FontSize() const;
    // The place is resolved to a location of kind 1 to 4 or 8.
    static bool IsResolvedPlace(const TLocation& aLocation);
    // Whether the current item lies in the USA or Canada.
    int32_t IsItemInUsaOrCanada();
    // The address line of the info area.
    void AddressLine(Tdes& aOut);
    const Tdes& LastDialled() const { return iLastDialled; }
    // The panel form (a stepper with a panel on a device with the panel
    // layout): the item shown in a panel beside the map, the bottom buttons
    // replaced by a bar of four (back, previous, next, choose).
    int32_t PanelMode() const { return iPanelMode; }

protected:
    // The panel form's hooks: the panel placed in the body (its hotspots
    // added) leaving the map area, and the panel drawn with the current
    // item.
    virtual void LayoutPanel(const TRect& aBody, TRect& aMap) { aMap = aBody; }
    virtual void DrawPanel() {}
    void LayoutPanelForm();
    void DrawPanelBar();
    // A stepper panel down the right of the body (at most half of it):
    // hotspot aPanelHotspot its rectangle, each of its buttons the hotspot
    // of its command (the names given for test scripts, null none); the map
    // takes the rest.
    void PlaceStepperPanel(CGenericStepperPanel& aPanel, CGenericStepperPanelSettings& aSettings,
                           CGenericStepperPanelValues& aValues, const TRect& aBody, TRect& aMap,
                           int32_t aPanelHotspot, const char* const aNames[CGenericStepperPanelSettings::KMaxButtons]);
    // The item's position resolved into the location and address text,
    // with the preview hints.
    void LoadLocation();
    int32_t IsWideScreen() const;
    int32_t HasArrows() const;
    void DrawArrows();
    void DrawCallArea();
    void StartPaging(int32_t aTransition);

    TLocation iLocation;
    Tbuf<256> iAddress;
    int32_t iHintHeading = 0;  // whole degrees
    TPoint iHintPoint;
    int32_t iHintDistance = 0;
    Tbuf<64> iLastDialled;
    // The item list (CGenericItemStepper).
    int32_t iCount = 0;
    int32_t iIndex = 0;
    int32_t iPanelMode = 0;  // set by a concrete stepper with a panel
};

class CGenericItemStepper : public CGenericStepper {
public:
    using CGenericStepper::CGenericStepper;
    // The stepper's start: the title buttons, then prepare. The concrete
    // stepper stores its list and its current index first.
    void Start(void* aParameters) override;
};
