// Shapes on a canvas: rectangles with corner styles, gradients, stipple,
// recolouring through tables, lines and circles. No shape applies the
// colour map; every one writes through the clipped spans and pixels of
// TCanvasInternals.
#include <algorithm>

#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/CanvasInternals.h"

using TCI = TCanvasInternals;

namespace {

struct TChannels {
    int32_t r, g, b;
};

// Takes 0xRRGGBB; the bits above the low 24 are masked off, so they never reach a channel.
TChannels Split(uint32_t aRgb) { return {int32_t(aRgb >> 16) & 0xFF, int32_t(aRgb >> 8) & 0xFF, int32_t(aRgb) & 0xFF}; }

// The shade a plain fill fades to: darker for dark colours, lighter for
// middle ones, a little darker for bright ones.
TChannels DerivedShade(const TChannels& aColour) {
    // The sum runs from 0 to 765. In the middle case the half plus 128 peaks at 127 + 128 = 255,
    // so a channel stays within 8 bits: (200, 200, 200) sums to 600 and gives (228, 228, 228),
    // while (250, 250, 250) sums to 750 and drops to (200, 200, 200).
    const int32_t sum = aColour.r + aColour.g + aColour.b;
    if (sum <= 400) return {aColour.r / 2, aColour.g / 2, aColour.b / 2};
    if (sum <= 700) return {aColour.r / 2 + 128, aColour.g / 2 + 128, aColour.b / 2 + 128};
    return {aColour.r * 4 / 5, aColour.g * 4 / 5, aColour.b * 4 / 5};
}

// Takes values already reduced to 5, 6 and 5 bits. The clamps keep a value outside its range from
// spilling into the neighbouring field.
uint16_t Pack565Fields(int32_t aR, int32_t aG, int32_t aB) {
    return uint16_t(std::clamp(aR, 0, 31) << 11 | std::clamp(aG, 0, 63) << 5 | std::clamp(aB, 0, 31));
}

} // namespace

// ---- rectangles

void CCanvas::FillRect(const TRect& aRect, int32_t aIndex, int32_t aStyle) {
    // On a 16-bit surface a palette fill is shaded unless KFlatFill is set; the -1 makes the
    // gradient derive its second colour from the first. aStyle carries both the corner style (low
    // byte) and the mode flags, so it is passed on whole.
    if (iBitsPerPixel == 16 && !(aStyle & KFlatFill)) {
        FillRectGradient(aRect, TCI::Palette(*this).Colour(aIndex), aStyle, -1);
        return;
    }
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    TCI::ForEachStyledRow(*this, aRect, aStyle, [&](int64_t aX, int32_t aY, int64_t aWidth) {
        TCI::ClippedSpan(*this, aX, aY, aWidth, value);
    });
}

// At 16 bits the colour is packed straight from its channels, so it need not be in the palette,
// and it is laid down flat, without the shading FillRect adds.
void CCanvas::FillRectRgb(const TRect& aRect, uint32_t aRgb, int32_t aCornerStyle) {
    if (iBitsPerPixel != 16) {
        FillRect(aRect, TCI::Palette(*this).NearestColourRgb(aRgb), 0);
        return;
    }
    const TChannels c = Split(aRgb);
    const uint16_t value = PackRgb565(c.r, c.g, c.b);
    TCI::ForEachStyledRow(*this, aRect, aCornerStyle, [&](int64_t aX, int32_t aY, int64_t aWidth) {
        TCI::ClippedSpan(*this, aX, aY, aWidth, value);
    });
}

