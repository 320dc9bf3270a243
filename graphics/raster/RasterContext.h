// CRasterContext: the drawing context of the map. Lines (one pixel, thick
// with round ends, dashed), circles, polygon fills (plain and textured) and
// the location marker, drawn into a canvas either flat, with points in
// screen pixels, or through a CPerspective, with points in the map plane
// (sub-pixel units of the perspective).
//
// Every primitive becomes a stream of positions handed to one per-pixel
// routine, the plotter, chosen once per primitive: it writes a pixel in the
// current mode (blend, colour map, checkerboard or plain) or records x in
// the two per-row span buffers that thick lines and polygons fill row by
// row afterwards. 16-bit targets (and 8-bit targets with a coverage
// buffer) are drawn anti-aliased.
//
// Clipping: the clip rectangle is inclusive on all four sides and always
// lies inside the drawing area, which never exceeds the surface. Lines are
// cut to the clip rectangle (thin lines) or to a guard rectangle around it
// (thick lines, dashes) before they are walked, and polygons that leave the
// clip rectangle are cut into pieces inside it; so no primitive writes
// outside the surface whatever its coordinates. Public entry points whose
// callers pass coordinates unclipped (FillSpan, PlotCoverage) are checked
// against the area here.
//
// Anti-aliased polygon fills expect clockwise points on the screen (y
// growing downwards); the other order leaves the rows unfilled.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/geometry/Geometry.h"

class CCanvas;
class CPalette;
class CPerspective;
class CPolygonClipper;
class CSprite;
struct TRasterInternals;

struct TRasterCrossing {
    int16_t x;
    int16_t iRow;
    int16_t iSide;  // 0 exact fills; -1 left, +1 right side in anti-aliased fills
};

class CRasterContext {
public:
    using TPlotter = void (*)(CRasterContext& aContext, int32_t aX, int32_t aY);

    static constexpr int32_t KInitialSpanRows = 640;
    static constexpr int32_t KInlineCrossings = 1024;
    static constexpr int32_t KMaxDashes = 10;
    static constexpr int32_t KEmptyMinimum = 0x7F7F7F7F;
    // An empty row's maximum: never a crossing's x, which is negative for a
    // fill cut by the clip's left edge (-1 among them).
    static constexpr int32_t KEmptyMaximum = -0x7F7F7F7F;

    CRasterContext();
    ~CRasterContext();
    CRasterContext(const CRasterContext&) = delete;
    CRasterContext& operator=(const CRasterContext&) = delete;

    // ---- binding: 1 when both span buffers exist, else 0. A size of -1
    // takes the canvas size; larger sizes are cut to it.
    int32_t Begin(CCanvas* aCanvas, int32_t aWidth = -1, int32_t aHeight = -1);
    int32_t BeginPerspective(CCanvas* aCanvas, CPerspective* aPerspective, int32_t aWidth = -1, int32_t aHeight = -1);
    // The coverage buffer is a 16-bit canvas at least as large as the area,
    // used with 8-bit targets (0 when it does not fit).
    int32_t BeginWithCoverage(CCanvas* aCanvas, CCanvas* aCoverage, int32_t aWidth, int32_t aHeight);
    int32_t BeginPerspectiveWithCoverage(CCanvas* aCanvas, CPerspective* aPerspective, CCanvas* aCoverage,
                                         int32_t aWidth, int32_t aHeight);
    // Flat drawing on plain memory that no canvas describes: 1, 2, 4, 8 or
    // 16 bits per pixel, rows of (depth x width + 7) / 8 bytes.
    int32_t BeginSurface(uint8_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth);
    void End();

    // ---- clip (pixels, inclusive, clamped into the area)
    void SetClipX(int32_t aLeft, int32_t aRight);
    void SetClipY(int32_t aTop, int32_t aBottom);
    void SetClipRect(const TRect& aRect);  // all four edges inclusive
    void ClampPointToClip(int32_t& aX, int32_t& aY) const;

    // ---- pen and modes
    void SetPenStyle(int32_t aStyle) { iPenStyle = aStyle; }  // 0 solid .. 5 checkerboard
    int32_t PenStyle() const { return iPenStyle; }
    void SetPenWidth(int32_t aWidth);
    // 0 filled, 1 outline with round ends, 2 outline without ends.
    void SetThickLineMode(int32_t aMode) { iThickLineMode = aMode; }
    // Polygon fills clip the polygon first (map areas).
    void SetPreClip(int32_t aOn) { iPreClip = aOn ? 1 : 0; }

