/*
 * Turns colours into palette indexes and back by arithmetic on a colour cube and a grey ramp. The
 * default table is built once, on first use, and fills every new palette; loading keeps each
 * colour in three parallel forms for different readers. The mapping tables all work alike: they
 * read a loaded colour, change its channels and pass the result to NearestColourIndex, so their
 * output refers to the default cube and ramp. HSL adjustment unpacks a 16-bit pixel, converts it
 * both ways and packs it again.
 */
#include "graphics/canvas/Palette.h"

#include <algorithm>
#include <cstring>

namespace {

// Grey ramp of 16 levels (level k stands for the value 17 x k).
constexpr uint8_t KGreyLevels[16] = {215, 216, 216, 190, 217, 218, 165, 219, 220, 50, 221, 222, 25, 223, 224, 0};

// Cube index of channel levels (0 = 255 ... 5 = 0).
constexpr int32_t CubeIndex(int32_t aR, int32_t aG, int32_t aB) {
    // Blue is split into a high part (steps of 108) and a low part (steps of 6) around red and
    // green. Pure red has levels 0, 5, 5 and gives 108 + 0 + 12 + 5 = 125, the key index.
    return 108 * (aB / 3) + 18 * aR + 6 * (aB % 3) + aG;
}

struct TDefaultTables {
    uint8_t iRgb[3 * KPaletteSize];
    uint32_t iDoubled565[KPaletteSize];

    TDefaultTables() : iRgb(), iDoubled565() {
        for (int32_t i = 0; i < 216; ++i) {
            // Undoes CubeIndex, and the two must change together. Index 125 gives blueHigh 1, rest
            // 17, red 0, blueLow 2 and green 5, which is 255, 0, 0.
            const int32_t blueHigh = i / 108, rest = i % 108;
            const int32_t red = rest / 18, blueLow = (rest % 18) / 6, green = rest % 6;
            const int32_t blue = blueHigh * 3 + blueLow;
            Set(i, 51 * (5 - red), 51 * (5 - green), 51 * (5 - blue));
        }
        // These are the multiples of 17 that the cube lacks, except 17 itself; the ramp takes its
        // other levels from the cube.
        const uint8_t greys[9] = {34, 68, 85, 119, 136, 170, 187, 221, 238};
        for (int32_t i = 0; i < 9; ++i) Set(216 + i, greys[i], greys[i], greys[i]);
        Set(225, 204, 204, 204);
        Set(226, 136, 0, 0);
        Set(227, 136, 0, 136);
        Set(228, 0, 136, 0);
        Set(229, 0, 136, 136);
        for (int32_t i = 230; i < KPaletteSize; ++i) Set(i, 0, 0, 0);
        for (int32_t i = 0; i < KPaletteSize; ++i) {
            const uint32_t p = PackRgb565(iRgb[3 * i], iRgb[3 * i + 1], iRgb[3 * i + 2]);
            iDoubled565[i] = p | p << 16;
        }
    }
    void Set(int32_t aIndex, int32_t aR, int32_t aG, int32_t aB) {
        iRgb[3 * aIndex] = uint8_t(aR);
        iRgb[3 * aIndex + 1] = uint8_t(aG);
        iRgb[3 * aIndex + 2] = uint8_t(aB);
    }
};

const TDefaultTables& Defaults() {
    static const TDefaultTables tables;
    return tables;
}

int32_t Clamp255(int32_t aValue) { return std::clamp(aValue, 0, 255); }

} // namespace

const uint8_t* DefaultPaletteRgb() { return Defaults().iRgb; }

uint32_t Rgb565OfIndex(int32_t aIndex) { return Defaults().iDoubled565[aIndex & 0xFF]; }

int32_t NearestColourIndex(int32_t aR, int32_t aG, int32_t aB) {
    // Values wrap here instead of saturating: 256 counts as 0. Callers whose sums can leave the
    // range clamp them first, as TintIndex does.
    aR &= 0xFF;
    aG &= 0xFF;
    aB &= 0xFF;
    // Rounds to the nearest of 16 levels. 100, 104 and 108 all give 6, so the colour counts as
    // grey and becomes index 165, although its channels differ.
    const int32_t greyR = (aR + 8) / 17;
    if (greyR == (aG + 8) / 17 && greyR == (aB + 8) / 17) return KGreyLevels[greyR];
    // Rounds each channel to a multiple of 51. 200, 100, 50 gives levels 1, 3, 4 and index 135,
    // which is 204, 102, 51.
    return CubeIndex(5 - (aR + 25) / 51, 5 - (aG + 25) / 51, 5 - (aB + 25) / 51);
}

int32_t NearestIndexOf565(uint32_t aPixel) {
    return NearestColourIndex(Red8(aPixel), Green8(aPixel), Blue8(aPixel));
}

// ---- CPalette

CPalette::CPalette() { Load(DefaultPaletteRgb(), KPaletteSize); }

