// The canvas object: surfaces, clip, modes, redirection into sprites and
// the pixel-level operations; and the helpers the other canvas files share.
#include "graphics/canvas/Canvas.h"

#include <algorithm>
#include <cstring>

#include "graphics/canvas/CanvasInternals.h"

// ---- shared helpers

CPalette& TCanvasInternals::Palette(const CCanvas& aCanvas) {
    // Canvases without a palette share this one object, so an adjustment made through one of them
    // shows in the others.
    if (aCanvas.iPalette) return *aCanvas.iPalette;
    static CPalette fallback;
    return fallback;
}

// Tests the count but not the position: the caller passes a span already cut to the surface, as
// DrawVLine does.
void TCanvasInternals::WriteSpan(CCanvas& aCanvas, int32_t aX, int32_t aY, int32_t aCount, uint16_t aValue) {
    if (aCount <= 0) return;
    if (!Is16(aCanvas)) {
        std::memset(At8(aCanvas, aX, aY), aValue & 0xFF, size_t(aCount));
        return;
    }
    uint16_t* out = At16(aCanvas, aX, aY);
    int32_t left = aCount;
    if (aX & 1) {  // an odd start pixel alone, then pairs in one store
        *out++ = aValue;
        --left;
    }
    // Both halves hold the same value, so the byte order of the store does not matter. Six pixels
    // from x = 3 go out as one single, two pairs and one single.
    const uint32_t pair = uint32_t(aValue) | uint32_t(aValue) << 16;
    for (; left >= 2; left -= 2, out += 2) std::memcpy(out, &pair, 4);
    if (left) *out = aValue;
}

// Gives how many pixels a row near a rounded corner is drawn in. Style 3 gives 3, 2 and 1 for rows
// 0 to 2 and nothing from row 3 on. The table has rows for styles 0 to 4, so NormalCornerStyle has
// to stay in that range.
int32_t TCanvasInternals::CornerInset(int32_t aStyle, int64_t aRow) {
    static const uint8_t KInsets[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 1, 0}, {4, 2, 1, 1}};
    const int32_t style = NormalCornerStyle(aStyle);
    if (aRow < 0 || aRow >= style) return 0;
    return KInsets[style][aRow];
}

// Level 0 is the source and 32 the destination. The division truncates towards zero, so red 31
// over 0 at level 8 moves by 7, not 7.75, and gives 24.
uint16_t TCanvasInternals::BlendLevel(uint32_t aSource, uint32_t aDest, int32_t aLevel) {
    const int32_t level = std::clamp(aLevel, 0, 32);
    const int32_t sr = (aSource >> 11) & 31, sg = (aSource >> 5) & 63, sb = aSource & 31;
    const int32_t dr = (aDest >> 11) & 31, dg = (aDest >> 5) & 63, db = aDest & 31;
    const int32_t r = sr + (dr - sr) * level / 32, g = sg + (dg - sg) * level / 32, b = sb + (db - sb) * level / 32;
    return uint16_t(r << 11 | g << 5 | b);
}

// Here the weight is a fraction of the way to the destination, so aDen must not be 0. From 200 to
// 100 at 1/4 gives 175.
uint16_t TCanvasInternals::BlendChannels8(uint32_t aSource, uint32_t aDest, int32_t aNum, int32_t aDen) {
    const int32_t sr = Red8(aSource), sg = Green8(aSource), sb = Blue8(aSource);
    const int32_t r = sr + (Red8(aDest) - sr) * aNum / aDen;
    const int32_t g = sg + (Green8(aDest) - sg) * aNum / aDen;
    const int32_t b = sb + (Blue8(aDest) - sb) * aNum / aDen;
    return PackRgb565(r, g, b);
}

// Channels are added apart so that no carry runs into a neighbour, and the added 1 rounds halves
// up: 10 and 13 give 12.
uint16_t TCanvasInternals::Average2(uint32_t aA, uint32_t aB) {
    const uint32_t r = (((aA >> 11) & 31) + ((aB >> 11) & 31) + 1) >> 1;
    const uint32_t g = (((aA >> 5) & 63) + ((aB >> 5) & 63) + 1) >> 1;
    const uint32_t b = ((aA & 31) + (aB & 31) + 1) >> 1;
    return uint16_t(r << 11 | g << 5 | b);
}

