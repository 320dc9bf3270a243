// Sprite blocks from pictures: plain 8-bit or 16-bit pixels, or the
// run-length codings with a box trimmed to what is drawn.
#pragma once
#include <cstdint>
#include <vector>

namespace spritegen {

struct TSpriteBlock {
    int32_t iFlags;               // the header's flags
    int32_t iWidth, iHeight;
    std::vector<uint8_t> iData;   // what follows the header
};

// aPixels: RGB565, the key 0xF800 where transparent. 8-bit sprites take each
// pixel's nearest palette index (the key becomes index 125).
TSpriteBlock PlainSprite(const std::vector<uint16_t>& aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth);
// Run-length coded, sides up to 255: transparent pixels become skips, the
// box holds what is drawn (a 1 x 1 transparent box when nothing is).
TSpriteBlock RunLengthSprite(const std::vector<uint16_t>& aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth);
// The whole block: header and data, as the packs store it.
std::vector<uint8_t> SpriteBytes(const TSpriteBlock& aBlock);

} // namespace spritegen
