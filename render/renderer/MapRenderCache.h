// CMapRenderCache: the per-pass recording of the road network. The road
// phase does not paint roads straight onto the picture: it records them as
// screen polylines with their pens, sorted by level group (tunnels below
// ground, ground, bridges above) and by list (outlines, route, road groups),
// and replays everything once, in a fixed order, when the road phase ends.
// Level by level a bridge covers the roads beneath it; within a level all
// casings come before all fills, so crossing roads merge cleanly.
//
// A list is a chain of 1,024-value sub-blocks carved from 64 KB provider
// blocks; a polyline is stored as 16-bit values: a header (bits 0-13 the
// point count, bit 14 a first-pen value follows, bit 15 a second-pen value
// follows), the pen values (width << 8 | colour index) and the points as
// signed 16-bit screen coordinates. A polyline without pen values uses the
// pens of the polyline before it in the same list; a pen of width 0 is not
// drawn.
//
// Nothing survives from one pass to the next. Running out of memory resets
// the whole cache: the pass goes on and the lost roads are simply missing.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

class CRasterContext;
class MMapDrawSource;
class TMapViewport;
struct TLineRec;

// The pens a road line is stored with: its layer (4 to 11) and its outer
// (casing) and inner (fill) pens.
struct TLinePens {
    int32_t iLayer = 0;
    int32_t iOuterWidth = 0, iInnerWidth = 0;
    int32_t iOuterColour = 0, iInnerColour = 0;
};

// Who tells the ramp walk the pens of a line joining the ramp: false for a
// line that is not stored in a layer.
class MRoadLinePens {
public:
    virtual ~MRoadLinePens() = default;
    virtual bool RoadLinePens(const TLineRec& aLine, uint32_t aFlags, TLinePens& aOut) = 0;
};

// A point of the route and traffic polylines of a pass.
struct TRoutePoint {
    uint8_t iKind = 255;   // traffic class 1 to 5, or 255 for the route
    uint8_t iLevel = 1;    // bits 0-4: map level + 1; 0x40, 0x80: the writer's flags
    uint16_t iSection = 0; // the points of one polyline share it
    int32_t x = 0, y = 0;  // world
};

class CMapRenderCache : public CMemBlockProvider {
public:
    static constexpr int32_t KGroups = 18;          // level groups: 0 tunnels, 1 ground, 2.. bridges
    static constexpr int32_t KLists = 12;
    static constexpr int32_t KGroundGroup = 1;
    static constexpr int32_t KSubBlockValues = 1024;
    static constexpr int32_t KSubBlocksPerBlock = 32;
    static constexpr int32_t KMaxBlocks = 16;
    static constexpr int32_t KMaxSubBlocksPerList = 256;
    static constexpr int32_t KArrowCapacity = 256;
    static constexpr int32_t KArrowGrowth = 128;
    static constexpr int32_t KNoPen = -1;

    explicit CMapRenderCache(CMemBlockPool* aParent);
    ~CMapRenderCache() override;
    int32_t ReduceMemory(int32_t) override { return 0; }
    int32_t RelocateBlock(uint8_t*, uint8_t*) override { return 0; }

    // What a pass tells the cache at its start.
    struct TPassSetup {
        CRasterContext* iRaster = nullptr;
        TRect iClip;                     // screen pixels (or plane units), inclusive
        int32_t iPerspective = 0;
        int32_t iCachedLayers = 0;       // every pen is stored; nothing is drawn while storing
        int32_t iClassMode = 0;          // the raster context writes style indexes (8-bit class buffer)
        int32_t iEffectiveScale = 0;
        int32_t iOneWayArrows = 0;       // the view shows one-way arrows
        int32_t iRoutePenWidth = 0;
        int32_t iMotorwayPenWidth = 0;
        int32_t iClass12PenWidth = 0;
        int32_t iArrowColour = 0;        // the scheme's one-way-arrow colour
        int32_t iDefaultLineColour = 0;  // the scheme's default line colour
        // What a ramp reads past the end of its line (none: the ramp stops
        // there): the roads at the node, projected by the viewport, with the
        // pens the renderer gives them.
        MMapDrawSource* iMap = nullptr;
        const TMapViewport* iViewport = nullptr;
        MRoadLinePens* iLinePens = nullptr;
    };
    // At most this many lines deep a ramp goes on past its own line.
    static constexpr int32_t KRampDepth = 3;
    // Resets, frees the deferred arrows and the colour-map table, takes the
    // pass's values and sets the transition lengths.
    void BeginPass(const TPassSetup& aSetup);
    void Reset();

