// Scaled sprite blits: the dispatch by surface and sprite kind, the ratio
// rules (double, one and a half, shrink, nearest neighbour), bilinear
// scaling, fitting into a rectangle and scaled run-length sprites.
#include <algorithm>
#include <cstring>

#include "foundation/active/Errors.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/CanvasInternals.h"
#include "graphics/canvas/SpriteRuns.h"

using TCI = TCanvasInternals;

namespace {

// One destination pixel from plain source pixels, as a surface value.
class TScaleSampler {
public:
    TScaleSampler(CCanvas& aCanvas, const CSprite& aSprite, bool aTransparent, bool aDimmed)
        : iCanvas(aCanvas), iSprite(aSprite), iPalette(TCI::Palette(aCanvas)), iTransparent(aTransparent),
          iDimmed(aDimmed && aSprite.Is16Bit()), iGlyphMix(TCI::GlyphMixOn(aCanvas)), iSource16(aSprite.Is16Bit()),
          iSurface16(TCI::Is16(aCanvas)), iMap(aCanvas.ColourMapOn() ? aCanvas.ColourMap() : nullptr),
          iLastColumn(aSprite.Width() - 1), iLastRow(aSprite.Height() - 1) {
        if (!iSource16) {
            // Averages of 8-bit pixels see the key as white when keyed, else as red.
            iPalette.SetSumForm(KIndexKey, iTransparent ? CPalette::MakeSumForm(255, 255, 255)
                                                        : CPalette::MakeSumForm(255, 0, 0));
        }
    }

    bool Keyed(int32_t aX, int32_t aY) const {
        if (!iTransparent) return false;
        return iSource16 ? Pixel16(aX, aY) == KKey565 : Pixel8(aX, aY) == KIndexKey;
    }

    bool Nearest(int32_t aX, int32_t aY, uint16_t& aOut) const {
        if (iSource16) {
            uint16_t p = Pixel16(aX, aY);
            if (iTransparent && p == KKey565) return false;
            if (iDimmed) p = TCI::Dim(p);
            if (iSurface16) {
                aOut = TCI::Map565(iCanvas, p);
            } else {
                const int32_t index = NearestIndexOf565(p);
                aOut = iMap ? iMap[index] : uint16_t(index);
            }
            return true;
        }
        const uint8_t v = Pixel8(aX, aY);
        if (iTransparent && v == KIndexKey) return false;
        const uint8_t mapped = iMap ? iMap[v] : v;
        aOut = iSurface16 ? Rgb565(mapped) : mapped;
        return true;
    }

    // The rounded average of two pixels of a row; a keyed one gives way to
    // the other, two keyed ones draw nothing.
    bool Average(int32_t aX1, int32_t aX2, int32_t aY, uint16_t& aOut) const {
        aX2 = std::min(aX2, iLastColumn);
        const bool keyed1 = Keyed(aX1, aY), keyed2 = Keyed(aX2, aY);
        if (keyed1 || keyed2) {
            if (keyed1 && keyed2) return false;
            return Nearest(keyed1 ? aX2 : aX1, aY, aOut);
        }
        if (iSource16) {
            uint16_t p = TCI::Average2(Pixel16(aX1, aY), Pixel16(aX2, aY));
            if (iDimmed) p = TCI::Dim(p);
            aOut = iSurface16 ? p : uint16_t(NearestIndexOf565(p));
            return true;
        }
        const uint32_t a = iPalette.SumForm(Pixel8(aX1, aY)), b = iPalette.SumForm(Pixel8(aX2, aY));
        const int32_t r = int32_t(((a >> 20 & 0x3FF) + (b >> 20 & 0x3FF) + 1) >> 1);
        const int32_t g = int32_t(((a >> 10 & 0x3FF) + (b >> 10 & 0x3FF) + 1) >> 1);
        const int32_t bl = int32_t(((a & 0x3FF) + (b & 0x3FF) + 1) >> 1);
        aOut = iSurface16 ? PackRgb565(r, g, bl) : uint16_t(NearestColourIndex(r, g, bl));
        return true;
    }

