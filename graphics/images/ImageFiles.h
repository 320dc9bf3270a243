// Image files: BMP (1, 4, 8 and 24 bits), GIF (the first image) and JPEG
// (through libjpeg, scaled down by powers of two while decoding) become
// CSprite blocks; surfaces are written out as BMP files.
//
// Images come from outside: every size, offset, colour table and code is
// checked against the data before it is used. A loader returns the sprite
// (flag KSpriteFromFile, freed with CSprite::Free) or null, and with aError
// the reason: -1 the file cannot be read, -2 a kind or size it does not
// take (also an image larger than the maximum), -20 a wrong signature or
// data that does not match its sizes, -4 out of memory. GIF and JPEG images
// decode to RGB565; asked for 8 bits, they come back as nearest indexes.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "graphics/canvas/Sprite.h"

class CPalette;
class RGameFile;
class Tdes;

// By extension (case ignored): ".gif" with 16 bits asked for, ".jpeg" and
// ".jpg" are decoded as such, anything else as BMP. With aOutSize only the
// image's size is returned (and null).
CSprite* LoadImageFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                       TPoint* aOutSize, int32_t* aError = nullptr);

// Image data held in memory, told apart by its signature: JPEG (scaled to
// fit aMaxSize as LoadJpegFile does) and, with 16 bits asked for, GIF; any
// other data is refused with -20.
CSprite* DecodeImageData(const uint8_t* aBytes, int32_t aLength, const TPoint& aMaxSize, CPalette* aPalette,
                         int32_t aBitsPerPixel, int32_t* aError = nullptr);

CSprite* LoadGifFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                     TPoint* aOutSize, int32_t* aError = nullptr);
// A 16-bit sprite of the screen size; the transparent colour becomes 0xF800
// and a pure red colour 0xF801. With aOutSize only the screen size.
CSprite* DecodeGif(const uint8_t* aBytes, int32_t aLength, const TPoint& aMaxSize, TPoint* aOutSize,
                   int32_t* aError = nullptr);

// From the file, or from aBlock when one is given. Scaled by 1/2, 1/4 or
// 1/8 to fit aMaxSize; with aOutSize the full size before scaling.
CSprite* LoadJpegFile(const Tdes& aPath, const uint8_t* aBlock, int32_t aBlockLength, const TPoint& aMaxSize,
                      CPalette* aPalette, int32_t aBitsPerPixel, TPoint* aOutSize, int32_t* aError = nullptr);
// Decodes for a destination rectangle (scaled down as far as it stays at
// least that large) only the part that lies inside 0 and the clip's right
// and bottom; aRect is moved in to the cut edges.
CSprite* DecodeJpegToRect(const Tdes& aPath, const uint8_t* aBlock, int32_t aBlockLength, int32_t aBitsPerPixel,
                          TRect& aRect, const TRect& aClip, int32_t* aError = nullptr);

struct TBmpHeader {
    int32_t iDataOffset;
    int32_t iHeaderSize;
    int32_t iWidth;
    int32_t iHeight;
    int32_t iPlanes;
    int32_t iBitsPerPixel;
    int32_t iRowLength;      // bytes of a file row, padding included
    int32_t iColourCount;    // entries read from the colour table
    int32_t iIdentity;       // 1 when every entry is the palette's own colour
    uint8_t iIndexMap[256];  // file index -> palette index
    uint32_t iColours[256];  // file index -> 0x00RRGGBB
};
// Reads and checks the header (and for 8 bits or less, with
// aWantColourTable, the colour table): 0, or -1.
int32_t ReadBmpHeader(RGameFile& aFile, const CPalette& aPalette, TBmpHeader& aHeader, int32_t aWantColourTable);
CSprite* LoadBmpFile(const Tdes& aPath, const TPoint& aMaxSize, CPalette* aPalette, int32_t aBitsPerPixel,
                     TPoint* aOutSize, int32_t* aError = nullptr);

// Writes 8-bit pixels (palette indexes, with the default palette) or 16-bit
// RGB565 pixels (as 24-bit colour): 0, -2 for a bad size or depth, -4, or
// the file layer's code; a file that could not be written whole is deleted.
int32_t SaveBmpFile(const Tdes& aPath, const void* aPixels, int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel);
