// Boxes at the screen's edge that point toward important places lying off
// the visible map in the map-browse screen, each showing the distance to it.
#pragma once
#include <cstdint>

// The distance text of a callout for aMetres, in kilometres or, with
// aImperial, in miles: one decimal below 10, whole numbers above; at least
// 0.1. False (and an empty text) above 999 units: the callout is not shown.
// aText holds at least 16 bytes.
bool FormatDistance(char* aText, int32_t aMetres, bool aImperial);
