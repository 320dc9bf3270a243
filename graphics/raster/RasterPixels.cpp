// Plotters, spans and anti-aliased pixels of the raster context.
#include <algorithm>
#include <cstring>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterInternals.h"
#include "view/TiltedProjection.h"

namespace {

using TPlotter = CRasterContext::TPlotter;
using TPut = TRasterInternals::TPut;
using R = TRasterInternals;

// Maps a depth in bits to its row in the plotter and put tables. A depth other than 1, 2, 4 or 8
// lands in row 4, the 16-bit family, so the result is a valid table index.
int32_t DepthSlot(int32_t aDepth) {
    switch (aDepth) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 4;
    }
}

// Instantiates the pixel code for one depth. The rows run plain, checker, mapped, blended and are
// indexed directly by the result of Mode, so the enumerator values and this order must change
// together. The second index is 1 for the clipped variant.
template <int D> struct TFamily {
    static constexpr TPlotter KPlotters[4][2] = {
        {&R::Plot<D, R::EPlain, false>, &R::Plot<D, R::EPlain, true>},
        {&R::Plot<D, R::EChecker, false>, &R::Plot<D, R::EChecker, true>},
        {&R::Plot<D, R::EMapped, false>, &R::Plot<D, R::EMapped, true>},
        {&R::Plot<D, R::EBlended, false>, &R::Plot<D, R::EBlended, true>},
    };
    static constexpr TPut KPuts[4] = {&R::Put<D, R::EPlain>, &R::Put<D, R::EChecker>, &R::Put<D, R::EMapped>,
                                      &R::Put<D, R::EBlended>};
};

// The order of depths here must match DepthSlot.
const TPlotter (*const KPlotterTables[5])[2] = {TFamily<1>::KPlotters, TFamily<2>::KPlotters, TFamily<4>::KPlotters,
                                                TFamily<8>::KPlotters, TFamily<16>::KPlotters};
const TPut* const KPutTables[5] = {TFamily<1>::KPuts, TFamily<2>::KPuts, TFamily<4>::KPuts, TFamily<8>::KPuts,
                                   TFamily<16>::KPuts};

} // namespace

// The first match wins: blending outranks the colour map, which outranks the checker. Below 16
// bits a blend weight counts only if a blend table is set; without one the choice falls through to
// the later tests.
int32_t TRasterInternals::Mode(const CRasterContext& aC, bool aChecker) {
    if (aC.iBlendWeight && (aC.iDepth == 16 || aC.iBlendTable)) return EBlended;
    if (aC.iColourMap) return EMapped;
    if (aChecker && aC.iPenStyle == 5 && (aC.iDepth == 8 || aC.iDepth == 16)) return EChecker;
    return EPlain;
}

TRasterInternals::TPlotter TRasterInternals::PixelPlotter(const CRasterContext& aC, bool aClip, bool aChecker) {
    return KPlotterTables[DepthSlot(aC.iDepth)][Mode(aC, aChecker)][aClip ? 1 : 0];
}

TRasterInternals::TPut TRasterInternals::PixelPut(const CRasterContext& aC, bool aChecker) {
    return KPutTables[DepthSlot(aC.iDepth)][Mode(aC, aChecker)];
}

// ---- recorders

void TRasterInternals::Record(CRasterContext& aC, int32_t aX, int32_t aY) {
    // The row indexes the extent arrays directly, so this test must come before either array is
    // touched.
    if (aY < aC.iFillFirst || aY > aC.iFillLast) return;
    if (aX < aC.iRowMin[aY]) aC.iRowMin[aY] = aX;
    if (aX > aC.iRowMax[aY]) aC.iRowMax[aY] = aX;
}

// Keeps the smallest x of the row as its minimum and hands the others to PushCrossing with -1. For
// x = 10, 4, 7 the row takes 10, then pushes 10 and takes 4, then pushes 7. An x equal to the
// minimum is pushed as well, so no crossing gets lost.
void TRasterInternals::RecordLeft(CRasterContext& aC, int32_t aX, int32_t aY) {
    if (aY < aC.iFillFirst || aY > aC.iFillLast) return;
    int32_t& minimum = aC.iRowMin[aY];
    if (minimum == CRasterContext::KEmptyMinimum) {
        minimum = aX;
    } else if (aX < minimum) {
        aC.PushCrossing(minimum, aY, -1);
        minimum = aX;
    } else {
        aC.PushCrossing(aX, aY, -1);
    }
}

