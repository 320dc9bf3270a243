/*
 * Copies a map image onto a 16-bit canvas row by row, fading it towards a fog colour and turning
 * the sky colour above the horizon into a gradient. BuildFogTable prepares the colours and also
 * builds the gradient; SetView then stores the placement, the horizon and the fog levels, and both
 * must have run before an Apply method draws anything. Apply8 looks its shaded pixels up in the
 * fog table, while Apply16 blends the same fade arithmetically, because its source holds colours
 * instead of palette indexes. Both share ApplyArea for clipping and SkyPixel for the gradient.
 */
#include "graphics/horizon/HorizonShader.h"

#include <cstring>
#include <new>

#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"

namespace {

// RGB565 spread over 32 bits (green moved above red and blue) so that the
// three channels blend with one multiplication.
constexpr uint32_t KSpreadMask = 0x07E0F81F;

// Blue lands in bits 0 to 4, red in 11 to 15 and green in 21 to 26. The gaps of at least five bits
// above each channel take the product with a factor below 32.
uint32_t Spread(uint32_t aPixel) { return (aPixel * 0x10001u) & KSpreadMask; }
// Expects a masked value; unmasked bits in the gaps would be folded into the neighbouring
// channels.
uint16_t Fold(uint32_t aSpread) { return uint16_t(aSpread | aSpread >> 16); }

// The cap keeps the row inside the fog table, which ends at level 31.
int32_t Level(const uint8_t* aLevels, int32_t aRow) { return aLevels[aRow] > 31 ? 31 : aLevels[aRow]; }

// The rows and columns of an apply: the source's rows and columns that land
// inside the target's drawable area.
struct TApplyArea {
    int32_t iFirstRow, iEndRow;        // source rows
    int32_t iFirstColumn, iEndColumn;  // source columns
};

// Source row i lands on target row aPosition.y + i, so the target's limits are shifted back into
// source coordinates. With the drawable top at 0 and aPosition.y at -5, the first source row is 5.
// Returns false when nothing is left to draw.
bool ApplyArea(const CCanvas& aSource, const CCanvas& aTarget, const TPoint& aPosition, int32_t aRowCount,
               TApplyArea& aArea) {
    const TRect drawable = aTarget.DrawableRect();
    int32_t rows = aRowCount < aSource.Height() ? aRowCount : aSource.Height();
    aArea.iFirstRow = drawable.top - aPosition.y > 0 ? drawable.top - aPosition.y : 0;
    aArea.iEndRow = drawable.bottom - aPosition.y < rows ? drawable.bottom - aPosition.y : rows;
    aArea.iFirstColumn = drawable.left - aPosition.x > 0 ? drawable.left - aPosition.x : 0;
    const int32_t columns = aSource.Width();
    aArea.iEndColumn = drawable.right - aPosition.x < columns ? drawable.right - aPosition.x : columns;
    return aArea.iFirstRow < aArea.iEndRow && aArea.iFirstColumn < aArea.iEndColumn;
}

} // namespace

CHorizonShader::CHorizonShader(const CPalette& aPalette) {
    for (int32_t i = 0; i < 256; ++i) {
        int32_t r = 0, g = 0, b = 0;
        aPalette.GetRgb(i, r, g, b);
        iPixels[i] = DisplayPixel(r, g, b);
    }
}

void CHorizonShader::Free() {
    delete[] iFog;
    iFog = nullptr;
    delete[] iSky;
    iSky = nullptr;
}

