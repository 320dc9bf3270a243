// Unscaled sprite blits: plain and run-length sprites, parts, tiles,
// translucent and faded drawing, alpha sprites and brightness-adjusted
// drawing. Every path cuts its area with TCanvasInternals::Cut first.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/active/Errors.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/CanvasInternals.h"
#include "graphics/canvas/SpriteRuns.h"

using TCI = TCanvasInternals;

namespace {

// Puts plain sprite pixels onto the surface by the unscaled blit rules,
// chosen once per blit.
class TPixelPut {
public:
    // The draw mode is fixed here from the surface depth, the sprite depth, the text mode and the
    // colour map, so Put only has to switch on it. A change to the canvas's modes after this point
    // is not seen consistently, so build a new object for each blit.
    TPixelPut(CCanvas& aCanvas, const CSprite& aSprite, bool aTransparent, bool aDimmed)
        : iCanvas(aCanvas), iSprite(aSprite), iTransparent(aTransparent), iDimmed(aDimmed) {
        const bool text = aCanvas.TextDrawing();
        // In text mode the index left undrawn is white rather than the key, so an 8-bit glyph
        // image on a white ground leaves its ground out.
        iKey = text ? KIndexWhite : KIndexKey;
        if (!TCI::Is16(aCanvas)) {
            if (aSprite.Is16Bit()) {
                iMode = E16To8;
                iMap = aCanvas.ColourMapOn() ? aCanvas.ColourMap() : nullptr;
            } else {
                iMode = E8To8;
                // Text mode skips its key even when the caller asked for an opaque blit.
                iKeyed = aTransparent || text;
                iMap = TCI::EffectiveMap(aCanvas, iScratch);
            }
        } else if (aSprite.Is16Bit()) {
            iMode = E16To16;
        } else if (!aTransparent && !text) {
            // An opaque 8-bit sprite outside text mode has no key test, so each pixel is written,
            // through the colour map when one is on.
            iMode = E8To16;
            iMap = aCanvas.ColourMapOn() ? aCanvas.ColourMap() : nullptr;
        } else {
            iMap = TCI::EffectiveMap(aCanvas, iScratch);
            // With a map in force the mapped indexes are read as coverage levels and blended over
            // the surface; without one they are plain colours with the key left out.
            iMode = iMap ? E8To16Coverage : E8To16Keyed;
        }
    }

    // Neither position is checked here. Callers cut the destination first and derive the sprite
    // position from the cut area, which keeps both inside their pixels.
    void Put(int32_t aSx, int32_t aSy, int32_t aX, int32_t aY) {
        switch (iMode) {
            case E8To8: {
                const uint8_t v = Pixel8(aSx, aSy);
                // The key is compared with the sprite's own index, before mapping, so an index
                // that the map turns into the key is still drawn.
                if (iKeyed && v == iKey) return;
                *TCI::At8(iCanvas, aX, aY) = iMap ? iMap[v] : v;
                return;
            }
            case E16To8: {
                uint16_t p = Pixel16(aSx, aSy);
                // This test must come before dimming, which would change the key colour and make
                // it miss.
                if (iTransparent && p == KKey565) return;
                if (iDimmed) p = TCI::Dim(p);
                // The order is dim, reduce to the nearest index, then map: the colour map is a
                // table of indexes and cannot take an RGB565 value.
                const int32_t index = NearestIndexOf565(p);
                *TCI::At8(iCanvas, aX, aY) = iMap ? iMap[index] : uint8_t(index);
                return;
            }
            case E16To16: {
                uint16_t p = Pixel16(aSx, aSy);
                if (iTransparent && p == KKey565) return;
                if (iDimmed) p = TCI::Dim(p);
                *TCI::At16(iCanvas, aX, aY) = TCI::Map565(iCanvas, p);
                return;
            }
            case E8To16: {
                const uint8_t v = Pixel8(aSx, aSy);
                *TCI::At16(iCanvas, aX, aY) = Rgb565(iMap ? iMap[v] : v);
                return;
            }
            case E8To16Keyed: {
                const uint8_t v = Pixel8(aSx, aSy);
                if (v != iKey) *TCI::At16(iCanvas, aX, aY) = Rgb565(v);
                return;
            }
            case E8To16Coverage: {
                const uint8_t v = Pixel8(aSx, aSy);
                if (v == iKey) return;
                // This is the one mode that reads the surface: the level is taken from the green
                // of the mapped index's colour and mixed with the pixel already there, so putting
                // the same pixel twice can give a different result.
                uint16_t* out = TCI::At16(iCanvas, aX, aY);
                *out = TCI::Coverage(iCanvas, *out, TCI::GreenLevel(iMap[v]));
                return;
            }
        }
    }

private:
    uint16_t Pixel16(int32_t aSx, int32_t aSy) const { return iPixels.Pixel16(aSx, aSy); }
    uint8_t Pixel8(int32_t aSx, int32_t aSy) const { return iPixels.Pixel8(aSx, aSy); }

