// CMapRenderer: turns the open map into one map image for one view, flat or
// in perspective. A pass starts with BeginDraw and advances with repeated
// Draw calls, each working for at most 125 ms and reporting the phase it
// reached and a progress figure, so that a screen can draw the map over
// several frames. FinishDraw makes a half-finished image presentable, Abort
// stops the pass; redraw modes 1 to 3 reuse the image kept after the roads
// and draw only what lies above it.
//
// Phases (the phase machine of Draw): 0 clear and sky; 5 to 12 areas
// (overview rectangles, area cells or polygons); 60 borders; 75 and 80 the
// roads, recorded in the render cache; 90 route; 100 cached layers; 101 the
// class buffer to pixels; 110 the snapshot kept for redraws; 120 and 121
// redraw entries; 130 traffic; 135 manoeuvre arrows; 140 avoided roads;
// 145 vector overlay; 150 location highlight; 160 and 165 the delegate's
// overlays; 170 to 193 labels and place names; 200 and 205 the delegate's
// final overlays; 210 and 211 street name, roundabouts and location texts;
// 220 hit map and speed-limit sign. 240 idle (or aborted at or before
// phase 110), 241 aborted after it, 242 complete.
//
// Offscreen mode (perspective, or a map with pre-built road layers at close
// scales): roads are drawn as style indexes into an 8-bit class buffer (with
// a 16-bit edge buffer beside it on 16-bit targets), which is turned into
// pixels with one-pixel borders afterwards.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/files/FileScanner.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "render/renderer/MapColourScheme.h"
#include "render/renderer/MapLabels.h"
#include "render/renderer/MapRenderCache.h"
#include "render/renderer/MapViewOptions.h"
#include "render/renderer/PlaceLabels.h"
#include "render/renderer/TextWords.h"
#include "render/renderer/PixelPasses.h"
#include "render/renderer/RoadStyles.h"
#include "render/renderer/RouteSources.h"
#include "view/LabelMask.h"
#include "view/MapViewport.h"

class CCanvas;
class CHitTestMap;
class CMapRenderDelegate;
class CMemBlockPool;
class CPalette;
class CPerspective;
class CRasterContext;
class CSprite;
class CSpriteFont;
class TLocation;
class MMapDrawQuery;
class MMapDrawSource;
class Tdes;
class CAvoid;
class CMapVectorOverlay;
class CRasterOverlayList;
class MSpeedSignFacts;
class MLocationHouseNumbers;
class MMapBorderSource;
class MMapInstructionSource;
class MMapRouteSource;
class MMapShapeReader;
class MMapTrafficSource;
class MMapVehicleSource;
struct TDrawArea;
struct TDrawLine;
struct TLineRec;

// A styled polyline drawn after the roads (screen points, a heap copy).
struct TDrawLineCacheRec {
    TRect iBounds;
    uint8_t iColour = 0;
    int32_t iWidth = 1;
    int32_t iCount = 0;
    TPoint* iPoints = nullptr;
};

// What the environment hands the renderer once a map is loaded.
struct TMapRenderResources {
    MMapDrawSource* iMap = nullptr;
    CPerspective* iPerspective = nullptr;
    CSpriteFont* const* iFonts = nullptr;
    int32_t iFontCount = 0;
    CSpriteFont* iLabelFont = nullptr;
    CSprite* const* iSprites = nullptr;
    int32_t iSpriteCount = 0;
};

class CMapRenderer : public CBase, private MRoadLinePens {
public:
    static constexpr int32_t KPhaseCompleting = 230;
    static constexpr int32_t KPhaseIdle = 240;
    static constexpr int32_t KPhaseAbortedAfterSnapshot = 241;
    static constexpr int32_t KPhaseComplete = 242;
    static constexpr int32_t KSliceMs = 125;
    static constexpr int32_t KMapSymbols = 30;
    static constexpr int32_t KAreaTextures = 5;
    static constexpr int32_t KShieldSprites = 30;

    CMapRenderer(CPalette* aPalette, CMemBlockPool* aParent);
    ~CMapRenderer() override;