// Mirror of RecordLeft: the largest x stays in the row and the rest are pushed with +1. For x =
// 10, 4, 15 it pushes 4, then 10, and keeps 15.
void TRasterInternals::RecordRight(CRasterContext& aC, int32_t aX, int32_t aY) {
    if (aY < aC.iFillFirst || aY > aC.iFillLast) return;
    int32_t& maximum = aC.iRowMax[aY];
    if (maximum == CRasterContext::KEmptyMaximum) {
        maximum = aX;
    } else if (aX > maximum) {
        aC.PushCrossing(maximum, aY, 1);
        maximum = aX;
    } else {
        aC.PushCrossing(aX, aY, 1);
    }
}

void TRasterInternals::PlotCross(CRasterContext& aC, int32_t aX, int32_t aY) {
    // The clipped variant is needed because a neighbour can fall outside even when the centre is
    // inside.
    const TPlotter plot = PixelPlotter(aC, true);
    plot(aC, aX, aY);
    plot(aC, aX - 1, aY);
    plot(aC, aX + 1, aY);
    plot(aC, aX, aY - 1);
    plot(aC, aX, aY + 1);
}

// ---- anti-aliasing

namespace {

// Bakes the clip mode into the function's type, since a TPlotter takes only the context and a
// position.
template <int ClipMode> void AaPlot(CRasterContext& aC, int32_t aX, int32_t aY) {
    R::AaStep(aC, aX, aY, ClipMode);
}

} // namespace

// Supplies AaStepWith with two ways to write: fully drawn pixels go to the inner plotter, partly
// covered ones to CoverageIn with the clip mode. iInnerPlotter is called without a test, so it
// must be set beforehand.
void TRasterInternals::AaStep(CRasterContext& aC, int32_t aX, int32_t aY, int32_t aClip) {
    AaStepWith(
        aC, aX, aY, [&](int32_t aPx, int32_t aPy) { aC.iInnerPlotter(aC, aPx, aPy); },
        [&](int32_t aPx, int32_t aPy, int32_t aAlpha, int32_t aFlags) { CoverageIn(aC, aPx, aPy, aAlpha, aFlags, aClip); });
}

TRasterInternals::TPlotter TRasterInternals::AaPlotter(int32_t aClip) {
    static constexpr TPlotter KVariants[3] = {&AaPlot<0>, &AaPlot<1>, &AaPlot<2>};
    return KVariants[std::clamp(aClip, 0, 2)];
}

void TRasterInternals::CoverageAt(CRasterContext& aC, int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour,
                                  int32_t aFlags) {
    if (aC.iCoverageBuffer && aC.iDepth == 8) {
        // Bits 0 and 1 of a partial coverage carry the flags and bit 2 the side. Alpha 130 with
        // flags 1 gives 128 + 1 = 129, and a set side flag makes it 133. The value 255 means full
        // coverage and keeps its bits.
        int32_t a = aAlpha >= 255 ? 255 : (aAlpha & 0xFC) + (aFlags & 3);
        if (a != 255) a = aC.iSideFlag ? (a | 4) : (a & ~4);
        uint8_t* const pixel = Row(aC, aY) + aX;
        // Has to be read before the write below, because the old index may become the background
        // stored in the entry.
        const uint32_t before = *pixel;
        // A plain put is the write itself; the other modes go through their
        // plotters.
        if (Mode(aC, true) == EPlain) *pixel = uint8_t(aColour);
        else PixelPut(aC)(aC, aX, aY, aColour);
        const uint32_t after = *pixel;
        // An entry holds the background index in its high byte and the coverage in its low byte.
        // The stride counts bytes, so the cast comes after the row offset.
        uint16_t& entry = reinterpret_cast<uint16_t*>(aC.iCoveragePixels + int64_t(aY) * aC.iCoverageStride)[aX];
        const int32_t f = entry & 0xFF;
        // Joins the two coverages as if they overlapped at random, caps the sum at 248 so it stays
        // below full, and clears the three flag bits. With f = 128 and a = 133: 261 - 66 = 195,
        // which becomes 192; adding the new flags 5 stores 197.
        const int32_t g = std::min(f + a - ((a * f) >> 8), 248) & ~7;
        // The pixel kept its index, so the same foreground gained coverage. If either coverage is
        // already 255, the low byte becomes or stays 255.
        if (after == before) {
            entry = (a != 255 && f != 0xFF) ? uint16_t((entry & 0xFF00) | g | (a & 7)) : uint16_t(entry | 0xFF);
        } else if (after == uint32_t(entry >> 8)) {
            entry = uint16_t((before << 8) + (g | (a & 7)));  // background and foreground swap
        } else if (a != f) {
            // A new foreground over the old index: coverage starts afresh from this step instead
            // of being joined with the previous one.
            entry = uint16_t((before << 8) + a);
        }
        return;
    }
    if (aC.iDepth == 16) {
        // Mixes straight into the stored pixel by alpha; the drawing mode is not consulted on this
        // path.
        Write<16>(aC, aX, aY, Mix565(Read<16>(aC, aX, aY), aColour, aAlpha));
        return;
    }
    // Targets that are not drawn anti-aliased take the colour where most
    // of the pixel is covered.
    if (aAlpha >= 128) PixelPut(aC)(aC, aX, aY, aColour);
}