    // The rounded average of the 2 x 2 pixels at (aX, aY).
    bool Average4(int32_t aX, int32_t aY, uint16_t& aOut) const {
        const int32_t xs[2] = {aX, std::min(aX + 1, iLastColumn)}, ys[2] = {aY, std::min(aY + 1, iLastRow)};
        int32_t keyed = 0, r = 0, g = 0, b = 0;
        for (int32_t y : ys) {
            for (int32_t x : xs) {
                if (iSource16) {
                    uint16_t p = Pixel16(x, y);
                    if (iTransparent && p == KKey565) {
                        ++keyed;
                        p = 0xFFFF;
                    }
                    r += Red8(p);
                    g += Green8(p);
                    b += Blue8(p);
                } else {
                    const uint8_t v = Pixel8(x, y);
                    if (iTransparent && v == KIndexKey) ++keyed;
                    const uint32_t s = iPalette.SumForm(v);
                    r += int32_t(s >> 20 & 0x3FF);
                    g += int32_t(s >> 10 & 0x3FF);
                    b += int32_t(s & 0x3FF);
                }
            }
        }
        if (keyed == 4 && iSurface16) return false;
        r = (r + 2) >> 2;
        g = (g + 2) >> 2;
        b = (b + 2) >> 2;
        if (iSurface16) {
            uint16_t p = PackRgb565(r, g, b);
            if (iGlyphMix) p = uint16_t(~p);
            if (iDimmed) p = TCI::Dim(p);
            aOut = p;
        } else {
            if (iGlyphMix) {
                r ^= 0xFF;
                g ^= 0xFF;
                b ^= 0xFF;
            }
            aOut = uint16_t(NearestColourIndex(r, g, b));
        }
        return true;
    }

private:
    uint16_t Pixel16(int32_t aX, int32_t aY) const { return iPixels.Pixel16(aX, aY); }
    uint8_t Pixel8(int32_t aX, int32_t aY) const { return iPixels.Pixel8(aX, aY); }

    CCanvas& iCanvas;
    const CSprite& iSprite;
    CPalette& iPalette;
    bool iTransparent, iDimmed, iGlyphMix, iSource16, iSurface16;
    const uint8_t* iMap;
    int32_t iLastColumn, iLastRow;
    const TSpritePixels iPixels{iSprite};
};

enum EScaleRule { ENearest, EDouble, EOneAndHalf, EShrink };

// Scales a plain sprite into aRect: by the ratio rules when aRatioRules and
// the colour map is off, else nearest neighbour.
void ScalePlain(CCanvas& aCanvas, const TRect& aRect, const CSprite& aSprite, bool aTransparent, bool aDimmed,
                bool aRatioRules) {
    const int64_t sw = aSprite.Width(), sh = aSprite.Height();
    const int64_t dw = int64_t(aRect.right) - aRect.left, dh = int64_t(aRect.bottom) - aRect.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    TRect cut;
    if (!TCI::Cut(aCanvas, aRect.left, aRect.top, aRect.right, aRect.bottom, cut)) return;
    EScaleRule rule = ENearest;
    if (aRatioRules && !aCanvas.ColourMapOn()) {
        if (dw == 2 * sw && dh == 2 * sh) rule = EDouble;
        else if (2 * dw == 3 * sw && 2 * dh == 3 * sh) rule = EOneAndHalf;
        else if (100 * dw < 63 * sw && 100 * dh < 63 * sh) rule = EShrink;
    }
    TScaleSampler sampler(aCanvas, aSprite, aTransparent, aDimmed);
    const bool surface16 = TCI::Is16(aCanvas);
    const int64_t column0 = int64_t(cut.left) - aRect.left;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        const int32_t sy = int32_t(std::min((int64_t(y) - aRect.top) * sh / dh, sh - 1));
        // Along the row the source advances by sw / dw with an error term.
        int64_t sx = column0 * sw / dw, error = column0 * sw % dw, column = column0;
        for (int32_t x = cut.left; x < cut.right; ++x, ++column) {
            const int32_t px = int32_t(std::min(sx, sw - 1));
            uint16_t value = 0;
            bool draw = false;
            switch (rule) {
                case ENearest: draw = sampler.Nearest(px, sy, value); break;
                case EDouble:
                    draw = (column & 1) ? sampler.Average(px, px + 1, sy, value) : sampler.Nearest(px, sy, value);
                    break;
                case EOneAndHalf: {
                    const int32_t pair = int32_t(std::min<int64_t>(column / 3 * 2, sw - 1));
                    switch (column % 3) {
                        case 0: draw = sampler.Nearest(pair, sy, value); break;
                        case 1: draw = sampler.Average(pair, pair + 1, sy, value); break;
                        default: draw = sampler.Nearest(int32_t(std::min<int64_t>(pair + 1, sw - 1)), sy, value); break;
                    }
                    break;
                }
                case EShrink: draw = sampler.Average4(px, sy, value); break;
            }
            if (draw) {
                if (surface16) *TCI::At16(aCanvas, x, y) = value;
                else *TCI::At8(aCanvas, x, y) = uint8_t(value);
            }
            error += sw;
            while (error >= dw) {
                ++sx;
                error -= dw;
            }
        }
    }
}