    enum EMode { E8To8, E16To8, E16To16, E8To16, E8To16Keyed, E8To16Coverage };
    CCanvas& iCanvas;
    // Must stay declared before iPixels, which is initialised from it; members are initialised in
    // order of declaration.
    const CSprite& iSprite;
    const TSpritePixels iPixels{iSprite};
    bool iTransparent, iDimmed;
    bool iKeyed = true;
    int32_t iKey;
    EMode iMode = E8To8;
    const uint8_t* iMap = nullptr;
    // Not initialised, because it is reached only through iMap, after EffectiveMap has been given
    // it to work in. As a member it lives as long as that pointer.
    uint8_t iScratch[KPaletteSize];
};

// The right and bottom edges are summed in 64 bits, since a position near the 32-bit limit plus
// the sprite's size would overflow before Cut could drop it.
void BlitPlain(CCanvas& aCanvas, const TPoint& aTopLeft, const CSprite& aSprite, bool aTransparent, bool aDimmed) {
    TRect cut;
    if (!TCI::Cut(aCanvas, aTopLeft.x, aTopLeft.y, int64_t(aTopLeft.x) + aSprite.Width(),
                  int64_t(aTopLeft.y) + aSprite.Height(), cut)) {
        return;
    }
    TPixelPut put(aCanvas, aSprite, aTransparent, aDimmed);
    // The sprite pixel that lands on the first visible surface pixel. With the sprite at x = -3
    // and the cut starting at 0, sx is 3, so three columns are passed over.
    const int32_t sx = cut.left - aTopLeft.x, sy = cut.top - aTopLeft.y;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        for (int32_t x = cut.left; x < cut.right; ++x) put.Put(sx + x - cut.left, sy + y - cut.top, x, y);
    }
}

// Normal follows the canvas's glyph modes, faded mixes each pixel with the surface by aFade, and
// adjusted turns each colour into the palette's grey before it is written.
enum ERunStyle { ERunsNormal, ERunsFaded, ERunsAdjusted };