void CPalette::Load(const uint8_t* aRgb, int32_t aCount) {
    // Entries beyond the count keep their earlier colours; only iCount tells that they are not
    // part of the load.
    const int32_t count = std::clamp(aCount, 0, KPaletteSize);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r = aRgb[3 * i], g = aRgb[3 * i + 1], b = aRgb[3 * i + 2];
        iColours[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        iColours565[i] = PackRgb565(r, g, b);
        iSumForm[i] = MakeSumForm(r, g, b);
    }
    iCount = count;
    iSumForm[KIndexKey] = iSumForm[0];
}

void CPalette::ResetAdjust() {
    iBrightness = 0;
    iContrast = 100;
}

void CPalette::SetAdjust(int32_t aBrightness, int32_t aContrast) {
    iBrightness = aBrightness;
    iContrast = aContrast;
}

void CPalette::GetRgb(int32_t aIndex, int32_t& aR, int32_t& aG, int32_t& aB) const {
    const uint32_t colour = Colour(aIndex);
    aR = int32_t(colour >> 16) & 0xFF;
    aG = int32_t(colour >> 8) & 0xFF;
    aB = int32_t(colour) & 0xFF;
}

int32_t CPalette::NearestColourRgb(uint32_t aRgb) const {
    // The shifted values still carry higher channels, which NearestColourIndex masks off.
    return NearestColourIndex(int32_t(aRgb >> 16), int32_t(aRgb >> 8), int32_t(aRgb));
}

void CPalette::GetGreyTable(uint8_t* aTable, int32_t aBrightness, int32_t aContrast) const {
    // With nothing loaded the caller's table is left unwritten.
    if (iCount == 0) return;
    for (int32_t i = 0; i < KPaletteSize; ++i) {
        if (i >= iCount) {
            aTable[i] = uint8_t(i);
            continue;
        }
        int32_t r, g, b;
        GetRgb(i, r, g, b);
        // Works on the channel sum, 0 to 765, with contrast turning about 384. A grey of 100 at
        // contrast 200 gives -168 + 384 = 216, then level 4. The 64-bit product keeps large
        // settings from overflowing.
        const int64_t e = int64_t(aContrast) * (r + g + b - 384) / 100 + int64_t(aBrightness) * 7 + 384;
        const int32_t level = int32_t(std::clamp<int64_t>(e, 0, 765));
        aTable[i] = KGreyLevels[(level + 24) / 51];
    }
}

int32_t CPalette::TintIndex(int32_t aIndex, int32_t aR, int32_t aG, int32_t aB) const {
    int32_t r, g, b;
    GetRgb(aIndex, r, g, b);
    // Averages colour and tint, rounding up: 100 with 255 gives 178.
    return NearestColourIndex(Clamp255((r + aR + 1) >> 1), Clamp255((g + aG + 1) >> 1), Clamp255((b + aB + 1) >> 1));
}

void CPalette::GetTintTable(uint8_t* aTable, int32_t aR, int32_t aG, int32_t aB) const {
    for (int32_t i = 0; i < KPaletteSize; ++i) {
        aTable[i] = uint8_t(i < iCount ? TintIndex(i, aR, aG, aB) : i);
    }
}

void CPalette::GetChannelSwapTable(uint8_t* aTable, int32_t aMode) const {
    for (int32_t i = 0; i < KPaletteSize; ++i) {
        if (i >= iCount) {
            aTable[i] = uint8_t(i);
            continue;
        }
        int32_t r, g, b;
        GetRgb(i, r, g, b);
        aTable[i] = uint8_t(aMode == 0 ? NearestColourIndex(b, g, r) : NearestColourIndex(r, b, g));
    }
}

void CPalette::GetColouriseTable(uint8_t* aTable, int32_t aLight, int32_t aDark) {
    const uint8_t light = uint8_t(aLight), dark = uint8_t(aDark);
    for (const TColouriseSlot& slot : iColouriseCache) {
        if (slot.iLight == light && slot.iDark == dark) {
            std::memcpy(aTable, slot.iTable, size_t(iCount));
            return;
        }
    }
    // Replaces the slot written longest ago; a hit does not renew a slot's turn.
    iCacheSlot = (iCacheSlot + 1) % KColouriseSlots;
    TColouriseSlot& slot = iColouriseCache[iCacheSlot];
    slot.iLight = light;
    slot.iDark = dark;
    int32_t lr, lg, lb, dr, dg, db;
    GetRgb(light, lr, lg, lb);
    GetRgb(dark, dr, dg, db);
    for (int32_t j = 0; j < iCount; ++j) {
        int32_t r, g, b;
        GetRgb(j, r, g, b);
        const int32_t f = r + g + b;
        // f weighs the light colour and 765 - f the dark one, so black maps to the dark colour and
        // white to the light one. Between white and black, a sum of 300 gives 100 per channel.
        slot.iTable[j] = uint8_t(NearestColourIndex(((765 - f) * dr + f * lr) / 765, ((765 - f) * dg + f * lg) / 765,
                                                    ((765 - f) * db + f * lb) / 765));
    }
    ++iColouriseComputations;
    std::memcpy(aTable, slot.iTable, size_t(iCount));
}

