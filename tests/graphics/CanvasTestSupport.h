// Small surfaces for the canvas tests: a canvas over its own exactly sized
// buffer (so that AddressSanitizer sees any write past it), pixel masks as
// text, and sprites built from pixel lists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"

namespace canvastest {

class TSurface {
public:
    TSurface(int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel, uint16_t aFill = 0);
    ~TSurface();
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    CCanvas& Canvas() { return *iCanvas; }
    CCanvas* operator->() { return iCanvas; }
    CPalette& Palette() { return iPalette; }
    uint16_t At(int32_t aX, int32_t aY) const;  // RGB565 or index
    void Set(int32_t aX, int32_t aY, uint16_t aValue);
    void Fill(uint16_t aValue);
    // One text row per surface row: '#' where the pixel equals aValue, else '.'.
    std::string Mask(uint16_t aValue) const;
    // Pixels that differ from aValue outside aRect.
    int32_t ChangedOutside(const TRect& aRect, uint16_t aValue) const;

    int32_t iWidth, iHeight, iBits;

private:
    CPalette iPalette;
    CCanvas* iCanvas;
    uint8_t* iPixels;
};

// Joins mask rows written one string per row.
std::string Rows(std::initializer_list<const char*> aRows);

// An owned sprite block.
class TSpriteBlock {
public:
    TSpriteBlock() = default;
    explicit TSpriteBlock(std::vector<uint8_t> aBytes) : iBytes(std::move(aBytes)) {}
    CSprite* Get() { return CSprite::FromBytes(iBytes.data()); }
    const CSprite* operator->() const { return CSprite::FromBytes(iBytes.data()); }
    operator const CSprite*() const { return CSprite::FromBytes(iBytes.data()); }
    std::vector<uint8_t> iBytes;
};

// Plain sprites from rows of pixels (exact sizes).
TSpriteBlock Plain16(int32_t aWidth, int32_t aHeight, const std::vector<uint16_t>& aPixels);
TSpriteBlock Plain8(int32_t aWidth, int32_t aHeight, const std::vector<uint8_t>& aPixels);
TSpriteBlock Solid16(int32_t aWidth, int32_t aHeight, uint16_t aPixel);
// A run-length sprite: exact size, the box and the runs as given.
TSpriteBlock RunLength(bool a16Bit, int32_t aWidth, int32_t aHeight, const std::vector<uint8_t>& aBoxAndRuns);

// A JPEG made with libjpeg's compressor; aPixel gives 0xRRGGBB (or the
// grey level with one component) per pixel.
std::vector<uint8_t> MakeJpeg(int32_t aWidth, int32_t aHeight, int32_t aComponents,
                              const std::function<uint32_t(int32_t, int32_t)>& aPixel);

} // namespace canvastest
