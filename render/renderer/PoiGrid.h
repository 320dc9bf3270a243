// The density grid that spreads the drawn points of interest over the view.
#pragma once
#include <cstdint>

// Columns and rows of the grid for a screen of aWidth x aHeight showing at
// most aLimit points: cells shaped like the screen, 4 x 4 refined until
// there are about as many as points, each then split 4 x 4 (at most 48).
void PoiGridSize(int32_t aWidth, int32_t aHeight, int32_t aLimit, int32_t& aColumns, int32_t& aRows);
