// The plotters of the raster context and what its source files share.
// Internal to the raster context.
//
// A plotter family is one depth (1, 2, 4, 8, 16 bits) and one mode (plain,
// checkerboard, colour map, blend), unclipped or tested against the clip
// rectangle. Unclipped plotters are only handed positions that the
// primitive has already cut to the clip rectangle.
#pragma once
#include <cstdint>

#include "graphics/raster/RasterContext.h"

struct TRasterInternals {
    static constexpr uint32_t KTransparentTexel = 0xF800;

    using TPlotter = CRasterContext::TPlotter;
    // Draws a given value at a position in the current mode.
    using TPut = void (*)(CRasterContext& aContext, int32_t aX, int32_t aY, uint32_t aValue);

    enum TMode { EPlain, EChecker, EMapped, EBlended };

    static bool InClip(const CRasterContext& aC, int32_t aX, int32_t aY) {
        return aX >= aC.iClipLeft && aX <= aC.iClipRight && aY >= aC.iClipTop && aY <= aC.iClipBottom;
    }
    static bool InArea(const CRasterContext& aC, int64_t aX, int64_t aY) {
        return aX >= 0 && aX < aC.iWidth && aY >= 0 && aY < aC.iHeight;
    }
    static uint8_t* Row(CRasterContext& aC, int32_t aY) { return aC.iPixels + int64_t(aY) * aC.iStride; }

    template <int D> static uint32_t Read(CRasterContext& aC, int32_t aX, int32_t aY) {
        const uint8_t* row = Row(aC, aY);
        if constexpr (D == 16) return reinterpret_cast<const uint16_t*>(row)[aX];
        else if constexpr (D == 8) return row[aX];
        else if constexpr (D == 4) return (row[aX >> 1] >> ((aX & 1) ? 0 : 4)) & 0xF;
        else if constexpr (D == 2) return (row[aX >> 2] >> (6 - 2 * (aX & 3))) & 3;
        else return (row[aX >> 3] >> (7 - (aX & 7))) & 1;
    }
    template <int D> static void Write(CRasterContext& aC, int32_t aX, int32_t aY, uint32_t aValue) {
        uint8_t* row = Row(aC, aY);
        if constexpr (D == 16) {
            reinterpret_cast<uint16_t*>(row)[aX] = uint16_t(aValue);
        } else if constexpr (D == 8) {
            row[aX] = uint8_t(aValue);
        } else if constexpr (D == 4) {
            const int32_t shift = (aX & 1) ? 0 : 4;
            uint8_t& b = row[aX >> 1];
            b = uint8_t((b & ~(0xF << shift)) | ((aValue & 0xF) << shift));
        } else if constexpr (D == 2) {
            const int32_t shift = 6 - 2 * (aX & 3);
            uint8_t& b = row[aX >> 2];
            b = uint8_t((b & ~(3 << shift)) | ((aValue & 3) << shift));
        } else {
            const uint8_t bit = uint8_t(0x80 >> (aX & 7));
            uint8_t& b = row[aX >> 3];
            b = aValue ? uint8_t(b | bit) : uint8_t(b & ~bit);
        }
    }

    // The blend of a 16-bit pixel with the blend colour, weights out of 128.
    static uint32_t Blend16(const CRasterContext& aC, uint32_t aPixel) {
        const uint32_t w = uint32_t(aC.iPixelWeight);
        return ((((aPixel & 0xF800) * w + aC.iBlendRed) >> 7) & 0xF800) |
               ((((aPixel & 0x07E0) * w + aC.iBlendGreen) >> 7) & 0x07E0) |
               (((aPixel & 0x001F) * w + aC.iBlendBlue) >> 7);
    }
    template <int D> static uint32_t MapOf(const CRasterContext& aC, uint32_t aPixel) {
        if constexpr (D == 16) return static_cast<const uint16_t*>(aC.iColourMap)[aPixel & 0xFFFF];
        else return static_cast<const uint8_t*>(aC.iColourMap)[aPixel & 0xFF];
    }

    template <int D, int M> static void Put(CRasterContext& aC, int32_t aX, int32_t aY, uint32_t aValue) {
        if constexpr (M == EPlain) {
            Write<D>(aC, aX, aY, aValue);
        } else if constexpr (M == EChecker) {
            if (((aX + aY) & 1) == 0) Write<D>(aC, aX, aY, aValue);
        } else if constexpr (M == EMapped) {
            const uint32_t mapped = MapOf<D>(aC, Read<D>(aC, aX, aY));
            if (mapped) Write<D>(aC, aX, aY, mapped);
        } else {
            const uint32_t p = Read<D>(aC, aX, aY);
            if constexpr (D == 16) Write<D>(aC, aX, aY, Blend16(aC, p));
            else Write<D>(aC, aX, aY, aC.iBlendTable[p]);
        }
    }
    template <int D, int M, bool Clip> static void Plot(CRasterContext& aC, int32_t aX, int32_t aY) {
        if constexpr (Clip) {
            if (!InClip(aC, aX, aY)) return;
        }
        Put<D, M>(aC, aX, aY, aC.iColourValue);
    }