    // ---- storing
    // Pens are width and colour index; KNoPen leaves a pen unset.
    void SetPens(int32_t aFirstWidth, int32_t aFirstColour, int32_t aSecondWidth, int32_t aSecondColour);
    // One segment into list aList of group aGroup (see the class comment);
    // aRunStart marks the first segment of a run.
    void AddSegment(int32_t aList, int32_t aGroup, const TPoint& aFrom, const TPoint& aTo, int32_t aRunStart);
    // A point array (backwards when aDirection < 0), segment by segment, cut
    // to the clip rectangle; aRunCounter carries the run across calls.
    void AddPolylineToList(const TPoint* aPoints, int32_t aCount, int32_t aList, int32_t aGroup, int32_t& aRunCounter,
                           int32_t aDirection = 1);

    // The outline of one road into list 0 of aGroup, wider than the road by
    // the outline margin: the first pen's width, or the second's + 2 without
    // a first pen; a road on the route (aOnRoute) is at least as wide as the
    // route pen. Drawn in the default line colour; the road's pens are kept.
    void AddOutline(const TPoint* aPoints, int32_t aCount, int32_t aGroup, int32_t aOnRoute);

    // The map nodes at the start and the end of the line stored next (-1:
    // unknown; the ramps then stop at the line's ends).
    void SetLineEnds(int32_t aStartNode, int32_t aEndNode) {
        iStartNode = aStartNode;
        iEndNode = aEndNode;
    }
    // The line from node aFrom to node aTo, projected, from aFrom on: the
    // point count (0 when the nodes are not joined or cannot be read). The
    // points are valid until the next read at the same depth of the walk.
    struct TShapeWalk {
        int32_t iFromNode = -1, iToNode = -1;
        int32_t iInnerCount = 0;  // points between the two ends
        const TPoint* iPoints = nullptr;
    };
    int32_t ReadShapeForward(TShapeWalk& aWalk, int32_t aDepth, int32_t aFrom, int32_t aTo);

    // A projected line (start, aCount inner points, end) with two pens
    // (outer = casing, inner = fill) into layer 4 to 11; nothing when both
    // widths are 0. With level bytes (aCount + 2 of them, the first for the
    // start) the line is split into runs of one level, each stored in the
    // level's group, with a ramp beside every change of level: the part of
    // the road nearer the ground next to the change, as long as the
    // transition length, is drawn on the other level as well, on past the
    // line's end into the roads joining it (KRampDepth lines deep; see the
    // .cpp). Closed roads (layer 11) may be turned round so that
    // consecutive ones join.
    void AddLineToLayer(int32_t aLayer, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner, int32_t aCount,
                        const int8_t* aLevels, int32_t aOuterWidth, int32_t aInnerWidth, int32_t aOuterColour,
                        int32_t aInnerColour);

    // ---- replay
    // Everything, in the fixed order; then Reset.
    void FlushLayers();
    // The second pens of lists 11 down to 4, level group by level group
    // from the lowest; the lists are kept with aRetain.
    void FlushGround(int32_t aRetain);

    // ---- deferred one-way arrows (triangles of three points)
    bool HasArrowBuffer() const { return iArrows != nullptr; }
    // false when the buffer is missing or cannot grow (the caller draws the
    // arrow at once then).
    bool DeferArrow(const TPoint aTriangle[3]);
    // Fills every stored arrow, frees the buffer; the number drawn.
    int32_t DrawDeferredArrows();
    void DropDeferredArrows();

