// Two text boxes on the screen that overlap are pushed apart.
#pragma once
#include "foundation/geometry/Geometry.h"

// Moves aA and aB apart along the axis where they overlap less (across is
// preferred by 3 pixels), half each, keeping 2 pixels from the edges of
// aScreen; a box held by an edge pushes the other further.
void SeparateBoxes(TRect& aA, TRect& aB, const TRect& aScreen);
