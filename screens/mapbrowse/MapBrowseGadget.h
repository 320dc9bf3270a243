// CMapBrowseGadget: the map browser, gadget 26, kept for the whole run. It
// shows the open map in a map area the user pans (drag, cursor keys) and
// zooms (keys, wheel, the zoom slider), keeps a cursor whose map point the
// commands act on, selects what a tap hits (roads, the route's flags, home,
// favourites, points of interest, cities and crossings for the picks) and
// offers the map menu (gadget 30) on it. Browsing openers fill a
// TParamsMapBrowseGadget with a centre, a scale and a mode; picking openers
// set pick mode and a purpose, and Done checks the pick and writes it back
// into the same record.
//
// The map is drawn by the environment's renderer into the screen's own
// 16-bit canvas in slices, one per frame, while the screen shows the last
// complete image (shifted while the map is dragged, scaled while the zoom
// slider is dragged); the overlays are drawn over it on the screen canvas.
//
// Files: MapBrowseGadget.cpp (start, modes, layout, update, the lines for
// test scripts), MapBrowseInput.cpp (keys, pointer, panning and zoom),
// MapBrowseDrawing.cpp (the passes and what is drawn on the screen),
// MapBrowseSelection.cpp (what a tap selects), MapBrowseCommands.cpp (child
// screens, the map menu's actions, Done), RouteTestLog.cpp (key "E").
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/time/StopWatch.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/drivingview/records/StatusParams.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "screens/panels/ZoomBarPanel.h"
#include "screens/traffic/TrafficInfoRecord.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"
#include "view/MapViewport.h"

class CCanvas;
class CData;
class CGpsTracker;
class CHitTestMap;
class CMapRenderer;

// The scale bar of a ground length: label step c, tick step d (metres, or
// thousandths of a mile; yards once small in imperial units), the bar's
// length and whether the labels are the small unit's.
struct TScaleBarSteps {
    int32_t iGround = 0;   // Z in the bar's unit
    int32_t iLabelStep = 0;
    int32_t iTickStep = 0;
    int32_t iBarLength = 0;  // f
    int32_t iSmall = 0;
    int32_t iPixels = 0;     // the bar's length on the screen
};
// aGroundMetres: what the box width covers; aWidth: the box width in pixels.
TScaleBarSteps ComputeScaleBar(int32_t aGroundMetres, int32_t aWidth, int32_t aImperial);
// The label texts of the bar, in order ("1", "2", "3 km"), '|' between them.
void ScaleBarLabels(const TScaleBarSteps& aSteps, int32_t aImperial, Tdes& aOut);

// Wheel steps: the scale after one step (delta's low 16 bits signed, above
// 0 out), clamped to 2..65000.
int32_t WheelZoomScale(int32_t aScale, int32_t aDelta);
// The drag threshold in pixels for a screen size.
int32_t DragThreshold(int32_t aWidth, int32_t aHeight);

class CMapBrowseGadget : public CTitledGadget, public MMapViewScreen, public MZoomableMapScreen {
public:
    static constexpr int32_t KGadgetNumber = 26;
    static constexpr int32_t KHotspotCapacity = 24;
    static constexpr int32_t KViewId = 123123;
    static constexpr int32_t KSelectionMs = 30000;
    enum : int32_t {
        KBody = 10, KSlider = 11, KGpsButton = 12, KButtonBar = 13, KFirstButton = 14, KDoneButton = 18,
        KMapFrame = 19, KMapArea = 20, KScaleBox = 21, KZoomInButton = 22, KZoomOutButton = 23,
    };
    // The result codes of the screens it opens.
    enum : int32_t {
        KChildSelector = 111111, KChildMenuAction = 111112, KChildMapDetail = 111115, KChildTutorial = 111116,
        KChildMapMenu = 111117, KChildTrafficInfo = 111118, KChildReplanTraffic = 111119,
        KChildReplanDelays = 111120, KChildDial = 111121, KChildPoiLists = 111122, KChildFriends = 111200,
    };

