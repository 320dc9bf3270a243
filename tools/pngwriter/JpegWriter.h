// Writes an RGB picture as a baseline JPEG: the test pictures of the tools
// (the image kinds a card or a page loads).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// aWidth x aHeight pixels, aPixel(x, y) giving each as 0xRRGGBB, at quality
// aQuality (1 to 100). False when the file cannot be written.
bool WriteRgbJpeg(const std::string& aPath, int32_t aWidth, int32_t aHeight,
                  const std::function<uint32_t(int32_t, int32_t)>& aPixel, int32_t aQuality = 90);