// Draws the runs of a checked run-length sprite with its box at aTopLeft +
// the box offset; each piece of a run is cut to the drawable area.
void DrawRuns(CCanvas& aCanvas, const TPoint& aTopLeft, const CSprite& aSprite, bool aDimmed, ERunStyle aStyle,
              int32_t aFade) {
    // Adjusted drawing is exempt and goes on to the runs, writing its greys through Write565
    // whatever the surface depth.
    if (!TCI::Is16(aCanvas) && aSprite.Is16Bit() && aStyle != ERunsAdjusted) {
        // 8-bit surfaces cannot show 16-bit runs: an orange stand-in.
        auto end = [](int32_t aStart, int32_t aSize) { return int32_t(std::min<int64_t>(int64_t(aStart) + aSize, INT32_MAX)); };
        aCanvas.FillRect(TRect(aTopLeft.x, aTopLeft.y, end(aTopLeft.x, aSprite.Width()), end(aTopLeft.y, aSprite.Height())), 122, 2);
        return;
    }
    TSpriteRunReader reader(aSprite);
    // Run positions count from the box, and the box has its own offset within the sprite, so both
    // are added to the top-left.
    const int64_t boxLeft = int64_t(aTopLeft.x) + reader.BoxX(), boxTop = int64_t(aTopLeft.y) + reader.BoxY();
    const int32_t boxWidth = reader.BoxWidth(), boxHeight = reader.BoxHeight();
    TRect boxCut;
    const bool visible = TCI::Cut(aCanvas, boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight, boxCut);
    // True only when cutting removed nothing from the box. The glyph modes below depend on it, so
    // the same 8-bit glyph can be drawn differently once it touches the edge of the clip.
    const bool inside = visible && boxCut.left == boxLeft && boxCut.top == boxTop &&
                        boxCut.right == boxLeft + boxWidth && boxCut.bottom == boxTop + boxHeight;
    const bool surface16 = TCI::Is16(aCanvas);
    const bool glyphMix = TCI::GlyphMixOn(aCanvas);
    const bool mapOn = aCanvas.ColourMapOn();
    const uint8_t* map = aCanvas.ColourMap();

    // 8-bit runs: how their indexes are drawn.
    enum { EPlain, EMix, ECoverage, ESkip } indexMode = EPlain;
    bool italic = false;
    // For normal 8-bit runs: a box wholly in view uses the glyph mix if it is on, else coverage on
    // a 16-bit surface with the glyph flag, else plain indexes. A box not wholly in view is left
    // out altogether under the glyph mix and is otherwise drawn with plain indexes.
    if (!aSprite.Is16Bit() && aStyle == ERunsNormal) {
        if (inside && glyphMix) {
            indexMode = EMix;
        } else if (inside && surface16 && TCI::GlyphFlag(aCanvas)) {
            indexMode = ECoverage;
            italic = TCI::Italic(aCanvas);
        } else if (!inside && glyphMix) {
            indexMode = ESkip;
        } else {
            italic = !inside && surface16 && TCI::Italic(aCanvas);
        }
        if (indexMode == ESkip) return;
    }
    // A slanted glyph may still reach the drawable area when its upright box lies outside it,
    // because its rows move right. So only upright glyphs can be dropped here; the cut of each run
    // decides for the others.
    if (!visible && !italic) return;

    // The source's weight out of 256. Transparency 1 gives 99 * 255 / 99 = 255 and 100 gives 0. It
    // is used by the faded style alone, whose caller keeps aFade within 1 to 100; the other styles
    // pass 0.
    const int32_t fadeWeight = (100 - aFade) * 255 / 99;
    // The same fade on the 0 to 31 scale of blend levels, where a higher level shows more of the
    // surface: 50 gives 15 and 100 gives 31.
    const int32_t fadeLevel = aFade * 31 / 100;
    const CPalette& palette = TCI::Palette(aCanvas);
    const int32_t brightness = palette.Brightness(), contrast = palette.Contrast();
    auto grey = [&](uint16_t aPixel) {
        uint16_t out;
        CCanvas::GreyPixel(out, aPixel, brightness, contrast);
        return out;
    };

    TSpriteRun run;
    while (reader.Next(run)) {
        const int64_t y = boxTop + run.iY;
        // The slant moves a row right by a third of its distance from the box's bottom. In a box
        // 12 high, row 0 moves 4 pixels and row 9 moves 1.
        const int64_t x = boxLeft + run.iX + (italic ? (boxHeight - run.iY) / 3 : 0);
        TRect cut;
        // Each run is cut by itself as an area one row high, because the slant moves rows by
        // different amounts and a cut of the whole box would not fit them.
        if (!TCI::Cut(aCanvas, x, y, x + run.iCount, y + 1, cut)) continue;
        // The run's first visible pixel; run data must be indexed from here, not from the left
        // edge of the cut.
        const int32_t first = int32_t(cut.left - x);
        for (int32_t k = 0; k < cut.right - cut.left; ++k) {
            const int32_t px = cut.left + k, py = cut.top, j = first + k;
            if (run.iKind == ERunIndexes) {
                const uint8_t v = run.iData[j];
                if (aStyle == ERunsAdjusted) {
                    uint16_t colour = Rgb565(mapOn ? map[v] : v);
                    // The glyph mix replaces the mapped colour instead of adding to it, and is
                    // made against the current surface pixel before the result turns grey.
                    if (glyphMix) colour = TCI::GlyphMix565(aCanvas, v, TCI::Read565(aCanvas, px, py));
                    TCI::Write565(aCanvas, px, py, grey(colour));
                } else if (aStyle == ERunsFaded) {
                    const uint32_t source = Rgb565(mapOn ? map[v] : v), dest = TCI::Read565(aCanvas, px, py);
                    auto mix = [&](int32_t aShift, int32_t aMask) {
                        const int32_t s = int32_t(source >> aShift) & aMask, d = int32_t(dest >> aShift) & aMask;
                        // The two weights add up to 256, so no field can exceed its mask. At
                        // transparency 50 the weight is 128, and red 31 over 0 gives 31 * 128 >> 8
                        // = 15.
                        return ((s * fadeWeight + d * (256 - fadeWeight)) >> 8) << aShift;
                    };
                    TCI::Write565(aCanvas, px, py, uint16_t(mix(11, 31) | mix(5, 63) | mix(0, 31)));
                } else if (surface16) {
                    uint16_t* out = TCI::At16(aCanvas, px, py);
                    if (indexMode == EMix) *out = TCI::GlyphMix565(aCanvas, v, *out);
                    else if (indexMode == ECoverage) *out = TCI::Coverage(aCanvas, *out, TCI::GreenLevel(v));
                    else *out = Rgb565(mapOn ? map[v] : v);
                } else {
                    uint8_t* out = TCI::At8(aCanvas, px, py);
                    *out = indexMode == EMix ? TCI::GlyphMixIndex(aCanvas, v, *out) : (mapOn ? map[v] : v);
                }
                continue;
            }
            // Only a run of the pixels kind stores a colour for each pixel; other 16-bit runs
            // store one colour for their whole length, so the offset stays 0.
            const uint16_t pixel = LoadPixel16(run.iData + (run.iKind == ERunPixels ? 2 * j : 0));
            const bool blend = run.iKind == ERunBlend;
            if (mapOn && aStyle != ERunsAdjusted) {
                // Under a colour map the soft edges become hard in normal drawing: blend pixels of
                // level 16 or more are left out, and those below are written at full strength.
                if (blend && run.iLevel >= 16) continue;
                const uint16_t mapped = TCI::MapRunPixel(aCanvas, pixel, aDimmed && aStyle == ERunsNormal);
                if (aStyle == ERunsFaded) {
                    // Moves the run's own level towards 31 by the fade's share of what remains:
                    // level 10 at fade 50 becomes 10 + 21 * 50 / 100 = 20. Pixels that were
                    // already translucent therefore stay fainter than solid ones.
                    const int32_t level = blend ? run.iLevel + (31 - run.iLevel) * aFade / 100 : fadeLevel;
                    TCI::Write565(aCanvas, px, py, TCI::BlendLevel(mapped, TCI::Read565(aCanvas, px, py), level));
                } else {
                    TCI::Write565(aCanvas, px, py, mapped);
                }
                continue;
            }
            // The source turns grey before any blending, so a translucent run mixes its grey with
            // the surface pixel as that stands.
            const uint16_t source = aStyle == ERunsAdjusted ? grey(pixel) : pixel;
            uint16_t out;
            if (aStyle == ERunsFaded) {
                const int32_t level = blend ? run.iLevel + (31 - run.iLevel) * aFade / 100 : fadeLevel;
                out = TCI::BlendLevel(source, TCI::Read565(aCanvas, px, py), level);
            } else if (blend) {
                uint16_t dest = TCI::Read565(aCanvas, px, py);
                if (dest == KKey565) dest = 0xFFFF;  // against white where the key shows
                out = TCI::BlendLevel(source, dest, run.iLevel);
                // Dimming follows the blend, so the part of the surface that shows through is
                // darkened as well.
                if (aDimmed) out = TCI::Dim(out);
            } else {
                out = aDimmed ? TCI::Dim(source) : source;
            }
            TCI::Write565(aCanvas, px, py, out);
        }
    }
}