    // ---- colours
    void SetColour(int32_t aIndex);
    void SetColour16(uint32_t aRgb565);
    // 256 one-byte entries on 1- to 8-bit targets, 65,536 two-byte entries
    // on 16-bit ones; an entry of 0 leaves the pixel. Not copied.
    void SetColourMap(const void* aTable);
    void SetBlend(int32_t aIndex, int32_t aPercent);
    uint32_t GetBlendedColour(int32_t aIndex) const;
    uint32_t BlendColours(int32_t aIndex1, int32_t aIndex2, int32_t aPercent) const;
    void SetTexture(const CSprite* aTexture);  // a plain 16-bit sprite, or null
    void SetTextureOrigin(const TPoint& aOrigin);

    // ---- pixels and spans
    void Clear(int32_t aIndex);
    void FillSpan(int32_t aRow, int32_t aX0, int32_t aX1);
    void FillTexturedSpan(int32_t aRow, int32_t aX0, int32_t aX1);
    void PlotCoverage(int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour, int32_t aFlags);
    void PlotCoverageClipped(int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour, int32_t aFlags);

    // ---- lines: 0 when nothing was visible
    int32_t DrawLine(const TPoint& aFrom, const TPoint& aTo);
    int32_t DrawStyledLine(const TPoint& aFrom, const TPoint& aTo);
    // Up to 10 lengths (gap, dash, gap, ...); the pattern continues from
    // one line to the next until ResetDash.
    int32_t DrawDashedLine(const TPoint& aFrom, const TPoint& aTo, const int32_t* aLengths, int32_t aCount);
    int32_t DrawEvenDashedLine(const TPoint& aFrom, const TPoint& aTo, int32_t aLength);
    void ResetDash();
    void DrawPolygonOutline(const TPoint* aPoints, int32_t aCount);
    void DrawRectOutline(const TRect& aRect);
    void DrawCircle(const TPoint& aCentre, int32_t aRadius);
    // 0 to 255: 256 minus the fraction of sqrt(r^2 - i^2) in 1/256.
    static int32_t CircleCoverage(int32_t aRadius, int32_t aI);

    // ---- areas
    int32_t FillPolygon(const TPoint* aPoints, int32_t aCount);
    void FillTexturedPolygon(const TPoint* aPoints, int32_t aCount);
    void FillRect(const TRect& aRect);  // flat: all four edges inclusive
    void FillTexturedRect(const TRect& aRect);
    // A frame aThickness wide inside a rectangle whose right and bottom
    // edges are exclusive.
    void DrawRectFrame(const TRect& aRect, int32_t aThickness);
    // aHeading in hundredths of a degree (negative: no arrow); colours
    // 0xRRGGBB; aCentre (-1, -1) draws no rings.
    void DrawLocationMarker(const TPoint& aCentre, int32_t aHeading, int32_t aSize, int32_t aArrow, int32_t aRadius,
                            uint32_t aFillColour, uint32_t aSecondColour);
    // The arrow's tip, right back corner, notch and left back corner
    // relative to the centre.
    void GetArrowPoints(TPoint aOut[4], int32_t aHeading, int32_t aSize, int32_t aRadius) const;

    // ---- state
    int32_t IsBound() const { return iBound; }
    int32_t Width() const { return iWidth; }
    int32_t Height() const { return iHeight; }
    int32_t Depth() const { return iDepth; }
    int32_t IsPerspective() const { return iPerspectiveMode; }
    const TRect& ClipRect() const { return iClipRect; }
    const TRect& GuardRect() const { return iGuard; }
    const TRect& InnerRect() const { return iInner; }
    const TRect& PlaneWindow() const { return iPlaneWindow; }
    int32_t PenHalfWidth() const { return iPenHalfWidth; }
    int32_t MaxPenHalfWidth() const { return iMaxPenHalfWidth; }
    int32_t ColourIndex() const { return iColourIndex; }
    uint32_t ColourValue() const { return iColourValue; }
    int32_t BlendWeight() const { return iBlendWeight; }
    int32_t SpanCapacity() const { return iSpanCapacity; }
    TPoint TextureOrigin() const { return TPoint(iTextureOriginX, iTextureOriginY); }
    int32_t AntiAliased() const { return iAaTarget && iAaSwitch; }

private:
    friend struct TRasterInternals;

    int32_t Bind(CCanvas* aCanvas, uint8_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth,
                 int32_t aStride, CPerspective* aPerspective);
    int32_t GrowSpanBuffers(int32_t aRows);
    void UpdateDerivedRects();
    const CPalette& Palette() const;
    void FreeBlendTable();