// ---- HSL

void RgbToHsl(int32_t aR, int32_t aG, int32_t aB, uint8_t& aH, uint8_t& aS, uint8_t& aL) {
    const int32_t r = aR & 0xFF, g = aG & 0xFF, b = aB & 0xFF;
    const int32_t mn = std::min({r, g, b}), mx = std::max({r, g, b});
    aL = uint8_t((mn + mx) >> 1);
    // Greys have no hue; leaving here also prevents a division by a zero delta.
    if (mn == mx) {
        aH = 0;
        aS = 0;
        return;
    }
    const int32_t delta = mx - mn;
    const int32_t sum = mn + mx;
    const int32_t divisor = (sum % 512) > 253 ? 510 - sum : sum;
    aS = uint8_t(delta * 255 / divisor);
    int32_t hue = 0;
    // On a tie the later test wins. Reds leaning to blue come out negative and wrap in the byte:
    // 255, 0, 60 gives -10, stored as 246.
    if (r == mx) hue = (g - b) * 255 / delta / 6;
    if (g == mx) hue = ((b - r) * 255 / delta + 510) / 6;
    if (b == mx) hue = ((r - g) * 255 / delta + 1020) / 6;
    aH = uint8_t(hue);
}

namespace {

// aM1 and aM2 are channel values times 255. The result climbs from aM1 to aM2 in the first sixth
// of the turn, holds until half, falls back by 170 and stays at aM1.
int32_t HueRamp(int32_t aHue, int32_t aM1, int32_t aM2) {
    if (aHue * 6 < 255) return (255 * aM1 + 6 * aHue * (aM2 - aM1)) / 65025;
    if (aHue * 2 < 255) return aM2 / 255;
    if (aHue * 3 >= 510) return aM1 / 255;
    return (255 * aM1 + 6 * (170 - aHue) * (aM2 - aM1)) / 65025;
}

} // namespace

void HslToRgb(int32_t aH, int32_t aS, int32_t aL, uint8_t& aR, uint8_t& aG, uint8_t& aB) {
    const int32_t h = aH & 0xFF, s = aS & 0xFF, l = aL & 0xFF;
    if (l == 0 || s == 0) {
        aR = aG = aB = uint8_t(l);
        return;
    }
    const int32_t m2 = l <= 126 ? l * (s + 255) : (255 - l) * s + l * 255;
    // Rounding of the midpoint can push this below zero: l 127 with s 255 gives -255.
    const int32_t m1 = std::max(0, 510 * l - m2);
    // Red and blue read the same ramp a third of a turn (85) ahead and behind, wrapped to stay
    // within 0 to 255.
    const int32_t redHue = h > 170 ? h - 170 : h + 85;
    const int32_t blueHue = h < 85 ? h + 170 : h - 85;
    aR = uint8_t(Clamp255(HueRamp(redHue, m1, m2)));
    aG = uint8_t(Clamp255(HueRamp(h, m1, m2)));
    aB = uint8_t(Clamp255(HueRamp(blueHue, m1, m2)));
}

void AdjustPixelHsl(uint16_t& aPixel, int32_t aHueShift, int32_t aSaturationPercent, int32_t aLightnessPercent) {
    const int32_t shift = std::clamp(aHueShift, -255, 255);
    const int32_t saturationPercent = std::max(0, aSaturationPercent);
    const int32_t lightnessPercent = std::max(0, aLightnessPercent);
    uint8_t h, s, l;
    RgbToHsl(Red8(aPixel), Green8(aPixel), Blue8(aPixel), h, s, l);
    int32_t hue = h + shift;
    // One correction is enough, since the clamped shift keeps the sum between -255 and 510.
    if (hue < 0) hue += 255;
    if (hue >= 256) hue -= 255;
    const int32_t saturation = saturationPercent > 99999 ? 255 : int32_t(std::min<int64_t>(255, int64_t(s) * saturationPercent / 100));
    int64_t lightness = lightnessPercent >= 100000 ? 255 : int64_t(l) * lightnessPercent / 100;
    // Limits how far a saturated colour can brighten, so it does not wash out to white: s 255 and
    // l 127 stop at 191, while a grey may reach 255.
    lightness = std::min<int64_t>(lightness, l + (255 - saturation / 2) * (255 - l) / 255);
    lightness = std::min<int64_t>(lightness, 255);
    uint8_t r, g, b;
    HslToRgb(hue, saturation, int32_t(lightness), r, g, b);
    aPixel = PackRgb565(r, g, b);
}