void CCanvas::FillRectGradient(const TRect& aRect, uint32_t aRgb, int32_t aFlags, int32_t aSecond) {
    if (!iPixels) return;
    if (iBitsPerPixel != 16) {  // gradients need 16 bits: a flat fill in the nearest index
        FillRect(aRect, TCI::Palette(*this).NearestColourRgb(aRgb), (aFlags & 0xFF) | KFlatFill);
        return;
    }
    TRect area;
    // Past this point the area is at least 1 x 1, which keeps the slope divisors below from being
    // zero. The colour ramp is measured over this cut area, not over aRect, so a partly hidden
    // rectangle squeezes the whole ramp into what is visible.
    if (!TCI::Cut(*this, aRect.left, aRect.top, aRect.right, aRect.bottom, area)) return;

    TChannels first = Split(aRgb);
    // A real 0xRRGGBB colour is never negative, so -1 can't be mistaken for one. The swap comes
    // afterwards, so a derived shade is still computed from aRgb and not from itself.
    TChannels second = aSecond == -1 ? DerivedShade(first) : Split(uint32_t(aSecond));
    if (aFlags & KGradientSwap) std::swap(first, second);
    // Scaling 255 down to 248 leaves room for the dithering remainders: 248 + 7 = 255, and 255 >>
    // 3 = 31 is the top of a 5-bit field.
    for (TChannels* c : {&first, &second}) {
        c->r = c->r * 248 / 255;
        c->g = c->g * 248 / 255;
        c->b = c->b * 248 / 255;
    }

    const int32_t style = aFlags & 0xFF;
    const int64_t givenHeight = int64_t(aRect.bottom) - aRect.top;
    const int64_t width = area.right - area.left, height = area.bottom - area.top;
    const bool horizontal = aFlags & KGradientHorizontal;
    const bool radial = aFlags & KGradientRadial;
    const bool mirrored = aFlags & KGradientMirrored;
    // Horizontal matters in linear mode alone; without it the ramp runs diagonally. When both
    // mirrored and radial are set, the pixel loop tests mirrored first and it wins.
    const bool linear = !radial && !mirrored;

    // Linear modes: 10 fraction bits, error diffusion by row-seeded remainders.
    const int64_t denominator = horizontal ? width : width + height;
    const int64_t slopeR = (int64_t(second.r - first.r) * 1024) / denominator;
    const int64_t slopeG = (int64_t(second.g - first.g) * 1024) / denominator;
    const int64_t slopeB = (int64_t(second.b - first.b) * 1024) / denominator;
    int32_t counterR = 0, counterG = 0, counterB = 0;
    // The squared half diagonal. It comes to 0 for a 1 x 1 area (2 / 4), the case the channel
    // lambda guards against.
    const int64_t radialDenominator = (height * height + width * width) / 4;

    for (int64_t i = 0; i < height; ++i) {
        const int32_t y = int32_t(area.top + i);
        const int32_t v = TCI::CornerInset(style, std::min<int64_t>(i, givenHeight - 1 - i));
        const int64_t x0 = area.left + v, x1 = area.right - v;
        // Null when the corner insets leave nothing of the row. Such a row is skipped, but the
        // counters at the foot of the loop still advance, so a row's dither seed depends on its
        // number alone.
        uint16_t* out = x0 < x1 ? TCI::At16(*this, int32_t(x0), y) : nullptr;
        if (out && linear) {
            const int64_t p = horizontal ? v : i + v;
            // The masks keep each seed below one field step, and they turn the falling green
            // counter positive: -1573 & 0xFFF is 2523. Different seeds per row stop the steps
            // between shades from lining up in vertical bands.
            const int64_t seedR = counterR & 0x1FFF, seedG = counterG & 0xFFF, seedB = counterB & 0x1FFF;
            int64_t valueR = first.r * 1024 + slopeR * p + seedR, prevR = seedR;
            int64_t valueG = first.g * 1024 + slopeG * p + seedG, prevG = seedG;
            int64_t valueB = first.b * 1024 + slopeB * p + seedB, prevB = seedB;
            for (int64_t x = x0; x < x1; ++x) {
                *out++ = Pack565Fields(int32_t(valueR >> 13), int32_t(valueG >> 12), int32_t(valueB >> 13));
                // Value minus prev equals the undithered ramp throughout, so each pixel receives
                // just its left neighbour's remainder and the error doesn't build up. With slope
                // 0, seed 0 and a red ramp of 4096 (half a step), the values go 4096, 8192, 4096
                // and the fields 0, 1, 0.
                const int64_t remR = valueR & 0x1FFF, remG = valueG & 0xFFF, remB = valueB & 0x1FFF;
                valueR += slopeR + remR - prevR;
                valueG += slopeG + remG - prevG;
                valueB += slopeB + remB - prevB;
                prevR = remR;
                prevG = remG;
                prevB = remB;
            }
        } else if (out) {
            int32_t carryR = int32_t(i % 5), carryG = int32_t(i % 3), carryB = int32_t(i % 4);
            // q is twice the column, so mirrored mode can find the middle without fractions, odd
            // widths included.
            int64_t q = 2 * int64_t(v);
            for (int64_t x = x0; x < x1; ++x, q += 2) {
                int64_t position, divisor;
                if (mirrored) {
                    // Rises from the first colour at the left to the second in the middle and
                    // falls back. At width 10, column 3 has q = 6 and column 7 has q = 14, folded
                    // to 20 - 14 = 6, so both get the same share.
                    position = q > width ? 2 * width - q : q;
                    divisor = width;
                } else {
                    // Squared distance from the middle: the first colour sits at the centre and
                    // the second towards the corners. In an 8 x 8 area the top left pixel has 16 +
                    // 16 = 32, equal to the divisor 128 / 4, and so takes the second colour in
                    // full.
                    const int64_t dx = (x - area.left) - width / 2, dy = i - height / 2;
                    position = dx * dx + dy * dy;
                    divisor = radialDenominator;
                }
                auto channel = [&](int32_t aFirst, int32_t aSecond) {
                    return divisor > 0 ? aFirst + int32_t(int64_t(aSecond - aFirst) * position / divisor) : aFirst;
                };
                const int32_t r = channel(first.r, second.r) + carryR;
                const int32_t g = channel(first.g, second.g) + carryG;
                const int32_t b = channel(first.b, second.b) + carryB;
                // The bits lost in packing go to the next pixel. A steady red of 100 packs as 12
                // with carry 4, then 104 packs as 13 with carry 0, which averages out to the
                // wanted shade.
                carryR = r & 7;
                carryG = g & 3;
                carryB = b & 7;
                *out++ = Pack565Fields(r >> 3, g >> 2, b >> 3);
            }
        }
        counterR += 1523;
        counterG -= 1573;
        counterB += 3523;
    }

    // Compares the whole flag word, so style 4 combined with any gradient flag keeps its
    // unsmoothed corners.
    if (aFlags != 4) return;
    // Style-4 corners smoothed between the pixel outside the rounding (a) and
    // the first filled one (b); only corners that lie wholly on the drawable
    // area are touched.
    struct TCornerPixel {
        int32_t iColumn, iRow, iMix;  // mix 0: C = (3a + b) / 4, 1: D = (a + b) / 2, 2: E = (a + 3b) / 4
    };
    static const TCornerPixel KPixels[] = {{4, 0, 0}, {5, 0, 1}, {2, 1, 0}, {3, 1, 2},
                                           {1, 2, 0}, {1, 3, 2}, {0, 4, 0}, {0, 5, 1}};
    // Each entry is a corner pixel and the x and y directions leading inwards, so the one KPixels
    // table serves all four corners by mirroring.
    const int64_t corners[4][4] = {{aRect.left, aRect.top, 1, 1},
                                   {int64_t(aRect.right) - 1, aRect.top, -1, 1},
                                   {aRect.left, int64_t(aRect.bottom) - 1, 1, -1},
                                   {int64_t(aRect.right) - 1, int64_t(aRect.bottom) - 1, -1, -1}};
    for (const auto& corner : corners) {
        const int64_t cx = corner[0], cy = corner[1], dx = corner[2], dy = corner[3];
        if (!TCI::Contains(*this, cx + 3 * dx, cy) || !TCI::Contains(*this, cx + 4 * dx, cy)) continue;
        // Both samples are read before any write, because the table's first entry overwrites the
        // pixel that b comes from.
        const uint32_t a = *TCI::At16(*this, int32_t(cx + 3 * dx), int32_t(cy));
        const uint32_t b = *TCI::At16(*this, int32_t(cx + 4 * dx), int32_t(cy));
        auto mix = [](uint32_t aA, uint32_t aB, int32_t aWeightA) {
            const int32_t weightB = 4 - aWeightA;
            const uint32_t r = (((aA >> 11) & 31) * aWeightA + ((aB >> 11) & 31) * weightB) / 4;
            const uint32_t g = (((aA >> 5) & 63) * aWeightA + ((aB >> 5) & 63) * weightB) / 4;
            const uint32_t bl = ((aA & 31) * aWeightA + (aB & 31) * weightB) / 4;
            return uint16_t(r << 11 | g << 5 | bl);
        };
        const uint16_t mixes[3] = {mix(a, b, 3), mix(a, b, 2), mix(a, b, 1)};
        for (const TCornerPixel& pixel : KPixels) {
            TCI::ClippedPixel(*this, cx + pixel.iColumn * dx, cy + pixel.iRow * dy, mixes[pixel.iMix]);
        }
    }
}