    // lines
    int32_t DrawLineFlat(TPoint aFrom, TPoint aTo);
    int32_t DrawLinePerspective(TPoint aFrom, TPoint aTo);
    void DrawThickEnds(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds);
    void DrawPenCircle(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx, int32_t aDy);
    void DrawPenCircleAa(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx, int32_t aDy);
    void TryThickOffset(int32_t aFirst, int32_t aSecond, int32_t aDx, int32_t aDy);
    void FillRecordedRows();
    void EmptyRows(int32_t aFirst, int32_t aLast);
    void WalkLine(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1);
    void WalkLineExact(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, TPlotter aPlotter);
    void WalkLineAa(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1);
    // The walks behind the anti-aliased thick line with their plotters as
    // callables: the plain line through the context's plotters, a thick
    // line into a plain 16-bit picture through inlined ones.
    template <class TPlot> void WalkLineAaWith(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, TPlot&& aPlot);
    template <class TInner, class TCover>
    void DrawPenCircleAaWith(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx, int32_t aDy,
                             TInner&& aInner, TCover&& aCover);
    template <class TPlot, class TInner, class TCover>
    void DrawThickEndsAa(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds, TPlot&& aPlot, TInner&& aInner,
                         TCover&& aCover);
    // A filled anti-aliased thick line into a plain 16-bit picture, its
    // coverage pixels checked as aClip says (1 clip rectangle, 2 columns).
    template <int Clip> void DrawThickAa16(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds);
    void WalkLineStepped(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aStep, TPlotter aPlotter);
    void PlotOctants(int32_t aX, int32_t aY, int32_t aA, int32_t aB);
    void NearestCirclePoint(int32_t& aX, int32_t& aY, int32_t aRadius) const;
    // Anti-aliasing targets join the projected extreme points by four
    // ellipse quadrants; their pixels get coverage only when asked.
    void DrawProjectedCircle(int32_t aX, int32_t aY, int32_t aRadius, bool aQuadrants, bool aCoverage);
    void DrawProjectedQuadrants(int32_t aX, int32_t aY, int32_t aRadius, bool aCoverage);
    void DrawEllipseQuadrant(int32_t aCx, int32_t aCy, int32_t aSx, int32_t aSy, int32_t aRx, int32_t aRy,
                             bool aCoverage);
    void WalkProjectedEdge(TPoint aA, TPoint aB, int32_t aInsideX, int32_t aInsideY);
    void MarkRows(int32_t aY0, int32_t aY1, bool aLeft);
    void SetEdgeInside(int32_t aDx, int32_t aDy, int32_t aInsideX, int32_t aInsideY);
    void DrawCircleWu(int32_t aCx, int32_t aCy, int32_t aRadius);
    void DashCount(int32_t aX, int32_t aY);
    void Project(TPoint& aPoint) const;

    // areas
    int32_t FillPolygonSplit(const TPoint* aPoints, int32_t aCount, bool aTextured);
    int32_t FillPolygonDirect(const TPoint* aPoints, int32_t aCount, bool aTextured);
    int32_t FillPlanePolygon(const TPoint* aPoints, int32_t aCount, bool aTextured);
    void ScanConvert(const TPoint* aPoints, int32_t aCount, const TRect& aBox, bool aTextured);
    void WalkEdgeExact(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, bool aTextured);
    void WalkEdgeAa(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, bool aTextured);
    void AddEdgePoint(int32_t aX, int32_t aY);
    void RecordCrossing(int32_t aX, int32_t aRow);
    void PushCrossing(int32_t aX, int32_t aRow, int32_t aSide);
    void FillScanRows(bool aTextured, bool aAntiAliased);
    void FillRowPart(int32_t aRow, int32_t aX0, int32_t aX1, bool aTextured);
    // A span the edge walker draws at once (a horizontal edge).
    void EdgeSpan(int32_t aRow, int32_t aX0, int32_t aX1, bool aTextured);
    // A polygon partly outside the clip, scan-converted whole (far points
    // first cut to a window around the clip) with only the clip's rows
    // recorded and only its pixels drawn.
    int32_t FillPolygonClipped(const TPoint* aPoints, int32_t aCount, const TRect& aBox, bool aTextured);
    void FillRectFlat(const TRect& aRect, bool aTextured);
    void FillRectIn(const TRect& aRect, bool aTextured);
    void FreeCrossings();