    // ---- inspection (tests, the renderer)
    int32_t Error() const { return iError; }
    // Stores of this pass that ran out of memory (each reset the cache).
    int32_t Failures() const { return iFailures; }
    // Values stored in a list (0 for an empty or lost list).
    int32_t ListValues(int32_t aGroup, int32_t aList) const;
    int32_t StoredValues() const;
    // The stored values of a list in order.
    int32_t ReadList(int32_t aGroup, int32_t aList, uint16_t* aOut, int32_t aCapacity) const;
    int32_t LowestGroup() const { return iLowestGroup; }
    int32_t HighestGroup() const { return iHighestGroup; }
    int32_t ProviderBlocks() const { return iBlockCount; }
    // The most sub-blocks held in a pass (512; lower only to make a pass
    // run out of memory on purpose).
    void SetSubBlockLimit(int32_t aLimit) {
        iSubBlockLimit = aLimit < 0 ? 0 : aLimit > KMaxBlocks * KSubBlocksPerBlock ? KMaxBlocks * KSubBlocksPerBlock : aLimit;
    }
    int32_t DeferredArrowCount() const { return iArrowCount; }
    const TPassSetup& Setup() const { return iSetup; }

    // Transition lengths of the level ramps and the outline margin (pixels).
    int32_t iTransitionStart = 0, iTransitionHalf = 0, iTransitionEnd = 0, iTransitionTotal = 0;
    int32_t iOutlineMargin = 0;
    // The route and traffic polylines of the pass (drawn after the roads).
    CSimpleArray<TRoutePoint> iRoutePoints;

    // ---- route and traffic polylines by level (RoutePolylines.cpp)
    // Points [aFirst, aFirst + aCount) of iRoutePoints into the level groups,
    // projected through aViewport: the route (aRoute set) into list 2 with
    // the route pen in aColour (and its direction marks first), traffic lines
    // into list 1 with a casing in aCasing and a fill in aColour. A change of level
    // takes effect over the transition lengths, so that the line climbs onto
    // a bridge and sinks into a tunnel with the roads.
    void StorePolylineByLevel(const TMapViewport& aViewport, int32_t aRoute, int32_t aFirst, int32_t aCount,
                              int32_t aColour, int32_t aCasing);
    // Direction marks of the route: 0 none, 1 dots, 2 arrows (pairs of
    // points), drawn after the layers in aColour at aWidth.
    void SetMarkerMode(int32_t aMode, int32_t aColour, int32_t aWidth);
    int32_t MarkerCount() const { return iMarkers.Count(); }
    // In the class buffer a traffic line's chevrons recolour only its white
    // fill (style 19, 83 in tunnels) to aStyle: the colour map for that is
    // set on the raster. False when the cache has no colour-map table.
    bool LoadFillColourMap(int32_t aStyle);
    // Draws the stored marks and empties the list.
    void DrawMarkers();

private:
    struct TList {
        int16_t iFirst = -1, iLast = -1;  // sub-block numbers
        int32_t iCount = 0;               // values stored
        int32_t iSubBlocks = 0;
        int64_t iKey = -1;                // pens of the last polyline begun
        int32_t iHeader = -1;             // the open polyline's header: offset in sub-block iHeaderSub
        int32_t iHeaderSub = -1;
        TPoint iLastPoint;
    };
    enum TPass { ECasing, EFill };