void CCanvas::DrawRect(const TRect& aRect, int32_t aIndex, int32_t aCornerStyle) {
    int32_t left = aRect.left, top = aRect.top, right = aRect.right, bottom = aRect.bottom;
    int32_t edges = 15;  // 1 right, 2 left, 4 top, 8 bottom
    // A side beyond the clip is moved to the clip edge to bound the others, and its bit is cleared
    // so that no false border appears along the clip.
    if (left < iClipLeft) {
        left = iClipLeft;
        edges &= ~2;
    }
    if (top < iClipTop) {
        top = iClipTop;
        edges &= ~4;
    }
    if (right > iClipRight) {
        right = iClipRight;
        edges &= ~1;
    }
    if (bottom > iClipBottom) {
        bottom = iClipBottom;
        edges &= ~8;
    }
    // From here a, in 0 to 4, is the number of rows each corner takes up and also the index into
    // the two tables below, which is why other styles must be normalised first.
    const int32_t a = TCI::NormalCornerStyle(aCornerStyle);
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    // Lengths of the straight parts between the corners. In a rectangle too small for its corners
    // they turn zero or negative, and Cut then rejects the span.
    const int64_t rows = int64_t(bottom) - top - 2 * a, columns = int64_t(right) - left - 2 * a;
    auto column = [&](int64_t aX) {
        TRect cut;
        if (!TCI::Cut(*this, aX, int64_t(top) + a, aX + 1, int64_t(top) + a + rows, cut)) return;
        for (int32_t y = cut.top; y < cut.bottom; ++y) TCI::WriteSpan(*this, cut.left, y, 1, value);
    };
    if (edges & 1) column(int64_t(right) - 1);
    if (edges & 2) column(left);
    if (edges & 4) TCI::ClippedSpan(*this, int64_t(left) + a, top, columns, value);
    if (edges & 8) TCI::ClippedSpan(*this, int64_t(left) + a, int64_t(bottom) - 1, columns, value);

    // Per style and corner row: distance from the side, and run length. Style 4 puts a pixel at
    // column 4, then columns 2 and 3, then column 1 twice. On the right, with right = 100, the
    // second row starts at 100 - 2 - 2 = 96 and covers 96 and 97, the mirror image.
    static const uint8_t KOffsets[5][4] = {{0}, {1}, {2, 1}, {3, 2, 1}, {4, 2, 1, 1}};
    static const uint8_t KLengths[5][4] = {{0}, {1}, {1, 1}, {1, 1, 1}, {1, 2, 1, 1}};
    for (int32_t r = 0; r < a; ++r) {
        const int64_t offset = KOffsets[a][r], length = KLengths[a][r];
        const int64_t rowTop = int64_t(top) + r, rowBottom = int64_t(bottom) - r - 1;
        const int64_t leftX = int64_t(left) + offset, rightX = int64_t(right) - offset - length;
        for (const int64_t y : {rowTop, rowBottom}) {
            TCI::ClippedSpan(*this, leftX, y, length, value);
            TCI::ClippedSpan(*this, rightX, y, length, value);
        }
    }
}

