// The sprite image block: every picture of the system, kept in memory and
// stored as sprite items of the resource packs with the same bytes.
//
// Layout, little-endian:
//   0      kind, 1 for a sprite
//   1      flags (KSprite... below)
//   2, 3   width and height in units of 8 pixels, in pixels with
//          KSpriteExactSize, 0 with KSpriteLarge
//   4, 8   with KSpriteLarge only: width and height in pixels (32-bit)
//   4/12   pixel data
// Plain pixel data: rows top to bottom without padding, one palette index or
// one 16-bit RGB565 value per pixel. Run-length data starts with a box (width,
// height, x and y offset, one byte each) inside the sprite; the runs cover
// the box and everything outside it is transparent:
//   8-bit:  count n, n indexes, control c: top bit set skips c & 0x7F pixels
//           on the same row; else the row ends (move c right, one row down
//           and the box width left). Until the box's rows are used up.
//   16-bit: op byte (op in bits 7-6, n in bits 5-0): 0 n literal pixels, 1 n
//           transparent pixels, 2 one pixel n times, 3 one pixel blended with
//           transparency level n (0 opaque to 31). Runs continue across row
//           ends; the box is used up after width x height pixels.
//
// The block carries no length. A block from outside (a pack item, a file) is
// checked once with CSprite::Check against the bytes it has, before anything
// draws it; drawing then walks the runs within the box only.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

constexpr int32_t KSpriteKind = 1;
constexpr int32_t KSpriteRunLength = 0x01;
constexpr int32_t KSpriteExactSize = 0x02;
constexpr int32_t KSpriteFromFile = 0x04;  // made by an image-file loader
constexpr int32_t KSprite16Bit = 0x08;
constexpr int32_t KSpriteLarge = 0x10;
constexpr int32_t KSpriteMaxSide = 2048;   // New refuses sides from this on
constexpr int32_t KSpriteHeaderRoom = 28;  // header bytes New allocates

class CSprite {
public:
    uint8_t iKind;
    uint8_t iFlags;
    uint8_t iWidthByte;
    uint8_t iHeightByte;
    uint8_t iData[];  // large sizes and pixels: the block goes on from here

    static CSprite* FromBytes(uint8_t* aBlock) { return reinterpret_cast<CSprite*>(aBlock); }
    static const CSprite* FromBytes(const uint8_t* aBlock) { return reinterpret_cast<const CSprite*>(aBlock); }
    const uint8_t* Bytes() const { return &iKind; }

    int32_t Width() const;
    int32_t Height() const;
    void GetSize(TPoint& aSize) const { aSize = TPoint(Width(), Height()); }
    TPoint Size() const { return TPoint(Width(), Height()); }
    int32_t HeaderSize() const { return (iFlags & KSpriteLarge) ? 12 : 4; }
    uint8_t* Pixels() { return iData + HeaderSize() - 4; }
    const uint8_t* Pixels() const { return iData + HeaderSize() - 4; }
    // Header plus width x height x (2 or 1) bytes.
    int32_t DataSize() const;

    int32_t IsRunLength() const { return iFlags & KSpriteRunLength; }
    int32_t Is16Bit() const { return (iFlags & KSprite16Bit) ? 1 : 0; }
    int32_t BitsPerPixel() const { return Is16Bit() ? 16 : 8; }
    int32_t BytesPerPixel() const { return Is16Bit() ? 2 : 1; }

    // Plain pixels by position (no checks: callers stay inside the size).
    uint16_t Pixel16(int32_t aX, int32_t aY) const;
    uint8_t Pixel8(int32_t aX, int32_t aY) const { return Pixels()[int64_t(aY) * Width() + aX]; }
    void SetPixel16(int32_t aX, int32_t aY, uint16_t aValue);

    // Writes the header for a size: the large form when a side is 2048 or
    // more, or not a multiple of 8 while a side is 256 or more; else exact
    // sizes when a side is not a multiple of 8; else units of 8. Image-file
    // loaders pass aPlain 0 (flag KSpriteFromFile), all other users 1.
    void Init(const TPoint& aSize, int32_t aPlain, int32_t aBitsPerPixel);
    // A plain sprite block (pixels not cleared): null for a side below 0 or
    // from 2048 on, depths other than 8 and 16, or when memory is short.
    // Released with Free.
    static CSprite* New(const TPoint& aSize, int32_t aPlain, int32_t aBitsPerPixel);
    static void Free(CSprite* aSprite);
    // Every pixel becomes the index (8-bit) or its RGB565 (16-bit); plain
    // sprites only.
    void Fill(int32_t aIndex);

    // Run-length box: size and offset inside the sprite.
    void GetRleSize(TPoint& aSize) const;
    TPoint RleOffset() const;

    // Checks a block of aSpan bytes from outside: kind, header, plain pixels
    // inside the span, or a run-length box inside the sprite with runs that
    // stay inside the span and the box. 0, or -9000.
    static int32_t Check(const uint8_t* aBlock, int32_t aSpan);
    // The header only (kind, sizes, plain pixels inside the span, the box
    // inside the sprite), for readers that look at sizes before drawing.
    static int32_t CheckHeader(const uint8_t* aBlock, int32_t aSpan);
};