    // ---- set-up by the environment
    void SetFonts(CSpriteFont* const* aFonts, int32_t aFontCount, CSpriteFont* aLabelFont);
    // The road-number shields (items 0 to 29 of resource group 185, null
    // where one is missing; borrowed); none: numbers are drawn boxed.
    void SetShieldSprites(const CSprite* const* aSprites, int32_t aCount);
    // 0, or -4 when the enumerator or the line buffer cannot be made.
    int32_t AttachResources(const TMapRenderResources& aResources);
    // The default scheme (depth 8), or a table of RGB triplets (part of the
    // environment's scheme choice); both rebuild the derived style table.
    void SetDefaultColourScheme(int32_t aDepth);
    int32_t LoadColourScheme(const uint8_t* aTriplets, int32_t aTableTriplets, int32_t aCount);
    // Where the area texture images are read ("water.bmp", ...) instead of
    // the system's "textures" folders (null: those again); they are loaded
    // again at once.
    void SetTextureFolder(const char* aFolder);
    // The destination marked at the point it was entered at (a place off
    // the road keeps its own point) rather than where the route reaches
    // it; the screens' overlay delegates read it at each pass.
    void SetShowExactDestination(bool aOn) { iShowExactDestination = aOn; }
    bool ShowExactDestination() const { return iShowExactDestination; }

    // ---- a pass
    // 0, or -4 when the raster context cannot be made or begin on the target.
    int32_t BeginDraw(const TMapViewOptions& aOptions, TMapViewport& aViewport, CCanvas& aTarget,
                      CHitTestMap* aHitMap, CMapRenderDelegate* aDelegate, int32_t aRedrawMode);
    // 1 when the call stops before the pass is complete, 0 when it has ended.
    int32_t Draw(int32_t* aPhase, int32_t* aProgress, int32_t aSingleStep);
    void FinishDraw();
    // The phase it found.
    int32_t Abort();

    // ---- state
    int32_t Phase() const { return iPhase; }
    int32_t EffectiveScale() const { return iEffectiveScale; }
    int32_t RoadDetail() const { return iRoadDetail; }
    int32_t CachedLayers() const { return iCachedLayers; }
    int32_t OffscreenMode() const { return iOffscreen; }
    const TPenWidths& PenWidths() const { return iPens; }
    const TStyleTable& Styles() const { return iStyles; }
    const TMapColourScheme& Scheme() const { return iScheme; }
    const TMapViewOptions& Options() const { return iOptions; }
    const CCanvas* LastFrame() const { return iLastFrame; }
    CMapRenderCache& RenderCache() { return iCache; }
    CRasterContext* Raster() { return iRaster; }
    const TRect& DrawRect() const { return iDrawRect; }
    const TRect& QueryRect() const { return iQueryRect; }
    const TRect& AreaRect() const { return iAreaRect; }
    const CSimpleArray<TPatchedRoundabout>& PatchedRoundabouts() const { return iPatchedRoundabouts; }
    // The arrow threshold in metres of the current pass.
    int32_t ArrowMinLength() const;

    // ---- drawing operations of the phases (also used by later drawing)
    // One road line (start, end and aCount inner points, screen units;
    // aLevels: aCount + 2 level bytes or null).
    void DrawRoadLine(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                      const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags, int32_t aDrawFlags);
    // A one-way arrow at the middle of a screen polyline; aDirection < 0
    // points it against the line.
    void DrawOneWayArrow(const TPoint& aStart, const TPoint& aEnd, int32_t aCount, const TPoint* aInner,
                         int32_t aDirection, int32_t aColour, int32_t aOutline);
    // One area polygon in world units (2 points: a rectangle).
    void DrawAreaPolygon(int32_t aKind, const TPoint* aPoints, int32_t aCount, const uint16_t* aRingStarts = nullptr,
                         int32_t aRingCount = 0);
    // The densified copy of a polygon along the current tile's edges: 1 when
    // one was built (in iDensified).
    int32_t DensifyTileEdges(const TPoint* aPoints, int32_t aCount);
    // A polyline whose dash pattern continues across consecutive polylines.
    void DrawJoinedPolyline(const TPoint& aStart, const TPoint& aEnd, int32_t aCount, const TPoint* aInner);
    // A direction triangle in screen units (flat) or through world units
    // (perspective); the first base corner, or (INT_MAX, INT_MAX).
    TPoint DrawScreenTriangle(const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aColour,
                              int32_t aSize, int32_t aOutline);
    // The slice test of the drawing steps: 1 when the 125 ms are over (the
    // phase is then written to aPhase when given).
    int32_t SliceExpired(int32_t* aPhase, int32_t aForce);
    // The deferred polylines: appended, then drawn and freed.
    int32_t AppendDeferredLine(const TPoint* aPoints, int32_t aCount, int32_t aColour, int32_t aWidth);
    void DrawDeferredLines();
    // The word with its low byte replaced by the location-street colour.
    int32_t HighlightStreetColour(int32_t aWord) const;

