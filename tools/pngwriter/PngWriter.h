// Writes RGB565 pixels as an 8-bit RGB PNG for a person to look at (the
// canvas cards of the tools), and reads such a picture back (golden images
// of the tests). The channels are expanded as the BMP writer expands them
// (bits kept, not rounded up).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// aWidth x aHeight pixels from aPixels, rows aStride pixels apart, each
// pixel drawn aScale x aScale times. False when the file cannot be written.
bool WriteRgb565Png(const std::string& aPath, const uint16_t* aPixels, int32_t aStride, int32_t aWidth,
                    int32_t aHeight, int32_t aScale);
// Any PNG as RGB565 pixels, rows without gaps: false when it cannot be read.
bool ReadRgb565Png(const std::string& aPath, std::vector<uint16_t>& aPixels, int32_t& aWidth, int32_t& aHeight);
