// CMovingMapGadget: the driving view, gadget 0, the screen the user watches
// while driving. It is kept for the whole run and becomes the root once the
// device is set up. Each frame Update has the map renderer draw the moving
// map around the vehicle into an offscreen canvas, in slices of at most
// 125 ms, with the vehicle extrapolated by the running average of the pass
// times; Draw copies the picture to the screen with the vehicle symbol and
// paints the status bar and the title bar over it.
//
// Files: MovingMapGadget.cpp (life cycle, the per-frame update, the map
// pass), MovingMapLayout.cpp (layout modes, fonts and every hotspot),
// MapViewSetup.cpp (the view transform and options of each pass, vehicle
// placement, auto-zoom), StatusBarFeed.cpp (the status bar's records),
// MovingMapDrawing.cpp (the picture on the screen).
#pragma once
#include <cstdint>

#include "foundation/time/StopWatch.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "view/MapViewport.h"
#include "screens/drivingview/StatusBar.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/TitledGadget.h"

class CCanvas;
class CGpsTracker;
class CMapRenderer;
class CPerspective;

// What auto-zoom reads of the tracker, the route and its instructions in one
// update; gathered by the view from the real objects (and given directly by
// tests that play a drive frame by frame).
struct TAutoZoomFacts {
    int32_t iHasTracker = 0;
    int32_t iValidFix = 0;
    int32_t iDeadReckoning = 0;
    int32_t iSecondsWithoutFix = 0;
    int32_t iSpeed = 0;                // km/h
    int32_t iMatched = 0;              // the tracker is matched to a road
    int32_t iSecondsSinceMatchLost = 0;
    int32_t iRoadScale = 0;            // 16 x the current road's width, 0 without a road record
    int32_t iRouteKind = 0;            // the route's travel mode (3 walking, 4 cycling)
    int32_t iRouteState = 0;           // the tracker's route state (2: fitting a target off the route)
    int32_t iFollowing = 0;            // the environment follows a route
    int32_t iRouteProgress = 0;        // the tracker's route-progress flag
    int32_t iInstruction = -1;         // the current instruction index (-1 in route state 2)
    int32_t iInstructionCount = 0;
    int32_t iVehicleRoadByte = 0;      // P: kind << 4 | class of the route node the vehicle is on
    int32_t iEndRoadByte = 0;          // Q: of the instruction's end node
    int32_t iNodeClass = 15;           // class of the instruction's manoeuvre node
    int32_t iJoined = 0;               // the instruction is joined with the next (flag 0x10)
    TRect iArea;                       // the instruction's area (world)
    TRect iNextArea;                   // the next instruction's area (world)
    TPoint iManoeuvreNode;             // the route node at the instruction's node index (world)
    TPoint iPosition;                  // the display position (world)
    int32_t iPowerState = 0;           // the power manager's state
    int32_t iReplayTimeBase = 0;       // milliseconds of a replayed second; 0: no replay
};

class CMovingMapGadget : public CTitledGadget, public MMapViewScreen {
public:
    static constexpr int32_t KGadgetNumber = 0;
    static constexpr int32_t KHotspotCapacity = 63;
    // Hotspots.
    enum : int32_t {
        KMap = 10, KPanel = 11, KPanelMessage = 12, KArrowBox = 14, KPanelText = 15, KRouteBar = 16,
        KFirstField = 17, KCornerBox = 22, KNextRoad = 24, KNextRoadFull = 25, KSmallButtonRight = 26,
        KSmallButtonLeft = 27, KZoomIn = 28, KZoomOut = 29, KZoomInTwin = 30, KZoomOutTwin = 31, KTopBand = 32,
        KPanelTouch = 33, KBarTouch = 34, KTrafficHeader = 35, KTrafficBar = 36, KTrafficTouch = 37,
        KIndicators = 38, KPhoneButton = 39, KShortcut = 44, KQuickMenu = 45, KShortStrip = 46, KBreakReminder = 47,
        KSideReminder = 48, KLanes = 49, KIndicatorsLarge = 51, KStatusLeft = 53, KStatusRight = 54,
        KStatusCentre = 55, KPictureLane = 56, KPictureLaneText = 57, KPictureLaneButton = 58, KWarningAction = 59,
        KStatusSign = 61,
    };