    TPlotter iPlotter = nullptr;
    CPolygonClipper* iClipper = nullptr;
    int32_t iPreClip = 0;
    CPerspective* iPerspective = nullptr;
    CPolygonClipper* iWindowClipper = nullptr;  // far points cut to the window around the clip
    int32_t iClippedFill = 0;                   // spans and edges of the fill cut to the clip
    int32_t iWidth = 0, iHeight = 0;
    int32_t iDepth = 0;
    int32_t iStride = 0;
    int32_t iArea = 0;
    uint8_t* iPixels = nullptr;
    CCanvas* iCanvas = nullptr;
    int32_t iBound = 0;
    int32_t iSpanCapacity = 0;
    int32_t* iRowMin = nullptr;
    int32_t* iRowMax = nullptr;
    int32_t iFillFirst = 0, iFillLast = -1;
    int64_t iThickExtreme = -1;
    int32_t iThickOffsetX = 0, iThickOffsetY = 0;
    int32_t iPenHalfWidth = 0, iMaxPenHalfWidth = 24;
    int32_t iThickLineMode = 0;
    int32_t iPerspectiveMode = 0, iLevel = 0;
    uint8_t iColourIndex = 0;
    uint32_t iColourValue = 0;
    const CSprite* iTexture = nullptr;
    int32_t iTextureOriginX = 0, iTextureOriginY = 0;
    int32_t iPenStyle = 0;
    TRect iGuard, iInner, iPlaneWindow, iClipRect;
    int32_t iClipLeft = 0, iClipRight = -1, iClipTop = 0, iClipBottom = -1;
    // edge walk of polygon fills
    int32_t iRunMin = 0, iRunMax = 0, iRunRow = 0, iRunDirection = 0, iFirstDirection = 0, iRunOpen = 0;
    // extra crossings: the first KInlineCrossings live here
    TRasterCrossing* iCrossings = iInlineCrossings;
    int32_t iCrossingCount = 0, iCrossingCapacity = KInlineCrossings, iCrossingOverflow = 0;
    TRasterCrossing iInlineCrossings[KInlineCrossings] = {};
    // dashes
    TPoint iDashStart;
    int32_t iDashPhase = 0;
    int32_t iDashOpen = 0;
    int32_t iDashBounds[KMaxDashes] = {};
    int32_t iDashIndex = 0;
    int32_t iDashCount = -1;
    TPoint iDashEnd;
    // blending
    uint8_t* iBlendTable = nullptr;
    int32_t iBlendWeight = 0, iPixelWeight = 128, iBlendIndex = 0;
    uint32_t iBlendRed = 0, iBlendGreen = 0, iBlendBlue = 0;
    const void* iColourMap = nullptr;
    // anti-aliasing
    int32_t iAaTarget = 0, iAaSwitch = 1;
    int32_t iSecondaryOffset = 0, iStepDirection = 1, iCoverage = 256, iYMajor = 0;
    uint32_t iSavedColour = 0;
    int32_t iSideFlag = 0;
    TPlotter iInnerPlotter = nullptr;
    TPlotter iLastRecorder = nullptr;
    CCanvas* iCoverageBuffer = nullptr;
    // Its pixels and row stride, taken when it is bound as the target's are:
    // every anti-aliased pixel of a road's edges reads and writes its entry.
    uint8_t* iCoveragePixels = nullptr;
    int64_t iCoverageStride = 0;
    int32_t iAaClip = 0;  // coverage pixels: 0 unchecked, 1 clip rectangle, 2 clip columns
    int32_t iTexturedEdges = 0;  // edge pixels take the texel under them
    // The points of the quadrants drawn without coverage, by radii below
    // KQuadrantShapeSide: every round pen end of a road draws four, and
    // the same few radii come again and again. Each index entry is the
    // first point in iQuadrantPoints, the count (-1 until computed) and the
    // first of the shape's rows in iQuadrantRows: for each row from the
    // centre's (0 to aRy) the least and greatest x of its points (least
    // above greatest: none), which is all a recording reads.
    static constexpr int32_t KQuadrantShapeSide = 64;
    std::vector<int32_t> iQuadrantIndex;
    std::vector<TPoint> iQuadrantPoints;
    std::vector<int32_t> iQuadrantRows;
    // The index entry of the shape (its first of three words), computed
    // at the first call.
    size_t QuadrantShape(int32_t aRx, int32_t aRy);
    // A quadrant's rows recorded about (aCx, aCy), flipped by aSx and aSy.
    void RecordQuadrant(const int32_t* aRows, int32_t aRy, int32_t aCx, int32_t aCy, int32_t aSx, int32_t aSy);
    // A quadrant beyond the kept shapes, drawn or recorded from its own points.
    void DrawLargeQuadrant(int32_t aCx, int32_t aCy, int32_t aSx, int32_t aSy, int32_t aRx, int32_t aRy);
};