void CHorizonShader::BuildFogTable(const CPalette& aPalette, int32_t aNight) {
    const int32_t sky = aNight ? aPalette.NearestColour(16, 16, 32) : aPalette.NearestColour(203, 203, 249);
    const int32_t fog = aNight ? aPalette.NearestColour(0, 0, 48) : aPalette.NearestColour(221, 221, 255);
    delete[] iFog;
    // A failed allocation leaves iFog null, which both Apply methods test; the colours and the
    // gradient then stay as they were.
    iFog = new (std::nothrow) uint32_t[KFogLevels * 256];
    if (!iFog) return;
    int32_t r0 = 0, g0 = 0, b0 = 0;
    aPalette.GetRgb(fog, r0, g0, b0);
    for (int32_t i = 0; i < 256; ++i) {
        int32_t r = 0, g = 0, b = 0;
        aPalette.GetRgb(i, r, g, b);
        const bool black = r == 0 && g == 0 && b == 0;
        for (int32_t k = 0; k < KFogLevels; ++k) {
            // Black (the empty map) takes the fog a little faster.
            auto move = [&](int32_t aC, int32_t aC0) {
                // With a fog channel of 248 at level 24, a channel of 100 moves halfway to 174,
                // while black gets 148 instead of 124.
                return black ? k * aC0 / 40 : (48 * aC + k * (aC0 - aC)) / 48;
            };
            iFog[k * 256 + i] = DisplayPixel(move(r, r0), move(g, g0), move(b, b0));
        }
    }
    // Level 0 leaves each colour unmoved, so the first 256 entries are the plain palette as
    // display pixels.
    std::memcpy(iPixels, iFog, sizeof(iPixels));
    iFogIndex = uint8_t(fog);
    BuildSkyGradient(sky, aPalette);
}

void CHorizonShader::BuildSkyGradient(int32_t aSkyIndex, const CPalette& aPalette) {
    delete[] iSky;
    iSkyIndex = uint8_t(aSkyIndex);
    iSky = new (std::nothrow) uint32_t[KSkySteps];
    if (!iSky) return;
    int32_t r = 0, g = 0, b = 0;
    aPalette.GetRgb(aSkyIndex, r, g, b);
    for (int32_t i = 0; i < KSkySteps; ++i) {
        const int32_t n = KSkySteps - i;
        // Linear near the horizon, then falling off along a square root.
        const int32_t brightness = n >= 60 ? n : 66 - int32_t(ISqrt32(uint32_t(930 - 15 * n)));
        // Blue uses the mean of the brightness and 100, so at 36 percent it still keeps 68 and the
        // sky turns bluer as it darkens.
        iSky[i] = PackRgb565(r * brightness / 100, g * brightness / 100, (brightness + 100) * b / 200);
    }
}

// Only the pointer to the fog levels is kept, so the array must outlive the Apply calls that
// follow and cover each row they draw.
void CHorizonShader::SetView(const TPoint& aPosition, int32_t aHorizonRow, int32_t aRowCount,
                             const uint8_t* aFogLevels) {
    iPosition = aPosition;
    iHorizonRow = aHorizonRow;
    iRowCount = aRowCount;
    iFogLevels = aFogLevels;
}

uint16_t CHorizonShader::SkyPixel(int32_t aRow) const {
    // Rows above the horizon only: the row just above takes entry 1.
    int32_t step = iHorizonRow - aRow;
    // The clamps hold rows at or below the horizon on entry 0 and rows far above it on the last
    // entry: horizon 120 and row 10 give 110, cut to 99. Callers must have checked iSky.
    if (step < 0) step = 0;
    if (step > KSkySteps - 1) step = KSkySteps - 1;
    return uint16_t(iSky[step]);
}

void CHorizonShader::Apply8(CCanvas& aSource, CCanvas& aTarget) const {
    if (!iFog || !iSky || !iFogLevels || aSource.BitsPerPixel() != 8 || aTarget.BitsPerPixel() != 16) return;
    TApplyArea area;
    if (!aSource.Pixels() || !ApplyArea(aSource, aTarget, iPosition, iRowCount, area)) return;
    // With a colour map on, indexes pass through the map before the fog lookup and the sky
    // gradient is left out.
    const bool mapped = aTarget.ColourMapOn();
    const uint8_t* map = aTarget.ColourMap();
    for (int32_t i = area.iFirstRow; i < area.iEndRow; ++i) {
        const uint32_t* table = iFog + 256 * Level(iFogLevels, i);
        const uint8_t* from = aSource.Pixels() + int64_t(i) * aSource.Stride();
        // Strides count bytes, so the row is found before the cast; adding iPosition.x lets x
        // index source and target alike.
        uint16_t* to = reinterpret_cast<uint16_t*>(aTarget.Pixels() + int64_t(iPosition.y + i) * aTarget.Stride()) +
                       iPosition.x;
        const bool sky = !mapped && i < iHorizonRow;
        const uint16_t skyPixel = SkyPixel(i);
        for (int32_t x = area.iFirstColumn; x < area.iEndColumn; ++x) {
            const uint8_t p = from[x];
            if (mapped) to[x] = uint16_t(table[map[p]]);
            else if (sky && p == iSkyIndex) to[x] = skyPixel;
            else to[x] = uint16_t(table[p]);
        }
    }
}

