// Boxes at the screen's edge that point toward important places lying off
// the visible map in the map-browse screen, each showing the distance to it.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// The distance text of a callout for aMetres, in kilometres or, with
// aImperial, in miles: one decimal below 10, whole numbers above; at least
// 0.1. False (and an empty text) above 999 units: the callout is not shown.
// aText holds at least 16 bytes.
bool FormatDistance(char* aText, int32_t aMetres, bool aImperial);

// The pointer of a callout whose anchor is aAnchor, aiming along the screen
// direction (aDx, aDy) toward its place: tip, one barb, the notch, the other
// barb and the tip again. False for a zero direction.
bool CalloutPointer(const TPoint& aAnchor, double aDx, double aDy, TPoint (&aPolygon)[5]);