// One row of an alpha blit onto RGB565: aCount pixels of aTarget, their
// colours from aColourRow (16-bit, else palette indexes) and their levels
// from aAlphaRow's 16-bit pixels. The status bar's backgrounds are blitted
// so in every frame, and the sanitizers' checks of each pixel's three reads
// and one write were most of the blit: this one loop is left out of them;
// its caller cuts the rows to the canvas and the sprites and touches both
// ends of the three rows in checked code.
__attribute__((no_sanitize("address", "undefined"))) void AlphaRow16(uint16_t* aTarget, const uint8_t* aAlphaRow,
                                                                      const uint8_t* aColourRow, bool aColour16,
                                                                      int32_t aCount, bool aWhiteKey) {
    for (int32_t i = 0; i < aCount; ++i) {
        uint16_t alpha;
        // Copied as bytes because the row pointer is a byte pointer with no promise of 16-bit
        // alignment.
        std::memcpy(&alpha, aAlphaRow + 2 * int64_t(i), 2);
        // The level sits in the six bits of the green field and tells how much of the target
        // stays: 0 writes the colour as it is and 63 leaves the target alone.
        const int32_t level = (alpha >> 5) & 63;
        if (level == 63) continue;
        uint16_t colour;
        if (aColour16) std::memcpy(&colour, aColourRow + 2 * int64_t(i), 2);
        else colour = Rgb565(aColourRow[i]);
        if (aWhiteKey && colour == KKey565) colour = 0xFFFF;
        if (level != 0) {
            const uint16_t dest = aTarget[i];
            // Levels up to 31 are taken out of 32, higher ones out of level + 1: level 8 is passed
            // as 8 of 32 and level 40 as 40 of 41. DrawWithAlphaSprite's own loop uses the same
            // rule, and the two must agree for both surface depths to look alike.
            colour = level <= 31 ? TCI::BlendChannels8(colour, dest, level, 32)
                                 : TCI::BlendChannels8(colour, dest, level, level + 1);
        }
        aTarget[i] = colour;
    }
}

} // namespace