    // The mode of the current colour state, by priority: blend, colour map,
    // checkerboard (pen style 5 on 8- and 16-bit targets), plain.
    static int32_t Mode(const CRasterContext& aC, bool aChecker);
    static TPlotter PixelPlotter(const CRasterContext& aC, bool aClip, bool aChecker = true);
    static TPut PixelPut(const CRasterContext& aC, bool aChecker = true);

    // Span buffer recorders (rows outside the fill rows are ignored).
    static void Record(CRasterContext& aC, int32_t aX, int32_t aY);
    static void RecordLeft(CRasterContext& aC, int32_t aX, int32_t aY);
    static void RecordRight(CRasterContext& aC, int32_t aX, int32_t aY);
    // The pixel and its four neighbours, each tested against the clip.
    static void PlotCross(CRasterContext& aC, int32_t aX, int32_t aY);
    static void CountDash(CRasterContext& aC, int32_t aX, int32_t aY) { aC.DashCount(aX, aY); }

    // The anti-aliasing plotter around the inner plotter; its coverage
    // pixels unchecked (0), in the clip rectangle (1) or its columns (2).
    static TPlotter AaPlotter(int32_t aClip);
    // One anti-aliased pixel, no checks.
    static void CoverageAt(CRasterContext& aC, int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour, int32_t aFlags);
    // One anti-aliased pixel in the saved colour, checked as aClip says.
    static void CoverageIn(CRasterContext& aC, int32_t aX, int32_t aY, int32_t aAlpha, int32_t aFlags, int32_t aClip) {
        if (aClip == 1 && !InClip(aC, aX, aY)) return;
        if (aClip == 2 && (aX < aC.iClipLeft || aX > aC.iClipRight)) return;
        uint32_t colour = aC.iSavedColour;
        if (aC.iTexturedEdges) {
            colour = TexelAt(aC, aX, aY);
            if (colour == KTransparentTexel) return;
        }
        if (aC.iDepth == 16 && !aC.iCoverageBuffer) {
            uint16_t& pixel = reinterpret_cast<uint16_t*>(Row(aC, aY))[aX];
            pixel = Mix565(pixel, colour, aAlpha);
            return;
        }
        CoverageAt(aC, aX, aY, aAlpha, colour, aFlags);
    }
    // The texel under a pixel, tested against the clip (the inside pixels
    // of textured anti-aliased edges).
    static void PlotTexel(CRasterContext& aC, int32_t aX, int32_t aY);
    // One position of an anti-aliased walk: the pixel pair of the current
    // coverage, the inside pixel to the inner plotter.
    static void AaStep(CRasterContext& aC, int32_t aX, int32_t aY, int32_t aClip);
    // The same with the inside pixel handed to aInner(x, y) and the
    // coverage pixels to aCover(x, y, alpha, flags), so that a caller that
    // knows both at compile time has them inlined.
    template <class TInner, class TCover>
    static void AaStepWith(CRasterContext& aC, int32_t aX, int32_t aY, TInner&& aInner, TCover&& aCover) {
        if (aC.iCoverage >= 256) {
            aInner(aX, aY);
            return;
        }
        const int32_t d = aC.iStepDirection, a = aC.iCoverage, s = aC.iSideFlag, offset = aC.iSecondaryOffset;
        const bool yMajor = aC.iYMajor != 0;
        const int32_t nx = yMajor ? aX + d : aX, ny = yMajor ? aY : aY + d;
        if (offset < 0) {
            aCover(aX, aY, 255 - a, FlagsAt(yMajor, offset, d, s));
            aInner(nx, ny);
        } else if (offset == 0) {
            aCover(aX, aY, 255 - a, FlagsAt(yMajor, offset, d, s));
            aCover(nx, ny, a, FlagsOfNeighbour(yMajor, offset, d, s));
        } else {
            aInner(aX, aY);
            aCover(nx, ny, a, FlagsOfNeighbour(yMajor, offset, d, s));
        }
    }
    // Edge flags of the coverage pixels (for the coverage buffer): the
    // outer pixel at (x, y) and its neighbour on the minor axis.
    static int32_t FlagsAt(bool aYMajor, int32_t aOffset, int32_t aD, int32_t aS) {
        if (aOffset < 0) {
            if (aYMajor) return aS <= 0 ? (aD <= 0 ? 2 : 0) : (aD <= 0 ? 1 : 3);
            return (aD <= 0) * 2 + (aS <= 0);
        }
        if (aYMajor) return aD <= 0 ? 2 : 0;
        return aD <= 0 ? 3 : 1;
    }
    static int32_t FlagsOfNeighbour(bool aYMajor, int32_t aOffset, int32_t aD, int32_t aS) {
        if (aOffset == 0) {
            if (aYMajor) return aD <= 0 ? 0 : 2;
            return aD <= 0 ? 1 : 3;
        }
        if (aYMajor) return aS <= 0 ? (aD > 0 ? 2 : 0) : (aD <= 0 ? 3 : 1);
        return (aD > 0) * 2 + (aS <= 0);
    }
    // The RGB565 pixel moved towards the colour by aAlpha / 256 per
    // channel; blue and green are mixed together on the spread form.
    static uint16_t Mix565(uint32_t aPixel, uint32_t aColour, int32_t aAlpha) {
        if (aAlpha <= 0) return uint16_t(aPixel);
        if (aAlpha >= 256) return uint16_t(aColour);
        const int32_t oldSpread = int32_t((aPixel | aPixel << 11) & 0x3F001F);
        const int32_t newSpread = int32_t((aColour | aColour << 11) & 0x3F001F);
        const int32_t spread = oldSpread + ((aAlpha * (newSpread - oldSpread)) >> 8);
        const int32_t oldRed = int32_t(aPixel >> 11) & 31, newRed = int32_t(aColour >> 11) & 31;
        const int32_t red = oldRed + ((aAlpha * (newRed - oldRed)) >> 8);
        return uint16_t((red & 31) << 11 | ((spread >> 16) & 0x3F) << 5 | (spread & 0x1F));
    }
    // Sets up anti-aliased walking: aInner receives the inside pixels.
    static void BeginAa(CRasterContext& aC, TPlotter aInner, int32_t aClip) {
        aC.iInnerPlotter = aInner;
        aC.iAaClip = aClip;
        aC.iSavedColour = aC.iColourValue;
        aC.iCoverage = 256;
        aC.iSecondaryOffset = 0;
        aC.iSideFlag = 0;
        aC.iPlotter = AaPlotter(aClip);
    }

