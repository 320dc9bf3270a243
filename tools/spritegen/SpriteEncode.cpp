/*
 * Codes pictures of RGB565 pixels as sprite blocks, then joins each block with its header.
 * PlainSprite and RunLengthSprite both take their flags from HeaderFlags and fill a TSpriteBlock;
 * SpriteBytes later reads those flags to choose the header's form, so flags, size and data belong
 * together. Transparent pixels are kept apart all the way, as the key index, the raw key or a
 * skip.
 */
#include "tools/spritegen/SpriteEncode.h"

#include <algorithm>
#include <stdexcept>

#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"

namespace spritegen {

namespace {

// Init writes the header into a scratch buffer and byte 1 is read back, so the flags for size and
// depth follow the canvas's own rules.
int32_t HeaderFlags(int32_t aWidth, int32_t aHeight, int32_t aDepth) {
    uint8_t header[16] = {};
    CSprite::FromBytes(header)->Init(TPoint(aWidth, aHeight), 1, aDepth);
    return header[1];
}

// The key is tested first because 0xF800 is also plain red, which the palette search would treat
// as an ordinary colour.
uint8_t IndexOf(uint16_t aPixel) {
    return uint8_t(aPixel == KKey565 ? KIndexKey : NearestIndexOf565(aPixel));
}

void Put16(std::vector<uint8_t>& aOut, uint16_t aValue) {
    aOut.push_back(uint8_t(aValue));
    aOut.push_back(uint8_t(aValue >> 8));
}

} // namespace

TSpriteBlock PlainSprite(const std::vector<uint16_t>& aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth) {
    TSpriteBlock block{HeaderFlags(aWidth, aHeight, aDepth), aWidth, aHeight, {}};
    for (uint16_t pixel : aPixels) {
        if (aDepth == 16) {
            Put16(block.iData, pixel);
        } else {
            block.iData.push_back(IndexOf(pixel));
        }
    }
    return block;
}

TSpriteBlock RunLengthSprite(const std::vector<uint16_t>& aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth) {
    if (aWidth > 255 || aHeight > 255) throw std::runtime_error("a run-length sprite has sides up to 255");
    auto at = [&](int32_t aX, int32_t aY) { return aPixels[size_t(aY) * size_t(aWidth) + size_t(aX)]; };
    // The box starts inside out, so the first drawn pixel sets all four sides; right stays -1 when
    // nothing is drawn.
    int32_t left = aWidth, right = -1, top = aHeight, bottom = -1;
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            if (at(x, y) == KKey565) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const bool empty = right < 0;
    const int32_t boxX = empty ? 0 : left, boxY = empty ? 0 : top;
    const int32_t boxW = empty ? 1 : right - left + 1, boxH = empty ? 1 : bottom - top + 1;
    auto drawn = [&](int32_t aX, int32_t aY) { return !empty && at(boxX + aX, boxY + aY) != KKey565; };

    TSpriteBlock block{HeaderFlags(aWidth, aHeight, aDepth) | KSpriteRunLength, aWidth, aHeight, {}};
    std::vector<uint8_t>& out = block.iData;
    out = {uint8_t(boxW), uint8_t(boxH), uint8_t(boxX), uint8_t(boxY)};
    // Each row alternates a count with its indexes and a skip. With 3 pixels drawn, 2 clear and 5
    // drawn the bytes are 3, the indexes, 0x82, 5, the indexes, 0.
    if (aDepth == 8) {
        for (int32_t y = 0; y < boxH; ++y) {
            int32_t x = 0;
            for (;;) {
                int32_t n = 0;
                while (x + n < boxW && n < 255 && drawn(x + n, y)) ++n;
                out.push_back(uint8_t(n));
                for (int32_t k = 0; k < n; ++k) out.push_back(IndexOf(at(boxX + x + k, boxY + y)));
                x += n;
                int32_t skip = 0;
                while (x + skip < boxW && !drawn(x + skip, y)) ++skip;
                // A closing skip above 127 is split: 200 gives 0xFF, an empty run, then 73.
                if (x + skip >= boxW && skip <= 127) {
                    out.push_back(uint8_t(skip));  // the row ends here
                    break;
                }
                const int32_t step = std::min(skip, 127);
                out.push_back(uint8_t(0x80 | step));
                x += step;
            }
        }
        return block;
    }
    // Here the box is one stream, so runs may cross row ends; six bits hold the count, hence the
    // limit of 63.
    const int32_t count = boxW * boxH;
    auto pixel = [&](int32_t i) { return at(boxX + i % boxW, boxY + i / boxW); };
    auto isDrawn = [&](int32_t i) { return drawn(i % boxW, i / boxW); };
    for (int32_t i = 0; i < count;) {
        int32_t n = 1;
        if (!isDrawn(i)) {
            while (i + n < count && n < 63 && !isDrawn(i + n)) ++n;
            out.push_back(uint8_t(0x40 | n));
        } else {
            while (i + n < count && n < 63 && isDrawn(i + n) && pixel(i + n) == pixel(i)) ++n;
            if (n >= 3) {
                out.push_back(uint8_t(0x80 | n));
                Put16(out, pixel(i));
            } else {
                n = 1;
                // Literals stop before three equal pixels: A B C C C becomes two literals and a
                // run of 3.
                while (i + n < count && n < 63 && isDrawn(i + n) &&
                       !(i + n + 2 < count && pixel(i + n) == pixel(i + n + 1) && pixel(i + n) == pixel(i + n + 2)))
                    ++n;
                out.push_back(uint8_t(n));
                for (int32_t k = 0; k < n; ++k) Put16(out, pixel(i + k));
            }
        }
        i += n;
    }
    return block;
}

std::vector<uint8_t> SpriteBytes(const TSpriteBlock& aBlock) {
    std::vector<uint8_t> bytes(aBlock.iFlags & KSpriteLarge ? 12 : 4, 0);
    bytes[0] = uint8_t(KSpriteKind);
    bytes[1] = uint8_t(aBlock.iFlags);
    if (aBlock.iFlags & KSpriteLarge) {
        for (int32_t i = 0; i < 4; ++i) {
            bytes[4 + i] = uint8_t(aBlock.iWidth >> (8 * i));
            bytes[8 + i] = uint8_t(aBlock.iHeight >> (8 * i));
        }
    } else if (aBlock.iFlags & KSpriteExactSize) {
        bytes[2] = uint8_t(aBlock.iWidth);
        bytes[3] = uint8_t(aBlock.iHeight);
    } else {
        // This form stores the sides in eighths, so 48 x 32 becomes 6 and 4.
        bytes[2] = uint8_t(aBlock.iWidth / 8);
        bytes[3] = uint8_t(aBlock.iHeight / 8);
    }
    bytes.insert(bytes.end(), aBlock.iData.begin(), aBlock.iData.end());
    return bytes;
}

} // namespace spritegen
