// CTrafficInfoGadget: the traffic information screen (gadget 84). It shows
// the traffic on the route (the summary, opened from the traffic menu) or
// one incident after the other (opened from the map for an incident), with
// a text box, a map of the route or the incident, and buttons to step to
// the previous or next incident, to avoid the incident or re-plan.
//
// The incidents come from the traffic manager through MTrafficInfoSource,
// which the traffic component names when it is built; without one the
// screen has nothing to show and closes as it opens.
//
// The screen's parts are laid out and drawn through hooks in a fixed order
// (Layout: the bottom buttons, the text area, the map area; Draw: the
// background, the incident texts, the message, the map, the panels, the
// button band), which its panel form (CPanelsTrafficInfoGadget) overrides.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficAnimation.h"
#include "screens/traffic/TrafficInfoRecord.h"
#include "ui/generic/TextBrowser.h"
#include "ui/framework/TitledGadget.h"
#include "view/MapViewport.h"

class CCanvas;
class CSprite;

// One incident as the traffic manager describes it.
struct TTrafficIncidentInfo {
    int32_t iId = 0;
    int32_t iLength = 0;       // metres affected
    int32_t iDelay = 0;        // seconds
    int32_t iDistance = 0;     // metres ahead along the route (route mode)
    TPoint iPoint;             // where it lies
    TRect iArea;               // its extent
    Tbuf<128> iRoadName, iRoadNumber;
    Tbuf<160> iDescription;    // the kind of incident
    Tbuf<128> iReason, iFrom, iTo;
    int32_t iHasTextPage = 0;
    int32_t iAvoided = 0;
};

class MTrafficInfoSource {
public:
    virtual ~MTrafficInfoSource() = default;
    virtual int32_t IsStarted() = 0;
    virtual int32_t IsReceiving() = 0;
    virtual int32_t IsProviderDataOld() = 0;
    // Mode 1: every incident of the store; mode 2: those on the route ahead.
    virtual int32_t IncidentCount(int32_t aMode) = 0;
    // The incident at a place of that list: 1 with aOut filled, 0 none.
    virtual int32_t Incident(int32_t aMode, int32_t aIndex, TTrafficIncidentInfo& aOut) = 0;
    // The index of an incident by identifier in that list, -1 none.
    virtual int32_t FindIncident(int32_t aMode, int32_t aId) = 0;
    // Traffic delay and historic delay on the route, whole minutes.
    virtual void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) = 0;
    virtual void SetIncidentAvoided(int32_t aId, int32_t aAvoided) = 0;
    // The provider's status text.
    virtual void StatusText(Tdes& aOut) = 0;
};
void SetTrafficInfoSource(MTrafficInfoSource* aSource);
MTrafficInfoSource* TrafficInfoSource();

class CTrafficInfoGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 84;
    static constexpr int32_t KHotspotCapacity = 20;
    enum : int32_t { KBody = 10, KMapArea = 11, KTextArea = 12, KPrevious = 15, KNext = 16 };
    // The commands of its buttons.
    enum : int32_t { KCommandPrevious = 22, KCommandNext = 23, KCommandFinished = 27, KCommandDetail = 13,
                     KCommandAvoid = 97, KCommandReplan = 114 };

    explicit CTrafficInfoGadget(CGameEnvironment* aEnvironment);
    ~CTrafficInfoGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CTrafficInfoGadget(&aEnvironment); }

    // ---- gadget slots
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsTrafficInfo); }
    void Prepare() override {}
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    // ---- the hooks of the panel form, in order
    virtual void ShowIncidentTexts();
    virtual void UpdateMessageText();
    virtual void LayoutButtons(TRect& aBody);
    virtual void LayoutTextArea(TRect& aBody, int32_t aSizeClass);
    virtual void LayoutMapArea(TRect& aRect);
    virtual void DrawScrollButtons();
    virtual void DrawPanels() {}
    virtual void DrawButtonBand() {}
    virtual TRect GetMapViewRect();

    // ---- the screen's parts
    void DrawBackground();
    void DrawMapArea();
    // The texts of the route summary (the second description line stays empty).
    void FillRouteTrafficTexts();
    void FillIncidentTexts();
    // Route mode without an incident chosen.
    int32_t IsRouteSummary() const;
    // The selection checked against the store: 0 when nothing is to be shown.
    int32_t RefreshSelection();
    int32_t AskForDetails();
    void Step(int32_t aDirection);

    // ---- the texts of the screen's own text box
    // The texts of the selected incident (or, without one, of the data's
    // state): the layout, 1 (a length or delay to show) or 2.
    int32_t BuildIncidentTexts();
    // The route summary's texts (route mode without a selection).
    void BuildSummaryTexts();
    // The counter and description above the map, or the route's state.
    void StatusLine(Tdes& aOut);
    // The HTML of the detail page (at most 1,024 characters): 0 when the
    // incident has no text page.
    int32_t BuildDetailPage(Tdes& aOut);
    const Tdes& InfoLine(int32_t aIndex) const { return iInfoLines[aIndex]; }  // first to fourth
    const Tdes& Description() const { return iDescription; }
    const Tdes& LocationLine() const { return iLocationLine; }
    int32_t TextLines() const;
    // The traffic over the preview and the delay label's box (empty when
    // none was drawn).
    const CTrafficAnimationManager& Animations() const { return iAnimations; }
    const TRect& DelayLabel() const { return iDelayLabel; }
    int32_t DelayLabelArrow() const { return iDelayArrow; }
    // Where the vehicle was drawn on the screen, (-1, -1) when it was not.
    const TPoint& VehiclePoint() const { return iVehiclePoint; }

    // ---- what the screen holds
    const TParamsTrafficInfo* Params() const { return iParams; }
    int32_t Mode() const { return iParams ? iParams->iMode : 0; }
    int32_t IncidentCount() const { return iCount; }
    int32_t CurrentIndex() const { return iPosition; }
    int32_t SelectedIncident() const { return iSelected; }
    int32_t IncidentTime() const { return iIncidentTime; }
    const TTrafficIncidentInfo& Incident() const { return iIncident; }
    const Tdes& DistanceText() const { return iDistanceText; }
    const Tdes& DelayText() const { return iDelayText; }
    const Tdes& TypeText() const { return iTypeText; }
    const Tdes& LocationText() const { return iLocationText; }
    const Tdes& Line(int32_t aIndex) const { return iLines[aIndex]; }
    // The second bottom button's text by the kind of screen (-1 none).
    int32_t SecondButtonText();
    CCanvas* PreviewCanvas() const { return iMapCanvas; }
    const TMapViewport& Viewport() const { return iViewport; }

protected:
    void DelayText(Tdes& aOut, int32_t aSeconds);
    void StartPreview();
    void LengthAndDelayTexts();
    void ClearTexts();
    void DrawTextBox();
    void DrawTrafficOverlays(const TRect& aArea);
    void DrawDelayLabel(CCanvas& aCanvas, const TRect& aArea);
    // The vehicle over the preview, cut to the map area.
    void DrawVehicleMarker(const TRect& aArea);
    void OpenDetailPage();

    TParamsTrafficInfo* iParams = nullptr;
    int32_t iCount = 0;
    int32_t iPosition = 0;     // 0-based place of the selection in the list
    int32_t iSelected = 0;     // the incident's identifier, 0 none
    int32_t iDetailsAsked = 0;  // the identifier whose texts were asked for, 0 none
    int32_t iIncidentTime = 0; // hundredths of a second (kept 0)
    TTrafficIncidentInfo iIncident;
    Tbuf<32> iDistanceText, iDelayText;
    Tbuf<128> iTypeText;
    Tbuf<256> iLocationText;
    Tbuf<256> iLines[3];
    Tbuf<256> iMessage;
    int32_t iSomethingToShow = 0;
    // The map preview.
    TMapViewport iViewport;
    TMapViewOptions iViewOptions;
    CNostraveMapRenderDelegate iRenderDelegate;
    CCanvas* iMapCanvas = nullptr;  // owned
    CSprite* iMapPixels = nullptr;  // owned
    int32_t iPreviewDrawing = 0;
    // The texts of the screen's own text box: first to fourth line, the
    // description and the location, and the layout they were built for.
    Tbuf<128> iInfoLines[4];
    Tbuf<160> iDescription;
    Tbuf<256> iLocationLine;
    int32_t iLayout = 2;
    // The preview's traffic, drawn over a copy of the finished map.
    CTrafficAnimationManager iAnimations;
    CCanvas* iOverlayCanvas = nullptr;  // owned
    CSprite* iOverlayPixels = nullptr;  // owned
    TRect iDelayLabel;
    int32_t iDelayArrow = -1;
    TPoint iVehiclePoint = TPoint(-1, -1);
    // The detail page.
    TParamsTextBrowser iBrowser;
    Tbuf<1100> iDetailHtml;
    char iDetailUtf8[3400] = {};
};