    // Bresenham's walk from (x0, y0) to (x1, y1), both ends included:
    // aVisit(x, y, minorStepped) at every position, the first with false.
    // The error term decides before it is updated, as one test and one
    // update per step.
    template <class F> static void Bresenham(int64_t aX0, int64_t aY0, int64_t aX1, int64_t aY1, F&& aVisit) {
        const int64_t adx = aX1 >= aX0 ? aX1 - aX0 : aX0 - aX1, ady = aY1 >= aY0 ? aY1 - aY0 : aY0 - aY1;
        const bool yMajor = adx < ady;
        const int64_t major = yMajor ? ady : adx, minor = yMajor ? adx : ady;
        const int64_t sx = aX1 >= aX0 ? 1 : -1, sy = aY1 >= aY0 ? 1 : -1;
        int64_t x = aX0, y = aY0, e = 2 * minor - major;
        aVisit(x, y, false);
        for (int64_t k = 0; k < major; ++k) {
            const bool step = e >= 0;
            if (yMajor) {
                y += sy;
                if (step) x += sx;
            } else {
                x += sx;
                if (step) y += sy;
            }
            aVisit(x, y, step);
            e += 2 * minor - (step ? 2 * major : 0);
        }
    }
    // The midpoint circle of a radius: aVisit(a, b) for each step of the
    // first octant (a from 0 up, b from the radius down, a <= b).
    template <class F> static void MidpointCircle(int32_t aRadius, F&& aVisit) {
        int32_t a = 0, b = aRadius;
        int64_t e = 3 - 2 * int64_t(aRadius);
        while (a <= b) {
            aVisit(a, b);
            if (e < 0) {
                e += 4 * int64_t(a) + 6;
            } else {
                e += 4 * (int64_t(a) - b) + 10;
                --b;
            }
            ++a;
        }
    }

    // Spans, no clip tests.
    static void Span(CRasterContext& aC, int32_t aRow, int32_t aX0, int32_t aX1);
    static void TexturedSpan(CRasterContext& aC, int32_t aRow, int32_t aX0, int32_t aX1);
    // The texel under a pixel (textured anti-aliased edges); the colour
    // value without a texture.
    static uint32_t TexelAt(const CRasterContext& aC, int32_t aX, int32_t aY);
};