    TList& List(int32_t aGroup, int32_t aList) { return iLists[aGroup][aList]; }
    int64_t Key() const { return (int64_t(uint32_t(iFirstPen)) << 32) | uint32_t(iSecondPen); }
    bool Append(TList& aList, uint16_t aValue);
    uint16_t* ValueAt(const TList& aList, int32_t aPosition) const;
    int32_t NewSubBlock();
    void ReplayList(int32_t aGroup, int32_t aList, TPass aPass, bool aRetain, int32_t aSubPassMask = 0,
                    bool aSetColour = true, int32_t aStyleForFirst = -1, int32_t aStyleForSecond = -1,
                    int32_t aColourFilter = -1);
    void DrawSegment(const TPoint& aFrom, const TPoint& aTo);
    void StoreMarkers(const TMapViewport& aViewport, int32_t aFirst, int32_t aCount);
    void StoreRunRange(const TPoint* aPoints, int32_t aCount, const uint8_t* aThin, int32_t aLevel, int32_t aRoute);
    void LoadColourMap(const uint8_t* aMap);
    void BuildColourMaps();
    void FreeArrows();
    bool GrowWork(int32_t aCount);
    // The part of a point run of aLength point units from its first point;
    // aLeft gets what is left of the length at the run's end.
    int32_t WalkRun(const TPoint* aPoints, int32_t aCount, int32_t aStep, int32_t aLength, TPoint* aOut,
                    int32_t* aLeft = nullptr);
    // Ramps: one piece of a ramp with its pens, collected in the transition
    // lists until the ramp is complete.
    struct TTransition {
        TLinePens iPens;
        int32_t iFirst = 0, iCount = 0;  // in iTransitionPoints
    };
    void AddTransition(const TLinePens& aPens, const TPoint* aPoints, int32_t aCount);
    // On from aNode (reached from aPrevious) into the roads joining it.
    void WalkIntoJoiningLines(int32_t aNode, int32_t aPrevious, int32_t aLength, int32_t aDepth);
    // The collected pieces into both level groups, each with its pens; the
    // line's own pens are set again afterwards.
    void FlushTransitions(int32_t aNearGroup, int32_t aFarGroup);
    bool GrowShape(int32_t aDepth, int32_t aCount);

    TPassSetup iSetup;
    TList iLists[KGroups][KLists];
    uint8_t iUsedGroups[KGroups] = {};
    int32_t iLowestGroup = KGroups, iHighestGroup = -1;
    int32_t iFirstPen = KNoPen, iSecondPen = KNoPen;
    uint8_t* iBlocks[KMaxBlocks] = {};
    int32_t iBlockCount = 0;
    int32_t iSubBlockLimit = KMaxBlocks * KSubBlocksPerBlock;
    uint16_t* iSub[KMaxBlocks * KSubBlocksPerBlock] = {};
    int16_t iNext[KMaxBlocks * KSubBlocksPerBlock] = {};
    int32_t iSubUsed = 0;
    int32_t iError = 0;
    int32_t iFailures = 0;
    // the line being stored: its points and levels
    TPoint* iWorkPoints = nullptr;
    int8_t* iWorkLevels = nullptr;
    int32_t iWorkCapacity = 0;
    TPoint iPreviousClosedEnd;
    int32_t iStartNode = -1, iEndNode = -1;
    // ramps: the pieces of the ramp being walked (kept when a store that
    // runs out of memory resets the cache under them), and a shape buffer
    // per depth of the walk
    CSimpleArray<TTransition> iTransitions;
    CSimpleArray<TPoint> iTransitionPoints{64};
    TPoint* iShape[KRampDepth] = {};
    int32_t iShapeCapacity[KRampDepth] = {};
    // deferred arrows
    TPoint* iArrows = nullptr;
    int32_t iArrowCount = 0, iArrowCapacity = 0;
    bool iArrowGrowthFailed = false;
    // colour maps of the 8-bit class mode
    uint8_t* iColourMapTable = nullptr;
    uint8_t iMapR[256] = {}, iMapU[256] = {}, iMapT[256] = {}, iMapS1[256] = {}, iMapS2[256] = {};
    // route marks
    CSimpleArray<TPoint> iMarkers{64};
    int32_t iMarkerMode = 0, iMarkerColour = 0, iMarkerWidth = 1;
    int32_t iRouteColour = 0;
};
