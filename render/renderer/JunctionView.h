// CJunctionView: the enlarged picture of the next junction that the driving
// view shows beside or over the map. For the simple junction kinds it is a
// schematic of the roads with the route as a white arrow with a dark red
// border; otherwise the roads around the manoeuvre as they lie, seen from
// above or in perspective. It is rendered into its own 8-bit work canvas of
// 352 x 256 pixels and reduced into the target rectangle; a request for the
// same instruction, background and projection only repeats the reduction.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "render/renderer/RouteSources.h"
#include "view/MapViewport.h"
#include "view/TiltedProjection.h"

class CCanvas;
class CPalette;
class CRasterContext;

// What chooses a schematic picture for a manoeuvre.
struct TJunctionShape {
    int32_t iKind = 0;             // the instruction's kind
    int32_t iSecondKind = 0;       // and its second kind byte
    int32_t iBranching = 0;        // three lines at the node, their classes differing from the route's
    int32_t iBranchForm = 0;       // form of way of the branch
    int32_t iContinuesOnForm5 = 0; // the route goes on on a line of form 5
    int32_t iLeftHandTraffic = 0;
};

// The schematic type 0 to 7 and its mirror flag, or -1 when the kind has
// no schematic picture.
int32_t JunctionSchematicType(const TJunctionShape& aShape, int32_t& aMirror);

// One line of the real-geometry picture: the line, the record it was
// reached from and what it is to the junction.
struct TJunctionLine {
    static constexpr uint8_t KJunctionArea = 0x01;
    static constexpr uint8_t KRouteLine = 0x02;
    static constexpr uint8_t KBeforeManoeuvre = 0x04;
    int32_t iFrom = -1, iTo = -1;  // map nodes
    uint8_t iClass = 0;            // road class, and form of way in the high 4 bits
    uint8_t iClosed = 0;           // closed both ways
    int32_t iLength = 0;           // metres
    int16_t iReachedFrom = -1;     // index of the record it was reached from
    uint8_t iMarks = 0;
    uint8_t iExpanded = 0;         // its far node was expanded further
};

class CJunctionView : public CBase {
public:
    static constexpr int32_t KWidth = 352;
    static constexpr int32_t KHeight = 256;
    enum TColour { ERouteBlue, EBlack, EWhite, ELightGrey, EDarkRed, EDarkGrey, EColourCount };

    CJunctionView();
    ~CJunctionView() override;
    CJunctionView(const CJunctionView&) = delete;
    CJunctionView& operator=(const CJunctionView&) = delete;

    // 0, or -4 when the work canvas or the perspective cannot be made.
    int32_t Init(MMapRouteSource* aRoute, MMapInstructionSource* aInstructions, MMapShapeReader* aShapes,
                 CPalette* aPalette);
    // 0, -4 without a work canvas, -9000 when the route's lines cannot be
    // read. aInstruction -1 is the departure.
    int32_t Draw(const TRect& aTarget, CCanvas& aCanvas, int32_t aInstruction, int32_t aBackground, int32_t aSingle,
                 int32_t aPerspective);
    // Road width in pixels by class and scale.
    static int32_t RoadWidth(int32_t aClass, int32_t aScale);
    // The schematic picture of a type into the work canvas (the raster
    // context must be on it).
    void DrawSchematic(int32_t aType, int32_t aMirror);
    // The work canvas reduced into the target rectangle.
    void Reduce();
    // A schematic picture of a type rendered and reduced into aTarget
    // (what Draw does once it has chosen the type).
    int32_t DrawSchematicInto(const TRect& aTarget, CCanvas& aCanvas, int32_t aType, int32_t aMirror,
                              int32_t aBackground, int32_t aPerspective);

    // The nodes of the junction around aNode: depth-first (32 open nodes
    // at most) over short connectors and junction links, or for a
    // roundabout over its roundabout lines; stops above 99 nodes.
    static void CollectJunctionNodes(MMapShapeReader& aMap, int32_t aNode, int32_t aRoundabout,
                                     std::vector<int32_t>& aOut);
    // 1 when the line aFrom -> aTo is a link inside a junction: shorter
    // than 70 m, form of way below 3, and one of its ends has a short ramp
    // (form 4 or 6) to a node from which a short road leads to its other end.
    static int32_t IsJunctionLink(MMapShapeReader& aMap, int32_t aFrom, int32_t aTo);
    // The middle of the roundabout lines (form 3) between the given nodes;
    // false when there are none.
    static bool FindRoundaboutCentre(MMapShapeReader& aMap, const std::vector<int32_t>& aNodes, TPoint& aOut);
    // The instruction aIndex with up to three following close manoeuvres
    // it is shown with: aOut gets the last one's last node; the number of
    // instructions covered is returned.
    static int32_t GroupFollowing(const MMapInstructionSource& aInstructions, const MMapRouteSource& aRoute,
                                  int32_t aIndex, int32_t aSingle, TMapInstruction& aOut);

