// Containment and crossing tests of points, segments, rectangles and
// polygons on integer coordinates, and the identity of a map edition.
// A segment is two consecutive TPoint values; an octagon is eight points
// forming a closed ring.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// 1 when aPoint lies inside or on the polygon (aCount points, closed ring).
int32_t PointInPolygon(const TPoint* aPoints, int32_t aCount, const TPoint& aPoint);
// 1 when the segment a-b touches the rectangle.
int32_t SegmentCrossesRect(const TPoint& aA, const TPoint& aB, const TRect& aRect);
// 1 when the segments touch or cross.
int32_t SegmentsIntersect(const TPoint* aFirst, const TPoint* aSecond);
// 1 when the segment crosses an edge of the eight-point ring.
int32_t SegmentCrossesOctagon(const TPoint* aSegment, const TPoint* aOctagon);
// 1 when an edge of the rectangle crosses an edge of the eight-point ring
// (one wholly inside the other does not count).
int32_t OctagonTouchesRect(const TPoint* aOctagon, const TRect& aRect);
TRect& BoundsOf8(TRect& aOut, const TPoint* aOctagon);  // inclusive

// Six words that identify one map edition.
struct TMapIdentity {
    uint32_t iWords[6] = {};
    bool operator==(const TMapIdentity& aOther) const;
    bool operator!=(const TMapIdentity& aOther) const { return !(*this == aOther); }
};
