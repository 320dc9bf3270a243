// Test pictures for pages and picture folders: a JPEG, GIF or BMP file (by
// the name's ending) of a size, in one colour or, without one, in bands of
// colour across and shades down, so that a scaled or cropped drawing of it
// shows which part is where.
#pragma once
#include <cstdint>
#include <string>

namespace htmlcheck {

// aColour 0xRRGGBB, or -1 for the bands; false with a message on failure.
bool WriteTestPicture(const std::string& aPath, int32_t aWidth, int32_t aHeight, int32_t aColour, std::string& aError);

}  // namespace htmlcheck