    const CCanvas* WorkCanvas() const { return iWork; }
    int32_t Colour(TColour aColour) const { return iColours[aColour]; }
    // How many times the picture was rendered (not only reduced).
    int32_t Renderings() const { return iRenderings; }
    // The schematic type of the last rendering, -1 for the real roads.
    int32_t LastSchematic() const { return iLastSchematic; }
    // What the last real-geometry rendering found: its scale, the lines
    // collected (the first 16 drawn), the junction's nodes, and the route
    // arrow's point counts (before the manoeuvre point, in all; 0 when no
    // arrow fitted).
    int32_t FittedScale() const { return iFittedScale; }
    const std::vector<TJunctionLine>& Lines() const { return iLines; }
    const std::vector<int32_t>& JunctionNodes() const { return iJunctionNodes; }
    int32_t ArrowPointsBefore() const { return iArrowCounts[0]; }
    int32_t ArrowPoints() const { return iArrowCounts[1]; }
    int32_t Covered() const { return iCovered; }

private:
    // A segment list: a style record is the marker, the pen word and the
    // first point; every further entry is the next point.
    struct TSegmentList {
        CSimpleArray<int16_t> iValues{256};
        int32_t iPenWord = -1;
        TPoint iLast;
    };
    void AddSegment(int32_t aList, const TPoint& aFrom, const TPoint& aTo, int32_t aWidth, int32_t aColour);
    void AddPolyline(int32_t aList, const TPoint* aPoints, int32_t aCount, int32_t aWidth, int32_t aColour);
    void FlushList(int32_t aList);
    void FlushArrow();
    void ArrowHead(const TPoint& aFrom, const TPoint& aTip, TPoint aOut[3]) const;
    int32_t RenderRoads(int32_t aInstruction);
    int32_t FitJunction(const TMapInstruction& aInstruction, int32_t aLastNode, int32_t aStartScale, int32_t aArrow);
    int32_t DrawRouteArrow(const TMapInstruction& aInstruction, int32_t aLastNode, int32_t aScale, int32_t aLower);
    int32_t CollectLines(const TMapInstruction& aInstruction);
    void DrawLines();
    int32_t ChooseSchematic(const TMapInstruction& aOne, int32_t& aMirror);
    bool InView(const TPoint& aPlane, int32_t aMarginX, int32_t aMarginY) const;
    TPoint PlaneOf(const TPoint& aWorld) const;
    bool BeginWork(int32_t aBackground, int32_t aRaised);
    int32_t Unit() const { return iPerspectiveMode ? 8 : 1; }

    TMapViewport iViewport;
    CPerspective iPerspective;
    CRasterContext* iRaster = nullptr;
    CCanvas* iTarget = nullptr;
    CCanvas* iWork = nullptr;
    CPalette* iPalette = nullptr;
    MMapInstructionSource* iInstructions = nullptr;
    MMapRouteSource* iRoute = nullptr;
    MMapShapeReader* iShapes = nullptr;
    int32_t iPerspectiveMode = 0;
    TMapInstruction iRendered;
    int32_t iRenderedIndex = -2;
    TRect iTargetRect;
    TRect iViewRect{0, 0, KWidth, KHeight};
    int32_t iColours[EColourCount] = {};
    int32_t iBackground = -1;
    TPoint iHead[3];
    int32_t iHasHead = 0;
    TSegmentList iLists[4];
    int32_t iRenderings = 0;
    int32_t iLastSchematic = -1;
    int32_t iFittedScale = 0;
    int32_t iLastNode = 0;
    int32_t iCovered = 1;
    std::vector<TJunctionLine> iLines;
    std::vector<int32_t> iJunctionNodes;
    std::vector<TPoint> iArrow;
    int32_t iArrowCounts[2] = {};
};