// The sampling and mixing are shared by the checked loop and the row loop
// below, and carry its attributes (and no calls of the standard library's
// instrumented inline code) so that they are inlined into it.

// 16.16 steps; samples at pixel centres, clamped to the sprite.
__attribute__((no_sanitize("address", "undefined"))) inline void BilinearSample(int64_t aIndex, int64_t aStep,
                                                                                int64_t aLast, int32_t& aFirst,
                                                                                int32_t& aSecond, int32_t& aFraction) {
    int64_t position = aIndex * aStep + aStep / 2 - 32768;
    if (position < 0) position = 0;
    const int64_t whole = (position >> 16) < aLast ? position >> 16 : aLast;
    aFirst = int32_t(whole);
    aSecond = int32_t(whole + 1 < aLast ? whole + 1 : aLast);
    aFraction = int32_t((position >> 8) & 0xFF);
}

__attribute__((no_sanitize("address", "undefined"))) inline uint16_t BilinearMix(const uint16_t (&aSamples)[4],
                                                                                 int32_t aFx, int32_t aFy) {
    const int32_t w00 = ((256 - aFx) * (256 - aFy)) >> 8, w10 = (aFx * (256 - aFy)) >> 8;
    const int32_t w01 = ((256 - aFx) * aFy) >> 8, w11 = 256 - w00 - w10 - w01;
    const int32_t weights[4] = {w00, w10, w01, w11};
    int32_t r = 0, g = 0, b = 0;
    for (int32_t k = 0; k < 4; ++k) {
        r += ((aSamples[k] >> 11) & 31) * weights[k];
        g += ((aSamples[k] >> 5) & 63) * weights[k];
        b += (aSamples[k] & 31) * weights[k];
    }
    r >>= 8, g >>= 8, b >>= 8;
    return uint16_t((r < 31 ? r : 31) << 11 | (g < 63 ? g : 63) << 5 | (b < 31 ? b : 31));
}

// One row of a stretch with no colour map: aOut's aCount pixels from column
// aFirstX of the stretch on, sampled from the sprite rows aRow0 and aRow1
// (aLastX + 1 pixels each). A menu's or a dialog's background is stretched
// over the screen in every frame that redraws it, four samples a pixel, and
// the sanitizers' checks of each were most of a menu frame: this one loop is
// left uninstrumented; its caller touches both ends of the row it writes and
// of the sprite rows it reads in checked code.
__attribute__((no_sanitize("address", "undefined"))) void BilinearRow16(uint16_t* aOut, int32_t aCount,
                                                                         int64_t aFirstX, int64_t aStepX,
                                                                         int64_t aLastX, const uint8_t* aRow0,
                                                                         const uint8_t* aRow1, int32_t aFy,
                                                                         bool aTransparent) {
    for (int32_t i = 0; i < aCount; ++i) {
        int32_t x0, x1, fx;
        BilinearSample(aFirstX + i, aStepX, aLastX, x0, x1, fx);
        uint16_t samples[4];
        std::memcpy(&samples[0], aRow0 + 2 * int64_t(x0), 2);
        std::memcpy(&samples[1], aRow0 + 2 * int64_t(x1), 2);
        std::memcpy(&samples[2], aRow1 + 2 * int64_t(x0), 2);
        std::memcpy(&samples[3], aRow1 + 2 * int64_t(x1), 2);
        if (aTransparent) {
            for (uint16_t& s : samples) {
                if (s == KKey565) s = aOut[i];
            }
        }
        aOut[i] = BilinearMix(samples, fx, aFy);
    }
}