    explicit CMapBrowseGadget(CGameEnvironment* aEnvironment);
    ~CMapBrowseGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CMapBrowseGadget(&aEnvironment); }

    // ---- gadget slots
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMapBrowseGadget); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t HandleKey(int32_t) override { return 0; }
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    // ---- MMapViewScreen, MZoomableMapScreen
    void SetFullRedraw() override;
    void TakeOverViewSettings() override;
    void ZoomStep(int32_t aDelta) override;

    // ---- view changes (MapBrowseInput.cpp)
    void EnsureViewport();
    void SetCentreAndScale(const TPoint& aCentre, int32_t aScale);
    int32_t SetScaleKeepingCursor(int32_t aScale, int32_t aKeepCursor);
    void RecentreOnCursor(int32_t aMove);
    void SetCursor(const TPoint& aScreen, const TPoint& aWorld);
    void PanBy(const TPoint& aScreen, const TPoint& aDelta);
    void MoveCursorByKey(int32_t aKey);
    void GoToCurrentPosition();
    void ShowRoute();
    void ShowRect(const TRect& aWorld, int32_t aPercent);
    // Every zoom key: centred on the cursor, the scale set, a full pass.
    void ZoomTo(int32_t aScale);
    // The zoom bar panel (device feature 213) in place of the plain slider
    // and the position button: its buttons zoom in and out a step, held
    // they repeat.
    int32_t HasZoomBar() const { return iZoomBar != nullptr; }
    CZoomBarPanel* ZoomBar() const { return iZoomBar; }
    void LayoutZoomBar(int32_t aLeftHanded, int32_t aTitleHeight);
    void UpdateZoomBarValues();
    // One step of a zoom button (22 in, 23 out); 1 when the scale changed.
    int32_t ZoomButtonStep(int32_t aButton);
    int32_t ZoomButtonAt(const TPoint& aPoint);
    // The zoom slider (hotspot 11).
    int32_t KnobPositionForScale(int32_t aScale) const;
    double ScaleForKnobPosition(int32_t aY) const;
    int32_t ShownKnobPosition() const;
    // Screen point <-> map point through the map canvas.
    TPoint CanvasOffset() const;
    void ScreenToMap(const TPoint& aScreen, TPoint& aWorld) const;
    void MapToScreen(const TPoint& aWorld, TPoint& aScreen) const;

    // ---- drawing (MapBrowseDrawing.cpp)
    int32_t PrepareViewOptions();
    void StartDrawing(int32_t aReuseMode);
    void AbortDrawing();
    void HighlightSelection(const TLocation& aLocation, int32_t aFlags);
    void ClearHighlight();
    // Whether the renderer still holds this screen's finished pass.
    int32_t RendererHoldsFinishedPass();
    // One drawing slice (the update's step).
    void DrawSlice();
    // The finished pass becomes the shown picture.
    void TakeImage();
    int32_t HasImage() const { return iHaveImage; }
    int32_t LastPassMs() const { return iLastPassMs; }

    // ---- selection (MapBrowseSelection.cpp)
    void SelectAtPoint(const TPoint& aScreen);
    // The road under a screen point: its identifier (-1 none).
    int32_t PickRoadAt(TLocation& aOut, const TPoint& aScreen, const TPoint& aWorld, int32_t aKind, int32_t aFlags);
    // The incident whose icon holds a map-canvas point while traffic is
    // shown: 1 with iTappedIncident set.
    int32_t HitTrafficIncident(const TPoint& aCanvasPoint);
    int32_t TappedIncident() const { return iTappedIncident; }
    int32_t PickMapIcon(TLocation& aOut, const TPoint& aCanvasPoint, int32_t aFlags, int32_t aCompareName,
                        int32_t aKindFromLocation);
    void OpenMapMenuAt(const TPoint& aScreen);
    void SelectNearestCity(const TPoint& aWorld, const TRect* aBounds);
    void BuildInfoText(TLocation& aLocation);
    int32_t CollectSelectedStreet(const TLocation& aLocation);
    int32_t IsSameLocationForRegion(const TLocation& aA, const TLocation& aB, int32_t aCompareName);
    // The crossing rules of purposes 11, 13 and 14 at a map point: 1 chosen.
    int32_t PickCrossing(const TPoint& aWorld, TLocation& aOut);

    // ---- commands and results (MapBrowseCommands.cpp)
    int32_t OpenChild(int32_t aCode);
    void HandleMapMenuAction();
    void ShowLocation(const TLocation& aLocation);
    // Done's checks in pick mode: 0 accepted, else the screen stays.
    int32_t CheckPick(TLocation& aResult);
    void ApplyStartParameters();

    // ---- the route test log (RouteTestLog.cpp): rows written, -1 no input
    int32_t RunRouteTestLog();

    // ---- state (read by tests and the benchmark)
    TParamsMapBrowseGadget& Params() { return *iParams; }
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& ViewOptions() { return iViewOptions; }
    TParamsMapMenuGadget& MapMenuParams() { return iMapMenuParams; }
    TParamsLocationSelector& SelectorParams() { return iSelectorParams; }
    TLocation& Selection() { return iMapMenuParams.iLocation; }
    const TPoint& Cursor() const { return iCursor; }
    const TPoint& CursorWorld() const { return iCursorWorld; }
    CCanvas* MapCanvas() { return iMapCanvas; }
    CHitTestMap* HitMap() { return iHitMap; }
    CNostraveMapRenderDelegate& RenderDelegate() { return iRenderDelegate; }
    const CTrafficMapOverlay& TrafficOverlay() const { return iTrafficOverlay; }
    CRoadNodes& Roads() { return iRoads; }
    int32_t Drawing() const { return iDrawing; }
    int32_t Panning() const { return iPanning; }
    int32_t DragThresholdPassed() const { return iDragThresholdPassed; }
    const TPoint& DragOffset() const { return iDragOffset; }
    int32_t SegmentChosen() const { return iSegmentChosen; }
    const Tdes& InfoText() const { return iInfoText; }
    int32_t KnobHeight() const { return iKnobHeight; }
    // The scale in level units.
    int32_t LevelScale() const;
    int32_t ToViewportScale(int32_t aLevelScale) const;
    int32_t MinimumScale() const { return iViewport.MinimumScale(); }
    int32_t FitScale() const;
    int32_t PulseTime() const { return int32_t(iYouAreHereTime); }
    const TScaleBarSteps& LastScaleBar() const { return iLastScaleBar; }
    int32_t IsPickMode() const { return iParams->iPickMode; }
    int32_t IsReturnMode() const { return iParams->iReturnLocation; }
    int32_t DevicePhoneBuild() const;

