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
// MovingMapDrawing.cpp (the picture on the screen), RouteBarFields.cpp (the
// route bar's field texts and the planning progress), MovingMapActions.cpp
// (actions, shortcuts and the results of the screens the view opens),
// VolumeSlider.cpp (the volume slider and the speed alarms),
// TrafficBar.cpp (the traffic bar), Indicators.cpp (status indicators,
// shortcut icons and warning icons), WarningPanel.cpp (the warning panel).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "foundation/time/StopWatch.h"
#include "guidance/Instruction.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "screens/drivingview/MapPassInputs.h"
#include "routing/RouteBuilder.h"
#include "view/MapViewport.h"
#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/StatusBar.h"
#include "screens/drivingview/StatusParams.h"
#include "screens/drivingview/WarningPanel.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "screens/info/WhereAmIRecord.h"
#include "screens/preferences/TripReportingRecords.h"
#include "screens/mainmenu/MainMenuRecords.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

class CCanvas;
class CGpsTracker;
class CDrivingBreakWarning;
class CDrivingLaneWarning;
class CHorizonShader;
class CInfoForScript;
class CJunctionSketch;
class CLaneInfoController;
class CLanePictureOverlay;
class CSprite;
class MInstructionToVoice;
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

// What the route-bar fields show, read from the tracker, the route and the
// planning coordinator once per field (and given directly by tests that
// show fixed figures).
struct TBarFieldFacts {
    int32_t iHasTracker = 0;
    int32_t iFixValid = 0;
    int32_t iDeadReckoning = 0;     // the tracker reports dead reckoning
    int32_t iEstimated = 0;         // the estimated-position flag or active dead reckoning
    int32_t iEstimatedFlag = 0;     // the estimated-position flag alone
    int32_t iSensorAided = 0;       // the tracker's position flag 0x400000
    int32_t iReplay = 0;            // a log replay or a route demonstration drives the position
    int32_t iSpeed = 0;             // km/h
    int32_t iHeading = 0;           // hundredths of a degree
    int32_t iAltitude = 0;          // metres
    int32_t iRoadLimit = 0;         // km/h of the matched road, 0 none
    int32_t iRouteFields = 0;       // a route is followed or pending
    int32_t iUsableRoute = 0;
    int32_t iDistanceToGo = 0;      // metres
    int32_t iTimeToGo = 0;          // seconds
    int32_t iClockSeconds = 0;      // the time of day
    int32_t iClockState = 0;        // the clock's state (5 and 6: the time is known)
};

// What the next-instruction panel, the road-name bar, the signpost panel
// and the map-hidden view read of the tracker, the route and its
// instructions in one frame; gathered by the view from the real objects
// (and given directly by tests that show fixed guidance).
struct TGuidanceFacts {
    int32_t iHasTracker = 0;
    int32_t iFixValid = 0;
    int32_t iDeadReckoning = 0;        // the tracker reports dead reckoning
    int32_t iDeadReckoningActive = 0;
    int32_t iEstimatedFlag = 0;        // the estimated-position flag
    int32_t iSecondsWithoutFix = 0;
    int32_t iHasFixSource = 0;         // the receiver has a fix source
    int32_t iFlightMode = 0;
    int32_t iReplay = 0;               // a log replay or a route demonstration
    int32_t iHasRoute = 0;             // the environment has an active route
    int32_t iFollowing = 0;            // the tracker follows it
    int32_t iPlanning = 0;             // the planning handler plans
    int32_t iInstructionIndex = -1;    // the tracker's current instruction
    TInstruction iInstruction;
    int32_t iLeftHand = 0;             // left-hand traffic at its route node
    int32_t iHasChained = 0;           // a manoeuvre follows the current one at once
    TInstruction iChained;
    int32_t iChainedLeftHand = 0;
    int32_t iDistance = 0;             // metres to the next manoeuvre
    int32_t iNear = 0;                 // the vehicle is at the manoeuvre
    int32_t iMatched = 0;              // matched to a road
    int32_t iSecondsMatched = 0;       // since the match was gained
    int32_t iSecondsMatchLost = 0;     // since it was lost
    int32_t iLowCoverageRoad = 0;      // the nearest road is a low-coverage road
    int32_t iChinaOrTaiwan = 0;        // the open map
};