// The level says how much of the destination remains: 0 is pure ink, 64 leaves the pixel as it
// was. The ink holds 8 bits per channel, and the shifts keep the top 5, 6 and 5 of them.
uint16_t TCanvasInternals::Coverage(const CCanvas& aCanvas, uint16_t aDest, int32_t aLevel) {
    const uint32_t ink = aCanvas.iInkColour;
    const int32_t ir = int32_t(ink >> 19) & 31, ig = int32_t(ink >> 10) & 63, ib = int32_t(ink >> 3) & 31;
    if (aLevel == 0) return uint16_t(ir << 11 | ig << 5 | ib);
    const int32_t dr = (aDest >> 11) & 31, dg = (aDest >> 5) & 63, db = aDest & 31;
    const int32_t r = ir + (dr - ir) * aLevel / 64, g = ig + (dg - ig) * aLevel / 64, b = ib + (db - ib) * aLevel / 64;
    return uint16_t(r << 11 | g << 5 | b);
}

// The green value of the glyph pixel's palette colour serves as the weight for all three channels,
// and higher values keep more of the background. A channel of 200 mixed with 0 at weight 128
// becomes 100.
void TCanvasInternals::GlyphMix(const CCanvas& aCanvas, int32_t aIndex, int32_t& aR, int32_t& aG, int32_t& aB) {
    int32_t r, g, b;
    Palette(aCanvas).GetRgb(aIndex, r, g, b);
    aR = (aR * g + aCanvas.iMixRed * (256 - g)) >> 8;
    aG = (aG * g + aCanvas.iMixGreen * (256 - g)) >> 8;
    aB = (aB * g + aCanvas.iMixBlue * (256 - g)) >> 8;
}

