// CMapShowPoint: the map point screen, gadget 214. It shows one street,
// crossing or point of the open map in a map area of its own and asks one
// question about it: which directions of a street are open (mode 1),
// whether a one-way street is to be reversed (2), which of the marked
// locations to act on (3), which turns at a crossing are allowed (4),
// whether a street, a crossing for a roundabout (5 to 7) or a reported
// camera location (8) is right. The opener's TParamsMapShowPoint carries the
// question in and the answer out.
//
// The map is turned so that the street lies within 45 degrees of the
// screen's horizontal or vertical, framed on the street, the crossing or the
// point, and drawn by the environment's renderer into the screen's own
// 16-bit canvas in slices, one per frame; the screen's own controls (the
// direction toggles, the turn-arrow panel, zoom and previous/next images,
// the markers and the north needle) are drawn over it.
//
// Files: MapShowPointGadget.cpp (start, commands, the answers, orientation,
// framing and the render passes), MapShowPointLayout.cpp (layout, taps,
// drawing and the lines for test scripts), MapShowPointTurns.cpp (the turn
// records of a crossing and the turn arrows).
#pragma once
#include <cstdint>

#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapViewOptions.h"
#include "screens/mappoint/MapShowPointRecord.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"
#include "view/MapViewport.h"

class CCanvas;
class CData;
class CMapRenderer;

// One arrow of the turn panel.
struct TShowPointArrow {
    int32_t iClass = -1;    // 0..17, even an allowed turn
    int32_t iHotspot = -1;  // 25..39, -1 not shown
    int32_t iTurn = -1;     // index into the record's turns
    int32_t iColumn = 0;    // 0 left, 1 middle, 2 right
    int32_t iRow = 0;       // from the bottom
};

// The arrow class of a turn: its sector, allowed or forbidden, a U-turn.
int32_t ShowPointArrowClass(int32_t aAngle, int32_t aForbidden, int32_t aUTurn, int32_t aLeftHandTraffic);
// The arrow's name for scripts and images ("north_west", ..., "UNKNOWN").
const char* ShowPointArrowName(int32_t aClass);
// The sector 0..7 of a turn angle (0 straight on, clockwise).
int32_t ShowPointSector(int32_t aAngle);
// The viewport rotation (degrees) and whether the street runs east-west,
// from the bearing of its longest segment.
void ShowPointOrientation(int32_t aBearing, int32_t& aRotation, int32_t& aEastWest);

// The turn records of the crossing at the location's map point, seen from
// the location's line as the approach: 0, or the map's error.
int32_t FillShowPointTurns(CData& aMap, const TLocation& aApproach, CSimpleArray<TShowPointTurn>& aOut);

class CMapShowPoint : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 214;
    static constexpr int32_t KHotspots = 40;
    static constexpr int32_t KMaxArrows = 15;
    static constexpr int32_t KViewId = 716823;
    static constexpr int32_t KWarningResult = 100210;
    enum : int32_t {
        KMapArea = 10, KZoomInImage = 11, KZoomOutImage = 12, KTopButton = 13, KBottomButton = 14,
        KZoomIn = 15, KZoomOut = 16, KTop = 17, KBottom = 18, KQuestion = 19, KPreviousImage = 20,
        KNextImage = 21, KPrevious = 22, KNext = 23, KTurnPanel = 24, KFirstArrow = 25,
    };

    explicit CMapShowPoint(CGameEnvironment* aEnvironment);
    ~CMapShowPoint() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CMapShowPoint(&aEnvironment); }

    // ---- gadget slots
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMapShowPoint); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t HandleKey(int32_t) override { return 0; }
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    // ---- state (read by tests)
    TParamsMapShowPoint& Params() { return *iParams; }
    TMapViewport& Viewport() { return iViewport; }
    TMapViewOptions& ViewOptions() { return iOptions; }
    int32_t EastWest() const { return iEastWest; }
    int32_t TopOpen() const { return iTopOpen; }
    int32_t BottomOpen() const { return iBottomOpen; }
    int32_t ForwardIsTop() const;
    int32_t Scale() const { return iScale; }
    int32_t Perspective() const { return iPerspective; }
    int32_t Drawing() const { return iDrawing; }
    int32_t RotationDegrees() const { return iRotation; }
    int32_t ArrowCount() const { return iArrowCount; }
    const TShowPointArrow& Arrow(int32_t aIndex) const { return iArrows[aIndex]; }
    int32_t WarningFlag() const { return iWarning; }
    int32_t MarkedCount() const { return iMarkedCount; }
    int32_t ShownMarked() const { return iMarkedIndex; }
    const CRoadNodes& StreetList() const { return iStreet; }
    // The direction field (0, 0x08, 0x10, 0x18) of the location's line,
    // seen from its first node to its second; -1 when it has none.
    int32_t LineDirection();
    int32_t MaxFlatScale() const { return iMaxFlat; }
    int32_t MaxPerspectiveScale() const { return iMaxPerspective; }