    // ---- labels and map texts (MapRendererLabels.cpp)
    // One road label along its run (screen points): 1 when drawn, 0 when
    // its text is missing or, with mask byte bit 2, its ink meets a taken
    // cell of the label mask.
    int32_t DrawLabel(TLabelRun& aRun);
    // One text around aPoint (text flags: 0x4 box, 0x8 sign box, 0x10 no
    // frame, 0x20 above, 0x40 below, 0x80 box given in aOutRect, 0x200
    // measure only, 0x400 mark, 0x800 test the label mask first, 0x20000
    // test 8 pixels wider). 1 when drawn (or measured); 0 off the view or
    // where the mask is taken. aOutRect receives the box.
    int32_t DrawMapText(const TPoint& aPoint, const Tdes& aText, int32_t aTextColour, int32_t aHaloColour,
                        int32_t aFont, uint32_t aFlags, TRect* aOutRect);
    // The label-mask test of a text box of aWidth x aHeight centred on
    // aCentre (grown by 2; 0x20 up, 0x40 down, 0x8 grown by 2 and 1 more): 1
    // when a cell is taken; else 0, the box marked unless aTestOnly.
    int32_t TestTextBox(const TPoint& aCentre, int32_t aWidth, int32_t aHeight, uint32_t aFlags, bool aTestOnly);
    // A place's name above its dot (1), or 0 when it is off the view or its
    // label does not fit. A record of the map's city list (identifier -1)
    // brings its name in aListName.
    int32_t DrawPlaceLabel(const TNodeRec& aNode, uint32_t aFlags, int32_t aListName = -1);
    // A dot of aWidth in aColourA, and one 2 smaller in aColourB (RGB565)
    // when they differ and the dot is wider than 3; nothing with 0x200.
    void DrawTwoToneDot(const TPoint& aPoint, int32_t aWidth, uint16_t aColourA, uint16_t aColourB, uint32_t aFlags);
    // One line of text at (aX, aY) with the font's ink drawn in aColour.
    void DrawTextInColour(const Tdes& aText, int32_t aX, int32_t aY, const CSpriteFont* aFont, int32_t aColour);
    // The text four times in the halo colour one pixel off diagonally, then
    // in the text colour, at the rectangle's top left.
    void DrawOutlinedText(const TRect& aRect, const Tdes& aText, const CSpriteFont* aFont, int32_t aTextColour,
                          int32_t aHaloColour);
    // A street name cut to the drawing width less 8 pixels in font aFont:
    // characters dropped from its end until it fits with "..." after it.
    void FitTextWithEllipsis(Tdes& aOut, const Tdes& aText, int32_t aFont) const;
    // The dot of a node symbol (types 13 to 15): black with a white, grey or
    // dark grey middle, 8 - scale / 8 wide; its width, 0 when none is drawn.
    int32_t DrawNodeDot(const TPoint& aPoint, int32_t aType);
    // The region of the view's centre, which reads the texts' road numbers.
    int32_t ViewCentreRegion() const;
    // A text split into words and laid out in aBox as balanced lines: the
    // extent (width and height even); with aDraw the words are drawn, each
    // outlined in the halo colour when it differs from the text colour.
    TTextLayoutSize LayoutWords(const Tdes& aText, const TRect& aBox, const CSpriteFont& aFont, bool aDraw,
                                int32_t aTextColour, int32_t aHaloColour);
    // A road number on its shield centred on aCentre, for the labels of
    // the regions that draw shields: -1 when the text gives no shield or the
    // sprite is missing (the text is then drawn as text), 0 when the label
    // mask is taken there, 1 when drawn.
    int32_t DrawShieldLabel(const TPoint& aCentre, const Tdes& aText, int32_t aRegion);
    // A shield sprite with its number, centred on aCentre.
    void DrawShield(const TPoint& aCentre, int32_t aSprite, int32_t aKind, const Tdes& aNumber,
                    const CSpriteFont& aFont);
    const CSprite* ShieldSpriteImage(int32_t aSprite) const {
        return aSprite >= 0 && aSprite < KShieldSprites ? iShields[aSprite] : nullptr;
    }
    // 0, or -4 when the label work canvas or its shade table cannot be made.
    int32_t CreateLabelCanvas();
    void FreeLabelCanvas();
    CLabelMask& LabelMask() { return iLabelMask; }
    const CMapLabelTables& Labels() const { return iLabels; }
    int32_t KeptPlaceCount() const { return iKeptPlaceCount; }
    // ---- the route, its manoeuvres and traffic incidents (RouteDrawing.cpp)
    struct TRouteSources {
        MMapRouteSource* iRoute = nullptr;
        MMapInstructionSource* iInstructions = nullptr;
        MMapTrafficSource* iTraffic = nullptr;
        MMapShapeReader* iShapes = nullptr;
        MMapVehicleSource* iVehicle = nullptr;  // the position tracker; null: none
    };
    // What the planner, the instruction builder and the traffic manager hand
    // over (any may be null); the shape reader reads the open map.
    void SetRouteSources(const TRouteSources& aSources) {
        iRouteSources = aSources;
        iRouteNodes.Forget();
    }
    // The part of the route around the vehicle: the ahead and behind points
    // with their shape positions (bit 31: the route's end or start point),
    // and the route lines where the window ends forwards and backwards.
    struct TRouteWindow {
        int32_t iActive = 0;
        TPoint iAhead, iBehind;
        int32_t iAheadPosition = 0, iBehindPosition = 0;
        int32_t iForwardLine = -1, iBackwardLine = -1;
    };
    const TRouteWindow& RouteWindow() const { return iRouteWindow; }
    // One portion of the route line (at most 256 segments): 1 when the route
    // (or, aWhole 0, the window part) is complete, 0 when more remains.
    int32_t DrawRoute(int32_t aWhole, int32_t aColour);
    // 0, or -9000 when the vehicle is not on the route's current line.
    int32_t BuildRouteWindow();
    // A node of the route being drawn, read once a pass.
    TRouteNodeView RouteNode(int32_t aIndex) { return iRouteNodes.Node(*iRouteSources.iRoute, aIndex); }
    void DrawManoeuvreArrows();
    void DrawTrafficIncidents();
    // One route segment of a type code ('7', '8', '9', ';', '<') through
    // screen points.
    void DrawRouteSegment(const TPoint* aPoints, int32_t aCount, int32_t aType, int32_t aFlags, int32_t aColour);
    int32_t RouteNodeIndex() const { return iRouteNodeIndex; }
    const CLabelMask& LabelMask() const { return iLabelMask; }
    // A line in raster units marked in the label mask (screen pixels).
    void MarkLabelLine(const TPoint& aFrom, const TPoint& aTo, int32_t aWidth);
    // What the last pass drew: direction marks, manoeuvre arrows (dots
    // counted too), traffic sections.
    struct TRouteCounts {
        int32_t iMarks = 0, iArrows = 0, iTrafficSections = 0, iSegments = 0;
        int32_t iLeftToWindow = 0;  // lines of the cached whole route left to the window's pass
    };
    const TRouteCounts& RouteCounts() const { return iRouteCounts; }

