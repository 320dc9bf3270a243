// What the picture cards of the data tools share (testcard, themecard):
// labels in a 3 x 5 pixel font of their own, so that a card shows the canvas
// and not text drawing, and RGB565 surfaces written as PNG files.
#pragma once
#include <cstdint>
#include <string>

class CCanvas;

namespace cardkit {

// Upper-case letters, digits, "-", "." and " "; 4 pixels a character.
void DrawLabel(CCanvas& aCanvas, int32_t aX, int32_t aY, const char* aText, int32_t aIndex);
// Writes the RGB565 surface as an 8-bit RGB PNG, each pixel aScale times.
bool WritePng(const std::string& aPath, const uint16_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aScale);
// The folder, made when it is missing (its parent must exist).
bool EnsureFolder(const std::string& aPath);

} // namespace cardkit