void CCanvas::FillRectStippled(const TRect& aRect, int32_t aIndex) {
    TRect rect = aRect;
    ClampRectToClip(rect);
    TRect area;
    if (!TCI::Cut(*this, rect.left, rect.top, rect.right, rect.bottom, area)) return;
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        int64_t x = int64_t(rect.left) + (y & 1);
        // Moves x up to the visible part in steps of two, so the checker pattern keeps its phase:
        // from x = 3 with area.left = 8 the gap of 5 is rounded up to 6 and drawing starts at 9.
        if (x < area.left) x += (area.left - x + 1) / 2 * 2;
        for (; x < area.right; x += 2) TCI::WriteSpan(*this, int32_t(x), y, 1, value);
    }
}

void CCanvas::GreyRect(const TRect& aRect, int32_t aBrightness, int32_t aContrast) {
    uint8_t table[KPaletteSize];
    // Starts as the identity, so an entry that GetGreyTable leaves alone maps to itself.
    for (int32_t i = 0; i < KPaletteSize; ++i) table[i] = uint8_t(i);
    TCI::Palette(*this).GetGreyTable(table, aBrightness, aContrast);
    MapRect(aRect, 0, table);
}

void CCanvas::TintRect(const TRect& aRect, int32_t aR, int32_t aG, int32_t aB, int32_t aCornerStyle) {
    // Not filled beforehand, so GetTintTable has to set each entry that MapRect will look up.
    uint8_t table[KPaletteSize];
    TCI::Palette(*this).GetTintTable(table, aR, aG, aB);
    MapRect(aRect, aCornerStyle, table);
}