    // ---- what lies over the map (MapOverlaysDrawing.cpp): the avoid list,
    // the client's vector overlay and the raster-image folders (each may be
    // null; the folder adder lists the "raster" folders).
    struct TMapOverlaySources {
        CAvoid* iAvoid = nullptr;
        CMapVectorOverlay* iVectorOverlay = nullptr;
        CFileScanner::MDirectoryAdder* iRasterFolders = nullptr;
        // Present when the device shows speed-limit signs.
        MSpeedSignFacts* iSpeedSign = nullptr;
        // The map's border and overview lines.
        MMapBorderSource* iBorders = nullptr;
        // The house numbers of the location's line.
        MLocationHouseNumbers* iHouseNumbers = nullptr;
    };
    void SetMapOverlays(const TMapOverlaySources& aSources);
    void DrawAvoidedRoads();
    void DrawAvoidedAreas();
    void DrawVectorOverlay();
    // One step of the raster images: with aDraw clear the folders are
    // scanned and the first image chosen, with it set the next image drawn.
    void DrawNextRasterOverlay(int32_t aDraw);
    int32_t RasterOverlayCursor() const { return iOverlayCursor; }
    int32_t RasterOverlayCovers() const { return iOverlayCovers; }
    const CRasterOverlayList* RasterOverlays() const { return iRasterList; }
    // One step of a set of border lines (0 and 1 the layer sets, 2 the
    // overview set): 1 when the set is finished (or could not be read), 0
    // when more remains.
    int32_t DrawBorderLines(int32_t aSet);
    // Phase 150: the location's street (its road list, or its own road).
    void DrawLocationHighlight();
    // The roads of a list by the highlight flags: 0x200 as route segments
    // with arrows, 0x80 in the directional style, 0x100 with drawing types
    // in the list, otherwise in the location-street colour.
    void HighlightRoadList(const CRoadNodes& aRoads, int32_t aFlags);
    // Phase 220: the speed-limit sign.
    void DrawSpeedLimitSign();
    // ---- the location's texts and the street name (LocationTexts.cpp)
    // The street-name label at the bottom of the view: reserved in the label
    // mask (aDraw 0) or drawn with the distance after it.
    void DrawStreetNameLabel(int32_t aDraw);
    // Phase 211: the marker, the title call-out and the house numbers.
    void DrawLocationTexts();
    // The map-browse screen's redraw of the location texts alone, moved by
    // aOffset, on aCanvas: 1 when drawn, 0 when aLocation is not the one of
    // the last pass (nothing drawn).
    int32_t RedrawLocationTexts(const TLocation& aLocation, const TPoint& aOffset, CCanvas& aCanvas);
    // A roundabout changed by the map corrections, by its sprite (right- or
    // left-hand traffic, selected or not); nothing without one.
    void DrawPatchedRoundabout(const TPatchedRoundabout& aRecord, int32_t aSelected);
    // Phase 211, flat views: the patched roundabouts at close scales, the
    // highlighted one at closer ones too.
    void DrawPatchedRoundabouts();
    // The letter after the street name's distance ('k' by default).
    void SetDistanceUnitLetter(char aLetter) { iDistanceUnit = aLetter; }
    // The location title's box of the last pass (empty when none).
    const TRect& LocationTitleBox() const { return iTitleBox; }
    // The location's house-number texts of the last pass, 0 left and 1
    // right side (empty text: none kept), their boxes and text flags.
    const Tdes& HouseNumberText(int32_t aSide) const { return iHouseText[aSide & 1]; }
    const TRect& HouseNumberBox(int32_t aSide) const { return iHouseBox[aSide & 1]; }
    uint32_t HouseNumberFlags(int32_t aSide) const { return iHouseFlags[aSide & 1]; }
    // A sprite centred on a world point (in perspective standing on it).
    void DrawSpriteAt(const TPoint& aWorld, const CSprite* aSprite);
    // What phase 140 and 145 drew in the last pass.
    struct TOverlayCounts {
        int32_t iAvoidedRoads = 0, iAvoidedAreas = 0, iAvoidedCrosses = 0, iVectorLines = 0, iVectorImages = 0,
                iRasterImages = 0, iHighlightedRoads = 0, iMarkers = 0, iSpeedSigns = 0, iBorderRecords = 0;
    };
    const TOverlayCounts& OverlayCounts() const { return iOverlayCounts; }