void BilinearPlain16(CCanvas& aCanvas, const TRect& aRect, const CSprite& aSprite, bool aTransparent) {
    const int64_t sw = aSprite.Width(), sh = aSprite.Height();
    const int64_t dw = int64_t(aRect.right) - aRect.left, dh = int64_t(aRect.bottom) - aRect.top;
    TRect cut;
    if (!TCI::Cut(aCanvas, aRect.left, aRect.top, aRect.right, aRect.bottom, cut)) return;
    const int64_t stepX = (sw << 16) / dw, stepY = (sh << 16) / dh;
    const bool mapOn = aCanvas.ColourMapOn();
    // Four samples a pixel: read through the sprite's accessors they were
    // half of a stretched picture's time.
    const TSpritePixels pixels(aSprite);
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        int32_t y0, y1, fy;
        BilinearSample(int64_t(y) - aRect.top, stepY, sh - 1, y0, y1, fy);
        if (!mapOn) {
            uint16_t* out = TCI::At16(aCanvas, cut.left, y);
            const int32_t count = cut.right - cut.left;
            // The checked reads of the row's ends (see BilinearRow16).
            volatile uint16_t ends = uint16_t(out[0] ^ out[count - 1] ^ pixels.Pixel16(0, y0) ^
                                              pixels.Pixel16(int32_t(sw - 1), y0) ^ pixels.Pixel16(0, y1) ^
                                              pixels.Pixel16(int32_t(sw - 1), y1));
            (void)ends;
            BilinearRow16(out, count, int64_t(cut.left) - aRect.left, stepX, sw - 1,
                          pixels.iPixels + 2 * int64_t(y0) * pixels.iWidth,
                          pixels.iPixels + 2 * int64_t(y1) * pixels.iWidth, fy, aTransparent);
            continue;
        }
        for (int32_t x = cut.left; x < cut.right; ++x) {
            int32_t x0, x1, fx;
            BilinearSample(int64_t(x) - aRect.left, stepX, sw - 1, x0, x1, fx);
            uint16_t* out = TCI::At16(aCanvas, x, y);
            uint16_t samples[4] = {pixels.Pixel16(x0, y0), pixels.Pixel16(x1, y0), pixels.Pixel16(x0, y1),
                                   pixels.Pixel16(x1, y1)};
            for (uint16_t& s : samples) {
                if (s == KKey565) {
                    if (aTransparent) s = *out;
                } else {
                    s = TCI::Map565(aCanvas, s);
                }
            }
            *out = BilinearMix(samples, fx, fy);
        }
    }
}

// A run-length sprite drawn into a plain sprite of its size filled with
// aFill, which is then stretched into the rectangle transparently. When no
// temporary sprite can be had the rectangle is filled with grey 220.
void StretchThroughPlain(CCanvas& aCanvas, const TRect& aRect, const CSprite& aSprite, int32_t aFill) {
    CSprite* plain = CSprite::New(aSprite.Size(), 1, aSprite.BitsPerPixel());
    CCanvas* canvas = plain ? new CCanvas(&TCI::Palette(aCanvas)) : nullptr;
    if (!canvas || !canvas->CreateWithBuffer(plain->Size(), plain->Pixels(), plain->BitsPerPixel())) {
        delete canvas;
        CSprite::Free(plain);
        aCanvas.FillRect(aRect, 220, KFlatFill);
        return;
    }
    plain->Fill(aFill);
    TCI::CopyModes(aCanvas, *canvas);
    canvas->DrawSprite(TPoint(0, 0), &aSprite, 0);
    delete canvas;
    aCanvas.DrawSpriteStretched(aRect, plain, 1, 0);
    CSprite::Free(plain);
}

} // namespace