// What the signpost panel reads of the tracker's next-signpost and
// next-motorway-exit finders.
struct TSignpostFacts {
    int32_t iSign = 0;               // a signpost lies ahead
    std::string iDestination;        // its main destination text
    std::string iRoadNumber;
    std::string iExitNumber;
    int32_t iShieldType = 0;         // the road-number shield: type, number and suffix
    std::string iShieldNumber;
    std::string iShieldSuffix;
    TPoint iSignPoint;               // the sign's route node
    int32_t iExit = -1;              // the motorway exit ahead, -1 none
    int32_t iExitKind = 0;
    int32_t iExitSuppressed = 0;
    int32_t iExitInstruction = -1;
    int32_t iExitKindFour = 0;       // kind 4 with an exit
    std::string iExitName;
    int32_t iExitShieldType = 0;
    std::string iExitShieldNumber;
    std::string iExitShieldSuffix;
    TPoint iExitPoint;
};

// The frequent-destinations screen's opening record (gadget 300).
struct TFrequentDestinationsParams {
    int32_t iKind = 0;
    int32_t iWord2 = 0;
    int32_t iWord3 = 0;
    TLocation iLocation;
    int32_t iWord5 = 0;
    int32_t iWord6 = 0;
};

// The locations the user marked for a later map correction (at most 40).
class CQuickReportList {
public:
    static constexpr int32_t KMaxReports = 40;
    int32_t Count() const { return int32_t(iReports.size()); }
    // 0, or -1 when the list is full.
    int32_t Add(const TLocation& aLocation);
    const TLocation& At(int32_t aIndex) const { return iReports[size_t(aIndex)]; }
    void Clear() { iReports.clear(); }

private:
    std::vector<TLocation> iReports;
};

class CMovingMapGadget;