    explicit CMovingMapGadget(CGameEnvironment* aEnvironment);
    ~CMovingMapGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CMovingMapGadget(&aEnvironment); }

    // ---- gadget slots
    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t HandleKey(int32_t) override { return 0; }
    int32_t FilterKey(int32_t) override { return 0; }
    int32_t IsUsableInLockMode() override { return LockMode() == 0 || LockMode() == 1 ? 1 : 0; }
    void Close() override;
    const char* GetSubStateName() override { return nullptr; }
    int32_t OnHotspotCommand(int32_t, int32_t) override { return 0; }
    void SetSideButtons(int32_t aLeft, int32_t aValue, int32_t aRight, int32_t aMirrorable) override;
    int32_t GetTitleButtonCount() override { return 3; }
    void OnDeviceEvent(int32_t aEvent, int32_t aValue) override;  // OnUIEvent
    void PostDraw() override {}

    // ---- MMapViewScreen
    void SetFullRedraw() override;
    void TakeOverViewSettings() override { Layout(); }

    // ---- the view's own operations
    void AddHotspotMatrix(const int32_t* aIndexes, const TRect& aArea, int32_t aColumns, int32_t aRows,
                          int32_t aFlags);
    int32_t CheckMapChanged();
    void StopMapPass();
    int32_t UpdateTrafficBarState();
    int32_t IsMapHidden();
    // Lane guidance (MovingMapLanes.cpp): the controller's pass with each
    // map pass, when the lane panel or the junction view is wanted and the
    // views are available; and whether each is to be shown now.
    void UpdateLaneGuidance();
    int32_t IsLaneGuidanceShown();
    int32_t IsComplexJunctionShown();
    // Layout helpers (MovingMapLayout.cpp).
    TRect GetButtonRect(const TRect& aArea, int32_t aKind);
    TRect GetVolumeAreaRect(const TRect& aArea, int32_t aWithLabel, int32_t aSecond);
    int32_t GetBarFontSize() const;
    // The map view (MapViewSetup.cpp).
    int32_t* GetActiveScale();
    void SetTarrowinViewOption() { *GetActiveScale() = 256; }
    TPoint GetVehicleScreenPoint();
    void SetUpPass();         // Update step 4: options and viewport of the next pass
    void PlaceVehicle();      // Update step 7
    void CopyDisplaySettings();  // Update step 8
    void UpdateAutoZoom(TMapViewport& aViewport);
    // The same on given facts (what UpdateAutoZoom gathers first).
    void UpdateAutoZoom(TMapViewport& aViewport, const TAutoZoomFacts& aFacts);
    TAutoZoomFacts GatherAutoZoomFacts();
    int32_t ComputeTargetScale(int32_t aLow, int32_t aHigh, const TAutoZoomFacts& aFacts, const TPoint& aTarget);
    void SuspendWideLayout(int32_t aSuspend);
    void SuspendWideLayoutForCommand(int32_t aSuspend);
    // The status bar's records (StatusBarFeed.cpp).
    void FillStatusBarSettings();
    void FeedStatusBar();
    CStatusBar* StatusBar();

    // ---- the drawing's steps (MovingMapDrawing.cpp): the map picture copied
    // into the map area (1 when the vehicle goes on it), the vehicle, and
    // what is painted after the map.
    int32_t DrawMapPicture();
    void DrawVehicleMarker();
    void DrawOverlays();

    // ---- state (read by tests, the drawing and the benchmark)
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& ViewOptions() { return iViewOptions; }
    CCanvas* MapCanvas() { return iMapCanvas; }
    int32_t MapPassRunning() const { return iMapPassRunning; }
    int32_t RedrawCountdown() const { return iRedrawCountdown; }
    int32_t DrawTimeAverage() const { return iDrawTimeAverage; }
    int32_t Scale2D() const { return iScale2D; }
    int32_t Scale3D() const { return iScale3D; }
    void SetScales(int32_t a2D, int32_t a3D) { iScale2D = a2D, iScale3D = a3D; }
    int32_t AutoZoomInstruction() const { return iAutoZoomInstruction; }
    int32_t TargetZoom() const { return iTargetZoom; }
    int32_t TargetBehind() const { return iTargetBehind; }
    TStopWatch& AutoZoomTimer() { return iAutoZoomTimer; }
    TStopWatch& AutoZoomDelay() { return iAutoZoomDelay; }
    int32_t NarrowLayout() const { return iNarrowLayout; }
    int32_t ShortLayout() const { return iShortLayout; }
    int32_t WideLayout() const { return iWideLayout; }
    int32_t BarFont() const { return iBarFont; }
    int32_t BarLargeFont() const { return iBarLargeFont; }
    int32_t BarSmallFont() const { return iBarSmallFont; }
    int32_t BarButtonSize() const { return iBarButtonSize; }
    int32_t BarHeight() const { return iBarHeightG; }
    int32_t NextRoadBand() const { return iNextRoadBandE; }
    int32_t BarFieldCount() const { return iBarFieldCount; }
    int32_t ArrivalMarginField() const { return iArrivalMarginField; }
    int32_t BarFieldsLarge() const { return iBarFieldsLarge; }
    int32_t PanelCornerStyle() const { return iPanelCornerStyle; }
    const TRect& CornerFillRect() const { return iCornerFillRect; }
    const int32_t* ZoomButtons() const { return iZoomButtons; }
    const TRect& VolumeSliderRect() const { return iVolumeSliderRect; }
    const CStatusBarSettings& BarSettings() const { return iBarSettings; }
    const CStatusBarValues& BarValues() const { return iBarValues; }
    // Frame statistics: passes finished in the current period, and the count
    // of the last complete period of 10 s.
    int32_t PassesInPeriod() const { return iPassCount; }
    int32_t LastPeriodPasses() const { return iLastPeriodCount; }
    // The time of the last complete map pass, in milliseconds.
    uint32_t LastPassMs() const { return iLastPassMs; }

