// CRoadAheadPolylines: a small tree of the road lines ahead of the vehicle,
// each kept as a polyline with its bounding rectangle and its distance from
// the tree's root (the line the vehicle is on), grown along the plausible
// continuations of the road (and along the route) up to a horizon. The
// point-of-interest warner and the camera checks ask it whether a point lies
// on the road ahead, how far along, and on which side.
//
// The tree survives between builds while the route stays the same and the
// vehicle's line is found in it with no branch before it; the root moves on
// with the vehicle (the polylines behind are dropped).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CRouteBase;
class MRoadMatcher;

// Polyline flags.
constexpr uint8_t KPolylineToGrow = 0x01;     // its continuations are still to be read
constexpr uint8_t KPolylineBranched = 0x02;   // after one junction with several plausible ways
constexpr uint8_t KPolylineBranched2 = 0x04;  // after a second one (the heuristics stop)
constexpr uint8_t KPolylineOnRoute = 0x08;    // it is the route's next line

struct TRoadPolyline {
    uint32_t iFromNode = 0;  // node where the line is entered
    uint32_t iToNode = 0;    // node where it is left
    TRect iBounds;
    int32_t iDistance = 0;    // metres from the tree's root to its first point
    int16_t iFirstPoint = 0;  // index of its first point in the points array
    uint8_t iPointCount = 0;  // number of its points minus 2
    uint8_t iFlags = 0;
    int32_t Points() const { return int32_t(iPointCount) + 2; }
};

struct TNearestPolylinePoint {
    int32_t iPolyline = -1;
    int32_t iSegment = -1;
    int64_t iSquaredDistance = 0;
};

// The kinds of point the callers ask about (the far-side and parallel-road
// rules let some kinds stand beside the road).
enum TRoadAheadKind : uint32_t {
    ERoadAheadAny = 1,
    ERoadAheadCamera = 2,
    ERoadAheadSide6 = 6,
    ERoadAheadSide9 = 9,
    ERoadAheadSide10 = 10,
    ERoadAheadSide11 = 11,
};

class CRoadAheadPolylines {
public:
    CRoadAheadPolylines() = default;
    CRoadAheadPolylines(const CRoadAheadPolylines&) = delete;
    CRoadAheadPolylines& operator=(const CRoadAheadPolylines&) = delete;

    // 0, or -4.
    int32_t Init(MRoadMatcher* aMap);
    void SetMap(MRoadMatcher* aMap) { iMap = aMap; }
    // Drops the tree.
    void Clear();
    // 0; KErrNotReady without a map; -9000 when the map cannot supply a line.
    int32_t Build(const TLineRec& aLine, const TPoint& aPosition, CRouteBase* aRoute, int32_t aRouteIndex,
                  int32_t aHorizon);
    // 1 when the vehicle's line is in the tree with no branch before it.
    int32_t Reposition(const TLineRec& aLine, const TPoint& aPosition, CRouteBase* aRoute);
    // The distance along the tree of the point nearest aPoint (within
    // aRadius metres), -1 when none or when it lies behind the vehicle.
    int32_t NearestPoint(const TPoint& aPoint, int32_t aRadius, int32_t aOnlyRoute, TNearestPolylinePoint* aOut);
    int32_t DistanceAlong(const TPoint& aPoint, int32_t aRadius, int32_t aOnlyRoute) {
        return NearestPoint(aPoint, aRadius, aOnlyRoute, nullptr);
    }
    // The lateral distance of a point beside the road ahead (doubled on the
    // far side), with its distance along the tree; -1 when it does not
    // count as on the road ahead for a point of aKind.
    int32_t DistanceAheadOnRoad(const TPoint& aPoint, int32_t* aOutDistance, int32_t aRadius, int32_t aOnlyRoute,
                                uint32_t aKind);
    // The point aBack metres back along the tree from the one nearest
    // aPoint: the along distance between them, or -1.
    int32_t PointAhead(TPoint* aOut, const TPoint& aPoint, int32_t aBack, int32_t aRadius, int32_t aOnlyRoute);
    // Metres from the nearest segment's start of polyline aIndex to the
    // projection of aPoint; the vehicle's position along the tree moves there.
    int32_t ProjectOn(int32_t aIndex, const TPoint& aPoint);

    int32_t Count() const { return iPolylines.Count(); }
    const TRoadPolyline& Polyline(int32_t aIndex) const { return iPolylines[aIndex]; }
    const TPoint& Point(int32_t aIndex) const { return iPoints[aIndex]; }
    int32_t Horizon() const { return iHorizon; }
    int32_t Position() const { return iPosition; }
    int32_t RouteGeneration() const { return iRouteGeneration; }
    // The index of the polyline of the line aFrom -> aTo, -1 none.
    int32_t Find(uint32_t aFrom, uint32_t aTo) const;

private:
    int32_t AddPolyline(const TNodeRec& aFrom, const TNodeRec& aTo, int32_t aDistance, uint8_t aFlags);
    void DropFirst(int32_t aCount);
    int32_t LengthOf(int32_t aIndex) const;
    int32_t Contains(uint32_t aA, uint32_t aB) const;
    TPoint Projection(int32_t aPolyline, int32_t aSegment, const TPoint& aPoint) const;
    int32_t AlongTo(int32_t aPolyline, int32_t aSegment, const TPoint& aProjection) const;
    // The parallel-road test: 1 when the point belongs to a road nearer than
    // the tree's (a road of class 0 without two-way traffic only, with
    // aMotorwayRule), with that road in aOut.
    int32_t NearerRoad(const TPoint& aPoint, int32_t aRadius, const TLineRec& aOwn, int64_t aTreeSquared,
                       const TPoint& aTreeProjection, int32_t aLateral, int32_t aMotorwayRule, TLineRec& aOut);

    MRoadMatcher* iMap = nullptr;
    std::vector<TLineRec> iLineBuffer;
    std::vector<TPoint> iShape;
    CSimpleArray<TRoadPolyline> iPolylines{32};
    CSimpleArray<TPoint> iPoints{1024};
    int32_t iHorizon = 0;
    int32_t iPosition = 0;
    int32_t iRouteGeneration = -1;
    int32_t iSavedHorizon = 0;
    int32_t iSavedPosition = 0;
};