// ---- unscaled

void CCanvas::DrawSprite(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparent) {
    if (!aSprite || !iPixels) return;
    // A run-length sprite ignores aTransparent, since its gaps are simply not stored. It also
    // follows the canvas's dimmed mode, whereas a plain sprite drawn here is not dimmed.
    if (aSprite->IsRunLength()) DrawRle(aTopLeft, aSprite);
    else BlitPlain(*this, aTopLeft, *aSprite, aTransparent, false);
}

// Dims whatever the canvas's dimmed mode says. Only 16-bit colours are affected: index runs and
// plain 8-bit sprites come out as usual.
void CCanvas::DrawSpriteDimmed(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparent) {
    if (!aSprite || !iPixels) return;
    if (aSprite->IsRunLength()) DrawRuns(*this, aTopLeft, *aSprite, true, ERunsNormal, 0);
    else BlitPlain(*this, aTopLeft, *aSprite, aTransparent, aSprite->Is16Bit());
}

void CCanvas::DrawRle(const TPoint& aTopLeft, const CSprite* aSprite) {
    if (!aSprite || !iPixels) return;
    // A plain sprite is accepted too and is drawn with its key left out, so callers need not check
    // the kind first.
    if (!aSprite->IsRunLength()) BlitPlain(*this, aTopLeft, *aSprite, true, false);
    else DrawRuns(*this, aTopLeft, *aSprite, iDimmed, ERunsNormal, 0);
}

void CCanvas::DrawRleFaded(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparencyPercent) {
    if (!aSprite || !iPixels) return;
    // Fading needs run-length data and a 16-bit surface; anything else is drawn unfaded instead of
    // being dropped.
    if (!aSprite->IsRunLength() || iBitsPerPixel != 16) {
        DrawRle(aTopLeft, aSprite);
        return;
    }
    // The lower limit of 1 keeps the source weight at 255 or less; 0 percent would give 257 and a
    // negative weight for the surface.
    DrawRuns(*this, aTopLeft, *aSprite, false, ERunsFaded, std::clamp(aTransparencyPercent, 1, 100));
}

void CCanvas::DrawSpriteCentred(const TRect& aRect, const CSprite* aSprite) {
    if (!aSprite) return;
    // Passes 0 for transparency, so outside text mode a plain sprite covers its whole area, key
    // pixels included.
    DrawSprite(aRect.AlignPosition(aSprite->Size(), 0), aSprite, 0);
}

const CSprite* CCanvas::DrawSpritePart(const TPoint& aTopLeft, const CSprite* aSprite, const TPoint& aSource,
                                       int32_t aWidth, int32_t aHeight) {
    // Handing the sprite back tells the caller that this path cannot draw it. A null result covers
    // both a drawn part and one with nothing visible.
    if (!aSprite || aSprite->IsRunLength() || !aSprite->Is16Bit() || iBitsPerPixel != 16) return aSprite;
    // The source part cut to the sprite, the destination moved with it.
    const int64_t sl = std::max<int64_t>(aSource.x, 0), st = std::max<int64_t>(aSource.y, 0);
    const int64_t sr = std::min<int64_t>(int64_t(aSource.x) + aWidth, aSprite->Width());
    const int64_t sb = std::min<int64_t>(int64_t(aSource.y) + aHeight, aSprite->Height());
    // The fixed distance from sprite to surface coordinates. For a target x of 10 and a source x
    // of -2 it is 12, so sprite column 0 lands at 12 and the two missing columns stay undrawn.
    const int64_t dx = int64_t(aTopLeft.x) - aSource.x, dy = int64_t(aTopLeft.y) - aSource.y;
    TRect cut;
    // A zero or negative width or height gives an empty source range and ends here.
    if (sl >= sr || st >= sb || !TCI::Cut(*this, sl + dx, st + dy, sr + dx, sb + dy, cut)) return nullptr;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        // The pointer runs along the row without further checks, which is allowed because the cut
        // lies within the surface. There is no key test: key pixels are copied like the others.
        uint16_t* out = TCI::At16(*this, cut.left, y);
        for (int32_t x = cut.left; x < cut.right; ++x) {
            *out++ = TCI::Map565(*this, aSprite->Pixel16(int32_t(x - dx), int32_t(y - dy)));
        }
    }
    return nullptr;
}

