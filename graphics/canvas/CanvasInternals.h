// Helpers shared by the canvas's source files; internal to the graphics
// layer. Cut is the one place where drawing areas meet the clip rectangle
// and the surface: every writer below expects coordinates that came out of
// it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/canvas/Canvas.h"

struct TCanvasInternals {
    // The part of [aLeft, aRight) x [aTop, aBottom) that drawing may touch
    // (the clip cut to the surface); false when nothing. 64-bit so that a
    // position plus a size never wraps.
    static bool Cut(const CCanvas& aCanvas, int64_t aLeft, int64_t aTop, int64_t aRight, int64_t aBottom,
                    TRect& aOut) {
        const TRect drawable = aCanvas.DrawableRect();
        const int64_t left = std::max<int64_t>(aLeft, drawable.left);
        const int64_t top = std::max<int64_t>(aTop, drawable.top);
        const int64_t right = std::min<int64_t>(aRight, drawable.right);
        const int64_t bottom = std::min<int64_t>(aBottom, drawable.bottom);
        if (left >= right || top >= bottom) return false;
        aOut = TRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
        return true;
    }
    // Whether a rectangle (of any coordinates) has exactly aSize.
    static bool HasSize(const TRect& aRect, const TPoint& aSize) {
        return int64_t(aRect.right) - aRect.left == aSize.x && int64_t(aRect.bottom) - aRect.top == aSize.y;
    }
    static bool Contains(const CCanvas& aCanvas, int64_t aX, int64_t aY) {
        const TRect drawable = aCanvas.DrawableRect();
        return aX >= drawable.left && aX < drawable.right && aY >= drawable.top && aY < drawable.bottom;
    }

    static CPalette& Palette(const CCanvas& aCanvas);
    static bool GlyphMixOn(const CCanvas& aCanvas) { return aCanvas.iGlyphMix; }
    static bool GlyphFlag(const CCanvas& aCanvas) { return aCanvas.iGlyph; }
    static bool Italic(const CCanvas& aCanvas) { return aCanvas.iItalic; }

    // Surface access (coordinates inside the surface). Read565 and Write565
    // see an 8-bit surface through the default palette.
    static uint8_t* At8(CCanvas& aCanvas, int32_t aX, int32_t aY) {
        return aCanvas.iPixels + int64_t(aY) * aCanvas.iStride + aX;
    }
    static uint16_t* At16(CCanvas& aCanvas, int32_t aX, int32_t aY) {
        return reinterpret_cast<uint16_t*>(aCanvas.iPixels + int64_t(aY) * aCanvas.iStride) + aX;
    }
    static bool Is16(const CCanvas& aCanvas) { return aCanvas.iBitsPerPixel == 16; }
    static uint16_t Read565(CCanvas& aCanvas, int32_t aX, int32_t aY) {
        return Is16(aCanvas) ? *At16(aCanvas, aX, aY) : Rgb565(*At8(aCanvas, aX, aY));
    }
    static void Write565(CCanvas& aCanvas, int32_t aX, int32_t aY, uint16_t aPixel) {
        if (Is16(aCanvas)) *At16(aCanvas, aX, aY) = aPixel;
        else *At8(aCanvas, aX, aY) = uint8_t(NearestIndexOf565(aPixel));
    }
    // The surface value of a palette index.
    static uint16_t IndexValue(const CCanvas& aCanvas, int32_t aIndex) {
        return Is16(aCanvas) ? Rgb565(aIndex) : uint16_t(aIndex & 0xFF);
    }
    // Writes a raw surface value (RGB565 or index) over a cut span.
    static void WriteSpan(CCanvas& aCanvas, int32_t aX, int32_t aY, int32_t aCount, uint16_t aValue);
    static void WriteSpan(CCanvas& aCanvas, const TRect& aCut, uint16_t aValue) {
        WriteSpan(aCanvas, aCut.left, aCut.top, aCut.right - aCut.left, aValue);
    }
    // Cuts the span, then writes it.
    static void ClippedSpan(CCanvas& aCanvas, int64_t aX, int64_t aY, int64_t aCount, uint16_t aValue) {
        TRect cut;
        if (Cut(aCanvas, aX, aY, aX + aCount, aY + 1, cut)) WriteSpan(aCanvas, cut, aValue);
    }
    static void ClippedPixel(CCanvas& aCanvas, int64_t aX, int64_t aY, uint16_t aValue) {
        if (!Contains(aCanvas, aX, aY)) return;
        if (Is16(aCanvas)) *At16(aCanvas, int32_t(aX), int32_t(aY)) = aValue;
        else *At8(aCanvas, int32_t(aX), int32_t(aY)) = uint8_t(aValue);
    }

