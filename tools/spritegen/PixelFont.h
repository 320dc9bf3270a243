// A 5 x 7 pixel font of digits, capital letters and a few signs, drawn with
// the canvas: labels on the generated pictures and on the contact sheet
// (the system's own fonts come from packs and are not at hand here).
#pragma once
#include <cstdint>
#include <string>

class CCanvas;

namespace spritegen {

constexpr int32_t KPixelFontWidth = 5;
constexpr int32_t KPixelFontHeight = 7;

// Width in pixels of a text at a scale (one column of space between letters).
int32_t PixelTextWidth(const std::string& aText, int32_t aScale);
// Draws the text with its top-left at (aX, aY); lower-case letters are drawn
// as capitals and unknown characters as a small box.
void DrawPixelText(CCanvas& aCanvas, int32_t aX, int32_t aY, const std::string& aText, uint32_t aRgb,
                   int32_t aScale);

} // namespace spritegen
