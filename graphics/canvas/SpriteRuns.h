// The one walker of run-length sprite data, shared by the check of blocks
// from outside and by every blit and expansion of run-length sprites, so
// that what is drawn is exactly what was checked. Internal to the graphics
// layer.
#pragma once
#include <cstdint>
#include <cstring>

#include "graphics/canvas/Sprite.h"

enum ESpriteRunKind : int32_t {
    ERunIndexes,  // iCount palette indexes at iData
    ERunPixels,   // iCount RGB565 pixels at iData (two bytes each)
    ERunRepeat,   // the RGB565 pixel at iData, iCount times
    ERunBlend,    // the RGB565 pixel at iData, once, blended with level iLevel
};

// A piece of a run that lies on one row of the box.
struct TSpriteRun {
    int32_t iX;  // in the box
    int32_t iY;
    int32_t iCount;
    int32_t iKind;
    const uint8_t* iData;
    int32_t iLevel;
};

inline uint16_t LoadPixel16(const uint8_t* aBytes) {
    uint16_t value;
    std::memcpy(&value, aBytes, 2);
    return value;
}

// A plain sprite's pixels by position through its first pixel and width,
// taken once: the sprite's own accessors decode its header at every read,
// which the blits' per-pixel loops cannot afford.
struct TSpritePixels {
    explicit TSpritePixels(const CSprite& aSprite) : iPixels(aSprite.Pixels()), iWidth(aSprite.Width()) {}
    uint16_t Pixel16(int32_t aX, int32_t aY) const { return LoadPixel16(iPixels + 2 * (int64_t(aY) * iWidth + aX)); }
    uint8_t Pixel8(int32_t aX, int32_t aY) const { return iPixels[int64_t(aY) * iWidth + aX]; }
    const uint8_t* iPixels;
    int64_t iWidth;
};

class TSpriteRunReader {
public:
    // aLimit: the bytes the box and runs may use, counted from the box's
    // first byte; negative for a sprite that has been checked.
    explicit TSpriteRunReader(const CSprite& aSprite, int64_t aLimit = -1);

    // The next piece of a run with pixels; false at the end of the data or
    // on an error (a run that leaves the box, data that runs out).
    bool Next(TSpriteRun& aRun);
    int32_t Error() const { return iError; }
    int32_t Is16Bit() const { return i16Bit; }
    int32_t BoxWidth() const { return iBoxWidth; }
    int32_t BoxHeight() const { return iBoxHeight; }
    int32_t BoxX() const { return iBoxX; }
    int32_t BoxY() const { return iBoxY; }
    // The bytes read from the box's first byte on.
    int64_t BytesRead() const { return iPos; }

private:
    bool Take(int64_t aCount);  // reserves aCount bytes at iPos
    bool Next8(TSpriteRun& aRun);
    bool Next16(TSpriteRun& aRun);
    bool Fail();

    const uint8_t* iBox;
    int64_t iLimit;
    int64_t iPos = 4;
    int32_t i16Bit;
    int32_t iBoxWidth, iBoxHeight, iBoxX, iBoxY;
    int32_t iError = 0;
    // 8-bit rows
    int64_t iX = 0, iY = 0;
    bool iControlDue = false;
    // 16-bit: pixel position in the box and the rest of a run crossing rows
    int64_t iPixel = 0;
    int64_t iRunLeft = 0;
    int32_t iRunKind = 0;
    const uint8_t* iRunData = nullptr;
};