    // Calls aRow(x, y, width) for the rows of a rectangle clamped to the
    // clip, each shortened at both ends by the corner style; only rows that
    // lie on the drawable area are visited.
    template <class F> static void ForEachStyledRow(const CCanvas& aCanvas, const TRect& aRect, int32_t aStyle, F&& aRow) {
        TRect rect = aRect;
        aCanvas.ClampRectToClip(rect);
        const TRect drawable = aCanvas.DrawableRect();
        const int32_t first = std::max(rect.top, drawable.top), last = std::min(rect.bottom, drawable.bottom);
        for (int32_t y = first; y < last; ++y) {
            const int32_t inset = CornerInset(aStyle, std::min<int64_t>(int64_t(y) - rect.top, int64_t(rect.bottom) - 1 - y));
            aRow(int64_t(rect.left) + inset, y, int64_t(rect.right) - rect.left - 2 * inset);
        }
    }
    // Pixels left out at each end of the row aRow rows from the top or bottom
    // edge.
    static int32_t CornerInset(int32_t aStyle, int64_t aRow);
    static int32_t NormalCornerStyle(int32_t aStyle) {
        const int32_t style = aStyle & 0xFF;
        return style <= 4 ? style : 1;
    }

    // Colour arithmetic on RGB565 values.
    static uint16_t Dim(uint32_t aPixel) { return uint16_t((aPixel >> 1) & 0x7BEF); }
    // source + (destination - source) x aLevel / 32 per 5/6/5 field.
    static uint16_t BlendLevel(uint32_t aSource, uint32_t aDest, int32_t aLevel);
    // source + (destination - source) x aNum / aDen per 8-bit channel.
    static uint16_t BlendChannels8(uint32_t aSource, uint32_t aDest, int32_t aNum, int32_t aDen);
    static uint16_t Average2(uint32_t aA, uint32_t aB);
    // The colour map applied to a 16-bit pixel (through its nearest index).
    static uint16_t Map565(const CCanvas& aCanvas, uint16_t aPixel) {
        return aCanvas.iColourMapOn ? Rgb565(aCanvas.iColourMap[NearestIndexOf565(aPixel)]) : aPixel;
    }
    static uint8_t MapIndex(const CCanvas& aCanvas, int32_t aIndex) {
        return aCanvas.iColourMapOn ? aCanvas.iColourMap[aIndex & 0xFF] : uint8_t(aIndex);
    }
    // Coverage in the ink colour: level 0 draws the ink, else each field
    // becomes ink + (destination - ink) x level / 64.
    static uint16_t Coverage(const CCanvas& aCanvas, uint16_t aDest, int32_t aLevel);
    static int32_t GreenLevel(int32_t aIndex) { return (Rgb565(aIndex) >> 5) & 63; }
    // The glyph-mix colour over a destination colour (8-bit channels).
    static void GlyphMix(const CCanvas& aCanvas, int32_t aIndex, int32_t& aR, int32_t& aG, int32_t& aB);
    static uint16_t GlyphMix565(const CCanvas& aCanvas, int32_t aIndex, uint16_t aDest);
    static uint8_t GlyphMixIndex(const CCanvas& aCanvas, int32_t aIndex, uint8_t aDest);
    // The colour map in force for 8-bit pixels: the canvas's map, in glyph-mix
    // mode without one the palette's colourise table of (215, 0) (written to
    // aScratch), else null.
    static const uint8_t* EffectiveMap(CCanvas& aCanvas, uint8_t* aScratch);

    // 16-bit run-length pixels through the colour map: the nearest index of
    // (0, (low byte >> 5) x 4, (low byte & 31) x 8), halved when dimmed.
    static uint16_t MapRunPixel(const CCanvas& aCanvas, uint16_t aPixel, bool aDimmed);

    // A temporary canvas over a plain sprite with this canvas's palette and
    // modes (colour map, dimmed, glyph mix, text flags).
    static void CopyModes(const CCanvas& aFrom, CCanvas& aTo);
    // Whether two canvases draw under the same modes (all that CopyModes copies).
    static bool SameModes(const CCanvas& aOne, const CCanvas& aOther);
    // Scales a plain sprite to aTarget's size (drawn from (0, 0), not
    // transparent) on a canvas with aCanvas's modes, optionally without the
    // colour map and dimming.
    // False when no canvas could be had for it (aTarget then as it was).
    static bool StretchInto(const CCanvas& aCanvas, const CSprite* aSource, CSprite* aTarget, bool aPlainModes);
};
