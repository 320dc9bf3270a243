/*
 * Measures the wrapped text within the box, then lowers the top by half the spare height.
 */
#include "screens/info/InfoDrawing.h"

#include "graphics/canvas/Canvas.h"

namespace infodraw {

void DrawWrappedCentred(CCanvas& aCanvas, const char* aText, const TRect& aRect, const CSpriteFont* aFont) {
    TTextExtent extent;
    aCanvas.MeasureTextInBox(extent, aText, aRect.right - aRect.left, aRect.bottom - aRect.top, aFont);
    TRect at = aRect;
    const int32_t spare = (aRect.bottom - aRect.top) - extent.iHeight;
    // A 40-high text in a 100-high box starts 30 down; one that fills the box keeps its top.
    if (spare > 0) at.top += spare / 2;
    aCanvas.DrawText(extent, KTextWrap | KTextCentre, aText, at, aFont);
}

}  // namespace infodraw
