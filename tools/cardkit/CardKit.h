// What the picture cards of the data tools share (testcard, themecard):
// labels in a 3 x 5 pixel font of their own, so that a card shows the canvas
// and not text drawing, and the folder a card is written into. The PNG files
// are written by tools/pngwriter.
#pragma once
#include <cstdint>
#include <string>

class CCanvas;

namespace cardkit {

// Upper-case letters, digits, "-", "." and " "; 4 pixels a character.
void DrawLabel(CCanvas& aCanvas, int32_t aX, int32_t aY, const char* aText, int32_t aIndex);
// The folder, made when it is missing (its parent must exist).
bool EnsureFolder(const std::string& aPath);

} // namespace cardkit