private:
    CData* Map();
    CMapRenderer* Renderer();
    int32_t Mode() const { return iParams ? iParams->iMode : 0; }
    int32_t IsLeftHandTrafficAt(const TPoint& aPoint);

    // ---- MapShowPointGadget.cpp
    void FillStreetList();
    void ComputeOrientation();
    void SetUpViewport();
    void FrameView();
    void StartPass();
    void AbortPass();
    void RestartPass(int32_t aReuse);
    void Confirm();
    void FinishTurns();
    void ZoomBy(int32_t aIn);
    void ToggleView();
    void ShowMarked(int32_t aIndex);
    void DeleteMarked();
    void ToggleArrowOfHotspot(int32_t aHotspot);
    void InitialToggles();
    void CloseScreen();

    // ---- MapShowPointTurns.cpp
    void BuildArrows();
    void PlaceArrows();
    void BuildHighlightRoads();

    // ---- MapShowPointLayout.cpp
    void LayoutDirectionButtons(const TRect& aMap);
    void LayoutTurnPanel(const TRect& aMap);
    void EnsureMapCanvas(const TRect& aMap);
    void DrawMapImage();
    void DrawQuestion();
    void DrawTurnPanel();
    void DrawDirectionButtons();
    void DrawZoomImages();
    void DrawPreviousNext();
    void DrawMarkers();
    void DrawNeedle();
    void SetQuestionText();
    int32_t BaseArrowSize() const;

    TParamsMapShowPoint* iParams = nullptr;
    TParamsMapShowPoint iOwnRecord;
    int32_t iEastWest = 0;
    int32_t iRotation = 0;
    int32_t iTopOpen = 0, iBottomOpen = 0;
    int32_t iTopInitial = 0, iBottomInitial = 0;
    int32_t iMarkedCount = 0;
    int32_t iMarkedIndex = 0;
    TShowPointArrow iArrows[KMaxArrows];
    int32_t iArrowCount = 0;
    int32_t iArrowsBuilt = 0;
    int32_t iArrowSize = 48;
    CSimpleArray<int32_t> iSavedFlags{16};
    int32_t iWarning = 0;
    // The night-colour setting while the screen is open (the map point is
    // always shown in day colours); -1 nothing saved.
    int32_t iSavedNight = -1;
    // The roundabout mode's scale: zoomed out until the roundabout picture
    // stands clear of the crossing's area.
    int32_t FitRoundabout(int32_t aScale);
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    CNostraveMapRenderDelegate iDelegate;
    CCanvas* iMapCanvas = nullptr;
    int32_t iMapStamp = -1;
    CRoadNodes iStreet;
    TRect iStreetBounds;
    TRect iStreetRect;
    int32_t iScale = 8;
    int32_t iMaxFlat = 768;
    int32_t iMaxPerspective = 352;
    int32_t iPerspective = 0;
    int32_t iDrawing = 0;
    int32_t iPassNeeded = 1;
    int32_t iReuse = 1;
    int32_t iFramed = 0;
    int32_t iImageReady = 0;
    int32_t iPhase = 0, iProgress = 0;
    TParamsQueryGadget iQuery;
    Tbuf<256> iQuestion;
    TRect iBody;  // the body less the question band
    int32_t iMarginSize = 10;
    int32_t iLabelFont = 1;
    int32_t iQuestionFont = 1;
    int32_t iSmallButton = 30;
};

// Contributes the map point screen (gadget 214) to the factory.
void AddMapShowPointScreenClasses();
