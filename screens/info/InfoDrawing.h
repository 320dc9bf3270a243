// Drawing shared by the information screens.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CCanvas;
class CSpriteFont;

namespace infodraw {

// Draws a word-wrapped text centred across and down a rectangle (the
// canvas centres only single lines down).
void DrawWrappedCentred(CCanvas& aCanvas, const char* aText, const TRect& aRect, const CSpriteFont* aFont);

}  // namespace infodraw
