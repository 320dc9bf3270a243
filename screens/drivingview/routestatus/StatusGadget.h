// CStatusGadget: the route status screen, gadget 1. The user watches it while
// a route is planned and it then shows the result: a small map of the whole
// route, the time and distance still to go, the route's kind, a box with the
// GPS reception and the battery, and the version. Opened with a record of
// kind 0 it is the summary of the route already planned.
//
// A planner resets a TParamsStatusGadget, sets its kind to 1 and opens
// screen 1 just before it hands its request to the planning coordinator
// (StartPlanWithStatusScreen does the three steps). While it plans, the
// screen is the coordinator's progress delegate: the route builder's events
// move it from progress to the summary, to a failure text, or close it.
// After a successful run it asks the questions the new route raises (toll
// roads, unpaved roads, car-pool lanes, ferries, closed roads, low coverage,
// avoidances that made planning fail, the driving side) one at a time and,
// during a traffic comparison, offers the choice between the routes.
//
// Files: StatusGadget.cpp (the record, life cycle, planning events, keys
// and touches), StatusGadgetLayout.cpp (hotspots, buttons and drawing),
// StatusOverviewMap.cpp (the map of the route in its box), StatusQuestions.cpp
// (the questions, their answers and the route choice), RouteStatusPlanner.cpp
// (the planner's three steps and the desktop host's start-up plan).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "foundation/time/StopWatch.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "routing/BuilderDelegates.h"
#include "screens/drivingview/StatusParams.h"
#include "screens/drivingview/routestatus/RouteStatusServices.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"
#include "view/MapViewport.h"

class CCanvas;
class CGpsTracker;
class CMapRenderer;
class CPlanningHandler;
class CRoute;
class CSprite;
struct TRoutePlace;

// The last planning event with its progress figures.
struct TPlanProgress {
    int32_t iPhase = 0;    // the last event number
    int32_t iStarted = 0;  // an event of 0 or more arrived (cleared only by Reset)
    int32_t iPercent = 0;  // 0..100
    int32_t iCount = 0;    // roads analysed
    int32_t iMetres = 0;   // metres searched
    void Reset() { iPhase = iStarted = iPercent = iCount = iMetres = 0; }
    bool IsSearching() const { return iPhase == 1 || iPhase == 7; }
    bool IsSearchFinished() const { return iPhase == 2 || iPhase == 3 || iPhase > 6; }
    bool IsWritingRoute() const { return iPhase == 2 || iPhase == 8; }
    bool IsRouteWritten() const { return iPhase == 3 || iPhase > 7; }
    bool IsWritingInstructions() const { return iPhase == 3 || iPhase == 9; }
};

// The route-choice record: the single choice's record followed by the
// figures of the routes compared.
struct TRouteChoice {
    TParamsChoiceGadget iRecord;
    int32_t iSameAsPrevious = 0;
    int32_t iCurrentTime = 0, iCurrentDistance = 0;  // seconds, metres: the route measured first
    int32_t iIncidentCount = 0;
    int32_t iAltTime = 0, iAltDistance = 0;          // the avoid-all-traffic route
    int32_t iEntryKind1 = 0, iEntryKind2 = 0, iEntryKind3 = 0;  // 1 current, 2 least delay, 3 avoids all
    Tbuf<256> iTexts[3];
};

class CStatusGadget : public CTitledGadget, public IPlanProgressOwner {
public:
    static constexpr int32_t KGadgetNumber = 1;
    static constexpr int32_t KHotspotCapacity = 18;
    enum : int32_t {
        KBody = 10, KMap = 11, KInfoBand = 12, KGpsBox = 13, KVersionBox = 14, KStatusArea = 15, KStatusText = 16,
        KProgressBar = 17,
    };
    // The question steps and the result codes of the screens they open.
    enum : int32_t {
        KStepGpsStatus = 700250, KStepAbout = 700500, KStepMainMenu = 700750, KStepToll = 700900,
        KStepUnpaved = 700910, KStepSafety = 700920, KStepDrivingSide = 700921, KStepLaneWarning = 700922,
        KStepLaneSetter = 700923, KStepClose = 700924, KStepHov = 700930, KStepClosedRoads = 700931,
        KStepAdvisor = 700932, KStepFerry = 700933, KStepAvoidReplan = 700934, KStepLowQuality = 700936,
        KStepRouteChoice = 700940, KCodeClearRoute = 700626, KCodeClose = 700000,
    };
    // The main menu's result word asks for the summary back with this value.
    static constexpr int32_t KMenuSentinel = 999;

