// Frames of the screen (RGB565) as one animated PNG that browsers play: an
// 8-bit palette of the frames' commonest colours (the others drawn in the
// nearest of them), every frame after the first only as the rectangle that
// changed, its unchanged pixels transparent over the frame before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TAnimationFrame {
    std::vector<uint16_t> iPixels;  // width x height, rows without gaps
    int32_t iDelayMs = 1000;        // how long it stays
};

// False when the frames are empty, differ in size or the file cannot be written.
bool WriteAnimatedPng(const std::string& aPath, const std::vector<TAnimationFrame>& aFrames, int32_t aWidth,
                      int32_t aHeight);