void CCanvas::DrawSpriteTranslucent(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aPercent) {
    if (!aSprite || aSprite->IsRunLength() || !iPixels) return;
    TRect cut;
    if (!TCI::Cut(*this, aTopLeft.x, aTopLeft.y, int64_t(aTopLeft.x) + aSprite->Width(),
                  int64_t(aTopLeft.y) + aSprite->Height(), cut)) {
        return;
    }
    // The weight of the surface, not of the sprite: 25 percent gives 64 of 256, so red 31 over 0
    // becomes 31 * 192 / 256 = 23. At 0 the sprite replaces the surface and at 100 the surface is
    // unchanged.
    const int32_t p = std::clamp(aPercent, 0, 100) * 256 / 100;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        for (int32_t x = cut.left; x < cut.right; ++x) {
            const int32_t sx = x - aTopLeft.x, sy = y - aTopLeft.y;
            uint16_t source;
            if (aSprite->Is16Bit()) {
                source = aSprite->Pixel16(sx, sy);
                // Key pixels are left out in both depths without any flag, and before the mix,
                // which would blur the key into a visible colour.
                if (source == KKey565) continue;
            } else {
                const uint8_t v = aSprite->Pixel8(sx, sy);
                if (v == KIndexKey) continue;
                source = Rgb565(v);
            }
            const uint32_t dest = TCI::Read565(*this, x, y);
            auto mix = [&](int32_t aShift, int32_t aMask) {
                const int32_t s = int32_t(source >> aShift) & aMask, d = int32_t(dest >> aShift) & aMask;
                return ((d * p + s * (256 - p)) / 256) << aShift;
            };
            TCI::Write565(*this, x, y, uint16_t(mix(11, 31) | mix(5, 63) | mix(0, 31)));
        }
    }
}

void CCanvas::DrawSpriteTiled(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent, int32_t aRepeat) {
    if (!aSprite || aSprite->IsRunLength() || !iPixels) return;
    const int32_t w = aSprite->Width(), h = aSprite->Height();
    // Also protects the remainders below from a division by zero.
    if (w <= 0 || h <= 0) return;
    int64_t right = aRect.right, bottom = aRect.bottom;
    // A direction whose bit is not set gets one tile at most, and less when the rectangle is
    // smaller.
    if (!(aRepeat & 1)) right = std::min<int64_t>(right, int64_t(aRect.left) + w);
    if (!(aRepeat & 2)) bottom = std::min<int64_t>(bottom, int64_t(aRect.top) + h);
    TRect cut;
    if (!TCI::Cut(*this, aRect.left, aRect.top, right, bottom, cut)) return;
    TPixelPut put(*this, *aSprite, aTransparent, false);
    // Tiles are counted from the rectangle's corner, not from the clip, so a partial redraw meets
    // its surroundings. With the rectangle at -25, a tile 10 wide and the cut at 0, drawing starts
    // in column 5.
    const int32_t column0 = int32_t((int64_t(cut.left) - aRect.left) % w);
    int32_t sy = int32_t((int64_t(cut.top) - aRect.top) % h);
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        int32_t sx = column0;
        for (int32_t x = cut.left; x < cut.right; ++x) {
            put.Put(sx, sy, x, y);
            if (++sx == w) sx = 0;
        }
        if (++sy == h) sy = 0;
    }
}

// ---- alpha sprites

int32_t CCanvas::ExpandRle16(const CSprite* aSprite, CSprite*& aColour, CSprite*& aAlpha) {
    // Cleared first, so that each failure below leaves both null and a caller can free them
    // without checking the result.
    aColour = aAlpha = nullptr;
    // A null or plain sprite is refused with an error code of its own, distinct from the one for
    // short memory.
    if (!aSprite || !aSprite->IsRunLength()) return KErrBadInput;
    const TPoint size = aSprite->Size();
    CSprite* colour = CSprite::New(size, 1, aSprite->BitsPerPixel());
    CSprite* alpha = CSprite::New(size, 1, 16);
    if (!colour || !alpha) {
        CSprite::Free(colour);
        CSprite::Free(alpha);
        return KErrNoMemory;
    }
    // Pixels that no run covers keep these two fills: the key in the colour sprite and the undrawn
    // level in the alpha sprite.
    colour->Fill(KIndexKey);
    alpha->Fill(NearestColourIndex(0, 255, 0));  // 0x07E0: level 63, not drawn
    TSpriteRunReader reader(*aSprite);
    TSpriteRun run;
    while (reader.Next(run)) {
        const int32_t y = reader.BoxY() + run.iY;
        for (int32_t j = 0; j < run.iCount; ++j) {
            const int32_t x = reader.BoxX() + run.iX + j;
            if (run.iKind == ERunIndexes) {
                colour->Pixels()[int64_t(y) * size.x + x] = run.iData[j];
                alpha->SetPixel16(x, y, 0);
                continue;
            }
            colour->SetPixel16(x, y, LoadPixel16(run.iData + (run.iKind == ERunPixels ? 2 * j : 0)));
            // Only blend runs carry a level; solid ones get 0, which is opaque. A level of 16 is
            // stored as 16 << 5 = 0x0200, where DrawWithAlphaSprite reads it back.
            alpha->SetPixel16(x, y, uint16_t(run.iKind == ERunBlend ? (run.iLevel & 63) << 5 : 0));
        }
    }
    // Handed over only once both are filled; from here the caller owns them and must free both.
    aColour = colour;
    aAlpha = alpha;
    return KErrNone;
}