    explicit CStatusGadget(CGameEnvironment* aEnvironment);
    ~CStatusGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CStatusGadget(&aEnvironment); }

    // ---- gadget slots
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsStatusGadget); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return LockMode() == 0 || LockMode() == 1 ? 1 : 0; }
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    // ---- the screen's own slots
    virtual void GetRouteBounds(TRect& aOut);
    virtual void GetMapSize(TPoint& aOut);
    virtual void LayoutHotspots();
    virtual void RedrawHotspot(int32_t aIndex);
    virtual void FitMapToView();
    virtual int32_t ShowMapDuringPlanning();
    virtual int32_t MapHighlightMode() { return 0; }
    virtual void DrawProgressArea();

    // ---- IPlanProgressOwner: the route builder's events through iDelegate
    void OnPlanProgress(int32_t aPercent, int32_t aCount, int32_t aMetres) override;
    void OnPlanStage(int32_t aEvent) override;

    // ---- tests of the screen
    int32_t IsRouteReady();
    int32_t IsRouteShown();
    int32_t IsInstructionsPending();
    void DisableAutoClose() { iAutoCloseAt = 0; }
    void SetPlanningMode(int32_t aMode);
    // The route has more than one node / and its instructions are built.
    int32_t HasRoute();
    int32_t HasUsableRoute();

    // ---- the overview map (StatusOverviewMap.cpp)
    int32_t StartMapDraw(int32_t aOverlayOnly);
    void ContinueMapDraw();
    void DrawMap(const TRect& aRect);
    // The traffic on the route summary's map (with that feature): 1 when drawn.
    int32_t DrawTrafficOverMap(const TRect& aRect);
    const CTrafficMapOverlay& TrafficOverlay() const { return iTrafficOverlay; }
    void MarkMapDirty(int32_t aDirty, int32_t aShowSnapshot);
    void AbortMapDraw();
    void RefitMap();
    int32_t SetScaleAndCentre(const TPoint& aPoint, int32_t aScale);
    void ReleaseCanvases();
    int32_t CheckMapChanged();
    void RouteChangeSample();
    // Whether the route-change sample is current (the information band's label).
    int32_t IsRouteChangeSampleCurrent();

    // ---- questions and the route choice (StatusQuestions.cpp)
    void Step(int32_t aCode);
    void AskQuestionChain();
    void CompareRoutes();
    void OfferRouteChoice();
    int32_t IsSameAsPreviousRoute();
    // "label extra|time, distance"; with deltas each figure as "+x" or "-x".
    void ChoiceText(Tdes& aOut, int32_t aLabel, int32_t aExtraLabel, int32_t aTime, int32_t aDistance,
                    int32_t aDeltas);
    static void DrawChoiceItem(void* aScreen, const TRect& aRect, int32_t aFontSize, const TOptionRow& aRow,
                               int32_t aDisabled);
    void UpdateEndpointFlags();
    void WarnToll();
    void WarnHov();
    void WarnFerry();
    int32_t WarnUnpaved(int32_t aType);
    int32_t ClosedRoadsLikely();

    // ---- the progress texts (StatusGadgetLayout.cpp)
    // The progress text and its kind (0 none, 1 searching, 2 writing).
    void ProgressText(Tdes& aOut, int32_t& aKind);
    // The time, distance and delay (seconds, metres, seconds) of the band.
    void RouteFigures(int32_t& aTime, int32_t& aDistance, int32_t& aDelay);
    // A travel time in seconds as the system shows times to go ("45 sec",
    // "2:45 min", "1:05 h").
    static void FormatSpan(Tdes& aOut, int32_t aSeconds);
    // The coordinate text of the GPS box for latitude (1) or longitude (0),
    // its value and hemisphere letter apart.
    void FormatCoordinate(int32_t aLatitude, Tdes& aValue, Tdes& aLetter);

    // ---- state (read by tests)
    TParamsStatusGadget* Params() const { return iParams; }
    int32_t PlanningMode() const { return iPlanningMode; }
    int32_t MessageTextId() const { return iHeadingText; }
    const TPlanProgress& Progress() const { return iProgress; }
    int32_t Failed() const { return iFailed; }
    int32_t FailureTextId() const { return iFailureTextId; }
    int32_t ButtonLayout() const { return iButtonLayout; }
    int32_t Focus() const { return iFocus; }
    int64_t AutoCloseAt() const { return iAutoCloseAt; }
    int32_t NextStep() const { return iNextStep; }
    int32_t FontClass() const { return iFontClass; }
    int32_t CancelledByUser() const { return iCancelledByUser; }
    int32_t MapDrawing() const { return iMapDrawing; }
    int32_t MapDirty() const { return iMapDirty; }
    int32_t FittedToDestinationOnly() const { return iFittedToDestinationOnly; }
    const TRect& MapWorldRect() const { return iMapWorldRect; }
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& ViewOptions() { return iViewOptions; }
    CCanvas* MapCanvas() const { return iMapCanvas; }
    TRouteChoice& Choice() { return iChoice; }
    TParamsQueryGadget& Query() { return iQuery; }
    TParamsMenuGadget& MenuParams() { return iMenuParams; }
    int32_t Battery() const { return iBattery; }
    int32_t AskToll() const { return iAskToll; }
    int32_t AskFerry() const { return iAskFerry; }
    int32_t ClosedRoadsAsked() const { return iClosedRoadsAsked; }

    // The road kinds of the route's ends.
    enum : int32_t { KRoadToll = 0, KRoadUnpaved = 1, KRoadHov = 2, KRoadFerry = 3 };
    // Whether a route place lies on a road of the kind (aMode 0 departure,
    // 1 destination, 2 via): 1, 0, or a negative map code.
    int32_t PlaceLiesOn(const TRoutePlace* aPlace, int32_t aKind, int32_t aMode);
    // The first via point of the request on a road of the kind.
    int32_t ViaLiesOn(int32_t aKind);
    // A ferry on the rest of the route.
    int32_t RouteHasFerryAhead();