// Hands every route-builder event on to the driving view.
class CMovingMapGadgetProgressDelegate : public CRouteBuilderDelegate {
public:
    explicit CMovingMapGadgetProgressDelegate(CMovingMapGadget& aView) : iView(aView) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

private:
    CMovingMapGadget& iView;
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
        KStatusSign = 61, KMenuButton50 = 50,
    };
    // The shortcut icons of the map (hotspots 40 to 44 and 52).
    enum : int32_t { KQuickReportIcon = 40, KCameraShortcut = 41, KMusicShortcut = 42, KChinaShortcut = 43,
                     KTrafficShortcut = 52 };
    // Indicator bits (ComputeIndicatorFlags).
    enum : int32_t { KIndicatorCompass = 0x01, KIndicatorMute = 0x02, KIndicatorPhone = 0x04,
                     KIndicatorSecondPhone = 0x08, KIndicatorBattery = 0x10, KIndicatorPositionHeld = 0x20,
                     KIndicatorNoData = 0x40 };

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
    void PointerDown(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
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
    // views are available (whether each is to be shown now: below).
    void UpdateLaneGuidance();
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
    // With "[DrivingView] TraceRouteBar=true" in the debug settings, the
    // figures of the bar go to the standard error stream as they change.
    void TraceRouteBar(int32_t aInstruction);
    void TraceWarning(int32_t aKind, int32_t aDistance);
    // With "[DrivingView] TraceGuidance=true" the instruction panel's and
    // the road-name bar's content goes to the standard error stream as it
    // changes.
    void TraceGuidance(const TGuidanceFacts& aFacts);

    // ---- route-bar fields, planning progress (RouteBarFields.cpp)
    TBarFieldFacts GatherBarFieldFacts();
    void DrawBarField(int32_t aField, const TRect& aRect);
    void DrawBarField(int32_t aField, const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawClockField(const TRect& aRect, int32_t aMinutes, int32_t aSecondColour);
    void DrawArrivalField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawDistanceField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawTimeToGoField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawSpeedField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawHeadingField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawAltitudeField(const TRect& aRect, const TBarFieldFacts& aFacts);
    void DrawArrivalMarginField(const TRect& aRect, const TBarFieldFacts& aFacts);
    // A field's text in the bar's colours (the second colour as given).
    void DrawFieldText(const Tdes& aText, const TRect& aRect, int32_t aSecondColour);
    // The route bar's fields into their hotspots, in the bar's order.
    void DrawRouteBarFields();
    int32_t OnBuilderProgress(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC);
    int32_t GetProgressValue();
    void FormatProgressText(Tdes& aOut);
    void DrawProgressBar(const TRect& aRect);
    void DrawPlanningPanel(int32_t aSecondColour);
    void DrawFittedText(const Tdes& aText, const TRect& aRect, int32_t& aFontSize, int32_t aFlags);
    // The tracker's tests of this view: a re-plan held back without a
    // position, and a position that is estimated.
    int32_t IsWaitingWithoutLocation();
    int32_t IsPositionEstimated();
    // A route waits for the tracker to follow it.
    int32_t IsRoutePending();
    // The signed arrival margin in minutes for the wanted arrival time.
    int32_t ArrivalMarginMinutes(const TBarFieldFacts& aFacts);
    // The distance in the bar's units (short names, coarse steps) and the
    // figure shown (metres, or thousandths of the large unit).
    int32_t FormatDistanceFigure(Tdes& aOut, int32_t aMetres, int32_t aUnitStyle = 2);
    // The metres and seconds left of the route from the vehicle's shown
    // position: 1 with a route.
    int32_t RemainingRouteFigures(int32_t& aDistance, int32_t& aTime);

    // ---- actions, shortcuts and results (MovingMapActions.cpp)
    int32_t ExecuteAction(int32_t aAction);
    void ExecuteShortcut(int32_t aItem, int32_t aHotspot);
    void ShowRouteTrafficNotice(int32_t aEvent);
    int32_t CanQuickReport();
    void ShowWhatsNew();

    // ---- commands and the pointer's release (MovingMapCommands.cpp)
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t PhoneConnectionValue();
    // The sound goes through a phone (the volume-up form, or the general).
    int32_t IsPhoneAudio(int32_t aVolumeUpForm);
    int32_t HasMusicFeatures();
    // 1 when no voice can speak (flashing the notice, unless music plays).
    int32_t NoVoiceTest(int32_t aPhoneAudio);
    void ApplyVolume(int32_t aVolume);
    void VolumeUp();
    void VolumeDown();
    void EndVolumeChange();
    void ChangeTrack(int32_t aNext);
    void Switch2D3D();
    void QuickMenuKey();
    void QuickMenuButton();
    void MarkCurrentPosition();
    void VolumeSliderCommand();
    // Music held since the sound went off plays on (once: aMusicResume is cleared).
    void ResumeHeldMusic(int32_t& aMusicResume);
    void RepeatInstruction(int32_t aVoiceOk, int32_t& aMusicResume);
    void AnchorTransition(int32_t aKind, int32_t aHotspot);
    // A tap on a button of its own: 1 when it ends the release.
    int32_t TapButton(int32_t aHotspot);
    void ShortcutOf(int32_t aHotspot, int32_t aPassed);
    const TFrequentDestinationsParams& FrequentParams() const { return iFrequentParams; }
    int32_t PictureLaneClosed() const { return iPictureLaneClosed; }

    // ---- what's new and the test-script description (ScriptDescription.cpp)
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeStatusIcons(CInfoForScript& aWriter);
    void DescribeMenuButton(CInfoForScript& aWriter);
    // The traffic bar's reports while a description runs (nothing otherwise).
    void DescribeDelayLabel(const char* aText);
    void DescribeFirstIncident(int32_t aIncident, const char* aKey, const char* aText);
    void DescribeBarIncident(int32_t aIncident, int32_t aDistance, int32_t aDelay);
    // The what's-new page's HTML text.
    void BuildWhatsNewPage(std::string& aOut);
    const TParamsHtmlBrowserGadget& WhatsNewPage() const { return iWhatsNewPage; }
    // The writer the traffic bar reports to (null: none), as a description sets it.
    void SetScriptWriter(CInfoForScript* aWriter) { iScriptWriter = aWriter; }
    // A test script's capture of the traffic bar's icons, and the map
    // images of the last measuring period.
    void SetIconHook(TIconHook aHook, void* aData) override {
        iIconHook = aHook;
        iIconHookData = aData;
    }
    int32_t MapRenderRate() override { return iLastPeriodCount; }

    // ---- guidance as the drawing reads it (InstructionPanel.cpp)
    TGuidanceFacts GatherGuidanceFacts();
    // Tests give fixed guidance (null: the real objects again).
    void SetGuidanceFacts(const TGuidanceFacts* aFacts);
    CLaneInfoController* LaneController();
    void DismissJunctionView();
    MInstructionToVoice* InstructionVoice();
    // The arrow of an instruction: 1 with its set and frame.
    int32_t GetInstructionIcon(const TInstruction& aInstruction, int32_t aLeftHand, int32_t& aSet, int32_t& aFrame);
    // The distance to the manoeuvre as shown: formatted into aOut after the
    // acceptance rule (a figure falls freely, rises only with a new
    // instruction, at the 402 m mark in miles, or a second after it fell).
    void AcceptManoeuvreDistance(Tdes& aOut, int32_t aMetres, int32_t aInstruction);
    // The same as the metres to show.
    int32_t AcceptManoeuvreDistance(int32_t aMetres, int32_t aInstruction);
    int32_t ShownDistanceRounded() const { return iShownDistanceRounded; }
    int32_t ShownDistance() const { return iShownDistance; }
    int32_t ShownInstruction() const { return iShownInstruction; }
    TStopWatch& ShownDistanceTimer() { return iShownDistanceTimer; }
    void DrawInstructionPanel(const TGuidanceFacts& aFacts);
    void UpdateLowCoverage(const TGuidanceFacts& aFacts);
    int32_t LowCoverageState() const { return iLowCoverageState; }
    static int32_t& LowCoverageFlag();
    void DrawPanelMessage(const TGuidanceFacts& aFacts);
    void DrawManoeuvreDistance(const TGuidanceFacts& aFacts, int32_t aDimmed, int32_t aDim);
    // The lane controller's panel in place of the arrow and the distance.
    void DrawLanePanel();
    // The distance text split into its number and unit.
    static void SplitDistanceText(const Tdes& aText, Tdes& aNumber, Tdes& aUnit);

    // ---- volume slider and speed alarms (VolumeSlider.cpp)
    void SetVolumeFromSlider(const TPoint& aPoint);
    void CommitSliderVolume();
    void CheckSpeedAlarms();
    int32_t PlayAlarmSound(int32_t aSoundId, const Tdes* aFile);
    // Opens the slider (the volume button's command) and the time-out.
    void ShowVolumeSlider();
    void UpdateSliderTimeOut();

    // ---- traffic bar (TrafficBar.cpp)
    int32_t HasTrafficStatusIcon();
    int32_t IsDelayLabelShown();
    int32_t MeasureDelayLabel();
    void DrawDelayLabel(const TRect& aRect, int32_t aFill, int32_t aLine);
    void DrawTrafficBar(const TRect& aBar, TRect& aFrame, TRect& aRouteLine, int32_t aFill, int32_t aLine,
                        int32_t aRouteValid);
    int32_t DrawTrafficIncidents(const TRect& aBar, int32_t aFill, TRect& aLabel);
    CStatusBar* GetStatusBar() { return StatusBar(); }
    // An incident drawn on the bar is reported here when set (its number).
    using TIncidentHook = void (*)(void* aContext, const char* aNumber);
    void SetIncidentScriptHook(TIncidentHook aHook, void* aContext) { iIncidentHook = aHook, iIncidentContext = aContext; }
    // The traffic bar as the overlays paint it: column, bar, incidents.
    void DrawTrafficOverlay();

    // ---- indicators, shortcut icons, warning icons (Indicators.cpp)
    int32_t ComputeIndicatorFlags();
    int32_t IsBatteryIndicatorShown();
    // The online services' data connection is there and usable (else the
    // strip's no-data-connection sign shows).
    int32_t HasDataConnection();
    TRect DrawIndicatorStrip(TRect& aOut, const TRect& aMap, int32_t aBits);
    void DrawCompassNeedle(const TRect& aRect);
    void DrawGpsIndicator(int32_t aSatellites, const TRect& aRect);
    void DrawFlightModeNotice(const TRect& aRect);
    void DrawNoMapNotice(const TRect& aRect);
    void DrawShortcutIcon(int32_t aSet, int32_t aFrame, int32_t aFramed, const TRect& aRect, int32_t aState,
                          int32_t aSquare);
    void DrawMapButton(int32_t aState, const TRect& aRect, const CSprite* aSprite, int32_t aFramed, int32_t aSquare,
                       int32_t aStyle);
    void DrawCountBadge(int32_t aNumber, const TRect& aRect, const CSprite* aSprite, int32_t aSquare);
    int32_t DrawWarningIcons(TPoint& aOut);
    void DrawCameraWarning(TPoint& aOut);
    void ShowWarningPanel();
    void RestoreZoomButtons();
    void DrawWarningDistance(const TRect& aBox, int32_t aDistance);
    int32_t IsLaneGuidanceShown();     // MovingMapLanes.cpp
    int32_t IsPictureLaneShown();
    // The lane-picture overlay while feature 171 is on and it has pictures
    // the device shows (PictureLane.cpp); null otherwise.
    CLanePictureOverlay* PictureLaneSource();
    void UpdatePictureLane();
    void LayoutPictureLaneBand(TRect& aArea);
    void LayoutPictureLaneBox(const TRect& aArea);
    void DrawPictureLane();
    void DrawPictureLaneBox();
    int32_t IsComplexJunctionShown();  // MovingMapLanes.cpp
    int32_t HasMessageIndicator();
    int32_t IsCameraReportOffered();
    // A warning is active (the warning panel's values are shown).
    int32_t IsWarningActive() const { return iWarningValues.iShown; }

    // ---- the drawing's steps (MovingMapDrawing.cpp: the sequence, the bars
    // and the road-name bar; MapArea.cpp: the map area, the vehicle and the
    // map buttons; SignpostPanel.cpp; Overlays.cpp: what is painted after
    // the map)
    void DrawBars(int32_t aPlanning, const TGuidanceFacts& aFacts);
    // A place whose names carry road-number shields (North America,
    // Australia, Taiwan).
    int32_t ShieldRegionAt(const TPoint& aPoint);
    int32_t LineColour();
    // A colour of the environment's theme (the view's screens share it),
    // by number: a palette index.
    int32_t ThemeColour(int32_t aNumber);
    // A theme colour as RGB, -1 when the theme does not define it.
    int32_t ThemeColourRgb(int32_t aNumber);
    CHorizonShader* SkyPainter();
    void ResetSignpostRect();
    // The route bar of the view's own (without the status bar): its fields
    // and GPS bars.
    void DrawRouteBar(int32_t aPlanning);
    void DrawRoadNameBar(const TGuidanceFacts& aFacts);
    const Tdes& RoadNameText() const { return iRoadName; }
    // The bar's road name as UTF-8 (for the traces).
    std::string RoadNameUtf8() const {
        char text[3 * 256 + 1];
        return iRoadName.ToUtf8(text, int32_t(sizeof text)) > 0 ? std::string(text) : std::string();
    }
    void DrawMapArea(const TGuidanceFacts& aFacts);
    void DrawMapHiddenView(const TGuidanceFacts& aFacts);
    int32_t DrawJunctionSketch(const TRect& aArrow, int32_t aScale, int32_t aInstruction);
    // The map picture copied into the map area (1 when the vehicle goes on it).
    int32_t DrawMapPicture();
    void DrawVehicleMarker();
    // The traffic over the map picture, flat or tilted: 1 when drawn.
    int32_t DrawTrafficOverMap(const TRect& aArea);
    const CTrafficMapOverlay& TrafficOverlay() const { return iTrafficOverlay; }
    void DrawVehicleSymbol(const TPoint& aPoint);
    void DrawVehicleShadow(const TRect& aSymbol);
    void ReloadVehicleSymbol();
    void DrawMapButtons();
    // The environment's break and driving-side reminders (null without
    // them); their display advanced once a frame, drawn over the map.
    CDrivingBreakWarning* BreakReminder();
    CDrivingLaneWarning* SideReminder();
    void TickReminders();
    void DrawReminders();
    void DrawMenuButton();
    // The picture a single shortcut button shows for a main-menu item.
    static void QuickItemPicture(int32_t aItem, int32_t& aSet, int32_t& aFrame);
    // The complex-junction view in the map area.
    void DrawJunctionViewInto(const TRect& aRect);
    void DrawSignpostPanel(const TGuidanceFacts& aFacts);
    void DrawSignpostPanel(const TGuidanceFacts& aFacts, const TSignpostFacts& aSign);
    TSignpostFacts GatherSignpostFacts();
    // Tests give a fixed signpost (null: the tracker's finders again).
    void SetSignpostFacts(const TSignpostFacts* aFacts);
    // The signpost panel's rectangle as last painted (empty when none).
    const TRect& SignpostRect() const { return iSignpostRect; }
    void DrawOverlays();
    void DrawVolumeSlider();
    void DrawDemonstrationMark();
    void DrawMapFocus();
    const CSprite* VehicleSprite() const { return iVehicleSprite; }
    const CSprite* VehicleShadow() const { return iVehicleShadow; }
    // The size a vehicle symbol of aSize is drawn at (the symbol's
    // rectangle around the vehicle point).
    TRect VehicleSymbolRect(const TPoint& aPoint, const TPoint& aSize);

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
    const TRect* ZoomButtonRects() const { return iZoomButtonRects; }
    const TRect& VolumeSliderRect() const { return iVolumeSliderRect; }
    const CStatusBarSettings& BarSettings() const { return iBarSettings; }
    const CStatusBarValues& BarValues() const { return iBarValues; }
    // The records the actions hand to the screens they open.
    TParamsMenuGadget& MenuParams() { return iMenuParams; }
    TParamsQueryGadget& Query() { return iQuery; }
    TParamsQueryGadget& Query2() { return iQuery2; }
    TParamsStatusGadget* StatusParams() { return iStatusParams; }
    TParamsTrafficMenu& TrafficMenuParams() { return iTrafficMenuParams; }
    TParamsMapBrowseGadget& MapBrowseParams() { return iMapBrowseParams; }
    const TParamsOdometerSetter& TripParams() const { return iTripParams; }
    const TParamsWhereAmI& WhereAmIParams() const { return iWhereAmIParams; }
    CQuickReportList& QuickReports() { return iQuickReports; }
    const TLocation& ReportLocation() const { return iReportLocation; }
    const TPoint& ReportPoint() const { return iReportPoint; }
    int32_t ReportingKnownCamera() const { return iReportingKnownCamera; }
    TStopWatch& ReportFeedbackTimer() { return iReportFeedbackTimer; }
    CWarningPanelValues& WarningValues() { return iWarningValues; }
    CWarningPanel& WarningPanel() { return iWarningSettings; }
    int32_t WarningSpeedLimit() const { return iWarningSpeedLimit; }
    int32_t WarningLimitShown() const { return iWarningLimitShown; }
    int32_t WarningKind() const { return iWarningKind; }
    int32_t ZoomButtonsHidden() const { return iZoomButtonsHidden; }
    int32_t ProgressPercent() const { return iProgressPercent; }
    int32_t ProgressAux() const { return iProgressAux; }
    int32_t ProgressWriting() const { return iProgressWriting; }
    int32_t PlanningShown() const { return iPlanningShown; }
    int32_t SliderShown() const { return iSliderShown; }
    int32_t SliderDragging() const { return iSliderDragging; }
    int32_t SliderTrackLeft() const { return iSliderTrackLeft; }
    int32_t SliderTrackRight() const { return iSliderTrackRight; }
    int32_t VoiceNoticeArmed() const { return iVoiceNoticeArmed; }
    int32_t KnobHeld() const { return iKnobHeld; }
    void SetKnobHeld(int32_t aHeld) { iKnobHeld = aHeld; }
    int32_t AlarmFixedPlayed() const { return iAlarmFixedPlayed; }
    int32_t AlarmLimitPlayed() const { return iAlarmLimitPlayed; }
    int32_t SpeedBlinkCount() const { return iSpeedBlinkCount; }
    int32_t TrafficBarShown() const { return iTrafficBarShown; }
    int32_t FollowingRoute() const { return iFollowingRoute; }
    // The colours of the bars as the drawing sets them.
    void SetBarColours(int32_t aText, int32_t aOutline) { iBarTextColour = aText, iBarOutlineColour = aOutline; }
    int32_t BarTextColour() const { return iBarTextColour; }
    int32_t BarOutlineColour() const { return iBarOutlineColour; }
    CMovingMapGadgetProgressDelegate& ProgressDelegate() { return iProgressDelegate; }
    // Frame statistics: passes finished in the current period, and the count
    // of the last complete period of 10 s.
    int32_t PassesInPeriod() const { return iPassCount; }
    int32_t LastPeriodPasses() const { return iLastPeriodCount; }
    // The time of the last complete map pass, in milliseconds.
    uint32_t LastPassMs() const { return iLastPassMs; }
    // Map pictures drawn by the renderer, and frames that kept the last one
    // because nothing it shows had changed.
    int32_t MapPassesDrawn() const { return iMapPassesDrawn; }
    int32_t MapPassesKept() const { return iMapPassesKept; }
    // At most this many frames in a row keep the picture; the next draws
    // it again.
    static constexpr int32_t KMapKeepLimit = 100;

private:
    void AdvanceMapPass();
    // The inputs of the pass this frame would start; whether the picture
    // drawn last was drawn from the same.
    void GatherPassInputs(TMapPassInputs& aInputs);
    int32_t KeepsMapPicture(const TMapPassInputs& aInputs);
    void MapPassFinished();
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
    TParamsMenuGadget iMenuParams;
    CWarningPanel iWarningSettings;
    CWarningPanelValues iWarningValues;
    TLocation iReportLocation;
    TMapViewOptions iViewOptions;
    TMapViewport iViewport;
    CCanvas* iMapCanvas = nullptr;  // owned offscreen picture of the map
    // The view the last pass drew the picture for, and the traffic over it.
    TMapViewport iPassViewport;
    CTrafficMapOverlay iTrafficOverlay;
    TStopWatch iMapTimer;
    int32_t iDrawTimeAverage = 100;
    int32_t iPassCount = 0, iLastPeriodCount = 0;
    TIconHook iIconHook = nullptr;
    void* iIconHookData = nullptr;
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
    int32_t iDestinationFigure = INT32_MAX, iDestinationDistance = 0;
    TStopWatch iDestinationTimer;
    int32_t iMapPassRunning = 0;
    int32_t iRedrawCountdown = 3;
    int32_t iPlanningShown = 0;
    int32_t iSpeedBlinkCount = 0;
    TParamsQueryGadget iQuery;
    TParamsStatusGadget* iStatusParams = nullptr;  // owned
    TParamsQueryGadget iQuery2;
    int32_t iAlarmLimitPlayed = 0, iAlarmFixedPlayed = 0;
    CStatusBarValues iBarValues;
    CStatusBarSettings iBarSettings;
    int32_t iVoiceNoticeArmed = 1;
    int32_t iKnobHeld = 0;
    int32_t iZoomButtonsHidden = 0;
    TRect iZoomButtonRects[3];
    int32_t iZoomButtons[3] = {-1, -1, -1};
    int32_t iPictureLaneSuspension = 0;  // bit 2 suspended, bit 1 the saved word 847
    int32_t iCommandSuspension = 0;      // bit 1 word 847 was set and is suspended
    int32_t iBarHeightG = 0, iNextRoadBandE = 0;  // g and e of the last layout
    uint32_t iLastPassMs = 0;
    int32_t iFullRedraw = 0;
    // The inputs of the running pass, and of the picture in iMapCanvas while
    // iMapPictureKept says that it is whole and shows them.
    TMapPassInputs iRunningInputs, iPictureInputs;
    int32_t iMapPictureKept = 0;
    int32_t iMapKeptInARow = 0;
    int32_t iMapPassesDrawn = 0, iMapPassesKept = 0;
    int32_t iWarningSpeedLimit = 0;
    int16_t iWarningLimitShown = 0;
    int32_t iWarningKind = CWarningPanelValues::KKindNone;
    int32_t iPoiIconKind = -1;
    const CSprite* iPoiIcon = nullptr;  // the environment's, borrowed
    TPoint iReportPoint;
    TDrivingViewCameraReport iCameraReport;
    int32_t iReportingKnownCamera = 0;
    TStopWatch iReportFeedbackTimer;
    TParamsTrafficMenu iTrafficMenuParams;
    TParamsMapBrowseGadget iMapBrowseParams;
    TParamsOdometerSetter iTripParams;
    TParamsWhereAmI iWhereAmIParams;  // where-am-I writes its result back into it
    TIncidentHook iIncidentHook = nullptr;
    void* iIncidentContext = nullptr;
    CQuickReportList iQuickReports;
    CMovingMapGadgetProgressDelegate iProgressDelegate{*this};
    int32_t iTraceRouteBar = 0;
    int32_t iTraceGuidance = 0;
    std::string iTracedGuidance;
    // "[DrivingView] TraceWarnings": the warning shown, on standard error
    // whenever it changes (kind and distance).
    int32_t iTraceWarnings = 0;
    int32_t iTracedWarning[2] = {-1, -1};
    int32_t iProjectedNode = 0, iProjectedGeneration = -1;
    int32_t iTraced[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -2};
    // The drawing's own state.
    int32_t iLowCoverageState = 0;
    int64_t iLowCoverageDeadline = 0;
    int32_t iRegion = 0;          // of the view's map point, for the road names
    Tbuf<256> iRoadName;
    CSprite* iVehicleSprite = nullptr;   // owned, the four buffers of the vehicle symbol
    CSprite* iVehicleShadow = nullptr;
    CSprite* iVehicleScaled = nullptr;
    CSprite* iVehicleMask = nullptr;
    int32_t iVehicleFromTheme = 0;
    CJunctionSketch* iIntersectionView = nullptr;  // owned, made at the first sketch
    std::string iVehicleSymbolName;  // of the symbol loaded
    int32_t iPictureLaneClosed = 0;
    int32_t iMapOverlayIconsDrawn = 0;
    int32_t iMessageIconShown = 0;
    CInfoForScript* iScriptWriter = nullptr;
    TParamsHtmlBrowserGadget iWhatsNewPage;
    std::string iWhatsNewText;  // the page iWhatsNewPage shows
    TFrequentDestinationsParams iFrequentParams;
    const TGuidanceFacts* iFactsOverride = nullptr;
    const TSignpostFacts* iSignOverride = nullptr;
    TSignpostFacts iSignCopy;
    TRect iSignpostRect;
    TGuidanceFacts iFactsCopy;
};

// Contributes the driving view to the factory (gadget 0).
void AddDrivingViewScreenClasses();