protected:
    CGpsTracker* Tracker();
    CData* Map();
    CMapRenderer* Renderer();
    int32_t IsTouchScreen();
    int32_t IsLeftHanded() const;
    void DrawMapArea();
    // The traffic over the shown picture while the traffic switch is on and
    // the picture is of the current view: 1 when drawn.
    int32_t DrawTraffic();
    void DrawSlider();
    void DrawButtons();
    void DrawPickMarkers();
    void DrawPoiSelection();
    void DrawPosition();
    void DrawPulse();
    void DrawScaleBar();
    void DrawCoordinates();
    void DrawZoomPreview(const TRect& aArea);
    void DrawOutlinedText(const Tdes& aText, int32_t aX, int32_t aY, int32_t aFont, int32_t aColour,
                          int32_t aNineOffsets);
    // The cursor mark's image (or none).
    void DrawCursorMark();
    void ResetSelectionState();
    void SaveRoadLists();
    // The resolved location at a point, as the browser asks (kind, flags).
    bool Resolve(TLocation& aOut, const TPoint& aWorld, int32_t aKind, int32_t aFlags, const Tdes* aName = nullptr);
    void SnapSelectionToRoadShape();
    void CollectOrRebuildStreet();
    // The place the location selector chose, taken as the selection.
    void TakeSelectorChoice();

    TParamsMapBrowseGadget* iParams;
    TParamsMapBrowseGadget iOwnRecord;
    int32_t iMapId = -1;
    TPoint iCursor;
    TPoint iCursorWorld;
    int32_t iKnobHeight = 11;
    CZoomBarPanel* iZoomBar = nullptr;  // owned; made at the first layout with feature 213
    CZoomBarPanelSettings iZoomBarSettings;
    CZoomBarPanelValues iZoomBarValues;
    int32_t iSavedDisplay[9] = {};
    int32_t iPressed = 0;
    TPoint iPressPoint;
    int64_t iPressTimeMs = 0;
    int64_t iRepeatTime = 0;
    int32_t iHeldZoomButton = 0;
    int64_t iYouAreHereTime = 0;
    int32_t iInfoBoxMargin = 5;
    int32_t iScaleFontHeight = 11;
    TStopWatch iSelectionTimer;
    TMapViewOptions iViewOptions;
    TMapViewport iViewport;
    CHitTestMap* iHitMap = nullptr;
    int32_t iPhase = 240;
    int32_t iProgress = 0;
    int32_t iRouteGeneration = -1;
    int32_t iDrawing = 0;
    CCanvas* iMapCanvas = nullptr;   // what the renderer draws into
    CCanvas* iShownImage = nullptr;  // the last complete map image
    TPoint iShownOffset;             // how far the view moved since it was drawn
    int32_t iHaveImage = 0;
    int64_t iPassStart = 0;
    Tbuf<252> iInfoText;
    Tbuf<256> iPoiText;
    int32_t iTextOutline = -1;
    int32_t iPoiBrowseFromMap = 0;
    int32_t iSegmentChosen = 0;
    CRoadNodes iRoads;
    CSimpleArray<int32_t> iRoadEnds{16};
    CRoadNodes iSavedRoads;
    CSimpleArray<int32_t> iSavedRoadEnds{16};
    TLocation iReferenceLocation;
    int32_t iSkipStreetCollect = 0;
    int32_t iRoadHandOver = 0;
    int32_t iReturnScale = -1;
    int32_t iRoundaboutState = 0;
    int32_t iRouteState = 0;
    int32_t iSelectKeyCommand = 105;
    int32_t iPanning = 0;
    int32_t iDragThresholdPassed = 0;
    int32_t iSliderDragging = 0;
    TPoint iDragStart;
    TPoint iDragOffset;
    TParamsMapMenuGadget iMapMenuParams;
    TParamsLocationSelector iSelectorParams;  // the location selector's (gadget 28)
    TParamsStatusGadget iStatusParams;        // the route summary's (gadget 1)
    TParamsMenuGadget iMenuParams;     // the phone menu's (gadget 95)
    TParamsQueryGadget iQueryParams;   // the dial question's (gadget 24)
    TParamsTrafficInfo iTrafficInfoParams;
    int32_t iTappedIncident = 0;
    TPoint iTappedIncidentPoint;
    CNostraveMapRenderDelegate iRenderDelegate;
    CTrafficMapOverlay iTrafficOverlay;
    int32_t iTrafficDrawn = 0;  // the last frame drew traffic: the next draws it moved on
    int32_t iHouseNumberOrder = 0;
    int32_t iForceRelayout = 0;
    int32_t iSavedPoiSwitch = -1;  // settings word 667 before a point-of-interest pick
    int32_t iMapRefreshPending = 0;
    int32_t iSavedTrafficSwitch = 0;
    TScaleBarSteps iLastScaleBar;
    int32_t iDescribeState = 0;  // debug setting: the state on the error stream after each input
    int32_t iDescribePending = 0;
    void ApplyDebugWords();
    void DescribeStateOnErrorStream();
    int32_t iLastPassMs = 0;
};

// Contributes the map browser (gadget 26) and the map menu (gadget 30) to
// the factory.
void AddMapBrowseScreenClasses();