// ---- spans

namespace {

// Pixels x0..x1 of a 1-, 2- or 4-bit row: single pixels at the ends,
// whole bytes between them.
void PackedSpan(CRasterContext& aC, uint8_t* aRow, int32_t aDepth, int32_t aX0, int32_t aX1, uint32_t aValue,
                void (*aWrite)(CRasterContext&, int32_t, int32_t, uint32_t), int32_t aY) {
    const int32_t perByte = 8 / aDepth;
    int32_t x = aX0;
    while (x <= aX1 && x % perByte) aWrite(aC, x++, aY, aValue);
    // At depth 2, pixels 3 to 12 split into pixel 3 alone, two whole bytes for 4 to 11, and pixel
    // 12 alone. A run that ends before a full byte gives 0 here and is left to the single writes.
    const int32_t wholeBytes = (aX1 + 1 - x) / perByte;
    if (wholeBytes > 0) {
        // Repeats the value across the byte: 85 is binary 01010101 and 17 is 00010001, so value 2
        // at depth 2 becomes 170.
        uint8_t fill = 0;
        if (aDepth == 1) fill = aValue ? 0xFF : 0;
        else if (aDepth == 2) fill = uint8_t((aValue & 3) * 85);
        else fill = uint8_t((aValue & 15) * 17);
        std::memset(aRow + x / perByte, fill, size_t(wholeBytes));
        x += wholeBytes * perByte;
    }
    while (x <= aX1) aWrite(aC, x++, aY, aValue);
}

// The pixels between the two ends of a 16-bit run, in a loop left out of
// the sanitizers' checks: a frame's spans and the coverage marks under them
// are most of its writes, and each pixel's checks kept the loop from being
// a vector store. FillRun16 writes both ends in checked code first.
__attribute__((no_sanitize("address", "undefined"))) void FillBetween16(uint16_t* aFirst, int64_t aCount,
                                                                        uint16_t aValue) {
    for (int64_t i = 0; i < aCount; ++i) aFirst[i] = aValue;
}

// Pixels aX0 to aX1 (aX0 <= aX1) of a row cut to its canvas.
void FillRun16(uint16_t* aRow, int32_t aX0, int32_t aX1, uint16_t aValue) {
    aRow[aX0] = aValue;
    aRow[aX1] = aValue;
    // The count is 0 for two adjacent pixels and -1 for a single one; the loop then does nothing.
    FillBetween16(aRow + aX0 + 1, int64_t(aX1) - aX0 - 1, aValue);
}

// Sets full coverage with background 0 on the run, replacing whatever earlier edges left there. An
// empty run is allowed.
void MarkForeground(uint8_t* aCoverage, int64_t aStride, int32_t aRow, int32_t aX0, int32_t aX1) {
    uint16_t* entries = reinterpret_cast<uint16_t*>(aCoverage + int64_t(aRow) * aStride);
    if (aX0 <= aX1) FillRun16(entries, aX0, aX1, uint16_t(0x00FF));
}

} // namespace