uint16_t TCanvasInternals::GlyphMix565(const CCanvas& aCanvas, int32_t aIndex, uint16_t aDest) {
    // With green at 0 the pixel takes the colour of iMixIndex directly, not the three mix
    // channels, so callers of SetGlyphMix should pass an index and channels that agree.
    if ((Palette(aCanvas).Colour(aIndex) & 0xFF00) == 0) return Rgb565(aCanvas.iMixIndex);
    int32_t r = Red8(aDest), g = Green8(aDest), b = Blue8(aDest);
    GlyphMix(aCanvas, aIndex, r, g, b);
    return PackRgb565(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

uint8_t TCanvasInternals::GlyphMixIndex(const CCanvas& aCanvas, int32_t aIndex, uint8_t aDest) {
    if ((Palette(aCanvas).Colour(aIndex) & 0xFF00) == 0) return uint8_t(aCanvas.iMixIndex);
    int32_t r, g, b;
    Palette(aCanvas).GetRgb(aDest, r, g, b);
    GlyphMix(aCanvas, aIndex, r, g, b);
    return uint8_t(NearestColourIndex(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
}

// A set colour map wins over the glyph mix, and null means that colours pass unchanged. The result
// may point into aScratch, which must hold KPaletteSize bytes and live as long as the map is used.
const uint8_t* TCanvasInternals::EffectiveMap(CCanvas& aCanvas, uint8_t* aScratch) {
    if (aCanvas.iColourMapOn) return aCanvas.iColourMap;
    if (!aCanvas.iGlyphMix) return nullptr;
    for (int32_t i = 0; i < KPaletteSize; ++i) aScratch[i] = uint8_t(i);
    Palette(aCanvas).GetColouriseTable(aScratch, KIndexBlack, KIndexWhite);
    return aScratch;
}

// Works from the low byte alone: its top three bits times 4 become green, its low five times 8
// blue. 0xE5 gives green 28 and blue 40, or 14 and 20 when dimmed, before the nearest index goes
// through the colour map.
uint16_t TCanvasInternals::MapRunPixel(const CCanvas& aCanvas, uint16_t aPixel, bool aDimmed) {
    const int32_t low = aPixel & 0xFF;
    int32_t green = (low >> 5) * 4, blue = (low & 31) * 8;
    if (aDimmed) {
        green /= 2;
        blue /= 2;
    }
    return Rgb565(aCanvas.iColourMap[NearestColourIndex(0, green, blue)]);
}

// Surface, clip and palette are left out. A mode added here belongs in SameModes too, or canvases
// that draw differently would compare as equal.
void TCanvasInternals::CopyModes(const CCanvas& aFrom, CCanvas& aTo) {
    aTo.iColourMapOn = aFrom.iColourMapOn;
    std::memcpy(aTo.iColourMap, aFrom.iColourMap, sizeof(aTo.iColourMap));
    std::memcpy(aTo.iExpandedMap, aFrom.iExpandedMap, sizeof(aTo.iExpandedMap));
    aTo.iInkColour = aFrom.iInkColour;
    aTo.iDimmed = aFrom.iDimmed;
    aTo.iGlyphMix = aFrom.iGlyphMix;
    aTo.iMixIndex = aFrom.iMixIndex;
    aTo.iMixRed = aFrom.iMixRed;
    aTo.iMixGreen = aFrom.iMixGreen;
    aTo.iMixBlue = aFrom.iMixBlue;
    aTo.iItalic = aFrom.iItalic;
    aTo.iTextDrawing = aFrom.iTextDrawing;
    aTo.iGlyph = aFrom.iGlyph;
}

// The palettes are compared by address, not by content; two canvases without one both resolve to
// the shared fallback and so match.
bool TCanvasInternals::SameModes(const CCanvas& aOne, const CCanvas& aOther) {
    return aOne.iColourMapOn == aOther.iColourMapOn &&
           std::memcmp(aOne.iColourMap, aOther.iColourMap, sizeof(aOne.iColourMap)) == 0 &&
           std::memcmp(aOne.iExpandedMap, aOther.iExpandedMap, sizeof(aOne.iExpandedMap)) == 0 &&
           aOne.iInkColour == aOther.iInkColour && aOne.iDimmed == aOther.iDimmed &&
           aOne.iGlyphMix == aOther.iGlyphMix && aOne.iMixIndex == aOther.iMixIndex &&
           aOne.iMixRed == aOther.iMixRed && aOne.iMixGreen == aOther.iMixGreen && aOne.iMixBlue == aOther.iMixBlue &&
           aOne.iItalic == aOther.iItalic && aOne.iTextDrawing == aOther.iTextDrawing && aOne.iGlyph == aOther.iGlyph &&
           &Palette(aOne) == &Palette(aOther);
}

bool TCanvasInternals::StretchInto(const CCanvas& aCanvas, const CSprite* aSource, CSprite* aTarget, bool aPlainModes) {
    CCanvas* canvas = new CCanvas(&Palette(aCanvas));
    if (!canvas) return false;
    // The canvas borrows the target's pixels, so deleting it below leaves the drawn picture in the
    // target.
    const bool drawn = canvas->CreateWithBuffer(aTarget->Size(), aTarget->Pixels(), aTarget->BitsPerPixel()) != 0;
    if (drawn) {
        // Comes after CreateWithBuffer, because SetTarget clears iGlyph and would undo part of the
        // copy.
        CopyModes(aCanvas, *canvas);
        if (aPlainModes) {
            canvas->iColourMapOn = 0;
            canvas->iDimmed = 0;
        }
        canvas->DrawSpriteStretched(TRect::FromSize(aTarget->Size()), aSource, 0, 0);
    }
    delete canvas;
    return drawn;
}

// ---- CCanvas: surface

CCanvas::CCanvas(CPalette* aPalette) : iPalette(aPalette) {}

CCanvas::~CCanvas() { ReleaseBuffer(); }

// Gives the canvas a new surface: the caller's pixels, which it does not own, or a buffer of its
// own when aPixels is null. A redirection in progress is dropped, not ended. On failure the new
// size stands but iPixels is null, so DrawableRect is empty and nothing is drawable.
int32_t CCanvas::CreateWithBuffer(const TPoint& aSize, void* aPixels, int32_t aBitsPerPixel) {
    const int32_t depth = aBitsPerPixel == 0 ? 16 : aBitsPerPixel;
    iRedirected = 0;
    iSavedPixels = nullptr;
    SetTarget(aSize, depth == 8 ? 8 : 16);
    ReleaseBuffer();
    iPixels = nullptr;
    if (depth != 8 && depth != 16) return 0;
    if (aPixels) {
        // 16-bit surfaces are written as 16- and 32-bit words.
        if (depth == 16 && (reinterpret_cast<uintptr_t>(aPixels) & 1)) return 0;
        iPixels = static_cast<uint8_t*>(aPixels);
        return 1;
    }
    iOwnBuffer = CSprite::New(aSize, 1, depth);
    if (!iOwnBuffer) return 0;
    iPixels = iOwnBuffer->Pixels();
    return 1;
}

int32_t CCanvas::Create(const TPoint& aSize, int32_t aBitsPerPixel) { return CreateWithBuffer(aSize, nullptr, aBitsPerPixel); }

// During a redirection the canvas's own buffer sits in iSavedPixels, otherwise in iPixels. Both
// are checked, or EndDrawToSprite could bring back a freed address.
void CCanvas::ReleaseBuffer() {
    if (!iOwnBuffer) return;
    uint8_t* own = iOwnBuffer->Pixels();
    if (iPixels == own) iPixels = nullptr;
    if (iSavedPixels == own) iSavedPixels = nullptr;
    CSprite::Free(iOwnBuffer);
    iOwnBuffer = nullptr;
}

// Sets the geometry but leaves iPixels to the caller. Any clip set before is lost, since it
// belonged to the old size.
void CCanvas::SetTarget(const TPoint& aSize, int32_t aBitsPerPixel) {
    iWidth = aSize.x;
    iHeight = aSize.y;
    iBitsPerPixel = aBitsPerPixel == 8 ? 8 : 16;
    // Rows carry no padding. A 16-bit row of 101 pixels has a stride of 202 bytes, while the count
    // of 4-byte words is cut to 50, so iStrideWords is exact only when the row fills whole words.
    iStride = int32_t(int64_t(iWidth) * iBitsPerPixel / 8);
    iStrideWords = int32_t(int64_t(iWidth) * iBitsPerPixel / 32);
    iSurfaceRect = TRect(0, 0, iWidth, iHeight);
    ResetClip();
    iGlyph = 0;
}

// ---- clip

void CCanvas::ResetClip() {
    iClipLeft = 0;
    iClipTop = 0;
    iClipRight = iWidth;
    iClipBottom = iHeight;
}

// The values are stored as given, even outside the surface or reversed; DrawableRect limits them
// at drawing time.
void CCanvas::SetClip(const TRect& aRect) {
    iClipLeft = aRect.left;
    iClipTop = aRect.top;
    iClipRight = aRect.right;
    iClipBottom = aRect.bottom;
}

void CCanvas::SetClipX(int32_t aLeft, int32_t aRight) {
    iClipLeft = aLeft;
    iClipRight = aRight;
}

// There is room for one saved clip, so pairs cannot be nested: a second push replaces the first.
void CCanvas::PushClip() {
    iSavedClipLeft = iClipLeft;
    iSavedClipTop = iClipTop;
    iSavedClipRight = iClipRight;
    iSavedClipBottom = iClipBottom;
    iClipSaved = 1;
}

void CCanvas::PopClip() {
    if (!iClipSaved) return;
    iClipLeft = iSavedClipLeft;
    iClipTop = iSavedClipTop;
    iClipRight = iSavedClipRight;
    iClipBottom = iSavedClipBottom;
    iClipSaved = 0;
}

// A rectangle fully outside collapses onto the nearest edge: with a clip from 10 to 50, 60 to 80
// becomes 50 to 50, which is empty.
void CCanvas::ClampRectToClip(TRect& aRect) const {
    // Clamped into the range without assuming left <= right of the clip.
    auto clamp = [](int32_t aValue, int32_t aLow, int32_t aHigh) { return std::max(aLow, std::min(aValue, aHigh)); };
    aRect.left = clamp(aRect.left, iClipLeft, iClipRight);
    aRect.right = clamp(aRect.right, iClipLeft, iClipRight);
    aRect.top = clamp(aRect.top, iClipTop, iClipBottom);
    aRect.bottom = clamp(aRect.bottom, iClipTop, iClipBottom);
}

// Returns 1 when nothing is left to draw, with aY and aHeight untouched, and 0 when rows remain.
// For y = -5 and height 20 on an unclipped surface 100 high, aCutTop is 5, aY 0 and aHeight 15;
// the caller skips aCutTop rows of its source.
int32_t CCanvas::ClipVerticalRange(int32_t& aY, int32_t& aHeight, int32_t& aCutTop) const {
    const TRect drawable = DrawableRect();
    const int64_t top = std::max<int64_t>(aY, drawable.top);
    const int64_t bottom = std::min<int64_t>(int64_t(aY) + aHeight, drawable.bottom);
    if (top >= bottom) {
        aCutTop = 0;
        return 1;
    }
    aCutTop = int32_t(top - aY);
    aY = int32_t(top);
    aHeight = int32_t(bottom - top);
    return 0;
}

// The part of the clip that lies on the surface. A missing buffer, an empty size and a reversed
// clip all give the default rectangle, so callers have one case to test.
TRect CCanvas::DrawableRect() const {
    if (!iPixels || iWidth <= 0 || iHeight <= 0) return TRect();
    TRect drawable(std::max(iClipLeft, 0), std::max(iClipTop, 0), std::min(iClipRight, iWidth),
                   std::min(iClipBottom, iHeight));
    if (drawable.left >= drawable.right || drawable.top >= drawable.bottom) return TRect();
    return drawable;
}

// ---- modes

void CCanvas::SetColourMap(const uint8_t* aMap) {
    std::memcpy(iColourMap, aMap, KPaletteSize);
    iColourMapOn = 1;
    // Ink is whatever black maps to, so that text drawn through Coverage follows the map as well.
    iInkColour = TCanvasInternals::Palette(*this).Colour(iColourMap[KIndexBlack]);
    for (int32_t i = 0; i < KPaletteSize; ++i) {
        const uint32_t p = Rgb565(iColourMap[i]);
        // Spreads the 565 channels out with empty bits between them: blue in bits 3 to 7, green in
        // 12 to 17, red in 23 to 27. 0xFFFF becomes 0x0F83F0F8.
        iExpandedMap[i] = (p >> 11) << 23 | ((p >> 5) & 63) << 12 | (p & 31) << 3;
    }
}

// The table itself stays in iColourMap and is merely switched off; EffectiveMap tests the flag
// first.
void CCanvas::ClearColourMap() {
    iColourMapOn = 0;
    iInkColour = 0;
    TCanvasInternals::Palette(*this).ResetAdjust();
}

void CCanvas::SetColourise(int32_t aLight, int32_t aDark) {
    uint8_t table[KPaletteSize];
    for (int32_t i = 0; i < KPaletteSize; ++i) table[i] = uint8_t(i);
    CPalette& palette = TCanvasInternals::Palette(*this);
    palette.GetColouriseTable(table, aLight, aDark);
    // SetColourMap reads the ink colour from the palette, so it runs before the adjustment is
    // reset.
    SetColourMap(table);
    palette.ResetAdjust();
}

// Values are cut to a byte, not clamped: 256 becomes 0.
void CCanvas::SetGlyphMix(int32_t aOn, int32_t aIndex, int32_t aR, int32_t aG, int32_t aB) {
    iGlyphMix = aOn ? 1 : 0;
    iMixIndex = aIndex & 0xFF;
    iMixRed = aR & 0xFF;
    iMixGreen = aG & 0xFF;
    iMixBlue = aB & 0xFF;
}

// ---- redirection

int32_t CCanvas::BeginDrawToSprite(CSprite* aSprite) {
    // Redirections do not nest. A refused call changes nothing, so EndDrawToSprite must be paired
    // with a result of 1; after a 0 it could end the redirection of someone further out.
    if (!aSprite || aSprite->IsRunLength() || iRedirected) return 0;
    // Size, pixels and depth are saved before SetTarget overwrites the size and depth.
    iSavedSize = TPoint(iWidth, iHeight);
    iSavedPixels = iPixels;
    iSavedDepth = iBitsPerPixel;
    iRedirected = 1;
    SetTarget(aSprite->Size(), aSprite->BitsPerPixel());
    iPixels = aSprite->Pixels();
    return 1;
}

void CCanvas::EndDrawToSprite() {
    if (!iRedirected) return;
    // The clip in force before the redirection does not come back by itself: SetTarget opens it to
    // the whole surface.
    SetTarget(iSavedSize, iSavedDepth);
    iPixels = iSavedPixels;
    iSavedPixels = nullptr;
    iRedirected = 0;
}

// Copies what the canvas shows under the sprite's area, without regard to the clip. Sprite pixels
// that fall outside the surface keep their old value: with aTopLeft.x at -3 the first three
// columns are not written.
void CCanvas::CopyToSprite(CSprite* aSprite, const TPoint& aTopLeft) {
    if (!aSprite || aSprite->IsRunLength() || !iPixels) return;
    const int32_t w = aSprite->Width(), h = aSprite->Height();
    const int64_t left = std::max<int64_t>(aTopLeft.x, 0), top = std::max<int64_t>(aTopLeft.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(aTopLeft.x) + w, iWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(aTopLeft.y) + h, iHeight);
    if (left >= right || top >= bottom) return;
    const bool source16 = iBitsPerPixel == 16, target16 = aSprite->Is16Bit();
    for (int64_t y = top; y < bottom; ++y) {
        const int32_t sy = int32_t(y - aTopLeft.y);
        for (int64_t x = left; x < right; ++x) {
            const int32_t sx = int32_t(x - aTopLeft.x);
            if (source16) {
                const uint16_t p = *TCanvasInternals::At16(*this, int32_t(x), int32_t(y));
                if (target16) aSprite->SetPixel16(sx, sy, p);
                else aSprite->Pixels()[int64_t(sy) * w + sx] = uint8_t(NearestIndexOf565(p));
            } else {
                const uint8_t v = *TCanvasInternals::At8(*this, int32_t(x), int32_t(y));
                if (target16) aSprite->SetPixel16(sx, sy, Rgb565(v));
                else aSprite->Pixels()[int64_t(sy) * w + sx] = v;
            }
        }
    }
}

// ---- pixels

void CCanvas::PutPixel(int32_t aX, int32_t aY, int32_t aIndex) {
    TCanvasInternals::ClippedPixel(*this, aX, aY, TCanvasInternals::IndexValue(*this, aIndex));
}

void CCanvas::DrawHLine(int32_t aX, int32_t aY, int32_t aWidth, int32_t aIndex) {
    TCanvasInternals::ClippedSpan(*this, aX, aY, aWidth, TCanvasInternals::IndexValue(*this, aIndex));
}

void CCanvas::DrawVLine(int32_t aX, int32_t aTop, int32_t aHeight, int32_t aIndex) {
    TRect cut;
    // The ends are summed in 64 bits, so a large start plus height cannot wrap before the cut.
    if (!TCanvasInternals::Cut(*this, aX, aTop, int64_t(aX) + 1, int64_t(aTop) + aHeight, cut)) return;
    const uint16_t value = TCanvasInternals::IndexValue(*this, aIndex);
    for (int32_t y = cut.top; y < cut.bottom; ++y) TCanvasInternals::WriteSpan(*this, cut.left, y, 1, value);
}

// Tests against the surface, not the clip, and gives -1 outside it. On a 16-bit surface the answer
// is the nearest palette index, so different colours can read as the same one.
int32_t CCanvas::ReadPixelColour(const TPoint& aPoint) const {
    if (!iPixels || aPoint.x < 0 || aPoint.y < 0 || aPoint.x >= iWidth || aPoint.y >= iHeight) return -1;
    CCanvas& self = const_cast<CCanvas&>(*this);
    if (iBitsPerPixel == 8) return *TCanvasInternals::At8(self, aPoint.x, aPoint.y);
    return NearestIndexOf565(*TCanvasInternals::At16(self, aPoint.x, aPoint.y));
}

void CCanvas::BlendPixel(int32_t aX, int32_t aY, int32_t aR, int32_t aG, int32_t aB, int32_t aAlpha) {
    if (!TCanvasInternals::Contains(*this, aX, aY)) return;
    // 256 is the full new colour and 0 keeps the pixel. 200 over 100 at alpha 64 gives 125.
    const int32_t alpha = std::clamp(aAlpha, 0, 256);
    auto mix = [alpha](int32_t aColour, int32_t aPixel) { return (aColour * alpha + aPixel * (256 - alpha)) / 256; };
    if (iBitsPerPixel == 16) {
        uint16_t* p = TCanvasInternals::At16(*this, aX, aY);
        *p = PackRgb565(mix(aR & 0xFF, Red8(*p)), mix(aG & 0xFF, Green8(*p)), mix(aB & 0xFF, Blue8(*p)));
        return;
    }
    uint8_t* p = TCanvasInternals::At8(*this, aX, aY);
    int32_t r, g, b;
    // An 8-bit pixel is mixed as RGB and then rounded to the nearest palette colour, so a weak
    // blend may leave it unchanged.
    TCanvasInternals::Palette(*this).GetRgb(*p, r, g, b);
    *p = uint8_t(NearestColourIndex(mix(aR & 0xFF, r), mix(aG & 0xFF, g), mix(aB & 0xFF, b)));
}

// Turns the whole surface round, not just the clipped part. Whole pixels are swapped, so 16-bit
// values keep their byte order.
void CCanvas::MirrorHorizontal() {
    if (!iPixels || iWidth <= 0) return;
    for (int32_t y = 0; y < iHeight; ++y) {
        if (iBitsPerPixel == 16) {
            uint16_t* row = TCanvasInternals::At16(*this, 0, y);
            std::reverse(row, row + iWidth);
        } else {
            uint8_t* row = TCanvasInternals::At8(*this, 0, y);
            std::reverse(row, row + iWidth);
        }
    }
}

// Moves pixels within the surface, ignoring the clip. What the move uncovers keeps its old
// content: on a width of 100, moving everything right by 30 copies columns 0 to 69 to 30 to 99 and
// leaves 0 to 29 for the caller to redraw.
void CCanvas::MoveArea(const TRect& aSource, const TPoint& aOffset) {
    if (!iPixels || iWidth <= 0 || iHeight <= 0) return;
    // The source cut to the surface, the destination cut likewise, and the
    // source taken again from what is left of the destination.
    const int64_t sl = std::max<int64_t>(aSource.left, 0), st = std::max<int64_t>(aSource.top, 0);
    const int64_t sr = std::min<int64_t>(aSource.right, iWidth), sb = std::min<int64_t>(aSource.bottom, iHeight);
    const int64_t dl = std::max<int64_t>(sl + aOffset.x, 0), dt = std::max<int64_t>(st + aOffset.y, 0);
    const int64_t dr = std::min<int64_t>(sr + aOffset.x, iWidth), db = std::min<int64_t>(sb + aOffset.y, iHeight);
    if (dl >= dr || dt >= db) return;
    const int32_t bytes = iBitsPerPixel / 8;
    const size_t rowBytes = size_t(dr - dl) * size_t(bytes);
    auto copyRow = [&](int64_t aY) {
        uint8_t* to = iPixels + aY * iStride + dl * bytes;
        const uint8_t* from = iPixels + (aY - aOffset.y) * iStride + (dl - aOffset.x) * bytes;
        // With no vertical offset source and destination share a row and may overlap, which
        // memmove allows and memcpy does not.
        std::memmove(to, from, rowBytes);
    };
    // A downward move runs from the bottom so that no row is read after it
    // has been overwritten.
    if (aOffset.y > 0) {
        for (int64_t y = db - 1; y >= dt; --y) copyRow(y);
    } else {
        // For an upward move the source row lies below the one being written, so going down from
        // the top reads each row before it is replaced.
        for (int64_t y = dt; y < db; ++y) copyRow(y);
    }
}