void CCanvas::DrawSpriteStretched(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent, int32_t aFast) {
    if (!aSprite || !iPixels) return;
    const bool runLength = aSprite->IsRunLength();
    const bool sameSize = TCI::HasSize(aRect, aSprite->Size());
    const TPoint topLeft(aRect.left, aRect.top);
    if (iBitsPerPixel == 16) {
        if (!aSprite->Is16Bit()) {
            if (runLength) StretchThroughPlain(*this, aRect, *aSprite, KIndexKey);
            else ScalePlain(*this, aRect, *aSprite, aTransparent, false, true);
        } else if (iDimmed && !runLength) {
            if (sameSize) DrawSpriteDimmed(topLeft, aSprite, aTransparent);
            else ScalePlain(*this, aRect, *aSprite, aTransparent, true, true);
        } else if (runLength) {
            StretchRle16(aRect, aSprite, 0);
        } else if (aFast) {
            DrawSprite16Fast(aRect, aSprite, aTransparent);
        } else {
            DrawSprite16Stretched(aRect, aSprite, aTransparent);
        }
        return;
    }
    if (runLength) {
        if (sameSize && !aSprite->Is16Bit()) DrawSprite(topLeft, aSprite, aTransparent);
        else StretchThroughPlain(*this, aRect, *aSprite, KIndexKey);
    } else if (aSprite->Is16Bit()) {
        ScalePlain(*this, aRect, *aSprite, aTransparent, false, false);
    } else if (sameSize) {
        DrawSprite(topLeft, aSprite, aTransparent);
    } else {
        ScalePlain(*this, aRect, *aSprite, aTransparent, false, true);
    }
}

void CCanvas::DrawSprite16Fast(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent) {
    if (!aSprite || !iPixels) return;
    if (iBitsPerPixel != 16 || !aSprite->Is16Bit() || aSprite->IsRunLength()) {
        DrawSpriteStretched(aRect, aSprite, aTransparent, 1);
        return;
    }
    ScalePlain(*this, aRect, *aSprite, aTransparent, false, true);
}

void CCanvas::DrawSprite16Stretched(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent) {
    if (!aSprite || !iPixels) return;
    if (iBitsPerPixel != 16 || !aSprite->Is16Bit() || aSprite->IsRunLength()) {
        DrawSpriteStretched(aRect, aSprite, aTransparent, 0);
        return;
    }
    const int64_t sw = aSprite->Width(), sh = aSprite->Height();
    const int64_t dw = int64_t(aRect.right) - aRect.left, dh = int64_t(aRect.bottom) - aRect.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    if (dw == sw && dh == sh && !aTransparent) {
        DrawSprite(TPoint(aRect.left, aRect.top), aSprite, 0);
        return;
    }
    if (dw > 100 * sw || dh > 100 * sh) {
        // Far too large to sample: a gradient in the colour of the centre.
        const uint16_t centre = aSprite->Pixel16(int32_t(sw / 2), int32_t(sh / 2));
        FillRectGradient(aRect, uint32_t(Red8(centre)) << 16 | uint32_t(Green8(centre)) << 8 | uint32_t(Blue8(centre)), 0, -1);
        return;
    }
    BilinearPlain16(*this, aRect, *aSprite, aTransparent);
}

void CCanvas::DrawSpriteInRect(const TRect& aRect, const CSprite* aSprite, int32_t aIndex, int32_t aOpaque) {
    if (!aSprite || !iPixels) return;
    const bool runLength = aSprite->IsRunLength();
    if (TCI::HasSize(aRect, aSprite->Size()) && !aOpaque && !(iBitsPerPixel == 8 && aSprite->Is16Bit())) {
        if (iDimmed) DrawSpriteDimmed(TPoint(aRect.left, aRect.top), aSprite, 1);
        else DrawSprite(TPoint(aRect.left, aRect.top), aSprite, 1);
    } else if (!runLength) {
        DrawSpriteStretched(aRect, aSprite, 1, 0);
    } else if (aSprite->Is16Bit() && iBitsPerPixel == 16) {
        StretchRle16(aRect, aSprite, 0);
    } else {
        StretchThroughPlain(*this, aRect, *aSprite, !aOpaque && iBitsPerPixel == 16 ? KIndexKey : aIndex);
    }
}