void CCanvas::MapRect(const TRect& aRect, int32_t aCornerStyle, const uint8_t* aTable) {
    TCI::ForEachStyledRow(*this, aRect, aCornerStyle, [&](int64_t aX, int32_t aY, int64_t aWidth) {
        TRect cut;
        if (!TCI::Cut(*this, aX, aY, aX + aWidth, int64_t(aY) + 1, cut)) return;
        MapSpan(cut.left, cut.top, cut.right - cut.left, aTable);
    });
}

// Recolours in place, so running it twice over the same pixels applies the table twice. It does
// its own cutting and accepts coordinates outside the surface; aTable needs an entry for each
// possible index.
void CCanvas::MapSpan(int32_t aX, int32_t aY, int32_t aLength, const uint8_t* aTable) {
    TRect cut;
    if (!TCI::Cut(*this, aX, aY, int64_t(aX) + aLength, int64_t(aY) + 1, cut)) return;
    const int32_t count = cut.right - cut.left;
    if (iBitsPerPixel == 16) {
        uint16_t* p = TCI::At16(*this, cut.left, cut.top);
        // The pixel goes through its nearest index, so the result is a default palette colour.
        // Even an identity table can therefore change pixels here, unlike on an 8-bit surface.
        for (int32_t i = 0; i < count; ++i) p[i] = Rgb565(aTable[NearestIndexOf565(p[i])]);
    } else {
        uint8_t* p = TCI::At8(*this, cut.left, cut.top);
        for (int32_t i = 0; i < count; ++i) p[i] = aTable[p[i]];
    }
}

// ---- lines and circles

void CCanvas::DrawLine(const TPoint& aFrom, const TPoint& aTo, int32_t aIndex, int32_t aPenWidth) {
    const TRect drawable = DrawableRect();
    if (drawable.IsEmpty()) return;
    // The segment clipper counts all four edges as inside.
    const TRect inclusive(drawable.left, drawable.top, drawable.right - 1, drawable.bottom - 1);
    TPoint a = aFrom, b = aTo;
    int32_t movedA, movedB;
    // Clipping comes first, so the loops below visit only points on the drawable area however long
    // the line is; the slope is then taken from the clipped ends.
    if (!ClipLineToRect(inclusive, a, b, movedA, movedB)) return;
    const int32_t pen = std::max(aPenWidth, 1);
    const int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    if (dx < dy) {
        // Stepping towards larger y makes the same two clipped ends give the same pixels in either
        // order; the other branch does this with x.
        if (a.y > b.y) std::swap(a, b);
        const int32_t step = b.x >= a.x ? 1 : -1;
        int32_t error = 2 * dx - dy, x = a.x;
        for (int32_t y = a.y;; ++y) {
            DrawPen(x, y, aIndex, pen);
            // Tested after drawing and before stepping, so the last point is included and the loop
            // can't run past it.
            if (y == b.y) break;
            if (error < 0) {
                error += 2 * dx;
            } else {
                error += 2 * dx - 2 * dy;
                x += step;
            }
        }
    } else {
        if (a.x > b.x) std::swap(a, b);
        const int32_t step = b.y >= a.y ? 1 : -1;
        // The sign of error decides when y moves. From (0, 0) to (5, 2) it starts at 4 - 5 = -1
        // and the points are (0,0), (1,0), (2,1), (3,1), (4,2), (5,2). A line of zero length also
        // lands in this branch and draws one point.
        int32_t error = 2 * dy - dx, y = a.y;
        for (int32_t x = a.x;; ++x) {
            DrawPen(x, y, aIndex, pen);
            if (x == b.x) break;
            if (error < 0) {
                error += 2 * dy;
            } else {
                error += 2 * dy - 2 * dx;
                y += step;
            }
        }
    }
}

// The width is handed on as a radius, so a pen of 2 stamps a disc up to 4 pixels wide at each
// point of the line.
void CCanvas::DrawPen(int32_t aX, int32_t aY, int32_t aIndex, int32_t aPenWidth) {
    if (aPenWidth < 2) PutPixel(aX, aY, aIndex);
    else FillCircle(TPoint(aX, aY), aPenWidth, aIndex);
}