void CHorizonShader::Apply16(CCanvas& aSource, CCanvas& aTarget) const {
    if (!iFog || !iSky || !iFogLevels || aSource.BitsPerPixel() != 16 || aTarget.BitsPerPixel() != 16) return;
    TApplyArea area;
    if (!aSource.Pixels() || !ApplyArea(aSource, aTarget, iPosition, iRowCount, area)) return;
    const bool grey = aTarget.ColourMapOn();
    // A 16-bit source has no indexes, so sky is recognised by an exact match with this colour.
    const uint16_t skyColour = Rgb565(iSkyIndex);
    const uint32_t fog = Spread(Rgb565(iFogIndex));
    for (int32_t i = area.iFirstRow; i < area.iEndRow; ++i) {
        const uint16_t* from = reinterpret_cast<const uint16_t*>(aSource.Pixels() + int64_t(i) * aSource.Stride());
        uint16_t* to = reinterpret_cast<uint16_t*>(aTarget.Pixels() + int64_t(iPosition.y + i) * aTarget.Stride()) +
                       iPosition.x;
        if (grey) {
            // A colour-mapped screen shows the map in grey, without fog.
            for (int32_t x = area.iFirstColumn; x < area.iEndColumn; ++x) {
                const uint32_t p = from[x];
                // Averages red, blue and the upper five green bits to a grey of 0 to 31. The
                // multiplication copies it into all three channels: white gives 31 and 0xFFDF,
                // with the lowest green bit clear.
                const uint32_t g = (((p >> 6) & 31) + (p >> 11) + (p & 31)) / 3;
                to[x] = uint16_t(g * 0x0841);
            }
            continue;
        }
        const int32_t level = Level(iFogLevels, i);
        const bool above = i < iHorizonRow;
        // Without fog the row is a plain copy. Rows above the horizon cannot take this path, since
        // their sky pixels still need the gradient.
        if (!above && level == 0) {
            std::memcpy(to + area.iFirstColumn, from + area.iFirstColumn,
                        size_t(area.iEndColumn - area.iFirstColumn) * 2);
            continue;
        }
        // These factors, in 32nds, approximate the table's k/40 for black and k/48 for other
        // colours: level 31 gives 24/32 and 20/32.
        const uint16_t fogOnly = Fold(((fog * uint32_t((level * 103) >> 7)) >> 5) & KSpreadMask);
        const uint32_t amount = uint32_t((level * 43) >> 6);
        const uint16_t skyPixel = SkyPixel(i);
        // Above any 16-bit pixel, so the first blended pixel is always computed; after that, runs
        // of one colour reuse the result.
        uint32_t last = 0x10000;  // no pixel yet
        uint16_t lastResult = 0;
        for (int32_t x = area.iFirstColumn; x < area.iEndColumn; ++x) {
            const uint32_t p = from[x];
            if (above && p == skyColour) {
                to[x] = skyPixel;
            } else if (p == 0) {
                to[x] = fogOnly;
            } else {
                if (p != last) {
                    const uint32_t m = Spread(p);
                    // Where the fog is darker than the pixel the difference wraps. The sign bits
                    // lost by the shift would sit in bits 27 to 31, which the mask clears anyway.
                    lastResult = Fold((m + ((amount * (fog - m)) >> 5)) & KSpreadMask);
                    last = p;
                }
                to[x] = lastResult;
            }
        }
    }
}