protected:
    class TOverviewPlaces;
    void CreatePlaces();
    void DeletePlaces();
    int32_t MakeMapCanvas(CCanvas*& aCanvas, CSprite*& aPixels, const TPoint& aSize);
    void FreeMapCanvas(CCanvas*& aCanvas, CSprite*& aPixels);
    void LayoutMapCanvases();
    // Start step 5 and the re-plans of the answers: the screen follows the
    // coordinator's run.
    void FollowPlanning();
    void ResetPlanning();
    void OnFinishOrCancel();
    void OnDetail();
    void OnClearOrAlternative();
    void ExtendAutoClose();
    void SetDestinationMessage(int32_t aWithFallbacks);
    void FlashIfLoud(int32_t aText);
    void Ask(int32_t aFlags, int32_t aText, int32_t aTitle, int32_t aCode);
    void AskRoadKind(int32_t aText, int32_t aCode);
    void AnswerRoadKind(int32_t aCode);
    void HandBackDelegate();
    void CommonEnding();
    void FeatureTarrowinStep();
    void AdvanceFrame();
    void UpdateBattery();
    void PressFocus(int32_t aActivate);
    // The drawing's parts (StatusGadgetLayout.cpp).
    void DrawInfoBand();
    int32_t ShowsDelay(int32_t aFirst, int32_t aSecond);
    void DrawDelayGroup(const char* aText, int32_t aFrame, const char* aDelay, const TRect& aLine, const TRect& aBand,
                        int32_t aFont, int32_t aGap);
    void DrawRouteLabel(int32_t aStyle, const char* aText, const TRect& aRect, int32_t aFontSize, int32_t aBlinkOnly);
    void DrawGpsBox();
    void DrawMapBox();
    void DrawVersionBox();
    void DrawStatusBox(const TRect& aRect, int32_t aPressed);
    void DrawProgressBar(const TRect& aRect, int32_t aValue);
    void DrawWaitingText();
    void DrawWritingRow();
    void DrawFailureText(const TRect& aRect);
    void SampleBackground(const TRect& aRect);
    void DrawText(const char* aText, const TRect& aRect, int32_t aFontSize, int32_t aStyle, int32_t aColour);
    int32_t Colour(int32_t aTheme, int32_t aFallback) const;
    int32_t BlinkPhase();
    void ChooseFonts();
    void DrawVehicle(const TRect& aRect);
    CGpsTracker* Tracker();
    CPlanningHandler* Planner();
    CRoute* Route();
    const TRoutePlace* Destination();

    TParamsStatusGadget* iParams = nullptr;
    TParamsStatusGadget iOwnParams;  // used when opened without a record
    int32_t iPlanningMode = 0;
    int32_t iMapId = -1;
    int32_t iFontClass = 1;
    TParamsMenuGadget iMenuParams;
    int32_t iTollWarn = 0, iHovWarn = 0, iFerryWarn = 0;
    TRect iMapWorldRect;
    TParamsQueryGadget iQuery;
    TRouteChoice iChoice;
    TMapViewport iViewport;
    CTrafficMapOverlay iTrafficOverlay;
    TMapViewOptions iViewOptions;
    CNostraveMapRenderDelegate iRenderDelegate;
    int32_t iMapDrawing = 0;
    int32_t iDrawPhase = 0, iDrawProgress = 0;
    int32_t iMapDirty = 1;
    int32_t iShowSnapshot = 0;
    int32_t iSnapshotValid = 0;
    CCanvas* iMapCanvas = nullptr;       // owned, drawing into iMapPixels
    CCanvas* iSnapshotCanvas = nullptr;  // owned, drawing into iSnapshotPixels
    CSprite* iMapPixels = nullptr;       // owned
    CSprite* iSnapshotPixels = nullptr;  // owned
    TOverviewPlaces* iPlaces = nullptr;  // owned
    int32_t iFitPending = 1;
    int32_t iAlwaysRefit = 1;
    int32_t iFailureTextId = -1;
    int32_t iFittedToDestinationOnly = 0;
    int32_t iFailed = 0;
    int32_t iAskUnpaved = 0, iAskToll = 0, iAskHov = 0, iAskFerry = 0;
    int32_t iClosedRoadsAsked = 1;
    int32_t iCancelledByUser = 0;
    int32_t iRouteCleared = 0;
    int32_t iHandBackDelegate = 0;
    int32_t iHadUsableRoute = 0;
    int32_t iInstructionsPending = 0;
    int32_t iWarningsPending = 0;
    int32_t iAskLowQuality = 0, iLowQualityAsked = 0;
    int32_t iAskAvoidReplan = 0;
    TPlanProgress iProgress;
    CPlanProgressGadgetDelegate iDelegate{*this};
    int32_t iGpsWaitRunning = 0;
    TStopWatch iGpsWait;
    TPoint iRouteChangePosition;
    int64_t iRouteChangeTime = 0;
    int32_t iLabelRouteGeneration = -1;
    int32_t iMapRouteGeneration = -1;
    int64_t iAutoCloseAt = 1;
    int32_t iFrame = 0;
    int64_t iFrameTime = 0;
    int32_t iLongRouteCount = 0;
    int32_t iNextStep = KStepClose;
    int32_t iBattery = 0;
    int32_t iBatteryStepMs = 200;
    int64_t iBatteryStepAt = 0;
    int32_t iButtonLayout = 1;
    int32_t iFocus = 0;
    int32_t iTip = 0;  // the record of the tip box
    int32_t iBlinkSeen = -1;
    // Fonts of the last Draw: big, medium, small, fallback, box.
    int32_t iFontBig = 5, iFontMedium = 5, iFontSmall = 1, iFontFallback = 2, iFontBox = 0;
    int32_t iSampled = 0;  // the sampled background colour
    int32_t iRouteGenerationDrawn = -2;
};

// Contributes the route status screen to the factory (gadget 1) and the
// start-up plan of the desktop host.
void AddRouteStatusScreenClasses();
