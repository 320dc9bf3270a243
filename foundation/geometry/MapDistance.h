// Distances on map coordinates: the system's definition of distance.
//
// Map points are TPoint in 1/100,000 degree (x = longitude, y = latitude); a
// unit of latitude counts as 10/9 metre. The integer formulas are exact:
// distances computed here are compared with thresholds and stored route
// lengths elsewhere. Rectangles here are inclusive on all four edges.
// Latitudes beyond about +-83.9 degrees are outside the functions' range.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// A point of this value separates independent parts of one polyline array
// (DistanceToPolyline).
constexpr TPoint KPolylineSeparator(2147483647, 2147483647);

// Metres between two map points.
int32_t MapDistance(int32_t aX1, int32_t aY1, int32_t aX2, int32_t aY2);
inline int32_t MapDistance(const TPoint& aA, const TPoint& aB) { return MapDistance(aA.x, aA.y, aB.x, aB.y); }
// The same metres without rounding (the cosine of the mean latitude in
// floating point): for distances summed over many short pieces, where
// MapDistance's whole metres a piece would fall short by half a metre each.
double MapDistanceF(const TPoint& aA, const TPoint& aB);
// sqrt(dx^2 + dy^2) without latitude correction (projected or screen points).
int32_t PlainDistance(const TPoint& aA, const TPoint& aB);
int32_t DistanceToRect(const TPoint& aPoint, const TRect& aRect);
int32_t RectDistance(const TRect& aA, const TRect& aB);
// Smallest RectDistance(box, aRect) over a route's boxes (one per 16 nodes);
// 2147483647 when no box is examined.
int32_t MinBoxDistance(int32_t aFirstNode, int32_t aBoxCount, int32_t aLastNode, const TRect& aRect,
                       const TRect* aBoxes);

// Squared distance (map units^2, x scaled by aCosFactor / 4096 unless 0)
// from aPoint to the segment aSegment[0]-aSegment[1].
int64_t DistanceToSegment(const TPoint* aSegment, const TPoint& aPoint, int32_t aCosFactor);
double DistanceToSegmentF(const TPoint& aPoint, const TPoint* aSegment, double aXScale);
// Metres from aPoint to the nearest segment; *aSegmentIndex (may be null) gets
// the first point of that segment. 2147483647 and -1 when there is none.
int32_t DistanceToPolyline(const TPoint* aPoints, int32_t aCount, const TPoint& aPoint, int32_t* aSegmentIndex);
// The point of the polyline nearest to aPoint ((0, 0) with fewer than two points).
TPoint& NearestPointOnPolyline(const TPoint* aPoints, TPoint& aOut, int32_t aCount, const TPoint& aPoint,
                               int32_t* aSegmentIndex);
// As above, returning the distance (2147483647 when aCount < 2) and, when
// asked, the distances along the polyline before and after the nearest point.
int32_t NearestPointOnPolylineWithOffsets(const TPoint& aPoint, const TPoint* aPoints, int32_t aCount, TPoint* aOut,
                                          int32_t* aSegmentIndex, int32_t* aBefore, int32_t* aAfter);
TPoint& PointToSegment(TPoint& aOut, const TPoint* aSegment, const TPoint& aPoint);

int32_t MetresToLongitude(int32_t aMetres, int32_t aLatitude);
int32_t LongitudeToMetres(int32_t aUnits, int32_t aLatitude);

// The point aDistance metres along the polyline, moved 10 m to the left
// (aSide > 0) or right (aSide == 0) of the direction of travel; aSide < 0
// leaves it on the line. Returns the segment index; the segment's ends are
// written when the pointers are given.
int32_t PointAlongPolyline(TPoint& aOut, const TPoint* aPoints, int32_t aCount, int32_t aDistance, int32_t aSide,
                           TPoint* aSegmentStart, TPoint* aSegmentEnd);
// Moves aPoint 10 m to the left (aSide > 0) or right (aSide == 0) of the
// direction aStart -> aEnd.
void OffsetBesideSegment(TPoint& aPoint, const TPoint& aStart, const TPoint& aEnd, int32_t aSide);
// Box of +- aRadius metres around aCentre (latitudes kept within +-8999999).
TRect& BoundingBoxAround(TRect& aOut, const TPoint& aCentre, int32_t aRadius);
// Box of the circular sector of half angle aHalfAngle degrees around heading
// aHeading (degrees clockwise from north) and radius aRadius metres.
TRect& SectorBounds(int32_t aHalfAngle, TRect& aOut, const TPoint& aCentre, int32_t aHeading, int32_t aRadius);