void CCanvas::FillCircle(const TPoint& aCentre, int32_t aRadius, int32_t aIndex) {
    if (aRadius < 0) return;
    const TRect drawable = DrawableRect();
    const int64_t cx = aCentre.x, cy = aCentre.y, r = aRadius;
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    const int64_t first = std::max<int64_t>(cy - r, drawable.top), last = std::min<int64_t>(cy + r, int64_t(drawable.bottom) - 1);
    for (int64_t y = first; y <= last; ++y) {
        const int64_t i = y > cy ? y - cy : cy - y;
        // Half the row's width. The span runs from cx - f to cx + f - 1, an even width centred
        // between two columns: with r = 5, three rows off the centre, f = 4 and 8 pixels are
        // drawn. At distance r, and for radius 0, f is 0 and nothing appears.
        const int64_t f = i == 0 ? r : ISqrt64(r * r - i * i);
        TCI::ClippedSpan(*this, cx - f, y, 2 * f, value);
    }
}

void CCanvas::DrawCircle(const TPoint& aCentre, int32_t aRadius, int32_t aIndex) {
    if (aRadius <= 0) return;
    const TRect drawable = DrawableRect();
    const int64_t cx = aCentre.x, cy = aCentre.y, r = aRadius;
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    // Stopping at r - 1 leaves out the rows where the half-width is 0, and keeps (k + 1) squared
    // within r squared, so the root for the next row never gets a negative number.
    const int64_t first = std::max<int64_t>(cy - (r - 1), drawable.top);
    const int64_t last = std::min<int64_t>(cy + (r - 1), int64_t(drawable.bottom) - 1);
    for (int64_t y = first; y <= last; ++y) {
        const int64_t k = y > cy ? y - cy : cy - y;
        const int64_t d = k == 0 ? r : ISqrt64(r * r - k * k);
        const int64_t next = ISqrt64(r * r - (k + 1) * (k + 1));
        // How far the outline moves in before the next row outwards; drawing that many pixels
        // keeps it joined. With r = 5, row k = 3 has d = 4 and next = 3, one pixel a side; row k =
        // 4 has d = 3 and next = 0, and its two runs of 3 meet to close the cap.
        const int64_t n = d - next;
        // n is 0 where the side runs straight down (r = 5, k = 1: both roots are 4), and that row
        // still needs its one pixel.
        if (n < 2) {
            TCI::ClippedPixel(*this, cx - d, y, value);
            TCI::ClippedPixel(*this, cx + d - 1, y, value);
        } else {
            TCI::ClippedSpan(*this, cx - d, y, n, value);
            TCI::ClippedSpan(*this, cx + next, y, n, value);
        }
    }
}

void CCanvas::FillCircleSmooth(const TPoint& aCentre, int32_t aRadius, int32_t aIndex) {
    if (aRadius == 1) {
        PutPixel(aCentre.x, aCentre.y, aIndex);
        return;
    }
    if (aRadius < 1) return;
    const TRect drawable = DrawableRect();
    const int64_t cx = aCentre.x, cy = aCentre.y, r = aRadius, rr = r * r;
    int32_t red, green, blue;
    TCI::Palette(*this).GetRgb(aIndex, red, green, blue);
    const uint16_t value = TCI::IndexValue(*this, aIndex);
    // Each pixel of the disc's box once; e and n are its distances from the
    // centre along x and y.
    const int64_t top = std::max<int64_t>(cy - r, drawable.top), bottom = std::min<int64_t>(cy + r, int64_t(drawable.bottom) - 1);
    // The box is limited to the drawable area here, which is what allows WriteSpan to be called
    // without a further cut.
    const int64_t left = std::max<int64_t>(cx - r, drawable.left), right = std::min<int64_t>(cx + r, int64_t(drawable.right) - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t n = y > cy ? y - cy : cy - y;
        const int64_t reach = ISqrt64(rr - n * n);
        for (int64_t x = left; x <= right; ++x) {
            const int64_t e = x > cx ? x - cx : cx - x;
            if (e > reach) continue;
            const int64_t inner = rr - e * e - n * n;
            // inner tests the pixel's near corner against the circle and outer its far one. A
            // pixel whose far corner is still inside is solid; one that the circle passes through
            // is blended.
            const int64_t outer = rr - (e + 1) * (e + 1) - (n + 1) * (n + 1);
            if (outer >= 0) {
                TCI::WriteSpan(*this, int32_t(x), int32_t(y), 1, value);
            } else if (inner >= 0) {
                // outer is negative here, so the quotient stays below 256 and grows towards the
                // inside. With r = 5, e = 4 and n = 2, inner is 5 and outer -9, giving 1280 / 14 =
                // 91. A near corner exactly on the circle gives 0 and is left untouched.
                const int32_t alpha = int32_t((inner * 256 / (inner - outer)) & 0xFF);
                if (alpha) BlendPixel(int32_t(x), int32_t(y), red, green, blue, alpha);
            }
        }
    }
}