// Both ends are inclusive and must already be cut to the canvas, as nothing here clips.
void TRasterInternals::Span(CRasterContext& aC, int32_t aRow, int32_t aX0, int32_t aX1) {
    if (aX0 > aX1) return;
    const int32_t mode = Mode(aC, true);
    uint8_t* row = Row(aC, aRow);
    const uint32_t value = aC.iColourValue;
    if (mode == EPlain) {
        switch (aC.iDepth) {
        case 16: FillRun16(reinterpret_cast<uint16_t*>(row), aX0, aX1, uint16_t(value)); break;
        case 8: std::memset(row + aX0, int(value & 0xFF), size_t(aX1 - aX0 + 1)); break;
        case 4: PackedSpan(aC, row, 4, aX0, aX1, value, &Write<4>, aRow); break;
        case 2: PackedSpan(aC, row, 2, aX0, aX1, value, &Write<2>, aRow); break;
        default: PackedSpan(aC, row, 1, aX0, aX1, value, &Write<1>, aRow); break;
        }
    } else if (mode == EChecker) {
        const TPut put = PixelPut(aC);
        // Starts on the first x where x + row is even, so neighbouring rows interlock. Row 3 from
        // x = 4 draws 5, 7, 9 and so on.
        for (int32_t x = aX0 + ((aX0 + aRow) & 1); x <= aX1; x += 2) put(aC, x, aRow, value);
    } else {
        const TPut put = PixelPut(aC);
        for (int32_t x = aX0; x <= aX1; ++x) put(aC, x, aRow, value);
    }
    // The runs above bypass CoverageAt, so the entries are updated here; otherwise they would
    // still describe the pixels drawn before.
    if (aC.iAaTarget && aC.iAaSwitch && aC.iCoverageBuffer) MarkForeground(aC.iCoveragePixels, aC.iCoverageStride, aRow, aX0, aX1);
}

namespace {

// The remainder in C++ takes the sign of the dividend, so -3 modulo 8 gives -3 and is lifted to 5.
// The 64-bit argument lets callers add an origin without overflow. The size must be positive.
int32_t PositiveModulo(int64_t aValue, int32_t aSize) {
    const int64_t m = aValue % aSize;
    return int32_t(m < 0 ? m + aSize : m);
}

} // namespace

// Tiles the texture over the plane, shifted by its origin. In perspective mode only the row is
// converted; the column stays in screen units. Without a texture, or at a depth other than 16, the
// pen colour is returned.
uint32_t TRasterInternals::TexelAt(const CRasterContext& aC, int32_t aX, int32_t aY) {
    const CSprite* texture = aC.iTexture;
    if (!texture || aC.iDepth != 16) return aC.iColourValue;
    const int32_t planeRow = aC.iPerspectiveMode && aC.iPerspective ? aC.iPerspective->PlaneRowOfScreenRow(aY) : aY;
    return texture->Pixel16(PositiveModulo(int64_t(aX) + aC.iTextureOriginX, texture->Width()),
                            PositiveModulo(int64_t(planeRow) + aC.iTextureOriginY, texture->Height()));
}

void TRasterInternals::PlotTexel(CRasterContext& aC, int32_t aX, int32_t aY) {
    if (!InClip(aC, aX, aY)) return;
    const uint32_t texel = TexelAt(aC, aX, aY);
    // A transparent texel leaves the pixel as it was. Passing false keeps the checker pattern out
    // of textured drawing.
    if (texel != KTransparentTexel) PixelPut(aC, false)(aC, aX, aY, texel);
}

void TRasterInternals::TexturedSpan(CRasterContext& aC, int32_t aRow, int32_t aX0, int32_t aX1) {
    const CSprite* texture = aC.iTexture;
    if (aX0 > aX1 || !texture || aC.iDepth != 16) return;
    const int32_t tw = texture->Width(), th = texture->Height();
    const int32_t planeRow = aC.iPerspectiveMode && aC.iPerspective ? aC.iPerspective->PlaneRowOfScreenRow(aRow) : aRow;
    // The texture row is the same for the whole span, so it is worked out once outside the loop.
    const int32_t textureRow = PositiveModulo(int64_t(planeRow) + aC.iTextureOriginY, th);
    int32_t column = PositiveModulo(int64_t(aX0) + aC.iTextureOriginX, tw);
    const int32_t mode = Mode(aC, false);
    uint16_t* out = reinterpret_cast<uint16_t*>(Row(aC, aRow));
    for (int32_t x = aX0; x <= aX1; ++x) {
        const uint16_t texel = texture->Pixel16(column, textureRow);
        // Stepping and resetting the column replaces a modulo per pixel. It relies on the start
        // column already lying in 0 to tw - 1.
        if (++column == tw) column = 0;
        // The modes differ in what they skip: blending writes every texel, mapping skips a result
        // of 0, and plain drawing skips the transparent texel.
        if (mode == EBlended) {
            out[x] = uint16_t(Blend16(aC, texel));
        } else if (mode == EMapped) {
            const uint32_t mapped = MapOf<16>(aC, texel);
            if (mapped) out[x] = uint16_t(mapped);
        } else if (texel != KTransparentTexel) {
            out[x] = texel;
        }
    }
    if (aC.iAaTarget && aC.iAaSwitch && aC.iCoverageBuffer) MarkForeground(aC.iCoveragePixels, aC.iCoverageStride, aRow, aX0, aX1);
}