void CCanvas::DrawWithAlphaSprite(const TRect& aRect, const CSprite* aColour, const CSprite* aAlpha, int32_t aWhiteKey) {
    if (!aColour || !aAlpha || aColour->IsRunLength() || aAlpha->IsRunLength() || !aAlpha->Is16Bit()) return;
    // The area is what the two sprites have in common. Only the rectangle's corner is used, so
    // nothing is scaled here.
    const int64_t w = std::min(aColour->Width(), aAlpha->Width()), h = std::min(aColour->Height(), aAlpha->Height());
    TRect cut;
    if (!TCI::Cut(*this, aRect.left, aRect.top, aRect.left + w, aRect.top + h, cut)) return;
    // The two sprites' rows are read through their own pointers: calling
    // into the sprites for each pixel of the status bar's backgrounds,
    // drawn every frame, was most of the blit's time.
    const bool colour16 = aColour->Is16Bit();
    const int64_t colourWidth = aColour->Width(), alphaWidth = aAlpha->Width();
    const uint8_t* colourPixels = aColour->Pixels();
    const uint8_t* alphaPixels = aAlpha->Pixels();
    // So is the canvas's own row, when it holds RGB565.
    const bool target16 = TCI::Is16(*this);
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
        const int64_t sy = y - aRect.top;
        // Each row offset uses its own sprite's width, because the two may differ in width even
        // though only the common part is drawn.
        const uint8_t* alphaRow = alphaPixels + 2 * sy * alphaWidth;
        const uint8_t* colourRow = colourPixels + (colour16 ? 2 : 1) * sy * colourWidth;
        uint16_t* targetRow = target16 ? TCI::At16(*this, 0, y) : nullptr;
        if (targetRow) {
            // Both ends are inclusive, hence the - 1. They exist because Cut has reported a
            // non-empty area.
            const int64_t first = cut.left - aRect.left, last = cut.right - 1 - aRect.left;
            // The checked reads of the three rows' ends (see AlphaRow16).
            volatile uint16_t ends = uint16_t(targetRow[cut.left] ^ targetRow[cut.right - 1] ^
                                              LoadPixel16(alphaRow + 2 * first) ^ LoadPixel16(alphaRow + 2 * last) ^
                                              (colour16 ? LoadPixel16(colourRow + 2 * first) ^
                                                              LoadPixel16(colourRow + 2 * last)
                                                        : colourRow[first] ^ colourRow[last]));
            (void)ends;
            AlphaRow16(targetRow + cut.left, alphaRow + 2 * first, colourRow + (colour16 ? 2 : 1) * first, colour16,
                       cut.right - cut.left, aWhiteKey != 0);
            continue;
        }
        for (int32_t x = cut.left; x < cut.right; ++x) {
            const int64_t sx = x - aRect.left;
            // Surfaces that are not 16-bit are handled here pixel by pixel, with the target read
            // and written as RGB565 through the helpers.
            const int32_t level = (LoadPixel16(alphaRow + 2 * sx) >> 5) & 63;
            if (level == 63) continue;
            uint16_t colour = colour16 ? LoadPixel16(colourRow + 2 * sx) : Rgb565(colourRow[sx]);
            if (aWhiteKey && colour == KKey565) colour = 0xFFFF;
            if (level != 0) {
                const uint16_t dest = targetRow ? targetRow[x] : TCI::Read565(*this, x, y);
                colour = level <= 31 ? TCI::BlendChannels8(colour, dest, level, 32)
                                     : TCI::BlendChannels8(colour, dest, level, level + 1);
            }
            if (targetRow) targetRow[x] = colour;
            else TCI::Write565(*this, x, y, colour);
        }
    }
}

// ---- brightness and contrast

