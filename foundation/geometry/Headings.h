// Headings and angle arithmetic on map coordinates, in whole degrees
// clockwise from north (0 .. 359). KNoHeading means that no direction could
// be formed. MapBearing is the system's definition of bearing: its integer
// steps are exact.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

constexpr int32_t KNoHeading = 32767;

// 0 .. 359 from one map point to another; 0 when they coincide.
int32_t MapBearing(const TPoint& aFrom, const TPoint& aTo);
// 0 .. 359 of a vector (dx east, dy north); KNoHeading for (0, 0).
int32_t BearingFromDelta(int32_t aDx, int32_t aDy);
int32_t SignedAngleDifference(int32_t aA, int32_t aB);  // a - b in -179 .. 180
int32_t AngleDifference(int32_t aA, int32_t aB);        // |a - b| in 0 .. 180
int32_t MeanAngle(int32_t aA, int32_t aB);              // half-way along the shorter arc

// Heading of the polyline around point aIndex: segment aIndex when it is at
// least aMinLength metres long, else a chord over aMinLength metres centred
// on it. aLengths (may be null) holds the segment lengths in metres.
int32_t PolylineHeadingAt(int32_t aIndex, const int32_t* aLengths, const TPoint* aPoints, int32_t aCount,
                          int32_t aMinLength);
// Headings at both ends of a polyline, skipping end points closer than 6 m.
void PolylineEndBearings(const TPoint* aPoints, int32_t aCount, int16_t& aStartHeading, int16_t& aEndHeading);