    // The tile of textured perspective areas (set per area group).
    struct TTileState {
        TRect iRect;
        int32_t iStep = 0;
        int32_t iEnabled = 0;
    };
    TTileState iTile;
    CSimpleArray<TPoint> iDensified{256};

private:
    // ---- BeginDraw and its parts
    void PrepareView(int32_t aRedrawMode);
    bool BeginRaster(CCanvas& aCanvas, CCanvas* aCompanion);
    bool EnsureCanvas(CCanvas*& aCanvas, int32_t aWidth, int32_t aHeight, int32_t aBits);
    void ComputeRectangles();
    void LoadAreaTextures();
    void ReleaseAreaTextures();

    // ---- the phases
    int32_t Checks(int32_t* aPhase, int32_t* aProgress, int32_t aSingleStep, int32_t aProgressValue = 100);
    bool ClockExpired();
    bool CountItem();
    void PhaseClear();
    void StartAreas();
    int32_t PhaseOverviewAreas(int32_t* aPhase, int32_t* aProgress);
    int32_t PhaseAreaCells(int32_t* aPhase, int32_t* aProgress);
    int32_t PhaseAreaPolygons(int32_t* aPhase, int32_t* aProgress);
    int32_t PhaseRoadSetup();
    int32_t PhaseRoads(int32_t* aPhase, int32_t* aProgress);
    void DrawOneLine(TDrawLine& aLine);
    bool ResolveOffscreen();
    bool BackToTarget();
    void TakeSnapshot();
    void DrawSky();
    void SmoothPerspective();
    // The delegate's overlays (or its final ones): begun when it has any.
    bool DelegateBegin(bool aFinal);
    int32_t DelegateStep(int32_t* aPhase, int32_t* aProgress, bool aFinal);
    void SetAreaColour(int32_t aKind);
    void AddRoadToLayer(int32_t aLayer, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner,
                        int32_t aCount, const int8_t* aLevels, int32_t aOuterWidth, int32_t aInnerWidth,
                        int32_t aOuterColour, int32_t aInnerColour);
    void DrawLineAtOnce(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                        int32_t aWidth, int32_t aColour, int32_t aPenStyle);
    void DrawRoadDirect(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                        const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags);
    void DrawRoadOffscreen(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                           const int8_t* aLevels, int32_t aClassByte, uint32_t aFlags);
    void DrawRoadHighlight(const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                           int32_t aClassByte, uint32_t aFlags, int32_t aDrawFlags);
    // The layer and pens a road line of the map is stored with (the ramps
    // of bridges and tunnels go on into the roads joining them with these).
    bool RoadLinePens(const TLineRec& aLine, uint32_t aFlags, TLinePens& aOut) override;
    TLinePens* iPenCapture = nullptr;  // set while RoadLinePens asks the road tables
    int32_t LineSlot(int32_t aSlot) const { return iScheme.iLineColours[aSlot]; }
    int32_t Screen(int32_t aPixels) const { return aPixels << iShift; }