private:
    void AdvanceMapPass();
    void DrawMapArea();
    void DrawVehicle(const TPoint& aPoint);
    CPerspective* Perspective();
    CGpsTracker* Tracker();
    int32_t PositionKnown();
    int32_t Is2D() { return SettingsWord(659) != 0; }

    // ---- state in the order of the members of the view
    int32_t iMapStamp = -1;
    int32_t iTrafficBarShown = 0;
    int32_t iTrafficBarHeader = 0;
    const void* iTrafficSource = nullptr;
    int32_t iBarTextColour = 0, iBarOutlineColour = 0;
    int32_t iFixValid = 0;
    int32_t iFollowingRoute = 0;
    int32_t iBarFieldCount = 0, iArrivalMarginField = -1, iBarFieldsLarge = 0;
    int32_t iNarrowLayout = 0, iShortLayout = 0, iWideLayout = 0;
    int32_t iVolumeMinimum = 10, iVolumeRange = 90;
    int32_t iBarLargeFont = 0, iBarSmallFont = 0;
    int64_t iCreatedAt = 0;
    TMapViewOptions iViewOptions;
    TMapViewport iViewport;
    CCanvas* iMapCanvas = nullptr;  // owned offscreen picture of the map
    TStopWatch iMapTimer;
    int32_t iDrawTimeAverage = 100;
    int32_t iPassCount = 0, iLastPeriodCount = 0;
    int64_t iPeriodStart = -1;
    TStopWatch iAutoZoomTimer, iAutoZoomDelay;
    TPoint iTargetFrom, iTargetPoint;
    int32_t iTargetScale = 0, iTargetScaleStep = 0, iTargetZoom = 0, iTargetBehind = 0;
    int32_t iPanelCornerStyle = 0;
    TRect iCornerFillRect;
    int32_t iSliderShown = 0, iSliderDragging = 0;
    int64_t iSliderHideAt = 0;
    TRect iVolumeSliderRect;
    int32_t iSliderTrackLeft = 0, iSliderTrackRight = 0;
    TPoint iKnobSize;
    int32_t iSliderGap = 2;
    int32_t iScale2D = 512, iScale3D = 128;
    CNostraveMapRenderDelegate iRenderDelegate;
    int32_t iAutoZoomInstruction = -1;
    int32_t iMapHidden = 0;
    int32_t iBarButtonSize = 48, iBarBigFont = 0, iBarFont = 0;
    int32_t iProgressPercent = 0, iProgressAux = 0, iProgressWriting = 0, iProgressCount = 0, iProgressDistance = 0;
    int32_t iRouteGeneration = -1;
    int32_t iShownInstruction = -1, iShownDistanceRounded = INT32_MAX, iShownDistance = INT32_MAX;
    TStopWatch iShownDistanceTimer;
    int32_t iMapPassRunning = 0;
    int32_t iRedrawCountdown = 3;
    int32_t iPlanningShown = 0;
    CStatusBarValues iBarValues;
    CStatusBarSettings iBarSettings;
    int32_t iZoomButtonsHidden = 0;
    TRect iZoomButtonRects[3];
    int32_t iZoomButtons[3] = {-1, -1, -1};
    int32_t iPictureLaneSuspension = 0;  // bit 2 suspended, bit 1 the saved word 847
    int32_t iCommandSuspension = 0;      // bit 1 word 847 was set and is suspended
    int32_t iBarHeightG = 0, iNextRoadBandE = 0;  // g and e of the last layout
    uint32_t iLastPassMs = 0;
    int32_t iFullRedraw = 0;
};

// Contributes the driving view to the factory (gadget 0).
void AddDrivingViewScreenClasses();