int32_t CCanvas::ExpandRleScaled(const TRect& aRect, const CSprite* aSprite, CSprite*& aColour, CSprite*& aAlpha) {
    aColour = aAlpha = nullptr;
    const int64_t width = int64_t(aRect.right) - aRect.left, height = int64_t(aRect.bottom) - aRect.top;
    if (!aSprite || !aSprite->IsRunLength() || width <= 0 || height <= 0) return KErrBadInput;
    if (width >= KSpriteMaxSide || height >= KSpriteMaxSide) return KErrNoMemory;  // no temporary sprite that large
    const TPoint size{int32_t(width), int32_t(height)};
    CSprite *colour = nullptr, *alpha = nullptr;
    const int32_t error = ExpandRle16(aSprite, colour, alpha);
    if (error != KErrNone) return error;
    CSprite* scaledColour = CSprite::New(size, 1, colour->BitsPerPixel());
    CSprite* scaledAlpha = CSprite::New(size, 1, 16);
    // Drawn into new sprites even at the same size: the colours under this
    // canvas's modes (colour map, dimming), the levels as they are. Planes
    // that could not be drawn are no planes (they would draw as black).
    const bool drawn = scaledColour && scaledAlpha && TCI::StretchInto(*this, colour, scaledColour, false) &&
                       TCI::StretchInto(*this, alpha, scaledAlpha, true);
    CSprite::Free(colour);
    CSprite::Free(alpha);
    if (!drawn) {
        CSprite::Free(scaledColour);
        CSprite::Free(scaledAlpha);
        return KErrNoMemory;
    }
    aColour = scaledColour;
    aAlpha = scaledAlpha;
    return KErrNone;
}

void CCanvas::StretchRle16(const TRect& aRect, const CSprite* aSprite, int32_t aWhiteKey) {
    if (!aSprite || !iPixels) return;
    CSprite *colour = nullptr, *alpha = nullptr;
    if (ExpandRleScaled(aRect, aSprite, colour, alpha) != KErrNone) return;
    DrawWithAlphaSprite(aRect, colour, alpha, aWhiteKey);
    CSprite::Free(colour);
    CSprite::Free(alpha);
}

namespace {

// The bytes of a checked run-length sprite from its header to the end of its
// last run: -1 when the runs do not read.
int64_t RunLengthBytes(const CSprite& aSprite) {
    TSpriteRunReader reader(aSprite);
    TSpriteRun run;
    while (reader.Next(run)) {
    }
    if (reader.Error()) return -1;
    return (aSprite.Pixels() - aSprite.Bytes()) + reader.BytesRead();
}

} // namespace

CKeptStretch::~CKeptStretch() { Forget(); }

void CKeptStretch::Forget() {
    CSprite::Free(iColour);
    CSprite::Free(iAlpha);
    delete iModes;
    iColour = iAlpha = nullptr;
    iModes = nullptr;
    iSprite = nullptr;
    iBytes.clear();
}

void CKeptStretch::Draw(CCanvas& aCanvas, const TRect& aRect, const CSprite* aSprite) {
    if (!aSprite || !aCanvas.iPixels) return;
    if (!TCI::Is16(aCanvas) || !aSprite->Is16Bit() || !aSprite->IsRunLength()) {
        aCanvas.DrawSpriteStretched(aRect, aSprite, 1, 0);
        return;
    }
    const int64_t bytes = RunLengthBytes(*aSprite);
    const TPoint size(int32_t(int64_t(aRect.right) - aRect.left), int32_t(int64_t(aRect.bottom) - aRect.top));
    const bool same = iColour && bytes >= 0 && size == iSize && int64_t(iBytes.size()) == bytes &&
                      std::memcmp(iBytes.data(), aSprite->Bytes(), size_t(bytes)) == 0 && TCI::SameModes(*iModes, aCanvas);
    if (!same) {
        Forget();
        CSprite *colour = nullptr, *alpha = nullptr;
        if (aCanvas.ExpandRleScaled(aRect, aSprite, colour, alpha) != KErrNone) return;
        CCanvas* modes = bytes >= 0 ? new CCanvas(&TCI::Palette(aCanvas)) : nullptr;
        if (!modes) {
            // Nothing to keep them by: drawn once, as the canvas draws them.
            aCanvas.DrawWithAlphaSprite(aRect, colour, alpha, 0);
            CSprite::Free(colour);
            CSprite::Free(alpha);
            return;
        }
        TCI::CopyModes(aCanvas, *modes);
        iModes = modes;
        iColour = colour;
        iAlpha = alpha;
        iSize = size;
        iSprite = aSprite;
        iBytes.assign(aSprite->Bytes(), aSprite->Bytes() + bytes);
        ++iBuilds;
    }
    aCanvas.DrawWithAlphaSprite(aRect, iColour, iAlpha, 0);
}