    // ---- labels (MapRendererLabels.cpp)
    void ResetLabels();
    bool LabelsWanted() const;
    void CollectLineLabel(TLineRec& aLine, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner,
                          int32_t aCount, const TPoint* aWorld);
    void SelectRoadLabels();
    bool HasLabels() const;
    // The names along the route ahead and of the roads off it (and the
    // exit ramps off it as label candidates): false without a current route.
    bool CollectRouteNames();
    void CollectNearbyNames();
    // The names along the vehicle's way ahead: false when the vehicle is on
    // no line (or the map cannot be walked).
    bool CollectNamesAhead();
    // The names around a chain of map nodes (each the next one's way in),
    // up to the first node out of view; ramps off the first line's class
    // are offered as labels.
    void CollectNamesAlong(const int32_t* aNodes, int32_t aCount);
    // Room for a line's world points in the driving view (null elsewhere).
    TPoint* LabelWorldBuffer(int32_t aCount);
    // A run kept in world units on the screen (perspective: clipped and
    // projected); false when nothing of it is in the picture.
    bool RunOnScreen(const TLabelRun& aRun, TPoint& aA, TPoint& aB) const;
    class TCandidateFit;
    int32_t PhaseLabels(int32_t* aPhase, int32_t* aProgress);
    bool PlaceOnScreen(const TPoint& aWorld, TPoint& aScreen) const;
    // A place named in two languages: both names above aPoint, the second in
    // the smaller font; false (nothing drawn) when they do not both fit.
    bool DrawTwoLinePlaceName(const TPoint& aPoint, const Tdes& aFirst, const Tdes& aSecond,
                              const TPlaceLabelStyle& aStyle, uint32_t aFlags);
    // Phase 190: the city list next (phase 191) when the map has one, else
    // the node query (phase 192).
    int32_t StartPlaces();
    // Phase 191: the places of the map's city list in the draw rectangle.
    int32_t PhaseCityList(int32_t* aPhase, int32_t* aProgress);
    // The driving view's places: drawn through the kept labels, which are
    // drawn again first at every pass.
    int32_t DrawPlaceKept(const TNodeRec& aNode, int32_t aListName = -1);
    void RefreshKeptPlaceLabels();
    // The node query of phases 185 (symbols) and 192 (places, aPlaces).
    int32_t PhaseNodes(int32_t* aPhase, int32_t* aProgress, bool aPlaces);
    void OfferNode(const TNodeRec& aNode, bool aPlaces);
    int32_t PhasePlaceTable(int32_t* aPhase, int32_t* aProgress);