void CCanvas::GreyPixel(uint16_t& aOut, uint16_t aPixel, int32_t aBrightness, int32_t aContrast) {
    // Narrowing to a signed byte lets a setting kept as an unsigned byte act as a negative one:
    // 200 becomes -56.
    const int32_t brightness = int8_t(aBrightness), contrast = int8_t(aContrast);
    const int32_t sum = Red8(aPixel) + Green8(aPixel) + Blue8(aPixel);
    // Contrast scales the distance from the middle value 384 by (contrast + 28) / 128, so 100
    // leaves it unchanged, and each step of brightness adds 7. White (765) with both at 0 gives
    // 384 + (381 * 28 >> 7) = 467. The clamp keeps v within 0 to 255, so the packed fields cannot
    // overflow.
    const int32_t level = std::clamp(brightness * 7 + (((sum - 384) * (contrast + 28)) >> 7) + 384, 0, 765);
    const int32_t v = level / 3;
    aOut = uint16_t((v >> 3) << 11 | (v >> 2) << 5 | (v >> 3));
}

CSprite* CCanvas::MakeAdjustedCopy(const CSprite* aSprite) {
    if (!aSprite) return nullptr;
    CSprite* copy = CSprite::New(aSprite->Size(), 1, 16);
    if (!copy) return nullptr;
    const CPalette& palette = TCI::Palette(*this);
    if (aSprite->IsRunLength()) {
        // What the runs do not cover stays the key and so transparent. DrawRuns treats a key pixel
        // below a translucent run as white, so soft edges are mixed with white here.
        copy->Fill(KIndexKey);
        // This canvas draws straight into the copy's pixels, so it must be deleted before the copy
        // is freed or handed out.
        CCanvas* canvas = new CCanvas(iPalette);
        if (!canvas || !canvas->CreateWithBuffer(copy->Size(), copy->Pixels(), 16)) {
            delete canvas;
            CSprite::Free(copy);
            return nullptr;
        }
        // DrawRuns takes the colour map and glyph mix from the canvas it draws into, so without
        // this step the copy would lose them.
        TCI::CopyModes(*this, *canvas);
        DrawRuns(*canvas, TPoint(0, 0), *aSprite, false, ERunsAdjusted, 0);
        delete canvas;
        return copy;
    }
    const int32_t w = aSprite->Width(), h = aSprite->Height();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint16_t p;
            if (aSprite->Is16Bit()) {
                p = aSprite->Pixel16(x, y);
            } else {
                const uint8_t v = aSprite->Pixel8(x, y);
                // The index key becomes the RGB565 key, so the 16-bit copy keeps the transparent
                // pixels of an 8-bit sprite.
                p = v == KIndexKey ? KKey565 : Rgb565(v);
            }
            // The key is left out so that it stays transparent. No adjusted pixel can turn into it
            // by chance, since a grey has equal red and blue fields and 0xF800 does not.
            if (p != KKey565) GreyPixel(p, p, palette.Brightness(), palette.Contrast());
            copy->SetPixel16(x, y, p);
        }
    }
    return copy;
}

int32_t CCanvas::DrawSpriteAdjusted(const TRect& aRect, const CSprite* aSprite) {
    if (!aSprite || !iPixels) return 0;
    const TPoint topLeft(aRect.left, aRect.top);
    if (aSprite->IsRunLength()) {
        // Runs are drawn directly when no scaling is needed. Index runs always take this way, at
        // their own size from the rectangle's corner, whatever the rectangle's size.
        if (!aSprite->Is16Bit() || TCI::HasSize(aRect, aSprite->Size())) {
            DrawRuns(*this, topLeft, *aSprite, false, ERunsAdjusted, 0);
            return 1;
        }
        CSprite *colour = nullptr, *alpha = nullptr;
        if (ExpandRleScaled(aRect, aSprite, colour, alpha) != KErrNone) return 0;
        // Only the colours are adjusted; the levels in the alpha sprite must stay as they are, or
        // the shape of the edges would change.
        CSprite* adjusted = MakeAdjustedCopy(colour);
        if (adjusted) DrawWithAlphaSprite(aRect, adjusted, alpha, 0);
        // Reached whether or not the copy was made, so all three sprites are released on both
        // outcomes and the result depends on the copy alone.
        CSprite::Free(adjusted);
        CSprite::Free(colour);
        CSprite::Free(alpha);
        return adjusted ? 1 : 0;
    }
    CSprite* copy = MakeAdjustedCopy(aSprite);
    if (!copy) return 0;
    // Drawn as transparent because MakeAdjustedCopy keeps key pixels as the key; an opaque blit
    // would show them.
    DrawSpriteStretched(aRect, copy, 1, 0);
    CSprite::Free(copy);
    return 1;
}