    // ---- members
    CMapLabelTables iLabels;
    CCanvas* iLabelCanvas = nullptr;
    uint8_t* iShadeTable = nullptr;
    int32_t iLabelIndex = 0;
    TPoint* iLabelShape = nullptr;
    int32_t iLabelShapeSize = 0;
    TPoint* iLabelWorld = nullptr;
    int32_t iLabelWorldSize = 0;
    TSortedPlaceTable iPlaceTable;
    struct TKeptPlace {
        TNodeRec iNode;
        int32_t iListName = -1;  // a city-list record's name (its node identifier is -1)
        bool iDrawn = false;
    };
    static constexpr int32_t KKeptPlaces = 32;
    TKeptPlace iKeptPlaces[KKeptPlaces];
    int32_t iKeptPlaceCount = 0;
    int32_t iPlaceIndex = 0;
    int32_t iPlaceSweep = 0;
    int32_t iCityListTop = 0;    // the city list's highest type, 0 without a list
    int32_t iCityListIndex = 0;  // next entry of phase 191
    int32_t iPlacesCounted = 0;
    CSimpleArray<TPatchedRoundabout> iPatchedRoundabouts{64};
    CSimpleArray<TDrawLineCacheRec> iDeferredLines{16};
    MMapDrawSource* iMap = nullptr;
    CPalette* iPalette;
    CSpriteFont* const* iFonts = nullptr;
    int32_t iFontCount = 0;
    CSpriteFont* iLabelFont = nullptr;
    int32_t iScaleHalvings = 0;
    bool iLargerLabelFont = false;         // names two font sizes larger on this map
    bool iSnapLabels = false;              // labels near an axis are written along it
    bool iHouseNumbersAlongLines = false;  // house-number entries carry a side letter
    CHitTestMap* iHitMap = nullptr;
    CPerspective* iPerspective = nullptr;
    TMapViewport* iViewport = nullptr;
    MMapDrawQuery* iQuery = nullptr;
    CMapRenderDelegate* iDelegate = nullptr;
    bool iShowExactDestination = false;
    TMapViewOptions iOptions;
    CRasterContext* iRaster = nullptr;
    CCanvas* iTarget = nullptr;
    CCanvas* iWork8 = nullptr;
    CCanvas* iWork16 = nullptr;
    CCanvas* iLastFrame = nullptr;
    CLabelMask iLabelMask;
    int32_t iSecondSweepDone = 0;
    int32_t iFirstLayerFlag = 0;
    int32_t iPhase = KPhaseIdle;
    int32_t iAreaPassCounter = 0;
    TRect iViewRect;
    TRect iDrawRect;
    TRect iQueryRect;
    TRect iAreaRect;
    TRect iClipRect;
    int32_t iOffscreen = 0;
    bool iOnTarget = false;
    int32_t iCoarseCells = 0;
    int64_t iSliceStart = 0;
    int32_t iItemCounter = 0;
    int32_t iRouteNodeIndex = 0;
    int32_t iRoadDetail = 0;
    int32_t iNextRoadDetail = 0;  // the road detail of the effective scale + 1
    int32_t iEffectiveScale = 0;
    int32_t iShift = 0;
    TPoint iPanPhase;
    TPoint iLastCentre;
    int32_t iLastNight = 1;
    int32_t iLastViewId = -1;
    int32_t iLastGroup = -1;
    TMapColourScheme iScheme;
    TStyleTable iStyles;
    TSoftEdges iSoft;
    TPenWidths iPens;
    int32_t iCachedLayers = 0;
    int32_t iOverlayCursor = 999999;
    int32_t iLabelSegments = 0;
    CSprite* iSymbols[KMapSymbols] = {};
    const CSprite* iShields[KShieldSprites] = {};
    CSprite* iTextures[KAreaTextures] = {};
    char* iTextureFolder = nullptr;
    TPoint iLastJoinedPoint;
    uint8_t* iLineScratch = nullptr;
    TPoint* iShapeScratch = nullptr;
    int32_t iShapeScratchSize = 0;
    CMapRenderCache iCache;
    // ---- route state
    int32_t PhaseRoute(int32_t* aPhase, int32_t* aProgress);
    void DrawRouteMarks();
    void DrawDestinationArrow();
    void DrawHighlightSegment(const TPoint* aPoints, int32_t aCount, int32_t aType, int32_t aFlags, int32_t aColour);
    // One road between two map nodes as a highlight of a type (0: the
    // location-street colour); false when it cannot be read or lies away.
    bool HighlightLine(int32_t aFrom, int32_t aTo, int32_t aType, int32_t aFlags, uint32_t aReference);
    TPoint iLocationMarker{INT32_MAX, INT32_MAX};
    // The location texts kept from phase 150 to phase 211 (screen pixels).
    void PlaceLocationTitle(int32_t aStreetFont);
    int32_t StreetFontIndex() const;
    void DrawMarkerAt(CCanvas& aCanvas, const TPoint& aPoint);
    void DrawTitleAndNumbers(int32_t aStreetFont);
    Tbuf<256> iTitleText;
    TPoint iTitleAnchor;
    TRect iTitleBox;
    TPoint iMarkerScreen{INT32_MAX, INT32_MAX};
    void PlaceHouseNumbers(int32_t aStreetFont);
    Tbuf<128> iHouseText[2];
    uint32_t iHouseFlags[2] = {};
    TRect iHouseBox[2];
    TPoint iHouseAnchor[2];
    // Where the location's road was highlighted in its direction this pass
    // (world, the road's middle), for the title placed at it; x INT32_MAX:
    // not.
    TPoint iTitleRoadPoint{INT32_MAX, INT32_MAX};
    // A world point in pixels of the target (projected in perspective).
    bool PixelsOf(const TPoint& aWorld, TPoint& aOut) const;
    char iDistanceUnit = 'k';
    TRect iLocationRoadBox;
    TPoint iLocationRoadArrow;
    void DrawTrafficChevrons();
    struct TDestinationArrow {
        TPoint iFrom, iTo, iBase;
        int32_t iColour = -1;
    };
    TDestinationArrow iDestinationArrow;
    TRouteSources iRouteSources;
    TRouteWindow iRouteWindow;
    TRouteNodeMemo iRouteNodes;  // the route pass's and the arrows' node reads
    TRouteCounts iRouteCounts;
    int32_t iRouteMarkCarry = 0;
    int32_t iRouteStage = 0;
    struct TRouteMark {
        TPoint iAt, iFrom, iTo;  // world
    };
    CSimpleArray<TRouteMark> iRouteMarks{64};
    // ---- overlay state
    TMapOverlaySources iOverlaySources;
    CRasterOverlayList* iRasterList = nullptr;
    int32_t iOverlayCovers = 0;
    TOverlayCounts iOverlayCounts;
    int32_t PhaseBorders(int32_t* aPhase, int32_t* aProgress);
    int32_t iBorderNext = 0, iBorderOffset = 0, iBorderStage = 0, iBorderTotal = 0;
};
